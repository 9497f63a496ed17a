// What a user reads in a Windows console: names beyond ASCII as they are, whatever the console's
// code page, and UTF-8 where the output goes to a file.
#include "ConsoleText.h"
#include "Sfxpack.h"
#include "tests/support/synthetic_package.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A console of the test's own (Wine makes one when a display is there), cleared before each case.
class ConsoleText : public ::testing::Test {
 protected:
  // Frees any console the process already has, since AllocConsole fails while one is attached. It
  // then opens the screen buffer through CONOUT$ with an inheritable handle, so the sfxpack child
  // started by the last test can write to it directly. The code-page check makes a pass mean the
  // buffer converted the text, not that the console took UTF-8 bytes as they are.
  void SetUp() override {
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << GetLastError();
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    console_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_TRUE(sfxpack::IsConsole(console_));
    ASSERT_NE(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8)) << "the console must not take UTF-8 as it is";
  }
  void TearDown() override {
    CloseHandle(console_);
    FreeConsole();
  }
  void Clear() {
    const COORD origin{0, 0};
    DWORD written = 0;
    // Writes 800 blanks from the top left, wrapping from row to row, then puts the cursor back
    // there so the next output starts on the first row.
    FillConsoleOutputCharacterW(console_, L' ', 80 * 10, origin, &written);
    SetConsoleCursorPosition(console_, origin);
  }
  // The first `rows` rows of the screen, without the spaces after their text.
  std::vector<std::wstring> Screen(int rows) const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console_, &info);
    std::vector<std::wstring> screen;
    for (SHORT row = 0; row < rows; ++row) {
      std::wstring text(static_cast<std::size_t>(info.dwSize.X), L' ');
      DWORD read = 0;
      ReadConsoleOutputCharacterW(console_, text.data(), static_cast<DWORD>(text.size()), COORD{0, row}, &read);
      // A row of nothing but spaces gives npos, and npos + 1 wraps to 0, so that row becomes an
      // empty string.
      text.resize(text.find_last_not_of(L' ') + 1);
      screen.push_back(text);
    }
    return screen;
  }
  HANDLE console_ = INVALID_HANDLE_VALUE;
};

TEST_F(ConsoleText, CharactersSplitBetweenWritesAreShownWhole) {
  Clear();
  {
    sfxpack::ConsoleTextBuffer buffer(console_);
    std::ostream out(&buffer);
    // The flush hands the buffer half a character, and the first expected row shows it keeps that
    // byte until the rest arrives rather than writing it alone.
    out << "Gr\xC3" << std::flush << "\xB6\xC3\x9F" "e.dat\n";  // ö cut after its first byte
    out << "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC.txt\n";  // Ελληνικά.txt
    out << "100 \xE2\x82" << std::flush;                // € cut after two of its three bytes
    out << "\xAC" << std::flush;
  }
  // The buffer's destruction at the end of the block above comes before the screen is read.
  const std::vector<std::wstring> expected{L"Gr\u00f6\u00dfe.dat",
                                          L"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac.txt", L"100 \u20ac"};
  EXPECT_EQ(Screen(3), expected);
}

// sfxpack then exits with 1: its results could not be written.
TEST_F(ConsoleText, AFailedWriteMakesTheStreamBad) {
  wchar_t folder[MAX_PATH], name[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  // With 0 as the unique number, GetTempFileNameW creates the file, and FILE_FLAG_DELETE_ON_CLOSE
  // removes it again when the handle closes below.
  GetTempFileNameW(folder, L"con", 0, name);
  const HANDLE notAConsole =
      CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  {
    // A disk file handle is not a console, so the write that the buffer attempts is expected to
    // fail.
    sfxpack::ConsoleTextBuffer buffer(notAConsole);
    std::ostream out(&buffer);
    out << "a line\n";
    EXPECT_TRUE(out.bad());
  }
  CloseHandle(notAConsole);
}

// The program as a user runs it: `list` to the console and to a file.
TEST_F(ConsoleText, TheListShowsNamesAsTheyAreAndAFileGetsUtf8) {
  const fs::path dir = fs::temp_directory_path() / ("sfxpack-console-" + std::to_string(std::random_device()()));
  fs::create_directories(dir);
  const std::string name = "Gr\xC3\xB6\xC3\x9F" "e.dat";
  // u8path makes the path read the bytes as UTF-8, not in the narrow code page.
  std::ofstream(dir / fs::u8path(name)) << "x";
  const std::vector<std::uint8_t> stub = testing_support::MakeImage({0x80, 4, true, 0x600, 0x200});
  std::ofstream(dir / "stub.exe", std::ios::binary)
      .write(reinterpret_cast<const char*>(stub.data()), static_cast<std::streamsize>(stub.size()));
  std::ostringstream out, err;
  ASSERT_EQ(sfxpack::Run({"create", "-o", (dir / "pkg.exe").string(), "--stub", (dir / "stub.exe").string(),
                          (dir / fs::u8path(name)).string()},
                         {out, err, false}),
            0)
      << err.str();

  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // sfxpack.exe is looked for two folders above the one holding the test executable.
  const fs::path sfxpack = fs::path(self).parent_path().parent_path().parent_path() / "sfxpack.exe";
  const auto list = [&](HANDLE output) {
    // The program path is repeated, quoted, as the first argument, because CreateProcessW parses
    // the command line apart from lpApplicationName. The string is writable because CreateProcessW
    // may change its buffer.
    std::wstring command = L"\"" + sfxpack.wstring() + L"\" list \"" + (dir / "pkg.exe").wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = output;
    PROCESS_INFORMATION pi{};
    // Inheriting handles together with STARTF_USESTDHANDLES gives the child the passed handle as
    // its standard output and error.
    ASSERT_TRUE(CreateProcessW(sfxpack.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        << GetLastError();
    WaitForSingleObject(pi.hProcess, 60000);
    // Starting at 1 keeps a failed GetExitCodeProcess from passing. A child still running after 60
    // seconds reports STILL_ACTIVE, which fails too.
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  };

  Clear();
  list(console_);
  bool shown = false;
  // Only a row ending in a space and the name counts, so whatever comes before the name on that
  // row does not matter.
  for (const std::wstring& row : Screen(10)) shown = shown || row.ends_with(L" Gr\u00f6\u00dfe.dat");
  EXPECT_TRUE(shown) << "the console shows the name as it is";

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE file = CreateFileW((dir / "list.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                  0, nullptr);
  // Redirected to a file, the child is expected to write the raw UTF-8 bytes of the name followed
  // by CRLF.
  list(file);
  CloseHandle(file);
  std::ifstream in(dir / "list.txt", std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(written.find(" " + name + "\r\n"), std::string::npos) << written;
  // The stream is closed before the folder is removed, since Windows does not delete a file that
  // is still open.
  in.close();
  fs::remove_all(dir);
}

}  // namespace
