// The four operations, comparison and conversions of `real`, checked against MPFR.
#include "real/real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "checking/mpfr_oracle.h"
#include "checking/real_checking.h"

namespace zvalue {
namespace {

using testing::describe;
using testing::kLargest;
using testing::kSmallest;
using testing::Mpfr;
using testing::referenceProduct;
using testing::referenceQuotient;
using testing::referenceSum;
using testing::setFromReal;
using testing::toReal;

// ±(1 + fraction / 2^39) × 2^power.
real value(bool negative, int power, std::uint64_t fraction = 0) {
  // The bias is 129, since 1 has the exponent field 0x81, so powers from -128 to 126 give the
  // fields 1 to 255. A power of -129 would give field 0, which reads as zero whatever the
  // fraction. A fraction of 1 << 38 adds one half: value(false, 0, 1 << 38) is 1.5.
  return real::fromFields(negative, power + real::kBias, fraction);
}
const real kOne = real::fromInt(1);

// Compares bit patterns rather than using ==, which takes every zero pattern as equal. Two
// failures count as the same whatever their causes, so a test that cares about the cause has to
// compare failure() itself.
void expectSame(maybeReal expected, maybeReal actual) {
  EXPECT_EQ(expected.has_value(), actual.has_value())
      << describe(expected) << " vs " << describe(actual);
  if (expected && actual) {
    EXPECT_EQ(expected->bits(), actual->bits()) << describe(expected) << " vs " << describe(actual);
  }
}

TEST(RealArithmetic, MatchesReferenceOnRandomOperands) {
  // The fixed seed repeats the same operands on each run with the same library, so a reported pair
  // can be reproduced. Adding, removing or reordering draws changes all later pairs.
  std::mt19937_64 random(20261222);
  // Field 0 is left out, so neither operand is ever zero here; zeros have their own tests below.
  std::uniform_int_distribution<int> field(1, 255);
  // Reaches past a difference of 40 both ways, so pairs fall on either side of the point where the
  // smaller operand stops counting.
  std::uniform_int_distribution<int> nearby(-45, 45);
  constexpr int kPairs = 1'000'000;
  int failures = 0;
  // The limit is checked once per pair while failures are counted per operation, so a run can
  // report up to 23: 19 before the last pair and four from it.
  for (int i = 0; i < kPairs && failures < 20; ++i) {
    // One draw supplies several independent choices: bits 1 and 2 select sparse fractions, for one
    // pair in four, and bits 3 and 4 are the signs of a and b.
    const std::uint64_t r = random();
    const int ea = field(random);
    // Half of the pairs have close exponents, where alignment and cancellation happen.
    const int eb = (i & 1) ? std::clamp(ea + nearby(random), 1, 255) : field(random);
    // Sparse fractions now and then, so that exact results and midpoints occur.
    std::uint64_t fa = random(), fb = random();
    if ((r & 6) == 0) {
      fa &= 0xff00000000ff;
      fb &= 0xf0000000000f;
    }
    const real a = real::fromFields(r & 8, ea, fa);
    const real b = real::fromFields(r & 16, eb, fb);
    // Both arrays must keep the order + - * /, because op indexes them together and also picks the
    // character for the message.
    const maybeReal results[4] = {add(a, b), sub(a, b), mul(a, b), div(a, b)};
    const std::optional<real> expected[4] = {referenceSum(a, b, false), referenceSum(a, b, true),
                                             referenceProduct(a, b), referenceQuotient(a, b)};
    for (int op = 0; op < 4; ++op) {
      // The first clause makes sure that both sides hold a value or neither does, so expected[op]
      // is dereferenced only when it is present. Two absent results agree through !results[op].
      const bool same = results[op].has_value() == expected[op].has_value() &&
                        (!results[op] || results[op]->bits() == expected[op]->bits());
      if (!same) {
        ++failures;
        ADD_FAILURE() << "op "
                      << "+-*/"[op] << " on " << describe(a) << " and " << describe(b)
                      << ": expected " << describe(expected[op]) << ", got "
                      << describe(results[op]);
      }
    }
  }
}

// The last unit of 1 is 2^-39, but just below 1 it is 2^-40. So 1 + 1.5 × 2^-40 lies three
// quarters of a unit up and rounds to 1 + 2^-39, while 1 - 1.5 × 2^-40 is a tie and goes to the
// larger magnitude, 1 - 2^-40. In the last case eight extra bits reach down to 2^-47, so 2^-49 is
// lost; 1 - 2^-10 - 2^-41 is then a tie and becomes 1 - 2^-10.
TEST(RealArithmetic, AlignmentKeepsEightBitsBelowTheLargerOperand) {
  const real oneAndHalfUnit = value(false, -40, std::uint64_t{1} << 38);  // 1.5 × 2^-40
  struct Case {
    const char* name;
    maybeReal actual;
    maybeReal expected;
  } cases[] = {
      // Difference 40: the smaller operand still counts, and 1.5 units round away.
      {"1 + 1.5*2^-40", add(kOne, oneAndHalfUnit), value(false, 0, 1)},
      {"1 - 1.5*2^-40", sub(kOne, oneAndHalfUnit), value(false, -1, real::kFractionMask)},
      // Difference 41: the larger operand comes back unchanged, although the exact difference
      // 1 - 0.999*2^-40 would round to 1 - 2^-40.
      {"1 - 1.999*2^-41", sub(kOne, value(false, -41, real::kFractionMask)), kOne},
      {"-1 + 1.999*2^-41", add(negate(kOne), value(false, -41, real::kFractionMask)), negate(kOne)},
      {"2^-41 + 2^100", add(value(false, -41), value(false, 100)), value(false, 100)},
      // The truncated bit 2^-49 would have pulled the exact result below the midpoint; without
      // it the result is one unit larger in magnitude than the exact one rounded.
      {"1 - (2^-10 + 2^-41 + 2^-49)", sub(kOne, value(false, -10, (std::uint64_t{1} << 8) | 1)),
       value(false, -1, 0x7fc0000000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectSame(c.expected, c.actual);
  }
}

// The largest value is (2^40 - 1) × 2^87, so adding 2^86 is a tie that carries to 2^127, out of
// range. At the lower end the range is judged after rounding: 2^-128 - 2^-169 needs 41 bits and
// rounds up to the smallest value, whereas 2^-128 - 2^-168 fits in 40 bits, stays below it and
// becomes 0.
TEST(RealArithmetic, RangeEdges) {
  const real half = value(false, -1);
  struct Case {
    const char* name;
    maybeReal actual;
    // std::nullopt stands for an out-of-range failure here; a division by zero has to be spelled
    // out, because the loop compares the causes too.
    maybeReal expected;
  } cases[] = {
      {"largest + largest", add(kLargest, kLargest), std::nullopt},
      {"largest * 2", mul(kLargest, real::fromInt(2)), std::nullopt},
      {"largest / 0.5", div(kLargest, half), std::nullopt},
      {"largest + half its last unit rounds away and overflows",
       add(kLargest, value(false, 126 - 40)), std::nullopt},
      {"largest + less than half a unit", add(kLargest, value(false, 126 - 41)), kLargest},
      {"largest * 1", mul(kLargest, kOne), kLargest},
      {"-largest - largest", sub(negate(kLargest), kLargest), std::nullopt},
      {"1 / 0", div(kOne, real()), maybeReal(Failure::divisionByZero)},
      {"-1 / -0", div(negate(kOne), real::fromFields(true, 0, 1)),
       maybeReal(Failure::divisionByZero)},
      {"0 / 0", div(real(), real()), maybeReal(Failure::divisionByZero)},
      {"largest / smallest", div(kLargest, kSmallest), std::nullopt},
      {"0 / 5", div(real(), real::fromInt(5)), real()},
      {"smallest / 2 underflows", div(kSmallest, real::fromInt(2)), real()},
      {"-smallest * 0.5 underflows to +0", mul(negate(kSmallest), half), real()},
      {"2^-100 * -2^-100", mul(value(false, -100), value(true, -100)), real()},
      {"smallest * 1.5", mul(kSmallest, value(false, 0, std::uint64_t{1} << 38)),
       value(false, -128, std::uint64_t{1} << 38)},
      {"half a unit below smallest rounds up to it",
       detail::roundPack(false, -128 - 41, (std::uint64_t{1} << 41) - 1), kSmallest},
      {"a 40-bit value just below smallest is 0",
       div(value(false, -128, real::kFractionMask), real::fromInt(2)), real()},
      {"x - x", sub(real::fromInt(7), real::fromInt(7)), real()},
      {"-x + x", add(real::fromInt(-7), real::fromInt(7)), real()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectSame(c.expected, c.actual);
    // Each failure says why: out of range unless a division by zero.
    EXPECT_EQ(c.expected.failure(), c.actual.failure());
    // isZero() also accepts patterns with stray sign or fraction bits, so the bits are checked
    // separately: a computed zero must be all clear, even for -smallest * 0.5.
    if (c.actual && c.actual->isZero()) {
      EXPECT_EQ(c.actual->bits(), 0u);
    }
  }
}

TEST(RealArithmetic, ZeroPatternsActAsZero) {
  // Exponent field 0 with other bits set is still zero.
  const real dirtyZero = real::fromBits(0xffffffffff00);
  EXPECT_TRUE(dirtyZero.isZero());
  // Goes through operator==, which must ignore the stray bits; the two patterns differ.
  EXPECT_EQ(dirtyZero, real());
  expectSame(real::fromInt(3), add(dirtyZero, real::fromInt(3)));
  expectSame(real::fromInt(-3), sub(dirtyZero, real::fromInt(3)));
  expectSame(real(), mul(dirtyZero, real::fromInt(3)));
  // Only says that there is no result. The cause is compared on the next line, since expectSame
  // does not look at it.
  expectSame(std::nullopt, div(real::fromInt(3), dirtyZero));
  EXPECT_EQ(div(real::fromInt(3), dirtyZero).failure(), Failure::divisionByZero);
  EXPECT_EQ(detail::integerQuotient(real::fromInt(3), dirtyZero).failure(),
            Failure::divisionByZero);
  EXPECT_EQ(add(dirtyZero, dirtyZero)->bits(), 0u);
  // Flipping the sign bit alone would give 0x7fffffffff00, so negation has to treat zero as a case
  // of its own.
  EXPECT_EQ(negate(dirtyZero).bits(), 0u);
  EXPECT_EQ(negate(real()).bits(), 0u);
}

// The exponent sits in the lowest byte, so patterns cannot be compared as plain integers: 1 +
// 2^-39 is 0x181 and 2 is 0x82, yet 2 is the larger.
TEST(RealComparison, SignFirstThenMagnitude) {
  // Ascending order; equal neighbours are marked.
  const real ordered[] = {negate(kLargest),
                          real::fromInt(-2),
                          real::fromInt(-1),
                          value(true, -128),
                          real(),
                          value(false, -128),
                          value(false, -1),
                          kOne,
                          value(false, 0, 1),
                          real::fromInt(2),
                          kLargest};
  constexpr int n = sizeof ordered / sizeof ordered[0];
  // Takes each pair in both orders and each value with itself, so < must also be false for equal
  // operands and for the reversed pair.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      SCOPED_TRACE(std::to_string(i) + " vs " + std::to_string(j));
      EXPECT_EQ(ordered[i] < ordered[j], i < j);
      EXPECT_EQ(ordered[i] == ordered[j], i == j);
    }
}

TEST(RealConversion, IntegersBytesAndDoubleAreExact) {
  // Each magnitude fits in 40 bits, so nothing is rounded and the comparison with the double can
  // be exact.
  for (std::int64_t n : {0LL, 1LL, -1LL, 2LL, 10LL, 180LL, -180LL, 2147483647LL, -2147483648LL,
                         (1LL << 40) - 1, -((1LL << 40) - 1)}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(real::fromInt(n).binary64(), static_cast<double>(n));
  }
  // The leading one of the significand is implied, so 1 has an empty fraction and just the field
  // 0x81. For -2 the field is one higher and bit 47 holds the sign.
  EXPECT_EQ(real::fromInt(1).bits(), 0x000000000081u);
  EXPECT_EQ(real::fromInt(-2).bits(), 0x800000000082u);
  EXPECT_EQ(kLargest.binary64(), std::ldexp(std::ldexp(1, 40) - 1, 126 - 39));
  EXPECT_EQ(kSmallest.binary64(), std::ldexp(1, -128));

  // All six bytes differ, so a swapped or repeated byte would show. The lowest byte, 0xab, comes
  // first and is the exponent field; the sign is the top bit of the last byte, and the fraction is
  // the 39 bits between.
  const real pattern = real::fromBits(0x8123456789ab);
  const std::array<std::uint8_t, 6> bytes = {0xab, 0x89, 0x67, 0x45, 0x23, 0x81};
  EXPECT_EQ(checking::bytesOf(pattern.bits()), bytes);
  EXPECT_EQ(checking::patternOf(bytes), pattern.bits());
  EXPECT_EQ(pattern.exponentField(), 0xab);
  EXPECT_TRUE(pattern.signBit());
  EXPECT_EQ(pattern.fraction(), 0x0123456789u);
}

// Beyond 40 bits the integer is rounded once, to the nearest, a tie away from zero.
TEST(RealConversion, WideIntegersRoundToTheNearest) {
  constexpr std::int64_t k40 = std::int64_t{1} << 40;
  // Integers just above 2^40 have 41 bits and a unit of 2, so the odd ones are ties. Those near
  // 2^43 have 44 bits and a unit of 16: adding 3, 4 or 5 rounds down, adding 12 rounds up.
  std::vector<std::int64_t> integers = {k40,
                                        k40 + 1,
                                        k40 + 3,
                                        2 * k40 - 1,  // a carry to 2^41
                                        (k40 << 3) + 4,
                                        (k40 << 3) + 3,
                                        (k40 << 3) + 12,
                                        (k40 << 3) + 5,
                                        std::numeric_limits<std::int64_t>::max(),
                                        std::numeric_limits<std::int64_t>::min(),
                                        std::numeric_limits<std::int64_t>::min() + 1};
  std::mt19937_64 random(40);
  for (int i = 0; i < 20000; ++i) {
    // Widths run from 41, the first that needs rounding, to 63, the most a positive int64_t can
    // hold.
    const int width = 41 + static_cast<int>(random() % 23);
    // Keeps the top width bits of the draw and sets the highest of them, so that n has exactly
    // that width.
    std::int64_t n =
        static_cast<std::int64_t>((random() >> (64 - width)) | (std::uint64_t{1} << (width - 1)));
    // Every fourth one a tie: the first dropped bit set, the rest clear.
    if (i % 4 == 0) n = ((n >> (width - 40)) << (width - 40)) | (std::int64_t{1} << (width - 41));
    integers.push_back(n);
  }
  for (const std::int64_t n : integers) {
    // Negating the minimum would overflow, so it is tested twice as it stands instead.
    for (const std::int64_t signedN : {n, n == std::numeric_limits<std::int64_t>::min() ? n : -n}) {
      // 64 bits hold any int64_t exactly, so the only rounding in the expected value is the one in
      // toReal.
      Mpfr exact(64);
      mpfr_set_sj(exact.v, signedN, MPFR_RNDN);
      const std::optional<real> expected = toReal(exact.v);
      ASSERT_TRUE(expected);
      ASSERT_EQ(real::fromInt(signedN).bits(), expected->bits()) << signedN;
    }
  }
  // 2^40 + 1 lies halfway between 2^40 and 2^40 + 2: away from zero.
  EXPECT_EQ(real::fromInt(k40 + 1).binary64(), static_cast<double>(k40 + 2));
  // Ties move away from zero, not upwards, so the negative result mirrors the positive one.
  EXPECT_EQ(real::fromInt(-(k40 + 1)).binary64(), -static_cast<double>(k40 + 2));
  EXPECT_EQ(real::fromInt(2 * k40 - 1).binary64(), static_cast<double>(2 * k40));
}

TEST(RealParts, TruncAndFracAreExact) {
  struct Case {
    double input, whole, rest;
  } cases[] = {{3.25, 3, 0.25},
               {-3.25, -3, -0.25},
               {0.75, 0, 0.75},
               {-0.5, -0, -0.5},
               {5, 5, 0},
               {1e12, 1e12, 0},
               {0x1p40, 0x1p40, 0},
               {0x1p-60, 0, 0x1p-60},
               {1 + 0x1p-39, 1, 0x1p-39}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Mpfr x(64);
    mpfr_set_d(x.v, c.input, MPFR_RNDN);
    const real r = *toReal(x.v);
    // As doubles, -0 equals 0, so these two comparisons would let a stray sign through; the checks
    // on the bits below catch it.
    EXPECT_EQ(checking::trunc(r).binary64(), c.whole);
    EXPECT_EQ(frac(r).binary64(), c.rest);
    // A zero result has all bits clear, also for negative inputs.
    EXPECT_EQ(frac(r).isZero(), frac(r).bits() == 0);
    EXPECT_EQ(checking::trunc(r).isZero(), checking::trunc(r).bits() == 0);
  }
}

}  // namespace
}  // namespace zvalue
