// The bytes each writing operation produces.
#include "log_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <thread>

using namespace logging;
using log_testing::kSeparatorLine;
using log_testing::kStampPattern;
using log_testing::StreamLog;
using platform::String;

namespace {

// Each case writes one unit to a fresh stream log and compares every byte. The thread-id cases run
// on the main thread, so the id is written as "Main". Formatted calls fill a printf-like pattern
// from a braced argument list; "%4d" with 52 gives "  52". A plain WriteLine passes "%" through
// untouched.
TEST(LogText, UnitsWithoutPrefixes) {
  // The empty string in the middle shows that WriteStrings writes a bare line end for it rather
  // than skipping it.
  platform::TStringList strings;
  strings.Add(L"one");
  strings.Add(L"");
  strings.Add(L"three");
  const struct {
    const char* name;
    std::function<void(IkwLog&)> write;
    std::string expected;
  } cases[] = {
      {"line", [](IkwLog& l) { l.WriteLine(L"abc"); }, "abc\r\n"},
      {"empty line", [](IkwLog& l) { l.WriteLine(L""); }, "\r\n"},
      {"byte-string line", [](IkwLog& l) { l.WriteLine("abc"); }, "abc\r\n"},
      {"string has no line end", [](IkwLog& l) { l.WriteString(L"abc"); }, "abc"},
      {"plain text is not a format", [](IkwLog& l) { l.WriteLine(L"100% %s"); }, "100% %s\r\n"},
      {"formatted line",
       [](IkwLog& l) { l.WriteLine(L"%s %s", {L"EReadError", L"Stream read error"}); },
       "EReadError Stream read error\r\n"},
      {"formatted string", [](IkwLog& l) { l.WriteString(L"[%4d|%d]", {52, -3}); }, "[  52|-3]"},
      {"line end", [](IkwLog& l) { l.WriteCRLF(); }, "\r\n"},
      {"byte", [](IkwLog& l) { l.WriteByte(0xFF); }, "\xFF"},
      {"raw bytes", [](IkwLog& l) { l.Write("a\0b", 3); }, std::string("a\0b", 3)},
      {"separator", [](IkwLog& l) { l.WriteSeparator(); }, kSeparatorLine},
      {"header", [](IkwLog& l) { l.WriteHeader(L"abc"); }, kSeparatorLine + "abc\r\n" + kSeparatorLine},
      {"strings", [&](IkwLog& l) { l.WriteStrings(strings); }, "one\r\n\r\nthree\r\n"},
      {"thread id alone", [](IkwLog& l) { l.WriteThreadId(); }, "[Thread: Main] "},
      {"line with thread id", [](IkwLog& l) { l.WriteLine(L"x", {loWriteThreadId}); }, "[Thread: Main] x\r\n"},
      {"string with thread id", [](IkwLog& l) { l.WriteString("x", {loWriteThreadId}); }, "[Thread: Main] x"},
      {"formatted line with thread id",
       [](IkwLog& l) { l.WriteLine(L"%d", {7}, {loWriteThreadId}); },
       "[Thread: Main] 7\r\n"},
  };
  // A new StreamLog for each case keeps one case's bytes out of the next, and SCOPED_TRACE names
  // the failing case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StreamLog s;
    c.write(*s.log);
    EXPECT_EQ(s.Bytes(), c.expected);
  }
}

// 120 dashes plus the two-byte line end make 122. find_first_not_of returning 120 shows that the
// first byte after the dashes is the '\r'.
TEST(LogText, SeparatorIs120Dashes) {
  EXPECT_EQ(kSeparatorLine.size(), 122u);
  StreamLog s;
  s.log->WriteSeparator();
  EXPECT_EQ(s.Bytes().find_first_not_of('-'), 120u);
}

