// The real root of extreme modulus decided on the exact polynomial, and a root held alone
// in an interval, narrowed and rounded once.
#include "la/extreme_real_root.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "la/isolated_root.hpp"
#include "la/scaled_integers.hpp"
#include "ov/ops.hpp"
#include "polynomials_from_roots.hpp"

namespace la {
namespace {

using ov::Rational;
using test::from_roots;
using test::ten_to;
using test::times;
using test::two_to;
using Poly = std::vector<Rational>;

std::string verdict_name(ExtremeVerdict v) {
  switch (v) {
    case ExtremeVerdict::Single: return "single";
    case ExtremeVerdict::NoSingle: return "no single";
    case ExtremeVerdict::TooClose: return "too close";
    case ExtremeVerdict::Repeated: return "repeated";
  }
  return "?";
}

TEST(ExtremeRealRoot, DecidedOnTheExactPolynomial) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const ExtremeVerdict single = ExtremeVerdict::Single, none = ExtremeVerdict::NoSingle,
                       repeated = ExtremeVerdict::Repeated;
  struct Case {
    const char* what;
    Poly p;
    double seed;
    bool largest;
    ExtremeVerdict verdict;
    double nearest = 0.0;
  } cases[] = {
      {"the largest of 1, 2, 3", from_roots({Rational(1), Rational(2), Rational(3)}), 3.0000000000000018, true, single, 3.0},
      {"the smallest of 1, 2, 3", from_roots({Rational(1), Rational(2), Rational(3)}), 0.999999999999998, false, single, 1.0},
      {"a seed far off: the extreme real root is found anyway", from_roots({Rational(-7), Rational(1)}), 100, true, single, -7.0},
      {"no seed", from_roots({Rational(-7), Rational(1)}), nan, true, single, -7.0},
      {"1e-100 beside 1", from_roots({ten_to(-100), Rational(1), Rational(2)}), 0, false, single, 1e-100},
      {"5 and -(5 - 1e-20): no tie", from_roots({Rational(5), Rational(-5) + ten_to(-20), Rational(1)}), 5, true, single, 5.0},
      {"a pair 1e-14 apart below 10",
       from_roots({Rational(10)}, {{Rational(1), Rational(1)}, {Rational(1), Rational(100000000000001, 100000000000000)}}), 10, true,
       single, 10.0},
      // Ties: the extreme modulus taken twice.
      {"-5 beside 5", from_roots({Rational(-5), Rational(1), Rational(5)}), 5, true, none},
      {"-sqrt 2 beside sqrt 2", times(from_roots({Rational(1)}), {Rational(1), Rational(0), Rational(-2)}), 1.4142135623730951, true, none},
      {"3 twice beside -3", from_roots({Rational(-3), Rational(-1), Rational(3), Rational(3)}), 3, true, none},
      {"the smallest: -1 beside 1", from_roots({Rational(-1), Rational(1), Rational(5)}), 1, false, none},
      {"+-3i beside 3 twice", from_roots({Rational(3), Rational(3)}, {{Rational(0), Rational(3)}}), 3, true, none},
      // One real root alone at the extreme modulus, taken more than once.
      {"3 twice above 2", from_roots({Rational(2), Rational(3), Rational(3)}), 3, true, repeated, 3.0},
      {"every root 0", Poly{Rational(1), Rational(0), Rational(0), Rational(0)}, nan, true, repeated, 0.0},
      {"the smallest: 1e-200 twice below 1", from_roots({ten_to(-200), ten_to(-200), Rational(1)}), 1e-200, false, repeated,
       1e-200},
      {"-2 three times beyond a pair of modulus 1",
       from_roots({Rational(-2), Rational(-2), Rational(-2)}, {{Rational(0), Rational(1)}}), -2, true, repeated, -2.0},
      {"3 and +-3i", from_roots({Rational(3)}, {{Rational(0), Rational(3)}}), 3, true, none},
      // A repeated candidate among other roots: every other root real, complex ones inside
      // or beyond the circle through it, or on it (the cube roots of 1 beside 1 twice,
      // with and without 3), a candidate whose roots' decimals differ from the doubles'
      // binary, and an irrational one, decided on the square-free part whole.
      {"-2 three times alone", from_roots({Rational(-2), Rational(-2), Rational(-2)}), -2, true, repeated, -2.0},
      {"the smallest: 0 twice below 1", from_roots({Rational(0), Rational(0), Rational(1)}), 0, false, repeated, 0.0},
      {"3 twice beyond 2 +- i", from_roots({Rational(3), Rational(3)}, {{Rational(2), Rational(1)}}), 3, true, repeated, 3.0},
      {"the smallest: 1 twice inside 2 +- i", from_roots({Rational(1), Rational(1)}, {{Rational(2), Rational(1)}}), 1, false,
       repeated, 1.0},
      {"the smallest: 3 twice beyond +-i", from_roots({Rational(3), Rational(3)}, {{Rational(0), Rational(1)}}), 3, false, none},
      {"1 twice on the circle of the cube roots of 1", times(from_roots({Rational(1), Rational(1)}), {Rational(1), Rational(1), Rational(1)}),
       1, true, none},
      {"the smallest: 1 twice beside 3 and the cube roots of 1",
       times(from_roots({Rational(1), Rational(1), Rational(3)}), {Rational(1), Rational(1), Rational(1)}), 1, false, none},
      {"3 twice beyond a pair of modulus sqrt(8.999)",
       times(from_roots({Rational(3), Rational(3)}), {Rational(1), Rational(-4), Rational(8999, 1000)}), 3, true, repeated, 3.0},
      {"3 twice inside a pair of modulus sqrt(9.001)",
       times(from_roots({Rational(3), Rational(3)}), {Rational(1), Rational(-4), Rational(9001, 1000)}), 3, true, none},
      {"0.5 twice above 0.1 and +-0.3 i", from_roots({Rational(1, 2), Rational(1, 2), Rational(1, 10)}, {{Rational(0), Rational(3, 10)}}),
       0.5, true, repeated, 0.5},
      {"1 + sqrt 2 twice beyond 1 - sqrt 2 and +-i",
       times(times(Poly{Rational(1), Rational(-2), Rational(-1)}, Poly{Rational(1), Rational(-2), Rational(-1)}),
             Poly{Rational(1), Rational(0), Rational(1)}),
       2.414213562373095, true, repeated, 2.414213562373095},
      // Ties and their absence at the ends of the range, where the roots' decimals carry
      // hundreds of powers of ten.
      {"3e-300 and +-3e-300 i beside 1e-301 .. 7e-301",
       from_roots({3 * ten_to(-300), ten_to(-301), 2 * ten_to(-301), 7 * ten_to(-301)}, {{Rational(0), 3 * ten_to(-300)}}), 3e-300,
       true, none},
      {"-3e300 and +-3e300 i beside 1e299", from_roots({-3 * ten_to(300), ten_to(299)}, {{Rational(0), 3 * ten_to(300)}}), -3e300,
       true, none},
      {"-3e300 beside +-2.9e300 i", from_roots({-3 * ten_to(300), ten_to(299)}, {{Rational(0), 29 * ten_to(299)}}), -3e300, true,
       single, -3e300},
      {"the smallest: 1e-301 beside +-1e-301 i", from_roots({ten_to(-301), 3 * ten_to(-300)}, {{Rational(0), ten_to(-301)}}), 1e-301,
       false, none},
      // The cube roots of 1e-8: a real one and a pair of the same irrational modulus.
      {"a pair on the circle through an irrational root", Poly{Rational(1), Rational(0), Rational(0), -ten_to(-8)}, 0.0021544346900318843,
       true, none},
      {"a pair beyond the real root", from_roots({Rational(2)}, {{Rational(0), Rational(3)}}), 2, true, none},
      {"a pair beyond by 2^-81 of it", times(from_roots({Rational(2)}), {Rational(1), Rational(-2), 4 + two_to(-80)}), 2, true, none},
      {"a pair inside by 2^-81 of it", times(from_roots({Rational(2)}), {Rational(1), Rational(-2), 4 - two_to(-80)}), 2, true, single,
       2.0},
      {"a pair inside by 2^-1031 of it", times(from_roots({Rational(2)}), {Rational(1), Rational(-2), 4 - two_to(-1028)}), 2, true,
       single, 2.0},
      {"a pair beyond by 2^-1031 of it", times(from_roots({Rational(2)}), {Rational(1), Rational(-2), 4 + two_to(-1028)}), 2, true,
       none},
      // Roots that share a double, or lie as far from one.
      {"3 + 1e-30 beside 3 - 1e-30, seeded at the critical point 3", from_roots({3 + ten_to(-30), 3 - ten_to(-30)}), 3, true, single, 3.0},
      {"1 + 2^-53, halfway to the next double: the even one", from_roots({1 + two_to(-53), 1 - two_to(-53)}), 1, true, single, 1.0},
      {"1 - 2^-53, a double", from_roots({1 + two_to(-53), 1 - two_to(-53)}), 1, false, single, 1 - 0x1p-53},
      // The ends of the double range.
      {"past the largest double", from_roots({two_to(1100), Rational(1)}), nan, true, single, inf},
      {"below the least subnormal", Poly{Rational(1), Rational(-1), -ten_to(-400)}, nan, false, single, 0.0},
      {"a subnormal root", from_roots({3 * two_to(-1074), Rational(1)}), nan, false, single, 3 * 0x1p-1074},
  };
  for (const Case& c : cases) {
    const auto found = extreme_real_root(c.p, c.seed, c.largest);
    ASSERT_TRUE(found.ok()) << c.what;
    EXPECT_EQ(verdict_name(found.value().verdict), verdict_name(c.verdict)) << c.what;
    if (c.verdict == single || c.verdict == repeated) {
      EXPECT_EQ(found.value().nearest, c.nearest) << c.what;
      EXPECT_FALSE(std::signbit(found.value().nearest) && found.value().nearest == 0.0) << c.what << ": a -0.0";
    }
  }
}

// Two positive roots 2^-400 apart are told apart; 2^-3000 apart, closer than the
// halvings reach, they are not, and the refusal says how close they lie, unless a root
// of the other sign lies beyond them.
TEST(ExtremeRealRoot, TooCloseToTellApart) {
  const auto parted = extreme_real_root(from_roots({Rational(1), 1 + two_to(-400), Rational(1, 2)}), 1.0, true);
  ASSERT_TRUE(parted.ok());
  EXPECT_EQ(verdict_name(parted.value().verdict), verdict_name(ExtremeVerdict::Single));
  EXPECT_EQ(parted.value().nearest, 1.0);
  const auto close = extreme_real_root(from_roots({Rational(1), 1 + two_to(-3000), Rational(1, 2)}), 1.0, true);
  ASSERT_TRUE(close.ok());
  EXPECT_EQ(verdict_name(close.value().verdict), verdict_name(ExtremeVerdict::TooClose));
  EXPECT_GE(close.value().closeness_bits, 1000);
  EXPECT_LE(close.value().closeness_bits, 3000);
  // Such a pair beside a root of the other sign beyond it leaves that root the extreme.
  struct Case {
    Poly p;
    bool largest;
    double nearest;
  } beyond[] = {
      {from_roots({Rational(-10), Rational(5), 5 + two_to(-3000)}), true, -10.0},
      {from_roots({Rational(1), 1 + two_to(-3000), Rational(-1, 2)}), false, -0.5},
  };
  for (const Case& c : beyond) {
    const auto found = extreme_real_root(c.p, std::numeric_limits<double>::quiet_NaN(), c.largest);
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(verdict_name(found.value().verdict), verdict_name(ExtremeVerdict::Single)) << c.nearest;
    EXPECT_EQ(found.value().nearest, c.nearest);
  }
  // A complex pair beyond such a pair takes the extreme modulus: none is single, whatever
  // the pair's closeness.
  struct Paired {
    const char* what;
    Poly p;
    bool largest;
  } paired[] = {
      {"+-0.1 i inside 1 and 1 + 2^-3000", from_roots({Rational(1), 1 + two_to(-3000)}, {{Rational(0), Rational(1, 10)}}), false},
      {"3 +- 4 i outside -1 and -1 - 2^-3000", from_roots({Rational(-1), -1 - two_to(-3000)}, {{Rational(3), Rational(4)}}), true},
  };
  for (const Paired& c : paired) {
    const auto found = extreme_real_root(c.p, std::numeric_limits<double>::quiet_NaN(), c.largest);
    ASSERT_TRUE(found.ok()) << c.what;
    EXPECT_EQ(verdict_name(found.value().verdict), verdict_name(ExtremeVerdict::NoSingle)) << c.what;
  }
}

// The interval a root is held in names it whatever its neighbours: narrowed past them,
// and rounded by the signs at a cell's ends, ties to the even double.
TEST(IsolatedRoot, RoundedOnceBySigns) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    Rational root;
    double nearest;
  } cases[] = {
      {"a whole number", Rational(3), 3.0},
      {"a third", Rational(1, 3), 1.0 / 3.0},
      {"halfway between 1 + 2^-52 and 1 + 2^-51: the even one", 1 + 3 * two_to(-53), 1 + 0x1p-51},
      {"a hair below that tie", 1 + 3 * two_to(-53) - two_to(-120), 1 + 0x1p-52},
      {"halfway between 1 - 2^-53 and 1: the even one", 1 - two_to(-54), 1.0},
      {"the point where rounding turns to overflow", two_to(1024) - two_to(970), inf},
      {"just below it", two_to(1024) - two_to(970) - two_to(900), 1.7976931348623157e308},
      {"half the least subnormal: the even 0", two_to(-1075), 0.0},
      {"a subnormal", 3 * two_to(-1074), 3 * 0x1p-1074},
      {"a negative root", Rational(-5, 2), -2.5},
  };
  for (const Case& c : cases) {
    // (x - root)(x - 2 root), the root held in (root / 2, 3 root / 2) about a neighbour.
    const std::vector<ov::ExactInt> P = scale_to_integers(from_roots({c.root, 2 * c.root})).nums;
    const Rational a = c.root / 2, b = 3 * c.root / 2;
    IsolatedRoot root{std::min(a, b), std::max(a, b)};
    const auto nearest = nearest_double(P, root);
    ASSERT_TRUE(nearest.ok()) << c.what;
    EXPECT_EQ(nearest.value(), c.nearest) << c.what;
    EXPECT_TRUE(root.lo <= c.root && c.root <= root.hi) << c.what;
  }
}

