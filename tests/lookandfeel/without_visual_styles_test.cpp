// Run only in a prefix with visual styles off: a private copy of the prefix with ThemeActive 0
// (tests/lookandfeel/CMakeLists.txt).
#include "painter_test_support.h"

namespace {

using namespace lookandfeel;
using namespace paintertest;

class WithoutVisualStyles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(AreVisualStylesAvailable()) << "the prefix still has visual styles"; }
};

TEST_F(WithoutVisualStyles, TheNativeLookAndFeelPaintsWithTheStandardPainter) {
  TjmLookAndFeel lookAndFeel;
  lookAndFeel.SetKind(lfStandard);
  lookAndFeel.SetNativeStyle(true);
  EXPECT_EQ(lookAndFeel.Painter()->LookAndFeelName(), L"Standard");
  EXPECT_EQ(lookAndFeel.ActiveStyle(), lfsStandard);
}

TEST_F(WithoutVisualStyles, TheNativePainterFallsBackToTheStandardDrawing) {
  const TjmCustomLookAndFeelPainter& native = Painter(lfsNative);
  for (TjmButtonState state : painterstrip::kStates) EXPECT_EQ(native.ButtonBorderSize(state), 2);
  EXPECT_EQ(native.BorderSize(), 2);
  EXPECT_EQ(native.ProgressBarTextColor(pbpProgressChunk), clDefault);
  // The default button fills its face inside the two-pixel inset; everything else is the
  // Standard painter's picture.
  Surface s(75, 23);
  native.DrawScaledButton(s.Canvas(), {0, 0, 75, 23}, jmbsDefault, nullptr);
  EXPECT_EQ(s.Dib().Rgb(0, 0), 0u);
  EXPECT_EQ(s.Dib().Rgb(1, 1), Dib(platform::clBtnHighlight));
  EXPECT_TRUE(s.Dib().AllRGB(2, 2, 73, 21, Dib(platform::clBtnFace)));
  ExpectMatchesReference(native, "standard", painterstrip::ColumnLeft(1));
}

}  // namespace
