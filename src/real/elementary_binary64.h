// The constants and tables of the binary64 paths of sin, ln and exp, built at compile time: for
// elementary.cpp and for the lane forms that compute the same values side by side.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "real/fixed_point.h"

namespace zvalue::binary64 {

using namespace fixed_point;

constexpr int kBinary64Bias = 1023;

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

constexpr unsigned kSineUnits = 16;
constexpr std::array<double, 10> sineTaylor = [] {
  std::array<double, 10> c{};
  for (int n = 1; n <= 10; ++n)
    c[n - 1] = (n % 2 == 0 ? 1.0 : -1.0) / binary64Of(factorial(2 * n + 1), 0);
  return c;
}();

constexpr unsigned kLogUnits = 4;
constexpr int kLog64Steps = 256;
// 1 + 106/256 = 1.4140625 lies just below sqrt 2 (1.41421...); the entries from it on are those
// that z rounds to from 1 + 105.5/256 = 1.41211 on. The bounds above rest only on what follows from
// that split: |T| <= -ln(1.41211 / 2) < 0.35 < ln 2 on the upper side and ln(1.41016) < 0.35 on the
// lower, so |k ln 2| > |T| when k != 0 and |ln t| >= ln 2 - 0.35 > 2^-10.01 when k is not 0 after
// the split; they hold as stated.
constexpr int kLog64Upper = 106;
struct LogEntry64 {
  double invc;
  Binary64Pair logC;  // T
  double kLessField;  // k less the exponent field of t: -1023, or -1022 on the upper side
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
                j >= kLog64Upper ? 1.0 - kBinary64Bias : -kBinary64Bias};
  }
  return table;
}();
// ln 2 with its high part cut to 44 bits: k times it is exact for |k| < 2^9.
constexpr Binary64Pair ln2Binary64 = {binary64Of((ln2Q120 >> 76) << 76, -120),
                                      binary64Of(ln2Q120&((u128{1} << 76) - 1), -120)};
static_assert(logTableBinary64[0].invc == 1 && logTableBinary64[kLog64Steps].invc == 0.5);
constexpr std::array<double, 5> logTaylor = {-1.0 / 2, 1.0 / 3, -1.0 / 4, 1.0 / 5, -1.0 / 6};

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

// Below kExpWithinRange in magnitude e^v rounds into the range (e^88 < 2^127 - 2^87 and
// e^-88 > 2^-127), so the rounding needs no check; from there to 96 it does, and beyond 96
// e^v lies far outside.
constexpr double kExpWithinRange = 88;

}  // namespace zvalue::binary64
