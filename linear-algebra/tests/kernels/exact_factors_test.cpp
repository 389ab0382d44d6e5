// Gaussian elimination with partial pivoting over exact rationals, and the QR factors of
// the exact Gram-Schmidt process, each entry rounded once.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "la/exact_orthonormal.hpp"
#include "la/householder_qr.hpp"
#include "la/partial_pivoting.hpp"
#include "la_test_values.hpp"
#include "ov/boxes.hpp"
#include "ov/exact.hpp"

namespace la {
namespace {

using ov::Rational;

// Random integer matrices, zeros and ties in magnitude frequent, singular ones among
// them: P L U gives A back exactly, L is unit lower triangular with multipliers of at
// most 1, U upper triangular, and the pivot is the first row of largest magnitude.
TEST(PartialPivoting, ExactFactorsGiveABack) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> entry(-3, 3);
  for (int trial = 0; trial < 300; ++trial) {
    const std::size_t n = 1 + trial % 6;
    std::vector<Rational> A(n * n), U(n * n), L(n * n);
    for (Rational& x : A) x = entry(rng);
    U = A;
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    ASSERT_TRUE(eliminate_with_partial_pivoting<Rational>(U, L, n, order).ok());
    std::vector<bool> seen(n, false);
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_LT(order[i], n);
      EXPECT_FALSE(seen[order[i]]);
      seen[order[i]] = true;
      for (std::size_t j = 0; j < n; ++j) {
        if (j < i) {
          EXPECT_EQ(U[i * n + j], 0);
          EXPECT_LE(abs(L[i * n + j]), 1);
        } else {
          EXPECT_EQ(L[i * n + j], 0);
        }
        // Row i of L U (L's diagonal taken as 1) is row order[i] of A.
        Rational sum = U[i * n + j];
        for (std::size_t k = 0; k < i; ++k) sum += L[i * n + k] * U[k * n + j];
        EXPECT_EQ(sum, A[order[i] * n + j]) << "trial " << trial;
      }
    }
  }
}

TEST(PartialPivoting, FirstRowOfLargestMagnitudeAndItsSign) {
  struct Case {
    std::vector<Rational> A;
    std::vector<std::size_t> order;
    int sign;
  } cases[] = {
      {{1, 2, -1, 3}, {0, 1}, 1},  // a tie keeps the upper row
      {{0, 1, 1, 0}, {1, 0}, -1},
      {{1, 0, 0, 0, 2, 0, 0, 0, 3}, {0, 1, 2}, 1},
      // Column 0 picks row 2 (exchanged with row 0), column 1 keeps row 1 (2 against the
      // 1 of row 0, now in place 2): one exchange.
      {{1, 1, 0, 0, 2, 0, 3, 0, 1}, {2, 1, 0}, -1},
      // Two exchanges: a cycle of three rows, an even permutation.
      {{0, 0, 1, 1, 0, 0, 0, 1, 0}, {1, 2, 0}, 1},
  };
  for (const Case& c : cases) {
    const std::size_t n = c.order.size();
    std::vector<Rational> U = c.A, L(n * n);
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    ASSERT_TRUE(eliminate_with_partial_pivoting<Rational>(U, L, n, order).ok());
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(permutation_sign(order), c.sign);
  }
}

// The m x n matrix whose columns are given, row by row.
std::vector<Rational> from_columns(const std::vector<std::vector<Rational>>& columns, std::size_t m) {
  std::vector<Rational> rows(m * columns.size());
  for (std::size_t j = 0; j < columns.size(); ++j) {
    for (std::size_t i = 0; i < m; ++i) rows[i * columns.size() + j] = columns[j][i];
  }
  return rows;
}

