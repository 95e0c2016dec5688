// Benchmarks: each operation and function of `real` against the double operator or <cmath>, each
// pair over the same 1,000 operands as the evaluation of z forms them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

#include "evaluation_inputs.h"
#include "real/elementary.h"

namespace zvalue {
namespace {

using bench::evaluationOperands;
using bench::kItems;
using Operation = std::vector<std::pair<real, real>> bench::Operands::*;
using Function = std::vector<real> bench::Operands::*;

// Runs each operation on `real` and its double counterpart over the same operand list, so that
// their times can be compared directly. Four templates do the timing: a member pointer picks the
// list in Operands and a lambda gives the operation. The `real` runs read the shared list in
// place, while the double runs convert it through asDoubles before their loop starts. The
// registrations at the end tie each list to its two operations and name them.
std::vector<std::pair<double, double>> asDoubles(const std::vector<std::pair<real, real>>& list) {
  std::vector<std::pair<double, double>> result;
  for (const auto& [a, b] : list) result.emplace_back(a.binary64(), b.binary64());
  return result;
}
// The overload for functions of one argument; the type of the list that the member pointer selects
// decides which one is called.
std::vector<double> asDoubles(const std::vector<real>& list) {
  std::vector<double> result;
  for (real a : list) result.push_back(a.binary64());
  return result;
}

// The operation is a template argument, not a function pointer, so the compiler knows the callee
// and can inline it. Results that come wrapped, such as that of add, are kept whole: unwrapping
// with value() is not timed.
template <Operation operands, auto operation>
void realOperation(benchmark::State& state) {
  const auto& list = evaluationOperands().*operands;
  for (auto _ : state) {
    for (const auto& [a, b] : list) benchmark::DoNotOptimize(operation(a, b));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
template <Operation operands, auto operation>
void doubleOperation(benchmark::State& state) {
  // Converted once per run, ahead of the loop; moving this inside would charge binary64() to the
  // double operator.
  const auto list = asDoubles(evaluationOperands().*operands);
  for (auto _ : state) {
    for (const auto& [a, b] : list) benchmark::DoNotOptimize(operation(a, b));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
template <Function arguments, auto function>
void realFunction(benchmark::State& state) {
  const auto& list = evaluationOperands().*arguments;
  for (auto _ : state) {
    for (real a : list) benchmark::DoNotOptimize(function(a));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
template <Function arguments, auto function>
void doubleFunction(benchmark::State& state) {
  const auto list = asDoubles(evaluationOperands().*arguments);
  for (auto _ : state) {
    for (double a : list) benchmark::DoNotOptimize(function(a));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

using bench::Operands;
// sin is overloaded, so its bare name cannot serve as an `auto` template argument; the lambda's
// parameter type settles which overload is called.
constexpr auto realSin = [](real a) { return sin(a); };
constexpr auto realCos = [](real a) { return cos(a); };
constexpr auto realLn = [](real a) { return ln(a); };
constexpr auto realExp = [](real a) { return exp(a); };
// The double parameter selects the double overload of each <cmath> function.
constexpr auto doubleSin = [](double a) { return std::sin(a); };
constexpr auto doubleCos = [](double a) { return std::cos(a); };
constexpr auto doubleLog = [](double a) { return std::log(a); };
constexpr auto doubleExp = [](double a) { return std::exp(a); };

// Without Name the report would show the whole template expression, lambda included. The _real and
// _double endings pair up the rows.
BENCHMARK(realOperation<&Operands::add, [](real a, real b) { return add(a, b); }>)
    ->Name("BM_add_real");
BENCHMARK(doubleOperation<&Operands::add, [](double a, double b) { return a + b; }>)
    ->Name("BM_add_double");
BENCHMARK(realOperation<&Operands::sub, [](real a, real b) { return sub(a, b); }>)
    ->Name("BM_sub_real");
BENCHMARK(doubleOperation<&Operands::sub, [](double a, double b) { return a - b; }>)
    ->Name("BM_sub_double");
BENCHMARK(realOperation<&Operands::mul, [](real a, real b) { return mul(a, b); }>)
    ->Name("BM_mul_real");
BENCHMARK(doubleOperation<&Operands::mul, [](double a, double b) { return a * b; }>)
    ->Name("BM_mul_double");
// evaluationOperands passes over a betta or x of zero, and its other divisors are a quotient of
// 180 and an exponential, so the runs time ordinary divisions.
BENCHMARK(realOperation<&Operands::div, [](real a, real b) { return div(a, b); }>)
    ->Name("BM_div_real");
BENCHMARK(doubleOperation<&Operands::div, [](double a, double b) { return a / b; }>)
    ->Name("BM_div_double");
BENCHMARK(realFunction<&Operands::sin, realSin>)->Name("BM_sin_real");
BENCHMARK(doubleFunction<&Operands::sin, doubleSin>)->Name("BM_sin_double");
BENCHMARK(realFunction<&Operands::cos, realCos>)->Name("BM_cos_real");
BENCHMARK(doubleFunction<&Operands::cos, doubleCos>)->Name("BM_cos_double");
// The arguments are absolute values and squares, so neither logarithm is handed a negative number.
BENCHMARK(realFunction<&Operands::ln, realLn>)->Name("BM_ln_real");
BENCHMARK(doubleFunction<&Operands::ln, doubleLog>)->Name("BM_ln_double");
// An evaluation yields a single exponential, so this list repeats its first arguments when skipped
// pairs leave it short of kItems.
BENCHMARK(realFunction<&Operands::exp, realExp>)->Name("BM_exp_real");
BENCHMARK(doubleFunction<&Operands::exp, doubleExp>)->Name("BM_exp_double");

}  // namespace
}  // namespace zvalue
