// Every capability of the model through solve, checks included, at the largest input
// its limits allow, in three kinds of numbers: small integers, 17-digit decimals (what
// pasting doubles gives) and decimals whose exponents reach +-300. Targets: 20 ms per
// solve with 17-digit decimals, 200 ms with wide exponents. The label of a row is the
// answer's outcome; a refusal is a result here too (wide exponents overflow many
// double results), so no row is skipped for it.
//
// The limits are the capabilities' own (the validators of linear-algebra/src/inputs and
// the bodies' constants): 10 x 10 matrices, 7 x 7 for the adjugate, 6 x 6 for powers and
// Kronecker factors, 60 tabulated points (15 for the interpolating polynomial), 13
// coefficients, 200 points for a polynomial fit and 1000 for a line, n = 200 for the
// tridiagonal and one-dimensional Poisson problems, 12 x 12 Poisson grids, 50 x 50
// sparse forms. Inputs without a limit are measured at 1000 entries (vectors) and
// 50 x 50 (matrices), the largest limits elsewhere. Set OV_BENCH_MESSAGES to see the
// message of every answer that is not SOLVED.
//
//   ov_capability_table_bench --benchmark_filter='Wide/' --benchmark_min_time=0.05
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "la/conventions.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/registration.hpp"
#include "ov/engine.hpp"
#include "ov/model.hpp"
#include "ov/text.hpp"

namespace {

using Inputs = std::vector<std::pair<std::string, std::string>>;

enum class Style { kIntegers, kDecimals, kWide };

// The library's own limits where it publishes them: MAX_DIMENSION rows and columns, and
// the longest coefficient list.
const std::size_t kMaxDim = static_cast<std::size_t>(la::read_max_dimension().value().as_int());
const std::size_t kCoefficients = static_cast<std::size_t>(la::kMaxPolynomialCoefficients);


// Random entries of one style. Every entry is nonzero; `most` bounds the decimal
// exponent of the wide style (and the size of the others) where a capability limits it.
class Entries {
 public:
  Entries(Style style, unsigned seed) : style_(style), rng_(seed) {}

  double next(int most = 300) {
    const double sign = coin() ? 1.0 : -1.0;
    return sign * magnitude(most);
  }

  double positive(int most = 300) { return magnitude(most); }

  // The input text of one number: integers without a point, others as the shortest
  // decimal that reads back to the same double.
  static std::string text(double x) {
    if (x == std::trunc(x) && std::fabs(x) < 1e15) return ov::format_int(static_cast<std::int64_t>(x));
    return ov::format_float_repr(x);
  }

 private:
  bool coin() { return std::uniform_int_distribution<int>(0, 1)(rng_) == 1; }

  double magnitude(int most) {
    switch (style_) {
      case Style::kIntegers:
        return std::uniform_int_distribution<int>(1, most >= 2 ? 99 : 4)(rng_);
      case Style::kDecimals:
        return std::uniform_real_distribution<double>(most >= 2 ? 0.1 : 0.01, most >= 2 ? 99.0 : 0.5)(rng_);
      case Style::kWide: {
        const int e = std::uniform_int_distribution<int>(-300, most)(rng_);
        const double m = std::uniform_real_distribution<double>(1.0, 10.0)(rng_);
        return m * std::pow(10.0, e);
      }
    }
    return 1.0;
  }

  Style style_;
  std::mt19937 rng_;
};

using Matrix = std::vector<std::vector<double>>;

std::string vector_text(const std::vector<double>& v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + Entries::text(v[i]);
  return out;
}

std::string matrix_text(const Matrix& a) {
  std::string out = "[";
  for (std::size_t i = 0; i < a.size(); ++i) out += (i ? ", [" : "[") + vector_text(a[i]) + "]";
  return out + "]";
}

std::vector<double> random_vector(Entries& e, std::size_t n, int most = 300) {
  std::vector<double> v(n);
  for (double& x : v) x = e.next(most);
  return v;
}

Matrix random_matrix(Entries& e, std::size_t rows, std::size_t cols, int most = 300) {
  Matrix a(rows);
  for (auto& row : a) row = random_vector(e, cols, most);
  return a;
}

// Each diagonal entry made `factor` times the sum of the magnitudes of its row, so the
// matrix is strictly diagonally dominant (and positive definite when symmetric).
void dominate_diagonal(Matrix& a, double factor) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    double sum = 0.0;
    for (std::size_t j = 0; j < a[i].size(); ++j) sum += j == i ? 0.0 : std::fabs(a[i][j]);
    a[i][i] = factor * sum + 1.0;
  }
}

