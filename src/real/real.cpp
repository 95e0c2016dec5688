// Arithmetic of the 48-bit `real`: each operation unpacks its operands into sign, exponent and
// an integer significand, does exact integer work and ends in roundPack, the one place that
// decides rounding, overflow and underflow.
#include "real/real.h"

#include <cmath>
#include <utility>

namespace zvalue {

namespace {

constexpr int kMaxExponentField = 255;

int topBit(unsigned __int128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  if (high != 0) return 127 - __builtin_clzll(high);
  return 63 - __builtin_clzll(static_cast<std::uint64_t>(v));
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

  const std::uint64_t ma = a.significand() << kGuardBits;
  const std::uint64_t mb = (b.significand() << kGuardBits) >> difference;
  std::uint64_t magnitude;
  bool negative = signA;
  if (signA == signB) {
    magnitude = ma + mb;
  } else if (ma >= mb) {
    magnitude = ma - mb;
  } else {
    magnitude = mb - ma;
    negative = signB;
  }
  return roundPack(negative, a.binaryExponent() - kGuardBits, magnitude);
}

}  // namespace

maybeReal roundPack(bool negative, int exponent2, unsigned __int128 magnitude) {
  if (magnitude == 0) return real();
  int shift = topBit(magnitude) - (real::kSignificandBits - 1);
  std::uint64_t significand;
  if (shift > 0) {
    // Half away from zero on the magnitude: round up exactly when the first dropped bit is set.
    const unsigned __int128 kept = magnitude >> shift;
    const bool roundUp = ((magnitude >> (shift - 1)) & 1) != 0;
    significand = static_cast<std::uint64_t>(kept) + (roundUp ? 1 : 0);
    if (significand >> real::kSignificandBits) {
      significand >>= 1;
      ++shift;
    }
  } else {
    significand = static_cast<std::uint64_t>(magnitude) << -shift;
  }
  // Computed in 64 bits: callers may pass exponents far outside the range.
  const std::int64_t field = std::int64_t{exponent2} + shift + real::kFractionBits + real::kBias;
  if (field > kMaxExponentField) return std::nullopt;
  if (field < 1) return real();
  return real::fromFields(negative, static_cast<int>(field), significand & real::kFractionMask);
}

maybeReal add(real a, real b) {
  return addSigned(a, false, b);
}

maybeReal sub(real a, real b) {
  return addSigned(a, true, b);
}

maybeReal mul(real a, real b) {
  if (a.isZero() || b.isZero()) return real();
  const unsigned __int128 product =
      static_cast<unsigned __int128>(a.significand()) * b.significand();
  return roundPack(a.signBit() != b.signBit(), a.binaryExponent() + b.binaryExponent(), product);
}

maybeReal div(real a, real b) {
  if (b.isZero()) return std::nullopt;
  if (a.isZero()) return real();
  // 64 quotient bits below the significand's leading bit are plenty for the rounding decision:
  // with ties away from zero, the bits below the first dropped one never matter.
  constexpr int kExtra = 64;
  const unsigned __int128 quotient =
      (static_cast<unsigned __int128>(a.significand()) << kExtra) / b.significand();
  return roundPack(a.signBit() != b.signBit(), a.binaryExponent() - b.binaryExponent() - kExtra,
                   quotient);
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
  return *roundPack(a.signBit(), e, rest);
}

double real::toDouble() const {
  if (isZero()) return 0.0;
  const double magnitude = std::ldexp(static_cast<double>(significand()), binaryExponent());
  return signBit() ? -magnitude : magnitude;
}

}  // namespace zvalue
