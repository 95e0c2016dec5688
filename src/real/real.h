// The 48-bit binary number type `real`: an 8-bit exponent field with bias 129, 39 fraction bits
// and a sign bit; exponent field 0 is the value 0 whatever the other bits hold.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#if defined(__SSE2__) && !defined(ZVALUE_PORTABLE)
#include <emmintrin.h>
#endif

#include "real/wide_int.h"

namespace zvalue {

// Bit pattern, as the six bytes lie in memory (little-endian): byte 0 is the exponent field,
// bytes 1 to 5 hold the fraction, lowest byte first, and the top bit of byte 5 is the sign.
// As a 48-bit number: bits 0-7 exponent, bits 8-46 fraction, bit 47 sign.
class real {
 public:
  static constexpr int kBias = 129;
  static constexpr int kFractionBits = 39;
  static constexpr int kSignificandBits = 40;
  static constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;

  constexpr real() = default;

  static constexpr real fromBits(std::uint64_t bits) { return real(bits & kAllBits); }
  constexpr std::uint64_t bits() const { return bits_; }

  static constexpr real fromBytes(const std::array<std::uint8_t, 6>& b) {
    std::uint64_t v = 0;
    for (int i = 5; i >= 0; --i) v = (v << 8) | b[i];
    return real(v);
  }
  constexpr std::array<std::uint8_t, 6> bytes() const {
    std::array<std::uint8_t, 6> b{};
    for (int i = 0; i < 6; ++i) b[i] = static_cast<std::uint8_t>(bits_ >> (8 * i));
    return b;
  }

  // A value from its fields; exponentField 0 gives zero (all bits clear).
  static constexpr real fromFields(bool negative, int exponentField, std::uint64_t fraction) {
    if (exponentField == 0) return real();
    return real((negative ? kSignBit : 0) | ((fraction & kFractionMask) << 8) |
                static_cast<std::uint64_t>(exponentField & 0xff));
  }

  constexpr int exponentField() const { return static_cast<int>(bits_ & 0xff); }
  constexpr std::uint64_t fraction() const { return (bits_ >> 8) & kFractionMask; }
  constexpr bool signBit() const { return (bits_ & kSignBit) != 0; }
  constexpr bool isZero() const { return exponentField() == 0; }
  // Negative means a non-zero value with the sign bit set.
  constexpr bool isNegative() const { return !isZero() && signBit(); }
  // The 40-bit significand with its leading 1 (0 for zero); value = significand × 2^binaryExponent.
  constexpr std::uint64_t significand() const {
    return (fraction() | (std::uint64_t{1} << kFractionBits)) & (0 - std::uint64_t{!isZero()});
  }
  constexpr int binaryExponent() const { return exponentField() - kBias - kFractionBits; }

  // Exact up to 40 significant bits (every 32-bit integer); a wider magnitude is rounded to the
  // nearest `real`, a tie away from zero.
  static constexpr real fromInt(std::int64_t n);

  // Exact: 40 significant bits fit a double.
  double toDouble() const;

 private:
  static constexpr std::uint64_t kAllBits = (std::uint64_t{1} << 48) - 1;
  static constexpr std::uint64_t kSignBit = std::uint64_t{1} << 47;
  friend class maybeReal;
  friend class real64;
  constexpr explicit real(std::uint64_t bits) : bits_(bits) {}
  std::uint64_t bits_ = 0;
};

// A result that may have failed: no value means the result lies beyond the largest `real`,
// a division by zero, or a logarithm of a value that is not positive. This is the one failure
// mechanism of the arithmetic; it never produces an infinity or a NaN. It behaves as
// std::optional<real> but packs the failure into the unused top bits of the same 64-bit word, so
// that it is returned in one register.
class maybeReal {
 public:
  constexpr maybeReal() : value_(kFailed) {}
  constexpr maybeReal(std::nullopt_t) : maybeReal() {}
  constexpr maybeReal(real value) : value_(value) {}
  constexpr maybeReal(const std::optional<real>& value) : maybeReal() {
    if (value) value_ = *value;
  }

  constexpr bool has_value() const { return (value_.bits_ >> 48) == 0; }
  constexpr explicit operator bool() const { return has_value(); }
  constexpr const real& operator*() const { return value_; }
  constexpr const real* operator->() const { return &value_; }
  // For results that cannot have failed; a failed one ends the program.
  real value() const {
    if (!has_value()) std::abort();
    return value_;
  }

