// The rounded exact values of the interpolation tables against the tables computed in
// reduced rationals, on random tables of 17-digit decimals and of decimals whose
// exponents span the double range, and on data that leave exact zeros and so reach
// the exact integer path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "la/input_parsing.hpp"
#include "ov/exact.hpp"
#include "procedures/numerical/interpolation_values.hpp"

namespace la::numerical {
namespace {

using ov::Rational;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<double> reference_divided_differences(const std::vector<Rational>& xs, std::vector<Rational> column) {
  std::vector<double> out{ov::rational_to_float(column[0])};
  for (std::size_t k = 1; k < xs.size(); ++k) {
    for (std::size_t i = 0; i + k < xs.size(); ++i) column[i] = (column[i + 1] - column[i]) / (xs[i + k] - xs[i]);
    out.push_back(ov::rational_to_float(column[0]));
  }
  return out;
}

double reference_lagrange(const std::vector<Rational>& xs, const std::vector<Rational>& ys, const Rational& t) {
  Rational total(0);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    Rational basis(1);
    for (std::size_t j = 0; j < xs.size(); ++j) {
      if (j != i) basis *= (t - xs[j]) / (xs[i] - xs[j]);
    }
    total += ys[i] * basis;
  }
  return ov::rational_to_float(total);
}

struct Table {
  std::vector<Rational> xs, ys;
  Rational t;
};

// Distinct x values and y values read as the shortest decimal texts of random doubles,
// with exponents up to +-`spread` (0: 17-digit decimals between 0.1 and 100).
Table random_table(std::mt19937_64& rng, std::size_t n, int spread) {
  std::uniform_real_distribution<double> mantissa(0.1, 100.0);
  std::uniform_int_distribution<int> exponent(-spread, spread);
  auto draw = [&] {
    const double x = mantissa(rng) * std::pow(10.0, exponent(rng)) * (rng() % 2 ? 1 : -1);
    return shortest_decimal_rational(x);
  };
  Table t;
  while (t.xs.size() < n) {
    const Rational x = draw();
    bool repeated = false;
    for (const Rational& seen : t.xs) repeated = repeated || seen == x;
    if (!repeated) t.xs.push_back(x);
  }
  for (std::size_t i = 0; i < n; ++i) t.ys.push_back(draw());
  t.t = draw();
  return t;
}

TEST(InterpolationValues, RandomTablesRoundAsTheirExactValues) {
  std::mt19937_64 rng(17);
  struct Case {
    std::size_t points;
    int spread;
  } cases[] = {{1, 0}, {2, 0}, {7, 0}, {24, 0}, {3, 300}, {9, 300}, {14, 300}};
  for (const Case& c : cases) {
    for (int trial = 0; trial < 3; ++trial) {
      const Table tab = random_table(rng, c.points, c.spread);
      const std::vector<double> got = divided_differences(tab.xs, tab.ys);
      const std::vector<double> want = reference_divided_differences(tab.xs, tab.ys);
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_TRUE(same_bits(got[k], want[k])) << c.points << " points, spread " << c.spread << ", c_" << k;
      }
      const double value = reference_lagrange(tab.xs, tab.ys, tab.t);
      EXPECT_TRUE(same_bits(lagrange_form_value(tab.xs, tab.ys, tab.t), value)) << c.points << " " << c.spread;
      EXPECT_TRUE(same_bits(neville_table_value(tab.xs, tab.ys, c.points, tab.t), value)) << c.points << " " << c.spread;
    }
  }
}

// Values that are exactly zero, which no enclosure can settle, come from the exact
// integer forms: the divided differences of a line beyond the first two, and the
// interpolant of a line at its own root (not a node).
TEST(InterpolationValues, ExactZerosComeFromTheIntegerForms) {
  std::mt19937_64 rng(5);
  for (int spread : {0, 300}) {
    Table tab = random_table(rng, 12, spread);
    const Rational slope(7, 3), root = tab.t;
    for (std::size_t i = 0; i < tab.xs.size(); ++i) tab.ys[i] = slope * (tab.xs[i] - root);
    const std::vector<double> c = divided_differences(tab.xs, tab.ys);
    EXPECT_TRUE(same_bits(c[1], ov::rational_to_float(slope))) << spread;
    for (std::size_t k = 2; k < c.size(); ++k) EXPECT_TRUE(same_bits(c[k], 0.0)) << spread << " c_" << k;
    EXPECT_TRUE(same_bits(lagrange_form_value(tab.xs, tab.ys, root), 0.0)) << spread;
    EXPECT_TRUE(same_bits(neville_table_value(tab.xs, tab.ys, tab.xs.size(), root), 0.0)) << spread;
    // At a node the value is that node's y.
    EXPECT_EQ(lagrange_form_value(tab.xs, tab.ys, tab.xs[3]), ov::rational_to_float(tab.ys[3])) << spread;
  }
}

// Data on y = x with exponents spread over +-300: the interpolant's value at t is t
// itself, though the terms of the sums that give it cancel across thousands of digits;
// the enclosures hold zero at first, yet the value is not zero, and more precision
// settles it. The divided differences are x_0, 1 and then exact zeros.
TEST(InterpolationValues, CancellationIsSettledByPrecisionNotMistakenForZero) {
  std::mt19937_64 rng(7);
  Table tab = random_table(rng, 30, 300);
  tab.ys = tab.xs;
  EXPECT_EQ(lagrange_form_value(tab.xs, tab.ys, tab.t), ov::rational_to_float(tab.t));
  EXPECT_EQ(neville_table_value(tab.xs, tab.ys, tab.xs.size(), tab.t), ov::rational_to_float(tab.t));
  const std::vector<double> c = divided_differences(tab.xs, tab.ys);
  EXPECT_EQ(c[0], ov::rational_to_float(tab.xs[0]));
  EXPECT_EQ(c[1], 1.0);
  for (std::size_t k = 2; k < c.size(); ++k) EXPECT_TRUE(same_bits(c[k], 0.0)) << k;
}

}  // namespace
}  // namespace la::numerical
