/*
 * Checks the float kernels on small script values, to the last digit. Each table of cases is run
 * by one loop, which compares the printed form, the raw double or a yes-or-no answer, so a new
 * case is one more row. Several sums are picked so that adding left to right in doubles would miss
 * them. Failures come last, as error kinds and messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "la/float_kernels.hpp"
#include "la_test_values.hpp"
#include "ov/ops.hpp"

namespace la {
namespace {

using namespace la::test;

// Extra entries of the longer operand are dropped: [1, 2, 3] with [4, 5] gives 1*4 + 2*5 = 14, and
// the transpose stops at its shortest row. In doubles 1e16 + 1 is 1e16 again, so a running sum
// would end at 0.0 where 1.0 is expected.
TEST(FloatKernels, SumsOfProductsAreRoundedOnce) {
  struct Case {
    ScriptResult result;
    const char* expected;
  } cases[] = {
      {compute_float_dot(L({I(1), I(2), I(3)}), L({I(4), I(5)})), "14.0"},
      {compute_float_dot(L({}), L({})), "0.0"},
      {compute_float_dot(L({D(1e16), D(1), D(-1e16)}), L({D(1), D(1), D(1)})), "1.0"},
      {compute_float_dot(L({F(1, 3)}), L({I(3)})), "1.0"},
      {compute_euclidean_norm(L({})), "0.0"},
      {compute_euclidean_norm(L({I(3), I(4)})), "5.0"},
      {compute_frobenius_norm(L({L({I(1), I(2)}), L({I(2), I(4)})})), "5.0"},
      {multiply_float_matrices(L({L({I(1), I(2)})}), L({L({I(3)}), L({I(4)})})), "[[11.0]]"},
      {multiply_float_matrices(L({L({I(1), I(2)})}), L({})), "[[]]"},
      {transpose_matrix(L({L({I(1), I(2), I(3)}), L({I(4), I(5)})})), "[[1, 4], [2, 5]]"},
      {transpose_matrix(L({})), "[]"},
      {get_value_shape(L({})), "(0,)"},
      {get_value_shape(L({L({})})), "(1, 0)"},
      {get_value_shape(L({I(1), I(2)})), "(2,)"},
      {get_value_shape(L({T({I(1), I(2)}), T({I(3), I(4)}), T({I(5), I(6)})})), "(3, 2)"},
      {convert_to_float_nested(T({I(1), L({I(2), S("3.5")})})), "[1.0, [2.0, 3.5]]"},
      {convert_to_float_nested(I(7)), "7.0"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.result.ok()) << error_text(c.result);
    // The printed form tells 14.0 from 14, so it also checks that the transpose keeps integers
    // while the products become floats.
    EXPECT_EQ(repr(c.result.value()), c.expected);
  }
}

// The dot product sums its products once, whatever their order and size.
TEST(FloatKernels, DotProductIsCorrectlyRounded) {
  struct Case {
    std::vector<double> xs;
    double sum;
  } cases[] = {
      {std::vector<double>(10, 0.1), 1.0},
      {{1e100, 1.0, -1e100}, 1.0},
      {{}, 0.0},
      {{1.0, 1e-16, 1e-16}, 1.0000000000000002},  // lost by a running sum
  };
  for (const Case& c : cases) {
    // Multiplying by ones is exact, so only the rounding of the sum is under test.
    ScriptValue ones = ov::value_new_float_list(std::vector<double>(c.xs.size(), 1.0));
    auto dot = compute_float_dot(ov::value_new_float_list(c.xs), ones);
    ASSERT_TRUE(dot.ok());
    EXPECT_EQ(dot.value().as_float(), c.sum);
  }
  // The exact sum 2e308 lies past the largest double, about 1.8e308, yet the call still succeeds.
  auto overflow = compute_float_dot(L({D(1e308), D(1e308)}), L({D(1), D(1)}));
  ASSERT_TRUE(overflow.ok());
  EXPECT_FALSE(std::isfinite(overflow.value().as_float()));  // an overflow never reads as a number
}

// One power of two brings data into range when no entry is subnormal and the nonzero
// magnitudes lie within 2^400 of one another, whatever their size as a whole.
TEST(FloatKernels, UnitScalingRangeEndsAtSubnormalsAndWideSpreads) {
  const struct {
    std::vector<double> x;
    bool within;
  } cases[] = {
      {{1.0, -3.0, 0.0}, true},
      {{1e300, 1e200}, true},
      {{1e-300, 1e-200}, true},
      {{0x1p400, 1.0}, true},
      {{0x1p401, 1.0}, false},
      {{1e200, 1e-200}, false},
      {{1.0, 5e-324}, false},
      {{0.0, 0.0}, true},
  };
  // The message prints two entries, so every row needs at least two.
  for (const auto& c : cases) EXPECT_EQ(within_unit_scaling_range(c.x), c.within) << c.x[0] << " " << c.x[1];
}

TEST(FloatKernels, ErrorsPassThrough) {
  EXPECT_EQ(compute_float_dot(L({S("a")}), L({I(1)})).error().kind(), ov::ErrorKind::Type);
  EXPECT_EQ(compute_float_dot(L({ScriptValue::from_complex(1, 1)}), L({I(1)})).error().message(),
            "a number is required");
  EXPECT_EQ(error_text(convert_to_float_nested(L({S("x")}))), "could not convert string to float: 'x'");
  EXPECT_EQ(get_value_shape(I(3)).error().kind(), ov::ErrorKind::Type);
  // The limit leaves one step beyond those already counted, too few for two products. It is set
  // after the other checks so that they run without it.
  ov::StepLimitGuard guard(ov::step_budget().step_count + 1);
  auto r = compute_float_dot(L({D(1), D(2)}), L({D(1), D(2)}));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "work limit");
}

}  // namespace
}  // namespace la
