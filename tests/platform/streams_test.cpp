#include "platform/Classes.h"
#include "platform/IOUtils.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace platform;

namespace {

String TempFileName() {
  wchar_t folder[MAX_PATH], name[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  GetTempFileNameW(folder, L"stm", 0, name);
  return name;
}

bool CanOpen(const String& fileName, DWORD access) {
  const HANDLE handle = CreateFileW(fileName.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

// Creating replaces what was there and can be written; a sharing mode given with it decides what
// others may do meanwhile, and none given shares nothing.
TEST(FileStream, CreateReplacesTheFileAndSharesAsItsModeSays) {
  const String fileName = TempFileName();
  const struct {
    unsigned mode;
    bool othersRead, othersWrite;
  } cases[] = {
      {fmCreate, false, false},
      {fmCreate | fmShareExclusive, false, false},
      {fmCreate | fmShareDenyWrite, true, false},
      {fmCreate | fmShareDenyNone, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    {
      TFileStream old(fileName, fmCreate);
      old.WriteBuffer("old contents", 12);
    }
    TFileStream stream(fileName, c.mode);
    EXPECT_EQ(stream.Size(), 0);
    stream.WriteBuffer("new", 3);
    EXPECT_EQ(stream.Size(), 3);
    EXPECT_EQ(CanOpen(fileName, GENERIC_READ), c.othersRead);
    EXPECT_EQ(CanOpen(fileName, GENERIC_WRITE), c.othersWrite);
  }
  DeleteFileW(fileName.c_str());
  EXPECT_THROW(TFileStream(fileName + L"\\missing\\x", fmCreate | fmShareDenyWrite), EFCreateError);
}

// A memory stream stands only where it can hold bytes; a write whose end would lie past what the
// address space can hold writes nothing, rather than wrapping around to the front.
TEST(MemoryStream, StandsAndWritesOnlyWithinWhatMemoryCanHold) {
  TMemoryStream stream;
  stream.WriteBuffer("ABCDEFGH", 8);
  EXPECT_EQ(stream.Seek(-1, SeekOrigin::soBeginning), -1);
  const auto largest = static_cast<std::int64_t>(stream.Bytes().max_size());
  if (static_cast<std::uint64_t>(largest) < std::uint64_t{1} << 40) {
    // A 32-bit build: past 4 GiB it must not stand at the position cut to 32 bits.
    EXPECT_EQ(stream.Seek((std::int64_t{1} << 32) + 2, SeekOrigin::soBeginning), -1);
  }
  ASSERT_EQ(stream.Seek(largest, SeekOrigin::soBeginning), largest);
  EXPECT_EQ(stream.Write("xy", 2), 0u);
  EXPECT_EQ(stream.Bytes().size(), 8u);
  EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), "ABCDEFGH");
}

// A stream that gives or takes fewer bytes than asked is an error of its own kind, also when it
// copies: a payload that ends early or a disk that fills up must not pass for a complete copy.
TEST(Streams, ShortReadsAndWritesRaise) {
  const auto expectError = [](const char* what, const wchar_t* className, const wchar_t* message, auto&& action) {
    try {
      action();
      ADD_FAILURE() << what << ": no error";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.ClassName(), className) << what;
      EXPECT_EQ(e.Message(), message) << what;
    }
  };
  const String fileName = TempFileName();
  TFileStream(fileName, fmCreate).WriteBuffer("abc", 3);
  {
    TFileStream file(fileName, fmOpenRead);
    char buffer[4];
    expectError("read past the end", L"EReadError", L"Stream read error", [&] { file.ReadBuffer(buffer, 4); });
    file.SetPosition(1);
    TMemoryStream copy;
    expectError("copy past the end", L"EReadError", L"Stream read error", [&] { copy.CopyFrom(file, 3); });
    expectError("write to a file opened for reading", L"EWriteError", L"Stream write error",
                [&] { file.WriteBuffer("xyz", 3); });
    TMemoryStream source;
    source.WriteBuffer("xyz", 3);
    source.SetPosition(0);
    expectError("copy into a file opened for reading", L"EWriteError", L"Stream write error",
                [&] { file.CopyFrom(source, 3); });
  }
  DeleteFileW(fileName.c_str());
}

}  // namespace
