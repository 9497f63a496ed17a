/*
 * Caches UxTheme theme handles per themed object type and DPI, tracks whether visual styles are
 * active, and tells registered notificators when the theme or system colours change. All module
 * state lives in one function-local ModuleState: InitializeThemeManager creates the cache, the
 * notificator list and a hidden receiver window, and FinalizeThemeManager destroys them in reverse
 * order. Queries and drawing go through OpenTheme, which returns null unless visual styles are
 * available and otherwise asks TkwThemeDataManager::Open. Open snaps the DPI to a monitor DPI and
 * reuses a cached handle keyed by DPI and type. Theme and colour messages to the receiver close
 * every cached handle, bump a generation counter, re-read the theme state and notify.
 */
#include "kwThemeManager.h"

#include "graphics/jmGraphics.h"
#include "graphics/kwDPIAwareUtils.h"
#include "platform/Forms.h"
#include "platform/UtilWindow.h"

#include <algorithm>
#include <cwctype>

namespace lookandfeel {

namespace {

using platform::String;

// Indexed by TkwThemedObjectType, so the order must match that enum; each entry is the class list
// used when a caller passes none.
constexpr const wchar_t* kClassNames[kwThemedObjectTypeCount] = {
    L"Button", L"Clock", L"ComboBox", L"Edit", L"ExplorerBar", L"Header", L"ListBox", L"ListView", L"Menu",
    L"Page", L"Progress", L"Rebar", L"ScrollBar", L"Spin", L"StartPanel", L"Status", L"Tab", L"TaskBand",
    L"TaskBar", L"ToolBar", L"ToolTip", L"TrackBar", L"TrayNotify", L"TreeView", L"Window", L"Navigation",
    L"Explorer::ListView", L"TEXTSTYLE", L"ItemsView::ListView", L"ItemsView::Header", L"Explorer::TreeView",
};

// Passed to reserve when the manager is built.
constexpr std::size_t kInitialCapacity = 93;

// Everything is held by pointer so that null means not initialised or already finalised;
// notificator constructors and destructors check this. generation is raised by every
// CloseAllThemes, so holders of handles can compare ThemeGeneration to spot closed ones.
struct ModuleState {
  bool visualStyles = false;
  unsigned generation = 0;
  std::unique_ptr<TkwThemeDataManager> manager;
  std::unique_ptr<std::vector<TkwThemeChangedNotificator*>> notificators;
  std::unique_ptr<TkwThemeChangedEventReceiver> receiver;
};

// A function-local static is built on first use, so calls from other modules' start-up code find
// it ready.
ModuleState& State() {
  static ModuleState state;
  return state;
}

// Without the IsThemeActive entry point the theme counts as inactive.
bool ReadThemeActive() { return UxTheme().IsThemeActive != nullptr && UxTheme().IsThemeActive(); }

// Compares lengths first, then each character after towupper; for example "luna.msstyles" matches
// "LUNA.MSSTYLES".
bool SameTextIgnoringCase(const String& a, const String& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return towupper(x) == towupper(y); });
}

// EnumDisplayMonitors callback; data is the vector being filled. Exceptions must not cross back
// into the system call, so they are reported here and FALSE stops the enumeration.
BOOL CALLBACK AddMonitorDPI(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  try {
    reinterpret_cast<std::vector<int>*>(data)->push_back(graphics::GetMonitorDPI(monitor));
    return TRUE;
  } catch (...) {
    platform::Application.HandleCurrentException();
    return FALSE;
  }
}

void NotifyThemeChanged() {
  auto* list = State().notificators.get();
  if (list == nullptr) return;
  // By index: a notificator may go away while it is told.
  for (std::size_t i = 0; i < list->size();) {
    const std::size_t count = list->size();
    TkwThemeChangedNotificator* notificator = (*list)[i];
    if (notificator->OnThemeChanged) notificator->OnThemeChanged();
    if (list->size() == count) ++i;
  }
}

}  // namespace

const wchar_t* ThemedObjectClassName(TkwThemedObjectType type) { return kClassNames[type]; }

// TkwThemeData

TkwThemeData::TkwThemeData(HTHEME theme, String classNameList, int dpi)
    : FTheme(theme), FClassNameList(std::move(classNameList)) {
  // Only a positive DPI gets its own scale factor; handles opened with DPI 0 have none, and
  // GetThemeScaleFactor then falls back to the system factor.
  if (dpi > 0) {
    FScaleFactor = std::make_unique<TkwScaleFactor>();
    FScaleFactor->Assign(dpi, graphics::kwDefaultDPI, false);
  }
}

