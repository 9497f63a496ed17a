#include "IOUtils.h"

#include <objbase.h>
#include <rpc.h>

#include <vector>

namespace platform {

void RaiseLastOSError(DWORD error) {
  throw EOSError(Format(L"System Error.  Code: %d.\r\n%s%s", {static_cast<std::int64_t>(error), SysErrorMessage(error), String()}));
}

namespace {

bool IsInvalidPathChar(wchar_t c) {
  return c < 32 || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' || c == L'*';
}

bool IsExtendedLength(const String& path) { return path.rfind(L"\\\\?\\", 0) == 0; }

void CheckPathChars(const String& path) {
  // "?" is part of an extended-length prefix, not of a name.
  const std::size_t from = IsExtendedLength(path) ? 4 : 0;
  for (std::size_t i = from; i < path.size(); ++i)
    if (IsInvalidPathChar(path[i])) throw EInOutArgumentException(L"Invalid characters in path");
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

namespace TPath {

bool IsPathRooted(const String& path) {
  if (path.empty()) return false;
  if (IsSeparator(path[0])) return true;  // also "\\server" and "\\?\"
  return path.size() >= 2 && path[1] == L':' && iswalpha(path[0]);
}

String Combine(const String& folder, const String& name) {
  CheckPathChars(folder);
  CheckPathChars(name);
  if (folder.empty()) return name;
  if (name.empty()) return folder;
  if (IsPathRooted(name)) return name;
  const wchar_t last = folder.back();
  return IsSeparator(last) || last == L':' ? folder + name : folder + L'\\' + name;
}

String GetTempPath() {
  // GetTempPathW says how long a path that does not fit would be; grow and ask again.
  String path(MAX_PATH + 1, L'\0');
  DWORD n = ::GetTempPathW(static_cast<DWORD>(path.size()), path.data());
  if (n >= path.size()) {
    path.resize(n + 1);
    n = ::GetTempPathW(static_cast<DWORD>(path.size()), path.data());
  }
  if (n == 0 || n >= path.size()) return {};
  path.resize(n);
  String longPath(path.size() + MAX_PATH, L'\0');
  DWORD m = GetLongPathNameW(path.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
  if (m >= longPath.size()) {
    longPath.resize(m + 1);
    m = GetLongPathNameW(path.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
  }
  if (m == 0 || m >= longPath.size()) return path;
  longPath.resize(m);
  return longPath;
}

String GetFullPath(const String& path) {
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  String full(n, L'\0');
  const DWORD m = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  full.resize(m);
  return full;
}

String ExtendedPath(const String& path) {
  String full = GetFullPath(path);
  while (full.size() > 3 && full.back() == L'\\') full.pop_back();  // no empty name after the prefix
  if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace TPath

namespace TDirectory {

namespace {

bool DriveExists(const String& full) {
  if (full.size() < 2 || full[1] != L':') return true;  // UNC and extended paths: the system decides
  const String root = full.substr(0, 2) + L"\\";
  return GetDriveTypeW(root.c_str()) != DRIVE_NO_ROOT_DIR;
}

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// One pass over the tree; true when everything below and the folder itself are gone.
bool DeleteTree(const String& folder) {
  bool clean = true;
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const String name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const String path = folder + L'\\' + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // A junction or directory link: remove the link, never what it points to.
        if (IsLink(data.dwFileAttributes)) {
          SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
          clean = RemoveDirectoryW(path.c_str()) && clean;
        } else {
          clean = DeleteTree(path) && clean;
        }
      } else {
        // A read-only file (a setup program may leave one) is deleted too.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        clean = DeleteFileW(path.c_str()) && clean;
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
  return RemoveDirectoryW(folder.c_str()) && clean;
}

}  // namespace

void CreateDirectory(const String& path) {
  const String full = TPath::GetFullPath(path);
  if (!DriveExists(full)) throw EDirectoryNotFoundException(L"The drive cannot be found");
  std::vector<String> missing;
  String level = full;
  while (!level.empty() && !Exists(level)) {
    missing.push_back(level);
    const std::size_t cut = level.find_last_of(L"\\/");
    if (cut == String::npos || cut < 3) break;
    level.resize(cut);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) ::CreateDirectoryW(it->c_str(), nullptr);
}

bool Exists(const String& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Delete(const String& path, unsigned retryMs) {
  // What a setup program leaves in its folder may end in a dot or a space, or lie deeper than
  // MAX_PATH, and a plain path reaches neither.
  const String folder = TPath::ExtendedPath(path);
  // A process that has just ended may hold its files for a moment longer.
  const ULONGLONG deadline = GetTickCount64() + retryMs;
  for (;;) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (IsLink(attributes)) return RemoveDirectoryW(folder.c_str()) != FALSE;
    if (DeleteTree(folder)) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(100);
  }
}

}  // namespace TDirectory

UuidCreateFunction UuidCreateCall = &UuidCreate;

String NewGuidString() {
  UUID id{};
  // RPC_S_UUID_LOCAL_ONLY still gives a random value, unique on this machine, which is all a
  // folder name needs.
  const RPC_STATUS status = UuidCreateCall(&id);
  if (status != RPC_S_OK && status != RPC_S_UUID_LOCAL_ONLY) RaiseLastOSError(static_cast<DWORD>(status));
  wchar_t text[39];
  StringFromGUID2(id, text, 39);
  return text;
}

}  // namespace platform
