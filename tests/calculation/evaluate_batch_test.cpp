// evaluateBatch against evaluateZ, pair by pair and bit for bit, into answers and into columns
// (and of binary64 operands, rounded first), on every instruction set the lanes are built for and
// this processor runs, one after another. ZVALUE_BATCH_PAIRS sets how many pairs each one meets (by
// hand: ZVALUE_BATCH_PAIRS=1000000000, ZVALUE_BATCH_THREADS=4).
#include "calculation/evaluate_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "checking/differential.h"
#include "real/elementary.h"

#if defined(ZVALUE_LANES)
#include <hwy/highway.h>
#endif

namespace zvalue {
namespace {

using testing::Random;
using testing::special;
using testing::withField;

std::uint64_t bitsOf(real r) {
  return std::bit_cast<std::uint64_t>(r.binary64());
}

// What a column of x or z must hold: the value with a zero as +0, or the one quiet NaN.
std::uint64_t columnBits(bool hasValue, real value) {
  const double d = value.binary64();
  return std::bit_cast<std::uint64_t>(hasValue ? (d == 0 ? 0.0 : d)
                                               : std::numeric_limits<double>::quiet_NaN());
}

// The columns of one pair, against evaluateZ's answer and x.
bool sameColumns(const AnswerColumns& columns, std::size_t i, const Answer& expected,
                 maybeReal expectedX) {
  return columns.kind[i] == expected.kind && columns.branch[i] == expected.branch + 1 &&
         std::bit_cast<std::uint64_t>(columns.x[i]) ==
             columnBits(expectedX.has_value(), expectedX ? *expectedX : real()) &&
         std::bit_cast<std::uint64_t>(columns.z[i]) ==
             columnBits(expected.kind == Answer::value, expected.z);
}

// Room for columns, every element 7 until written.
struct Columns {
  std::vector<std::int32_t> kind, branch;
  std::vector<double> x, z;
  explicit Columns(std::size_t n) : kind(n, 7), branch(n, 7), x(n, 7.0), z(n, 7.0) {}
  AnswerColumns view() { return {kind.data(), branch.data(), x.data(), z.data()}; }
};

// A typed-looking angle: thousandths up to ±limit, as the nearest `real` of k / 1000.
real typedAngle(Random& random, int limit) {
  const int k = random.below(2 * limit * 1000 + 1) - limit * 1000;
  return div(real::fromInt(k), real::fromInt(1000)).value();
}
// The neighbour above or below in magnitude, in the same binade.
real neighbour(Random& random, real r) {
  if (r.isZero()) return r;
  const std::uint64_t step = random.coin() ? 1 : real::kFractionMask;
  return real::fromFields(r.signBit(), r.exponentField(), (r.fraction() + step));
}
real withSign(Random& random, std::int64_t n) {
  return real::fromInt(random.coin() ? n : -n);
}

// The pairs the batch meets: every binade and both signs, typed angles, betta = c and its
// neighbours, integers whose squares and sums are exact ties or midpoints, x = 0 (betta = 0, or
// a cosine of exactly 0), betta² + x = 0, the ends of the range and the values next to one.
struct Pair {
  real betta, c;
};
Pair drawPair(Random& random) {
  const auto anyField = [&] { return withField(random, 1 + random.below(255)); };
  switch (random.below(16)) {
    case 0:
      return {anyField(), anyField()};
    case 1: {
      const real b = anyField();
      return {b, b};
    }
    case 2:
      return {typedAngle(random, 400), typedAngle(random, 400)};
    case 3: {
      const real b = typedAngle(random, 1000);
      return {b, b};
    }
    case 4: {
      const real b = random.coin() ? typedAngle(random, 400) : anyField();
      return {b, neighbour(random, b)};
    }
    case 5:
      return {withSign(random, random.below(1 << 20)), withSign(random, random.below(1 << 20))};
    case 6: {
      // Odd 21-bit integers, whose squares have 41 or 42 bits.
      const real b = withSign(random, (1 << 20) + 2 * random.below(1 << 19) + 1);
      return {b, random.coin() ? b : typedAngle(random, 400)};
    }
    case 7:
      return {special(random), special(random)};
    case 8:
      return {special(random), anyField()};
    case 9:
      return {anyField(), special(random)};
    case 10: {
      // cos(betta°) is 0 for betta = 90 + 180k: x = 0 where betta < c.
      const real b = real::fromInt(90 + 180 * (random.below(40) - 20));
      return {b, random.coin() ? add(b, real::fromInt(1)).value() : b};
    }
    case 11:
      return {random.coin() ? real() : special(random), anyField()};
    case 12:
      // betta² + x = 0: betta = -1 > c, or betta = c = -2.
      return random.coin() ? Pair{real::fromInt(-1), typedAngle(random, 1000)}
                           : Pair{real::fromInt(-2), real::fromInt(-2)};
    case 13: {
      const int field = random.coin() ? 1 + random.below(10) : 246 + random.below(10);
      return {withField(random, field), random.coin() ? anyField() : withField(random, field)};
    }
    case 14:
      return {withField(random, 120 + random.below(20)), withField(random, 120 + random.below(20))};
    default:
      return {typedAngle(random, 100000), random.coin() ? real() : typedAngle(random, 100000)};
  }
}

// A binary64 operand for the form that rounds its operands: mostly the `real` itself or a
// double that rounds to it or to a neighbour (bits below its 40 set), else one that rounds to
// no `real` or to 0: a NaN, an infinity, a zero of either sign, beyond the range or below it.
double binary64Operand(Random& random, real r) {
  const double d = r.binary64();
  switch (random.below(12)) {
    case 0:
      return std::bit_cast<double>(std::bit_cast<std::uint64_t>(d) ^ (random.next() & 0x1fff));
    case 1: {
      constexpr double kOthers[] = {std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(),
                                    0.0,
                                    -0.0,
                                    0x1p127,
                                    -0x1.ffffffffffp126,
                                    0x1.fffffffffe8p126,
                                    0x1p-129,
                                    -0x1.fffffp-129,
                                    0x1p-1074,
                                    1e300};
      return kOthers[random.below(std::size(kOthers))];
    }
    default:
      return d;
  }
}

// What the columns of a pair of binary64 operands must hold, found one pair at a time.
bool sameRoundedColumns(const AnswerColumns& columns, std::size_t i, double betta, double c) {
  const maybeReal b = detail::rounded(betta);
  const maybeReal cs = detail::rounded(c);
  if (b && cs) {
    maybeReal expectedX;
    const Answer expected = evaluateZ(*b, *cs, expectedX);
    return sameColumns(columns, i, expected, expectedX);
  }
  const std::uint64_t nan = columnBits(false, real());
  return columns.kind[i] == (b ? 4 : 3) && columns.branch[i] == 0 &&
         std::bit_cast<std::uint64_t>(columns.x[i]) == nan &&
         std::bit_cast<std::uint64_t>(columns.z[i]) == nan;
}

struct Difference {
  std::uint64_t at;
  Pair pair;
};

// The pairs from `first` on, `count` of them drawn in blocks of odd lengths, each block through
// evaluateBatch and every pair through evaluateZ; how many differ, and the first that does.
std::uint64_t differences(std::uint64_t seed, std::uint64_t first, std::uint64_t count,
                          Difference& firstDifference) {
  std::vector<real> betta, c;
  std::vector<Answer> answers;
  std::vector<maybeReal> x;
  std::vector<double> bettaBinary64, cBinary64;
  std::uint64_t differing = 0;
  constexpr std::uint64_t kBlock = 4093;  // a prime: every tail length meets every target
  for (std::uint64_t start = first; start < first + count; start += kBlock) {
    const std::size_t n = static_cast<std::size_t>(std::min(kBlock, first + count - start));
    Random random(seed ^ (start * 0x9e3779b97f4a7c15));
    betta.resize(n);
    c.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const Pair p = drawPair(random);
      betta[i] = p.betta;
      c[i] = p.c;
    }
    answers.assign(n, Answer{Answer::noValue, real::fromInt(7), Answer::equal});
    x.assign(n, real::fromInt(7));
    evaluateBatch(betta.data(), c.data(), n, answers.data(), x.data());
    Columns columns(n);
    evaluateBatch(betta.data(), c.data(), n, columns.view());
    bettaBinary64.resize(n);
    cBinary64.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      bettaBinary64[i] = binary64Operand(random, betta[i]);
      cBinary64[i] = binary64Operand(random, c[i]);
    }
    Columns rounded(n);
    evaluateBatch(bettaBinary64.data(), cBinary64.data(), n, rounded.view());
    for (std::size_t i = 0; i < n; ++i) {
      maybeReal expectedX;
      const Answer expected = evaluateZ(betta[i], c[i], expectedX);
      const bool same = answers[i].kind == expected.kind && answers[i].branch == expected.branch &&
                        bitsOf(answers[i].z) == bitsOf(expected.z) &&
                        x[i].has_value() == expectedX.has_value() &&
                        (!expectedX || bitsOf(*x[i]) == bitsOf(*expectedX)) &&
                        sameColumns(columns.view(), i, expected, expectedX) &&
                        sameRoundedColumns(rounded.view(), i, bettaBinary64[i], cBinary64[i]);
      if (same) continue;
      if (differing++ == 0) firstDifference = {start + i, {betta[i], c[i]}};
    }
  }
  return differing;
}

