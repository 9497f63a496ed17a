// The progress window as its form resource builds it, in a real window: the worked example's
// rectangles at 96 DPI and scaled at the others, margins and gaps that stay even, the update
// operations, a screenshot of the whole window compared with a reference image, and a few pixels
// whose colours the painters fix.
//
// The same program runs sixteen times, in private prefixes at 96, 120, 144, 168, 192, 216, 240 and
// 288 DPI, with visual styles on and off, each on a screen that is 1280 x 1024 at its scale; each
// run compares with the reference of its own DPI and style.
#include "platform/IOUtils.h"
#include "sfx/untSFX.h"
#include "sfx/untSfxForm.h"
#include "tests/graphics/dib_surface.h"
#include "tests/layout/layout_test_support.h"
#include "tests/lookandfeel/png_file.h"
#include "tests/support/installed_package.h"

#include <uxtheme.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using platform::TRect;
using sfx::TfmSfxForm;

// A name that makes the file line wider than the logo, and so the window wider.
constexpr wchar_t kWideName[] = L"a_file_name_that_is_much_wider_than_the_logo_of_the_window.cab";

void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

int ScreenDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

TRect ClientRectOf(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  return r;
}

TRect WindowRectOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r;
}

// A window's rectangle in its parent's client coordinates.
TRect RectInParent(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::uint32_t SysRgb(int index) {
  const COLORREF c = GetSysColor(index);
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

TRect ItemBounds(const layout::TkwCustomLayoutItem* item) {
  auto* viewInfo = item->ViewInfo();
  if (viewInfo == nullptr) {
    ADD_FAILURE() << "the layout was not calculated";
    return {};
  }
  if (auto* image = dynamic_cast<layout::TkwLayoutImageItemViewInfo*>(viewInfo)) return image->ImageBounds();
  if (auto* line = dynamic_cast<layout::TkwLayoutSeparatorItemViewInfo*>(viewInfo)) return line->SeparatorBounds();
  return viewInfo->Bounds();
}

// The window as the form resource makes it, with the font the layout tests measure with (the
// window font's metrics on Windows: Segoe UI does not exist here) put in before the first layout.
class TMeasuredSfxForm : public TfmSfxForm {
 public:
  void Loaded() override {
    TfmSfxForm::Loaded();
    layouttest::UseCaptionFont(Font());
  }
};

// Shown without starting the worker (the first showing through the application would start it).
class WindowTest : public ::testing::Test {
 protected:
  // A package whose configuration has no title: the caption stays the resource's.
  static void SetUpTestSuite() {
    package_.emplace(std::vector<testing_support::TestEntry>{{u"config.txt", "Setup=Setup.exe\r\n"}});
  }
  static void TearDownTestSuite() {
    package_.reset();
  }

  void SetUp() override {
    form = new TMeasuredSfxForm();
    form->AfterConstruction();
    dpi = ScreenDpi();
    // The layout's first calculation waits for the messages of the window's first showing.
    ShowAt(20, 20);
  }
  void TearDown() override {
    platform::Free(form);
    PumpMessages();
  }

  void ShowAt(int left, int top) {
    form->SetBounds(left, top, form->Width(), form->Height());
    form->SetVisible(true);
    SetWindowPos(form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    PumpMessages();
    RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
  }

  static inline std::optional<testing_support::TInstalledPackage> package_;
  TfmSfxForm* form = nullptr;
  int dpi = 96;
};

TEST_F(WindowTest, TheResourceMakesTheComponentsAndWiresThem) {
  EXPECT_EQ(form->Caption(), L"fmSfxForm");
  ASSERT_NE(form->kwLayoutControl1, nullptr);
  EXPECT_EQ(form->kwLayoutControl1->Parent(), form);
  EXPECT_EQ(form->kwLayoutControl1->Root(), form->kwLayoutControl1Group_Root);
  EXPECT_EQ(form->jmProgressBar1->Parent(), form->kwLayoutControl1);
  EXPECT_EQ(form->btnCancel->Parent(), form->kwLayoutControl1);
  EXPECT_EQ(form->kwLayoutItem2->Control(), form->jmProgressBar1);
  EXPECT_EQ(form->kwLayoutItem4->Control(), form->btnCancel);
  EXPECT_EQ(form->liProgressFile->Caption(), L"Extracting");
  EXPECT_EQ(form->kwLayoutSeparatorItem2->Parent(), form->kwLayoutControl1Group_Root);
  EXPECT_EQ(form->kwLayoutSeparatorItem2->Index(), 1);
  EXPECT_EQ(form->kwLayoutImageItem1->Image().Width(), 302);
  EXPECT_EQ(form->kwLayoutImageItem1->Image().Height(), 93);
  EXPECT_EQ(form->CurrentPPI(), dpi);
  // The Cancel button is a real push button with its text: another program can read and press it.
  wchar_t text[16] = L"";
  GetWindowTextW(form->btnCancel->Handle(), text, 16);
  EXPECT_STREQ(text, L"Cancel");
}

TEST_F(WindowTest, CancelDisablesTheButtonAtOnce) {
  SendMessageW(form->btnCancel->Handle(), BM_CLICK, 0, 0);
  EXPECT_FALSE(form->btnCancel->Enabled());
  EXPECT_FALSE(IsWindowEnabled(form->btnCancel->Handle()));
}

// The worked example: client 326 x 238 and every control and item at its stored rectangle at
// 96 DPI. At another DPI the sizes that are pixels (logo, bar, separator, button) are scaled
// within a pixel of rounding; positions are scaled within 3 % plus 2 pixels, because the margin,
// every gap and every text line come from the scaled font's metrics (at 144 DPI: text height 23,
// not 22.5; the 7-dialog-unit margin 20, not 18; each gap rounded on its own), so the rounding
// gathers down the column: 10 pixels at the bottom at 144 DPI. Every position also starts from
// the margin, and a large font's hinted average character width can stray further from the
// scaled one (at 240 DPI 19 pixels, not 17.5: a margin of 33, not 30): what the margin strays,
// within a tenth, every position may stray as well.
void ExpectTheWorkedExampleAt(TfmSfxForm* form, int dpi) {
  auto scaled = [&](int v) { return MulDiv(v, dpi, 96); };
  const int margin = ItemBounds(form->kwLayoutImageItem1).left;
  EXPECT_NEAR(margin, scaled(12), dpi == 96 ? 0 : 1 + scaled(12) / 10) << "margin";
  const int marginDrift = std::abs(margin - scaled(12));
  auto tolerance = [&](int expected) { return dpi == 96 ? 0 : 2 + marginDrift + std::abs(expected) * 3 / 100; };
  auto expectScaled = [&](const TRect& actual, const TRect& at96, const char* what) {
    const TRect expected{scaled(at96.left), scaled(at96.top), scaled(at96.right), scaled(at96.bottom)};
    EXPECT_NEAR(actual.left, expected.left, tolerance(expected.left)) << what;
    EXPECT_NEAR(actual.top, expected.top, tolerance(expected.top)) << what;
    EXPECT_NEAR(actual.right, expected.right, tolerance(expected.right)) << what;
    EXPECT_NEAR(actual.bottom, expected.bottom, tolerance(expected.bottom)) << what;
  };
  auto expectSize = [&](const TRect& actual, int width, int height, const char* what) {
    const int slack = dpi == 96 ? 0 : 1;
    EXPECT_NEAR(platform::RectWidth(actual), scaled(width), slack) << what;
    EXPECT_NEAR(platform::RectHeight(actual), scaled(height), slack) << what;
  };
  const TRect bar = RectInParent(form->jmProgressBar1->Handle());
  const TRect cancel = RectInParent(form->btnCancel->Handle());
  const TRect logo = ItemBounds(form->kwLayoutImageItem1);
  const TRect separator = ItemBounds(form->kwLayoutSeparatorItem2);
  expectScaled(ClientRectOf(form->Handle()), {0, 0, 326, 238}, "form client");
  expectScaled(RectInParent(form->kwLayoutControl1->Handle()), {0, 0, 326, 238}, "layout control");
  expectScaled(bar, {12, 158, 314, 181}, "progress bar");
  expectScaled(cancel, {214, 201, 314, 226}, "Cancel");
  expectScaled(logo, {12, 12, 314, 105}, "logo");
  expectScaled(ItemBounds(form->liProgressFile), {12, 112, 314, 128}, "file line");
  expectScaled(ItemBounds(form->kwLayoutLabeledItem2), {12, 135, 314, 151}, "progress line");
  expectScaled(separator, {12, 188, 314, 194}, "separator");
  // The logo is drawn from its 302 x 93 pixels, enlarged at a higher DPI.
  EXPECT_EQ(platform::RectWidth(logo), scaled(302));
  EXPECT_EQ(platform::RectHeight(logo), scaled(93));
  expectSize(bar, 302, 23, "progress bar");
  expectSize(cancel, 100, 25, "Cancel");
  expectSize(separator, 302, 6, "separator");
  // The form's client area is the layout's content: the last control plus the margin it began with.
  EXPECT_EQ(ClientRectOf(form->Handle()).bottom, cancel.bottom + logo.top);
  EXPECT_EQ(ClientRectOf(form->Handle()).right, cancel.right + logo.left);
}

TEST_F(WindowTest, TheWorkedExampleAtTheMonitorsDpi) { ExpectTheWorkedExampleAt(form, dpi); }

// At any DPI the window is even, whatever each size rounds to: the same margin on all four sides,
// every item and control from the same left edge to the same right edge, and the same gap
// between any two of them above one another.
void ExpectEvenMarginsAndGaps(TfmSfxForm* form) {
  const TRect client = ClientRectOf(form->Handle());
  const TRect column[] = {ItemBounds(form->kwLayoutImageItem1),   ItemBounds(form->liProgressFile),
                          ItemBounds(form->kwLayoutLabeledItem2), RectInParent(form->jmProgressBar1->Handle()),
                          ItemBounds(form->kwLayoutSeparatorItem2)};
  const TRect cancel = RectInParent(form->btnCancel->Handle());
  const int margin = column[0].left;
  EXPECT_GT(margin, 0);
  EXPECT_EQ(column[0].top, margin);
  EXPECT_EQ(client.right - cancel.right, margin);
  EXPECT_EQ(client.bottom - cancel.bottom, margin);
  const int gap = column[1].top - column[0].bottom;
  EXPECT_GT(gap, 0);
  for (std::size_t i = 0; i < std::size(column); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(column[i].left, margin);
    EXPECT_EQ(column[i].right, cancel.right);
    const int below = i + 1 < std::size(column) ? column[i + 1].top : cancel.top;
    EXPECT_EQ(below - column[i].bottom, gap);
  }
}

TEST_F(WindowTest, MarginsAndGapsAreEvenAtTheMonitorsDpi) { ExpectEvenMarginsAndGaps(form); }

// Moved to a monitor of another DPI, the window is laid out as the worked example at that DPI,
// evenly; moved back, every rectangle is what it was.
TEST_F(WindowTest, AMoveToAMonitorOfAnotherDpiRescalesTheWindow) {
  const auto rects = [&] {
    return std::vector<TRect>{WindowRectOf(form->Handle()),
                              RectInParent(form->kwLayoutControl1->Handle()),
                              RectInParent(form->jmProgressBar1->Handle()),
                              RectInParent(form->btnCancel->Handle()),
                              ItemBounds(form->kwLayoutImageItem1),
                              ItemBounds(form->liProgressFile),
                              ItemBounds(form->kwLayoutLabeledItem2),
                              ItemBounds(form->kwLayoutSeparatorItem2)};
  };
  const std::vector<TRect> before = rects();
  const int other = dpi == 96 ? 144 : 96;
  const TRect window = before[0];
  RECT suggested{window.left, window.top, window.left + MulDiv(platform::RectWidth(window), other, dpi),
                 window.top + MulDiv(platform::RectHeight(window), other, dpi)};
  SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(other, other), reinterpret_cast<LPARAM>(&suggested));
  PumpMessages();
  {
    SCOPED_TRACE(other);
    ExpectTheWorkedExampleAt(form, other);
    ExpectEvenMarginsAndGaps(form);
  }
  RECT back{window.left, window.top, window.right, window.bottom};
  SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&back));
  PumpMessages();
  EXPECT_EQ(rects(), before);
}

