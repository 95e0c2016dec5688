// The full differential run: every entry point of the arithmetic in binary64 against its exact
// form, on COUNT random operands each (default 10^9), spread over all cores. Prints one line per
// entry point and exits 1 if any result differs.
//
//   real_differential [COUNT]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "checking/differential.h"

using zvalue::testing::compareRandom;
using zvalue::testing::kEntryPoints;
using zvalue::testing::nameOf;
using zvalue::testing::Tally;

int main(int argc, char** argv) {
  const std::uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000000;
  // hardware_concurrency may return 0 when the number is unknown; at least one thread is needed,
  // since count is divided by it below.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::printf("%llu operands per entry point on %u threads\n",
              static_cast<unsigned long long>(count), threads);
  bool allSame = true;
  for (const auto entry : kEntryPoints) {
    if (!zvalue::testing::runsHere(entry)) {
      // The precision passed for .* bounds the name by its size, so it needs no terminating zero.
      std::printf("%-7.*s skipped: no fused multiply-add here\n",
                  static_cast<int>(nameOf(entry).size()), nameOf(entry).data());
      // A skipped entry point leaves allSame as it was and so does not fail the run.
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<Tally> tallies(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
      // The first count % threads workers take one operand more, so the shares add up to count: 10
      // on 4 threads gives 3, 3, 2, 2.
      const std::uint64_t share = count / threads + (t < count % threads ? 1 : 0);
      // Fixed by entry point and thread index, so repeating a run's operands takes the same COUNT
      // and the same number of threads.
      const std::uint64_t seed = 0x5eed0000 + 1000 * static_cast<std::uint64_t>(entry) + t;
      // Each worker writes only its own element of a vector that is never resized, so no lock is
      // needed.
      workers.emplace_back(
          [&tallies, t, entry, seed, share] { tallies[t] = compareRandom(entry, seed, share); });
    }
    Tally total;
    for (unsigned t = 0; t < threads; ++t) {
      // The join must come before the merge, which reads what the worker wrote.
      workers[t].join();
      total.merge(tallies[t]);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-7.*s %12llu operands, %llu differences, %6.1f s%s%s\n",
                static_cast<int>(nameOf(entry).size()), nameOf(entry).data(),
                static_cast<unsigned long long>(total.count),
                static_cast<unsigned long long>(total.differences), seconds,
                total.differences ? ", first: " : "", total.firstDifference.c_str());
    std::fflush(stdout);
    allSame = allSame && total.differences == 0;
  }
  return allSame ? 0 : 1;
}
