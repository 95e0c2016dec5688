// Twelve digits near a half by the exact comparison, for the web page's module, where the C++
// library's tables for std::to_chars would be half its size.
#include "number_text/twelve_digits.h"

namespace zvalue {

TwelveDigits twelveDigitsNearHalf(double v, std::uint64_t whole, int E) {
  return twelveDigitsByComparison(v, whole, E);
}

}  // namespace zvalue
