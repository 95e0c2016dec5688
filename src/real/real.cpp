// Arithmetic of the 48-bit `real`: each operation unpacks its operands into sign, exponent and
// an integer significand, does exact integer work and ends in roundPack, the one place that
// decides rounding, overflow and underflow. Those are inline in real.h; here are the whole and
// fraction parts and the conversion to double.
#include "real/real.h"

#include <cmath>

namespace zvalue {

real trunc(real a) {
  if (a.isZero()) return real();
  const int e = a.binaryExponent();
  if (e >= 0) return a;
  if (e <= -real::kSignificandBits) return real();
  const std::uint64_t kept = (a.significand() >> -e) << -e;
  return real::fromFields(a.signBit(), a.exponentField(), kept & real::kFractionMask);
}

real frac(real a) {
  if (a.isZero()) return real();
  const int e = a.binaryExponent();
  if (e >= 0) return real();
  if (e <= -real::kSignificandBits)
    return real::fromFields(a.signBit(), a.exponentField(), a.fraction());
  const std::uint64_t rest = a.significand() & ((std::uint64_t{1} << -e) - 1);
  // Fewer than 40 bits: exact, so the rounding never acts.
  return *detail::roundPack64(a.signBit(), e, rest);
}

double real::toDouble() const {
  if (isZero()) return 0.0;
  const double magnitude = std::ldexp(static_cast<double>(significand()), binaryExponent());
  return signBit() ? -magnitude : magnitude;
}

}  // namespace zvalue
