// The application object and forms.
#pragma once

#include "SysUtils.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

enum class TPosition { poDesigned, poScreenCenter };

// A top-level window. Derived forms create their controls in their constructor; OnCreate runs
// when the form is complete, OnDestroy before its controls are freed.
class TForm {
 public:
  TForm();
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  HWND Handle() const { return handle_; }
  String Caption() const;
  void SetCaption(const String& caption);
  void SetClientSize(int width, int height);
  void SetPosition(TPosition position) { position_ = position; }
  bool Visible() const { return IsWindowVisible(handle_) != FALSE; }

  void Show();
  void Hide();
  // The main form's Close ends the application's loop; any other form is hidden.
  void Close();

  // Called by the application object around the form's life.
  void DoCreate() { FormCreate(); }
  void DoDestroy() { FormDestroy(); }

 protected:
  virtual void FormCreate() {}
  virtual void FormShow() {}
  virtual void FormDestroy() {}
  // Messages of the form's window; WM_COMMAND of child controls arrives here too.
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND handle_ = nullptr;
  TPosition position_ = TPosition::poDesigned;
  bool shown_ = false;
};

class TApplication {
 public:
  void Initialize();

  // Creates a form; the first one created is the main form. The application owns it.
  template <class T>
  T* CreateForm() {
    auto form = std::make_unique<T>();
    T* result = form.get();
    forms_.push_back(std::move(form));
    result->DoCreate();
    return result;
  }

  // Shows the main form and runs the message loop until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Destroys the forms, last created first.
  void DestroyForms();

  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

  // Default: the executable's file name without its folder, cut at its first ".", every letter
  // after the first in lower case.
  const String& Title() const { return title_; }
  void SetTitle(const String& title) { title_ = title; }

  // Shows the error's message in a message box captioned with the title; a "." is appended when
  // the message's last character comes after "." in the code table. When OnException is
  // assigned, it is called instead.
  void HandleException(const Exception& error);
  // Reports the exception being handled; call it in a catch block. Errors of the general kind go
  // as they are, an allocation failure as EOutOfMemory, anything else as an Exception with its
  // text. It never throws: every boundary with the system's own frames (window procedures,
  // thread and enumeration callbacks) ends here, because an exception that reaches such a frame
  // ends the process (the i686 build unwinds with tables that cannot pass through them).
  void HandleCurrentException() noexcept;

  std::function<void(const Exception& error)> OnException;

 private:
  std::vector<std::unique_ptr<TForm>> forms_;
  String title_;
  bool terminated_ = false;
  HWND wakeWindow_ = nullptr;
};

extern TApplication Application;

// The code the process ends with.
void SetExitCode(int code);
int ExitCode();

}  // namespace platform
