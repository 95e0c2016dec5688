// Sine, cosine, natural logarithm and exponential of `real`. Each core works in 64-bit (and
// wider) binary fixed point on exact integers and rounds once, in roundPack; the range reduction
// of the sine is done in `real` operations, so its rounding steps are those of `real`.
#include "real/elementary.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zvalue {

namespace {

using u64 = std::uint64_t;
using wide::i128;
using wide::u128;

// 1/ln 2 with 62 fraction bits; only used to guess the multiple of ln 2, which is then corrected.
constexpr std::int64_t invLn2Q62 = 0x5c551d94ae0bf85e;

// The high half of a 64 × 64-bit product: the product of two 0.64 fixed-point numbers, truncated.
constexpr u64 mulHi(u64 a, u64 b) {
  return static_cast<u64>((u128{a} * b) >> 64);
}
// The same for signed 0.63 fixed point, rounded toward minus infinity.
constexpr std::int64_t mulQ63(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>((i128{a} * b) >> 63);
}

// For the tables, at compile time: floor(a × 2^127 / b) for a < b < 2^64, in two long-division
// steps of 64 bits.
constexpr u128 fraction127(u128 a, u128 b) {
  const u128 high = (a << 63) / b;
  const u128 rest = (a << 63) % b;
  return (high << 64) | ((rest << 64) / b);
}
// The product of two 0.127 fixed-point numbers, truncated.
constexpr u128 mulQ127(u128 a, u128 b) {
  const u128 a0 = static_cast<u64>(a), a1 = a >> 64, b0 = static_cast<u64>(b), b1 = b >> 64;
  const u128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const u128 mid = (p00 >> 64) + static_cast<u64>(p01) + static_cast<u64>(p10);
  const u128 high = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
  return (high << 1) | (static_cast<u64>(mid) >> 63);
}
// ln(a / b) for a, b > 0, a / b in [1/2, 2], in 7.120 fixed point: 2 atanh q with
// q = (a - b) / (a + b), |q| <= 1/3, summed in 0.127 fixed point until the terms vanish. Each
// of the at most 40 terms truncates by under 1.5 × 2^-127, so with the final rounding the error
// stays below 2^-119.
constexpr i128 lnQ120(u128 a, u128 b) {
  const bool negative = a < b;
  const u128 q = fraction127(negative ? b - a : a - b, a + b);
  const u128 q2 = mulQ127(q, q);
  u128 sum = q;
  u128 power = q;
  for (int n = 1; power != 0; ++n) {
    power = mulQ127(power, q2);
    sum += power / (2 * n + 1);
  }
  const auto magnitude = static_cast<i128>((sum + 32) >> 6);  // 2 × sum × 2^-127 in 2^-120
  return negative ? -magnitude : magnitude;
}

// ln 2 rounded to 120 fraction bits (error below 2^-121); the compile-time logarithm agrees.
constexpr u128 ln2Q120 = (u128{0xb17217f7d1cf79ab} << 56) | u128{0xc9e3b39803f2f7};
static_assert(static_cast<u128>(lnQ120(2, 1)) + 2 - ln2Q120 <= 4);

// Coefficients are computed exactly from integers: round(numerator / denominator).
constexpr u64 roundedQuotient(u128 numerator, u128 denominator) {
  return static_cast<u64>((numerator + denominator / 2) / denominator);
}
constexpr u128 factorial(int n) {
  return n <= 1 ? 1 : n * factorial(n - 1);
}

// For the binary64 paths, at compile time: 2^n, v × 2^n (rounded twice at most, so within
// 2^-52 of it), and a 7.120 fixed-point value as the sum of two binary64 numbers (within 2^-105
// of it, relative): its top 53 bits and the rest.
constexpr double powerOfTwo(int n) {
  return std::bit_cast<double>(static_cast<u64>(n + 1023) << 52);
}
constexpr double binary64Of(u128 v, int n) {
  return static_cast<double>(static_cast<u64>(v >> 64)) * powerOfTwo(n + 64) +
         static_cast<double>(static_cast<u64>(v)) * powerOfTwo(n);
}
struct Binary64Pair {
  double high, low;
};
constexpr Binary64Pair pairOfQ120(i128 value) {
  const bool negative = value < i128{0};
  const auto magnitude = static_cast<u128>(negative ? -value : value);
  const auto top = static_cast<u64>(magnitude >> 64);
  const int length =
      top != 0 ? 128 - std::countl_zero(top) : 64 - std::countl_zero(static_cast<u64>(magnitude));
  const int cut = length > 53 ? length - 53 : 0;
  const u128 high = (magnitude >> cut) << cut;
  const double sign = negative ? -1 : 1;
  return {sign * binary64Of(high, -120), sign * binary64Of(magnitude - high, -120)};
}
// entry(j) for j from `first` on: the tables of the binary64 paths are built from such parts,
// each a constant of its own, so that no one constant evaluation exceeds a compiler's limit on
// its length.
template <Binary64Pair (*entry)(int), int first, int count>
constexpr std::array<Binary64Pair, count> pairsFrom() {
  std::array<Binary64Pair, count> part{};
  for (int i = 0; i < count; ++i) part[i] = entry(first + i);
  return part;
}

// The sum of a[i] x^i in fixed point, by Estrin's scheme: neighbours are paired
// with x, the pairs with x², and so on, so that the products of one level run side by side
// rather than in one chain. Needs every partial sum below 1 in magnitude (for unsigned 0.64,
// sums of positive terms below 1). Each level truncates once per term.
template <typename T, std::size_t N, typename Multiply>
constexpr T polynomial(const std::array<T, N>& a, T x, Multiply multiply) {
  if constexpr (N == 1) {
    return a[0];
  } else {
    std::array<T, (N + 1) / 2> pairs{};
#pragma GCC unroll 16
    for (std::size_t i = 0; i < N / 2; ++i) pairs[i] = a[2 * i] + multiply(x, a[2 * i + 1]);
    if constexpr (N % 2 == 1) pairs[N / 2] = a[N - 1];
    return polynomial(pairs, multiply(x, x), multiply);
  }
}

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
constexpr int kLogUpper = 53;  // 1 + 53/128 is just above sqrt(2)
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

// e^x - 1 for x in [0, 0.7) in 0.127 fixed point, summed until the terms vanish (about 35, each
// truncating by under 2^-126).
constexpr u128 expMinusOneQ127(u128 x) {
  u128 sum = 0;
  u128 term = x;
  for (int n = 2; term != 0; ++n) {
    sum += term;
    term = mulQ127(term, x) / n;
  }
  return sum;
}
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

// Sine of u = m × 2^e in [0, pi/2], m a 40-bit significand (or 0), taken as exact.
// Method: sin u = u (1 - Q) with Q = sum_{n>=1} (-1)^(n+1) b_n w^n, b_n = 4^n / (2n+1)!,
// w = u²/4 < 0.62, in 0.64 fixed point. The terms are taken in pairs b_(2i+1) - b_(2i+2) w,
// each positive since b_(n+1) w < 0.13 b_n, and the pairs summed as a polynomial in w².
// Error: the series cut after n = 11 leaves less than 2^-68; coefficient and product
// truncations add less than 2^-61; as 1 - Q > 0.63, the relative error before the one rounding
// is below 2^-60, so the result is within 0.5 + 2^-20 units of the last place. Near 0, Q
// vanishes and the result keeps u's full relative precision.
real sineOfReduced(u64 m, int e) {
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
  return *detail::roundPackTop(false, e - lead, static_cast<u64>((product << lead) >> 64));
}

// The same sine in binary64, of u in [0, pi/2], exact as every `real` is: sin u = u + u x P(x)
// with x = u², P the Taylor polynomial sum_{n=1..10} (-1)^n x^(n-1) / (2n+1)!, its coefficients
// within 1.5 × 2^-52 of their values. The series cut after u^21 leaves less than
// (pi/2)^23 / 23! < 2^-59.6 of sin u >= 2u/pi. t = u x P is at most u³/6 <= 0.65 sin u, and
// carries a relative error below 11 × 2^-53 (x; the coefficients, 3.9, and Estrin's sums, 4, as
// |P| >= 0.146 against terms summing to 0.19; two products), so below 7.2 units of the last bit
// of s; with the final sum, |s - sin u| < 8 units. The exact kernel is within 2^-60 of sin u,
// below 2^-7 units. Where s lies farther than kSineUnits from a 40-bit midpoint, both round to
// the same `real`.
constexpr unsigned kSineUnits = 16;
constexpr std::array<double, 10> sineTaylor = [] {
  std::array<double, 10> c{};
  for (int n = 1; n <= 10; ++n)
    c[n - 1] = (n % 2 == 0 ? 1.0 : -1.0) / binary64Of(factorial(2 * n + 1), 0);
  return c;
}();

real64 sineOfReduced64(real64 u) {
  if (u.isZero()) return real64();
  const double x = u.value() * u.value();
  const auto& c = sineTaylor;
  const double x2 = x * x;
  const double x4 = x2 * x2;
  const double p01 = c[0] + x * c[1], p23 = c[2] + x * c[3], p45 = c[4] + x * c[5];
  const double p67 = c[6] + x * c[7], p89 = c[8] + x * c[9];
  const double p = (p01 + x2 * p23) + x4 * ((p45 + x2 * p67) + x4 * p89);
  const double s = u.value() + u.value() * x * p;
  if (detail::nearMidpoint(s, kSineUnits))
    return real64(sineOfReduced(u.significand(), u.binaryExponent()));
  return maybeReal64::roundedWithin(s);  // between u (1 - u²/6) and 1: in the range
}

}  // namespace

