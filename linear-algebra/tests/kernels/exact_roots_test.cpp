// The roots of polynomials with exact coefficients at their own sizes: real roots rounded
// once, complex roots refined, and the proof that claimed values are the roots.
#include "la/exact_roots.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "la/wide_double.hpp"
#include "polynomials_from_roots.hpp"

namespace la {
namespace {

using ov::Complex;
using ov::Rational;
using Poly = std::vector<Rational>;

using test::from_roots;
using test::two_to;

TEST(ExactRoots, RealRootsRoundedOnce) {
  const double inf = std::numeric_limits<double>::infinity();
  // 1 + 3 * 2^-53 lies halfway between 1 + 2^-52 and 1 + 2^-51 and rounds to the even one.
  const Rational tie = Rational(1) + 3 * two_to(-53);
  struct Case {
    const char* what;
    Poly p;
    std::vector<double> expected;
  } cases[] = {
      {"simple, either sign", from_roots({Rational(-3), Rational(1, 3), Rational(2)}), {-3.0, 1.0 / 3.0, 2.0}},
      {"multiple roots and 0", from_roots({Rational(0), Rational(0), Rational(5), Rational(5), Rational(-1)}),
       {-1.0, 0.0, 0.0, 5.0, 5.0}},
      {"19/11 x 1e-200 beside 4e200",
       from_roots({Rational(19, 11) / Rational(ov::ExactInt("1" + std::string(200, '0'))), Rational(ov::ExactInt("4" + std::string(200, '0')))}),
       {1.7272727272727273e-200, 4e200}},
      {"a double root halfway between two doubles", from_roots({tie, tie, Rational(2)}), {1 + 0x1p-51, 1 + 0x1p-51, 2.0}},
      {"below half the smallest subnormal, and past the largest double", from_roots({two_to(-1080), two_to(1100)}),
       {0.0, inf}},
      {"a subnormal root", from_roots({Rational(3) * two_to(-1074)}), {3 * 0x1p-1074}},
      {"no real root", Poly{Rational(1), Rational(0), Rational(1)}, {}},
  };
  for (const Case& c : cases) {
    const auto roots = rounded_real_roots(c.p);
    ASSERT_TRUE(roots.ok()) << c.what;
    EXPECT_EQ(roots.value(), c.expected) << c.what;
  }
}

// A root at a power of two closes the binade of the next one, and a root a hair off a
// point halfway between two doubles rounds away from the tie.
TEST(ExactRoots, RootsAtBinadeEndsAndBesideTies) {
  const Rational tie = Rational(1) + 3 * two_to(-53);  // halfway between 1 + 2^-52 and 1 + 2^-51
  const Rational hair = two_to(-100);
  const double down = 1 + 0x1p-52, up = 1 + 0x1p-51;
  const Rational half(1, 2);
  struct Case {
    const char* what;
    Poly p;
    std::vector<double> expected;
  } cases[] = {
      {"2 then 3", from_roots({Rational(2), Rational(3)}), {2.0, 3.0}},
      {"1 then 3/2", from_roots({Rational(1), Rational(3, 2)}), {1.0, 1.5}},
      {"4, 5, 6", from_roots({Rational(4), Rational(5), Rational(6)}), {4.0, 5.0, 6.0}},
      {"1/2 then 3/4", from_roots({half, Rational(3, 4)}), {0.5, 0.75}},
      {"-2 then -3", from_roots({Rational(-2), Rational(-3)}), {-3.0, -2.0}},
      {"-1, then -3/2", from_roots({Rational(-1), Rational(-3, 2)}), {-1.5, -1.0}},
      {"0, 1, 2, 4", from_roots({Rational(0), Rational(1), Rational(2), Rational(4)}), {0.0, 1.0, 2.0, 4.0}},
      {"a double root at 2 then 3", from_roots({Rational(2), Rational(2), Rational(3)}), {2.0, 2.0, 3.0}},
      {"2 then a double root at 3", from_roots({Rational(2), Rational(3), Rational(3)}), {2.0, 3.0, 3.0}},
      {"-4, -2, 2, 4", from_roots({Rational(-4), Rational(-2), Rational(2), Rational(4)}), {-4.0, -2.0, 2.0, 4.0}},
      {"the path graph's 0, +-1, +-sqrt 3", Poly{Rational(1), Rational(0), Rational(-4), Rational(0), Rational(3), Rational(0)},
       {-std::sqrt(3.0), -1.0, 0.0, 1.0, std::sqrt(3.0)}},
      {"a tie", from_roots({tie}), {up}},
      {"just below a tie", from_roots({tie - hair}), {down}},
      {"just above a tie", from_roots({tie + hair}), {up}},
      {"just below a tie, negative", from_roots({-(tie - hair)}), {-down}},
      {"just above a tie, negative", from_roots({-(tie + hair)}), {-up}},
      {"a double root just below a tie", from_roots({tie - hair, tie - hair}), {down, down}},
      {"a tie, then a root just above it", from_roots({tie, tie + hair}), {up, up}},
      {"a root just below a tie, then the tie", from_roots({tie - hair, tie}), {down, up}},
      {"just below a tie, negative, beside its mirror", from_roots({-(tie - hair), tie - hair}), {-down, down}},
  };
  for (const Case& c : cases) {
    const auto roots = rounded_real_roots(c.p);
    ASSERT_TRUE(roots.ok()) << c.what;
    EXPECT_EQ(roots.value(), c.expected) << c.what;
  }
}

TEST(ExactRoots, ValuesProvedAtTheirOwnSizes) {
  const Poly graded = from_roots({Rational(1, 1000000), Rational(7), Rational(123456789)});
  const Poly double_pair = Poly{Rational(1), Rational(0), Rational(2), Rational(0), Rational(1)};  // (x^2 + 1)^2
  // (x^2 - 2x + 2)(x^2 - 2x + 1 + b^2), b = 1.00000000000001; and x^2 - 2x + 1 + 1e-26.
  const Rational b = Rational(100000000000001, 100000000000000);
  Poly close_pairs{Rational(1), Rational(-4), Rational(7) + b * b, Rational(-6) - 2 * b * b, Rational(2) + 2 * b * b};
  const Poly tiny_pair{Rational(1), Rational(-2), Rational(1) + Rational(1, ov::ExactInt("100000000000000000000000000"))};
  struct Case {
    const char* what;
    Poly p;
    std::vector<Complex> values;
    bool proved;
  } cases[] = {
      {"right", graded, {{1e-6, 0}, {7, 0}, {123456789, 0}}, true},
      {"in any order", graded, {{123456789, 0}, {1e-6, 0}, {7, 0}}, true},
      {"the small one off by 1e-9 of itself", graded, {{1.000000001e-6, 0}, {7, 0}, {123456789, 0}}, false},
      {"one root claimed twice", graded, {{7, 0}, {7, 0}, {123456789, 0}}, false},
      {"one value short", graded, {{7, 0}, {123456789, 0}}, false},
      {"a double root", from_roots({Rational(3), Rational(3)}), {{3, 0}, {3, 0}}, true},
      {"a conjugate pair", Poly{Rational(1), Rational(0), Rational(1)}, {{0, 1}, {0, -1}}, true},
      {"a pair off by 1e-4", Poly{Rational(1), Rational(0), Rational(1)}, {{0, 1.0001}, {0, -1.0001}}, false},
      {"not conjugate", Poly{Rational(1), Rational(0), Rational(1)}, {{0, 1}, {0, 1}}, false},
      {"a double pair", double_pair, {{0, 1}, {0, 1}, {0, -1}, {0, -1}}, true},
      {"a double pair claimed as two simple pairs", double_pair, {{0, 1}, {0, 2}, {0, -1}, {0, -2}}, false},
      // Values that share a bracket or a disc are each proved within their own.
      {"a double root, one value 1.9 x 2^-40 off", from_roots({Rational(1), Rational(1)}), {{1, 0}, {1 + 1.9 * 0x1p-40, 0}}, false},
      {"a double root, one value 0.5 x 2^-40 off", from_roots({Rational(1), Rational(1)}), {{1, 0}, {1 + 0.5 * 0x1p-40, 0}}, true},
      {"a double pair, one value 1.9 x 2^-40 off", double_pair,
       {{0, 1}, {0, 1 + 1.9 * 0x1p-40}, {0, -1}, {0, -1 - 1.9 * 0x1p-40}}, false},
      {"a double pair, one value 0.25 x 2^-40 off", double_pair,
       {{0, 1}, {0, 1 + 0.25 * 0x1p-40}, {0, -1}, {0, -1 - 0.25 * 0x1p-40}}, true},
      // Distinct roots far closer together than 2^-40 of their size, each value placed by
      // the polynomial's own inclusion disc about it.
      {"two pairs 1e-14 apart", close_pairs, {{1, 1}, {1, 1.00000000000001}, {1, -1}, {1, -1.00000000000001}}, true},
      {"two pairs 1e-14 apart, claimed as a double pair", close_pairs, {{1, 1}, {1, 1}, {1, -1}, {1, -1}}, false},
      {"a pair whose imaginary part is 1e-13 of its size", tiny_pair, {{1, 1e-13}, {1, -1e-13}}, true},
      {"that pair claimed as a double real root", tiny_pair, {{1, 0}, {1, 0}}, false},
  };
  for (const Case& c : cases) {
    const auto proved = roots_confirmed(c.p, c.values, 40);
    ASSERT_TRUE(proved.ok()) << c.what;
    EXPECT_EQ(proved.value(), c.proved) << c.what;
  }
}

// A point with exactly `above` roots above it, none at it, between roots that agree to
// thousands of bits: a pair alone, a pair inside a cluster whose third root lies 2^-1500
// off, and a pair beside a root only 2^-600 farther than the pair's own width; nothing
// where the two are one double root. Ends from doubles hold the cluster some 2^-40 wide.
TEST(ExactRoots, SeparatingPointPartsRootsThatAgreeToThousandsOfBits) {
  const Rational c = Rational(5, 3) * two_to(2000);
  const Rational lo = c * (1 - two_to(-40)), hi = c * (1 + two_to(-40));
  struct Case {
    const char* what;
    std::vector<Rational> roots;  // ascending
    std::size_t above;
    bool parted;
  } cases[] = {
      {"a pair 2^-3000 apart", {Rational(1), c, c + c * two_to(-3000)}, 1, true},
      {"a pair 2^-3200 apart within a cluster 2^-1500 wide, its upper root",
       {Rational(7), c, c + c * two_to(-1500), c + c * two_to(-1500) + c * two_to(-3200)}, 1, true},
      {"the same cluster, parted below the pair",
       {Rational(7), c, c + c * two_to(-1500), c + c * two_to(-1500) + c * two_to(-3200)}, 2, true},
      {"a pair 2^-3000 apart beside a root 2^-2400 above it",
       {Rational(1), c, c + c * two_to(-3000), c + c * two_to(-2400)}, 2, true},
      {"a double root", {Rational(1), c, c}, 1, false},
  };
  for (const Case& t : cases) {
    const auto point = separating_point(from_roots(t.roots), t.above, lo, hi);
    ASSERT_TRUE(point.ok()) << t.what << ": " << point.error().message();
    ASSERT_EQ(point.value().has_value(), t.parted) << t.what;
    if (!t.parted) continue;
    const Rational& x = *point.value();
    const std::size_t n = t.roots.size();
    EXPECT_LT(t.roots[n - t.above - 1], x) << t.what;
    EXPECT_LT(x, t.roots[n - t.above]) << t.what;
  }
}

}  // namespace
}  // namespace la