Matrix symmetric_matrix(Entries& e, std::size_t n) {
  Matrix a = random_matrix(e, n, n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < i; ++j) a[i][j] = a[j][i];
  return a;
}

// Symmetric positive definite, with diagonal entries of distinct sizes so that one
// eigenvalue dominates and the smallest stands alone.
Matrix spd_matrix(Entries& e, std::size_t n) {
  Matrix a = symmetric_matrix(e, n);
  for (std::size_t i = 0; i < n; ++i) {
    double sum = 0.0;
    for (std::size_t j = 0; j < n; ++j) sum += j == i ? 0.0 : std::fabs(a[i][j]);
    a[i][i] = (2.0 + static_cast<double>(i)) * sum + 1.0;
  }
  return a;
}

Matrix dominant_matrix(Entries& e, std::size_t n) {
  Matrix a = random_matrix(e, n, n);
  dominate_diagonal(a, 2.0);
  return a;
}

// n distinct x values in increasing order and n y values: running sums of positive
// entries, or (wide exponents) distinct positive entries sorted.
std::pair<std::vector<double>, std::vector<double>> increasing_table(Entries& e, std::size_t n, Style style) {
  std::vector<double> x(n);
  double at = 0.0;
  for (double& xi : x) xi = style == Style::kWide ? e.positive() : (at += e.positive());
  std::sort(x.begin(), x.end());
  x.erase(std::unique(x.begin(), x.end()), x.end());
  while (x.size() < n) x.push_back(x.back() * 2.0);
  return {x, random_vector(e, n)};
}

// Distinct x values in random order (the table of the interpolations that allow it).
std::vector<double> distinct_values(Entries& e, std::size_t n) {
  std::vector<double> x;
  while (x.size() < n) {
    const double v = e.next();
    if (std::find(x.begin(), x.end(), v) == x.end()) x.push_back(v);
  }
  return x;
}

// The most coefficients, with one sign change (positive, then a negative constant term): one
// simple positive root, in (0, b), and p increasing and convex on (0, b].
struct RootProblem {
  std::vector<double> coefficients;
  double b = 1.0;
};

RootProblem root_problem(Entries& e) {
  RootProblem p;
  p.coefficients.resize(kCoefficients);
  for (double& c : p.coefficients) c = e.positive();
  p.coefficients.back() = -p.coefficients.back();
  const double ratio = std::fabs(p.coefficients.back()) / p.coefficients.front();
  p.b = std::pow(10.0, std::ceil(std::log10(ratio) / static_cast<double>(kCoefficients - 1)) + 1.0);
  return p;
}

// x_i = i h with a wide or plain spacing h, each the double nearest to the decimal
// "i e-250" (and so on), so that the x values read as equally spaced decimals, as
// Simpson's rule requires.
std::vector<double> equal_spacing(std::size_t n, Style style) {
  const char* exponent = style == Style::kWide ? "e-250" : style == Style::kDecimals ? "e-3" : "";
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = std::stod(std::to_string(i) + exponent);
  return x;
}

// An interval a < b of the style's numbers.
std::pair<double, double> interval(Entries& e) {
  const double a = e.next();
  return {a, a + std::fabs(a) + e.positive()};
}

// A dense n x n matrix in compressed sparse row arrays.
Inputs csr_inputs(Entries& e, std::size_t n, const char* last, const std::string& last_text) {
  std::vector<double> data, indices, indptr{0};
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      data.push_back(e.next());
      indices.push_back(static_cast<double>(j));
    }
    indptr.push_back(static_cast<double>(data.size()));
  }
  return {{"data", vector_text(data)}, {"indices", vector_text(indices)}, {"indptr", vector_text(indptr)}, {last, last_text}};
}

using Generator = std::function<Inputs(Entries&, Style)>;