 private:
  static constexpr real kFailed = real(std::uint64_t{1} << 63);
  real value_;
};

// Rounds ±magnitude × 2^exponent2 to the nearest `real`, a tie away from zero. Results below
// the smallest positive value are 0 (all bits clear); results beyond the largest fail.
// Every operation and function that makes a `real` from exact or wider work ends here.
inline maybeReal roundPack(bool negative, int exponent2, wide::u128 magnitude);

// Each rounds the exact result (for add and sub, of the aligned operands) once, by exact integer
// work (the exact forms); the same operations on real64 below give the same bits in binary64.
maybeReal add(real a, real b);
maybeReal sub(real a, real b);
maybeReal mul(real a, real b);
maybeReal div(real a, real b);
maybeReal exactAdd(real a, real b);
maybeReal exactSub(real a, real b);
maybeReal exactMul(real a, real b);
maybeReal exactDiv(real a, real b);

// Never fail; neither gives a negative zero.
constexpr real negate(real a) {
  return a.isZero() ? real() : real::fromBits(a.bits() ^ (std::uint64_t{1} << 47));
}
constexpr real abs(real a) {
  return a.isZero() ? real() : real::fromBits(a.bits() & ~(std::uint64_t{1} << 47));
}

// The whole part (toward zero) and the fraction part, both exact; frac keeps the sign of a.
real trunc(real a);
real frac(real a);

// Exact comparison: sign first, then magnitude; every zero pattern equals every other.
constexpr std::strong_ordering operator<=>(real a, real b) {
  const int sa = a.isZero() ? 0 : (a.signBit() ? -1 : 1);
  const int sb = b.isZero() ? 0 : (b.signBit() ? -1 : 1);
  if (sa != sb) return sa <=> sb;
  if (sa == 0) return std::strong_ordering::equal;
  // Same sign: exponent field and fraction ordered as one number give the magnitude order.
  const std::uint64_t ma = (static_cast<std::uint64_t>(a.exponentField()) << 39) | a.fraction();
  const std::uint64_t mb = (static_cast<std::uint64_t>(b.exponentField()) << 39) | b.fraction();
  return sa > 0 ? ma <=> mb : mb <=> ma;
}
constexpr bool operator==(real a, real b) {
  return (a <=> b) == 0;
}

// The four operations on results that may have failed, so that a formula reads as one
// expression; a failed operand gives a failed result.
inline maybeReal operator+(maybeReal a, maybeReal b) {
  return a && b ? add(*a, *b) : maybeReal();
}
inline maybeReal operator-(maybeReal a, maybeReal b) {
  return a && b ? sub(*a, *b) : maybeReal();
}
inline maybeReal operator*(maybeReal a, maybeReal b) {
  return a && b ? mul(*a, *b) : maybeReal();
}
inline maybeReal operator/(maybeReal a, maybeReal b) {
  return a && b ? div(*a, *b) : maybeReal();
}

// The four operations are inline: an evaluation is little else.
namespace detail {

constexpr int kMaxExponentField = 255;

// The rounding itself, on a magnitude whose top bit is bit 63: it keeps 40 bits and rounds up
// exactly when the first dropped bit is set (half away from zero); a carry out of 40 bits gives
// 2^40, whose 39 low bits are 0 like those of 2^39, so it only raises the exponent. The exponent
// is 64-bit: callers may pass exponents far outside the range.
inline maybeReal roundPackTop(bool negative, std::int64_t exponent2, std::uint64_t magnitude) {
  const std::uint64_t rounded = ((magnitude >> (63 - real::kSignificandBits)) + 1) >> 1;
  const std::int64_t field =
      exponent2 + 63 + real::kBias + static_cast<std::int64_t>(rounded >> real::kSignificandBits);
  if (static_cast<std::uint64_t>(field - 1) >= kMaxExponentField) {
    if (field > kMaxExponentField) return std::nullopt;
    return real();
  }
  return real::fromBits((std::uint64_t{negative} << 47) | ((rounded & real::kFractionMask) << 8) |
                        static_cast<std::uint64_t>(field));
}

// Any magnitude of at most 64 bits.
inline maybeReal roundPack64(bool negative, int exponent2, std::uint64_t magnitude) {
  if (magnitude == 0) return real();
  const int lead = __builtin_clzll(magnitude);
  return roundPackTop(negative, std::int64_t{exponent2} - lead, magnitude << lead);
}

// A magnitude of 63 or 64 bits, as the products and quotients of significands below are, needs
// no count of leading zeros.
inline maybeReal roundPack63(bool negative, int exponent2, std::uint64_t magnitude) {
  const int lead = static_cast<int>(~magnitude >> 63);
  return roundPackTop(negative, std::int64_t{exponent2} - lead, magnitude << lead);
}

// floor(a × 2^63 / b) for significands a, b of 40 bits; below 2^64 because a < 2b.
inline std::uint64_t quotient63(std::uint64_t a, std::uint64_t b) {
#if defined(__x86_64__) && !defined(ZVALUE_PORTABLE)
  std::uint64_t quotient, remainder;
  asm("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(a << 63), "d"(a >> 1), "rm"(b) : "cc");
  return quotient;
#else
  return static_cast<std::uint64_t>((wide::u128{a} << 63) / b);
#endif
}

// Addition and subtraction work on the significands widened by this many bits below the last
// bit of the operand with the larger exponent; what is shifted out beyond them is dropped.
constexpr int kGuardBits = 8;
// From this exponent difference on the smaller operand leaves the larger unchanged.
constexpr int kNoEffectDifference = 41;

// On the bit patterns: a mask puts the operand of larger exponent first, without a branch, as
// the order is as good as random; so is whether the signs differ, and the sign of the signed
// sum of the aligned significands tells whether the second one wins. Zeros and operands too far
// apart to matter, both rare, take branches.
inline maybeReal addSigned(real a, bool negateB, real b) {
  constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 47;  // in place of the sign
  constexpr std::uint64_t kExponentMask = 0xff;
  if (b.isZero()) return a.isZero() ? real() : a;
  std::uint64_t x = a.bits();
  std::uint64_t y = b.bits() ^ (std::uint64_t{negateB} << 47);
  if (a.isZero()) return real::fromBits(y);
  const std::uint64_t swap =
      (x ^ y) & (0 - std::uint64_t{(x & kExponentMask) < (y & kExponentMask)});
  x ^= swap;
  y ^= swap;
  const int difference = static_cast<int>((x & kExponentMask) - (y & kExponentMask));
  if (difference >= kNoEffectDifference) return real::fromBits(x);
  // The significands shifted up by the guard bits, the smaller one aligned to the larger.
  const auto ma = static_cast<std::int64_t>((x | kLeadingBit) & ~kExponentMask);
  const auto mb = static_cast<std::int64_t>(((y | kLeadingBit) & ~kExponentMask) >> difference);
  const auto opposite = static_cast<std::int64_t>(0 - ((x ^ y) >> 47));  // all ones or 0
  const std::int64_t sum = ma + ((mb ^ opposite) - opposite);
  const std::int64_t flip = sum >> 63;  // all ones when the second operand wins
  return roundPack64(
      ((x >> 47) ^ static_cast<std::uint64_t>(flip & 1)) != 0,
      static_cast<int>(x & kExponentMask) - real::kBias - real::kFractionBits - kGuardBits,
      static_cast<std::uint64_t>((sum ^ flip) - flip));
}

}  // namespace detail

inline maybeReal roundPack(bool negative, int exponent2, wide::u128 magnitude) {
  const auto high = static_cast<std::uint64_t>(magnitude >> 64);
  if (high == 0)
    return detail::roundPack64(negative, exponent2, static_cast<std::uint64_t>(magnitude));
  // Only the top 64 bits are kept: with ties away from zero, the bits below the first dropped
  // one never change the result.
  const int lead = __builtin_clzll(high);
  return detail::roundPackTop(negative, std::int64_t{exponent2} + 64 - lead,
                              static_cast<std::uint64_t>((magnitude << lead) >> 64));
}

inline maybeReal exactAdd(real a, real b) {
  return detail::addSigned(a, false, b);
}

inline maybeReal exactSub(real a, real b) {
  return detail::addSigned(a, true, b);
}

inline maybeReal exactMul(real a, real b) {
  if (a.isZero() || b.isZero()) return real();
  // The 79- or 80-bit product less its 16 lowest bits, which lie far below the first dropped one.
  const std::uint64_t product =
      static_cast<std::uint64_t>((wide::u128{a.significand()} * b.significand()) >> 16);
  return detail::roundPack63(a.signBit() != b.signBit(),
                             a.binaryExponent() + b.binaryExponent() + 16, product);
}

inline maybeReal exactDiv(real a, real b) {
  if (b.isZero()) return std::nullopt;
  if (a.isZero()) return real();
  // 62 or 63 quotient bits are plenty for the rounding decision: with ties away from zero, the
  // bits below the first dropped one never matter.
  return detail::roundPack63(a.signBit() != b.signBit(),
                             a.binaryExponent() - b.binaryExponent() - 63,
                             detail::quotient63(a.significand(), b.significand()));
}

// `real` values carried in binary64. Every `real` is exactly a binary64 number, and so is every
// midpoint between two neighbouring ones: 41 significant bits, and exponents far inside the
// binary64 range even for products and quotients of the extreme values. Rounding a binary64
// number to 40 bits, ties away from zero, is adding half a unit of the 40th bit to its bit
// pattern and clearing the 13 bits below; a carry runs into the exponent. A chain of operations
// in this form gives the same bits as the same chain on `real`, without packing and unpacking
// the 48-bit layout at every step.
class real64 {
 public:
  constexpr real64() = default;
  // Exact; every zero pattern is +0.
  constexpr explicit real64(real a) : value_(std::bit_cast<double>(bitsOf(a))) {}
  constexpr double value() const { return value_; }
  constexpr bool isZero() const { return value_ == 0; }
  constexpr bool isNegative() const { return value_ < 0; }
  // Exact: the value is a `real` by construction.
  [[gnu::always_inline]] constexpr real toReal() const {
    return std::bit_cast<std::uint64_t>(value_) == 0 ? real() : toNonzeroReal();
  }
  // The same for a value known not to be 0.
  [[gnu::always_inline]] constexpr real toNonzeroReal() const {
    const auto d = std::bit_cast<std::uint64_t>(value_);
    // The sign lands on bit 11 of d >> 52, which the 8-bit field drops.
    return real(((d >> 16) & real::kSignBit) | ((d >> 5) & (real::kFractionMask << 8)) |
                (((d >> 52) + (real::kBias - kBias)) & 0xff));
  }
  // For a value that is known to be a `real` within the range, such as an exact result.
  static constexpr real64 ofExact(double value) { return real64(Exact{}, value); }
  // The 40-bit significand and the exponent of a non-zero value, as `real` has them.
  constexpr std::uint64_t significand() const {
    return ((std::bit_cast<std::uint64_t>(value_) >> kDroppedBits) & real::kFractionMask) |
           (std::uint64_t{1} << real::kFractionBits);
  }
  constexpr int binaryExponent() const {
    return static_cast<int>((std::bit_cast<std::uint64_t>(value_) >> 52) & 0x7ff) - kBias -
           real::kFractionBits;
  }

