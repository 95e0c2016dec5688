// Benchmarks: the 48-bit evaluation and number text against double and the C library, each
// pair over the same 1,000 inputs.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "calculation/evaluate_z.h"
#include "evaluation_inputs.h"
#include "number_text/number_text.h"

namespace zvalue {
namespace {

using bench::evaluationInputs;
using bench::fromDouble;
using bench::kItems;
using bench::Pair;

// Sets the `real` evaluation, number reading and number writing beside double arithmetic, strtod,
// snprintf and std::to_chars. The evaluation runs share the pairs of evaluationInputs, the reading
// runs share tokens(), and the writing runs draw on values() or on the numbers read from the
// tokens. The lists come from fixed seeds and are built once, and any conversion to double happens
// before the timed loop, so each loop holds only the calls being compared and their result sinks.
void BM_evaluate_real(benchmark::State& state) {
  const auto& pairs = evaluationInputs();
  for (auto _ : state) {
    for (const Pair& p : pairs) benchmark::DoNotOptimize(evaluateZ(p.betta, p.c));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_evaluate_real);

// The same, keeping every step as the trace of zvalue-table does: what the steps cost when they
// are asked for, against the run above, where they are not.
void BM_evaluate_real_steps(benchmark::State& state) {
  const auto& pairs = evaluationInputs();
  // One object serves all the calls, so its construction stays outside the timing; the second
  // DoNotOptimize below keeps the writes into it.
  Steps steps;
  for (auto _ : state) {
    for (const Pair& p : pairs) {
      benchmark::DoNotOptimize(evaluateZ(p.betta, p.c, steps));
      benchmark::DoNotOptimize(steps);
    }
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_evaluate_real_steps);

// The same formula and order of operations in double.
double evaluateDouble(double betta, double c, bool& hasValue) {
  // Two divisions, as in the `real` evaluation, instead of betta * pi / 180, so that the work
  // matches: 90 gives 180 / 90 = 2, then pi / 2. Zero is taken aside before it can become a
  // divisor.
  const double bettaRad = betta == 0 ? 0 : M_PI / (180 / betta);
  // Equal inputs 3 and 3 give x = 6; betta 5 above c 2 gives 5; betta 60 below c 70 gives cos(pi /
  // 3) * 60, about 30.
  const double x = betta == c ? 2 * betta : betta > c ? betta : std::cos(bettaRad) * betta;
  // A betta of 0 makes x zero in all three branches. The 0 returned then is only a filler, and
  // hasValue tells it from a real result.
  hasValue = x != 0;
  if (!hasValue) return 0;
  const double xRad = M_PI / (180 / x);
  const double sum = betta * betta + x;
  // log needs a positive argument, so a negative sum is negated first and the sign put back after:
  // -8 becomes -exp(log(8) / 3), about -2.
  const double cubeRoot =
      sum < 0 ? -std::exp(std::log(-sum) * (1.0 / 3)) : std::exp(std::log(sum) * (1.0 / 3));
  return (std::cos(xRad) - betta * betta) / cubeRoot + std::log(x * x);
}

void BM_evaluate_double(benchmark::State& state) {
  const auto& pairs = evaluationInputs();
  for (auto _ : state) {
    for (const Pair& p : pairs) {
      bool hasValue;
      benchmark::DoNotOptimize(evaluateDouble(p.bettaD, p.cD, hasValue));
      // Keeps the test for x = 0 from being optimised away along with its unused flag.
      benchmark::DoNotOptimize(hasValue);
    }
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_evaluate_double);

// Integers, decimals and exponents of various lengths, all accepted by both readers.
const std::vector<std::string>& tokens() {
  static const std::vector<std::string> result = [] {
    std::vector<std::string> list;
    std::mt19937_64 random(2);
    // Leading zeros can occur, and n = 0 gives an empty string.
    auto digits = [&](int n) {
      std::string s;
      for (int i = 0; i < n; ++i) s += static_cast<char>('0' + random() % 10);
      return s;
    };
    while (static_cast<int>(list.size()) < kItems) {
      // The kinds take turns, so each makes up a quarter of the list, 250 tokens.
      const int kind = static_cast<int>(list.size() % 4);
      std::string token = random() % 2 ? "-" : "";
      if (kind == 0) {
        token += digits(1 + random() % 9);
      } else if (kind == 1) {
        token += digits(1 + random() % 6) + "." + digits(1 + random() % 6);
      } else if (kind == 2) {
        // The fraction may be empty, as in "7.e-12", and the exponent runs from -30 to 30. The
        // cast to int comes before the subtraction, which would wrap around in the generator's
        // unsigned type.
        token += digits(1) + "." + digits(random() % 10) + "e" +
                 std::to_string(static_cast<int>(random() % 61) - 30);
      } else {
        token += "0." + digits(1 + random() % 15);
      }
      // A rejected token would time an early exit, so it stops the program; BM_shortestText_typed
      // also relies on this when it dereferences the result unchecked.
      if (!numberFromText(token)) std::abort();
      list.push_back(token);
    }
    return list;
  }();
  return result;
}

void BM_numberFromText(benchmark::State& state) {
  const auto& list = tokens();
  for (auto _ : state) {
    for (const std::string& token : list) benchmark::DoNotOptimize(numberFromText(token));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_numberFromText);

// strtod needs the terminator that c_str() guarantees. The end pointer is kept as well, since
// numberFromText likewise reports how much was left unread.
void BM_strtod(benchmark::State& state) {
  const auto& list = tokens();
  for (auto _ : state) {
    for (const std::string& token : list) {
      char* end;
      benchmark::DoNotOptimize(std::strtod(token.c_str(), &end));
      benchmark::DoNotOptimize(end);
    }
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_strtod);

// Magnitudes from 10^-5 to 10^15, both signs.
const std::vector<real>& values() {
  static const std::vector<real> result = [] {
    std::vector<real> list;
    std::mt19937_64 random(3);
    // Drawing the exponent evenly gives each power of ten an equal share; drawing the value itself
    // would leave almost only numbers near 10^15.
    std::uniform_real_distribution<double> power(-5, 15);
    for (int i = 0; i < kItems; ++i)
      list.push_back(fromDouble((i % 2 ? -1 : 1) * std::pow(10.0, power(random))));
    return list;
  }();
  return result;
}

// Two decimals, to match the "%.2f" of BM_snprintf.
void BM_numberToText(benchmark::State& state) {
  const auto& list = values();
  for (auto _ : state) {
    for (real value : list) benchmark::DoNotOptimize(numberToText(value, 2));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_numberToText);

void BM_snprintf(benchmark::State& state) {
  std::vector<double> list;
  for (real value : values()) list.push_back(value.binary64());
  char text[64];
  for (auto _ : state) {
    for (double value : list) {
      benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.2f", value));
      // DoNotOptimize holds only the returned count; this makes the compiler treat the characters
      // in text as read, so their writes remain.
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_snprintf);

// The values of the typed tokens, whose shortest texts are those tokens, and computed values,
// most of which take twelve digits or have none that reads back.
void BM_shortestText_typed(benchmark::State& state) {
  std::vector<real> list;
  // Parsing happens here, ahead of the loop, so only the way back to text is timed.
  for (const std::string& token : tokens()) list.push_back(numberFromText(token)->value);
  for (auto _ : state) {
    for (real value : list) benchmark::DoNotOptimize(shortestText(value));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_shortestText_typed);

// Uses the list that BM_toChars12 converts to double, so those two runs can be set side by side.
void BM_shortestText_computed(benchmark::State& state) {
  const auto& list = values();
  for (auto _ : state) {
    for (real value : list) benchmark::DoNotOptimize(shortestText(value));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_shortestText_computed);

// Yardstick: twelve digits of the exact value, as std::to_chars gives them.
void BM_toChars12(benchmark::State& state) {
  std::vector<double> list;
  for (real value : values()) list.push_back(value.binary64());
  char text[32];
  for (auto _ : state) {
    for (double value : list) {
      // In scientific form the precision counts digits after the point, so 11 gives twelve in all:
      // 1234.5 becomes 1.23450000000e+03.
      benchmark::DoNotOptimize(
          std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 11));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_toChars12);

}  // namespace
}  // namespace zvalue

BENCHMARK_MAIN();
