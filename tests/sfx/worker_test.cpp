// The worker and the window in this process, with a fake in front of the shell call: the
// declined consent prompt cannot be provoked under Wine. Each test runs in a process of its own
// (CTest runs the cases one by one): the application's loop runs once.
#include "platform/Forms.h"
#include "platform/IOUtils.h"
#include "sfx/ElevatedLaunch.h"
#include "sfx/ExtractingThread.h"
#include "sfx/untSFX.h"
#include "sfx/untSfxForm.h"
#include "tests/support/synthetic_package.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <random>

using namespace testing_support;
using platform::String;

namespace {

struct LaunchRecord {
  int calls = 0;
  DWORD cbSize = 0;
  ULONG fMask = 0;
  String verb, file, directory;
  bool parameters = false, window = false;
  int nShow = 0;
  bool fileExisted = false;
  HRESULT multithreadedCom = S_OK;  // what asking for the multithreaded apartment gave
} gLaunch;

BOOL WINAPI DeclinedPrompt(SHELLEXECUTEINFOW* info) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (SUCCEEDED(com)) CoUninitialize();
  gLaunch = {gLaunch.calls + 1,
             info->cbSize,
             info->fMask,
             info->lpVerb ? info->lpVerb : L"",
             info->lpFile ? info->lpFile : L"",
             info->lpDirectory ? info->lpDirectory : L"",
             info->lpParameters != nullptr,
             info->hwnd != nullptr,
             info->nShow,
             GetFileAttributesW(info->lpFile) != INVALID_FILE_ATTRIBUTES,
             com};
  SetLastError(ERROR_CANCELLED);
  return FALSE;
}

