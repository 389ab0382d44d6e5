// Answers at the edges of the double range, asked through solve: tiny and huge inputs
// get the answers their ordinary-sized copies get, scaled; subnormal results are shown;
// a result past the largest double is refused as out of range with one sentence for
// every capability; rank-deficient matrices have singular values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "la_test_solve.hpp"
#include "ov/engine.hpp"

namespace la {
namespace {

using namespace la::test;

// Each row once gave 0 where the answer is tiny, or withheld a correct answer.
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
      {"matrix_square_root", {{"A", "[[1e200, 1e199], [1e199, 1e200]]"}},
       "sqrt=[[9.987460731103323e+99,5.0062775059818893e+98],[5.0062775059818893e+98,9.987460731103323e+99]]"},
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

// A singular matrix is the most common reason to ask for singular values; the ones
// whose rotations once ran on for ever converge, the values that are zero coming out at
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

// Data whose exponents are far apart: the answers fit in doubles while the terms that
// make them (A x for a large x, the powers of x near 1e300, A times its pseudoinverse)
// pass the double range and cancel. Each row was once withheld as an internal error.
TEST(DoubleRange, WideExponentsAreAnswered) {
  const SolvedCase cases[] = {
      {"solve_linear_system", {{"A", "[[1e200, 1e200], [1, 0]]"}, {"b", "1, 1e150"}}, "solution=[1e+150,-1e+150]"},
      {"jacobi_iteration", {{"A", "[[1e200, 1e199], [1e-300, 1]]"}, {"b", "1, 1e150"}},
       "solution=[-1.0000000000000002e+149,1e+150]"},
      {"gauss_seidel", {{"A", "[[1e200, 1e199], [1e-300, 1]]"}, {"b", "1, 1e150"}},
       "solution=[-1.0000000000000002e+149,1e+150]"},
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

// Results that double precision cannot hold, each refused with its cause: a matrix
// singular to working precision has no polar factors in doubles, and coefficients that
// underflow while their terms do not no longer stand for their polynomial.
TEST(DoubleRange, ResultsDoublesCannotHoldAreRefused) {
  const std::string polar = "Polar decomposition: A is too close to singular for its polar factors to be computed in "
                            "double precision.";
  const struct {
    const char* key;
    SolveInputs inputs;
    std::string message;
  } cases[] = {
      {"polar_decomposition", {{"A", "[[1e300, 0], [0, 1e-300]]"}}, polar},
      {"polar_decomposition", {{"A", "[[-5e-163, 8e-180], [4e183, 1e-204]]"}}, polar},
      {"least_squares_polynomial", {{"x", "1e200, 2e200, 3e200, 4e200"}, {"y", "1, 4, 9, 16"}, {"degree", "2"}},
       "Least-squares polynomial fit: the coefficients of the fitted polynomial lie beyond the range of "
       "double-precision numbers."},
      {"interpolating_polynomial", {{"x", "1e200, 2e200, 3e200"}, {"y", "1, 4, 9"}},
       "Coefficients of the interpolating polynomial: the coefficients lie beyond the range of double-precision numbers."},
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

}  // namespace
}  // namespace la
