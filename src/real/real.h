// The arithmetic of `real` (the type itself in real/real_type.h): + - × /, each rounded to the
// nearest `real`, a tie away from zero, and the exact negation, magnitude, fraction part and
// comparison. Every `real` is exactly a binary64 number, and so is every midpoint between two
// neighbouring ones: 41 significant bits, with exponents far inside the binary64 range even for
// products and quotients of the extreme values. So each operation is the binary64 operation, then
// one rounding of its result to 40 bits (rounded, below), with a cheap test on the low bits of the
// binary64 result that sends the rare cases where that rounding could differ from that of the
// exact result to the integer form (real/integer_forms.h).
#pragma once

#include <bit>
#include <compare>
#include <cstdint>

#include "real/integer_forms.h"
#include "real/real_type.h"
#include "real/target_arithmetic.h"

namespace zvalue {

// Each rounds its exact result to the nearest `real` once: beyond the largest a failure (out of
// range; div by zero a division by zero), below the smallest positive value 0 (all bits clear).
// For add and sub the exact result is that of the operand of larger exponent and the other one
// cut to 8 bits below its last significand bit; from 41 binades apart it is the larger operand
// alone.
inline maybeReal add(real a, real b);
inline maybeReal sub(real a, real b);
inline maybeReal mul(real a, real b);
inline maybeReal div(real a, real b);

// The same on results that may have failed, so that a formula reads as one expression; a failed
// operand gives a failed result.
inline maybeReal operator+(maybeReal a, maybeReal b);
inline maybeReal operator-(maybeReal a, maybeReal b);
inline maybeReal operator*(maybeReal a, maybeReal b);
inline maybeReal operator/(maybeReal a, maybeReal b);

// Exact, never fail; neither gives a negative zero.
constexpr real negate(real a);
constexpr real abs(real a);
// The fraction part, exact, with the sign of a; 0 (all bits clear) for a whole number.
constexpr real frac(real a);

// Exact comparison: sign first, then magnitude; every zero equals every other.
constexpr std::strong_ordering operator<=>(real a, real b);
constexpr bool operator==(real a, real b);

constexpr real real::fromInt(std::int64_t n) {
  const bool negative = n < 0;
  const std::uint64_t m =
      negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  // No int64 comes near the largest `real`.
  return *detail::roundPack64(negative, 0, m);
}

namespace detail {

// The smallest and the largest positive `real`: 2^-128 and (2 - 2^-39) × 2^126.
inline constexpr double kSmallest = 0x1p-128;
inline constexpr double kLargest = 0x1.fffffffffep126;

// y rounded to the nearest `real`, a tie away from zero; below the smallest positive value 0
// (all bits clear), beyond the largest (also an infinity or a NaN) a failure. y must otherwise be
// zero or a normal binary64 number, as every sum, product and quotient of `real` values is. The
// rounded value is a `real` exactly when its magnitude lies between the smallest and the
// largest. The rounding adds kMidpointPattern to the bit pattern of |y| and clears the dropped
// bits, which is monotonic in that pattern, so the rounded magnitude lies in the range exactly
// when the pattern of |y| lies from kSmallest's less kMidpointPattern to kLargest's plus the
// dropped bits less kMidpointPattern. That is checked on the pattern of y doubled, which drops
// the sign, with one subtraction and one comparison beside the rounding rather than after it;
// a zero, an infinity and a NaN all fall outside.
// This is the one rounding of a binary64 value: every operation and function in binary64 ends
// here or in roundedWithin.
inline constexpr std::uint64_t kLowestInRange =
    (std::bit_cast<std::uint64_t>(kSmallest) - target::kMidpointPattern) << 1;
inline constexpr std::uint64_t kInRangeWidth =
    ((std::bit_cast<std::uint64_t>(kLargest) + target::kDroppedMask - target::kMidpointPattern)
     << 1) -
    kLowestInRange;

[[gnu::noinline, gnu::cold]] constexpr maybeReal roundedOutsideRange(double y) {
  if (__builtin_fabs(target::roundedTo40Bits(y)) < kSmallest) return real();
  return std::nullopt;
}

[[gnu::always_inline]] constexpr bool roundsIntoRange(double y) {
  return (std::bit_cast<std::uint64_t>(y) << 1) - kLowestInRange <= kInRangeWidth;
}
[[gnu::always_inline]] constexpr maybeReal rounded(double y) {
  if (roundsIntoRange(y)) [[likely]]
    return realOf(target::roundedTo40Bits(y));
  return roundedOutsideRange(y);
}
// The same for a quotient: of two values only a division by zero gives no finite number (an
// infinity, or the NaN of 0 / 0); a failed operand's NaN passes its failure on.
[[gnu::noinline, gnu::cold]] constexpr maybeReal quotientOutsideRange(double q) {
  const bool finite = q == q && !__builtin_isinf(q);
  if (!finite && (q == q || maybeReal::failureCode(q) == 0))
    return maybeReal(Failure::divisionByZero);
  return roundedOutsideRange(q);
}
// The same for a y that is 0 or known to round into the range, as the results of the functions
// that cannot leave it are: no check.
[[gnu::always_inline]] constexpr real roundedWithin(double y) {
  return realOf(target::roundedTo40Bits(y));
}

// Whether the 40-bit rounding of y could differ from that of a value within `units` units of
// y's last bit: y lies that close to a midpoint of its binade. Next to a power of two the
// midpoints of the binade below lie 2^11 units away or more, so they never come that close.
// The 13 low bits are shifted so that the midpoint pattern less `units` becomes 0 (the shift
// wraps within them), and compared with the width of the window. A NaN, whose low bits are 0,
// and an infinity never are near.
[[gnu::always_inline]] constexpr bool nearMidpoint(double y, unsigned units) {
  const std::uint64_t shifted =
      (std::bit_cast<std::uint64_t>(y) - target::kMidpointPattern + units) & target::kDroppedMask;
  return shifted <= 2 * std::uint64_t{units};
}

// The sum: error 0 up to kGuardBits binades apart, below kCutUnits units farther; window
// kCutUnits units around each midpoint, and the values just below a power of two; slow path
// sumWithGuardBits.
// The integer form adds the operand A of larger exponent and the other one cut to kGuardBits bits
// below the last bit of A, and rounds once; from kNoEffectDifference binades apart it gives A.
// The binary64 sum s rounds the same, except where its low bits say it may not:
// - Up to kGuardBits binades apart nothing is cut and s is the exact sum (at most 49 bits),
//   which rounds as the integer form does, ties included.
// - Farther apart, the cut moves the sum by less than one unit of the last of the 8 guard bits,
//   2^-47 of A's binade (almost 2^-47 A when A is a power of two), and s, the sum rounded to 53
//   bits, lies in A's binade or the one below it (more than 8 binades apart, the other operand is
//   below 2^-8 A), where a unit of its last bit is 2^-52 or 2^-53 of that binade. So s lies within
//   2^6 + 1/2 units of its last bit of the cut sum, less than kCutUnits; where s lies farther than
//   that from a 40-bit midpoint (see nearMidpoint), both round alike.
// - From kNoEffectDifference binades apart the other operand is below half a unit of A's last
//   bit, so s rounds to A, unless it is near a midpoint, or A is a power of two that the other
//   operand, of opposite sign and 41 binades below, brings into the binade below, where s would
//   round to the `real` just below A. There s lies within 2^-40 of A below it: the 39 bits of
//   its fraction above the 13 that rounding drops are all ones.
// A zero operand makes s the other one, exactly; a NaN gives a NaN, whose low bits are 0.
// So the exponents are only looked at in the sums that take one of those two cases, where they
// decide whether s or the integer form gives the result. How many do depends on how far apart
// the operands lie: from 9 to 40 binades apart the low bits of s are as good as random, and the
// window holds 131 of their 8192 patterns (measured: 1 in 62 sums); up to 8 apart s has fewer
// bits and is more often a midpoint itself, an exact tie (1 in 9.4); from 41 on s is almost
// always the larger operand, whose low bits are 0. Over exponent fields drawn uniformly it is
// 1 in 92.
inline constexpr unsigned kCutUnits = 65;

template <bool negateB>
[[gnu::noinline, gnu::cold]] inline maybeReal addNearMidpoint(real a, real b, double s) {
  const auto fa = static_cast<int>(std::bit_cast<std::uint64_t>(a.binary64()) >> 52) & 0x7ff;
  const auto fb = static_cast<int>(std::bit_cast<std::uint64_t>(b.binary64()) >> 52) & 0x7ff;
  const int difference = fa - fb;
  if (difference <= kGuardBits && difference >= -kGuardBits) return rounded(s);
  return negateB ? differenceWithGuardBits(a, b) : sumWithGuardBits(a, b);
}

// Whether the binary64 sum s takes one of the two cases above.
[[gnu::always_inline]] constexpr bool sumNeedsExponents(double s) {
  // All ones in the fraction bits above the 13 low ones.
  constexpr std::uint64_t kOutsideTop39 = ~(real::kFractionMask << target::kDroppedBits);
  const bool belowPowerOfTwo = (std::bit_cast<std::uint64_t>(s) | kOutsideTop39) == ~0ull;
  return nearMidpoint(s, kCutUnits) | belowPowerOfTwo;
}

template <bool negateB>
[[gnu::always_inline]] inline maybeReal addSigned(real a, real b) {
  const double s = a.binary64() + (negateB ? -b.binary64() : b.binary64());
  if (sumNeedsExponents(s)) [[unlikely]]
    return addNearMidpoint<negateB>(a, b, s);
  return rounded(s);
}

}  // namespace detail

[[gnu::always_inline]] inline maybeReal add(real a, real b) {
  return detail::addSigned<false>(a, b);
}
[[gnu::always_inline]] inline maybeReal sub(real a, real b) {
  return detail::addSigned<true>(a, b);
}

// The product: error 0 before the rounding but for the one of binary64; window: the midpoints
// themselves; slow path integerProduct. The same for the quotient, slow path integerQuotient.
// The binary64 product p of two `real` values is their exact product rounded once, and rounding
// is monotonic: for every 40-bit midpoint m, which is a binary64 number, the exact product lies
// above m only if p >= m, and below m only if p <= m. So unless p is a midpoint itself, p and the
// exact product lie between the same two midpoints and round alike; when it is, the integer
// product decides. A failed operand makes p a NaN, whose low bits are 0, so it never takes the
// integer path; an infinite quotient (a division by zero) neither.
[[gnu::always_inline]] inline maybeReal mul(real a, real b) {
  const double p = a.binary64() * b.binary64();
  if (detail::nearMidpoint(p, 0)) [[unlikely]]
    return detail::integerProduct(a, b);
  return detail::rounded(p);
}
[[gnu::always_inline]] inline maybeReal div(real a, real b) {
  const double q = a.binary64() / b.binary64();
  if (detail::nearMidpoint(q, 0)) [[unlikely]]
    return detail::integerQuotient(a, b);
  if (detail::roundsIntoRange(q)) [[likely]]
    return detail::roundedWithin(q);
  return detail::quotientOutsideRange(q);
}

[[gnu::always_inline]] inline maybeReal operator+(maybeReal a, maybeReal b) {
  return add(*a, *b);
}
[[gnu::always_inline]] inline maybeReal operator-(maybeReal a, maybeReal b) {
  return sub(*a, *b);
}
[[gnu::always_inline]] inline maybeReal operator*(maybeReal a, maybeReal b) {
  return mul(*a, *b);
}
[[gnu::always_inline]] inline maybeReal operator/(maybeReal a, maybeReal b) {
  return div(*a, *b);
}

constexpr real negate(real a) {
  return a.isZero() ? real() : detail::realOf(-a.binary64());
}
constexpr real abs(real a) {
  return detail::realOf(__builtin_fabs(a.binary64()));  // |-0| is +0
}
constexpr real frac(real a) {
  // Below 2^39 in magnitude the whole part fits a 64-bit integer; from there on a is whole.
  const double x = a.binary64();
  if (!(x < 0x1p39 && x > -0x1p39)) return real();
  const auto whole = static_cast<double>(static_cast<std::int64_t>(x));
  // Exact; a whole a gives +0, and adding +0 turns the -0 of a zero with the sign bit into +0.
  return detail::realOf((x - whole) + 0.0);
}

constexpr std::strong_ordering operator<=>(real a, real b) {
  const double x = a.binary64(), y = b.binary64();
  if (x < y) return std::strong_ordering::less;
  if (x > y) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}
constexpr bool operator==(real a, real b) {
  return a.binary64() == b.binary64();
}

}  // namespace zvalue