// A package with a setup program in a temporary folder of its own, which is also the TEMP the
// worker extracts into; the errors the application reports are recorded, not shown.
class Worker : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ = platform::TPath::Combine(platform::TPath::GetTempPath(), platform::NewGuidString());
    platform::TDirectory::CreateDirectory(temp_);
    SetEnvironmentVariableW(L"TEMP", temp_.c_str());
    SetEnvironmentVariableW(L"TMP", temp_.c_str());
    UsePackage({{u"Setup.exe", "MZ"}, {u"config.txt", "Setup=Setup.exe\r\n"}});
    sfx::ShellExecuteExCall = &DeclinedPrompt;
    platform::Application.Initialize();
    platform::Application.OnException = [this](const platform::Exception& e) { reported_.push_back(e.Message()); };
  }
  void TearDown() override {
    platform::Application.OnException = nullptr;
    delete sfx::SfxInfo;
    sfx::SfxInfo = nullptr;
    platform::TDirectory::Delete(temp_);
  }
  void UsePackage(const std::vector<TestEntry>& entries) {
    const String package = temp_ + L"\\package.exe";
    const auto bytes = MakePackage(entries, sizeof(void*) == 8);
    platform::TFileStream(package, platform::fmCreate).WriteBuffer(bytes.data(), bytes.size());
    delete sfx::SfxInfo;
    sfx::SfxInfo = new sfx::TSfxInfo(package);
  }
  void Run() {
    platform::Application.CreateForm<sfx::TfmSfxForm>();
    platform::Application.Run();
    platform::Application.DestroyForms();
  }
  // The folders the worker left in TEMP.
  int Folders() const {
    int count = 0;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW((temp_ + L"\\{*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do ++count;
    while (FindNextFileW(find, &data));
    FindClose(find);
    return count;
  }

  String temp_;
  std::vector<String> reported_;
};

TEST_F(Worker, ADeclinedPromptEndsQuietlyWith1223AndRemovesTheFolder) {
  Run();
  EXPECT_TRUE(reported_.empty());
  EXPECT_EQ(platform::ExitCode(), 1223);
  EXPECT_EQ(gLaunch.calls, 1);
  EXPECT_EQ(gLaunch.cbSize, sizeof(SHELLEXECUTEINFOW));
  EXPECT_EQ(gLaunch.fMask, static_cast<ULONG>(SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI));
  EXPECT_EQ(gLaunch.verb, L"runas");
  EXPECT_EQ(gLaunch.nShow, SW_SHOWNORMAL);
  EXPECT_FALSE(gLaunch.parameters || gLaunch.window);
  EXPECT_TRUE(gLaunch.fileExisted);
  EXPECT_EQ(gLaunch.multithreadedCom, RPC_E_CHANGED_MODE) << "the shell is called in an apartment-threaded COM";
  ASSERT_EQ(gLaunch.file.rfind(temp_ + L"\\{", 0), 0u);
  EXPECT_EQ(gLaunch.file.substr(gLaunch.file.size() - 10), L"\\Setup.exe");
  EXPECT_EQ(gLaunch.directory, gLaunch.file.substr(0, gLaunch.file.size() - 10))
      << "started in its own folder, not in the stub's current one";
  EXPECT_EQ(Folders(), 0);
}

// A Setup the system cannot take as a path (quotes, as in "My Setup.exe") is reported with what
// was to be run.
TEST_F(Worker, ASetupThatIsNoPathIsReportedWithTheRunLine) {
  UsePackage({{u"My Setup.exe", "MZ"}, {u"config.txt", "Setup=\"My Setup.exe\"\r\n"}});
  gLaunch = {};
  Run();
  ASSERT_EQ(reported_.size(), 1u);
  const String& text = reported_[0];
  EXPECT_EQ(text.rfind(L"Run " + temp_ + L"\\{", 0), 0u) << platform::String(text).c_str();
  EXPECT_NE(text.find(L"}\\\"My Setup.exe\"\r\nEInOutArgumentException Invalid characters in path\r\n"), String::npos);
  EXPECT_EQ(gLaunch.calls, 0);
  EXPECT_EQ(platform::ExitCode(), 1);
  EXPECT_EQ(Folders(), 0);
}

// The bar's maximum is the size of every entry, the configuration's included, which is not
// copied: the bar ends short of its maximum by the configuration's size.
TEST_F(Worker, TheBarCountsEveryEntryTheConfigurationIncluded) {
  const std::string config = "Setup=Setup.exe\r\n";
  UsePackage({{u"a.bin", std::string(1000, 'a')}, {u"Setup.exe", "MZ"}, {u"config.txt", config}});
  platform::Application.CreateForm<sfx::TfmSfxForm>();
  platform::Application.Run();
  auto* form = static_cast<sfx::TfmSfxForm*>(platform::Application.MainForm());
  EXPECT_EQ(form->jmProgressBar1->Properties().Max(), 1000 + 2 + config.size());
  EXPECT_EQ(form->jmProgressBar1->Position(), 1000 + 2);
  platform::Application.DestroyForms();
}

// A later entry of the same name, as Windows compares and forms names, replaces the earlier file, which
// is held open by then: the hold is let go first, or the new file could not be created.
TEST_F(Worker, ALaterEntryOfTheSameNameReplacesTheFile) {
  UsePackage({{u"Read Me.txt", "one"}, {u"read me.TXT", "two"}, {u"READ ME.txt.", "three"}, {u"Setup.exe", "MZ"},
              {u"config.txt", "Setup=Setup.exe\r\n"}});
  Run();
  EXPECT_TRUE(reported_.empty()) << (reported_.empty() ? L"" : reported_[0].c_str());
  EXPECT_EQ(gLaunch.calls, 1);
  EXPECT_EQ(Folders(), 0);
}

// What another process of the user could do between closing Setup.exe and starting it elevated:
// rewrite it, or put a DLL beside it for the setup program to load.
void RewriteFile(const String& fileName) {
  platform::TFileStream(fileName, platform::fmOpenWrite).WriteBuffer("ZZ", 2);
}

void PlantDll(const String& fileName) {
  platform::TFileStream(fileName.substr(0, fileName.rfind(L'\\')) + L"\\version.dll", platform::fmCreate);
}

struct MeddlingCase {
  const char* what;
  void (*meddle)(const String&);
  const wchar_t *start, *end;  // of the error line
};

void PrintTo(const MeddlingCase& c, std::ostream* out) { *out << c.what; }

class MeddlingWorker : public Worker, public ::testing::WithParamInterface<MeddlingCase> {};

TEST_P(MeddlingWorker, AnotherProcessMeddlingWithTheFolderIsAnErrorAndNothingStarts) {
  sfx::EntryFileClosed = GetParam().meddle;
  Run();
  sfx::EntryFileClosed = nullptr;
  EXPECT_EQ(gLaunch.calls, 0) << "the setup program must not start";
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0].rfind(GetParam().start + temp_ + L"\\{", 0), 0u) << reported_[0].c_str();
  EXPECT_TRUE(reported_[0].ends_with(GetParam().end)) << reported_[0].c_str();
  EXPECT_EQ(platform::ExitCode(), 1);
  EXPECT_EQ(Folders(), 0) << "removed with whatever was put there";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MeddlingWorker,
    ::testing::Values(MeddlingCase{"RewritesTheFile", &RewriteFile, L"EInOutError The extracted file \"",
                                   L"}\\Setup.exe\" was changed before it could be locked\r\n"},
                      MeddlingCase{"PutsADllBesideIt", &PlantDll, L"EInOutError The folder \"",
                                   L"}\" holds \"version.dll\", which is not in the package\r\n"}),
    [](const auto& info) { return std::string(info.param.what); });

