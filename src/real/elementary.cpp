// Sine, cosine, natural logarithm and exponential of `real`. Each core works in 64-bit (and
// wider) binary fixed point on exact integers and rounds once, in roundPack; the range reduction
// of the sine is done in `real` operations, so its rounding steps are those of `real`.
#include "real/elementary.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zvalue {

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;
using i128 = __int128;

constexpr real halfPi = real::fromFields(false, pi.exponentField() - 1, pi.fraction());
constexpr real twoPi = real::fromFields(false, pi.exponentField() + 1, pi.fraction());

// ln 2 rounded to 120 fraction bits (error below 2^-121).
constexpr u128 ln2Q120 = (u128{0xb17217f7d1cf79ab} << 56) | u128{0xc9e3b39803f2f7};
// 1/ln 2 with 62 fraction bits; only used to guess the multiple of ln 2, which is then corrected.
constexpr std::int64_t invLn2Q62 = 0x5c551d94ae0bf85e;
// The smallest significand at or above sqrt(2) × 2^39.
constexpr u64 sqrt2Significand = 0xb504f333fa;

// The high half of a 64 × 64-bit product: the product of two 0.64 fixed-point numbers, truncated.
constexpr u64 mulHi(u64 a, u64 b) {
  return static_cast<u64>((u128{a} * b) >> 64);
}

constexpr int bitLength(u64 v) {
  return v == 0 ? 0 : 64 - __builtin_clzll(v);
}

// floor(dividend / divisor) for a quotient that fits 64 bits (high half of dividend < divisor):
// one hardware division where there is one, rather than the general 128-bit routine.
inline u64 divide128By64(u128 dividend, u64 divisor) {
#if defined(__x86_64__)
  u64 quotient, remainder;
  asm("divq %4"
      : "=a"(quotient), "=d"(remainder)
      : "a"(static_cast<u64>(dividend)), "d"(static_cast<u64>(dividend >> 64)), "rm"(divisor)
      : "cc");
  return quotient;
#else
  return static_cast<u64>(dividend / divisor);
#endif
}

// Coefficients are computed exactly from integers: round(numerator / denominator).
constexpr u64 roundedQuotient(u128 numerator, u128 denominator) {
  return static_cast<u64>((numerator + denominator / 2) / denominator);
}
constexpr u128 factorial(int n) {
  return n <= 1 ? 1 : n * factorial(n - 1);
}

// The sum of a[i] x^i, a and x in 0.64 fixed point, by Estrin's scheme: neighbours are paired
// with x, the pairs with x², and so on, so that the products of one level run side by side
// rather than in one chain. Needs every partial sum below 1, which holds for sums of positive
// terms below 1. Each level truncates below 2^-64 once per term.
template <std::size_t N>
constexpr u64 polynomial(const std::array<u64, N>& a, u64 x) {
  if constexpr (N == 1) {
    return a[0];
  } else {
    std::array<u64, (N + 1) / 2> pairs{};
#pragma GCC unroll 16
    for (std::size_t i = 0; i < N / 2; ++i) pairs[i] = a[2 * i] + mulHi(x, a[2 * i + 1]);
    if constexpr (N % 2 == 1) pairs[N / 2] = a[N - 1];
    return polynomial(pairs, mulHi(x, x));
  }
}

// sin: b[n - 1] = 4^n / (2n+1)!, n = 1..11.
constexpr std::array<u64, 11> sineCoefficients = [] {
  std::array<u64, 11> b{};
  for (int n = 1; n <= 11; ++n)
    b[n - 1] = roundedQuotient(u128{1} << (64 + 2 * n), factorial(2 * n + 1));
  return b;
}();

// ln: c[n - 1] = 1 / (2n+1), n = 1..11.
constexpr std::array<u64, 11> logCoefficients = [] {
  std::array<u64, 11> c{};
  for (int n = 1; n <= 11; ++n) c[n - 1] = roundedQuotient(u128{1} << 64, 2 * n + 1);
  return c;
}();

// exp: d[n - 2] = 1 / n!, n = 2..18.
constexpr std::array<u64, 17> expCoefficients = [] {
  std::array<u64, 17> d{};
  for (int n = 2; n <= 18; ++n) d[n - 2] = roundedQuotient(u128{1} << 64, factorial(n));
  return d;
}();

// Sine of u in [0, pi/2], u a `real` taken as exact.
// Method: sin u = u (1 - Q) with Q = sum_{n>=1} (-1)^(n+1) b_n w^n, b_n = 4^n / (2n+1)!,
// w = u²/4 < 0.62, in 0.64 fixed point. The terms are taken in pairs b_(2i+1) - b_(2i+2) w,
// each positive since b_(n+1) w < 0.13 b_n, and the pairs summed as a polynomial in w².
// Error: the series cut after n = 11 leaves less than 2^-68; coefficient and product
// truncations add less than 2^-61; as 1 - Q > 0.63, the relative error before the one rounding
// is below 2^-60, so the result is within 0.5 + 2^-20 units of the last place. Near 0, Q
// vanishes and the result keeps u's full relative precision.
real sineOfReduced(real u) {
  if (u.isZero()) return real();
  const u64 m = u.significand();
  const int e = u.binaryExponent();  // u = m × 2^e with e <= -39
  // w = m² × 2^(2e - 2) in 0.64 fixed point.
  const int shift = -(2 * e + 62);
  const u128 square = u128{m} * m;
  const u64 w = shift >= 128 ? 0 : static_cast<u64>(square >> shift);
  const std::array<u64, 11>& b = sineCoefficients;
  std::array<u64, 6> pairs{};
#pragma GCC unroll 5
  for (std::size_t i = 0; i < 5; ++i) pairs[i] = b[2 * i] - mulHi(w, b[2 * i + 1]);
  pairs[5] = b[10];
  const u64 q = mulHi(w, polynomial(pairs, mulHi(w, w)));
  const u128 oneMinusQ = (u128{1} << 64) - q;
  return *roundPack(false, e - 64, u128{m} * oneMinusQ);
}

}  // namespace

