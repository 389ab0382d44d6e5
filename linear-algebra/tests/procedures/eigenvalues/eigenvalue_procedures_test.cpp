// The eigenvalue capabilities asked through the engine's solve with the built-in
// model, and their checks handed wrong results directly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "la/registration.hpp"
#include "la_test_solve.hpp"
#include "la_test_values.hpp"
#include "ov/builtins.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"
#include "ov/ops.hpp"
#include "procedures/eigenvalues/eigenvalue_procedures.hpp"

namespace la {
namespace eigenvalue_procedures_test {

using namespace la::test;

ov::Answer ask(const std::string& key, const std::string& A) { return solve_text(key, {{"A", A}}); }

// Every number of the outputs in order; a complex value as its real, then imaginary part.
void collect_numbers(const ov::JsonValue& v, std::vector<double>& out) {
  if (v.is_array()) {
    for (const ov::JsonValue& x : v.as_array()) collect_numbers(x, out);
  } else if (v.is_object()) {
    collect_numbers(*v.find("re"), out);
    collect_numbers(*v.find("im"), out);
  } else if (v.is_bool()) {
    out.push_back(v.as_bool() ? 1.0 : 0.0);
  } else {
    out.push_back(std::strtod(v.number_text().c_str(), nullptr));  // stod throws on a subnormal
  }
}

// Every number of an answer's outputs, in order.
std::vector<double> answer_numbers(const ov::Answer& a) {
  std::vector<double> got;
  for (const ov::OutputValue& v : a.values) collect_numbers(v.value, got);
  return got;
}

// Asks key about A and expects it solved, its first expected.size() numbers each within
// `relative` of the expected number's own size.
void expect_leading_numbers(const char* key, const char* A, const std::vector<double>& expected, double relative) {
  const ov::Answer a = ask(key, A);
  ASSERT_EQ(a.outcome, "SOLVED") << key << " " << A << ": " << a.message;
  const std::vector<double> got = answer_numbers(a);
  ASSERT_GE(got.size(), expected.size()) << key << " " << A << ": " << answer_outputs(a);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_LE(std::fabs(got[i] - expected[i]), relative * std::fabs(expected[i]))
        << key << " " << A << " #" << i << ": " << answer_outputs(a);
  }
}

std::string square_text(int n, double (*entry)(int, int)) {
  std::string text = "[";
  for (int i = 0; i < n; ++i) {
    text += i ? ", [" : "[";
    for (int j = 0; j < n; ++j) {
      if (j) text += ", ";
      const double x = entry(i, j);
      text += x == std::floor(x) ? std::to_string(static_cast<long long>(x)) : std::to_string(x);
    }
    text += "]";
  }
  return text + "]";
}

struct SolvedCase {
  const char* key;
  const char* A;
  const char* outputs;
};

// Results that are exact: closed forms from exact traces, determinants and minors, and
// spectra that need no QR step. Decimal entries count as the decimals they read as.
TEST(EigenvalueProcedures, ExactResults) {
  const SolvedCase cases[] = {
      {"eigenvalues_2x2", "[[2, 1], [1, 2]]", "lambda1=1.0; lambda2=3.0"},
      {"eigenvalues_2x2", "[[0, -1], [1, 0]]", R"(lambda1={"re":0.0,"im":1.0}; lambda2={"re":0.0,"im":-1.0})"},
      {"eigenvalues_2x2", "[[0, 1], [1, 0]]", "lambda1=-1.0; lambda2=1.0"},
      {"eigenvalues_2x2", "[[1, 1], [0, 1]]", "lambda1=1.0; lambda2=1.0"},
      {"eigenvalues_2x2", "[[3, 1], [-1, 1]]", "lambda1=2.0; lambda2=2.0"},
      {"eigenvalues_2x2", "[[0.1, 0], [0, 0.1]]", "lambda1=0.1; lambda2=0.1"},
      {"eigenvalues_2x2", "[[1, 2], [-2, 1]]", R"(lambda1={"re":1.0,"im":2.0}; lambda2={"re":1.0,"im":-2.0})"},
      {"eigenvalues_2x2", "[[0, 0], [0, 0]]", "lambda1=0.0; lambda2=0.0"},
      {"characteristic_polynomial", "[[2, 1], [1, 2]]", "coefficients=[1.0,-4.0,3.0]"},
      {"characteristic_polynomial", "[[1, 2, 0], [0, 3, 0], [2, -4, 2]]", "coefficients=[1.0,-6.0,11.0,-6.0]"},
      {"characteristic_polynomial", "[[0, -1, 0], [1, 0, 0], [0, 0, 0.5]]", "coefficients=[1.0,-0.5,1.0,-0.5]"},
      {"characteristic_polynomial", "[[0.1]]", "coefficients=[1.0,-0.1]"},
      {"characteristic_polynomial", "[[-2]]", "coefficients=[1.0,2.0]"},
      {"characteristic_polynomial", "[[0, 0], [0, 0]]", "coefficients=[1.0,0.0,0.0]"},
      {"characteristic_polynomial", "[[0.1, 0.2], [0.3, 0.4]]", "coefficients=[1.0,-0.5,-0.02]"},
      {"characteristic_polynomial", "[[1, 2, 3], [4, 5, 6], [7, 8, 10]]", "coefficients=[1.0,-16.0,-12.0,3.0]"},
      {"positive_definiteness", "[[2, -1], [-1, 2]]", "positive_definite=true; leading_minors=[2.0,3.0]"},
      {"positive_definiteness", "[[1, 2], [2, 1]]", "positive_definite=false; leading_minors=[1.0,-3.0]"},
      {"positive_definiteness", "[[-1, 0], [0, -1]]", "positive_definite=false; leading_minors=[-1.0,1.0]"},
      {"positive_definiteness", "[[0, 0], [0, 1]]", "positive_definite=false; leading_minors=[0.0,0.0]"},
      {"positive_definiteness", "[[1, 1], [1, 1.0000000001]]", "positive_definite=true; leading_minors=[1.0,1e-10]"},
      {"positive_definiteness", "[[5]]", "positive_definite=true; leading_minors=[5.0]"},
      {"positive_definiteness", "[[-5]]", "positive_definite=false; leading_minors=[-5.0]"},
      {"positive_definiteness", "[[4, 1, 0], [1, 3, 1], [0, 1, 2]]", "positive_definite=true; leading_minors=[4.0,11.0,18.0]"},
      {"symmetric_eigenvalues", "[[2, 0], [0, 1]]", "eigenvalues=[1.0,2.0]"},
      {"symmetric_eigenvalues", "[[5]]", "eigenvalues=[5.0]"},
      {"symmetric_eigenvalues", "[[1, 1e-20], [1e-20, 1]]", "eigenvalues=[1.0,1.0]"},
      // No rotation is made; the sort swaps the columns of the identity.
      {"symmetric_eigenvectors", "[[3, 0], [0, 1]]", "eigenvalues=[1.0,3.0]; eigenvectors=[[0.0,1.0],[1.0,0.0]]"},
      {"symmetric_eigenvectors", "[[5]]", "eigenvalues=[5.0]; eigenvectors=[[1.0]]"},
      {"symmetric_eigenvectors", "[[0, 0], [0, 2e-08]]", "eigenvalues=[0.0,2e-8]; eigenvectors=[[1.0,0.0],[0.0,1.0]]"},
      {"symmetric_eigenvectors", "[[1000, 0], [0, 1000.00002]]",
       "eigenvalues=[1000.0,1000.00002]; eigenvectors=[[1.0,0.0],[0.0,1.0]]"},
      {"general_eigenvalues", "[[-2]]", "eigenvalues=[-2.0]; spectral_radius=2.0"},
      {"general_eigenvalues", "[[3, 1], [0, 1]]", "eigenvalues=[1.0,3.0]; spectral_radius=3.0"},
      {"general_eigenvalues", "[[0, 0, 0], [0, 0, 0], [0, 0, 0]]", "eigenvalues=[0.0,0.0,0.0]; spectral_radius=0.0"},
      {"general_eigenvalues", "[[2, 5, 7], [0, -4, 1], [0, 0, 3]]", "eigenvalues=[-4.0,2.0,3.0]; spectral_radius=4.0"},
      // A 1 x 1 matrix is its own eigenvalue, its eigenvector [1.0], whatever a is.
      {"power_iteration", "[[7]]", "eigenvalue=7.0; eigenvector=[1.0]"},
      {"power_iteration", "[[0]]", "eigenvalue=0.0; eigenvector=[1.0]"},
      {"power_iteration", "[[-2.5]]", "eigenvalue=-2.5; eigenvector=[1.0]"},
      {"inverse_iteration", "[[-3]]", "eigenvalue=-3.0; eigenvector=[1.0]"},
  };
  for (const SolvedCase& c : cases) {
    const ov::Answer a = ask(c.key, c.A);
    EXPECT_EQ(a.outcome, "SOLVED") << c.key << " " << c.A << ": " << a.message;
    EXPECT_EQ(answer_outputs(a), c.outputs) << c.key << " " << c.A;
  }
}

// Results of the iterative kernels: close to the true values, and accepted.
TEST(EigenvalueProcedures, IterativeResults) {
  const double r2 = std::sqrt(0.5), r5 = 1 / std::sqrt(5.0), r3 = std::sqrt(3.0) / 2;
  struct Case {
    const char* key;
    const char* A;
    std::vector<double> expected;  // complex values as (re, im)
  } cases[] = {
      {"general_eigenvalues", "[[1, 2, 0], [0, 3, 0], [2, -4, 2]]", {1, 2, 3, 3}},
      {"general_eigenvalues", "[[0, -1, 0], [1, 0, 0], [0, 0, 0.5]]", {0.5, 0, 1, 0, -1, 1}},
      {"general_eigenvalues", "[[0, 0, 1], [1, 0, 0], [0, 1, 0]]", {1, -0.5, r3, -0.5, -r3, 1}},
      {"general_eigenvalues", "[[2, 1], [1, 3]]", {(5 - std::sqrt(5.0)) / 2, (5 + std::sqrt(5.0)) / 2, (5 + std::sqrt(5.0)) / 2}},
      {"general_eigenvalues", "[[1, 1, 0, 0], [-1, 1, 0, 0], [0, 0, 2, 3], [0, 0, -3, 2]]",
       {1, 1, 1, -1, 2, 3, 2, -3, std::sqrt(13.0)}},
      {"symmetric_eigenvalues", "[[2, 1, 0], [1, 2, 1], [0, 1, 2]]", {2 - std::sqrt(2.0), 2, 2 + std::sqrt(2.0)}},
      {"symmetric_eigenvalues", "4 1 0 0; 1 4 1 0; 0 1 4 1; 0 0 1 4",
       {2.381966011250105, 3.381966011250105, 4.618033988749895, 5.618033988749895}},
      {"symmetric_eigenvectors", "[[2, 1], [1, 2]]", {1, 3, r2, -r2, r2, r2}},
      {"symmetric_eigenvectors", "[[1, -1], [-1, 1]]", {0, 2, r2, r2, r2, -r2}},
      {"symmetric_eigenvectors", "[[2, -1, 0], [-1, 2, -1], [0, -1, 2]]",
       {2 - std::sqrt(2.0), 2, 2 + std::sqrt(2.0), 0.5, r2, 0.5, r2, 0, -r2, -0.5, r2, -0.5}},
      {"power_iteration", "[[4, 1], [2, 3]]", {5, r2, r2}},
      {"power_iteration", "[[6, -4], [0, 1]]", {6, 1, 0}},
      {"power_iteration", "[[2, 1], [1, 3]]", {(5 + std::sqrt(5.0)) / 2, 0.5257311121191336, 0.85065080835204}},
      {"power_iteration", "[[-5, 0], [0, 1]]", {-5, 1, 0}},
      {"power_iteration", "[[1, 0], [0, 3]]", {3, 0, 1}},
      {"inverse_iteration", "[[4, 1], [2, 3]]", {2, -r5, 2 * r5}},
      {"inverse_iteration", "[[2, 1], [1, 3]]", {(5 - std::sqrt(5.0)) / 2, 0.85065080835204, -0.5257311121191336}},
      {"inverse_iteration", "[[0.1, 0], [0, -0.5]]", {0.1, 1, 0}},
  };
  for (const Case& c : cases) {
    const ov::Answer a = ask(c.key, c.A);
    ASSERT_EQ(a.outcome, "SOLVED") << c.key << " " << c.A << ": " << a.message;
    const std::vector<double> got = answer_numbers(a);
    ASSERT_EQ(got.size(), c.expected.size()) << c.key << " " << c.A << ": " << answer_outputs(a);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i], c.expected[i], 1e-9) << c.key << " " << c.A << " #" << i << ": " << answer_outputs(a);
    }
  }
}

