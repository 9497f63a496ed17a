// A stand-in setup program for end-to-end tests. It takes no arguments (the stub passes none);
// what it should do comes from "testsetup.ini" beside it, which the test puts in the package:
//   report=<path>        where to write what it saw
//   exit=<code>          the exit code to end with
//   hold=<file>:<ms>     leave <file> (beside it) locked by a helper process for <ms> ms; the
//                        helper runs from a copy beside the report, so only <file> stays busy
//   linger=<ms>          wait <ms> ms before ending, with the report written: the stub's
//                        window (hidden, not yet destroyed) stays that long for a poll to see
// The report lists: its own path, its current folder, its command line, then every file beside
// it with "writable" or "read-only" (whether it could open the file for writing).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring Folder(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

std::wstring IniValue(const std::wstring& ini, const wchar_t* key) {
  wchar_t value[1024];
  GetPrivateProfileStringW(L"setup", key, L"", value, 1024, ini.c_str());
  return value;
}

constexpr wchar_t kHoldingEvent[] = L"testsetup-holding";
constexpr wchar_t kReleaseEvent[] = L"testsetup-release";

// Holds the file open without delete sharing, so it cannot be removed while we sleep. Read
// access with read sharing fits beside the handles the stub itself keeps until we have ended.
int Hold(const wchar_t* file, const wchar_t* ms) {
  const HANDLE h = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (const HANDLE holding = OpenEventW(EVENT_MODIFY_STATE, FALSE, kHoldingEvent)) {
    SetEvent(holding);
    CloseHandle(holding);
  }
  // Until the test has looked (it sets the event), or <ms> at most.
  const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, kReleaseEvent);
  WaitForSingleObject(release, static_cast<DWORD>(_wtoi(ms)));
  CloseHandle(release);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return 0;
}

void StartHolder(const std::wstring& self, const std::wstring& reportPath, const std::wstring& file,
                 const std::wstring& ms) {
  const std::wstring holder = Folder(reportPath) + L"\\testsetup-holder.exe";
  CopyFileW(self.c_str(), holder.c_str(), FALSE);
  std::wstring command = L"\"" + holder + L"\" --hold \"" + file + L"\" " + ms;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const HANDLE holding = CreateEventW(nullptr, TRUE, FALSE, kHoldingEvent);
  if (CreateProcessW(holder.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    // The lock must be in place before we end.
    WaitForSingleObject(holding, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(holding);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && std::wstring(argv[1]) == L"--hold") return Hold(argv[2], argv[3]);

  wchar_t selfBuffer[MAX_PATH * 4];
  GetModuleFileNameW(nullptr, selfBuffer, MAX_PATH * 4);
  const std::wstring self = selfBuffer;
  const std::wstring folder = Folder(self);
  const std::wstring ini = folder + L"\\testsetup.ini";
  wchar_t current[MAX_PATH * 4];
  GetCurrentDirectoryW(MAX_PATH * 4, current);

  std::wstring report = L"self=" + self + L"\r\ncwd=" + current + L"\r\ncmdline=" + GetCommandLineW() + L"\r\n";
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const std::wstring path = folder + L"\\" + data.cFileName;
      const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
      const bool writable = h != INVALID_HANDLE_VALUE;
      if (writable) CloseHandle(h);
      report += std::wstring(L"file=") + data.cFileName + L"|" + std::to_wstring(data.nFileSizeLow) + L"|" +
                (writable ? L"writable" : L"read-only") + L"\r\n";
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }

  const std::wstring reportPath = IniValue(ini, L"report");
  const std::wstring hold = IniValue(ini, L"hold");
  if (!hold.empty()) {
    const std::size_t colon = hold.find(L':');
    StartHolder(self, reportPath, folder + L"\\" + hold.substr(0, colon), hold.substr(colon + 1));
  }

  if (!reportPath.empty()) {
    const HANDLE out = CreateFileW(reportPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
      DWORD written;
      WriteFile(out, report.data(), static_cast<DWORD>(report.size() * sizeof(wchar_t)), &written, nullptr);
      CloseHandle(out);
    }
  }
  Sleep(static_cast<DWORD>(_wtoi(IniValue(ini, L"linger").c_str())));
  return _wtoi(IniValue(ini, L"exit").c_str());
}