// Brings t into 0 to pi/2 in `real` operations, in this order: u = 2pi × frac(u / 2pi) when
// |u| >= 2pi; u + 2pi when negative; u - pi (and the sign flipped) when u >= pi; pi - u when
// u >= pi/2. None of these can leave the range of `real`, so their results always exist.
// The last two are exact: from pi/2 on, u lies below 8 and is a whole number of units of 2^-39,
// as are pi and both differences, which lie below 2; so they are done on those whole numbers,
// without branches, as their outcomes are as good as random.
real exactSin(real t) {
  real u = t;
  if (abs(u) >= twoPi) u = exactMul(twoPi, frac(exactDiv(u, twoPi).value())).value();
  if (u.isNegative()) u = exactAdd(u, twoPi).value();
  const u64 halfPiUnits = halfPi.significand();
  const u64 piUnits = 2 * halfPiUnits;
  const bool reduce = u >= halfPi;
  const u64 units = u.significand() << ((u.exponentField() - halfPi.exponentField()) & 3);
  const bool negative = reduce && units >= piUnits;
  const u64 v = negative ? units - piUnits : units;                         // u - pi
  const u64 w = v >= halfPiUnits ? piUnits - v : v;                         // pi - u
  const int lead = __builtin_clzll(w | 1) - (64 - real::kSignificandBits);  // >= 0
  const real s = reduce ? sineOfReduced(w << lead, -real::kFractionBits - lead)
                        : sineOfReduced(u.significand(), u.binaryExponent());
  return negative ? negate(s) : s;
}

