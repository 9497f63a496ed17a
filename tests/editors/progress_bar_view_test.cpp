// The progress bar's view in real windows: the bar rectangles from bounds, border and position,
// auto-sizing, and the pixels of the filled part, the border and the text. The bar that asks for
// native drawing is drawn through the visual styles when the desktop has them and plainly
// otherwise: this program also runs in a prefix with visual styles off.
#include "editors/jmProgressBar.h"
#include "lookandfeel/kwThemeManager.h"
#include "lookandfeel/kwUxTheme.h"

#include "editors_test_support.h"

namespace {

using namespace editors;

constexpr platform::TColor kYellow = 0x00FFFF;

class ProgressBarViewTest : public WindowTest {
 protected:
  // The window's bar: ebs3D border in clWindowFrame, no transparent border.
  TjmProgressBar* NewBar(bool nativeStyle, int width = 302, int height = 23, bool showText = false) {
    auto* bar = platform::Create<TjmProgressBar>(host_);
    bar->SetAutoSize(false);
    bar->Style().LookAndFeel().SetKind(lookandfeel::lfStandard);
    bar->Style().LookAndFeel().SetNativeStyle(nativeStyle);
    bar->Style().SetBorderColor(platform::clWindowFrame);
    bar->Style().SetBorderStyle(lookandfeel::cbs3D);
    bar->Style().SetTransparentBorder(false);
    bar->Properties().SetShowText(showText);
    bar->SetBounds(10, 10, width, height);
    bar->SetParent(host_);
    PumpMessages();
    return bar;
  }
  static bool VisualStyles() { return lookandfeel::AreVisualStylesAvailable(lookandfeel::totProgress); }
};

// A parent that paints its background in a colour of its own.
class PaintedHost : public platform::TWinControl {
 public:
  using TWinControl::TWinControl;
  static constexpr std::uint32_t kRgb = 0x00A040;  // as DIB pixels read it

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_ERASEBKGND) return TWinControl::WndProc(message, wParam, lParam);
    RECT r;
    GetClientRect(Handle(), &r);
    HBRUSH brush = CreateSolidBrush(RGB(0x00, 0xA0, 0x40));
    FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
    DeleteObject(brush);
    return 1;
  }
};

TEST_F(ProgressBarViewTest, TheFilledPartIsProportionalToThePositionInThePlainAndTheNativeGeometry) {
  struct Case {
    bool native;
    double max, position;
    TRect barRect, content, progress;
  };
  const Case cases[] = {
      {false, 1000, 333, {2, 2, 300, 21}, {2, 2, 300, 21}, {2, 2, 101, 21}},
      {false, 1000, 1000, {2, 2, 300, 21}, {2, 2, 300, 21}, {2, 2, 300, 21}},
      {false, 1000, 0, {2, 2, 300, 21}, {2, 2, 300, 21}, {2, 2, 2, 21}},
      {true, 1000, 333, {0, 0, 302, 23}, {3, 3, 300, 21}, {3, 3, 101, 21}},
      {true, 1000, 1000, {0, 0, 302, 23}, {3, 3, 300, 21}, {3, 3, 300, 21}},
  };
  for (const Case& c : cases) {
    if (c.native && !VisualStyles()) continue;
    SCOPED_TRACE(testing::Message() << "native " << c.native << " position " << c.position);
    TjmProgressBar* bar = NewBar(c.native);
    bar->Properties().SetMax(c.max);
    bar->SetPosition(c.position);
    const TjmCustomProgressBarViewInfo& info = bar->ViewInfo();
    EXPECT_EQ(info.NativeStyle, c.native);
    EXPECT_EQ(info.BarRect, c.barRect);
    EXPECT_EQ(info.BarContentRect, c.content);
    EXPECT_EQ(info.ProgressBarRect, c.progress);
    platform::Free(bar);
  }
}

