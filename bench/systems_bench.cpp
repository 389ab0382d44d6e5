// The linear-system and sparse capabilities through the engine's solve, checks
// included: every worked example, a 10 x 10 system and row reduction with entries
// p/q, a 200-unknown tridiagonal system, a 50 x 50 compressed round trip, the
// iteration that runs its full 50,000 steps before giving up, and conjugate gradients on
// a small system whose solution holds an exact 0, as a first solve.
#include <benchmark/benchmark.h>

#include <charconv>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "la/registration.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"

namespace {

using Inputs = std::vector<std::pair<std::string, std::string>>;

// Passes each value as text, as typed input would arrive, so reading the text is part of every
// timed solve.
ov::Answer ask(const std::string& key, const Inputs& inputs) {
  std::vector<ov::NamedInput> named;
  for (const auto& [symbol, text] : inputs) named.push_back({symbol, ov::InputValue::text(text)});
  return ov::solve(la::linear_algebra_model(), key, named, std::nullopt);
}

// One untimed solve checks the outcome before the loop; the timed answers are not checked again.
// Every timed solve follows one of the same inputs on this thread, so it may be served by what
// that one left; run_first is for timing without that. A case meant to fail passes its own
// expected outcome.
void run(benchmark::State& state, const std::string& key, const Inputs& inputs, const char* outcome = "SOLVED") {
  const ov::Answer first = ask(key, inputs);
  if (first.outcome != outcome) {
    state.SkipWithError((key + ": " + first.outcome + " " + first.message).c_str());
    return;
  }
  for (auto _ : state) {
    ov::Answer a = ask(key, inputs);
    benchmark::DoNotOptimize(a);
  }
}

// A first solve each iteration: before each, with the clock stopped, the same key solves
// `other`, so that nothing the last solve of `inputs` left on the thread serves it.
void run_first(benchmark::State& state, const std::string& key, const Inputs& inputs, const Inputs& other) {
  const ov::Answer first = ask(key, inputs);
  if (first.outcome != "SOLVED") {
    state.SkipWithError((key + ": " + first.outcome + " " + first.message).c_str());
    return;
  }
  for (auto _ : state) {
    // The clock stops only around the clearing solve; `other` must differ from `inputs`, or the
    // timed solve would find its own answer waiting.
    state.PauseTiming();
    ov::Answer cleared = ask(key, other);
    benchmark::DoNotOptimize(cleared);
    state.ResumeTiming();
    ov::Answer a = ask(key, inputs);
    benchmark::DoNotOptimize(a);
  }
}

std::string number_text(double x) {
  char buf[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same double, at
  // most 24 characters, so the buffer cannot overflow and the error code can be ignored. It writes
  // no terminator, hence the string is built up to `end`.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
  (void)ec;
  return std::string(buf, end);
}

// The separator goes before every item but the first: "1", "2", "3" with ", " give "1, 2, 3", and
// an empty list gives an empty text.
std::string joined(const std::vector<std::string>& items, const char* sep) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) text += (i ? sep : "") + items[i];
  return text;
}

// Rows "a b c; d e f" of entries p/q, |p| <= 99, q in {1, 2, 3, 5, 10}, written as the
// shortest decimals of their doubles (so 1/3 arrives as 0.3333333333333333).
std::string random_matrix(std::mt19937& rng, int rows, int cols, bool dominant = false) {
  static const int dens[] = {1, 2, 3, 5, 10};
  std::vector<std::string> lines;
  for (int i = 0; i < rows; ++i) {
    std::vector<std::string> row;
    for (int j = 0; j < cols; ++j) {
      double x = std::uniform_int_distribution<int>(-99, 99)(rng) / static_cast<double>(dens[std::uniform_int_distribution<int>(0, 4)(rng)]);
      // Puts the diagonal between 901 and 1099. In a 10-column row the nine other entries add up
      // to at most 9 * 99 = 891, so the row is strictly diagonally dominant and Gauss-Seidel
      // converges. Above 10 columns that bound no longer holds.
      if (dominant && i == j) x = 1000 + x;
      row.push_back(number_text(x));
    }
    lines.push_back(joined(row, " "));
  }
  return joined(lines, "; ");
}

// n whole numbers in a row from `start`: counting(3) gives "1, 2, 3".
std::string counting(int n, int start = 1) {
  std::vector<std::string> xs;
  for (int i = 0; i < n; ++i) xs.push_back(std::to_string(start + i));
  return joined(xs, ", ");
}

