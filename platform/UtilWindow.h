// Hidden top-level windows that hand their messages to an object (they receive broadcasts such
// as WM_DPICHANGED and WM_SYSCOLORCHANGE, which message-only windows do not).
#pragma once

#include "Events.h"
#include "SysUtils.h"

namespace platform {

using TWndMethod = TMethod<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;

// The window calls `method` for every message; whatever it throws goes to the application's
// exception handler, never through the system's frames.
HWND AllocateHWnd(TWndMethod method);
void DeallocateHWnd(HWND window);

}  // namespace platform
