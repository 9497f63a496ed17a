#include "kwDPIAwareUtils.h"

#include "platform/OSVersion.h"
#include "platform/SystemLibrary.h"
#include "platform/UtilWindow.h"

#include <algorithm>

namespace graphics {

namespace {

using DpiContext = HANDLE;
using GetDpiForMonitorProc = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using GetProcessDpiAwarenessProc = HRESULT(WINAPI*)(HANDLE, int*);
using SetProcessDpiAwarenessProc = HRESULT(WINAPI*)(int);
using AreDpiAwarenessContextsEqualProc = BOOL(WINAPI*)(DpiContext, DpiContext);
using GetSystemMetricsForDpiProc = int(WINAPI*)(int, UINT);
using GetThreadDpiAwarenessContextProc = DpiContext(WINAPI*)();
using SetThreadDpiAwarenessContextProc = DpiContext(WINAPI*)(DpiContext);
using AdjustWindowRectExForDpiProc = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using GetDpiForWindowProc = UINT(WINAPI*)(HWND);

constexpr int kMdtEffectiveDpi = 0;
constexpr UINT kWmDpiChanged = 0x02E0;

struct EntryPoints {
  HMODULE shcore = nullptr;
  GetDpiForMonitorProc getDpiForMonitor = nullptr;
  GetProcessDpiAwarenessProc getProcessDpiAwareness = nullptr;
  SetProcessDpiAwarenessProc setProcessDpiAwareness = nullptr;
  AreDpiAwarenessContextsEqualProc areDpiAwarenessContextsEqual = nullptr;
  GetSystemMetricsForDpiProc getSystemMetricsForDpi = nullptr;
  GetThreadDpiAwarenessContextProc getThreadDpiAwarenessContext = nullptr;
  SetThreadDpiAwarenessContextProc setThreadDpiAwarenessContext = nullptr;
  AdjustWindowRectExForDpiProc adjustWindowRectExForDpi = nullptr;
  GetDpiForWindowProc getDpiForWindow = nullptr;
};

struct ModuleState {
  int systemDPI = kwDefaultDPI;
  std::unique_ptr<TkwSystemDPIController> controller;
  std::unique_ptr<TkwScaleFactor> defaultFactor;
  std::unique_ptr<TkwScaleFactor> systemFactor;
  std::unique_ptr<TkwScaleFactor> desktopFactor;
  EntryPoints api;
  bool initialized = false;
  bool finalizing = false;
};

ModuleState& State() {
  static ModuleState state;
  return state;
}

template <class Proc>
Proc Resolve(HMODULE module, const char* name) {
  return platform::GetSystemProc<Proc>(module, name);
}

int ReadScreenDPI() { return platform::ScreenPixelsPerInch(); }

bool IsProcessDPIAware() { return platform::CheckWin32Version(6, 0) && ::IsProcessDPIAware(); }

// The applied desktop DPI from the registry, or 0 when the value is missing.
int AppliedDesktopDPI() {
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop\\WindowMetrics", L"AppliedDPI", RRF_RT_REG_DWORD,
                   nullptr, &value, &size) != ERROR_SUCCESS)
    return 0;
  return static_cast<int>(value);
}

template <class T>
TkwScaleFactor* SharedFactor(std::unique_ptr<TkwScaleFactor>& slot) {
  if (!slot && !State().finalizing) slot = std::make_unique<T>();
  return slot.get();
}

}  // namespace

// Factors

void TkwSystemScaleFactor::Update() { Assign(SystemDPI(), kwDefaultDPI, false); }

void TkwDesktopScaleFactor::Update() {
  int dpi = SystemDPI();
  if (IsProcessDPIAware()) {
    if (const int applied = AppliedDesktopDPI(); applied > 0) dpi = applied;
  }
  Assign(dpi, kwDefaultDPI, false);
}

// TkwSystemDPIController

TkwSystemDPIController::TkwSystemDPIController() : FSystemDPI(ReadScreenDPI()) {
  FHandle = platform::AllocateHWnd(platform::TWndMethod::Of<&TkwSystemDPIController::WndProc>(this));
}

