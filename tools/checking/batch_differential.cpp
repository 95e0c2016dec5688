// The batch evaluation against the evaluation of one pair: COUNT pairs (default 10^9) in blocks
// of every size, each answer of evaluateBatch compared bit for bit with evaluateZ's (kind,
// branch, z, and x or its absence), in answers and in columns, and of the pairs as binary64
// operands with bits below a `real`'s set, rounded first, on THREADS threads (default all
// cores). Prints the tally and the time, and exits 1 if any pair differs.
//
//   batch_differential [COUNT [THREADS]]
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "checking/differential_batch.h"

int main(int argc, char** argv) {
  const std::uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000000;
  const unsigned threads = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10))
                                    : std::max(1u, std::thread::hardware_concurrency());
  if (threads == 0 || argc > 3) {
    std::fprintf(stderr, "usage: batch_differential [COUNT [THREADS]]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  std::vector<zvalue::batch_check::Tally> tallies(threads);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    const std::uint64_t share = count / threads + (t < count % threads ? 1 : 0);
    workers.emplace_back(
        [&tallies, t, share] { tallies[t] = zvalue::batch_check::compare(0xba7c0000 + t, share); });
  }
  zvalue::batch_check::Tally total;
  for (unsigned t = 0; t < threads; ++t) {
    workers[t].join();
    total.merge(tallies[t]);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%" PRIu64 " pairs on %u threads (%" PRIu64 " values, %" PRIu64 " without, %" PRIu64
              " out of range), %" PRIu64 " differences, %.1f s%s%s\n",
              total.count, threads, total.kinds[0], total.kinds[1], total.kinds[2],
              total.differences, seconds, total.differences ? "; first: " : "",
              total.firstDifference.c_str());
  return total.differences == 0 ? 0 : 1;
}
