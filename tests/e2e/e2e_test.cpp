// The stub run as a user runs it: real packages, a real window under Wine, real error boxes.
#include "E2eHarness.h"
#include "tests/support/synthetic_package.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace e2e;
using testing_support::MakePayload;

namespace {

struct ExtractedFile {
  std::wstring size;
  std::wstring access;
};

// "file=<name>|<size>|<access>" lines of the setup program's report.
std::map<std::wstring, ExtractedFile> Files(const std::multimap<std::wstring, std::wstring>& report) {
  std::map<std::wstring, ExtractedFile> files;
  for (auto [it, end] = report.equal_range(L"file"); it != end; ++it) {
    const std::wstring& v = it->second;
    const std::size_t a = v.find(L'|'), b = v.rfind(L'|');
    files[v.substr(0, a)] = {v.substr(a + 1, b - a - 1), v.substr(b + 1)};
  }
  return files;
}

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

std::wstring FirstError(const RunResult& r) { return r.errorBoxes.empty() ? L"" : r.errorBoxes.front(); }

TEST(EndToEnd, ExtractsRunsTheSetupProgramAndCleansUp) {
  Workspace w(L"example");
  // The extraction of 4 MiB can end between two polls of the window; the setup program waits,
  // so that the window (hidden while it runs) is seen.
  const auto setup = w.AddTestSetup(L"Setup.exe", 7, L"", 500);
  ASSERT_EQ(w.Pack({L"--setup", L"Setup.exe", L"--title", L"Demo Product Setup", setup[0],
                    w.WriteInputOfSize(L"Setup.dat", 3 << 20), w.WriteInputOfSize(L"SetupDemos.dat", 1 << 20),
                    setup[1]}),
            0);
  const RunResult r = w.Run();
  EXPECT_TRUE(r.windowSeen);
  EXPECT_EQ(r.caption, L"Demo Product Setup");
  EXPECT_FALSE(r.shownWhileSetupRan) << "the window is hidden while the setup program runs";
  // The lines are painted by the layout; the button is the window that still has a text.
  EXPECT_NE(std::find(r.texts.begin(), r.texts.end(), L"Cancel"), r.texts.end());
  EXPECT_TRUE(r.errorBoxes.empty()) << Narrow(FirstError(r));
  EXPECT_EQ(r.exitCode, 7u) << "the setup program's exit code";

  const auto report = w.ReadReport();
  ASSERT_FALSE(report.empty()) << "the setup program did not run";
  const std::wstring self = report.find(L"self")->second;
  const std::wstring prefix = w.Temp() + L"\\";
  ASSERT_EQ(self.rfind(prefix, 0), 0u) << Narrow(self);
  const std::wstring folder = self.substr(prefix.size(), self.find(L'\\', prefix.size()) - prefix.size());
  EXPECT_TRUE(IsGuidFolderName(folder)) << Narrow(folder);
  EXPECT_EQ(self, prefix + folder + L"\\Setup.exe");
  EXPECT_EQ(report.find(L"cwd")->second, prefix + folder) << "started in its own folder";
  EXPECT_EQ(report.find(L"cmdline")->second.find(L".exe\" "), std::wstring::npos) << "no arguments";

  const auto files = Files(report);
  ASSERT_EQ(files.size(), 4u) << "Setup.exe, Setup.dat, SetupDemos.dat and the test's ini; no config.txt";
  EXPECT_EQ(files.at(L"Setup.dat").size, L"3145728");
  EXPECT_EQ(files.at(L"SetupDemos.dat").size, L"1048576");
  for (const auto& [name, file] : files) EXPECT_EQ(file.access, L"read-only") << Narrow(name);
  EXPECT_TRUE(w.TempFolders().empty()) << "the folder is removed";
  EXPECT_TRUE(r.tempChanged) << "the watch sees the stub's folder";
}

TEST(EndToEnd, NothingToStart) {
  struct Case {
    const wchar_t* what;
    std::vector<std::wstring> config;
  } cases[] = {{L"no-setup", {L"--title", L"T"}}, {L"empty-setup", {L"--setup", L""}}};
  for (const Case& c : cases) {
    Workspace w(c.what);
    std::vector<std::wstring> args = c.config;
    args.push_back(w.WriteInput(L"a.txt", "hello"));
    ASSERT_EQ(w.Pack(args), 0);
    const RunResult r = w.Run();  // too quick for a poll to be sure to see the window
    EXPECT_TRUE(r.errorBoxes.empty()) << Narrow(FirstError(r));
    EXPECT_EQ(r.exitCode, 0u) << Narrow(c.what);
    EXPECT_TRUE(w.TempFolders().empty()) << Narrow(c.what);
  }
}

TEST(EndToEnd, NoEntriesCreatesNoFolder) {
  Workspace w(L"no-entries");
  w.WriteRawPackage(MakePayload({}));
  const RunResult r = w.Run();
  EXPECT_EQ(r.exitCode, 0u);
  EXPECT_TRUE(r.errorBoxes.empty()) << Narrow(FirstError(r));
  EXPECT_TRUE(w.TempFolders().empty());
  EXPECT_FALSE(r.tempChanged) << "no folder was made, not even for a moment";
}

TEST(EndToEnd, AMissingSetupProgramIsReportedWithTheRunLine) {
  Workspace w(L"missing-setup");
  ASSERT_EQ(w.Pack({L"--setup", L"Setup.exe", L"--title", L"Missing", w.WriteInput(L"data.bin", "x")}), 0);
  const RunResult r = w.Run();
  ASSERT_EQ(r.errorBoxes.size(), 1u);
  const std::wstring& text = r.errorBoxes[0];
  EXPECT_EQ(text.rfind(L"Run " + w.Temp() + L"\\{", 0), 0u) << Narrow(text);
  EXPECT_NE(text.find(L"}\\Setup.exe\r\nEOSError System Error.  Code: 2.\r\n"), std::wstring::npos) << Narrow(text);
  EXPECT_EQ(text.substr(text.size() - 2), L"\r\n") << "shown as the log holds it: no \".\" after CR LF";
  EXPECT_EQ(r.errorCaptions[0], L"Missing") << "the box belongs to the application, titled after the package";
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_TRUE(w.TempFolders().empty());
}

TEST(EndToEnd, AnAbsoluteSetupPathIsStartedAsItStands) {
  Workspace w(L"absolute-setup");
  const auto setup = w.AddTestSetup(L"elsewhere.exe", 3);
  ASSERT_EQ(w.Pack({L"--setup", setup[0], w.WriteInput(L"data.bin", "x")}), 0);
  const RunResult r = w.Run();
  EXPECT_TRUE(r.errorBoxes.empty()) << Narrow(FirstError(r));
  EXPECT_EQ(r.exitCode, 3u);
  const auto report = w.ReadReport();
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report.find(L"self")->second, setup[0]);
}

