/*
 * Pins the measures that decide how far two results lie apart, and the texts that report errors
 * and residuals. A scaled difference of two numbers is the base; the discrepancy of nested values
 * takes the largest over their entries, and the rerun check takes the largest over named outputs.
 * Throughout, NaN has to survive to the end, and values that cannot be compared must not come out
 * as a small number.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "la/conventions.hpp"
#include "la/result_comparison.hpp"
#include "la_test_values.hpp"

namespace la {
namespace {

using namespace la::test;

// The difference is divided by the largest of 1 and both magnitudes: 0.5 against 0.25 stays 0.25,
// 4 against 2 gives 2/4, and 3+4i against 0 gives 5/5.
TEST(RelativeDifference, AbsoluteBelowOneRelativeAbove) {
  struct Case {
    ScriptValue a, b;
    double expected;
  } cases[] = {
      {D(0.5), D(0.25), 0.25},
      {D(4.0), D(2.0), 0.5},
      {ScriptValue::from_complex(3, 4), I(0), 1.0},
      {F(1, 2), D(0.5), 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(as_double(compute_relative_difference(c.a, c.b)), c.expected);
  // Inf minus inf is NaN, and inf against 1 becomes inf/inf, so neither yields a finite
  // difference.
  EXPECT_TRUE(std::isnan(as_double(compute_relative_difference(D(kInf), D(kInf)))));
  EXPECT_TRUE(std::isnan(as_double(compute_relative_difference(D(kInf), D(1.0)))));
}

// An error against a size, both beyond the double range if need be: zero data admit
// only an exact result, and a NaN is never a pass.
TEST(ErrorRelativeTo, SizesBeyondTheDoubleRange) {
  // The product is 1e600, which a plain double would turn into infinity, leaving inf/inf instead
  // of 0.25.
  const WideDouble huge = WideDouble(1e300) * WideDouble(1e300);
  EXPECT_EQ(error_relative_to(huge, huge * WideDouble(4.0)), 0.25);
  // Here both products would underflow to zero as doubles, yet their ratio is an ordinary 1e-10.
  EXPECT_NEAR(error_relative_to(WideDouble(1e-300) * WideDouble(1e-300), WideDouble(1e-300) * WideDouble(1e-290)), 1e-10, 1e-25);
  EXPECT_EQ(error_relative_to(WideDouble(0.0), WideDouble(0.0)), 0.0);
  // 1e-320 is subnormal but not zero, so against a size of zero it counts as a failure.
  EXPECT_EQ(error_relative_to(WideDouble(1e-320), WideDouble(0.0)), failure_residual());
  EXPECT_TRUE(std::isnan(error_relative_to(WideDouble(std::nan("")), huge)));
  EXPECT_TRUE(std::isnan(error_relative_to(huge, WideDouble(std::nan("")))));
}

TEST(ValueDiscrepancy, ShapesKindsAndNumbers) {
  struct Case {
    ScriptValue a, b;
    double expected;
  } cases[] = {
      {T({I(1), I(2)}), L({I(1), I(2)}), 0.0},
      {L({I(1), I(2)}), L({I(1), I(2), I(3)}), 1.0},
      {L({I(1)}), I(1), 1.0},
      {L({}), T({}), 0.0},
      {float_matrix({{1, 2}, {3, 4}}), float_matrix({{1, 2}, {3, 4.5}}), 0.1111111111111111},
      {ScriptValue::from_bool(true), I(1), 0.0},
      {ScriptValue::from_bool(true), ScriptValue::from_bool(false), 1.0},
      {ScriptValue::from_bool(true), D(2.0), 1.0},
      {S("a"), S("a"), 0.0},
      {S("1"), I(1), 1.0},
      {L({F(1, 3), D(2.0)}), L({D(1.0 / 3.0), I(2)}), 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(as_double(compute_value_discrepancy(c.a, c.b)), c.expected) << repr(c.a) << " vs " << repr(c.b);
  }
  EXPECT_EQ(compute_value_discrepancy(ScriptValue::none(), ScriptValue::none()).error().kind(), ov::ErrorKind::Type);
}

// A result that overflowed (1e200 * 1e200 = inf) must never compare as equal, wherever
// the NaN or infinity sits.
TEST(ValueDiscrepancy, NanAnywhereMakesTheWholeDiscrepancyNan) {
  // NaN is placed both first and last because a maximum taken with plain comparisons can lose it,
  // depending on the order.
  struct Case {
    ScriptValue a, b;
  } cases[] = {
      {D(kNaN), D(kNaN)},
      {L({D(kNaN), D(0.0)}), L({D(kNaN), D(0.0)})},
      {L({D(0.0), D(kNaN)}), L({D(0.0), D(kNaN)})},
      {L({D(1.0), D(kInf)}), L({D(1.0), D(kInf)})},
      {float_matrix({{1, 2}, {3, kInf}}), float_matrix({{1, 2}, {3, 4}})},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(std::isnan(as_double(compute_value_discrepancy(c.a, c.b)))) << repr(c.a);
  }
}

TEST(RerunDiscrepancy, LargestOverTheKeysAndMissingKeysFail) {
  const ScriptValue out = ov::value_new_dict({{S("x"), D(1.0)}, {S("y"), L({D(2.0), D(3.0)})}});
  // The keys stand in another order than in the first dict, so values must be paired by key and
  // not by position.
  const ScriptValue ref = ov::value_new_dict({{S("y"), L({D(2.0), D(3.5)})}, {S("x"), D(1.0)}});
  // The tolerance is below the spacing of doubles near 0.14, so this in effect asks for the exact
  // quotient.
  EXPECT_NEAR(as_double(compute_rerun_discrepancy(out, ref, {"x", "y"})), 0.5 / 3.5, 1e-17);
  auto missing = compute_rerun_discrepancy(out, ref, {"x", "z"});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind(), ov::ErrorKind::Key);
}

TEST(ErrorDebugText, KindsAndQuoting) {
  struct Case {
    ov::ScriptError error;
    const char* text;
  } cases[] = {
      {ov::ScriptError::type("an integer is required"), "Type(\"an integer is required\")"},
      {ov::ScriptError::zero_division(), "ZeroDivision"},
      {ov::ScriptError::index(), "Index"},
      {ov::ScriptError::unsupported("work limit"), "Unsupported(\"work limit\")"},
      {ov::ScriptError::value("say \"hi\"\\"), "Value(\"say \\\"hi\\\"\\\\\")"},
      {ov::ScriptError::key("a\tb\nc\rd"), "Key(\"a\\tb\\nc\\rd\")"},
      {ov::ScriptError::other(std::string("nul\0x\x01", 6)), "Other(\"nul\\0x\\u{1}\")"},
      {ov::ScriptError::value("α β\u00a0"), "Value(\"α β\\u{a0}\")"},
  };
  for (const Case& c : cases) EXPECT_EQ(script_error_debug_text(c.error), c.text);
}

// Small residuals are written out in full, so 2.5e-9 becomes 0.0000000025, and whole numbers carry
// no decimal point.
TEST(ResidualText, ShortestDigitsWithoutExponent) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {{1.0, "1"}, {2e-9, "0.000000002"}, {2.5e-9, "0.0000000025"}, {1e-6, "0.000001"},
               {kNaN, "NaN"}, {kInf, "inf"}, {0.1111111111111111, "0.1111111111111111"}};
  for (const Case& c : cases) EXPECT_EQ(format_residual(c.x), c.text);
}

}  // namespace
}  // namespace la
