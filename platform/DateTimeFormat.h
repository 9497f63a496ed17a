// The user's locale settings, and date and time as text.
#pragma once

#include "SysUtils.h"

#include <string_view>

namespace platform {

struct TFormatSettings {
  String TimeSeparator;
  wchar_t DecimalSeparator = L'.';

  // The user's locale settings as they are now (they can change while the program runs).
  static TFormatSettings FromUserLocale();
};

// Formats `time` by `format`. Specifiers, letters in either case: y and yy (two-digit year),
// yyy and yyyy (four-digit year); m and mm (month, or minute right after an hour specifier);
// d and dd (day); h and hh (24-hour hour); s and ss (second); z and zzz (milliseconds); ":" (the
// time separator of `settings`). A doubled letter pads with zeros to two digits, zzz to three.
// Every other character stands as it is.
String FormatDateTime(std::wstring_view format, const SYSTEMTIME& time, const TFormatSettings& settings);

}  // namespace platform
