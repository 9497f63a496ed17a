/*
 * Loads DLLs only by their full System32 path and looks functions up through one gate,
 * GetSystemProc. A test filter set by SetSystemProcFilter can make any function look absent there.
 */
#include "SystemLibrary.h"

#include <string>

namespace platform {

namespace {

TSystemProcFilter gFilter = nullptr;

std::wstring SystemDirectory() {
  wchar_t buffer[MAX_PATH];
  const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
  // Zero is a failure, and a length of MAX_PATH or more means the path did not fit; either gives
  // an empty path, so LoadSystemLibrary returns null.
  if (length == 0 || length >= MAX_PATH) return {};
  return std::wstring(buffer, length);
}

}  // namespace

bool RestrictDllSearchToSystem32() {
  using SetDefaultDllDirectoriesProc = BOOL(WINAPI*)(DWORD);
  const auto setDefault =
      GetSystemProc<SetDefaultDllDirectoriesProc>(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
  // Looked up through GetSystemProc, so the test filter can hide SetDefaultDllDirectories as well
  // and force the fallback.
  if (setDefault != nullptr && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return true;
  // An empty string takes the current folder out of the DLL search order.
  SetDllDirectoryW(L"");
  return false;
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
  const std::wstring directory = SystemDirectory();
  if (directory.empty()) return nullptr;
  const std::wstring path = directory + L"\\" + name;
  // The DLL's own dependencies are looked for in its folder, System32, first.
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

FARPROC GetSystemProc(HMODULE module, const char* name) {
  // A null module, as from a failed LoadSystemLibrary, gives null without reaching GetProcAddress.
  if (module == nullptr || (gFilter != nullptr && gFilter(name))) return nullptr;
  return GetProcAddress(module, name);
}

void SetSystemProcFilter(TSystemProcFilter filter) { gFilter = filter; }

}  // namespace platform