// ---- Worked examples ------------------------------------------------------------------

void BM_WorkedSolveLinearSystem(benchmark::State& s) { run(s, "solve_linear_system", {{"A", "[[2, 1], [1, 3]]"}, {"b", "3, 5"}}); }
void BM_WorkedSolve2x2(benchmark::State& s) { run(s, "solve_2x2_system", {{"A", "2 3; 1 -1"}, {"b", "7, 1"}}); }
void BM_WorkedSolve3x3(benchmark::State& s) { run(s, "solve_3x3_system", {{"A", "1 1 1; 2 -1 1; 1 2 -1"}, {"b", "6, 3, 2"}}); }
// The rows are dependent (first plus last is twice the middle), so the rank is 2 and the reduction
// ends with a zero row.
void BM_WorkedRref(benchmark::State& s) { run(s, "rref", {{"A", "[[1, 2, 3], [4, 5, 6], [7, 8, 9]]"}}); }
// Inconsistent on purpose: doubling the first equation gives 4 where the second says 5.
// Classifying it still has to come out as SOLVED.
void BM_WorkedClassification(benchmark::State& s) { run(s, "linear_system_classification", {{"A", "1 1; 2 2"}, {"b", "2, 5"}}); }
// Both rows are strictly diagonally dominant (4 > 1, 5 > 2), so this iteration and Gauss-Seidel
// below converge, to (1, 2).
void BM_WorkedJacobi(benchmark::State& s) { run(s, "jacobi_iteration", {{"A", "[[4, 1], [2, 5]]"}, {"b", "6, 12"}}); }
void BM_WorkedGaussSeidel(benchmark::State& s) { run(s, "gauss_seidel", {{"A", "[[4, 1], [2, 5]]"}, {"b", "6, 12"}}); }
// Conjugate gradients need a symmetric positive definite matrix; this one has determinant 11 and
// the solution (1/11, 7/11).
void BM_WorkedConjugateGradient(benchmark::State& s) { run(s, "conjugate_gradient", {{"A", "[[4, 1], [1, 3]]"}, {"b", "1, 2"}}); }
void BM_WorkedTridiagonal(benchmark::State& s) {
  // The side diagonals are one entry shorter than the main one. The solution is (1, 1, 1): 4 + 1 =
  // 5, 1 + 4 + 1 = 6, 1 + 4 = 5.
  run(s, "tridiagonal_solve", {{"sub", "1, 1"}, {"diag", "4, 4, 4"}, {"sup", "1, 1"}, {"d", "5, 6, 5"}});
}
void BM_WorkedCsr(benchmark::State& s) { run(s, "csr_format", {{"A", "[[1, 0, 2], [0, 0, 3], [4, 5, 0]]"}}); }
void BM_WorkedCsc(benchmark::State& s) { run(s, "csc_format", {{"A", "[[1, 0, 2], [0, 0, 3], [4, 5, 0]]"}}); }
void BM_WorkedCsrToDense(benchmark::State& s) {
  // indptr 0, 2, 3 gives row 0 the first two entries and row 1 the third: [[1, 0, 2], [0, 3, 0]].
  // The arrays alone cannot tell how many columns there are, so ncols says it.
  run(s, "csr_to_dense", {{"data", "1, 2, 3"}, {"indices", "0, 2, 1"}, {"indptr", "0, 2, 3"}, {"ncols", "3"}});
}
void BM_WorkedSparseMatvec(benchmark::State& s) {
  run(s, "sparse_matvec", {{"data", "1, 2, 3"}, {"indices", "0, 2, 1"}, {"indptr", "0, 2, 3"}, {"x", "1, 1, 1"}});
}

// ---- Sizes of the speed targets -----------------------------------------------------------

