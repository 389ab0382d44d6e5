#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <span>
#include <vector>

#include "la/householder_qr.hpp"
#include "la_test_values.hpp"
#include "ov/boxes.hpp"
#include "ov/ops.hpp"

namespace la {
namespace {

using namespace la::test;

double at(const ScriptValue& M, std::size_t i, std::size_t j) {
  return ov::list_box(ov::list_box(M).items[i]).items[j].as_float();
}

TEST(HouseholderQr, KnownFactors) {
  struct Case {
    ScriptValue A;
    const char* Q;
    const char* R;
  } cases[] = {
      // A zero on the diagonal with a nonzero below it: the rows are exchanged, so that
      // the first row's 4e-16 is not lost to the rounding of the second's 2, and Q R is
      // exact (Q the exchange, R = [[1, 2], [0, 4e-16]]).
      {float_matrix({{0.0, 4e-16}, {1.0, 2.0}}), "[[-0.0, 1.0], [1.0, -0.0]]", "[[1.0, 2.0], [-0.0, 4e-16]]"},
      // Tiny entries are reflected as the identity's are, R scaled back: no square of
      // them underflows on the way.
      {float_matrix({{1.0, 0.0}, {0.0, 1.0}}), "[[1.0, -0.0], [-0.0, 1.0]]", "[[1.0, -0.0], [-0.0, 1.0]]"},
      {float_matrix({{1e-300, 0.0}, {0.0, 1e-300}}), "[[1.0, -0.0], [-0.0, 1.0]]", "[[1e-300, -0.0], [-0.0, 1e-300]]"},
      // A flipped row keeps its zero left of the diagonal as -0.0.
      {float_matrix({{3.0, 1.0}, {4.0, 2.0}}), "[[0.5999999999999999, -0.7999999999999999], [0.7999999999999999, 0.6000000000000001]]",
       "[[5.0, 2.1999999999999997], [-0.0, 0.40000000000000013]]"},
      {L({L({I(-2)})}), "[[-1.0]]", "[[2.0]]"},
  };
  for (const Case& c : cases) {
    const ScriptResult r = householder_qr(c.A);
    ASSERT_TRUE(r.ok()) << error_text(r);
    const ov::ValueVec& qr = ov::tuple_box(r.value()).items;
    EXPECT_EQ(repr(qr[0]), c.Q) << repr(c.A);
    EXPECT_EQ(repr(qr[1]), c.R) << repr(c.A);
  }
}

// Random tall matrices: Q has orthonormal columns, R is upper triangular with a
// non-negative diagonal, and Q R gives A back, all to rounding.
TEST(HouseholderQr, RandomMatricesAreFactored) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> entry(-10.0, 10.0);
  for (int trial = 0; trial < 200; ++trial) {
    const std::size_t n = 1 + trial % 6, m = n + trial % 5;
    ov::ValueVec rows;
    std::vector<double> a(m * n);
    for (std::size_t i = 0; i < m; ++i) {
      for (std::size_t j = 0; j < n; ++j) a[i * n + j] = entry(rng);
      rows.push_back(ov::value_new_float_list(std::span<const double>(&a[i * n], n)));
    }
    const ScriptResult r = householder_qr(ov::value_new_list(std::move(rows)));
    ASSERT_TRUE(r.ok());
    const ScriptValue Q = ov::tuple_box(r.value()).items[0], R = ov::tuple_box(r.value()).items[1];
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_GE(at(R, i, i), 0.0);
      for (std::size_t j = 0; j < i; ++j) EXPECT_EQ(at(R, i, j), 0.0);
      for (std::size_t j = 0; j < n; ++j) {
        double g = 0.0;
        for (std::size_t k = 0; k < m; ++k) g += at(Q, k, i) * at(Q, k, j);
        EXPECT_NEAR(g, i == j ? 1.0 : 0.0, 1e-13);
      }
    }
    for (std::size_t i = 0; i < m; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        double x = 0.0;
        for (std::size_t k = 0; k < n; ++k) x += at(Q, i, k) * at(R, k, j);
        EXPECT_NEAR(x, a[i * n + j], 1e-12);
      }
    }
  }
}

