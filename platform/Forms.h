// The application object and forms.
#pragma once

#include "Controls.h"

#include <functional>
#include <vector>

namespace platform {

enum class TPosition { poDesigned, poScreenCenter };

using TNotifyEvent = std::function<void(TComponent* sender)>;

class TFormBindings;

// A top-level window that owns its components. A form with a form resource is read from it when
// it is created (AfterConstruction): its components are created and wired, the form is scaled
// from the 96 DPI it was designed at to the DPI of its monitor, and OnCreate runs. OnDestroy
// runs before its components are freed.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner = nullptr);
  ~TForm() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  String Caption() const { return Text(); }
  void SetCaption(const String& caption) { SetText(caption); }
  // Before the window exists, the window's size less the standard frame of the form's styles.
  TRect ClientRect() const override;
  int ClientWidth() const { return RectWidth(ClientRect()); }
  int ClientHeight() const { return RectHeight(ClientRect()); }
  void SetClientWidth(int width) { SetClientSize(width, ClientHeight()); }
  void SetClientHeight(int height) { SetClientSize(ClientWidth(), height); }
  void SetClientSize(int width, int height);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }
  // The text height of the font the form was designed with, as stored in its resource.
  int TextHeight() const { return textHeight_; }
  void SetTextHeight(int value) { textHeight_ = value; }

  void Show();
  void Hide();
  // The main form's Close ends the application's loop; any other form is hidden.
  void Close();

  // Scales the form and its children from the DPI they are at to the DPI of its monitor.
  void ScaleToMonitor();
  void ChangeScale(int m, int d, bool isDpiChange) override;
  void AdjustSize() override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnDestroy;

 protected:
  // The RCDATA resource the form is read from; none by default.
  virtual const wchar_t* FormResourceName() const { return nullptr; }
  // The methods and fields the resource may name.
  virtual void DefineBindings(TFormBindings& bindings) {}
  void CreateParams(TCreateParams& params) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The dialog keys, which the message loop's dialog handling turns into commands to the form:
  // Enter on a focused button reaches that button, Escape clicks the Cancel button.
  bool DialogCommand(WPARAM wParam, LPARAM lParam);
  // A form that becomes active with nothing inside it focused focuses its first control in tab
  // order, so the keys reach a control at once.
  void FocusFirstControl();
  void ApplyDpiChange(int dpi, const RECT& suggested);
  void CenterOnScreen();
  // The work area of the window's monitor (`monitorFallback`: which one when it is on none);
  // empty when the system cannot tell.
  RECT WorkArea(DWORD monitorFallback);
  // After the form has grown: `oldRight` is where its right edge was.
  void KeepGrowthOnScreen(int oldRight);
  // The frame around the client area for the form's styles: left and top negative.
  TRect StandardFrame() const;

  TPosition position_ = TPosition::poDesigned;
  int textHeight_ = 0;
  bool shown_ = false;
  bool destroyed_ = false;
};

class TApplication {
 public:
  void Initialize();

  // Creates a form (read from its resource, OnCreate run); the first one created is the main
  // form. The application owns it.
  template <class T>
  T* CreateForm() {
    T* form = new T();
    forms_.push_back(form);
    form->AfterConstruction();
    return form;
  }

  // Shows the main form and runs the message loop until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Destroys the forms, last created first.
  void DestroyForms();

  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front(); }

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
  std::vector<TForm*> forms_;
  String title_;
  bool terminated_ = false;
  HWND wakeWindow_ = nullptr;
};

extern TApplication Application;

// The code the process ends with.
void SetExitCode(int code);
int ExitCode();

}  // namespace platform
