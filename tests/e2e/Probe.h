// Watches another process's windows as a person would: finds them, reads their texts and
// rectangles, reads and dismisses message boxes, takes screenshots.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace probe {

struct WindowInfo {
  HWND handle = nullptr;
  std::wstring className;
  std::wstring text;
  RECT rect{};  // screen coordinates
  bool visible = false;
  bool enabled = false;
};

// A top-level window of process `pid` (any process when 0) of class `className` (any when null);
// waits up to `timeoutMs`. Null when none appeared.
HWND WaitForWindow(DWORD pid, const wchar_t* className, DWORD timeoutMs, bool mustBeVisible = true);

WindowInfo Describe(HWND window);
std::vector<WindowInfo> Children(HWND window);
// Text of another process's window (WM_GETTEXT with a time-out).
std::wstring Text(HWND window);

// A message box of process `pid`; its text, once its static control exists; its OK button.
HWND WaitForMessageBox(DWORD pid, DWORD timeoutMs);
std::wstring MessageBoxText(HWND box, DWORD timeoutMs = 5000);
void PressOk(HWND box);

// Saves what the window shows, frame included, as a 24-bit BMP.
bool SaveScreenshot(HWND window, const std::wstring& path);

}  // namespace probe
