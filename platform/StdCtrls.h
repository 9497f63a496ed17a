// The push button: a control over the system's button window, with the click notification
// turned into Click and OnClick.
#pragma once

#include "Controls.h"

#include <functional>

namespace platform {

class TCustomButton : public TWinControl {
 public:
  explicit TCustomButton(TComponent* owner);

  // Runs OnClick.
  virtual void Click();
  // Escape anywhere in the form clicks a Cancel button (when it can take focus), as in a dialog.
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }

  std::function<void(TCustomButton* sender)> OnClick;

 protected:
  void CreateParams(TCreateParams& params) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool cancel_ = false;
};

}  // namespace platform
