#include "StdCtrls.h"

namespace platform {

TCustomButton::TCustomButton(TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

void TCustomButton::Click() {
  if (OnClick) OnClick(this);
}

void TCustomButton::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.Style |= BS_PUSHBUTTON;
  params.SystemClassName = L"BUTTON";
  params.WinClassName = L"TButton";
}

LRESULT TCustomButton::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case CN_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) Click();
      return 0;
    // The control's mouse handling runs, then the button's own (pressing, capture, the click).
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      TWinControl::WndProc(message, wParam, lParam);
      return DefaultHandler(message, wParam, lParam);
    // A double click is a second press, so a fast double click clicks twice.
    case WM_LBUTTONDBLCLK:
      TWinControl::WndProc(message, wParam, lParam);
      return DefaultHandler(WM_LBUTTONDOWN, wParam, lParam);
    default:
      return TWinControl::WndProc(message, wParam, lParam);
  }
}

}  // namespace platform
