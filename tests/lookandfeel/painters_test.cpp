/*
 * Checks the look-and-feel painters by drawing into an off-screen Surface and reading pixels back
 * from its Dib. Expected system colours go through Dib() so that they compare with what Rgb
 * returns. Each test takes a painter for one style from Painter() and checks buttons, container
 * borders, separators or progress-bar text pixel by pixel. Another test compares each style's
 * size, offset and colour queries against a table. The reference tests pass a painter and a name
 * to ExpectMatchesReference; the native one is skipped when button visual styles are unavailable.
 */
#include "lookandfeel/jmLookAndFeels.h"

#include "painter_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using namespace lookandfeel;
using namespace paintertest;

TEST(StandardPainter, ADefaultButtonHasAThreePixelBorderAndItsFaceInside) {
  Surface s(75, 23);
  const TjmCustomLookAndFeelPainter& painter = Painter(lfsStandard);
  // The surface is filled with a colour that none of the checks below expect, so any pixel the
  // button leaves unpainted fails a check.
  s.Dib().Fill(0x00123456);
  // Red is passed as the face colour, so the inner area can be told apart from the button-face
  // colour of the frame rings.
  painter.DrawScaledButton(s.Canvas(), {0, 0, 75, 23}, jmbsDefault, nullptr, true, platform::clRed);
  EXPECT_EQ(painter.ButtonBorderSize(jmbsDefault), 3);
  // Three rings match the border size of 3: black at the outer ring, highlight and dark shadow one
  // pixel in, then light and shadow two pixels in. The top-left corners take the first colour of
  // each pair and the bottom-right corners the second.
  EXPECT_EQ(s.Dib().Rgb(0, 0), 0u);
  EXPECT_EQ(s.Dib().Rgb(74, 22), 0u);
  EXPECT_EQ(s.Dib().Rgb(1, 1), Dib(platform::clBtnHighlight));
  EXPECT_EQ(s.Dib().Rgb(73, 21), Dib(platform::cl3DDkShadow));
  EXPECT_EQ(s.Dib().Rgb(2, 2), Dib(platform::cl3DLight));
  EXPECT_EQ(s.Dib().Rgb(72, 20), Dib(platform::clBtnShadow));
  // AllRGB takes an exclusive right and bottom here, so 75 - 3 = 72 and 23 - 3 = 20 bound a face
  // of 69 by 17 pixels, just inside the three rings.
  EXPECT_TRUE(s.Dib().AllRGB(3, 3, 72, 20, Dib(platform::clRed)));
}

TEST(StandardPainter, APressedButtonHasABlackFrameAndAShadowFrame) {
  Surface s(75, 23);
  const TjmCustomLookAndFeelPainter& painter = Painter(lfsStandard);
  painter.DrawScaledButton(s.Canvas(), {0, 0, 75, 23}, jmbsPressed, nullptr);
  // Two rings for a pressed button: black outside, then shadow on both the top-left and the
  // bottom-right, with the face from (2,2) up to but not including (73,21).
  EXPECT_EQ(painter.ButtonBorderSize(jmbsPressed), 2);
  EXPECT_EQ(s.Dib().Rgb(0, 0), 0u);
  EXPECT_EQ(s.Dib().Rgb(1, 1), Dib(platform::clBtnShadow));
  EXPECT_EQ(s.Dib().Rgb(73, 21), Dib(platform::clBtnShadow));
  EXPECT_TRUE(s.Dib().AllRGB(2, 2, 73, 21, Dib(platform::clBtnFace)));
}

TEST(ContainerBorders, ThreeDAndSingleBorders) {
  Surface s(100, 20);
  const TjmCustomLookAndFeelPainter& painter = Painter(lfsUltraFlat);
  // A 3D border of width 2 is two rings. The outer ring is shadow on the top and left and
  // highlight on the bottom and right; the inner ring is dark shadow and 3D light in the same
  // places.
  painter.DrawContainerBorder(s.Canvas(), {0, 0, 100, 20}, cbs3D, 2, clDefault, jmAllBorders);
  EXPECT_EQ(painter.GetContainerBorderWidth(cbs3D), 2);
  EXPECT_EQ(s.Dib().Rgb(50, 0), Dib(platform::clBtnShadow));
  EXPECT_EQ(s.Dib().Rgb(0, 10), Dib(platform::clBtnShadow));
  EXPECT_EQ(s.Dib().Rgb(50, 19), Dib(platform::clBtnHighlight));
  EXPECT_EQ(s.Dib().Rgb(99, 10), Dib(platform::clBtnHighlight));
  EXPECT_EQ(s.Dib().Rgb(50, 1), Dib(platform::cl3DDkShadow));
  EXPECT_EQ(s.Dib().Rgb(1, 10), Dib(platform::cl3DDkShadow));
  EXPECT_EQ(s.Dib().Rgb(50, 18), Dib(platform::cl3DLight));
  EXPECT_EQ(s.Dib().Rgb(98, 10), Dib(platform::cl3DLight));

  // White is refilled so that the single-border checks see only the second drawing.
  s.Dib().Fill(0xFFFFFFFF);
  // Only the left side is passed, yet the checks expect red on all four edges.
  painter.DrawContainerBorder(s.Canvas(), {0, 0, 100, 20}, cbsSingle, 1, platform::clRed, graphics::bLeft);
  for (auto [x, y] : {std::pair{0, 10}, {50, 0}, {99, 10}, {50, 19}}) EXPECT_EQ(s.Dib().Rgb(x, y), 0xFF0000u);
  // Indexed by style value, so cbsNone must be 0 and the seven styles from cbsNone to cbsOffice11
  // must be consecutive.
  const int widths[] = {0, 1, 2, 2, 2, 1, 1};
  for (int style = cbsNone; style <= cbsOffice11; ++style)
    EXPECT_EQ(Painter(lfsOffice11).GetContainerBorderWidth(TjmContainerBorderStyle(style)), widths[style]);
}

