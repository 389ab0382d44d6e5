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

TEST(LuSolves, PivotsAndReplacedPivots) {
  // Column 0 pivots on row 1 (|2| > |1|); column 1 is all zero and gets
  // 1e-15 x |A|_F with |A|_F = 5.
  const auto singular = LuSolver::factor(square(2, {1, 2, 2, 4}));
  ASSERT_TRUE(singular.ok());
  EXPECT_EQ(singular.value().permutation(0), 1u);
  EXPECT_EQ(singular.value().upper(1, 1), 5.000000000000001e-15);
  // Ties keep the first row.
  const auto tie = LuSolver::factor(square(2, {2, 1, -2, 1}));
  ASSERT_TRUE(tie.ok());
  EXPECT_EQ(tie.value().permutation(0), 0u);
  // A tiny pivot is used as it is; an exact zero is replaced.
  EXPECT_EQ(LuSolver::factor(square(1, {1e-320})).value().upper(0, 0), 1e-320);
  const auto zero = LuSolver::factor(square(1, {0}));
  std::vector<double> x;
  ASSERT_TRUE(zero.value().solve(std::vector<double>{1.0}, x).ok());
  EXPECT_EQ(x[0], 1.0 / 1e-15);
  // The replacement is relative at every size: beside a tiny matrix it is as tiny.
  const double tiny = 0x1p-600;
  const auto scaled = LuSolver::factor(square(2, {tiny, 2 * tiny, 2 * tiny, 4 * tiny}));
  EXPECT_EQ(scaled.value().upper(1, 1), std::ldexp(5.000000000000001e-15, -600));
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
