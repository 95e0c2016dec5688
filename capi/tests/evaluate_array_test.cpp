// zv_evaluate_array through the shared library: a table of pairs for each outcome and branch and
// each way a double is no value, the arrays left out, and every pair of random arrays against
// zv_from_double and zv_evaluate one pair at a time.
#include <gtest/gtest.h>
#include <zvalue/zvalue.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// What zv_evaluate_array must give for one pair, found one pair at a time.
struct Expected {
  zv_outcome outcome;
  zv_branch branch;
  double x;
  double z;
};

Expected expectedOf(double betta, double c) {
  zv_real b;
  zv_real cs;
  const zv_status bettaStatus = zv_from_double(betta, &b);
  const zv_status cStatus = zv_from_double(c, &cs);
  if (bettaStatus != ZV_OK) return {ZV_OUTCOME_BAD_BETTA, ZV_BRANCH_NONE, kNaN, kNaN};
  if (cStatus != ZV_OK) return {ZV_OUTCOME_BAD_C, ZV_BRANCH_NONE, kNaN, kNaN};
  zv_evaluation e;
  EXPECT_EQ(zv_evaluate(b, cs, ZV_WITHOUT_TEXTS, &e), ZV_OK);
  return {e.outcome, e.branch, e.has_x ? zv_to_double(e.x) : kNaN,
          e.outcome == ZV_OUTCOME_VALUE ? zv_to_double(e.z) : kNaN};
}

// Bit for bit, so that -0.0 differs from 0.0; every NaN written is the same quiet one.
void expectSame(double actual, double expected, const char* what, std::size_t i) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(actual), std::bit_cast<std::uint64_t>(expected))
      << what << " of pair " << i << ": " << actual << " for " << expected;
}

// The arrays of one call. Outcomes and branches are kept as the words of their enums, so that
// one not written is a pattern no enum value has, and is never read as one.
static_assert(sizeof(zv_outcome) == sizeof(std::uint32_t) &&
              sizeof(zv_branch) == sizeof(std::uint32_t));
struct Arrays {
  static constexpr std::uint32_t kUntouched = 0xdeadbeef;
  explicit Arrays(std::size_t count)
      : outcomeWords(count, kUntouched),
        branchWords(count, kUntouched),
        x(count, -7.0),
        z(count, -7.0) {}
  zv_outcome* outcomes() { return reinterpret_cast<zv_outcome*>(outcomeWords.data()); }
  zv_branch* branches() { return reinterpret_cast<zv_branch*>(branchWords.data()); }
  zv_outcome outcomeAt(std::size_t i) const { return as<zv_outcome>(outcomeWords.at(i)); }
  zv_branch branchAt(std::size_t i) const { return as<zv_branch>(branchWords.at(i)); }

  std::vector<std::uint32_t> outcomeWords;
  std::vector<std::uint32_t> branchWords;
  std::vector<double> x;
  std::vector<double> z;

 private:
  template <typename Enum>
  static Enum as(std::uint32_t word) {
    EXPECT_NE(word, kUntouched);
    Enum value;
    std::memcpy(&value, &word, sizeof value);
    return value;
  }
};

void expectAgainstOnePairAtATime(const std::vector<double>& betta, const std::vector<double>& c) {
  const std::size_t count = betta.size();
  Arrays out(count);
  ASSERT_EQ(zv_evaluate_array(betta.data(), c.data(), count, out.outcomes(), out.branches(),
                              out.x.data(), out.z.data()),
            ZV_OK);
  for (std::size_t i = 0; i < count; ++i) {
    const Expected e = expectedOf(betta[i], c[i]);
    SCOPED_TRACE(testing::Message() << "betta " << betta[i] << ", c " << c[i]);
    EXPECT_EQ(out.outcomeAt(i), e.outcome);
    EXPECT_EQ(out.branchAt(i), e.branch);
    expectSame(out.x[i], e.x, "x", i);
    expectSame(out.z[i], e.z, "z", i);
  }
}

