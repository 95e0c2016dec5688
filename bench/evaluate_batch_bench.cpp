// The evaluation of arrays of pairs: one pair after another through evaluateZ, against
// evaluateBatch on each instruction set of its lanes that this processor runs, per pair.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "calculation/evaluate_batch.h"
#include "evaluation_inputs.h"

#if defined(ZVALUE_LANES)
#include <hwy/highway.h>
#endif

namespace zvalue {
namespace {

// Typed angles up to ±400° to thousandths, a third of the pairs in each branch, as the other
// evaluation benchmarks take them, but as many as asked for.
struct Arrays {
  std::vector<real> betta, c;
  std::vector<Answer> answers;
  std::vector<maybeReal> x;
};
Arrays arrays(std::size_t count) {
  Arrays a;
  std::mt19937_64 random(2);
  std::uniform_real_distribution<double> angle(-400, 400);
  for (std::size_t i = 0; i < count; ++i) {
    const real betta = bench::fromDouble(std::round(angle(random) * 1000) / 1000);
    a.betta.push_back(betta);
    a.c.push_back(i % 3 == 0   ? betta
                  : i % 3 == 1 ? bench::fromDouble(betta.binary64() - 50)
                               : bench::fromDouble(betta.binary64() + 50));
  }
  a.answers.resize(count);
  a.x.resize(count);
  return a;
}

void BM_pairs_one_by_one(benchmark::State& state) {
  Arrays a = arrays(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (std::size_t i = 0; i < a.betta.size(); ++i)
      a.answers[i] = evaluateZ(a.betta[i], a.c[i], a.x[i]);
    benchmark::DoNotOptimize(a.answers.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_pairs_one_by_one)->Arg(1000)->Arg(1 << 20);

// target 0: whatever the batch chooses by itself.
void batch(benchmark::State& state, std::int64_t target) {
#if defined(ZVALUE_LANES)
  hwy::SetSupportedTargetsForTest(target);
#else
  (void)target;
#endif
  Arrays a = arrays(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    evaluateBatch(a.betta.data(), a.c.data(), a.betta.size(), a.answers.data(), a.x.data());
    benchmark::DoNotOptimize(a.answers.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
#if defined(ZVALUE_LANES)
  hwy::SetSupportedTargetsForTest(0);
#endif
}

const bool registered = [] {
  benchmark::RegisterBenchmark("BM_pairs_batch/chosen", batch, 0)->Arg(1000)->Arg(1 << 20);
#if defined(ZVALUE_LANES)
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets())
    benchmark::RegisterBenchmark((std::string("BM_pairs_batch/") + hwy::TargetName(target)).c_str(),
                                 batch, target)
        ->Arg(1000)
        ->Arg(1 << 20);
#endif
  return true;
}();

}  // namespace
}  // namespace zvalue