// A refusal reaches the user as the capability's name, a colon and the clause.
TEST(EigenvalueProcedures, Refusals) {
  const std::string eleven = square_text(11, [](int i, int j) { return i == j ? 1.0 : 0.0; });
  const std::string huge = "[[1e200, 1], [1, 1e200]]";
  const char* const kRepeated =
      "Eigenvalues and eigenvectors of a symmetric matrix: A has a repeated eigenvalue, so its eigenvectors are not "
      "determined up to sign.";
  const char* const kTooClose =
      "Eigenvalues and eigenvectors of a symmetric matrix: two eigenvalues of A lie too close together (a gap of at "
      "most 1e-08 of the largest) for double precision to determine their eigenvectors.";
  struct Case {
    const char* key;
    std::string A;
    const char* message;
  } cases[] = {
      {"eigenvalues_2x2", "[[1, 0, 0], [0, 1, 0], [0, 0, 1]]", "Eigenvalues of a 2 x 2 matrix: A must have 2 rows."},
      {"eigenvalues_2x2", "[[1, 2, 3], [4, 5, 6]]", "Eigenvalues of a 2 x 2 matrix: A must be square."},
      {"characteristic_polynomial", "[[1, 2, 3], [4, 5, 6]]", "Characteristic polynomial of a square matrix: A must be square."},
      {"characteristic_polynomial", eleven,
       "Characteristic polynomial of a square matrix: A may have at most 10 rows and columns."},
      {"positive_definiteness", "[[2, 1], [0, 2]]", "Positive definiteness test (Sylvester's criterion): A must be symmetric."},
      {"positive_definiteness", "[[1, 0.30000000000000004], [0.3, 1]]",
       "Positive definiteness test (Sylvester's criterion): A must be symmetric."},
      {"positive_definiteness", eleven,
       "Positive definiteness test (Sylvester's criterion): A may have at most 10 rows and columns."},
      {"symmetric_eigenvalues", "[[1, 0.30000000000000004], [0.3, 1]]",
       "Eigenvalues of a symmetric matrix (Jacobi method): A must be symmetric."},
      {"symmetric_eigenvalues", "[[1, 2], [3, 4]]", "Eigenvalues of a symmetric matrix (Jacobi method): A must be symmetric."},
      {"symmetric_eigenvalues", eleven,
       "Eigenvalues of a symmetric matrix (Jacobi method): A may have at most 10 rows and columns."},
      // Distinct eigenvalues closer than the gap 1e-08 x the largest are refused as too
      // close; equal ones (decided exactly) as repeated.
      {"symmetric_eigenvectors", "[[1000, 0], [0, 1000.000005]]", kTooClose},
      {"symmetric_eigenvectors", "[[1, 0], [0, 1]]", kRepeated},
      // The gap is relative to the largest eigenvalue, whatever its size.
      {"symmetric_eigenvectors", "[[1e-8, 0], [0, 1.00000000005e-8]]", kTooClose},
      {"symmetric_eigenvectors", "[[2, 1, 1], [1, 2, 1], [1, 1, 2]]", kRepeated},
      {"symmetric_eigenvectors", "[[1, 2], [3, 4]]", "Eigenvalues and eigenvectors of a symmetric matrix: A must be symmetric."},
      // 1e200 - 1 and 1e200 + 1: distinct, equal to working precision.
      {"symmetric_eigenvectors", huge, kTooClose},
      {"general_eigenvalues", "[[1, 2, 3], [4, 5, 6]]", "Eigenvalues of a general square matrix (QR algorithm): A must be square."},
      {"general_eigenvalues", eleven,
       "Eigenvalues of a general square matrix (QR algorithm): A may have at most 10 rows and columns."},
      {"power_iteration", "[[0, 1], [-1, 0]]",
       "Dominant eigenvalue by power iteration: there is no single real eigenvalue of largest magnitude, so the "
       "iteration does not converge."},
      {"power_iteration", "[[2, 0], [0, -2]]",
       "Dominant eigenvalue by power iteration: there is no single real eigenvalue of largest magnitude, so the "
       "iteration does not converge."},
      {"power_iteration", "[[1, 2, 3], [4, 5, 6]]", "Dominant eigenvalue by power iteration: A must be square."},
      {"inverse_iteration", "[[1, 2], [2, 4]]",
       "Smallest eigenvalue by inverse iteration: A is singular: its smallest eigenvalue is 0 and A cannot be inverted."},
      {"inverse_iteration", "[[0.1, 0.2], [0.2, 0.4]]",
       "Smallest eigenvalue by inverse iteration: A is singular: its smallest eigenvalue is 0 and A cannot be inverted."},
      {"inverse_iteration", "[[0]]",
       "Smallest eigenvalue by inverse iteration: A is singular: its smallest eigenvalue is 0 and A cannot be inverted."},
      {"inverse_iteration", "[[0, 1], [-1, 0]]",
       "Smallest eigenvalue by inverse iteration: there is no single real eigenvalue of smallest magnitude, so the "
       "iteration does not converge."},
      {"inverse_iteration", eleven, "Smallest eigenvalue by inverse iteration: A may have at most 10 rows and columns."},
      // The eigenvalues 0 and 3e308: the second lies past the largest double.
      {"general_eigenvalues", "[[1.5e308, 1.5e308], [1.5e308, 1.5e308]]",
       "Eigenvalues of a general square matrix (QR algorithm): the result is too large for double precision (beyond "
       "about 1.8e308)."},
      {"eigenvalues_2x2", "[[1.5e308, 1.5e308], [1.5e308, 1.5e308]]",
       "Eigenvalues of a 2 x 2 matrix: the result is too large for double precision (beyond about 1.8e308)."},
      {"characteristic_polynomial", "[[1e200, 0], [0, 1e200]]",
       "Characteristic polynomial of a square matrix: the coefficients of the characteristic polynomial of A lie "
       "beyond the range of double-precision numbers."},
      {"positive_definiteness", "[[1e200, 0], [0, 1e200]]",
       "Positive definiteness test (Sylvester's criterion): the leading minors of A lie beyond the range of "
       "double-precision numbers."},
  };
  for (const Case& c : cases) {
    const ov::Answer a = ask(c.key, c.A);
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.key << " " << c.A;
    EXPECT_EQ(a.message, c.message) << c.key << " " << c.A;
  }
}

// The 10 x 10 limit is the bodies' own: the largest matrices answer.
TEST(EigenvalueProcedures, TenByTenMatricesAnswer) {
  const std::string A = square_text(10, [](int i, int j) { return i == j ? 4.0 + i : (i + 2 * j) % 5 - 2.0; });
  const std::string S = square_text(10, [](int i, int j) { return i == j ? 10.0 + i : 1.0 / (1 + i + j); });
  for (const char* key : {"characteristic_polynomial", "general_eigenvalues", "power_iteration", "inverse_iteration"}) {
    const ov::Answer a = ask(key, A);
    EXPECT_EQ(a.outcome, "SOLVED") << key << ": " << a.message;
  }
  for (const char* key : {"symmetric_eigenvalues", "symmetric_eigenvectors", "general_eigenvalues"}) {
    const ov::Answer a = ask(key, S);
    EXPECT_EQ(a.outcome, "SOLVED") << key << ": " << a.message;
  }
  const ov::Answer pd = ask("positive_definiteness", S);
  EXPECT_EQ(pd.outcome, "SOLVED") << pd.message;
  EXPECT_EQ(answer_outputs(pd).rfind("positive_definite=true", 0), 0u) << answer_outputs(pd);
}

// A norm whose n-th power leaves the double range: lambda^k and |A|_F^k overflow in
// the power-sum check, which must still accept a sound spectrum.
TEST(EigenvalueProcedures, LargeNormSpectraAreAccepted) {
  std::string A = "[";
  for (int i = 0; i < 10; ++i) {
    A += i ? ", [" : "[";
    for (int j = 0; j < 10; ++j) A += std::string(j ? ", " : "") + (j < i ? "0" : j == i ? std::to_string(i + 1) + "e31" : "1e31");
    A += "]";
  }
  A += "]";
  for (const char* key : {"general_eigenvalues", "power_iteration"}) {
    const ov::Answer a = ask(key, A);
    EXPECT_EQ(a.outcome, "SOLVED") << key << ": " << a.message;
  }
  const ov::Answer a = ask("general_eigenvalues", A);
  ASSERT_FALSE(a.values.empty());
  EXPECT_EQ(ov::write_json(a.values[0].value), "[1e+31,2e+31,3e+31,4e+31,5e+31,6e+31,7e+31,8e+31,9e+31,1e+32]");
}

// Answers across the double range against closed forms: a graded matrix whose small
// eigenvalue must keep its own digits, results at and near the largest double, and
// subnormal data, whose results are as exact as the spacing 4.94e-324 of the subnormal
// numbers lets them be. Each number within 1e-14 of its own size plus `spacing`.
TEST(EigenvalueProcedures, EndsOfTheDoubleRange) {
  const double r2 = std::sqrt(0.5), r5 = 1 / std::sqrt(5.0);
  const char* const graded = "[[1e200, 1e-200], [1e-200, 1e-200]]";  // 1e-200 - 1e-600 and 1e200 + 1e-600
  const char* const near_max = "[[1.5e308, 1e307], [1e307, 1.5e308]]";  // 1.5e308 -+ 1e307
  const char* const at_max = "[[1.7976931348623157e308, 0], [0, 1]]";
  const char* const below_mid_pair =
      "[[1.7976931348623157e308, -1.9699650997649577e300], [1.9699650997649577e300, 1.7976931348623157e308]]";
  const char* const subnormal_pair = "[[4e-316, 1e-316], [2e-316, 3e-316]]";  // 2e-316 and 5e-316
  // a + 2 b cos(k pi / 4) for the tridiagonal Toeplitz matrix (a, b).
  const double a = 1.999997e-318, b = 1e-318;
  const double sub = 2 * 4.94e-324;
  struct Case {
    const char* key;
    const char* A;
    std::vector<double> expected;  // eigenvalues, then eigenvector entries; complex as (re, im)
    double spacing;
  } cases[] = {
      {"symmetric_eigenvalues", graded, {1e-200, 1e200}, 0},
      {"symmetric_eigenvectors", graded, {1e-200, 1e200, 0, 1, 1, 0}, 1e-15},
      {"general_eigenvalues", graded, {1e-200, 1e200, 1e200}, 0},
      {"eigenvalues_2x2", graded, {1e-200, 1e200}, 0},
      {"power_iteration", graded, {1e200, 1, 0}, 1e-15},
      {"inverse_iteration", graded, {1e-200, 0, 1}, 1e-15},
      {"symmetric_eigenvalues", near_max, {1.4e308, 1.6e308}, 0},
      {"symmetric_eigenvectors", near_max, {1.4e308, 1.6e308, r2, -r2, r2, r2}, 0},
      {"general_eigenvalues", near_max, {1.4e308, 1.6e308, 1.6e308}, 0},
      {"eigenvalues_2x2", near_max, {1.4e308, 1.6e308}, 0},
      {"power_iteration", near_max, {1.6e308, r2, r2}, 0},
      {"inverse_iteration", near_max, {1.4e308, r2, -r2}, 0},
      {"symmetric_eigenvalues", at_max, {1, 1.7976931348623157e308}, 0},
      {"general_eigenvalues", at_max, {1, 1.7976931348623157e308, 1.7976931348623157e308}, 0},
      {"power_iteration", at_max, {1.7976931348623157e308, 1, 0}, 1e-15},
      {"eigenvalues_2x2", at_max, {1, 1.7976931348623157e308}, 0},
      // a +- c i with |a + c i| a hair below 2^1024 - 2^970: the radius is the largest
      // double, though the modulus of the parts shown (a rounds up) overflows.
      {"general_eigenvalues", below_mid_pair,
       {1.7976931348623157e308, 1.9699650997649577e300, 1.7976931348623157e308, -1.9699650997649577e300,
        1.7976931348623157e308},
       0},
      {"symmetric_eigenvalues", "[[1.999997e-318, 1e-318, 0], [1e-318, 1.999997e-318, 1e-318], [0, 1e-318, 1.999997e-318]]",
       {a - std::sqrt(2.0) * b, a, a + std::sqrt(2.0) * b}, sub},
      {"symmetric_eigenvectors", "[[2e-319, 1e-319], [1e-319, 2e-319]]", {1e-319, 3e-319, r2, -r2, r2, r2}, sub},
      {"general_eigenvalues", "[[1e-320, 2e-320, 0], [0, 3e-320, 0], [2e-320, -4e-320, 2e-320]]",
       {1e-320, 2e-320, 3e-320, 3e-320}, sub},
      {"eigenvalues_2x2", "[[2e-317, 1e-317], [1e-317, 2e-317]]", {1e-317, 3e-317}, sub},
      {"power_iteration", subnormal_pair, {5e-316, r2, r2}, sub},
      {"inverse_iteration", subnormal_pair, {2e-316, -r5, 2 * r5}, sub},
  };
  for (const Case& c : cases) {
    const ov::Answer answer = ask(c.key, c.A);
    ASSERT_EQ(answer.outcome, "SOLVED") << c.key << " " << c.A << ": " << answer.message;
    const std::vector<double> got = answer_numbers(answer);
    ASSERT_EQ(got.size(), c.expected.size()) << c.key << " " << c.A << ": " << answer_outputs(answer);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_LE(std::fabs(got[i] - c.expected[i]), 1e-14 * std::fabs(c.expected[i]) + c.spacing)
          << c.key << " " << c.A << " #" << i << ": " << answer_outputs(answer);
    }
  }
  // Just past the largest double: 0 and 3e308.
  const char* const past_max = "[[1.5e308, 1.5e308], [1.5e308, 1.5e308]]";
  for (const char* key : {"symmetric_eigenvalues", "symmetric_eigenvectors", "power_iteration"}) {
    const ov::Answer answer = ask(key, past_max);
    EXPECT_EQ(answer.outcome, "INVALID_INPUT") << key;
    EXPECT_NE(answer.message.find(": the result is too large for double precision (beyond about 1.8e308)."),
              std::string::npos)
        << key << ": " << answer.message;
  }
}

