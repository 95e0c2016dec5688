// libzvalue against the code it calls: zv_evaluate through the shared library against
// evaluateZ linked statically, alone and with the same work (steps, answer text, both
// charsets); zv_evaluate_array against evaluateBatch; the text forms of the C API against the
// programs' own.
#include <benchmark/benchmark.h>
#include <zvalue/zvalue.h>

#include <cstring>
#include <string>
#include <vector>

#include "../evaluation_inputs.h"
#include "calculation/evaluate_batch.h"
#include "number_text/number_text.h"
#include "texts/answer_text.h"

namespace zvalue {
namespace {

using bench::evaluationInputs;
using bench::kItems;
using bench::Pair;

// Shifting puts the lowest byte first whatever the machine's own byte order, which is the layout
// zv_real documents. Only six bytes are taken, so bits() must hold its value in the low 48:
// 0x0123456789AB becomes AB 89 67 45 23 01.
zv_real cOf(real value) {
  zv_real out;
  std::uint64_t bits = value.bits();
  for (unsigned char& byte : out.bytes) {
    byte = static_cast<unsigned char>(bits & 0xff);
    bits >>= 8;
  }
  return out;
}

struct CPair {
  zv_real betta, c;
};

// Converted once, on the first call, and kept for the run. The benchmarks fetch the list before
// their timed loop, so cOf stays out of the figures, and the order is that of evaluationInputs(),
// so both sides work on the same pairs.
const std::vector<CPair>& cInputs() {
  static const std::vector<CPair> pairs = [] {
    std::vector<CPair> out;
    for (const Pair& p : evaluationInputs()) out.push_back({cOf(p.betta), cOf(p.c)});
    return out;
  }();
  return pairs;
}

// The texts of the inputs' betta, as typed numbers.
const std::vector<std::string>& texts() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> out;
    // emplace_back copies the characters into a string of the list's own. Storing the view instead
    // would leave it pointing into the temporary that shortestText returns.
    for (const Pair& p : evaluationInputs()) out.emplace_back(shortestText(p.betta).view());
    return out;
  }();
  return list;
}

void BM_evaluateZ_static(benchmark::State& state) {
  const auto& pairs = evaluationInputs();
  for (auto _ : state) {
    for (const Pair& p : pairs) benchmark::DoNotOptimize(evaluateZ(p.betta, p.c));
  }
  // The loop makes one pass over all pairs per iteration, so the rate comes out per pair. This
  // holds only while evaluationInputs() has exactly kItems elements.
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_evaluateZ_static);

