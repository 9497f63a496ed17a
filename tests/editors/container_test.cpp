// The editor container: style values through their fallbacks, and the border geometry of a
// standalone edit (the progress bar) and of a plain container per border style, look-and-feel kind
// and edges.
#include "editors/jmProgressBar.h"

#include "editors_test_support.h"

namespace {

using namespace editors;
using lookandfeel::TjmContainerBorderStyle;

// Nothing on the style is assigned at first, so every getter here falls back: the kind decides the
// border style (lfStandard gives cbs3D, lfFlat gives cbsFlat), and the hot and disabled styles
// derive their values from the base style.
TEST(ContainerStyleTest, UnassignedValuesComeFromTheBaseStyleTheStateAndTheLookAndFeelKind) {
  auto* bar = platform::Create<TjmProgressBar>(nullptr);
  TjmContainerStyle& style = bar->Style();
  style.LookAndFeel().SetKind(lookandfeel::lfStandard);
  EXPECT_EQ(style.BorderStyle(), lookandfeel::cbs3D);
  style.LookAndFeel().SetKind(lookandfeel::lfFlat);
  EXPECT_EQ(style.BorderStyle(), lookandfeel::cbsFlat);
  // Hot tracking on: the hot style raises a flat border to 3D; disabled keeps it.
  EXPECT_EQ(bar->StyleHot().BorderStyle(), lookandfeel::cbs3D);
  // The disabled style keeps the flat border but greys both the border and the text to
  // clBtnShadow.
  EXPECT_EQ(bar->StyleDisabled().BorderStyle(), lookandfeel::cbsFlat);
  EXPECT_EQ(bar->StyleDisabled().BorderColor(), platform::clBtnShadow);
  EXPECT_EQ(bar->StyleDisabled().TextColor(), platform::clBtnShadow);
  EXPECT_EQ(bar->StyleHot().BorderColor(), platform::clWindowFrame);
  // With hot tracking off on the base style, the hot style no longer raises the flat border.
  style.SetHotTrack(false);
  EXPECT_EQ(bar->StyleHot().BorderStyle(), lookandfeel::cbsFlat);

  // The bar prefers its parent's colour: clBtnFace without a parent.
  EXPECT_TRUE(bar->ParentColor());
  EXPECT_EQ(style.Color(), platform::clBtnFace);
  EXPECT_EQ(style.Edges(), jmAllBorders);
  EXPECT_TRUE(style.TransparentBorder());

  // A colour assigned on the base style is seen through the focused style, which has none of its
  // own.
  style.SetBorderColor(platform::clRed);
  EXPECT_TRUE(style.IsValueAssigned(svBorderColor));
  EXPECT_EQ(bar->StyleFocused().BorderColor(), platform::clRed);
  // RestoreDefaults clears the whole assigned mask, so the border colour falls back to
  // clWindowFrame again.
  style.RestoreDefaults();
  EXPECT_EQ(style.AssignedValues(), 0u);
  EXPECT_EQ(style.BorderColor(), platform::clWindowFrame);
  platform::Free(bar);
}

// The master's kind is read live: changing it after it is attached changes the style's border at
// once.
TEST(ContainerStyleTest, AMasterLookAndFeelGivenToTheControlReachesTheBaseStyle) {
  auto* bar = platform::Create<TjmProgressBar>(nullptr);
  lookandfeel::TjmLookAndFeel master;
  master.SetKind(lookandfeel::lfFlat);
  master.SetNativeStyle(false);
  lookandfeel::TjmRootLookAndFeel::SetControlLookAndFeel(bar, &master);
  EXPECT_EQ(bar->Style().BorderStyle(), lookandfeel::cbsFlat);
  // The control and its style share one painter object, so both always draw the same look.
  EXPECT_EQ(bar->LookAndFeel().Painter(), bar->Style().LookAndFeel().Painter());
  master.SetKind(lookandfeel::lfStandard);
  EXPECT_EQ(bar->Style().BorderStyle(), lookandfeel::cbs3D);
  EXPECT_EQ(bar->Style().LookAndFeel().Painter()->LookAndFeelStyle(), lookandfeel::lfsStandard);
  // Detached before the test ends, so the control keeps no link to the local master.
  lookandfeel::TjmRootLookAndFeel::SetControlLookAndFeel(bar, nullptr);
  platform::Free(bar);
}

// Updates nest: only the outermost EndUpdate notifies, once for both changes made inside the
// bracket.
TEST(ContainerStyleTest, ChangesInsideAnUpdateBracketNotifyOnceAtTheEnd) {
  auto* bar = platform::Create<TjmProgressBar>(nullptr);
  int changes = 0;
  bar->Style().OnChanged = [&](TjmContainerStyle*) { ++changes; };
  bar->Style().BeginUpdate();
  bar->Style().SetBorderStyle(lookandfeel::cbsSingle);
  bar->Style().SetShadow(true);
  bar->Style().BeginUpdate();
  bar->Style().EndUpdate();
  EXPECT_EQ(changes, 0);
  bar->Style().EndUpdate();
  EXPECT_EQ(changes, 1);
  // Setting a value the style already has sends no notification.
  bar->Style().SetBorderStyle(lookandfeel::cbsSingle);
  EXPECT_EQ(changes, 1);
  platform::Free(bar);
}

class BorderGeometryTest : public WindowTest {};

// Each row is checked under all four look-and-feel kinds with the same expectations, so an
// explicitly set border style wins over the kind.
TEST_F(BorderGeometryTest, BorderRectPerBorderStyleTransparentBorderAndEdges) {
  struct Case {
    TjmContainerBorderStyle style;
    bool transparentBorder;
    graphics::TjmBorders edges;
    bool shadow;
    TRect borderRect;  // in a 100 x 30 control
    // The style the view info reports: cbsUltraFlat and cbsOffice11 are drawn as cbsSingle.
    TjmContainerBorderStyle drawnStyle;
  };
  // Bands, worked from the rows: 3D, flat and thick take 2 pixels, giving (2, 2, 98, 28); single
  // takes 1 pixel; a transparent border always reserves 2, even with cbsNone; without bLeft the
  // left edge stays at 0; a shadow takes 3 more at the right and bottom, so 98 - 3 = 95 and 28 - 3
  // = 25.
  const Case cases[] = {
      {lookandfeel::cbs3D, false, jmAllBorders, false, {2, 2, 98, 28}, lookandfeel::cbs3D},
      {lookandfeel::cbsFlat, false, jmAllBorders, false, {2, 2, 98, 28}, lookandfeel::cbsFlat},
      {lookandfeel::cbsThick, false, jmAllBorders, false, {2, 2, 98, 28}, lookandfeel::cbsThick},
      {lookandfeel::cbsSingle, false, jmAllBorders, false, {1, 1, 99, 29}, lookandfeel::cbsSingle},
      {lookandfeel::cbsUltraFlat, false, jmAllBorders, false, {1, 1, 99, 29}, lookandfeel::cbsSingle},
      {lookandfeel::cbsOffice11, false, jmAllBorders, false, {1, 1, 99, 29}, lookandfeel::cbsSingle},
      {lookandfeel::cbsNone, false, jmAllBorders, false, {0, 0, 100, 30}, lookandfeel::cbsNone},
      {lookandfeel::cbsNone, true, jmAllBorders, false, {2, 2, 98, 28}, lookandfeel::cbsNone},
      {lookandfeel::cbsSingle, true, jmAllBorders, false, {2, 2, 98, 28}, lookandfeel::cbsSingle},
      {lookandfeel::cbs3D, false, graphics::bTop | graphics::bRight | graphics::bBottom, false, {0, 2, 98, 28},
       lookandfeel::cbs3D},
      {lookandfeel::cbs3D, false, jmAllBorders, true, {2, 2, 95, 25}, lookandfeel::cbs3D},
  };
  const lookandfeel::TjmLookAndFeelKind kinds[] = {lookandfeel::lfStandard, lookandfeel::lfFlat,
                                                   lookandfeel::lfUltraFlat, lookandfeel::lfOffice11};
  for (const Case& c : cases) {
    for (auto kind : kinds) {
      SCOPED_TRACE(testing::Message() << "style " << c.style << " transparent " << c.transparentBorder << " edges "
                                      << c.edges << " kind " << kind);
      auto* bar = platform::Create<TjmProgressBar>(host_);
      bar->SetAutoSize(false);
      // Native style off, so the border comes from the kind and not from a system theme.
      bar->Style().LookAndFeel().SetNativeStyle(false);
      bar->Style().LookAndFeel().SetKind(kind);
      bar->Style().SetBorderStyle(c.style);
      bar->Style().SetTransparentBorder(c.transparentBorder);
      bar->Style().SetEdges(c.edges);
      bar->Style().SetShadow(c.shadow);
      bar->SetBounds(10, 10, 100, 30);
      bar->SetParent(host_);
      PumpMessages();
      const TjmCustomEditViewInfo& info = bar->TjmCustomEdit::ViewInfo();
      EXPECT_EQ(info.Bounds, platform::Rect(0, 0, 100, 30));
      EXPECT_EQ(info.BorderRect, c.borderRect);
      // The client area is exactly what lies inside the border band.
      EXPECT_EQ(info.ClientRect, c.borderRect);
      EXPECT_EQ(info.BorderStyle, c.drawnStyle);
      platform::Free(bar);

      // A plain container takes the same band for its border (shadows are the edit's own).
      if (c.shadow) continue;
      auto* container = platform::Create<TjmContainer>(host_);
      container->Style().LookAndFeel().SetNativeStyle(false);
      container->Style().LookAndFeel().SetKind(kind);
      container->Style().SetBorderStyle(c.style);
      container->Style().SetTransparentBorder(c.transparentBorder);
      container->Style().SetEdges(c.edges);
      container->SetBounds(10, 10, 100, 30);
      container->SetParent(host_);
      PumpMessages();
      EXPECT_EQ(container->ViewInfo().BorderRect, c.borderRect);
      EXPECT_EQ(container->ViewInfo().ClientRect, c.borderRect);
      EXPECT_EQ(container->ViewInfo().BorderStyle, c.drawnStyle);
      platform::Free(container);
    }
  }
}

// The 3D border is drawn from system colours: the outer ring is shadow at the top left and
// highlight at the bottom right, the inner ring dark shadow and 3D light, so the red border colour
// never shows.
TEST_F(BorderGeometryTest, TheThreeDBorderIsTwoRingsWhateverTheBorderColour) {
  auto* bar = platform::Create<TjmProgressBar>(host_);
  bar->SetAutoSize(false);
  bar->Style().LookAndFeel().SetNativeStyle(false);
  bar->Style().LookAndFeel().SetKind(lookandfeel::lfStandard);
  bar->Style().SetBorderStyle(lookandfeel::cbs3D);
  bar->Style().SetBorderColor(platform::clRed);
  bar->Style().SetTransparentBorder(false);
  // No text, so everything inside both rings is plain face colour.
  bar->Properties().SetShowText(false);
  bar->SetBounds(10, 10, 100, 30);
  bar->SetParent(host_);
  PumpMessages();
  auto shown = Capture(*bar);
  EXPECT_EQ(shown->Rgb(0, 0), DibColor(platform::clBtnShadow));
  EXPECT_EQ(shown->Rgb(99, 29), DibColor(platform::clBtnHighlight));
  EXPECT_EQ(shown->Rgb(1, 1), DibColor(platform::cl3DDkShadow));
  EXPECT_EQ(shown->Rgb(98, 28), DibColor(platform::cl3DLight));
  // (2, 2, 98, 28) is the band inside the two 1-pixel rings of the 100 x 30 bar.
  EXPECT_TRUE(shown->AllRGB(2, 2, 98, 28, DibColor(platform::clBtnFace)));
  platform::Free(bar);
}

}  // namespace
