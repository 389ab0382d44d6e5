// The eigenvalue capabilities through the engine's solve, checks included: each
// worked example (target: well under 0.5 ms), textbook matrices 2 x 2 to 6 x 6 asked in
// turn, the worked examples graded by a diagonal similarity D A D^-1 with
// D = diag(10^g) (the same targets), a 10 x 10 general
// spectrum and a 10 x 10 symmetric eigendecomposition (target: under 10 ms each), and
// every capability that shows eigenvalues at its largest size, 10 x 10, on 17-digit
// decimals (target: 20 ms) and graded on both sides, D S D with D spread over 10^+-150
// so that the entries reach 1e+-300 (target: 200 ms), and power and inverse iteration on
// entries at the ends of the double range and on matrices mixing entries at 1 with
// entries near 1e-300 and subnormal diagonals (target: well under 1 s), and as first
// solves, nothing kept on the thread from the same matrix, power and inverse iteration on
// random 10 x 10 matrices of 17-digit decimals, answered or refused, and the refusal of a
// permutation whose eigenvalues all have modulus 1. The graded pairs alternate two
// matrices, so that no answer is served from what the last one left on the thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "la/registration.hpp"
#include "ov/engine.hpp"

namespace {

void solve_once(benchmark::State& state, const std::string& key, const std::string& A) {
  const ov::Model& model = la::linear_algebra_model();
  const std::vector<ov::NamedInput> inputs{{"A", ov::InputValue::text(A)}};
  const ov::Answer first = ov::solve(model, key, inputs, std::nullopt);
  if (first.outcome != "SOLVED") {
    state.SkipWithError((key + ": " + first.message).c_str());
    return;
  }
  for (auto _ : state) {
    ov::Answer a = ov::solve(model, key, inputs, std::nullopt);
    benchmark::DoNotOptimize(a);
  }
}

// Each iteration solves A and then B (both must answer): per pair of answers.
void solve_pair(benchmark::State& state, const std::string& key, const std::string& A, const std::string& B) {
  const ov::Model& model = la::linear_algebra_model();
  const std::vector<ov::NamedInput> a_inputs{{"A", ov::InputValue::text(A)}}, b_inputs{{"A", ov::InputValue::text(B)}};
  for (const auto* inputs : {&a_inputs, &b_inputs}) {
    const ov::Answer first = ov::solve(model, key, *inputs, std::nullopt);
    if (first.outcome != "SOLVED") {
      state.SkipWithError((key + ": " + first.message).c_str());
      return;
    }
  }
  for (auto _ : state) {
    ov::Answer a = ov::solve(model, key, a_inputs, std::nullopt);
    ov::Answer b = ov::solve(model, key, b_inputs, std::nullopt);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
  }
}

// Each iteration solves the next of the matrices, in turn, so that no answer is served
// from what the last one left on the thread: per answer. All must answer.
void solve_cycle(benchmark::State& state, const std::string& key, const std::vector<std::string>& matrices) {
  const ov::Model& model = la::linear_algebra_model();
  std::vector<std::vector<ov::NamedInput>> inputs;
  for (const std::string& A : matrices) {
    inputs.push_back({{"A", ov::InputValue::text(A)}});
    const ov::Answer first = ov::solve(model, key, inputs.back(), std::nullopt);
    if (first.outcome != "SOLVED") {
      state.SkipWithError((key + " " + A + ": " + first.message).c_str());
      return;
    }
  }
  std::size_t next = 0;
  for (auto _ : state) {
    ov::Answer a = ov::solve(model, key, inputs[next], std::nullopt);
    benchmark::DoNotOptimize(a);
    next = (next + 1) % inputs.size();
  }
}

// A first solve of A each iteration: before each, with the clock stopped, the same key
// solves another matrix, so that nothing A's last solve left on the thread serves it. A
// refusal is timed as an answer is; `outcome` is the one A must give.
void solve_first(benchmark::State& state, const std::string& key, const std::string& A, const char* outcome) {
  const ov::Model& model = la::linear_algebra_model();
  const std::vector<ov::NamedInput> inputs{{"A", ov::InputValue::text(A)}};
  const std::vector<ov::NamedInput> other{{"A", ov::InputValue::text("[[4, 1], [2, 3]]")}};
  const ov::Answer first = ov::solve(model, key, inputs, std::nullopt);
  if (first.outcome != outcome) {
    state.SkipWithError((key + ": " + first.outcome + " " + first.message).c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    ov::Answer cleared = ov::solve(model, key, other, std::nullopt);
    benchmark::DoNotOptimize(cleared);
    state.ResumeTiming();
    ov::Answer a = ov::solve(model, key, inputs, std::nullopt);
    benchmark::DoNotOptimize(a);
  }
}

// Matrices as exercise sheets write them, 2 x 2 to 6 x 6: whole numbers and halves,
// triangular, block-diagonal, tridiagonal, a companion matrix, a rotation block. Each has
// a single real eigenvalue of largest and of smallest magnitude.
const std::vector<std::string>& textbook_matrices() {
  static const std::vector<std::string> matrices{
      "[[4, 1], [2, 3]]",
      "[[2, 0.5], [0.5, -1]]",
      "[[1, 2, 0], [0, 3, 0], [2, -4, 2]]",
      "[[6, -2, 1], [-2, 5, 0], [1, 0, 2]]",
      "[[2, 1, 0, 0], [1, 2, 1, 0], [0, 1, 2, 1], [0, 0, 1, 3]]",
      "[[5, 1, 0, 0], [0, 4, 1, 0], [0, 0, -2, 1], [0, 0, 0, 1]]",
      "[[0, -1, 0, 0, 0], [1, 0, 0, 0, 0], [0, 0, 3, 1, 0], [0, 0, 1, 3, 0], [0, 0, 0, 0, 0.5]]",
      "[[6, -11, 6, 0, 0], [1, 0, 0, 0, 0], [0, 1, 0, 0, 0], [0, 0, 0, 4, 1], [0, 0, 0, 1, 4]]",
      "[[4, 1, 0, 0, 0, 0], [1, 4, 1, 0, 0, 0], [0, 1, 4, 1, 0, 0], [0, 0, 1, 4, 1, 0], [0, 0, 0, 1, 4, 1], "
      "[0, 0, 0, 0, 1, 5]]",
      "[[3, 1, 0, 0, 0, 0], [0, 2.5, 1, 0, 0, 0], [0, 0, -1, 0, 0, 0], [0, 0, 0, 7, 0, 0], [0, 0, 0, 0, 1.5, 0], "
      "[0, 0, 0, 0, 1, 0.25]]",
  };
  return matrices;
}
// The symmetric ones among textbook exercises.
const std::vector<std::string>& textbook_symmetric_matrices() {
  static const std::vector<std::string> matrices{
      "[[2, 1], [1, 2]]",
      "[[2, 0.5], [0.5, -1]]",
      "[[2, 1, 0], [1, 2, 1], [0, 1, 2]]",
      "[[6, -2, 1], [-2, 5, 0], [1, 0, 2]]",
      "[[2, 1, 0, 0], [1, 2, 1, 0], [0, 1, 2, 1], [0, 0, 1, 3]]",
      "[[4, 1, 0, 0, 0], [1, 4, 1, 0, 0], [0, 1, 4, 1, 0], [0, 0, 1, 4, 1], [0, 0, 0, 1, 5]]",
      "[[4, 1, 0, 0, 0, 0], [1, 4, 1, 0, 0, 0], [0, 1, 4, 1, 0, 0], [0, 0, 1, 4, 1, 0], [0, 0, 0, 1, 4, 1], "
      "[0, 0, 0, 0, 1, 5]]",
  };
  return matrices;
}

// Matrices whose entries lie at the ends of the double range, near 1.8e308 beside
// subnormal ones, with a single real eigenvalue of largest and of smallest magnitude
// (target: well under 1 s each, as for every input up to 10 x 10).
const std::vector<std::string>& range_end_matrices() {
  static const std::vector<std::string> matrices{
      "[[0, -1e-310], [1.7976931348623157e+308, 1.7976931348623157e+308]]",
      "[[5e-324, 1.7976931348623157e+308], [1e-300, 1]]",
      "[[1e200, 1], [1, 1e200]]",
      "[[0, 1e-200], [1e-200, 1]]",
      "[[2, 3e-310, 0], [1.7976931348623157e+308, -1, 1e-300], [0, 5e-324, 0.5]]",
  };
  return matrices;
}

// Permuted triangular and block matrices mixing entries at 1 with entries near 1e-300 and
// subnormal diagonals, 8 x 8 to 10 x 10, the last symmetric: their characteristic
// polynomials' integers run to thousands of digits, and the smallest eigenvalue's products
// with the others are told from its square by a gcd (target: well under 1 s each).
const std::vector<std::string>& many_binades_matrices() {
  static const std::vector<std::string> matrices{
      "[[-4, 0, 0, 0, 0, 0, 0, 0], [0, -3e-310, -1, 1, 0, 1, 0, 0], [-1, 0, -6e-318, 2e-300, 0, 0, 0, 0], [2, 0, 0, -2, 1, 0, 0, "
      "0], [0, 0, 0, 0, -7e-318, 0, 0, 0], [2, 0, 0, -1e-300, 0, -8, 0, 0], [0, 2e-300, 0, 0, 0, 0, -9, 0], [0, 0, 0, 0, 0, 0, 0, "
      "-6]]",
      "[[3, 0, 0, 0, 0, 0, 0, 0, 0, 0], [0, -6e-318, 0, 0, 2, -1, 0, 0, 2e-300, 0], [0, 0, -2, 0, -2, 0, 0, 0, 0, 0], [0, 0, 0, 3, "
      "0, 0, 0, 0, 0, 0], [0, 0, 0, 0, -2, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 3, 0, 0, -1, 0], [0, 0, 0, 0, 0, 0, -1e-310, 2e-300, "
      "0, 0], [-1, 0, 0, 0, 0, 0, 0, 7, -2, 0], [0, 0, 0, 0, 0, 0, 0, 0, -7e-318, 0], [0, 0, 0, 0, 0, 0, 0, 0, 0, -8]]",
      "[[-4, -1, 0, 0, 0, 0, 0, 0, -1, 1e-300], [0, 5, 0, 0, -1e-300, 0, 0, 0, 0, 0], [0, 0, -8, 0, 0, 0, 0, 0, 0, 0], [0, -2, 0, "
      "2, 0, 0, 0, 0, -1, 0], [0, 0, 1, 0, -8, 1, 0, 0, 0, 0], [0, 0, 0, 0, 0, -6e-318, 0, 0, 0, 0], [0, 0, 0, 0, 1, 0, -8, "
      "1e-300, 0, -1], [0, 0, 0, 0, 0, 0, 0, -9, 0, 0], [0, 0, 1e-310, 0, 0, 0, 0, 0, -3, 0], [0, 0, 0, 0, 0, 1, 0, -2, 0, "
      "-7e-318]]",
      "[[2e-300, 0, 0, 0, 0, 0, 0, 0, 0], [0, 3e-300, 0, 0, 0, 0, 0, 1e-300, 0], [0, 0, 4, 0, 0, -1, 0, 0, 0], [0, 0, 0, -1e-300, "
      "0, 0, 0, 0, 0], [0, 0, 0, 0, -1, 2, 0, 0, 0], [0, 0, -1, 0, 2, 3, 0, 0, 0], [0, 0, 0, 0, 0, 0, 3, 0, 0], [0, 1e-300, 0, 0, "
      "0, 0, 0, -1e-300, 0], [0, 0, 0, 0, 0, 0, 0, 0, 3e-300]]",
  };
  return matrices;
}

void BM_Textbook(benchmark::State& s, const char* key) { solve_cycle(s, key, textbook_matrices()); }
void BM_ManyBinades(benchmark::State& s, const char* key) { solve_cycle(s, key, many_binades_matrices()); }
void BM_RangeEnds(benchmark::State& s, const char* key) { solve_cycle(s, key, range_end_matrices()); }
void BM_TextbookSymmetric(benchmark::State& s, const char* key) { solve_cycle(s, key, textbook_symmetric_matrices()); }

// Dense 10 x 10 matrices of 17-digit decimals in (-1, 1) from a seeded generator, answered
// or refused (a complex pair often takes the extreme modulus), each solved in turn: per
// answer, every one a first solve.
void BM_Random10x10(benchmark::State& state, const char* key) {
  std::mt19937 rng(113);
  std::uniform_real_distribution<double> entry(-1.0, 1.0);
  std::vector<std::vector<ov::NamedInput>> inputs;
  char buffer[40];
  for (int k = 0; k < 8; ++k) {
    std::string text = "[";
    for (int i = 0; i < 10; ++i) {
      text += i ? ", [" : "[";
      for (int j = 0; j < 10; ++j) {
        std::snprintf(buffer, sizeof buffer, "%.17g", entry(rng));
        text += (j ? ", " : "") + std::string(buffer);
      }
      text += "]";
    }
    inputs.push_back({{"A", ov::InputValue::text(text + "]")}});
  }
  const ov::Model& model = la::linear_algebra_model();
  std::size_t next = 0;
  for (auto _ : state) {
    ov::Answer a = ov::solve(model, key, inputs[next], std::nullopt);
    benchmark::DoNotOptimize(a);
    next = (next + 1) % inputs.size();
  }
}

// The permutation of a 3-cycle and a fixed point: its eigenvalues 1 (twice) and the two
// complex cube roots of 1 share the modulus 1, so no single real one is largest.
void BM_PermutationRefused(benchmark::State& s) {
  solve_first(s, "power_iteration", "[[0, 0, 0, 1], [1, 0, 0, 0], [0, 0, 1, 0], [0, 1, 0, 0]]", "INVALID_INPUT");
}

// A symmetric positive definite 10 x 10 matrix S of 17-digit entries near 1, given
// as D S D with D = diag(10^(-spread + 2 spread i / 9)); `seed` varies the entries.
std::string symmetric_17_digits(int seed, double spread) {
  double s[10][10];
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j <= i; ++j) {
      const double x = 0.123456789012345678 * (1 + (i * 31 + j * 17 + seed * 7) % 23) / 23.0;
      s[i][j] = s[j][i] = i == j ? 4.0 + x : x - 0.05;
    }
  }
  std::string text = "[";
  char buffer[40];
  for (int i = 0; i < 10; ++i) {
    text += i ? ", [" : "[";
    for (int j = 0; j < 10; ++j) {
      const double d = std::pow(10.0, -spread + 2 * spread * i / 9) * std::pow(10.0, -spread + 2 * spread * j / 9);
      std::snprintf(buffer, sizeof buffer, "%.17g", s[i][j] * d);
      text += (j ? ", " : "") + std::string(buffer);
    }
    text += "]";
  }
  return text + "]";
}