TkwSystemDPIController::~TkwSystemDPIController() { platform::DeallocateHWnd(FHandle); }

void TkwSystemDPIController::ListenerAdd(TNotifyEvent handler) {
  if (!FListeners) FListeners = std::make_unique<std::vector<TNotifyEvent>>();
  FListeners->push_back(handler);
}

void TkwSystemDPIController::ListenerRemove(TNotifyEvent handler) {
  if (!FListeners) return;
  auto found = std::find(FListeners->begin(), FListeners->end(), handler);
  if (found != FListeners->end()) FListeners->erase(found);
  if (FListeners->empty()) FListeners.reset();
}

void TkwSystemDPIController::NotifyListeners(int oldDPI, int newDPI) {
  if (!FListeners) return;
  const std::size_t count = FListeners->size();
  for (std::size_t i = 0; i < count && FListeners && i < FListeners->size(); ++i) {
    const TNotifyEvent handler = (*FListeners)[i];
    handler(this, oldDPI, newDPI);
  }
}

void TkwSystemDPIController::SetSystemDPI(int value) {
  if (value == FSystemDPI) return;
  const int oldDPI = FSystemDPI;
  FSystemDPI = value;
  NotifyListeners(oldDPI, value);
}

LRESULT TkwSystemDPIController::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kWmDpiChanged) {
    SetSystemDPI(HIWORD(wParam));
    return 0;
  }
  return DefWindowProcW(FHandle, message, wParam, lParam);
}

// Module

void InitializeDPIAwareUtils() {
  ModuleState& state = State();
  if (state.initialized) return;
  state.initialized = true;
  state.finalizing = false;
  state.controller = std::make_unique<TkwSystemDPIController>();
  EntryPoints& api = state.api;
  api.shcore = platform::LoadSystemLibrary(L"SHCore.dll");
  api.getDpiForMonitor = Resolve<GetDpiForMonitorProc>(api.shcore, "GetDpiForMonitor");
  api.getProcessDpiAwareness = Resolve<GetProcessDpiAwarenessProc>(api.shcore, "GetProcessDpiAwareness");
  api.setProcessDpiAwareness = Resolve<SetProcessDpiAwarenessProc>(api.shcore, "SetProcessDpiAwareness");
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  api.areDpiAwarenessContextsEqual =
      Resolve<AreDpiAwarenessContextsEqualProc>(user32, "AreDpiAwarenessContextsEqual");
  api.getSystemMetricsForDpi = Resolve<GetSystemMetricsForDpiProc>(user32, "GetSystemMetricsForDpi");
  api.getThreadDpiAwarenessContext =
      Resolve<GetThreadDpiAwarenessContextProc>(user32, "GetThreadDpiAwarenessContext");
  api.setThreadDpiAwarenessContext =
      Resolve<SetThreadDpiAwarenessContextProc>(user32, "SetThreadDpiAwarenessContext");
  api.adjustWindowRectExForDpi = Resolve<AdjustWindowRectExForDpiProc>(user32, "AdjustWindowRectExForDpi");
  if (platform::CheckWin32Version(10)) api.getDpiForWindow = Resolve<GetDpiForWindowProc>(user32, "GetDpiForWindow");
}

void FinalizeDPIAwareUtils() {
  ModuleState& state = State();
  if (!state.initialized) return;
  state.finalizing = true;
  HMODULE shcore = state.api.shcore;
  state.api = EntryPoints{};
  if (shcore != nullptr) FreeLibrary(shcore);
  state.defaultFactor.reset();
  state.systemFactor.reset();
  state.desktopFactor.reset();
  state.controller.reset();
  state.initialized = false;
}

int SystemDPI() {
  const ModuleState& state = State();
  return state.controller ? state.controller->SystemDPI() : ReadScreenDPI();
}

TkwSystemDPIController* SystemDPIController() { return State().controller.get(); }

