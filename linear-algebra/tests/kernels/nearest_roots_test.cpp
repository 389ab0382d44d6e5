// The roots of a rational polynomial shown as their nearest doubles, with seeds and
// without: whole and fractional roots whatever noise the seeds carry, exact zeros (a
// root at 0, a real part of 0), multiple roots, pairs far closer together than their
// size, a pair whose imaginary part is tiny beside its real part; the square roots of a
// Gram polynomial's roots; and the count of roots inside a circle.
#include "la/nearest_roots.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "kernels/rational_polynomials.hpp"
#include "la/circle_root_count.hpp"
#include "la/wide_double.hpp"
#include "polynomials_from_roots.hpp"

namespace la {
namespace {

using ov::Complex;
using ov::Rational;
using Poly = std::vector<Rational>;
using test::from_roots;
using test::ten_to;
using test::times;

bool by_parts(const Complex& a, const Complex& b) { return a.re < b.re || (a.re == b.re && a.im < b.im); }

std::vector<Complex> sorted(std::vector<Complex> v) {
  std::sort(v.begin(), v.end(), by_parts);
  return v;
}

TEST(NearestRoots, EachPartIsTheNearestDouble) {
  const Rational b(100000000000001, 100000000000000);  // 1.00000000000001
  struct Case {
    const char* what;
    Poly p;
    std::vector<Complex> seeds;  // as the QR steps might give them
    std::vector<Complex> expected;
  } cases[] = {
      {"whole numbers from noisy seeds", from_roots({Rational(1), Rational(2), Rational(3)}),
       {{0.999999999999998, 0}, {1.9999999999999991, 0}, {3.0000000000000018, 0}}, {{1, 0}, {2, 0}, {3, 0}}},
      {"thirds", from_roots({Rational(1, 3), Rational(2, 3)}), {{0.3333333333333333, 0}, {0.6666666666666666, 0}},
       {{1.0 / 3.0, 0}, {2.0 / 3.0, 0}}},
      {"a root at 0 beside +-1", from_roots({Rational(-1), Rational(0), Rational(1)}), {{-1, 0}, {5e-16, 0}, {1, 0}},
       {{-1, 0}, {0, 0}, {1, 0}}},
      // x^3 - 3 x^2 + 17 x - 51 = (x - 3)(x^2 + 17).
      {"3 and +-sqrt(17) i: a real part of exactly 0", Poly{Rational(1), Rational(-3), Rational(17), Rational(-51)},
       {{3.0000000000000004, 0}, {5.05e-16, 4.123105625617661}, {5.05e-16, -4.123105625617661}},
       {{3, 0}, {0, 4.123105625617661}, {0, -4.123105625617661}}},
      {"1 +- sqrt(2) i", Poly{Rational(1), Rational(-2), Rational(3)}, {{1.0000000000000002, 1.414213562373095}, {1.0000000000000002, -1.414213562373095}},
       {{1, std::sqrt(2.0)}, {1, -std::sqrt(2.0)}}},
      {"a double pair +-i", Poly{Rational(1), Rational(0), Rational(2), Rational(0), Rational(1)}, {}, {{0, 1}, {0, 1}, {0, -1}, {0, -1}}},
      {"a triple root", from_roots({Rational(2), Rational(2), Rational(2), Rational(5)}), {}, {{2, 0}, {2, 0}, {2, 0}, {5, 0}}},
      {"two pairs 1e-14 apart", from_roots({}, {{Rational(1), Rational(1)}, {Rational(1), b}}),
       {{1, 1}, {1, 1}, {1, -1}, {1, -1}}, {{1, 1}, {1, 1.00000000000001}, {1, -1}, {1, -1.00000000000001}}},
      {"a pair 1e-13 off the real axis", from_roots({}, {{Rational(1), ten_to(-13)}}), {{1, 0}, {1, 0}}, {{1, 1e-13}, {1, -1e-13}}},
      // (x - 2)^3 - 1e-36: 2 + 1e-12 and 2 - 5e-13 +- (sqrt(3) / 2) 1e-12 i.
      {"a cluster 1e-12 wide", Poly{Rational(1), Rational(-6), Rational(12), Rational(-8) - ten_to(-36)}, {},
       {{2.000000000001, 0}, {1.9999999999995, 8.660254037844386e-13}, {1.9999999999995, -8.660254037844386e-13}}},
      {"roots from 1e-200 to 1e200", from_roots({ten_to(-200), ten_to(200)}, {{ten_to(-100), ten_to(-100)}}), {},
       {{1e-200, 0}, {1e200, 0}, {1e-100, 1e-100}, {1e-100, -1e-100}}},
      // Quadratics: closed forms where the parts are rationals or their square roots.
      {"+-sqrt(34) i", Poly{Rational(1), Rational(0), Rational(34)}, {{5e-16, 5.830951894845301}, {5e-16, -5.830951894845301}},
       {{0, std::sqrt(34.0)}, {0, -std::sqrt(34.0)}}},
      {"-1/2 +- i, leading coefficient 4", Poly{Rational(4), Rational(4), Rational(5)}, {}, {{-0.5, 1}, {-0.5, -1}}},
      {"a double root 1/2", Poly{Rational(4), Rational(-4), Rational(1)}, {{0.5000000001, 0}, {0.4999999999, 0}},
       {{0.5, 0}, {0.5, 0}}},
      {"+-sqrt(2), placed by signs", Poly{Rational(1), Rational(0), Rational(-2)}, {{1.4142135623730951, 0}, {-1.414213562373095, 0}},
       {{std::sqrt(2.0), 0}, {-std::sqrt(2.0), 0}}},
  };
  for (const Case& c : cases) {
    for (const bool seeded : {true, false}) {
      const auto found = nearest_double_roots(c.p, seeded ? c.seeds : std::vector<Complex>());
      ASSERT_TRUE(found.ok()) << c.what;
      ASSERT_TRUE(found.value().has_value()) << c.what;
      std::vector<Complex> values;
      for (const RoundedRoot& r : *found.value()) {
        EXPECT_TRUE(r.nearest) << c.what;
        values.push_back(r.value);
      }
      const std::vector<Complex> got = sorted(values), want = sorted(c.expected);
      ASSERT_EQ(got.size(), want.size()) << c.what;
      for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].re, want[k].re) << c.what << (seeded ? " (seeded) " : " ") << k;
        EXPECT_EQ(got[k].im, want[k].im) << c.what << (seeded ? " (seeded) " : " ") << k;
        EXPECT_FALSE(std::signbit(got[k].re) && got[k].re == 0.0) << c.what << ": a -0.0";
      }
    }
  }
}

