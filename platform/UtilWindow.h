// Hidden top-level windows that hand their messages to an object (they receive broadcasts such
// as WM_DPICHANGED and WM_SYSCOLORCHANGE, which message-only windows do not).
#pragma once

#include "Events.h"
#include "SysUtils.h"

namespace platform {

using TWndMethod = TMethod<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;

// The window calls `method` for every message; an Exception raised there goes to the
// application's exception handler, never through the system's frames.
HWND AllocateHWnd(TWndMethod method);
void DeallocateHWnd(HWND window);

// The handler of errors raised while a message was handled; by default a message box with the
// error's text.
using TExceptionHandler = void (*)(const Exception& error);
void SetApplicationExceptionHandler(TExceptionHandler handler);
void ApplicationHandleException(const Exception& error);

}  // namespace platform
