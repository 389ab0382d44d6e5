// The LU factorisation kept for repeated solves.
#include "la/lu_solves.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <random>

#include "la_test_values.hpp"

namespace la {
namespace {

using namespace la::test;

DoubleMatrix square(std::size_t n, std::vector<double> entries) {
  DoubleMatrix M(n, n);
  M.entries = std::move(entries);
  return M;
}

// The solutions of singular systems, whose replaced pivot each carries to the last bit,
// show which row pivoted and what replaced the zero.
TEST(LuSolves, PivotsAndReplacedPivots) {
  std::vector<double> x;
  // Column 0 pivots on row 1 (|2| > |1|); column 1 is all zero and gets 1e-15 x |A|_F
  // with |A|_F = 5. With rows (2, 4), (1, 2): x_1 = 1 / r and x_0 = -4 x_1 / 2; row 0
  // first would give x_0 = 1 + 4 / r.
  const auto singular = LuSolver::factor(square(2, {1, 2, 2, 4}));
  ASSERT_TRUE(singular.value().solve(std::vector<double>{1.0, 0.0}, x).ok());
  EXPECT_EQ(x[1], 1.0 / 5.000000000000001e-15);
  EXPECT_EQ(x[0], -2 * x[1]);
  // Ties keep the first row: (2, 4) over (-2, -4) gives x_0 = (1 - 4 x_1) / 2, the other
  // order -2 x_1.
  const auto tie = LuSolver::factor(square(2, {2, 4, -2, -4}));
  ASSERT_TRUE(tie.value().solve(std::vector<double>{1.0, 0.0}, x).ok());
  EXPECT_EQ(x[1], 1.0 / (1e-15 * std::sqrt(40.0)));
  EXPECT_EQ(x[0], (1 - 4 * x[1]) / 2);
  // A tiny pivot is used as it is; an exact zero is replaced.
  ASSERT_TRUE(LuSolver::factor(square(1, {1e-320})).value().solve(std::vector<double>{1e-320}, x).ok());
  EXPECT_EQ(x[0], 1.0);
  const auto zero = LuSolver::factor(square(1, {0}));
  ASSERT_TRUE(zero.value().solve(std::vector<double>{1.0}, x).ok());
  EXPECT_EQ(x[0], 1.0 / 1e-15);
  // The replacement is relative at every size: beside a tiny matrix it is as tiny, and
  // the system scaled by 2^-600 has the solution of the first one.
  const double tiny = 0x1p-600;
  const auto scaled = LuSolver::factor(square(2, {tiny, 2 * tiny, 2 * tiny, 4 * tiny}));
  ASSERT_TRUE(scaled.value().solve(std::vector<double>{tiny, 0.0}, x).ok());
  EXPECT_EQ(x[1], 1.0 / 5.000000000000001e-15);
  EXPECT_EQ(x[0], -2 * x[1]);
}

TEST(LuSolves, SolvesAgainstTheirMatrix) {
  std::vector<double> x;
  const auto lu = LuSolver::factor(square(2, {4, 1, 2, 3}));
  ASSERT_TRUE(lu.value().solve(std::vector<double>{1.0, 0.0}, x).ok());
  EXPECT_NEAR(x[0], 0.3, 1e-16);
  EXPECT_NEAR(x[1], -0.2, 1e-16);
  std::vector<double> again;
  ASSERT_TRUE(lu.value().solve(std::vector<double>{1.0, 0.0}, again).ok());
  EXPECT_EQ(x, again);
  EXPECT_FALSE(lu.value().solve(std::vector<double>{1.0}, x).ok());

  std::mt19937 gen(3);
  std::uniform_real_distribution<double> d(-1, 1);
  for (int trial = 0; trial < 200; ++trial) {
    const std::size_t n = 1 + trial % 10;
    DoubleMatrix A(n, n);
    for (double& e : A.entries) e = d(gen);
    std::vector<double> b(n);
    for (double& e : b) e = d(gen);
    const auto f = LuSolver::factor(A);
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.value().solve(b, x).ok());
    for (std::size_t i = 0; i < n; ++i) {
      double s = 0;
      for (std::size_t j = 0; j < n; ++j) s += A(i, j) * x[j];
      EXPECT_NEAR(s, b[i], 1e-8) << "trial " << trial;
    }
  }
}

}  // namespace
}  // namespace la
