#include "la/cholesky.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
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
// The factor of exact entries: 2 for each of the 6 entries of L and 3 for each of the 4
// entries its elimination steps update, 24 for a 3 x 3.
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
  ScaledMatrix exact;
  exact.rows = exact.cols = 3;
  for (double x : kProduct) exact.nums.push_back(static_cast<long>(x));
  {
    ov::StepLimitGuard limit(ov::step_budget().step_count + 23);
    EXPECT_EQ(error_text(nearest_cholesky_factor(exact)), "work limit");
  }
  ov::StepLimitGuard limit(ov::step_budget().step_count + 24);
  EXPECT_EQ(nearest_cholesky_factor(exact).value(), DoubleMatrix(3, 3, kFactor));
}

// The factor of exact entries, over a few hundred L L^T of random integer L with a
// positive diagonal, each row scaled by its own power of two from 2^-300 to 2^300 (the
// product's rows and columns then far apart, as graded data): the factor is that L,
// every entry exactly. Dropping a diagonal entry to 0 leaves L L^T singular: no factor.
// Moving the last diagonal entry of A by one unit of its denominator below or above that
// singular matrix's leaves it indefinite or positive definite by the least amount its
// integers can: the exact test tells them apart, as the factor's existence does.
TEST(Cholesky, TheFactorOfExactEntriesIsTheIntegerFactor) {
  std::mt19937 rng(71);
  std::uniform_int_distribution<int> entry(-9, 9), diagonal(1, 9), exponent(-300, 300);
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = 1 + round % 6;
    std::vector<ov::ExactInt> L(n * n);
    std::vector<int> e(n);
    const int shift = 300 * 2 + 2;  // every (L L^T)_ij 2^(e_i + e_j) an integer over 2^shift
    for (std::size_t i = 0; i < n; ++i) {
      e[i] = exponent(rng);
      for (std::size_t j = 0; j < i; ++j) L[i * n + j] = entry(rng);
      L[i * n + i] = diagonal(rng);
    }
    const bool singular = round % 10 == 9;
    // -1 or +1: the last pivot of A one unit below or above 0.
    const int nudge = round % 10 == 8 ? -1 : round % 10 == 7 ? 1 : 0;
    if (singular || nudge != 0) L[(n - 1) * n + n - 1] = 0;
    ScaledMatrix A;
    A.rows = A.cols = n;
    A.nums.resize(n * n);
    mpz_ui_pow_ui(A.den.get_mpz_t(), 2, shift);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        ov::ExactInt s = 0;
        for (std::size_t k = 0; k < n; ++k) s += L[i * n + k] * L[j * n + k];
        mpz_mul_2exp(A.at(i, j).get_mpz_t(), s.get_mpz_t(), static_cast<mp_bitcnt_t>(e[i] + e[j] + shift));
      }
    }
    A.at(n - 1, n - 1) += nudge;
    const bool definite = !singular && nudge >= 0;
    EXPECT_EQ(exactly_positive_definite(A).value(), definite) << round;
    const std::optional<DoubleMatrix> factor = nearest_cholesky_factor(A).value();
    ASSERT_EQ(factor.has_value(), definite) << round;
    if (!definite || nudge != 0) continue;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        ASSERT_EQ((*factor)(i, j), std::ldexp(L[i * n + j].get_d(), e[i])) << round << ": " << i << "," << j;
      }
    }
  }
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
