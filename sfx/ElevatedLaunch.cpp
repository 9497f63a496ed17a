#include "sfx/ElevatedLaunch.h"

#include "platform/ComApartment.h"
#include "platform/IOUtils.h"
#include "platform/SystemLibrary.h"

namespace sfx {

namespace {

// The shell is a large DLL with many dependencies: it is loaded when a setup program is started
// (once a run), not with the process, so that the window comes up without waiting for it.
BOOL WINAPI ShellExecuteExFromSystem(SHELLEXECUTEINFOW* info) {
  const auto shellExecuteEx =
      platform::GetSystemProc<ShellExecuteExFunction>(platform::LoadSystemLibrary(L"shell32.dll"), "ShellExecuteExW");
  if (shellExecuteEx == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return FALSE;
  }
  return shellExecuteEx(info);
}

}  // namespace

ShellExecuteExFunction ShellExecuteExCall = &ShellExecuteExFromSystem;

LaunchOutcome RunElevated(const platform::String& path, const platform::String& folder) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // NO_UI: otherwise the shell shows its own box for a missing file before ours, and under
  // some shells the error code is lost by the time the call returns.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"runas";
  info.lpFile = path.c_str();
  info.lpDirectory = folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  LaunchOutcome outcome;
  // The shell may hand the call to extensions that are COM objects, and asks its callers for an
  // apartment-threaded COM on the calling thread.
  const platform::TComApartment com;
  if (!ShellExecuteExCall(&info)) {
    const DWORD error = GetLastError();
    if (error == kElevationDeclined) {
      outcome.declined = true;
      return outcome;
    }
    platform::RaiseLastOSError(error);
  }
  if (info.hProcess) {
    WaitForSingleObject(info.hProcess, INFINITE);
    GetExitCodeProcess(info.hProcess, &outcome.exitCode);
    CloseHandle(info.hProcess);
  }
  return outcome;
}

}  // namespace sfx
