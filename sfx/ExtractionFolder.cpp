#include "sfx/ExtractionFolder.h"

#include "platform/IOUtils.h"

#include <sddl.h>
#include <winternl.h>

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

// P: protected, inherits nothing. SYSTEM and the administrators: full access, inherited (OICI).
// The owner: reading the descriptor only (the OWNER RIGHTS SID S-1-3-4 replaces the owner's
// implicit rights). The user, on the folder itself: everything but changing its DACL or owner
// (0x1301ff: FA without WRITE_DAC and WRITE_OWNER); sealed, reading and listing it (FR, FX). On
// what is created inside (OICIIO: inherited only): full access; sealed, what the elevated setup
// program creates can be read and, once it has ended, removed by the stub, but not changed
// (0x1301a9: FR, FX, DELETE and FILE_WRITE_ATTRIBUTES, to clear a read-only attribute).
TSecurityDescriptor NewFolderSecurity(const String& user, bool sealed) {
  return NewSecurity(L"D:P(A;;" + String(sealed ? L"FRFX" : L"0x1301ff") + L";;;" + user + L")(A;OICIIO;" +
                     (sealed ? L"0x1301a9" : L"FA") + L";;;" + user +
                     L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;RC;;;S-1-3-4)");
}

// The path of an open folder as the system resolves it: no link or junction on the way, and the
// drive as every logon session sees it, so that what is checked, started and removed is this
// folder whatever TEMP named. `fallback` when the system cannot tell.
String FinalPath(HANDLE folder, const String& fallback) {
  constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  const DWORD size = GetFinalPathNameByHandleW(folder, nullptr, 0, kFlags);
  if (size == 0) return fallback;
  String path(size, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(folder, path.data(), size, kFlags);
  if (length == 0 || length >= size) return fallback;
  path.resize(length);
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\" + path.substr(7);
  if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  return path;
}

bool IsOnNetwork(const String& path) { return path.starts_with(L"\\\\"); }

// The NT name of a path: "\??\" before a drive path, "\??\UNC\" before a share.
String NtPathName(const String& path) { return L"\\??\\" + TPath::ExtendedPath(path).substr(4); }

bool HasAccessLists(HANDLE file) {
  DWORD flags = 0;
  return GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
         (flags & FILE_PERSISTENT_ACLS) != 0;
}

void CheckHoldsOnly(const String& folder, const std::vector<String>& files) {
  // As the system names them: an entry name with trailing dots makes a file without them. What
  // the listing gives is already named so. Each only once: in a folder made case-sensitive,
  // "A.DLL" beside "a.dll" is another file.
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
                           expected.erase(folder + L'\\' + name) == 1;
    if (!extracted) stranger = name;
  } while (stranger.empty() && FindNextFileW(find, &data));
  FindClose(find);
  if (!stranger.empty())
    throw EInOutError(Format(L"The folder \"%s\" holds \"%s\", which is not in the package", {folder, stranger}));
}

}  // namespace

HANDLE CreateHeldFolder(const String& path, PSECURITY_DESCRIPTOR descriptor) {
  String name = NtPathName(path);
  if (name.size() > 0x7FFE) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_HANDLE_VALUE;
  }
  const auto bytes = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  UNICODE_STRING unicodeName{bytes, bytes, name.data()};
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &unicodeName, OBJ_CASE_INSENSITIVE, nullptr, descriptor);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  // Listing counts as reading: a handle that reads nothing would not keep others from opening
  // the folder to rename it, whatever it shares. The creator is granted what it asks for, even
  // the right to change the DACL that the descriptor denies the user.
  const NTSTATUS status = NtCreateFile(&handle, FILE_LIST_DIRECTORY | READ_CONTROL | WRITE_DAC | SYNCHRONIZE,
                                       &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_CREATE,
                                       FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (status < 0) {
    SetLastError(RtlNtStatusToDosError(status));
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

HANDLE (*CreateFolderCall)(const String& path, PSECURITY_DESCRIPTOR descriptor) = &CreateHeldFolder;
SetObjectSecurityFunction SetFolderSecurityCall = &SetKernelObjectSecurity;

String GetUniqueTempFolder() { return TPath::Combine(TPath::GetTempPath(), NewGuidString()); }

TExtractionFolder::TExtractionFolder() : FUserSid(CurrentUserSid()) {
  const String temp = TPath::GetTempPath();
  if (!temp.empty()) TDirectory::CreateDirectory(temp);
  const TSecurityDescriptor descriptor = NewFolderSecurity(FUserSid, false);
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < kFolderNameTries; ++attempt) {
    FPath = GetUniqueTempFolder();
    FHandle = CreateFolderCall(FPath, descriptor.get());
    if (FHandle != INVALID_HANDLE_VALUE) {
      FPath = FinalPath(FHandle, FPath);
      return;
    }
    error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) break;
  }
  throw EInOutError(Format(L"Cannot create the folder \"%s\". %s", {FPath, SysErrorMessage(error)}));
}

TExtractionFolder::~TExtractionFolder() {
  if (FSealed) {
    try {
      SetFolderSecurityCall(FHandle, DACL_SECURITY_INFORMATION, NewFolderSecurity(FUserSid, false).get());
    } catch (...) {
      // Still removable: the files grant the user full access, and the temporary folder lets
      // the user remove what is in it.
    }
  }
  CloseHandle(FHandle);
}

void TExtractionFolder::Seal(const std::vector<String>& files) {
  // A file server grants by its own rules: the administrators' entry may let an unelevated
  // process in, and the user's may keep the elevated setup program out. Such a folder is left
  // as it was, and so is one whose file system refuses the seal; the contents are checked all
  // the same.
  FSealed = !IsOnNetwork(FPath) && HasAccessLists(FHandle) &&
            SetFolderSecurityCall(FHandle, DACL_SECURITY_INFORMATION, NewFolderSecurity(FUserSid, true).get());
  CheckHoldsOnly(FPath, files);
}

}  // namespace sfx