TEST_F(WindowTest, AWideFileNameWidensTheWindowAndAShortOneShrinksItBack) {
  const TRect before = ClientRectOf(form->Handle());
  form->SetProgressFile(kWideName);
  PumpMessages();
  const TRect wide = ClientRectOf(form->Handle());
  EXPECT_GT(wide.right, before.right);
  EXPECT_EQ(wide.bottom, before.bottom);
  EXPECT_EQ(RectInParent(form->btnCancel->Handle()).right, RectInParent(form->jmProgressBar1->Handle()).right);
  EXPECT_GT(RectInParent(form->jmProgressBar1->Handle()).right, MulDiv(314, dpi, 96));
  form->SetProgressFile(L"a.cab");
  PumpMessages();
  EXPECT_EQ(ClientRectOf(form->Handle()), before);
  EXPECT_EQ(form->liProgressFile->Caption(), L"Extracting a.cab");
  form->SetProgressFile(L"");
  EXPECT_EQ(form->liProgressFile->Caption(), L"");
}

// A name wider than the screen: the system keeps the window within the size the screen allows,
// and once the name is short again the window fits it again.
TEST_F(WindowTest, AfterANameWiderThanTheScreenTheWindowFitsAShortOneAgain) {
  const TRect before = ClientRectOf(form->Handle());
  form->SetProgressFile(std::wstring(300, L'W') + L".cab");
  PumpMessages();
  RECT window;
  GetWindowRect(form->Handle(), &window);
  EXPECT_LE(window.right - window.left, GetSystemMetrics(SM_CXMAXTRACK));
  EXPECT_EQ(form->BoundsRect(), window) << "the form's bounds are the window's";
  form->SetProgressFile(L"a.cab");
  PumpMessages();
  EXPECT_EQ(ClientRectOf(form->Handle()), before);
}

