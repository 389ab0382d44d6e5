// The scaling property of the capabilities, asked through solve: multiplying the inputs
// of a worked example by 2^s scales every output by 2^(d s), d the output's degree of
// homogeneity in those inputs. Powers of two scale doubles exactly, so from s = -1000
// to s = 1000 the answer must be that scaled result when it fits in a double (less an
// output shown beside it that alone passes the largest double), and a refusal that says
// the numbers are out of range when it does not: never another SOLVED answer, never an
// internal error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "la/registration.hpp"
#include "la_test_solve.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"

namespace la {
namespace {

using namespace la::test;

// The degree of an output: `degree`, plus the item's index times `per_index` for the
// outputs whose k-th entry has its own degree (the coefficients of a characteristic
// polynomial, the leading minors). Truth values and texts have degree 0. An output shown
// beside the result asked for (the determinant of a system solved by Cramer's rule) is
// left out where it passes the largest double, `left_out_past_range`, rather than
// refusing the result.
struct OutputDegree {
  const char* symbol;
  double degree;
  double per_index = 0.0;
  bool left_out_past_range = false;
};

// Every number is read as its shortest decimal text, so 2^s times a number is not
// exactly 2^s times its decimal reading: proportional rows stop being proportional by
// about 1e-17. A capability that decides a rank exactly is therefore scaled by powers
// of ten, which the decimal readings keep exact; the others by powers of two.
enum class Base { Two, Ten };

struct ScalingCase {
  const char* key;
  std::vector<const char*> scaled;  // the inputs multiplied by 2^s (or 10^t)
  std::vector<OutputDegree> outputs;
  Base base = Base::Two;
};

const ScalingCase kCases[] = {
    // vectors
    {"angle_between_vectors", {"u", "v"}, {{"angle_degrees", 0}, {"angle_radians", 0}}},
    {"cross_product", {"u", "v"}, {{"cross", 2}}},
    {"distance_between_points", {"p", "r"}, {{"distance", 1}}},
    {"dot_product", {"u", "v"}, {{"dot", 2}}},
    {"matrix_vector_product", {"A", "x"}, {{"image", 2}}},
    {"outer_product", {"u", "v"}, {{"outer", 2}}},
    {"parallelogram_area", {"u", "v"}, {{"area", 2}, {"triangle_area", 2}}},
    {"rotate_vector_2d", {"v"}, {{"rotated", 1}}},
    {"scalar_vector_multiplication", {"v"}, {{"product", 1}}},
    {"triple_scalar_product", {"u", "v", "w"}, {{"triple", 3}, {"volume", 3}}},
    {"unit_vector", {"v"}, {{"unit", 0}}},
    {"vector_addition", {"u", "v"}, {{"sum", 1}}},
    {"vector_norm", {"v"}, {{"norm", 1}, {"norm1", 1}, {"norm_inf", 1}}},
    {"vector_projection", {"u", "v"}, {{"projection", 1}, {"scalar_projection", 1}}},
    {"vector_subtraction", {"u", "v"}, {{"difference", 1}}},
    // matrices
    {"matrix_addition", {"A", "B"}, {{"sum", 1}}},
    {"matrix_inverse", {"A"}, {{"inverse", -1}}},
    {"matrix_multiplication", {"A", "B"}, {{"product", 2}}},
    {"matrix_norms", {"A"}, {{"frobenius", 1}, {"norm1", 1}, {"norm_inf", 1}, {"norm2", 1}}},
    {"matrix_power", {"A"}, {{"power", 3}}},
    {"matrix_rank", {"A"}, {{"rank", 0}}, Base::Ten},
    {"matrix_square_root", {"A"}, {{"sqrt", 0.5}}},
    {"matrix_subtraction", {"A", "B"}, {{"difference", 1}}},
    {"matrix_trace", {"A"}, {{"trace", 1}}},
    {"matrix_transpose", {"A"}, {{"transpose", 1}}},
    {"minor_cofactor", {"A"}, {{"minor", 2}, {"cofactor", 2}}},
    {"scalar_matrix_multiplication", {"A"}, {{"product", 1}}},
    // determinants
    {"adjugate", {"A"}, {{"adjugate", 1}}},
    {"condition_number", {"A"}, {{"cond2", 0}, {"cond1", 0}}},
    {"determinant", {"A"}, {{"det", 4}}},
    {"determinant_2x2", {"A"}, {{"det", 2}}},
    {"determinant_3x3", {"A"}, {{"det", 3}}},
    {"kronecker_product", {"A", "B"}, {{"kron", 2}}},
    // eigenvalues
    {"characteristic_polynomial", {"A"}, {{"coefficients", 0, 1}}},
    {"eigenvalues_2x2", {"A"}, {{"lambda1", 1}, {"lambda2", 1}}},
    {"general_eigenvalues", {"A"}, {{"eigenvalues", 1}, {"spectral_radius", 1}}},
    {"inverse_iteration", {"A"}, {{"eigenvalue", 1}, {"eigenvector", 0}}},
    {"positive_definiteness", {"A"}, {{"positive_definite", 0}, {"leading_minors", 1, 1}}},
    {"power_iteration", {"A"}, {{"eigenvalue", 1}, {"eigenvector", 0}}},
    {"symmetric_eigenvalues", {"A"}, {{"eigenvalues", 1}}},
    {"symmetric_eigenvectors", {"A"}, {{"eigenvalues", 1}, {"eigenvectors", 0}}},
    // decompositions
    {"cholesky", {"A"}, {{"L", 0.5}}},
    {"low_rank_approximation", {"A"}, {{"approximation", 1}, {"error2", 1}, {"errorF", 1}}},
    {"lu_decomposition", {"A"}, {{"P", 0}, {"L", 0}, {"U", 1}}},
    {"polar_decomposition", {"A"}, {{"U", 0}, {"P", 1}}},
    {"qr_decomposition", {"A"}, {{"Q", 0}, {"R", 1}}},
    {"singular_values", {"A"}, {{"singular_values", 1}}},
    // least squares and vector spaces
    {"change_of_basis", {"v"}, {{"coordinates", 1}}},
    {"column_space", {"A"}, {{"dimension", 0}, {"basis", 1}}, Base::Ten},
    {"gram_schmidt", {"vectors"}, {{"orthonormal", 0}}},
    {"least_squares_line", {"x", "y"}, {{"slope", 0}, {"intercept", 1}, {"r_squared", 0}}},
    {"least_squares_polynomial", {"y"}, {{"coefficients", 1}}},
    {"least_squares_solution", {"b"}, {{"solution", 1}, {"residual_norm", 1}}},
    {"least_squares_solution", {"A", "b"}, {{"solution", 0}, {"residual_norm", 1}}},
    {"linear_independence", {"vectors"}, {{"independent", 0}, {"rank", 0}}, Base::Ten},
    {"null_space", {"A"}, {{"nullity", 0}, {"basis", 0}}, Base::Ten},
    {"projection_matrix", {"A"}, {{"projection", 0}}},
    {"pseudoinverse", {"A"}, {{"pseudoinverse", -1}}},
    // numerical methods
    {"bisection_root", {"coefficients"}, {{"root", 0}}},
    {"clamped_cubic_spline", {"y", "slope_start", "slope_end"}, {{"value", 1}}},
    {"interpolating_polynomial", {"y"}, {{"coefficients", 1}}},
    {"lagrange_interpolation", {"y"}, {{"value", 1}}},
    {"linear_interpolation", {"x", "y", "at"}, {{"value", 1}}},
    {"natural_cubic_spline", {"y"}, {{"value", 1}}},
    {"newton_divided_differences", {"y"}, {{"coefficients", 1}}},
    {"newton_root", {"coefficients"}, {{"root", 0}}},
    {"polynomial_evaluation", {"coefficients"}, {{"value", 1}, {"derivative", 1}}},
    {"secant_root", {"coefficients"}, {{"root", 0}}},
    // quadrature
    {"gauss_legendre_integral", {"coefficients"}, {{"integral", 1}}},
    {"midpoint_rule", {"coefficients"}, {{"integral", 1}}},
    {"numerical_derivative", {"y"}, {{"derivative", 1}}},
    {"poisson_1d", {"f"}, {{"u", 1}, {"h", 0}}},
    {"poisson_2d", {"f"}, {{"u", 1}}},
    {"simpson_rule", {"y"}, {{"integral", 1}}},
    {"trapezoid_rule", {"x", "y"}, {{"integral", 2}}},
    // systems
    {"conjugate_gradient", {"b"}, {{"solution", 1}}},
    {"conjugate_gradient", {"A", "b"}, {{"solution", 0}}},
    {"csc_format", {"A"}, {{"data", 1}, {"indices", 0}, {"indptr", 0}, {"nnz", 0}, {"density", 0}}},
    {"csr_format", {"A"}, {{"data", 1}, {"indices", 0}, {"indptr", 0}, {"nnz", 0}, {"density", 0}}},
    {"csr_to_dense", {"data"}, {{"dense", 1}}},
    {"gauss_seidel", {"b"}, {{"solution", 1}}},
    {"gauss_seidel", {"A", "b"}, {{"solution", 0}}},
    {"jacobi_iteration", {"b"}, {{"solution", 1}}},
    {"jacobi_iteration", {"A", "b"}, {{"solution", 0}}},
    {"linear_system_classification", {"A", "b"}, {{"solutions", 0}, {"rank_A", 0}, {"rank_augmented", 0}}, Base::Ten},
    {"rref", {"A"}, {{"rref", 0}, {"pivot_columns", 0}, {"rank", 0}}, Base::Ten},
    {"solve_2x2_system", {"A", "b"}, {{"solution", 0}, {"det", 2, 0.0, true}}},
    {"solve_3x3_system", {"A", "b"}, {{"solution", 0}, {"det", 3, 0.0, true}}},
    {"solve_linear_system", {"A", "b"}, {{"solution", 0}}},
    {"sparse_matvec", {"data", "x"}, {{"product", 2}}},
    {"tridiagonal_solve", {"sub", "diag", "sup", "d"}, {{"solution", 0}}},
};

// The capabilities with no scaling of this kind: exp(2^s A) is no power of exp(A), and
// the Gauss-Legendre rule has only a count as input.
const std::set<std::string> kNotHomogeneous = {"matrix_exponential", "gauss_legendre_rule"};

std::string number_text(double x) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, r.ptr);
}