TkwThemeData::~TkwThemeData() {
  // The handle is owned by this entry, so destroying the entry closes it.
  if (FTheme != nullptr && UxTheme().CloseThemeData != nullptr) UxTheme().CloseThemeData(FTheme);
}

// TkwThemeDataManager

int SnapToMonitorDPI(int dpi, const std::vector<int>& monitorDPIs) {
  // Picks the nearest monitor DPI, and on a tie keeps the earlier one because the comparison is
  // strict. Example: dpi 130 with monitors {96, 144} gives distances 34 and 14, so 144. An empty
  // list returns dpi unchanged.
  int best = dpi;
  int bestDistance = -1;
  for (int candidate : monitorDPIs) {
    const int distance = std::abs(candidate - dpi);
    if (bestDistance < 0 || distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

TkwThemeDataManager::TkwThemeDataManager() { FThemes.reserve(kInitialCapacity); }

TkwThemeDataManager::~TkwThemeDataManager() { CloseAll(); }

int TkwThemeDataManager::SnapDPI(int dpi) {
  // 0 means open without a DPI: used when the per-DPI entry point is missing or dpi is below the
  // default, which includes the 0 passed by OpenTheme without a factor.
  if (UxTheme().OpenThemeDataForDpi == nullptr || dpi < graphics::kwDefaultDPI) return 0;
  // Monitor DPIs are enumerated once and kept until CloseAll clears them, so display changes are
  // seen after the next CloseAll.
  if (!FValidDpi) {
    FValidDpi.emplace();
    EnumDisplayMonitors(nullptr, nullptr, &AddMonitorDPI, reinterpret_cast<LPARAM>(&*FValidDpi));
  }
  return SnapToMonitorDPI(dpi, *FValidDpi);
}

HTHEME TkwThemeDataManager::Open(TkwThemedObjectType type, int dpi, const wchar_t* classList) {
  dpi = SnapDPI(dpi);
  // DPI in the high 32 bits, type in the low ones; for example dpi 144 and type 3 give
  // 0x0000009000000003.
  const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(dpi)) << 32) | type;
  if (auto found = FThemes.find(key); found != FThemes.end()) {
    // A hit counts only when no class list is asked for or it matches the cached one ignoring
    // case. A cached null handle is also returned, so a failed open is not retried until CloseAll.
    if (classList == nullptr || SameTextIgnoringCase(classList, found->second->ClassNameList()))
      return found->second->Theme();
  }
  const String classes = classList != nullptr ? classList : kClassNames[type];
  HTHEME theme = nullptr;
  if (UxTheme().OpenThemeDataForDpi != nullptr && dpi > 0)
    theme = UxTheme().OpenThemeDataForDpi(nullptr, classes.c_str(), dpi);
  else if (UxTheme().OpenThemeData != nullptr)
    theme = UxTheme().OpenThemeData(nullptr, classes.c_str());
  auto data = std::make_unique<TkwThemeData>(theme, classes, dpi);
  if (auto old = FThemes.find(key); old != FThemes.end()) {
    // The system may hand out one handle for several opens; forget only this entry's mapping.
    if (auto mapped = FHandleMap.find(old->second->Theme());
        mapped != FHandleMap.end() && mapped->second == old->second.get())
      FHandleMap.erase(mapped);
    // Erasing the old entry closes its handle through ~TkwThemeData.
    FThemes.erase(old);
  }
  // Only non-null handles are mapped, so Find(nullptr) gives null.
  if (theme != nullptr) FHandleMap[theme] = data.get();
  FThemes[key] = std::move(data);
  return theme;
}

void TkwThemeDataManager::CloseAll() {
  // Dropping the entries closes every handle; clearing the DPI list makes the next SnapDPI
  // enumerate the monitors again.
  FValidDpi.reset();
  FHandleMap.clear();
  FThemes.clear();
}

TkwThemeData* TkwThemeDataManager::Find(HTHEME theme) const {
  auto found = FHandleMap.find(theme);
  return found != FHandleMap.end() ? found->second : nullptr;
}

// Notificators and the receiver

TkwThemeChangedNotificator::TkwThemeChangedNotificator() {
  // Registers only while the module is initialised; a notificator made before
  // InitializeThemeManager or after FinalizeThemeManager is never told.
  if (auto* list = State().notificators.get()) list->push_back(this);
}

TkwThemeChangedNotificator::~TkwThemeChangedNotificator() {
  // Removes every occurrence of this; after finalisation there is no list and nothing to do.
  if (auto* list = State().notificators.get()) std::erase(*list, this);
}

TkwThemeChangedEventReceiver::TkwThemeChangedEventReceiver()
    : FHandle(platform::AllocateHWnd(platform::TWndMethod::Of<&TkwThemeChangedEventReceiver::WndProc>(this))) {}

TkwThemeChangedEventReceiver::~TkwThemeChangedEventReceiver() { platform::DeallocateHWnd(FHandle); }

// WM_SETTINGCHANGE breaks to DefWindowProcW after its work, while theme and colour changes are
// answered with 0 without default handling.
LRESULT TkwThemeChangedEventReceiver::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTINGCHANGE:
      // Per-DPI themes depend on the display settings; the others survive them.
      if (UxTheme().OpenThemeDataForDpi != nullptr) CloseAllThemes();
      break;
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
      CloseAllThemes();
      // Read after closing the cache, so notificators that reopen themes see the new state.
      State().visualStyles = ReadThemeActive();
      // Exceptions from notificator callbacks are reported here instead of leaving the window
      // procedure.
      try {
        NotifyThemeChanged();
      } catch (...) {
        platform::Application.HandleCurrentException();
      }
      return 0;
  }
  return DefWindowProcW(FHandle, message, wParam, lParam);
}

