// Reading back, clearing, saving and shutting down; reference counting; stream errors.
#include "log_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace logging;
using log_testing::StreamLog;
using platform::String;

namespace {

// Each call makes a separate log, handed out through its memory-log interface.
std::shared_ptr<IkwMemoryLog> NewMemoryLog() { return std::make_shared<TkwMemoryLogEx>(); }

// A file in the temporary folder, removed afterwards.
class TempPath {
 public:
  // With a unique value of 0, GetTempFileNameW creates an empty file under a unique name, so the
  // file exists before any test uses it. The results of neither call are checked.
  TempPath() {
    wchar_t dir[MAX_PATH], name[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"log", 0, name);
    path_ = name;
  }
  ~TempPath() { DeleteFileW(path_.c_str()); }
  const String& Path() const { return path_; }

  // The string is sized from the file's length, so an empty file reads as an empty string.
  std::string Read() const {
    platform::TFileStream file(path_, platform::fmOpenRead);
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    file.ReadBuffer(bytes.data(), bytes.size());
    return bytes;
  }

 private:
  String path_;
};

TEST(MemoryLog, NewLogIsEmpty) {
  const auto log = NewMemoryLog();
  EXPECT_TRUE(log->Live());
  EXPECT_TRUE(log->IsEmpty());
  EXPECT_EQ(log->ToString(), L"");
}

// "abc" plus the line end is five bytes both in memory and on disk: one byte per character and no
// byte-order mark.
TEST(MemoryLog, LineIsStoredAsFiveBytes) {
  const auto log = NewMemoryLog();
  log->WriteLine(L"abc");
  EXPECT_FALSE(log->IsEmpty());
  EXPECT_EQ(log->ToString(), L"abc\r\n");
  TempPath file;
  log->SaveToFile(file.Path());
  EXPECT_EQ(file.Read(), "abc\r\n");
}

// Neither ToString nor SaveToFile empties the log or moves writing back, so later lines append
// after the existing text.
TEST(MemoryLog, ReadingLeavesTheTextAndWritesAppend) {
  const auto log = NewMemoryLog();
  log->WriteLine(L"abc");
  EXPECT_EQ(log->ToString(), L"abc\r\n");
  EXPECT_EQ(log->ToString(), L"abc\r\n");
  log->WriteLine(L"def");
  EXPECT_EQ(log->ToString(), L"abc\r\ndef\r\n");
  TempPath file;
  log->SaveToFile(file.Path());
  log->WriteLine(L"ghi");
  EXPECT_EQ(log->ToString(), L"abc\r\ndef\r\nghi\r\n");
}

// A short line after Clear leaves no trace of the longer one, so Clear resets both the size and
// the write position.
TEST(MemoryLog, ClearEmptiesAndWritingStartsAtTheBeginning) {
  const auto log = NewMemoryLog();
  log->WriteLine(L"a long first line");
  log->Clear();
  EXPECT_TRUE(log->IsEmpty());
  EXPECT_EQ(log->ToString(), L"");
  log->WriteLine(L"x");
  EXPECT_EQ(log->ToString(), L"x\r\n");
}

TEST(MemoryLog, SaveToFileReplacesTheFile) {
  const auto log = NewMemoryLog();
  TempPath file;
  // The temporary file stream closes at the end of this statement, before the log saves to the
  // file.
  platform::TFileStream(file.Path(), platform::fmCreate).WriteBuffer("older and longer", 16);
  log->WriteLine(L"new");
  log->SaveToFile(file.Path());
  // The file held 16 bytes and now holds five, so saving truncates the file rather than
  // overwriting it in place.
  EXPECT_EQ(file.Read(), "new\r\n");
}

TEST(MemoryLog, SaveToFileRaisesTheFileErrorAndReleasesTheLock) {
  const auto log = NewMemoryLog();
  log->WriteLine(L"a");
  TempPath dir;
  // ".missing" names a folder that does not exist, so creating the file fails. The error message
  // has to contain the full path.
  const String missing = dir.Path() + L".missing\\log.txt";
  try {
    log->SaveToFile(missing);
    FAIL() << "no error";
  } catch (const platform::EFCreateError& e) {
    EXPECT_NE(e.Message().find(missing), String::npos);
  }
  // The write runs on a second thread, which sees the lock as any other caller would.
  std::thread([&] { log->WriteLine(L"b"); }).join();  // would wait for ever on a lock left held
  EXPECT_EQ(log->ToString(), L"a\r\nb\r\n");
}

// After Shutdown the stream is gone: every write is dropped, and reading, clearing and saving
// see an empty log instead of touching freed memory.
TEST(MemoryLog, AfterShutdownNothingIsWrittenAndReadsAreEmpty) {
  // Shutdown is called twice here; the second call is accepted and the log stays not live.
  const auto log = NewMemoryLog();
  log->WriteLine(L"before");
  log->Shutdown();
  EXPECT_FALSE(log->Live());

  log->WriteLine(L"after");
  log->WriteLine(L"%s", {L"after"}, {loWriteTimeStamp, loWriteThreadId});
  log->WriteHeader(L"after");
  log->WriteException(platform::EWriteError(L"after"));
  log->WriteByte('x');
  log->Write("xy", 2);
  log->WriteCRLF();
  log->WriteTimeStamp();
  log->WriteThreadId();

  EXPECT_EQ(log->ToString(), L"");
  EXPECT_TRUE(log->IsEmpty());
  log->Clear();
  EXPECT_EQ(log->ToString(), L"");
  TempPath file;
  platform::TFileStream(file.Path(), platform::fmCreate).WriteBuffer("old", 3);
  // The file held "old" and is empty afterwards, so saving a shut-down log still creates the file
  // empty.
  log->SaveToFile(file.Path());
  EXPECT_EQ(file.Read(), "");
  log->Shutdown();
  EXPECT_FALSE(log->Live());
}

// A writer that records what reaches it.
class RecordingLog : public TkwLogEx {
 public:
  std::string bytes;

