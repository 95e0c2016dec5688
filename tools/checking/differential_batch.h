// The pairs of the batch's differential and their comparison, bit for bit, with the evaluation
// of one pair: for batch_differential on every core and for the wasm modules' check.
#pragma once

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "calculation/evaluate_batch.h"
#include "calculation/evaluate_z.h"
#include "checking/differential.h"

namespace zvalue::batch_check {

using testing::EntryPoint;
using testing::Random;

struct HardCase {
  EntryPoint entry;
  std::uint64_t a, b;
};
// Operands whose results lie next to a midpoint of `real`, where a path of the arithmetic that
// rounds otherwise would show: as betta and as c, the evaluation meets them in its first steps.
inline constexpr HardCase kHardCases[] = {
#include "real/hard_cases.inc"
};

// Angles as the evaluation meets them: up to about 2^10 degrees, with the values where x, the
// cosine or betta² + x is 0 or next to it close by.
inline real angle(Random& random) {
  switch (random.below(8)) {
    case 0:
      return real::fromInt(random.below(2001) - 1000);  // whole degrees: 90, 270, 0
    case 1:
      return testing::special(random);
    case 2:
      return testing::withField(random, 1 + random.below(255));
    case 3: {
      const std::size_t i = random.next() % std::size(kHardCases);
      return real::fromBits(random.coin() ? kHardCases[i].a : kHardCases[i].b);
    }
    default:
      return testing::withField(random, real::kBias - 20 + random.below(31));
  }
}

// A neighbour of a value, a few patterns away, or the value itself.
inline real near(Random& random, real value) {
  const int step = random.below(5) - 2;
  constexpr std::uint64_t kPatterns = (std::uint64_t{1} << 48) - 1;
  return real::fromBits((value.bits() + static_cast<std::uint64_t>(step)) & kPatterns);
}

inline void drawPair(Random& random, real& betta, real& c) {
  betta = angle(random);
  switch (random.below(4)) {
    case 0:
      c = betta;  // the branch of equal values
      break;
    case 1:
      c = near(random, betta);
      break;
    default:
      c = angle(random);
      break;
  }
}

struct Tally {
  std::uint64_t count = 0;
  std::uint64_t differences = 0;
  std::uint64_t kinds[3] = {};
  std::string firstDifference;

  void merge(const Tally& other) {
    if (differences == 0) firstDifference = other.firstDifference;
    count += other.count;
    differences += other.differences;
    for (int k = 0; k < 3; ++k) kinds[k] += other.kinds[k];
  }
};

inline bool sameAnswer(const Answer& a, maybeReal ax, const Answer& b, maybeReal bx) {
  return a.kind == b.kind && a.branch == b.branch && a.z.bits() == b.z.bits() &&
         ax.has_value() == bx.has_value() && (!ax || ax->bits() == bx->bits());
}

// The columns must hold the kind, the branch plus one, and x and z with a zero as +0, or the
// one quiet NaN where they have no value.
inline std::uint64_t columnBits(bool hasValue, real value) {
  const double d = value.binary64();
  return std::bit_cast<std::uint64_t>(hasValue ? (d == 0 ? 0.0 : d)
                                               : std::numeric_limits<double>::quiet_NaN());
}
inline bool sameColumns(std::int32_t kind, std::int32_t branch, double x, double z, const Answer& b,
                        maybeReal bx) {
  return kind == b.kind && branch == b.branch + 1 &&
         std::bit_cast<std::uint64_t>(x) == columnBits(bx.has_value(), bx ? *bx : real()) &&
         std::bit_cast<std::uint64_t>(z) == columnBits(b.kind == Answer::value, b.z);
}

// The columns of binary64 operands, each rounded first as one pair at a time rounds it.
inline bool sameRoundedColumns(std::int32_t kind, std::int32_t branch, double x, double z,
                               double betta, double c) {
  const maybeReal b = detail::rounded(betta);
  const maybeReal cs = detail::rounded(c);
  if (b && cs) {
    maybeReal oneX;
    const Answer one = evaluateZ(*b, *cs, oneX);
    return sameColumns(kind, branch, x, z, one, oneX);
  }
  const std::uint64_t nan = columnBits(false, real());
  return kind == (b ? AnswerColumns::kCNotReal : AnswerColumns::kBettaNotReal) && branch == 0 &&
         std::bit_cast<std::uint64_t>(x) == nan && std::bit_cast<std::uint64_t>(z) == nan;
}

// Blocks of 1 to kMostBlock pairs, so that every length of a batch's tail is met.
inline constexpr int kMostBlock = 1024;

inline Tally compare(std::uint64_t seed, std::uint64_t count) {
  Random random(seed);
  Tally tally;
  std::vector<real> betta(kMostBlock);
  std::vector<real> c(kMostBlock);
  std::vector<Answer> answers(kMostBlock);
  std::vector<maybeReal> x(kMostBlock);
  std::vector<std::int32_t> kinds(kMostBlock), branches(kMostBlock);
  std::vector<double> xs(kMostBlock), zs(kMostBlock);
  const AnswerColumns columns{kinds.data(), branches.data(), xs.data(), zs.data()};
  std::vector<double> bettaBinary64(kMostBlock), cBinary64(kMostBlock);
  std::vector<std::int32_t> roundedKinds(kMostBlock), roundedBranches(kMostBlock);
  std::vector<double> roundedXs(kMostBlock), roundedZs(kMostBlock);
  const AnswerColumns rounded{roundedKinds.data(), roundedBranches.data(), roundedXs.data(),
                              roundedZs.data()};
  // Low bits of a double, so that it rounds to the `real` or a neighbour; now and then.
  const auto binary64 = [&](real value) {
    const double d = value.binary64();
    if (random.below(4) != 0) return d;
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(d) ^ (random.next() & 0x1fff));
  };
  while (tally.count < count) {
    const std::size_t size = std::min<std::uint64_t>(
        count - tally.count, random.below(4) == 0 ? 1 + random.below(kMostBlock) : kMostBlock);
    for (std::size_t i = 0; i < size; ++i) drawPair(random, betta[i], c[i]);
    evaluateBatch(betta.data(), c.data(), size, answers.data(), x.data());
    evaluateBatch(betta.data(), c.data(), size, columns);
    for (std::size_t i = 0; i < size; ++i) {
      bettaBinary64[i] = binary64(betta[i]);
      cBinary64[i] = binary64(c[i]);
    }
    evaluateBatch(bettaBinary64.data(), cBinary64.data(), size, rounded);
    for (std::size_t i = 0; i < size; ++i) {
      maybeReal oneX;
      const Answer one = evaluateZ(betta[i], c[i], oneX);
      ++tally.kinds[one.kind];
      if (sameAnswer(answers[i], x[i], one, oneX) &&
          sameColumns(kinds[i], branches[i], xs[i], zs[i], one, oneX) &&
          sameRoundedColumns(roundedKinds[i], roundedBranches[i], roundedXs[i], roundedZs[i],
                             bettaBinary64[i], cBinary64[i])) {
        continue;
      }
      if (tally.differences++ == 0) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "betta %012" PRIx64 ", c %012" PRIx64
                      ": batch kind %d branch %d z %012" PRIx64
                      ", one pair kind %d branch %d z %012" PRIx64,
                      betta[i].bits(), c[i].bits(), answers[i].kind, answers[i].branch,
                      answers[i].z.bits(), one.kind, one.branch, one.z.bits());
        tally.firstDifference = text;
      }
    }
    tally.count += size;
  }
  return tally;
}

}  // namespace zvalue::batch_check
