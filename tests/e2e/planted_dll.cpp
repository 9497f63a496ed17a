// A DLL planted beside a package, as someone who can write to a download folder could. When
// loaded it appends a line to "planted.log" beside the executable that loaded it:
//   <its name> <when>
// where <when> is "run-time" when code of the executable is on the stack (the program, or a
// system DLL working for it, asked for the DLL) and "start-up" otherwise (the loader resolving
// static imports before the program runs). Only kernel32 is used: importing more would change
// when the loader gets to us.
#include <windows.h>

namespace {

bool CalledFromTheExecutable() {
  const auto base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
  const auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const BYTE* end = base + nt->OptionalHeader.SizeOfImage;
  void* frames[62];
  const USHORT n = RtlCaptureStackBackTrace(0, 62, frames, nullptr);
  // Under Wine the walk runs past the loader's first frames into stale stack words (the entry
  // point's address among them): a null frame ends what can be trusted.
  for (USHORT i = 0; i < n && frames[i]; ++i)
    if (frames[i] >= base && frames[i] < end) return true;
  return false;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t exe[MAX_PATH], dll[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  GetModuleFileNameW(self, dll, MAX_PATH);
  wchar_t* cut = wcsrchr(exe, L'\\');
  if (!cut) return TRUE;
  lstrcpyW(cut + 1, L"planted.log");
  const bool runTime = CalledFromTheExecutable();
  wchar_t text[2 * MAX_PATH];
  lstrcpyW(text, wcsrchr(dll, L'\\') + 1);
  lstrcatW(text, runTime ? L" run-time\r\n" : L" start-up\r\n");
  char line[4 * MAX_PATH];
  const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, line, sizeof line, nullptr, nullptr) - 1;
  const HANDLE log = CreateFileW(exe, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (log != INVALID_HANDLE_VALUE) {
    DWORD written;
    WriteFile(log, line, static_cast<DWORD>(n), &written, nullptr);
    CloseHandle(log);
  }
  return TRUE;
}

// Wine's user32 imports these from version.dll: a planted copy must offer them, or no GUI
// process could start at all and the test would show nothing. Each takes the arguments of the
// function it stands for: a 32-bit caller expects the callee to remove exactly those.
extern "C" DWORD WINAPI PlantedVersionInfoSize(LPCWSTR, LPDWORD) {
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return 0;
}

extern "C" BOOL WINAPI PlantedVersionInfo(LPCWSTR, DWORD, DWORD, LPVOID) {
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return FALSE;
}

extern "C" BOOL WINAPI PlantedQueryValue(LPCVOID, LPCWSTR, LPVOID*, PUINT) {
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return FALSE;
}
