// Themed drawing: whether visual styles are available, theme handles opened once per element
// type and DPI and kept until the theme or the display settings change, the objects told about
// theme changes, and the drawing and measuring calls painters and controls use.
#pragma once

#include "kwUxTheme.h"

#include "graphics/jmGeometry.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace lookandfeel {

using graphics::TkwScaleFactor;
using platform::TColor;
using platform::TRect;
using platform::TSize;

enum TkwThemedObjectType {
  totButton, totClock, totComboBox, totEdit, totExplorerBar, totHeader, totListBox, totListView, totMenu,
  totPage, totProgress, totRebar, totScrollBar, totSpin, totStartPanel, totStatus, totTab, totTaskBand,
  totTaskBar, totToolBar, totToolTip, totTrackBar, totTrayNotify, totTreeView, totWindow, totNavigation,
  totExplorerListView, totTextStyle, totItemsViewListView, totItemsViewHeader, totExplorerTreeView,
};
constexpr int kwThemedObjectTypeCount = totExplorerTreeView + 1;

// A set of element types, one bit each.
using TkwThemedObjectTypes = std::uint32_t;
constexpr TkwThemedObjectTypes ThemedTypes(TkwThemedObjectType type) { return 1u << type; }

// The theme class list the type opens.
const wchar_t* ThemedObjectClassName(TkwThemedObjectType type);

// One opened theme; destroying it closes the handle.
class TkwThemeData {
 public:
  TkwThemeData(HTHEME theme, platform::String classNameList, int dpi);
  ~TkwThemeData();
  TkwThemeData(const TkwThemeData&) = delete;
  TkwThemeData& operator=(const TkwThemeData&) = delete;

  HTHEME Theme() const { return FTheme; }
  const platform::String& ClassNameList() const { return FClassNameList; }
  // DPI / 96 when opened for a DPI, else null.
  TkwScaleFactor* ScaleFactor() const { return FScaleFactor.get(); }

 private:
  HTHEME FTheme;
  platform::String FClassNameList;
  std::unique_ptr<TkwScaleFactor> FScaleFactor;
};

// The DPI among the monitors' closest to the requested one (the first listed wins a tie).
int SnapToMonitorDPI(int dpi, const std::vector<int>& monitorDPIs);

class TkwThemeDataManager {
 public:
  TkwThemeDataManager();
  ~TkwThemeDataManager();

  // A failed open is remembered as a null handle until CloseAll. A class list that differs
  // (ignoring case) from the stored one opens again and replaces the stored theme.
  HTHEME Open(TkwThemedObjectType type, int dpi, const wchar_t* classList = nullptr);
  void CloseAll();
  // The data of a handle opened here, or null.
  TkwThemeData* Find(HTHEME theme) const;

 private:
  int SnapDPI(int dpi);

  std::unordered_map<std::uint64_t, std::unique_ptr<TkwThemeData>> FThemes;
  std::unordered_map<HTHEME, TkwThemeData*> FHandleMap;
  std::optional<std::vector<int>> FValidDpi;
};

// Told about every theme change while the theme library is loaded.
class TkwThemeChangedNotificator {
 public:
  TkwThemeChangedNotificator();
  ~TkwThemeChangedNotificator();
  TkwThemeChangedNotificator(const TkwThemeChangedNotificator&) = delete;
  TkwThemeChangedNotificator& operator=(const TkwThemeChangedNotificator&) = delete;

  std::function<void()> OnThemeChanged;
};

// The hidden window that hears WM_THEMECHANGED, WM_SYSCOLORCHANGE and WM_SETTINGCHANGE.
class TkwThemeChangedEventReceiver {
 public:
  TkwThemeChangedEventReceiver();
  ~TkwThemeChangedEventReceiver();
  TkwThemeChangedEventReceiver(const TkwThemeChangedEventReceiver&) = delete;
  TkwThemeChangedEventReceiver& operator=(const TkwThemeChangedEventReceiver&) = delete;
  HWND Handle() const { return FHandle; }

 private:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
  HWND FHandle;
};

// The manager, or null when the theme library did not load (or after shut-down).
TkwThemeDataManager* ThemeDataManager();
HWND ThemeChangedReceiverHandle();

// Visual styles on, the library loaded, and a theme opens for every type in `types`.
bool AreVisualStylesAvailable(TkwThemedObjectTypes types = 0);
bool AreVisualStylesAvailable(TkwThemedObjectType type);
HTHEME OpenTheme(TkwThemedObjectType type, const wchar_t* classList = nullptr);
// At the factor's target DPI; a null factor opens as without one.
HTHEME OpenTheme(TkwThemedObjectType type, const TkwScaleFactor* factor, const wchar_t* classList = nullptr);
// The factor the handle was opened for, else the system scale factor.
const TkwScaleFactor* GetThemeScaleFactor(HTHEME theme);
void CloseAllThemes();
// Changes whenever the open themes are closed (a theme or display change): what was drawn with
// them before and kept is stale.
unsigned ThemeGeneration();

bool DrawThemedBackground(HDC dc, TkwThemedObjectType type, const TRect& r, int state, int part,
                          const TkwScaleFactor* factor = nullptr);
// Where a part size given by the theme is expressed.
enum class TkwThemePartSizeSource { pssDefault, pssSystem, pssTheme };
// The true part size converted to the factor; (0, 0) when the theme is missing or the call fails.
TSize GetThemedPartSize(TkwThemedObjectType type, const TkwScaleFactor* factor, int part, int state,
                        TkwThemePartSizeSource source);
bool GetThemedColor(TkwThemedObjectType type, int part, int state, int property, TColor& color);
// Draws at the theme's own scale into a bitmap and stretches it into r when the requested factor
// differs from the theme's (or when forced); black is taken as transparent.
void DrawScaledThemeBackground(HTHEME theme, HDC dc, int part, int state, const TRect& r,
                               const TkwScaleFactor* factor, bool force = false, bool usePartSize = false);
bool IsLunaOrRoyaleTheme();

// Module start-up (after the UxTheme module) and shut-down.
void InitializeThemeManager();
void FinalizeThemeManager();

}  // namespace lookandfeel
