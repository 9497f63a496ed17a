/*
 * Tests FormatDateTime on one fixed SYSTEMTIME, using a table of format strings, time separators
 * and expected results. Each case is traced with its format and separator, so a failure names the
 * case that broke it.
 */
#include "platform/DateTimeFormat.h"

#include <gtest/gtest.h>

using platform::FormatDateTime;
using platform::String;
using platform::TFormatSettings;

namespace {

// Fills only the fields given; value-initialization leaves the day of the week zero.
SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms) {
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = second;
  t.wMilliseconds = ms;
  return t;
}

TEST(FormatDateTime, Specifiers) {
  // The single-digit day, hour and second and the two-digit milliseconds show where padding
  // applies: 5 becomes 05 under dd, and 45 becomes 045 under zzz.
  const SYSTEMTIME t = Time(2024, 11, 5, 7, 22, 9, 45);
  const struct {
    const wchar_t* format;
    const wchar_t* separator;
    const wchar_t* expected;
  } cases[] = {
      {L"yyyy-mm-dd", L":", L"2024-11-05"},  // m without an hour before it is the month
      {L"hh:mm:ss", L":", L"07:22:09"},      // ... and the minute right after one
      {L"HH:MM", L":", L"07:22"},            // letters in either case
      {L"h:m:s", L":", L"7:22:9"},
      {L"d.M.yy", L":", L"5.11.24"},
      {L"zzz|z", L":", L"045|45"},
      {L"hh:mm", L".", L"07.22"},
      {L"hh:mm", L" h ", L"07 h 22"},
      {L"[at] -", L":", L"[at] -"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << String(c.format) << " with " << String(c.separator));
    // The separator from the settings replaces the colon in the output, so " h " turns hh:mm into
    // "07 h 22".
    EXPECT_EQ(FormatDateTime(c.format, t, TFormatSettings{c.separator}), c.expected);
  }
}

}  // namespace
