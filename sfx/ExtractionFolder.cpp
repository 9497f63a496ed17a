#include "sfx/ExtractionFolder.h"

#include "platform/IOUtils.h"

#include <sddl.h>

#include <memory>
#include <set>
#include <vector>

namespace sfx {

using namespace platform;

namespace {

String CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) RaiseLastOSError(GetLastError());
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<std::uint8_t> buffer(size);
  const BOOL read = GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  const DWORD error = GetLastError();
  CloseHandle(token);
  if (!read) RaiseLastOSError(error);
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
    RaiseLastOSError(GetLastError());
  const String sid = text;
  LocalFree(text);
  return sid;
}

struct LocalFreer {
  void operator()(void* p) const { LocalFree(p); }
};
using TSecurityDescriptor = std::unique_ptr<void, LocalFreer>;

TSecurityDescriptor NewSecurity(const String& sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
    RaiseLastOSError(GetLastError());
  return TSecurityDescriptor(descriptor);
}

// P: protected, inherits nothing; OICI: the files and folders created inside inherit it.
TSecurityDescriptor NewExtractionFolderSecurity() {
  return NewSecurity(L"D:P(A;OICI;FA;;;" + CurrentUserSid() + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
}

// The user: read and list the folder (FR, FX), full access to what is created inside (OICIIO:
// inherited only); the folder's owner: reading its descriptor only (S-1-3-4).
TSecurityDescriptor NewSealedFolderSecurity() {
  const String user = CurrentUserSid();
  return NewSecurity(L"D:P(A;;FRFX;;;" + user + L")(A;OICIIO;FA;;;" + user +
                     L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;RC;;;S-1-3-4)");
}

bool HasAccessLists(HANDLE file) {
  DWORD flags = 0;
  return GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
         (flags & FILE_PERSISTENT_ACLS) != 0;
}

void CheckHoldsOnly(const String& folder, const std::vector<String>& files) {
  // As the system names them: an entry name with trailing dots makes a file without them.
  std::set<String, TFileNameLess> expected;
  for (const String& file : files) expected.insert(TPath::GetFullPath(file));
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) RaiseLastOSError(GetLastError());
  String stranger;
  do {
    const String name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const bool extracted = !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                           expected.contains(TPath::GetFullPath(folder + L'\\' + name));
    if (!extracted) stranger = name;
  } while (stranger.empty() && FindNextFileW(find, &data));
  FindClose(find);
  if (!stranger.empty())
    throw EInOutError(Format(L"The folder \"%s\" holds \"%s\", which is not in the package", {folder, stranger}));
}

}  // namespace

CreateDirectoryFunction CreateDirectoryCall = &CreateDirectoryW;
SetObjectSecurityFunction SetFolderSecurityCall = &SetKernelObjectSecurity;

String GetUniqueTempFolder() { return TPath::Combine(TPath::GetTempPath(), NewGuidString()); }

String CreateExtractionFolder() {
  const String temp = TPath::GetTempPath();
  if (!temp.empty()) TDirectory::CreateDirectory(temp);
  const TSecurityDescriptor descriptor = NewExtractionFolderSecurity();
  SECURITY_ATTRIBUTES security{sizeof security, descriptor.get(), FALSE};
  String folder;
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < kFolderNameTries; ++attempt) {
    folder = GetUniqueTempFolder();
    if (CreateDirectoryCall(folder.c_str(), &security)) return folder;
    error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) break;
  }
  throw EInOutError(Format(L"Cannot create the folder \"%s\". %s", {folder, SysErrorMessage(error)}));
}

TSealedFolder::TSealedFolder(const String& folder, const std::vector<String>& files)
    // Listing counts as reading: a handle that reads nothing would not keep others from opening
    // the folder to rename it, whatever it shares.
    : FHandle(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | READ_CONTROL | WRITE_DAC,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)) {
  if (FHandle == INVALID_HANDLE_VALUE) RaiseFOpenError(folder, GetLastError());
  try {
    if (HasAccessLists(FHandle)) {
      const TSecurityDescriptor sealed = NewSealedFolderSecurity();
      if (!SetFolderSecurityCall(FHandle, DACL_SECURITY_INFORMATION, sealed.get())) RaiseLastOSError(GetLastError());
      FSealed = true;
    }
    CheckHoldsOnly(folder, files);
  } catch (...) {
    Release();
    throw;
  }
}

TSealedFolder::~TSealedFolder() { Release(); }

void TSealedFolder::Release() noexcept {
  if (FSealed) {
    try {
      SetFolderSecurityCall(FHandle, DACL_SECURITY_INFORMATION, NewExtractionFolderSecurity().get());
    } catch (...) {
      // Still removable: the files grant the user full access, and the temporary folder lets
      // the user remove what is in it.
    }
    FSealed = false;
  }
  CloseHandle(FHandle);
}

}  // namespace sfx