TEST(EvaluateArray, EachOutcomeAndBranch) {
  struct Case {
    double betta;
    double c;
    zv_outcome outcome;
    zv_branch branch;
    bool hasX;
  };
  const Case cases[] = {
      {30, 10, ZV_OUTCOME_VALUE, ZV_BRANCH_GREATER, true},
      {10, 10, ZV_OUTCOME_VALUE, ZV_BRANCH_EQUAL, true},
      {10, 30, ZV_OUTCOME_VALUE, ZV_BRANCH_SMALLER, true},
      {-2.5, 7, ZV_OUTCOME_VALUE, ZV_BRANCH_SMALLER, true},
      {0, 0, ZV_OUTCOME_NO_VALUE, ZV_BRANCH_EQUAL, true},
      {0, 5, ZV_OUTCOME_NO_VALUE, ZV_BRANCH_SMALLER, true},
      // Below the smallest value a double is 0, as zv_from_double makes it.
      {1e-300, -0.0, ZV_OUTCOME_NO_VALUE, ZV_BRANCH_EQUAL, true},
      // betta² leaves the range after x is had; 2·betta leaves it at x.
      {1e38, 0, ZV_OUTCOME_OUT_OF_RANGE, ZV_BRANCH_GREATER, true},
      {1.5e38, 1.5e38, ZV_OUTCOME_OUT_OF_RANGE, ZV_BRANCH_EQUAL, false},
      {kNaN, 1, ZV_OUTCOME_BAD_BETTA, ZV_BRANCH_NONE, false},
      {1, kNaN, ZV_OUTCOME_BAD_C, ZV_BRANCH_NONE, false},
      {kInf, kNaN, ZV_OUTCOME_BAD_BETTA, ZV_BRANCH_NONE, false},
      {1e39, 0, ZV_OUTCOME_BAD_BETTA, ZV_BRANCH_NONE, false},
      {0, -1e39, ZV_OUTCOME_BAD_C, ZV_BRANCH_NONE, false},
      {5, -kInf, ZV_OUTCOME_BAD_C, ZV_BRANCH_NONE, false},
  };
  std::vector<double> betta;
  std::vector<double> c;
  for (const Case& k : cases) {
    betta.push_back(k.betta);
    c.push_back(k.c);
  }
  Arrays out(betta.size());
  ASSERT_EQ(zv_evaluate_array(betta.data(), c.data(), betta.size(), out.outcomes(), out.branches(),
                              out.x.data(), out.z.data()),
            ZV_OK);
  for (std::size_t i = 0; i < betta.size(); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(testing::Message() << "betta " << k.betta << ", c " << k.c);
    EXPECT_EQ(out.outcomeAt(i), k.outcome);
    EXPECT_EQ(out.branchAt(i), k.branch);
    EXPECT_EQ(!std::isnan(out.x[i]), k.hasX);
    EXPECT_EQ(!std::isnan(out.z[i]), k.outcome == ZV_OUTCOME_VALUE);
  }
  // The values themselves, from the evaluation of one pair.
  expectAgainstOnePairAtATime(betta, c);
  // 2·betta and betta exactly, as the values they are.
  EXPECT_EQ(out.x[1], 20.0);
  EXPECT_EQ(out.x[0], 30.0);
  EXPECT_EQ(out.x[4], 0.0);
  EXPECT_FALSE(std::signbit(out.x[6]));
}

TEST(EvaluateArray, ArraysLeftOutAreNotWritten) {
  const std::vector<double> betta = {30, 10, 0, 1e38, kNaN, 3};
  const std::vector<double> c = {10, 30, 0, 0, 1, kNaN};
  Arrays all(betta.size());
  ASSERT_EQ(zv_evaluate_array(betta.data(), c.data(), betta.size(), all.outcomes(), all.branches(),
                              all.x.data(), all.z.data()),
            ZV_OK);
  for (unsigned wanted = 0; wanted < 16; ++wanted) {
    SCOPED_TRACE(testing::Message() << "arrays " << wanted);
    Arrays some(betta.size());
    ASSERT_EQ(zv_evaluate_array(
                  betta.data(), c.data(), betta.size(), wanted & 1 ? some.outcomes() : nullptr,
                  wanted & 2 ? some.branches() : nullptr, wanted & 4 ? some.x.data() : nullptr,
                  wanted & 8 ? some.z.data() : nullptr),
              ZV_OK);
    const Arrays untouched(betta.size());
    EXPECT_EQ(some.outcomeWords, wanted & 1 ? all.outcomeWords : untouched.outcomeWords);
    EXPECT_EQ(some.branchWords, wanted & 2 ? all.branchWords : untouched.branchWords);
    for (std::size_t i = 0; i < betta.size(); ++i) {
      expectSame(some.x[i], wanted & 4 ? all.x[i] : -7.0, "x", i);
      expectSame(some.z[i], wanted & 8 ? all.z[i] : -7.0, "z", i);
    }
  }
}