// A complex pair's modulus is its own nearest double: sqrt(c / a) rounded once.
TEST(NearestRoots, ModulusOfAQuadraticsPair) {
  const auto found = nearest_double_roots(Poly{Rational(1), Rational(-2), Rational(35)}, std::vector<Complex>());
  ASSERT_TRUE(found.ok() && found.value().has_value());
  for (const RoundedRoot& r : *found.value()) EXPECT_EQ(r.modulus, std::sqrt(35.0));
}

// The cell of d runs from the midpoint with the double below to the one with the double
// above, at every kind of double, and rounding_midpoint is where two neighbours' cells
// meet: the midpoints formed here as exact sums of the two doubles, and 2^1024 - 2^970
// where rounding turns to overflow.
TEST(NearestRoots, RoundingCellsMeetTheirNeighbours) {
  const double inf = std::numeric_limits<double>::infinity(), max = std::numeric_limits<double>::max();
  const double tiny = std::numeric_limits<double>::denorm_min(), smallest_normal = std::numeric_limits<double>::min();
  const Rational overflow = times_power_of_two(Rational(1), 1024) - times_power_of_two(Rational(1), 970);
  auto exact = [](double x) {
    Rational q;
    mpq_set_d(q.get_mpq_t(), x);
    return q;
  };
  auto midpoint = [&](double a, double b) {
    if (std::isinf(a)) return Rational(-overflow);
    if (std::isinf(b)) return overflow;
    return Rational((exact(a) + exact(b)) / 2);
  };
  for (const double x : {1.0, 0.1, 3.0, 0.75, 1e300, 1e-300, 0x1p-1000, smallest_normal, smallest_normal * 2, tiny, 5 * tiny,
                         smallest_normal - tiny, max, 0x1p1023, 0.0}) {
    for (const double d : {x, -x}) {
      const RoundingCell cell = rounding_cell(d);
      const double below = std::nextafter(d, -inf), above = std::nextafter(d, inf);
      EXPECT_EQ(cell.lo, midpoint(below, d)) << d;
      EXPECT_EQ(cell.hi, midpoint(d, above)) << d;
      EXPECT_EQ(rounding_midpoint(below, d), cell.lo) << d;
      EXPECT_EQ(rounding_midpoint(d, above), cell.hi) << d;
      EXPECT_EQ(ov::rational_to_float((cell.lo + cell.hi) / 2), d) << d;
    }
  }
}

TEST(NearestRoots, SquareRootsOfAGramPolynomialsRoots) {
  struct Case {
    const char* what;
    Poly p;
    std::vector<double> seeds;
    std::vector<double> expected;
  } cases[] = {
      {"0, 2 and 9", from_roots({Rational(0), Rational(2), Rational(9)}), {2.8e-16, 1.4142135623730951, 3.0000000000000004},
       {0.0, std::sqrt(2.0), 3.0}},
      {"a repeated 1 and 4", from_roots({Rational(1), Rational(1), Rational(4)}), {1, 1, 2}, {1.0, 1.0, 2.0}},
      {"1/4 and 1e-300 squared", from_roots({Rational(1, 4), ten_to(-300) * ten_to(-300)}), {}, {1e-300, 0.5}},
      // Two distinct squares whose roots share the cell of 2, which no change of sign shows.
      {"4 and 4 + 2^-60 beside 1", from_roots({Rational(1), Rational(4), Rational(4) + times_power_of_two(Rational(1), -60)}),
       {1, 2, 2}, {1.0, 2.0, 2.0}},
      // Seeds that carry only the digits of the largest value, as a graded matrix's do.
      {"1e-200 squared under 1e100 squared", from_roots({ten_to(-400), Rational(9), ten_to(200)}), {3.1e84, 3.0000000000000004, 1e100},
       {1e-200, 3.0, 1e100}},
  };
  for (const Case& c : cases) {
    const auto found = nearest_square_roots_of_roots(c.p, c.seeds);
    ASSERT_TRUE(found.ok()) << c.what;
    ASSERT_TRUE(found.value().has_value()) << c.what;
    EXPECT_EQ(*found.value(), c.expected) << c.what;
  }
}

TEST(CircleRootCount, RootsInsideACircle) {
  const Poly p = from_roots({Rational(-3), Rational(1, 2)}, {{Rational(1), Rational(1)}});  // -3, 0.5, 1 +- i
  struct Case {
    Rational r;
    std::optional<std::size_t> inside;
  } cases[] = {
      {Rational(1, 4), 0}, {Rational(1), 1}, {Rational(3, 2), 3}, {Rational(4), 4},
      {Rational(3), std::nullopt},  // -3 lies on the circle
  };
  for (const Case& c : cases) {
    const auto counted = roots_inside_circle(p, c.r);
    ASSERT_TRUE(counted.ok());
    EXPECT_EQ(counted.value(), c.inside) << c.r.get_str();
  }
}

}  // namespace
}  // namespace la
