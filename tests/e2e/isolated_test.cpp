// End-to-end tests that need a set-up of their own, made by the command CTest runs them with;
// each one skips where its set-up is missing.
#include "E2eHarness.h"

#include <gtest/gtest.h>

using namespace e2e;

// A write that fails for lack of space ends the run with "Stream write error" and removes the
// folder. disk_full.sh mounts a small file system and names it in SFX_E2E_FULL_DISK.
TEST(EndToEnd, AFullDiskIsAWriteError) {
  wchar_t temp[MAX_PATH] = L"";
  if (!GetEnvironmentVariableW(L"SFX_E2E_FULL_DISK", temp, MAX_PATH)) GTEST_SKIP() << "SFX_E2E_FULL_DISK not set";
  Workspace w(L"disk-full");
  ASSERT_EQ(w.Pack({L"--setup", L"a.dat", w.WriteInputOfSize(L"a.dat", 1 << 20), w.WriteInputOfSize(L"b.dat", 8 << 20)}), 0);
  RunOptions options;
  options.temp = temp;
  const RunResult r = w.Run(options);
  ASSERT_EQ(r.errorBoxes.size(), 1u);
  EXPECT_EQ(r.errorBoxes[0], L"EWriteError Stream write error\r\n");
  EXPECT_EQ(r.exitCode, 1u);
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW((std::wstring(temp) + L"\\*").c_str(), &data);
  int entries = 0;
  if (find != INVALID_HANDLE_VALUE) {
    do entries += data.cFileName[0] != L'.';
    while (FindNextFileW(find, &data));
    FindClose(find);
  }
  EXPECT_EQ(entries, 0) << "the folder is removed";
}

// Wine prefers its built-in DLLs, which hides planting; under these overrides it loads a DLL
// planted beside the executable first, as Windows does for names that are not system-known.
// The overrides take effect only from the environment Wine starts with, so CTest sets them.
TEST(EndToEnd, PlantedDllsBesideThePackageAreNeverLoadedByUs) {
  wchar_t overrides[512] = L"";
  GetEnvironmentVariableW(L"WINEDLLOVERRIDES", overrides, 512);
  if (!wcsstr(overrides, L"gdiplus=n,b")) GTEST_SKIP() << "run without the planting overrides";
  Workspace w(L"planted");
  ASSERT_EQ(w.Pack({L"--setup", L"missing.exe", w.WriteInput(L"a.txt", "x")}), 0);
  for (const wchar_t* dll : {L"gdiplus.dll", L"version.dll"})
    CopyFileW((TestToolsDir() + L"\\planted.dll").c_str(), (w.Dir() + L"\\" + dll).c_str(), FALSE);
  const RunResult r = w.Run();
  EXPECT_EQ(r.exitCode, 1u) << "the missing setup program is reported";
  const std::vector<std::uint8_t> bytes = ReadFileBytes(w.Dir() + L"\\planted.log");
  const std::string log(bytes.begin(), bytes.end());
  EXPECT_NE(log.find("version.dll start-up"), std::string::npos) << "the planting works here: " << log;
  EXPECT_EQ(log.find("run-time"), std::string::npos) << log;
  EXPECT_EQ(log.find("gdiplus"), std::string::npos) << log;
}

namespace {

// A program of the i686 build (tests/i686), named by its win32. test in an environment variable;
// empty where the variable is not set.
std::wstring I686Program(const wchar_t* variable) {
  wchar_t program[MAX_PATH * 4] = L"";
  return GetEnvironmentVariableW(variable, program, MAX_PATH * 4) ? program : L"";
}

// Started, and later waited for: one minute at most, then it is ended.
class StartedProgram {
 public:
  explicit StartedProgram(const std::wstring& program) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    std::wstring command = L"\"" + program + L"\"";
    started_ = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_);
  }
  ~StartedProgram() {
    if (!started_) return;
    CloseHandle(pi_.hThread);
    CloseHandle(pi_.hProcess);
  }
  bool Started() const { return started_ != FALSE; }
  DWORD Id() const { return pi_.dwProcessId; }
  // Whether it ended by itself, and its exit code.
  std::pair<bool, DWORD> Wait() {
    const bool ended = WaitForSingleObject(pi_.hProcess, 60000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(pi_.hProcess, 0xDEAD);
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return {ended, code};
  }

 private:
  PROCESS_INFORMATION pi_{};
  BOOL started_ = FALSE;
};

}  // namespace

// An error raised inside a window procedure of the i686 build reaches the application's handler
// instead of ending the process in the system's frames. The win32. test names the program
// (tests/i686) in SFX_I686_WINDOW_PROCEDURE_ERRORS.
TEST(Win32, ErrorsInWindowProceduresReachTheApplicationsHandler) {
  const std::wstring program = I686Program(L"SFX_I686_WINDOW_PROCEDURE_ERRORS");
  if (program.empty()) GTEST_SKIP() << "SFX_I686_WINDOW_PROCEDURE_ERRORS not set";
  StartedProgram started(program);
  ASSERT_TRUE(started.Started());
  std::vector<std::wstring> texts;
  for (int i = 0; i < 2; ++i) {
    const HWND box = probe::WaitForMessageBox(started.Id(), 60000);
    if (!box) break;
    texts.push_back(probe::MessageBoxText(box));
    EXPECT_EQ(probe::Text(box), L"Window procedure errors") << "the application's handler titles its box";
    probe::PressOk(box);
    for (int wait = 0; IsWindow(box) && wait < 200; ++wait) Sleep(50);
  }
  const auto [ended, code] = started.Wait();
  const std::vector<std::wstring> expected = {L"Raised in the form's window procedure.",
                                              L"Raised in a utility window's procedure."};
  EXPECT_EQ(texts, expected);
  EXPECT_TRUE(ended);
  EXPECT_EQ(code, 0u) << "the process goes on after each error";
}

// The i686 build's pruned link keeps what the exception run time calls when an exception leaves
// a noexcept function: the program ends in its terminate handler (42), not in a crash. The win32.
// test names the program (tests/i686) in SFX_I686_TERMINATE_PROBE.
TEST(Win32, AThrowOutOfANoexceptFunctionEndsInTheTerminateHandler) {
  const std::wstring program = I686Program(L"SFX_I686_TERMINATE_PROBE");
  if (program.empty()) GTEST_SKIP() << "SFX_I686_TERMINATE_PROBE not set";
  StartedProgram started(program);
  ASSERT_TRUE(started.Started());
  const auto [ended, code] = started.Wait();
  EXPECT_TRUE(ended);
  EXPECT_EQ(code, 42u) << "the terminate handler's exit code";
}
