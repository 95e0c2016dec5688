// The batch's differential as a module, for the wasm builds' tests: zv_batch_check(count, seed)
// draws `count` pairs from `seed`, evaluates them in blocks of every size by evaluateBatch and
// one by one by evaluateZ, and returns the tally as a line of text (NUL-terminated).
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "checking/batch_pairs.h"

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
