#include "Forms.h"

#include "Threads.h"
#include "UtilWindow.h"

#include <atomic>

namespace platform {

TApplication Application;

namespace {

constexpr wchar_t kFormClass[] = L"TPlatformForm";
constexpr wchar_t kWakeClass[] = L"TPlatformWake";
constexpr UINT kWakeMessage = WM_APP + 0x100;

std::atomic<int> gExitCode{0};
HWND gWakeWindow = nullptr;

String DefaultTitle() {
  const String path = ModuleFileName();
  String name = path.substr(path.find_last_of(L"\\/") + 1);
  name = name.substr(0, name.find(L'.'));
  if (name.size() > 1) CharLowerBuffW(name.data() + 1, static_cast<DWORD>(name.size() - 1));
  return name;
}

LRESULT CALLBACK WakeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kWakeMessage) {
    CheckSynchronize();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void WakeMainThread() { PostMessageW(gWakeWindow, kWakeMessage, 0, 0); }

void RegisterClasses() {
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.lpfnWndProc = DefWindowProcW;  // replaced per window once its object is known
  form.hInstance = GetModuleHandleW(nullptr);
  form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  form.lpszClassName = kFormClass;
  form.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  RegisterClassExW(&form);

  WNDCLASSEXW wake{};
  wake.cbSize = sizeof wake;
  wake.lpfnWndProc = WakeWndProc;
  wake.hInstance = GetModuleHandleW(nullptr);
  wake.lpszClassName = kWakeClass;
  RegisterClassExW(&wake);
}

}  // namespace

void SetExitCode(int code) { gExitCode = code; }
int ExitCode() { return gExitCode; }

TForm::TForm() {
  handle_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE, kFormClass, L"",
                            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, 0, 0,
                            100, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm::StaticWndProc));
}

TForm::~TForm() {
  SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
  DestroyWindow(handle_);
}

String TForm::Caption() const {
  String text(static_cast<std::size_t>(GetWindowTextLengthW(handle_)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()))));
  return text;
}

void TForm::SetCaption(const String& caption) { SetWindowTextW(handle_, caption.c_str()); }

void TForm::SetClientSize(int width, int height) {
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_EXSTYLE)));
  SetWindowPos(handle_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Show() {
  if (position_ == TPosition::poScreenCenter && !shown_) {
    RECT r;
    GetWindowRect(handle_, &r);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(handle_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    SetWindowPos(handle_, nullptr, work.left + (work.right - work.left - (r.right - r.left)) / 2,
                 work.top + (work.bottom - work.top - (r.bottom - r.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(handle_, SW_SHOWNORMAL);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TForm::Hide() { ShowWindow(handle_, SW_HIDE); }

void TForm::Close() {
  if (Application.MainForm() == this)
    Application.Terminate();
  else
    Hide();
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    Close();
    return 0;
  }
  return DefWindowProcW(handle_, message, wParam, lParam);
}

LRESULT CALLBACK TForm::StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Exceptions cannot unwind through the system's frames that call us (on i686 the process ends).
  try {
    return form ? form->WndProc(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
  } catch (const Exception& error) {
    ApplicationHandleException(error);
    return 0;
  }
}

void TApplication::Initialize() {
  RegisterClasses();
  title_ = DefaultTitle();
  SetApplicationExceptionHandler([](const Exception& error) { Application.HandleException(error); });
  wakeWindow_ = CreateWindowExW(0, kWakeClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  gWakeWindow = wakeWindow_;
  SetWakeMainThread(&WakeMainThread);
}

void TApplication::Run() {
  if (TForm* main = MainForm()) main->Show();
  MSG msg;
  while (!terminated_ && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageW(GetAncestor(msg.hwnd, GA_ROOT), &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

void TApplication::Terminate() {
  terminated_ = true;
  PostQuitMessage(0);
}

void TApplication::DestroyForms() {
  while (!forms_.empty()) {
    forms_.back()->DoDestroy();
    forms_.pop_back();
  }
}

void TApplication::HandleException(const Exception& error) {
  String text = error.Message();
  if (!text.empty() && text.back() > L'.') text += L'.';
  TForm* main = MainForm();
  MessageBoxW(main && main->Visible() ? main->Handle() : nullptr, text.c_str(), title_.c_str(),
              MB_OK | MB_ICONERROR);
}

}  // namespace platform
