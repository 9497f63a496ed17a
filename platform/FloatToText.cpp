#include "FloatToText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {

namespace {

constexpr int kPrecision = 15;
constexpr std::uint32_t kLimbBase = 1000000000;  // nine decimal digits per limb

// Nine decimal digits, with leading zeros.
void AppendNineDigits(std::string& digits, std::uint32_t value) {
  char nine[9];
  for (int i = 8; i >= 0; --i, value /= 10) nine[i] = static_cast<char>('0' + value % 10);
  digits.append(nine, 9);
}

// A non-negative integer in base 10^9, least significant limb first.
class BigDecimal {
 public:
  explicit BigDecimal(std::uint64_t value) {
    do {
      FLimbs.push_back(static_cast<std::uint32_t>(value % kLimbBase));
      value /= kLimbBase;
    } while (value != 0);
  }

  // factor below 2^32: every limb times the factor plus the carry fits in 64 bits.
  void Multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : FLimbs) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % kLimbBase);
      carry = product / kLimbBase;
    }
    while (carry != 0) {
      FLimbs.push_back(static_cast<std::uint32_t>(carry % kLimbBase));
      carry /= kLimbBase;
    }
  }

  // Times base^count, in steps whose product stays below 2^32.
  void MultiplyPower(std::uint32_t base, int count) {
    std::uint32_t step = 1;
    int stepCount = 0;
    while (stepCount < count && step <= 0xFFFFFFFFu / base) step *= base, ++stepCount;
    // A power of 0 takes no step at all, and a step of none would never count down.
    for (; stepCount > 0 && count >= stepCount; count -= stepCount) Multiply(step);
    for (; count > 0; --count) Multiply(base);
  }

  // Most significant first, without leading zeros.
  std::string Digits() const {
    std::string digits;
    for (auto limb = FLimbs.rbegin(); limb != FLimbs.rend(); ++limb) AppendNineDigits(digits, *limb);
    digits.erase(0, digits.find_first_not_of('0'));
    return digits;
  }

 private:
  std::vector<std::uint32_t> FLimbs;
};

// The exact decimal digits of a finite positive number and the position of the decimal point:
// value = 0.digits × 10^pointPosition.
void ExactDigits(double value, std::string& digits, int& pointPosition) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;
  if (biasedExponent != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biasedExponent - 1075;
  }
  // mantissa × 2^exponent; a negative power of two is mantissa × 5^-exponent / 10^-exponent.
  BigDecimal number(mantissa);
  number.MultiplyPower(exponent >= 0 ? 2 : 5, exponent >= 0 ? exponent : -exponent);
  digits = number.Digits();
  pointPosition = static_cast<int>(digits.size()) - (exponent >= 0 ? 0 : -exponent);
}

void RoundToPrecision(std::string& digits, int& pointPosition) {
  if (digits.size() > kPrecision) {
    const bool up = digits[kPrecision] >= '5';
    digits.resize(kPrecision);
    int i = kPrecision - 1;
    for (; up && i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (up && i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++pointPosition;
    } else if (up) {
      ++digits[i];
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);
}

}  // namespace

std::wstring FloatToStr(double value, wchar_t decimalSeparator) {
  if (std::isnan(value)) return L"NAN";
  if (std::isinf(value)) return value < 0 ? L"-INF" : L"INF";
  if (value == 0) return L"0";

  std::string digits;
  int point = 0;
  ExactDigits(std::fabs(value), digits, point);
  RoundToPrecision(digits, point);

  std::wstring text = value < 0 ? L"-" : L"";
  const std::wstring wide(digits.begin(), digits.end());
  if (point > kPrecision || point < -3) {
    text += wide[0];
    if (wide.size() > 1) text.append(1, decimalSeparator).append(wide, 1);
    const int exponent = point - 1;
    text += L'E';
    if (exponent < 0) text += L'-';
    std::string magnitude;
    AppendNineDigits(magnitude, static_cast<std::uint32_t>(exponent < 0 ? -exponent : exponent));
    text.append(magnitude.begin() + static_cast<std::ptrdiff_t>(magnitude.find_first_not_of('0')), magnitude.end());
  } else if (point <= 0) {
    text.append(L"0").append(1, decimalSeparator).append(static_cast<std::size_t>(-point), L'0').append(wide);
  } else if (static_cast<int>(wide.size()) <= point) {
    text.append(wide).append(static_cast<std::size_t>(point) - wide.size(), L'0');
  } else {
    text.append(wide, 0, point).append(1, decimalSeparator).append(wide, point);
  }
  return text;
}

}  // namespace platform
