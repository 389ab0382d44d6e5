// The words of a check at the data's own scale: the grant of half the subnormal spacing
// in each of its forms, the error beyond a grant, and the wide double's binary minus.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "la/own_scale.hpp"
#include "la/wide_double.hpp"

namespace la {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every form stands for the same 2^-1075, which no double holds: at a scale one binade
// up it is the subnormal spacing, at the data's own scale it rounds away to 0.
TEST(SubnormalGrant, EveryFormIsHalfTheSpacing) {
  ov::Rational half_spacing(1);
  mpz_mul_2exp(half_spacing.get_den_mpz_t(), half_spacing.get_den_mpz_t(), 1075);
  EXPECT_EQ(exact_subnormal_grant(), half_spacing);
  EXPECT_EQ(rational_of_wide(subnormal_grant()), half_spacing);
  EXPECT_EQ(rational_of_wide(subnormal_grant(3.0)), half_spacing * 3);
  EXPECT_EQ(subnormal_grant_at(-1), kSubnormalSpacing);
  EXPECT_EQ(subnormal_grant_at(-60), 0x1p-1015);
  EXPECT_EQ(subnormal_grant_at(0), 0.0);
  EXPECT_EQ(subnormal_grant(2.0).to_double(), kSubnormalSpacing);
  // Several grants at a scale round once: eight at the data's own scale are four
  // spacings, three round to two (ties to even).
  EXPECT_EQ(subnormal_grant_at(0, 8.0), 4 * kSubnormalSpacing);
  EXPECT_EQ(subnormal_grant_at(0, 3.0), 2 * kSubnormalSpacing);
  EXPECT_EQ(subnormal_grant_at(-2, 3.0), 6 * kSubnormalSpacing);
  // Two roundings, one whole spacing; one grant held in a double at its own size is
  // rounded up to that spacing.
  EXPECT_EQ(kTwoRoundingsGrant, subnormal_grant(2.0).to_double());
  EXPECT_EQ(kSubnormalGrantAsDouble, std::nextafter(subnormal_grant().to_double(), 1.0));
}

// Within the grant nothing is left, beyond it the difference, and a NaN error stays a
// NaN so that an overflowed result never passes as close; the same for doubles and for
// wide doubles far below the double range (each case times 2^-1100).
TEST(Excess, WhatLiesBeyondTheGrant) {
  struct Case {
    double error, granted, expected;
  };
  const Case cases[] = {{0.0, 0.0, 0.0}, {1.0, 2.0, 0.0}, {2.0, 2.0, 0.0}, {3.0, 2.0, 1.0}, {0.75, 0.25, 0.5}};
  for (const Case& c : cases) {
    EXPECT_EQ(excess(c.error, c.granted), c.expected) << c.error << " " << c.granted;
    EXPECT_EQ(rational_of_wide(excess(WideDouble(c.error, -1100), WideDouble(c.granted, -1100))),
              times_power_of_two(ov::Rational(c.expected), -1100))
        << c.error << " " << c.granted;
  }
  EXPECT_EQ(excess(HUGE_VAL, 1.0), HUGE_VAL);
  EXPECT_TRUE(std::isnan(excess(kNaN, 1.0)));
  EXPECT_TRUE(excess(WideDouble(kNaN), subnormal_grant()).is_nan());
  // 32 grants less one: 2^-1070 - 2^-1075, which a double would round.
  EXPECT_EQ(rational_of_wide(excess(WideDouble(1.0, -1070), subnormal_grant())), exact_subnormal_grant() * 31);
}

// a - b rounds once, beyond the double range too, as a + -b does.
TEST(WideDouble, BinaryMinus) {
  EXPECT_EQ(rational_of_wide(WideDouble(1.0, 5000) - WideDouble(1.0, 4999)), rational_of_wide(WideDouble(1.0, 4999)));
  EXPECT_TRUE((WideDouble(1.0, -3000) - WideDouble(1.0, -3000)).is_zero());
  EXPECT_EQ((WideDouble(1.0) - WideDouble(0x1p-60)).to_double(), 1.0 - 0x1p-60);
  EXPECT_EQ((WideDouble(0.1) - WideDouble(0.3)).to_double(), 0.1 - 0.3);
  EXPECT_TRUE((WideDouble(HUGE_VAL) - WideDouble(HUGE_VAL)).is_nan());
}

}  // namespace
}  // namespace la