  static constexpr int kBias = 1023;
  // The 13 bits of a binary64 significand below the 40 of a `real`, and their midpoint pattern.
  static constexpr int kDroppedBits = 52 - real::kFractionBits;
  static constexpr std::uint64_t kDroppedMask = (std::uint64_t{1} << kDroppedBits) - 1;
  static constexpr std::uint64_t kMidpointPattern = std::uint64_t{1} << (kDroppedBits - 1);

 private:
  friend class maybeReal64;
  struct Exact {};
  // For results already rounded to a `real` within the range.
  constexpr real64(Exact, double value) : value_(value) {}
  static constexpr std::uint64_t bitsOf(real a) {
    const std::uint64_t x = a.bits();
    const std::uint64_t field = x & 0xff;
    const std::uint64_t signAndExponent = ((x >> 47) << 11) + field + (kBias - real::kBias);
    const std::uint64_t bits =
        (signAndExponent << 52) | ((x << 5) & (real::kFractionMask << kDroppedBits));
    return field != 0 ? bits : 0;
  }
  double value_ = 0;
};

// A result in binary64 that may have failed, as maybeReal is for `real`. A failed one holds a
// NaN, which every binary64 operation passes on and every rounding below turns into a failure
// again (its exponent lies beyond the range), so the operations need no test of their operands:
// a failed operand gives a failed result by itself.
class maybeReal64 {
 public:
  constexpr maybeReal64() : value_(real64::Exact{}, kFailed) {}
  constexpr maybeReal64(std::nullopt_t) : maybeReal64() {}
  constexpr maybeReal64(real64 value) : value_(value) {}
  constexpr explicit maybeReal64(maybeReal r) : maybeReal64() {
    if (r) value_ = real64(*r);
  }
  // y rounded to 40 bits, a tie away from zero, with the range of `real` as roundPack has it:
  // below the smallest positive value 0, beyond the largest (also an infinity or a NaN) no
  // value. y must otherwise be zero or a normal binary64 number, as every sum, product and
  // quotient of `real` values is. The rounded value is a `real` exactly when its magnitude lies
  // between the smallest and the largest, so the range is checked on the double itself, and the
  // rounding stays in the register that holds it (where SSE2, as every x86-64 has it, can do
  // integer work): a chain of operations never waits for moves to and from integer registers.
  [[gnu::always_inline]] static constexpr maybeReal64 rounded(double y) {
    return roundedAs<maybeReal64>(y, real64(), [](real64 r) { return r; });
  }
  // The same, packed as a `real`.
  [[gnu::always_inline]] static constexpr maybeReal roundedReal(double y) {
    return roundedAs<maybeReal>(y, real(), [](real64 r) { return r.toNonzeroReal(); });
  }
  // The same for a y that is 0 or known to round into the range, as the results of the
  // functions that cannot leave it are: no check.
  [[gnu::always_inline]] static constexpr real64 roundedWithin(double y) {
    return real64(real64::Exact{}, roundedTo40Bits(y));
  }

