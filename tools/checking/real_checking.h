// What only the checks of the arithmetic use: the six bytes of the 48-bit layout, the whole part
// of a `real`, and the sine and cosine done wholly in the integer forms, with the reduction of
// the argument in integer operations too.
#pragma once

#include <array>
#include <cstdint>

#include "real/elementary.h"
#include "real/real.h"

namespace zvalue::checking {

// The six bytes of a 48-bit pattern as they lie in memory (little-endian), and back.
constexpr std::array<std::uint8_t, 6> bytesOf(std::uint64_t pattern) {
  std::array<std::uint8_t, 6> b{};
  for (int i = 0; i < 6; ++i) b[i] = static_cast<std::uint8_t>(pattern >> (8 * i));
  return b;
}
constexpr std::uint64_t patternOf(const std::array<std::uint8_t, 6>& b) {
  std::uint64_t v = 0;
  for (int i = 5; i >= 0; --i) v = (v << 8) | b[i];
  return v;
}

// The whole part, toward zero, exact; 0 (all bits clear) when it is 0.
inline real trunc(real a) {
  const double x = a.binary64();
  // From 2^39 on every `real` is whole; below, the whole part fits a 64-bit integer and has at
  // most 39 bits.
  if (!(x < 0x1p39 && x > -0x1p39)) return a;
  return real::fromInt(static_cast<std::int64_t>(x));
}

// The sine with every step in the integer forms: u = 2pi × frac(u / 2pi) when |u| >= 2pi; u + 2pi
// when negative; u - pi (and the sign flipped) when u >= pi; pi - u when u >= pi/2. The last two
// are exact: from pi/2 on, u lies below 8 and is a whole number of units of 2^-39, as are pi and
// both differences, which lie below 2; so they are done on those whole numbers.
inline real integerSin(real t) {
  real u = t;
  if (abs(u) >= twoPi)
    u = detail::integerProduct(twoPi, frac(detail::integerQuotient(u, twoPi).value())).value();
  if (u.isNegative()) u = detail::sumWithGuardBits(u, twoPi).value();
  const std::uint64_t halfPiUnits = halfPi.significand();
  const std::uint64_t piUnits = 2 * halfPiUnits;
  const bool reduce = u >= halfPi;
  const std::uint64_t units = u.significand() << ((u.exponentField() - halfPi.exponentField()) & 3);
  const bool negative = reduce && units >= piUnits;
  const std::uint64_t v = negative ? units - piUnits : units;               // u - pi
  const std::uint64_t w = v >= halfPiUnits ? piUnits - v : v;               // pi - u
  const int lead = __builtin_clzll(w | 1) - (64 - real::kSignificandBits);  // >= 0
  const real s = reduce ? detail::integerSineOfReduced(w << lead, -real::kFractionBits - lead)
                        : detail::integerSineOfReduced(u.significand(), u.binaryExponent());
  return negative ? negate(s) : s;
}

// The cosine of t as the sine of pi/2 - t.
inline real integerCos(real t) {
  return integerSin(detail::differenceWithGuardBits(halfPi, t).value());
}

}  // namespace zvalue::checking