// Matrices at the ends of the double range that were answered wrong, refused with a
// false cause, slowly, or not at all. Each eigenvalue and eigenvector entry is the double
// nearest the exact one, as an independent computation gives it (the eigenvector of a
// diagonal entry whose column is 0 off the diagonal is a standard one; the others were
// computed at 6000 digits); a tie of moduli is refused with its cause.
TEST(EigenvalueProcedures, RangeEndReproducers) {
  // Column 7 is 0 off the diagonal: its entry is the smallest eigenvalue, e_7 its vector,
  // where solves shifted off it by a rounding see a pseudo-eigenvector of the O(1) chain.
  const char* const chain7 =
      "[[2.345346368299595e-272, -2, 0, 0, 0, 0, 0], [0, -3.8131089584479244e-272, 0, 0, 0, 0, 0], [0, 0, 0, "
      "-1.1830521861667747e-271, 1, 0, 0], [0, 0, 1.1830521861667747e-271, 0, 0, 0, 0], [0, 0, 0, 0, "
      "-1.1830521861667747e-271, 3, 0], [-1, 0, 0, 0, 0, 2.612473932804999e-272, 0], [0, 1, 0, 0, 0, 0, "
      "-1.8811781418353846e-272]]";
  // The same kind at 8 x 8 with the largest eigenvalue, column 4 0 off the diagonal.
  const char* const chain8 =
      "[[6.721279090445841e-272, 0, 0, 0, 3, 0, 0, -2], [-2, -6.962830298648887e-273, 0, 0, -3, 0, 0, -3], [0, 0, "
      "-6.812548629657844e-272, 0, 0, 0, 2, 0], [0, 0, 0, 7.019902652625411e-272, 0, 0, -3, 0], [0, 0, 0, 0, "
      "5.190743024413166e-272, -3, 2, 0], [0, 0, 0, 0, 0, -3.4137175899612126e-272, 3, 0], [0, 0, 0, 0, 0, 0, "
      "-4.101663661588469e-272, 0], [0, 0, 0, 0, 0, 0, 0, 6.981512412202756e-272]]";
  // A simple smallest eigenvalue of 1e-299 whose eigenvector no precision was said to settle.
  const char* const chain10 =
      "[[9.61740318005104e-299, 0, 0, 0, 0, 0, 0, 0, 0, 0], [1, 0, 0, -2.3238263139493465e-299, 0, 0, 0, 0, 0, 0], "
      "[0, 0, -3.002442492352851e-299, 0, 0, 2, 0, 0, 0, 0], [0, 2.3238263139493465e-299, 1, 0, 0, 0, 2, 0, 0, 0], "
      "[0, 0, 3, 0, 9.340120609571833e-299, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, -9.579906266707223e-299, 0, 0, 0, 0], "
      "[0, 0, 2, 0, 0, 0, 5.165818904992451e-299, 0, 2, 0], [-1, 0, 1, 0, 0, 0, 2, 2.368839801573885e-299, 0, 0], "
      "[0, 0, 1, 0, 0, 0, 0, 0, -1.0663016620242179e-299, 0], [0, -2, 0, 3, 2, -3, 2, 0, 0, 6.362021723992718e-299]]";
  // The eigenvalues are -2.499999999e-301 (less 1e-901), 0 and 1e300 (plus 2.5e-301).
  const char* const graded3 = "[[1e300, 0, 0.5], [0, 0, 0], [0.5, 0, 1e-310]]";
  struct Case {
    const char* key;
    std::string A;
    std::vector<double> expected;  // eigenvalues, then eigenvector entries, each exactly
  } cases[] = {
      {"inverse_iteration", chain7, {-1.8811781418353846e-272, 0, 0, 0, 0, 0, 0, 1}},
      {"power_iteration", chain8, {7.019902652625411e-272, 0, 0, 0, 1, 0, 0, 0, 0}},
      {"inverse_iteration", chain10,
       {-1.0663016620242179e-299, 0, 1.191521066511889e-298, 0, 5.467365981406948e-299, 0, 0, 0, 9.757601504309873e-299, 0,
        1}},
      {"symmetric_eigenvectors", graded3, {-2.499999999e-301, 0, 1e300, -5e-301, 0, 1, 0, 1, 0, 1, 0, 5e-301}},
  };
  for (const Case& c : cases) {
    const ov::Answer answer = ask(c.key, c.A);
    ASSERT_EQ(answer.outcome, "SOLVED") << c.key << " " << c.A << ": " << answer.message;
    EXPECT_EQ(answer_numbers(answer), c.expected) << c.key << " " << c.A << ": " << answer_outputs(answer);
  }
  // A complex pair and a real eigenvalue of one modulus, 1e-300, above seven smaller
  // ones: refused with that cause, as the same tie at unit size is.
  std::string tie = "[[0, -1e-300, 0, 0, 0, 0, 0, 0, 0, 0], [1e-300, 0, 0, 0, 0, 0, 0, 0, 0, 0], [0, 0, -1e-300";
  for (int k = 1; k <= 7; ++k) {
    tie += ", 0";
  }
  tie += "]";
  for (int k = 1; k <= 7; ++k) {
    tie += ", [";
    for (int j = 0; j < 10; ++j) tie += (j ? ", " : "") + (j == k + 2 ? std::to_string(k) + "e-301" : std::string("0"));
    tie += "]";
  }
  tie += "]";
  const ov::Answer refused = ask("power_iteration", tie);
  EXPECT_EQ(refused.outcome, "INVALID_INPUT") << tie;
  EXPECT_EQ(refused.message,
            "Dominant eigenvalue by power iteration: there is no single real eigenvalue of largest magnitude, so the "
            "iteration does not converge.")
      << tie;
}