// A window that a long name widens past the right edge of the screen moves left as far as it
// must, so that Cancel and the close box stay on screen; one that fits stays where it is.
TEST_F(WindowTest, AWindowWidenedPastTheScreensEdgeMovesBackOntoIt) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(form->Handle(), MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT work = monitor.rcWork;
  const auto windowRect = [&] { return WindowRectOf(form->Handle()); };
  form->SetProgressFile(kWideName);
  PumpMessages();
  EXPECT_EQ(windowRect().left, 20) << "room enough: the window keeps its place";
  form->SetProgressFile(L"a.cab");
  PumpMessages();
  const int width = platform::RectWidth(windowRect());
  ShowAt(work.right - width - 10, 20);
  form->SetProgressFile(kWideName);
  PumpMessages();
  EXPECT_EQ(windowRect().right, work.right);
  EXPECT_GT(platform::RectWidth(windowRect()), width);
  form->SetProgressFile(L"a.cab");
  PumpMessages();
  EXPECT_EQ(platform::RectWidth(windowRect()), width) << "a short name narrows it where it now is";
  form->SetProgressFile(std::wstring(300, L'W') + L".cab");
  PumpMessages();
  EXPECT_EQ(windowRect().left, work.left) << "wider than the screen: from its left edge";
}

// While the window is minimized the file line changes: restored, the window fits the line as it
// would have had it not been minimized.
TEST_F(WindowTest, AWindowRestoredFitsWhatChangedWhileItWasMinimized) {
  const TRect before = ClientRectOf(form->Handle());
  form->SetProgressFile(kWideName);
  PumpMessages();
  const TRect wide = ClientRectOf(form->Handle());
  ASSERT_GT(wide.right, before.right);
  form->SetProgressFile(L"a.cab");
  PumpMessages();
  ASSERT_EQ(ClientRectOf(form->Handle()), before);
  const auto minimizedWhile = [&](const std::wstring& name) {
    ShowWindow(form->Handle(), SW_MINIMIZE);
    PumpMessages();
    form->SetProgressFile(name);
    PumpMessages();
    ShowWindow(form->Handle(), SW_RESTORE);
    PumpMessages();
    return ClientRectOf(form->Handle());
  };
  EXPECT_EQ(minimizedWhile(kWideName), wide);
  EXPECT_EQ(RectInParent(form->btnCancel->Handle()).right, RectInParent(form->jmProgressBar1->Handle()).right);
  EXPECT_EQ(minimizedWhile(L"a.cab"), before);
  RECT window;
  GetWindowRect(form->Handle(), &window);
  EXPECT_EQ(form->BoundsRect(), window) << "the form's bounds are the window's";
  // Hidden while minimized (the window is hidden once the setup program starts), it stays so.
  ShowWindow(form->Handle(), SW_MINIMIZE);
  form->Hide();
  form->SetProgressFile(kWideName);
  PumpMessages();
  EXPECT_FALSE(IsWindowVisible(form->Handle()));
}

