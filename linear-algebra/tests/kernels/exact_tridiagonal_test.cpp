// The exact tridiagonal solver against dense rational Gaussian elimination with row
// exchanges (an independent route to the same exact solution), its refusal of a zero
// pivot where elimination without exchanges meets one, its step charges, and the
// residues it gives for the zero tests of enclosures.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "la/exact_tridiagonal.hpp"
#include "la/prime_residues.hpp"
#include "la_test_values.hpp"
#include "ov/ops.hpp"

namespace la {
namespace {

using namespace la::test;

// Rows (a_i, b_i, c_i, e_i), a_0 = c_(n-1) = 0, flattened.
using Rows = std::vector<Rational>;

// x of the dense system by Gaussian elimination with partial pivoting in rationals;
// nothing when it is singular.
std::optional<std::vector<Rational>> dense_solution(const Rows& rows) {
  const std::size_t n = rows.size() / 4;
  std::vector<std::vector<Rational>> M(n, std::vector<Rational>(n + 1, Rational(0)));
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) M[i][i - 1] = rows[4 * i];
    M[i][i] = rows[4 * i + 1];
    if (i + 1 < n) M[i][i + 1] = rows[4 * i + 2];
    M[i][n] = rows[4 * i + 3];
  }
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t p = c;
    while (p < n && M[p][c] == 0) ++p;
    if (p == n) return std::nullopt;
    std::swap(M[p], M[c]);
    for (std::size_t r = 0; r < n; ++r) {
      if (r == c || M[r][c] == 0) continue;
      const Rational f = M[r][c] / M[c][c];
      for (std::size_t j = c; j <= n; ++j) M[r][j] -= f * M[c][j];
    }
  }
  std::vector<Rational> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = M[i][n] / M[i][i];
  return x;
}

Rational small_rational(std::mt19937& rng) {
  Rational q(static_cast<long>(rng() % 41) - 20, static_cast<long>(rng() % 12) + 1);
  q.canonicalize();
  return q;
}

Rows random_rows(std::mt19937& rng, std::size_t n) {
  Rows rows(4 * n);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) rows[4 * i] = small_rational(rng);
    rows[4 * i + 1] = small_rational(rng);
    if (i + 1 < n) rows[4 * i + 2] = small_rational(rng);
    rows[4 * i + 3] = small_rational(rng);
  }
  return rows;
}

// Random systems of 1 to 12 rows with entries p/q, zeros among them (so that some
// have a zero pivot): where the kernel solves, its x is the dense solution whichever way
// the rows were made integers; the residues of x are those of the exact x.
TEST(ExactTridiagonal, SolvesAsDenseEliminationDoes) {
  std::mt19937 rng(21);
  int solved = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const std::size_t n = 1 + trial % 12;
    const Rows rows = random_rows(rng, n);
    const auto by_rows = solve_tridiagonal_exact(scale_matrix_rows(rows, 4), TridiagonalCharges{});
    const auto whole = solve_tridiagonal_exact(scale_matrix(rows, 4), TridiagonalCharges{});
    ASSERT_TRUE(by_rows.ok() && whole.ok());
    ASSERT_EQ(by_rows.value().has_value(), whole.value().has_value()) << "trial " << trial;
    const std::optional<std::vector<Rational>> reference = dense_solution(rows);
    if (!by_rows.value()) {
      EXPECT_FALSE(tridiagonal_solution_residues(scale_matrix_rows(rows, 4)).has_value()) << "trial " << trial;
      continue;
    }
    ASSERT_TRUE(reference.has_value()) << "trial " << trial;  // nonzero pivots: nonsingular
    ++solved;
    const ScaledIntegers& x = *by_rows.value();
    EXPECT_GT(x.den, 0);
    const auto residues_of_x = tridiagonal_solution_residues(scale_matrix_rows(rows, 4));
    ASSERT_TRUE(residues_of_x.has_value()) << "trial " << trial;
    for (std::size_t i = 0; i < n; ++i) {
      Rational xi(x.nums[i], x.den), other(whole.value()->nums[i], whole.value()->den);
      xi.canonicalize();
      other.canonicalize();
      EXPECT_EQ(xi, (*reference)[i]) << "trial " << trial << " x" << i;
      EXPECT_EQ(other, (*reference)[i]) << "trial " << trial << " x" << i;
      EXPECT_EQ((*residues_of_x)[i], residues::of((*reference)[i]).value()) << "trial " << trial << " x" << i;
    }
  }
  EXPECT_GT(solved, 300);
}

// Elimination without row exchanges stops at the first vanishing leading minor, even
// where the system itself has a solution, and the steps charged are those of the rows
// swept up to it; a solved system is charged every row both ways.
TEST(ExactTridiagonal, ZeroPivotsAndCharges) {
  const struct {
    const char* name;
    Rows rows;
    std::optional<std::vector<Rational>> x;
    std::uint64_t steps;  // with charges 2 for the first row, 6 for each later one, 3 back
  } cases[] = {
      {"one row", {0, 4, 0, 2}, std::vector<Rational>{Rational(1, 2)}, 2},
      {"zero first pivot of a solvable system", {0, 0, 1, 1, 1, 0, 0, 2}, std::nullopt, 2},
      {"singular", {0, 1, 1, 1, 1, 1, 0, 2}, std::nullopt, 8},
      {"zero second minor", {0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1}, std::nullopt, 8},
      {"three rows solved", {0, 4, 1, 5, 1, 4, 1, 6, 1, 4, 0, 5}, std::vector<Rational>{1, 1, 1}, 2 + 6 + 6 + 3 + 3},
      {"a negative determinant", {0, -1, 2, 3, 1, 1, 0, 4}, std::vector<Rational>{Rational(5, 3), Rational(7, 3)},
       2 + 6 + 3},
  };
  for (const auto& c : cases) {
    const std::uint64_t before = ov::step_budget().step_count;
    const auto r = solve_tridiagonal_exact(scale_matrix_rows(c.rows, 4), TridiagonalCharges{2, 6, 3});
    EXPECT_EQ(ov::step_budget().step_count - before, c.steps) << c.name;
    ASSERT_TRUE(r.ok()) << c.name;
    ASSERT_EQ(r.value().has_value(), c.x.has_value()) << c.name;
    if (!c.x) continue;
    EXPECT_GT(r.value()->den, 0) << c.name;
    for (std::size_t i = 0; i < c.x->size(); ++i) {
      EXPECT_EQ(r.value()->nums[i] * (*c.x)[i].get_den(), (*c.x)[i].get_num() * r.value()->den) << c.name << " x" << i;
    }
  }
}

// A budget that runs out inside the sweep stops it with the budget's error.
TEST(ExactTridiagonal, StopsAtTheWorkLimit) {
  const Rows rows{0, 4, 1, 5, 1, 4, 1, 6, 1, 4, 0, 5};
  ov::StepLimitGuard limit(ov::step_budget().step_count + 10);
  EXPECT_FALSE(solve_tridiagonal_exact(scale_matrix_rows(rows, 4), TridiagonalCharges{}).ok());
}

}  // namespace
}  // namespace la