void BM_System10x10PQ(benchmark::State& s) {
  // A fixed seed repeats the same system on every run, which keeps timings comparable. A is drawn
  // before b, since braced lists are evaluated left to right.
  std::mt19937 rng(7);
  run(s, "solve_linear_system", {{"A", random_matrix(rng, 10, 10)}, {"b", random_matrix(rng, 1, 10)}});
}
void BM_Rref10x10PQ(benchmark::State& s) {
  std::mt19937 rng(11);
  run(s, "rref", {{"A", random_matrix(rng, 10, 10)}});
}
void BM_GaussSeidel10x10PQ(benchmark::State& s) {
  std::mt19937 rng(13);
  run(s, "gauss_seidel", {{"A", random_matrix(rng, 10, 10, true)}, {"b", random_matrix(rng, 1, 10)}});
}
void BM_Tridiagonal200(benchmark::State& s) {
  std::mt19937 rng(17);
  // 4.1 exceeds 1.3 + 1.3 = 2.6, so every row is diagonally dominant and elimination meets no zero
  // pivot without swapping rows.
  std::vector<std::string> diag(200, "4.1"), off(199, "-1.3");
  run(s, "tridiagonal_solve", {{"sub", joined(off, ", ")}, {"diag", joined(diag, ", ")}, {"sup", joined(off, ", ")}, {"d", counting(200)}});
}

// A 50 x 50 matrix with about a fifth of its entries nonzero, to CSR arrays and back.
void BM_CsrRoundTrip50x50(benchmark::State& s) {
  std::mt19937 rng(19);
  std::vector<std::string> lines;
  for (int i = 0; i < 50; ++i) {
    std::vector<std::string> row;
    for (int j = 0; j < 50; ++j) {
      const bool stored = std::uniform_int_distribution<int>(0, 4)(rng) == 0;
      row.push_back(stored ? number_text(std::uniform_int_distribution<int>(-99, 99)(rng) / 10.0) : "0");
    }
    lines.push_back(joined(row, " "));
  }
  const Inputs matrix = {{"A", joined(lines, "; ")}};
  const ov::Answer arrays = ask("csr_format", matrix);
  // The three arrays are read by position below, so a shorter answer must stop here.
  if (arrays.outcome != "SOLVED" || arrays.values.size() < 3) {
    s.SkipWithError("csr_format did not solve");
    return;
  }
  auto text_of = [&](std::size_t k) {
    std::vector<std::string> xs;
    for (const ov::JsonValue& v : arrays.values[k].value.as_array()) xs.push_back(v.number_text());
    return joined(xs, ", ");
  };
  // Built once from the checked answer, so turning the arrays into text stays outside the timing.
  const Inputs back = {{"data", text_of(0)}, {"indices", text_of(1)}, {"indptr", text_of(2)}, {"ncols", "50"}};
  if (ask("csr_to_dense", back).outcome != "SOLVED") {
    s.SkipWithError("csr_to_dense did not solve");
    return;
  }
  // One iteration is both conversions, so the reported time is their sum.
  for (auto _ : s) {
    ov::Answer a = ask("csr_format", matrix);
    ov::Answer b = ask("csr_to_dense", back);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
  }
}

// A small system whose solution holds an exact 0: (-0.5, 0).
void BM_ConjugateGradientExactZero(benchmark::State& s) {
  run_first(s, "conjugate_gradient", {{"A", "[[2, 0], [0, 2]]"}, {"b", "-1, 0"}}, {{"A", "[[4, 1], [1, 3]]"}, {"b", "1, 2"}});
}

void BM_JacobiNotConverging(benchmark::State& s) {
  run(s, "jacobi_iteration", {{"A", "[[1, 0.9999], [0.9999, 1]]"}, {"b", "1, 1"}}, "INVALID_INPUT");
}
// Gauss-Seidel shrinks the error by 0.9999 squared a step, twice as fast as Jacobi, yet about
// e^-10 of it remains after 50,000 steps.
void BM_GaussSeidelNotConverging(benchmark::State& s) {
  run(s, "gauss_seidel", {{"A", "[[1, 0.9999], [0.9999, 1]]"}, {"b", "1, 1"}}, "INVALID_INPUT");
}

BENCHMARK(BM_WorkedSolveLinearSystem)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedSolve2x2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedSolve3x3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedRref)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedClassification)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedJacobi)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedGaussSeidel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedConjugateGradient)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedTridiagonal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedCsr)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedCsc)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedCsrToDense)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedSparseMatvec)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_System10x10PQ)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rref10x10PQ)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GaussSeidel10x10PQ)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tridiagonal200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CsrRoundTrip50x50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConjugateGradientExactZero)->Unit(benchmark::kMicrosecond);
// These two run the iteration to its limit, so they report in milliseconds.
BENCHMARK(BM_JacobiNotConverging)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussSeidelNotConverging)->Unit(benchmark::kMillisecond);

}  // namespace
