// The numerical-method capabilities through solve, checks included: every worked
// example, degree-12 roots by bisection (with its exact Sturm count) and by Newton's
// method, and the largest tables the interpolations and splines accept (60 knots,
// 15 points for the coefficients of the interpolating polynomial).
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "la/registration.hpp"
#include "ov/engine.hpp"
#include "ov/model.hpp"

namespace {

using Inputs = std::vector<std::pair<std::string, std::string>>;

void solve_repeatedly(benchmark::State& state, const std::string& key, const Inputs& inputs) {
  const ov::Model& model = la::linear_algebra_model();
  std::vector<ov::NamedInput> named;
  for (const auto& [symbol, text] : inputs) named.push_back({symbol, ov::InputValue::text(text)});
  if (ov::solve(model, key, named, std::nullopt).outcome != "SOLVED") {
    state.SkipWithError("not solved");
    return;
  }
  for (auto _ : state) {
    ov::Answer a = ov::solve(model, key, named, std::nullopt);
    benchmark::DoNotOptimize(a);
  }
}

std::string ramp(int n, int scale = 1) {
  std::string text;
  for (int i = 0; i < n; ++i) text += (i ? ", " : "") + std::to_string(i * scale);
  return text;
}

std::string squares(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += (i ? ", " : "") + std::to_string(i * i % 17) + ".5";
  return text;
}

const std::pair<const char*, Inputs> kWorkedExamples[] = {
    {"polynomial_evaluation", {{"coefficients", "2, -6, 2, -1"}, {"x", "3"}}},
    {"newton_root", {{"coefficients", "1, 0, -2, -5"}, {"x0", "2"}}},
    {"secant_root", {{"coefficients", "1, 0, -2, -5"}, {"x0", "2"}, {"x1", "3"}}},
    {"bisection_root", {{"coefficients", "1, 0, -2"}, {"a", "1"}, {"b", "2"}}},
    {"linear_interpolation", {{"x", "0, 1, 3"}, {"y", "0, 2, 3"}, {"at", "2"}}},
    {"lagrange_interpolation", {{"x", "0, 1, 2"}, {"y", "1, 3, 2"}, {"at", "1.5"}}},
    {"newton_divided_differences", {{"x", "1, 2, 4"}, {"y", "1, 4, 16"}}},
    {"natural_cubic_spline", {{"x", "0, 1, 2"}, {"y", "0, 1, 0"}, {"at", "0.5"}}},
    {"clamped_cubic_spline", {{"x", "0, 1, 2"}, {"y", "0, 1, 0"}, {"slope_start", "1"}, {"slope_end", "-1"}, {"at", "0.5"}}},
    {"interpolating_polynomial", {{"x", "0, 1, 2"}, {"y", "1, 3, 7"}}},
};

const char* kDegree12 = "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -13";

void register_all() {
  for (const auto& [key, inputs] : kWorkedExamples) {
    benchmark::RegisterBenchmark((std::string("WorkedExample/") + key).c_str(),
                                 [key = std::string(key), inputs = inputs](benchmark::State& s) {
                                   solve_repeatedly(s, key, inputs);
                                 })
        ->Unit(benchmark::kMicrosecond);
  }
  const std::pair<const char*, std::pair<const char*, Inputs>> large[] = {
      {"Degree12/bisection_root", {"bisection_root", {{"coefficients", kDegree12}, {"a", "0"}, {"b", "1"}}}},
      {"Degree12/newton_root", {"newton_root", {{"coefficients", kDegree12}, {"x0", "1"}}}},
      {"Degree12/secant_root", {"secant_root", {{"coefficients", kDegree12}, {"x0", "0"}, {"x1", "1"}}}},
      {"Knots60/natural_cubic_spline", {"natural_cubic_spline", {{"x", ramp(60)}, {"y", squares(60)}, {"at", "30.25"}}}},
      {"Knots60/clamped_cubic_spline",
       {"clamped_cubic_spline",
        {{"x", ramp(60)}, {"y", squares(60)}, {"slope_start", "0.5"}, {"slope_end", "-2"}, {"at", "58.75"}}}},
      {"Points60/lagrange_interpolation", {"lagrange_interpolation", {{"x", ramp(60, 3)}, {"y", squares(60)}, {"at", "7.5"}}}},
      {"Points60/newton_divided_differences", {"newton_divided_differences", {{"x", ramp(60, 3)}, {"y", squares(60)}}}},
      {"Points60/linear_interpolation", {"linear_interpolation", {{"x", ramp(60, 3)}, {"y", squares(60)}, {"at", "100.5"}}}},
      {"Points15/interpolating_polynomial", {"interpolating_polynomial", {{"x", ramp(15)}, {"y", squares(15)}}}},
  };
  for (const auto& [name, example] : large) {
    benchmark::RegisterBenchmark(name, [key = std::string(example.first), inputs = example.second](benchmark::State& s) {
      solve_repeatedly(s, key, inputs);
    })->Unit(benchmark::kMicrosecond);
  }
}

const int kRegistered = (register_all(), 0);

}  // namespace