// An ampersand in a file's name is part of the name, not an accelerator mark: the line takes the
// width of the name as it stands (a name wider than the logo, so that the text sets the width).
TEST_F(WindowTest, AFileNameWithAmpersandsIsShownAsItStands) {
  const wchar_t* name = L"Research & Development tools of R&D for the whole department.cab";
  form->SetProgressFile(name);
  PumpMessages();
  const LONG shown = platform::RectWidth(ItemBounds(form->liProgressFile));
  form->liProgressFile->CaptionOptions().SetShowAccelChar(false);
  form->liProgressFile->SetCaption(std::wstring(L"Extracting ") + name);
  PumpMessages();
  EXPECT_EQ(platform::RectWidth(ItemBounds(form->liProgressFile)), shown);
}

TEST_F(WindowTest, ProgressTakesSixtyFourBitValuesMaximumFirst) {
  const std::int64_t total = 5'000'000'000LL;  // past 4 GiB
  form->SetProgress(0, total);
  EXPECT_EQ(form->jmProgressBar1->Properties().Max(), 5e9);
  form->SetProgress(total / 2, total);
  EXPECT_EQ(form->jmProgressBar1->Position(), 2.5e9);
  EXPECT_EQ(form->jmProgressBar1->PercentDone(), 50);
  // A smaller maximum first, then a position that fits it: the position is not clamped to the old
  // maximum's view of it.
  form->SetProgress(10, 20);
  EXPECT_EQ(form->jmProgressBar1->Position(), 10);
  form->SetProgress(0, 0);
  EXPECT_EQ(form->jmProgressBar1->Properties().Max(), 0);
  EXPECT_EQ(form->jmProgressBar1->Position(), 0);
}

