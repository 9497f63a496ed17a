/*
 * Fills one process-wide table of function pointers by name from SHCore.dll and user32.dll, and
 * clears it and releases SHCore again on release. Callers read the table through DpiEntryPoints()
 * and treat a null pointer as an absent function. MonitorPixelsPerInch uses the table and falls
 * back to the screen's pixels per inch.
 */
#include "DpiEntryPoints.h"

#include "Graphics.h"
#include "OSVersion.h"
#include "SystemLibrary.h"

namespace platform {

namespace {

// The monitor DPI type passed to GetDpiForMonitor to ask for the effective DPI.
constexpr int kMdtEffectiveDpi = 0;

TDpiEntryPoints gEntryPoints;
bool gLoaded = false;

template <class Proc>
void Resolve(HMODULE module, const char* name, Proc& slot) {
  slot = GetSystemProc<Proc>(module, name);
}

}  // namespace

void LoadDpiEntryPoints() {
  if (gLoaded) return;
  // Set before resolving, so a later call returns at once even when SHCore.dll or some functions
  // were not found.
  gLoaded = true;
  TDpiEntryPoints& api = gEntryPoints;
  api.Shcore = LoadSystemLibrary(L"SHCore.dll");
  Resolve(api.Shcore, "GetDpiForMonitor", api.GetDpiForMonitor);
  Resolve(api.Shcore, "GetProcessDpiAwareness", api.GetProcessDpiAwareness);
  Resolve(api.Shcore, "SetProcessDpiAwareness", api.SetProcessDpiAwareness);
  // GetModuleHandleW takes no reference, so release frees only the SHCore handle.
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  Resolve(user32, "AreDpiAwarenessContextsEqual", api.AreDpiAwarenessContextsEqual);
  Resolve(user32, "GetSystemMetricsForDpi", api.GetSystemMetricsForDpi);
  Resolve(user32, "GetThreadDpiAwarenessContext", api.GetThreadDpiAwarenessContext);
  Resolve(user32, "SetThreadDpiAwarenessContext", api.SetThreadDpiAwarenessContext);
  Resolve(user32, "AdjustWindowRectExForDpi", api.AdjustWindowRectExForDpi);
  // Below version 10 this pointer stays null.
  if (CheckWin32Version(10)) Resolve(user32, "GetDpiForWindow", api.GetDpiForWindow);
}

void ReleaseDpiEntryPoints() {
  if (!gLoaded) return;
  const HMODULE shcore = gEntryPoints.Shcore;
  // The table is emptied before the library goes away, so it never holds addresses in an unloaded
  // module.
  gEntryPoints = TDpiEntryPoints{};
  gLoaded = false;
  if (shcore != nullptr) FreeLibrary(shcore);
}

const TDpiEntryPoints& DpiEntryPoints() { return gEntryPoints; }

int MonitorPixelsPerInch(HMONITOR monitor) {
  UINT dpiX = 0;
  UINT dpiY = 0;
  // Falls back when there is no monitor, no entry point, a failed call, or a vertical DPI of 0;
  // otherwise only the vertical value is used.
  if (monitor == nullptr || gEntryPoints.GetDpiForMonitor == nullptr ||
      FAILED(gEntryPoints.GetDpiForMonitor(monitor, kMdtEffectiveDpi, &dpiX, &dpiY)) || dpiY == 0)
    return ScreenPixelsPerInch();
  return static_cast<int>(dpiY);
}

}  // namespace platform
