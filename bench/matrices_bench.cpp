// The matrix capabilities through the engine's solve, checks included: every worked
// example, and the largest inputs the limits allow (10 x 10 inverse, rank, norms,
// exponential and square root, a 6 x 6 matrix to the 64th power) with decimal entries
// p/q whose shortest texts carry long exact fractions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "la/registration.hpp"
#include "solve_in_turn.hpp"
#include "ov/engine.hpp"
#include "ov/text.hpp"

namespace {

using Inputs = std::vector<std::pair<std::string, std::string>>;

void solve_loop(benchmark::State& state, const std::string& key, const Inputs& inputs) {
  std::vector<ov::NamedInput> named;
  for (const auto& [symbol, text] : inputs) named.push_back({symbol, ov::InputValue::text(text)});
  const ov::Model& model = la::linear_algebra_model();
  for (auto _ : state) {
    ov::Answer a = ov::solve(model, key, named, std::nullopt);
    if (a.outcome != "SOLVED") state.SkipWithError(("not solved: " + a.message).c_str());
    benchmark::DoNotOptimize(a);
  }
}

// entry (i, j) = f(i, j) as the text of a matrix input.
template <class F>
std::string matrix_text(std::size_t n, std::size_t m, F f) {
  std::string text = "[";
  for (std::size_t i = 0; i < n; ++i) {
    text += i ? ", [" : "[";
    for (std::size_t j = 0; j < m; ++j) text += (j ? ", " : "") + ov::format_float_repr(f(i, j));
    text += "]";
  }
  return text + "]";
}

// p/q with |p| <= 99 and q in {1, 2, 3, 7, 10}, scaled by `scale`.
std::string random_matrix(std::size_t n, std::size_t m, double scale, unsigned seed, double diagonal = 0.0) {
  std::mt19937 rng(seed);
  static const double dens[] = {1, 2, 3, 7, 10};
  return matrix_text(n, m, [&](std::size_t i, std::size_t j) {
    const double p = std::uniform_int_distribution<int>(-99, 99)(rng);
    const double q = dens[std::uniform_int_distribution<int>(0, 4)(rng)];
    return scale * p / q + (i == j ? diagonal : 0.0);
  });
}

// A symmetric, strictly diagonally dominant (so positive definite) 10 x 10 matrix.
std::string random_spd(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<double> a(n * n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) a[i * n + j] = a[j * n + i] = std::uniform_int_distribution<int>(-99, 99)(rng) / 7.0;
  for (std::size_t i = 0; i < n; ++i) a[i * n + i] = 100.0 + i / 3.0;
  return matrix_text(n, n, [&](std::size_t i, std::size_t j) { return a[i * n + j]; });
}

void register_all() {
  const std::vector<std::pair<std::string, Inputs>> examples = {
      {"matrix_addition", {{"A", "[[1, 2], [3, 4]]"}, {"B", "[[5, 6], [7, 8]]"}}},
      {"matrix_subtraction", {{"A", "[[5, 6], [7, 8]]"}, {"B", "[[1, 1], [1, 1]]"}}},
      {"scalar_matrix_multiplication", {{"k", "3"}, {"A", "[[1, 2], [3, 4]]"}}},
      {"matrix_transpose", {{"A", "[[1, 2, 3], [4, 5, 6]]"}}},
      {"matrix_trace", {{"A", "[[1, 2], [3, 4]]"}}},
      {"matrix_multiplication", {{"A", "[[1, 2], [3, 4]]"}, {"B", "[[5, 6], [7, 8]]"}}},
      {"matrix_power", {{"A", "[[1, 1], [0, 1]]"}, {"k", "3"}}},
      {"matrix_inverse", {{"A", "[[4, 7], [2, 6]]"}}},
      {"matrix_rank", {{"A", "[[1, 2, 3], [2, 4, 6], [1, 0, 1]]"}}},
      {"minor_cofactor", {{"A", "[[1, 2, 3], [4, 5, 6], [7, 8, 10]]"}, {"i", "2"}, {"j", "3"}}},
      {"matrix_norms", {{"A", "[[1, -2], [3, 4]]"}}},
      {"matrix_exponential", {{"A", "[[0, 1], [0, 0]]"}}},
      {"matrix_square_root", {{"A", "[[5, 4], [4, 5]]"}}},
  };
  for (const auto& [key, inputs] : examples) {
    benchmark::RegisterBenchmark(("WorkedExample/" + key).c_str(), solve_loop, key, inputs)
        ->Unit(benchmark::kMicrosecond);
  }
  const std::vector<std::pair<std::string, Inputs>> largest = {
      {"matrix_inverse", {{"A", random_matrix(10, 10, 1.0, 1, 50.0)}}},
      {"matrix_rank", {{"A", random_matrix(10, 10, 1.0, 2)}}},
      {"matrix_norms", {{"A", random_matrix(10, 10, 1.0, 3)}}},
      {"minor_cofactor", {{"A", random_matrix(10, 10, 1.0, 4)}, {"i", "3"}, {"j", "7"}}},
      {"matrix_power", {{"A", random_matrix(6, 6, 0.01, 5)}, {"k", "64"}}},
      // Entries below 50 / (10 * 99) keep the 1-norm within the limit.
      {"matrix_exponential", {{"A", random_matrix(10, 10, 0.05, 6)}}},
      {"matrix_square_root", {{"A", random_spd(10, 7)}}},
      {"matrix_multiplication", {{"A", random_matrix(10, 10, 1.0, 8)}, {"B", random_matrix(10, 10, 1.0, 9)}}},
  };
  for (const auto& [key, inputs] : largest) {
    benchmark::RegisterBenchmark(("Largest/" + key).c_str(), solve_loop, key, inputs)->Unit(benchmark::kMillisecond);
  }
  // Square roots of ill-conditioned matrices, whose double root is not accurate enough
  // to show: eigenvalues 1e-16 apart from 2, a graded one whose small eigenvalue comes
  // from cancellation, the 10 x 10 Hilbert matrix in 17-digit decimals, and D M D for
  // D = diag(1e150 .. 1e-150) and M with nine eigenvalues 1e-12 beside one near 100.
  const std::vector<std::pair<std::string, std::string>> ill_conditioned = {
      {"near_singular_2x2", "[[1, 0.9999999999999999], [0.9999999999999999, 1]]"},
      {"graded_2x2", "[[1e200, 0.9999999999999999], [0.9999999999999999, 1e-200]]"},
      {"hilbert_10x10", matrix_text(10, 10, [](std::size_t i, std::size_t j) { return 1.0 / static_cast<double>(i + j + 1); })},
      {"graded_10x10", matrix_text(10, 10, [](std::size_t i, std::size_t j) {
         auto d = [](std::size_t k) { return std::pow(10.0, 150.0 - 300.0 * static_cast<double>(k) / 9); };
         return (i == j ? 9.999982000009 : 9.999982000008) * (d(i) * d(j));
       })},
  };
  for (const auto& [name, text] : ill_conditioned) {
    benchmark::RegisterBenchmark(("IllConditioned/matrix_square_root/" + name).c_str(), solve_loop, "matrix_square_root",
                                 Inputs{{"A", text}})
        ->Unit(benchmark::kMicrosecond);
  }
  // Square roots as textbooks write them: of squares of whole and half-integer matrices
  // (rational roots) and of small whole matrices (irrational ones), 2 x 2 to 6 x 6. Each
  // is solved in turn with its rows and columns moved round by one, so that no solve
  // finds the root kept on the thread for the one before.
  using Rows = std::vector<std::vector<double>>;
  auto tridiagonal = [](std::size_t n, double diagonal, double beside, double two_off) {
    Rows a(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        const std::size_t d = i > j ? i - j : j - i;
        a[i][j] = d == 0 ? diagonal : d == 1 ? beside : d == 2 ? two_off : 0.0;
      }
    return a;
  };
  // The square of the tridiagonal matrix with 2.5 on its diagonal and 0.5 beside it.
  Rows square_6x6 = tridiagonal(6, 6.75, 2.5, 0.25);
  square_6x6[0][0] = square_6x6[5][5] = 6.5;
  Rows whole_6x6(6, std::vector<double>(6));
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j) whole_6x6[i][j] = i == j ? 7.0 : static_cast<double>((i * 5 + j * 5 + i * j) % 5) - 2.0;
  const std::vector<std::pair<std::string, Rows>> textbook = {
      {"rational_2x2", {{25, -30}, {-30, 45}}},
      {"irrational_2x2", {{2, 1}, {1, 3}}},
      {"rational_3x3", {{40, 22, 0}, {22, 29, 0}, {0, 0, 16}}},
      {"irrational_3x3", tridiagonal(3, 2, -1, 0)},
      {"rational_4x4", {{5, 5, 1, 0}, {5, 11, 6, 1}, {1, 6, 11, 5}, {0, 1, 5, 5}}},
      {"irrational_4x4", {{4, 1, 0, 1}, {1, 5, 2, 0}, {0, 2, 6, 1}, {1, 0, 1, 3}}},
      {"rational_6x6", square_6x6},
      {"irrational_6x6", whole_6x6},
  };
  for (const auto& [name, a] : textbook) {
    const std::size_t n = a.size();
    const std::vector<std::string> in_turn = {
        matrix_text(n, n, [&a](std::size_t i, std::size_t j) { return a[i][j]; }),
        matrix_text(n, n, [&a, n](std::size_t i, std::size_t j) { return a[(i + 1) % n][(j + 1) % n]; })};
    benchmark::RegisterBenchmark(("Textbook/matrix_square_root/" + name).c_str(), bench::solve_in_turn, "matrix_square_root",
                                 in_turn)
        ->Unit(benchmark::kMicrosecond);
  }
  // The same in turn for the largest ones: 10 x 10 of 17-digit decimals, and D M D with
  // entries from 1e300 to 1e-300.
  const std::vector<std::pair<std::string, std::vector<std::string>>> large = {
      {"seventeen_digits_10x10", {random_spd(10, 7), random_spd(10, 8)}},
      {"graded_10x10", {ill_conditioned[3].second, matrix_text(10, 10, [](std::size_t i, std::size_t j) {
                          auto d = [](std::size_t k) { return std::pow(10.0, 150.0 - 300.0 * static_cast<double>(9 - k) / 9); };
                          return (i == j ? 9.999982000009 : 9.999982000008) * (d(i) * d(j));
                        })}},
  };
  for (const auto& [name, in_turn] : large) {
    benchmark::RegisterBenchmark(("InTurn/matrix_square_root/" + name).c_str(), bench::solve_in_turn, "matrix_square_root",
                                 in_turn)
        ->Unit(benchmark::kMicrosecond);
  }
}

const bool registered = (register_all(), true);

}  // namespace
