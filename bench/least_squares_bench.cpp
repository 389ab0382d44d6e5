// The least-squares and vector-space capabilities through solve, checks included: each
// worked example (target: well under 0.5 ms), a degree-8 fit of 200 points and a line
// through 1000 points (target: under 20 ms each).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "la/registration.hpp"
#include "ov/engine.hpp"

namespace {

using Inputs = std::vector<std::pair<std::string, std::string>>;

// The texts are wrapped as inputs before the loop, so an iteration times the solve, the outcome
// test and the release of the answer. An outcome other than SOLVED marks the benchmark as failed,
// with the answer's message.
void run(benchmark::State& state, const std::string& key, const Inputs& inputs) {
  std::vector<ov::NamedInput> named;
  for (const auto& [symbol, text] : inputs) named.push_back({symbol, ov::InputValue::text(text)});
  const ov::Model& model = la::linear_algebra_model();
  for (auto _ : state) {
    ov::Answer a = ov::solve(model, key, named, std::nullopt);
    if (a.outcome != "SOLVED") state.SkipWithError(a.message.c_str());
    benchmark::DoNotOptimize(a);
  }
}

// n decimal x values 0.0, 0.1, ... and y values of a wavy curve written to 3 decimals.
std::pair<std::string, std::string> sample_points(int n) {
  // Both lists have n entries in the same order, joined by ", " with none before the first; n = 0
  // gives two empty texts.
  std::string x, y;
  char buf[64];
  for (int i = 0; i < n; ++i) {
    const double xi = i / 10.0;
    // The i % 7 sawtooth keeps the points off any line or low-degree polynomial, so the fits have
    // a nonzero residual. For i = 10, x is 1.0 and y is 0.5 - 3 + 0.75 = -1.75, written "-1.750".
    // Three decimals lose nothing, since the quadratic term is i * i / 200.
    const double yi = xi * xi * 0.5 - 3 * xi + (i % 7) * 0.25;
    if (i > 0) {
      x += ", ";
      y += ", ";
    }
    std::snprintf(buf, sizeof buf, "%.1f", xi);
    x += buf;
    std::snprintf(buf, sizeof buf, "%.3f", yi);
    y += buf;
  }
  return {x, y};
}

// Braces do not shield commas from the preprocessor, so the input list arrives as several macro
// arguments and __VA_ARGS__ joins them again. The name becomes part of a function name and must be
// unique here.
#define WORKED(name, key, ...)                                                    \
  void BM_Worked_##name(benchmark::State& state) { run(state, key, __VA_ARGS__); } \
  BENCHMARK(BM_Worked_##name)->Unit(benchmark::kMicrosecond)

WORKED(LeastSquaresSolution, "least_squares_solution", {{"A", "[[1, 0], [0, 1], [1, 1]]"}, {"b", "1, 1, 0"}});
// These four points lie exactly on 2x^2 - 3x + 1, so the residual is zero, whereas the line
// example below leaves one: its best fit is 1.5 + 0.8x.
WORKED(LeastSquaresPolynomial, "least_squares_polynomial", {{"x", "0, 1, 2, 3"}, {"y", "1, 0, 3, 10"}, {"degree", "2"}});
WORKED(LeastSquaresLine, "least_squares_line", {{"x", "1, 2, 3, 4"}, {"y", "2, 3, 5, 4"}});
WORKED(ChangeOfBasis, "change_of_basis", {{"basis", "1 1; 1 -1"}, {"v", "3, 1"}});
WORKED(Pseudoinverse, "pseudoinverse", {{"A", "[[1, 0], [0, 1], [1, 1]]"}});
WORKED(ProjectionMatrix, "projection_matrix", {{"A", "1; 2"}});
// The third vector is twice the second minus the first, so this is the dependent case.
WORKED(LinearIndependence, "linear_independence", {{"vectors", "1 2 3; 4 5 6; 7 8 9"}});
WORKED(GramSchmidt, "gram_schmidt", {{"vectors", "3 4; 1 0"}});
WORKED(NullSpace, "null_space", {{"A", "[[1, 2, 3], [2, 4, 6]]"}});
WORKED(ColumnSpace, "column_space", {{"A", "[[1, 2, 3], [2, 4, 7]]"}});

void BM_PolynomialFit200Degree8(benchmark::State& state) {
  const auto [x, y] = sample_points(200);
  run(state, "least_squares_polynomial", {{"x", x}, {"y", y}, {"degree", "8"}});
}
BENCHMARK(BM_PolynomialFit200Degree8)->Unit(benchmark::kMillisecond);

void BM_Line1000(benchmark::State& state) {
  const auto [x, y] = sample_points(1000);
  run(state, "least_squares_line", {{"x", x}, {"y", y}});
}
BENCHMARK(BM_Line1000)->Unit(benchmark::kMillisecond);

// The largest exact work of the family: a 10 x 10 null space and pseudoinverse.
void BM_NullSpace10x10(benchmark::State& state) {
  // The second row is twice the first, so the rank is at most 9 and the null space holds a nonzero
  // vector.
  run(state, "null_space", {{"A", "1 2 3 4 5 6 7 8 9 10; 2 4 6 8 10 12 14 16 18 20; 0.1 0.3 0.5 0.7 0.9 1.1 1.3 1.5 1.7 1.9; "
                                  "3 1 4 1 5 9 2 6 5 3; 5 8 9 7 9 3 2 3 8 4; 6 2 6 4 3 3 8 3 2 7; 9 5 0 2 8 8 4 1 9 7; "
                                  "1 6 9 3 9 9 3 7 5 1; 0 5 8 2 0 9 7 4 9 4; 4 5 9 2 3 0 7 8 1 6"}});
}
BENCHMARK(BM_NullSpace10x10)->Unit(benchmark::kMicrosecond);

void BM_Pseudoinverse10x6(benchmark::State& state) {
  run(state, "pseudoinverse", {{"A", "3 1 4 1 5 9; 2 6 5 3 5 8; 9 7 9 3 2 3; 8 4 6 2 6 4; 3 3 8 3 2 7; 9 5 0 2 8 8; "
                                     "4 1 9 7 1 6; 9 3 9 9 3 7; 5 1 0 5 8 2; 0.9 0.7 0.4 0.9 0.4 0.4"}});
}
BENCHMARK(BM_Pseudoinverse10x6)->Unit(benchmark::kMicrosecond);

}  // namespace