// The number text `digits` times 10^t, exactly: its exponent moved by t.
std::string ten_power_text(const std::string& digits, int t) {
  const std::size_t e = digits.find_first_of("eE");
  const int exponent = e == std::string::npos ? 0 : std::atoi(digits.c_str() + e + 1);
  return digits.substr(0, e) + "e" + std::to_string(exponent + t);
}

// Every number written in `text` times 2^s in shortest round-trip form, or times 10^s
// exactly.
std::string scaled_text(const std::string& text, int s, Base base) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto digit = [&](std::size_t k) { return k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])); };
    if (!digit(i) && !(text[i] == '.' && digit(i + 1))) {
      out += text[i++];
      continue;
    }
    char* end = nullptr;
    const double x = std::strtod(text.c_str() + i, &end);
    const std::size_t next = static_cast<std::size_t>(end - text.c_str());
    out += base == Base::Two ? number_text(std::ldexp(x, s)) : ten_power_text(text.substr(i, next - i), s);
    i = next;
  }
  return out;
}

SolveInputs worked_example(const char* key) {
  SolveInputs example;
  const ov::JsonValue* caps = builtin_index_caps();
  if (caps == nullptr || caps->find(key) == nullptr) return example;
  for (const auto& [symbol, value] : caps->find(key)->find("example")->as_object().members()) {
    example.emplace_back(symbol, value.as_array()[0].as_string());
  }
  return example;
}

