// Doubles whose exponents have no bound: inside the double range they round exactly as
// doubles do, beyond it they go on where doubles overflow or underflow.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "la/wide_double.hpp"
#include "ov/builtins.hpp"

namespace la {
namespace {

// Random doubles of both signs with exponents within +-400 (binary), so that products,
// quotients and sums of two stay normal.
TEST(WideDouble, RoundsAsDoublesDoInTheirRange) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-400, 400);
  auto draw = [&] { return std::ldexp(rng() % 2 ? mantissa(rng) : -mantissa(rng), exponent(rng)); };
  std::vector<double> scratch;
  for (int trial = 0; trial < 2000; ++trial) {
    const double x = draw(), y = draw(), z = draw();
    const WideDouble a(x), b(y), c(z);
    EXPECT_EQ((a * b).to_double(), x * y);
    EXPECT_EQ((a / b).to_double(), x / y);
    EXPECT_EQ((a + b).to_double(), x + y);
    EXPECT_EQ(sqrt(a.abs()).to_double(), std::sqrt(std::fabs(x)));
    const double terms[] = {x * y, -(x * z), y};
    const WideDouble wide_terms[] = {a * b, -(a * c), b};
    EXPECT_EQ(wide_sum(wide_terms, scratch).to_double(), ov::fsum_doubles(terms));
    EXPECT_EQ(smaller_magnitude(a, b), std::fabs(x) < std::fabs(y));
  }
}

TEST(WideDouble, GoesOnBeyondTheDoubleRange) {
  std::vector<double> scratch;
  const WideDouble big(1e300), tiny(1e-300);
  // Terms near 1e600 that cancel to 1e400, or to 1 (2^1993 below them): a sum rounds
  // once. Only a term more than 2^2034 below the largest is lost.
  const WideDouble terms[] = {big * big, WideDouble(1e100) * big, -(big * big)};
  EXPECT_EQ((wide_sum(terms, scratch) / big).to_double(), 1e100);
  const WideDouble kept[] = {big * big, WideDouble(1.0), -(big * big)};
  EXPECT_EQ(wide_sum(kept, scratch).to_double(), 1.0);
  const WideDouble lost[] = {big * big, WideDouble(1.0, -100), -(big * big)};
  EXPECT_TRUE(wide_sum(lost, scratch).is_zero());
  // A term below the subnormals of the largest term's own scale keeps all its bits.
  const WideDouble below[] = {WideDouble(1.0), WideDouble(-1.0), WideDouble(1.25, -1073)};
  const WideDouble sum = wide_sum(below, scratch);
  EXPECT_EQ(sum.significand(), 1.25);
  EXPECT_EQ(sum.exponent(), -1073);
  const WideDouble pair = (WideDouble(1.0) + WideDouble(1.25, -1073)) + WideDouble(-1.0);
  EXPECT_EQ(pair.to_double(), 0.0) << "1 + 1.25 2^-1073 rounds to 1, as in doubles";
  const WideDouble tiny_pair = WideDouble(1.25, -1073) + WideDouble(1.0, -1100);
  EXPECT_EQ(tiny_pair.significand(), 1.25 + std::ldexp(1.0, -27));
  EXPECT_EQ(tiny_pair.exponent(), -1073);
  EXPECT_EQ((big * big / big).to_double(), 1e300);
  EXPECT_EQ((tiny * tiny / tiny).to_double(), 1e-300);
  EXPECT_EQ(sqrt(big * big).to_double(), 1e300);
  EXPECT_EQ(sqrt(WideDouble(2.0) * big * big).to_double(), std::sqrt(2.0) * 1e300);
  // Beyond the range a value becomes a double only as an infinity, 0 or a subnormal.
  EXPECT_EQ((big * big).to_double(), HUGE_VAL);
  EXPECT_EQ((tiny * tiny).to_double(), 0.0);
  EXPECT_EQ((WideDouble(1e-300) * WideDouble(1e-20)).to_double(), 1e-320);
  EXPECT_EQ(WideDouble(1.0, -1075).to_double(), 0.0);  // half the least subnormal, to even
  EXPECT_TRUE(smaller_magnitude(WideDouble(1.0, -1075), WideDouble(5e-324)));
  // A subnormal double made wide keeps every bit: its significand in [1, 2), its power
  // of two that of its leading bit.
  struct Subnormal {
    double x, significand;
    std::int64_t exponent;
  };
  for (const Subnormal& c : {Subnormal{5e-324, 1.0, -1074}, Subnormal{-1.5e-323, -1.5, -1073},
                             Subnormal{0x1p-1023, 1.0, -1023}, Subnormal{0x0.fffffffffffffp-1022, 0x1.ffffffffffffep+0, -1023},
                             Subnormal{0x0.0000000000003p-1022, 1.5, -1073}}) {
    const WideDouble w(c.x);
    EXPECT_EQ(w.significand(), c.significand) << c.x;
    EXPECT_EQ(w.exponent(), c.exponent) << c.x;
    EXPECT_EQ(w.to_double(), c.x) << c.x;
  }
  EXPECT_TRUE(smaller_magnitude(big, big * big));
  EXPECT_FALSE(smaller_magnitude(-(big * big), big));
  // Integers of any size, their significands truncated to 53 bits.
  ov::ExactInt n;
  mpz_ui_pow_ui(n.get_mpz_t(), 10, 400);
  EXPECT_NEAR((WideDouble::of_integer(n) / (big * big)).to_double(), 1e-200, 1e-215);
  EXPECT_EQ(WideDouble::of_integer(ov::ExactInt(-12)).to_double(), -12.0);
}

