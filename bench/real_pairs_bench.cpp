// Benchmarks: each operation and function of `real` against the double operator or <cmath>, each
// pair over the same 1,000 operands as the evaluation of z forms them; both on the 48-bit layout
// (`real`) and as the evaluation carries its values (`real64`).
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

std::vector<std::pair<double, double>> asDoubles(const std::vector<std::pair<real, real>>& list) {
  std::vector<std::pair<double, double>> result;
  for (const auto& [a, b] : list) result.emplace_back(a.toDouble(), b.toDouble());
  return result;
}
std::vector<double> asDoubles(const std::vector<real>& list) {
  std::vector<double> result;
  for (real a : list) result.push_back(a.toDouble());
  return result;
}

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
  const auto list = asDoubles(evaluationOperands().*operands);
  for (auto _ : state) {
    for (const auto& [a, b] : list) benchmark::DoNotOptimize(operation(a, b));
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
template <Operation operands, auto operation>
void real64Operation(benchmark::State& state) {
  std::vector<std::pair<real64, real64>> list;
  for (const auto& [a, b] : evaluationOperands().*operands) list.emplace_back(real64(a), real64(b));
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
void real64Function(benchmark::State& state) {
  std::vector<real64> list;
  for (real a : evaluationOperands().*arguments) list.emplace_back(a);
  for (auto _ : state) {
    for (real64 a : list) benchmark::DoNotOptimize(function(a));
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
constexpr auto realSin = [](real a) { return sin(a); };
constexpr auto realCos = [](real a) { return cos(a); };
constexpr auto realLn = [](real a) { return ln(a); };
constexpr auto realExp = [](real a) { return exp(a); };
constexpr auto real64Sin = [](real64 a) { return sin(a); };
constexpr auto real64Cos = [](real64 a) { return cos(a); };
constexpr auto real64Ln = [](real64 a) { return ln(a); };
constexpr auto real64Exp = [](real64 a) { return exp(a); };
constexpr auto doubleSin = [](double a) { return std::sin(a); };
constexpr auto doubleCos = [](double a) { return std::cos(a); };
constexpr auto doubleLog = [](double a) { return std::log(a); };
constexpr auto doubleExp = [](double a) { return std::exp(a); };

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
BENCHMARK(realOperation<&Operands::div, [](real a, real b) { return div(a, b); }>)
    ->Name("BM_div_real");
BENCHMARK(doubleOperation<&Operands::div, [](double a, double b) { return a / b; }>)
    ->Name("BM_div_double");
BENCHMARK(real64Operation<&Operands::add, [](real64 a, real64 b) { return add(a, b); }>)
    ->Name("BM_add_real64");
BENCHMARK(real64Operation<&Operands::sub, [](real64 a, real64 b) { return sub(a, b); }>)
    ->Name("BM_sub_real64");
BENCHMARK(real64Operation<&Operands::mul, [](real64 a, real64 b) { return mul(a, b); }>)
    ->Name("BM_mul_real64");
BENCHMARK(real64Operation<&Operands::div, [](real64 a, real64 b) { return div(a, b); }>)
    ->Name("BM_div_real64");
BENCHMARK(realFunction<&Operands::sin, realSin>)->Name("BM_sin_real");
BENCHMARK(doubleFunction<&Operands::sin, doubleSin>)->Name("BM_sin_double");
BENCHMARK(realFunction<&Operands::cos, realCos>)->Name("BM_cos_real");
BENCHMARK(doubleFunction<&Operands::cos, doubleCos>)->Name("BM_cos_double");
BENCHMARK(realFunction<&Operands::ln, realLn>)->Name("BM_ln_real");
BENCHMARK(doubleFunction<&Operands::ln, doubleLog>)->Name("BM_ln_double");
BENCHMARK(realFunction<&Operands::exp, realExp>)->Name("BM_exp_real");
BENCHMARK(real64Function<&Operands::sin, real64Sin>)->Name("BM_sin_real64");
BENCHMARK(real64Function<&Operands::cos, real64Cos>)->Name("BM_cos_real64");
BENCHMARK(real64Function<&Operands::ln, real64Ln>)->Name("BM_ln_real64");
BENCHMARK(real64Function<&Operands::exp, real64Exp>)->Name("BM_exp_real64");
BENCHMARK(doubleFunction<&Operands::exp, doubleExp>)->Name("BM_exp_double");

}  // namespace
}  // namespace zvalue