// A file larger than a copy chunk is checked on a thread of its own while the next entry is
// copied, and the last such file in halves: the checker compares the first, the worker the
// second. A change in any of these parts surfaces in the same way.
struct LargeFileCase {
  const char* what;
  bool secondLargeFile;  // First.dat is followed by another large file: checked whole aside
  std::int64_t at;       // where First.dat is rewritten; -1: its last two bytes
};

void PrintTo(const LargeFileCase& c, std::ostream* out) { *out << c.what; }

std::int64_t gRewriteAt = 0;

void RewriteFirstFile(const String& fileName) {
  if (!fileName.ends_with(L"\\First.dat")) return;
  platform::TFileStream file(fileName, platform::fmOpenWrite);
  file.SetPosition(gRewriteAt >= 0 ? gRewriteAt : file.Size() - 2);
  file.WriteBuffer("ZZ", 2);
}

// Two copy chunks and a byte that repeat nowhere, so that a part compared against the wrong
// place in the package fails.
std::string LargeContent() {
  std::string content(platform::TStream::kCopyBufferSize * 2 + 1, '\0');
  std::minstd_rand random(11);
  for (char& byte : content) byte = static_cast<char>(random() >> 8);
  return content;
}

TEST_F(Worker, ALargeFileCheckedInHalvesPasses) {
  UsePackage({{u"First.dat", LargeContent()}, {u"Setup.exe", "MZ"}, {u"config.txt", "Setup=Setup.exe\r\n"}});
  Run();
  EXPECT_TRUE(reported_.empty()) << (reported_.empty() ? L"" : reported_[0].c_str());
  EXPECT_EQ(gLaunch.calls, 1);
  EXPECT_EQ(Folders(), 0);
}

class LargeFileWorker : public Worker, public ::testing::WithParamInterface<LargeFileCase> {};

TEST_P(LargeFileWorker, ALargeFileRewrittenBeforeItIsLockedIsAnErrorToo) {
  const std::string large = LargeContent();
  std::vector<TestEntry> entries{{u"First.dat", large}};
  if (GetParam().secondLargeFile) entries.push_back({u"Second.dat", large});
  entries.push_back({u"Setup.exe", "MZ"});
  entries.push_back({u"config.txt", "Setup=Setup.exe\r\n"});
  UsePackage(entries);
  gRewriteAt = GetParam().at;
  sfx::EntryFileClosed = &RewriteFirstFile;
  Run();
  sfx::EntryFileClosed = nullptr;
  EXPECT_EQ(gLaunch.calls, 0) << "the setup program must not start";
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_NE(reported_[0].find(L"}\\First.dat\" was changed before it could be locked\r\n"), String::npos)
      << reported_[0].c_str();
  EXPECT_EQ(platform::ExitCode(), 1);
  EXPECT_EQ(Folders(), 0);
}

