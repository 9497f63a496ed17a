// Starts a program elevated (the "runas" verb, with the system's consent prompt) and waits for it.
#pragma once

#include "platform/SysUtils.h"

#include <shellapi.h>

namespace sfx {

#if defined(__i386__)
static_assert(sizeof(SHELLEXECUTEINFOW) == 60, "the record the shell expects on 32-bit Windows");
#endif

// The user declined the consent prompt.
inline constexpr DWORD kElevationDeclined = ERROR_CANCELLED;

struct LaunchOutcome {
  bool declined = false;  // nothing ran
  DWORD exitCode = 0;     // the program's exit code when it ran
};

// Starts `path` with no arguments in `folder` and waits without a time limit for it to end. A
// declined prompt is an outcome, not an error; any other failure raises EOSError with the
// system's code and text. The folder is the extraction folder, not the stub's current one: that
// is where the package was started, often a download folder that any process of the user can
// write, and a program looks there for a DLL that is not in the system's folders.
LaunchOutcome RunElevated(const platform::String& path, const platform::String& folder);

// The shell call behind RunElevated. Tests put a fake here to reach outcomes Wine cannot give
// (a declined prompt).
using ShellExecuteExFunction = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);
extern ShellExecuteExFunction ShellExecuteExCall;

}  // namespace sfx