std::string num(Entries& e) { return Entries::text(e.next()); }
std::string pos(Entries& e) { return Entries::text(e.positive()); }
std::string vec(Entries& e, std::size_t n) { return vector_text(random_vector(e, n)); }
std::string mat(Entries& e, std::size_t n, std::size_t m) { return matrix_text(random_matrix(e, n, m)); }

Inputs two_vectors(Entries& e, std::size_t n) { return {{"u", vec(e, n)}, {"v", vec(e, n)}}; }
Inputs one_matrix(Entries& e, std::size_t n) { return {{"A", mat(e, n, n)}}; }
Inputs dominant_system(Entries& e, std::size_t n) {
  return {{"A", matrix_text(dominant_matrix(e, n))}, {"b", vec(e, n)}};
}

Inputs xy(const std::vector<double>& x, const std::vector<double>& y) {
  return {{"x", vector_text(x)}, {"y", vector_text(y)}};
}

Inputs table_at(Entries& e, Style s, std::size_t n) {
  auto [x, y] = increasing_table(e, n, s);
  Inputs in = xy(x, y);
  in.push_back({"at", Entries::text(x[n / 2] + (x[n / 2 + 1] - x[n / 2]) / 3.0)});
  return in;
}

const std::map<std::string, Generator>& generators() {
  static const std::map<std::string, Generator> table = {
      // Vectors (no length limit but the fixed ones).
      {"vector_addition", [](Entries& e, Style) { return two_vectors(e, 1000); }},
      {"vector_subtraction", [](Entries& e, Style) { return two_vectors(e, 1000); }},
      {"scalar_vector_multiplication", [](Entries& e, Style) { return Inputs{{"k", num(e)}, {"v", vec(e, 1000)}}; }},
      {"dot_product", [](Entries& e, Style) { return two_vectors(e, 1000); }},
      {"vector_norm", [](Entries& e, Style) { return Inputs{{"v", vec(e, 1000)}}; }},
      {"unit_vector", [](Entries& e, Style) { return Inputs{{"v", vec(e, 1000)}}; }},
      {"distance_between_points", [](Entries& e, Style) { return Inputs{{"p", vec(e, 1000)}, {"r", vec(e, 1000)}}; }},
      {"angle_between_vectors", [](Entries& e, Style) { return two_vectors(e, 1000); }},
      {"vector_projection", [](Entries& e, Style) { return two_vectors(e, 1000); }},
      {"cross_product", [](Entries& e, Style) { return two_vectors(e, 3); }},
      {"triple_scalar_product",
       [](Entries& e, Style) { return Inputs{{"u", vec(e, 3)}, {"v", vec(e, 3)}, {"w", vec(e, 3)}}; }},
      {"parallelogram_area", [](Entries& e, Style) { return two_vectors(e, 3); }},
      {"outer_product", [](Entries& e, Style) { return two_vectors(e, kMaxDim); }},
      {"matrix_vector_product", [](Entries& e, Style) { return Inputs{{"A", mat(e, kMaxDim, kMaxDim)}, {"x", vec(e, kMaxDim)}}; }},
      {"rotate_vector_2d", [](Entries& e, Style) { return Inputs{{"v", vec(e, 2)}, {"angle", num(e)}}; }},
      // Determinants and friends.
      {"determinant", [](Entries& e, Style) { return one_matrix(e, kMaxDim); }},
      {"determinant_2x2", [](Entries& e, Style) { return one_matrix(e, 2); }},
      {"determinant_3x3", [](Entries& e, Style) { return one_matrix(e, 3); }},
      {"adjugate", [](Entries& e, Style) { return one_matrix(e, 7); }},
      {"condition_number", [](Entries& e, Style) { return one_matrix(e, kMaxDim); }},
      {"kronecker_product", [](Entries& e, Style) { return Inputs{{"A", mat(e, 6, 6)}, {"B", mat(e, 6, 6)}}; }},
      // Least squares and vector spaces.
      {"least_squares_solution", [](Entries& e, Style) { return Inputs{{"A", mat(e, kMaxDim, kMaxDim)}, {"b", vec(e, kMaxDim)}}; }},
      {"least_squares_polynomial",
       [](Entries& e, Style s) {
         auto [x, y] = increasing_table(e, 200, s);
         Inputs in = xy(x, y);
         in.push_back({"degree", "8"});
         return in;
       }},
      {"least_squares_line",
       [](Entries& e, Style s) {
         auto [x, y] = increasing_table(e, 1000, s);
         return xy(x, y);
       }},
      {"change_of_basis", [](Entries& e, Style) { return Inputs{{"basis", mat(e, kMaxDim, kMaxDim)}, {"v", vec(e, kMaxDim)}}; }},
      {"pseudoinverse", [](Entries& e, Style) { return one_matrix(e, kMaxDim); }},
      // 10 x 10 of full rank projects onto everything (P = I): 10 x 9 is the largest
      // projection that is not the identity.
      {"projection_matrix", [](Entries& e, Style) { return Inputs{{"A", mat(e, kMaxDim, kMaxDim - 1)}}; }},
      {"linear_independence", [](Entries& e, Style) { return Inputs{{"vectors", mat(e, kMaxDim, kMaxDim)}}; }},
      {"gram_schmidt", [](Entries& e, Style) { return Inputs{{"vectors", mat(e, kMaxDim, kMaxDim)}}; }},
      {"null_space", [](Entries& e, Style) { return one_matrix(e, kMaxDim); }},
      {"column_space", [](Entries& e, Style) { return one_matrix(e, kMaxDim); }},
      // Numerical methods.
      {"polynomial_evaluation", [](Entries& e, Style) { return Inputs{{"coefficients", vec(e, kCoefficients)}, {"x", num(e)}}; }},
      {"newton_root",
       [](Entries& e, Style) {
         const RootProblem p = root_problem(e);
         return Inputs{{"coefficients", vector_text(p.coefficients)}, {"x0", Entries::text(p.b)}};
       }},
      {"secant_root",
       [](Entries& e, Style) {
         const RootProblem p = root_problem(e);
         return Inputs{{"coefficients", vector_text(p.coefficients)},
                       {"x0", Entries::text(p.b / 2)},
                       {"x1", Entries::text(p.b)}};
       }},
      {"bisection_root",
       [](Entries& e, Style) {
         const RootProblem p = root_problem(e);
         return Inputs{{"coefficients", vector_text(p.coefficients)}, {"a", "0"}, {"b", Entries::text(p.b)}};
       }},
      {"linear_interpolation", [](Entries& e, Style s) { return table_at(e, s, 60); }},
      {"lagrange_interpolation",
       [](Entries& e, Style) {
         return Inputs{{"x", vector_text(distinct_values(e, 60))}, {"y", vec(e, 60)}, {"at", num(e)}};
       }},
      {"newton_divided_differences",
       [](Entries& e, Style) { return Inputs{{"x", vector_text(distinct_values(e, 60))}, {"y", vec(e, 60)}}; }},
      {"natural_cubic_spline", [](Entries& e, Style s) { return table_at(e, s, 60); }},
      {"clamped_cubic_spline",
       [](Entries& e, Style s) {
         Inputs in = table_at(e, s, 60);
         in.insert(in.begin() + 2, {{"slope_start", num(e)}, {"slope_end", num(e)}});
         return in;
       }},
      {"interpolating_polynomial",
       [](Entries& e, Style) { return Inputs{{"x", vector_text(distinct_values(e, 15))}, {"y", vec(e, 15)}}; }},
      // Quadrature, differentiation and Poisson problems.
      {"midpoint_rule",
       [](Entries& e, Style) {
         const auto [a, b] = interval(e);
         return Inputs{{"coefficients", vec(e, kCoefficients)}, {"a", Entries::text(a)}, {"b", Entries::text(b)}, {"n", "1000"}};
       }},
      {"trapezoid_rule",
       [](Entries& e, Style s) {
         auto [x, y] = increasing_table(e, 60, s);
         return xy(x, y);
       }},
      {"simpson_rule", [](Entries& e, Style s) { return xy(equal_spacing(59, s), random_vector(e, 59)); }},
      {"gauss_legendre_rule", [](Entries&, Style) { return Inputs{{"n", "40"}}; }},
      {"gauss_legendre_integral",
       [](Entries& e, Style) {
         const auto [a, b] = interval(e);
         return Inputs{{"coefficients", vec(e, kCoefficients)}, {"a", Entries::text(a)}, {"b", Entries::text(b)}, {"n", "40"}};
       }},
      {"numerical_derivative", [](Entries& e, Style) { return Inputs{{"y", vec(e, 200)}, {"h", pos(e)}}; }},
      {"poisson_1d", [](Entries& e, Style) { return Inputs{{"f", vec(e, 200)}, {"L", pos(e)}}; }},
      {"poisson_2d", [](Entries& e, Style) { return Inputs{{"f", mat(e, 12, 12)}, {"h", pos(e)}}; }},
      // Linear systems and sparse forms.
      {"solve_linear_system", [](Entries& e, Style) { return Inputs{{"A", mat(e, kMaxDim, kMaxDim)}, {"b", vec(e, kMaxDim)}}; }},
      {"solve_2x2_system", [](Entries& e, Style) { return Inputs{{"A", mat(e, 2, 2)}, {"b", vec(e, 2)}}; }},
      {"solve_3x3_system", [](Entries& e, Style) { return Inputs{{"A", mat(e, 3, 3)}, {"b", vec(e, 3)}}; }},
      {"rref", [](Entries& e, Style) { return one_matrix(e, kMaxDim); }},
      {"linear_system_classification",
       [](Entries& e, Style) { return Inputs{{"A", mat(e, kMaxDim, kMaxDim)}, {"b", vec(e, kMaxDim)}}; }},
      {"jacobi_iteration", [](Entries& e, Style) { return dominant_system(e, kMaxDim); }},
      {"gauss_seidel", [](Entries& e, Style) { return dominant_system(e, kMaxDim); }},
      {"conjugate_gradient",
       [](Entries& e, Style) { return Inputs{{"A", matrix_text(spd_matrix(e, kMaxDim))}, {"b", vec(e, kMaxDim)}}; }},
      {"tridiagonal_solve",
       [](Entries& e, Style) {
         const std::vector<double> sub = random_vector(e, 199), sup = random_vector(e, 199);
         std::vector<double> diag(200);
         for (std::size_t i = 0; i < 200; ++i) {
           const double off = (i ? std::fabs(sub[i - 1]) : 0.0) + (i < 199 ? std::fabs(sup[i]) : 0.0);
           diag[i] = 2.0 * off + 1.0;
         }
         return Inputs{{"sub", vector_text(sub)}, {"diag", vector_text(diag)}, {"sup", vector_text(sup)}, {"d", vec(e, 200)}};
       }},
      {"csr_format", [](Entries& e, Style) { return one_matrix(e, 50); }},
      {"csc_format", [](Entries& e, Style) { return one_matrix(e, 50); }},
      {"csr_to_dense", [](Entries& e, Style) { return csr_inputs(e, 50, "ncols", "50"); }},
      {"sparse_matvec", [](Entries& e, Style) { return csr_inputs(e, 50, "x", vec(e, 50)); }},
      // Matrices (the entry-wise ones have no size limit).
      {"matrix_addition", [](Entries& e, Style) { return Inputs{{"A", mat(e, 50, 50)}, {"B", mat(e, 50, 50)}}; }},
      {"matrix_subtraction", [](Entries& e, Style) { return Inputs{{"A", mat(e, 50, 50)}, {"B", mat(e, 50, 50)}}; }},
      {"scalar_matrix_multiplication", [](Entries& e, Style) { return Inputs{{"k", num(e)}, {"A", mat(e, 50, 50)}}; }},
      {"matrix_transpose", [](Entries& e, Style) { return one_matrix(e, 50); }},
      {"matrix_trace", [](Entries& e, Style) { return one_matrix(e, 50); }},
      {"matrix_multiplication", [](Entries& e, Style) { return Inputs{{"A", mat(e, kMaxDim, kMaxDim)}, {"B", mat(e, kMaxDim, kMaxDim)}}; }},
      {"matrix_power", [](Entries& e, Style) { return Inputs{{"A", mat(e, 6, 6)}, {"k", "64"}}; }},
      {"matrix_inverse", [](Entries& e, Style) { return one_matrix(e, kMaxDim); }},
      {"matrix_rank", [](Entries& e, Style) { return one_matrix(e, kMaxDim); }},
      {"minor_cofactor", [](Entries& e, Style) { return Inputs{{"A", mat(e, kMaxDim, kMaxDim)}, {"i", "3"}, {"j", "7"}}; }},
      {"matrix_norms", [](Entries& e, Style) { return one_matrix(e, kMaxDim); }},
      // The 1-norm is limited to 50: entries below 1 (wide) or 0.5 (others), at most 4 for integers.
      {"matrix_exponential", [](Entries& e, Style) { return Inputs{{"A", matrix_text(random_matrix(e, kMaxDim, kMaxDim, -1))}}; }},
      {"matrix_square_root", [](Entries& e, Style) { return Inputs{{"A", matrix_text(spd_matrix(e, kMaxDim))}}; }},
      // Eigenvalues.
      {"characteristic_polynomial", [](Entries& e, Style) { return one_matrix(e, kMaxDim); }},
      {"eigenvalues_2x2", [](Entries& e, Style) { return one_matrix(e, 2); }},
      {"general_eigenvalues", [](Entries& e, Style) { return one_matrix(e, kMaxDim); }},
      {"symmetric_eigenvalues", [](Entries& e, Style) { return Inputs{{"A", matrix_text(symmetric_matrix(e, kMaxDim))}}; }},
      {"symmetric_eigenvectors", [](Entries& e, Style) { return Inputs{{"A", matrix_text(symmetric_matrix(e, kMaxDim))}}; }},
      {"positive_definiteness", [](Entries& e, Style) { return Inputs{{"A", matrix_text(spd_matrix(e, kMaxDim))}}; }},
      {"power_iteration", [](Entries& e, Style) { return Inputs{{"A", matrix_text(spd_matrix(e, kMaxDim))}}; }},
      {"inverse_iteration", [](Entries& e, Style) { return Inputs{{"A", matrix_text(spd_matrix(e, kMaxDim))}}; }},
      // Decompositions.
      {"singular_values", [](Entries& e, Style) { return one_matrix(e, kMaxDim); }},
      {"qr_decomposition", [](Entries& e, Style) { return one_matrix(e, kMaxDim); }},
      {"polar_decomposition", [](Entries& e, Style) { return one_matrix(e, kMaxDim); }},
      {"lu_decomposition", [](Entries& e, Style) { return one_matrix(e, kMaxDim); }},
      {"low_rank_approximation", [](Entries& e, Style) { return Inputs{{"A", mat(e, kMaxDim, kMaxDim)}, {"k", "5"}}; }},
      {"cholesky", [](Entries& e, Style) { return Inputs{{"A", matrix_text(spd_matrix(e, kMaxDim))}}; }},
  };
  return table;
}

