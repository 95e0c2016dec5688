// Arithmetic of the 48-bit `real`: each operation unpacks its operands into sign, exponent and
// an integer significand, does exact integer work and ends in roundPack, the one place that
// decides rounding, overflow and underflow.
#include "real/real.h"

#include <cmath>
#include <utility>

namespace zvalue {

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

constexpr int kMaxExponentField = 255;

// The rounding itself, on a magnitude of at most 64 bits.
inline maybeReal roundPack64(bool negative, int exponent2, u64 magnitude) {
  if (magnitude == 0) return real();
  int shift = (63 - __builtin_clzll(magnitude)) - (real::kSignificandBits - 1);
  u64 significand;
  if (shift > 0) {
    // Half away from zero on the magnitude: round up exactly when the first dropped bit is set.
    significand = ((magnitude >> (shift - 1)) + 1) >> 1;
    if (significand >> real::kSignificandBits) {
      significand >>= 1;
      ++shift;
    }
  } else {
    significand = magnitude << -shift;
  }
  // Computed in 64 bits: callers may pass exponents far outside the range.
  const std::int64_t field = std::int64_t{exponent2} + shift + real::kFractionBits + real::kBias;
  if (field > kMaxExponentField) return std::nullopt;
  if (field < 1) return real();
  return real::fromFields(negative, static_cast<int>(field), significand & real::kFractionMask);
}

// floor(a × 2^63 / b) for significands a, b of 40 bits; below 2^64 because a < 2b.
inline u64 quotient63(u64 a, u64 b) {
#if defined(__x86_64__)
  u64 quotient, remainder;
  asm("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(a << 63), "d"(a >> 1), "rm"(b) : "cc");
  return quotient;
#else
  return static_cast<u64>((static_cast<u128>(a) << 63) / b);
#endif
}

// Addition and subtraction work on the significands widened by this many bits below the last
// bit of the operand with the larger exponent; what is shifted out beyond them is dropped.
constexpr int kGuardBits = 8;
// From this exponent difference on the smaller operand leaves the larger unchanged.
constexpr int kNoEffectDifference = 41;

maybeReal addSigned(real a, bool negateB, real b) {
  bool signA = a.signBit();
  bool signB = b.signBit() != negateB;
  if (b.isZero()) return a.isZero() ? real() : a;
  if (a.isZero()) return negateB ? negate(b) : b;
  if (a.exponentField() < b.exponentField()) {
    std::swap(a, b);
    std::swap(signA, signB);
  }
  const int difference = a.exponentField() - b.exponentField();
  if (difference >= kNoEffectDifference)
    return real::fromFields(signA, a.exponentField(), a.fraction());

  const u64 ma = a.significand() << kGuardBits;
  const u64 mb = (b.significand() << kGuardBits) >> difference;
  u64 magnitude;
  bool negative = signA;
  if (signA == signB) {
    magnitude = ma + mb;
  } else if (ma >= mb) {
    magnitude = ma - mb;
  } else {
    magnitude = mb - ma;
    negative = signB;
  }
  return roundPack64(negative, a.binaryExponent() - kGuardBits, magnitude);
}

}  // namespace

maybeReal roundPack(bool negative, int exponent2, unsigned __int128 magnitude) {
  const auto high = static_cast<u64>(magnitude >> 64);
  if (high == 0) return roundPack64(negative, exponent2, static_cast<u64>(magnitude));
  // Only the top 64 bits are kept: with ties away from zero, the bits below the first dropped
  // one never change the result.
  const int drop = 64 - __builtin_clzll(high);
  return roundPack64(negative, exponent2 + drop, static_cast<u64>(magnitude >> drop));
}

maybeReal add(real a, real b) {
  return addSigned(a, false, b);
}

maybeReal sub(real a, real b) {
  return addSigned(a, true, b);
}

maybeReal mul(real a, real b) {
  if (a.isZero() || b.isZero()) return real();
  // The 79- or 80-bit product less its 16 lowest bits, which lie far below the first dropped one.
  const u64 product =
      static_cast<u64>((static_cast<u128>(a.significand()) * b.significand()) >> 16);
  return roundPack64(a.signBit() != b.signBit(), a.binaryExponent() + b.binaryExponent() + 16,
                     product);
}

maybeReal div(real a, real b) {
  if (b.isZero()) return std::nullopt;
  if (a.isZero()) return real();
  // 62 or 63 quotient bits are plenty for the rounding decision: with ties away from zero, the
  // bits below the first dropped one never matter.
  return roundPack64(a.signBit() != b.signBit(), a.binaryExponent() - b.binaryExponent() - 63,
                     quotient63(a.significand(), b.significand()));
}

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
  return *roundPack64(a.signBit(), e, rest);
}

double real::toDouble() const {
  if (isZero()) return 0.0;
  const double magnitude = std::ldexp(static_cast<double>(significand()), binaryExponent());
  return signBit() ? -magnitude : magnitude;
}

}  // namespace zvalue
