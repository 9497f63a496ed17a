/*
 * Sets up and runs a self-extracting package end to end. A Workspace owns a fresh folder under the
 * build tree, with an input folder and a private TEMP. Tests write inputs there and build the
 * package either with sfxpack or by appending a raw payload to the stub. Run starts the package in
 * a job with that TEMP, polls it every 20 ms to read its window, interrupts it as the options ask
 * and dismisses error boxes. It returns what it saw together with the exit code, and TempFolders
 * and ReadReport then inspect what the run left behind.
 */
#include "E2eHarness.h"

#include "sfx/PayloadFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace e2e {

namespace {

// Widens byte by byte, so only ASCII text comes through unchanged; it is used for the compiled-in
// build path.
std::wstring Widen(const char* text) {
  std::wstring out;
  for (; *text; ++text) out += static_cast<wchar_t>(*text);
  return out;
}

std::wstring ExeDir() {
  wchar_t path[MAX_PATH * 4];
  GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring dir = path;
  // The directory of the running test executable: its module path cut at the last backslash.
  return dir.substr(0, dir.find_last_of(L'\\'));
}

// Deletes depth first and ignores single failures; RemoveDirectoryW simply fails if anything is
// left inside.
void DeleteTree(const std::wstring& dir) {
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = dir + L"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        DeleteTree(path);
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  RemoveDirectoryW(dir.c_str());
}

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::wstring& path) {
  std::vector<std::uint8_t> bytes;
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // A file that cannot be opened gives an empty result, and the final resize keeps only the bytes
  // ReadFile reported, so a short read shrinks it.
  if (h == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size;
  GetFileSizeEx(h, &size);
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  DWORD got = 0;
  if (!bytes.empty()) ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(h);
  bytes.resize(got);
  return bytes;
}

namespace {

void WriteBytes(const std::wstring& path, const void* data, std::size_t size) {
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD put = 0;
  if (size) WriteFile(h, data, static_cast<DWORD>(size), &put, nullptr);
  CloseHandle(h);
}

// An environment block: ours, with TEMP and TMP replaced and `extra` added.
std::wstring Environment(const std::wstring& temp, const std::vector<std::wstring>& extra) {
  // Entries are matched by their name up to and including '=', ignoring case. An inherited entry
  // is dropped when it is TEMP or TMP, or when an extra entry starts with the same name: with
  // extra {L"FOO=1"}, an inherited foo=2 is dropped and FOO=1 is appended.
  std::wstring block;
  const wchar_t* env = GetEnvironmentStringsW();
  auto overridden = [&](const std::wstring& entry) {
    const std::wstring name = entry.substr(0, entry.find(L'=') + 1);
    if (_wcsicmp(name.c_str(), L"TEMP=") == 0 || _wcsicmp(name.c_str(), L"TMP=") == 0) return true;
    for (const std::wstring& e : extra)
      if (_wcsnicmp(e.c_str(), name.c_str(), name.size()) == 0) return true;
    return false;
  };
  // The inherited block is a run of NUL-terminated strings ended by an empty one.
  for (const wchar_t* p = env; *p; p += wcslen(p) + 1)
    if (!overridden(p)) block += std::wstring(p) + L'\0';
  FreeEnvironmentStringsW(const_cast<wchar_t*>(env));
  block += L"TEMP=" + temp + L'\0' + L"TMP=" + temp + L'\0';
  for (const std::wstring& e : extra) block += e + L'\0';
  // The added NUL ends the block, leaving two NULs after the last entry.
  return block + L'\0';
}

DWORD RunAndWait(const std::wstring& commandLine) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command-line buffer, so a mutable copy is passed; a failed
  // start returns 0xFFFFFFFF.
  std::wstring command = commandLine;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 0xFFFFFFFF;
  // No limit of its own: packing 600 MiB on a slow disk takes what it takes, and the test's
  // timeout ends a run that hangs.
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0xFFFFFFFF;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

std::wstring Quote(const std::wstring& s) { return L"\"" + s + L"\""; }

}  // namespace

std::wstring BuildDir() { return Widen(SFX_E2E_BUILD_DIR); }
std::wstring TestToolsDir() { return ExeDir(); }

std::wstring StubPath() {
  wchar_t path[MAX_PATH * 4];
  const DWORD n = GetEnvironmentVariableW(L"SFX_E2E_STUB", path, MAX_PATH * 4);
  // The variable is used only when it fits: 0 means unset, and n at or above the buffer size means
  // it was too long; both fall back to sfx.exe in the build folder.
  return n > 0 && n < MAX_PATH * 4 ? std::wstring(path, n) : BuildDir() + L"\\sfx.exe";
}

namespace {

// Runs of another stub work in folders of their own: CTest may run both at once.
std::wstring WorkRoot() {
  // With a null buffer, the call returns non-zero exactly when the variable is set.
  return BuildDir() + (GetEnvironmentVariableW(L"SFX_E2E_STUB", nullptr, 0) > 0 ? L"\\e2e-stub" : L"\\e2e");
}

}  // namespace

Workspace::Workspace(const std::wstring& name) : dir_(WorkRoot() + L"\\" + name) {
  // CreateDirectoryW makes no missing parents, so WorkRoot comes first; anything left by an
  // earlier run of the same name is then deleted, so each test starts empty.
  CreateDirectoryW(WorkRoot().c_str(), nullptr);
  DeleteTree(dir_);
  CreateDirectoryW(dir_.c_str(), nullptr);
  CreateDirectoryW((dir_ + L"\\in").c_str(), nullptr);
  CreateDirectoryW(Temp().c_str(), nullptr);
}

Workspace::~Workspace() {
  // A failed test keeps its folder for inspection.
  if (!::testing::Test::HasFailure()) DeleteTree(dir_);
}

std::wstring Workspace::WriteInput(const std::wstring& name, const std::string& content) const {
  const std::wstring path = In(name);
  WriteBytes(path, content.data(), content.size());
  return path;
}

std::wstring Workspace::WriteInputOfSize(const std::wstring& name, std::uint64_t size) const {
  const std::wstring path = In(name);
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  std::vector<std::uint8_t> chunk(1 << 20);
  // The 1 MiB chunk is a fixed byte pattern written repeatedly until size is reached: 2.5 MiB goes
  // out as 1 MiB, 1 MiB and 0.5 MiB, and a size of 0 gives an empty file.
  for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<std::uint8_t>(i * 7 + 3);
  for (std::uint64_t left = size; left > 0;) {
    const DWORD n = static_cast<DWORD>(std::min<std::uint64_t>(left, chunk.size()));
    DWORD put = 0;
    WriteFile(h, chunk.data(), n, &put, nullptr);
    left -= n;
  }
  CloseHandle(h);
  return path;
}

std::vector<std::wstring> Workspace::AddTestSetup(const std::wstring& name, int exitCode, const std::wstring& hold,
                                                  int lingerMs) const {
  const std::wstring setup = In(name);
  CopyFileW((TestToolsDir() + L"\\testsetup.exe").c_str(), setup.c_str(), FALSE);
  // The ini holds the report path and the exit code; hold and linger are written only when given.
  std::wstring ini = L"[setup]\r\nreport=" + Report() + L"\r\nexit=" + std::to_wstring(exitCode) + L"\r\n";
  if (!hold.empty()) ini += L"hold=" + hold + L"\r\n";
  if (lingerMs > 0) ini += L"linger=" + std::to_wstring(lingerMs) + L"\r\n";
  // Narrowed character by character, so only ASCII paths and values survive.
  std::string ansi(ini.begin(), ini.end());
  // Returns the setup copy and its ini, both in the input folder.
  return {setup, WriteInput(L"testsetup.ini", ansi)};
}

int Workspace::Pack(const std::vector<std::wstring>& arguments) const {
  std::wstring command = Quote(BuildDir() + L"\\sfxpack.exe") + L" create -o " + Quote(Package()) + L" --stub " +
                         Quote(StubPath());
  // Each argument is quoted, so inputs with spaces arrive as one argument.
  for (const std::wstring& a : arguments) command += L" " + Quote(a);
  return static_cast<int>(RunAndWait(command));
}

void Workspace::WriteRawPackage(const std::vector<std::uint8_t>& payload) const {
  std::vector<std::uint8_t> bytes = ReadFileBytes(StubPath());
  // InspectStub gets the stub's first kHeadSize bytes and its full length to find dataStart;
  // everything from there on is cut and the given payload is put in its place.
  const payload::StubImage stub = payload::InspectStub(std::span(bytes).first(payload::kHeadSize), bytes.size());
  bytes.resize(static_cast<std::size_t>(stub.dataStart));
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  WriteBytes(Package(), bytes.data(), bytes.size());
}

RunResult Workspace::Run(const RunOptions& options) const {
  RunResult result;
  // An empty options.temp means the workspace's own Temp folder.
  std::wstring environment = Environment(options.temp.empty() ? Temp() : options.temp, options.extraEnvironment);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::wstring command = Quote(Package());
  // Watches only for folders created, renamed or deleted directly in the temp folder; tempChanged
  // later tells whether any such change happened during the run.
  const HANDLE tempWatch = FindFirstChangeNotificationW((options.temp.empty() ? Temp() : options.temp).c_str(), FALSE,
                                                        FILE_NOTIFY_CHANGE_DIR_NAME);
  // A run that hangs is ended with all it started (the setup program, its helpers), so that
  // nothing of it runs on into the next test. The package starts suspended, to be in the job
  // before it can start anything.
  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!CreateProcessW(Package().c_str(), command.data(), nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED, environment.data(), dir_.c_str(), &si, &pi)) {
    if (tempWatch != INVALID_HANDLE_VALUE) FindCloseChangeNotification(tempWatch);
    if (job) CloseHandle(job);
    result.exitCode = 0xFFFFFFFF;
    return result;
  }
  // The child processes the package starts belong to this job as well, which is what
  // TerminateJobObject ends.
  if (job) AssignProcessToJobObject(job, pi.hProcess);
  ResumeThread(pi.hThread);
  const ULONGLONG deadline = GetTickCount64() + options.timeoutMs;
  bool interrupted = false;
  bool readShown = false;
  // The loop ends when the package exits or when a poll finds the deadline passed, so a run lasts
  // at most about one 20 ms wait past timeoutMs.
  while (WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT && GetTickCount64() < deadline) {
    // Hidden windows count too: a small payload is extracted before a poll sees it shown.
    const HWND form = probe::WaitForWindow(pi.dwProcessId, L"TPlatformForm", 0, false);
    if (form && !readShown) {
      // A shown window is complete. A hidden one may still be being made (its caption is set by
      // its OnCreate, its controls' windows come after its own) or taken down (its controls'
      // windows go first): it is read again until it is seen shown, and a reading with fewer
      // controls than the last one is not taken. Nor is one of windows that went while they were
      // read: their texts came back empty.
      const bool shown = IsWindowVisible(form) != FALSE;
      const std::vector<probe::WindowInfo> children = probe::Children(form);
      std::wstring caption = probe::Text(form);
      const bool whole = IsWindow(form) && std::all_of(children.begin(), children.end(), [](const probe::WindowInfo& c) {
                           return IsWindow(c.handle) != FALSE;
                         });
      // For example, a hidden reading of 3 controls replaces an earlier one of 2, but a hidden one
      // of 1 after that is ignored; a shown reading is always taken and ends further readings.
      if (whole && (shown || children.size() >= result.texts.size())) {
        readShown = shown;
        result.caption = std::move(caption);
        result.texts.clear();
        for (const probe::WindowInfo& child : children) result.texts.push_back(child.text);
      }
      result.windowSeen = true;
    }
    // The report first: a window still visible after it was written was shown while the setup ran.
    if (form && FileExists(Report()) && IsWindowVisible(form)) result.shownWhileSetupRan = true;
    // The interruption waits for the shown window: its first showing starts the worker.
    if (form && !interrupted && options.interrupt == RunOptions::Interrupt::kAccessibleCancel &&
        IsWindowVisible(form)) {
      probe::AccessibleReading reading(form);
      const std::vector<probe::AccessibleNode>& nodes = reading.Nodes();
      const bool namesAFile = std::any_of(nodes.begin(), nodes.end(), [](const probe::AccessibleNode& n) {
        // The name must start with "Extracting " (11 characters) and go on past it, that is, name
        // a file.
        return n.name.rfind(L"Extracting ", 0) == 0 && n.name.size() > 11;
      });
      const auto cancel = std::find_if(nodes.begin(), nodes.end(), [](const probe::AccessibleNode& n) {
        return n.role == ROLE_SYSTEM_PUSHBUTTON && n.name == L"Cancel";
      });
      if (namesAFile && cancel != nodes.end()) {
        interrupted = true;
        result.accessible = nodes;
        long state = 0;
        // The state is read through the same object right after the press, so
        // STATE_SYSTEM_UNAVAILABLE there shows the button disabled itself.
        if (reading.DoDefaultAction(static_cast<std::size_t>(cancel - nodes.begin()), &state))
          result.cancelDisabledAfterPress = (state & STATE_SYSTEM_UNAVAILABLE) != 0;
      }
    }
    // The remaining interruptions act once, on the first poll that sees the window shown.
    if (form && !interrupted && options.interrupt != RunOptions::Interrupt::kNone &&
        options.interrupt != RunOptions::Interrupt::kAccessibleCancel && IsWindowVisible(form)) {
      interrupted = true;
      if (options.interrupt == RunOptions::Interrupt::kEndSession) {
        // As the system does: the question to every window first, then the end. Once the end is
        // answered, the system may end the process at any moment.
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(form, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &answer);
        SendMessageTimeoutW(form, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &answer);
        // Counted as soon as WM_ENDSESSION returns, before the process may be ended.
        result.foldersAfterEndSession = static_cast<int>(TempFolders().size());
      } else if (options.interrupt == RunOptions::Interrupt::kCancelButton) {
        // Every child whose text is Cancel gets a click, and cancelDisabledAfterPress reflects the
        // last of them.
        for (const probe::WindowInfo& child : probe::Children(form)) {
          if (child.text != L"Cancel") continue;
          SendMessageW(child.handle, BM_CLICK, 0, 0);
          result.cancelDisabledAfterPress = !IsWindowEnabled(child.handle);
        }
      } else {
        PostMessageW(form, WM_CLOSE, 0, 0);
      }
    }
    if (options.dismissErrors) {
      // At most one box is handled per poll, and its text and caption are recorded before it is
      // dismissed.
      if (const HWND box = probe::WaitForMessageBox(pi.dwProcessId, 0)) {
        result.errorBoxes.push_back(probe::MessageBoxText(box));
        result.errorCaptions.push_back(probe::Text(box));
        probe::PressOk(box);
        Sleep(100);
      }
    }
  }
  // A process still running here has passed the deadline: the job is ended with everything in it,
  // then the package itself, so its exit code reads 0xDEAD unless it ended first.
  if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
    if (job) TerminateJobObject(job, 0xDEAD);
    TerminateProcess(pi.hProcess, 0xDEAD);
    WaitForSingleObject(pi.hProcess, 5000);
  }
  if (job) CloseHandle(job);
  GetExitCodeProcess(pi.hProcess, &result.exitCode);
  if (tempWatch != INVALID_HANDLE_VALUE) {
    // Only polled, not waited on: a signalled handle means at least one folder change in temp
    // since the watch began.
    result.tempChanged = WaitForSingleObject(tempWatch, 0) == WAIT_OBJECT_0;
    FindCloseChangeNotification(tempWatch);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return result;
}

