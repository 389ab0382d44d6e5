#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

#include "la/exact_sqrt.hpp"
#include "ov/exact.hpp"

namespace la {
namespace {

using ov::Rational;

Rational exact(double x) {
  Rational q;
  q = x;  // a double converts exactly
  return q;
}

TEST(ExactSqrt, RoundsTheExactRootOnce) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double largest = std::numeric_limits<double>::max();
  struct Case {
    const char* what;
    Rational q;
    double root;
  } cases[] = {
      {"zero", Rational(0), 0.0},
      {"an exact square", Rational(9, 4), 1.5},
      {"two", Rational(2), std::sqrt(2.0)},
      // 10^-64 rounded to a double first has the root 9.999999999999999e-33.
      {"the square of the decimal 1e-32", Rational(1, ov::ExactInt("1" + std::string(64, '0'))), 1e-32},
      {"a root in the subnormal range", exact(tiny) * exact(tiny) * 64, 8 * tiny},
      {"the smallest normal root", exact(DBL_MIN) * exact(DBL_MIN), DBL_MIN},
      {"the largest subnormal root", exact(DBL_MIN - tiny) * exact(DBL_MIN - tiny), DBL_MIN - tiny},
      // (1 + 2^-53)^2 has the tie between 1 and the next double as its root, which rounds
      // to even; a little more, and only the fraction left over says it lies past it.
      {"a root at a tie", (1 + exact(0x1p-53)) * (1 + exact(0x1p-53)), 1.0},
      {"a root just past a tie", (1 + exact(0x1p-53)) * (1 + exact(0x1p-53)) + exact(0x1p-300), 1 + 0x1p-52},
      {"a square beyond the double range", exact(largest) * exact(largest), largest},
      {"a root beyond the double range", exact(largest) * exact(largest) * 4, HUGE_VAL},
      {"below half the smallest subnormal", exact(tiny) * exact(tiny) / 5, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sqrt_of_rational(c.q), c.root) << c.what;
  }
  EXPECT_TRUE(std::isnan(sqrt_of_rational(Rational(-1))));
  // A quotient taken as it stands, not in lowest terms.
  EXPECT_EQ(sqrt_of_quotient(ov::ExactInt(18), ov::ExactInt(8)), 1.5);
}

// Properties over random doubles of every magnitude: the root of an exact square is the
// number itself, and for a q that is a double the root is IEEE's (correctly rounded) sqrt.
TEST(ExactSqrt, AgreesWithExactSquaresAndIeeeSqrt) {
  std::mt19937_64 rng(33);
  std::uniform_int_distribution<int> exponent(-1074, 1023);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  for (int i = 0; i < 2000; ++i) {
    const double x = std::ldexp(mantissa(rng), exponent(rng));
    if (x == 0.0 || !std::isfinite(x)) continue;
    const Rational q = exact(x);
    ASSERT_EQ(sqrt_of_rational(q * q), x) << x;
    ASSERT_EQ(sqrt_of_rational(q), std::sqrt(x)) << x;
  }
}

}  // namespace
}  // namespace la