  constexpr bool has_value() const { return value_.value() == value_.value(); }
  constexpr explicit operator bool() const { return has_value(); }
  // A failed result gives the NaN, which fails whatever is computed from it.
  constexpr const real64& operator*() const { return value_; }
  constexpr const real64* operator->() const { return &value_; }
  [[gnu::always_inline]] constexpr maybeReal toMaybeReal() const {
    return has_value() ? maybeReal(value_.toReal()) : maybeReal();
  }

 private:
  static constexpr double kFailed = std::numeric_limits<double>::quiet_NaN();
  // The smallest and the largest positive `real`: 2^-128 and (2 - 2^-39) × 2^126.
  static constexpr double kSmallest = 0x1p-128;
  static constexpr double kLargest = 0x1.fffffffffep126;

  // The rounding and the range check of rounded and roundedReal: zero below the range, `pack`
  // of the rounded value (never 0) within it.
  template <typename Result, typename Zero, typename Pack>
  [[gnu::always_inline]] static constexpr Result roundedAs(double y, Zero zero, Pack pack) {
    const double r = roundedTo40Bits(y);
    const double magnitude = __builtin_fabs(r);
    if (magnitude >= kSmallest && magnitude <= kLargest) [[likely]]
      return pack(real64(real64::Exact{}, r));
    if (magnitude < kSmallest) return zero;
    return std::nullopt;
  }