TEST(WideDouble, NonFiniteValuesAreKept) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> scratch;
  const WideDouble terms[] = {WideDouble(1e300) * WideDouble(1e300), WideDouble(nan)};
  EXPECT_TRUE(wide_sum(terms, scratch).is_nan());
  EXPECT_TRUE((WideDouble(nan) * WideDouble(2.0)).is_nan());
  EXPECT_EQ((WideDouble(HUGE_VAL) + WideDouble(1e300)).to_double(), HUGE_VAL);
  EXPECT_TRUE((WideDouble(HUGE_VAL) + WideDouble(-HUGE_VAL)).is_nan());
  EXPECT_FALSE(smaller_magnitude(WideDouble(nan), WideDouble(1.0)));
  EXPECT_FALSE(smaller_magnitude(WideDouble(1.0), WideDouble(nan)));
  EXPECT_TRUE(smaller_magnitude(WideDouble(1e300) * WideDouble(1e300), WideDouble(HUGE_VAL)));
}

// A double read as its shortest decimal: a normal double is itself; a subnormal one's
// decimal is rounded to 53 bits, its exponent below the range kept apart. References:
// the decimals as Python Fractions, rounded to 53 bits by hand.
TEST(WideDouble, DecimalsOfSubnormalsKeepTheirDigits) {
  const struct {
    double x;
    double significand;
    std::int64_t exponent;
  } cases[] = {
      {9.876e-321, 0x1.f3bb2d868ead7p+0, -1064},
      {5e-324, 0x1.03132b9cf541cp+0, -1074},
      {1.5e-323, 0x1.849cc16b6fe2ap+0, -1073},
      {-3.3e-320, -0x1.a17463c669307p+0, -1062},
      {1e-310, 0x1.2688b70e62b10p+0, -1030},
      // The largest subnormal: its decimal rounds back to the double itself.
      {2.225073858507201e-308, 0x1.ffffffffffffep+0, -1023},
      {DBL_MIN, 1.0, -1022},
      {0.1, 0x1.999999999999ap+0, -4},
      {-1e300, -0x1.7e43c8800759cp+0, 996},
      {0.0, 0.0, 0},
  };
  for (const auto& c : cases) {
    const WideDouble w = wide_of_decimal(c.x);
    EXPECT_EQ(w.significand(), c.significand) << c.x;
    EXPECT_EQ(w.exponent(), c.exponent) << c.x;
  }
  EXPECT_TRUE(wide_of_decimal(std::numeric_limits<double>::quiet_NaN()).is_nan());
  EXPECT_EQ(wide_of_decimal(-HUGE_VAL).to_double(), -HUGE_VAL);
}

