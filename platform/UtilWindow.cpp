/*
 * Makes hidden tool windows of one shared class. The class's procedure finds a heap copy of the
 * caller's method in the window's user data and forwards each message to it. DeallocateHWnd clears
 * and frees that copy before it destroys the window.
 */
#include "UtilWindow.h"

#include "Forms.h"

namespace platform {

namespace {

constexpr wchar_t kClassName[] = L"TPUtilWindow";

LRESULT CALLBACK UtilWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* method = reinterpret_cast<TWndMethod*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages that come during CreateWindowExW, before the method is stored, or after
  // DeallocateHWnd has cleared it get the default handling.
  if (method == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  try {
    return (*method)(message, wParam, lParam);
  } catch (...) {
    Application.HandleCurrentException();
    return 0;
  }
}

void RegisterUtilWindowClass() {
  // Registered once a process; a failed registration is never retried, and CreateWindowExW then
  // fails, so AllocateHWnd returns null.
  static const bool registered = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = UtilWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClassName;
    return RegisterClassW(&windowClass) != 0;
  }();
  (void)registered;
}

}  // namespace

HWND AllocateHWnd(TWndMethod method) {
  RegisterUtilWindowClass();
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window != nullptr) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new TWndMethod(method)));
  return window;
}

void DeallocateHWnd(HWND window) {
  if (window == nullptr) return;
  auto* method = reinterpret_cast<TWndMethod*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Cleared before the delete, so a message that arrives during DestroyWindow never reaches the
  // freed method.
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  delete method;
  DestroyWindow(window);
}

}  // namespace platform