int GetMonitorDPI(HMONITOR monitor) {
  const EntryPoints& api = State().api;
  if (monitor == nullptr || api.getDpiForMonitor == nullptr) return SystemDPI();
  UINT dpiX = 0;
  UINT dpiY = 0;
  if (FAILED(api.getDpiForMonitor(monitor, kMdtEffectiveDpi, &dpiX, &dpiY)) || dpiY == 0) return SystemDPI();
  return static_cast<int>(dpiY);
}

int GetDPIAtPoint(TPoint point) { return GetMonitorDPI(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST)); }

int GetWindowDPI(HWND window) { return GetMonitorDPI(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)); }

int GetControlDPI(HWND window) {
  if (window == nullptr || !platform::CheckWin32Version(6, 2)) return SystemDPI();
  RECT client{};
  GetClientRect(window, &client);
  POINT centre{platform::RectWidth(client) / 2, platform::RectHeight(client) / 2};
  ClientToScreen(window, &centre);
  return GetDPIAtPoint(centre);
}

int GetDPIAwareness() {
  const EntryPoints& api = State().api;
  if (api.getThreadDpiAwarenessContext != nullptr) {
    const DpiContext context = api.getThreadDpiAwarenessContext();
    for (int i = 0; i < 5; ++i) {
      const DpiContext candidate = reinterpret_cast<DpiContext>(static_cast<INT_PTR>(-(i + 1)));
      const bool equal = api.areDpiAwarenessContextsEqual != nullptr
                             ? api.areDpiAwarenessContextsEqual(context, candidate) != FALSE
                             : context == candidate;
      if (equal) return i;
    }
  }
  if (api.getProcessDpiAwareness != nullptr) {
    int value = 0;
    if (SUCCEEDED(api.getProcessDpiAwareness(GetCurrentProcess(), &value))) return value;
  }
  return IsProcessDPIAware() ? 1 : 0;
}

bool IsPerMonitorV2Aware() { return platform::CheckWin32Version(10) && GetDPIAwareness() == 3; }

bool IsGdiScaledAware() {
  return platform::CheckWin32Version(10) && platform::Win32Version().Build >= 17762 && GetDPIAwareness() == 4;
}

TkwScaleFactor* DefaultScaleFactor() { return SharedFactor<TkwScaleFactor>(State().defaultFactor); }
TkwScaleFactor* SystemScaleFactor() { return SharedFactor<TkwSystemScaleFactor>(State().systemFactor); }
TkwScaleFactor* DesktopScaleFactor() { return SharedFactor<TkwDesktopScaleFactor>(State().desktopFactor); }

int GetScaledSystemMetrics(int index, const TkwScaleFactor* factor) {
  int value;
  if (factor == nullptr) {
    value = GetSystemMetrics(index);
  } else if (const auto forDpi = State().api.getSystemMetricsForDpi) {
    value = forDpi(index, static_cast<UINT>(factor->TargetDPI()));
  } else {
    const TkwScaleFactor* desktop = DesktopScaleFactor();
    value = desktop != nullptr ? factor->Apply(GetSystemMetrics(index), *desktop) : GetSystemMetrics(index);
  }
  if (index == SM_CXFRAME || index == SM_CYFRAME) value += GetScaledSystemMetrics(SM_CXPADDEDBORDER, factor);
  return value;
}

int FontSizeToHeight(int size, int dpi) { return -MulDiv(size, dpi, kwPointsPerInch); }

platform::TFont* CreateDefaultFont() {
  auto* font = new platform::TFont();
  font->SetHeight(FontSizeToHeight(font->Size(), kwDefaultDPI));
  return font;
}

void ScaleFontFrom(platform::TFont& target, const platform::TFont& source, const TkwScaleFactor& targetFactor,
                   const TkwScaleFactor& sourceFactor) {
  target.Assign(source);
  target.SetHeight(targetFactor.Apply(source.Height(), sourceFactor));
}

void ScaleFontBy(platform::TFont& target, const platform::TFont& source, int numerator, int denominator) {
  target.Assign(source);
  target.SetHeight(MulDiv(source.Height(), numerator, denominator));
}

int CheckSourceDPI(int dpi) { return std::clamp(dpi, kwMinSourceDPI, kwMaxSourceDPI); }

}  // namespace graphics
