// The operations in binary64 against the integer forms they stand in for: random operands in a
// short run (the full run is tools/checking/real_differential) and the hard cases next to the
// rounding boundaries.
#include "checking/differential.h"

#include <gtest/gtest.h>

#include "checking/mpfr_oracle.h"

namespace zvalue {
namespace {

using testing::compareRandom;
using testing::EntryPoint;
using testing::evaluate;
using testing::kEntryPoints;
using testing::nameOf;

class Differential : public ::testing::TestWithParam<EntryPoint> {};

TEST_P(Differential, SameBitsAsTheExactFormOnRandomOperands) {
  if (!testing::runsHere(GetParam())) GTEST_SKIP() << "no fused multiply-add here";
  const auto tally = compareRandom(GetParam(), 1 + static_cast<int>(GetParam()), 200000);
  EXPECT_EQ(tally.differences, 0u) << tally.firstDifference;
}

INSTANTIATE_TEST_SUITE_P(EveryEntryPoint, Differential, ::testing::ValuesIn(kEntryPoints),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

struct HardCase {
  EntryPoint entry;
  std::uint64_t a, b;
};
constexpr HardCase kHardCases[] = {
#include "real/hard_cases.inc"
};

// Each result lies within a few units of 2^-60 of a midpoint, where the binary64 paths must
// leave the decision to the integer forms; ln and exp in both their forms. Products and
// quotients are also rounded correctly.
TEST(DifferentialHardCases, SameBitsAsTheExactFormNextToMidpoints) {
  for (const HardCase& c : kHardCases) {
    const real a = real::fromBits(c.a), b = real::fromBits(c.b);
    for (const auto entry : {std::optional(c.entry), testing::otherForm(c.entry)}) {
      if (!entry || !testing::runsHere(*entry)) continue;
      SCOPED_TRACE(std::string(nameOf(*entry)) + "(" + testing::describe(a) + ", " +
                   testing::describe(b) + ")");
      const auto outcome = evaluate(*entry, a, b);
      EXPECT_TRUE(outcome.same()) << testing::describe(outcome.differing()) << " vs exact "
                                  << testing::describe(outcome.exact);
      if (*entry != EntryPoint::mul && *entry != EntryPoint::div) continue;
      const auto nearest = *entry == EntryPoint::mul ? testing::referenceProduct(a, b)
                                                     : testing::referenceQuotient(a, b);
      ASSERT_TRUE(nearest && outcome.fast);
      EXPECT_EQ(nearest->bits(), outcome.fast->bits());
    }
  }
}

// A power of two and an operand of opposite sign 41 binades below it: the integer form keeps the
// power of two, while the binary64 sum lies in the binade below and would round to the value
// just under it. Random operands meet such a pair about once in a few hundred thousand.
TEST(DifferentialPowersOfTwo, SmallOperandFortyOneBinadesBelowLeavesThePowerOfTwo) {
  for (const int field : {1, 42, 129, 200, 255}) {
    for (const std::uint64_t fraction :
         {std::uint64_t{0}, std::uint64_t{1}, real::kFractionMask, std::uint64_t{0x5555555555}}) {
      for (const bool negative : {false, true}) {
        const real power = real::fromFields(negative, field, 0);
        for (const int below : {40, 41, 42}) {
          if (field - below < 1) continue;
          const real small = real::fromFields(!negative, field - below, fraction);
          for (const auto& [entry, a, b] : {std::tuple{EntryPoint::add, power, small},
                                            {EntryPoint::add, small, power},
                                            {EntryPoint::sub, power, negate(small)},
                                            {EntryPoint::sub, negate(small), power}}) {
            SCOPED_TRACE(std::string(nameOf(entry)) + "(" + testing::describe(a) + ", " +
                         testing::describe(b) + ")");
            const auto outcome = evaluate(entry, a, b);
            EXPECT_TRUE(outcome.same()) << testing::describe(outcome.differing()) << " vs exact "
                                        << testing::describe(outcome.exact);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace zvalue
