// The package builder run in-process on synthetic stubs in a scratch folder.
#include "Files.h"
#include "Progress.h"
#include "Sfxpack.h"
#include "Text.h"
#include "sfx/PayloadFormat.h"
#include "at_first_percentage.h"
#include "tests/support/synthetic_package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#ifndef _WIN32
#include <csignal>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

struct Result {
  int code;
  std::string out;
  std::string err;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

class Sfxpack : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("sfxpack-test-" + std::to_string(std::random_device()()));
    fs::create_directories(dir_);
    stubImage_ = Bytes(MakeImage({0x80, 4, true, 0x600, 0x200}));
    WriteFile(Path("stub.exe"), stubImage_ + "trailing symbols and an old payload");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Names and arguments are UTF-8, as sfxpack takes them on both systems.
  fs::path Path(const std::string& name) const { return dir_ / sfxpack::PathFromUtf8(name); }
  std::string P(const std::string& name) const { return sfxpack::PathToUtf8(Path(name)); }

  Result Run(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = sfxpack::Run(args, {out, err, false});
    return {code, out.str(), err.str()};
  }

  Result Create(std::vector<std::string> extra) {
    std::vector<std::string> args{"create", "-o", P("pkg.exe"), "--stub", P("stub.exe")};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args);
  }

  std::vector<payload::Entry> Directory(const fs::path& package) {
    const std::string bytes = ReadFile(package);
    MemorySource source(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return payload::ReadDirectory(source, stubImage_.size());
  }

  // What the folder holds besides the inputs: a failed run must leave nothing there.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename() != "stub.exe" && entry.path().filename() != "in") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  std::string stubImage_;
};