// Permuted triangular and block matrices mixing entries at 1 with entries near 1e-300
// and subnormal diagonals, whose characteristic polynomials' integers run to thousands
// of digits; and a spectrum beyond the double range. Each answer is the exact eigenvalue
// and the null vector of A - lambda I over the rationals, normalized at 400 digits, each
// entry rounded once (sympy and mpmath); the refusal names the cause that holds.
TEST(EigenvalueProcedures, RangeEndMatricesOfManyBinades) {
  struct Case {
    const char* key;
    const char* A;
    std::vector<double> expected;  // the eigenvalue, then the eigenvector's entries
  } cases[] = {
      {"inverse_iteration",
       "[[-4, 0, 0, 0, 0, 0, 0, 0], [0, -3e-310, -1, 1, 0, 1, 0, 0], [-1, 0, -6e-318, 2e-300, 0, 0, 0, 0], [2, 0, 0, -2, 1, 0, "
       "0, 0], [0, 0, 0, 0, -7e-318, 0, 0, 0], [2, 0, 0, -1e-300, 0, -8, 0, 0], [0, 2e-300, 0, 0, 0, 0, -9, 0], [0, 0, 0, 0, 0, "
       "0, 0, -6]]",
       {-6e-318, 0, 1, -2.99999994e-310, 0, 0, 0, 2.2222222222222223e-301, 0}},
      {"inverse_iteration",
       "[[3, 0, 0, 0, 0, 0, 0, 0, 0, 0], [0, -6e-318, 0, 0, 2, -1, 0, 0, 2e-300, 0], [0, 0, -2, 0, -2, 0, 0, 0, 0, 0], [0, 0, 0, "
       "3, 0, 0, 0, 0, 0, 0], [0, 0, 0, 0, -2, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 3, 0, 0, -1, 0], [0, 0, 0, 0, 0, 0, -1e-310, "
       "2e-300, 0, 0], [-1, 0, 0, 0, 0, 0, 0, 7, -2, 0], [0, 0, 0, 0, 0, 0, 0, 0, -7e-318, 0], [0, 0, 0, 0, 0, 0, 0, 0, 0, -8]]",
       {-6e-318, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"inverse_iteration",
       "[[-4, -1, 0, 0, 0, 0, 0, 0, -1, 1e-300], [0, 5, 0, 0, -1e-300, 0, 0, 0, 0, 0], [0, 0, -8, 0, 0, 0, 0, 0, 0, 0], [0, -2, "
       "0, 2, 0, 0, 0, 0, -1, 0], [0, 0, 1, 0, -8, 1, 0, 0, 0, 0], [0, 0, 0, 0, 0, -6e-318, 0, 0, 0, 0], [0, 0, 0, 0, 1, 0, -8, "
       "1e-300, 0, -1], [0, 0, 0, 0, 0, 0, 0, -9, 0, 0], [0, 0, 1e-310, 0, 0, 0, 0, 0, -3, 0], [0, 0, 0, 0, 0, 1, 0, -2, 0, "
       "-7e-318]]",
       {-6e-318, 2.4806946917841692e-301, 0, 0, 0, 1.24035e-319, 9.92277e-319, -0.12403473458920845, 0, 0, 0.9922778767136676}},
      // Symmetric: a block at 1 and a block at 1e-300, with repeated eigenvalues in each.
      {"inverse_iteration",
       "[[2e-300, 0, 0, 0, 0, 0, 0, 0, 0], [0, 3e-300, 0, 0, 0, 0, 0, 1e-300, 0], [0, 0, 4, 0, 0, -1, 0, 0, 0], [0, 0, 0, "
       "-1e-300, 0, 0, 0, 0, 0], [0, 0, 0, 0, -1, 2, 0, 0, 0], [0, 0, -1, 0, 2, 3, 0, 0, 0], [0, 0, 0, 0, 0, 0, 3, 0, 0], [0, "
       "1e-300, 0, 0, 0, 0, 0, -1e-300, 0], [0, 0, 0, 0, 0, 0, 0, 0, 3e-300]]",
       {-1e-300, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const ov::Answer answer = ask(c.key, c.A);
    ASSERT_EQ(answer.outcome, "SOLVED") << c.key << " " << c.A << ": " << answer.message;
    EXPECT_EQ(answer_numbers(answer), c.expected) << c.key << " " << c.A << ": " << answer_outputs(answer);
  }
  // Eigenvalues from 6.7e299 to the pair -2.584e308 +- 1.731e308 i (mpmath), whose
  // modulus, 3.1e308, and real part lie past the largest double.
  const char* const beyond =
      "[[1e300, 0, 1.797e308, -1e300, 1.797e308, -1e300, 0, 2, -1e300, 1.797e308], [-1, -1e300, 0, -1.797e308, 1e300, 2, 1, "
      "-1.797e308, 0.5, 1e300], [1.797e308, 0, -1, -1e300, 0.5, 2, 1.797e308, 2, 1.797e308, 2], [-1e300, 2, 0, -1.797e308, "
      "-1.797e308, 0.5, 1e300, 1e300, 1.797e308, 0.5], [-1.797e308, 0, -1e300, 1, 0.5, 0, 1.797e308, -1, 1, 0], [1, 2, 1e300, "
      "-1e300, 0, -1.797e308, 1, 0, 2, -1.797e308], [0, -1.797e308, -1, 0, 2, -1, -1.797e308, 2, 0, 0.5], [0.5, 1, 2, 2, 1, -1, "
      "0, -1, 1e300, 2], [0.5, -1.797e308, -1.797e308, 1.797e308, 0.5, 0.5, -1.797e308, 1.797e308, -1.797e308, 2], [-1e300, "
      "-1, 0, 2, 2, -1, 0.5, 0, 0, 1e300]]";
  const ov::Answer refused = ask("general_eigenvalues", beyond);
  EXPECT_EQ(refused.outcome, "INVALID_INPUT");
  EXPECT_EQ(refused.message,
            "Eigenvalues of a general square matrix (QR algorithm): the result is too large for double precision (beyond "
            "about 1.8e308).");
}

// Graded matrices, whose rows and columns differ in scale by up to 10^300: the QR steps
// and the iterations see them balanced, so every eigenvalue keeps its digits, and every
// eigenvector entry, however small, its own (each number within 1e-13 of its own size).
// D A D^-1 keeps the eigenvalues of A; its eigenvectors are D x for those x of A.
TEST(EigenvalueProcedures, GradedMatrices) {
  const double s21 = std::sqrt(21.0), s30 = std::sqrt(30.0);
  struct Case {
    const char* key;
    const char* A;
    std::vector<double> expected;  // complex values as (re, im)
  } cases[] = {
      // [[4, 1, 2], [1, 3, 0], [2, 1, 5]] (eigenvalues (9 -+ sqrt 21) / 2 and 3) with
      // D = diag(10^g), g = (0, 150, -120) and (0, -300, 0).
      {"general_eigenvalues", "[[4, 1e-150, 2e120], [1e150, 3, 0], [2e-120, 1e-270, 5]]",
       {(9 - s21) / 2, 3, (9 + s21) / 2, (9 + s21) / 2}},
      {"general_eigenvalues", "[[4, 1e300, 2], [1e-300, 3, 0], [2, 1e300, 5]]", {(9 - s21) / 2, 3, (9 + s21) / 2, (9 + s21) / 2}},
      // A rotation graded by 10^300: a conjugate pair, told apart from real values at
      // the balanced size.
      {"general_eigenvalues", "[[0, -1e300, 0], [1e-300, 0, 0], [0, 0, 0.5]]", {0.5, 0, 1, 0, -1, 1}},
      // No similarity of this grading: 7e-200 alone in its row, and the block of rows 0
      // and 2 with the product 30 of its off-diagonal entries: -+ sqrt(30) to far below
      // rounding. Balancing it leaves entries below the normal range.
      {"general_eigenvalues", "[[-6e-200, -3e200, 6e-200], [0, 7e-200, 0], [5e200, 5e-200, 5e-200]]", {-s30, 7e-200, s30, s30}},
      // [[4, 1], [2, 3]] (5 with (1, 1), 2 with (-1, 2)) graded by (0, 150) and (0, -300).
      {"power_iteration", "[[4, 1e-150], [2e150, 3]]", {5, 1e-150, 1}},
      {"inverse_iteration", "[[4, 1e-150], [2e150, 3]]", {2, -5e-151, 1}},
      {"power_iteration", "[[4, 1e300], [2e-300, 3]]", {5, 1, 1e-300}},
      {"inverse_iteration", "[[4, 1e300], [2e-300, 3]]", {2, 1, -2e-300}},
      // Balancing that rounds an entry on the way would lose this eigenvector, whose
      // entries rest on the smallest ones of A (reference: 60 digits by a Python script).
      {"inverse_iteration", "[[-2e-200, 0, 2e-200], [-2e200, 1e-200, 8e200], [7e-200, 5e-200, 3e-200]]",
       {-1.5e-200, -0.51965584196930472, 0.84444074320012018, -0.12991396049232618}},
      // Rows graded apart by 10^151: the smallest eigenvalue, 9.3e-128, lies far below the
      // rounding of the balanced matrix (whose other eigenvalues are -+ 6324.6), and the
      // larger entries of its eigenvector rest on digits of it that the iteration in
      // doubles loses; inverse iteration on the exact decimals keeps them (reference: 500
      // digits by a Python script).
      {"inverse_iteration", "[[-8e-17, 8e-17, -6e-17], [5e23, 0, -1e23], [-2e-128, 6e-128, 4e-128]]",
       {9.3e-128, 0.14349920066683505, 0.68162120316746647, 0.7174960033341752}},
      // Eigenvalues far apart at their own sizes, though 2e-20 and 3e-20 lie close beside 1.
      {"symmetric_eigenvectors", "[[1, 0, 0], [0, 2e-20, 0], [0, 0, 3e-20]]", {2e-20, 3e-20, 1, 0, 1, 0, 0, 0, 1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    const ov::Answer a = ask(c.key, c.A);
    ASSERT_EQ(a.outcome, "SOLVED") << c.key << " " << c.A << ": " << a.message;
    const std::vector<double> got = answer_numbers(a);
    ASSERT_EQ(got.size(), c.expected.size()) << c.key << " " << c.A << ": " << answer_outputs(a);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_LE(std::fabs(got[i] - c.expected[i]), 1e-13 * std::fabs(c.expected[i]) + (c.expected[i] == 0 ? 1e-15 : 0))
          << c.key << " " << c.A << " #" << i << ": " << answer_outputs(a);
    }
  }
}

// Matrices far from normal, whose entries span many orders of magnitude: a conjugate pair
// far smaller than |A| is no pair of real values (nor of zeros), and an eigenvector is
// right in its large entries though a vector with a tiny residual is not (references:
// the exact characteristic polynomial and exact null vectors).
TEST(EigenvalueProcedures, FarFromNormal) {
  struct Case {
    const char* key;
    const char* A;
    std::vector<double> expected;  // complex values as (re, im); an eigenvalue, then its eigenvector
  } cases[] = {
      // det A = 3.735e-5: no eigenvalue is 0.
      {"general_eigenvalues", "[[0, -675e-8, -600e-8], [5e-11, -45e-11, 10e-11], [0, 249e9, 332e9]]",
       {3.32e11, -2.625e-10, 1.0603352948478136e-8, -2.625e-10, -1.0603352948478136e-8, 3.32e11}},
      {"general_eigenvalues", "[[124e7, -124e7, -310e7], [-132e18, 132e18, 220e18], [77e1, 99e1, -11e1]]",
       {1.3200000000124e20, -879.9999999900972, 1348579.2124490063, -879.9999999900972, -1348579.2124490063,
        1.3200000000124e20}},
      // Eigenvalues -2, 4 and 5; 5 has (0, -1/5000, 1).
      {"power_iteration", "[[1.6e1, -3.6e13, -7.2e9], [-6e-12, 2.4e1, 3.8e-3], [6e-8, -1.9e5, -3.3e1]]",
       {5, 0, -1.9999999600000012e-4, 0.9999999800000006}},
      // Eigenvalues 1, 3, -7 and 9; 1 has (1e-11, -1e-11, 1, 0).
      {"inverse_iteration", "[[-5, -2.6e1, -2e-10, 5.2e-22], [8, 9, 0, 8e-23], [1e12, 1.4e12, 5, 4e-12], [6e23, 1e24, 4e12, -3]]",
       {1, 1e-11, -1e-11, 1, 0}},
      // Single extreme eigenvalues, though at the size of |A| they cannot be told apart:
      // 2.0199672667757776e7 before a pair of modulus 4.56e51, and -6.7e88 before -4.7e54.
      {"inverse_iteration",
       "[[-1.52e52, -6e53, 0, -4.68e46], [0, 2.0199672667757776e7, 0, 0], [-6.9999999864e68, -9e59, 7e60, -2.79999999636e63], "
       "[7.2e57, 5e52, 0, 2.08e52]]",
       {2.0199672667757776e7, -2.5998945971228044e-8, -4.3331584743385546e-11, 0.99995950246267543, 0.008999635248049094}},
      {"power_iteration",
       "[[-4.7e54, -9.4e58, 0, 0, 5e71], [0, 3.5e20, 0, 0, 6e62], [0, -1.05e26, 20.00009, -15000.06, 5e70], "
       "[0, -1.4e23, 0.03000012, -22.50008, 9e59], [0, 0, 0, 0, -6.7e88]]",
       {-6.7e88, -7.4626865671641791e-18, -8.9552238805970149e-27, -7.4626865671641791e-19, -1.3432835820895522e-29, 1}},
      // A symmetric D S D whose eigenvectors rotations at no scale determine: each from
      // the exact entries, every entry right at its own size.
      {"symmetric_eigenvectors",
       "[[-3e96, 2e62, 1e83, 1e14, 2e26], [2e62, -4e28, 1e49, -1e-20, 0.00000001], [1e83, 1e49, 0, 40, 0], "
       "[1e14, -1e-20, 40, 0, -3e-56], [2e26, 0.00000001, 0, -3e-56, 5e-44]]",
       {-3e96, -1.1e29, -2.7910714285714286e-67, 5.0909090909090909e-44, 3.3333333333333333e69,
        1, -6.6666666666666667e-35, -3.3333333333333333e-14, -3.3333333333333333e-83, -6.6666666666666667e-71,
        -1e-34, 1, -5e-21, 2e-48, 9.0909090909090909e-38,
        -1.8392857142857143e-82, -2.1607142857142857e-48, -5.7321428571428571e-69, 1, 1.7678571428571429e-12,
        9.0909090909090909e-72, -9.0909090909090909e-38, -1.5454545454545455e-57, -1.7678571428571429e-12, 1,
        3.3333333333333333e-14, 5e-21, 1, 1.3e-68, 2e-57}},
  };
  for (const Case& c : cases) {
    expect_leading_numbers(c.key, c.A, c.expected, 1e-12);
    const std::vector<double> got = answer_numbers(ask(c.key, c.A));
    EXPECT_EQ(got.size(), c.expected.size()) << c.key << " " << c.A;
    for (double x : got) EXPECT_FALSE(std::signbit(x) && x == 0) << c.key << " " << c.A << " shows -0.0";
  }
}

// Symmetric matrices graded on both sides, A = D S D with S of entries near 1 (positive
// definite or indefinite) and D spread over 1e+-8, 1e+-50 and 1e+-120: every eigenvalue
// right at its own size, however far below |A| it lies, in each capability that shows
// the spectrum (references: the real roots of the exact characteristic polynomial of the
// decimals, to 80 digits by a Python script). The first two are S = [[4, 1, 1], [1, 3,
// 0], [1, 0, 2]] with D = diag(1e100, 1, 1e-100) (det A = 19), and an indefinite one
// whose small eigenvalues differ in sign.
TEST(EigenvalueProcedures, MatricesGradedOnBothSides) {
  struct Case {
    const char* A;
    std::vector<double> eigenvalues;  // ascending
  } cases[] = {
      {"[[4e200, 1e100, 1], [1e100, 3, 0], [1, 0, 2e-200]]", {1.7272727272727273e-200, 2.75, 4e200}},
      {"[[-1.57e219, -2.858e176, -6.81e119], [-2.858e176, -4.74e131, -1.872e76], [-6.81e119, -1.872e76, -2.347e20]]",
       {-1.57e219, -1.5418192209145184e20, 5.155252229299363e133}},
      {"[[4e20, 1e10, 1], [1e10, 3, 0], [1, 0, 2e-20]]", {1.7272727272727272e-20, 2.75, 4e20}},
      {"[[5840627748788417.0, -5811182.831253838, -0.1655698330083376], [-5811182.831253838, 1.2912164930130199, 2.6777781915061013e-09], [-0.1655698330083376, 2.6777781915061013e-09, 1.243922637233132e-16]]", {1.1478566293445894e-16, 1.2854346066558104, 5840627748788417.0}},
      {"[[191677637.40983987, -409230344041.17395, 5.8912772167132536e-05, 3987.726089659903, 0.4146112339043442], [-409230344041.17395, 1.7250988482665456e+16, -0.0711864676316889, 1004254.1186452869, 8300.84321249245], [5.8912772167132536e-05, -0.0711864676316889, 1.1042426462556377e-16, -2.8057604038839953e-09, 1.5867378049636726e-14], [3987.726089659903, 1004254.1186452869, -2.8057604038839953e-09, 1.26428328812223, 6.486989438113093e-05], [0.4146112339043442, 8300.84321249245, 1.5867378049636726e-14, 6.486989438113093e-05, 2.6657533623083113e-08]]", {7.803265283879726e-17, 1.8404304883764364e-08, 1.1757896868097681, 181969818.35394782, 1.7250988492373276e+16}},
      {"[[-250963719573356.06, -1.5486894948107648, -7087884.298746339], [-1.5486894948107648, 8.531815103813915e-17, -1.7045441820662403e-08], [-7087884.298746339, -1.7045441820662403e-08, 0.6850386067794689]]", {-250963719573356.25, 8.837289570179802e-15, 0.8852193497084501}},
      {"[[1.778425552342666e+16, -16523.544046159448, 134642253.2143263, 1.7832400201302974, -152179717030.42377], [-16523.544046159448, 1.033859950654137e-08, -0.00014701736013029737, -1.7630575654445269e-12, -0.36844457396306224], [134642253.2143263, -0.00014701736013029737, 0.6074775611669225, -7.064409471139697e-09, -13028.682935153438], [1.7832400201302974, -1.7630575654445269e-12, -7.064409471139697e-09, -8.708955240819316e-17, -0.00011791532842096918], [-152179717030.42377, -0.36844457396306224, -13028.682935153438, -0.00011791532842096918, -162705106.68010703]]", {-164007308.01917976, -3.9307661893021076e-09, -4.781164735285709e-16, 0.44815640300151466, 1.7784255524728862e+16}},
      {"[[1.6001431259491197e+100, 0.43852125266915887, 6.558010972384701e+49], [0.43852125266915887, 1.3923192082228403e-100, -6.00914021356131e-51], [6.558010972384701e+49, -6.00914021356131e-51, 1.9294152831896423]]", {9.0517888334949e-101, 1.660642401461276, 1.6001431259491197e+100}},
      {"[[1.9483920807775155e+50, 7.219432120094632e-26, 1.2106741984517023e+25, 0.14788091828747135, 3.2247558786047057e+74], [7.219432120094632e-26, 1.5162274906543117e-100, 8.737530728910877e-51, 5.826679912955923e-76, -0.6864583675763791], [1.2106741984517023e+25, 8.737530728910877e-51, 3.017372693312128, 9.31984084413672e-26, -4.6480305040365346e+49], [0.14788091828747135, 5.826679912955923e-76, 9.31984084413672e-26, 2.1266952396086853e-50, -1.0201074399652997e+25], [3.2247558786047057e+74, -0.6864583675763791, -4.6480305040365346e+49, -1.0201074399652997e+25, 1.8379843716974447e+100]]", {8.764667752033022e-101, 1.403325678720387e-50, 2.017161796103706, 1.8918135231100653e+50, 1.8379843716974447e+100}},
      {"[[-1.8969568358857823e-100, -1.8316836575009254, 1.458804751383163e-50], [-1.8316836575009254, -1.754446100664451e+99, -8.496763909388206e+48], [1.458804751383163e-50, -8.496763909388206e+48, -0.4309247135891976]]", {-1.754446100664451e+99, -0.38977497584317056, 3.1345140056969782e-99}},
      {"[[-1.299539669663652e-102, 1.3148348052188513e-25, 1.490122461080254e-75, 1.985895104921503, -1.0950403656266156e-50], [1.3148348052188513e-25, 1.7010182836537447e+50, 1.7556229553796026, 1.594951539227163e+75, 1.3124125157592248e+24], [1.490122461080254e-75, 1.7556229553796026, -1.6198511849246981e-50, 5.214983872677648e+24, -8.220035398747996e-26], [1.985895104921503, 1.594951539227163e+75, 5.214983872677648e+24, -9.652404600101374e+99, -1.7274502861294687e+50], [-1.0950403656266156e-50, 1.3124125157592248e+24, -8.220035398747996e-26, -1.7274502861294687e+50, 0.9068212156864135]]", {-9.652404600101374e+99, -2.923274624835527e-50, -2.126625641607865e-100, 2.2883016403902205, 4.336496714029922e+50}},
      {"[[2.0299654867646794e+240, -1.4272980300459361, -7.966727822908528e+119], [-1.4272980300459361, 1.9046685044331637e-240, 7.54333393443043e-121], [-7.966727822908528e+119, 7.54333393443043e-121, 1.8790947687641575]]", {8.770432179197999e-241, 1.5664355013129647, 2.0299654867646794e+240}},
      {"[[1.8655316382908645e-240, 5.049859102489318e-62, -5.272450593110284e-181, -2.449785726332154e-122, -1.0059347417688955], [5.049859102489318e-62, 2.469532866740648e+120, 0.362520321802614, 1.5570702125280803e+60, 1.0674361613543595e+180], [-5.272450593110284e-181, 0.362520321802614, 1.4847941056487751e-120, 2.866860043019808e-62, 1.0540115977956305e+60], [-2.449785726332154e-122, 1.5570702125280803e+60, 2.866860043019808e-62, 2.039140079992414, 6.65236396410315e+119], [-1.0059347417688955, 1.0674361613543595e+180, 1.0540115977956305e+60, 6.65236396410315e+119, 2.4121359521605025e+240]]", {1.314117385581955e-240, 9.823744419125823e-121, 1.057357411757236, 1.997163157418761e+120, 2.4121359521605025e+240}},
      {"[[-1.4734459316036416e+240, 6.582569372075246e+119, 0.5423845099128384], [6.582569372075246e+119, 1.3541693402009494, 6.400158539021263e-121], [0.5423845099128384, 6.400158539021263e-121, 1.9231050342152753e-240]]", {-1.4734459316036416e+240, 1.6504414281565952e-240, 1.6482433785406132}},
      {"[[-9.629240811030132e-121, -1.0481779807044362e-60, -1.6706880709481668e-180, -0.34815041865221635, 1.1276045734227668e+60], [-1.0481779807044362e-60, 1.4163162217562921, 1.9240277224265952e-120, -1.4561612329336805e+60, -1.7069800385597528e+120], [-1.6706880709481668e-180, 1.9240277224265952e-120, 1.5719277848175175e-240, 3.3308489892952095e-61, 1.8319324467655536], [-0.34815041865221635, -1.4561612329336805e+60, 3.3308489892952095e-61, 1.485330212634956e+120, 9.717732246729498e+179], [1.1276045734227668e+60, -1.7069800385597528e+120, 1.8319324467655536, 9.717732246729498e+179, -1.5988778835622951e+240]]", {-1.5988778835622951e+240, -1.4240485336430986e-119, 1.386848765044079e-240, 0.24335576825733365, 2.0759589341276002e+120}},
  };
  // The unit eigenvectors, each entry within 1e-9 of its own size, rows in the order of
  // the eigenvalues (references: 800-digit arithmetic by a Python script).
  const std::vector<std::vector<double>> eigenvectors = {
      {-2.7272727272727274e-201, 9.09090909090909e-102, 1.0, -2.5e-101, 1.0, -9.09090909090909e-102, 1.0, 2.5e-101, 2.5e-201},
      {1.0, 1.8203821656050957e-43, 4.337579617834395e-100, -6.211440289823772e-101, -2.0415688854085612e-57, 1.0, -1.8203821656050957e-43, 1.0, 2.0415688854085612e-57},
      {-2.727272727272727e-21, 9.09090909090909e-12, 1.0, -2.5e-11, 1.0, -9.09090909090909e-12, 1.0, 2.5e-11, 2.5e-21},
      {2.6402793329433286e-17, -1.9550143185690405e-09, 1.0, 9.949586039718616e-10, 1.0, 1.9550143185690405e-09, 1.0, -9.949586039718614e-10, -2.834795164658174e-17},
      {-3.8624126384539043e-13, -4.3599559957197276e-18, 0.9999999999983209, 3.5349990629710746e-09, -1.832544473697725e-06, -2.406146185083434e-09, -5.357392892140337e-13, 1.8325446250271205e-06, -4.329474677125905e-05, 0.9999999990611034, -2.2045134896225327e-05, -5.811720658751638e-10, -3.4556595184885044e-09, 0.9999999988197884, 4.3294746714100216e-05, 0.9999999994756361, 2.3722139083935694e-05, 3.1447015392974895e-13, 2.2045134778974558e-05, 3.36058472690356e-09, -2.3722139090983374e-05, 0.9999999997186301, -4.126515361172952e-18, 5.821428865999832e-11, 4.811807279328491e-13},
      {0.9999999999999996, 6.170969642319497e-15, 2.8242665158118763e-08, -5.319315662967546e-15, 0.9999999999999996, -3.0154872940775883e-08, -2.8242665158118938e-08, 3.015487294077572e-08, 0.9999999999999991},
      {8.55699049487269e-06, 3.1086199702438355e-09, 7.241476321392599e-05, 6.259243076211893e-13, 0.99999999734144, 1.1766489626233622e-12, 0.9999999856665931, -3.3470226769954157e-05, -0.0001659715565840809, -6.848812874278237e-10, -1.5032386170575045e-16, 0.00016597155747181413, 2.374552011815763e-08, 0.9999999862267207, -2.861393020118279e-12, -8.190520554266676e-09, 3.347022223052568e-05, 0.9999999968179227, -2.9300625565898432e-08, -7.241476320997558e-05, 0.999999999963389, -9.291108092450582e-13, 7.570868127353675e-09, 1.0027071521742537e-16, -8.556991065551302e-06},
      {-4.66708979796461e-101, 1.0, 4.700814232684555e-51, -4.0983902414947024e-51, -4.700814232684555e-51, 1.0, 1.0, 2.7405126801332314e-101, 4.0983902414947024e-51},
      {-4.0262642344256777e-76, 1.0, -5.734927015224365e-52, -2.0132703106346838e-27, 4.1844856576408405e-101, -2.014165632216063e-52, 2.0132703106346838e-27, -2.234559547504265e-26, 1.0, 5.020388841376435e-76, -6.830610886707423e-26, 6.1848042546579264e-52, 1.0, 2.234559547504265e-26, 3.7273090406349537e-51, 1.0, 4.4527792070339274e-76, 6.830610886707423e-26, 1.727757240439471e-51, -1.7545066912764484e-26, 1.7545066912764484e-26, -3.7348433324403627e-101, -2.528873790011561e-51, -5.550142077776177e-76, 1.0},
      {1.0440238983729524e-99, 1.0, 4.842989423368593e-51, -6.018568032316318e-50, -4.842989423368593e-51, 1.0, 1.0, -1.335502511616275e-99, 6.018568032316318e-50},
      {-2.0574097203723166e-100, -1.6523877782852287e-25, -5.4027820928920426e-76, 1.0, 1.7896579740465151e-50, 1.0164710591940379e-26, -5.729066879154042e-51, 1.0, -4.937484054185324e-76, 4.881525228025634e-27, 1.0, -5.179248365845778e-76, -1.0164710591940379e-26, -2.230985129005606e-101, 7.653852673130821e-51, -7.703471964320958e-51, 6.27966920857891e-26, -4.881525228025634e-27, -7.520131088535284e-51, 1.0, 1.0599117003080218e-75, 1.0, 6.035610515807379e-51, 1.6523877782852287e-25, -6.27966920857891e-26},
      {6.544640639488727e-241, 1.0, -1.239637779741762e-121, 3.9245631883159495e-121, 1.239637779741762e-121, 1.0, 1.0, -7.03114431921075e-241, -3.9245631883159495e-121},
      {1.0, -2.891857357694306e-181, 7.4436740894898665e-62, 7.098641853902129e-122, 4.92900126522237e-241, -7.4436740894898665e-62, -6.535956040780366e-122, 1.0, 1.856697233139849e-61, -4.592438897126898e-181, -5.716576945267067e-122, -6.322392338203118e-61, -1.856697233139849e-61, 1.0, 3.995887706008784e-123, 2.481781408268454e-181, 1.0, -5.202812320385943e-122, 6.322392338203118e-61, -4.4252736268794385e-61, -4.170306988160844e-241, 4.4252736268794385e-61, 4.3696193693045086e-181, 2.7578727302434005e-121, 1.0},
      {1.0, -4.467465843766002e-121, -3.6810615054094866e-241, 1.2895739130012363e-241, -5.353118918067125e-121, 1.0, 4.467465843766002e-121, 1.0, 5.353118918067125e-121},
      {-7.052474644970804e-181, 1.067611264192739e-120, -1.1457613277406863e-240, -6.077845185448697e-61, 1.0, 1.0, 7.58966691327397e-60, -8.660230896928779e-61, 8.954264856222975e-120, -1.9553028690224173e-180, 8.660230896928779e-61, -4.36559987743267e-121, 1.0, -1.361848625895121e-180, 1.3948877649324133e-240, -7.58966691327397e-60, 1.0, 7.009386777716598e-120, 1.2011977851976862e-60, -3.375418466391994e-121, 1.6242623038987704e-121, -1.2011977851976862e-60, 6.967888696225711e-181, 1.0, 6.077845185448697e-61}
  };
  ASSERT_EQ(std::size(cases), eigenvectors.size());
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    for (const char* key : {"symmetric_eigenvalues", "general_eigenvalues"}) expect_leading_numbers(key, c.A, c.eigenvalues, 1e-12);
    std::vector<double> pairs = c.eigenvalues;
    pairs.insert(pairs.end(), eigenvectors[k].begin(), eigenvectors[k].end());
    expect_leading_numbers("symmetric_eigenvectors", c.A, pairs, 1e-9);
  }
}

// The iterations on matrices whose extreme eigenvalue stands apart only at its own size,
// or whose balanced frame overstates how far the eigenvector can move: answered, each
// number within 1e-12 of its own size (references: the exact characteristic polynomial
// and 500-digit arithmetic by a Python script).
TEST(EigenvalueProcedures, IterationsAtTheirOwnSizes) {
  struct Case {
    const char* key;
    const char* A;
    std::vector<double> expected;  // the eigenvalue, then the eigenvector
  } cases[] = {
      {"inverse_iteration", "[[4e20, 1e10, 1], [1e10, 3, 0], [1, 0, 2e-20]]", {1.7272727272727272e-20, -2.727272727272727e-21, 9.09090909090909e-12, 1.0}},
      {"inverse_iteration", "[[4e200, 1e100, 1], [1e100, 3, 0], [1, 0, 2e-200]]", {1.7272727272727273e-200, -2.7272727272727274e-201, 9.09090909090909e-102, 1.0}},
      {"power_iteration", "[[-4, 1e-99, 1e-148], [-7, 2e-101, 4e-149], [12, 6e-100, -4e-149]]", {-4.0, -0.27668578554642986, -0.48420012470625223, 0.8300573566392896}},
      {"power_iteration",
       "[[-37.62791329533975, -1.3794407765034505e-99, 1.4283212420032143e-148], [-67.73024393161155, "
       "-1.5327119738927227e-101, 3.570803105008036e-149], [120.40932254508722, 6.130847895570892e-100, "
       "-3.570803105008036e-149]]",
       {-37.62791329533975, -0.2627941656138183, -0.47302949810487294, 0.8409413299642188}},
  };
  for (const Case& c : cases) {
    const ov::Answer a = ask(c.key, c.A);
    EXPECT_EQ(answer_numbers(a).size(), c.expected.size()) << c.key << " " << c.A << ": " << answer_outputs(a);
    expect_leading_numbers(c.key, c.A, c.expected, 1e-12);
  }
}

// Matrices as textbooks write them: singular, whole-number and power-of-two spectra,
// roots at a power of two beside one in the next binade, repeated real eigenvalues of a
// nonsymmetric matrix. Each answer is solved and every number within `relative` of the
// exact one's own size, or within `absolute` of an exact 0.
TEST(EigenvalueProcedures, TextbookMatrices) {
  const double r2 = std::sqrt(0.5), s2 = std::sqrt(2.0), s3 = std::sqrt(3.0), s13 = std::sqrt(13.0);
  const double u = 1 / std::sqrt(3.0);
  const char* const path = "[[0,1,0,0,0],[1,0,1,0,0],[0,1,0,1,0],[0,0,1,0,1],[0,0,0,1,0]]";
  const char* const graded = "[[24.375, 5.5375e79, 2.425e28, 8.4875e19], [0, -2.5, 0, 0], "
                             "[2.1825e-25, 4.7475e53, 200, 7.0875e-07], [-7.275e-17, -1.5825e62, -6.75e10, -238.75]]";
  struct Case {
    const char* key;
    const char* A;
    std::vector<double> expected;
    double relative;
    double absolute;
  } cases[] = {
      {"symmetric_eigenvectors", "[[0, 1, 0], [1, 0, 1], [0, 1, 0]]",
       {-s2, 0, s2, -0.5, r2, -0.5, r2, 0, -r2, 0.5, r2, 0.5}, 1e-15, 1e-15},
      // 0 and 4 -+ sqrt 13; the null vector is (1, 1, 1) / sqrt 3.
      {"symmetric_eigenvectors", "[[2, -3, 1], [-3, 5, -2], [1, -2, 1]]", {0, 4 - s13, 4 + s13, u, u, u}, 1e-15, 0},
      {"symmetric_eigenvalues", "[[3,1,0,0,0,0,0],[1,2,1,0,0,0,0],[0,1,1,1,0,0,0],[0,0,1,0,1,0,0],[0,0,0,1,-1,1,0],"
                                "[0,0,0,0,1,-2,1],[0,0,0,0,0,1,-3]]",
       {-3.746194162881015, -2.2106736218070869, -1.0387258694393568, 0, 1.0387258694393568, 2.2106736218070869,
        3.746194162881015}, 1e-15, 0},
      {"symmetric_eigenvectors", "[[1e10, 0, 0], [0, 1, 0], [0, 0, 1.5]]", {1, 1.5, 1e10, 0, 1, 0, 0, 0, 1, 1, 0, 0}, 0, 0},
      {"symmetric_eigenvectors", "[[1e20, 0, 0], [0, 2, 0], [0, 0, 3]]", {2, 3, 1e20}, 0, 0},
      {"symmetric_eigenvalues", path, {-s3, -1, 0, 1, s3}, 1e-16, 0},
      {"general_eigenvalues", path, {-s3, -1, 0, 1, s3, s3}, 1e-16, 0},
      {"symmetric_eigenvalues", "[[4e200, 1e100, 1, 0], [1e100, 3, 0, 0], [1, 0, 2e-200, 0], [0, 0, 0, 2]]",
       {1.7272727272727273e-200, 2, 2.75, 4e200}, 0, 0},
      {"general_eigenvalues", "[[2,2,0,0,0,0],[2,2,0,0,0,0],[0,0,3,0,0,0],[0,0,0,-1,0,0],[0,0,0,0,0.5,0],[0,0,0,0,0,0.25]]",
       {-1, 0, 0.25, 0.5, 3, 4, 4}, 0, 0},
      // -2, and 3 twice with a single eigenvector.
      {"general_eigenvalues", "[[-3, 1, -3], [20, 3, 10], [2, -2, 4]]", {-2, 3, 3, 3}, 0, 0},
      // 4.279e-60 stands alone far below 8.976e-41, 256 and 480.
      {"inverse_iteration",
       "[[8.610784886043631e-60, 0, 0, 1.9718096420266075e-50], [0, 368, 112, 0], [0, 112, 368, 0], "
       "[1.9718096420266075e-50, 0, 0, 8.976132484624905e-41]]",
       {4.279260957393004e-60, 1, 0, 0, -2.196725199192518e-10}, 1e-12, 0},
      // Eigenvalues 0.125, -12 and -2.5 twice; the eigenvectors (1, 0, 9e-27, -3e-18) and
      // (1, 0, 6e-27, -2e-18).
      {"power_iteration", graded, {-12, 1, 0, 9e-27, -3e-18}, 1e-12, 1e-90},
      {"inverse_iteration", graded, {0.125, 1, 0, 6e-27, -2e-18}, 1e-12, 1e-90},
      // A triple root that the QR steps split into values pairing with nothing: the
      // companion matrix of x (x - 4)^3, and a matrix with the Jordan block of 1.
      {"general_eigenvalues", "12, -48, 64, 0; 1, 0, 0, 0; 0, 1, 0, 0; 0, 0, 1, 0", {0, 4, 4, 4, 4}, 0, 0},
      {"general_eigenvalues", "0.75 -2.25 -1.5625 -0.5625; -3.25 0.75 1.1875 0.1875; 1 -2 -0.75 -0.75; 1 0 0.25 0.25",
       {-2, 1, 1, 1, 2}, 0, 0},
      // Extreme eigenvalues 1e-5 of themselves from the next: -2 beside -1.9999 with
      // (2, 1) / sqrt 5, and 5 beside 5.0001 with (0.8, -0.6).
      {"power_iteration", "[[-1.99985, -0.0003], [0.00005, -2.0001]]", {-2, 2 / std::sqrt(5.0), 1 / std::sqrt(5.0)}, 1e-11, 0},
      {"inverse_iteration", "[[5.000036, 0.000048], [0.000048, 5.000064]]", {5, 0.8, -0.6}, 1e-11, 0},
      // 1 + 1e-7 beside 1: too close for the iteration in doubles to settle, but proved the
      // single largest.
      {"power_iteration", "[[1, 0], [0, 1.0000001]]", {1.0000001, 0, 1}, 0, 0},
      // A star graph: -2, 0, 0, 0, 2.
      {"symmetric_eigenvalues", "[[0, 1, 1, 1, 1], [1, 0, 0, 0, 0], [1, 0, 0, 0, 0], [1, 0, 0, 0, 0], [1, 0, 0, 0, 0]]",
       {-2, 0, 0, 0, 2}, 0, 0},
      // 1 + b and 1 - b, b = 3.3306690738754696e-16: 1 + b lies just below the point
      // halfway between 1 + 2^-52 and 1 + 2^-51.
      {"symmetric_eigenvalues", "[[4e200,1e100,1,0,0],[1e100,3,0,0,0],[1,0,2e-200,0,0],[0,0,0,1,3.3306690738754696e-16],"
                                "[0,0,0,3.3306690738754696e-16,1]]",
       {1.7272727272727273e-200, 1 - 3 * 0x1p-53, 1 + 0x1p-52, 2.75, 4e200}, 0, 0},
  };
  for (const Case& c : cases) {
    const ov::Answer a = ask(c.key, c.A);
    EXPECT_EQ(a.outcome, "SOLVED") << c.key << " " << c.A << ": " << a.message;
    const std::vector<double> got = answer_numbers(a);
    EXPECT_GE(got.size(), c.expected.size()) << c.key << " " << c.A << ": " << answer_outputs(a);
    for (std::size_t i = 0; i < c.expected.size() && i < got.size(); ++i) {
      EXPECT_LE(std::fabs(got[i] - c.expected[i]), c.relative * std::fabs(c.expected[i]) + c.absolute)
          << c.key << " " << c.A << " #" << i << ": " << answer_outputs(a);
    }
  }
}

// Every number shown is the double nearest to its exact value, the value of the decimals
// as typed: eigenvalues that are whole numbers, decimal fractions, +-sqrt(k) i and exact
// zeros, and the matrices whose spectra the QR steps, the rotations or the iteration in
// doubles leave with noise in the last digits, tell apart only beside |A| or cannot
// reach. The references are closed forms, or nearest doubles of values worked out to
// 300 digits elsewhere. A complex value counts as its real, then imaginary part.
TEST(EigenvalueProcedures, EveryNumberShownIsTheNearestDouble) {
  const double r2 = 0.7071067811865476;        // 1 / sqrt(2)
  const double s17 = 4.123105625617661;        // sqrt(17)
  const double s5a = 0.4472135954999579, s5b = 0.8944271909999159;  // (1, 2) / sqrt(5)
  const double b = 1.00000000000001;
  struct Case {
    const char* key;
    const char* A;
    std::vector<double> expected;
  } cases[] = {
      // Whole numbers, decimal fractions and exact zeros.
      {"general_eigenvalues", "[[1, 2, 0], [0, 3, 0], [2, -4, 2]]", {1, 2, 3, 3}},
      {"general_eigenvalues", "[[10, -35, 50, -24], [1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0]]", {1, 2, 3, 4, 4}},
      {"general_eigenvalues", "[[0.3, 0.2], [0.1, 0.4]]", {0.2, 0.5, 0.5}},
      {"general_eigenvalues", "[[1, 2, 3], [-4, 1, 2], [0, -3, 1]]", {3, 0, s17, 0, -s17, s17}},
      {"general_eigenvalues", "[[1, 2, 3], [4, 5, 6], [7, 8, 9]]", {-1.116843969807043, 0, 16.116843969807043, 16.116843969807043}},
      {"symmetric_eigenvalues", "[[2, 1], [1, 2]]", {1, 3}},
      {"symmetric_eigenvalues", "[[1, 1, 1], [1, 1, 1], [1, 1, 1]]", {0, 0, 3}},
      {"eigenvalues_2x2", "[[0.3, 0.2], [0.1, 0.4]]", {0.2, 0.5}},
      {"eigenvalues_2x2", "[[0, -17], [1, 0]]", {0, s17, 0, -s17}},
      {"symmetric_eigenvectors", "[[1, -1, -1], [-1, 5, -1], [-1, -1, 5]]",
       {0.4384471871911697, 4.56155281280883, 6, 0.9294102633145921, 0.2609564738088524, 0.2609564738088524,
        -0.3690481844495384, 0.6571922996941229, 0.6571922996941229, 0, r2, -r2}},
      {"power_iteration", "[[1, 0, 0], [0, 5, -1], [0, -1, 0]]", {5.192582403567252, 0, 0.9819563867314218, -0.18910752115495127}},
      {"inverse_iteration", "[[2, 1], [1, 2]]", {1, r2, -r2}},
      // Close complex pairs, a pair near the real axis, a cluster 1e-12 wide.
      {"general_eigenvalues", "[[1, -1, 0, 0], [1, 1, 0, 0], [0, 0, 1, -1.00000000000001], [0, 0, 1.00000000000001, 1]]",
       {1, b, 1, 1, 1, -1, 1, -b, 1.414213562373102}},
      {"general_eigenvalues", "[[1, 1, 0, 0], [-1, 1, 0, 0], [0, 0, 1.000000000001, 1], [0, 0, -1, 1.000000000001]]",
       {1, 1, 1, -1, 1.000000000001, 1, 1.000000000001, -1, 1.4142135623738021}},
      {"general_eigenvalues", "[[2, 1, 0], [0, 2, 1], [1e-36, 0, 2]]",
       {2.000000000001, 1.9999999999995, 8.660254037844386e-13, 1.9999999999995, -8.660254037844386e-13, 2.000000000001}},
      {"general_eigenvalues", "[[1, -1e-13], [1e-13, 1]]", {1, 1e-13, 1, -1e-13, 1}},
      {"general_eigenvalues", "[[2, -1e-14, 0], [1e-14, 2, 0], [0, 0, 3]]", {3, 2, 1e-14, 2, -1e-14, 3}},
      // Only the extreme eigenvalue is asked: the pairs beside it need no proof.
      {"power_iteration", "[[2, 1, 0], [-1e-26, 2, 0], [0, 0, 5]]", {5, 0, 0, 1}},
      {"power_iteration", "[[1, -1, 0, 0, 0], [1, 1, 0, 0, 0], [0, 0, 1, -1.00000000000001, 0], [0, 0, 1.00000000000001, 1, 0], [0, 0, 0, 0, 10]]",
       {10, 0, 0, 0, 0, 1}},
      {"inverse_iteration", "[[1.0, -1e-50, 1e-150], [1, 0, 0], [0, 1, 0]]", {1e-100, 1e-200, 1e-100, 1}},
      // Eigenvectors of an exact zero eigenvalue, of a diagonal and of a block-diagonal matrix.
      {"symmetric_eigenvectors", "[[1e10, 0, 0], [0, 1, 0], [0, 0, 0]]", {0, 1, 1e10, 0, 0, 1, 0, 1, 0, 1, 0, 0}},
      {"symmetric_eigenvectors", "[[4, 2, 0], [2, 1, 0], [0, 0, 1e9]]", {0, 5, 1e9, -s5a, s5b, 0, s5b, s5a, 0, 0, 0, 1}},
      {"symmetric_eigenvectors", "[[-1e-200, 0, 0], [0, 1, 1e50], [0, 1e50, 1e100]]",
       {-1e-200, 0, 1e100, 1, 0, 0, 0, 1, -1e-50, 0, 1e-50, 1}},
      {"symmetric_eigenvectors", "[[8e-6, 0, 1e5, -2e-13], [0, 6e-22, 0, 0], [1e5, 0, 4e16, 0], [-2e-13, 0, 0, 7e-20]]",
       {6e-22, 6.483870967741931e-20, 7.750000000000005e-6, 4e16}},
  };
  for (const Case& c : cases) {
    const ov::Answer a = ask(c.key, c.A);
    ASSERT_EQ(a.outcome, "SOLVED") << c.key << " " << c.A << ": " << a.message;
    const std::vector<double> got = answer_numbers(a);
    ASSERT_GE(got.size(), c.expected.size()) << c.key << " " << c.A << ": " << answer_outputs(a);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(got[i], c.expected[i]) << c.key << " " << c.A << " #" << i << ": " << answer_outputs(a);
      EXPECT_FALSE(got[i] == 0.0 && std::signbit(got[i])) << c.key << " " << c.A << " #" << i << ": a -0.0";
    }
  }
}

// Power and inverse iteration answer wherever one real eigenvalue is strictly extreme in
// the exact matrix, however close the next modulus lies, with the eigenvector of that
// eigenvalue and not of a neighbour that shares its double or lies as near it; and refuse
// with the fact where none is. References: closed forms, and nearest doubles of values
// worked out to 400 digits elsewhere.
TEST(EigenvalueProcedures, IterationsDecidedOnTheExactMatrix) {
  const double r2 = 0.7071067811865476, s5a = 0.4472135954999579, s5b = 0.8944271909999159;
  const double M = 1.7976931348623157e308;
  struct Answered {
    const char* key;
    const char* A;
    std::vector<double> expected;  // the eigenvalue, then the eigenvector
  } answered[] = {
      // 1 + 2^-53, halfway to the next double, rounds to 1; its neighbour 1 - 2^-53 is a double.
      {"power_iteration", "[[1, 1.1102230246251565e-16], [1.1102230246251565e-16, 1]]", {1, r2, r2}},
      {"power_iteration", "[[-8388608, 9.313225746154784e-10], [9.313225746154784e-10, -8388608]]", {-8388608, r2, -r2}},
      {"power_iteration", "[[1, 1e-16], [1e-16, 1]]", {1, r2, r2}},
      {"power_iteration", "[[3, 1e-30], [1e-30, 3]]", {3, r2, r2}},
      {"inverse_iteration", "[[1.1, 1e-20], [1e-20, 1.1]]", {1.1, r2, -r2}},
      {"power_iteration", "[[1, 0, 0, 0], [0, 2, 0, 1e-16], [0, 0, 1.5, 0], [0, 1e-16, 0, 2]]", {2, 0, r2, 0, r2}},
      // 1 - 5e-17 beside the eigenvalue exactly 1 and 1 + 5e-17: all three round to 1.
      {"inverse_iteration", "[[6, 0, 0, 0, 0], [0, 1, 0, 0, 2.5e-17], [0, 0, -5, 0, 0], [0, 0, 0, 1, 0], [0, 1e-16, -1, -1, 1]]",
       {1, 0, -s5a, 0, 0, s5b}},
      // 2 + 1e-50^(1/3) beside a pair of modulus 2 - 1.1e-17.
      {"power_iteration", "[[2, 1, 0], [0, 2, 1], [1e-50, 0, 2]]", {2, 1, 2.1544346900318837e-17, 4.641588833612779e-34}},
      // Companions of (x - 1)^n - 1e-15: the real roots 1 -+ 1e-15^(1/n) are extreme.
      {"power_iteration", "[[0, 0, 0, -0.999999999999999], [1, 0, 0, 4], [0, 1, 0, -6], [0, 0, 1, 4]]",
       {1.0001778279410038, 0.22358691969339442, -0.6708005120125665, 0.6708402720128737, -0.2236266796949591}},
      {"inverse_iteration", "[[0, 0, 0, -0.999999999999999], [1, 0, 0, 4], [0, 1, 0, -6], [0, 0, 1, 4]]",
       {0.9998221720589962, -0.2236266832311845, 0.6708402755479675, -0.6708005084765926, 0.2235869161585522}},
      {"power_iteration",
       "[[0, 0, 0, 0, 0, -0.999999999999999], [1, 0, 0, 0, 0, 6], [0, 1, 0, 0, 0, -15], [0, 0, 1, 0, 0, 20], [0, 0, 0, 1, 0, -15], [0, 0, 0, 0, 1, 6]]",
       {1.0031622776601683, -0.06289479913609178, 0.31467225953335526, -0.6297416717614666, 0.6301394514153456, -0.3152689300054632,
        0.06309368995434068}},
      // The ends of the double range.
      {"power_iteration", "[[0, -1e-310], [1.7976931348623157e+308, 1.7976931348623157e+308]]", {M, 0, 1}},
      {"inverse_iteration", "[[0, -1e-310], [1.7976931348623157e+308, 1.7976931348623157e+308]]", {1e-310, r2, -r2}},
      {"power_iteration", "[[0, 1.7976931348623157e+308, 1.7976931348623157e+308], [0, 0, 0], [3e-310, 0, -1]]",
       {-1.0512991874162971, 1, 0, -5.848045848474663e-309}},
      // -1e-400, below every double.
      {"inverse_iteration", "[[0, 1e-200], [1e-200, 1]]", {0, 1, -1e-200}},
      {"power_iteration", "[[1e200, 1], [1, 1e200]]", {1e200, r2, r2}},
      {"inverse_iteration", "[[1e200, 1], [1, 1e200]]", {1e200, r2, -r2}},
      {"symmetric_eigenvectors", "[[3e-310, -1.7976931348623157e+308], [-1.7976931348623157e+308, 1e-300]]", {-M, M, r2, r2, r2, -r2}},
  };
  for (const Answered& c : answered) {
    const ov::Answer a = ask(c.key, c.A);
    ASSERT_EQ(a.outcome, "SOLVED") << c.key << " " << c.A << ": " << a.message;
    const std::vector<double> got = answer_numbers(a);
    ASSERT_EQ(got.size(), c.expected.size()) << c.key << " " << c.A << ": " << answer_outputs(a);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(got[i], c.expected[i]) << c.key << " " << c.A << " #" << i << ": " << answer_outputs(a);
    }
  }
  const std::string largest = "there is no single real eigenvalue of largest magnitude, so the iteration does not converge";
  const std::string smallest = "there is no single real eigenvalue of smallest magnitude, so the iteration does not converge";
  const std::string too_large = "the result is too large for double precision (beyond about 1.8e308)";
  const std::string repeated_largest =
      "A's eigenvalue of largest magnitude is repeated, and the iteration can single out only a simple one";
  const std::string repeated_smallest =
      "A's eigenvalue of smallest magnitude is repeated, and the iteration can single out only a simple one";
  struct Refused {
    const char* key;
    const char* A;
    const std::string& message;
  } refused[] = {
      {"power_iteration", "[[0, -3, 0], [3, 0, 0], [0, 0, 3]]", largest},           // 3 and +-3i
      {"power_iteration", "[[0, 1, 0], [0, 0, 1], [1e-8, 0, 0]]", largest},         // the cube roots of 1e-8
      {"power_iteration", "[[2, 4, 5], [-5, 1, 8], [9, -6, -7]]", largest},         // -4.84 +- 5.96i beyond 5.68
      {"power_iteration", "[[1, 0, 0], [0, 0, 3], [0, 3, 0]]", largest},            // 3 and -3 beside 1
      {"power_iteration", "[[2e-300, 0], [0, -2e-300]]", largest},
      {"inverse_iteration", "[[4, 0], [0, -4]]", smallest},
      // One eigenvalue alone at the extreme magnitude, more than once: no pair the
      // iterates swing between (A = I is stationary from any start), but no simple one.
      {"power_iteration", "[[0, 1, -1], [0, 1, -1], [1, 0, -1]]", repeated_largest},  // nilpotent
      {"power_iteration", "[[0, 1], [0, 0]]", repeated_largest},                      // 0 twice
      {"power_iteration", "[[3, 0, 0], [0, 3, 0], [0, 0, 1]]", repeated_largest},     // 3 twice
      {"power_iteration", "[[2, 1], [0, 2]]", repeated_largest},                      // 2 twice, one eigenvector
      {"power_iteration", "[[5e-324, 0], [0, 5e-324]]", repeated_largest},
      {"inverse_iteration", "[[1, 0], [0, 1]]", repeated_smallest},
      {"inverse_iteration", "[[1e-200, 0], [0, 1e-200]]", repeated_smallest},
      {"inverse_iteration", "[[1, 0, 0], [0, 2, 0], [0, 0, 1]]", repeated_smallest},
      // (1 +- sqrt 5) / 2 times the largest double: twice the other in magnitude, past the range.
      {"power_iteration", "[[1.7976931348623157e308, 1.7976931348623157e308], [1.7976931348623157e308, 0]]", too_large},
      // |a + c i| a hair past 2^1024 - 2^970, where its nearest double is an infinity.
      {"general_eigenvalues",
       "[[1.7976931348623157e308, -1.969965099764958e300], [1.969965099764958e300, 1.7976931348623157e308]]", too_large},
  };
  for (const Refused& c : refused) {
    const ov::Answer answer = ask(c.key, c.A);
    EXPECT_EQ(answer.outcome, "INVALID_INPUT") << c.key << " " << c.A;
    EXPECT_NE(answer.message.find(": " + c.message), std::string::npos) << c.key << " " << c.A << ": " << answer.message;
  }
}

// ---- Checks handed wrong results -------------------------------------------------------------

ScriptValue C(double re, double im) { return ScriptValue::from_complex(re, im); }

double residual(const ov::ScriptResult& r) {
  EXPECT_TRUE(r.ok()) << error_text(r);
  return r.ok() ? r.value().as_float() : -1.0;
}

TEST(EigenvalueChecks, TwoByTwoOrderAndValues) {
  const ScriptValue sym = dict({{"A", float_matrix({{2, 1}, {1, 2}})}});
  const ScriptValue rot = dict({{"A", float_matrix({{0, -1}, {1, 0}})}});
  struct Case {
    const char* what;
    ScriptValue inputs, l1, l2;
    double expected;  // exact residual, or -1 for "at most 1e-15"
  } cases[] = {
      {"correct real pair", sym, D(1), D(3), -1},
      {"swapped real pair", sym, D(3), D(1), 1.0},
      {"correct complex pair", rot, C(0, 1), C(0, -1), -1},
      {"pair with -i first", rot, C(0, -1), C(0, 1), 1.0},
      {"pair not conjugate", rot, C(0, 1), C(0.001, -1), 1.0},
  };
  for (const Case& c : cases) {
    const double r = residual(check_eigenvalues_2x2(c.inputs, dict({{"lambda1", c.l1}, {"lambda2", c.l2}})));
    if (c.expected < 0) EXPECT_LE(r, 1e-15) << c.what;
    else EXPECT_EQ(r, c.expected) << c.what;
  }
  // Wrong values in the right order fail through the sum and the product.
  EXPECT_GT(residual(check_eigenvalues_2x2(sym, dict({{"lambda1", D(1)}, {"lambda2", D(3.001)}}))), 1e-5);
}

TEST(EigenvalueChecks, CharacteristicPolynomial) {
  const ScriptValue in = dict({{"A", float_matrix({{1, 2, 0}, {0, 3, 0}, {2, -4, 2}})}});
  auto r = [&](std::vector<double> c) {
    return residual(check_characteristic_polynomial(in, dict({{"coefficients", ov::value_new_float_list(c)}})));
  };
  EXPECT_EQ(r({1, -6, 11, -6}), 0.0);
  EXPECT_EQ(r({-6, 11, -6}), 1.0);  // without the leading 1.0
  EXPECT_GT(r({1, -6, 11, -6.0001}), 1e-6);
}

TEST(EigenvalueChecks, GeneralEigenvalues) {
  const ScriptValue in = dict({{"A", float_matrix({{0, -1, 0}, {1, 0, 0}, {0, 0, 0.5}})}});
  auto r = [&](ScriptValue values, double radius) {
    return residual(check_general_eigenvalues(in, dict({{"eigenvalues", values}, {"spectral_radius", D(radius)}})));
  };
  EXPECT_LE(r(L({D(0.5), C(0, 1), C(0, -1)}), 1.0), 1e-15);
  EXPECT_EQ(r(L({D(0.5), C(0, -1), C(0, 1)}), 1.0), 1.0);  // -i first
  EXPECT_EQ(r(L({C(0, 1), C(0, -1), D(0.5)}), 1.0), 1.0);  // real one last
  EXPECT_EQ(r(L({D(0.5), C(0, 1)}), 1.0), 1.0);             // one short
  EXPECT_EQ(r(L({D(0.5), C(0, 1), C(1, 1)}), 1.0), 1.0);   // cannot be paired
  EXPECT_GT(r(L({D(0.5), C(0, 1), C(0, -1)}), 1.1), 1e-9);   // wrong radius
  EXPECT_GT(r(L({D(0.6), C(0, 1), C(0, -1)}), 1.0), 1e-3);   // wrong value, canonical order
}

// Graded inputs are judged at the balanced size: wrong values that the size of A would
// hide fail, and right ones that its size would misjudge pass.
TEST(EigenvalueChecks, GradedGeneralEigenvalues) {
  const double s21 = std::sqrt(21.0);
  const ScriptValue graded = dict({{"A", float_matrix({{4, 1e-150, 2e120}, {1e150, 3, 0}, {2e-120, 1e-270, 5}})}});
  const ScriptValue rotation = dict({{"A", float_matrix({{0, -1e300, 0}, {1e-300, 0, 0}, {0, 0, 0.5}})}});
  auto r = [](const ScriptValue& in, ScriptValue values, double radius) {
    return residual(check_general_eigenvalues(in, dict({{"eigenvalues", values}, {"spectral_radius", D(radius)}})));
  };
  EXPECT_LE(r(graded, L({D((9 - s21) / 2), D(3), D((9 + s21) / 2)}), (9 + s21) / 2), 1e-15);
  EXPECT_GT(r(graded, L({D(3.5), D(3.5), D(5.0)}), 5.0), 1e-3);  // the right trace, nothing else
  EXPECT_GT(r(graded, L({D(-3.1e26), D(-1.5e26), D(-1.7e10)}), 3.1e26), 1e-3);
  // |A|_F = 1e300 would call +-i real and the list not canonical.
  EXPECT_LE(r(rotation, L({D(0.5), C(0, 1), C(0, -1)}), 1.0), 1e-15);
  EXPECT_EQ(r(rotation, L({D(0.5), C(0, -1), C(0, 1)}), 1.0), 1.0);
}

TEST(EigenvalueChecks, SymmetricEigenvalues) {
  const ScriptValue in = dict({{"A", float_matrix({{2, 1, 0}, {1, 2, 1}, {0, 1, 2}})}});
  const double a = 2 - std::sqrt(2.0), b = 2 + std::sqrt(2.0);
  auto r = [&](ScriptValue values) { return residual(check_symmetric_eigenvalues(in, dict({{"eigenvalues", values}}))); };
  EXPECT_LE(r(L({D(a), D(2), D(b)})), 1e-15);
  EXPECT_EQ(r(L({D(b), D(2), D(a)})), 1.0);  // descending, although the power sums agree
  EXPECT_EQ(r(L({D(a), D(2)})), 1.0);
  EXPECT_GT(r(L({D(0.59), D(2.0), D(3.41)})), 1e-3);
  // Right to ten digits only: close beside the norm, not right at each value's own size.
  EXPECT_EQ(r(L({D(0.5857864376), D(2.0), D(3.4142135624)})), 1.0);
  // D S D: the power sums, measured against the norm, cannot see its small eigenvalues.
  const ScriptValue graded = dict({{"A", float_matrix({{4e200, 1e100, 1}, {1e100, 3, 0}, {1, 0, 2e-200}})}});
  auto g = [&](ScriptValue values) { return residual(check_symmetric_eigenvalues(graded, dict({{"eigenvalues", values}}))); };
  EXPECT_LE(g(L({D(19.0 / 11 * 1e-200), D(2.75), D(4e200)})), 1e-15);
  EXPECT_EQ(g(L({D(2e-200), D(3.0), D(4e200)})), 1.0);
}

TEST(EigenvalueChecks, SymmetricEigenvectors) {
  const ScriptValue in = dict({{"A", float_matrix({{2, 1}, {1, 2}})}});
  const double h = std::sqrt(0.5);
  auto r = [&](ScriptValue values, ScriptValue vectors) {
    return residual(check_symmetric_eigenvectors(in, dict({{"eigenvalues", values}, {"eigenvectors", vectors}})));
  };
  const ScriptValue good = L({L({D(h), D(-h)}), L({D(h), D(h)})});
  EXPECT_LE(r(L({D(1), D(3)}), good), 1e-15);
  EXPECT_EQ(r(L({D(3), D(1)}), L({L({D(h), D(h)}), L({D(h), D(-h)})})), 1.0);  // descending
  EXPECT_EQ(r(L({D(1), D(3)}), L({L({D(h), D(-h)})})), 1.0);                    // one vector short
  EXPECT_EQ(r(L({D(1), D(3)}), L({L({D(-h), D(h)}), L({D(h), D(h)})})), 1.0);  // negative pivot
  EXPECT_GT(r(L({D(1), D(3)}), L({L({D(1), D(0)}), L({D(0), D(1)})})), 0.1);   // not eigenvectors
  EXPECT_GT(r(L({D(1), D(3)}), L({L({D(h), D(-h)}), L({D(h), D(-h)})})), 0.1);  // not orthogonal
}

TEST(EigenvalueChecks, ExtremeEigenpairs) {
  const ScriptValue in = dict({{"A", float_matrix({{4, 1}, {2, 3}})}});
  const double r2 = std::sqrt(0.5), r5 = 1 / std::sqrt(5.0);
  auto power = [&](double lambda, ScriptValue v) {
    return residual(check_power_iteration(in, dict({{"eigenvalue", D(lambda)}, {"eigenvector", v}})));
  };
  auto inverse = [&](double lambda, ScriptValue v) {
    return residual(check_inverse_iteration(in, dict({{"eigenvalue", D(lambda)}, {"eigenvector", v}})));
  };
  EXPECT_LE(power(5, L({D(r2), D(r2)})), 1e-15);
  EXPECT_EQ(power(5, L({D(-r2), D(-r2)})), 1.0);           // negative pivot
  EXPECT_EQ(power(5, L({D(1)})), 1.0);                     // one entry short
  EXPECT_EQ(power(5, L({D(0.7072), D(0.7072)})), 1.0);     // not of unit length
  EXPECT_GE(power(-5, L({D(r2), D(r2)})), 1.0);            // right modulus, wrong sign
  EXPECT_GE(power(2, L({D(-r5), D(2 * r5)})), 3 / std::sqrt(30.0) - 1e-15);  // not dominant
  EXPECT_LE(inverse(2, L({D(-r5), D(2 * r5)})), 1e-15);
  EXPECT_EQ(inverse(2, L({D(r5), D(-2 * r5)})), 1.0);      // negative pivot
  EXPECT_GE(inverse(5, L({D(r2), D(r2)})), 3 / std::sqrt(30.0) - 1e-15);  // not the smallest
}

// The iterations' checks hold the eigenvector at its own scale, against the one the exact
// entries of A give entry by entry at each entry's own size, and the eigenvalue against
// the spectrum at its own size: an entry of 1e-150 shown as 0 or 0.1% off is wrong,
// though right beside the vector's length.
TEST(EigenvalueChecks, GradedExtremeEigenpairs) {
  const ScriptValue in = dict({{"A", float_matrix({{4, 1e-150}, {2e150, 3}})}});
  const ScriptValue rows = dict({{"A", float_matrix({{-8e-17, 8e-17, -6e-17}, {5e23, 0, -1e23}, {-2e-128, 6e-128, 4e-128}})}});
  auto pair = [](double lambda, ScriptValue v) { return dict({{"eigenvalue", D(lambda)}, {"eigenvector", v}}); };
  struct Case {
    const char* what;
    ov::ScriptResult residual;
    bool passes;
  } cases[] = {
      {"power, right", check_power_iteration(in, pair(5, L({D(1e-150), D(1)}))), true},
      {"power, the other eigenpair's value", check_power_iteration(in, pair(3, L({D(0), D(1)}))), false},
      {"power, small entry 0", check_power_iteration(in, pair(5, L({D(0), D(1)}))), false},
      {"power, small entry 0.1% off", check_power_iteration(in, pair(5, L({D(1.001e-150), D(1)}))), false},
      {"power, small entry 1e-3", check_power_iteration(in, pair(5, L({D(1e-3), D(0.9999995)}))), false},
      {"inverse, right", check_inverse_iteration(in, pair(2, L({D(-5e-151), D(1)}))), true},
      {"inverse, not the smallest", check_inverse_iteration(in, pair(5, L({D(1e-150), D(1)}))), false},
      // The smallest eigenvalue is 9.3e-128 with an eigenvector near (0.14, 0.68, 0.72):
      // |A v - lambda v| / |A|_F, at the size of A (5e23), is below 1e-15 for these.
      {"inverse, rows graded", check_inverse_iteration(rows, pair(1.9460114609832707e-123,
                                                                  L({D(8.901563808678697e-6), D(0.999999998969908),
                                                                     D(0.00004450781904339349)}))),
       false},
  };
  for (const Case& c : cases) {
    const double r = residual(c.residual);
    if (c.passes) EXPECT_LE(r, 1e-14) << c.what;
    else EXPECT_GT(r, 1e-4) << c.what;
  }
}

// The checks measure at the size of A: a norm past the largest double does not make
// every residual 0, and subnormal data is judged as the decimals the body read, its
// results allowed their own rounding into the subnormal range and no more.
TEST(EigenvalueChecks, EndsOfTheDoubleRange) {
  const double r2 = std::sqrt(0.5);
  const ScriptValue huge = dict({{"A", float_matrix({{1.5e308, 1e307}, {1e307, 1.5e308}})}});
  const ScriptValue tiny = dict({{"A", float_matrix({{2e-317, 1e-317}, {1e-317, 2e-317}})}});
  const ScriptValue up = L({D(r2), D(r2)}), across = L({D(r2), D(-r2)});
  auto pair = [](double lambda, ScriptValue v) { return dict({{"eigenvalue", D(lambda)}, {"eigenvector", v}}); };
  auto two = [](double l1, double l2) { return dict({{"lambda1", D(l1)}, {"lambda2", D(l2)}}); };
  auto vectors = [](double l1, double l2, ScriptValue v1, ScriptValue v2) {
    return dict({{"eigenvalues", L({D(l1), D(l2)})}, {"eigenvectors", L({v1, v2})}});
  };
  struct Case {
    const char* what;
    ov::ScriptResult residual;
    bool passes;
  } cases[] = {
      {"power, huge, right", check_power_iteration(huge, pair(1.6e308, up)), true},
      {"power, huge, not an eigenvector", check_power_iteration(huge, pair(1.6e308, across)), false},
      {"inverse, huge, right", check_inverse_iteration(huge, pair(1.4e308, across)), true},
      {"eigenvectors, huge, right", check_symmetric_eigenvectors(huge, vectors(1.4e308, 1.6e308, across, up)), true},
      {"eigenvectors, huge, swapped", check_symmetric_eigenvectors(huge, vectors(1.4e308, 1.6e308, up, across)), false},
      {"2 x 2, subnormal, right", check_eigenvalues_2x2(tiny, two(1e-317, 3e-317)), true},
      {"2 x 2, subnormal, 1e-318 off", check_eigenvalues_2x2(tiny, two(1.1e-317, 3e-317)), false},
      {"power, subnormal, right", check_power_iteration(tiny, pair(3e-317, up)), true},
      {"power, subnormal, 1e-318 off", check_power_iteration(tiny, pair(3.1e-317, up)), false},
  };
  for (const Case& c : cases) {
    const double r = residual(c.residual);
    if (c.passes) EXPECT_LE(r, 1e-15) << c.what;
    else EXPECT_GT(r, 1e-3) << c.what;
  }
}

// Eigenvectors wrong at their own scale that a residual beside |A|, or one formed in
// doubles, let pass: rows whose A v - lambda v underflows, and entries far below the
// largest. The checks hold each row of the eigen-equation to its own terms and each
// entry to the exact eigenvector's at its own size.
TEST(EigenvalueChecks, EigenvectorsAtTheirOwnScale) {
  const ScriptValue chain7 = dict({{"A", float_matrix({{2.345346368299595e-272, -2, 0, 0, 0, 0, 0},
                                                       {0, -3.8131089584479244e-272, 0, 0, 0, 0, 0},
                                                       {0, 0, 0, -1.1830521861667747e-271, 1, 0, 0},
                                                       {0, 0, 1.1830521861667747e-271, 0, 0, 0, 0},
                                                       {0, 0, 0, 0, -1.1830521861667747e-271, 3, 0},
                                                       {-1, 0, 0, 0, 0, 2.612473932804999e-272, 0},
                                                       {0, 1, 0, 0, 0, 0, -1.8811781418353846e-272}})}});
  const ScriptValue chain8 = dict({{"A", float_matrix({{6.721279090445841e-272, 0, 0, 0, 3, 0, 0, -2},
                                                       {-2, -6.962830298648887e-273, 0, 0, -3, 0, 0, -3},
                                                       {0, 0, -6.812548629657844e-272, 0, 0, 0, 2, 0},
                                                       {0, 0, 0, 7.019902652625411e-272, 0, 0, -3, 0},
                                                       {0, 0, 0, 0, 5.190743024413166e-272, -3, 2, 0},
                                                       {0, 0, 0, 0, 0, -3.4137175899612126e-272, 3, 0},
                                                       {0, 0, 0, 0, 0, 0, -4.101663661588469e-272, 0},
                                                       {0, 0, 0, 0, 0, 0, 0, 6.981512412202756e-272}})}});
  const ScriptValue graded3 = dict({{"A", float_matrix({{1e300, 0, 0.5}, {0, 0, 0}, {0.5, 0, 1e-310}})}});
  auto pair = [](double lambda, ScriptValue v) { return dict({{"eigenvalue", D(lambda)}, {"eigenvector", v}}); };
  auto unit = [](std::size_t n, std::size_t k) {
    ValueVec v(n, D(0));
    v[k] = D(1);
    return ov::value_new_list(std::move(v));
  };
  auto vectors = [](ScriptValue v1, ScriptValue v2, ScriptValue v3) {
    return dict({{"eigenvalues", L({D(-2.499999999e-301), D(0), D(1e300)})}, {"eigenvectors", L({v1, v2, v3})}});
  };
  const ScriptValue small_vector = L({D(-5e-301), D(0), D(1)}), zero_vector = L({D(0), D(1), D(0)});
  struct Case {
    const char* what;
    ov::ScriptResult residual;
    bool passes;
  } cases[] = {
      {"inverse, e_7", check_inverse_iteration(chain7, pair(-1.8811781418353846e-272, unit(7, 6))), true},
      // Its A v - lambda v is 1.2e-542 in row 5, below every double: 0 in doubles.
      {"inverse, a vector of the chain",
       check_inverse_iteration(chain7, pair(-1.8811781418353846e-272,
                                            L({D(0), D(0), D(-0.15703767407901106), D(0.9875926128317558),
                                               D(1.1979151836449763e-271), D(0), D(0)}))),
       false},
      {"power, e_4", check_power_iteration(chain8, pair(7.019902652625411e-272, unit(8, 3))), true},
      {"power, a vector of the chain",
       check_power_iteration(chain8, pair(7.019902652625411e-272, L({D(-3.85809284124515e-272), D(1), D(0), D(0), D(0), D(0),
                                                                     D(0), D(0)}))),
       false},
      {"eigenvectors, right", check_symmetric_eigenvectors(graded3, vectors(small_vector, zero_vector, L({D(1), D(0), D(5e-301)}))),
       true},
      // Right beside |A| = 1e300, wrong in the entry 5e-301.
      {"eigenvectors, 1e300's small entry 0",
       check_symmetric_eigenvectors(graded3, vectors(small_vector, zero_vector, L({D(1), D(0), D(0)}))), false},
  };
  for (const Case& c : cases) {
    const double r = residual(c.residual);
    if (c.passes) EXPECT_LE(r, 1e-15) << c.what;
    else EXPECT_GT(r, 1e-3) << c.what;
  }
}

// The sort key that orders indices by the values a cell holds, shared with the
// quadrature nodes.
TEST(EigenvalueProcedures, SortIndexKeyClosure) {
  const ov::CellRef cell = ov::cell_new();
  const ScriptValue key = sort_index_key_closure(cell);
  const ScriptValue zero = I(0);
  const ov::ScriptResult unset = ov::call_function_value(key, std::span<const ScriptValue>(&zero, 1));
  ASSERT_FALSE(unset.ok());
  EXPECT_EQ(unset.error().kind(), ov::ErrorKind::Other);
  EXPECT_EQ(error_text(unset), "NameError");
  ASSERT_TRUE(ov::cell_set(cell, L({D(0.5), D(-1.0), D(2.0)})).ok());
  const ov::ScriptResult order = ov::builtin_sorted_key(L({I(0), I(1), I(2)}), key, false);
  ASSERT_TRUE(order.ok()) << error_text(order);
  EXPECT_EQ(repr(order.value()), "[1, 0, 2]");
}

// The step budget of the figure sampler ends a body (no outcome) and a check (NaN),
// never a refusal or an accepted answer.
TEST(EigenvalueProcedures, WorkLimit) {
  const ScriptValue A = float_matrix({{4, 1, 0}, {2, 3, 1}, {0, 1, 5}});
  using Body = ov::ScriptResult (*)(ScriptValue);
  const Body bodies[] = {characteristic_polynomial_body, general_eigenvalues_body, power_iteration_body,
                         inverse_iteration_body, positive_definiteness_body, symmetric_eigenvalues_body,
                         symmetric_eigenvectors_body};
  const ScriptValue symmetric = float_matrix({{4, 1, 0}, {1, 3, 1}, {0, 1, 5}});
  for (Body body : bodies) {
    ov::StepLimitGuard guard(ov::step_budget().step_count + 20);
    const bool needs_symmetry = body == positive_definiteness_body || body == symmetric_eigenvalues_body ||
                                body == symmetric_eigenvectors_body;
    const ov::ScriptResult r = body(needs_symmetry ? symmetric : A);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), ov::ErrorKind::Unsupported);
  }
  const ScriptValue in = dict({{"A", A}});
  const ScriptValue out = general_eigenvalues_body(A).value();
  ov::StepLimitGuard guard(ov::step_budget().step_count + 20);
  const ov::ScriptResult r = check_general_eigenvalues(in, out);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), ov::ErrorKind::Unsupported);
}

}  // namespace eigenvalue_procedures_test
}  // namespace la