// Q and R of the exact process: for [[3, 1], [4, 2]] every entry is rational and the
// doubles nearest 3/5, 4/5, 11/5 and 2/5, and a tenth of it (over a denominator) has the
// same Q and a tenth of R, with R's squared diagonal exact; for random well-conditioned
// integer matrices R has a positive diagonal and both factors lie within a few units of
// Householder's in doubles (with its signs), Q's columns orthonormal to rounding;
// dependent columns give nothing.
TEST(NearestQrFactors, ExactFactorsRoundedOnce) {
  const std::optional<NearestQr> known = nearest_qr_by_elimination(from_columns({{3, 4}, {1, 2}}, 2), 2, 2);
  ASSERT_TRUE(known);
  EXPECT_EQ(known->Q.entries, (std::vector<double>{0.6, -0.8, 0.8, 0.6}));
  EXPECT_EQ(known->R.entries, (std::vector<double>{5.0, 2.2, 0.0, 0.4}));
  const std::vector<Rational> tenth = from_columns({{Rational(3, 10), Rational(4, 10)}, {Rational(1, 10), Rational(2, 10)}}, 2);
  const std::optional<NearestQr> scaled = nearest_qr_by_elimination(tenth, 2, 2);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->Q.entries, (std::vector<double>{0.6, -0.8, 0.8, 0.6}));
  EXPECT_EQ(scaled->R.entries, (std::vector<double>{0.5, 0.22, 0.0, 0.04}));
  const std::optional<QrDiagonal> diagonal = squared_qr_diagonal(tenth, 2, 2);
  ASSERT_TRUE(diagonal);
  EXPECT_EQ(diagonal->squares[0].to_double(), 0.25);
  EXPECT_NEAR(diagonal->squares[1].to_double(), 0.0016, 0x1p-50 * 0.0016);
  // Beyond short integers the elimination runs in enclosures: the same Q, R times 1e100.
  Rational big;
  mpz_ui_pow_ui(big.get_num_mpz_t(), 10, 100);
  const std::optional<NearestQr> enclosed =
      nearest_qr_by_elimination(from_columns({{3 * big, 4 * big}, {1 * big, 2 * big}}, 2), 2, 2);
  ASSERT_TRUE(enclosed);
  EXPECT_EQ(enclosed->Q.entries, (std::vector<double>{0.6, -0.8, 0.8, 0.6}));
  EXPECT_EQ(enclosed->R.entries, (std::vector<double>{5e100, 2.2e100, 0.0, 4e99}));
  EXPECT_FALSE(nearest_qr_by_elimination(from_columns({{1, 2, 3}, {2, 4, 6}}, 3), 3, 2));
  EXPECT_FALSE(squared_qr_diagonal(from_columns({{1, 2, 3}, {2, 4, 6}}, 3), 3, 2));

  std::mt19937 rng(23);
  std::uniform_int_distribution<int> entry(-9, 9);
  for (int trial = 0; trial < 100; ++trial) {
    const std::size_t n = 1 + trial % 4, m = n + trial % 3;
    std::vector<std::vector<Rational>> columns(n, std::vector<Rational>(m));
    ov::ValueVec rows;
    for (std::size_t i = 0; i < m; ++i) {
      ov::ValueVec row;
      for (std::size_t j = 0; j < n; ++j) {
        const int x = entry(rng) + (i == j ? 30 : 0);  // diagonally dominant: well conditioned
        columns[j][i] = x;
        row.push_back(ScriptValue::from_float(x));
      }
      rows.push_back(ov::value_new_list(std::move(row)));
    }
    const std::optional<NearestQr> exact = nearest_qr_by_elimination(from_columns(columns, m), m, n);
    ASSERT_TRUE(exact);
    const ScriptResult reflected = householder_qr(ov::value_new_list(std::move(rows)));
    ASSERT_TRUE(reflected.ok());
    const ov::ValueVec& qr = ov::tuple_box(reflected.value()).items;
    for (std::size_t k = 0; k < n; ++k) EXPECT_GT(exact->R(k, k), 0.0);
    for (int f = 0; f < 2; ++f) {
      const DoubleMatrix& mine = f == 0 ? exact->Q : exact->R;
      const ov::ValueVec& theirs = ov::list_box(qr[f]).items;
      for (std::size_t i = 0; i < mine.rows; ++i) {
        const ov::ValueVec& row = ov::list_box(theirs[i]).items;
        for (std::size_t j = 0; j < mine.cols; ++j) {
          EXPECT_NEAR(mine(i, j), row[j].as_float(), 1e-14 * (f == 0 ? 1.0 : 64.0)) << "trial " << trial;
        }
      }
    }
  }
}

}  // namespace
}  // namespace la