std::string Bytes(const std::wstring& path) {
  const std::vector<std::uint8_t> b = ReadFileBytes(path);
  return std::string(b.begin(), b.end());
}

TEST(EndToEnd, ZeroSizeEntriesAndRepeatedNames) {
  Workspace w(L"zero-and-repeat");
  const auto setup = w.AddTestSetup(L"Setup.exe", 0);
  // Built by hand: the stub must cope with a repeated name whatever the package builder says.
  w.WriteRawPackage(MakePayload({{u"Setup.exe", Bytes(setup[0])},
                                 {u"testsetup.ini", Bytes(setup[1])},
                                 {u"empty.bin", ""},
                                 {u"dup.txt", "first"},
                                 {u"DUP.txt", "second!"},
                                 {u"config.txt", "Setup=Setup.exe\r\n"}}));
  const RunResult r = w.Run();
  EXPECT_TRUE(r.errorBoxes.empty()) << Narrow(FirstError(r));
  EXPECT_EQ(r.exitCode, 0u);
  const auto files = Files(w.ReadReport());
  ASSERT_TRUE(files.count(L"empty.bin"));
  EXPECT_EQ(files.at(L"empty.bin").size, L"0");
  ASSERT_EQ(files.count(L"dup.txt") + files.count(L"DUP.txt"), 1u) << "one file, the later one";
  EXPECT_EQ((files.count(L"dup.txt") ? files.at(L"dup.txt") : files.at(L"DUP.txt")).size, L"7");
}