TEST(EvaluateArray, NoPairsAndNullOperands) {
  Arrays out(1);
  EXPECT_EQ(zv_evaluate_array(nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr), ZV_OK);
  EXPECT_EQ(zv_evaluate_array(nullptr, nullptr, 0, out.outcomes(), out.branches(), out.x.data(),
                              out.z.data()),
            ZV_OK);
  const double one = 1;
  EXPECT_EQ(zv_evaluate_array(nullptr, &one, 1, out.outcomes(), out.branches(), out.x.data(),
                              out.z.data()),
            ZV_INVALID_ARGUMENT);
  EXPECT_EQ(zv_evaluate_array(&one, nullptr, 1, out.outcomes(), out.branches(), out.x.data(),
                              out.z.data()),
            ZV_INVALID_ARGUMENT);
  EXPECT_EQ(out.outcomeWords[0], Arrays::kUntouched);
  EXPECT_EQ(out.x[0], -7.0);
}

// Random doubles of every kind the arrays may hold: small angles, wide exponents, equal pairs,
// whole numbers, neighbours of the range's ends and the doubles that are no value, over a count
// that is no multiple of any block size.
TEST(EvaluateArray, EveryPairAsOnePairAtATime) {
  std::mt19937_64 random(20270105);
  const double specials[] = {0.0,     -0.0,     kNaN,     kInf,   -kInf,   0x1.fffffffffep126,
                             0x1p127, 0x1p-128, 0x1p-129, 5e-324, -1e-310, 90.0,
                             180.0,   -360.0};
  std::uniform_real_distribution<double> angle(-400.0, 400.0);
  std::uniform_int_distribution<int> exponent(-140, 130);
  std::uniform_int_distribution<int> form(0, 6);
  const auto one = [&]() -> double {
    switch (form(random)) {
      case 0:
        return specials[random() % std::size(specials)];
      case 1:
        return std::ldexp(angle(random), exponent(random));
      case 2:
        return std::round(angle(random));
      case 3:
        return std::bit_cast<double>(random());
      default:
        return angle(random);
    }
  };
  const std::size_t count = 20011;
  std::vector<double> betta(count);
  std::vector<double> c(count);
  for (std::size_t i = 0; i < count; ++i) {
    betta[i] = one();
    c[i] = i % 5 == 0 ? betta[i] : one();
  }
  expectAgainstOnePairAtATime(betta, c);
}

// One double at the edge of the range, or none at all, among ordinary pairs: at each place of a
// block of the library's, in either operand, so that a block that is whole but for one value is
// told from one that is whole.
TEST(EvaluateArray, OneValueAtTheEdgeAmongOrdinaryPairs) {
  std::vector<double> edges = {0.0, -0.0, kNaN, kInf, -kInf, 5e-324, 1e-310};
  for (const double v :
       {0x1.fffffffffep126, 0x1.ffffffffffp126, 0x1p127, 0x1p-128, 0x1.ffffffffffp-129, 0x1p-129}) {
    for (const double e : {v, std::nextafter(v, 0.0), std::nextafter(v, kInf)}) {
      edges.push_back(e);
      edges.push_back(-e);
    }
  }
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> angle(-400.0, 400.0);
  const std::size_t count = 301;
  std::vector<double> betta(count);
  std::vector<double> c(count);
  for (std::size_t i = 0; i < count; ++i) {
    betta[i] = angle(random);
    c[i] = i % 3 == 0 ? betta[i] : angle(random);
  }
  expectAgainstOnePairAtATime(betta, c);
  for (const double edge : edges) {
    for (const std::size_t at : {0, 1, 2, 7, 8, 254, 255, 256, 257, 299, 300}) {
      SCOPED_TRACE(testing::Message() << "edge " << edge << " at " << at);
      std::vector<double> b = betta;
      b[at] = edge;
      expectAgainstOnePairAtATime(b, c);
      std::vector<double> cs = c;
      cs[at] = edge;
      expectAgainstOnePairAtATime(betta, cs);
    }
  }
}

}  // namespace
