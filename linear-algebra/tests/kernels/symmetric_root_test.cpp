#include "la/symmetric_root.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "la/jacobi_eigen.hpp"
#include "la_test_values.hpp"

namespace la {
namespace {

using namespace la::test;

MpMatrix mp_of(const std::vector<double>& a, std::size_t n, mpfr_prec_t precision) {
  MpMatrix m = mp_matrix(n, precision);
  for (std::size_t k = 0; k < n * n; ++k) mpfr_set_d(m[k].get(), a[k], MPFR_RNDN);
  return m;
}

// The root by the MPFR rotations at `precision`, as doubles; empty for none.
std::vector<double> mp_rotated_root(const std::vector<double>& a, std::size_t n, mpfr_prec_t precision) {
  MpMatrix m = mp_of(a, n, precision), v = mp_matrix(n, precision);
  for (std::size_t i = 0; i < n; ++i) mpfr_set_ui(v[i * n + i].get(), 1, MPFR_RNDN);
  EXPECT_TRUE(relative_jacobi_eigen(m, v, n, precision).value());
  const std::optional<MpMatrix> Y = root_from_rotations(m, v, n, precision).value();
  std::vector<double> out;
  if (Y)
    for (const ov::MpfNumber& y : *Y) out.push_back(mpfr_get_d(y.get(), MPFR_RNDN));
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
  const std::optional<MpMatrix> Y = newton_square_root(start, mp_of(A, 2, 128), 2, 128).value();
  ASSERT_TRUE(Y.has_value());
  // Y Y - A at 128 bits.
  ov::MpfNumber acc(128);
  for (std::size_t i = 0; i < 2; ++i) {
    for (std::size_t j = 0; j < 2; ++j) {
      mpfr_set_d(acc.get(), -A[i * 2 + j], MPFR_RNDN);
      for (std::size_t k = 0; k < 2; ++k) mpfr_fma(acc.get(), (*Y)[i * 2 + k].get(), (*Y)[k * 2 + j].get(), acc.get(), MPFR_RNDN);
      EXPECT_LT(std::fabs(mpfr_get_d(acc.get(), MPFR_RNDN)), 1e-30) << i << " " << j;
    }
  }
}

}  // namespace
}  // namespace la
