/*
 * Reads the user's time and decimal separators from the locale and renders a SYSTEMTIME by walking
 * a format string one character at a time. FormatDateTime groups a run of one specifier letter
 * into a single field, pads it with Padded, and keeps one flag so that an m right after an h run
 * reads minutes instead of the month.
 */
#include "DateTimeFormat.h"

#include <cwctype>

namespace platform {

TFormatSettings TFormatSettings::FromUserLocale() {
  wchar_t separator[8] = {};  // LOCALE_STIME holds at most four characters and the terminator
  const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIME, separator, 8);
  wchar_t decimal[8] = {};  // LOCALE_SDECIMAL: at most three characters; the first one serves
  const int d = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8);
  // GetLocaleInfoEx counts the terminator and returns 0 on failure, so a count above 1 means at
  // least one character came back; otherwise ":" and '.' are used.
  return {n > 1 ? String(separator) : String(L":"), d > 1 ? decimal[0] : L'.'};
}

namespace {

String Padded(unsigned value, std::size_t width) {
  String text = IntToStr(value);
  // Values wider than `width` are kept whole, so 7 at width 2 gives "07" and 2024 at width 2 stays
  // "2024".
  if (text.size() < width) text.insert(0, width - text.size(), L'0');
  return text;
}

// The longest run of one specifier letter that forms one specifier.
std::size_t MaxRun(wchar_t letter) {
  switch (letter) {
    case L'y': return 4;
    case L'z': return 3;
    default: return 2;
  }
}

}  // namespace

String FormatDateTime(std::wstring_view format, const SYSTEMTIME& time, const TFormatSettings& settings) {
  String out;
  bool afterHour = false;
  for (std::size_t i = 0; i < format.size();) {
    const wchar_t letter = static_cast<wchar_t>(std::towlower(format[i]));
    if (letter == L':') {
      out += settings.TimeSeparator;
      ++i;
      continue;
    }
    if (std::wstring_view(L"ymdhsz").find(letter) == std::wstring_view::npos) {
      out += format[i++];
      continue;
    }
    std::size_t run = 1;
    // The run stops at MaxRun, so "yyyyy" for 2024 is a yyyy field followed by a lone y: "202424".
    while (run < MaxRun(letter) && i + run < format.size() &&
           static_cast<wchar_t>(std::towlower(format[i + run])) == letter)
      ++run;
    i += run;
    switch (letter) {
      case L'y': out += run > 2 ? Padded(time.wYear, 4) : Padded(time.wYear % 100, 2); break;
      // Literal characters and ':' skip the reset below, so in "hh:mm" and "h m" the m still reads
      // minutes.
      case L'm': out += Padded(afterHour ? time.wMinute : time.wMonth, run); break;
      case L'd': out += Padded(time.wDay, run); break;
      case L'h': out += Padded(time.wHour, run); break;
      case L's': out += Padded(time.wSecond, run); break;
      // z and zz print the milliseconds unpadded (5 gives "5"); only zzz pads, giving "005".
      case L'z': out += Padded(time.wMilliseconds, run == 3 ? 3 : 1); break;
    }
    // Any other specifier clears the flag, so in "hh:mm dd/mm" the last mm is the month again.
    afterHour = letter == L'h';
  }
  return out;
}

}  // namespace platform