std::uint64_t fromEnvironment(const char* name, std::uint64_t otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : otherwise;
}

// The pairs split among the threads, in chunks that each thread takes in turn.
void expectNoDifferences(const std::string& what) {
  // Unoptimised (the sanitizers' build), a tenth, which still reaches every path many times.
#if defined(__OPTIMIZE__)
  constexpr std::uint64_t kPairs = 3'000'000;
#else
  constexpr std::uint64_t kPairs = 300'000;
#endif
  const std::uint64_t pairs = fromEnvironment("ZVALUE_BATCH_PAIRS", kPairs);
  const auto threads =
      static_cast<unsigned>(std::max<std::uint64_t>(1, fromEnvironment("ZVALUE_BATCH_THREADS", 1)));
  constexpr std::uint64_t kChunk = 1 << 20;
  std::atomic<std::uint64_t> next{0}, differing{0};
  std::vector<Difference> firsts(threads, Difference{~std::uint64_t{0}, {}});
  const auto begun = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (std::uint64_t start; (start = next.fetch_add(kChunk)) < pairs;) {
        Difference d{};
        const std::uint64_t found =
            differences(20270105, start, std::min(kChunk, pairs - start), d);
        if (found != 0 && d.at < firsts[t].at) firsts[t] = d;
        differing += found;
      }
    });
  }
  for (std::thread& w : workers) w.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
  std::printf("%-8s %llu pairs, %llu differences, %.1f s\n", what.c_str(),
              static_cast<unsigned long long>(pairs),
              static_cast<unsigned long long>(differing.load()), seconds);
  const Difference first =
      *std::min_element(firsts.begin(), firsts.end(),
                        [](const Difference& a, const Difference& b) { return a.at < b.at; });
  EXPECT_EQ(differing.load(), 0u) << what << ": first at pair " << first.at << ", betta bits 0x"
                                  << std::hex << first.pair.betta.bits() << ", c bits 0x"
                                  << first.pair.c.bits();
}

