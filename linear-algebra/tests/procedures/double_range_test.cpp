// Answers at the edges of the double range, asked through solve: tiny and huge inputs
// get the answers their ordinary-sized copies get, scaled; subnormal results are shown;
// a result past the largest double is refused as out of range with one sentence for
// every capability; rank-deficient matrices have singular values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "la_test_solve.hpp"
#include "la_test_values.hpp"
#include "ov/engine.hpp"
#include "ov/exact.hpp"

namespace la {
namespace double_range_test {

using namespace la::test;

// Tiny and huge data whose answers are tiny or huge too: each is shown, not 0 and not
// withheld.
TEST(DoubleRange, TinyAndHugeInputsAreAnswered) {
  const SolvedCase cases[] = {
      {"matrix_norms", {{"A", "[[1e-170, 0], [0, 1e-170]]"}},
       "frobenius=1.4142135623730951e-170; norm1=1e-170; norm_inf=1e-170; norm2=1e-170"},
      {"matrix_norms", {{"A", "[[1e200, 1e200]]"}},
       "frobenius=1.414213562373095e+200; norm1=1e+200; norm_inf=2e+200; norm2=1.414213562373095e+200"},
      {"singular_values", {{"A", "[[1e-170, 0], [0, 1e-170]]"}}, "singular_values=[1e-170,1e-170]"},
      {"low_rank_approximation", {{"A", "[[1e-200]]"}, {"k", "1"}}, "approximation=[[1e-200]]; error2=0.0; errorF=0.0"},
      {"low_rank_approximation", {{"A", "[[3e-200, 0], [0, 1e-200]]"}, {"k", "1"}},
       "approximation=[[3e-200,0.0],[0.0,0.0]]; error2=1e-200; errorF=1e-200"},
      {"polar_decomposition", {{"A", "[[2e-200, 0], [0, 3e-200]]"}}, "U=[[1.0,0.0],[0.0,1.0]]; P=[[2e-200,0.0],[0.0,3e-200]]"},
      {"conjugate_gradient", {{"A", "[[1]]"}, {"b", "1e-170"}}, "solution=[1e-170]"},
      {"conjugate_gradient", {{"A", "[[1e-200]]"}, {"b", "1e-200"}}, "solution=[1.0]"},
      {"gauss_seidel", {{"A", "[[4, 1], [2, 5]]"}, {"b", "6e-200, 12e-200"}}, "solution=[1e-200,2e-200]"},
      {"jacobi_iteration", {{"A", "[[4e-200, 1e-200], [2e-200, 5e-200]]"}, {"b", "6, 12"}}, "solution=[1e+200,2e+200]"},
      {"eigenvalues_2x2", {{"A", "[[1e-200, 0], [0, -1e-200]]"}}, "lambda1=-1e-200; lambda2=1e-200"},
      {"inverse_iteration", {{"A", "[[1e-200, 0], [0, 1]]"}}, "eigenvalue=1e-200; eigenvector=[1.0,0.0]"},
      // Distinct eigenvalues, however small beside 1.
      {"symmetric_eigenvectors", {{"A", "[[0, 0], [0, 1e-08]]"}}, "eigenvalues=[0.0,1e-8]; eigenvectors=[[1.0,0.0],[0.0,1.0]]"},
      // A complex pair whose imaginary part is tiny beside 1 but not beside A.
      {"general_eigenvalues", {{"A", "[[1e-6, 1e-12], [-1e-12, 1e-6]]"}},
       "eigenvalues=[{\"re\":1e-6,\"im\":1e-12},{\"re\":1e-6,\"im\":-1e-12}]; spectral_radius=1.0000000000005e-6"},
      {"least_squares_solution", {{"A", "[[1e-200, 0], [0, 1e-200], [1e-200, 1e-200]]"}, {"b", "1e-200, 1e-200, 0"}},
       "solution=[0.3333333333333333,0.3333333333333333]; residual_norm=1.1547005383792515e-200"},
      {"least_squares_line", {{"x", "1, 2"}, {"y", "1e-200, 2e-200"}}, "slope=1e-200; intercept=0.0; r_squared=1.0"},
      // Results that fit although their squares would not.
      {"cross_product", {{"u", "1e85, 0, 0"}, {"v", "0, 1e85, 0"}}, "cross=[0.0,0.0,1e+170]"},
      // Subnormal lengths: below about 5e-315 a length is exact to half the spacing.
      {"vector_norm", {{"v", "1e-320"}}, "norm=1e-320; norm1=1e-320; norm_inf=1e-320"},
      {"vector_norm", {{"v", "5e-324"}}, "norm=5e-324; norm1=5e-324; norm_inf=5e-324"},
      {"vector_norm", {{"v", "3e-320, 4e-320"}}, "norm=5e-320; norm1=7e-320; norm_inf=4e-320"},
      {"vector_norm", {{"v", "1e-315"}}, "norm=1e-315; norm1=1e-315; norm_inf=1e-315"},
      {"distance_between_points", {{"p", "1e-320"}, {"r", "0"}}, "distance=1e-320"},
      // h^2 f past the double range on the way to a u that fits.
      {"poisson_2d", {{"f", "[[4e-300]]"}, {"h", "1e200"}}, "u=[[1e+100]]"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// Reflections of tiny columns: Q R = A to rounding, Q's columns of unit length.
TEST(DoubleRange, TinyColumnsAreReflected) {
  const ov::Answer a = solve_text("qr_decomposition", {{"A", "[[1e-200], [1e-200]]"}});
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  const std::vector<double> Q = output_numbers(a, "Q"), R = output_numbers(a, "R");
  ASSERT_EQ(Q.size(), 2u);
  ASSERT_EQ(R.size(), 1u);
  EXPECT_NEAR(Q[0], std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(Q[1], std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(R[0], std::sqrt(2.0) * 1e-200, 1e-15 * 1e-200);
}

// A singular matrix is the most common reason to ask for singular values: the rotations
// converge on rank-deficient matrices too, the values that are zero coming out at
// rounding level.
TEST(DoubleRange, RankDeficientMatricesHaveSingularValues) {
  std::string rank_one = "[";
  for (int i = 1; i <= 10; ++i) {
    rank_one += i > 1 ? ", [" : "[";
    for (int j = 1; j <= 10; ++j) rank_one += (j > 1 ? ", " : "") + std::to_string(i * j);
    rank_one += "]";
  }
  rank_one += "]";
  struct Case {
    std::string A;
    std::vector<double> leading;  // the values above rounding level
  } cases[] = {
      {"[[0, 0, 0], [2, -4, 2], [0.2, 0.6, 2]]", {4.919552804883792, 2.048902193849187}},
      {rank_one, {385.0}},  // sum of i^2 over 1..10, twice
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text("singular_values", {{"A", c.A}});
    ASSERT_EQ(a.outcome, "SOLVED") << c.A << ": " << a.message;
    const std::vector<double> sigma = output_numbers(a, "singular_values");
    for (std::size_t k = 0; k < sigma.size(); ++k) {
      if (k < c.leading.size()) {
        EXPECT_NEAR(sigma[k], c.leading[k], 1e-14 * c.leading[0]) << c.A;
      } else {
        EXPECT_LE(sigma[k], 1e-14 * c.leading[0]) << c.A;
      }
    }
  }
}

// Float methods at the edges of the range, against closed forms: within a few units in
// the last place for a square root taken by rotations, and for iterations stopped once
// every equation holds to its rounding.
TEST(DoubleRange, FloatMethodsMeetTheirClosedForms) {
  // sqrt(1e200 [[1, 0.1], [0.1, 1]]) = 1e100 (sqrt(1.1) [[1, 1], [1, 1]] + sqrt(0.9) [[1, -1], [-1, 1]]) / 2,
  // evaluated at 50 digits: 9.98746073110332673e99 and 5.00627750598188737e98.
  const double plus = 9.987460731103327e+99, minus = 5.0062775059818875e+98;
  // x2 = 1e150 - 1e-300 x1 and x1 = (1 - 1e199 x2) / 1e200 give x1 = -1e149 to 1e-300.
  const struct {
    const char* key;
    SolveInputs inputs;
    const char* output;
    std::vector<double> expected;
    double tolerance;
  } cases[] = {
      {"matrix_square_root", {{"A", "[[1e200, 1e199], [1e199, 1e200]]"}}, "sqrt", {plus, minus, minus, plus}, 1e-15},
      {"jacobi_iteration", {{"A", "[[1e200, 1e199], [1e-300, 1]]"}, {"b", "1, 1e150"}}, "solution", {-1e149, 1e150}, 1e-12},
      {"gauss_seidel", {{"A", "[[1e200, 1e199], [1e-300, 1]]"}, {"b", "1, 1e150"}}, "solution", {-1e149, 1e150}, 1e-12},
  };
  for (const auto& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    ASSERT_EQ(a.outcome, "SOLVED") << c.key << ": " << a.message;
    const std::vector<double> got = output_numbers(a, c.output);
    ASSERT_EQ(got.size(), c.expected.size()) << c.key;
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_LE(std::fabs(got[k] - c.expected[k]), c.tolerance * std::fabs(c.expected[k])) << c.key << "[" << k << "] = " << got[k];
    }
  }
}

// Data whose exponents are far apart: the answers fit in doubles while the terms that
// make them (A x for a large x, the powers of x near 1e300, A times its pseudoinverse)
// pass the double range and cancel. Each is answered, not withheld.
TEST(DoubleRange, WideExponentsAreAnswered) {
  const SolvedCase cases[] = {
      {"solve_linear_system", {{"A", "[[1e200, 1e200], [1, 0]]"}, {"b", "1, 1e150"}}, "solution=[1e+150,-1e+150]"},
      {"tridiagonal_solve", {{"sub", "1e-300"}, {"diag", "1e200, 1"}, {"sup", "1e199"}, {"d", "1, 1e150"}},
       "solution=[-1e+149,1e+150]"},
      {"least_squares_solution", {{"A", "[[9e-44, -7e164], [-5e46, -7e197], [0, 1]]"}, {"b", "-1e284, -3e63, 0"}},
       "solution=[-2e+270,1.4285714285714286e+119]; residual_norm=1.4285714285714286e+119"},
      {"least_squares_solution", {{"A", "[[-5e163, 2e-45], [5e-111, -3e-229]]"}, {"b", "-5e-39, 60"}},
       "solution=[-8e+21,-2e+230]; residual_norm=0.0"},
      {"pseudoinverse", {{"A", "[[-4e300, 2e216], [9e-83, 1e-163]]"}},
       "pseudoinverse=[[-2.49887550602229e-301,4.99775101204458e+78],[2.248987955420061e-220,9.99550202408916e+162]]"},
      {"least_squares_polynomial", {{"x", "1e-300, 2e-300, 1e300"}, {"y", "1, 2, 3"}, {"degree", "2"}},
       "coefficients=[0.0,1e+300,-1.0]"},
      {"least_squares_polynomial", {{"x", "1, 2, 3, 1e160"}, {"y", "1, 2, 4, 3"}, {"degree", "2"}},
       "coefficients=[-0.6666666666666666,1.5,-1.5e-160]"},
      {"interpolating_polynomial", {{"x", "1, 2, 1e160"}, {"y", "1, 2, 3"}}, "coefficients=[-2e-160,1.0,-1e-160]"},
      // A coefficient that underflows to 0 is kept where its term is negligible beside y.
      {"interpolating_polynomial", {{"x", "1, 1e60, 2e60, 3e60, 4e60, 5e60"}, {"y", "1, 2, 3, 4, 5, 6"}},
       "coefficients=[1.0,1e-60,-1.875e-180,7.083333333333333e-241,-1.25e-301,0.0]"},
      // The solution below the normal range is as exact as a subnormal can be.
      {"solve_linear_system", {{"A", "[[1e300]]"}, {"b", "1e-20"}}, "solution=[1e-320]"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// A number shown below the normal range, a subnormal or a 0 that stands for a nonzero
// exact value, is said to lie there in one line, whatever the capability; an exact 0 and
// 2^-1022 are not. A determinant of 1e-400 is invertible, not singular: the line says it
// is not zero.
TEST(DoubleRange, NumbersShownBelowTheRangeAreSaidToLieThere) {
  const std::string range = " below the double range (about 2.2e-308)";
  const std::string each = ": each is shown as its nearest double, 0 where it rounds to zero";
  const std::string zero = " is not zero: it lies" + range + " and is shown as its nearest double, 0";
  const struct {
    SolvedCase solved;
    std::string line;  // empty for none
  } cases[] = {
      {{"determinant", {{"A", "[[1e-200, 0], [0, 1e-200]]"}}, "det=0.0"}, "the determinant" + zero},
      {{"determinant_3x3", {{"A", "[[1e-160, 0, 0], [0, 1e-160, 0], [0, 0, 1]]"}}, "det=1e-320"},
       "the determinant lies" + range + ": it is shown as its nearest double"},
      {{"determinant", {{"A", "[[1, 2], [2, 4]]"}}, "det=0.0"}, ""},
      {{"determinant_2x2", {{"A", "[[2.2250738585072014e-308, 0], [0, 1]]"}}, "det=2.2250738585072014e-308"}, ""},
      {{"solve_2x2_system", {{"A", "[[1e-200, 0], [0, 1e-200]]"}, {"b", "1e-200, 1e-200"}}, "solution=[1.0,1.0]; det=0.0"},
       "the determinant" + zero},
      {{"dot_product", {{"u", "1e-200, 1e-200"}, {"v", "1e-200, -2e-200"}}, "dot=0.0"}, "the dot product" + zero},
      {{"minor_cofactor", {{"A", "[[1e-200, 0, 0], [0, 1e-200, 0], [0, 0, 1]]"}, {"i", "3"}, {"j", "3"}},
        "minor=0.0; cofactor=0.0"},
       "the minor and the cofactor are not zero: they lie" + range + " and are shown as their nearest doubles, 0"},
      {{"vector_norm", {{"v", "1e-320"}}, "norm=1e-320; norm1=1e-320; norm_inf=1e-320"},
       "the length, the 1-norm and the max-norm lie" + range + each},
      {{"cross_product", {{"u", "1e-200, 0, 0"}, {"v", "0, 1e-200, 0"}}, "cross=[0.0,0.0,0.0]"},
       "some entries of the cross product lie" + range + each},
      {{"matrix_multiplication", {{"A", "[[1e-200, 1]]"}, {"B", "[[1e-200], [0]]"}}, "product=[[0.0]]"},
       "some entries of the product lie" + range + each},
      {{"matrix_inverse", {{"A", "[[1e308, 0], [0, 1]]"}}, "inverse=[[1e-308,0.0],[0.0,1.0]]"},
       "some entries of the inverse lie" + range + each},
      {{"solve_linear_system", {{"A", "[[1e200, 0], [0, 1]]"}, {"b", "1e-200, 1"}}, "solution=[0.0,1.0]"},
       "some entries of the solution lie" + range + each},
      // l_21 = 1e-450.
      {{"cholesky", {{"A", "[[1e300, 1e-300], [1e-300, 1]]"}}, "L=[[1e+150,0.0],[0.0,1.0]]"},
       "some entries of L lie" + range + each},
      {{"positive_definiteness", {{"A", "[[1e-200, 0], [0, 1e-200]]"}}, "positive_definite=true; leading_minors=[1e-200,0.0]"},
       "some leading minors lie" + range + each},
      {{"vector_addition", {{"u", "1e-310, 1"}, {"v", "1e-310, 1"}}, "sum=[2e-310,2.0]"},
       "some entries of the sum lie" + range + each},
      {{"polynomial_evaluation", {{"coefficients", "1e-200, 0"}, {"x", "1e-200"}}, "value=0.0; derivative=1e-200"},
       "p(x)" + zero},
      // Ten points: the value is settled in enclosures, none of which holds 0.
      {{"lagrange_interpolation",
        {{"x", "0, 1, 2, 3, 4, 5, 6, 7, 8, 9"}, {"y", "0, 1e-300, 2e-300, 3e-300, 4e-300, 5e-300, 6e-300, 7e-300, 8e-300, 9e-300"},
         {"at", "1e-100"}},
        "value=0.0"},
       "the interpolated value" + zero},
      // Numbers formed in doubles are not said to be nearest doubles.
      {{"matrix_exponential", {{"A", "[[2.2250738585072014e-308, -5e-324], [0, 5e-324]]"}},
        "exponential=[[1.0,-5e-324],[0.0,1.0]]"},
       "some entries of the exponential lie" + range + ", where a double keeps fewer of their digits"},
      // The root's entry (1, 3) is not 0: about -1.1e-324 / 4.47e-162.
      {{"matrix_square_root", {{"A", "[[2e-323, 0, -5e-324], [0, 12, 3], [-5e-324, 3, 12]]"}},
        "sqrt=[[4.47213595499958e-162,0.0,0.0],[0.0,3.4364916731037085,0.43649167310370846],"
        "[0.0,0.43649167310370846,3.4364916731037085]]"},
       "some entries of the root lie" + range + each},
      // Eigenvalues are their exact values' nearest doubles: (1 -+ sqrt(1 + 4e-400)) / 2 is
      // -1e-400 to first order, shown as 0; 0 of [[0, 0], [0, 1]] and the real part of
      // +-1e-200 i are exact zeros.
      {{"symmetric_eigenvalues", {{"A", "[[4e-320, 0], [0, 1]]"}}, "eigenvalues=[4e-320,1.0]"},
       "some eigenvalues lie" + range + each},
      {{"symmetric_eigenvalues", {{"A", "[[1, 1e-200, 0], [1e-200, 0, 0], [0, 0, 2]]"}}, "eigenvalues=[0.0,1.0,2.0]"},
       "some eigenvalues lie" + range + each},
      {{"symmetric_eigenvalues", {{"A", "[[0, 0], [0, 1]]"}}, "eigenvalues=[0.0,1.0]"}, ""},
      {{"general_eigenvalues", {{"A", "[[0, 1e-200, 0], [-1e-200, 0, 0], [0, 0, 1]]"}},
        "eigenvalues=[1.0,{\"re\":0.0,\"im\":1e-200},{\"re\":0.0,\"im\":-1e-200}]; spectral_radius=1.0"},
       ""},
      {{"general_eigenvalues", {{"A", "[[0, 1e-310], [-1e-310, 0]]"}},
        "eigenvalues=[{\"re\":0.0,\"im\":1e-310},{\"re\":0.0,\"im\":-1e-310}]; spectral_radius=1e-310"},
       "the spectral radius and some eigenvalues lie" + range + each},
      {{"symmetric_eigenvectors", {{"A", "[[1e-300, 1e-300], [1e-300, 1.0000000000000002e-300]]"}},
        "eigenvalues=[1e-316,2e-300]; eigenvectors=[[0.7071067811865476,-0.7071067811865475],"
        "[0.7071067811865475,0.7071067811865476]]"},
       "some eigenvalues lie" + range + each},
      // det A = -1e-400: the smallest eigenvalue is not 0.
      {{"inverse_iteration", {{"A", "[[1, 1e-200], [1e-200, 0]]"}}, "eigenvalue=0.0; eigenvector=[-1e-200,1.0]"},
       "the eigenvalue" + zero},
      {{"power_iteration", {{"A", "[[1e-320, 0], [0, 2e-320]]"}}, "eigenvalue=2e-320; eigenvector=[0.0,1.0]"},
       "the eigenvalue lies" + range + ": it is shown as its nearest double"},
      // An iteration shows the exact solution rounded once where its iterate holds a number
      // below the normal range or a 0: x2 = (3 - 1e-620) / 3e-300 rounds to 1e300, which the
      // iterate missed by a unit, and 1e-600 is no exact 0.
      {{"gauss_seidel", {{"A", "[[1, 0], [1e-300, 3e-300]]"}, {"b", "1e-320, 3"}}, "solution=[1e-320,1e+300]"},
       "some entries of the solution lie" + range + each},
      {{"conjugate_gradient", {{"A", "[[1e300]]"}, {"b", "1e-300"}}, "solution=[0.0]"},
       "some entries of the solution lie" + range + each},
      {{"conjugate_gradient", {{"A", "[[2, 1], [1, 2]]"}, {"b", "2e-300, 1e-300"}}, "solution=[1e-300,0.0]"}, ""},
      // u = 1e-400 / 2 at every point; the middle of [[1, 0, -1]] is an exact 0.
      {{"poisson_2d", {{"f", "[[1, 1], [1, 1]]"}, {"h", "1e-200"}}, "u=[[0.0,0.0],[0.0,0.0]]"},
       "some values of u lie" + range + each},
      {{"poisson_2d", {{"f", "[[1, 0, -1]]"}, {"h", "1"}}, "u=[[0.25,0.0,-0.25]]"}, ""},
      // e1 = (-1e-600, 1).
      {{"gram_schmidt", {{"vectors", "[[-1e-300, 1e300]]"}}, "orthonormal=[[0.0,1.0]]"},
       "some entries of the orthonormal vectors lie" + range + each},
      // The rule is exact up to degree 2n - 1: 2e-330 / 3; beyond it, its own estimate,
      // here the one point's b (b / 2)^2 = 2^-1073 for b = 2^-357, not b^3 / 3.
      {{"gauss_legendre_integral", {{"coefficients", "1, 0, 0"}, {"a", "-1e-110"}, {"b", "1e-110"}, {"n", "2"}},
        "integral=0.0"},
       "the integral" + zero},
      {{"gauss_legendre_integral",
        {{"coefficients", "1, 0, 0"}, {"a", "0"}, {"b", "3.4063678720065206e-108"}, {"n", "1"}},
        "integral=1e-323"},
       "the integral lies" + range + ", where a double keeps fewer of its digits"},
      {{"gauss_legendre_integral", {{"coefficients", "1, 0"}, {"a", "-1"}, {"b", "1"}, {"n", "2"}}, "integral=0.0"}, ""},
      // The root of -1e308 x - 1 is -1e-308.
      {{"newton_root", {{"coefficients", "-1e308, -1"}, {"x0", "2.2250738585072014e-308"}}, "root=-1e-308"},
       "the root lies" + range + ": it is shown as its nearest double"},
      // x (3x^2 - 27.75x + 2.775e-307) has a simple root within 1e-600 of 1e-308, where the
      // start stands; beside coefficients near 1, p' there is only about 2.8e-307.
      {{"newton_root", {{"coefficients", "3, -27.75, 2.775e-307, 0"}, {"x0", "1e-308"}}, "root=1e-308"},
       "the root lies" + range + ": it is shown as its nearest double"},
  };
  for (const auto& c : cases) {
    expect_solved(c.solved);
    const ov::Answer a = solve_text(c.solved.key, c.solved.inputs);
    std::vector<std::string> said;
    for (const std::string& line : a.assumptions) {
      if (line.find(range) != std::string::npos) said.push_back(line);
    }
    EXPECT_EQ(said, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line}) << c.solved.key;
  }
}

// Results that double precision cannot hold, each refused with its cause: coefficients
// that underflow while their terms do not cannot stand for their polynomial, and say
// they lie below the range, not beyond it.
TEST(DoubleRange, ResultsDoublesCannotHoldAreRefused) {
  const struct {
    const char* key;
    SolveInputs inputs;
    std::string message;
  } cases[] = {
      {"least_squares_polynomial", {{"x", "1e200, 2e200, 3e200, 4e200"}, {"y", "1, 4, 9, 16"}, {"degree", "2"}},
       "Least-squares polynomial fit: a coefficient of the fitted polynomial lies below the range of "
       "double-precision numbers, and rounding it to 0 would change the fit at the data points."},
      {"interpolating_polynomial", {{"x", "1e200, 2e200, 3e200"}, {"y", "1, 4, 9"}},
       "Coefficients of the interpolating polynomial: a coefficient lies below the range of double-precision "
       "numbers, and rounding it to 0 would move the polynomial off the data points."},
      // The line y = 1e-600 x (coefficients 0, 1e-600, 0) at points near 1e300, and
      // coefficients near 5e-324, 1e-300, 1.6e-608 and 5.6e-917 at points from the largest
      // double to 0: every term that underflows outweighs the data.
      {"interpolating_polynomial", {{"x", "1e300, 2e300, 3e300"}, {"y", "1e-300, 2e-300, 3e-300"}},
       "Coefficients of the interpolating polynomial: a coefficient lies below the range of double-precision "
       "numbers, and rounding it to 0 would move the polynomial off the data points."},
      {"least_squares_polynomial", {{"x", "1e300, 2e300, 3e300"}, {"y", "1e-300, 2e-300, 3e-300"}, {"degree", "2"}},
       "Least-squares polynomial fit: a coefficient of the fitted polynomial lies below the range of "
       "double-precision numbers, and rounding it to 0 would change the fit at the data points."},
      {"interpolating_polynomial",
       {{"x", "-1.7976931348623157e308, -1e308, -1e300, 0"}, {"y", "-2, -2.2250738585072014e-308, -1, 5e-324"}},
       "Coefficients of the interpolating polynomial: a coefficient lies below the range of double-precision "
       "numbers, and rounding it to 0 would move the polynomial off the data points."},
      // A coefficient past the largest double takes the common sentence.
      {"least_squares_polynomial", {{"x", "1e-300, 2e-300, 3e-300, 1e300"}, {"y", "1, 2, 4, 3"}, {"degree", "3"}},
       "Least-squares polynomial fit: the result is too large for double precision (beyond about 1.8e308)."},
  };
  for (const auto& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.key << " " << answer_outputs(a);
    EXPECT_EQ(a.message, c.message) << c.key;
  }
}

// A result past the largest double is the user's numbers being out of range, said in
// one sentence after the capability's name, whatever the capability.
TEST(DoubleRange, ResultsPastTheLargestDoubleAreRefused) {
  const char* const kSentence = "the result is too large for double precision (beyond about 1.8e308).";
  const struct {
    const char* key;
    SolveInputs inputs;
    const char* name;
  } cases[] = {
      {"cross_product", {{"u", "1e200, 0, 0"}, {"v", "0, 1e200, 0"}}, "Cross product of two 3-D vectors"},
      {"dot_product", {{"u", "1e200, 1"}, {"v", "1e200, 1"}}, "Dot product of two vectors"},
      {"matrix_multiplication", {{"A", "[[1e200]]"}, {"B", "[[1e200]]"}}, "Product of two matrices"},
      {"lu_decomposition", {{"A", "[[1e308, 1e308], [-1e308, 1e308]]"}}, "LU decomposition with partial pivoting"},
      {"singular_values", {{"A", "[[1.5e308, 1.5e308], [1.5e308, 1.5e308]]"}}, "Singular values of a matrix"},
  };
  for (const auto& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.key;
    EXPECT_EQ(a.message, std::string(c.name) + ": " + kSentence) << c.key;
  }
}

// ---- The largest inputs with exponents up to +-300 -------------------------------------

// Nonzero decimals m 10^e with four-digit m and e in [-303, 296], the same on every run:
// each kept as its input text and as the exact rational the engine reads from it.
class WideEntries {
 public:
  struct Entry {
    std::string text;
    ov::Rational exact;
    int exponent = 0;  // of the four-digit integer m
  };

  Entry next() { return make(draw() % 2 ? 1 : -1, 1000 + draw() % 9000, static_cast<int>(draw() % 600) - 303); }
  Entry positive() { return make(1, 1000 + draw() % 9000, static_cast<int>(draw() % 600) - 303); }
  // A positive entry at least 100 times `floor` (m >= 1000 makes 10^e >= floor / 10
  // enough), and never below 1e-300.
  Entry above(const ov::Rational& floor) {
    const double f = ov::rational_to_float(floor);
    const int e = f > 0 ? std::max(-303, static_cast<int>(std::floor(std::log10(f)))) : -303;
    return make(1, 1000 + draw() % 9000, e);
  }
  // Of the size of `scale`, give or take a factor 1e4 either way.
  Entry near(const Entry& scale) {
    const int e = std::clamp(scale.exponent + static_cast<int>(draw() % 9) - 4, -303, 296);
    return make(draw() % 2 ? 1 : -1, 1000 + draw() % 9000, e);
  }

  static Entry make(int sign, std::uint64_t m, int e) {
    const long signed_m = sign * static_cast<long>(m);
    Entry x{std::to_string(signed_m) + "e" + std::to_string(e), ov::Rational(signed_m), e};
    x.exact *= power_of_ten(e);
    return x;
  }

 private:
  std::uint64_t draw() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return state_ >> 33;
  }
  std::uint64_t state_ = 20240611;
};

using ExactMatrix = std::vector<std::vector<ov::Rational>>;

std::string join(const std::vector<WideEntries::Entry>& v) {
  std::string out;
  for (const auto& x : v) out += (out.empty() ? "" : ", ") + x.text;
  return out;
}

std::string matrix_text(const std::vector<std::vector<WideEntries::Entry>>& a) {
  std::string out;
  for (const auto& row : a) out += (out.empty() ? "[[" : ", [") + join(row) + "]";
  return out + "]";
}

// max |got - exact| / max |exact|: the error measured against the size of the answer,
// which a float solver of a well-conditioned system keeps near the unit roundoff.
double normwise_error(const std::vector<double>& got, const std::vector<ov::Rational>& exact) {
  EXPECT_EQ(got.size(), exact.size());
  ov::Rational error = 0, size = 0;
  for (std::size_t i = 0; i < std::min(got.size(), exact.size()); ++i) {
    error = std::max<ov::Rational>(error, abs(ov::Rational(got[i]) - exact[i]));
    size = std::max<ov::Rational>(size, abs(exact[i]));
  }
  return ov::rational_to_float(error / size);
}

struct WideSystem {
  SolveInputs inputs;
  std::vector<ov::Rational> solution;
};

// A 10 x 10 system of wide entries, each diagonal entry 100 times its row's others when
// `dominant` (what the iterations need), with its exact solution.
WideSystem wide_system(WideEntries& e, bool dominant) {
  const std::size_t n = 10;
  std::vector<std::vector<WideEntries::Entry>> a(n, std::vector<WideEntries::Entry>(n));
  ExactMatrix A(n, std::vector<ov::Rational>(n));
  std::vector<WideEntries::Entry> b(n);
  std::vector<ov::Rational> B(n);
  for (std::size_t i = 0; i < n; ++i) {
    ov::Rational others = 0;
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i && dominant) continue;
      a[i][j] = e.next();
      others += abs(a[i][j].exact);
    }
    if (dominant) a[i][i] = e.above(others);
    for (std::size_t j = 0; j < n; ++j) A[i][j] = a[i][j].exact;
    b[i] = e.next();
    B[i] = b[i].exact;
  }
  return {{{"A", matrix_text(a)}, {"b", join(b)}}, exact_solution(A, B)};
}

// The largest inputs with exponents up to +-300 end in an answer that is right or in a
// refusal that says why: never an internal error. Solutions are measured against the
// exact solution of the decimal system; the exact solvers round it once per entry.
TEST(DoubleRange, LargestInputsWithWideExponents) {
  WideEntries e;
  struct Solved {
    const char* key;
    WideSystem system;
    double tolerance;  // normwise; 0 for the correctly rounded exact solution
  };
  std::vector<Solved> solved = {
      {"solve_linear_system", wide_system(e, false), 0.0},
      {"least_squares_solution", wide_system(e, false), 0.0},
      {"jacobi_iteration", wide_system(e, true), 1e-14},
      {"gauss_seidel", wide_system(e, true), 1e-14},
  };
  for (const Solved& s : solved) {
    const ov::Answer a = solve_text(s.key, s.system.inputs);
    ASSERT_EQ(a.outcome, "SOLVED") << s.key << ": " << a.message;
    const std::vector<double> x = output_numbers(a, "solution");
    ASSERT_EQ(x.size(), s.system.solution.size()) << s.key;
    if (s.tolerance == 0.0) {
      for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(x[i], ov::rational_to_float(s.system.solution[i])) << s.key << " x_" << i;
      }
    } else {
      EXPECT_LE(normwise_error(x, s.system.solution), s.tolerance) << s.key;
    }
  }

  // n = 200 tridiagonal, each diagonal entry 100 times its neighbours. The reference is
  // the Thomas recurrences in long double, whose exponent range holds every value here
  // and whose 64-bit significand, on a system this dominant, keeps each entry to about
  // 1e-17 of itself (exact rationals would take seconds). A right side near the
  // diagonal keeps the solution in range; an unrelated one takes it past the largest
  // double.
  auto tridiagonal = [&](bool d_near_diagonal, std::vector<long double>& x) {
    const std::size_t n = 200;
    std::vector<WideEntries::Entry> sub(n - 1), sup(n - 1), diag(n), d(n);
    for (auto& v : sub) v = e.next();
    for (auto& v : sup) v = e.next();
    for (std::size_t i = 0; i < n; ++i) {
      ov::Rational neighbours = 0;
      if (i > 0) neighbours += abs(sub[i - 1].exact);
      if (i + 1 < n) neighbours += abs(sup[i].exact);
      diag[i] = e.above(neighbours);
      d[i] = d_near_diagonal ? e.near(diag[i]) : e.next();
    }
    auto ld = [](const WideEntries::Entry& v) { return std::strtold(v.text.c_str(), nullptr); };
    std::vector<long double> c(n), g(n);
    x.assign(n, 0.0L);
    for (std::size_t i = 0; i < n; ++i) {
      long double m = ld(diag[i]), rhs = ld(d[i]);
      if (i > 0) {
        m -= ld(sub[i - 1]) * c[i - 1];
        rhs -= ld(sub[i - 1]) * g[i - 1];
      }
      if (i + 1 < n) c[i] = ld(sup[i]) / m;
      g[i] = rhs / m;
    }
    for (std::size_t i = n; i-- > 0;) x[i] = g[i] - (i + 1 < n ? c[i] * x[i + 1] : 0.0L);
    return SolveInputs{{"sub", join(sub)}, {"diag", join(diag)}, {"sup", join(sup)}, {"d", join(d)}};
  };
  {
    std::vector<long double> reference;
    const ov::Answer a = solve_text("tridiagonal_solve", tridiagonal(true, reference));
    ASSERT_EQ(a.outcome, "SOLVED") << a.message;
    const std::vector<double> x = output_numbers(a, "solution");
    ASSERT_EQ(x.size(), reference.size());
    long double error = 0, size = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      error = std::max(error, std::fabs(x[i] - reference[i]));
      size = std::max(size, std::fabs(reference[i]));
    }
    EXPECT_LE(error / size, 1e-14L);
  }
  std::vector<long double> beyond;
  const SolveInputs past_the_range = tridiagonal(false, beyond);
  long double largest = 0;
  for (long double v : beyond) largest = std::max(largest, std::fabs(v));
  ASSERT_GT(largest, static_cast<long double>(DBL_MAX));

  // Points whose x values are m 10^e: the coefficients and values reach far past the
  // largest double (1e2400 and beyond), and the checks stay within the time a user waits.
  auto values = [&](std::size_t n) {
    std::vector<WideEntries::Entry> v(n);
    for (auto& x : v) x = e.next();
    return v;
  };
  auto increasing = [&](std::size_t n) {
    std::vector<WideEntries::Entry> v(n);
    for (auto& x : v) x = e.positive();
    std::sort(v.begin(), v.end(), [](const auto& p, const auto& q) { return p.exact < q.exact; });
    v.erase(std::unique(v.begin(), v.end(), [](const auto& p, const auto& q) { return p.exact == q.exact; }), v.end());
    return v;
  };
  const std::string too_large = "the result is too large for double precision (beyond about 1.8e308).";
  const std::vector<WideEntries::Entry> x60 = increasing(60), x15 = increasing(15), x200 = increasing(200);
  std::vector<std::vector<WideEntries::Entry>> a7(7);
  for (auto& row : a7) row = values(7);
  std::vector<std::vector<WideEntries::Entry>> a10(10);
  for (auto& row : a10) row = values(10);
  const struct {
    const char* key;
    SolveInputs inputs;
    std::string message;
  } refused[] = {
      {"newton_divided_differences", {{"x", join(x60)}, {"y", join(values(x60.size()))}},
       "Newton divided differences: " + too_large},
      {"lagrange_interpolation", {{"x", join(x60)}, {"y", join(values(x60.size()))}, {"at", "1"}},
       "Lagrange interpolation: " + too_large},
      {"interpolating_polynomial", {{"x", join(x15)}, {"y", join(values(x15.size()))}},
       "Coefficients of the interpolating polynomial: " + too_large},
      {"least_squares_polynomial", {{"x", join(x200)}, {"y", join(values(x200.size()))}, {"degree", "8"}},
       "Least-squares polynomial fit: a coefficient of the fitted polynomial lies below the range of "
       "double-precision numbers, and rounding it to 0 would change the fit at the data points."},
      {"adjugate", {{"A", matrix_text(a7)}}, "Adjugate (classical adjoint) of a matrix: " + too_large},
      {"tridiagonal_solve", past_the_range, "Tridiagonal system (Thomas algorithm): " + too_large},
  };
  for (const auto& c : refused) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.key << ": " << a.message;
    EXPECT_EQ(a.message, c.message) << c.key;
  }
  // Singular values spread so far that P's small eigenvalues sink below the rounding of
  // its large entries: its nearest doubles, held to the exact factor by the check, are
  // shown with the line that they are not positive definite.
  const ov::Answer polar = solve_text("polar_decomposition", {{"A", matrix_text(a10)}});
  EXPECT_EQ(polar.outcome, "SOLVED") << polar.message;
  EXPECT_EQ(polar.assumptions.empty() ? "" : polar.assumptions.back(),
            "the doubles nearest P are not positive definite, though P is: A is close to singular");
}

}  // namespace double_range_test
}  // namespace la
