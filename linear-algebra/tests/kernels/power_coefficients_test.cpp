// Rounding the power-form coefficients c_k = nums[k] a^k / den once each, and the test
// that coefficients below the normal range still stand for the polynomial at the
// largest |x|. Expected doubles are exact binary fractions or IEEE quotients of two
// exactly representable doubles (correctly rounded by the hardware), so each is an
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
  // 10^720 / (3 10^320) overflows; the subnormal coefficient beside it, whose term
  // would be lost at these sizes, is not judged.
  const std::vector<ExactInt> nums = {int_power(10, 720), 1};
  const ExactInt den = 3 * int_power(10, 320);
  const std::optional<std::vector<double>> got = round_power_coefficients(nums, den, 1, 1e300, 1e-20);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ((*got)[0], std::numeric_limits<double>::infinity());
  EXPECT_GT((*got)[1], 0.0);
}

TEST(PowerCoefficients, ASubnormalCoefficientIsKeptOnlyWhereItsTermSurvivesTheRounding) {
  // c_1 = 1 / (3 * 10^320), about 3.3e-321: a subnormal whose rounding error, up to half
  // the spacing 2^-1075, is multiplied by |x| in the term c_1 x.
  const std::vector<ExactInt> third = {0, 1};
  const ExactInt den = 3 * int_power(10, 320);
  const struct {
    const char* name;
    double x_largest, y_largest;
    bool kept;
  } cases[] = {
      {"small x: the lost term is far below the data's rounding", 1.0, 1e-20, true},
      {"x = 1e300 with data of 1e-20: the term's error passes it", 1e300, 1e-20, false},
      {"x = 1e300 with data of 1: the data's rounding still covers it", 1e300, 1.0, true},
  };
  for (const auto& c : cases) {
    const std::optional<std::vector<double>> got = round_power_coefficients(third, den, 1, c.x_largest, c.y_largest);
    EXPECT_EQ(got.has_value(), c.kept) << c.name;
  }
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
