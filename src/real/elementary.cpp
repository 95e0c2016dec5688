// Sine, cosine, natural logarithm and exponential of `real` in binary64. Each computes its value
// with a stated error, a cheap test tells whether that error could change the rounding to 40
// bits, and only the rare cases that fail it take the integer form (real/integer_forms.h). The
// range reduction of the sine is done in `real` operations, so its rounding steps are those of
// `real`.
#include "real/elementary.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "real/elementary_binary64.h"
#include "real/fixed_point.h"

namespace zvalue {

namespace {

using namespace fixed_point;
using namespace binary64;

// Sine of the reduced argument: error below 8 units of the last bit of s, window kSineUnits = 16
// units, slow path integerSineOfReduced.
// u in [0, pi/2] is exact, as every `real` is: sin u = u + u x P(x)
// with x = u², P the Taylor polynomial sum_{n=1..10} (-1)^n x^(n-1) / (2n+1)!, its coefficients
// within 1.5 × 2^-52 of their values. The series cut after u^21 leaves less than
// (pi/2)^23 / 23! ≈ 2^-59.47 of sin u >= 2u/pi. t = u x P is at most u³/6 <= 0.65 sin u, and
// carries a relative error below 11 × 2^-53 (x; the coefficients, 3.9, and Estrin's sums, 4, as
// |P| >= 0.146 against terms summing to 0.19; two products), so below 7.2 units of the last bit
// of s; with the final sum, |s - sin u| < 8 units. The integer kernel is within 2^-60 of sin u,
// below 2^-7 units. Where s lies farther than kSineUnits from a 40-bit midpoint, both round to
// the same `real`.

real sineOfReduced(double u) {
  if (u == 0) return real();
  const double x = u * u;
  const auto& c = sineTaylor;
  const double x2 = x * x;
  const double x4 = x2 * x2;
  const double p01 = c[0] + x * c[1], p23 = c[2] + x * c[3], p45 = c[4] + x * c[5];
  const double p67 = c[6] + x * c[7], p89 = c[8] + x * c[9];
  const double p = (p01 + x2 * p23) + x4 * ((p45 + x2 * p67) + x4 * p89);
  const double s = u + u * x * p;
  if (detail::nearMidpoint(s, kSineUnits)) [[unlikely]] {
    const real exact = detail::realOf(u);
    return detail::integerSineOfReduced(exact.significand(), exact.binaryExponent());
  }
  return detail::roundedWithin(s);  // between u (1 - u²/6) and 1: in the range
}

}  // namespace

// Brings t into 0 to pi/2 in `real` operations, in this order: u = 2pi × frac(u / 2pi) when
// |u| >= 2pi; u + 2pi when negative; u - pi (and the sign flipped) when u >= pi; pi - u when
// u >= pi/2. None of these can leave the range of `real`, so their results always exist.
// The last two are exact in binary64: from pi on, u - pi has at most 42 bits, and so has pi - v
// from pi/2 on. So v = u - pi where u >= pi, and w, pi - v where v >= pi/2, is the smaller of v
// and pi - v (below pi/2, pi - v may be inexact but is still the larger), which needs no branch.
real sin(real t) {
  constexpr double piValue = pi.binary64();
  real u = t;
  if (abs(u) >= twoPi) u = *mul(twoPi, frac(*div(u, twoPi)));
  if (u.isNegative()) u = *add(u, twoPi);
  const bool negative = u.binary64() >= piValue;
  const double v = negative ? u.binary64() - piValue : u.binary64();
  const double w = std::min(v, piValue - v);
  const real s = sineOfReduced(w);
  return negative ? negate(s) : s;
}

real cos(real t) {
  return sin(*sub(halfPi, t));
}

// The logarithm: error below 2.9 units of the last bit of y, window kLogUnits = 4 units, slow
// path integerLn.
// A table of its own: t = 2^k z, z = m × 2^-39 in [1, 2), j = the nearest
// whole number to 256 (z - 1), c = 1 + j/256, invc = 1/c rounded to 13 significant bits; so
// z × invc has at most 53 bits and r = z × invc - 1 is exact, |r| < 2^-8.9. ln t = k ln 2 + T +
// log1p r with T = -ln invc, or from kLog64Upper on (c from 1.4140625, just below sqrt 2) k one
// more and T = -ln(2 invc). Entries 0 and 256 have invc 1 and 1/2, so T = 0 there and next to 1
// nothing cancels. T and ln 2 are carried as sums of two binary64 numbers (to 2^-106, and ln 2's
// high part short enough that k times it is exact); k ln 2 + T is formed exactly as a + aLow (an
// error-free sum), and log1p r - r = r² P(r), P the Taylor polynomial cut after r^6/6 (below
// 2^-65.1). The small terms add up with an error below 2^-66;
// r joins them with one rounding, below 2^-62 as their sum lies below 2^-8.9; a joins last, with
// half a unit. When k or T is not 0, |ln t| >= 2^-10.01, so a unit of the last bit is at least
// 2^-63: |y - ln t| < 2.9 units. When both are 0, a is 0 and y = r + r² P(r) is good to 2^-56 of
// itself besides its rounding. The integer form is within 2^-61 of ln t, below 2^-8 units. Farther
// than kLogUnits from a 40-bit midpoint, both round to the same `real`. (Where sums are carried
// wider than binary64, as on x87, the error-free sum is only nearly so, with errors far inside
// the margin.)
namespace {

// The logarithm of t = 2^k z, z in [1, 2) with the 52 fraction bits f (of which the low 13 are
// 0) and the exponent field `field` of its binary64 form, before the rounding; where it lies within
// kLogUnits of a midpoint, the integer form decides. |ln t| lies between 2^-41 and 89, or t is 1
// and y is 0: its rounding never leaves the range. Fused, each product of the polynomial and of the
// low part of ln 2 rounds once with its sum instead of twice; the exact steps stay exact and no
// step rounds more often, so the bound stays.
template <bool fused>
[[gnu::always_inline]] inline double lnBeforeRounding(u64 f, u64 field) {
  constexpr auto multiplyAdd = target::multiplyAdd<fused>;
  constexpr u64 kOneBits = u64{kBinary64Bias} << 52;
  const int j = static_cast<int>((f + (u64{1} << 43)) >> 44);  // f / 2^44, to nearest
  const LogEntry64& entry = logTableBinary64[j];
  const double z = std::bit_cast<double>(f | kOneBits);
  const double r = multiplyAdd(z, entry.invc, -1);  // exact
  const auto& c = logTaylor;
  const double r2 = r * r;
  const double p = multiplyAdd(
      r2 * r2, c[4], multiplyAdd(r2, multiplyAdd(r, c[3], c[2]), multiplyAdd(r, c[1], c[0])));
  const double kd = static_cast<double>(static_cast<int>(field)) + entry.kLessField;
  // |k ln 2| > |T| unless k = 0; the products with the high part of ln 2 are exact.
  const double a = multiplyAdd(kd, ln2Binary64.high, entry.logC.high);
  const double aLow = multiplyAdd(kd, ln2Binary64.high, -a) + entry.logC.high;
  return a + (r + (aLow + multiplyAdd(r2, p, multiplyAdd(kd, ln2Binary64.low, entry.logC.low))));
}

template <bool fused>
[[gnu::always_inline]] inline maybeReal lnOf(real t) {
  if (!(t.binary64() > 0)) return maybeReal(Failure::notPositive);
  const auto bits = std::bit_cast<u64>(t.binary64());
  const double y = lnBeforeRounding<fused>(bits & ((u64{1} << 52) - 1), bits >> 52);
  if (detail::nearMidpoint(y, kLogUnits)) [[unlikely]]
    return detail::integerLn(t);
  return detail::roundedWithin(y);
}

}  // namespace

namespace detail {
maybeReal lnPlain(real t) {
  return lnOf<false>(t);
}
ZVALUE_FUSED_MULTIPLY_ADD maybeReal lnFused(real t) {
  return lnOf<true>(t);
}
}  // namespace detail

maybeReal ln(real t) {
  return target::useFusedMultiplyAdd() ? detail::lnFused(t) : detail::lnPlain(t);
}

// The exponential: error below 0.9 units of the last bit of y, window kExpUnits = 4 units, slow
// path integerExp.
// v = (256k + j) ln 2 / 256 + r, |r| <= ln 2 / 512 (with a little slack for
// the rounded guess of 256k + j, which never exceeds 35456 < 2^16 in magnitude); ln 2 / 256 is
// carried as a high part of 36 bits, so that its product with 256k + j and v minus that product
// are exact, and a low part, whose product brings an error below 2^-81. e^v = 2^k 2^(j/256) e^r,
// 2^(j/256) as a sum of two binary64 numbers good to 2^-106, e^r - 1 = r + r² Q(r) with Q the
// Taylor polynomial cut after r^4/4!, which leaves less than |r|^5/120 < 2^-54.5. The products
// and sums of the small part err below 2^-61 of the result, so before the final sum the error is
// below 2^-54.4 of y, at most 0.38 units of its last bit; the final sum adds half a unit:
// |y - e^v| < 0.9 units, and the integer form is within 2^-62 of e^v. Farther than kExpUnits from
// a 40-bit midpoint, both round to the same `real`.
namespace {

// e^x for |x| < 96 before the rounding, within the error above. e^0 needs no test of its own:
// with no steps and r = 0, y is 1 exactly. Fused, the product with the low part of ln 2 / 256,
// those of the polynomial and the last one round once with their sums instead of twice; the
// exact steps stay exact and no step rounds more often, so the bound stays.
template <bool fused>
[[gnu::always_inline]] inline double expBeforeRounding(double x) {
  constexpr auto multiplyAdd = target::multiplyAdd<fused>;
  // The nearest whole number to x × 256 / ln 2 (or, where sums are carried wider, one next to it).
  const auto [stepsD, steps] = target::nearestWhole(x * kStepsPerUnit);
  const double r = multiplyAdd(-stepsD, ln2Over256Binary64.low,
                               multiplyAdd(-stepsD, ln2Over256Binary64.high, x));
  const Binary64Pair& power = powersOfTwoBinary64[steps & (kExp64Steps - 1)];

  const auto& c = expTaylor;
  const double r2 = r * r;
  const double q = multiplyAdd(r2, c[2], multiplyAdd(r, c[1], c[0]));
  const double expMinusOne = multiplyAdd(r2, q, r);
  // 2^k 2^(j/256), exactly, apart from the chain above.
  const double scale = std::bit_cast<double>(static_cast<u64>((steps >> 8) + kBinary64Bias) << 52);
  const double high = power.high * scale, low = power.low * scale;
  return high + multiplyAdd(high, expMinusOne, low);
}

template <bool fused>
[[gnu::always_inline]] inline maybeReal expOf(real v) {
  const double x = v.binary64();
  if (std::fabs(x) < kExpWithinRange) [[likely]] {
    const double y = expBeforeRounding<fused>(x);
    if (detail::nearMidpoint(y, kExpUnits)) [[unlikely]]
      return detail::integerExp(v);
    return detail::roundedWithin(y);
  }
  if (std::fabs(x) >= 96) return v.isNegative() ? maybeReal(real()) : std::nullopt;
  const double y = expBeforeRounding<fused>(x);
  if (detail::nearMidpoint(y, kExpUnits)) return detail::integerExp(v);
  return detail::rounded(y);
}

}  // namespace

namespace detail {
maybeReal expPlain(real v) {
  return expOf<false>(v);
}
ZVALUE_FUSED_MULTIPLY_ADD maybeReal expFused(real v) {
  return expOf<true>(v);
}
}  // namespace detail

maybeReal exp(real v) {
  return target::useFusedMultiplyAdd() ? detail::expFused(v) : detail::expPlain(v);
}

}  // namespace zvalue
