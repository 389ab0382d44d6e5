#include "la/jacobi_svd.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <span>

#include "la_test_values.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/ops.hpp"

namespace la {
namespace {

using namespace la::test;

struct Svd {
  std::vector<std::vector<double>> U;
  std::vector<double> sigma;
  std::vector<std::vector<double>> V;
};

// The decomposition of the matrix with the given rows, U[k] and V[k] the k-th left and
// right singular vectors.
Svd run(const std::vector<std::vector<double>>& rows) {
  const std::size_t m = rows.size(), n = rows[0].size();
  std::vector<double> a;
  for (const std::vector<double>& row : rows) a.insert(a.end(), row.begin(), row.end());
  auto r = jacobi_svd_floats(DoubleMatrix(m, n, a));
  EXPECT_TRUE(r.ok()) << error_text(r);
  Svd out;
  if (!r.ok()) return out;
  const SvdColumns& s = r.value();
  for (std::size_t k = 0; k < n; ++k) {
    out.U.emplace_back(s.left.begin() + static_cast<std::ptrdiff_t>(k * m), s.left.begin() + static_cast<std::ptrdiff_t>((k + 1) * m));
    out.V.emplace_back(s.right.begin() + static_cast<std::ptrdiff_t>(k * n), s.right.begin() + static_cast<std::ptrdiff_t>((k + 1) * n));
  }
  out.sigma = s.sigma;
  return out;
}

TEST(JacobiSvd, SmallMatricesGiveTheirKnownFactors) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> A;
    std::vector<double> sigma;
    std::vector<std::vector<double>> U, V;  // empty: not compared
  } cases[] = {
      {"one rotation", {{3, 0}, {4, 5}}, {std::sqrt(45.0), std::sqrt(5.0)},
       {{1 / std::sqrt(10.0), 3 / std::sqrt(10.0)}, {-3 / std::sqrt(10.0), 1 / std::sqrt(10.0)}},
       {{std::sqrt(0.5), std::sqrt(0.5)}, {-std::sqrt(0.5), std::sqrt(0.5)}}},
      {"single column", {{3}, {4}}, {5.0}, {{0.6, 0.8}}, {{1.0}}},
      {"zero matrix", {{0, 0}, {0, 0}, {0, 0}}, {0.0, 0.0},
       {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}, {{1.0, 0.0}, {0.0, 1.0}}},
      {"equal values keep column order", {{2, 0}, {0, 2}}, {2.0, 2.0},
       {{1.0, 0.0}, {0.0, 1.0}}, {{1.0, 0.0}, {0.0, 1.0}}},
      {"orthogonal columns are only sorted", {{1, 0}, {0, 2}, {0, 0}}, {2.0, 1.0},
       {{0.0, 1.0, 0.0}, {1.0, 0.0, 0.0}}, {{0.0, 1.0}, {1.0, 0.0}}},
      {"a diagonal below 1", {{0.5, 0.0}, {0.0, 0.25}}, {0.5, 0.25}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Svd s = run(c.A);
    ASSERT_EQ(s.sigma.size(), c.sigma.size());
    for (std::size_t k = 0; k < c.sigma.size(); ++k) EXPECT_NEAR(s.sigma[k], c.sigma[k], 1e-14);
    auto near = [](const std::vector<std::vector<double>>& got, const std::vector<std::vector<double>>& want) {
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t k = 0; k < want.size(); ++k) {
        ASSERT_EQ(got[k].size(), want[k].size());
        // A singular pair is fixed only up to a common sign.
        double sign = got[k] == want[k] ? 1.0 : 0.0;
        for (std::size_t i = 0; i < want[k].size() && sign == 0.0; ++i)
          if (want[k][i] != 0.0) sign = std::copysign(1.0, got[k][i] * want[k][i]);
        for (std::size_t i = 0; i < want[k].size(); ++i) EXPECT_NEAR(got[k][i], sign * want[k][i], 1e-14);
      }
    };
    if (!c.U.empty()) near(s.U, c.U);
    if (!c.V.empty()) near(s.V, c.V);
  }
}

TEST(JacobiSvd, RankOneMatrixHasANegligibleSecondValue) {
  const Svd s = run({{1, 2}, {2, 4}});
  ASSERT_EQ(s.sigma.size(), 2u);
  EXPECT_NEAR(s.sigma[0], 5.0, 1e-14);
  EXPECT_LE(s.sigma[1], 1e-15);
}

