#include "la/cholesky.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "la_test_values.hpp"
#include "ov/boxes.hpp"
#include "ov/ops.hpp"

namespace la {
namespace {

using namespace la::test;

// L L^T of an integer L with a positive diagonal: every step of every arithmetic is exact.
const std::vector<double> kFactor = {2, 0, 0, 1, 3, 0, -1, 2, 1};
const std::vector<double> kProduct = {4, 2, -2, 2, 10, 5, -2, 5, 6};
// Indefinite: the second pivot is 1 - 4 = -3.
const std::vector<double> kIndefinite = {1, 2, 2, 1};
const std::vector<double> kBeforeFailure = {1, 0, 2, 0};

MpMatrix mp_of(const std::vector<double>& a, std::size_t n) {
  MpMatrix m(n, n, 128);
  for (std::size_t k = 0; k < n * n; ++k) mpfr_set_d(m.entries[k].get(), a[k], MPFR_RNDN);
  return m;
}

// The factor in each arithmetic and rule, as doubles; empty when a pivot failed, then
// `partial` holds what was formed.
std::vector<double> factor(const std::vector<double>& a, std::size_t n, int arithmetic, CholeskySums sums,
                           std::vector<double>& partial) {
  partial.assign(n * n, 0.0);
  bool ok = false;
  if (arithmetic == 0) {
    DoubleMatrix L;
    ok = cholesky_lower<double>(DoubleMatrix(n, n, a), L, {sums}).value();
    partial = L.entries;
  } else if (arithmetic == 1) {
    WideMatrix L;
    ok = cholesky_lower<WideDouble>(WideMatrix(n, n, a), L, {sums}).value();
    for (std::size_t k = 0; k < n * n; ++k) partial[k] = L.entries[k].to_double();
  } else {
    MpMatrix L;
    ok = cholesky_lower<MpReal>(mp_of(a, n), L, {sums}).value();
    for (std::size_t k = 0; k < n * n; ++k) partial[k] = mpfr_get_d(L.entries[k].get(), MPFR_RNDN);
  }
  return ok ? partial : std::vector<double>();
}

TEST(Cholesky, EveryArithmeticFactorsAndStopsAlike) {
  const char* names[] = {"doubles", "wide doubles", "MPFR"};
  for (int arithmetic = 0; arithmetic < 3; ++arithmetic) {
    for (CholeskySums sums : {CholeskySums::kRoundedSum, CholeskySums::kOneSum, CholeskySums::kRunning}) {
      SCOPED_TRACE(testing::Message() << names[arithmetic] << ", rule " << static_cast<int>(sums));
      std::vector<double> partial;
      EXPECT_EQ(factor(kProduct, 3, arithmetic, sums, partial), kFactor);
      EXPECT_TRUE(factor(kIndefinite, 2, arithmetic, sums, partial).empty());
      EXPECT_EQ(partial, kBeforeFailure);
    }
  }
}

// The last pivot is z - x^2 - y^2 = 2^-30 - 2^-54 exactly, each product exact: the rules
// that take the products off one by one, or with the entry in one sum, keep the 2^-54
// that rounding x^2 + y^2 first loses.
TEST(Cholesky, TheRuleDecidesHowThePivotIsRounded) {
  const double x = 1 + 0x1p-26, y = 0x1p-27, z = x * x + 0x1p-30;
  const std::vector<double> a = {1, 0, x, 0, 1, y, x, y, z};
  const double kept = std::sqrt(0x1p-30 - 0x1p-54);
  struct Case {
    int arithmetic;
    CholeskySums sums;
    double pivot_root;
  } cases[] = {
      {0, CholeskySums::kRoundedSum, 0x1p-15}, {0, CholeskySums::kOneSum, kept}, {0, CholeskySums::kRunning, kept},
      {1, CholeskySums::kRoundedSum, 0x1p-15}, {1, CholeskySums::kOneSum, kept}, {1, CholeskySums::kRunning, kept},
      // At 128 bits x^2 + y^2 keeps its 2^-54 whichever way it is summed.
      {2, CholeskySums::kRoundedSum, kept}, {2, CholeskySums::kOneSum, kept}, {2, CholeskySums::kRunning, kept},
  };
  ASSERT_NE(kept, 0x1p-15);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.arithmetic << ", rule " << static_cast<int>(c.sums));
    std::vector<double> partial;
    const std::vector<double> L = factor(a, 3, c.arithmetic, c.sums, partial);
    ASSERT_EQ(L.size(), 9u);
    EXPECT_EQ(L[8], c.pivot_root);
  }
}

TEST(Cholesky, AnInfinitePivotStopsOnlyWhereAsked) {
  const double inf = std::numeric_limits<double>::infinity();
  const DoubleMatrix a(2, 2, std::vector<double>{inf, 0, 0, 1});
  DoubleMatrix L;
  EXPECT_TRUE(cholesky_lower<double>(a, L, {CholeskySums::kRoundedSum, false, false}).value());
  EXPECT_FALSE(cholesky_lower<double>(a, L, {CholeskySums::kRoundedSum, false, true}).value());
}

// A matrix that is not square is a defect of the caller: no factor, never one cut to fit
// (or a build with assertions stops).
TEST(Cholesky, AMatrixThatIsNotSquareHasNoFactor) {
  const DoubleMatrix wide(2, 3, std::vector<double>{4, 2, 1, 2, 10, 1});
  DoubleMatrix L;
#ifdef NDEBUG
  EXPECT_FALSE(cholesky_lower<double>(wide, L, {CholeskySums::kRoundedSum}).value());
#else
  EXPECT_DEATH((void)cholesky_lower<double>(wide, L, {CholeskySums::kRoundedSum}), "not square");
#endif
}

// j + 2 steps for each entry of column j: 2 + 2 + 3 for a 2 x 2 matrix, 16 for a 3 x 3.
TEST(Cholesky, TheWorkLimitEndsOnlyACharged) {
  const DoubleMatrix product(3, 3, kProduct);
  DoubleMatrix L;
  {
    ov::StepLimitGuard guard(ov::step_budget().step_count + 6);
    EXPECT_EQ(error_text(cholesky_lower<double>(product, L, {CholeskySums::kRoundedSum, true})), "work limit");
    EXPECT_TRUE(cholesky_lower<double>(product, L, {CholeskySums::kRoundedSum, false}).value());
  }
  ov::StepLimitGuard guard(ov::step_budget().step_count + 7);
  DoubleMatrix M;
  EXPECT_TRUE(
      cholesky_lower<double>(DoubleMatrix(2, 2, std::vector<double>{4, 2, 2, 10}), M, {CholeskySums::kRoundedSum, true})
          .value());
}

TEST(Cholesky, TheTriangularInverseUndoesTheFactor) {
  DoubleMatrix inverse;
  lower_triangular_inverse(DoubleMatrix(3, 3, kFactor), inverse);
  const std::vector<double>& Z = inverse.entries;
  MpMatrix Zp;
  lower_triangular_inverse(mp_of(kFactor, 3), Zp);
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      double p = 0.0;
      for (std::size_t k = 0; k < 3; ++k) p += kFactor[i * 3 + k] * Z[k * 3 + j];
      EXPECT_NEAR(p, i == j ? 1.0 : 0.0, 1e-15) << i << " " << j;
      EXPECT_NEAR(mpfr_get_d(Zp(i, j).get(), MPFR_RNDN), Z[i * 3 + j], 1e-15) << i << " " << j;
    }
  }
}

}  // namespace
}  // namespace la
