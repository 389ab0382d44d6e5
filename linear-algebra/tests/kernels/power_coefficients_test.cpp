// Rounding the power-form coefficients c_k = nums[k] a^k / den once each, and the test
// that coefficients that underflow still stand for the polynomial at the largest |x|.
// Expected doubles are exact binary fractions or IEEE quotients of two exactly
// representable doubles (correctly rounded by the hardware), so each is an
// independent reference.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "la/power_coefficients.hpp"
#include "la_test_values.hpp"

namespace la {
namespace {

using ov::ExactInt;
using test::int_power;

TEST(PowerCoefficients, NormalCoefficientsAreEachRoundedOnce) {
  const struct {
    std::vector<ExactInt> nums;
    ExactInt den, a;
    std::vector<double> expected;
  } cases[] = {
      {{1, -3, 2}, 4, 1, {0.25, -0.75, 0.5}},
      {{1, -3, 2}, 4, 10, {0.25, -7.5, 50.0}},  // the k-th numerator carries a^k
      {{1, 2, 0}, 3, 1, {1.0 / 3.0, 2.0 / 3.0, 0.0}},
      {{-7, 1}, 10, 1, {-7.0 / 10.0, 1.0 / 10.0}},
      // 2^60 + 1 over 1 is not a double: it rounds to 2^60, the nearest.
      {{int_power(2, 60) + 1}, 1, 1, {std::ldexp(1.0, 60)}},
  };
  for (const auto& c : cases) {
    const std::optional<std::vector<double>> got = round_power_coefficients(c.nums, c.den, c.a, 1e300, 1.0);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.expected);
  }
}

TEST(PowerCoefficients, ACoefficientPastTheLargestDoubleIsLeftInfiniteForTheBuilderToRefuse) {
  // 10^720 / (3 10^330) overflows; the coefficient beside it, which underflows and
  // whose term would be lost at these sizes, is not judged.
  const std::vector<ExactInt> nums = {int_power(10, 720), 1};
  const ExactInt den = 3 * int_power(10, 330);
  const std::optional<std::vector<double>> got = round_power_coefficients(nums, den, 1, 1e300, 1e-20);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ((*got)[0], std::numeric_limits<double>::infinity());
  EXPECT_EQ((*got)[1], 0.0);
}

TEST(PowerCoefficients, ACoefficientThatUnderflowsIsDroppedOnlyWhereItsTermIsNegligible) {
  // c_1 = 1 / (3 * 10^330), about 3.3e-331, below the smallest subnormal: it rounds to
  // 0 and its whole term c_1 x is lost.
  const std::vector<ExactInt> third = {0, 1};
  const ExactInt den = 3 * int_power(10, 330);
  const struct {
    const char* name;
    double x_largest, y_largest;
    bool kept;
  } cases[] = {
      {"small x: the lost term is far below the data's rounding", 1.0, 1e-20, true},
      {"x = 1e300 with data of 1e-20: the lost term passes it", 1e300, 1e-20, false},
      {"x = 1e300 with data of 1: the data's rounding still covers it", 1e300, 1.0, true},
      {"zero data allow half the subnormal spacing, which the term at x = 1 is below", 1.0, 0.0, true},
  };
  for (const auto& c : cases) {
    const std::optional<std::vector<double>> got = round_power_coefficients(third, den, 1, c.x_largest, c.y_largest);
    ASSERT_EQ(got.has_value(), c.kept) << c.name;
    if (got) {
      EXPECT_EQ(*got, (std::vector<double>{0.0, 0.0})) << c.name;
    }
  }
}

TEST(PowerCoefficients, ASubnormalCoefficientStandsAtAnyX) {
  // 2^-1070 / 3 = 5.33 * 2^-1074 rounds to the subnormal 5 * 2^-1074, within half the
  // spacing: as near as a double holds it, though its error times x = 1e300 passes the
  // rounding of data of 1e-20.
  const std::vector<ExactInt> nums = {0, 1};
  const std::optional<std::vector<double>> got =
      round_power_coefficients(nums, 3 * int_power(2, 1070), 1, 1e300, 1e-20);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, (std::vector<double>{0.0, std::ldexp(1.0, -1070) / 3.0}));
  EXPECT_EQ((*got)[1], std::ldexp(5.0, -1074));
}

TEST(PowerCoefficients, AnExactSubnormalCoefficientLosesNothingAtAnyX) {
  // 1 / 2^1074 is the smallest subnormal itself: no rounding error to multiply.
  const std::vector<ExactInt> nums = {0, 1};
  const std::optional<std::vector<double>> got = round_power_coefficients(nums, int_power(2, 1074), 1, 1e300, 0.0);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, (std::vector<double>{0.0, std::ldexp(1.0, -1074)}));
}

}  // namespace
}  // namespace la
