// Threads writing at once: every unit arrives whole.
#include "log_test_support.h"

#include <gtest/gtest.h>

#include <mutex>
#include <atomic>
#include <map>
#include <regex>
#include <thread>
#include <vector>

using namespace logging;
using log_testing::kStampPattern;
using platform::String;

namespace {

// Gives up the processor after every write, so that without the lock other threads' bytes would
// fall between the parts of a unit.
class YieldingStream : public platform::TMemoryStream {
 public:
  std::size_t Write(const void* buffer, std::size_t count) override {
    const std::size_t n = TMemoryStream::Write(buffer, count);
    SwitchToThread();
    return n;
  }
};

// Lets a number of threads start together. (Spins: std::latch waits on this toolchain can miss
// their wake-up and hang.)
class StartLine {
 public:
  explicit StartLine(int threads) : waiting_(threads) {}
  void ArriveAndWait() {
    --waiting_;
    while (waiting_ > 0) SwitchToThread();
  }

 private:
  std::atomic<int> waiting_;
};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2)
    lines.push_back(text.substr(begin, end - begin));
  EXPECT_EQ(begin, text.size()) << "text after the last line end";
  return lines;
}

// What each thread wrote, as read back from the log.
struct Counts {
  int lines = 0, headers = 0, errors = 0;
};

// Reads the log as a sequence of whole units: a line, a header (three lines) or an error report
// with a two-line stack trace (five lines). Fails at the first line that does not fit.
std::map<std::string, Counts> ParseUnits(const std::vector<std::string>& lines,
                                          const std::map<std::string, std::string>& threadIdOf) {
  const std::string separator(120, '-');
  const std::regex line(std::string(kStampPattern) + R"(\[Thread: +(\w+)\] (T\d) line (\d+))");
  const std::regex header(R"((T\d) header (\d+))");
  const std::regex error(std::string(kStampPattern) + R"(\[Thread: +(\w+)\] Error: ETraced - (T\d) error (\d+))");
  std::map<std::string, Counts> counts;
  std::map<std::string, int> lastLine, lastHeader, lastError;
  const std::string end = "<end>";
  auto at = [&](std::size_t i) -> const std::string& { return i < lines.size() ? lines[i] : end; };
  for (std::size_t i = 0; i < lines.size();) {
    std::smatch m;
    if (std::regex_match(lines[i], m, line)) {
      const std::string name = m[10];
      EXPECT_EQ(m[9], threadIdOf.at(name)) << lines[i];
      EXPECT_EQ(std::stoi(m[11]), lastLine[name]++) << lines[i];
      ++counts[name].lines;
      i += 1;
    } else if (lines[i] == separator && std::regex_match(at(i + 1), m, header) && at(i + 2) == separator) {
      EXPECT_EQ(std::stoi(m[2]), lastHeader[m[1]]++) << lines[i + 1];
      ++counts[m[1]].headers;
      i += 3;
    } else if (std::regex_match(lines[i], m, error) && at(i + 1) == separator && at(i + 2) == "at First" &&
               at(i + 3) == "at Second" && at(i + 4) == separator) {
      const std::string name = m[10];
      EXPECT_EQ(m[9], threadIdOf.at(name)) << lines[i];
      EXPECT_EQ(std::stoi(m[11]), lastError[name]++) << lines[i];
      ++counts[name].errors;
      i += 5;
    } else {
      ADD_FAILURE() << "line " << i << " is not the start of a whole unit: " << lines[i];
      break;
    }
  }
  return counts;
}

TEST(LogThreads, UnitsFromTwoThreadsNeverInterleave) {
  constexpr int kRounds = 200;
  const auto log = std::make_shared<TkwLogStreamEx>(std::make_unique<YieldingStream>());
  StartLine start(2);
  std::map<std::string, std::string> threadIdOf;
  std::mutex idsMutex;

  auto writer = [&](int n) {
    std::string name(1, 'T');
    name += std::to_string(n);
    {
      const std::lock_guard<std::mutex> lock(idsMutex);
      threadIdOf[name] = std::to_string(GetCurrentThreadId());
    }
    start.ArriveAndWait();
    for (int i = 0; i < kRounds; ++i) {
      log->WriteLine(L"T%d line %d", {n, i}, {loWriteTimeStamp, loWriteThreadId});
      log->WriteHeader(platform::Format(L"T%d header %d", {n, i}));
      log->WriteException(log_testing::ETraced(platform::Format(L"T%d error %d", {n, i}), L"at First\r\nat Second"));
    }
  };
  std::thread first(writer, 1), second(writer, 2);
  first.join();
  second.join();

  const std::string text = platform::StringToAnsi(log->ToString());
  const auto counts = ParseUnits(SplitLines(text), threadIdOf);
  for (const char* name : {"T1", "T2"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(counts.count(name));
    EXPECT_EQ(counts.at(name).lines, kRounds);
    EXPECT_EQ(counts.at(name).headers, kRounds);
    EXPECT_EQ(counts.at(name).errors, kRounds);
  }
}

// Holding the writer's lock keeps several units of one thread together.
TEST(LogThreads, HoldingTheLockKeepsUnitsTogether) {
  constexpr int kRounds = 100;
  const auto log = std::make_shared<TkwLogStreamEx>(std::make_unique<YieldingStream>());
  StartLine start(2);
  auto writer = [&](char name) {
    start.ArriveAndWait();
    for (int i = 0; i < kRounds; ++i) {
      const platform::TCriticalSectionGuard guard(log->Lock());
      log->WriteLine(std::string(1, name) + " first");
      log->WriteLine(std::string(1, name) + " second");
    }
  };
  std::thread a(writer, 'A'), b(writer, 'B');
  a.join();
  b.join();

  const auto lines = SplitLines(platform::StringToAnsi(log->ToString()));
  ASSERT_EQ(lines.size(), 4u * kRounds);
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    ASSERT_EQ(lines[i].substr(1), " first") << i;
    ASSERT_EQ(lines[i + 1], lines[i].substr(0, 1) + " second") << i;
  }
}

}  // namespace
