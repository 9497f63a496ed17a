// The folder the payload is extracted into: a new one under the user's temporary folder, named
// by a fresh GUID, that only the user, SYSTEM and the administrators can open, held open by
// the stub from its creation until it is removed.
#pragma once

#include "platform/SysUtils.h"

#include <memory>
#include <vector>

namespace sfx {

using platform::String;

// The temporary path combined with a new GUID in registry form; the folder is not created.
String GetUniqueTempFolder();

// How many fresh names are tried before giving up.
inline constexpr int kFolderNameTries = 5;

// Any process of the user could otherwise put a file of its own beside the setup program (a DLL
// the setup program loads from its own folder) and have it run elevated. So:
// - The folder is created with a protected DACL (nothing inherited from the temporary folder)
//   that grants SYSTEM and the administrators full access, and the user everything but changing
//   the folder's DACL or owner; the owner's implicit right to change the DACL is withdrawn
//   through the OWNER RIGHTS SID. What is created inside until the seal grants the three full
//   access. Only the handle the folder was created with may change the DACL, and the stub keeps
//   it.
// - That handle reads and does not share deleting, so the folder can be neither renamed nor
//   removed while it is held.
// - Seal, just before the setup program starts, takes from the user the right to add, remove or
//   rename anything in the folder, and to change what the setup program creates there (which
//   keeps full access through the administrators), then requires the folder to hold the
//   extracted files and nothing else.
// - When the folder is released, the DACL it was created with is given back, so that it can be
//   removed.
class TExtractionFolder {
 public:
  // Creates the missing levels of the temporary path, then a new folder under it. The folder
  // must be new: a folder of that name that already exists may have been put there by someone
  // else, with files or rights of their choosing, so another name is tried. Raises EInOutError
  // when no new folder could be made.
  TExtractionFolder();
  ~TExtractionFolder();
  TExtractionFolder(const TExtractionFolder&) = delete;
  TExtractionFolder& operator=(const TExtractionFolder&) = delete;

  const String& Path() const { return FPath; }
  // `files`: the full paths of the extracted files. Raises EInOutError when the folder holds
  // anything else. A folder on a volume without access lists, on a file server, or on a file
  // system that refuses the seal is left as it is; its contents are checked all the same.
  void Seal(const std::vector<String>& files);

 private:
  String FUserSid;
  String FPath;
  HANDLE FHandle = INVALID_HANDLE_VALUE;
  bool FSealed = false;
};

// Creates the folder `path` with `descriptor` and returns the handle described above; on
// failure INVALID_HANDLE_VALUE with the system's error code as the last error.
HANDLE CreateHeldFolder(const String& path, PSECURITY_DESCRIPTOR descriptor);

// Where the folder is created and where its DACL is changed. Wine keeps no such descriptors, so
// tests put fakes here to see them.
extern HANDLE (*CreateFolderCall)(const String& path, PSECURITY_DESCRIPTOR descriptor);
using SetObjectSecurityFunction = BOOL(WINAPI*)(HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR);
extern SetObjectSecurityFunction SetFolderSecurityCall;

}  // namespace sfx