// A dense 10 x 10 matrix of small decimals with real and complex eigenvalues.
std::string general_10x10() {
  std::string text = "[";
  for (int i = 0; i < 10; ++i) {
    text += i ? ", [" : "[";
    for (int j = 0; j < 10; ++j) {
      const int v = ((i * 7 + j * 13 + i * j) % 19) - 9;
      text += (j ? ", " : "") + std::to_string(v / 2) + (v % 2 ? ".5" : "");
    }
    text += "]";
  }
  return text + "]";
}

// A dense symmetric 10 x 10 matrix with distinct eigenvalues.
std::string symmetric_10x10() {
  std::string text = "[";
  for (int i = 0; i < 10; ++i) {
    text += i ? ", [" : "[";
    for (int j = 0; j < 10; ++j) {
      const int v = i == j ? 10 + 3 * i : ((i + 1) * (j + 1)) % 7 - 3;
      text += (j ? ", " : "") + std::to_string(v);
    }
    text += "]";
  }
  return text + "]";
}

void BM_WorkedCharacteristicPolynomial(benchmark::State& s) { solve_once(s, "characteristic_polynomial", "[[2, 1], [1, 2]]"); }
void BM_WorkedEigenvalues2x2(benchmark::State& s) { solve_once(s, "eigenvalues_2x2", "[[2, 1], [1, 2]]"); }
void BM_WorkedGeneralEigenvalues(benchmark::State& s) {
  solve_once(s, "general_eigenvalues", "[[1, 2, 0], [0, 3, 0], [2, -4, 2]]");
}
void BM_WorkedSymmetricEigenvalues(benchmark::State& s) {
  solve_once(s, "symmetric_eigenvalues", "[[2, 1, 0], [1, 2, 1], [0, 1, 2]]");
}
void BM_WorkedSymmetricEigenvectors(benchmark::State& s) { solve_once(s, "symmetric_eigenvectors", "[[2, 1], [1, 2]]"); }
void BM_WorkedPositiveDefiniteness(benchmark::State& s) { solve_once(s, "positive_definiteness", "[[2, -1], [-1, 2]]"); }
void BM_WorkedPowerIteration(benchmark::State& s) { solve_once(s, "power_iteration", "[[4, 1], [2, 3]]"); }
void BM_WorkedInverseIteration(benchmark::State& s) { solve_once(s, "inverse_iteration", "[[4, 1], [2, 3]]"); }
// [[4, 1, 2], [1, 3, 0], [2, 1, 5]] and [[4, 1], [2, 3]] with g = (0, 150, -120).
void BM_GradedGeneralEigenvalues(benchmark::State& s) {
  solve_once(s, "general_eigenvalues", "[[4, 1e-150, 2e120], [1e150, 3, 0], [2e-120, 1e-270, 5]]");
}
void BM_GradedPowerIteration(benchmark::State& s) { solve_once(s, "power_iteration", "[[4, 1e-150], [2e150, 3]]"); }
void BM_GradedInverseIteration(benchmark::State& s) { solve_once(s, "inverse_iteration", "[[4, 1e-150], [2e150, 3]]"); }
void BM_General10x10(benchmark::State& s) { solve_once(s, "general_eigenvalues", general_10x10()); }
void BM_SymmetricEigenvectors10x10(benchmark::State& s) { solve_once(s, "symmetric_eigenvectors", symmetric_10x10()); }
void BM_CharacteristicPolynomial10x10(benchmark::State& s) { solve_once(s, "characteristic_polynomial", general_10x10()); }
void BM_PowerIteration10x10(benchmark::State& s) { solve_once(s, "power_iteration", symmetric_10x10()); }
// Per pair of answers, as solve_pair times them.
void BM_Decimals10x10(benchmark::State& s, const char* key) {
  solve_pair(s, key, symmetric_17_digits(1, 0), symmetric_17_digits(2, 0));
}
void BM_GradedBothSides10x10(benchmark::State& s, const char* key) {
  solve_pair(s, key, symmetric_17_digits(1, 150), symmetric_17_digits(2, 150));
}

