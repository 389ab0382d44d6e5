// The numerical-method capabilities through solve, checks included: every worked
// example, roots of textbook polynomials, degree-12 roots by bisection (with its exact
// Sturm count) and by Newton's method, and the largest tables the interpolations and
// splines accept (60 knots, 15 points for the coefficients of the interpolating
// polynomial).
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "la/registration.hpp"
#include "ov/engine.hpp"
#include "ov/model.hpp"
#include "solve_in_turn.hpp"

namespace {

using Inputs = std::vector<std::pair<std::string, std::string>>;

std::vector<ov::NamedInput> named_inputs(const Inputs& inputs) {
  std::vector<ov::NamedInput> named;
  for (const auto& [symbol, text] : inputs) named.push_back({symbol, ov::InputValue::text(text)});
  return named;
}

void solve_repeatedly(benchmark::State& state, const std::string& key, const Inputs& inputs) {
  const ov::Model& model = la::linear_algebra_model();
  const std::vector<ov::NamedInput> named = named_inputs(inputs);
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

// Roots of textbook polynomials (products of linear factors with whole and half roots,
// Wilkinson's to degree 8), each problem of a list solved in turn and counted alone:
// first problems the doubles' tests alone already answered, then simple roots they
// refused, which the typed polynomial settles.
using Problems = std::vector<Inputs>;
const std::pair<const char*, Problems> kTextbookRoots[] = {
    {"bisection_root",
     {{{"coefficients", "1, -1, -6, 0"}, {"a", "-0.7"}, {"b", "0.2"}},
      {{"coefficients", "1, -2.5, -4, 10, 0"}, {"a", "-0.7"}, {"b", "0.2"}},
      {{"coefficients", "1, -5.5, -1.5, 22, -10"}, {"a", "3.9"}, {"b", "6.3"}},
      {{"coefficients", "1, -3, 1.25"}, {"a", "-0.5"}, {"b", "1"}},
      {{"coefficients", "1, -2, -1.75, 1.25"}, {"a", "2.375"}, {"b", "2.625"}},
      {{"coefficients", "1, -4.5, -2, 18, -8"}, {"a", "0.2"}, {"b", "1.2"}},
      {{"coefficients", "1, -3.5, 1.75, 1.875"}, {"a", "-1"}, {"b", "0.5"}},
      {{"coefficients", "1, 0, -2"}, {"a", "1"}, {"b", "2"}}}},
    {"newton_root",
     {{{"coefficients", "1, -4, 2.75, 2.5"}, {"x0", "-0.15"}},
      {{"coefficients", "1, 1, -2, 0"}, {"x0", "-1"}},
      {{"coefficients", "1, 2.5, 1, 0"}, {"x0", "-3"}},
      {{"coefficients", "1, 1.5, -9, -8.5, 15"}, {"x0", "-2.65"}},
      {{"coefficients", "1, -1, -0.75, 0"}, {"x0", "-0.8"}},
      {{"coefficients", "1, -3.5, 1.75, 1.875"}, {"x0", "-0.8"}},
      {{"coefficients", "1, -3.5, -9.5, 30, 0"}, {"x0", "-2.65"}},
      {{"coefficients", "1, -4, 2.25, 2.25"}, {"x0", "3.5"}}}},
    {"secant_root",
     {{{"coefficients", "1, 3, 2, 0"}, {"x0", "-1.1"}, {"x1", "-0.9"}},
      {{"coefficients", "1, -2, -7, 8, 12"}, {"x0", "2.75"}, {"x1", "3"}},
      {{"coefficients", "1, -2.5, 1.5, 0"}, {"x0", "1.35"}, {"x1", "1.55"}},
      {{"coefficients", "1, -0.5, -5"}, {"x0", "3.5"}, {"x1", "3.7"}},
      {{"coefficients", "1, -2, -5, 6"}, {"x0", "3.1"}, {"x1", "3.35"}},
      {{"coefficients", "1, -7.5, 20, -22.5, 9"}, {"x0", "2.5"}, {"x1", "2.7"}},
      {{"coefficients", "1, 1, -2"}, {"x0", "-3"}, {"x1", "-2.8"}},
      {{"coefficients", "1, -10, 32.25, -38.75, 12.5"}, {"x0", "2.75"}, {"x1", "3"}}}},
};
const std::pair<const char*, Problems> kSimpleRootsOnceRefused[] = {
    {"bisection_root",
     {{{"coefficients", "1, -5, 6"}, {"a", "2.5"}, {"b", "4"}},
      {{"coefficients", "1, -3, 2"}, {"a", "1.5"}, {"b", "3"}},
      {{"coefficients", "1, -6, 11, -6"}, {"a", "1.5"}, {"b", "2.5"}},
      {{"coefficients", "1, -6, 11, -6"}, {"a", "2.5"}, {"b", "3.5"}},
      {{"coefficients", "1, -4, 3.75"}, {"a", "2.15"}, {"b", "3"}},
      {{"coefficients", "1, -10, 35, -50, 24"}, {"a", "2.7"}, {"b", "3.7"}},
      {{"coefficients", "1, -5.5, 9, -4.5"}, {"a", "2.75"}, {"b", "3.75"}},
      {{"coefficients", "1, -28, 322, -1960, 6769, -13132, 13068, -5040"}, {"a", "0"}, {"b", "1.5"}}}},
    {"newton_root",
     {{{"coefficients", "1, -15, 85, -225, 274, -120"}, {"x0", "6"}},
      {{"coefficients", "1, -10.5, 34, -34.5, 10"}, {"x0", "4.35"}},
      {{"coefficients", "1, -5, 6.75, -2.25"}, {"x0", "2"}},
      {{"coefficients", "1, -9, 24.75, -15.25, -15"}, {"x0", "2.4"}},
      {{"coefficients", "1, -28, 322, -1960, 6769, -13132, 13068, -5040"}, {"x0", "4.35"}},
      {{"coefficients", "1, -10.5, 34, -34.5, 10"}, {"x0", "1.1"}},
      {{"coefficients", "1, -4, 3.75"}, {"x0", "1.85"}},
      {{"coefficients", "1, -4.5, 2, 7.5"}, {"x0", "3.35"}}}},
    {"secant_root",
     {{{"coefficients", "1, -36, 546, -4536, 22449, -67284, 118124, -109584, 40320"}, {"x0", "5.1"}, {"x1", "5.35"}},
      {{"coefficients", "1, -7, 15.75, -11.25"}, {"x0", "3.35"}, {"x1", "3.55"}},
      {{"coefficients", "1, -12, 48.25, -71.25, 25"}, {"x0", "4.7"}, {"x1", "4.9"}},
      {{"coefficients", "1, -10, 35, -50, 24"}, {"x0", "1.7"}, {"x1", "1.9"}},
      {{"coefficients", "1, -21, 175, -735, 1624, -1764, 720"}, {"x0", "6.75"}, {"x1", "7"}},
      {{"coefficients", "1, -36, 546, -4536, 22449, -67284, 118124, -109584, 40320"}, {"x0", "7.65"}, {"x1", "7.9"}},
      {{"coefficients", "1, -36, 546, -4536, 22449, -67284, 118124, -109584, 40320"}, {"x0", "5.85"}, {"x1", "6.1"}},
      {{"coefficients", "1, -9.5, 28.25, -30.625, 9.375"}, {"x0", "3.5"}, {"x1", "3.7"}}}},
};

void solve_each_in_turn(benchmark::State& state, const std::string& key, const Problems& problems) {
  std::vector<std::vector<ov::NamedInput>> named;
  for (const Inputs& inputs : problems) named.push_back(named_inputs(inputs));
  bench::solve_problems_in_turn(state, key, named);
}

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
  for (const auto& [group, lists] : {std::pair{"Textbook/", &kTextbookRoots}, std::pair{"OnceRefused/", &kSimpleRootsOnceRefused}}) {
    for (const auto& [key, problems] : *lists) {
      benchmark::RegisterBenchmark((std::string(group) + key).c_str(),
                                   [key = std::string(key), &problems = problems](benchmark::State& s) {
                                     solve_each_in_turn(s, key, problems);
                                   })
          ->Unit(benchmark::kMicrosecond);
    }
  }
  for (const auto& [name, example] : large) {
    benchmark::RegisterBenchmark(name, [key = std::string(example.first), inputs = example.second](benchmark::State& s) {
      solve_repeatedly(s, key, inputs);
    })->Unit(benchmark::kMicrosecond);
  }
}

const int kRegistered = (register_all(), 0);

}  // namespace