// What zv_evaluate does, linked statically: the steps kept, the answer's text in code page 866
// and (as a copy here) in UTF-8.
void BM_evaluateZ_static_same_work(benchmark::State& state) {
  const auto& pairs = evaluationInputs();
  for (auto _ : state) {
    for (const Pair& p : pairs) {
      Steps steps;
      const Answer answer = evaluateZ(p.betta, p.c, steps);
      const NumberText text = answerText(answer);
      // Left unset, and no terminating 0 is added. Each copy writes text.length bytes, so the
      // answer text has to fit in ZV_ANSWER_TEXT_SIZE.
      char copies[2][ZV_ANSWER_TEXT_SIZE];
      std::memcpy(copies[0], text.chars.data(), static_cast<std::size_t>(text.length));
      std::memcpy(copies[1], text.chars.data(), static_cast<std::size_t>(text.length));
      benchmark::DoNotOptimize(copies);
      benchmark::DoNotOptimize(steps);
    }
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_evaluateZ_static_same_work);

void BM_zv_evaluate_shared(benchmark::State& state) {
  const auto& pairs = cInputs();
  zv_evaluation e;
  for (auto _ : state) {
    for (const CPair& p : pairs) {
      // With flags 0 the library forms both texts and clears the steps. The status can be ignored:
      // the call fails only for a null result or unknown flags.
      zv_evaluate(p.betta, p.c, 0, &e);
      benchmark::DoNotOptimize(e);
    }
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_zv_evaluate_shared);

// The call's own cost: the values alone, as evaluateZ gives them.
void BM_zv_evaluate_shared_without_texts(benchmark::State& state) {
  const auto& pairs = cInputs();
  zv_evaluation e;
  for (auto _ : state) {
    for (const CPair& p : pairs) {
      // This flag skips forming the texts and only ends both at their first byte. The operands, x,
      // z and the cleared steps are still written.
      zv_evaluate(p.betta, p.c, ZV_WITHOUT_TEXTS, &e);
      benchmark::DoNotOptimize(e);
    }
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_zv_evaluate_shared_without_texts);

void BM_zv_evaluate_shared_steps(benchmark::State& state) {
  const auto& pairs = cInputs();
  zv_evaluation e;
  for (auto _ : state) {
    for (const CPair& p : pairs) {
      // Texts and steps together, the nearest match to BM_evaluateZ_static_same_work.
      zv_evaluate(p.betta, p.c, ZV_WITH_STEPS, &e);
      benchmark::DoNotOptimize(e);
    }
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_zv_evaluate_shared_steps);

// The 1,000 pairs as one batch, and through the library's array entry from doubles to doubles
// with every output wanted: the conversions at both ends are all it adds.
void BM_evaluateBatch_static(benchmark::State& state) {
  // evaluateBatch takes each operand as an array of its own, so the pairs are split into columns
  // before timing starts.
  std::vector<real> betta;
  std::vector<real> c;
  for (const Pair& p : evaluationInputs()) {
    betta.push_back(p.betta);
    c.push_back(p.c);
  }
  std::vector<Answer> answers(kItems);
  std::vector<maybeReal> x(kItems);
  for (auto _ : state) {
    evaluateBatch(betta.data(), c.data(), kItems, answers.data(), x.data());
    benchmark::DoNotOptimize(answers.data());
    benchmark::DoNotOptimize(x.data());
    // Counts the answers and x as read by someone; otherwise stores that the next iteration
    // overwrites could be dropped.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_evaluateBatch_static);

// Every output wanted (range 1), or z alone (range 0).
void BM_zv_evaluate_array_shared(benchmark::State& state) {
  std::vector<double> betta;
  std::vector<double> c;
  for (const Pair& p : evaluationInputs()) {
    // A double holds every real exactly, so the library's rounding on the way in gives back the
    // very operands of the static batch.
    betta.push_back(p.betta.binary64());
    c.push_back(p.c.binary64());
  }
  std::vector<zv_outcome> outcome(kItems);
  std::vector<zv_branch> branch(kItems);
  std::vector<double> x(kItems);
  std::vector<double> z(kItems);
  const bool all = state.range(0) != 0;
  for (auto _ : state) {
    // The library works in blocks of 256, here 256 + 256 + 256 + 232. For an array passed as null
    // it writes to room on its stack, so range 0 saves the stores to the caller's memory but not
    // the computation.
    zv_evaluate_array(betta.data(), c.data(), kItems, all ? outcome.data() : nullptr,
                      all ? branch.data() : nullptr, all ? x.data() : nullptr, z.data());
    benchmark::DoNotOptimize(z.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_zv_evaluate_array_shared)->Arg(1)->Arg(0);

void BM_shortestText_static(benchmark::State& state) {
  const auto& pairs = evaluationInputs();
  for (auto _ : state) {
    for (const Pair& p : pairs) benchmark::DoNotOptimize(shortestText(p.betta));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_shortestText_static);

void BM_zv_to_text_shared(benchmark::State& state) {
  const auto& pairs = cInputs();
  // ZV_TEXT_SIZE has room for the text of any value, so the ignored status cannot be
  // ZV_BUFFER_TOO_SMALL.
  char buffer[ZV_TEXT_SIZE];
  for (auto _ : state) {
    for (const CPair& p : pairs) {
      zv_to_text(p.betta, buffer, sizeof buffer);
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_zv_to_text_shared);

void BM_numberToText_static(benchmark::State& state) {
  const auto& pairs = evaluationInputs();
  for (auto _ : state) {
    for (const Pair& p : pairs) benchmark::DoNotOptimize(numberToText(p.betta, 2));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_numberToText_static);

void BM_zv_to_fixed_text_shared(benchmark::State& state) {
  const auto& pairs = cInputs();
  char buffer[ZV_TEXT_SIZE];
  for (auto _ : state) {
    for (const CPair& p : pairs) {
      // Two decimals, as in BM_numberToText_static; the two figures compare only while these
      // arguments agree.
      zv_to_fixed_text(p.betta, 2, buffer, sizeof buffer);
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_zv_to_fixed_text_shared);

void BM_numberFromText_static(benchmark::State& state) {
  const auto& list = texts();
  for (auto _ : state) {
    for (const std::string& text : list) benchmark::DoNotOptimize(numberFromText(text));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_numberFromText_static);

void BM_zv_from_text_shared(benchmark::State& state) {
  const auto& list = texts();
  zv_real value;
  for (auto _ : state) {
    for (const std::string& text : list) {
      // Passing the length spares the strlen that zv_from_text would add, which the static side
      // does not pay either.
      zv_from_text_n(text.data(), text.size(), &value);
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_zv_from_text_shared);

}  // namespace
}  // namespace zvalue

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
