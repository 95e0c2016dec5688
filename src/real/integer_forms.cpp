// The integer forms: the sum with guard bits, the product, the quotient, and the kernels of the
// sine, the logarithm and the exponential, each in 64-bit (and wider) binary fixed point on exact
// integers with one rounding at the end.
#include "real/integer_forms.h"

#include <array>
#include <cstdint>

#include "real/fixed_point.h"
#include "real/real.h"

namespace zvalue::detail {

namespace {

using namespace fixed_point;

// The operand of larger exponent is taken first by selections rather than branches, as the order
// is as good as random; so is whether the signs differ, and the sign of the signed sum of the
// aligned significands tells whether the second one wins. Zeros and operands too far apart to
// matter, both rare, take branches. b comes with the sign it is added with.
maybeReal addSigned(real a, real b) {
  if (b.isZero()) return a.isZero() ? real() : a;
  if (a.isZero()) return b;
  const int ea = a.binaryExponent(), eb = b.binaryExponent();
  const bool bFirst = eb > ea;
  const int exponent = bFirst ? eb : ea;
  const int difference = bFirst ? eb - ea : ea - eb;
  if (difference >= kNoEffectDifference) return bFirst ? b : a;
  // The significands shifted up by the guard bits, the second one aligned to the first.
  const std::uint64_t first = bFirst ? b.significand() : a.significand();
  const std::uint64_t second = bFirst ? a.significand() : b.significand();
  const auto ma = static_cast<std::int64_t>(first << kGuardBits);
  const auto mb = static_cast<std::int64_t>((second << kGuardBits) >> difference);
  const std::int64_t opposite = -std::int64_t{a.signBit() != b.signBit()};  // all ones or 0
  const std::int64_t sum = ma + ((mb ^ opposite) - opposite);
  const std::int64_t flip = sum >> 63;  // all ones when the second operand wins
  const bool firstNegative = bFirst ? b.signBit() : a.signBit();
  return roundPack64(firstNegative != ((flip & 1) != 0), exponent - kGuardBits,
                     static_cast<std::uint64_t>((sum ^ flip) - flip));
}

}  // namespace

maybeReal sumWithGuardBits(real a, real b) {
  return addSigned(a, b);
}

maybeReal differenceWithGuardBits(real a, real b) {
  return addSigned(a, realOf(-b.binary64()));
}

maybeReal integerProduct(real a, real b) {
  if (a.isZero() || b.isZero()) return real();
  // The 79- or 80-bit product less its 16 lowest bits, which lie far below the first dropped one.
  const std::uint64_t product =
      static_cast<std::uint64_t>((wide::u128{a.significand()} * b.significand()) >> 16);
  return roundPack63(a.signBit() != b.signBit(), a.binaryExponent() + b.binaryExponent() + 16,
                     product);
}

maybeReal integerQuotient(real a, real b) {
  if (b.isZero()) return maybeReal(Failure::divisionByZero);
  if (a.isZero()) return real();
  // 62 or 63 quotient bits are plenty for the rounding decision: with ties away from zero, the
  // bits below the first dropped one never matter.
  return roundPack63(a.signBit() != b.signBit(), a.binaryExponent() - b.binaryExponent() - 63,
                     target::quotient63(a.significand(), b.significand()));
}

namespace {

// 1/ln 2 with 62 fraction bits; only used to guess the multiple of ln 2, which is then corrected.
constexpr std::int64_t invLn2Q62 = 0x5c551d94ae0bf85e;

// sin: b[n - 1] = 4^n / (2n+1)!, n = 1..11.
constexpr std::array<u64, 11> sineCoefficients = [] {
  std::array<u64, 11> b{};
  for (int n = 1; n <= 11; ++n)
    b[n - 1] = roundedQuotient(u128{1} << (64 + 2 * n), factorial(2 * n + 1));
  return b;
}();

// ln: H(r) = sum_{n=2..8} (-1)^(n+1) r^(n-2) / n in signed 0.63 fixed point: a[n - 2] = ±1/n.
constexpr std::array<std::int64_t, 7> logCoefficients = [] {
  std::array<std::int64_t, 7> a{};
  for (int n = 2; n <= 8; ++n) {
    const auto magnitude = static_cast<std::int64_t>(roundedQuotient(u128{1} << 63, n));
    a[n - 2] = n % 2 == 0 ? -magnitude : magnitude;
  }
  return a;
}();

// ln reduces its argument with 129 entries, j = 0..128 for y = 1 + j/128 (to nearest) when
// the significand is y × 2^39: below kLogUpper, z = y and invc = 2^16 / (1 + j/128); from
// kLogUpper on, z = y / 2 and invc = 2^17 / (1 + j/128), both rounded to integers. z × invc / 2^16
// then lies within 2^-7.99 of 1, and is exact to compute. Entries 0 and 128 have invc = 2^16, so
// that next to 1 nothing cancels. logInvc is ln(invc / 2^16) in 7.120 fixed point.
// 1 + 53/128 = 1.4140625 lies just below sqrt 2; z rounds to the upper entries from
// 1 + 52.5/128 = 1.41016 on. What rests on the split still holds: |ln(z / 2)| <= -ln(0.70508) <
// 0.35 above it and ln z < ln(1.41016) < 0.35 below, hence |ln t| >= ln 2 - 0.35 when k != 0.
constexpr int kLogUpper = 53;
struct LogEntry {
  u64 invc;
  i128 logInvc;
};
constexpr std::array<LogEntry, 129> logTable = [] {
  std::array<LogEntry, 129> table{};
  for (int j = 0; j <= 128; ++j) {
    const u128 numerator = u128{1} << (j < kLogUpper ? 23 : 24);
    const auto invc = static_cast<u64>(roundedQuotient(numerator, 128 + j));
    table[j] = {invc, lnQ120(invc, u128{1} << 16)};
  }
  return table;
}();

// exp: d[n - 2] = 1 / n!, n = 2..8.
constexpr std::array<u64, 7> expCoefficients = [] {
  std::array<u64, 7> d{};
  for (int n = 2; n <= 8; ++n) d[n - 2] = roundedQuotient(u128{1} << 64, factorial(n));
  return d;
}();

// exp: 2^(j/32) rounded to 1.63 fixed point, j = 0..31 (error below 2^-64 relative).
constexpr int kExpSteps = 32;
constexpr std::array<u64, kExpSteps> powersOfTwo = [] {
  std::array<u64, kExpSteps> table{};
  for (int j = 0; j < kExpSteps; ++j) {
    const u128 x = (ln2Q120 * static_cast<unsigned>(j)) << 2;  // j ln 2 / 32 in 0.127
    table[j] = static_cast<u64>(((u128{1} << 127) + expMinusOneQ127(x) + (u128{1} << 63)) >> 64);
  }
  return table;
}();
static_assert(powersOfTwo[16] == 0xb504f333f9de6484);  // sqrt 2
static_assert(powersOfTwo[31] == 0xfa83b2db722a033a);
// ln 2 / 32 in 7.120 fixed point, truncated (error below 2^-120).
constexpr i128 ln2Over32Q120 = static_cast<i128>(ln2Q120 >> 5);

}  // namespace

// Sine of u = m × 2^e in [0, pi/2], m a 40-bit significand (or 0), taken as exact.
// Method: sin u = u (1 - Q) with Q = sum_{n>=1} (-1)^(n+1) b_n w^n, b_n = 4^n / (2n+1)!,
// w = u²/4 < 0.62, in 0.64 fixed point. The terms are taken in pairs b_(2i+1) - b_(2i+2) w,
// each positive since b_(n+1) w < 0.13 b_n, and the pairs summed as a polynomial in w².
// Error: the series cut after n = 11 leaves less than 2^-68; coefficient and product
// truncations add less than 2^-61; as 1 - Q > 0.63, the relative error before the one rounding
// is below 2^-60, so the result is within 0.5 + 2^-20 units of the last place. Near 0, Q
// vanishes and the result keeps u's full relative precision.
real integerSineOfReduced(u64 m, int e) {
  if (m == 0) return real();
  // e <= -39; w = m² × 2^(2e - 2) in 0.64 fixed point.
  const int shift = -(2 * e + 62);
  const u128 square = u128{m} * m;
  const u64 w = shift >= 128 ? 0 : static_cast<u64>(square >> shift);
  const std::array<u64, 11>& b = sineCoefficients;
  std::array<u64, 6> pairs{};
#pragma GCC unroll 5
  for (std::size_t i = 0; i < 5; ++i) pairs[i] = b[2 * i] - mulHi(w, b[2 * i + 1]);
  pairs[5] = b[10];
  const u64 q = mulHi(w, polynomial(pairs, mulHi(w, w), mulHi));
  const u128 oneMinusQ = (u128{1} << 64) - q;
  // m × (1 - Q) lies between 2^102.3 and 2^104, so its high half has 39 or 40 bits.
  const u128 product = u128{m} * oneMinusQ;
  const int lead = 25 - static_cast<int>(static_cast<u64>(product >> 64) >> 39);
  return *roundPackTop(false, e - lead, static_cast<u64>((product << lead) >> 64));
}

// Method: t = 2^k × z with z in [0.705, 1.41), z × invc / 2^16 = 1 + r exactly for invc from
// a table (see logTable), |r| < 2^-7.99, and ln t = k ln 2 - ln(invc / 2^16) + log1p r.
// log1p r = r (1 + r H(r)), H the series cut after r^8/8 (relative error below 2^-67), in
// signed 0.63 fixed point; r itself is exact, so log1p r keeps its relative precision next to
// 1, where the table's logarithm is 0. The sum is formed in 7.120 fixed point; log1p r, good
// to 2^-62.8 of |r| < 2^-7.99, meets |ln t| >= 2^-9.01 when k = 0 and the entry is not 1, and
// |ln t| >= ln 2 - 0.35 when k != 0; the table's logarithms are good to 2^-119. Relative error
// before the one rounding: below 2^-61.
maybeReal integerLn(real t) {
  if (t.isZero() || t.isNegative()) return maybeReal(Failure::notPositive);
  const u64 m = t.significand();
  const int j = static_cast<int>((m - (u64{1} << 39) + (u64{1} << 31)) >> 32);
  const bool upper = j >= kLogUpper;
  const int scale = upper ? 56 : 55;  // z × invc / 2^16 = m × invc × 2^-scale
  const int k = t.binaryExponent() + (upper ? 40 : 39);
  const LogEntry& entry = logTable[j];
  const auto rScaled = static_cast<std::int64_t>(m * entry.invc - (u64{1} << scale));

  // log1p r = |r| × p × 2^-(scale + 63) with the sign of r.
  const std::int64_t r = rScaled * (std::int64_t{1} << (63 - scale));  // 0.63, exact
  const std::int64_t h = polynomial(logCoefficients, r, mulQ63);
  const u64 p = (u64{1} << 63) + static_cast<u64>(mulQ63(r, h));
  const u128 log1p = u128(rScaled < 0 ? -rScaled : rScaled) * p;
  if (k == 0 && entry.logInvc == 0) {
    if (rScaled == 0) return real();  // t = 1
    return roundPack(rScaled < 0, -(scale + 63), log1p);
  }
  // Negated without a branch when r < 0: the sign of r is as good as random.
  const i128 sign = rScaled >> 63;
  const i128 log1pQ120 = (static_cast<i128>(log1p << (57 - scale)) ^ sign) - sign;
  const i128 sum = i128{k} * static_cast<i128>(ln2Q120) - entry.logInvc + log1pQ120;
  return roundPack(sum < 0, -120, static_cast<u128>(sum < 0 ? -sum : sum));
}

// Method: v = (k + j/32) ln 2 + r with 0 <= r < ln 2 / 32 and 0 <= j < 32, done exactly on v
// in 7.120 fixed point (the only error is that of ln 2 / 32, below 2^-107 for the at most 4433
// steps); e^v = 2^k × 2^(j/32) × e^r, the powers of two from a table, and e^r = 1 + r + r² H(r)
// with H = sum_{n>=2} r^(n-2) / n!, a polynomial in 0.64 fixed point cut after n = 8 (below
// 2^-68). Relative error before the one rounding: below 2^-62. |v| >= 96 is far beyond both
// ends of the range (the logarithms of the largest and smallest values are 88.03 and -88.72).
maybeReal integerExp(real v) {
  if (v.isZero()) return real::fromInt(1);
  if (abs(v) >= real::fromInt(96)) return v.isNegative() ? maybeReal(real()) : std::nullopt;
  const int e = v.binaryExponent();  // v = m × 2^e, |v| < 96
  const int shift = e + 120;
  const u128 m = v.significand();
  const u128 magnitude = shift >= 0 ? m << shift : (-shift >= 64 ? 0 : m >> -shift);
  const i128 fixedV = v.isNegative() ? -static_cast<i128>(magnitude) : static_cast<i128>(magnitude);

  // steps = floor(v / (ln 2 / 32)), first guessed from the top bits of v, then corrected.
  const auto v56 = static_cast<std::int64_t>(fixedV >> 64);
  int steps = static_cast<int>((i128{v56} * invLn2Q62) >> (118 - 5));
  i128 r = fixedV - i128{steps} * ln2Over32Q120;
  while (r < 0) {
    r += ln2Over32Q120;
    --steps;
  }
  while (r >= ln2Over32Q120) {
    r -= ln2Over32Q120;
    ++steps;
  }
  const int k = steps >> 5;  // floor(steps / 32)
  const u64 powerOfTwo = powersOfTwo[steps & (kExpSteps - 1)];
  // r in 0.64 fixed point, from the two halves so that it stays a 64-bit quantity.
  const auto r64 = (static_cast<u64>(r >> 64) << 8) | (static_cast<u64>(r) >> 56);
  const u64 h = polynomial(expCoefficients, r64, mulHi);
  // e^r in 1.63 fixed point (below 1.022).
  const u64 expR = (u64{1} << 63) + ((r64 + mulHi(mulHi(r64, r64), h)) >> 1);
  // Both factors lie in [2^63, 2^64), so the product's high half has 63 or 64 bits.
  const u128 product = u128{powerOfTwo} * expR;
  const int lead = static_cast<int>(~static_cast<u64>(product >> 64) >> 63);
  return roundPackTop(false, k - 62 - lead, static_cast<u64>((product << lead) >> 64));
}

}  // namespace zvalue::detail