TEST(StandardPainter, SeparatorsAreTwoLinesAroundTheCentre) {
  Surface s(302, 10);
  const TjmCustomLookAndFeelPainter& painter = Painter(lfsStandard);
  s.Dib().Fill(0xFF00FF00);
  // In a rectangle two rows high, the shadow line runs along row 0 from x 0 to 300 and the
  // highlight line along row 1 from x 1 to 301. Pixel (301,0) therefore keeps the green fill, and
  // alpha is ignored: 0xFF00FF00 reads back as 0x00FF00.
  painter.DrawSeparator(s.Canvas(), {0, 0, 302, 2}, false);
  EXPECT_TRUE(s.Dib().AllRGB(0, 0, 301, 1, Dib(platform::clBtnShadow)));
  EXPECT_TRUE(s.Dib().AllRGB(1, 1, 302, 2, Dib(platform::clBtnHighlight)));
  EXPECT_EQ(s.Dib().Rgb(301, 0), 0x00FF00u);
  EXPECT_TRUE(s.Dib().AllRGB(0, 2, 302, 10, 0x00FF00));

  s.Dib().Fill(0xFF00FF00);
  // In a rectangle ten rows high, the pair is centred: (10 - 2) / 2 = 4 puts the shadow on row 4
  // and the highlight on row 5, and the rows above and below stay green.
  painter.DrawSeparator(s.Canvas(), {0, 0, 302, 10}, false);
  EXPECT_TRUE(s.Dib().AllRGB(0, 4, 301, 5, Dib(platform::clBtnShadow)));
  EXPECT_TRUE(s.Dib().AllRGB(1, 5, 302, 6, Dib(platform::clBtnHighlight)));
  EXPECT_TRUE(s.Dib().AllRGB(0, 0, 302, 4, 0x00FF00));
  EXPECT_TRUE(s.Dib().AllRGB(0, 6, 302, 10, 0x00FF00));
}

TEST(Painters, SizesAndColoursOfTheirStyle) {
  struct Case {
    TjmLookAndFeelStyle style;
    int borderDefault, borderNormal, borderSize, separatorSize, textOffset, textShift;
    bool hotTrack;
  } cases[] = {
      {lfsStandard, 3, 2, 2, 2, 1, 1, false},
      {lfsFlat, 2, 1, 1, 2, 1, 1, false},
      {lfsUltraFlat, 2, 1, 1, 1, 2, 0, true},
      {lfsOffice11, 2, 1, 1, 2, 2, 0, true},
  };
  // Each row's style is streamed with a failing check, so the failure names the painter.
  for (const Case& c : cases) {
    const TjmCustomLookAndFeelPainter& painter = Painter(c.style);
    EXPECT_EQ(painter.ButtonBorderSize(jmbsDefault), c.borderDefault) << c.style;
    EXPECT_EQ(painter.ButtonBorderSize(jmbsHot), c.borderNormal) << c.style;
    EXPECT_EQ(painter.BorderSize(), c.borderSize) << c.style;
    EXPECT_EQ(painter.SeparatorSize(), c.separatorSize) << c.style;
    EXPECT_EQ(painter.ScaledButtonTextOffset(nullptr), c.textOffset) << c.style;
    EXPECT_EQ(painter.ScaledButtonTextShift(nullptr), c.textShift) << c.style;
    EXPECT_EQ(painter.IsButtonHotTrack(), c.hotTrack) << c.style;
  }
  graphics::TkwScaleFactor factor;
  // A factor of 3/2 scales the Standard offset of 1 to 1.5, which the check expects to come out as
  // 2.
  factor.Assign(3, 2, false);
  EXPECT_EQ(Painter(lfsStandard).ScaledButtonTextOffset(&factor), 2);
  Surface s(10, 10);
  // Inset by scaled 4 (6 pixels), or the rectangle itself when nothing is left.
  EXPECT_EQ(Painter(lfsStandard).ScaledButtonFocusRect(s.Canvas(), {0, 0, 75, 23}, &factor), (TRect{6, 6, 69, 17}));
  // Without a factor, an inset of 4 on each side of an 8-pixel rectangle leaves zero width, so the
  // rectangle comes back unchanged.
  EXPECT_EQ(Painter(lfsStandard).ScaledButtonFocusRect(s.Canvas(), {0, 0, 8, 8}, nullptr), (TRect{0, 0, 8, 8}));
  // The UltraFlat painter insets by 3 on each side without a factor, giving 72 - 3 = 69 by 20 - 3
  // = 17.
  EXPECT_EQ(Painter(lfsUltraFlat).ScaledButtonFocusRect(s.Canvas(), {0, 0, 75, 23}, nullptr), (TRect{3, 3, 72, 20}));
  // clDefault resolves to the button text colour, while an explicit colour passes through
  // unchanged.
  EXPECT_EQ(Painter(lfsStandard).ButtonSymbolColor(jmbsNormal, clDefault), platform::clBtnText);
  EXPECT_EQ(Painter(lfsStandard).ButtonSymbolColor(jmbsNormal, platform::clRed), platform::clRed);
  EXPECT_EQ(Painter(lfsUltraFlat).ButtonSymbolColor(jmbsPressed), clHighlightText);
  EXPECT_EQ(Painter(lfsFlat).ButtonSymbolColor(jmbsDisabled), platform::clBtnShadow);
  EXPECT_EQ(Painter(lfsOffice11).ButtonSymbolColor(jmbsDisabled), Office11Colors().DisabledTextColor);
  EXPECT_EQ(Painter(lfsStandard).DefaultEditorBackgroundColor(true), clDefault);
  EXPECT_EQ(Painter(lfsStandard).ProgressBarTextColor(pbpProgressChunk), clDefault);
}