// Every combination of the two prefixes, in their fixed order: time stamp, then thread id.
TEST(LogText, OptionsPrefixTheLine) {
  // regex_match must cover the whole byte string, so nothing may follow the line end. The stamp
  // pattern ends in a space, so "x" comes straight after the last prefix.
  const std::string stamp = kStampPattern;
  const struct {
    TkwLogOptions options;
    std::string pattern;
  } cases[] = {
      {{}, "x\r\n"},
      {{loWriteThreadId}, R"(\[Thread: Main\] x\r\n)"},
      {{loWriteTimeStamp}, stamp + "x\r\n"},
      {{loWriteTimeStamp, loWriteThreadId}, stamp + R"(\[Thread: Main\] x\r\n)"},
      {{loWriteThreadId, loWriteTimeStamp}, stamp + R"(\[Thread: Main\] x\r\n)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    StreamLog s;
    s.log->WriteLine(L"x", c.options);
    EXPECT_TRUE(std::regex_match(s.Bytes(), std::regex(c.pattern))) << s.Bytes();
  }
}

// CompareFileTime can then order two local times as single counts. EXPECT_TRUE is used because
// ASSERT_TRUE cannot return from a function that returns a value. A failed conversion leaves the
// result zeroed and reports the failure.
FILETIME AsFileTime(const SYSTEMTIME& t) {
  FILETIME f{};
  EXPECT_TRUE(SystemTimeToFileTime(&t, &f));
  return f;
}

// The stamp is the local time of the write, to the millisecond.
TEST(LogText, TimeStampIsTheLocalTimeOfTheWrite) {
  // The times read just before and just after bracket the write, and the stamp must lie between
  // them, both ends included. All three are local times, so they are compared without any
  // time-zone conversion.
  StreamLog s;
  SYSTEMTIME before, after;
  GetLocalTime(&before);
  s.log->WriteTimeStamp();
  GetLocalTime(&after);

  std::smatch m;
  const std::string bytes = s.Bytes();
  // ASSERT_TRUE because the groups read below exist only when the match succeeded.
  ASSERT_TRUE(std::regex_match(bytes, m, std::regex(kStampPattern))) << bytes;
  SYSTEMTIME stamp{};
  stamp.wYear = static_cast<WORD>(std::stoi(m[1]));
  stamp.wMonth = static_cast<WORD>(std::stoi(m[2]));
  stamp.wDay = static_cast<WORD>(std::stoi(m[3]));
  stamp.wHour = static_cast<WORD>(std::stoi(m[4]));
  // Group 5, the separator, is skipped. It is captured only so the pattern can require the same
  // separator between minute, second and milliseconds.
  stamp.wMinute = static_cast<WORD>(std::stoi(m[6]));
  stamp.wSecond = static_cast<WORD>(std::stoi(m[7]));
  stamp.wMilliseconds = static_cast<WORD>(std::stoi(m[8]));
  const FILETIME first = AsFileTime(before), written = AsFileTime(stamp), last = AsFileTime(after);
  EXPECT_LE(CompareFileTime(&first, &written), 0) << bytes;
  EXPECT_LE(CompareFileTime(&written, &last), 0) << bytes;
}

// Checks zero padding and field widths. Day 5 gives "05", hour 7 gives "07" and 45 milliseconds
// give "045". Midnight pads every time field to zeros, and 23:59:58.999 keeps the same widths at
// the top of each range.
TEST(LogText, TimeStampText) {
  SYSTEMTIME t{};
  t.wYear = 2024;
  t.wMonth = 11;
  t.wDay = 5;
  t.wHour = 7;
  t.wMinute = 22;
  t.wSecond = 9;
  t.wMilliseconds = 45;
  SYSTEMTIME midnight{};
  midnight.wYear = 2026;
  midnight.wMonth = 1;
  midnight.wDay = 1;
  SYSTEMTIME last = t;
  last.wHour = 23;
  last.wMinute = 59;
  last.wSecond = 58;
  last.wMilliseconds = 999;
  const struct {
    SYSTEMTIME time;
    const wchar_t* separator;
    const wchar_t* expected;
  } cases[] = {
      {t, L":", L"[2024.11.05 07:22:09:045]"},
      {t, L".", L"[2024.11.05 07.22.09.045]"},  // the "." of the date are not separators
      {midnight, L":", L"[2026.01.01 00:00:00:000]"},
      {last, L":", L"[2024.11.05 23:59:58:999]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << String(c.expected));
    // The separator comes in through TFormatSettings, so these cases do not depend on the user's
    // locale the way WriteTimeStamp does.
    EXPECT_EQ(TimeStampText(c.time, platform::TFormatSettings{c.separator}), c.expected);
  }
}

// Changes the user's time separator for one test and puts the old one back.
class LocaleTimeSeparator {
 public:
  // The old separator is saved before the change so the destructor can restore it. The buffer
  // holds eight wide characters, terminator included. Only a successful change is undone.
  explicit LocaleTimeSeparator(const wchar_t* separator) {
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIME, old_, 8);
    changed_ = SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, separator) != FALSE;
  }
  ~LocaleTimeSeparator() {
    if (changed_) SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, old_);
  }
  bool Changed() const { return changed_; }

 private:
  wchar_t old_[8] = {};
  bool changed_ = false;
};

TEST(LogText, TimeStampUsesTheUsersTimeSeparator) {
  StreamLog s;
  {
    // The guard's scope closes before the bytes are read, so the user's separator is restored even
    // if ASSERT_TRUE returns early. The pattern then expects "." both in the date and between the
    // time parts.
    const LocaleTimeSeparator dot(L".");
    ASSERT_TRUE(dot.Changed());
    s.log->WriteTimeStamp();
  }
  EXPECT_TRUE(std::regex_match(s.Bytes(), std::regex(R"(\[\d{4}\.\d\d\.\d\d \d\d\.\d\d\.\d\d\.\d{3}\] )")))
      << s.Bytes();
}

