// The twelve significant digits of a binary64 value where it lies near the half between two of
// them, as its exact value rounds: to the nearest, a tie to the even one.
#pragma once

#include <cstdint>

namespace zvalue {

struct TwelveDigits {
  std::uint64_t digits;  // 10^11 to 10^12 - 1
  int E;                 // the power of ten of the first digit
};

// v > 0 with v × 10^(11 - E) near whole + 1/2, whole of 12 digits. The platform's choice of the
// two forms below (twelve_digits_posix_windows.cpp, twelve_digits_web.cpp).
TwelveDigits twelveDigitsNearHalf(double v, std::uint64_t whole, int E);

// The sign of v × 10^(11 - E) - (whole + 1/2), by exact integer arithmetic.
int compareWithHalf(double v, int E, std::uint64_t whole);

// The same digits by the exact comparison, and by the C++ library's correctly rounded
// std::to_chars.
TwelveDigits twelveDigitsByComparison(double v, std::uint64_t whole, int E);
TwelveDigits twelveDigitsByCharconv(double v);

}  // namespace zvalue
