#include "platform/FloatToText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FloatToStr, FifteenSignificantDigitsInGeneralFormat) {
  const struct {
    double value;
    const wchar_t* expected;
  } cases[] = {
      {0, L"0"},
      {-0.0, L"0"},
      {45, L"45"},
      {42.5, L"42.5"},
      {-42.5, L"-42.5"},
      {500000000, L"500000000"},
      {0.0001, L"0.0001"},  // the smallest magnitude still in fixed notation
      {1e-5, L"1E-5"},
      {-1e-5, L"-1E-5"},
      {1.5e20, L"1.5E20"},
      {999999999999999, L"999999999999999"},  // 15 digits before the separator: fixed
      {1e15, L"1E15"},
      {4503599627370496.0, L"4.5035996273705E15"},  // 2^52 to 2^53: the mantissa is the whole number
      {5e15, L"5E15"},
      {123456789012345678.0, L"1.23456789012346E17"},
      // Rounding at the 15th digit: 0.30000000000000004, 0.66666666666666663, 999999999999999.875.
      {0.1 + 0.2, L"0.3"},
      {2.0 / 3.0, L"0.666666666666667"},
      {999999999999999.9, L"1E15"},
      {1000000000000005, L"1.00000000000001E15"},  // an exact half rounds away from zero
      {1234567.125, L"1234567.125"},
      {std::numeric_limits<double>::max(), L"1.79769313486232E308"},
      {std::numeric_limits<double>::denorm_min(), L"4.94065645841247E-324"},
      {std::numeric_limits<double>::quiet_NaN(), L"NAN"},
      {std::numeric_limits<double>::infinity(), L"INF"},
      {-std::numeric_limits<double>::infinity(), L"-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::FloatToStr(c.value), c.expected) << c.expected;
}

TEST(FloatToStr, TheDecimalSeparatorIsTheCallers) {
  EXPECT_EQ(platform::FloatToStr(42.5, L','), L"42,5");
  EXPECT_EQ(platform::FloatToStr(1.5e20, L','), L"1,5E20");
  EXPECT_EQ(platform::FloatToStr(0.0001, L','), L"0,0001");
}

}  // namespace