// The whole window against the reference of this DPI and style (per channel at most 16 of 255
// apart, at most 1 pixel in 2,000 beyond that: the frame and the text are Wine's drawing, from
// the fonts of this project's own Wine prefix).
// SFX_UPDATE_REFERENCES=1 writes the reference instead.
TEST_F(WindowTest, ScreenshotMatchesTheReference) {
  form->SetCaption(L"My Product 2.0 Setup");  // as config.txt's Title sets it
  form->SetProgress(40, 100);
  form->SetProgressFile(L"Setup.exe");
  ShowAt(20, 20);
  RECT r;
  GetWindowRect(form->Handle(), &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  DibSurface dib(width, height);
  const HDC screen = GetDC(nullptr);
  BitBlt(dib.DC(), 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  pngfile::Image shot{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) shot.pixels.push_back(dib.Rgb(x, y));

  const std::string name = "window-" + std::to_string(dpi) + (IsThemeActive() ? "-themed" : "-classic") + ".png";
  const std::string path = std::string(SFX_WINDOW_REFERENCES) + "\\" + name;
  if (const char* update = std::getenv("SFX_UPDATE_REFERENCES"); update != nullptr && *update == '1') {
    ASSERT_TRUE(pngfile::Write(path, shot)) << path;
    return;
  }
  pngfile::Image reference;
  ASSERT_TRUE(pngfile::Read(path, reference)) << path;
  ASSERT_EQ(reference.width, width) << name;
  ASSERT_EQ(reference.height, height) << name;
  int different = 0;
  for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
    const std::uint32_t a = shot.pixels[i], b = reference.pixels[i];
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 16) {
        ++different;
        break;
      }
  }
  // Room for a few glyph edges that another font build smooths differently, no more: a bar
  // filled a few pixels too far is already more.
  EXPECT_LE(different * 2000, width * height) << name << ": " << different << " pixels differ";
}

// Without visual styles the standard painter draws: the separator is a line of the shadow colour
// over one of the highlight colour, and the button's outer frame ends in the dark shadow colour
// (black when it is the default button).
TEST_F(WindowTest, ClassicPixelsTheStandardPainterFixes) {
  if (IsThemeActive()) GTEST_SKIP() << "visual styles are on";
  const HWND layout = form->kwLayoutControl1->Handle();
  const TRect client = ClientRectOf(layout);
  DibSurface dib(client.right, client.bottom);
  const HDC dc = GetDC(layout);
  BitBlt(dib.DC(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  ReleaseDC(layout, dc);

  const TRect separator = ItemBounds(form->kwLayoutSeparatorItem2);
  const int x = (separator.left + separator.right) / 2;
  int dark = -1;
  for (int y = separator.top; y < separator.bottom; ++y)
    if (dib.Rgb(x, y) == SysRgb(COLOR_BTNSHADOW)) {
      dark = y;
      break;
    }
  ASSERT_GE(dark, 0) << "no shadow line in the separator";
  EXPECT_EQ(dib.Rgb(x, dark + 1), SysRgb(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(dib.Rgb(x, separator.top), SysRgb(COLOR_BTNFACE));

  const TRect button = RectInParent(form->btnCancel->Handle());
  const std::uint32_t corner = dib.Rgb(button.right - 1, button.bottom - 1);
  EXPECT_TRUE(corner == SysRgb(COLOR_3DDKSHADOW) || corner == 0) << std::hex << corner;
  EXPECT_EQ(dib.Rgb((button.left + button.right) / 2, (button.top + button.bottom) / 2 - MulDiv(8, dpi, 96)),
            SysRgb(COLOR_BTNFACE));
}

}  // namespace
