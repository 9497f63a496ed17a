/*
 * Reads the running system's version once and answers version checks against that one reading.
 */
#include "OSVersion.h"

#include <windows.h>

namespace platform {

namespace {

TOSVersion ReadVersion() {
  // GetVersionExW answers with the version the manifest claims support for; ntdll does not.
  using RtlGetVersionProc = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  auto rtlGetVersion = reinterpret_cast<RtlGetVersionProc>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  // A missing export or a failing call leaves the fixed version in this return.
  if (rtlGetVersion == nullptr || rtlGetVersion(&info) != 0) return {6, 1, 7601};
  return {info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
}

}  // namespace

const TOSVersion& Win32Version() {
  // A function-local static is initialised once and thread-safely, so every caller shares one
  // reading.
  static const TOSVersion version = ReadVersion();
  return version;
}

bool CheckWin32Version(unsigned major, unsigned minor) {
  const TOSVersion& v = Win32Version();
  // On 10.0, CheckWin32Version(6, 2) is true by the major number alone; on 6.1 it is false because
  // 1 < 2.
  return v.Major > major || (v.Major == major && v.Minor >= minor);
}

}  // namespace platform