// Exact values and powers of two far beyond the double range.
TEST(WideDouble, ExactValuesTimesPowersOfTwo) {
  const ov::Rational three_fifths(3, 5);
  EXPECT_EQ(times_power_of_two(three_fifths, -3), ov::Rational(3, 40));
  EXPECT_EQ(times_power_of_two(three_fifths, 4), ov::Rational(48, 5));
  EXPECT_EQ(times_power_of_two(ov::Rational(3, 8), 3), ov::Rational(3));
  EXPECT_EQ(times_power_of_two(three_fifths, 0), three_fifths);
  ov::ExactInt big = 1;
  mpz_mul_2exp(big.get_mpz_t(), big.get_mpz_t(), 2001);
  EXPECT_EQ(rational_of_wide(WideDouble(1.5, -2000)), ov::Rational(ov::ExactInt(3), big));
  EXPECT_EQ(rational_of_wide(WideDouble(-0.75)), ov::Rational(-3, 4));
  EXPECT_EQ(rational_of_wide(wide_of_rational(ov::Rational(ov::ExactInt(5), big))), ov::Rational(ov::ExactInt(5), big));
  // What is not a number stands for the range's end, never for a value inside it.
  EXPECT_EQ(rational_of_wide(WideDouble(-HUGE_VAL)), ov::Rational(-DBL_MAX));
  EXPECT_EQ(rational_of_wide(WideDouble(std::numeric_limits<double>::quiet_NaN())), ov::Rational(DBL_MAX));
}

// Products of matrices whose entries span the double range: A times its inverse.
TEST(WideMatrix, ProductsCancelBeyondTheRange) {
  const std::vector<double> a = {1e300, 1, 1, 2e-300};
  const std::vector<double> inverse = {2e-300, -1, -1, 1e300};
  const WideMatrix A(2, 2, a), X(2, 2, inverse);
  const WideMatrix I = A * X;
  EXPECT_EQ(I(0, 0).to_double(), 1.0);
  EXPECT_EQ(I(0, 1).to_double(), 0.0);
  EXPECT_EQ(I(1, 0).to_double(), 0.0);
  EXPECT_EQ(I(1, 1).to_double(), 1.0);
  // |A| |X| has the size of the terms: 1e300 where they cancelled.
  EXPECT_EQ((abs(A) * abs(X))(0, 1).to_double(), 2e300);
  EXPECT_EQ(frobenius_norm(A * A).to_double(), HUGE_VAL);
  EXPECT_NEAR((frobenius_norm(A * A) / WideDouble(1e300)).to_double(), 1e300, 1e285);
  const WideMatrix T = transpose(WideMatrix(1, 2, std::vector<double>{1, 2}));
  EXPECT_EQ(T.rows, 2u);
  EXPECT_EQ(T(1, 0).to_double(), 2.0);
  EXPECT_EQ((A - A + A)(0, 0).to_double(), 1e300);
}

// Operands whose shapes do not fit are a defect of the caller, never cut to fit.
TEST(WideMatrix, MismatchedShapesFailLoudly) {
  const WideMatrix A(2, 2, std::vector<double>{1, 2, 3, 4});
  const WideMatrix row(1, 2, std::vector<double>{1, 2});
#ifdef NDEBUG
  for (const WideMatrix& m : {A + row, A - row, row * row}) {
    ASSERT_FALSE(m.entries.empty());
    for (const WideDouble& x : m.entries) EXPECT_TRUE(x.is_nan());
  }
  EXPECT_EQ((row * row).rows, 1u);
#else
  EXPECT_DEATH(A + row, "different shapes");
  EXPECT_DEATH(row * row, "different shapes");
#endif
  EXPECT_FALSE((row * A)(0, 1).is_nan());
}

}  // namespace
}  // namespace la