  // Half a unit of the 40th bit added to the bit pattern and the 13 bits below cleared; a carry
  // runs into the exponent. With SSE2 both steps are done in the register that holds y, on its
  // low lane (the other one is never read): the intrinsics would first clear that other lane,
  // one more step in every chain of operations.
  [[gnu::always_inline]] static constexpr double roundedTo40Bits(double y) {
#if defined(__SSE2__) && !defined(ZVALUE_PORTABLE)
    if (!std::is_constant_evaluated()) {
      double r = y;
      asm("paddq %1, %0\n\tpand %2, %0" : "+x"(r) : "m"(kRounding.half), "m"(kRounding.keep));
      return r;
    }
#endif
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(y) + real64::kMidpointPattern) &
                                 ~real64::kDroppedMask);
  }
#if defined(__SSE2__) && !defined(ZVALUE_PORTABLE)
  struct alignas(16) RoundingMasks {
    __m128i half, keep;
  };
  static constexpr RoundingMasks kRounding = {
      {static_cast<long long>(real64::kMidpointPattern), 0},
      {static_cast<long long>(~real64::kDroppedMask), 0}};
#endif

  real64 value_;
};

namespace detail {

// Whether the 40-bit rounding of y could differ from that of a value within `units` units of
// y's last bit: y lies that close to a midpoint of its binade. Next to a power of two the
// midpoints of the binade below lie 2^11 units away or more, so they never come that close.
// The 13 low bits are shifted so that the midpoint pattern less `units` becomes 0 (the shift
// wraps within them), and compared with the width of the window.
[[gnu::always_inline]] constexpr bool nearMidpoint(double y, unsigned units) {
  const std::uint64_t shifted =
      (std::bit_cast<std::uint64_t>(y) - real64::kMidpointPattern + units) & real64::kDroppedMask;
  return shifted <= 2 * std::uint64_t{units};
}

// The sum of a and ±b as the exact form has it: the operand A of larger exponent plus the other
// cut to kGuardBits bits below the last of A, rounded once; from kNoEffectDifference binades
// apart, A alone. The binary64 sum s rounds the same, except where its low bits say it may not:
// - Up to kGuardBits binades apart nothing is cut and s is the exact sum (at most 49 bits),
//   which the rounding rounds as the exact form does, ties included.
// - Farther apart, the cut moves the sum by less than 2^-48 of A, and s lies in A's binade or a
//   neighbour, so s is within kCutUnits units of its last bit of that cut sum; where s lies
//   farther than that from a 40-bit midpoint (see nearMidpoint), both round alike.
// - From kNoEffectDifference binades apart the other operand is below half a unit of A's last
//   bit, so s rounds to A, unless it is near a midpoint, or A is a power of two that the other
//   operand, of opposite sign and 41 binades below, brings into the binade below, where s would
//   round to the `real` just below A. There s lies within 2^-40 of A below it: the 39 bits of
//   its fraction above the 13 that rounding drops are all ones.
// A zero operand makes s the other one, exactly; a NaN gives a NaN, whose low bits are 0.
// So the exponents are only looked at in the sums that take one of those two cases (one in about
// sixty of random operands; more where exact ties are common, as in sums of operands a binade or
// less apart), where they decide whether s or the exact form gives the result.
constexpr unsigned kCutUnits = 65;

template <bool negateB>
[[gnu::noinline, gnu::cold]] constexpr maybeReal64 addNearMidpoint(real64 a, real64 b, double s) {
  const auto fa = static_cast<int>(std::bit_cast<std::uint64_t>(a.value()) >> 52) & 0x7ff;
  const auto fb = static_cast<int>(std::bit_cast<std::uint64_t>(b.value()) >> 52) & 0x7ff;
  const int difference = fa - fb;
  if (difference <= kGuardBits && difference >= -kGuardBits) return maybeReal64::rounded(s);
  return maybeReal64(negateB ? exactSub(a.toReal(), b.toReal())
                             : exactAdd(a.toReal(), b.toReal()));
}

// Whether the binary64 sum s takes one of the two cases above.
[[gnu::always_inline]] constexpr bool sumNeedsExponents(double s) {
  // All ones in the fraction bits above the 13 low ones.
  constexpr std::uint64_t kOutsideTop39 = ~(real::kFractionMask << real64::kDroppedBits);
  const bool belowPowerOfTwo = (std::bit_cast<std::uint64_t>(s) | kOutsideTop39) == ~0ull;
  return nearMidpoint(s, kCutUnits) | belowPowerOfTwo;
}

template <bool negateB>
[[gnu::always_inline]] constexpr maybeReal64 addSigned64(real64 a, real64 b) {
  const double s = a.value() + (negateB ? -b.value() : b.value());
  if (sumNeedsExponents(s)) [[unlikely]]
    return addNearMidpoint<negateB>(a, b, s);
  return maybeReal64::rounded(s);
}

// The same on the 48-bit layout, rounding straight into it.
template <bool negateB>
[[gnu::always_inline]] inline maybeReal addSignedPacked(real a, real b) {
  const real64 x(a), y(b);
  const double s = x.value() + (negateB ? -y.value() : y.value());
  if (sumNeedsExponents(s)) [[unlikely]]
    return addNearMidpoint<negateB>(x, y, s).toMaybeReal();
  return maybeReal64::roundedReal(s);
}

}  // namespace detail

