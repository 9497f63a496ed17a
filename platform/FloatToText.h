// Floating-point numbers as text, the run-time library's default conversion: 15 significant
// digits, general format.
#pragma once

#include <string>

namespace platform {

// Rounded to 15 significant digits (halves away from zero, decided on the exact binary value),
// trailing zeros dropped. Fixed notation while the number has at most 15 digits before the
// decimal separator and is at least 0.0001 in magnitude; otherwise one digit, the separator, the
// rest and "E" with the exponent in as few digits as it takes ("1.5E20", "1E-5"). Zero is "0",
// and the non-finite values read "NAN", "INF" and "-INF".
std::wstring FloatToStr(double value, wchar_t decimalSeparator = L'.');

}  // namespace platform
