// The quadrature family's costs through solve (input checks, body, result builder and
// check included): each worked example, the largest two-dimensional Poisson grid, the
// 40-point Gauss-Legendre rule and the heaviest midpoint sum; and the whole model at a
// glance: every capability's worked example solved in turn, with the median and the
// slowest reported as counters (the slowest key as the label).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "la/builtin_data.hpp"
#include "la/registration.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"

namespace {

using Inputs = std::vector<std::pair<std::string, std::string>>;

std::vector<ov::NamedInput> named(const Inputs& inputs) {
  std::vector<ov::NamedInput> out;
  for (const auto& [symbol, text] : inputs) out.push_back({symbol, ov::InputValue::text(text)});
  return out;
}

void solve_loop(benchmark::State& state, const std::string& key, const Inputs& inputs) {
  const ov::Model& model = la::linear_algebra_model();
  const std::vector<ov::NamedInput> in = named(inputs);
  for (auto _ : state) {
    ov::Answer a = ov::solve(model, key, in, std::nullopt);
    if (a.outcome != "SOLVED") state.SkipWithError((key + ": " + a.message).c_str());
    benchmark::DoNotOptimize(a);
  }
}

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
void BM_GaussLegendreIntegral40(benchmark::State& s) {
  solve_loop(s, "gauss_legendre_integral",
             {{"coefficients", "1, -2, 3, -4, 5, -6, 7, -8, 9, -10, 11, -12, 13"}, {"a", "-1"}, {"b", "2"}, {"n", "40"}});
}
// The heaviest exact sum: 1000 midpoints of a degree-12 polynomial at decimal ends.
void BM_MidpointLargest(benchmark::State& s) {
  solve_loop(s, "midpoint_rule",
             {{"coefficients", "1, -2, 3, -4, 5, -6, 7, -8, 9, -10, 11, -12, 13"}, {"a", "0.1"}, {"b", "2.7"}, {"n", "1000"}});
}
BENCHMARK(BM_Poisson2dLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussLegendreRule40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussLegendreIntegral40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MidpointLargest)->Unit(benchmark::kMillisecond);

// ---- Every capability of the model ---------------------------------------------------

struct WorkedExample {
  std::string key;
  std::vector<ov::NamedInput> inputs;
};

// The worked example of each procedure present in the model, from its display entry.
std::vector<WorkedExample> worked_examples() {
  std::vector<WorkedExample> out;
  auto parsed = ov::parse_json_text(la::builtin_index_document());
  if (!std::holds_alternative<ov::JsonValue>(parsed)) return out;
  const ov::JsonValue& index = std::get<ov::JsonValue>(parsed);
  const ov::JsonValue* caps = index.find("caps");
  if (caps == nullptr) return out;
  for (const ov::Procedure& p : la::linear_algebra_model().procedures) {
    const ov::JsonValue* cap = caps->find(p.key);
    const ov::JsonValue* example = cap ? cap->find("example") : nullptr;
    if (example == nullptr || !example->is_object()) continue;
    WorkedExample w{p.key, {}};
    for (const auto& [symbol, value] : example->as_object().members()) {
      w.inputs.push_back({symbol, ov::input_value_from_json(value.as_array().at(0))});
    }
    out.push_back(std::move(w));
  }
  return out;
}

void BM_AllWorkedExamples(benchmark::State& state) {
  const ov::Model& model = la::linear_algebra_model();
  const std::vector<WorkedExample> examples = worked_examples();
  if (examples.empty()) {
    state.SkipWithError("no worked examples");
    return;
  }
  std::vector<double> total(examples.size(), 0.0);
  std::size_t failed = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < examples.size(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      ov::Answer a = ov::solve(model, examples[i].key, examples[i].inputs, std::nullopt);
      const auto stop = std::chrono::steady_clock::now();
      failed += a.outcome != "SOLVED";
      benchmark::DoNotOptimize(a);
      total[i] += std::chrono::duration<double, std::micro>(stop - start).count();
    }
  }
  const double runs = static_cast<double>(state.iterations());
  std::vector<double> mean(total.size());
  for (std::size_t i = 0; i < total.size(); ++i) mean[i] = total[i] / runs;
  const std::size_t slowest = static_cast<std::size_t>(std::max_element(mean.begin(), mean.end()) - mean.begin());
  std::vector<double> sorted = mean;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t m = sorted.size();
  const double median = m % 2 ? sorted[m / 2] : (sorted[m / 2 - 1] + sorted[m / 2]) / 2.0;
  state.counters["capabilities"] = static_cast<double>(m);
  state.counters["median_us"] = median;
  state.counters["slowest_us"] = mean[slowest];
  state.counters["not_solved"] = static_cast<double>(failed) / runs;
  state.SetLabel("slowest: " + examples[slowest].key);
}
BENCHMARK(BM_AllWorkedExamples)->Unit(benchmark::kMillisecond);

}  // namespace
