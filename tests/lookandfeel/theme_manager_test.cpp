/*
 * Tests the theme manager: snapping a DPI to a monitor's, naming the theme classes of each themed
 * type, and loading uxtheme with its entry points. The ThemeFakesTest cases swap counting fakes
 * into the uxtheme table, so they can count platform opens and control the visual-styles answer.
 * With these they check that handles are cached per type and class list, that failures are
 * remembered, that WM_THEMECHANGED clears the cache and rereads the flag, and that notificators
 * hear changes. Further cases check per-DPI handles and drawing at a foreign scale through a
 * bitmap.
 */
#include "theme_fakes.h"

#include "../graphics/dib_surface.h"
#include "graphics/kwDPIAwareUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace lookandfeel;
using themefakes::ThemeFakesTest;

// Picks the monitor DPI with the smallest distance, keeps the first on a tie, and returns the DPI
// unchanged when no monitors are listed.
TEST(SnapToMonitorDPI, PicksTheClosestMonitorAndTheFirstOnATie) {
  struct Case {
    int dpi;
    std::vector<int> monitors;
    int expected;
  } cases[] = {
      {120, {96, 144}, 96},   // 24 against 24: the monitor listed first
      {120, {144, 96}, 144},  // likewise, the other way round
      {130, {96, 144}, 144},
      {96, {96, 144}, 96},
      {192, {96}, 96},
      {144, {}, 144},  // no monitor known: unchanged
  };
  for (const Case& c : cases) EXPECT_EQ(SnapToMonitorDPI(c.dpi, c.monitors), c.expected) << c.dpi;
}

TEST(ThemedObjectTypes, NameTheirThemeClasses) {
  EXPECT_STREQ(ThemedObjectClassName(totButton), L"Button");
  EXPECT_STREQ(ThemedObjectClassName(totToolBar), L"ToolBar");
  EXPECT_STREQ(ThemedObjectClassName(totExplorerListView), L"Explorer::ListView");
  EXPECT_STREQ(ThemedObjectClassName(totTextStyle), L"TEXTSTYLE");
  EXPECT_STREQ(ThemedObjectClassName(totExplorerTreeView), L"Explorer::TreeView");
  // Counts the themed object types.
  EXPECT_EQ(kwThemedObjectTypeCount, 31);
}

TEST(UxTheme, ComesFromSystem32WithTheEntryPointsWineOffers) {
  ASSERT_TRUE(IsUxThemeLoaded());
  EXPECT_NE(UxTheme().OpenThemeData, nullptr);
  EXPECT_NE(UxTheme().DrawThemeBackground, nullptr);
  EXPECT_NE(UxTheme().CloseThemeData, nullptr);
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(GetModuleHandleW(L"uxtheme.dll"), path, MAX_PATH);
  // The module path of the loaded uxtheme.dll must contain "system32"; the search is
  // case-sensitive.
  EXPECT_NE(std::wstring(path).find(L"system32"), std::wstring::npos) << std::wstring(path).c_str();
}

TEST_F(ThemeFakesTest, ASecondOpenReusesTheHandleWithoutAPlatformCall) {
  // SetUp closed every theme, so this first open is the only platform call counted so far.
  HTHEME first = OpenTheme(totButton);
  ASSERT_NE(first, nullptr);
  const int opens = Opens();
  EXPECT_EQ(opens, 1);
  // The same type returns the cached handle without another platform open.
  EXPECT_EQ(OpenTheme(totButton), first);
  EXPECT_EQ(Opens(), opens);
  // Another type is another platform call.
  EXPECT_NE(OpenTheme(totProgress), nullptr);
  EXPECT_EQ(Opens(), opens + 1);
}

TEST_F(ThemeFakesTest, ThemeChangeClosesTheCacheAndTheNextOpenAsksAgain) {
  ASSERT_NE(OpenTheme(totButton), nullptr);
  const int opens = Opens();
  // Theme change closes the cached handles, so the next open of the same type calls the platform
  // again.
  themefakes::SendThemeChanged();
  EXPECT_NE(OpenTheme(totButton), nullptr);
  EXPECT_EQ(Opens(), opens + 1);
}

TEST_F(ThemeFakesTest, ADifferentClassListReplacesTheCachedHandle) {
  HTHEME plain = OpenTheme(totListView);
  ASSERT_NE(plain, nullptr);
  const int opens = Opens();
  // The same type with a new class list costs one platform call and takes over the type's cache
  // entry.
  HTHEME explorer = OpenTheme(totListView, L"Explorer::ListView;ListView");
  EXPECT_EQ(Opens(), opens + 1);
  // Wine hands out one handle per theme class; a replaced handle of its own is forgotten.
  if (explorer != plain) {
    EXPECT_EQ(ThemeDataManager()->Find(plain), nullptr);
  }
  ASSERT_NE(ThemeDataManager()->Find(explorer), nullptr);
  EXPECT_EQ(ThemeDataManager()->Find(explorer)->ClassNameList(), L"Explorer::ListView;ListView");
  // The same list in other letter case is the cached one.
  EXPECT_EQ(OpenTheme(totListView, L"explorer::listview;LISTVIEW"), explorer);
  EXPECT_EQ(Opens(), opens + 1);
}

TEST_F(ThemeFakesTest, AFailedOpenIsRememberedUntilTheCacheIsCleared) {
  const int opens = Opens();
  // A failed open is cached as a null handle, so the second attempt makes no platform call.
  EXPECT_EQ(OpenTheme(totButton, L"NoSuchThemeClass"), nullptr);
  EXPECT_EQ(OpenTheme(totButton, L"NoSuchThemeClass"), nullptr);
  EXPECT_EQ(Opens(), opens + 1);
}

