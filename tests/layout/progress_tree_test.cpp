// The progress window's tree: its rectangles at 96 DPI, at 144 DPI, and with a caption wider
// than the logo.
#include "layout_test_support.h"

#include <gtest/gtest.h>


namespace layouttest {
namespace {

class ProgressTreeTest : public ::testing::Test {
 protected:
  CountingContainer container;
  ProgressTree tree{container};

  TkwCustomLayoutLookAndFeel& LookAndFeel() { return *container.GetLayoutLookAndFeel(); }
};

// The substitute font must have the metrics the window's font has on Windows, or the
// dialog-unit offsets below would not be the window's.
TEST_F(ProgressTreeTest, CaptionFontHasTheWindowFontsMetrics) {
  TEXTMETRICW m = TkwLayoutTextMetrics::Instance().Get(container.GetDefaultFont());
  EXPECT_EQ(m.tmHeight, 15);
  EXPECT_EQ(m.tmAveCharWidth, 7);
}

TEST_F(ProgressTreeTest, RectanglesAt96Dpi) {
  ASSERT_TRUE(container.ViewInfo()->IsValid());
  EXPECT_EQ(container.ViewInfo()->ContentBounds(), (TRect{0, 0, 326, 238}));
  struct Case {
    const char* name;
    const TkwCustomLayoutItem* item;
    TRect expected;
  } cases[] = {
      {"logo", tree.logo, {12, 12, 314, 105}},
      {"file line", tree.fileLine, {12, 112, 314, 128}},
      {"progress line", tree.progressLine, {12, 135, 314, 151}},
      {"progress bar", tree.progressBar, {12, 158, 314, 181}},
      {"separator", tree.separator, {12, 188, 314, 194}},
      {"cancel", tree.cancel, {214, 201, 314, 226}},
      {"upper row", tree.upperRow, {12, 12, 314, 181}},
      {"button row", tree.buttonRow, {12, 201, 314, 226}},
  };
  for (const auto& c : cases) EXPECT_EQ(tree.BoundsOf(c.item), c.expected) << c.name;

  // Captions sit at the left of their 302-pixel line, one text line plus a pixel high.
  auto* progressLine = tree.progressLine->ViewInfo()->CaptionViewInfo();
  EXPECT_EQ(progressLine->Bounds().left, 12);
  EXPECT_EQ(progressLine->Bounds().bottom - progressLine->Bounds().top, 16);
  EXPECT_LT(progressLine->Bounds().right, 314);
  EXPECT_FALSE(static_cast<TkwLayoutSeparatorItemViewInfo*>(tree.separator->ViewInfo())->IsVertical());
}

TEST_F(ProgressTreeTest, ViewInfosPrintEveryRectangle) {
  String out;
  container.ViewInfo()->Print(out);
  EXPECT_EQ(out,
            L"content 0,0 - 326,238\n"
            "column 0,0 - 326,238\n"
            "  row 12,12 - 314,181\n"
            "    column 12,12 - 314,181\n"
            "      image 12,12 - 314,105\n"
            "      \"Extracting\" 12,112 - 314,128\n"
            "      \"Installation progress\" 12,135 - 314,151\n"
            "      control 12,158 - 314,181\n"
            "  separator 12,188 - 314,194 horizontal\n"
            "  row 12,201 - 314,226\n"
            "    control 214,201 - 314,226\n");
}

// The host scales the caption font with the window; the pixel sizes of the tree scale by 3/2,
// the dialog-unit offsets follow the font's metrics.
TEST_F(ProgressTreeTest, RectanglesAt144DpiScaleByThreeHalves) {
  container.BeginUpdate();
  UseCaptionFont(container.GetDefaultFont(), 3, 2);
  container.ChangeScale(3, 2);
  container.EndUpdate();

  // The scaled font has whole-pixel metrics: text height 24, average width 11. By the
  // dialog-unit rule the item gap (4 DLU) is (MulDiv(4, 11, 4) + MulDiv(4, 24, 8)) div 2 =
  // (11 + 12) div 2 = 11 and the root's margin (7 DLU) (MulDiv(7, 11, 4) + MulDiv(7, 24, 8)) div 2 =
  // (19 + 21) div 2 = 20; a caption line is 24 + 1 = 25 high.
  const TEXTMETRICW metrics = TkwLayoutTextMetrics::Instance().Get(container.GetDefaultFont());
  ASSERT_EQ(metrics.tmHeight, 24);
  ASSERT_EQ(metrics.tmAveCharWidth, 11);
  const int gap = 11, margin = 20, line = 25;
  EXPECT_EQ(LookAndFeel().GetItemOffset(container), gap);
  EXPECT_EQ(LookAndFeel().GetRootItemsAreaOffsetHorz(container), margin);
  EXPECT_EQ(LookAndFeel().GetRootItemsAreaOffsetVert(container), margin);

  const int left = margin, right = margin + 453;  // 302 x 3/2
  int top = margin;
  EXPECT_EQ(tree.BoundsOf(tree.logo), (TRect{left, top, right, top + 140}));  // 93 x 3/2, rounded
  top += 140 + gap;
  EXPECT_EQ(tree.BoundsOf(tree.fileLine), (TRect{left, top, right, top + line}));
  top += line + gap;
  EXPECT_EQ(tree.BoundsOf(tree.progressLine), (TRect{left, top, right, top + line}));
  top += line + gap;
  EXPECT_EQ(tree.BoundsOf(tree.progressBar), (TRect{left, top, right, top + 35}));  // 23 x 3/2
  top += 35 + gap;
  EXPECT_EQ(tree.BoundsOf(tree.separator), (TRect{left, top, right, top + 9}));  // 6 x 3/2
  top += 9 + gap;
  EXPECT_EQ(tree.BoundsOf(tree.cancel), (TRect{right - 150, top, right, top + 38}));  // 100 x 25
  EXPECT_EQ(container.ViewInfo()->ContentBounds(), (TRect{0, 0, right + margin, top + 38 + margin}));

  // Back at 96 DPI every rectangle is the window's again.
  container.BeginUpdate();
  UseCaptionFont(container.GetDefaultFont());
  container.ChangeScale(2, 3);
  container.EndUpdate();
  EXPECT_EQ(tree.BoundsOf(tree.cancel), (TRect{214, 201, 314, 226}));
  EXPECT_EQ(container.ViewInfo()->ContentBounds(), (TRect{0, 0, 326, 238}));
}

// A file name wider than the logo widens the text column and the content; the logo keeps its
// size, centred in its wider cell, and the Cancel button stays at the right edge.
TEST_F(ProgressTreeTest, CaptionWiderThanTheLogoWidensTheTextColumn) {
  const int before = container.Settled();
  tree.fileLine->SetCaption(L"Extracting a_file_name_that_is_much_wider_than_the_logo_of_the_window.cab");
  EXPECT_EQ(container.Settled(), before + 1);

  const int width = tree.fileLine->ViewInfo()->CaptionViewInfo()->Bounds().right - 12;
  ASSERT_GT(width, 302);
  EXPECT_EQ(tree.BoundsOf(tree.fileLine), (TRect{12, 112, 12 + width, 128}));
  EXPECT_EQ(container.ViewInfo()->ContentBounds(), (TRect{0, 0, 12 + width + 12, 238}));
  const int logoLeft = 12 + (width - 302) / 2;
  EXPECT_EQ(tree.BoundsOf(tree.logo), (TRect{logoLeft, 12, logoLeft + 302, 105}));
  EXPECT_EQ(tree.BoundsOf(tree.progressBar), (TRect{12, 158, 12 + width, 181}));
  EXPECT_EQ(tree.BoundsOf(tree.cancel), (TRect{12 + width - 100, 201, 12 + width, 226}));

  tree.fileLine->SetCaption(L"");
  EXPECT_EQ(container.ViewInfo()->ContentBounds(), (TRect{0, 0, 326, 238 - 16}));
}

}  // namespace
}  // namespace layouttest