// On random shapes up to 10 x 10 with no fewer rows than columns (the callers transpose
// a wide matrix first): A = sum sigma_k U_k V_k^T, the V_k orthonormal, the
// U_k of positive values unit and orthogonal, sigma non-increasing.
TEST(JacobiSvd, RandomMatricesAreReconstructed) {
  std::mt19937 gen(13);
  std::uniform_real_distribution<double> entry(-5.0, 5.0);
  std::uniform_int_distribution<int> size(1, 10);
  for (int trial = 0; trial < 200; ++trial) {
    std::size_t m = size(gen), n = size(gen);
    if (m < n) std::swap(m, n);
    std::vector<double> a(m * n);
    for (double& x : a) x = trial % 5 == 0 ? std::round(entry(gen)) : entry(gen);
    auto r = jacobi_svd_floats(DoubleMatrix(m, n, a));
    ASSERT_TRUE(r.ok()) << error_text(r) << " " << m << "x" << n << " trial " << trial;
    const SvdColumns& s = r.value();
    for (std::size_t k = 1; k < n; ++k) EXPECT_LE(s.sigma[k], s.sigma[k - 1]);
    for (std::size_t i = 0; i < m; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        double sum = 0.0;
        for (std::size_t k = 0; k < n; ++k) sum += s.sigma[k] * s.left[k * m + i] * s.right[k * n + j];
        EXPECT_NEAR(sum, a[i * n + j], 1e-12 * (1.0 + s.sigma[0])) << m << "x" << n << " trial " << trial;
      }
    }
    for (std::size_t k = 0; k < n; ++k) {
      for (std::size_t l = k; l < n; ++l) {
        double vv = 0.0, uu = 0.0;
        for (std::size_t j = 0; j < n; ++j) vv += s.right[k * n + j] * s.right[l * n + j];
        for (std::size_t i = 0; i < m; ++i) uu += s.left[k * m + i] * s.left[l * m + i];
        EXPECT_NEAR(vv, k == l ? 1.0 : 0.0, 1e-13);
        if (s.sigma[l] > 1e-8 * s.sigma[0]) {
          EXPECT_NEAR(uu, k == l ? 1.0 : 0.0, 1e-12);
        }
      }
    }
  }
}

// With an unbounded exponent every step rounds as in doubles: matrices of ordinary size
// get the same digits, and the same matrices scaled apart by 2^600 column by column get
// them too, scaled, where in doubles their columns' squares would underflow.
TEST(JacobiSvd, UnboundedExponentKeepsTheDigits) {
  std::mt19937 gen(21);
  std::uniform_real_distribution<double> entry(-5.0, 5.0);
  std::uniform_int_distribution<int> size(1, 6);
  for (int trial = 0; trial < 100; ++trial) {
    std::size_t m = size(gen), n = size(gen);
    if (m < n) std::swap(m, n);
    std::vector<double> a(m * n);
    for (double& x : a) x = entry(gen);
    const SvdColumns plain = jacobi_svd_floats(DoubleMatrix(m, n, a)).value();
    const WideSvdColumns wide = jacobi_svd_wide(WideMatrix(m, n, a)).value();
    // Column j times 2^(600 j), and what it does to the decomposition's values.
    WideMatrix graded(m, n, a);
    for (std::size_t i = 0; i < m; ++i) {
      for (std::size_t j = 0; j < n; ++j) graded(i, j) = graded(i, j) * WideDouble(1.0, 600 * static_cast<std::int64_t>(j));
    }
    for (std::size_t k = 0; k < n; ++k) {
      EXPECT_EQ(wide.sigma[k].to_double(), plain.sigma[k]) << trial;
      for (std::size_t i = 0; i < m; ++i) EXPECT_EQ(wide.left[k * m + i].to_double(), plain.left[k * m + i]) << trial;
      for (std::size_t j = 0; j < n; ++j) EXPECT_EQ(wide.right[k * n + j].to_double(), plain.right[k * n + j]) << trial;
    }
    // The graded matrix's values: the column lengths' spread keeps each value near the
    // length of its own column, sigma_1 sigma_2 ... equal to |det| for a square one.
    const WideSvdColumns apart = jacobi_svd_wide(graded).value();
    if (m == n) {
      WideDouble product(1.0);
      for (const WideDouble& s : apart.sigma) product = product * s;
      WideDouble scale(1.0, 600 * static_cast<std::int64_t>(n * (n - 1) / 2));
      double det = 1.0;
      for (const double s : plain.sigma) det *= s;
      EXPECT_NEAR((product / scale).to_double(), det, 1e-12 * std::fabs(det) + 1e-300) << trial;
    }
  }
}

