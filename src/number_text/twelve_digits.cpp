// Twelve digits near a half: the exact comparison, on integers of up to 640 bits, and the same
// by std::to_chars. v = m × 2^q exactly with m < 2^53, so v × 10^k against (2 whole + 1) / 2 is
// 2m × 2^q × 10^k against 2 whole + 1, each negative power moved to the other side; q >= -1127
// and |k| <= 60 for the values of `real`, within 2^600.
#include "number_text/twelve_digits.h"

#include <array>
#include <charconv>
#include <cmath>

namespace zvalue {
namespace {

class Whole {
 public:
  explicit Whole(std::uint64_t value)
      : limbs_{static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)} {}

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
  }
  void timesPowerOfTwo(int n) {
    for (; n >= 31; n -= 31) multiply(std::uint32_t{1} << 31);
    multiply(std::uint32_t{1} << n);
  }
  void timesPowerOfTen(int n) {
    for (; n >= 9; n -= 9) multiply(1000000000);
    for (; n > 0; --n) multiply(10);
  }

  friend int compare(const Whole& a, const Whole& b) {
    for (std::size_t i = kLimbs; i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  static constexpr std::size_t kLimbs = 20;
  std::array<std::uint32_t, kLimbs> limbs_{};
};

constexpr std::uint64_t kTwelveDigits = 1000000000000;

}  // namespace

int compareWithHalf(double v, int E, std::uint64_t whole) {
  int q = 0;
  const double fraction = std::frexp(v, &q);
  const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  q -= 53;
  const int k = 11 - E;
  Whole value(2 * m);
  Whole half(2 * whole + 1);
  if (q > 0)
    value.timesPowerOfTwo(q);
  else
    half.timesPowerOfTwo(-q);
  if (k > 0)
    value.timesPowerOfTen(k);
  else
    half.timesPowerOfTen(-k);
  return compare(value, half);
}

TwelveDigits twelveDigitsByComparison(double v, std::uint64_t whole, int E) {
  const int sign = compareWithHalf(v, E, whole);
  std::uint64_t digits = whole + (sign > 0 || (sign == 0 && whole % 2 == 1) ? 1 : 0);
  if (digits == kTwelveDigits) return {kTwelveDigits / 10, E + 1};
  return {digits, E};
}

// "d.ddddddddddde+XX".
TwelveDigits twelveDigitsByCharconv(double v) {
  std::array<char, 32> scientific;
  const char* end = std::to_chars(scientific.data(), scientific.data() + scientific.size(), v,
                                  std::chars_format::scientific, 11)
                        .ptr;
  TwelveDigits rounded{0, 0};
  const char* p = scientific.data();
  for (; *p != 'e'; ++p) {
    if (*p != '.') rounded.digits = rounded.digits * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  ++p;
  std::from_chars(p + (*p == '+'), end, rounded.E);
  return rounded;
}

}  // namespace zvalue
