#include "Forms.h"

#include "DpiEntryPoints.h"
#include "FormReader.h"
#include "StdCtrls.h"
#include "Threads.h"
#include "UtilWindow.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>

namespace platform {

TApplication Application;

namespace {

constexpr wchar_t kFormClass[] = L"TPlatformForm";
constexpr wchar_t kWakeClass[] = L"TPlatformWake";
constexpr UINT kWakeMessage = WM_APP + 0x100;
// A dialog-like frame: not sizeable, no maximize box.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT;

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
    try {
      CheckSynchronize();
    } catch (...) {
      Application.HandleCurrentException();
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void WakeMainThread() { PostMessageW(gWakeWindow, kWakeMessage, 0, 0); }

void RegisterWakeClass() {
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

// TForm

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  SetVisible(false);
  SetParentFont(false);
  SetBounds(0, 0, 100, 100);
}

TForm::~TForm() {
  // The components go while the form's window still exists, so each takes its own window down.
  while (ComponentCount() > 0) Free(Components(ComponentCount() - 1));
}

void TForm::AfterConstruction() {
  if (const wchar_t* resource = FormResourceName()) {
    TFormBindings bindings;
    DefineBindings(bindings);
    ReadFormResource(*this, resource, bindings);
    Handle();
    ScaleToMonitor();
  }
  if (OnCreate) OnCreate(this);
}

void TForm::BeforeDestruction() {
  if (!destroyed_) {
    destroyed_ = true;
    if (OnDestroy) OnDestroy(this);
  }
  TWinControl::BeforeDestruction();
}

void TForm::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.Style = kFormStyle;
  if (Visible()) params.Style |= WS_VISIBLE;
  params.ExStyle = kFormExStyle;
  params.WinClassName = kFormClass;
}

TRect TForm::StandardFrame() const {
  RECT frame{0, 0, 0, 0};
  // Where the system scales a window's frame with its DPI, the window's own DPI sizes it.
  const TDpiEntryPoints& api = DpiEntryPoints();
  if (HandleAllocated() && api.AdjustWindowRectExForDpi != nullptr && api.GetDpiForWindow != nullptr)
    api.AdjustWindowRectExForDpi(&frame, kFormStyle, FALSE, kFormExStyle, api.GetDpiForWindow(WindowHandle()));
  else
    AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
  return frame;
}

TRect TForm::ClientRect() const {
  // A minimized window has no client area: the form's is the one it has when restored.
  if (HandleAllocated() && !IsIconic(WindowHandle())) return TWinControl::ClientRect();
  const TRect frame = StandardFrame();
  return {0, 0, Width() - RectWidth(frame), Height() - RectHeight(frame)};
}

void TForm::SetClientSize(int width, int height) {
  const TRect client = ClientRect();
  SetBounds(Left(), Top(), Width() - RectWidth(client) + width, Height() - RectHeight(client) + height);
}

void TForm::ScaleToMonitor() {
  ScaleForPPI(MonitorPixelsPerInch(MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST)));
}

void TForm::ChangeScale(int m, int d, bool isDpiChange) {
  if (m == d) return;
  const int width = MulDiv(ClientWidth(), m, d);
  const int height = MulDiv(ClientHeight(), m, d);
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->ChangeScale(m, d, isDpiChange);
  // A font with an explicit character width keeps its proportions.
  LOGFONTW logFont = Font().LogFont();
  logFont.lfHeight = MulDiv(logFont.lfHeight, m, d);
  logFont.lfWidth = MulDiv(logFont.lfWidth, m, d);
  Font().SetLogFont(logFont);
  SetClientSize(width, height);
  if (AutoSize()) AdjustSize();
}

void TForm::AdjustSize() {
  if (!AutoSize() || ControlCount() == 0) return;
  // The client area fits around the children, so the frame is whatever the window has.
  int right = 0;
  int bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    const TControl* child = Controls(i);
    if (!child->Visible()) continue;
    right = std::max(right, child->Left() + child->Width());
    bottom = std::max(bottom, child->Top() + child->Height());
  }
  const int oldRight = Left() + Width();
  SetClientSize(right, bottom);
  KeepGrowthOnScreen(oldRight);
}

RECT TForm::WorkArea(DWORD monitorFallback) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(Handle(), monitorFallback), &monitor)) return {};
  return monitor.rcWork;
}

void TForm::KeepGrowthOnScreen(int oldRight) {
  // A shown window that grows past the right edge of its monitor's work area moves left as far
  // as it must, not beyond the left edge, so that its content and the close box stay on screen.
  if (!HandleAllocated() || !IsWindowVisible(WindowHandle()) || IsIconic(WindowHandle())) return;
  const int newRight = Left() + Width();
  if (newRight <= oldRight) return;
  const RECT work = WorkArea(MONITOR_DEFAULTTONEAREST);
  if (work.right <= work.left || newRight <= work.right) return;
  const int left = std::max<int>(work.left, work.right - Width());
  if (left < Left()) SetBounds(left, Top(), Width(), Height());
}

void TForm::CenterOnScreen() {
  const RECT work = WorkArea(MONITOR_DEFAULTTOPRIMARY);
  SetBounds(work.left + (RectWidth(work) - Width()) / 2, work.top + (RectHeight(work) - Height()) / 2, Width(),
            Height());
}

