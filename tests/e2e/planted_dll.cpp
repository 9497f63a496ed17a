// A DLL planted beside a package, as someone who can write to a download folder could. When
// loaded it appends a line to "planted.log" beside the executable that loaded it:
//   <its name> <when>
// where <when> is "start-up" before the stub registered its window class (a load by the
// system's own DLLs while the process starts) and "run-time" after it (a load by our code).
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t exe[MAX_PATH], dll[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  GetModuleFileNameW(self, dll, MAX_PATH);
  wchar_t* cut = wcsrchr(exe, L'\\');
  if (!cut) return TRUE;
  lstrcpyW(cut + 1, L"planted.log");
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  const bool runTime = GetClassInfoExW(GetModuleHandleW(nullptr), L"TPlatformForm", &info) != FALSE;
  char line[2 * MAX_PATH];
  const int n = wsprintfA(line, "%ls %s\r\n", wcsrchr(dll, L'\\') + 1, runTime ? "run-time" : "start-up");
  const HANDLE log = CreateFileW(exe, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (log != INVALID_HANDLE_VALUE) {
    DWORD written;
    WriteFile(log, line, static_cast<DWORD>(n), &written, nullptr);
    CloseHandle(log);
  }
  return TRUE;
}

// Wine's user32 imports these from version.dll: a planted copy must offer them, or no GUI
// process could start at all and the test would show nothing.
extern "C" DWORD WINAPI PlantedNothing(LPCVOID, LPCVOID, LPCVOID, LPCVOID) {
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return 0;
}