// Brings t into 0 to pi/2 in `real` operations, in this order: u = 2pi × frac(u / 2pi) when
// |u| >= 2pi; u + 2pi when negative; u - pi (and the sign flipped) when u >= pi; pi - u when
// u >= pi/2. None of these can leave the range of `real`, so their results always exist.
real sin(real t) {
  real u = t;
  if (abs(u) >= twoPi) u = mul(twoPi, frac(div(u, twoPi).value())).value();
  if (u.isNegative()) u = add(u, twoPi).value();
  bool negative = false;
  if (u >= pi) {
    u = sub(u, pi).value();
    negative = true;
  }
  if (u >= halfPi) u = sub(pi, u).value();
  const real s = sineOfReduced(u);
  return negative ? negate(s) : s;
}

real cos(real t) {
  return sin(sub(halfPi, t).value());
}

// Method: t = 2^k × y with y = m / 2^39 or m / 2^40 in [sqrt(1/2), sqrt(2)), and
// ln y = 2 atanh f = 2f (1 + S), f = (y - 1) / (y + 1), |f| < 0.172, S = sum_{n>=1} f^(2n) /
// (2n+1). f comes from one integer division with 63 or more significant bits, so ln y keeps its
// relative precision next to y = 1; S is a polynomial in f² in 0.64 fixed point (cut after n = 11:
// below 2^-65). Then ln t = k ln 2 + ln y in 7.120 fixed point; for k != 0, |ln t| >= ln 2 / 2 >=
// |ln y|, so nothing cancels. Relative error before the one rounding: below 2^-60.
maybeReal ln(real t) {
  if (t.isZero() || t.isNegative()) return std::nullopt;
  const u64 m = t.significand();
  const bool upper = m >= sqrt2Significand;
  const u64 one = u64{1} << (upper ? 40 : 39);  // y × one = m
  const int k = t.binaryExponent() + (upper ? 40 : 39);
  const bool belowOne = m < one;
  const u64 numerator = belowOne ? one - m : m - one;
  if (numerator == 0)
    return k == 0 ? real() : roundPack(k < 0, -120, u128(k < 0 ? -k : k) * ln2Q120);

  // f = numerator / denominator, denominator in [2^40, 2^41): F = f × 2^N in [2^62, 2^64);
  // the dividend is below 2^104, so its high half is below the denominator.
  const u64 denominator = m + one;
  const int n = 104 - bitLength(numerator);
  const u64 f = divide128By64(u128{numerator} << n, denominator);
  // g = f² in 0.64 fixed point: f² × 2^(128 - 2N) with 2N - 128 in [2, 78].
  const int gShift = 2 * n - 128;
  const u64 g = gShift >= 64 ? 0 : mulHi(f, f) >> gShift;
  const u64 s = mulHi(g, polynomial(logCoefficients, g));
  // ln y / 2 = halfLnY × 2^-N.
  const u128 halfLnY = u128{f} + mulHi(f, s);
  if (k == 0) return roundPack(belowOne, 1 - n, halfLnY);

  const i128 lnY = static_cast<i128>(halfLnY << (121 - n));
  const i128 sum = i128{k} * static_cast<i128>(ln2Q120) + (belowOne ? -lnY : lnY);
  return roundPack(sum < 0, -120, static_cast<u128>(sum < 0 ? -sum : sum));
}

// Method: v = k ln 2 + r with 0 <= r < ln 2, done exactly on v in 7.120 fixed point (the only
// error is that of ln 2, below 2^-113 for |k| <= 139); e^r = 1 + r + r² H(r) with
// H = sum_{n>=2} r^(n-2) / n!, a polynomial in 0.64 fixed point (cut after n = 18: below 2^-66);
// the result is e^r × 2^k. Absolute error of e^r before the one rounding: below 2^-59, relative
// to a value in [1, 2). |v| >= 96 is far beyond both ends of the range (e^88.8 and e^-89.5).
maybeReal exp(real v) {
  if (v.isZero()) return real::fromInt(1);
  if (abs(v) >= real::fromInt(96)) return v.isNegative() ? maybeReal(real()) : std::nullopt;
  const int e = v.binaryExponent();  // v = m × 2^e, |v| < 96
  const int shift = e + 120;
  const u128 m = v.significand();
  const u128 magnitude = shift >= 0 ? m << shift : (-shift >= 64 ? 0 : m >> -shift);
  const i128 fixedV = v.isNegative() ? -static_cast<i128>(magnitude) : static_cast<i128>(magnitude);

  const auto v56 = static_cast<std::int64_t>(fixedV >> 64);
  int k = static_cast<int>((i128{v56} * invLn2Q62) >> 118);
  i128 r = fixedV - i128{k} * static_cast<i128>(ln2Q120);
  while (r < 0) {
    r += static_cast<i128>(ln2Q120);
    --k;
  }
  while (r >= static_cast<i128>(ln2Q120)) {
    r -= static_cast<i128>(ln2Q120);
    ++k;
  }
  // r in 0.64 fixed point, from the two halves so that it stays a 64-bit quantity.
  const auto r64 = (static_cast<u64>(r >> 64) << 8) | (static_cast<u64>(r) >> 56);
  const u64 h = polynomial(expCoefficients, r64);
  const u128 expR = (u128{1} << 64) + r64 + mulHi(mulHi(r64, r64), h);
  return roundPack(false, k - 64, expR);
}

}  // namespace zvalue