void TForm::Show() {
  // A layout's first calculation, and the size it gives the form, happen while the window is
  // still hidden: it appears at its final size, centred at that size.
  if (!Visible()) NotifyShowing();
  if (position_ == TPosition::poScreenCenter && !shown_) CenterOnScreen();
  SetVisible(true);
  ShowWindow(Handle(), SW_SHOWNORMAL);
  if (!shown_) {
    shown_ = true;
    if (OnShow) OnShow(this);
  }
}

void TForm::Hide() { SetVisible(false); }

void TForm::Close() {
  if (Application.MainForm() == this)
    Application.Terminate();
  else
    Hide();
}

void TForm::ApplyDpiChange(int dpi, const RECT& suggested) {
  ScaleForPPI(dpi);
  SetBounds(suggested.left, suggested.top, RectWidth(suggested), RectHeight(suggested));
  if (AutoSize()) AdjustSize();
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      Close();
      return 0;
    case WM_DPICHANGED:
      ApplyDpiChange(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_COMMAND:
      if (DialogCommand(wParam, lParam)) return 0;
      return TWinControl::WndProc(message, wParam, lParam);
    case WM_ACTIVATE: {
      const LRESULT result = TWinControl::WndProc(message, wParam, lParam);
      if (LOWORD(wParam) != WA_INACTIVE) FocusFirstControl();
      return result;
    }
    case WM_ERASEBKGND: {
      const HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
      const TRect r = ClientRect();
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
      DeleteObject(brush);
      return 1;
    }
    default:
      return TWinControl::WndProc(message, wParam, lParam);
  }
}

namespace {

TCustomButton* FindCancelButton(TWinControl& parent) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    auto* windowed = dynamic_cast<TWinControl*>(parent.Controls(i));
    if (windowed == nullptr) continue;
    if (auto* button = dynamic_cast<TCustomButton*>(windowed); button != nullptr && button->Cancel()) return button;
    if (TCustomButton* inner = FindCancelButton(*windowed)) return inner;
  }
  return nullptr;
}

}  // namespace

bool TForm::DialogCommand(WPARAM wParam, LPARAM lParam) {
  const HWND source = reinterpret_cast<HWND>(lParam);
  // The dialog handling sends a command for the focused control to the top-level window; a
  // control inside another gets it through its own parent, which hands it to the control.
  if (source != nullptr) {
    const HWND parent = GetParent(source);
    if (parent == Handle() || !IsChild(Handle(), source)) return false;
    SendMessageW(parent, WM_COMMAND, wParam, lParam);
    return true;
  }
  if (LOWORD(wParam) != IDCANCEL) return false;
  TCustomButton* button = FindCancelButton(*this);
  if (button == nullptr || !button->CanFocus()) return false;
  button->Click();
  return true;
}

void TForm::FocusFirstControl() {
  const HWND focus = GetFocus();
  if (focus != nullptr && focus != Handle() && IsChild(Handle(), focus)) return;
  const HWND first = GetNextDlgTabItem(Handle(), nullptr, FALSE);
  if (first == nullptr) return;
  ::SetFocus(first);
  // As the dialog manager does when the focus moves on: a focused push button becomes the one
  // Enter presses.
  if (SendMessageW(first, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)
    SendMessageW(first, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// TApplication

void TApplication::Initialize() {
  RegisterWakeClass();
  RegisterPlatformFormClasses();
  title_ = DefaultTitle();
  wakeWindow_ = CreateWindowExW(0, kWakeClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  gWakeWindow = wakeWindow_;
  SetWakeMainThread(&WakeMainThread);
}

void TApplication::Run() {
  terminated_ = false;  // a loop run before this one ended with the flag set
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
  // The loop looks at the flag after every message, so a harmless message is enough to wake it.
  // A WM_QUIT would outlive the loop and close the next message box (an error report shown
  // while the worker finishes) the moment it appears.
  PostMessageW(wakeWindow_, WM_NULL, 0, 0);
}

void TApplication::DestroyForms() {
  while (!forms_.empty()) {
    TForm* form = forms_.back();
    forms_.pop_back();
    Free(form);
  }
}

void TApplication::HandleException(const Exception& error) {
  if (OnException) {
    OnException(error);
    return;
  }
  String text = error.Message();
  if (!text.empty() && text.back() > L'.') text += L'.';
  TForm* main = MainForm();
  // A failure before Initialize still has the program's name over it.
  const String title = title_.empty() ? DefaultTitle() : title_;
  MessageBoxW(main && main->Visible() ? main->Handle() : nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

void TApplication::HandleCurrentException() noexcept {
  try {
    try {
      throw;
    } catch (const Exception& error) {
      HandleException(error);
    } catch (const std::bad_alloc&) {
      HandleException(EOutOfMemory(L"Out of memory"));
    } catch (const std::exception& error) {
      HandleException(Exception(AnsiToString(error.what())));
    } catch (...) {
      HandleException(Exception(L"Unknown exception"));
    }
  } catch (...) {
    // The report itself failed (no memory left for the box's text): nothing more can be said.
  }
}

}  // namespace platform