TEST_F(Sfxpack, CreateListVerifyExtractRoundTrip) {
  WriteFile(Path("in/Setup.exe"), "MZ setup program");
  WriteFile(Path("in/b.dat"), std::string(3 * 1024 * 1024 + 17, 'b'));  // spans chunks
  WriteFile(Path("in/a.dat"), "");
  WriteFile(Path("readme.txt"), "read me");
  const Result created = Create({"--setup", "Setup.exe", "--title", "Caf\xC3\xA9 \xE2\x82\xAC 1.0", P("in"), P("readme.txt")});
  ASSERT_EQ(created.code, 0) << created.err;
  EXPECT_EQ(created.err, "");

  const std::string package = ReadFile(Path("pkg.exe"));
  EXPECT_EQ(package.substr(0, stubImage_.size()), stubImage_) << "the image, without what followed it";
  const auto entries = Directory(Path("pkg.exe"));
  ASSERT_EQ(entries.size(), 5u);
  const char16_t* expected[] = {u"Setup.exe", u"a.dat", u"b.dat", u"readme.txt", u"config.txt"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(entries[i].name, expected[i]);
  EXPECT_EQ(package.substr(entries[4].start, entries[4].size), "Setup=Setup.exe\r\nTitle=Caf\xE9 \x80 1.0\r\n")
      << "Windows-1252, CR LF";

  const Result listed = Run({"list", P("pkg.exe")});
  EXPECT_EQ(listed.code, 0);
  EXPECT_NE(listed.out.find("Payload at offset " + std::to_string(stubImage_.size()) + ", 5 entries"), std::string::npos);
  EXPECT_NE(listed.out.find(std::to_string(entries[2].start) + "     3145745  b.dat\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("Configuration:\n  Setup=Setup.exe\n  Title=Caf\xC3\xA9 \xE2\x82\xAC 1.0\n"), std::string::npos);

  const Result verified = Run({"verify", P("pkg.exe")});
  EXPECT_EQ(verified.code, 0) << verified.err;
  EXPECT_EQ(verified.err, "");

  ASSERT_EQ(Run({"extract", P("pkg.exe"), P("out")}).code, 0);
  EXPECT_EQ(ReadFile(Path("out/Setup.exe")), "MZ setup program");
  EXPECT_EQ(ReadFile(Path("out/b.dat")), ReadFile(Path("in/b.dat")));
  EXPECT_TRUE(fs::exists(Path("out/a.dat")));
  EXPECT_EQ(ReadFile(Path("out/readme.txt")), "read me");
  EXPECT_EQ(ReadFile(Path("out/config.txt")), package.substr(entries[4].start, entries[4].size));
}

TEST_F(Sfxpack, APackageUsedAsStubLosesItsOldPayload) {
  WriteFile(Path("one.txt"), "1");
  WriteFile(Path("two.txt"), "2");
  ASSERT_EQ(Create({P("one.txt")}).code, 0);
  fs::rename(Path("pkg.exe"), Path("old.exe"));
  ASSERT_EQ(Run({"create", "-o", P("pkg.exe"), "--stub", P("old.exe"), P("two.txt")}).code, 0);
  const auto entries = Directory(Path("pkg.exe"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, u"two.txt");
  EXPECT_EQ(fs::file_size(Path("pkg.exe")), stubImage_.size() + 4 + 4 + 14 + 4 + 1);
}

TEST_F(Sfxpack, ConfigFileIsCopiedAsItIs) {
  const std::string config = "\xEF\xBB\xBFSetup=a.exe\nTempMode\r\nTitle=x=y";
  WriteFile(Path("my.cfg"), config);
  WriteFile(Path("a.exe"), "MZ");
  ASSERT_EQ(Create({"--config", P("my.cfg"), P("a.exe")}).code, 0);
  const auto entries = Directory(Path("pkg.exe"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].name, u"config.txt");
  EXPECT_EQ(ReadFile(Path("pkg.exe")).substr(entries[1].start), config);
}

// Without a Title the stub's window keeps the caption of its design: create and verify say so.
TEST_F(Sfxpack, AMissingTitleIsAWarning) {
  WriteFile(Path("a.exe"), "MZ");
  WriteFile(Path("titled.cfg"), "Setup=a.exe\r\ntitle=Product\r\n");
  WriteFile(Path("untitled.cfg"), "Setup=a.exe\r\nTitle=\r\n");
  const struct {
    std::vector<std::string> options;
    const char* advice;  // none: no warning
  } cases[] = {
      {{"--setup", "a.exe", "--title", "Product"}, nullptr},
      {{"--config", P("titled.cfg")}, nullptr},
      {{"--setup", "a.exe"}, "(give --title)"},
      {{}, "(give --title)"},  // no config.txt at all
      {{"--config", P("untitled.cfg")}, "(add a line Title=...)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(P("a.exe"));
    const Result created = Create(args);
    ASSERT_EQ(created.code, 0) << created.err;
    const std::string warning = "warning: no Title: the window's title bar will read \"fmSfxForm\"";
    EXPECT_EQ(created.err.find(warning + (c.advice ? std::string(" ") + c.advice : "")) != std::string::npos,
              c.advice != nullptr)
        << created.err;
    const Result verified = Run({"verify", P("pkg.exe")});
    EXPECT_EQ(verified.code, 0) << verified.err;
    EXPECT_EQ(verified.err.find(warning) != std::string::npos, c.advice != nullptr) << verified.err;
  }
}

TEST_F(Sfxpack, RefusalsLeaveNoPackageAndNoTemporaryFile) {
  WriteFile(Path("in/ok.txt"), "ok");
  WriteFile(Path("nested/top.txt"), "top");
  WriteFile(Path("nested/sub/deep.txt"), "deep");
  WriteFile(Path("bad-stub.exe"), std::string(2000, 'x'));
  WriteFile(Path("fat-stub.exe"), Bytes(MakeImage({0x80, 17, false, 0x600, 0x200})));
  WriteFile(Path("short-stub.exe"), Bytes(MakeImage({0x80, 1, false, 0, 1})));
  WriteFile(Path("big-config.txt"), "Setup=ok.txt\r\n" + std::string(1 << 20, ';'));
  fs::create_directories(Path("links"));
#ifndef _WIN32
  fs::create_symlink(Path("gone.txt"), Path("links/dangling.txt"));  // Wine makes no links
#endif
  std::error_code ignored;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"stub is not a PE image", {"create", "-o", P("pkg.exe"), "--stub", P("bad-stub.exe"), P("in")}, "no \"MZ\" signature"},
      {"section table past 1024 bytes", {"create", "-o", P("pkg.exe"), "--stub", P("fat-stub.exe"), P("in")}, "runs past the first 1024 bytes"},
      {"image inside its headers", {"create", "-o", P("pkg.exe"), "--stub", P("short-stub.exe"), P("in")}, "inside its first 1024 bytes"},
      {"configuration over 1 MiB", {"create", "-o", P("pkg.exe"), "--stub", P("stub.exe"), "--config", P("big-config.txt"), P("in")}, "larger than 1 MiB"},
      {"missing stub", {"create", "-o", P("pkg.exe"), "--stub", P("none.exe"), P("in")}, "for reading: No such file or directory"},
      {"missing input", {"create", "-o", P("pkg.exe"), "--stub", P("stub.exe"), P("in"), P("none.txt")}, "cannot find"},
      {"output folder missing", {"create", "-o", P("no/such/pkg.exe"), "--stub", P("stub.exe"), P("in")},
#ifdef _WIN32
       "cannot create a file in its folder (Path not found)"},
#else
       "cannot create a file in its folder (No such file or directory)"},
#endif
#ifndef _WIN32
      {"link to nothing", {"create", "-o", P("pkg.exe"), "--stub", P("stub.exe"), P("links")}, "is a link that leads nowhere"},
#endif
      {"output is a folder", {"create", "-o", P("in"), "--stub", P("stub.exe"), P("in/ok.txt")}, "it is a directory"},
      {"file in a subfolder", {"create", "-o", P("pkg.exe"), "--stub", P("stub.exe"), P("nested")}, "creates no subfolders"},
      {"title outside Windows-1252", {"create", "-o", P("pkg.exe"), "--stub", P("stub.exe"), "--title", "\xE6\x97\xA5\xE6\x9C\xAC", P("in")}, "Windows-1252"},
      {"title with a line break", {"create", "-o", P("pkg.exe"), "--stub", P("stub.exe"), "--title", "a\r\nSetup=evil.exe", P("in")}, "line break"},
      // The stub also ends a line at a lone CR.
      {"title with a lone CR", {"create", "-o", P("pkg.exe"), "--stub", P("stub.exe"), "--title", "a\rSetup=evil.exe", P("in")}, "line break"},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.code, 1) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(Leftovers(),
              std::vector<std::string>({"bad-stub.exe", "big-config.txt", "fat-stub.exe", "links", "nested", "short-stub.exe"}))
        << c.what;
  }
}

#ifndef _WIN32
// Names that a Linux file system holds and Windows does not.
TEST_F(Sfxpack, RefusesNamesWindowsCannotHold) {
  const char* names[] = {"a:b.txt", "what?.txt", "star*.txt", "pipe|.txt", "back\\slash.txt", "tab\there.txt", "bad\xFF.txt",
                         "config.txt", "CONFIG.TXT", "a.txt.", "a.txt ", " ", "...", ". ."};
  for (const char* name : names) {
    for (bool inDirectory : {false, true}) {
      fs::remove_all(Path("in"));
      WriteFile(Path("in") / name, "x");
      const Result r = Create({inDirectory ? P("in") : (Path("in") / name).string()});
      EXPECT_EQ(r.code, 1) << name;
      EXPECT_EQ(r.err.rfind("sfxpack: error: ", 0), 0u) << name;
      EXPECT_NE(r.err.find(sfxpack::EscapeControls(name)), std::string::npos) << name << r.err;
      EXPECT_FALSE(fs::exists(Path("pkg.exe"))) << name;
    }
  }
}
#endif

TEST_F(Sfxpack, RefusesEntriesOf2GiB) {
  WriteFile(Path("in/huge.bin"), "");
  fs::resize_file(Path("in/huge.bin"), 0x80000000ull);  // sparse: nothing is read before the refusal
  const Result r = Create({P("in")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("2 GiB or larger"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(Path("pkg.exe")));
  // One byte less is the largest entry: it passes, and the run goes on to the output (here a
  // missing folder, so that nothing is written).
  fs::resize_file(Path("in/huge.bin"), 0x7FFFFFFFull);
  const Result largest = Run({"create", "-o", P("no/such/pkg.exe"), "--stub", P("stub.exe"), P("in")});
  EXPECT_EQ(largest.code, 1);
  EXPECT_NE(largest.err.find("cannot create a file in its folder"), std::string::npos) << largest.err;
}

// The stub reads a configuration of up to 1 MiB: create writes one of exactly that size, and
// verify and list take it.
TEST_F(Sfxpack, AConfigurationOfExactly1MiBIsAccepted) {
  WriteFile(Path("a.exe"), "MZ");
  std::string config = "Setup=a.exe\r\nTitle=T\r\n";
  config.resize(1 << 20, ';');
  WriteFile(Path("full.cfg"), config);
  const Result created = Create({"--config", P("full.cfg"), P("a.exe")});
  ASSERT_EQ(created.code, 0) << created.err;
  const Result verified = Run({"verify", P("pkg.exe")});
  EXPECT_EQ(verified.code, 0) << verified.err;
  EXPECT_EQ(verified.err, "");
  EXPECT_NE(Run({"list", P("pkg.exe")}).out.find("Configuration:\n  Setup=a.exe\n  Title=T\n"), std::string::npos);
}

TEST_F(Sfxpack, APackageNameOfAnyLengthTheFileSystemAllows) {
  WriteFile(Path("in/a.txt"), "x");
  const std::string name = std::string(240, 'p') + ".exe";
  const Result r = Run({"create", "-o", P(name), "--stub", P("stub.exe"), P("in")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Leftovers(), std::vector<std::string>{name});
}

// Below %TEMP%\{GUID}\ a path may hold 259 characters; the stub's extraction folder leaves a name
// of 156 room for a temporary folder's path of 64, and one of 218 none even for "C:\".
TEST_F(Sfxpack, WarnsAboutNamesTooLongForMostTemporaryFolders) {
  const std::string fits = std::string(152, 'a') + ".txt", tooLong = std::string(153, 'b') + ".txt",
                    fitsNowhere = std::string(214, 'c') + ".txt";
  WriteFile(Path("in") / fits, "1");
  WriteFile(Path("in") / tooLong, "2");
  WriteFile(Path("in") / fitsNowhere, "3");
  const Result created = Create({"--setup", fits, "--title", "T", P("in")});
  const Result verified = Run({"verify", P("pkg.exe")});
  EXPECT_EQ(created.code, 0) << created.err;
  EXPECT_EQ(verified.code, 0) << verified.err;
  for (const std::string& err : {created.err, verified.err}) {
    EXPECT_NE(err.find("warning: entry \"" + tooLong + "\": its name of 157 characters fits in the 259 characters "
                       "Windows allows in a path only where the temporary folder's path has at most 63"),
              std::string::npos) << err;
    EXPECT_NE(err.find("warning: entry \"" + fitsNowhere + "\": its name of 218 characters fits in the 259 "
                       "characters Windows allows in a path below no temporary folder"),
              std::string::npos) << err;
    EXPECT_EQ(err.find(fits + "\": its name"), std::string::npos) << err;
  }
}

#ifndef _WIN32
// Signals end a run on Linux; on Windows the console ends it (console_end_test.cpp).
// Ended from outside: Ctrl-C, kill, a closed terminal, Ctrl-\\.
TEST_F(Sfxpack, AnInterruptedCreateLeavesNoTemporaryFile) {
  WriteFile(Path("in/big.bin"), "");
  fs::resize_file(Path("in/big.bin"), 65ull << 20);  // sparse; large enough to show progress
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      // The signal comes while the temporary file is written; an exit code says it never came.
      AtFirstPercentage interrupt([&] {
        for (const auto& entry : fs::directory_iterator(dir_))
          if (entry.path().filename().string().starts_with(".pkg.exe.sfxpack-")) kill(getpid(), signal);
        _exit(2);
      });
      std::ostream err(&interrupt);
      std::ostringstream out;
      sfxpack::Run({"create", "-o", P("pkg.exe"), "--stub", P("stub.exe"), P("in")}, {out, err, true});
      _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
        << strsignal(signal) << ": it ends as interrupted (status " << status << ")";
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << strsignal(signal);
  }
}

// A write past the file size limit fails as any failed write does, instead of ending the run by
// its signal with the temporary file left behind.
TEST_F(Sfxpack, AFileSizeLimitIsAFailedWrite) {
  WriteFile(Path("in/big.bin"), std::string(1 << 20, 'x'));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit small{1 << 16, 1 << 16};
    setrlimit(RLIMIT_FSIZE, &small);
    std::ostringstream out, err;
    const int code = sfxpack::Run({"create", "-o", P("pkg.exe"), "--stub", P("stub.exe"), P("in")}, {out, err, false});
    _exit(code == 1 && err.str().find("cannot write \"" + P("pkg.exe") + "\": File too large") != std::string::npos ? 0 : 10 + code);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// A signal ignored by whoever started the run (nohup, a background job) stays ignored, and the
// others get their handling back once the package is written.
TEST_F(Sfxpack, TheCleanupLeavesSignalsAsTheRunFoundThem) {
  WriteFile(Path("in/a.txt"), "x");
  std::signal(SIGHUP, SIG_IGN);
  ASSERT_EQ(Create({P("in")}).code, 0);
  struct sigaction after {};
  sigaction(SIGHUP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
}

// Under nohup the terminal may close in the middle of the run: the run goes on to the end.
TEST_F(Sfxpack, AHangupIgnoredWhenTheRunStartsIsIgnoredWhileItWrites) {
  WriteFile(Path("in/big.bin"), "");
  fs::resize_file(Path("in/big.bin"), 65ull << 20);  // sparse; large enough to show progress
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGHUP, SIG_IGN);
    AtFirstPercentage hangUp([] { std::raise(SIGHUP); });
    std::ostream err(&hangUp);
    std::ostringstream out;
    _exit(sfxpack::Run({"create", "-o", P("pkg.exe"), "--stub", P("stub.exe"), P("in")}, {out, err, true}));
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(Leftovers(), std::vector<std::string>{"pkg.exe"});
}

#endif

// A file that grows after it was measured would be cut short in the package without a word.
TEST_F(Sfxpack, AnInputThatChangesWhileThePackageIsWrittenIsRefused) {
  WriteFile(Path("in/a.bin"), "");
  fs::resize_file(Path("in/a.bin"), 65ull << 20);
  WriteFile(Path("in/b.txt"), "measured");
  AtFirstPercentage grow([&] { std::ofstream(Path("in/b.txt"), std::ios::app) << " and then grown"; });
  std::ostream err(&grow);
  std::ostringstream out;
  EXPECT_EQ(sfxpack::Run({"create", "-o", P("pkg.exe"), "--stub", P("stub.exe"), P("in")}, {out, err, true}), 1);
  EXPECT_NE(grow.text.find("b.txt\" changed while the package was written"), std::string::npos) << grow.text;
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(Sfxpack, WarnsWhenTheStubWillStartNothing) {
  WriteFile(Path("in/Setup.exe"), "MZ");
  WriteFile(Path("bom.cfg"), "\xEF\xBB\xBFSetup=Setup.exe\r\nTitle=T\r\n");
  WriteFile(Path("nosetup.cfg"), "Title=T\r\n");
  WriteFile(Path("emptysetup.cfg"), "Setup=\r\nTitle=T\r\n");
  const std::u16string wide = u"\uFEFFSetup=Setup.exe\r\nTitle=Caf\u00e9\r\n";  // what an editor saves as "Unicode"
  WriteFile(Path("utf16.cfg"), std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2));
  WriteFile(Path("utf8.cfg"), "Setup=Setup.exe\r\nTitle=Caf\xC3\xA9\r\n");
  WriteFile(Path("ansi.cfg"), "Setup=Setup.exe\r\nTitle=JOS\xC9\x92S SETUP\r\n");  // "É’" is also valid UTF-8
  const std::string bom = "warning: config.txt starts with a UTF-8 byte order mark";
  const std::string utf16 = "warning: config.txt is UTF-16 text";
  const std::string utf8 = "warning: config.txt is UTF-8 text, which the stub reads in the ANSI code page: on a "
                           "Western system the line \"Title=Caf\xC3\xA9\" reads \"Title=Caf\xC3\x83\xC2\xA9\"";
  const std::string noSetup = "warning: config.txt names no Setup: the stub extracts the entries and starts nothing";
  const std::string noConfig = "warning: no config.txt: the stub extracts the entries and starts nothing";
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> warnings;
  } cases[] = {
      {{"--config", P("bom.cfg")}, {bom, noSetup}},  // the first line's name is not "Setup" to the stub
      {{"--config", P("nosetup.cfg")}, {noSetup}},
      {{"--config", P("emptysetup.cfg")}, {noSetup}},  // an empty Setup starts nothing either
      {{"--config", P("utf16.cfg")}, {utf16, noSetup}},
      {{"--config", P("utf8.cfg")}, {utf8}},
      {{"--config", P("ansi.cfg")}, {}},
      {{"--title", "T"}, {noSetup}},
      {{}, {noConfig}},
      {{"--setup", "Setup.exe", "--title", "JOS\xC3\x89\xE2\x80\x99S SETUP"}, {}},  // written as "JOS\xC9\x92S"
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back(P("in"));
    const Result created = Create(args);
    const Result verified = Run({"verify", P("pkg.exe")});
    ASSERT_EQ(created.code, 0) << created.err;
    EXPECT_EQ(verified.code, 0) << verified.err;
    for (const std::string& message : {bom, utf16, utf8, noSetup, noConfig}) {
      const bool expected = std::find(c.warnings.begin(), c.warnings.end(), message) != c.warnings.end();
      EXPECT_EQ(created.err.find(message) != std::string::npos, expected) << message << "\n" << created.err;
      EXPECT_EQ(verified.err.find(message) != std::string::npos, expected) << message << "\n" << verified.err;
    }
  }
}

// An input or the --config file named as the package would be replaced by it; so would the
// package when an entry of its name is extracted beside it.
TEST_F(Sfxpack, ThePackageNeverReplacesOneOfItsInputs) {
  WriteFile(Path("in/Setup.exe"), "the setup program");
  WriteFile(Path("my.cfg"), "Setup=Setup.exe\r\nTitle=T\r\n");
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"an input file", {"create", "-o", P("in/Setup.exe"), "--stub", P("stub.exe"), "--title", "T", P("in")},
       "it is one of the inputs"},
      {"the configuration", {"create", "-o", P("my.cfg"), "--stub", P("stub.exe"), "--config", P("my.cfg"), P("in")},
       "it is the --config file"},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.code, 1) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
  }
  EXPECT_EQ(ReadFile(Path("in/Setup.exe")), "the setup program");
  EXPECT_EQ(ReadFile(Path("my.cfg")), "Setup=Setup.exe\r\nTitle=T\r\n");

  // A package written into the folder it is made from is refused the next time.
  const std::vector<std::string> again{"create", "-o", P("in/pkg.exe"), "--stub", P("stub.exe"), "--config", P("my.cfg"), P("in")};
  ASSERT_EQ(Run(again).code, 0);
  const std::string first = ReadFile(Path("in/pkg.exe"));
  EXPECT_NE(Run(again).err.find("it is one of the inputs"), std::string::npos);
  EXPECT_EQ(ReadFile(Path("in/pkg.exe")), first);

  // Extracted into its own folder, the package holds an entry of its own name.
  WriteFile(Path("other/pkg.exe"), "an older package");
  ASSERT_EQ(Run({"create", "-o", P("in/pkg.exe"), "--stub", P("stub.exe"), P("other/pkg.exe")}).code, 0);
  const std::string holding = ReadFile(Path("in/pkg.exe"));
  const Result extracted = Run({"extract", P("in/pkg.exe"), P("in")});
  EXPECT_EQ(extracted.code, 1);
  EXPECT_NE(extracted.err.find("it is the package being extracted"), std::string::npos) << extracted.err;
  EXPECT_EQ(ReadFile(Path("in/pkg.exe")), holding);
}

