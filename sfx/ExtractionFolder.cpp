#include "sfx/ExtractionFolder.h"

#include "platform/IOUtils.h"

#include <sddl.h>

#include <memory>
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

// Free it with LocalFree.
PSECURITY_DESCRIPTOR NewExtractionFolderSecurity() {
  // P: protected, inherits nothing; OICI: the files and folders created inside inherit it.
  const String sddl = L"D:P(A;OICI;FA;;;" + CurrentUserSid() + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
    RaiseLastOSError(GetLastError());
  return descriptor;
}

struct LocalFreer {
  void operator()(void* p) const { LocalFree(p); }
};

}  // namespace

CreateDirectoryFunction CreateDirectoryCall = &CreateDirectoryW;

String GetUniqueTempFolder() { return TPath::Combine(TPath::GetTempPath(), NewGuidString()); }

String CreateExtractionFolder() {
  const String temp = TPath::GetTempPath();
  if (!temp.empty()) TDirectory::CreateDirectory(temp);
  const std::unique_ptr<void, LocalFreer> descriptor(NewExtractionFolderSecurity());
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

}  // namespace sfx