std::vector<std::wstring> Workspace::TempFolders() const {
  std::vector<std::wstring> folders;
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((Temp() + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return folders;
  do {
    const std::wstring name = data.cFileName;
    // Only folder names directly in Temp count; files and deeper levels are left out.
    if (name != L"." && name != L".." && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) folders.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return folders;
}

std::multimap<std::wstring, std::wstring> Workspace::ReadReport() const {
  std::multimap<std::wstring, std::wstring> report;
  std::wistringstream lines(ReadFileText(Report()));
  std::wstring line;
  // Lines without '=' are skipped and a trailing CR from CRLF text is dropped. The key is the text
  // before the first '=', and the multimap keeps repeated keys in file order.
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    const std::size_t eq = line.find(L'=');
    if (eq != std::wstring::npos) report.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return report;
}

bool IsGuidFolderName(const std::wstring& name) {
  // Accepts only the 38-character braced form with dashes at 9, 14, 19 and 24 and uppercase hex
  // digits everywhere else, such as {01234567-89AB-CDEF-0123-456789ABCDEF}.
  if (name.size() != 38 || name.front() != L'{' || name.back() != L'}') return false;
  for (std::size_t i = 1; i < 37; ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? name[i] != L'-' : !iswxdigit(name[i]) || iswlower(name[i])) return false;
  }
  return true;
}

std::wstring ReadFileText(const std::wstring& path) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  std::wstring text;
  // Read as UTF-16 little-endian: an odd final byte is dropped, and a byte-order mark, if present,
  // stays as the first character.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) text += static_cast<wchar_t>(bytes[i] | bytes[i + 1] << 8);
  return text;
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace e2e
