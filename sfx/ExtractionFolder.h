// The folder the payload is extracted into: a new one under the user's temporary folder, named
// by a fresh GUID, that only the user, SYSTEM and the administrators can open.
#pragma once

#include "platform/SysUtils.h"

#include <vector>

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

// The folder while the setup program runs elevated. Any process of the user has full access to
// the folder as created, so it could put a file of its own beside the setup program (a DLL the
// setup program loads from its own folder) and have it run elevated. So the folder is sealed:
// the user may list and read it but not add, remove or rename anything in it, nor give itself
// those rights back (the owner's implicit right to change the DACL is withdrawn through the
// OWNER RIGHTS SID); SYSTEM and the administrators keep full access, so the setup program may
// write there, and what it creates inside still grants the user full access. Then the folder
// must hold the extracted files and nothing else. The folder stays open, shared for reading and
// writing but not for deleting, so that it cannot be renamed or replaced meanwhile. A volume
// without access lists is not sealed; its contents are checked all the same.
class TSealedFolder {
 public:
  // `files`: the full paths of the extracted files. Raises EInOutError when the folder holds
  // anything else, EOSError when it cannot be sealed.
  TSealedFolder(const String& folder, const std::vector<String>& files);
  // Gives the user full access back, so that the folder can be removed.
  ~TSealedFolder();
  TSealedFolder(const TSealedFolder&) = delete;
  TSealedFolder& operator=(const TSealedFolder&) = delete;

 private:
  void Release() noexcept;

  HANDLE FHandle;
  bool FSealed = false;
};

// Where the folder's DACL is set, when sealed and when given back. Wine keeps no such
// descriptors, so tests put a fake here to see them.
using SetObjectSecurityFunction = BOOL(WINAPI*)(HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR);
extern SetObjectSecurityFunction SetFolderSecurityCall;

}  // namespace sfx