// Scaling A by a power of two scales R by it and leaves Q as it was, to the bit,
// across the exponent range.
TEST(HouseholderQr, PowersOfTwoScaleRExactly) {
  std::mt19937 rng(8);
  std::uniform_int_distribution<int> hundredths(-999, 999);
  for (int trial = 0; trial < 20; ++trial) {
    const std::size_t n = 1 + trial % 4, m = n + trial % 3;
    std::vector<double> a(m * n);
    for (double& x : a) x = hundredths(rng) / 100.0;
    auto factor = [&](int s) {
      ov::ValueVec rows;
      for (std::size_t i = 0; i < m; ++i) {
        std::vector<double> row(n);
        for (std::size_t j = 0; j < n; ++j) row[j] = std::ldexp(a[i * n + j], s);
        rows.push_back(ov::value_new_float_list(row));
      }
      return householder_qr(ov::value_new_list(std::move(rows)));
    };
    const ScriptResult base = factor(0);
    ASSERT_TRUE(base.ok());
    for (int s : {-1000, -600, 600, 1000}) {
      const ScriptResult r = factor(s);
      ASSERT_TRUE(r.ok());
      const ScriptValue Q = ov::tuple_box(r.value()).items[0], R = ov::tuple_box(r.value()).items[1];
      EXPECT_EQ(repr(Q), repr(ov::tuple_box(base.value()).items[0])) << trial << " " << s;
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) EXPECT_EQ(at(R, i, j), std::ldexp(at(ov::tuple_box(base.value()).items[1], i, j), s));
    }
  }
}

// With an unbounded exponent every step rounds as in doubles: the same digits for
// matrices of ordinary size. With complete pivoting, Q R gives back A's columns in the
// chosen order, and R's diagonal falls.
TEST(HouseholderQr, UnboundedExponentKeepsTheDigits) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> entry(-10.0, 10.0);
  for (int trial = 0; trial < 100; ++trial) {
    const std::size_t n = 1 + trial % 5, m = n + trial % 4;
    std::vector<double> a(m * n);
    ov::ValueVec rows;
    for (std::size_t i = 0; i < m; ++i) {
      for (std::size_t j = 0; j < n; ++j) a[i * n + j] = trial % 3 == 0 && j == 0 ? 0.0 : entry(rng);
      rows.push_back(ov::value_new_float_list(std::span<const double>(&a[i * n], n)));
    }
    const ScriptResult plain = householder_qr(ov::value_new_list(std::move(rows)));
    ASSERT_TRUE(plain.ok());
    const ScriptValue Q = ov::tuple_box(plain.value()).items[0], R = ov::tuple_box(plain.value()).items[1];
    const WideMatrix A(m, n, a);
    const WideQr wide = householder_qr_wide(A).value();
    for (std::size_t i = 0; i < m; ++i) {
      for (std::size_t j = 0; j < n; ++j) EXPECT_EQ(wide.Q(i, j).to_double(), at(Q, i, j)) << trial;
    }
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) EXPECT_EQ(wide.R(i, j).to_double(), at(R, i, j)) << trial;
    }
    const PivotedWideQr pivoted = householder_qr_pivoted_wide(A).value();
    const WideMatrix QR = pivoted.Q * pivoted.R;
    for (std::size_t j = 0; j < n; ++j) {
      if (j > 0) {
        EXPECT_LE(std::fabs(pivoted.R(j, j).to_double()), std::fabs(pivoted.R(j - 1, j - 1).to_double()) * (1 + 1e-15));
      }
      for (std::size_t i = 0; i < m; ++i) EXPECT_NEAR(QR(i, j).to_double(), a[i * n + pivoted.columns[j]], 1e-13) << trial;
    }
  }
}

TEST(HouseholderQr, MalformedArgumentsAndTheWorkLimitAreErrors) {
  EXPECT_FALSE(householder_qr(L({})).ok());
  EXPECT_FALSE(householder_qr(L({L({D(1.0), D(2.0)}), L({D(1.0)})})).ok());
  ov::StepLimitGuard guard(ov::step_budget().step_count + 5);
  const ScriptResult r = householder_qr(float_matrix({{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}, {7.0, 8.0, 10.0}}));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(error_text(r), "work limit");
}

}  // namespace
}  // namespace la
