// libzvalue against the code it calls: zv_evaluate through the shared library against
// evaluateZ linked statically, alone and with the same work (steps, answer text, both
// charsets); the text forms of the C API against the programs' own.
#include <benchmark/benchmark.h>
#include <zvalue/zvalue.h>

#include <cstring>
#include <string>
#include <vector>

#include "../evaluation_inputs.h"
#include "number_text/number_text.h"
#include "texts/answer_text.h"

namespace zvalue {
namespace {

using bench::evaluationInputs;
using bench::kItems;
using bench::Pair;

// Times the C++ functions called directly against the zv_ functions on the same inputs, so that
// the gap within each pair of runs shows what going through the C interface costs. The lists of
// pairs and texts are built once and fetched before the timed loops, which keeps the conversion to
// zv_real and to text out of the measurements. Each pass handles kItems entries and reports that
// many, and DoNotOptimize keeps the compiler from dropping results nobody reads.
zv_real cOf(real value) {
  zv_real out;
  std::uint64_t bits = value.bits();
  for (unsigned char& byte : out.bytes) {
    // Lowest byte first, whatever the machine's own byte order: bits ending in 0x1234 put 0x34 in
    // bytes[0] and 0x12 in bytes[1].
    byte = static_cast<unsigned char>(bits & 0xff);
    bits >>= 8;
  }
  return out;
}

// A Pair in the C API's type, without the double copies that no run here needs.
struct CPair {
  zv_real betta, c;
};

// Converted on the first call and kept in the same order as evaluationInputs, so entry i is the
// same problem for the static and the shared runs.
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
    // emplace_back makes its own string within this statement, while the temporary that view() was
    // called on still exists; storing the view instead could leave it dangling.
    for (const Pair& p : evaluationInputs()) out.emplace_back(shortestText(p.betta).view());
    return out;
  }();
  return list;
}

// Uses the overload without Steps, so this is the bare calculation; its counterpart is the run
// with ZV_WITHOUT_TEXTS.
void BM_evaluateZ_static(benchmark::State& state) {
  const auto& pairs = evaluationInputs();
  for (auto _ : state) {
    for (const Pair& p : pairs) benchmark::DoNotOptimize(evaluateZ(p.betta, p.c));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_evaluateZ_static);

// What zv_evaluate does, linked statically: the steps kept, the answer's text in code page 866
// and (as a copy here) in UTF-8.
void BM_evaluateZ_static_same_work(benchmark::State& state) {
  const auto& pairs = evaluationInputs();
  for (auto _ : state) {
    for (const Pair& p : pairs) {
      // A fresh Steps for each pair, so its construction is part of the measured work.
      Steps steps;
      const Answer answer = evaluateZ(p.betta, p.c, steps);
      const NumberText text = answerText(answer);
      char copies[2][ZV_ANSWER_TEXT_SIZE];
      // Copies only the characters in use, with no terminator; text.length must not exceed
      // ZV_ANSWER_TEXT_SIZE.
      std::memcpy(copies[0], text.chars.data(), static_cast<std::size_t>(text.length));
      std::memcpy(copies[1], text.chars.data(), static_cast<std::size_t>(text.length));
      benchmark::DoNotOptimize(copies);
      benchmark::DoNotOptimize(steps);
    }
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_evaluateZ_static_same_work);

// With flags 0 the texts are not suppressed, so compare this with BM_evaluateZ_static_same_work,
// not with the bare evaluateZ run.
void BM_zv_evaluate_shared(benchmark::State& state) {
  const auto& pairs = cInputs();
  zv_evaluation e;
  for (auto _ : state) {
    for (const CPair& p : pairs) {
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
      zv_evaluate(p.betta, p.c, ZV_WITHOUT_TEXTS, &e);
      benchmark::DoNotOptimize(e);
    }
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_zv_evaluate_shared_without_texts);

// Differs from BM_zv_evaluate_shared only in the flag, so the gap between the two is the price of
// ZV_WITH_STEPS.
void BM_zv_evaluate_shared_steps(benchmark::State& state) {
  const auto& pairs = cInputs();
  zv_evaluation e;
  for (auto _ : state) {
    for (const CPair& p : pairs) {
      zv_evaluate(p.betta, p.c, ZV_WITH_STEPS, &e);
      benchmark::DoNotOptimize(e);
    }
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_zv_evaluate_shared_steps);

void BM_shortestText_static(benchmark::State& state) {
  const auto& pairs = evaluationInputs();
  for (auto _ : state) {
    for (const Pair& p : pairs) benchmark::DoNotOptimize(shortestText(p.betta));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_shortestText_static);

// The C call writes into a buffer of the caller's, reused for every value, where shortestText
// returns an object.
void BM_zv_to_text_shared(benchmark::State& state) {
  const auto& pairs = cInputs();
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

// The inputs are rounded to thousandths, so asking for two decimals often makes the conversion
// shorten a number. The 2 must match the one in BM_zv_to_fixed_text_shared.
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

// Passes the known length, so no search for a terminator is added to the time.
void BM_zv_from_text_shared(benchmark::State& state) {
  const auto& list = texts();
  zv_real value;
  for (auto _ : state) {
    for (const std::string& text : list) {
      zv_from_text_n(text.data(), text.size(), &value);
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_zv_from_text_shared);

}  // namespace
}  // namespace zvalue

// Defines main, so it has to stand outside the namespaces; the registrations above have already
// run as static initialisers by then.
BENCHMARK_MAIN();