TEST(EvaluateBatch, EveryInstructionSetGivesTheBitsOfEvaluateZ) {
#if defined(ZVALUE_STATIC_LANES)
  expectNoDifferences(hwy::TargetName(HWY_STATIC_TARGET));
#elif defined(ZVALUE_LANES)
  const std::vector<std::int64_t> targets = hwy::SupportedAndGeneratedTargets();
  ASSERT_FALSE(targets.empty());
  for (const std::int64_t target : targets) {
    hwy::SetSupportedTargetsForTest(target);
    expectNoDifferences(hwy::TargetName(target));
  }
  hwy::SetSupportedTargetsForTest(0);
#else
  expectNoDifferences("one by one");
#endif
}

// Short arrays and every tail length, from none to more than the widest target's lanes.
TEST(EvaluateBatch, ShortArraysAndTails) {
  Random random(5);
  for (std::size_t n = 0; n <= 19; ++n) {
    SCOPED_TRACE("count " + std::to_string(n));
    std::vector<real> betta(n), c(n);
    for (std::size_t i = 0; i < n; ++i) {
      betta[i] = typedAngle(random, 400);
      c[i] = i % 3 == 0 ? betta[i] : typedAngle(random, 400);
    }
    std::vector<Answer> answers(n + 1, Answer{Answer::noValue, real::fromInt(7), Answer::equal});
    std::vector<maybeReal> x(n + 1, real::fromInt(7));
    evaluateBatch(betta.data(), c.data(), n, answers.data(), x.data());
    Columns columns(n + 1);
    evaluateBatch(betta.data(), c.data(), n, columns.view());
    std::vector<double> bettaBinary64(n), cBinary64(n);
    for (std::size_t i = 0; i < n; ++i) {
      bettaBinary64[i] = binary64Operand(random, betta[i]);
      cBinary64[i] = binary64Operand(random, c[i]);
    }
    Columns rounded(n + 1);
    evaluateBatch(bettaBinary64.data(), cBinary64.data(), n, rounded.view());
    for (std::size_t i = 0; i < n; ++i) {
      maybeReal expectedX;
      const Answer expected = evaluateZ(betta[i], c[i], expectedX);
      EXPECT_TRUE(sameColumns(columns.view(), i, expected, expectedX)) << "pair " << i;
      EXPECT_TRUE(sameRoundedColumns(rounded.view(), i, bettaBinary64[i], cBinary64[i]))
          << "pair " << i;
      EXPECT_EQ(answers[i].kind, expected.kind);
      EXPECT_EQ(bitsOf(answers[i].z), bitsOf(expected.z));
      EXPECT_EQ(answers[i].branch, expected.branch);
      EXPECT_EQ(x[i].has_value(), expectedX.has_value());
      if (expectedX) {
        EXPECT_EQ(bitsOf(*x[i]), bitsOf(*expectedX));
      }
    }
    // Nothing past the end is written.
    EXPECT_EQ(answers[n].kind, Answer::noValue);
    EXPECT_EQ(bitsOf(answers[n].z), bitsOf(real::fromInt(7)));
    EXPECT_EQ(bitsOf(*x[n]), bitsOf(real::fromInt(7)));
    EXPECT_EQ(columns.kind[n], 7);
    EXPECT_EQ(columns.branch[n], 7);
    EXPECT_EQ(columns.x[n], 7.0);
    EXPECT_EQ(columns.z[n], 7.0);
    EXPECT_EQ(rounded.kind[n], 7);
    EXPECT_EQ(rounded.z[n], 7.0);
  }
}