 protected:
  // Bytes reach a writer subclass here, and this one keeps them in a string so the test can see
  // exactly what got through.
  void DoWrite(const void* buffer, std::size_t count) override {
    bytes.append(static_cast<const char*>(buffer), count);
  }
};

TEST(LogWriter, ShutdownStopsBytesBeforeTheyReachTheWriter) {
  const auto writer = std::make_shared<RecordingLog>();
  const std::shared_ptr<IkwLog> log = writer;
  log->WriteLine(L"kept");
  log->Shutdown();
  const std::function<void()> writes[] = {
      [&] { log->WriteLine(L"dropped"); },
      [&] { log->WriteLine("dropped", {loWriteThreadId}); },
      [&] { log->WriteString(L"%d", {1}); },
      [&] { log->WriteSeparator(); },
      [&] { log->WriteHeader(L"dropped"); },
      [&] { log->WriteException(log_testing::ETraced(L"dropped", L"trace")); },
      [&] { log->WriteByte('x'); },
      [&] { log->WriteCRLF(); },
      [&] { std::thread([&] { log->WriteLine(L"dropped"); }).join(); },
  };
  for (const auto& write : writes) write();
  EXPECT_EQ(writer->bytes, "kept\r\n");
  EXPECT_EQ(log->ToString(), L"");  // the base writer keeps no text to give back
}

// Both pointers share one object. Resetting the first leaves it alive and usable, and the weak
// pointer expires only after the last reset.
TEST(LogWriter, LastReferenceDestroysTheWriter) {
  std::shared_ptr<IkwMemoryLog> log = NewMemoryLog();
  const std::weak_ptr<IkwMemoryLog> watch = log;
  std::shared_ptr<IkwLog> base = log;
  log.reset();
  EXPECT_FALSE(watch.expired());
  base->WriteLine(L"still here");
  base.reset();
  EXPECT_TRUE(watch.expired());
}

// One memory log answers both the memory-log and the log-stream interfaces. A stream log is a log
// stream but not a memory log, and the base writer is neither.
TEST(LogWriter, InterfacesAreReachedFromOneAnother) {
  const std::shared_ptr<IkwLog> memory = NewMemoryLog();
  const auto asMemory = std::dynamic_pointer_cast<IkwMemoryLog>(memory);
  ASSERT_NE(asMemory, nullptr);
  memory->WriteLine(L"one log");
  EXPECT_EQ(asMemory->ToString(), L"one log\r\n");
  EXPECT_NE(std::dynamic_pointer_cast<IkwLogStream>(memory), nullptr);

  const std::shared_ptr<IkwLog> stream = StreamLog().log;
  EXPECT_NE(std::dynamic_pointer_cast<IkwLogStream>(stream), nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<IkwMemoryLog>(stream), nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<IkwLogStream>(std::shared_ptr<IkwLog>(std::make_shared<RecordingLog>())),
            nullptr);
}

// Fails the first write, then behaves.
class FailingOnceStream : public platform::TMemoryStream {
 public:
  std::size_t Write(const void* buffer, std::size_t count) override {
    if (!failed_) {
      failed_ = true;
      // Raising only on the first call lets one test see both the error and a later write that
      // works.
      platform::RaiseWriteError();
    }
    return TMemoryStream::Write(buffer, count);
  }

 private:
  bool failed_ = false;
};

TEST(LogStream, StreamErrorsReachTheCallerAndReleaseTheLock) {
  const auto log = std::make_shared<TkwLogStreamEx>(std::make_unique<FailingOnceStream>());
  // The header's first write throws, so the rest of the header is abandoned and only the later
  // line reaches the stream.
  EXPECT_THROW(log->WriteHeader(L"lost"), platform::EWriteError);
  std::thread([&] { log->WriteLine(L"ok"); }).join();  // would wait for ever on a lock left held
  EXPECT_EQ(log->ToString(), L"ok\r\n");
}

// A stream that takes fewer bytes than offered: the writer does not check the count.
class ShortStream : public platform::TMemoryStream {
 public:
  std::size_t Write(const void* buffer, std::size_t count) override {
    // The stream drops the last byte of any write longer than one byte. "abc" is offered as three
    // bytes and two are kept, giving "ab"; the line end still arrives whole.
    return TMemoryStream::Write(buffer, count > 1 ? count - 1 : count);
  }
};

TEST(LogStream, ShortWritesAreNotReported) {
  const auto log = std::make_shared<TkwLogStreamEx>(std::make_unique<ShortStream>());
  EXPECT_NO_THROW(log->WriteLine(L"abc"));
  EXPECT_EQ(log->ToString(), L"ab\r\n");
}

TEST(LogStream, WritesGoToTheStreamsPosition) {
  auto stream = std::make_unique<platform::TMemoryStream>();
  stream->WriteBuffer("0123456789", 10);
  stream->SetPosition(4);
  const auto log = std::make_shared<TkwLogStreamEx>(std::move(stream));
  log->WriteString(L"ab");
  // The first write lands at position 4 and overwrites "45" without truncating the stream. After
  // ToString, the next write goes to the end, so reading the text leaves the position at the end
  // of the stream.
  EXPECT_EQ(log->ToString(), L"0123ab6789");
  log->WriteString(L"!");
  EXPECT_EQ(log->ToString(), L"0123ab6789!");
}

}  // namespace
