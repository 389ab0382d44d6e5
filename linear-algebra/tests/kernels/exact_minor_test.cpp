/*
 * Checks the exact minor, the determinant left after deleting one row and one column, first on
 * hand-worked cases and then by summing signed minors along a row and comparing with the
 * determinant kernel.
 */
#include <gtest/gtest.h>

#include <random>

#include "la/exact_kernels.hpp"
#include "la_test_values.hpp"
#include "ov/ops.hpp"

namespace la {
namespace {

using namespace la::test;

TEST(ExactMinor, DeletesTheNamedRowAndColumn) {
  const ScriptValue A = exact_matrix({{1, 2, 3}, {4, 5, 6}, {7, 8, 10}});
  struct Case {
    std::int64_t i, j;
    const char* minor;
  } cases[] = {
      {1, 2, "Fraction(-6, 1)"},  // [[1, 2], [7, 8]]
      {0, 0, "Fraction(2, 1)"},   // [[5, 6], [8, 10]]
      {2, 1, "Fraction(-6, 1)"},  // [[1, 3], [4, 6]]
      {2, 2, "Fraction(-3, 1)"},
  };
  for (const Case& c : cases) {
    auto m = compute_exact_minor(A, c.i, c.j);
    ASSERT_TRUE(m.ok()) << error_text(m);
    EXPECT_EQ(repr(m.value()), c.minor) << c.i << "," << c.j;
  }
  // Deleting row 0 and column 1 leaves the single entry 3; with row and column mixed up it would
  // be 2.
  auto fractions = compute_exact_minor(exact_matrix({{Rational(1, 10), 2}, {3, Rational(1, 3)}}), 0, 1);
  ASSERT_TRUE(fractions.ok());
  EXPECT_EQ(repr(fractions.value()), "Fraction(3, 1)");
}

// Laplace expansion along any row gives the determinant, exactly.
TEST(ExactMinor, CofactorExpansionIsTheDeterminant) {
  std::mt19937 gen(6);
  std::uniform_int_distribution<int> entry(-9, 9);
  for (int trial = 0; trial < 100; ++trial) {
    const std::size_t n = 2 + trial % 5;
    std::vector<std::vector<Rational>> rows(n, std::vector<Rational>(n));
    for (auto& row : rows)
      for (Rational& x : row) {
        // The denominator is at least 1. Every third trial multiplies by 0 and so has whole
        // entries.
        x = Rational(entry(gen), 1 + (trial % 3) * std::abs(entry(gen)));
        x.canonicalize();
      }
    const ScriptValue A = exact_matrix(rows);
    const std::int64_t i = trial % n;
    ScriptValue sum = F(0);
    for (std::size_t j = 0; j < n; ++j) {
      const ScriptValue minor = compute_exact_minor(A, i, j).value();
      const ScriptValue term = ov::op_mul(ov::new_fraction_value(rows[i][j]), minor).value();
      // The sign alternates with i + j. Starting from a Fraction 0 keeps the sum a Fraction, so
      // its text can match the determinant's.
      sum = ((i + j) % 2 ? ov::op_sub(sum, term) : ov::op_add(sum, term)).value();
    }
    EXPECT_EQ(repr(sum), repr(compute_exact_determinant(A).value())) << "trial " << trial;
  }
}

}  // namespace
}  // namespace la