TkwThemeDataManager* ThemeDataManager() { return State().manager.get(); }

// Null before initialisation and after finalisation.
HWND ThemeChangedReceiverHandle() { return State().receiver ? State().receiver->Handle() : nullptr; }

// Queries and drawing

bool AreVisualStylesAvailable(TkwThemedObjectTypes types) {
  TkwThemeDataManager* manager = ThemeDataManager();
  // Each requested type is opened at DPI 0, which also fills the cache; the first failure gives
  // false. An empty set gives true whenever styles are active and the manager exists.
  if (!State().visualStyles || !IsUxThemeLoaded() || manager == nullptr) return false;
  for (int type = 0; type < kwThemedObjectTypeCount; ++type) {
    if ((types & ThemedTypes(static_cast<TkwThemedObjectType>(type))) != 0 &&
        manager->Open(static_cast<TkwThemedObjectType>(type), 0) == nullptr)
      return false;
  }
  return true;
}

bool AreVisualStylesAvailable(TkwThemedObjectType type) { return AreVisualStylesAvailable(ThemedTypes(type)); }

HTHEME OpenTheme(TkwThemedObjectType type, const wchar_t* classList) { return OpenTheme(type, nullptr, classList); }

HTHEME OpenTheme(TkwThemedObjectType type, const TkwScaleFactor* factor, const wchar_t* classList) {
  if (!AreVisualStylesAvailable()) return nullptr;
  // A null factor means DPI 0, which SnapDPI keeps at 0 and so opens the plain handle.
  return ThemeDataManager()->Open(type, factor != nullptr ? factor->TargetDPI() : 0, classList);
}

const TkwScaleFactor* GetThemeScaleFactor(HTHEME theme) {
  if (TkwThemeDataManager* manager = ThemeDataManager()) {
    if (TkwThemeData* data = manager->Find(theme); data != nullptr && data->ScaleFactor() != nullptr)
      return data->ScaleFactor();
  }
  // Used for handles opened without a DPI and for handles this cache does not know.
  return graphics::SystemScaleFactor();
}

void CloseAllThemes() {
  // The counter rises even when no manager exists.
  ++State().generation;
  if (TkwThemeDataManager* manager = ThemeDataManager()) manager->CloseAll();
}

unsigned ThemeGeneration() { return State().generation; }

bool DrawThemedBackground(HDC dc, TkwThemedObjectType type, const TRect& r, int state, int part,
                          const TkwScaleFactor* factor) {
  HTHEME theme = OpenTheme(type, factor);
  return theme != nullptr && UxTheme().DrawThemeBackground != nullptr &&
         SUCCEEDED(UxTheme().DrawThemeBackground(theme, dc, part, state, &r, nullptr));
}

TSize GetThemedPartSize(TkwThemedObjectType type, const TkwScaleFactor* factor, int part, int state,
                        TkwThemePartSizeSource source) {
  HTHEME theme = OpenTheme(type, factor);
  SIZE size{0, 0};
  if (theme == nullptr || UxTheme().GetThemePartSize == nullptr ||
      FAILED(UxTheme().GetThemePartSize(theme, nullptr, part, state, nullptr, TS_TRUE, &size)))
    return {0, 0};
  // The reported size is taken as being in the source's scale (default, system, or the handle's
  // own), then converted to the caller's factor, or to the default one when factor is null.
  const TkwScaleFactor* from = source == TkwThemePartSizeSource::pssDefault  ? graphics::DefaultScaleFactor()
                               : source == TkwThemePartSizeSource::pssSystem ? graphics::SystemScaleFactor()
                                                                             : GetThemeScaleFactor(theme);
  const TkwScaleFactor* to = factor != nullptr ? factor : graphics::DefaultScaleFactor();
  if (from == nullptr || to == nullptr) return size;
  return to->Apply(size, *from);
}

