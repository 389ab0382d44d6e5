#include "la/symmetric_root.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "la/jacobi_eigen.hpp"
#include "la_test_values.hpp"
#include "ov/exact.hpp"

namespace la {
namespace {

using namespace la::test;

MpMatrix mp_of(const std::vector<double>& a, std::size_t n, mpfr_prec_t precision) {
  MpMatrix m(n, n, precision);
  for (std::size_t k = 0; k < n * n; ++k) mpfr_set_d(m.entries[k].get(), a[k], MPFR_RNDN);
  return m;
}

// The root by the MPFR rotations at `precision`, as doubles; empty for none.
std::vector<double> mp_rotated_root(const std::vector<double>& a, std::size_t n, mpfr_prec_t precision) {
  const std::optional<MpMatrix> Y = root_from_rotations(relative_jacobi_eigen(mp_of(a, n, precision)).value()).value();
  std::vector<double> out;
  if (Y)
    for (const MpReal& y : Y->entries) out.push_back(mpfr_get_d(y.get(), MPFR_RNDN));
  return out;
}

std::vector<double> wide_rotated_root(const std::vector<double>& a, std::size_t n) {
  const std::optional<WideMatrix> Y = root_from_rotations(relative_jacobi_eigen(WideMatrix(n, n, a)).value()).value();
  std::vector<double> out;
  if (Y)
    for (const WideDouble& y : Y->entries) out.push_back(y.to_double());
  return out;
}

// The root of a graded matrix keeps its tiny off-diagonal entries, which come from what
// the rotations leave off the diagonal; an indefinite matrix has none.
TEST(SymmetricRoot, TheRotationsGiveTheGradedRootInBothArithmetics) {
  const std::vector<double> graded = {5e-200, 4e-200, 4e-200, 5e200};
  const std::vector<double> root = {2.2360679774997897e-100, 1.7888543819998318e-300, 1.7888543819998318e-300,
                                    2.2360679774997897e+100};
  for (const std::vector<double>& Y : {wide_rotated_root(graded, 2), mp_rotated_root(graded, 2, 256)}) {
    ASSERT_EQ(Y.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(Y[k] / root[k], 1.0, 1e-15) << k;
  }
  EXPECT_TRUE(wide_rotated_root({1, 2, 2, 1}, 2).empty());
  EXPECT_TRUE(mp_rotated_root({1, 2, 2, 1}, 2, 128).empty());
}

// From a double root off by 1e-9, Newton's method settles on the root of [[4, 1], [1, 3]]
// to far below a double's rounding: (A + sqrt(11) I) / sqrt(7 + 2 sqrt(11)).
TEST(SymmetricRoot, NewtonRefinesADoubleRoot) {
  const std::vector<double> A = {4, 1, 1, 3};
  const double s = std::sqrt(11.0), t = std::sqrt(7 + 2 * s);
  RootStart start{DoubleMatrix(2, 2, std::vector<double>{(4 + s) / t + 1e-9, 1 / t, 1 / t, (3 + s) / t - 1e-9}), {}, 0};
  start.Q = jacobi_eigen_symmetric_floats(start.S).value().vectors;
  const std::optional<MpMatrix> Y = newton_square_root(start, mp_of(A, 2, 128)).value();
  ASSERT_TRUE(Y.has_value());
  MpMatrix R;
  square_residual(*Y, mp_of(A, 2, 128), R);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_LT(std::fabs(mpfr_get_d(R.entries[k].get(), MPFR_RNDN)), 1e-30) << k;
}

// Each entry of Y Y - A is one fused sum from -a_ij: (1 + 2^-100)^2 - 1 keeps the 2^-200
// that rounding the square to 128 bits first would lose; and the lower triangle mirrors
// the upper one.
TEST(SymmetricRoot, TheResidualOfASquareIsFused) {
  MpMatrix Y = mp_of({1, 0, 0, 0, 1, 2, 0, 2, 3}, 3, 128);
  mpfr_set_ui_2exp(Y(0, 0).get(), 1, -100, MPFR_RNDN);
  mpfr_add_ui(Y(0, 0).get(), Y(0, 0).get(), 1, MPFR_RNDN);
  MpMatrix R;
  square_residual(Y, mp_of({1, 0, 0, 0, 5, 7, 0, 7, 13}, 3, 128), R);
  MpReal expected(0x1p-200, 128);
  mpfr_add(expected.get(), expected.get(), MpReal(0x1p-99, 128).get(), MPFR_RNDN);
  EXPECT_TRUE(mpfr_equal_p(R(0, 0).get(), expected.get()));
  EXPECT_EQ(mpfr_get_d(R(1, 2).get(), MPFR_RNDN), 1.0);
  EXPECT_EQ(mpfr_get_d(R(2, 1).get(), MPFR_RNDN), 1.0);
  for (std::size_t k : {1, 2, 3, 4, 6, 8}) EXPECT_TRUE(R.entries[k].is_zero()) << k;
}

// The residual X Y - A from pairs of doubles, against the exact residual of the pairs'
// sums in rationals: within the bound it states, over random matrices and over ones whose
// residual cancels to 2^-100 of their terms (Y the square of X's pairs nearly, A rounded
// from it), where the doubles must keep its leading digits.
TEST(SymmetricRoot, CompensatedResidualsStayWithinTheirBound) {
  std::mt19937_64 rng(75);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int round = 0; round < 200; ++round) {
    const std::size_t n = 1 + round % 6;
    DoublePairs X{DoubleMatrix(n, n), DoubleMatrix(n, n)}, Y = X, A = X;
    for (DoublePairs* M : {&X, &Y, &A}) {
      for (std::size_t k = 0; k < n * n; ++k) {
        M->high.entries[k] = std::ldexp(unit(rng), round % 3 == 0 ? -40 : 0);
        M->low.entries[k] = std::ldexp(M->high.entries[k] * unit(rng), -53);
      }
    }
    const bool cancelling = round % 2 == 1;
    std::vector<ov::Rational> exact_A(n * n);
    if (cancelling) {
      // A = X Y to 2^-100, as two doubles.
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
          ov::Rational sum = 0;
          for (std::size_t k = 0; k < n; ++k)
            sum += (ov::Rational(X.high(i, k)) + X.low(i, k)) * (ov::Rational(Y.high(k, j)) + Y.low(k, j));
          sum += ov::Rational(std::ldexp(unit(rng), -100));
          A.high(i, j) = sum.get_d();
          A.low(i, j) = ov::Rational(sum - A.high(i, j)).get_d();
        }
      }
    }
    std::vector<double> R;
    const double bound = compensated_residual(X, Y, A, R);
    ov::Rational worst2 = 0, size2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        ov::Rational exact = -(ov::Rational(A.high(i, j)) + A.low(i, j));
        for (std::size_t k = 0; k < n; ++k)
          exact += (ov::Rational(X.high(i, k)) + X.low(i, k)) * (ov::Rational(Y.high(k, j)) + Y.low(k, j));
        const ov::Rational d = exact - R[i * n + j];
        worst2 += d * d;
        size2 += exact * exact;
      }
    }
    EXPECT_LE(std::sqrt(worst2.get_d()), bound) << "round " << round;
    // Where it cancels, at some 2^-90 of the terms, far below the 2^-53 of a dot product in
    // doubles: the residual's leading digits are its own.
    if (cancelling) {
      EXPECT_LT(bound, 0x1p-10 * std::sqrt(size2.get_d()) + 0x1p-86) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace la
