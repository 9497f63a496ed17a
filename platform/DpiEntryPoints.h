// The per-monitor DPI functions newer than Windows 7, resolved at run time: the executable
// imports none of them, and every one that is missing disables the path that needs it.
#pragma once

#include <windows.h>

namespace platform {

using DpiAwarenessContext = HANDLE;

struct TDpiEntryPoints {
  HMODULE Shcore = nullptr;
  HRESULT(WINAPI* GetDpiForMonitor)(HMONITOR, int, UINT*, UINT*) = nullptr;
  HRESULT(WINAPI* GetProcessDpiAwareness)(HANDLE, int*) = nullptr;
  HRESULT(WINAPI* SetProcessDpiAwareness)(int) = nullptr;
  BOOL(WINAPI* AreDpiAwarenessContextsEqual)(DpiAwarenessContext, DpiAwarenessContext) = nullptr;
  int(WINAPI* GetSystemMetricsForDpi)(int, UINT) = nullptr;
  DpiAwarenessContext(WINAPI* GetThreadDpiAwarenessContext)() = nullptr;
  DpiAwarenessContext(WINAPI* SetThreadDpiAwarenessContext)(DpiAwarenessContext) = nullptr;
  BOOL(WINAPI* AdjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
  UINT(WINAPI* GetDpiForWindow)(HWND) = nullptr;
};

// Resolves the entry points (SHCore.dll from System32 only); a second call does nothing.
void LoadDpiEntryPoints();
// Forgets the entry points and releases SHCore.dll.
void ReleaseDpiEntryPoints();
const TDpiEntryPoints& DpiEntryPoints();

// The monitor's effective DPI; the screen's logical pixels per inch when the system cannot
// tell (before Windows 8.1, no monitor, or the entry points not loaded).
int MonitorPixelsPerInch(HMONITOR monitor);

}  // namespace platform
