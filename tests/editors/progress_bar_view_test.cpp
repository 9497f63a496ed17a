// The progress bar's view in real windows: the bar rectangles from bounds, border and position,
// auto-sizing, and the pixels of the filled part, the border and the text. The bar that asks for
// native drawing is drawn through the visual styles when the desktop has them and plainly
// otherwise: this program also runs in a prefix with visual styles off.
#include "editors/jmProgressBar.h"
#include "lookandfeel/kwThemeManager.h"

#include "editors_test_support.h"

namespace {

using namespace editors;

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
  platform::Free(bar);
}

TEST_F(ProgressBarViewTest, AutoSizeTakesTheBorderAndOneTextLine) {
  TjmProgressBar* bar = NewBar(true, 302, 60);
  const int line = graphics::jmMeasureCanvas()->FontHeight(bar->Font()) + 4;
  EXPECT_EQ(bar->Height(), 60);
  bar->SetAutoSize(true);
  EXPECT_EQ(bar->Height(), 2 + line + 2);
  bar->SetBounds(10, 10, 250, 90);
  EXPECT_EQ(bar->Width(), 250);
  EXPECT_EQ(bar->Height(), 2 + line + 2);
  platform::Free(bar);
}

TEST_F(ProgressBarViewTest, APositionStepThatMovesNothingRepaintsOnlyWhenTextIsShown) {
  TjmProgressBar* bar = NewBar(false);
  bar->Properties().SetMax(100000);
  bar->SetPosition(50000);
  bar->Update();
  bar->SetPosition(50001);
  EXPECT_FALSE(bar->ViewInfo().IsBoundsChanged);
  RECT update;
  EXPECT_FALSE(GetUpdateRect(bar->Handle(), &update, FALSE));
  bar->Properties().SetShowText(true);
  bar->Update();
  bar->SetPosition(50002);
  EXPECT_TRUE(GetUpdateRect(bar->Handle(), &update, FALSE));
  platform::Free(bar);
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

}  // namespace