TEST(ProgressBarText, AnExplicitColourIgnoresThePartColours) {
  Surface s(100, 20);
  const TRect bounds{0, 0, 100, 20};
  // The text is drawn in explicit red over the full bounds, with half of the bar counted as
  // progress.
  Painter(lfsNative).DrawProgressBarText(s.Canvas(), L"50%", bounds, {0, 0, 50, 20}, {}, {}, platform::clRed, false);
  int text = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 100; ++x) {
      const std::uint32_t p = s.Dib().Rgb(x, y);
      // White is the untouched background, so every other pixel is counted as text.
      if (p == 0xFFFFFF) continue;
      ++text;
      // Red, or red blended with the white background.
      EXPECT_EQ(p >> 16, 0xFFu);
      // Equal green and blue bytes with full red fit red antialiased over white.
      EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
    }
  }
  // The check requires more than a few stray pixels, so an empty draw fails.
  EXPECT_GT(text, 10);
}

TEST(ProgressBarText, AVerticalBarDrawsTheTextRotatedInsideItsBounds) {
  Surface s(20, 100);
  // The bar is vertical, with progress in its lower half.
  Painter(lfsStandard).DrawProgressBarText(s.Canvas(), L"50%", {0, 0, 20, 100}, {0, 50, 20, 100}, {}, {},
                                           platform::clRed, true);
  // The extremes start past the opposite edges, so the first text pixel found sets all four.
  int top = 100, bottom = -1, left = 20, right = -1;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 20; ++x) {
      if (s.Dib().Rgb(x, y) == 0xFFFFFF) continue;
      top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
    }
  }
  // Stops the test before the bounding box is compared while it still holds its starting values.
  ASSERT_GE(bottom, 0) << "no text drawn";
  // Rotated: taller than wide.
  EXPECT_GT(bottom - top, right - left);
}

TEST(ProgressBarText, PlainPaintersInvertWhatLiesUnderTheText) {
  Surface s(100, 20);
  // The left half is painted black to match the progress rectangle; with clDefault, the text
  // should read white over the black part and black over the white part.
  s.Canvas().FillRect({0, 0, 50, 20}, platform::clBlack);
  Painter(lfsStandard).DrawProgressBarText(s.Canvas(), L"50%", {0, 0, 100, 20}, {0, 0, 50, 20}, {}, {}, clDefault,
                                           false);
  bool lightOnBlack = false, darkOnWhite = false;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 100; ++x) {
      const std::uint32_t p = s.Dib().Rgb(x, y);
      if (x < 50 && p == 0xFFFFFF) lightOnBlack = true;
      if (x >= 50 && p == 0) darkOnWhite = true;
    }
  }
  EXPECT_TRUE(lightOnBlack);
  EXPECT_TRUE(darkOnWhite);
}

TEST(PainterReferences, EachPlainPainterDrawsButtonsBorderAndSeparators) {
  // One reference per plain style, named for its image.
  ExpectMatchesReference(Painter(lfsStandard), "standard");
  ExpectMatchesReference(Painter(lfsFlat), "flat");
  ExpectMatchesReference(Painter(lfsUltraFlat), "ultraflat");
  ExpectMatchesReference(Painter(lfsOffice11), "office11");
}

TEST(PainterReferences, TheNativePainterDrawsThroughVisualStyles) {
  // Skipped when button visual styles are unavailable, since the native painter's picture depends
  // on them.
  if (!AreVisualStylesAvailable(ThemedTypes(totButton))) GTEST_SKIP() << "visual styles are off in this prefix";
  ExpectMatchesReference(Painter(lfsNative), "native");
}

}  // namespace
