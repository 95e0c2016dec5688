// Fixed-point helpers that the integer forms and the tables of the binary64 functions share:
// truncated products, exact quotients, and the logarithms and exponentials that build the tables
// at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "real/target_arithmetic.h"

namespace zvalue::fixed_point {

using u64 = std::uint64_t;
using wide::i128;
using wide::u128;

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

}  // namespace zvalue::fixed_point