// The numbers of an output in order (with their texts); truth values and texts are
// collected whole, to be compared as they are.
struct Flat {
  std::vector<double> numbers;
  std::vector<std::string> texts;
  std::string others;
};

void flatten(const ov::JsonValue& v, Flat& out) {
  if (v.is_array()) {
    for (const ov::JsonValue& x : v.as_array()) flatten(x, out);
  } else if (v.is_number()) {
    out.numbers.push_back(std::strtod(v.number_text().c_str(), nullptr));
    out.texts.push_back(v.number_text());
  } else {
    out.others += ov::write_json(v) + ";";
  }
}

Flat output_of(const ov::Answer& a, const std::string& symbol) {
  Flat flat;
  for (const ov::OutputValue& v : a.values) {
    if (v.symbol == symbol) flatten(v.value, flat);
  }
  return flat;
}

// The base answer's outputs scaled by their degrees: the numbers a scaled question
// must be answered with, and whether one of them lies past the largest double.
struct Expected {
  std::vector<Flat> outputs;
  bool beyond_range = false;
};

Expected expected_outputs(const ov::Answer& base, const ScalingCase& c, int s) {
  Expected e;
  for (const OutputDegree& d : c.outputs) {
    Flat f = output_of(base, d.symbol);
    for (std::size_t k = 0; k < f.numbers.size(); ++k) {
      // Degree 1/2 is asked only at even s.
      const int exponent = static_cast<int>((d.degree + d.per_index * static_cast<double>(k)) * s);
      f.numbers[k] = c.base == Base::Two ? std::ldexp(f.numbers[k], exponent)
                                         : std::strtod(ten_power_text(f.texts[k], exponent).c_str(), nullptr);
    }
    const bool past = std::any_of(f.numbers.begin(), f.numbers.end(), [](double x) { return std::isinf(x); });
    if (past && d.left_out_past_range) {
      f = Flat{};
    } else {
      e.beyond_range = e.beyond_range || past;
    }
    e.outputs.push_back(std::move(f));
  }
  return e;
}