TEST_F(Sfxpack, AFailedRunKeepsTheOldPackage) {
  WriteFile(Path("pkg.exe"), "the old package");
  EXPECT_EQ(Create({P("none.txt")}).code, 1);
  EXPECT_EQ(ReadFile(Path("pkg.exe")), "the old package");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{"pkg.exe"});
  WriteFile(Path("new.txt"), "new");
  EXPECT_EQ(Create({P("new.txt")}).code, 0);
  EXPECT_EQ(Directory(Path("pkg.exe")).at(0).name, u"new.txt");
}

#ifndef _WIN32
// Needs a file system that holds both names of a pair in one folder.
TEST_F(Sfxpack, WarnsAboutNamesThatDifferOnlyInCase) {
  WriteFile(Path("in/A.txt"), "1");
  WriteFile(Path("other/\xC3\xA4.txt"), "2");
  WriteFile(Path("more/\xC3\x84.TXT"), "3");
  WriteFile(Path("more/a.TXT"), "4");
  // Fullwidth a, alpha with tonos, final sigma, Vietnamese u with horn and o with horn and acute,
  // Armenian ayb, alpha with psili and ypogegrammeni (whose simple upper case letter differs from
  // its full one), each beside its upper case (or plain) letter.
  for (const char* name : {"\xEF\xBD\x81", "\xEF\xBC\xA1", "\xCE\xAC", "\xCE\x86", "\xCF\x82", "\xCF\x83",
                           "\xC6\xB0\xE1\xBB\x9B", "\xC6\xAF\xE1\xBB\x9A", "\xD5\xA1", "\xD4\xB1", "\xE1\xBE\x80",
                           "\xE1\xBE\x88"})
    WriteFile(Path("more") / name, "5");
  const Result r = Create({P("in"), P("other"), P("more")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("warning: duplicate entry names (Windows does not tell them apart by case): \"A.txt\", \"a.TXT\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\"\xC3\xA4.txt\", \"\xC3\x84.TXT\""), std::string::npos) << r.err;
  for (const char* pair : {"\"\xEF\xBC\xA1\", \"\xEF\xBD\x81\"", "\"\xCE\x86\", \"\xCE\xAC\"", "\"\xCF\x82\", \"\xCF\x83\"",
                           "\"\xC6\xAF\xE1\xBB\x9A\", \"\xC6\xB0\xE1\xBB\x9B\"", "\"\xD4\xB1\", \"\xD5\xA1\"",
                           "\"\xE1\xBE\x80\", \"\xE1\xBE\x88\""})
    EXPECT_NE(r.err.find(pair), std::string::npos) << pair << "\n" << r.err;
  const Result verified = Run({"verify", P("pkg.exe")});
  EXPECT_EQ(verified.code, 0);
  EXPECT_NE(verified.err.find("warning: duplicate entry names"), std::string::npos);

  // Windows also cuts trailing dots and spaces: a package made elsewhere with such a name.
  const std::vector<std::uint8_t> payload = MakePayload({{u"a.txt", "1"}, {u"A.TXT. ", "2"}});
  WriteFile(Path("trimmed.exe"), stubImage_ + Bytes(payload));
  const Result trimmed = Run({"verify", P("trimmed.exe")});
  EXPECT_EQ(trimmed.code, 0) << trimmed.err;
  EXPECT_NE(trimmed.err.find("entry \"A.TXT. \": Windows cuts trailing dots and spaces, so the stub extracts it as \"A.TXT\""),
            std::string::npos) << trimmed.err;
  EXPECT_NE(trimmed.err.find("duplicate entry names (Windows does not tell them apart by case): \"a.txt\", \"A.TXT. \""),
            std::string::npos) << trimmed.err;
}
#endif

// The same file given twice is stored once, where it is given last, so the package extracts what
// it would with the repeat; two files of one name are both stored, with a warning.
TEST_F(Sfxpack, AFileGivenTwiceIsStoredOnce) {
  WriteFile(Path("in/a.txt"), "a");
  WriteFile(Path("in/b.txt"), "b");
  WriteFile(Path("other/a.txt"), "another a");
  const Result r = Create({"--title", "T", P("in/a.txt"), P("in"), P("in/../in/b.txt"), P("other/a.txt")});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> stored;
  for (const payload::Entry& entry : Directory(Path("pkg.exe"))) stored.push_back(sfxpack::Utf16ToUtf8(entry.name));
  EXPECT_EQ(stored, (std::vector<std::string>{"a.txt", "b.txt", "a.txt", "config.txt"}));
  const std::string listed = sfxpack::Quoted(Path("in") / "a.txt");  // as the folder's listing names it
  EXPECT_NE(r.err.find("warning: " + sfxpack::Quoted(Path("in/a.txt")) + " is given again as " + listed +
                       "; it is stored once, where it is given last"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(sfxpack::Quoted(Path("in") / "b.txt") + " is given again as " +
                       sfxpack::Quoted(Path("in/../in/b.txt"))),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("warning: duplicate entry names: \"a.txt\", \"a.txt\"; the last one wins"), std::string::npos)
      << r.err;

  // The last given wins, as it did when the repeat was stored too.
  ASSERT_EQ(Create({"--title", "T", P("in/a.txt"), P("other/a.txt"), P("in/a.txt")}).code, 0);
  ASSERT_EQ(Run({"extract", P("pkg.exe"), P("out")}).code, 0);
  EXPECT_EQ(ReadFile(Path("out/a.txt")), "a");
}

TEST_F(Sfxpack, ASetupOutsideThePackage) {
  WriteFile(Path("in/a.exe"), "x");
  const struct {
    const char* setup;
    bool warned;
    int verifyCode;
  } cases[] = {
      {"a.exe", false, 0},
      {"A.EXE", false, 0},
      {".\\a.exe", false, 0},  // as Windows forms the path the stub starts
      {"x\\..\\a.exe", false, 0},
      {"a.exe. ", false, 0},
      {"..\\a.exe", true, 1},  // beside the folder, not in it
      {"...\\a.exe", true, 1},  // "..." is a folder's name, as is every part but the last
      {"a.exe\\", true, 1},     // a folder
      {"C:\\Tools\\setup.exe", false, 0},  // an absolute path is taken as it stands
      {"\\\\server\\share\\setup.exe", false, 0},
      {"b.exe", true, 1},  // created with a warning: the stub will report it; verify calls it an error
      // Read in Windows-1252 it names nothing, but the stub may read config.txt in another code page.
      {"Caf\xC3\xA9.exe", true, 0},
  };
  for (const auto& c : cases) {
    const Result r = Run({"create", "-o", P("pkg.exe"), "--stub", P("stub.exe"), "--setup", c.setup, P("in")});
    EXPECT_EQ(r.code, 0) << c.setup << ": " << r.err;
    EXPECT_EQ(r.err.find("names no entry") != std::string::npos, c.warned) << c.setup << ": " << r.err;
    EXPECT_EQ(Run({"verify", P("pkg.exe")}).code, c.verifyCode) << c.setup;
  }
}

TEST_F(Sfxpack, ResultsThatCannotBeWrittenAreAFailure) {
  ASSERT_EQ(Create({"--setup", "a.exe", P("stub.exe")}).code, 0);
  std::ostream lost(nullptr);  // every write fails, as on a full disk
  std::ostringstream err;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"list", P("pkg.exe")}, {"verify", P("pkg.exe")}, {"--help"}}) {
    err.str("");
    EXPECT_EQ(sfxpack::Run(args, {lost, err, false}), 1) << args[0];
    EXPECT_NE(err.str().find("cannot write the results"), std::string::npos) << args[0] << ": " << err.str();
  }
}