INSTANTIATE_TEST_SUITE_P(Parts, LargeFileWorker,
                         ::testing::Values(LargeFileCase{"WholeByTheChecker", true, 0},
                                           LargeFileCase{"FirstHalfByTheChecker", false, 0},
                                           LargeFileCase{"SecondHalfByTheWorker", false, -1}),
                         [](const auto& info) { return std::string(info.param.what); });

// The worker's half stays proven only while the file stays shut to writers until the checker
// has opened it. Here the checker is held back until the worker has moved on to the next entry,
// and then tries what another process could: rewrite the worker's half.
HANDLE gWorkerMovedOn = nullptr;
bool gRewritten = false;

void SignalOnTheNextEntry(const String& fileName) {
  if (fileName.ends_with(L"\\Setup.exe")) SetEvent(gWorkerMovedOn);
}

void RewriteTheWorkersHalfOnceItMovedOn(const String& fileName) {
  WaitForSingleObject(gWorkerMovedOn, 10000);
  const HANDLE file = CreateFileW(fileName.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  gRewritten = SetFilePointer(file, -2, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
               WriteFile(file, "ZZ", 2, &written, nullptr) && written == 2;
  CloseHandle(file);
}

TEST_F(Worker, TheWorkersHalfStaysShutToWritersUntilTheCheckerHasOpenedTheFile) {
  UsePackage({{u"First.dat", LargeContent()}, {u"Setup.exe", "MZ"}, {u"config.txt", "Setup=Setup.exe\r\n"}});
  gWorkerMovedOn = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  sfx::EntryFileClosed = &SignalOnTheNextEntry;
  sfx::EntryFileCheckStarting = &RewriteTheWorkersHalfOnceItMovedOn;
  Run();
  sfx::EntryFileClosed = nullptr;
  sfx::EntryFileCheckStarting = nullptr;
  CloseHandle(gWorkerMovedOn);
  EXPECT_FALSE(gRewritten) << "the file was open to writers between the worker's half and the checker's";
  EXPECT_TRUE(reported_.empty()) << (reported_.empty() ? L"" : reported_[0].c_str());
  EXPECT_EQ(gLaunch.calls, 1);
  EXPECT_EQ(Folders(), 0);
}

// Cancel stops the copy under way, not only the next entry: the file being copied is never
// completed and nothing starts. The checker presses Cancel while the worker, about to replace the
// file under check with a later entry of the same name, waits for it; that copy then begins with
// the request already set.
int gBigClosed = 0;

void CountBigClosed(const String& fileName) {
  if (fileName.ends_with(L"\\Big.dat")) ++gBigClosed;
}

void PressCancel(const String&) {
  platform::TThread::Synchronize([] {
    auto* form = static_cast<sfx::TfmSfxForm*>(platform::Application.MainForm());
    SendMessageW(form->btnCancel->Handle(), BM_CLICK, 0, 0);
  });
}

TEST_F(Worker, CancelStopsTheCopyUnderWayAndStartsNothing) {
  const std::string large = LargeContent();
  UsePackage({{u"Big.dat", large}, {u"Big.dat", large}, {u"Setup.exe", "MZ"}, {u"config.txt", "Setup=Setup.exe\r\n"}});
  sfx::EntryFileClosed = &CountBigClosed;
  sfx::EntryFileCheckStarting = &PressCancel;
  Run();
  sfx::EntryFileClosed = nullptr;
  sfx::EntryFileCheckStarting = nullptr;
  EXPECT_EQ(gBigClosed, 1) << "the copy under way ran to its end";
  EXPECT_EQ(gLaunch.calls, 0) << "the setup program must not start";
  EXPECT_TRUE(reported_.empty()) << (reported_.empty() ? L"" : reported_[0].c_str());
  EXPECT_EQ(platform::ExitCode(), 1223);
  EXPECT_EQ(Folders(), 0);
}

}  // namespace