BENCHMARK(BM_WorkedCharacteristicPolynomial)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedEigenvalues2x2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedGeneralEigenvalues)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedSymmetricEigenvalues)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedSymmetricEigenvectors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedPositiveDefiniteness)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedPowerIteration)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkedInverseIteration)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GradedGeneralEigenvalues)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GradedPowerIteration)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GradedInverseIteration)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_General10x10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SymmetricEigenvectors10x10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CharacteristicPolynomial10x10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PowerIteration10x10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PermutationRefused)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Random10x10, power_iteration, "power_iteration")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Random10x10, inverse_iteration, "inverse_iteration")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Textbook, general_eigenvalues, "general_eigenvalues")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Textbook, power_iteration, "power_iteration")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Textbook, inverse_iteration, "inverse_iteration")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Textbook, characteristic_polynomial, "characteristic_polynomial")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RangeEnds, power_iteration, "power_iteration")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RangeEnds, inverse_iteration, "inverse_iteration")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ManyBinades, inverse_iteration, "inverse_iteration")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextbookSymmetric, symmetric_eigenvalues, "symmetric_eigenvalues")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextbookSymmetric, symmetric_eigenvectors, "symmetric_eigenvectors")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Decimals10x10, symmetric_eigenvalues, "symmetric_eigenvalues")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decimals10x10, symmetric_eigenvectors, "symmetric_eigenvectors")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decimals10x10, general_eigenvalues, "general_eigenvalues")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decimals10x10, power_iteration, "power_iteration")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decimals10x10, inverse_iteration, "inverse_iteration")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GradedBothSides10x10, symmetric_eigenvalues, "symmetric_eigenvalues")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GradedBothSides10x10, symmetric_eigenvectors, "symmetric_eigenvectors")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GradedBothSides10x10, general_eigenvalues, "general_eigenvalues")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GradedBothSides10x10, power_iteration, "power_iteration")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GradedBothSides10x10, inverse_iteration, "inverse_iteration")->Unit(benchmark::kMillisecond);

}  // namespace