// A root far closer to an end of its interval than the precision asked for, the end a
// short rational: Newton's steps land on or just past that end, and the interval narrows
// in a few passes, not one a bit.
TEST(IsolatedRoot, NarrowedBesideAShortEnd) {
  struct Case {
    const char* what;
    Rational root, lo, hi;
  } cases[] = {
      {"1 - 2^-3000 below the end 1", 1 - two_to(-3000), Rational(1, 2), Rational(1)},
      {"1 + 2^-3000 above the end 1", 1 + two_to(-3000), Rational(1), Rational(3, 2)},
      {"1e-323 (1 + 1e-700) below the end 1e-323", ten_to(-323) * (1 - ten_to(-700)), ten_to(-324), ten_to(-323)},
  };
  for (const Case& c : cases) {
    const std::vector<ov::ExactInt> P = scale_to_integers(from_roots({c.root, Rational(5), Rational(-3)})).nums;
    IsolatedRoot root{c.lo, c.hi};
    const std::uint64_t before = ov::step_budget().step_count;
    ASSERT_TRUE(narrow_root(P, root, 2048).ok()) << c.what;
    // A few passes charge some hundreds of steps; halving a bit a pass, over 100000.
    EXPECT_LT(ov::step_budget().step_count - before, 10000u) << c.what;
    EXPECT_TRUE(root.lo <= c.root && c.root <= root.hi) << c.what;
    EXPECT_LE((root.hi - root.lo) * two_to(2048), abs(c.root)) << c.what;
  }
}