// Exactly rank-deficient matrices converge: a column left at rounding-error length
// beside the others is zero to working precision and is left alone, not rotated for ever.
TEST(JacobiSvd, RankDeficientMatricesConverge) {
  std::vector<double> rank_one(100);
  for (std::size_t i = 0; i < 10; ++i)
    for (std::size_t j = 0; j < 10; ++j) rank_one[i * 10 + j] = static_cast<double>((i + 1) * (j % 3 + 1));
  struct Case {
    const char* what;
    std::vector<double> a;
    std::size_t m, n;
    std::vector<double> sigma;  // the values above rounding level; the rest must be below it
  } cases[] = {
      {"a zero row", {0, 0, 0, 2, -4, 2, 0.2, 0.6, 2}, 3, 3, {4.919552804883792, 2.048902193849187}},
      // sqrt(sum i^2 over 1..10) sqrt(sum (j % 3 + 1)^2 over 0..9)
      {"rank one 10 x 10", rank_one, 10, 10, {std::sqrt(385.0) * std::sqrt(43.0)}},
      {"equal rows", {1, 2, 3, 1, 2, 3, 1, 2, 3}, 3, 3, {std::sqrt(42.0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = jacobi_svd_floats(DoubleMatrix(c.m, c.n, c.a));
    ASSERT_TRUE(r.ok()) << error_text(r);
    const std::vector<double>& sigma = r.value().sigma;
    for (std::size_t k = 0; k < c.n; ++k) {
      if (k < c.sigma.size()) {
        EXPECT_NEAR(sigma[k], c.sigma[k], 1e-14 * c.sigma[0]);
      } else {
        EXPECT_LE(sigma[k], 1e-15 * c.sigma[0]);
      }
    }
  }
}

// Scaling A by a power of two scales the singular values by it and leaves the singular
// vectors as they were, to the bit, across the whole exponent range: no inner product
// of tiny columns underflows, none of huge ones overflows.
TEST(JacobiSvd, PowersOfTwoScaleTheValuesExactly) {
  std::mt19937 gen(3);
  std::uniform_int_distribution<int> hundredths(-999, 999);
  for (int trial = 0; trial < 20; ++trial) {
    const std::size_t n = 1 + trial % 5, m = n + trial % 3;
    std::vector<double> a(m * n);
    for (double& x : a) x = hundredths(gen) / 100.0;
    const SvdColumns base = jacobi_svd_floats(DoubleMatrix(m, n, a)).value();
    for (int s : {-1060, -1000, -600, 600, 1000}) {
      std::vector<double> scaled(a);
      for (double& x : scaled) x = std::ldexp(x, s);
      auto r = jacobi_svd_floats(DoubleMatrix(m, n, scaled));
      ASSERT_TRUE(r.ok()) << error_text(r);
      // Below the normal range the entries keep only the digits a subnormal holds.
      if (s < -1000) continue;
      for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(r.value().sigma[k], std::ldexp(base.sigma[k], s)) << trial << " " << s;
      EXPECT_EQ(r.value().left, base.left) << trial << " " << s;
      EXPECT_EQ(r.value().right, base.right) << trial << " " << s;
    }
  }
  // Tiny singular values whose squares underflow keep their size.
  const SvdColumns tiny = jacobi_svd_floats(DoubleMatrix(2, 2, std::vector<double>{1e-170, 0.0, 0.0, 1e-170})).value();
  EXPECT_EQ(tiny.sigma, (std::vector<double>{1e-170, 1e-170}));
  const SvdColumns mixed = jacobi_svd_floats(DoubleMatrix(2, 2, std::vector<double>{1.0, 0.0, 0.0, 1e-200})).value();
  EXPECT_EQ(mixed.sigma, (std::vector<double>{1.0, 1e-200}));
}

TEST(JacobiSvd, TheWorkLimitEndsTheSweeps) {
  ov::StepLimitGuard guard(ov::step_budget().step_count + 10);
  auto r = jacobi_svd_floats(DoubleMatrix(2, 2, std::vector<double>{3, 0, 4, 5}));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "work limit");
}

}  // namespace
}  // namespace la