bool GetThemedColor(TkwThemedObjectType type, int part, int state, int property, TColor& color) {
  HTHEME theme = OpenTheme(type);
  COLORREF value = 0;
  // Only S_OK counts: any other result, S_FALSE included, returns false and leaves color
  // untouched.
  if (theme == nullptr || UxTheme().GetThemeColor == nullptr ||
      UxTheme().GetThemeColor(theme, part, state, property, &value) != S_OK)
    return false;
  color = value;
  return true;
}

void DrawScaledThemeBackground(HTHEME theme, HDC dc, int part, int state, const TRect& r,
                               const TkwScaleFactor* factor, bool force, bool usePartSize) {
  if (theme == nullptr || UxTheme().DrawThemeBackground == nullptr) return;
  const TkwScaleFactor* themeFactor = GetThemeScaleFactor(theme);
  // Draws directly unless forced or both factors are known and differ.
  if (!force && (factor == nullptr || themeFactor == nullptr || factor->Equals(*themeFactor))) {
    UxTheme().DrawThemeBackground(theme, dc, part, state, &r, nullptr);
    return;
  }
  TSize size{platform::RectWidth(r), platform::RectHeight(r)};
  // The bitmap size is either the part's own size from the theme, or the target rectangle
  // converted from the caller's scale to the theme's; a failed query or an empty size draws
  // nothing.
  if (usePartSize) {
    if (UxTheme().GetThemePartSize == nullptr ||
        FAILED(UxTheme().GetThemePartSize(theme, nullptr, part, state, nullptr, TS_TRUE, &size)))
      return;
  } else if (factor != nullptr && themeFactor != nullptr) {
    size = themeFactor->Apply(size, *factor);
  }
  if (size.cx <= 0 || size.cy <= 0) return;
  graphics::TjmBitmap32 bitmap(size.cx, size.cy, true);
  const RECT own{0, 0, size.cx, size.cy};
  UxTheme().DrawThemeBackground(theme, bitmap.Canvas().Handle(), part, state, &own, nullptr);
  std::vector<std::uint32_t> bits = bitmap.GetBitmapBits();
  // Sets alpha by colour: pure black becomes fully transparent and every other pixel fully opaque;
  // for example 0x00FF0000 becomes 0xFFFF0000 and 0x80000000 becomes 0.
  for (std::uint32_t& pixel : bits) pixel = (pixel & 0xFFFFFF) == 0 ? 0 : (pixel | 0xFF000000);
  bitmap.SetBitmapBits(bits);
  // The bitmap is blended into r, so a part size that differs from r is stretched.
  bitmap.AlphaBlend(dc, r, 255);
}

bool IsLunaOrRoyaleTheme() {
  if (!AreVisualStylesAvailable() || UxTheme().GetCurrentThemeName == nullptr) return false;
  wchar_t fileName[MAX_PATH] = {};
  if (FAILED(UxTheme().GetCurrentThemeName(fileName, MAX_PATH, nullptr, 0, nullptr, 0))) return false;
  String name = fileName;
  // Keeps only the file name after the last slash or backslash before comparing it ignoring case.
  if (const auto slash = name.find_last_of(L"\\/"); slash != String::npos) name.erase(0, slash + 1);
  return SameTextIgnoringCase(name, L"LUNA.MSSTYLES") || SameTextIgnoringCase(name, L"ROYALE.MSSTYLES");
}

// Module

void InitializeThemeManager() {
  ModuleState& state = State();
  // Repeated calls do nothing, and so does a call while UxTheme is not loaded.
  if (!IsUxThemeLoaded() || state.manager) return;
  state.visualStyles = ReadThemeActive();
  state.manager = std::make_unique<TkwThemeDataManager>();
  state.notificators = std::make_unique<std::vector<TkwThemeChangedNotificator*>>();
  state.receiver = std::make_unique<TkwThemeChangedEventReceiver>();
}

void FinalizeThemeManager() {
  ModuleState& state = State();
  // The receiver goes first so no theme message arrives while the list and cache are being
  // destroyed; the notificator list goes before the cache.
  state.receiver.reset();
  state.notificators.reset();
  state.manager.reset();
  state.visualStyles = false;
}

}  // namespace lookandfeel
