/*
 * Finds another process's windows by polling EnumWindows every 50 ms until a deadline, then reads
 * their class, text, rectangle and state. Text uses WM_GETTEXT with a time-out, so a hung window
 * cannot stall the test; Describe builds on Text, and Children builds on Describe. Message boxes
 * are found by their dialog class, then read and dismissed through their control IDs once those
 * exist. SaveScreenshot copies the window's DC into a 24-bit DIB section and writes it out as a
 * BMP file.
 */
#include "Probe.h"

namespace probe {

namespace {

// The filter handed to MatchTopLevel through LPARAM: pid 0 or a null className match any, and
// found stays null until a window matches.
struct Search {
  DWORD pid;
  const wchar_t* className;
  bool mustBeVisible;
  HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (search->pid && pid != search->pid) return TRUE;
  if (search->mustBeVisible && !IsWindowVisible(window)) return TRUE;
  if (search->className) {
    wchar_t cls[256];
    GetClassNameW(window, cls, 256);
    if (lstrcmpW(cls, search->className) != 0) return TRUE;
  }
  search->found = window;
  // Returning FALSE stops EnumWindows at the first match.
  return FALSE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<WindowInfo>*>(param)->push_back(Describe(window));
  return TRUE;
}

}  // namespace

HWND WaitForWindow(DWORD pid, const wchar_t* className, DWORD timeoutMs, bool mustBeVisible) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  // A do-while, so a zero time-out still makes one pass.
  do {
    Search search{pid, className, mustBeVisible, nullptr};
    EnumWindows(&MatchTopLevel, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(50);
  } while (GetTickCount64() < deadline);
  return nullptr;
}

std::wstring Text(HWND window) {
  wchar_t buffer[4096] = L"";
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, &length))
    return {};
  // length counts the characters copied, so the string is cut by count rather than by a
  // terminator; a failed or timed-out send gives an empty string.
  return std::wstring(buffer, length);
}

WindowInfo Describe(HWND window) {
  WindowInfo info;
  info.handle = window;
  wchar_t cls[256];
  GetClassNameW(window, cls, 256);
  info.className = cls;
  info.text = Text(window);
  GetWindowRect(window, &info.rect);
  info.visible = IsWindowVisible(window) != FALSE;
  info.enabled = IsWindowEnabled(window) != FALSE;
  return info;
}

std::vector<WindowInfo> Children(HWND window) {
  std::vector<WindowInfo> children;
  EnumChildWindows(window, &CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

HWND WaitForMessageBox(DWORD pid, DWORD timeoutMs) { return WaitForWindow(pid, L"#32770", timeoutMs); }

std::wstring MessageBoxText(HWND box, DWORD timeoutMs) {
  // The dialog can be found before its controls exist.
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  do {
    // The static control the header names, looked up by its ID; the loop repeats until it exists.
    if (const HWND text = GetDlgItem(box, 0xFFFF)) return Text(text);
    Sleep(50);
  } while (GetTickCount64() < deadline);
  return {};
}

void PressOk(HWND box) {
  const ULONGLONG deadline = GetTickCount64() + 5000;
  HWND ok;
  while (!(ok = GetDlgItem(box, IDOK)) && GetTickCount64() < deadline) Sleep(50);
  // If no OK button appears within 5 s, nothing is pressed.
  if (ok) SendMessageW(ok, BM_CLICK, 0, 0);
}

bool SaveScreenshot(HWND window, const std::wstring& path) {
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  const HDC source = GetWindowDC(window);
  const HDC memory = CreateCompatibleDC(source);
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = w;
  // A positive height gives bottom-up rows, the order a BMP file stores.
  bmi.bmiHeader.biHeight = h;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 24;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(memory, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, source, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  // Rows are padded to 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
  const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
  const DWORD imageSize = stride * static_cast<DWORD>(h);
  constexpr DWORD kHeaders = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  // The pixels start right after the two headers, and the size field covers headers plus pixels.
  BITMAPFILEHEADER file{0x4D42, kHeaders + imageSize, 0, 0, kHeaders};
  bool ok = false;
  const HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out != INVALID_HANDLE_VALUE) {
    DWORD n1 = 0, n2 = 0, n3 = 0;
    ok = WriteFile(out, &file, sizeof file, &n1, nullptr) && WriteFile(out, &bmi.bmiHeader, sizeof bmi.bmiHeader, &n2, nullptr) &&
         WriteFile(out, bits, imageSize, &n3, nullptr) && n3 == imageSize;
    CloseHandle(out);
  }
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, source);
  return ok;
}

}  // namespace probe