TEST(IsolatedRoot, HeldInACell) {
  const std::vector<ov::ExactInt> P = scale_to_integers(from_roots({Rational(1), Rational(2)})).nums;
  const auto at_one = root_in_cell(P, 1.0);
  ASSERT_TRUE(at_one.ok());
  ASSERT_TRUE(at_one.value().has_value());
  EXPECT_TRUE(at_one.value()->lo < 1 && 1 < at_one.value()->hi);
  const auto at_one_and_a_half = root_in_cell(P, 1.5);
  ASSERT_TRUE(at_one_and_a_half.ok());
  EXPECT_FALSE(at_one_and_a_half.value().has_value());
  // 1 + 2^-53 is the tie at the upper end of 1's cell, and rounds to 1.
  const std::vector<ov::ExactInt> Q = scale_to_integers(from_roots({1 + two_to(-53), Rational(3)})).nums;
  const auto tie = root_in_cell(Q, 1.0);
  ASSERT_TRUE(tie.ok());
  ASSERT_TRUE(tie.value().has_value());
  EXPECT_TRUE(tie.value()->exact());
  EXPECT_EQ(tie.value()->lo, 1 + two_to(-53));
}

// Beside a nearly double root (3 -+ 1e-30) Newton's steps gain a bit a step at best and
// land past the root once they reach it: the halvings keep the narrowing going.
TEST(IsolatedRoot, NarrowedBesideANearlyDoubleRoot) {
  const std::vector<ov::ExactInt> P = scale_to_integers(from_roots({3 - ten_to(-30), 3 + ten_to(-30)})).nums;
  // (2, 3) holds 3 - 1e-30 alone.
  IsolatedRoot root{Rational(2), Rational(3)};
  ASSERT_TRUE(narrow_root(P, root, 200).ok());
  EXPECT_TRUE(root.lo < 3 - ten_to(-30) && 3 - ten_to(-30) < root.hi);
  EXPECT_LT(root.hi - root.lo, ten_to(-55));
}

// x^n = 3 2^-1000n held in (0, 1): from the interval's middle Newton's steps gain a
// fraction of a binade each, a thousand binades above the root, and the halvings that
// take over must go on until the interval is narrow, however far that is. The nearest
// doubles of 3^(1/n) 2^-1000 by Python's decimal at 80 digits.
TEST(IsolatedRoot, NarrowedFromFarAboveATinyRoot) {
  struct Case {
    int degree;
    double nearest;
  } cases[] = {{6, 1.1207907683817943e-301}, {12, 1.0227381131477385e-301}};
  for (const Case& c : cases) {
    std::vector<ov::ExactInt> P(static_cast<std::size_t>(c.degree) + 1);
    P[0] = ov::ExactInt(1) << (1000 * c.degree);
    P.back() = -3;
    IsolatedRoot root{Rational(0), Rational(1)};
    const auto nearest = nearest_double(P, root);
    ASSERT_TRUE(nearest.ok()) << c.degree;
    EXPECT_EQ(nearest.value(), c.nearest) << c.degree;
  }
}

}  // namespace
}  // namespace la