TEST_F(Sfxpack, UsageErrors) {
  const std::vector<std::string> cases[] = {
      {},
      {"pack"},
      {"create", "--stub", "s.exe", "f"},
      {"create", "-o", "p.exe", "f"},
      {"create", "-o", "p.exe", "--stub", "s.exe"},
      {"create", "-o", "p.exe", "--stub", "s.exe", "--config", "c", "--title", "t", "f"},
      {"create", "-o", "p.exe", "-o", "q.exe", "--stub", "s.exe", "f"},
      {"create", "-o", "p.exe", "--stub", "s.exe", "--level", "9", "f"},
      {"create", "-o", "p.exe", "--stub"},
      {"list"},
      {"list", "a", "b"},
      {"extract", "a"},
      {"verify", "-x", "a"},
  };
  for (const auto& args : cases) {
    const Result r = Run(args);
    EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find("sfxpack --help"), std::string::npos);
  }
  const Result help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("sfxpack extract PACKAGE DIR"), std::string::npos);
  EXPECT_NE(help.out.find("2 usage error"), std::string::npos);
#ifdef _WIN32
  EXPECT_EQ(Run({"/?"}).out, help.out) << "asked as Windows programs are";
#endif
  const Result createHelp = Run({"create", "-o", "x", "--help"});
  EXPECT_EQ(createHelp.code, 0);
  EXPECT_EQ(createHelp.out.find("sfxpack list"), std::string::npos) << "only the command's own usage";
  EXPECT_NE(createHelp.out.find("--config FILE"), std::string::npos);

  // An option's value and what follows "--" are taken as they are.
  WriteFile(Path("in/a.txt"), "x");
  const Result titled = Run({"create", "-o", P("pkg.exe"), "--stub", P("stub.exe"), "--title", "-h", P("in")});
  EXPECT_EQ(titled.code, 0) << titled.err;
  EXPECT_NE(Run({"list", "--", P("pkg.exe")}).out.find("Title=-h"), std::string::npos);
}

