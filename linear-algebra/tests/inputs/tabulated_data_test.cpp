/*
 * Checks the parser for tables of x and y values, which returns a tuple of two lists of exact
 * fractions or refuses with one message. Each column is tested by itself first, x before y, and
 * only then the two together: equal lengths, distinct x values, increasing x values. The tables of
 * refusals fix that order, and the last test bounds the work spent on it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "la/tabulated_data.hpp"
#include "la_test_values.hpp"
#include "ov/ops.hpp"

namespace la {
namespace {

using namespace la::test;

// The values rise by 1 from start, so they are distinct and increasing, and a refusal of such a
// column comes from its length or from the other column.
ScriptValue floats(std::size_t n, double start = 0.0) {
  std::vector<double> xs(n);
  for (std::size_t i = 0; i < n; ++i) xs[i] = start + static_cast<double>(i);
  return ov::value_new_float_list(xs);
}

// Two x values against 61 y values are refused for the length of y, not for the mismatch, which is
// tested later. Repeats are found by value, so 1 and 1.0 clash, and they need not be neighbours,
// as in 2, 1, 2.
TEST(ParseXyDataInput, RefusalsInTheirOrder) {
  struct Case {
    ScriptValue x, y;
    std::int64_t min;
    bool distinct, increasing;
    const char* message;
  } cases[] = {
      {L({I(0), I(1), I(3)}), L({I(0), I(2)}), 1, true, false, "x and y must have the same number of values"},
      // x is tested completely first, even when y is also wrong.
      {floats(61), floats(70), 1, true, true, "x allows at most 60 entries"},
      {L({I(1), D(kNaN)}), S("y"), 1, true, true, "x must contain finite real numbers"},
      {L({L({I(1), I(2)})}), L({I(1)}), 1, true, true, "x must be a list of numbers"},
      {L({I(5)}), L({I(7)}), 2, true, true, "x needs at least 2 entries"},
      {L({}), L({}), 1, true, false, "x needs at least 1 entries"},
      {L({I(0), I(1)}), L({I(0), D(kInf)}), 2, true, true, "y must contain finite real numbers"},
      {L({I(0), I(1)}), floats(61), 2, true, true, "y allows at most 60 entries"},
      {L({I(1), D(1.0), I(2)}), floats(3), 1, true, false, "the x values must be distinct"},
      {L({I(0), I(2), I(1)}), floats(3), 2, true, true, "the x values must be strictly increasing"},
      // A repeat is named as a repeat even when the order is also wrong.
      {L({I(2), I(1), I(2)}), floats(3), 2, true, true, "the x values must be distinct"},
      // Without the distinct flag a repeat is an order fault.
      {L({I(1), I(1)}), floats(2), 2, false, true, "the x values must be strictly increasing"},
  };
  for (const Case& c : cases) {
    auto r = parse_xy_data_input(c.x, c.y, c.min, c.distinct, c.increasing);
    EXPECT_EQ(error_text(r), c.message) << repr(c.x) << " " << repr(c.y);
    if (!r.ok()) {
      EXPECT_EQ(r.error().kind(), ov::ErrorKind::Value);
    }
  }
}

// Without the increasing flag, x values 3, 1, 2 are kept unsorted, so each y stays at the position
// of its x.
TEST(ParseXyDataInput, ExactColumnsInGivenOrder) {
  struct Case {
    ScriptValue x, y;
    std::int64_t min;
    bool distinct, increasing;
    const char* xs;
    const char* ys;
  } cases[] = {
      {L({D(0.1), D(0.2)}), L({I(1), D(2.5)}), 1, true, true, "[Fraction(1, 10), Fraction(1, 5)]",
       "[Fraction(1, 1), Fraction(5, 2)]"},
      {L({I(3), I(1), I(2)}), L({I(9), I(1), I(4)}), 1, true, false,
       "[Fraction(3, 1), Fraction(1, 1), Fraction(2, 1)]", "[Fraction(9, 1), Fraction(1, 1), Fraction(4, 1)]"},
      {L({I(5)}), L({I(7)}), 1, true, false, "[Fraction(5, 1)]", "[Fraction(7, 1)]"},
      {T({D(-1.5), D(0.0), D(1e-3)}), T({I(0), I(0), I(0)}), 3, true, true,
       "[Fraction(-3, 2), Fraction(0, 1), Fraction(1, 1000)]", "[Fraction(0, 1), Fraction(0, 1), Fraction(0, 1)]"},
  };
  for (const Case& c : cases) {
    auto r = parse_xy_data_input(c.x, c.y, c.min, c.distinct, c.increasing);
    ASSERT_TRUE(r.ok()) << error_text(r);
    // The tag and then the size must hold before the items are read, hence ASSERT and not EXPECT.
    ASSERT_TRUE(r.value().is(ov::Tag::Tuple));
    const ValueVec& pair = ov::tuple_box(r.value()).items;
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(repr(pair[0]), c.xs);
    EXPECT_EQ(repr(pair[1]), c.ys);
  }
  // Sixty points is the largest table.
  EXPECT_TRUE(parse_xy_data_input(floats(60), floats(60), 2, true, true).ok());
}

// Every consecutive pair is compared (and charged) before an order fault is refused.
TEST(ParseXyDataInput, OrderTestStopsAtTheWorkLimit) {
  // The limit is set 3 steps past the present count, whatever earlier tests used. Thirty points
  // have 29 consecutive pairs, so the budget runs out partway. The data itself is valid, so the
  // refusal can come only from the work limit, and its kind is Unsupported where bad input gives
  // Value.
  ov::StepLimitGuard guard(ov::step_budget().step_count + 3);
  auto r = parse_xy_data_input(floats(30), floats(30), 2, true, true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), ov::ErrorKind::Unsupported);
}

}  // namespace
}  // namespace la