// Names beyond ASCII wherever a user or a vendor may have them: the temporary folder (a user
// named José), the entries, and the setup program's name and the title, which config.txt holds
// in the ANSI code page.
TEST(EndToEnd, NamesBeyondAscii) {
  Workspace w(L"beyond-ascii-Jos\u00e9");
  const std::wstring setupName = L"Einrichtung-\u00e4.exe", title = L"Caf\u00e9 \u2013 Setup";
  const std::wstring latin = L"Gr\u00f6\u00dfe.dat", cjk = L"\u65e5\u672c\u8a9e.txt";
  const auto setup = w.AddTestSetup(setupName, 3, L"", 500);  // waits, so that the window is seen
  ASSERT_EQ(w.Pack({L"--setup", setupName, L"--title", title, setup[0], setup[1], w.WriteInput(latin, "abc"),
                    w.WriteInput(cjk, "x")}),
            0);
  const RunResult r = w.Run();
  EXPECT_TRUE(r.errorBoxes.empty()) << Narrow(FirstError(r));
  EXPECT_EQ(r.exitCode, 3u) << "the setup program ran";
  EXPECT_TRUE(r.windowSeen);
  EXPECT_EQ(r.caption, title);
  const auto report = w.ReadReport();
  ASSERT_FALSE(report.empty()) << "the setup program did not run";
  EXPECT_EQ(report.find(L"self")->second.rfind(w.Temp() + L"\\", 0), 0u) << "extracted below the temporary folder";
  const auto files = Files(report);
  EXPECT_EQ(files.count(setupName), 1u);
  ASSERT_EQ(files.count(latin), 1u);
  EXPECT_EQ(files.at(latin).size, L"3");
  ASSERT_EQ(files.count(cjk), 1u);
  EXPECT_EQ(files.at(cjk).size, L"1");
  EXPECT_TRUE(w.TempFolders().empty()) << "the folder is removed";
}

TEST(EndToEnd, EntryNamesThatWouldLeaveTheFolderAreRefused) {
  const std::u16string names[] = {u"a|b.txt", u"..\\escaped.txt", u"sub\\..\\..\\escaped.txt", u"\\escaped.txt",
                                  u"C:\\escaped.txt", u"C:escaped.txt", u"data.txt:stream"};
  int i = 0;
  for (const std::u16string& name : names) {
    Workspace w(L"bad-name-" + std::to_wstring(i++));
    // Where each name would land: beside the folder, and at the roots of the work folder's drive
    // and of C: ("\\x" and "C:x" resolve there). Stale copies from an earlier run go first.
    const std::wstring landings[] = {w.Dir() + L"\\escaped.txt", w.Temp() + L"\\escaped.txt",
                                     w.Dir().substr(0, 2) + L"\\escaped.txt", L"C:\\escaped.txt"};
    for (const std::wstring& path : landings) DeleteFileW(path.c_str());
    w.WriteRawPackage(MakePayload({{u"first.txt", "ok"}, {name, "evil"}, {u"config.txt", "Setup=first.txt"}}));
    const RunResult r = w.Run();
    const std::string what(name.begin(), name.end());
    ASSERT_EQ(r.errorBoxes.size(), 1u) << what;
    EXPECT_EQ(r.errorBoxes[0], L"EInOutArgumentException Invalid characters in path\r\n") << what;
    EXPECT_EQ(r.exitCode, 1u) << what;
    EXPECT_TRUE(w.TempFolders().empty()) << what;
    for (const std::wstring& path : landings) EXPECT_FALSE(FileExists(path)) << what << " -> " << Narrow(path);
  }
}

TEST(EndToEnd, ADamagedPackageStopsBeforeAnyWindow) {
  Workspace w(L"truncated");
  auto payload = MakePayload({{u"a.bin", std::string(1000, 'a')}, {u"config.txt", "Setup=a.bin"}});
  payload.resize(payload.size() - 30);  // the last entry ends past the end of the file
  w.WriteRawPackage(payload);
  const RunResult r = w.Run();
  EXPECT_FALSE(r.windowSeen);
  ASSERT_EQ(r.errorBoxes.size(), 1u);
  EXPECT_EQ(r.errorBoxes[0], L"Stream read error.");
  EXPECT_EQ(r.errorCaptions[0], L"Myproduct") << "the default title: the file name up to its first \".\"";
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_TRUE(w.TempFolders().empty());
}

// The session's end (log off, shut down) stops it too, and the folder is gone before the window
// has answered: after that the system may end the process at any moment.
TEST(EndToEnd, CancelOrTheCloseBoxStopsTheCopyAndStartsNothing) {
  for (const auto interrupt : {RunOptions::Interrupt::kCancelButton, RunOptions::Interrupt::kCloseBox,
                               RunOptions::Interrupt::kEndSession}) {
    const bool button = interrupt == RunOptions::Interrupt::kCancelButton;
    const bool endSession = interrupt == RunOptions::Interrupt::kEndSession;
    Workspace w(button ? L"cancel-button" : endSession ? L"cancel-end-session" : L"cancel-close-box");
    const auto setup = w.AddTestSetup(L"Setup.exe", 0);
    ASSERT_EQ(w.Pack({L"--setup", L"Setup.exe", setup[0], setup[1], w.WriteInputOfSize(L"big1.dat", 300u << 20),
                      w.WriteInputOfSize(L"big2.dat", 300u << 20)}),
              0);
    RunOptions options;
    options.interrupt = interrupt;
    const RunResult r = w.Run(options);
    EXPECT_TRUE(r.windowSeen);
    if (button) {
      EXPECT_TRUE(r.cancelDisabledAfterPress);
    }
    EXPECT_TRUE(r.errorBoxes.empty()) << Narrow(FirstError(r));
    EXPECT_EQ(r.exitCode, 1223u) << (button ? "Cancel" : endSession ? "session end" : "close box");
    EXPECT_FALSE(FileExists(w.Report())) << "the setup program must not run";
    EXPECT_TRUE(w.TempFolders().empty());
    if (endSession) {
      EXPECT_EQ(r.foldersAfterEndSession, 0) << "the folder outlived the answer to WM_ENDSESSION";
    }
  }
}

