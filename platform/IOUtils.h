// Path and folder routines, and GUIDs.
#pragma once

#include "SysUtils.h"

#include <rpc.h>

namespace platform {

PLATFORM_ERROR_CLASS(EInOutError, Exception);
PLATFORM_ERROR_CLASS(EInOutArgumentException, Exception);
PLATFORM_ERROR_CLASS(EDirectoryNotFoundException, EInOutError);

// Raised for the system's error `error` with the platform's text: "System Error.  Code: %d."
// then CR LF then the system's message.
PLATFORM_ERROR_CLASS(EOSError, Exception);
[[noreturn]] void RaiseLastOSError(DWORD error);

namespace TPath {

// An empty folder gives the name; an empty name gives the folder; a rooted name (a leading "\"
// or "/", a drive letter and ":", an extended-length path) is returned alone; otherwise the
// folder, one "\" unless it already ends with "\", "/" or ":", and the name. Raises
// EInOutArgumentException "Invalid characters in path" for a character invalid in a path.
String Combine(const String& folder, const String& name);

// The user's temporary folder in its long form, ending with a separator, of any length; empty
// when the system gives none.
String GetTempPath();

bool IsPathRooted(const String& path);

// The full path as the system makes it (GetFullPathNameW: "." and ".." resolved, trailing dots
// and blanks of the last name dropped); `path` itself when the system refuses it.
String GetFullPath(const String& path);

// The full path in the form the system takes as it stands (\\?\C:\..., \\?\UNC\server\...,
// no separator at the end): names ending in a dot or a space and paths longer than MAX_PATH are
// reached as they are. A path in that form or a device path is returned as it is.
String ExtendedPath(const String& path);

}  // namespace TPath

namespace TDirectory {

// Creates every missing level of `path` (made full first). Raises EDirectoryNotFoundException
// "The drive cannot be found" for an unknown drive; a level that cannot be created is not
// reported here.
void CreateDirectory(const String& path);

// True for an existing folder, following links.
bool Exists(const String& path);

// Removes every file and subfolder, depth first, then the folder itself. A junction or symbolic
// link is removed itself and never entered. What cannot be removed is retried until
// `retryMs` has passed, then skipped without an error. Returns true when the folder is gone.
bool Delete(const String& path, unsigned retryMs = 0);

}  // namespace TDirectory

// A new random GUID in registry form: "{", 8-4-4-4-12 upper-case hexadecimal digits, "}".
// Raises EOSError when the system cannot make one: a name made of zeros would be the same
// every time.
String NewGuidString();

// The system call behind NewGuidString; tests put a fake here to reach its failure.
using UuidCreateFunction = RPC_STATUS(RPC_ENTRY*)(UUID*);
extern UuidCreateFunction UuidCreateCall;

}  // namespace platform
