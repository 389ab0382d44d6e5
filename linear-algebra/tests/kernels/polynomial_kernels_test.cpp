#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "la/input_parsing.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/wide_double.hpp"
#include "la_test_values.hpp"
#include "ov/ops.hpp"

namespace la {
namespace {

using namespace la::test;

ScriptValue Ds(std::initializer_list<double> xs) { return ov::value_new_float_list(std::vector<double>(xs)); }

TEST(ParsePolynomialInput, LeadingZerosDroppedAndRefusals) {
  struct Case {
    ScriptValue value;
    const char* expected;  // repr of the list, or the refusal
  } cases[] = {
      {Ds({0.0, 0.0, 1.0, -2.0}), "[1.0, -2.0]"},
      {Ds({0.0, -0.0, 0.0}), "[0.0]"},
      {L({I(0), I(3), I(1)}), "[3, 1]"},
      {Ds({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), "[1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0, 13.0]"},
      // The limit counts the list as given, leading zeros included.
      {Ds({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), "coefficients allows at most 13 entries"},
      {L({}), "coefficients needs at least 1 entries"},
      {S("1, 2"), "coefficients must be a list of numbers"},
      {L({I(1), L({I(2)})}), "coefficients must be a list of numbers"},
      {L({D(kNaN)}), "coefficients must contain finite real numbers"},
      {L({ScriptValue::from_bool(true)}), "coefficients must contain finite real numbers"},
  };
  for (const Case& c : cases) {
    auto r = parse_polynomial_input(c.value, "coefficients");
    EXPECT_EQ(r.ok() ? repr(r.value()) : error_text(r), c.expected) << repr(c.value);
  }
}

TEST(CountRootsSturm, DistinctRootsInHalfOpenInterval) {
  struct Case {
    ScriptValue c;
    ScriptValue a, b;
    std::int64_t count;
  } cases[] = {
      {Ds({1, 0, -2}), D(1), D(2), 1},
      {Ds({1, 0, -1, -2}), D(1), D(2), 1},
      {Ds({1, 0, -1, 0}), D(-2), D(2), 3},
      {Ds({1, 0, 1}), D(-5), D(5), 0},
      {Ds({1, 0, -1}), D(-1), D(0.5), 0},   // a root at a is not counted
      {Ds({1, 0, -1}), D(-0.5), D(1), 1},   // a root at b is
      {Ds({1, -2, 1}), D(0), D(2), 1},      // a double root counts once
      {Ds({1, -3, 3, -1}), D(0), D(2), 1},
      {Ds({2, -3}), D(0), D(5), 1},
      {Ds({4}), D(0), D(5), 0},
      // Two roots 1e-9 apart are told apart exactly.
      {Ds({1.0, -2.000000001, 1.000000001}), D(0.5), D(1.5), 2},
      {L({I(1), I(0), I(-2)}), I(1), I(2), 1},
      {Ds({0, 1, -2}), D(0), D(3), 1},  // leading zeros are dropped
      // An end at a repeated root: (x - 1)^2 (x - 3) has the one root 3 in (1, 4].
      {Ds({1, -5, 7, -3}), D(1), D(4), 1},
      {Ds({1, -5, 7, -3}), D(0), D(1), 1},
  };
  for (const Case& c : cases) {
    auto r = count_roots_sturm(c.c, c.a, c.b);
    ASSERT_TRUE(r.ok()) << error_text(r);
    EXPECT_EQ(r.value().as_int(), c.count) << repr(c.c) << " on (" << repr(c.a) << ", " << repr(c.b) << "]";
  }
}

// On random products of distinct linear factors the count is the number of roots
// in (a, b].
TEST(CountRootsSturm, CountsRandomRoots) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> pick(-6, 6);
  for (int trial = 0; trial < 100; ++trial) {
    std::vector<int> roots;
    while (roots.size() < 1 + trial % 6u) {
      const int r = pick(rng);
      if (std::find(roots.begin(), roots.end(), r) == roots.end()) roots.push_back(r);
    }
    std::vector<long> c{1};
    for (int r : roots) {
      std::vector<long> next(c.size() + 1, 0);
      for (std::size_t i = 0; i < c.size(); ++i) {
        next[i] += c[i];
        next[i + 1] -= c[i] * r;
      }
      c = next;
    }
    ValueVec items;
    for (long ci : c) items.push_back(I(ci));
    const int a = pick(rng), b = a + 1 + static_cast<int>(rng() % 6);
    std::int64_t inside = 0;
    for (int r : roots) inside += (a < r && r <= b);
    EXPECT_EQ(count_roots_sturm(ov::value_new_list(items), I(a), I(b)).value().as_int(), inside);
  }
}

using Poly = std::vector<ov::Rational>;

// a / b for a polynomial b that divides a, in rationals, by long division: one division
// and b.size() products and differences for each coefficient of the quotient.
Poly divide_polynomials(const Poly& a, const Poly& b, std::uint64_t& steps) {
  Poly rest = a, quotient;
  while (rest.size() >= b.size()) {
    steps += 2 * b.size() + 1;
    const ov::Rational q = rest[0] / b[0];
    for (std::size_t j = 0; j < b.size(); ++j) rest[j] -= q * b[j];
    rest.erase(rest.begin());
    quotient.push_back(q);
  }
  return quotient;
}

// The textbook construction in reduced rationals: -rem(p, p') and so on, each member
// divided by the last, gcd(p, p'), when p has a repeated root, evaluated in power form.
// The kernel must count as it does, and charge the same steps.
std::int64_t reference_sturm_count(const std::vector<double>& coefficients, double a, double b, std::uint64_t& steps) {
  Poly p;
  for (double c : coefficients) p.push_back(shortest_decimal_rational(c));
  const std::size_t n = p.size() - 1;
  Poly derivative;
  for (std::size_t i = 0; i < n; ++i, ++steps) derivative.push_back(p[i] * static_cast<long>(n - i));
  std::vector<Poly> seq{p, derivative};
  while (seq.back().size() > 1) {
    Poly rem = seq[seq.size() - 2];
    const Poly& div = seq.back();
    while (rem.size() >= div.size()) {
      ++steps;
      const ov::Rational q = rem[0] / div[0];
      for (std::size_t j = 0; j < div.size(); ++j, steps += 2) rem[j] -= q * div[j];
      rem.erase(rem.begin());
    }
    while (!rem.empty() && rem[0] == 0) rem.erase(rem.begin());
    if (rem.empty()) break;
    for (ov::Rational& c : rem) c = -c;
    seq.push_back(rem);
  }
  if (const Poly gcd = seq.back(); gcd.size() > 1) {
    for (Poly& member : seq) member = divide_polynomials(member, gcd, steps);
  }
  auto changes = [&](const ov::Rational& x) {
    std::int64_t count = 0;
    int previous = 0;
    for (const Poly& P : seq) {
      ov::Rational value(0), power(1);
      for (std::size_t i = P.size(); i-- > 0; power *= x, steps += 2) value += P[i] * power;
      if (sgn(value) == 0) continue;
      ++steps;
      if (previous != 0 && sgn(value) != previous) ++count;
      previous = sgn(value);
    }
    return count;
  };
  return changes(shortest_decimal_rational(a)) - changes(shortest_decimal_rational(b));
}

// Degree-12 polynomials with 17-digit coefficients, some with exponents spread over
// +-300, and some with repeated roots (the square of a polynomial): counts and charges
// agree with the textbook construction.
TEST(CountRootsSturm, AgreesWithTheTextbookSequence) {
  std::mt19937_64 rng(29);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  for (int spread : {0, 40, 300}) {
    std::uniform_int_distribution<int> exponent(-spread, spread);
    for (int trial = 0; trial < 4; ++trial) {
      std::vector<double> c(13);
      for (double& x : c) x = mantissa(rng) * std::pow(10.0, exponent(rng));
      if (trial % 3 == 0) {
        // (1 + 2x - 3x^2 ... ) squared, in small integers so that it stays exact.
        std::vector<double> half{1, -2, 0, 3, -1, 2, 1};
        std::fill(c.begin(), c.end(), 0.0);
        for (std::size_t i = 0; i < half.size(); ++i)
          for (std::size_t j = 0; j < half.size(); ++j) c[i + j] += half[i] * half[j];
      }
      const double a = -mantissa(rng) * mantissa(rng), b = a + 20.0;
      std::uint64_t expected_steps = 0;
      const std::int64_t expected = reference_sturm_count(c, a, b, expected_steps);
      const std::uint64_t before = ov::step_budget().step_count;
      const auto got = count_roots_sturm(ov::value_new_float_list(c), D(a), D(b));
      ASSERT_TRUE(got.ok()) << error_text(got);
      EXPECT_EQ(got.value().as_int(), expected) << spread << " " << trial;
      EXPECT_EQ(ov::step_budget().step_count - before, expected_steps) << spread << " " << trial;
    }
  }
}

// (x - 1)^2 (x + 2) (x^2 + 1): two distinct real roots, 1 of them repeated; counts with
// infinite ends, and the repeated part gcd(p, p'), a multiple of x - 1.
TEST(SturmSequence, CountsAndRepeatedPart) {
  using ov::Rational;
  const std::vector<Rational> p{1, 0, -2, 2, -3, 2};  // x^5 - 2x^3 + 2x^2 - 3x + 2
  const auto s = SturmSequence::of(p);
  ASSERT_TRUE(s.ok()) << error_text(s);
  struct Case {
    std::optional<Rational> a, b;
    std::int64_t roots;
  } cases[] = {
      {std::nullopt, std::nullopt, 2},
      {Rational(0), std::nullopt, 1},
      {std::nullopt, Rational(0), 1},
      {Rational(1), std::nullopt, 0},  // (1, inf): the root 1 is not inside
      {Rational(-2), Rational(1), 1},  // (-2, 1]
  };
  for (const Case& c : cases) EXPECT_EQ(s.value().count(c.a, c.b).value(), c.roots);
  const std::vector<Rational> repeated = s.value().repeated_part();
  ASSERT_EQ(repeated.size(), 2u);
  EXPECT_EQ(repeated[1] / repeated[0], Rational(-1));
  // Simple roots only: a constant repeated part. Leading zeros are dropped.
  const auto simple = SturmSequence::of(std::vector<Rational>{0, 1, 0, -9});
  ASSERT_TRUE(simple.ok());
  EXPECT_EQ(simple.value().count(std::nullopt, std::nullopt).value(), 2);
  EXPECT_EQ(simple.value().repeated_part().size(), 1u);
  EXPECT_EQ(SturmSequence::of(std::vector<Rational>{1, 0, 1}).value().count(std::nullopt, std::nullopt).value(), 0);
}

// The exact value of a long double (a 64-bit significand times a power of two).
ov::Rational exact_of(long double x) {
  int e = 0;
  const long double f = std::frexp(x, &e);
  const auto m = static_cast<std::int64_t>(std::ldexp(f, 63));
  return times_power_of_two(ov::Rational(ov::ExactInt(std::to_string(m))), static_cast<long>(e) - 63);
}

// Where the extended format's Horner decides a sign, it is the exact one: at the ends of
// the cells of the doubles about the roots of integer polynomials, plain and squared,
// where the value is smallest beside the terms' sizes, and far from the roots, where it
// must decide. At a root it leaves the sign to the exact evaluation, and so it does for
// coefficients of 2^64 and more.
TEST(ExtendedPolynomialSign, AgreesWithTheExactSignWhereItDecides) {
  const auto one = extended_coefficients(std::vector<ov::ExactInt>{1});
  if (!one || !extended_polynomial_sign(*one, 1.0L, false)) GTEST_SKIP() << "no arithmetic in the x87 extended format";
  auto from_roots = [](std::initializer_list<long> roots) {
    std::vector<ov::ExactInt> c{1};
    for (long r : roots) {
      c.push_back(0);
      for (std::size_t i = c.size() - 1; i > 0; --i) c[i] -= r * c[i - 1];
    }
    return c;
  };
  struct Case {
    const char* what;
    std::vector<ov::ExactInt> c;
    std::vector<double> roots;  // near the real roots (of c(x^2) with `squared`)
    bool squared;
    bool well_conditioned;  // most ends lie farther from a root than the rule's error bound
  } cases[] = {
      {"(x - 1)(x - 2)", from_roots({1, 2}), {1.0, 2.0}, false, true},
      {"x^2 - 2", {1, 0, -2}, {std::sqrt(2.0), -std::sqrt(2.0)}, false, true},
      // Wilkinson's: its terms are 1e17 times its value a unit from a root, so it leaves
      // these to the exact evaluation.
      {"(x - 1)...(x - 20)", from_roots({1, 2, 3, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 4, 6, 7}),
       {1, 2, 7, 10, 15, 20}, false, false},
      {"a Gram polynomial, squared", {1, -91, 24}, {std::sqrt((91 - std::sqrt(8185.0)) / 2), std::sqrt((91 + std::sqrt(8185.0)) / 2)},
       true, true},
      {"x^2 - 3, squared", {1, 0, -3}, {std::sqrt(std::sqrt(3.0))}, true, true},
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const Case& c : cases) {
    const auto extended = extended_coefficients(c.c);
    ASSERT_TRUE(extended.has_value()) << c.what;
    std::size_t decided = 0, asked = 0;
    for (double r : c.roots) {
      double d = r;
      for (int k = 0; k < 6; ++k) d = std::nextafter(d, -inf);
      for (int k = 0; k < 12; ++k, d = std::nextafter(d, inf)) {
        const long double below = std::nextafter(d, -inf), above = std::nextafter(d, inf);
        for (const long double x : {(below + d) / 2, (static_cast<long double>(d) + above) / 2}) {
          const ov::Rational exact = exact_of(x);
          const int sign = integer_polynomial_sign(c.c, c.squared ? ov::Rational(exact * exact) : exact).value();
          ++asked;
          if (const auto s = extended_polynomial_sign(*extended, x, c.squared)) {
            ++decided;
            EXPECT_EQ(*s, sign) << c.what << " at " << static_cast<double>(x);
          }
        }
      }
    }
    if (c.well_conditioned) {
      EXPECT_GT(decided, asked / 2) << c.what;
    }
    EXPECT_EQ(extended_polynomial_sign(*extended, 1e6L, c.squared), 1) << c.what;
  }
  const auto two_roots = extended_coefficients(from_roots({1, 2}));
  EXPECT_FALSE(extended_polynomial_sign(*two_roots, 1.0L, false).has_value());  // the root itself
  EXPECT_FALSE(extended_polynomial_sign(*two_roots, 1e4900L, false).has_value());  // beyond the range
  EXPECT_FALSE(extended_coefficients(std::vector<ov::ExactInt>{1, ov::ExactInt("18446744073709551616")}).has_value());
  EXPECT_TRUE(extended_coefficients(std::vector<ov::ExactInt>{1, ov::ExactInt("-18446744073709551615")}).has_value());
}

}  // namespace
}  // namespace la