// A screen reader in another process: it hears which file is being extracted and how far the bar
// is, and presses Cancel without the mouse.
TEST(EndToEnd, AScreenReaderFollowsTheExtractionAndCancelsIt) {
  Workspace w(L"screen-reader");
  const auto setup = w.AddTestSetup(L"Setup.exe", 0);
  // Ampersands in the names, which the file line shows and a reader hears as they stand.
  ASSERT_EQ(w.Pack({L"--setup", L"Setup.exe", setup[0], setup[1], w.WriteInputOfSize(L"R&D 1.dat", 300u << 20),
                    w.WriteInputOfSize(L"R&D 2.dat", 300u << 20)}),
            0);
  RunOptions options;
  options.interrupt = RunOptions::Interrupt::kAccessibleCancel;
  const RunResult r = w.Run(options);
  ASSERT_FALSE(r.accessible.empty()) << "the window offered nothing a reader can read";
  const std::wstring names[] = {L"Setup.exe", L"testsetup.ini", L"R&D 1.dat", L"R&D 2.dat"};
  bool fileLine = false, bar = false, cancel = false;
  for (const probe::AccessibleNode& node : r.accessible) {
    if (node.role == ROLE_SYSTEM_STATICTEXT && node.name.rfind(L"Extracting ", 0) == 0)
      fileLine = std::find(std::begin(names), std::end(names), node.name.substr(11)) != std::end(names);
    if (node.role == ROLE_SYSTEM_PROGRESSBAR) {
      EXPECT_EQ(node.name, L"Installation progress");
      // The bar's own text: digits, a space, "%".
      const std::size_t digits = node.value.find_first_not_of(L"0123456789");
      const bool percentage = digits > 0 && digits != std::wstring::npos && node.value.substr(digits) == L" %";
      EXPECT_TRUE(percentage) << Narrow(node.value);
      bar = true;
    }
    cancel = cancel || (node.role == ROLE_SYSTEM_PUSHBUTTON && node.name == L"Cancel");
  }
  EXPECT_TRUE(fileLine) << "\"Extracting \" and a file of the package";
  EXPECT_TRUE(bar);
  EXPECT_TRUE(cancel);
  EXPECT_TRUE(r.cancelDisabledAfterPress) << "the reader sees Cancel unavailable once pressed";
  EXPECT_TRUE(r.errorBoxes.empty()) << Narrow(FirstError(r));
  EXPECT_EQ(r.exitCode, 1223u);
  EXPECT_FALSE(FileExists(w.Report())) << "the setup program must not run";
  EXPECT_TRUE(w.TempFolders().empty());
}

TEST(EndToEnd, AFileTheSetupProgramLeavesLockedIsSkipped) {
  Workspace w(L"locked");
  // The helper holds the file until the checks below are done (60 s at most).
  const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, L"testsetup-release");
  struct Release { HANDLE h; ~Release() { SetEvent(h); CloseHandle(h); } } releaseAtEnd{release};
  const auto setup = w.AddTestSetup(L"Setup.exe", 5, L"Setup.dat:60000");
  ASSERT_EQ(w.Pack({L"--setup", L"Setup.exe", setup[0], setup[1], w.WriteInput(L"Setup.dat", "data")}), 0);
  const RunResult r = w.Run();
  EXPECT_TRUE(r.errorBoxes.empty()) << Narrow(FirstError(r));
  EXPECT_EQ(r.exitCode, 5u);
  const auto folders = w.TempFolders();
  ASSERT_EQ(folders.size(), 1u) << "the folder stays while a file in it is locked";
  const std::wstring folder = w.Temp() + L"\\" + folders[0];
  EXPECT_TRUE(FileExists(folder + L"\\Setup.dat"));
  EXPECT_FALSE(FileExists(folder + L"\\Setup.exe")) << "everything else is removed";
}

}  // namespace