void solve_loop(benchmark::State& state, const std::string& key, const Inputs& inputs) {
  std::vector<ov::NamedInput> named;
  for (const auto& [symbol, text] : inputs) named.push_back({symbol, ov::InputValue::text(text)});
  const ov::Model& model = la::linear_algebra_model();
  std::string outcome;
  for (auto _ : state) {
    ov::Answer a = ov::solve(model, key, named, std::nullopt);
    outcome = a.outcome;
    if (a.outcome != "SOLVED" && std::getenv("OV_BENCH_MESSAGES")) std::fprintf(stderr, "%s: %s\n", key.c_str(), a.message.c_str());
    benchmark::DoNotOptimize(a);
  }
  state.SetLabel(outcome);
}

void register_all() {
  const std::pair<const char*, Style> styles[] = {
      {"Integers/", Style::kIntegers}, {"Decimals17/", Style::kDecimals}, {"Wide300/", Style::kWide}};
  const ov::Model& model = la::linear_algebra_model();
  for (const auto& [prefix, style] : styles) {
    for (const ov::Procedure& p : model.procedures) {
      const auto found = generators().find(p.key);
      if (found == generators().end()) {
        std::fprintf(stderr, "no largest input for %s\n", p.key.c_str());
        continue;
      }
      Entries entries(style, 20240611u);
      const Inputs inputs = found->second(entries, style);
      benchmark::RegisterBenchmark((prefix + p.key).c_str(), solve_loop, p.key, inputs)->Unit(benchmark::kMillisecond);
    }
  }
}

const bool registered = (register_all(), true);

}  // namespace