TEST_F(Sfxpack, BadPackagesAreRefusedByVerifyAndExtract) {
  auto package = [&](std::vector<TestEntry> entries) {
    const std::vector<std::uint8_t> p = MakePayload(entries);
    return stubImage_ + std::string(p.begin(), p.end());
  };
  const std::string good = package({{u"a.exe", "x"}, {u"config.txt", "Setup=A.EXE"}});
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
    bool extractable;
  } cases[] = {
      {"truncated", good.substr(0, good.size() - 1), "runs past the end of the file", false},
      {"not an image", "MZ" + std::string(2000, '\0'), "not a valid package", false},
      {"the stub itself", stubImage_, "nothing follows the executable image (a stub without a payload)", false},
      {"two configurations", package({{u"a.exe", "x"}, {u"config.txt", ""}, {u"Config.Txt", ""}}), "2 configuration entries", true},
      {"Setup names nothing", package({{u"a.exe", "x"}, {u"config.txt", "Setup=b.exe"}}), "Setup=b.exe names no entry", true},
      {"parent component", package({{u"..\\evil.exe", "x"}}), "\".\" or \"..\" component", false},
      {"rooted name", package({{u"\\evil.exe", "x"}}), "rooted", false},
      {"drive", package({{u"C:\\evil.exe", "x"}}), "drive", false},
      {"slash parent", package({{u"a/../../evil.exe", "x"}}), "component", false},
      {"subfolder", package({{u"data\\a.dat", "x"}}), "creates no subfolders", true},
      {"only dots and spaces", package({{u" . ", "x"}}), "only dots and spaces", false},
      {"configuration over 1 MiB", package({{u"a.exe", "x"}, {u"config.txt", std::string((1 << 20) + 1, ';')}}),
       "config.txt is larger than 1 MiB", true},
  };
  for (const Case& c : cases) {
    WriteFile(Path("bad.exe"), c.bytes);
    const Result verified = Run({"verify", P("bad.exe")});
    EXPECT_EQ(verified.code, 1) << c.what;
    EXPECT_NE(verified.err.find(c.message), std::string::npos) << c.what << ": " << verified.err;
    EXPECT_NE(verified.err.find("bad package"), std::string::npos) << c.what;
    const Result extracted = Run({"extract", P("bad.exe"), P("out/deep")});
    EXPECT_EQ(extracted.code, c.extractable ? 0 : 1) << c.what;
    if (!c.extractable) {
      EXPECT_FALSE(fs::exists(Path("out"))) << c.what << ": nothing is written";
    }
    fs::remove_all(Path("out"));
  }
  WriteFile(Path("good.exe"), good);
  EXPECT_EQ(Run({"verify", P("good.exe")}).code, 0) << "Setup matches without regard to case";
  // What the stub refuses is still listed.
  WriteFile(Path("big.exe"), package({{u"a.exe", "x"}, {u"config.txt", std::string((1 << 20) + 1, ';')}}));
  const Result listed = Run({"list", P("big.exe")});
  EXPECT_EQ(listed.code, 0);
  EXPECT_NE(listed.out.find("a.exe"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("Configuration:\n  (not shown: larger than 1 MiB)"), std::string::npos) << listed.out;
  EXPECT_NE(listed.err.find("warning: config.txt is larger than 1 MiB"), std::string::npos) << listed.err;
}

