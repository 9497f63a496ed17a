// The folder the payload is extracted into: a new one under the user's temporary folder, named
// by a fresh GUID, that only the user, SYSTEM and the administrators can open.
#pragma once

#include "platform/SysUtils.h"

namespace sfx {

using platform::String;

// The temporary path combined with a new GUID in registry form; the folder is not created.
String GetUniqueTempFolder();

// How many fresh names are tried before giving up.
inline constexpr int kFolderNameTries = 5;

// Creates the missing levels of the temporary path, then a new folder under it and returns its
// path. The folder must be new: a folder of that name that already exists may have been put
// there by someone else, with files or rights of their choosing, so another name is tried.
// Raises EInOutError when no new folder could be made.
String CreateExtractionFolder();

// The folder is given a protected DACL (nothing inherited from the temporary folder) that grants
// full access to the current user, SYSTEM and the Administrators group, and to no one else, for
// the folder and everything created in it. Wine does not keep such descriptors, so tests put a
// fake here to see the one handed over.
using CreateDirectoryFunction = BOOL(WINAPI*)(LPCWSTR, LPSECURITY_ATTRIBUTES);
extern CreateDirectoryFunction CreateDirectoryCall;

}  // namespace sfx
