// What the layout control paints of the window's tree, read back from the screen: the background,
// the separator's two lines, the captions (enabled, embossed when disabled, or in their own
// disabled colour) and the fitted logo. The classic drawing of the standard kind is used, whose
// colours the painters fix.
#include "layout_window.h"

namespace layouttest {
namespace {

class LayoutPaintingTest : public LayoutWindowTest {
 protected:
  void SetUp() override {
    LayoutWindowTest::SetUp();
    lookAndFeel_.LookAndFeel().SetNativeStyle(false);
    control_->SetLayoutLookAndFeel(&lookAndFeel_);
  }
  void TearDown() override {
    control_->SetLayoutLookAndFeel(nullptr);
    LayoutWindowTest::TearDown();
  }

  // How many pixels of the colour lie in r.
  static int Count(const DibSurface& dib, const TRect& r, std::uint32_t color) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) count += dib.Rgb(x, y) == color;
    return count;
  }
  TRect CaptionOf(const TkwCustomLayoutItem* item) { return item->ViewInfo()->CaptionViewInfo()->Bounds(); }

  TkwLayoutStandardLookAndFeel lookAndFeel_;
};

TEST_F(LayoutPaintingTest, BackgroundSeparatorAndLogo) {
  const auto dib = Capture(*control_);
  const std::uint32_t face = DibColor(platform::clBtnFace);
  for (platform::TPoint p : {platform::TPoint{0, 0}, {6, 120}, {320, 200}, {100, 108}}) EXPECT_EQ(dib->Rgb(p.x, p.y), face);

  // The separator's rectangle is 12,188 - 314,194: two lines in its middle, the shadow above
  // and the highlight one pixel right and down.
  EXPECT_EQ(dib->Rgb(12, 190), DibColor(platform::clBtnShadow));
  EXPECT_EQ(dib->Rgb(312, 190), DibColor(platform::clBtnShadow));
  EXPECT_EQ(dib->Rgb(313, 191), DibColor(platform::clBtnHighlight));
  EXPECT_EQ(dib->Rgb(13, 191), DibColor(platform::clBtnHighlight));
  for (int y : {188, 189, 192, 193}) EXPECT_EQ(dib->Rgb(100, y), face) << y;

  // The logo fills its 302 x 93 cell at 12,12.
  EXPECT_EQ(Count(*dib, TRect{12, 12, 314, 105}, kLogoColor), 302 * 93);
  EXPECT_EQ(Count(*dib, TRect{0, 0, 326, 12}, kLogoColor), 0);
}

TEST_F(LayoutPaintingTest, CaptionsEnabledEmbossedOrInTheirDisabledColour) {
  const TRect line = CaptionOf(progressLine_);
  const std::uint32_t text = DibColor(platform::clBtnText);
  const std::uint32_t highlight = DibColor(platform::clBtnHighlight);
  const std::uint32_t shadow = DibColor(platform::clBtnShadow);
  auto dib = Capture(*control_);
  EXPECT_GT(Count(*dib, line, text), 20);
  EXPECT_EQ(Count(*dib, line, highlight), 0);

  // Without a disabled colour: a highlight copy one pixel right and down, the shadow copy on top.
  progressLine_->SetEnabled(false);
  dib = Capture(*control_);
  EXPECT_EQ(Count(*dib, line, text), 0);
  EXPECT_GT(Count(*dib, line, highlight), 10);
  EXPECT_GT(Count(*dib, line, shadow), 20);

  // With one: drawn once, in it.
  lookAndFeel_.SetItemTextDisabledColor(platform::clRed);
  dib = Capture(*control_);
  EXPECT_GT(Count(*dib, line, DibColor(platform::clRed)), 20);
  EXPECT_EQ(Count(*dib, line, highlight), 0);

  // The other caption is not touched.
  EXPECT_GT(Count(*dib, CaptionOf(fileLine_), text), 10);
}