#ifndef _WIN32
// Wine makes no symbolic links; the cross test crafts one for the Windows build from Linux.
TEST_F(Sfxpack, ExtractNeverWritesThroughASymbolicLink) {
  WriteFile(Path("outside/secret.txt"), "keep");
  const std::vector<std::uint8_t> p =
      MakePayload({{u"first.txt", "1"}, {u"a.txt", "evil"}, {u"sub\\b.txt", "evil"}, {u"config.txt", ""}});
  WriteFile(Path("pkg.exe"), stubImage_ + std::string(p.begin(), p.end()));
  struct Case {
    const char* what;
    std::string link;
    fs::path to;
  } cases[] = {
      {"a link to a file outside", "a.txt", Path("outside/secret.txt")},
      {"a link to a folder outside", "sub", Path("outside")},
      {"a dangling link", "a.txt", Path("outside/new.txt")},
  };
  for (const Case& c : cases) {
    fs::create_directories(Path("out"));
    fs::create_symlink(c.to, Path("out") / c.link);
    const Result r = Run({"extract", P("pkg.exe"), P("out")});
    EXPECT_EQ(r.code, 1) << c.what;
    EXPECT_NE(r.err.find("refusing to write through the symbolic link \"" + P("out/" + c.link) + "\""),
              std::string::npos)
        << c.what << ": " << r.err;
    EXPECT_FALSE(fs::exists(Path("out/first.txt"))) << c.what << ": nothing is written";
    EXPECT_EQ(ReadFile(Path("outside/secret.txt")), "keep") << c.what;
    EXPECT_FALSE(fs::exists(Path("outside/new.txt"))) << c.what;
    EXPECT_FALSE(fs::exists(Path("outside/b.txt"))) << c.what;
    fs::remove_all(Path("out"));
  }
  // A plain file in the way is replaced, and a hard link to it elsewhere keeps its bytes.
  WriteFile(Path("out/a.txt"), "old");
  fs::create_hard_link(Path("out/a.txt"), Path("outside/hard.txt"));
  ASSERT_EQ(Run({"extract", P("pkg.exe"), P("out")}).code, 0);
  EXPECT_EQ(ReadFile(Path("out/a.txt")), "evil");
  EXPECT_EQ(ReadFile(Path("outside/hard.txt")), "old");
}
#endif

TEST_F(Sfxpack, ExtractRefusesAFileWhereAFolderMustBeBeforeWritingAnything) {
  struct Case {
    const char* what;
    std::vector<TestEntry> entries;
    const char* inTheWay;  // a file already in DIR, or nothing
    const char* message;
  } cases[] = {
      {"an entry, then a folder of that name", {{u"first.txt", "1"}, {u"x", "file"}, {u"x\\y", "in it"}}, nullptr,
       "the entry \"x\" is a file, not a folder"},
      {"a folder, then an entry of that name", {{u"first.txt", "1"}, {u"q/y", "in it"}, {u"q", "file"}}, nullptr,
       "the entry \"q\" is a file, not a folder"},
      {"a file in DIR", {{u"first.txt", "1"}, {u"sub\\b.txt", "in it"}}, "sub", "a file of that name exists"},
      {"a folder in DIR", {{u"first.txt", "1"}, {u"sub", "file"}}, "sub/inner/c.txt", "it is a directory"},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> p = MakePayload(c.entries);
    WriteFile(Path("pkg.exe"), stubImage_ + Bytes(p));
    fs::create_directories(Path("out"));
    if (c.inTheWay) WriteFile(Path("out") / c.inTheWay, "keep");
    const Result r = Run({"extract", P("pkg.exe"), P("out")});
    EXPECT_EQ(r.code, 1) << c.what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_FALSE(fs::exists(Path("out/first.txt"))) << c.what << ": nothing is written";
    fs::remove_all(Path("out"));
  }
  // Names that differ in case are one file on Windows and two on Linux.
  WriteFile(Path("pkg.exe"), stubImage_ + Bytes(MakePayload({{u"x", "file"}, {u"X\\y", "in it"}})));
#ifdef _WIN32
  EXPECT_NE(Run({"extract", P("pkg.exe"), P("out")}).err.find("the entry \"x\" is a file, not a folder"), std::string::npos);
#else
  EXPECT_EQ(Run({"extract", P("pkg.exe"), P("out")}).code, 0);
  EXPECT_EQ(ReadFile(Path("out/X/y")), "in it");
#endif
}

