// Built for i686 and run under 32-bit Wine by the win32. tests: errors raised inside window
// procedures must reach the application's handler. i686 unwinds C++ exceptions with DWARF
// tables, which cannot pass through the system's frames that call a window procedure: an error
// that is not caught at the boundary ends the process there.
// Each window raises once, called by the system (SendMessageW); the handler shows its box
// (caption: the application's title), and the process exits with 0 once both are dismissed.
#include "platform/Forms.h"
#include "platform/UtilWindow.h"

namespace {

constexpr UINT kRaise = WM_APP + 1;

class TRaisingForm : public platform::TForm {
 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kRaise) {
      throw platform::Exception(L"Raised in the form's window procedure");
    }
    return TForm::WndProc(message, wParam, lParam);
  }
};

class TRaisingUtilWindow {
 public:
  TRaisingUtilWindow() : handle_(platform::AllocateHWnd(platform::TWndMethod::Of<&TRaisingUtilWindow::WndProc>(this))) {}
  ~TRaisingUtilWindow() { platform::DeallocateHWnd(handle_); }
  HWND Handle() const { return handle_; }

 private:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRaise) {
      throw platform::Exception(L"Raised in a utility window's procedure");
    }
    return DefWindowProcW(handle_, message, wParam, lParam);
  }

  HWND handle_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  platform::Application.Initialize();
  platform::Application.SetTitle(L"Window procedure errors");
  TRaisingUtilWindow utility;
  TRaisingForm* form = platform::Application.CreateForm<TRaisingForm>();
  form->Show();
  SendMessageW(form->Handle(), kRaise, 0, 0);
  SendMessageW(utility.Handle(), kRaise, 0, 0);
  platform::Application.DestroyForms();
  return 0;
}