real exactCos(real t) {
  return exactSin(exactSub(halfPi, t).value());
}

// The same steps in binary64. The last two are exact here as well: from pi on, u - pi has at most
// 42 bits, and so has pi - v from pi/2 on. So v = u - pi where u >= pi, and w, pi - v where
// v >= pi/2, is the smaller of v and pi - v (below pi/2, pi - v may be inexact but is still the
// larger), which needs no branch.
real64 sin(real64 t) {
  constexpr real64 twoPi64(twoPi);
  constexpr double pi64 = real64(pi).value();
  real64 u = t;
  if (abs(u) >= twoPi64) u = *mul(twoPi64, frac(*div(u, twoPi64)));
  if (u.isNegative()) u = *add(u, twoPi64);
  const bool negative = u.value() >= pi64;
  const double v = negative ? u.value() - pi64 : u.value();
  const double w = std::min(v, pi64 - v);
  const real64 s = sineOfReduced64(real64::ofExact(w));
  return negative ? negate(s) : s;
}

real64 cos(real64 t) {
  constexpr real64 halfPi64(halfPi);
  return sin(*sub(halfPi64, t));
}

real sin(real t) {
  return sin(real64(t)).toReal();
}

real cos(real t) {
  return cos(real64(t)).toReal();
}

// Method: t = 2^k × z with z in [0.705, 1.41), z × invc / 2^16 = 1 + r exactly for invc from
// a table (see logTable), |r| < 2^-7.99, and ln t = k ln 2 - ln(invc / 2^16) + log1p r.
// log1p r = r (1 + r H(r)), H the series cut after r^8/8 (relative error below 2^-67), in
// signed 0.63 fixed point; r itself is exact, so log1p r keeps its relative precision next to
// 1, where the table's logarithm is 0. The sum is formed in 7.120 fixed point; log1p r, good
// to 2^-62.8 of |r| < 2^-7.99, meets |ln t| >= 2^-9.01 when k = 0 and the entry is not 1, and
// |ln t| >= ln 2 - 0.35 when k != 0; the table's logarithms are good to 2^-119. Relative error
// before the one rounding: below 2^-61.
maybeReal exactLn(real t) {
  if (t.isZero() || t.isNegative()) return std::nullopt;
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
maybeReal exactExp(real v) {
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
  return detail::roundPackTop(false, k - 62 - lead, static_cast<u64>((product << lead) >> 64));
}

// ln in binary64, with a table of its own: t = 2^k z, z = m × 2^-39 in [1, 2), j = the nearest
// whole number to 256 (z - 1), c = 1 + j/256, invc = 1/c rounded to 13 significant bits; so
// z × invc has at most 53 bits and r = z × invc - 1 is exact, |r| < 2^-8.9. ln t = k ln 2 + T +
// log1p r with T = -ln invc, or from kLog64Upper on (c above sqrt 2) k one more and T =
// -ln(2 invc). Entries 0 and 256 have invc 1 and 1/2, so T = 0 there and next to 1 nothing
// cancels. T and ln 2 are carried as sums of two binary64 numbers (to 2^-106, and ln 2's high
// part short enough that k times it is exact); k ln 2 + T is formed exactly as a + aLow (an
// error-free sum), and log1p r - r = r² P(r), P the Taylor polynomial cut after r^6/6 (below
// 2^-65.1). The small terms add up with an error below 2^-66;
// r joins them with one rounding, below 2^-62 as their sum lies below 2^-8.9; a joins last, with
// half a unit. When k or T is not 0, |ln t| >= 2^-10.01, so a unit of the last bit is at least
// 2^-63: |y - ln t| < 2.9 units. When both are 0, a is 0 and y = r + r² P(r) is good to 2^-56 of
// itself besides its rounding. The exact form is within 2^-61 of ln t, below 2^-8 units. Farther
// than kLogUnits from a 40-bit midpoint, both round to the same `real`. (Where sums are carried
// wider than binary64, as on x87, the error-free sum is only nearly so, with errors far inside
// the margin.)
namespace {

constexpr unsigned kLogUnits = 4;
constexpr int kLog64Steps = 256;
constexpr int kLog64Upper = 106;  // 1 + 106/256 is just above sqrt(2)
struct LogEntry64 {
  double invc;
  Binary64Pair logC;  // T
  double kOffset;     // 1 on the upper side
};
// invc = n / 2^13 with n = 2^13 / c rounded: 13 bits on both sides.
constexpr u128 log64Numerator(int j) {
  return roundedQuotient(u128{1} << (13 + 8), kLog64Steps + j);
}
// T of entry j, built in two halves.
constexpr Binary64Pair log64Constant(int j) {
  return pairOfQ120(lnQ120(u128{1} << (j >= kLog64Upper ? 12 : 13), log64Numerator(j)));
}
constexpr auto log64ConstantsLow = pairsFrom<log64Constant, 0, kLog64Steps / 2>();
constexpr auto log64ConstantsHigh =
    pairsFrom<log64Constant, kLog64Steps / 2, kLog64Steps / 2 + 1>();
constexpr std::array<LogEntry64, kLog64Steps + 1> logTableBinary64 = [] {
  std::array<LogEntry64, kLog64Steps + 1> table{};
  for (int j = 0; j <= kLog64Steps; ++j) {
    const bool low = j < kLog64Steps / 2;
    table[j] = {static_cast<double>(static_cast<u64>(log64Numerator(j))) * 0x1p-13,
                low ? log64ConstantsLow[j] : log64ConstantsHigh[j - kLog64Steps / 2],
                j >= kLog64Upper ? 1.0 : 0.0};
  }
  return table;
}();
// ln 2 with its high part cut to 44 bits: k times it is exact for |k| < 2^9.
constexpr Binary64Pair ln2Binary64 = {binary64Of((ln2Q120 >> 76) << 76, -120),
                                      binary64Of(ln2Q120&((u128{1} << 76) - 1), -120)};
static_assert(logTableBinary64[0].invc == 1 && logTableBinary64[kLog64Steps].invc == 0.5);
constexpr std::array<double, 5> logTaylor = {-1.0 / 2, 1.0 / 3, -1.0 / 4, 1.0 / 5, -1.0 / 6};

}  // namespace

namespace {

// The logarithm of t = 2^k z, z in [1, 2) with the 52 fraction bits f (of which the low 13 are
// 0), before the rounding; where it lies within kLogUnits of a midpoint, the exact form decides.
// |ln t| lies between 2^-41 and 89, or t is 1 and y is 0: its rounding never leaves the range.
[[gnu::always_inline]] inline double lnBeforeRounding(u64 f, int k) {
  constexpr u64 kOneBits = u64{real64::kBias} << 52;
  const int j = static_cast<int>((f + (u64{1} << 43)) >> 44);  // f / 2^44, to nearest
  const LogEntry64& entry = logTableBinary64[j];
  const double z = std::bit_cast<double>(f | kOneBits);
  const double r = z * entry.invc - 1;  // exact
  const auto& c = logTaylor;
  const double r2 = r * r;
  const double p = ((c[0] + r * c[1]) + r2 * (c[2] + r * c[3])) + (r2 * r2) * c[4];
  const double kd = static_cast<double>(k) + entry.kOffset;
  const double a = kd * ln2Binary64.high + entry.logC.high;  // |k ln 2| > |T| unless k = 0
  const double aLow = (kd * ln2Binary64.high - a) + entry.logC.high;
  return a + (r + (aLow + (kd * ln2Binary64.low + entry.logC.low + r2 * p)));
}

}  // namespace

maybeReal64 ln(real64 t) {
  if (t.isZero() || t.isNegative()) return std::nullopt;
  const auto bits = std::bit_cast<u64>(t.value());
  const double y = lnBeforeRounding(bits & ((u64{1} << 52) - 1),
                                    static_cast<int>(bits >> 52) - real64::kBias);
  if (detail::nearMidpoint(y, kLogUnits)) return maybeReal64(exactLn(t.toReal()));
  return maybeReal64::roundedWithin(y);
}

maybeReal ln(real t) {
  if (t.isZero() || t.isNegative()) return std::nullopt;
  const double y = lnBeforeRounding(t.fraction() << real64::kDroppedBits,
                                    t.exponentField() - real::kBias);
  if (detail::nearMidpoint(y, kLogUnits)) return exactLn(t);
  return maybeReal64::roundedWithin(y).toReal();
}

// exp in binary64: v = (256k + j) ln 2 / 256 + r, |r| <= ln 2 / 512 (with a little slack for
// the rounded guess of 256k + j, which never exceeds 35456 < 2^16 in magnitude); ln 2 / 256 is
// carried as a high part of 36 bits, so that its product with 256k + j and v minus that product
// are exact, and a low part, whose product brings an error below 2^-81. e^v = 2^k 2^(j/256) e^r,
// 2^(j/256) as a sum of two binary64 numbers good to 2^-106, e^r - 1 = r + r² Q(r) with Q the
// Taylor polynomial cut after r^4/4!, which leaves less than |r|^5/120 < 2^-54.5. The products
// and sums of the small part err below 2^-61 of the result, so before the final sum the error is
// below 2^-54.4 of y, at most 0.38 units of its last bit; the final sum adds half a unit:
// |y - e^v| < 0.9 units, and the exact form is within 2^-62 of e^v. Farther than kExpUnits from
// a 40-bit midpoint, both round to the same `real`.
namespace {

constexpr unsigned kExpUnits = 4;
constexpr int kExp64Steps = 256;
// 2^(j/256).
constexpr Binary64Pair powerOfTwo64(int j) {
  const u128 x = (ln2Q120 * static_cast<unsigned>(j)) >> 1;  // j ln 2 / 256 in 0.127
  // 2^(j/256) in 1.127 fixed point, exactly as far as the series goes; then in 7.120.
  const u128 power = (u128{1} << 127) + expMinusOneQ127(x);
  return pairOfQ120(static_cast<i128>(power >> 7));
}
// Built in four parts, each a constant of its own.
constexpr int kExp64Part = kExp64Steps / 4;
template <int part>
constexpr auto powersOfTwoPart = pairsFrom<powerOfTwo64, part * kExp64Part, kExp64Part>();
constexpr std::array<Binary64Pair, kExp64Steps> powersOfTwoBinary64 = [] {
  constexpr const std::array<Binary64Pair, kExp64Part>* parts[] = {
      &powersOfTwoPart<0>, &powersOfTwoPart<1>, &powersOfTwoPart<2>, &powersOfTwoPart<3>};
  std::array<Binary64Pair, kExp64Steps> table{};
  for (int j = 0; j < kExp64Steps; ++j) table[j] = (*parts[j / kExp64Part])[j % kExp64Part];
  return table;
}();
static_assert(powersOfTwoBinary64[0].high == 1 && powersOfTwoBinary64[0].low == 0);
static_assert(powersOfTwoBinary64[128].high == 0x1.6a09e667f3bccp0);  // sqrt 2, cut
constexpr double kStepsPerUnit = 256 / 0.693147180559945309417232121458176568;
constexpr Binary64Pair ln2Over256Binary64 = {binary64Of((ln2Q120 >> 84) << 84, -128),
                                             binary64Of(ln2Q120&((u128{1} << 84) - 1), -128)};
constexpr std::array<double, 3> expTaylor = {1.0 / 2, 1.0 / 6, 1.0 / 24};

// e^x for |x| < 96 before the rounding, within the error above. e^0 needs no test of its own:
// with no steps and r = 0, y is 1 exactly.
[[gnu::always_inline]] inline double expBeforeRounding(double x) {
  // The nearest whole number to x × 256 / ln 2: by the rounding of a sum with 1.5 × 2^52 where
  // sums are binary64, whose last bits are then that number, else (as on x87, which carries
  // them wider) by a conversion.
#if FLT_EVAL_METHOD == 0
  constexpr double shifter = 0x1.8p52;
  const double shifted = x * kStepsPerUnit + shifter;
  const double stepsD = shifted - shifter;
  const std::int64_t steps =
      std::bit_cast<std::int64_t>(shifted) - std::bit_cast<std::int64_t>(shifter);
#else
  const auto steps = static_cast<std::int64_t>(x * kStepsPerUnit + std::copysign(0.5, x));
  const auto stepsD = static_cast<double>(steps);
#endif
  const double r = (x - stepsD * ln2Over256Binary64.high) - stepsD * ln2Over256Binary64.low;
  const Binary64Pair& power = powersOfTwoBinary64[steps & (kExp64Steps - 1)];

  const auto& c = expTaylor;
  const double r2 = r * r;
  const double q = (c[0] + r * c[1]) + r2 * c[2];
  const double expMinusOne = r + r2 * q;
  // 2^k 2^(j/256), exactly, apart from the chain above.
  const double scale = std::bit_cast<double>(static_cast<u64>((steps >> 8) + real64::kBias) << 52);
  const double high = power.high * scale, low = power.low * scale;
  return high + (low + high * expMinusOne);
}

}  // namespace

maybeReal64 exp(real64 v) {
  if (std::fabs(v.value()) >= 96) return v.isNegative() ? maybeReal64(real64()) : std::nullopt;
  const double y = expBeforeRounding(v.value());
  if (detail::nearMidpoint(y, kExpUnits)) return maybeReal64(exactExp(v.toReal()));
  return maybeReal64::rounded(y);
}

maybeReal exp(real v) {
  const double x = real64(v).value();
  if (std::fabs(x) >= 96) return v.isNegative() ? maybeReal(real()) : std::nullopt;
  const double y = expBeforeRounding(x);
  if (detail::nearMidpoint(y, kExpUnits)) return exactExp(v);
  return maybeReal64::roundedReal(y);
}

}  // namespace zvalue
