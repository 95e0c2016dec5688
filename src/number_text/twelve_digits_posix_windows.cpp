// Twelve digits near a half by the C++ library, where its tables of powers cost nothing to speak
// of: the programs.
#include "number_text/twelve_digits.h"

namespace zvalue {

TwelveDigits twelveDigitsNearHalf(double v, std::uint64_t, int) {
  return twelveDigitsByCharconv(v);
}

}  // namespace zvalue
