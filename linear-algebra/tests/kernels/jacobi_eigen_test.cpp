#include "la/jacobi_eigen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "la_test_values.hpp"
#include "ov/boxes.hpp"
#include "ov/ops.hpp"

namespace la {
namespace {

using namespace la::test;

TEST(JacobiEigen, SmallMatricesGiveTheirKnownPairs) {
  const double h = std::sqrt(0.5);
  struct Case {
    const char* what;
    std::vector<double> a;
    std::vector<double> values;   // in diagonal order
    std::vector<double> vectors;  // row-major, empty: not compared
    int sweeps;
  } cases[] = {
      {"one by one", {5}, {5.0}, {1.0}, 0},
      {"diagonal stays unsorted", {2, 0, 0, 1}, {2.0, 1.0}, {1, 0, 0, 1}, 0},
      {"theta +0 turns by +45 degrees", {1, 2, 2, 1}, {-1.0, 3.0}, {h, h, -h, h}, 1},
      {"theta -0 turns by -45 degrees", {1, -1, -1, 1}, {0.0, 2.0}, {h, -h, h, h}, 1},
      {"tridiagonal stops at the start of the fifth sweep", {2, 1, 0, 1, 2, 1, 0, 1, 2},
       {2 - std::sqrt(2.0), 2 + std::sqrt(2.0), 2.0}, {}, 4},
      {"negligible coupling is not rotated", {1, 1e-20, 1e-20, 1}, {1.0, 1.0}, {1, 0, 0, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t n = c.values.size();
    auto r = jacobi_eigen_symmetric_floats(DoubleMatrix(n, n, c.a));
    ASSERT_TRUE(r.ok()) << error_text(r);
    EXPECT_EQ(r.value().sweeps, c.sweeps);
    for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(r.value().values[i], c.values[i], 1e-12);
    for (std::size_t k = 0; k < c.vectors.size(); ++k) EXPECT_NEAR(r.value().vectors.entries[k], c.vectors[k], 1e-15);
  }
}

// Repeated eigenvalues can leave an upper triangle of a few rounding units that every
// sweep only stirs: the diagonal is then taken after the last sweep.
TEST(JacobiEigen, AStirredUpperTriangleStillEnds) {
  struct Case {
    const char* what;
    std::vector<double> a;
    std::vector<double> sorted_values;
  } cases[] = {
      {"a star graph: -2, 0, 0, 0, 2",
       {0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0},
       {-2, 0, 0, 0, 2}},
      {"a graph Laplacian: 0, 3, 3, 5, 5",
       {3, 0, -1, -1, -1, 0, 3, -1, -1, -1, -1, -1, 3, -1, 0, -1, -1, -1, 4, -1, -1, -1, 0, -1, 3},
       {0, 3, 3, 5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t n = c.sorted_values.size();
    auto r = jacobi_eigen_symmetric_floats(DoubleMatrix(n, n, c.a));
    ASSERT_TRUE(r.ok()) << error_text(r);
    std::vector<double> values = r.value().values;
    std::sort(values.begin(), values.end());
    for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(values[i], c.sorted_values[i], 1e-13);
  }
}

TEST(JacobiEigen, TheWorkLimitEndsTheSweeps) {
  ov::StepLimitGuard guard(ov::step_budget().step_count + 5);
  const DoubleMatrix a(2, 2, std::vector<double>{1, 2, 2, 1});
  EXPECT_EQ(error_text(jacobi_eigen_symmetric_floats(a)), "work limit");
}

// Scaling A by a power of two scales the eigenvalues by it and leaves the eigenvectors
// and the sweeps as they were, to the bit, across the exponent range.
TEST(JacobiEigen, PowersOfTwoScaleTheValuesExactly) {
  std::mt19937 gen(4);
  std::uniform_int_distribution<int> hundredths(-999, 999);
  for (int trial = 0; trial < 20; ++trial) {
    const std::size_t n = 1 + trial % 5;
    std::vector<double> a(n * n);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i; j < n; ++j) a[i * n + j] = a[j * n + i] = hundredths(gen) / 100.0;
    const SymmetricEigen base = jacobi_eigen_symmetric_floats(DoubleMatrix(n, n, a)).value();
    for (int s : {-1000, -600, 600, 1000}) {
      std::vector<double> scaled(a);
      for (double& x : scaled) x = std::ldexp(x, s);
      auto r = jacobi_eigen_symmetric_floats(DoubleMatrix(n, n, scaled));
      ASSERT_TRUE(r.ok()) << error_text(r);
      for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(r.value().values[k], std::ldexp(base.values[k], s));
      EXPECT_EQ(r.value().vectors.entries, base.vectors.entries) << trial << " " << s;
      EXPECT_EQ(r.value().sweeps, base.sweeps) << trial << " " << s;
    }
  }
}

// A graded matrix is rotated as it is, so that its small eigenvalue keeps its own digits;
// a huge one only as far down as its differences need; a tiny one at unit size.
TEST(JacobiEigen, ValuesAcrossTheDoubleRange) {
  struct Case {
    const char* what;
    std::vector<double> a;
    std::vector<double> values;  // in diagonal order
  } cases[] = {
      // 1e200 + 1e-600 and 1e-200 - 1e-600.
      {"graded", {1e200, 1e-200, 1e-200, 1e-200}, {1e200, 1e-200}},
      {"near the largest double", {1.5e308, 1e307, 1e307, 1.5e308}, {1.4e308, 1.6e308}},
      {"tiny", {2e-310, 1e-310, 1e-310, 2e-310}, {1e-310, 3e-310}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = jacobi_eigen_symmetric_floats(DoubleMatrix(2, 2, c.a));
    ASSERT_TRUE(r.ok()) << error_text(r);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(r.value().values[i], c.values[i], 1e-15 * c.values[i]);
  }
  // 0 and 3e308: the second past the largest double.
  const double big = 1.5e308;
  auto past = jacobi_eigen_symmetric_floats(DoubleMatrix(2, 2, std::vector<double>{big, big, big, big}));
  ASSERT_TRUE(past.ok());
  EXPECT_TRUE(std::isinf(past.value().values[0]) || std::isinf(past.value().values[1]));
}

// Random symmetric matrices up to 10 x 10: A V = V diag(values) and V orthonormal.
TEST(JacobiEigen, RandomSymmetricMatricesAreDiagonalised) {
  std::mt19937 gen(12);
  std::uniform_real_distribution<double> entry(-3.0, 3.0);
  for (int trial = 0; trial < 200; ++trial) {
    const std::size_t n = 1 + trial % 10;
    std::vector<double> a(n * n);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i; j < n; ++j) a[i * n + j] = a[j * n + i] = trial % 3 ? entry(gen) : std::round(entry(gen));
    auto r = jacobi_eigen_symmetric_floats(DoubleMatrix(n, n, a));
    ASSERT_TRUE(r.ok()) << error_text(r);
    const std::vector<double>& V = r.value().vectors.entries;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        double av = 0.0, vv = 0.0;
        for (std::size_t k = 0; k < n; ++k) av += a[i * n + k] * V[k * n + j];
        for (std::size_t k = 0; k < n; ++k) vv += V[k * n + i] * V[k * n + j];
        EXPECT_NEAR(av, V[i * n + j] * r.value().values[j], 1e-12) << "trial " << trial;
        EXPECT_NEAR(vv, i == j ? 1.0 : 0.0, 1e-13);
      }
    }
  }
}

// The relative stop's decomposition in both arithmetics, as doubles: the rotated matrix
// and the rotations, row by row; empty when it did not converge.
struct RelativeResult {
  std::vector<double> rotated, vectors;
};
RelativeResult relative_in(bool mpfr, const std::vector<double>& a, std::size_t n) {
  RelativeResult out;
  if (mpfr) {
    MpMatrix m(n, n, 128);
    for (std::size_t k = 0; k < n * n; ++k) mpfr_set_d(m.entries[k].get(), a[k], MPFR_RNDN);
    const auto e = relative_jacobi_eigen(std::move(m));
    if (!e.ok()) return out;
    for (const MpReal& x : e.value().rotated.entries) out.rotated.push_back(mpfr_get_d(x.get(), MPFR_RNDN));
    for (const MpReal& x : e.value().vectors.entries) out.vectors.push_back(mpfr_get_d(x.get(), MPFR_RNDN));
  } else {
    const auto e = relative_jacobi_eigen(WideMatrix(n, n, a));
    if (!e.ok()) return out;
    for (const WideDouble& x : e.value().rotated.entries) out.rotated.push_back(x.to_double());
    for (const WideDouble& x : e.value().vectors.entries) out.vectors.push_back(x.to_double());
  }
  return out;
}

// A pair is left once |a_pq| <= tol sqrt(|a_pp a_qq|), whatever the signs of a_pp and
// a_qq (tol = 1e-17 in wide doubles, 2^-128 at 128 bits): rotating a pair of opposite
// signs so far would change nothing at the working precision. A zero diagonal entry
// gives no size, and its pair is rotated.
TEST(JacobiEigen, TheRelativeStopLeavesPairsOfEitherSign) {
  struct Case {
    const char* what;
    double app, aqq;
    bool rotated;
  } cases[] = {
      {"opposite signs", 1.0, -1.0, false},
      {"opposite signs far apart", -1e-5, 1e5, false},
      {"one sign", 1.0, 4.0, false},
      {"a zero diagonal entry", 0.0, 1.0, true},
  };
  for (bool mpfr : {false, true}) {
    // Below the stop in each arithmetic: 1e-20 < 1e-17, 1e-45 < 2^-128.
    const double coupling = mpfr ? 1e-45 : 1e-20;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (mpfr ? "MPFR, " : "wide doubles, ") << c.what);
      const std::vector<double> a = {c.app, coupling, coupling, c.aqq};
      const RelativeResult r = relative_in(mpfr, a, 2);
      ASSERT_EQ(r.vectors.size(), 4u);
      if (c.rotated) {
        EXPECT_EQ(r.rotated[1], 0.0);
        EXPECT_NE(r.vectors[1], 0.0);
      } else {
        EXPECT_EQ(r.rotated, a);
        EXPECT_EQ(r.vectors, (std::vector<double>{1, 0, 0, 1}));
      }
    }
  }
}

// Both arithmetics diagonalise indefinite matrices alike: the same eigenvalues, to the
// wide doubles' precision.
TEST(JacobiEigen, TheRelativeStopAgreesInBothArithmetics) {
  std::mt19937 gen(58);
  std::uniform_real_distribution<double> entry(-3.0, 3.0);
  for (int trial = 0; trial < 40; ++trial) {
    const std::size_t n = 2 + trial % 6;
    std::vector<double> a(n * n);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i; j < n; ++j) a[i * n + j] = a[j * n + i] = entry(gen);
    const RelativeResult wide = relative_in(false, a, n), mp = relative_in(true, a, n);
    ASSERT_EQ(wide.rotated.size(), n * n);
    ASSERT_EQ(mp.rotated.size(), n * n);
    std::vector<double> w, m;
    for (std::size_t k = 0; k < n; ++k) {
      w.push_back(wide.rotated[k * n + k]);
      m.push_back(mp.rotated[k * n + k]);
    }
    std::sort(w.begin(), w.end());
    std::sort(m.begin(), m.end());
    for (std::size_t k = 0; k < n; ++k) EXPECT_NEAR(w[k], m[k], 1e-14) << "trial " << trial;
  }
}

}  // namespace
}  // namespace la
