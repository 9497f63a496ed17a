/*
 * Tests the reading of a self-extracting package: an executable image followed by a payload of a
 * 32-bit entry count and, per entry, a name (a 32-bit length and UTF-16 characters), a 32-bit size
 * and the bytes. The entry named config.txt is parsed into key/value pairs. Each test builds a
 * package with the synthetic package helpers, writes it to a temporary file and constructs
 * TSfxInfo from that path. Every failure is checked as a platform::Exception by its class name and
 * message.
 */
#include "sfx/untSFX.h"
#include "tests/support/synthetic_package.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testing_support;
using platform::String;
using sfx::TSfxInfo;

namespace {

// The synthetic image uses the header kind of this build, PE32+ when pointers are 8 bytes, so it
// matches what the reader expects.
constexpr bool kPe32Plus = sizeof(void*) == 8;

// Writes bytes to a fresh file in the temporary folder and removes it afterwards.
class TempFile {
 public:
  explicit TempFile(const std::vector<std::uint8_t>& bytes) {
    wchar_t dir[MAX_PATH], name[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // A unique value of 0 makes GetTempFileNameW create the file too; fmCreate then writes over
    // it.
    GetTempFileNameW(dir, L"pkg", 0, name);
    path_ = name;
    platform::TFileStream(path_, platform::fmCreate).WriteBuffer(bytes.data(), bytes.size());
  }
  ~TempFile() { DeleteFileW(path_.c_str()); }
  const String& Path() const { return path_; }

 private:
  String path_;
};

TSfxInfo Read(const std::vector<TestEntry>& entries) {
  // The file is deleted when Read returns, so TSfxInfo must have read everything it reports in its
  // constructor.
  TempFile file(MakePackage(entries, kPe32Plus));
  return TSfxInfo(file.Path());
}

TEST(SfxInfo, ReadsEntriesAndConfiguration) {
  const TSfxInfo info = Read({{u"Setup.exe", "exe"},
                              {u"Setup.dat", std::string(1000, 'd')},
                              {u"SetupDemos.dat", "demo"},
                              {u"config.txt", "Setup=Setup.exe\r\nTitle=Demo Product 2.0\r\nTempMode\r\n"}});
  ASSERT_EQ(info.FileCount(), 4);
  EXPECT_EQ(info.Files(0).FileName, L"Setup.exe");
  EXPECT_EQ(info.Files(1).Size, 1000);
  // The second entry starts after the first entry's 3 bytes ("exe"), a 4-byte name length, 18
  // bytes for "Setup.dat" in UTF-16 and a 4-byte size.
  EXPECT_EQ(info.Files(1).StartPosition, info.Files(0).StartPosition + 3 + 4 + 18 + 4);
  EXPECT_EQ(info.Files(3).FileName, L"config.txt");
  EXPECT_EQ(info.Config().Values(L"Setup"), L"Setup.exe");
  EXPECT_EQ(info.Config().Values(L"Title"), L"Demo Product 2.0");
  // A line without "=" still counts towards Count() but never matches a key.
  EXPECT_EQ(info.Config().Values(L"TempMode"), L"");
  EXPECT_EQ(info.Config().Count(), 3);
}

TEST(SfxInfo, TheLastConfigEntryWinsWithoutRegardToCase) {
  // The two names differ only in case; the later entry's text becomes the configuration.
  const TSfxInfo info = Read({{u"config.txt", "Title=first"}, {u"CONFIG.TXT", "Title=second"}});
  EXPECT_EQ(info.Config().Values(L"Title"), L"second");
}

TEST(SfxInfo, CountZeroAndEmptyNameAndEmptyConfig) {
  const TSfxInfo none = Read({});
  EXPECT_EQ(none.FileCount(), 0);
  EXPECT_EQ(none.Config().Count(), 0);

  // An entry with an empty name is still read, and an empty configuration yields no pairs.
  const TSfxInfo odd = Read({{u"", "x"}, {u"config.txt", ""}});
  EXPECT_EQ(odd.FileCount(), 2);
  EXPECT_EQ(odd.Files(0).FileName, L"");
  EXPECT_EQ(odd.Config().Count(), 0);
}

TEST(SfxInfo, KeyLookupRules) {
  struct Case {
    const char* config;
    const wchar_t* key;
    const wchar_t* value;
  } cases[] = {
      {"setup=a.exe", L"Setup", L"a.exe"},                 // names compare without case
      {"Setup =a.exe", L"Setup", L""},                    // the blank belongs to the name
      {"Setup= a.exe ", L"Setup", L" a.exe "},            // the value is kept as it stands
      {"Setup=a=b", L"Setup", L"a=b"},                    // split at the first "="
      {"Setup=one\nSetup=two", L"Setup", L"one"},         // the first match wins
      {"\xEF\xBB\xBFSetup=a.exe", L"Setup", L""},         // a UTF-8 mark hides the first key
      {"\xEF\xBB\xBFSetup=a.exe\r\nTitle=t", L"Title", L"t"},
      {"A=1\rSetup=lone CR\n", L"Setup", L"lone CR"},     // CR, LF and CR LF all end lines
      {"Setup", L"Setup", L""},                           // no "=": never a match
  };
  for (const Case& c : cases) {
    const TSfxInfo info = Read({{u"config.txt", c.config}});
    EXPECT_EQ(info.Config().Values(c.key), c.value) << c.config;
  }
}

TEST(SfxInfo, ConfigTextIsDecodedFromTheAnsiCodePage) {
  const TSfxInfo info = Read({{u"config.txt", "Title=Caf\xE9"}});
  // The expected text is decoded with the same conversion, so the test holds under any system ANSI
  // code page.
  EXPECT_EQ(info.Config().Values(L"Title"), platform::AnsiToString("Caf\xE9"));
}

TEST(SfxInfo, MalformedPackagesEndWithAReadError) {
  const auto good = MakePackage({{u"a.bin", "12345"}, {u"config.txt", "Setup=a.bin"}}, kPe32Plus);
  std::vector<std::vector<std::uint8_t>> bad;
  bad.emplace_back(good.begin(), good.end() - 1);  // truncated entry
  auto negative = good;  // the synthetic image ends at 0x600, where the count stands
  // Four 0xFF bytes make the count -1 as a signed 32-bit value.
  std::fill_n(negative.begin() + 0x600, 4, 0xFF);
  bad.push_back(negative);
  std::vector<std::uint8_t> notAnImage = good;
  // Changing the first byte spoils the image's signature, so the file is no longer a recognised
  // executable.
  notAnImage[0] = 'X';
  bad.push_back(notAnImage);
  for (const auto& bytes : bad) {
    TempFile file(bytes);
    try {
      TSfxInfo info(file.Path());
      ADD_FAILURE() << "no error";
    } catch (const platform::Exception& e) {
      EXPECT_STREQ(e.ClassName(), L"EReadError");
      EXPECT_EQ(e.Message(), L"Stream read error");
    }
  }
}

TEST(SfxInfo, AConfigurationOfMoreThan1MiBIsRefusedBeforeItIsRead) {
  // A crafted "config.txt" of almost 2 GiB: its bytes stay a hole in the file.
  const std::int32_t huge = 0x7FFFFFF0;
  // Exactly 1 MiB is accepted and one byte more is refused, as is the huge size.
  const std::vector<std::pair<std::int32_t, bool>> sizes = {{1 << 20, true}, {(1 << 20) + 1, false}, {huge, false}};
  for (const auto& [size, accepted] : sizes) {
    PeHeader header;
    header.pe32Plus = kPe32Plus;
    auto bytes = MakeImage(header);
    payload::AppendInt32(bytes, 2);
    payload::AppendName(bytes, u"a.bin");
    payload::AppendInt32(bytes, 1);
    bytes.push_back('x');
    payload::AppendName(bytes, payload::kConfigName);
    payload::AppendInt32(bytes, size);
    TempFile file(bytes);
    {
      platform::TFileStream stream(file.Path(), platform::fmOpenReadWrite);
      // This seeks size - 1 bytes past the end and writes one byte, so exactly `size` bytes follow
      // the size field. For 1 << 20 that is 1,048,575 bytes of gap plus the written byte.
      stream.Seek(size - 1, platform::SeekOrigin::soEnd);
      stream.WriteBuffer("\n", 1);
    }
    try {
      const TSfxInfo info(file.Path());
      EXPECT_TRUE(accepted) << size;
      EXPECT_EQ(info.FileCount(), 2);
    } catch (const platform::Exception& e) {
      EXPECT_FALSE(accepted) << size;
      EXPECT_STREQ(e.ClassName(), L"EReadError");
      EXPECT_EQ(e.Message(), L"The configuration config.txt is larger than 1 MiB");
    }
  }
}

TEST(SfxInfo, AMissingFileIsAnOpenError) {
  try {
    TSfxInfo info(L"C:\\no\\such\\package.exe");
    ADD_FAILURE() << "no error";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.ClassName(), L"EFOpenError");
    EXPECT_EQ(e.Message().rfind(L"Cannot open file \"C:\\no\\such\\package.exe\". ", 0), 0u) << e.Message().c_str();
  }
}

TEST(SfxInfo, APayloadMayLiePastTwoGigabytes) {
  // The image's last section ends at 2.25 GiB, the payload follows; the gap stays a hole in the
  // file, so the test writes next to nothing.
  PeHeader header;
  header.pe32Plus = kPe32Plus;
  header.lastRawOffset = 0x90000000;
  header.lastRawSize = 0x200;
  // The payload begins right after the last section: 0x90000000 + 0x200.
  const std::int64_t start = 0x90000200;
  TempFile file(MakeHead(header));
  {
    platform::TFileStream stream(file.Path(), platform::fmOpenReadWrite);
    stream.SetPosition(start);
    const auto payload = MakePayload({{u"big.bin", "content"}, {u"config.txt", "Title=far"}});
    stream.WriteBuffer(payload.data(), payload.size());
  }
  const TSfxInfo info(file.Path());
  EXPECT_EQ(info.DataStartPosition(), start);
  ASSERT_EQ(info.FileCount(), 2);
  // The first entry's data follows the count (4), the name length (4), "big.bin" in UTF-16 (14)
  // and the size (4).
  EXPECT_EQ(info.Files(0).StartPosition, start + 4 + 4 + 14 + 4);
  EXPECT_EQ(info.Config().Values(L"Title"), L"far");
}

DWORD WINAPI CloseAfterAMoment(void* handle) {
  Sleep(400);
  CloseHandle(handle);
  return 0;
}

TEST(SfxInfo, AFileLockedForAMomentIsOpenedOnceItIsFree) {
  TempFile file(MakePackage({{u"config.txt", "Title=locked"}}, kPe32Plus));
  // A share mode of 0 denies every other open, so TSfxInfo succeeds only if it retries until the
  // thread closes this handle about 400 ms later.
  const HANDLE lock = CreateFileW(file.Path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  // A scanner lets go of a fresh download after a moment.
  const HANDLE release = CreateThread(nullptr, 0, &CloseAfterAMoment, lock, 0, nullptr);
  const TSfxInfo info(file.Path());
  EXPECT_EQ(info.Config().Values(L"Title"), L"locked");
  // The thread still owns the handle, so the test waits for it to finish before the temporary file
  // is deleted.
  WaitForSingleObject(release, INFINITE);
  CloseHandle(release);
}

TEST(SfxInfo, NtHeadersOfThisBuild) {
  // These are the NT header sizes for 64-bit and 32-bit images, so kPe32Plus must match the
  // headers this build compiles against.
  EXPECT_EQ(sizeof(IMAGE_NT_HEADERS), kPe32Plus ? 264u : 248u);
}

}  // namespace
