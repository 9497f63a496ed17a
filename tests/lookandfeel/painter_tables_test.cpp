// The flat, ultra-flat and Office 11 painters probed pixel by pixel against the colours and
// geometry their style tables fix, with the expected colours taken from the system colours here
// and not from the painters, so that a fault cannot hide in the reference images. The Office 11
// colours mixed from system colours are checked where no theme scheme replaces them (always in
// the prefix without visual styles, which runs these tests too).
#include "painter_test_support.h"

#include <algorithm>
#include <vector>

namespace {

using namespace lookandfeel;
using namespace paintertest;
using platform::TColor;

constexpr int kWidth = 75;
constexpr int kHeight = 23;

std::uint32_t SysRgb(int index) {
  const COLORREF c = GetSysColor(index);
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

std::uint32_t ScreenNearest(std::uint32_t rgb) {
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetNearestColor(screen, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  ReleaseDC(nullptr, screen);
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// b % of the button face, h % of the highlight and w % of the window colour per channel, clamped;
// the highlight itself on a black or white face.
std::uint32_t Light(int b, int h, int w) {
  const std::uint32_t face = SysRgb(COLOR_BTNFACE);
  const std::uint32_t highlight = SysRgb(COLOR_HIGHLIGHT);
  const std::uint32_t window = SysRgb(COLOR_WINDOW);
  if ((face == 0 || face == 0xFFFFFF) && highlight != 0) return ScreenNearest(highlight);
  std::uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int channel = MulDiv((face >> shift) & 0xFF, b, 100) + MulDiv((highlight >> shift) & 0xFF, h, 100) +
                        MulDiv((window >> shift) & 0xFF, w, 100);
    result |= static_cast<std::uint32_t>(std::clamp(channel, 0, 255)) << shift;
  }
  return ScreenNearest(result);
}

// p % of the first colour and the rest of the second, per channel; the rounding is left open, so
// the probes allow one step.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int p) {
  std::uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8)
    result |= ((((a >> shift) & 0xFF) * p + ((b >> shift) & 0xFF) * (100 - p)) / 100) << shift;
  return result;
}

bool NoOffice11Scheme() { return Office11Colors().Scheme == 0; }

// One ring of a button border: its left and top sides, its right and bottom sides.
struct Ring {
  std::uint32_t leftTop, rightBottom;
};

struct ButtonCase {
  TjmLookAndFeelStyle style;
  TjmButtonState state;
  std::vector<Ring> rings;  // outermost first; their count is the border size
  std::uint32_t face;
  bool mixedFromSystemColours;  // Office 11 colours a theme scheme replaces
};

std::vector<ButtonCase> ButtonCases() {
  const std::uint32_t black = 0;
  const std::uint32_t face = SysRgb(COLOR_BTNFACE);
  const std::uint32_t highlight = SysRgb(COLOR_BTNHIGHLIGHT);
  const std::uint32_t shadow = SysRgb(COLOR_BTNSHADOW);
  const std::uint32_t frame = SysRgb(COLOR_WINDOWFRAME);
  const std::uint32_t text = SysRgb(COLOR_BTNTEXT);
  const std::uint32_t selection = SysRgb(COLOR_HIGHLIGHT);
  const std::uint32_t grayText = SysRgb(COLOR_GRAYTEXT);
  const std::uint32_t hot = Light(-2, 30, 72);
  const std::uint32_t pressed = Light(14, 44, 40);
  return {
      {lfsFlat, jmbsDefault, {{black, black}, {highlight, shadow}}, face, false},
      {lfsFlat, jmbsNormal, {{highlight, shadow}}, face, false},
      {lfsFlat, jmbsHot, {{highlight, shadow}}, face, false},
      {lfsFlat, jmbsPressed, {{shadow, highlight}}, face, false},
      {lfsFlat, jmbsDisabled, {{highlight, shadow}}, face, false},
      {lfsUltraFlat, jmbsDefault, {{frame, frame}, {frame, frame}}, face, false},
      {lfsUltraFlat, jmbsNormal, {{text, text}}, face, false},
      {lfsUltraFlat, jmbsHot, {{selection, selection}}, hot, false},
      {lfsUltraFlat, jmbsPressed, {{selection, selection}}, pressed, false},
      {lfsUltraFlat, jmbsDisabled, {{shadow, shadow}}, face, false},
      {lfsOffice11, jmbsDefault, {{frame, frame}, {frame, frame}}, face, true},
      {lfsOffice11, jmbsNormal, {{text, text}}, face, true},
      {lfsOffice11, jmbsHot, {{selection, selection}}, hot, true},
      {lfsOffice11, jmbsPressed, {{selection, selection}}, pressed, true},
      {lfsOffice11, jmbsDisabled, {{grayText, grayText}}, face, true},
  };
}

TEST(PainterTables, ButtonBordersAndFacesOfTheFlatUltraFlatAndOffice11Painters) {
  for (const ButtonCase& c : ButtonCases()) {
    SCOPED_TRACE(testing::Message() << "style " << int(c.style) << " state " << int(c.state));
    if (c.mixedFromSystemColours && !NoOffice11Scheme()) continue;
    const TjmCustomLookAndFeelPainter& painter = Painter(c.style);
    Surface s(kWidth, kHeight);
    s.Dib().Fill(0xFF123456);
    painter.DrawScaledButton(s.Canvas(), {0, 0, kWidth, kHeight}, c.state, nullptr);
    const int border = static_cast<int>(c.rings.size());
    EXPECT_EQ(painter.ButtonBorderSize(c.state), border);
    for (int i = 0; i < border; ++i) {
      SCOPED_TRACE(testing::Message() << "ring " << i);
      EXPECT_EQ(s.Dib().Rgb(kWidth / 2, i), c.rings[i].leftTop);
      EXPECT_EQ(s.Dib().Rgb(i, kHeight / 2), c.rings[i].leftTop);
      EXPECT_EQ(s.Dib().Rgb(kWidth / 2, kHeight - 1 - i), c.rings[i].rightBottom);
      EXPECT_EQ(s.Dib().Rgb(kWidth - 1 - i, kHeight / 2), c.rings[i].rightBottom);
    }
    EXPECT_TRUE(s.Dib().AllRGB(border, border, kWidth - border, kHeight - border, c.face))
        << std::hex << s.Dib().Rgb(border, border) << " instead of " << c.face;
    // An explicit colour replaces the painter's face, inside the same border.
    painter.DrawScaledButton(s.Canvas(), {0, 0, kWidth, kHeight}, c.state, nullptr, true, platform::clRed);
    EXPECT_TRUE(s.Dib().AllRGB(border, border, kWidth - border, kHeight - border, 0xFF0000));
    EXPECT_EQ(s.Dib().Rgb(kWidth / 2, border - 1), c.rings[border - 1].leftTop);
  }
}

TEST(PainterTables, CaptionColoursFocusRectanglesAndTextShifts) {
  const TColor highlightText = lookandfeel::clHighlightText;
  const TColor grayText = lookandfeel::clGrayText;
  struct Case {
    TjmLookAndFeelStyle style;
    TjmButtonState state;
    TColor symbol;  // for the default colour clDefault
    bool mixedFromSystemColours;
  } cases[] = {
      {lfsFlat, jmbsNormal, platform::clBtnText, false},
      {lfsFlat, jmbsPressed, platform::clBtnText, false},
      {lfsFlat, jmbsDisabled, platform::clBtnShadow, false},
      {lfsUltraFlat, jmbsNormal, platform::clBtnText, false},
      {lfsUltraFlat, jmbsHot, platform::clBtnText, false},
      {lfsUltraFlat, jmbsPressed, highlightText, false},
      {lfsUltraFlat, jmbsDisabled, platform::clBtnShadow, false},
      {lfsOffice11, jmbsNormal, platform::clBtnText, true},
      {lfsOffice11, jmbsHot, platform::clBtnText, true},
      {lfsOffice11, jmbsPressed, highlightText, true},
      {lfsOffice11, jmbsDisabled, grayText, true},
  };
  for (const Case& c : cases) {
    if (c.mixedFromSystemColours && !NoOffice11Scheme()) continue;
    EXPECT_EQ(ColorToRGB(Painter(c.style).ButtonSymbolColor(c.state, clDefault)), ColorToRGB(c.symbol))
        << int(c.style) << " " << int(c.state);
  }
  // Focus rectangles: the flat painter insets by 4, the ultra-flat ones by 3 (scaled).
  Surface s(10, 10);
  graphics::TkwScaleFactor twice;
  twice.Assign(2, 1, false);
  EXPECT_EQ(Painter(lfsFlat).ScaledButtonFocusRect(s.Canvas(), {0, 0, 75, 23}, nullptr), (TRect{4, 4, 71, 19}));
  EXPECT_EQ(Painter(lfsOffice11).ScaledButtonFocusRect(s.Canvas(), {0, 0, 75, 23}, nullptr), (TRect{3, 3, 72, 20}));
  EXPECT_EQ(Painter(lfsOffice11).ScaledButtonFocusRect(s.Canvas(), {0, 0, 75, 23}, &twice), (TRect{6, 6, 69, 17}));
  EXPECT_EQ(Painter(lfsFlat).ScaledButtonTextShift(&twice), 2);
  EXPECT_EQ(Painter(lfsUltraFlat).ScaledButtonTextOffset(&twice), 4);
}

// The simple border and the horizontal separator of each painter on a 40 × 23 and a 60 × 23
// rectangle: the separator lies around row 11 (the centre of 23 rows, rounded down).
TEST(PainterTables, BordersAndSeparators) {
  const std::uint32_t shadow = SysRgb(COLOR_BTNSHADOW);
  const std::uint32_t highlight = SysRgb(COLOR_BTNHIGHLIGHT);
  const std::uint32_t background = 0x123456;
  struct Case {
    TjmLookAndFeelStyle style;
    Ring border;
    int separatorSize;
    std::vector<std::uint32_t> separatorRows;  // rows 10, 11 and 12, at the separator's middle
    bool mixedFromSystemColours;
  };
  const std::uint32_t darkLine = Mix(shadow, SysRgb(COLOR_WINDOW), 70);
  const Case cases[] = {
      {lfsFlat, {shadow, highlight}, 2, {shadow, highlight, background}, false},
      {lfsUltraFlat, {shadow, shadow}, 1, {background, shadow, background}, false},
      {lfsOffice11, {shadow, shadow}, 2, {darkLine, 0xFFFFFF, background}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << int(c.style));
    if (c.mixedFromSystemColours && !NoOffice11Scheme()) continue;
    const TjmCustomLookAndFeelPainter& painter = Painter(c.style);
    EXPECT_EQ(painter.BorderSize(), 1);
    EXPECT_EQ(painter.SeparatorSize(), c.separatorSize);
    Surface s(60, kHeight);
    s.Dib().Fill(0xFF000000 | background);
    painter.DrawBorder(s.Canvas(), {0, 0, 40, kHeight}, painter.BorderSize());
    EXPECT_EQ(s.Dib().Rgb(20, 0), c.border.leftTop);
    EXPECT_EQ(s.Dib().Rgb(0, 11), c.border.leftTop);
    EXPECT_EQ(s.Dib().Rgb(20, kHeight - 1), c.border.rightBottom);
    EXPECT_EQ(s.Dib().Rgb(39, 11), c.border.rightBottom);
    EXPECT_EQ(s.Dib().Rgb(1, 1), background);

    s.Dib().Fill(0xFF000000 | background);
    painter.DrawSeparator(s.Canvas(), {0, 0, 60, kHeight}, false);
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(NearRGB(s.Dib().Rgb(30, 10 + i), c.separatorRows[i], 1))
          << "row " << 10 + i << ": " << std::hex << s.Dib().Rgb(30, 10 + i);
    EXPECT_EQ(s.Dib().Rgb(30, 9), background);
  }
}

}  // namespace
