// The quadrature family's costs through solve (input checks, body, result builder and
// check included): each worked example, the largest two-dimensional Poisson grid, the
// 40-point Gauss-Legendre rule and the heaviest midpoint sum.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "la/registration.hpp"
#include "ov/engine.hpp"
#include "ov/model.hpp"

namespace {

using Inputs = std::vector<std::pair<std::string, std::string>>;

// Keeps the order of the pairs and merges no duplicates, so a symbol listed twice reaches solve
// twice. Values stay text, as a user would type them.
std::vector<ov::NamedInput> named(const Inputs& inputs) {
  std::vector<ov::NamedInput> out;
  for (const auto& [symbol, text] : inputs) out.push_back({symbol, ov::InputValue::text(text)});
  return out;
}

// The model lookup and the input conversion run once, before the loop, so the timing covers solve,
// the outcome test and the release of each Answer.
void solve_loop(benchmark::State& state, const std::string& key, const Inputs& inputs) {
  const ov::Model& model = la::linear_algebra_model();
  const std::vector<ov::NamedInput> in = named(inputs);
  for (auto _ : state) {
    ov::Answer a = ov::solve(model, key, in, std::nullopt);
    // A solve that stops early would otherwise look like a fast one, so any outcome but SOLVED
    // marks the run as an error, labelled with the key and message.
    if (a.outcome != "SOLVED") state.SkipWithError((key + ": " + a.message).c_str());
    benchmark::DoNotOptimize(a);
  }
}

// Every entry is the same value. Separators go before each item but the first, so none trails: n =
// 2 with 1.5 gives "1.500000 1.500000; 1.500000 1.500000". std::to_string keeps six decimals, so
// finer values are rounded, and n = 0 gives an empty string.
std::string matrix_text(int n, double value) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (i) text += "; ";
    for (int j = 0; j < n; ++j) {
      if (j) text += ' ';
      text += std::to_string(value);
    }
  }
  return text;
}

// ---- The family's worked examples and its largest cases ------------------------------

void BM_MidpointWorked(benchmark::State& s) {
  solve_loop(s, "midpoint_rule", {{"coefficients", "1, 0, 0"}, {"a", "0"}, {"b", "2"}, {"n", "4"}});
}
// The last interval is twice as wide as the others, so the spacing is uneven: 2 + 2.5 + 2 = 6.5.
void BM_TrapezoidWorked(benchmark::State& s) { solve_loop(s, "trapezoid_rule", {{"x", "0, 1, 2, 4"}, {"y", "1, 3, 2, 0"}}); }
void BM_SimpsonWorked(benchmark::State& s) { solve_loop(s, "simpson_rule", {{"x", "0, 1, 2"}, {"y", "1, 2, 5"}}); }
void BM_GaussLegendreRuleWorked(benchmark::State& s) { solve_loop(s, "gauss_legendre_rule", {{"n", "2"}}); }
void BM_GaussLegendreIntegralWorked(benchmark::State& s) {
  solve_loop(s, "gauss_legendre_integral", {{"coefficients", "1, 1, 0, 0"}, {"a", "0"}, {"b", "2"}, {"n", "2"}});
}
void BM_NumericalDerivativeWorked(benchmark::State& s) {
  solve_loop(s, "numerical_derivative", {{"y", "0, 1, 4, 9, 16"}, {"h", "1"}});
}
void BM_Poisson1dWorked(benchmark::State& s) { solve_loop(s, "poisson_1d", {{"f", "1, 1, 1"}, {"L", "1"}}); }
void BM_Poisson2dWorked(benchmark::State& s) { solve_loop(s, "poisson_2d", {{"f", "[[1, 1], [1, 1]]"}, {"h", "0.5"}}); }
BENCHMARK(BM_MidpointWorked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrapezoidWorked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimpsonWorked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GaussLegendreRuleWorked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GaussLegendreIntegralWorked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NumericalDerivativeWorked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Poisson1dWorked)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Poisson2dWorked)->Unit(benchmark::kMicrosecond);

// Targets: each under 10 ms.
void BM_Poisson2dLargest(benchmark::State& s) { solve_loop(s, "poisson_2d", {{"f", matrix_text(12, 1.5)}, {"h", "0.1"}}); }
void BM_GaussLegendreRule40(benchmark::State& s) { solve_loop(s, "gauss_legendre_rule", {{"n", "40"}}); }
// An n-point Gauss-Legendre rule is exact up to degree 2n - 1, so 7 points would already do for
// these 13 coefficients (degree 12). The 40 points are there for their cost.
void BM_GaussLegendreIntegral40(benchmark::State& s) {
  solve_loop(s, "gauss_legendre_integral",
             {{"coefficients", "1, -2, 3, -4, 5, -6, 7, -8, 9, -10, 11, -12, 13"}, {"a", "-1"}, {"b", "2"}, {"n", "40"}});
}
// The heaviest exact sum: 1000 midpoints of a degree-12 polynomial at decimal ends.
void BM_MidpointLargest(benchmark::State& s) {
  // The step is (2.7 - 0.1) / 1000 = 0.0026, so the midpoints run from 0.1013 to 2.6987.
  solve_loop(s, "midpoint_rule",
             {{"coefficients", "1, -2, 3, -4, 5, -6, 7, -8, 9, -10, 11, -12, 13"}, {"a", "0.1"}, {"b", "2.7"}, {"n", "1000"}});
}
// Milliseconds let these be read directly against the 10 ms target; the worked examples report
// microseconds.
BENCHMARK(BM_Poisson2dLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussLegendreRule40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussLegendreIntegral40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MidpointLargest)->Unit(benchmark::kMillisecond);

}  // namespace
