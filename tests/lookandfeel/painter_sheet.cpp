// painter_sheet OUTPUT.png: every painter in every button state, with a border and separators,
// on one sheet.
#include "platform/SystemLibrary.h"
#include "graphics/GraphicsModule.h"
#include "lookandfeel/LookAndFeelModule.h"
#include "lookandfeel/jmLookAndFeels.h"

#include "../graphics/dib_surface.h"
#include "painter_strip.h"
#include "png_file.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

using namespace lookandfeel;

// Width of the left column that holds each row's painter name; strips start to the right of it.
constexpr int kLabelWidth = 90;
// Height of the top band that holds the column titles, above the first strip.
constexpr int kHeaderHeight = 20;

// The first call asks for the size including the terminator, the string gets size - 1 characters,
// and the second call writes into it; a failed size query (0) yields an empty string.
std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(size > 0 ? size - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  return result;
}

// Draws one strip per painter under a row of column titles, then copies the surface pixel by
// pixel, row by row, into a PNG; returns 1 if the file cannot be written, else 0.
int RenderSheet(const wchar_t* output) {
  struct Row {
    TjmLookAndFeelStyle style;
    const wchar_t* label;
  } rows[] = {{lfsStandard, L"Standard"}, {lfsNative, L"Native"}, {lfsFlat, L"Flat"}, {lfsUltraFlat, L"UltraFlat"},
              {lfsOffice11, L"Office11"}};
  // The sheet is the label column plus one strip wide, and the header plus five strips tall.
  const int width = kLabelWidth + painterstrip::StripWidth();
  const int height = kHeaderHeight + static_cast<int>(std::size(rows)) * painterstrip::kStripHeight;

  DibSurface sheet(width, height);
  const HDC dc = sheet.DC();
  const RECT all{0, 0, width, height};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));

  const wchar_t* columns[] = {L"Default", L"Normal", L"Hot", L"Pressed", L"Disabled", L"Border", L"Separators"};
  // Titles use the strip's own column edges shifted by kLabelWidth, so each one sits over its
  // button, the border or the separators.
  const int columnLeft[] = {painterstrip::ColumnLeft(0), painterstrip::ColumnLeft(1), painterstrip::ColumnLeft(2),
                            painterstrip::ColumnLeft(3), painterstrip::ColumnLeft(4), painterstrip::BorderLeft(),
                            painterstrip::SeparatorLeft()};
  for (std::size_t i = 0; i < std::size(columns); ++i)
    TextOutW(dc, kLabelWidth + columnLeft[i], 4, columns[i], lstrlenW(columns[i]));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const int top = kHeaderHeight + static_cast<int>(i) * painterstrip::kStripHeight;
    painterstrip::DrawStrip(dc, *LookAndFeelPaintersManager()->GetPainter(rows[i].style), kLabelWidth, top,
                            L"Cancel");
    // The painters leave their own text and background settings on the DC.
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    TextOutW(dc, painterstrip::kGap, top + painterstrip::kGap + 4, rows[i].label, lstrlenW(rows[i].label));
  }
  // Puts the DC's original font back before the surface is read.
  SelectObject(dc, oldFont);
  pngfile::Image image{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.pixels.push_back(sheet.Pixel(x, y));
  if (!pngfile::Write(Utf8(output), image)) {
    std::fprintf(stderr, "cannot write %s\n", Utf8(output).c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// Returns 2 on wrong usage, otherwise RenderSheet's result; the modules are started before drawing
// and finalized in reverse order.
int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: painter_sheet OUTPUT.png\n");
    return 2;
  }
  platform::RestrictDllSearchToSystem32();
  graphics::InitializeModule();
  lookandfeel::InitializeModule();
  const int result = RenderSheet(argv[1]);
  lookandfeel::FinalizeModule();
  graphics::FinalizeModule();
  return result;
}