// An item without a control shows what the layout draws in its cell: the control border when the
// item asks for one, else nothing, and the cell keeps the background.
TEST_F(LayoutPaintingTest, AControlBorderOnlyWhereTheItemShowsOne) {
  auto* empty = platform::Create<TkwLayoutItem>(owner_);
  empty->SetShowCaption(false);
  empty->ControlOptions().SetOriginalWidth(40);
  empty->ControlOptions().SetOriginalHeight(20);
  empty->SetParent(buttonRow_);
  const std::uint32_t face = DibColor(platform::clBtnFace);
  for (bool border : {true, false}) {
    SCOPED_TRACE(border ? "border" : "no border");
    empty->ControlOptions().SetShowBorder(border);
    const TRect cell = static_cast<TkwLayoutItemViewInfo*>(empty->ViewInfo())->CellBounds();
    ASSERT_FALSE(platform::IsRectEmpty(cell));
    const auto dib = Capture(*control_);
    const int area = (cell.right - cell.left) * (cell.bottom - cell.top);
    EXPECT_EQ(Count(*dib, cell, face) == area, !border);
  }
}

// A caption shown on a separator keeps the line 2 pixels away from its text.
TEST_F(LayoutPaintingTest, ASeparatorsLineStopsBeforeItsCaption) {
  separator_->SetCaption(L"Options");
  separator_->SetShowCaption(true);
  const TRect caption = CaptionOf(separator_);
  const auto dib = Capture(*control_);
  const auto* line = static_cast<TkwLayoutSeparatorItemViewInfo*>(separator_->ViewInfo());
  const TRect bounds = line->SeparatorBounds();
  const int y = (bounds.top + bounds.bottom) / 2 - 1;
  const std::uint32_t shadow = DibColor(platform::clBtnShadow);
  EXPECT_EQ(dib->Rgb(caption.right + 1, y), DibColor(platform::clBtnFace));
  EXPECT_EQ(dib->Rgb(caption.right + 2, y), shadow);
  EXPECT_EQ(dib->Rgb(bounds.right - 2, y), shadow);
}

// The upper row shown as a bordered group with a caption: 14 + 302 + 14 wide, 21 + 169 + 14 high
// at 12, 12 (see bordered_group_test.cpp). Its etched frame runs from 7 pixels below its top,
// through the caption line's middle, and is broken under the caption.
TEST_F(LayoutPaintingTest, ABorderedGroupsFrameAndCaption) {
  upperRow_->SetHidden(false);
  upperRow_->SetShowBorder(true);
  upperRow_->SetCaption(L"Files");
  EXPECT_EQ(upperRow_->ViewInfo()->Bounds(), (TRect{12, 12, 342, 216}));
  const auto& group = static_cast<const TkwLayoutGroupViewInfo&>(*upperRow_->ViewInfo());
  const TRect frame = group.FrameBounds();
  const TRect caption = CaptionOf(upperRow_);
  ASSERT_EQ(frame, (TRect{12, 19, 342, 216}));
  ASSERT_EQ(caption.left, 22);
  EXPECT_EQ(BoundsOf(logo_), (TRect{26, 33, 328, 126}));

  const auto dib = Capture(*control_);
  const std::uint32_t face = DibColor(platform::clBtnFace);
  const std::uint32_t shadow = DibColor(platform::clBtnShadow);
  const std::uint32_t highlight = DibColor(platform::clBtnHighlight);
  const int x = (caption.right + frame.right) / 2, y = (frame.top + frame.bottom) / 2;
  EXPECT_EQ(dib->Rgb(x, frame.top), shadow);
  EXPECT_EQ(dib->Rgb(x, frame.top + 1), highlight);
  EXPECT_EQ(dib->Rgb(x, frame.bottom - 2), shadow);
  EXPECT_EQ(dib->Rgb(x, frame.bottom - 1), highlight);
  EXPECT_EQ(dib->Rgb(frame.left, y), shadow);
  EXPECT_EQ(dib->Rgb(frame.left + 1, y), highlight);
  EXPECT_EQ(dib->Rgb(frame.right - 2, y), shadow);
  EXPECT_EQ(dib->Rgb(frame.right - 1, y), highlight);
  EXPECT_EQ(dib->Rgb(frame.left + 2, y), face);
  // The line stops at the caption: the frame's corner is drawn, the caption's gap is free.
  EXPECT_EQ(dib->Rgb(caption.left - 1, frame.top), shadow);
  EXPECT_EQ(dib->Rgb(caption.left, frame.top), face);
  EXPECT_EQ(dib->Rgb(caption.right - 1, frame.top), face);
  EXPECT_EQ(dib->Rgb(caption.right, frame.top), shadow);
  EXPECT_GT(Count(*dib, caption, DibColor(platform::clBtnText)), 20);
}

}  // namespace
}  // namespace layouttest