TEST_F(ThemeFakesTest, VisualStylesFollowTheFlagReadAtEachThemeChange) {
  // The fake IsThemeActive now answers false, and the WM_THEMECHANGED sent with it is when the
  // manager rereads the flag.
  SetVisualStyles(false);
  EXPECT_FALSE(AreVisualStylesAvailable());
  EXPECT_EQ(OpenTheme(totButton), nullptr);
  // With visual styles off, drawing reports failure instead of painting.
  EXPECT_FALSE(DrawThemedBackground(nullptr, totButton, {0, 0, 10, 10}, 1, 1));
  SetVisualStyles(true);
  EXPECT_TRUE(AreVisualStylesAvailable());
  // The availability query also takes a set of types combined with |.
  EXPECT_TRUE(AreVisualStylesAvailable(ThemedTypes(totButton) | ThemedTypes(totProgress)));
}

TEST_F(ThemeFakesTest, NotificatorsHearThemeAndSystemColourChanges) {
  int heard = 0;
  {
    // A notificator counts once for WM_THEMECHANGED and once for WM_SYSCOLORCHANGE, and is no
    // longer called once it is destroyed at the end of the block.
    TkwThemeChangedNotificator notificator;
    notificator.OnThemeChanged = [&] { ++heard; };
    themefakes::SendThemeChanged();
    SendMessageW(ThemeChangedReceiverHandle(), WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(heard, 2);
  }
  themefakes::SendThemeChanged();
  EXPECT_EQ(heard, 2);
}

TEST_F(ThemeFakesTest, ThemesOpenedForADpiCarryTheirScaleFactor) {
  if (UxTheme().OpenThemeDataForDpi == nullptr) GTEST_SKIP() << "no per-DPI themes here";
  graphics::TkwScaleFactor factor;
  // A factor of system DPI over 96 makes the open go through OpenThemeDataForDpi, counted once.
  factor.Assign(graphics::SystemDPI(), 96, false);
  HTHEME theme = OpenTheme(totButton, &factor);
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(themefakes::Fakes().openThemeDataForDpi, 1);
  EXPECT_EQ(GetThemeScaleFactor(theme)->TargetDPI(), graphics::SystemDPI());
  // Below 96 DPI the theme of DPI 0 serves, and it reports the system factor.
  graphics::TkwScaleFactor small;
  // A factor of 1/2 is below 96 DPI.
  small.Assign(1, 2, false);
  HTHEME plain = OpenTheme(totButton, &small);
  EXPECT_EQ(GetThemeScaleFactor(plain), graphics::SystemScaleFactor());
}

TEST_F(ThemeFakesTest, PartSizesAndColoursComeFromTheTheme) {
  const TSize size = GetThemedPartSize(totButton, nullptr, 3 /* check box */, 1, TkwThemePartSizeSource::pssDefault);
  EXPECT_GT(size.cx, 0);
  TColor color = 0;
  // A themed colour can be read while visual styles are on; once they are off, the part size falls
  // to 0 and the colour query fails.
  EXPECT_TRUE(GetThemedColor(totButton, 1, 1, 3803, color));
  SetVisualStyles(false);
  EXPECT_EQ(GetThemedPartSize(totButton, nullptr, 3, 1, TkwThemePartSizeSource::pssDefault).cx, 0);
  EXPECT_FALSE(GetThemedColor(totButton, 1, 1, 3803, color));
}

TEST_F(ThemeFakesTest, WithoutPerDpiThemesOneHandleServesEveryScaleAndOtherScalesGoThroughABitmap) {
  // Removing the per-DPI entry and closing the cache leaves OpenThemeData as the only way to open
  // a theme.
  UxTheme().OpenThemeDataForDpi = nullptr;
  CloseAllThemes();
  graphics::TkwScaleFactor system, doubled;
  system.Assign(*graphics::SystemScaleFactor());
  // Twice the system scale, a factor the theme handle cannot draw at directly.
  doubled.Assign(2 * system.Numerator(), system.Denominator(), false);
  HTHEME theme = OpenTheme(totButton, &system);
  ASSERT_NE(theme, nullptr);
  // Without per-DPI themes, every factor and the call without one return the same handle after a
  // single open.
  EXPECT_EQ(OpenTheme(totButton, &doubled), theme);
  EXPECT_EQ(OpenTheme(totButton), theme);
  EXPECT_EQ(Opens(), 1);
  EXPECT_EQ(GetThemeScaleFactor(theme), graphics::SystemScaleFactor());

  DibSurface dib(160, 60, 0xFF00FF00);
  const RECT r{10, 10, 150, 50};
  // At the theme's own scale, the recorded rectangle is exactly the one passed in.
  DrawScaledThemeBackground(theme, dib.DC(), 1, 1, r, &system);
  EXPECT_EQ(themefakes::Fakes().lastDrawRect, r) << "the theme's own scale: drawn straight into the rectangle";

  dib.Fill(0xFF00FF00);
  DrawScaledThemeBackground(theme, dib.DC(), 1, 1, r, &doubled);
  // Drawn at the theme's scale into a bitmap half the size, then stretched into the rectangle.
  EXPECT_EQ(themefakes::Fakes().lastDrawRect, (RECT{0, 0, 70, 20}));
  EXPECT_FALSE(NearRGB(dib.Rgb(80, 30), 0x00FF00, 0)) << "the face covers the middle of the rectangle";
  EXPECT_EQ(dib.Rgb(5, 5), 0x00FF00u) << "nothing outside the rectangle";
}

}  // namespace
