// Copying an entry into its file and proving, under a read-only lock, that the file holds it.
#include "platform/IOUtils.h"
#include "sfx/EntryFile.h"

#include <gtest/gtest.h>

#include <string>

using platform::String;

namespace {

// Each test gets a fresh folder under the temp path and a package in memory holding the 3 MiB
// entry at offset 100, with padding on both sides.
class EntryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = platform::TPath::Combine(platform::TPath::GetTempPath(), platform::NewGuidString());
    platform::TDirectory::CreateDirectory(folder_);
    // The entry's 3 MiB lie at offset 100 of the package, between other bytes.
    content_.resize(3 << 20);
    for (std::size_t i = 0; i < content_.size(); ++i) content_[i] = static_cast<char>(i * 7 + i / 4096);
    const std::string package = std::string(100, 'p') + content_ + std::string(50, 'q');
    source_.WriteBuffer(package.data(), package.size());
  }
  void TearDown() override { platform::TDirectory::Delete(folder_); }

  String Extract(const String& name) {
    const String file = folder_ + L"\\" + name;
    platform::TFileStream target(file, platform::fmCreate);
    std::vector<std::int64_t> reported;
    // Copies Size() bytes from offset 100 of source_; the callback gets the running total after
    // each chunk.
    sfx::CopyEntryBytes(source_, 100, Size(), target, [&](std::int64_t copied) { reported.push_back(copied); });
    EXPECT_EQ(reported, (std::vector<std::int64_t>{1 << 20, 2 << 20, 3 << 20})) << "one report per 1 MiB chunk";
    return file;
  }
  std::int64_t Size() const { return static_cast<std::int64_t>(content_.size()); }

  String folder_;
  std::string content_;
  platform::TMemoryStream source_;
};

TEST_F(EntryFile, AnUnchangedFileIsHeldSharedForReadingOnly) {
  const String file = Extract(L"a.bin");
  // Compares the file with the entry's bytes in source_ and returns the stream it keeps open,
  // positioned at 0.
  const auto held = sfx::OpenVerifiedEntryFile(file, source_, 100, Size());
  EXPECT_EQ(held->Position(), 0);
  EXPECT_EQ(CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                        nullptr),
            INVALID_HANDLE_VALUE)
      << "nobody may open it for writing";
  // The open must fail because of sharing, not for some other reason.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  const HANDLE reader =
      CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "the setup program can read it";
  CloseHandle(reader);
}

TEST_F(EntryFile, AnyChangeBeforeTheLockIsAnError) {
  struct Case {
    const char* what;
    std::int64_t at;     // where to write, -1: at the end
    std::string bytes;   // what to write
    bool truncate;       // cut the file to `at` instead
  } cases[] = {
      {"a changed byte in the last chunk", (3 << 20) - 1, "!", false},
      {"a changed first byte", 0, "\x01", false},
      {"bytes appended", -1, "more", false},
      {"the file cut short", 5, "", true},
  };
  for (const Case& c : cases) {
    const String file = Extract(L"b.bin");
    {
      // Opens the extracted file without any lock and alters it, as another process could.
      platform::TFileStream rewrite(file, platform::fmOpenWrite);
      rewrite.Seek(c.at < 0 ? 0 : c.at, c.at < 0 ? platform::SeekOrigin::soEnd : platform::SeekOrigin::soBeginning);
      // Cuts the file at offset 5; the write that follows is empty.
      if (c.truncate) SetEndOfFile(rewrite.Handle());
      rewrite.WriteBuffer(c.bytes.data(), c.bytes.size());
    }
    try {
      sfx::OpenVerifiedEntryFile(file, source_, 100, Size());
      ADD_FAILURE() << c.what << ": no error";
    } catch (const platform::Exception& e) {
      EXPECT_STREQ(e.ClassName(), L"EInOutError") << c.what;
      // Every kind of change gives the same error class and message, naming the file.
      EXPECT_EQ(e.Message(), L"The extracted file \"" + file + L"\" was changed before it could be locked") << c.what;
    }
  }
}

TEST_F(EntryFile, AnEmptyEntryIsAnEmptyFile) {
  const String file = folder_ + L"\\empty.bin";
  { platform::TFileStream target(file, platform::fmCreate); }
  // A zero-length entry matches a zero-length file.
  EXPECT_EQ(sfx::OpenVerifiedEntryFile(file, source_, 100, 0)->Size(), 0);
  platform::TFileStream(file + L"2", platform::fmCreate).WriteBuffer("x", 1);
  // A single byte in the file is already a mismatch for a zero-length entry.
  EXPECT_THROW(sfx::OpenVerifiedEntryFile(file + L"2", source_, 100, 0), platform::EInOutError);
}

}  // namespace
