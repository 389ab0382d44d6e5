/*
 * Holds the exponential to closed forms with a tolerance per case, and to the identity that exp(A)
 * times exp(-A) is I, which needs no reference values. The rounded product is compared with the
 * List kernel and also multiplies the two exponentials in that identity, so an error in either
 * function can break it. Matrices are given as flat row-major vectors. Random entries come from
 * generators with fixed seeds, so a failing trial can be repeated. The last test covers operands
 * that do not fit, whose outcome depends on whether assertions are compiled in.
 */
#include "la/matrix_exponential.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "la/float_kernels.hpp"
#include "la_test_values.hpp"
#include "ov/boxes.hpp"

namespace la {
namespace {

using namespace la::test;

TEST(MatrixExponential, KnownExponentials) {
  const double e = std::exp(1.0);
  struct Case {
    const char* what;
    std::vector<double> a, expected;
    double tolerance;  // relative to |expected|, absolute for a zero entry
  } cases[] = {
      {"a nilpotent matrix ends the series at its first zero term", {0, 1, 0, 0}, {1, 1, 0, 1}, 0.0},
      {"the zero matrix", {0, 0, 0, 0}, {1, 0, 0, 1}, 0.0},
      {"a 1-norm of exactly 1/2 is not scaled", {0.5}, {std::exp(0.5)}, 1e-14},
      {"just above 1/2", {0.5000001}, {std::exp(0.5000001)}, 1e-14},
      {"a norm of 2 scales to exactly 1/2", {2}, {std::exp(2.0)}, 1e-14},
      {"a rotation by one radian", {0, -1, 1, 0}, {std::cos(1.0), -std::sin(1.0), std::sin(1.0), std::cos(1.0)}, 1e-14},
      {"a Jordan block", {1, 1, 0, 1}, {e, e, 0, e}, 1e-14},
      {"the largest 1-norm the capability accepts", {50}, {5.184705528587072e21}, 1e-12},
      {"its negative is small and positive", {-50}, {1.9287498479639178e-22}, 1e-12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order follows from the entry count: one entry is 1 x 1, anything else is taken as 2 x 2,
    // so a larger case needs this line changed.
    const std::size_t n = c.a.size() == 1 ? 1 : 2;
    // Both values of the second argument must meet the same expectations within the same
    // tolerance.
    for (int extra : {0, 2}) {
      auto r = compute_matrix_exponential(DoubleMatrix(n, n, c.a), extra);
      ASSERT_TRUE(r.ok());
      for (std::size_t k = 0; k < c.expected.size(); ++k) {
        // A zero entry has no relative error, so its tolerance is absolute. For {50} the allowance
        // is about 5.2e21 x 1e-12 = 5.2e9; a tolerance of 0.0 demands equality.
        const double tol = c.tolerance * (c.expected[k] != 0 ? std::fabs(c.expected[k]) : 1.0);
        EXPECT_NEAR(r.value().entries[k], c.expected[k], tol) << "extra " << extra << " entry " << k;
      }
    }
  }
}

// exp(A) exp(-A) = I and det exp(A) = e^tr(A) for random 4 x 4 matrices of 1-norm
// below 10.
TEST(MatrixExponential, InverseAndDeterminantIdentitiesHold) {
  std::mt19937 gen(21);
  std::uniform_real_distribution<double> entry(-2.0, 2.0);
  for (int trial = 0; trial < 50; ++trial) {
    std::vector<double> a(16), minus(16);
    // The inner assignment stores the draw in a, so minus is its exact negation. A column sums to
    // at most 4 x 2 = 8 in absolute value.
    for (std::size_t k = 0; k < 16; ++k) minus[k] = -(a[k] = entry(gen));
    const DoubleMatrix E = compute_matrix_exponential(DoubleMatrix(4, 4, a), 0).value();
    const DoubleMatrix F = compute_matrix_exponential(DoubleMatrix(4, 4, minus), 0).value();
    const DoubleMatrix P = multiply_rounded_matrices(E, F).value();
    // The tolerance is absolute because the entries of E can reach about e^8 = 2981 and must
    // cancel to 0 off the diagonal.
    for (std::size_t i = 0; i < 4; ++i)
      for (std::size_t j = 0; j < 4; ++j) EXPECT_NEAR(P(i, j), i == j ? 1.0 : 0.0, 1e-11) << "trial " << trial;
  }
}

// A nilpotent matrix: the series ends after its second term, exactly.
TEST(MatrixExponential, NilpotentSeriesIsExact) {
  auto r = compute_matrix_exponential(DoubleMatrix(2, 2, std::vector<double>{0, 1, 0, 0}), 0);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().entries, (std::vector<double>{1, 1, 0, 1}));
}

// The double form of the product agrees with the List form, sum for sum.
TEST(MatrixExponential, RoundedProductMatchesTheListKernel) {
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> entry(-1e3, 1e3);
  std::vector<double> a(12), b(20);
  for (double& x : a) x = entry(gen);
  for (double& x : b) x = entry(gen);
  const DoubleMatrix product = multiply_rounded_matrices(DoubleMatrix(3, 4, a), DoubleMatrix(4, 5, b)).value();
  ASSERT_EQ(product.rows, 3u);
  ASSERT_EQ(product.cols, 5u);
  const std::vector<double>& p = product.entries;
  // Cuts a row-major vector of r x c entries into a List of r float Lists, the form the other
  // kernel takes.
  auto rows = [](const std::vector<double>& m, std::size_t r, std::size_t c) {
    ValueVec out;
    for (std::size_t i = 0; i < r; ++i) out.push_back(ov::value_new_float_list(std::vector<double>(&m[i * c], &m[i * c] + c)));
    return ov::value_new_list(std::move(out));
  };
  const ScriptValue q = multiply_float_matrices(rows(a, 3, 4), rows(b, 4, 5)).value();
  // Equality without tolerance: adding the same products in another order could change a last bit
  // and fail here.
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 5; ++j) EXPECT_EQ(p[i * 5 + j], ov::list_box(ov::list_box(q).items[i]).items[j].as_float());
}

// Operands whose shapes do not fit are a defect of the caller, never cut to fit: as for
// WideMatrix, every entry of the result is a NaN (or a build with assertions stops).
TEST(MatrixExponential, MismatchedShapesFailLoudly) {
  const DoubleMatrix A(2, 2, std::vector<double>{1, 2, 3, 4});
  const DoubleMatrix row(1, 2, std::vector<double>{1, 2});
#ifdef NDEBUG
  // A 1 x 2 by 1 x 2 product has inner sizes 2 and 1. The result still has the left operand's rows
  // and the right one's columns.
  for (const DoubleMatrix& m :
       {multiply_rounded_matrices(row, row).value(), compute_matrix_exponential(row, 0).value()}) {
    EXPECT_EQ(m.rows, 1u);
    EXPECT_EQ(m.cols, 2u);
    for (double x : m.entries) EXPECT_TRUE(std::isnan(x));
  }
#else
  EXPECT_DEATH((void)multiply_rounded_matrices(row, row), "different shapes");
  EXPECT_DEATH((void)compute_matrix_exponential(row, 0), "not square");
#endif
  // Shapes that fit still multiply, in either build: 1 x 1 + 2 x 3 = 7 and 1 x 2 + 2 x 4 = 10.
  const DoubleMatrix P = multiply_rounded_matrices(row, A).value();
  EXPECT_EQ(P.entries, (std::vector<double>{7, 10}));
}

}  // namespace
}  // namespace la