[[gnu::always_inline]] constexpr maybeReal64 add(real64 a, real64 b) {
  return detail::addSigned64<false>(a, b);
}
[[gnu::always_inline]] constexpr maybeReal64 sub(real64 a, real64 b) {
  return detail::addSigned64<true>(a, b);
}

// The binary64 product p of two `real` values is their exact product rounded once, and rounding
// is monotonic: for every 40-bit midpoint m, which is a binary64 number, the exact product lies
// above m only if p >= m, and below m only if p <= m. So unless p is a midpoint itself, p and the
// exact product lie between the same two midpoints and round alike; when it is, the exact
// integer product decides. The same holds for the quotient.
// A failed operand makes p a NaN, whose low bits are 0, so it never takes the exact path; an
// infinite quotient (a division by zero) neither.
[[gnu::always_inline]] constexpr maybeReal64 mul(real64 a, real64 b) {
  const double p = a.value() * b.value();
  if (detail::nearMidpoint(p, 0)) return maybeReal64(exactMul(a.toReal(), b.toReal()));
  return maybeReal64::rounded(p);
}
[[gnu::always_inline]] constexpr maybeReal64 div(real64 a, real64 b) {
  const double q = a.value() / b.value();
  if (detail::nearMidpoint(q, 0)) return maybeReal64(exactDiv(a.toReal(), b.toReal()));
  return maybeReal64::rounded(q);
}

