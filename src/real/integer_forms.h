// The integer forms of the arithmetic. Each unpacks its operands into sign, exponent and an
// integer significand, does exact integer work and rounds once, in roundPack, the one rounding of
// an integer magnitude. They are the path that decides where binary64 cannot (real/real.h,
// real/elementary.cpp), and the reference that the operations in binary64 equal bit for bit.
#pragma once

#include <cstdint>

#include "real/real_type.h"
#include "real/target_arithmetic.h"

namespace zvalue {

namespace detail {

constexpr int kMaxExponentField = 255;

// The rounding itself, on a magnitude whose top bit is bit 63: it keeps 40 bits and rounds up
// exactly when the first dropped bit is set (half away from zero); a carry out of 40 bits gives
// 2^40, whose 39 low bits are 0 like those of 2^39, so it only raises the exponent. Below the
// smallest positive value 0, beyond the largest a failure. The exponent is 64-bit: callers may
// pass exponents far outside the range.
constexpr maybeReal roundPackTop(bool negative, std::int64_t exponent2, std::uint64_t magnitude) {
  constexpr int kBinary64Bias = 1023;
  const std::uint64_t rounded = ((magnitude >> (63 - real::kSignificandBits)) + 1) >> 1;
  const std::int64_t field =
      exponent2 + 63 + real::kBias + static_cast<std::int64_t>(rounded >> real::kSignificandBits);
  if (static_cast<std::uint64_t>(field - 1) >= kMaxExponentField) {
    if (field > kMaxExponentField) return std::nullopt;
    return real();
  }
  const auto biased = static_cast<std::uint64_t>(field + (kBinary64Bias - real::kBias));
  return realOf(std::bit_cast<double>(std::uint64_t{negative} << 63 | biased << 52 |
                                      (rounded & real::kFractionMask) << target::kDroppedBits));
}

// Any magnitude of at most 64 bits.
constexpr maybeReal roundPack64(bool negative, int exponent2, std::uint64_t magnitude) {
  if (magnitude == 0) return real();
  const int lead = __builtin_clzll(magnitude);
  return roundPackTop(negative, std::int64_t{exponent2} - lead, magnitude << lead);
}

// A magnitude of 63 or 64 bits, as the products and quotients of significands are, needs no
// count of leading zeros.
constexpr maybeReal roundPack63(bool negative, int exponent2, std::uint64_t magnitude) {
  const int lead = static_cast<int>(~magnitude >> 63);
  return roundPackTop(negative, std::int64_t{exponent2} - lead, magnitude << lead);
}

// Rounds ±magnitude × 2^exponent2 to the nearest `real`, a tie away from zero; below the smallest
// positive value 0 (all bits clear), beyond the largest a failure.
constexpr maybeReal roundPack(bool negative, int exponent2, wide::u128 magnitude) {
  const auto high = static_cast<std::uint64_t>(magnitude >> 64);
  if (high == 0) return roundPack64(negative, exponent2, static_cast<std::uint64_t>(magnitude));
  // Only the top 64 bits are kept: with ties away from zero, the bits below the first dropped
  // one never change the result.
  const int lead = __builtin_clzll(high);
  return roundPackTop(negative, std::int64_t{exponent2} + 64 - lead,
                      static_cast<std::uint64_t>((magnitude << lead) >> 64));
}

// a ± b with the operand of smaller exponent aligned to the other and cut to kGuardBits bits
// below the last significand bit of the other, the sum then rounded once; from
// kNoEffectDifference binades apart the larger operand alone. What is cut is dropped, not kept
// sticky: that is the rule of `real`, and why a difference can come out a unit larger.
maybeReal sumWithGuardBits(real a, real b);
maybeReal differenceWithGuardBits(real a, real b);
inline constexpr int kGuardBits = 8;
inline constexpr int kNoEffectDifference = 41;

// The product and the quotient, rounded once.
maybeReal integerProduct(real a, real b);
maybeReal integerQuotient(real a, real b);

// The sine of u = m × 2^e in [0, pi/2], m a 40-bit significand (or 0), within 0.5 + 2^-20 units of
// the last place before its rounding.
real integerSineOfReduced(std::uint64_t m, int e);
// ln t and e^v within 2^-61 and 2^-62 of their values, relative, before their rounding.
maybeReal integerLn(real t);
maybeReal integerExp(real v);

}  // namespace detail
}  // namespace zvalue