#ifndef _WIN32
// Wine makes no symbolic links.
TEST_F(Sfxpack, NewFilesAreCreatedNeverOpened) {
  WriteFile(Path("outside/secret.txt"), "keep");
  fs::create_symlink(Path("outside/secret.txt"), Path("link"));
  fs::create_symlink(Path("outside/none.txt"), Path("dangling"));
  WriteFile(Path("plain"), "old");
  for (const char* name : {"link", "dangling", "plain"}) {
    try {
      sfxpack::NewFile file(Path(name));
      ADD_FAILURE() << name << ": created over an existing name";
    } catch (const sfxpack::Failure& e) {
      EXPECT_NE(std::string(e.what()).find("cannot create \"" + P(name) + "\""), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(ReadFile(Path("outside/secret.txt")), "keep");
  EXPECT_FALSE(fs::exists(Path("outside/none.txt")));
  EXPECT_EQ(ReadFile(Path("plain")), "old") << "and not removed either";
  {
    sfxpack::NewFile file(Path("new"));
    file.Stream() << std::string(100000, 'n');
    file.Close(P("new"));
  }
  EXPECT_EQ(ReadFile(Path("new")), std::string(100000, 'n'));
  { sfxpack::NewFile unfinished(Path("unfinished")); }
  EXPECT_FALSE(fs::exists(Path("unfinished"))) << "a file not closed is removed";
}
#endif

TEST_F(Sfxpack, ListAndVerifyEscapeControlCharactersFromThePackage) {
  const std::vector<std::uint8_t> p = MakePayload(
      {{u"red\x1b[31m.txt", "x"}, {u"csi\u009b2J.txt", "x"}, {u"config.txt", "Title=\x1b]0;owned\x07\r\nSetup=a\x7f"}});
  WriteFile(Path("pkg.exe"), stubImage_ + std::string(p.begin(), p.end()));
  const Result listed = Run({"list", P("pkg.exe")});
  EXPECT_EQ(listed.code, 0);
  EXPECT_NE(listed.out.find("  red\\x1B[31m.txt\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("  csi\\u009B2J.txt\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("  Title=\\x1B]0;owned\\x07\n  Setup=a\\x7F\n"), std::string::npos) << listed.out;
  const Result verified = Run({"verify", P("pkg.exe")});
  EXPECT_EQ(verified.code, 1);
  EXPECT_NE(verified.err.find("red\\x1B[31m.txt"), std::string::npos) << verified.err;
  for (const std::string& text : {listed.out, listed.err, verified.out, verified.err}) {
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    EXPECT_EQ(text.find("\xC2\x9B"), std::string::npos) << text;
    EXPECT_EQ(text.find('\x07'), std::string::npos) << text;
  }
}

// The synthetic stub is PE32+ with its headers at 0x80: the optional header starts at 0x98.
constexpr std::size_t kChecksum = 0x98 + 64, kDirectoryCount = 0x98 + 108, kSecurity = 0x98 + 112 + 8 * 4;

// The same fields in a PE32 image (the product's stub), whose directory lies 16 bytes earlier.
struct SignatureFields {
  std::size_t checksum, count, security;
};
constexpr SignatureFields kPe32Plus{kChecksum, kDirectoryCount, kSecurity}, kPe32{0x98 + 64, 0x98 + 92, 0x98 + 96 + 8 * 4};

std::uint32_t Get32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
                                    static_cast<unsigned char>(b[at + 2]) << 16 |
                                    static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}

void Set32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// Signs as signing tools do, as far as the format goes: the table at the end, 8-byte aligned.
std::string Signed(std::string image, std::uint32_t tableAt, const SignatureFields& at = kPe32Plus) {
  image.resize(tableAt, '\0');
  Set32(image, at.count, 16);
  Set32(image, at.checksum, 0x1234);
  Set32(image, at.security, tableAt);
  Set32(image, at.security + 4, 24);
  return image + std::string(24, 'C');
}

TEST_F(Sfxpack, ASignedStubLeavesNoSignatureEntryInThePackage) {
  WriteFile(Path("a.txt"), "a");
  for (const bool plus : {true, false}) {
    const std::string image = plus ? stubImage_ : Bytes(MakeImage({0x80, 4, false, 0x600, 0x200}));
    const SignatureFields& at = plus ? kPe32Plus : kPe32;
    WriteFile(Path("signed-stub.exe"), Signed(image, static_cast<std::uint32_t>(image.size()), at));
    ASSERT_EQ(Run({"create", "-o", P("pkg.exe"), "--stub", P("signed-stub.exe"), P("a.txt")}).code, 0) << plus;
    const std::string package = ReadFile(Path("pkg.exe"));
    EXPECT_EQ(Get32(package, at.security), 0u) << plus;
    EXPECT_EQ(Get32(package, at.security + 4), 0u) << plus;
    EXPECT_EQ(Get32(package, at.checksum), 0u) << plus;
    EXPECT_EQ(package.find("CCCC"), std::string::npos) << plus << ": the stub's certificate is dropped";
    const Result verified = Run({"verify", P("pkg.exe")});
    EXPECT_EQ(verified.code, 0) << verified.err;
    EXPECT_NE(verified.out.find(P("pkg.exe") + ": not signed\n"), std::string::npos) << verified.out;
    // Signed in turn, the package's signature is found where its width puts the entry.
    WriteFile(Path("signed.exe"), Signed(package, static_cast<std::uint32_t>((package.size() + 7) / 8 * 8), at));
    EXPECT_NE(Run({"verify", P("signed.exe")}).out.find("the signature lies behind the payload and covers it"),
              std::string::npos) << plus;
  }
}

TEST_F(Sfxpack, VerifyTellsWhetherTheSignatureCoversThePayload) {
  WriteFile(Path("a.txt"), "abc");
  ASSERT_EQ(Create({P("a.txt")}).code, 0);
  const std::string package = ReadFile(Path("pkg.exe"));
  const auto end = static_cast<std::uint32_t>(package.size());
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
    const char* advice;  // none: a good package
  } cases[] = {
      {"signed after create", Signed(package, (end + 7) / 8 * 8),
       "signed (Authenticode); the signature lies behind the payload and covers it", nullptr},
      {"an entry left pointing into the payload", Signed(package, end - 2).substr(0, end),
       "signed (Authenticode), but the signature is damaged", "sign the package after creating it"},
      {"a table past the end of the file", Signed(package, end).substr(0, end + 4),
       "signed (Authenticode), but the signature is damaged", "sign the package after creating it"},
      // The table follows the payload directly when the payload ends on an 8-byte boundary.
      {"signed right behind the payload", Signed(stubImage_ + Bytes(MakePayload({{u"a.txt", "ab"}})), static_cast<std::uint32_t>(stubImage_.size()) + 24),
       "signed (Authenticode); the signature lies behind the payload and covers it", nullptr},
      {"bytes appended after signing", Signed(package, (end + 7) / 8 * 8) + "more",
       "signed (Authenticode), but bytes follow the signature", "4 bytes follow the signature"},
  };
  for (const Case& c : cases) {
    WriteFile(Path("signed.exe"), c.bytes);
    const Result r = Run({"verify", P("signed.exe")});
    EXPECT_EQ(r.code, c.advice ? 1 : 0) << c.what << ": " << r.err;
    EXPECT_NE(r.out.find(P("signed.exe") + ": " + c.says + "\n"), std::string::npos) << c.what << ": " << r.out;
    if (c.advice) {
      EXPECT_NE(r.err.find(c.advice), std::string::npos) << r.err;
    }
  }
}

TEST(Progress, OnlyForLargeTotalsOnATerminal) {
  std::ostringstream out;
  {
    sfxpack::Progress progress(&out, "Writing", 200ull << 20);
    progress.Advance(50ull << 20);
    progress.Advance(1);
    progress.Advance(150ull << 20);
  }
  EXPECT_EQ(out.str(), "\rWriting 25%\rWriting 100%\n");
  std::ostringstream small;
  sfxpack::Progress(&small, "Writing", 64ull << 20).Advance(64ull << 20);
  EXPECT_EQ(small.str(), "");
}

// A package that Windows does not take for a program is of no use to a user.
TEST_F(Sfxpack, WarnsAboutAPackageNameWithoutExe) {
  WriteFile(Path("in/Setup.exe"), "MZ");
  for (const char* name : {"pkg", "pkg.exe.txt", "pkg.EXE"}) {
    const Result r =
        Run({"create", "-o", P(name), "--stub", P("stub.exe"), "--setup", "Setup.exe", "--title", "T", P("in")});
    EXPECT_EQ(r.code, 0) << r.err;
    const bool warned = r.err.find("\" does not end in .exe") != std::string::npos;
    EXPECT_EQ(warned, std::string(name) != "pkg.EXE") << name << ": " << r.err;
  }
}

#ifdef _WIN32
// Paths only Windows has: short names, letters in another case, the "\\?\" form, paths near
// MAX_PATH, read-only files.
class WindowsPaths : public Sfxpack {
 protected:
  static std::wstring Extended(const fs::path& path) { return L"\\\\?\\" + fs::absolute(path).wstring(); }
  std::vector<std::u16string> Names(const fs::path& package) {
    std::vector<std::u16string> names;
    for (const payload::Entry& entry : Directory(package)) names.push_back(entry.name);
    return names;
  }
};

TEST_F(WindowsPaths, AFileIsStoredUnderItsOwnName) {
  WriteFile(Path("in/MyApplicationInstaller.exe"), "MZ");
  wchar_t shortPath[MAX_PATH];
  ASSERT_NE(GetShortPathNameW(Path("in/MyApplicationInstaller.exe").c_str(), shortPath, MAX_PATH), 0u);
  ASSERT_NE(fs::path(shortPath).filename(), "MyApplicationInstaller.exe") << "the system makes short names here";
  for (const fs::path& typed : {fs::path(shortPath), Path("IN/MYAPPLICATIONINSTALLER.EXE")}) {
    ASSERT_EQ(Create({"--setup", "MyApplicationInstaller.exe", "--title", "T", sfxpack::PathToUtf8(typed)}).code, 0);
    EXPECT_EQ(Names(Path("pkg.exe")), (std::vector<std::u16string>{u"MyApplicationInstaller.exe", u"config.txt"}))
        << typed.string();
  }
}

TEST_F(WindowsPaths, AFolderInTheExtendedForm) {
  WriteFile(Path("in/a.txt"), "a");
  WriteFile(Path("in/b.txt"), "b");
  const Result r = Create({"--title", "T", sfxpack::PathToUtf8(Extended(Path("in")))});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Names(Path("pkg.exe")), (std::vector<std::u16string>{u"a.txt", u"b.txt", u"config.txt"}));
}

// The C run-time lists a folder by searching for "<full path>\\*" in MAX_PATH characters: beyond,
// it would list the current folder (under Wine) or nothing, and the package would hold the wrong
// files.
TEST_F(WindowsPaths, AFolderWhosePathIsTooLongForWindowsIsRefused) {
  WriteFile(Path("cwd/other.txt"), "not to be packed");
  const fs::path cwd = fs::current_path();
  fs::current_path(Path("cwd"));
  for (const std::size_t length : {257u, 258u}) {
    std::wstring folder = fs::absolute(Path("deep")).wstring();
    folder += L"\\" + std::wstring(length - folder.size() - 1, L'd');
    ASSERT_EQ(folder.size(), length);
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + fs::path(folder).parent_path().wstring()).c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
    const HANDLE file = CreateFileW((L"\\\\?\\" + folder + L"\\data.bin").c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    const Result r = Create({"--title", "T", sfxpack::PathToUtf8(folder)});
    if (length == 257) {
      EXPECT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(Names(Path("pkg.exe")), (std::vector<std::u16string>{u"data.bin", u"config.txt"}));
    } else {
      EXPECT_EQ(r.code, 1);
      EXPECT_NE(r.err.find("is too long for Windows to list it (more than 257 characters)"), std::string::npos)
          << r.err;
    }
    // Too deep for the fixture's removal.
    DeleteFileW((L"\\\\?\\" + folder + L"\\data.bin").c_str());
    RemoveDirectoryW((L"\\\\?\\" + folder).c_str());
  }
  fs::current_path(cwd);
}

// The C run-time calls a file that another program holds "Permission denied".
TEST_F(WindowsPaths, AFileHeldByAnotherProgramIsNamedAsSuch) {
  WriteFile(Path("in/a.txt"), "a");
  const std::string held = std::system_category().message(ERROR_SHARING_VIOLATION);
  {
    const HANDLE lock = CreateFileW(Path("in/a.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    const Result r = Create({"--title", "T", P("in/a.txt")});
    CloseHandle(lock);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot open \"" + P("in/a.txt") + "\" for reading: " + held), std::string::npos) << r.err;
  }
  ASSERT_EQ(Create({"--title", "T", P("in/a.txt")}).code, 0);
  const HANDLE lock = CreateFileW(Path("pkg.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  const Result r = Create({"--title", "U", P("in/a.txt")});
  CloseHandle(lock);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.find("Permission denied"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("cannot write \"" + P("pkg.exe") + "\": "), std::string::npos) << r.err;
  EXPECT_EQ(Leftovers(), (std::vector<std::string>{"pkg.exe"})) << "no temporary file";
}

TEST_F(WindowsPaths, ExtractToADriveThatIsNotThere) {
  WriteFile(Path("in/a.txt"), "a");
  ASSERT_EQ(Create({"--title", "T", P("in")}).code, 0);
  wchar_t drive[] = L"Q:\\";
  while (drive[0] > L'D' && GetDriveTypeW(drive) != DRIVE_NO_ROOT_DIR) --drive[0];
  const std::string folder = sfxpack::PathToUtf8(fs::path(drive) / "out");
  const Result r = Run({"extract", P("pkg.exe"), folder});
  EXPECT_EQ(r.code, 1);
  const std::string expected =
      "cannot create the folder \"" + folder + "\": there is no " + sfxpack::Quoted(fs::path(drive));
  EXPECT_NE(r.err.find(expected), std::string::npos)
      << r.err;
}

// The shell leaves wildcards to the program on Windows: a FILE's last part may hold them.
TEST_F(WindowsPaths, WildcardsInTheLastPartOfAFile) {
  // "a.dllx" and "readme.txt~" have short names that end in .DLL and .TXT.
  for (const char* file : {"B.dll", "a.dll", "a.dllx", "c.txt", "readme.txt", "readme.txt~", "libs/x.dat"})
    WriteFile(Path("in") / file, "x");
  const std::string in = P("in");
  const struct {
    std::string file;
    std::vector<std::u16string> stored;  // without config.txt; empty: refused
    std::string error;
  } cases[] = {
      {in + "\\*.dll", {u"B.dll", u"a.dll"}, ""},
      {in + "\\*.DLL", {u"B.dll", u"a.dll"}, ""},
      {in + "\\?.txt", {u"c.txt"}, ""},
      {in + "\\*.txt", {u"c.txt", u"readme.txt"}, ""},
      {in + "\\*", {u"B.dll", u"a.dll", u"a.dllx", u"c.txt", u"x.dat", u"readme.txt", u"readme.txt~"}, ""},
      {in + "\\*.*", {u"B.dll", u"a.dll", u"a.dllx", u"c.txt", u"x.dat", u"readme.txt", u"readme.txt~"}, ""},
      {in + "\\r*~", {u"readme.txt~"}, ""},
      {in + "\\lib?", {u"x.dat"}, ""},
      {sfxpack::PathToUtf8(Extended(Path("in"))) + "\\*.dll", {u"B.dll", u"a.dll"}, ""},
      {in + "\\*.cab", {}, "nothing matches \"" + in + "\\*.cab\""},
      {P("missing") + "\\*.dll", {}, "cannot search for \"" + P("missing") + "\\*.dll\": "},
      {P("i*") + "\\a.dll", {}, "cannot find \"" + P("i*") + "\\a.dll\""},
  };
  for (const auto& c : cases) {
    const Result r = Create({"--title", "T", c.file});
    if (c.stored.empty()) {
      EXPECT_EQ(r.code, 1) << c.file;
      EXPECT_NE(r.err.find(c.error), std::string::npos) << c.file << ": " << r.err;
      continue;
    }
    ASSERT_EQ(r.code, 0) << c.file << ": " << r.err;
    std::vector<std::u16string> expected = c.stored;
    expected.push_back(u"config.txt");
    EXPECT_EQ(Names(Path("pkg.exe")), expected) << c.file;
  }
}

TEST_F(WindowsPaths, ExtractReplacesAReadOnlyFile) {
  WriteFile(Path("in/a.txt"), "new");
  ASSERT_EQ(Create({"--title", "T", P("in")}).code, 0);
  WriteFile(Path("out/a.txt"), "old");
  SetFileAttributesW(Path("out/a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  const Result r = Run({"extract", P("pkg.exe"), P("out")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(Path("out/a.txt")), "new");
  EXPECT_EQ(ReadFile(Path("out/config.txt")), "Title=T\r\n") << "and the rest after it";
}
#endif

}  // namespace