[[gnu::always_inline]] constexpr real64 negate(real64 a) {
  return real64::ofExact(a.isZero() ? 0.0 : -a.value());
}
[[gnu::always_inline]] constexpr real64 abs(real64 a) {
  return a.isNegative() ? negate(a) : a;
}
// The fraction part, exact, with the sign of a (0 for a whole number).
[[gnu::always_inline]] constexpr real64 frac(real64 a) {
  // Below 2^39 in magnitude the whole part fits a 64-bit integer; from there on a is whole.
  if (!(a.value() < 0x1p39 && a.value() > -0x1p39)) return real64();
  const auto whole = static_cast<double>(static_cast<std::int64_t>(a.value()));
  return real64::ofExact(a.value() - whole);  // exact; +0 when a is whole
}

constexpr std::partial_ordering operator<=>(real64 a, real64 b) {
  return a.value() <=> b.value();
}
constexpr bool operator==(real64 a, real64 b) {
  return a.value() == b.value();
}

[[gnu::always_inline]] constexpr maybeReal64 operator+(maybeReal64 a, maybeReal64 b) {
  return add(*a, *b);
}
[[gnu::always_inline]] constexpr maybeReal64 operator-(maybeReal64 a, maybeReal64 b) {
  return sub(*a, *b);
}
[[gnu::always_inline]] constexpr maybeReal64 operator*(maybeReal64 a, maybeReal64 b) {
  return mul(*a, *b);
}
[[gnu::always_inline]] constexpr maybeReal64 operator/(maybeReal64 a, maybeReal64 b) {
  return div(*a, *b);
}

// The operations on `real` itself. On the 48-bit layout every operation unpacks both operands
// and packs its result, which costs more than the binary64 product and quotient save over the
// exact integer forms; a binary64 sum saves more than that (bench/real_pairs_bench.cpp).
// Binary64 pays most where values stay in it, as in the evaluation and the functions.
[[gnu::always_inline]] inline maybeReal add(real a, real b) {
  return detail::addSignedPacked<false>(a, b);
}
[[gnu::always_inline]] inline maybeReal sub(real a, real b) {
  return detail::addSignedPacked<true>(a, b);
}
[[gnu::always_inline]] inline maybeReal mul(real a, real b) {
  return exactMul(a, b);
}
[[gnu::always_inline]] inline maybeReal div(real a, real b) {
  return exactDiv(a, b);
}

constexpr real real::fromInt(std::int64_t n) {
  if (n == 0) return real();
  const bool negative = n < 0;
  const std::uint64_t m =
      negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const int top = std::bit_width(m) - 1;
  if (top <= kFractionBits) return fromFields(negative, top + kBias, m << (kFractionBits - top));
  // Keeps 40 bits and adds the first dropped one (half away from zero); a carry out to 2^40
  // leaves the fraction 0 and raises the exponent. No int64 comes near the largest `real`.
  const std::uint64_t rounded = ((m >> (top - kSignificandBits)) + 1) >> 1;
  return fromFields(negative, top + static_cast<int>(rounded >> kSignificandBits) + kBias, rounded);
}

}  // namespace zvalue