TEST_F(ProgressBarViewTest, VerticalBarsGrowUpwardsAndMaxEqualToMinFillsFromOneUnitAbove) {
  TjmProgressBar* bar = NewBar(false, 23, 102);
  bar->Properties().SetOrientation(jmorVertical);
  bar->SetPosition(50);
  EXPECT_EQ(bar->ViewInfo().ProgressBarRect, platform::Rect(2, 51, 21, 100));

  bar->Properties().SetOrientation(jmorHorizontal);
  bar->Properties().SetMax(0);
  bar->SetPosition(0);
  EXPECT_TRUE(platform::IsRectEmpty(bar->ViewInfo().ProgressBarRect));
  bar->SetPosition(1);
  EXPECT_EQ(bar->ViewInfo().ProgressBarRect, platform::Rect(2, 2, 21, 100));
  // Nothing clamps the position then: far beyond the bar either way it still ends past the far
  // end, or before the start.
  bar->SetPosition(1e12);
  EXPECT_GE(bar->ViewInfo().ProgressBarRect.right, 21);
  bar->SetPosition(-1e12);
  EXPECT_LE(bar->ViewInfo().ProgressBarRect.right, 2);
  platform::Free(bar);
}

// With a font whose cells are 15 pixels high a horizontal bar is 2 + 15 + 4 + 2 = 23 pixels high
// and a vertical one as wide, within its constraints, whatever its host asks for; anchored to both
// sides of that direction, or with AutoSize off, it keeps what was asked.
TEST_F(ProgressBarViewTest, AutoSizeTakesTheBorderAndOneTextLineUnlessAnchoredOnBothSides) {
  using platform::akBottom, platform::akLeft, platform::akRight, platform::akTop;
  struct Case {
    const char* name;
    bool vertical, autoSize;
    platform::TAnchors anchors;
    platform::TSizeConstraints constraints;
    int width, height;  // for a request of 250 × 90, or 90 × 250 for a vertical bar
  };
  const Case cases[] = {
      {"horizontal", false, true, akLeft | akTop, {}, 250, 23},
      {"AutoSize off", false, false, akLeft | akTop, {}, 250, 90},
      {"anchored top and bottom", false, true, akLeft | akTop | akBottom, {}, 250, 90},
      {"anchored bottom", false, true, akLeft | akBottom, {}, 250, 23},
      {"anchored left and right", false, true, akLeft | akTop | akRight, {}, 250, 23},
      {"at most 20 high", false, true, akLeft | akTop, {0, 0, 0, 20}, 250, 20},
      {"at least 30 high", false, true, akLeft | akTop, {0, 30, 0, 0}, 250, 30},
      {"the minimum after the maximum", false, true, akLeft | akTop, {0, 30, 0, 20}, 250, 30},
      {"vertical", true, true, akLeft | akTop, {}, 23, 250},
      {"vertical anchored top and bottom", true, true, akLeft | akTop | akBottom, {}, 23, 250},
      {"vertical anchored left and right", true, true, akLeft | akTop | akRight, {}, 90, 250},
      {"vertical at most 20 wide", true, true, akLeft | akTop, {0, 0, 20, 0}, 20, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TjmProgressBar* bar = NewBar(false, 302, 60);
    ASSERT_TRUE(SetCellHeight(bar->Font(), 15));
    if (c.vertical) bar->Properties().SetOrientation(jmorVertical);
    bar->SetAnchors(c.anchors);
    bar->SetConstraints(c.constraints);
    bar->SetAutoSize(c.autoSize);
    bar->SetBounds(10, 10, c.vertical ? 90 : 250, c.vertical ? 250 : 90);
    EXPECT_EQ(bar->Width(), c.width);
    EXPECT_EQ(bar->Height(), c.height);
    platform::Free(bar);
  }
}

// The window's bar: content (2, 2, 300, 21), 298 pixels long, Max 100. A length is
// Trunc(value × 298 / 100); a vertical 23 × 102 bar has content (2, 2, 21, 100), 98 long.
TEST_F(ProgressBarViewTest, TheOverloadPartAndThePeakMarkFollowTheirValues) {
  struct Case {
    const char* name;
    bool vertical;
    bool showOverload, showPeak;
    double position, overloadValue, peakValue;
    TRect progress, overload, peak;
  };
  const Case cases[] = {
      // Beyond OverloadValue the filled part splits at Trunc(238.4) and ends at Trunc(268.2).
      {"overload", false, true, false, 90, 80, 0, {2, 2, 240, 21}, {240, 2, 270, 21}, {}},
      {"below the overload value", false, true, false, 70, 80, 0, {2, 2, 210, 21}, {}, {}},
      {"at the overload value", false, true, false, 80, 80, 0, {2, 2, 240, 21}, {240, 2, 240, 21}, {}},
      {"overload at Max", false, true, false, 100, 80, 0, {2, 2, 240, 21}, {240, 2, 300, 21}, {}},
      // The peak follows the position while the position is higher.
      {"peak at the position", false, false, true, 50, 80, 0, {2, 2, 151, 21}, {}, {151, 2, 153, 21}},
      {"peak above the position", false, false, true, 30, 80, 50, {2, 2, 91, 21}, {}, {151, 2, 153, 21}},
      {"peak at Max stays inside", false, false, true, 30, 80, 100, {2, 2, 91, 21}, {}, {298, 2, 300, 21}},
      {"peak and overload", false, true, true, 90, 80, 95, {2, 2, 240, 21}, {240, 2, 270, 21}, {285, 2, 287, 21}},
      {"vertical overload", true, true, false, 90, 80, 0, {2, 22, 21, 100}, {2, 12, 21, 22}, {}},
      {"vertical peak", true, false, true, 50, 80, 0, {2, 51, 21, 100}, {}, {2, 49, 21, 51}},
      {"vertical peak at Max stays inside", true, false, true, 0, 80, 100, {2, 100, 21, 100}, {}, {2, 2, 21, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TjmProgressBar* bar = c.vertical ? NewBar(false, 23, 102) : NewBar(false);
    TjmCustomProgressBarProperties& p = bar->Properties();
    if (c.vertical) p.SetOrientation(jmorVertical);
    p.SetShowOverload(c.showOverload);
    p.SetOverloadValue(c.overloadValue);
    p.SetShowPeak(c.showPeak);
    p.SetPeakValue(c.peakValue);
    bar->SetPosition(c.position);
    const TjmCustomProgressBarViewInfo& info = bar->ViewInfo();
    EXPECT_EQ(info.ProgressBarRect, c.progress);
    EXPECT_EQ(info.RealShowOverload, c.overload != TRect{});
    if (info.RealShowOverload) {
      EXPECT_EQ(info.OverloadBarRect, c.overload);
    }
    EXPECT_EQ(info.RealShowPeak, c.showPeak);
    if (c.showPeak) {
      EXPECT_EQ(info.PeakBarRect, c.peak);
    }
    platform::Free(bar);
  }
}

TEST_F(ProgressBarViewTest, ThePeakMarkScalesWithTheControlAndIsNeverThinnerThanOnePixel) {
  TjmProgressBar* bar = NewBar(false);
  bar->Properties().SetShowPeak(true);
  bar->ChangeScale(3, 2, true);
  EXPECT_EQ(bar->Properties().PeakSize(), 3);
  bar->Properties().SetPeakSize(0);
  bar->SetPosition(50);
  const TRect peak = bar->ViewInfo().PeakBarRect;
  EXPECT_EQ(platform::RectWidth(peak), 1);
  platform::Free(bar);
}

TEST_F(ProgressBarViewTest, TheWindowShowsTheOverloadPartAndThePeakMarkInTheirColours) {
  TjmProgressBar* bar = NewBar(false);
  TjmCustomProgressBarProperties& p = bar->Properties();
  p.SetShowOverload(true);
  p.SetShowPeak(true);
  p.SetPeakValue(95);
  bar->SetPosition(90);
  auto shown = Capture(*bar);
  const int y = 11;
  // Filled to 240, overload to 270, the mark at 285 and 286, the empty part in the parent's colour.
  for (int x : {2, 239}) EXPECT_EQ(shown->Rgb(x, y), DibColor(0x800000)) << x;
  for (int x : {240, 269}) EXPECT_EQ(shown->Rgb(x, y), DibColor(0x8080FF)) << x;
  for (int x : {270, 284, 287, 299}) EXPECT_EQ(shown->Rgb(x, y), DibColor(platform::clBtnFace)) << x;
  for (int x : {285, 286}) EXPECT_EQ(shown->Rgb(x, y), DibColor(0x0000FF)) << x;

  p.SetOverloadBeginColor(kYellow);
  p.SetPeakColor(platform::clLime);
  shown = Capture(*bar);
  EXPECT_EQ(shown->Rgb(250, y), DibColor(kYellow));
  EXPECT_EQ(shown->Rgb(285, y), DibColor(platform::clLime));
  platform::Free(bar);
}

// A transparent bar shows what its parent paints, and nothing of the fill it drew before.
TEST_F(ProgressBarViewTest, ATransparentBarShowsItsParentAgainOnEveryPaint) {
  auto* parent = platform::Create<PaintedHost>(host_);
  parent->SetBounds(0, 0, 400, 100);
  parent->SetParent(host_);
  for (bool native : {false, true}) {
    if (native && !VisualStyles()) continue;
    SCOPED_TRACE(native ? "native" : "plain");
    TjmProgressBar* bar = NewBar(native);
    bar->SetParent(parent);
    bar->SetTransparent(true);
    bar->SetPosition(80);
    Capture(*bar);
    bar->SetPosition(20);
    auto shown = Capture(*bar);
    const TRect progress = bar->ViewInfo().ProgressBarRect;
    const int y = (progress.top + progress.bottom) / 2;
    for (int x : {int{progress.right}, int{progress.right} + 100, 290}) EXPECT_EQ(shown->Rgb(x, y), PaintedHost::kRgb) << x;
    platform::Free(bar);
  }
  platform::Free(parent);
}

// Every column of the filled part shows the same pixels, the first column after it differs.
TEST_F(ProgressBarViewTest, TheWindowShowsTheFilledPartUpToItsRightEdge) {
  TjmProgressBar* bar = NewBar(true);
  bar->Properties().SetMax(1000);
  bar->SetPosition(333);
  auto shown = Capture(*bar);
  const TjmCustomProgressBarViewInfo& info = bar->ViewInfo();
  const TRect progress = info.ProgressBarRect;
  ASSERT_EQ(progress.right, info.BarContentRect.left + 333 * platform::RectWidth(info.BarContentRect) / 1000);
  for (int y = progress.top; y < progress.bottom; ++y) {
    for (int x = progress.left + 1; x < progress.right; ++x)
      ASSERT_EQ(shown->Rgb(x, y), shown->Rgb(progress.left, y)) << x << "," << y;
  }
  const int middle = (progress.top + progress.bottom) / 2;
  EXPECT_NE(shown->Rgb(progress.right, middle), shown->Rgb(progress.left, middle));
  if (!VisualStyles()) {
    EXPECT_EQ(shown->Rgb(progress.left, middle), DibColor(0x800000));
    EXPECT_EQ(shown->Rgb(progress.right, middle), DibColor(platform::clBtnFace));
    EXPECT_EQ(shown->Rgb(0, 0), DibColor(platform::clBtnShadow));
    EXPECT_EQ(shown->Rgb(1, 1), DibColor(platform::cl3DDkShadow));
  }
  platform::Free(bar);
}

// A theme that draws the chunk in a colour of the test's choosing.
COLORREF gChunkColour = RGB(0xFF, 0, 0);
lookandfeel::TkwUxThemeAPI gRealTheme;

HRESULT WINAPI SolidChunk(HTHEME theme, HDC dc, int part, int state, LPCRECT r, LPCRECT clip) {
  if (part != 3) return gRealTheme.DrawThemeBackground(theme, dc, part, state, r, clip);  // not the chunk
  HBRUSH brush = CreateSolidBrush(gChunkColour);
  FillRect(dc, r, brush);
  DeleteObject(brush);
  return S_OK;
}

// The chunk is kept between paints; a switch of visual styles while the bar shows draws it anew.
TEST_F(ProgressBarViewTest, TheChunkFollowsAThemeChange) {
  if (!VisualStyles()) GTEST_SKIP() << "needs a prefix with visual styles";
  gRealTheme = lookandfeel::UxTheme();
  lookandfeel::UxTheme().DrawThemeBackground = &SolidChunk;
  gChunkColour = RGB(0xFF, 0, 0);
  TjmProgressBar* bar = NewBar(true);
  bar->Properties().SetMax(100);
  bar->SetPosition(50);
  const TRect progress = bar->ViewInfo().ProgressBarRect;
  const int middle = (progress.top + progress.bottom) / 2;
  EXPECT_EQ(Capture(*bar)->Rgb(progress.left + 1, middle), DibColor(0x0000FF));
  // What the theme manager does on WM_THEMECHANGED (this program runs without its window), then
  // the next position.
  gChunkColour = RGB(0, 0, 0xFF);
  lookandfeel::CloseAllThemes();
  bar->SetPosition(60);
  EXPECT_EQ(Capture(*bar)->Rgb(progress.left + 1, middle), DibColor(0xFF0000)) << "the new theme's chunk";
  lookandfeel::UxTheme() = gRealTheme;
  lookandfeel::CloseAllThemes();
  platform::Free(bar);
}

// Plain painters invert the text: each text pixel is the pixel under it with every bit flipped.
TEST_F(ProgressBarViewTest, PlainTextIsInvertedOverTheBarAndTheBackground) {
  TjmProgressBar* bar = NewBar(false, 302, 23, true);
  bar->Properties().SetMax(100);
  bar->SetPosition(50);
  auto shown = Capture(*bar);
  const TRect progress = bar->ViewInfo().ProgressBarRect;
  const std::uint32_t barColor = DibColor(0x800000);
  const std::uint32_t background = DibColor(platform::clBtnFace);
  int invertedOverBar = 0;
  int invertedOverBackground = 0;
  for (int y = progress.top; y < progress.bottom; ++y) {
    for (int x = progress.left; x < 300; ++x) {
      const std::uint32_t under = x < progress.right ? barColor : background;
      const std::uint32_t pixel = shown->Rgb(x, y);
      if (pixel == under) continue;
      ASSERT_EQ(pixel, under ^ 0xFFFFFF) << x << "," << y;
      ++(x < progress.right ? invertedOverBar : invertedOverBackground);
    }
  }
  EXPECT_GT(invertedOverBar, 0);
  EXPECT_GT(invertedOverBackground, 0);
  platform::Free(bar);
}

// With SolidTextColor the text is drawn in the style's text colour, over the bar and beyond it.
TEST_F(ProgressBarViewTest, ASolidTextColourDrawsTheTextInTheStylesTextColour) {
  TjmProgressBar* bar = NewBar(false, 302, 23, true);
  bar->Style().SetTextColor(kYellow);
  bar->Properties().SetSolidTextColor(true);
  bar->Properties().SetMax(100);
  bar->SetPosition(50);
  auto shown = Capture(*bar);
  const TRect progress = bar->ViewInfo().ProgressBarRect;
  int overBar = 0;
  int overBackground = 0;
  for (int y = progress.top; y < progress.bottom; ++y)
    for (int x = progress.left; x < 300; ++x)
      if (shown->Rgb(x, y) == DibColor(kYellow)) ++(x < progress.right ? overBar : overBackground);
  EXPECT_GT(overBar, 0);
  EXPECT_GT(overBackground, 0);
  platform::Free(bar);
}

}  // namespace
