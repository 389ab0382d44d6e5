#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "la/enclosure.hpp"
#include "la/input_parsing.hpp"
#include "ov/exact.hpp"

namespace la {
namespace {

using ov::ExactInt;
using ov::Rational;

Rational power_of_two(int e) {
  Rational q(1);
  if (e >= 0) mpq_mul_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(e));
  else mpq_div_2exp(q.get_mpq_t(), q.get_mpq_t(), static_cast<mp_bitcnt_t>(-e));
  return q;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::optional<double> enclosed(const Rational& q, mpfr_prec_t precision = 128) {
  Enclosure e(precision);
  e.set(q);
  return e.rounded();
}

// An enclosure settles on the double that the exact value rounds to, at the edges of
// rounding too: exact ties to even, subnormals, the overflow threshold, signed zeros.
TEST(Enclosure, RoundsAsTheExactValueRounds) {
  const Rational one(1);
  struct Case {
    const char* what;
    Rational q;
  } cases[] = {
      {"a tenth", Rational(1, 10)},
      {"minus a third", Rational(-1, 3)},
      {"a tie below one rounds to even", one + power_of_two(-53)},
      {"a tie above one rounds to even", one + 3 * power_of_two(-53)},
      {"just past a tie", one + power_of_two(-53) + power_of_two(-120)},
      {"the smallest subnormal", power_of_two(-1074)},
      {"half the smallest subnormal, a tie to zero", power_of_two(-1075)},
      {"three halves of the smallest subnormal, a tie up", 3 * power_of_two(-1075)},
      {"a negative value below half the smallest subnormal", -power_of_two(-1080)},
      {"a decimal subnormal", Rational(1, ExactInt("1" + std::string(320, '0')))},
      {"the largest double", Rational(ExactInt(std::numeric_limits<double>::max()))},
      {"the overflow threshold, a tie to infinity", power_of_two(1024) - power_of_two(970)},
      {"just below the threshold", power_of_two(1024) - power_of_two(970) - power_of_two(900)},
      {"far beyond the range", -power_of_two(5000)},
      {"zero", Rational(0)},
  };
  for (const Case& c : cases) {
    const std::optional<double> r = enclosed(c.q);
    ASSERT_TRUE(r.has_value()) << c.what;
    EXPECT_TRUE(same_bits(*r, ov::rational_to_float(c.q))) << c.what << ": " << *r;
  }
}

Rational random_rational(std::mt19937_64& rng) {
  std::uniform_int_distribution<long> digits(-999999999, 999999999);
  std::uniform_int_distribution<int> scale(-40, 40);
  Rational q(ExactInt(digits(rng)) * ExactInt(digits(rng)), ExactInt(std::abs(digits(rng))) + 1);
  q.canonicalize();
  const int e = scale(rng);
  return q * power_of_two(e * 20);
}

// Every operation encloses its exact result: whenever the enclosure settles, it settles
// on the rounding of the exact value, a known sign is the exact value's sign, and the
// difference from the exact value holds 0. Pairs that nearly cancel are part of the mix:
// at a low precision their enclosures hold both signs, so the products and quotients of
// ends of every sign are met.
TEST(Enclosure, ArithmeticEnclosesTheExactResult) {
  std::mt19937_64 rng(41);
  int settled = 0, both_signs = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const Rational a = random_rational(rng);
    Rational b = random_rational(rng);
    if (trial % 3 == 0) b = a + a * power_of_two(-100 - trial % 150) * (trial % 2 ? 1 : -1);
    const long m = static_cast<long>(trial % 7) - 3;
    for (mpfr_prec_t precision : {32, 64, 128, 512}) {
      auto expect = [&](const Enclosure& r, const Rational& exact) {
        if (const std::optional<double> v = r.rounded()) {
          EXPECT_TRUE(same_bits(*v, ov::rational_to_float(exact))) << trial << ": " << *v;
          ++settled;
        }
        if (const std::optional<int> s = r.sign()) {
          EXPECT_EQ(*s, sgn(exact)) << trial;
        }
        Enclosure e(precision);
        e.set(exact);
        EXPECT_TRUE((r - e).holds_zero()) << trial << " at " << precision;
      };
      Enclosure x(precision), y(precision), r(precision);
      x.set(a);
      y.set(b);
      r.set_sum(x, y);
      expect(r, a + b);
      r.set_difference(x, y);
      expect(r, a - b);
      r.set_product(x, y);
      expect(r, a * b);
      expect(x * m, a * m);
      if (sgn(b) != 0) expect(reciprocal(y), 1 / b);
      // A chain through the result itself: ((a - b) * a) / b, and (a - b)^2 (a - b) m.
      r.set_difference(x, y);
      const Enclosure d = r;
      both_signs += !d.sign().has_value();
      expect(d * d * (d * m), (a - b) * (a - b) * (a - b) * m);
      r.set_product(r, x);
      if (r.set_quotient(r, y)) expect(r, (a - b) * a / b);
      if (r.set_quotient(x, d)) expect(r, a / (a - b));
    }
  }
  EXPECT_GT(settled, 30000);
  EXPECT_GT(both_signs, 100);
}

// Cancellation leaves a low precision undecided and a higher one settled; a divisor
// whose enclosure holds zero is refused; an exact zero settles on +0.0.
TEST(Enclosure, UnsettledUntilThePrecisionSuffices) {
  const Rational one(1), tiny = power_of_two(-200);
  for (mpfr_prec_t precision : {128, 512}) {
    Enclosure a(precision), b(precision), d(precision), q(precision);
    a.set(one + tiny + Rational(1, 3));
    b.set(one + Rational(1, 3));
    d.set_difference(a, b);
    const std::optional<double> r = d.rounded();
    if (precision == 128) {
      EXPECT_FALSE(r.has_value());
      EXPECT_FALSE(q.set_quotient(a, d));
    } else {
      ASSERT_TRUE(r.has_value());
      EXPECT_EQ(*r, std::ldexp(1.0, -200));
      EXPECT_TRUE(q.set_quotient(a, d));
    }
  }
  Enclosure a(128), zero(128);
  a.set(Rational(1, 4));
  zero.set_difference(a, a);
  ASSERT_TRUE(zero.rounded().has_value());
  EXPECT_TRUE(same_bits(*zero.rounded(), 0.0));
}

// The one elimination in enclosures: the pivots of [[0, 1, 5], [1/3, 2, 7]] with the rows
// exchanged are 1/3 and 1 and the last column eliminated with them; without the
// exchange, a pivot that holds 0 stops it, as a column with no pivot row does.
TEST(Enclosure, EliminationTakesTheRowsItIsGiven) {
  const Rational entries[] = {0, 1, 5, Rational(1, 3), 2, 7};
  auto load = [&] {
    std::vector<Enclosure> M(6, Enclosure(128));
    for (std::size_t k = 0; k < 6; ++k) M[k].set(entries[k]);
    return M;
  };
  std::vector<Enclosure> M = load();
  std::vector<double> pivots;
  const auto take = [&](std::size_t k) {
    pivots.push_back(M[k * 3 + k].rounded().value_or(NAN));
    return !M[k * 3 + k].holds_zero();
  };
  EXPECT_TRUE(eliminate_enclosed(M, 2, 3, [](std::size_t k) { return k == 0 ? std::size_t{1} : k; }, take));
  EXPECT_EQ(pivots, (std::vector<double>{1.0 / 3, 1.0}));
  EXPECT_EQ(M[5].rounded(), std::optional<double>(5.0));  // 5 - 0 * (...)
  EXPECT_EQ(M[2].rounded(), std::optional<double>(7.0));
  M = load();
  pivots.clear();
  EXPECT_FALSE(eliminate_enclosed(M, 2, 3, [](std::size_t k) { return k; }, take));
  EXPECT_EQ(pivots.size(), 1u);
  M = load();
  EXPECT_FALSE(eliminate_enclosed(M, 2, 3, [](std::size_t) { return std::size_t{2}; }, take));
}

}  // namespace
}  // namespace la