// Typed angles whose cosine's reduction divides u = pi/2 - the angle in radians by 2pi with a
// binary64 quotient within 3 units of a midpoint of `real`: the lanes take that quotient as a
// product by 1/2pi, which may round the other way there, and must leave such a pair to the
// one-pair path. Found among a few million angles (about one in a thousand is one).
std::vector<real> anglesNextToAReductionMidpoint() {
  // The 13 bits of a binary64 significand below the 40 of a `real`, and their midpoint.
  constexpr std::uint64_t kDroppedMask = (std::uint64_t{1} << 13) - 1;
  constexpr std::uint64_t kMidpoint = std::uint64_t{1} << 12;
  std::vector<real> found;
  Random random(360);
  for (int i = 0; i < 4'000'000 && found.size() < 3000; ++i) {
    const real angle = typedAngle(random, 100000);
    if (angle.isZero()) continue;
    const maybeReal radians = div(pi, *div(real::fromInt(180), angle));
    if (!radians) continue;
    const real u = *sub(halfPi, *radians);
    if (abs(u) < twoPi) continue;
    const std::uint64_t dropped =
        std::bit_cast<std::uint64_t>(u.binary64() / twoPi.binary64()) & kDroppedMask;
    if (dropped + 3 - kMidpoint <= 6) found.push_back(angle);
  }
  return found;
}

// Each such angle as betta above c (x = betta: the reduction in the cosine of x) and below it
// (the reduction in the cosine of bettaRad), on every instruction set, among typed pairs.
TEST(EvaluateBatch, ReductionsNextToAMidpointTakeTheOnePairPath) {
  const std::vector<real> angles = anglesNextToAReductionMidpoint();
  ASSERT_GE(angles.size(), 1000u);
  std::vector<real> betta, c;
  Random random(7);
  for (const real angle : angles) {
    for (const double step : {-1.0, 1.0}) {
      betta.push_back(angle);
      c.push_back(*add(angle, real::fromInt(static_cast<std::int64_t>(step))));
      betta.push_back(typedAngle(random, 400));
      c.push_back(typedAngle(random, 400));
    }
  }
  const auto check = [&](const std::string& what) {
    std::vector<Answer> answers(betta.size());
    std::vector<maybeReal> x(betta.size());
    evaluateBatch(betta.data(), c.data(), betta.size(), answers.data(), x.data());
    int differing = 0;
    for (std::size_t i = 0; i < betta.size(); ++i) {
      maybeReal expectedX;
      const Answer expected = evaluateZ(betta[i], c[i], expectedX);
      differing += answers[i].kind != expected.kind || bitsOf(answers[i].z) != bitsOf(expected.z) ||
                   x[i].has_value() != expectedX.has_value() ||
                   (expectedX && bitsOf(*x[i]) != bitsOf(*expectedX));
    }
    EXPECT_EQ(differing, 0) << what;
  };
#if defined(ZVALUE_LANES) && !defined(ZVALUE_STATIC_LANES)
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    check(hwy::TargetName(target));
  }
  hwy::SetSupportedTargetsForTest(0);
#else
  check("this build's batch");
#endif
}

}  // namespace
}  // namespace zvalue
