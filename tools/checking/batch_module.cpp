// The batch as a module of each form of the wasm build, for its tests and benchmarks:
// zv_batch_check(count, seed) draws `count` pairs from `seed`, evaluates them in blocks of every
// size by evaluateBatch and one by one by evaluateZ, and returns the tally as a line of text
// (NUL-terminated); zv_batch_prepare(count, seed) draws `count` typed angles, of which a third are
// equal pairs, and each zv_batch_run() evaluates them all at once, giving how many have a value.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "checking/differential_batch.h"

namespace {

struct Prepared {
  std::vector<zvalue::real> betta, c;
  std::vector<zvalue::Answer> answers;
  std::vector<zvalue::maybeReal> x;
} prepared;

}  // namespace

extern "C" [[clang::export_name("zv_batch_check")]] const char* zvBatchCheck(double count,
                                                                             double seed) {
  const auto tally = zvalue::batch_check::compare(static_cast<std::uint64_t>(seed),
                                                  static_cast<std::uint64_t>(count));
  static char text[400];
  std::snprintf(text, sizeof text,
                "%" PRIu64 " pairs (%" PRIu64 " values, %" PRIu64 " without, %" PRIu64
                " out of range), %" PRIu64 " differences%s%s",
                tally.count, tally.kinds[0], tally.kinds[1], tally.kinds[2], tally.differences,
                tally.differences ? "; first: " : "", tally.firstDifference.c_str());
  return text;
}

// Angles of up to 400 degrees with three decimals, as typed.
extern "C" [[clang::export_name("zv_batch_prepare")]] void zvBatchPrepare(double count,
                                                                          double seed) {
  using zvalue::real;
  const auto size = static_cast<std::size_t>(count);
  zvalue::testing::Random random(static_cast<std::uint64_t>(seed));
  const auto angle = [&] {
    return *(real::fromInt(static_cast<std::int64_t>(random.below(800001)) - 400000) /
             real::fromInt(1000));
  };
  prepared.betta.resize(size);
  prepared.c.resize(size);
  prepared.answers.resize(size);
  prepared.x.resize(size);
  for (std::size_t i = 0; i < size; ++i) {
    prepared.betta[i] = angle();
    prepared.c[i] = random.below(3) == 0 ? prepared.betta[i] : angle();
  }
}

extern "C" [[clang::export_name("zv_batch_run")]] double zvBatchRun() {
  zvalue::evaluateBatch(prepared.betta.data(), prepared.c.data(), prepared.betta.size(),
                        prepared.answers.data(), prepared.x.data());
  std::size_t values = 0;
  for (const auto& answer : prepared.answers) values += answer.kind == zvalue::Answer::value;
  return static_cast<double>(values);
}