// Ids other than the main thread's are right-aligned in four columns, so 7 becomes "   7". Wider
// ids are written in full, up to the largest DWORD.
TEST(LogText, ThreadIdText) {
  const struct {
    DWORD id;
    const wchar_t* expected;
  } cases[] = {
      {platform::MainThreadID(), L"Main"},
      {52, L"  52"},
      {7, L"   7"},
      {1234, L"1234"},
      {123456, L"123456"},
      {4294967295u, L"4294967295"},
  };
  for (const auto& c : cases) {
    // An id that happens to be the main thread's is "Main" whatever the case says.
    if (c.id == platform::MainThreadID() && c.expected != String(L"Main")) continue;
    SCOPED_TRACE(c.id);
    EXPECT_EQ(ThreadIdText(c.id), c.expected);
  }
}

// join makes the worker's stored id visible to this thread before it is read. "%4lu" gives the
// same right-aligned width of four that ThreadIdText uses.
TEST(LogText, WorkerThreadWritesItsNumber) {
  StreamLog s;
  DWORD workerId = 0;
  std::thread worker([&] {
    workerId = GetCurrentThreadId();
    s.log->WriteLine(L"x", {loWriteThreadId});
  });
  worker.join();
  ASSERT_NE(workerId, platform::MainThreadID());
  char expected[64];
  snprintf(expected, sizeof expected, "[Thread: %4lu] x\r\n", static_cast<unsigned long>(workerId));
  EXPECT_EQ(s.Bytes(), expected);
}

// WriteException adds the stamp and "Main" without being asked, then "Error: ", the class name and
// the message. With no stack trace it writes just that one line.
TEST(LogText, ExceptionWithoutStackTraceIsOneLine) {
  StreamLog s;
  s.log->WriteException(platform::EReadError(L"Stream read error"));
  const std::string bytes = s.Bytes();
  EXPECT_TRUE(std::regex_match(
      bytes, std::regex(std::string(kStampPattern) + R"(\[Thread: Main\] Error: EReadError - Stream read error\r\n)")))
      << bytes;
}

// The trace is written between two separator lines, and a line end is added after its last line.
// Everything before that tail must match the one-line form exactly.
TEST(LogText, ExceptionWithStackTraceAddsItBetweenSeparators) {
  StreamLog s;
  s.log->WriteException(log_testing::ETraced(L"boom", L"at First\r\nat Second"));
  const std::string bytes = s.Bytes();
  const std::string tail = kSeparatorLine + "at First\r\nat Second\r\n" + kSeparatorLine;
  ASSERT_GT(bytes.size(), tail.size());
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
  EXPECT_TRUE(std::regex_match(bytes.substr(0, bytes.size() - tail.size()),
                               std::regex(std::string(kStampPattern) + R"(\[Thread: Main\] Error: ETraced - boom\r\n)")))
      << bytes;
}

// The log holds ANSI bytes without a byte-order mark; a character outside the code page becomes
// its default character, and reading converts back from the same code page.
TEST(LogText, AnsiCodePage) {
  // The expected bytes are code page 1252 values; there the euro sign is 0x80. On any other code
  // page the test is skipped instead of failing.
  if (GetACP() != 1252) GTEST_SKIP() << "the cases are written for code page 1252";
  CPINFO info{};
  ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
  const char defaultChar = static_cast<char>(info.DefaultChar[0]);
  ASSERT_EQ(defaultChar, '?');
  const String separator = String(120, L'-') + L"\r\n";
  const struct {
    const char* name;
    std::function<void(IkwLog&)> write;
    std::string bytes;
    String text;
  } cases[] = {
      {"in the code page", [](IkwLog& l) { l.WriteLine(L"caf\u00e9 \u20ac"); }, "caf\xE9 \x80\r\n", L"caf\u00e9 \u20ac\r\n"},
      {"outside it", [](IkwLog& l) { l.WriteLine(L"a\u4e2db"); }, "a?b\r\n", L"a?b\r\n"},
      {"outside it, formatted", [](IkwLog& l) { l.WriteLine(L"%s", {L"\u0416"}); }, "?\r\n", L"?\r\n"},
      {"outside it, with look-alikes in it", [](IkwLog& l) { l.WriteLine(L"\u0141\u0100\u221e"); }, "???\r\n", L"???\r\n"},
      {"byte string as it is", [](IkwLog& l) { l.WriteLine("caf\xE9"); }, "caf\xE9\r\n", L"caf\u00e9\r\n"},
      {"header", [](IkwLog& l) { l.WriteHeader(L"\u00fc\u4e2d"); }, kSeparatorLine + "\xFC?\r\n" + kSeparatorLine,
       separator + L"\u00fc?\r\n" + separator},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StreamLog s;
    c.write(*s.log);
    EXPECT_EQ(s.Bytes(), c.bytes);
    // Reading converts back through the same code page, so a character that became '?' comes back
    // as '?' and not as the original.
    EXPECT_EQ(s.log->ToString(), c.text);
  }
}

}  // namespace