// The largest difference from the expected numbers, each output measured against its
// own largest expected magnitude, but never against less than the smallest normal
// double: below the normal range a result is only as exact as the subnormal spacing.
// Infinity for a missing output or one of another shape or text.
double scaled_error(const ov::Answer& a, const ScalingCase& c, const Expected& e) {
  double worst = 0.0;
  for (std::size_t i = 0; i < c.outputs.size(); ++i) {
    const Flat got = output_of(a, c.outputs[i].symbol);
    const Flat& want = e.outputs[i];
    if (got.numbers.size() != want.numbers.size() || got.others != want.others) return HUGE_VAL;
    double size = DBL_MIN;
    for (double x : want.numbers) size = std::fmax(size, std::fabs(x));
    for (std::size_t k = 0; k < got.numbers.size(); ++k) {
      worst = std::fmax(worst, std::fabs(got.numbers[k] - want.numbers[k]) / size);
    }
  }
  return worst;
}

bool says_out_of_range(const std::string& message) {
  // The common sentence, and the capabilities' own sentences that came before it.
  for (const char* phrase : {"too large for double precision", "beyond the range of double-precision",
                             "below the range of double-precision", "too large in magnitude",
                             "too large for floating-point numbers"}) {
    if (message.find(phrase) != std::string::npos) return true;
  }
  return false;
}

TEST(ScalingProperty, EveryCapabilityIsCovered) {
  std::set<std::string> covered(kNotHomogeneous);
  for (const ScalingCase& c : kCases) covered.insert(c.key);
  for (const ov::Procedure& p : linear_algebra_model().procedures) EXPECT_TRUE(covered.count(p.key)) << p.key;
}

TEST(ScalingProperty, ScaledInputsGiveScaledResultsOrARangeRefusal) {
  for (const ScalingCase& c : kCases) {
    const SolveInputs inputs = worked_example(c.key);
    ASSERT_FALSE(inputs.empty()) << c.key;
    const ov::Answer base = solve_text(c.key, inputs);
    ASSERT_EQ(base.outcome, "SOLVED") << c.key << ": " << base.message;
    for (int s2 = -1000; s2 <= 1000; s2 += 8) {
      // Powers of ten over the same range, kept even for the outputs of degree 1/2.
      const int s = c.base == Base::Two ? s2 : 2 * static_cast<int>(std::lround(s2 * std::log10(2.0) / 2));
      SolveInputs scaled = inputs;
      for (auto& [symbol, text] : scaled) {
        for (const char* name : c.scaled) {
          if (symbol == name) text = scaled_text(text, s, c.base);
        }
      }
      const ov::Answer a = solve_text(c.key, scaled);
      const Expected e = expected_outputs(base, c, s);
      const std::string shown = a.outcome + " " + a.message + " " + answer_outputs(a);
      if (e.beyond_range) {
        EXPECT_TRUE(a.outcome == "INVALID_INPUT" && says_out_of_range(a.message)) << c.key << " s=" << s << ": " << shown;
      } else {
        EXPECT_EQ(a.outcome, "SOLVED") << c.key << " s=" << s << ": " << shown;
        if (a.outcome == "SOLVED") {
          EXPECT_LE(scaled_error(a, c, e), 1e-9) << c.key << " s=" << s << ": " << shown;
        }
      }
    }
  }
}

}  // namespace
}  // namespace la
