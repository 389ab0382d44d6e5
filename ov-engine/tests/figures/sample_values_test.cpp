/*
 * Checks how the values tried for a varied input are chosen, with no solver in play. The entered
 * value, its flags and its bounds give an interval; about n values are spread over it, or the
 * allowed values are taken instead, and the entered value is put in where it is missing. The last
 * tests cover only order and number: which index is visited first and which values stay when a
 * list is thinned. Expected numbers are compared exactly, so a change in rounding shows as a
 * failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "ov/figure_sampler.hpp"

namespace ov {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

VariedInput at(double v) {
  VariedInput in;
  in.value = v;
  return in;
}
VariedInput integer_at(double v) {
  VariedInput in = at(v);
  in.integer = true;
  return in;
}

// Bounds are applied after the rule has given its interval. The plain rule reaches three quarters
// of the value's size either way: 2 gives 2 - 1.5 = 0.5 and 2 + 1.5 = 3.5.
TEST(SampleRange, FollowsTheFirstRuleThatApplies) {
  struct Case {
    const char* what;
    VariedInput input;
    double lo, hi;
  };
  // Eight steps either way: 1 - 8 x 0.5 = -3, while 1 + 4 = 5 is cut to the upper bound 2.
  VariedInput stepped = at(1);
  stepped.step = 0.5;
  stepped.upper = 2;
  VariedInput logarithmic = at(50);
  logarithmic.logarithmic = true;
  VariedInput log_negative = at(-2);
  log_negative.logarithmic = true;
  // Twice the value's size either way, -1.5 - 3 and -1.5 + 3, so the range crosses zero.
  VariedInput symmetric = at(-1.5);
  symmetric.symmetric = true;
  VariedInput symmetric_zero = at(0);
  symmetric_zero.symmetric = true;
  VariedInput bounded_integer = integer_at(5);
  bounded_integer.lower = 3;
  // The plain range of 4 is 1 to 7, wholly below the bound. Instead of an inverted interval the
  // result starts at 10 and gets a width of 1, or of 4 for an integer.
  VariedInput empty_after_bounds = at(4);
  empty_after_bounds.lower = 10;
  VariedInput empty_integer = integer_at(4);
  empty_integer.lower = 10;
  VariedInput nan_bound = at(2);
  nan_bound.lower = kNan;
  nan_bound.upper = kNan;
  VariedInput symmetric_large = at(1e308);
  symmetric_large.symmetric = true;
  const Case cases[] = {
      {"step, clamped above", stepped, -3, 2},
      {"logarithmic", logarithmic, 5, 500},
      {"logarithmic needs a positive value", log_negative, -3.5, -0.5},
      {"symmetric", symmetric, -4.5, 1.5},
      {"symmetric around zero", symmetric_zero, -3, 3},
      {"large integer", integer_at(40), 20, 60},
      {"small integer", integer_at(5), 1, 9},
      {"integer zero", integer_at(0), 0, 4},
      {"negative integer", integer_at(-8), -14, -2},
      {"integer with a lower bound", bounded_integer, 3, 9},
      {"plain", at(2), 0.5, 3.5},
      {"negative", at(-4), -7, -1},
      {"zero", at(0), -1, 1},
      {"bounds cross", empty_after_bounds, 10, 11},
      {"bounds cross, integer", empty_integer, 10, 14},
      {"NaN bounds are ignored", nan_bound, 0.5, 3.5},
      {"plain, up to the largest double", at(1.5e308), 3.75e307, DBL_MAX},
      {"symmetric, the largest double either way", symmetric_large, -DBL_MAX, DBL_MAX},
  };
  for (const Case& c : cases) {
    const SampleRange r = sample_range(c.input);
    EXPECT_EQ(r.lo, c.lo) << c.what;
    EXPECT_EQ(r.hi, c.hi) << c.what;
  }
}

TEST(SampleValues, BuildsTheListAndAddsTheEnteredValue) {
  struct Case {
    const char* what;
    VariedInput input;
    std::size_t n;
    std::vector<double> values;
  };
  // With n = 10 the grid takes five steps either way, starting at 1 - 2.5 = -1.5; the bound cuts
  // it at 2, which leaves 8 values.
  VariedInput stepped = at(1);
  stepped.step = 0.5;
  stepped.upper = 2;
  VariedInput allowed = at(2);
  allowed.allowed_values = std::vector<double>{1, kNan, 3};
  // The entered 2 is already listed, so nothing is inserted and the given order survives. The case
  // above lacks its 2, and gets it in sorted place.
  VariedInput allowed_unsorted = at(2);
  allowed_unsorted.allowed_values = std::vector<double>{5, 2, 1};
  VariedInput logarithmic = at(50);
  logarithmic.logarithmic = true;
  VariedInput stepped_out = at(1);
  stepped_out.step = 0.5;
  stepped_out.lower = 1.2;  // the range starts above v: the grid loses it
  // For the integer 40 the range 20 to 60 holds 41 whole numbers; 41 / 4 rounded up is a stride of
  // 11, giving 20, 31, 42, 53. Adding the entered 40 makes n + 1 values.
  const Case cases[] = {
      {"integer, value present", integer_at(5), 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"integer, coarse", integer_at(40), 4, {20, 31, 40, 42, 53}},
      {"plain, value present", at(2), 5, {0.5, 1.25, 2, 2.75, 3.5}},
      {"plain, value added", at(3), 4, {0.75, 2.25, 3, 3.75, 5.25}},
      {"logarithmic", logarithmic, 3, {5, 50, 500}},
      {"step", stepped, 10, {-1.5, -1, -0.5, 0, 0.5, 1, 1.5, 2}},
      {"step outside the range", stepped_out, 4, {1, 1.5, 2}},
      {"allowed values", allowed, 3, {1, 2, 3}},
      {"allowed values holding v keep their order", allowed_unsorted, 3, {5, 2, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(sample_values(c.input, c.n), c.values) << c.what;
}

TEST(SampleValues, AllowedValuesStopAtSixtyFourFiniteOnes) {
  VariedInput in = at(1000);
  // The non-finite values come first to show that the limit of 64 counts only what is kept;
  // counting them too would end the list at 61.
  std::vector<double> allowed{kNan, std::numeric_limits<double>::infinity()};
  for (int i = 0; i < 70; ++i) allowed.push_back(i);
  in.allowed_values = allowed;
  const auto values = sample_values(in, 5);
  ASSERT_EQ(values.size(), 65u);
  EXPECT_EQ(values[63], 63);
  EXPECT_EQ(values[64], 1000);  // appended after the 64 kept, then sorted
}

TEST(SampleValues, AValueWithinTheToleranceCountsAsPresent) {
  // A gap of 1e-13 is 5e-14 of the value and counts as equal; 1e-11 is 5e-12 of it and does not.
  // On a match the list keeps its own 2.
  VariedInput in = at(2 + 1e-13);
  in.allowed_values = std::vector<double>{1, 2, 3};
  EXPECT_EQ(sample_values(in, 3), (std::vector<double>{1, 2, 3}));
  in.value = 2 + 1e-11;
  EXPECT_EQ(sample_values(in, 3), (std::vector<double>{1, 2, 2 + 1e-11, 3}));
  in.value = 0;  // around zero the tolerance is absolute and tiny
  in.allowed_values = std::vector<double>{-1, 1e-313, 1};
  EXPECT_EQ(sample_values(in, 3).size(), 3u);
  in.allowed_values = std::vector<double>{-1, 1e-311, 1};
  EXPECT_EQ(sample_values(in, 3).size(), 4u);
  // The neighbours are only 5e-321 away. The absolute tolerance used around zero would swallow
  // both, and the entered value would go missing.
  in.value = 1e-320;  // elsewhere it is relative, also at subnormal scale
  in.allowed_values = std::vector<double>{5e-321, 1.5e-320};
  EXPECT_EQ(sample_values(in, 3), (std::vector<double>{5e-321, 1e-320, 1.5e-320}));
}

TEST(SampleValues, OddEnteredValuesGiveAListWithoutCrashing) {
  for (double v : {kNan, std::numeric_limits<double>::infinity(), -1e308, 1e308, 5e-324}) {
    for (bool integer : {false, true}) {
      VariedInput in = at(v);
      in.integer = integer;
      const auto values = sample_values(in, 9);
      EXPECT_FALSE(values.empty()) << v;
      EXPECT_LE(values.size(), 10u) << v;
      if (std::isfinite(v)) {
        // Near the largest double too, every value to try is a finite double.
        EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](double x) { return std::isfinite(x); })) << v;
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << v;
      }
    }
  }
}

// Each midpoint is rounded down. For 6: the ends 0 and 5, then 2 between them, then 1 and 3 from
// the two halves, and last 4 between 3 and 5.
TEST(RefinementOrder, EndsFirstThenMidpointsBreadthFirst) {
  const std::pair<std::size_t, std::vector<std::size_t>> cases[] = {
      {0, {}},
      {1, {0}},
      {2, {0, 1}},
      {3, {0, 2, 1}},
      {9, {0, 8, 4, 2, 6, 1, 3, 5, 7}},
      {6, {0, 5, 2, 1, 3, 4}},
  };
  for (const auto& [n, order] : cases) EXPECT_EQ(refinement_order(n), order) << n;
  for (std::size_t n = 0; n < 200; ++n) {  // every index exactly once
    auto order = refinement_order(n);
    std::sort(order.begin(), order.end());
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(order.at(i), i) << n;
    ASSERT_EQ(order.size(), n);
  }
}

// Picks are evenly spaced by index: 4 of 10 stand 9 / 3 = 3 apart. A single pick has no spacing
// and is the first value.
TEST(ThinEvenly, KeepsBothEndsAndSpreadsThePicks) {
  const std::vector<double> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(thin_evenly(ten, 4), (std::vector<double>{0, 3, 6, 9}));
  EXPECT_EQ(thin_evenly(ten, 2), (std::vector<double>{0, 9}));
  EXPECT_EQ(thin_evenly(ten, 10), ten);
  EXPECT_EQ(thin_evenly(ten, 12), ten);
  EXPECT_EQ(thin_evenly(ten, 1), (std::vector<double>{0}));
  EXPECT_TRUE(thin_evenly(ten, 0).empty());
}

}  // namespace
}  // namespace ov
