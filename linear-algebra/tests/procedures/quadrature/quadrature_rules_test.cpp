// The composite midpoint, trapezoidal and Simpson rules and the derivative of samples,
// asked through the engine's solve: exact decimal arithmetic rounded once, the
// refusals in their order, and the re-run checks wired to the right bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "la/result_builder.hpp"
#include "ov/convert.hpp"
#include "procedures/quadrature/quadrature_procedures.hpp"
#include "la_test_solve.hpp"
#include "la_test_values.hpp"

namespace la {
namespace {

using namespace la::test;

// "x0, x0 + step, ..." with n entries, written as decimal texts.
std::string evenly(int n, int step = 1) {
  // The values start at 0 and end at (n - 1) * step: evenly(4) gives "0, 1, 2, 3". The separator
  // goes before every entry but the first, so there is no trailing comma, and n = 0 gives an empty
  // text. Adding the conditional to a std::string is what makes this a string concatenation.
  std::string text;
  for (int i = 0; i < n; ++i) text += (i ? ", " : "") + std::to_string(i * step);
  return text;
}

// Coefficients run from the highest power down, so "1, 0, 0" is x^2. In the first row h = 2/4 =
// 0.5 and the midpoints are 0.25, 0.75, 1.25 and 1.75; their squares add up to 5.25, and 0.5 *
// 5.25 = 2.625.
TEST(QuadratureRules, SolvedResults) {
  // The derivative rows fix the formula at each place: one-sided differences at the two ends,
  // central ones between. For 0, 1, 4, 9, 16 with h = 1 that is (1 - 0)/1 = 1 first, (4 - 0)/2 = 2
  // next and (16 - 9)/1 = 7 last. A three-point formula at the ends would give 0 and 8 instead.
  // With two samples both entries are the same one-sided difference.
  const SolvedCase cases[] = {
      // The midpoint estimate, not the exact integral (8/3 for the first).
      {"midpoint_rule", {{"coefficients", "1, 0, 0"}, {"a", "0"}, {"b", "2"}, {"n", "4"}}, "integral=2.625"},
      {"midpoint_rule", {{"coefficients", "1, 0, 0"}, {"a", "0"}, {"b", "2"}, {"n", "5"}}, "integral=2.64"},
      {"midpoint_rule", {{"coefficients", "3, 0, 1"}, {"a", "0"}, {"b", "1"}, {"n", "2"}}, "integral=1.9375"},
      {"midpoint_rule", {{"coefficients", "1, 0, 0, 0"}, {"a", "0"}, {"b", "1"}, {"n", "1000"}}, "integral=0.249999875"},
      // h = (0.3 - 0.1)/1 is exactly 1/5; in doubles it would be 0.19999999999999998.
      {"midpoint_rule", {{"coefficients", "1"}, {"a", "0.1"}, {"b", "0.3"}, {"n", "1"}}, "integral=0.2"},
      // A linear integrand is integrated exactly.
      {"midpoint_rule", {{"coefficients", "2, -3"}, {"a", "-1"}, {"b", "4"}, {"n", "3"}}, "integral=0.0"},
      {"midpoint_rule", {{"coefficients", "0, 0, 0"}, {"a", "0"}, {"b", "1"}, {"n", "3"}}, "integral=0.0"},
      {"midpoint_rule", {{"coefficients", "0, 0, 1, 0"}, {"a", "0"}, {"b", "2"}, {"n", "1"}}, "integral=2.0"},
      // Decimal coefficients and ends, negative ends, and a degree-12 sum of 1000 terms.
      {"midpoint_rule", {{"coefficients", "0.5, -0.25, 0.1"}, {"a", "0.1"}, {"b", "0.7"}, {"n", "3"}}, "integral=0.056"},
      {"midpoint_rule", {{"coefficients", "-1.5, 0.3"}, {"a", "-2"}, {"b", "-0.5"}, {"n", "7"}}, "integral=3.2625"},
      {"midpoint_rule",
       {{"coefficients", "1, -2, 3, -4, 5, -6, 7, -8, 9, -10, 11, -12, 13"}, {"a", "0.1"}, {"b", "2.7"}, {"n", "1000"}},
       "integral=15918.456885672573"},
      {"trapezoid_rule", {{"x", "0, 1, 2, 4"}, {"y", "1, 3, 2, 0"}}, "integral=6.5"},
      {"trapezoid_rule", {{"x", "0, 0.5, 1"}, {"y", "1, 2, 4"}}, "integral=2.25"},
      {"trapezoid_rule", {{"x", "0, 2"}, {"y", "1, 3"}}, "integral=4.0"},
      // 21/200 rounded once; summed in doubles it would be 0.10499999999999998.
      {"trapezoid_rule", {{"x", "0, 0.1, 0.3"}, {"y", "0.1, 0.2, 0.7"}}, "integral=0.105"},
      {"trapezoid_rule", {{"x", "0, 1, 3"}, {"y", "1, -1, -3"}}, "integral=-4.0"},
      {"simpson_rule", {{"x", "0, 1, 2"}, {"y", "1, 2, 5"}}, "integral=4.666666666666667"},
      {"simpson_rule", {{"x", "0, 0.5, 1, 1.5, 2"}, {"y", "0, 0.25, 1, 2.25, 4"}}, "integral=2.6666666666666665"},
      // Equally spaced as decimals, though not as doubles.
      {"simpson_rule", {{"x", "0, 0.1, 0.2, 0.3, 0.4"}, {"y", "0, 0.01, 0.04, 0.09, 0.16"}}, "integral=0.021333333333333333"},
      {"simpson_rule", {{"x", "1, 2, 3"}, {"y", "7, 7, 7"}}, "integral=14.0"},
      // x^3 on [0, 6]: Simpson's rule is exact for cubics.
      {"simpson_rule", {{"x", "0, 1, 2, 3, 4, 5, 6"}, {"y", "0, 1, 8, 27, 64, 125, 216"}}, "integral=324.0"},
      {"numerical_derivative", {{"y", "0, 1, 4, 9, 16"}, {"h", "1"}}, "derivative=[1.0,2.0,4.0,6.0,7.0]"},
      {"numerical_derivative", {{"y", "1, 2, 4, 8"}, {"h", "0.5"}}, "derivative=[2.0,3.0,6.0,8.0]"},
      // (0.4 - 0.1)/(2 * 0.1) is exactly 1.5; in doubles it would be 1.5000000000000002.
      {"numerical_derivative", {{"y", "0.1, 0.2, 0.4"}, {"h", "0.1"}}, "derivative=[1.0,1.5,2.0]"},
      {"numerical_derivative", {{"y", "3, 5"}, {"h", "2"}}, "derivative=[1.0,1.0]"},
  };
  // A fatal gtest assertion returns only from the function it stands in, so a failing row inside
  // the helper does not keep the later rows from running.
  for (const SolvedCase& c : cases) expect_solved(c);
}

// Subnormal samples and coefficients, and results near the largest double: the exact
// values (Python fractions) rounded once.
TEST(QuadratureRules, AtTheEdgesOfTheDoubleRange) {
  // The derivative row shows the loss most plainly: the double of 1e-320 is about 1.1e-5 off its
  // decimal, and dividing by 1e-10 lifts the result to where more digits are kept, so working from
  // the double would print about 9.9999e-311 instead of 1e-310. At the large end each trapezoid
  // panel is 1e308 * (0.5 + 0.25)/2 = 3.75e307, and two of them make 7.5e307.
  const SolvedCase cases[] = {
      {"midpoint_rule", {{"coefficients", "3e-320, 0, 0"}, {"a", "0"}, {"b", "2"}, {"n", "2"}}, "integral=7.5e-320"},
      {"trapezoid_rule", {{"x", "0, 1, 3"}, {"y", "1e-315, 3e-315, 5e-315"}}, "integral=1e-314"},
      {"trapezoid_rule", {{"x", "-1e308, 0, 1e308"}, {"y", "0.5, 0.25, 0.5"}}, "integral=7.5e+307"},
      {"simpson_rule", {{"x", "0, 1, 2"}, {"y", "1e-320, 4e-320, 1e-320"}}, "integral=6e-320"},
      {"simpson_rule", {{"x", "0, 1e153, 2e153"}, {"y", "1e154, 2e154, 3e154"}}, "integral=4e+307"},
      {"numerical_derivative", {{"y", "1e-320, 2e-320, 4e-320"}, {"h", "1e-10"}}, "derivative=[1e-310,1.5e-310,2e-310]"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// The accepting side of the size limits; Refusals holds the tables one step larger. Only the
// outcome is compared, so a limit set too low fails here without any expected value to keep up to
// date.
TEST(QuadratureRules, LargestTablesAreAccepted) {
  EXPECT_EQ(solve_text("trapezoid_rule", {{"x", evenly(60)}, {"y", evenly(60)}}).outcome, "SOLVED");
  // 59 and not 60: Simpson's rule needs an odd number of points, so 59 is the largest count that
  // meets both the parity rule and the limit of 60.
  EXPECT_EQ(solve_text("simpson_rule", {{"x", evenly(59)}, {"y", evenly(59)}}).outcome, "SOLVED");
  EXPECT_EQ(solve_text("numerical_derivative", {{"y", evenly(200)}, {"h", "1"}}).outcome, "SOLVED");
}

// Through the engine a refusal reads as the procedure's title, a colon, the body's reason and a
// full stop. The bodies called directly further down return the reason alone, so a change of
// wording has to be made in both tests.
TEST(QuadratureRules, Refusals) {
  const char* midpoint = "Composite midpoint rule for a polynomial: ";
  const char* trapezoid = "Trapezoidal rule for tabulated data: ";
  const char* simpson = "Simpson's rule for tabulated data: ";
  const char* derivative = "Derivative of equally spaced data (finite differences): ";
  // Several rows break more than one rule and so fix which is reported. Simpson's "0, 1" has too
  // few points and an even count: the minimum wins. Its "0, 2, 1" is neither increasing nor
  // equally spaced: the order wins. The 60-point table is within the size limit and fails on
  // parity, while 61 is odd and fails on size alone. For the trapezoid, a repeated x is named as
  // not distinct, although it is not strictly increasing either.
  struct Case {
    const char* key;
    SolveInputs inputs;
    std::string message;
  } cases[] = {
      {"midpoint_rule", {{"coefficients", "3, 0, 1"}, {"a", "1"}, {"b", "1"}, {"n", "2"}},
       std::string(midpoint) + "the interval must have a < b."},
      {"midpoint_rule", {{"coefficients", "1"}, {"a", "2"}, {"b", "1"}, {"n", "2"}},
       std::string(midpoint) + "the interval must have a < b."},
      {"midpoint_rule", {{"coefficients", evenly(14)}, {"a", "0"}, {"b", "1"}, {"n", "2"}},
       std::string(midpoint) + "coefficients allows at most 13 entries."},
      {"trapezoid_rule", {{"x", "0"}, {"y", "1"}}, std::string(trapezoid) + "x needs at least 2 entries."},
      {"trapezoid_rule", {{"x", evenly(61)}, {"y", evenly(61)}}, std::string(trapezoid) + "x allows at most 60 entries."},
      {"trapezoid_rule", {{"x", "0, 1, 1"}, {"y", "1, 2, 3"}}, std::string(trapezoid) + "the x values must be distinct."},
      {"trapezoid_rule", {{"x", "0, 2, 1"}, {"y", "1, 2, 3"}},
       std::string(trapezoid) + "the x values must be strictly increasing."},
      {"trapezoid_rule", {{"x", "0, 1, 3"}, {"y", "1, 2"}},
       std::string(trapezoid) + "x and y must have the same number of values."},
      // The count is tested before the spacing: these four x values are also unequal.
      {"simpson_rule", {{"x", "0, 1, 2, 5"}, {"y", "1, 2, 5, 1"}},
       std::string(simpson) + "Simpson's rule needs an odd number of points (an even number of intervals)."},
      {"simpson_rule", {{"x", evenly(60)}, {"y", evenly(60)}},
       std::string(simpson) + "Simpson's rule needs an odd number of points (an even number of intervals)."},
      {"simpson_rule", {{"x", evenly(61)}, {"y", evenly(61)}}, std::string(simpson) + "x allows at most 60 entries."},
      {"simpson_rule", {{"x", "0, 1"}, {"y", "1, 2"}}, std::string(simpson) + "x needs at least 3 entries."},
      {"simpson_rule", {{"x", "0, 1, 3"}, {"y", "1, 2, 5"}},
       std::string(simpson) + "Simpson's rule here needs equally spaced x values."},
      {"simpson_rule", {{"x", "0, 2, 1"}, {"y", "1, 2, 5"}},
       std::string(simpson) + "the x values must be strictly increasing."},
      {"numerical_derivative", {{"y", "1, 2, 4, 8"}, {"h", "0"}}, std::string(derivative) + "the spacing h must be positive."},
      {"numerical_derivative", {{"y", "1, 2, 4, 8"}, {"h", "-1"}}, std::string(derivative) + "the spacing h must be positive."},
      {"numerical_derivative", {{"y", "1"}, {"h", "1"}}, std::string(derivative) + "y needs at least 2 entries."},
      {"numerical_derivative", {{"y", evenly(201)}, {"h", "1"}}, std::string(derivative) + "y allows at most 200 entries."},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.message;
    // The outcome is the same for every row, so only the full message tells which rule refused the
    // input.
    EXPECT_EQ(a.message, c.message);
  }
}

// What the engine's own input checks keep from the bodies, refused there directly: the
// bodies stay sound when called with any value.
TEST(QuadratureRules, BodyRefusalsTheEngineNeverPasses) {
  // x^2, a valid integrand, so that in the rows using it the refusal comes from the interval or
  // from n.
  const ScriptValue x2 = floats({1.0, 0.0, 0.0});
  // The body calls run while the array is being initialised, before the first assertion. A row
  // with n = true shows that a bool is not taken as the number 1.
  struct Case {
    ScriptResult result;
    const char* message;
  } cases[] = {
      {midpoint_rule_body(x2, D(0), D(2), I(0)), "n must be a whole number from 1 to 1000"},
      {midpoint_rule_body(x2, D(0), D(2), I(1001)), "n must be a whole number from 1 to 1000"},
      {midpoint_rule_body(x2, D(0), D(2), D(2.5)), "n must be a whole number from 1 to 1000"},
      {midpoint_rule_body(x2, D(0), D(2), ScriptValue::from_bool(true)), "n must be a whole number from 1 to 1000"},
      // The interval is judged before n.
      {midpoint_rule_body(x2, D(1), D(1), I(0)), "the interval must have a < b"},
      {midpoint_rule_body(x2, D(kNaN), D(1), I(2)), "a must contain finite real numbers"},
      {midpoint_rule_body(x2, D(0), D(kInf), I(2)), "b must contain finite real numbers"},
      {midpoint_rule_body(S("1, 0"), D(0), D(1), I(2)), "coefficients must be a list of numbers"},
      {numerical_derivative_body(floats({1, 2}), D(kInf)), "h must contain finite real numbers"},
      // y is judged before h.
      {numerical_derivative_body(floats({1}), D(kInf)), "y needs at least 2 entries"},
      {numerical_derivative_body(L({D(1), ScriptValue::from_bool(false)}), D(1)), "y must contain finite real numbers"},
  };
  for (const Case& c : cases) {
    // Fatal, because the next lines read the error, which a successful result does not have.
    ASSERT_FALSE(c.result.ok()) << c.message;
    EXPECT_EQ(c.result.error().kind(), ov::ErrorKind::Value) << c.message;
    EXPECT_EQ(error_text(c.result), c.message);
  }
  // A float n is accepted when it is whole: 4.0 gives the same 2.625 as the integer 4 in
  // SolvedResults, while 2.5 is refused above.
  const auto whole_float = midpoint_rule_body(x2, D(0), D(2), D(4.0));
  ASSERT_TRUE(whole_float.ok());
  // Comparing the whole printed dict also proves that the body returns no key besides the
  // integral.
  EXPECT_EQ(repr(whole_float.value()), "{'integral': 2.625}");
}

// Each builder re-runs its own body: a reported integral or derivative that differs
// from the recomputed one fails the check, the recomputed one itself passes.
TEST(QuadratureRules, ChecksRerunTheirOwnBody) {
  using ov::CoercedValue;
  using Builder = ov::NativeOutcome (*)(ScriptResult, const ov::CoercedInputs&);
  const ov::CoercedInputs poly = {{"coefficients", CoercedValue{std::vector<double>{1, 0, 0}}},
                                  {"a", CoercedValue{0.0}},
                                  {"b", CoercedValue{2.0}},
                                  {"n", CoercedValue{std::int64_t{4}}}};
  // Shared by two rules that disagree on it: the trapezoids give 1.5 + 3.5 = 5, Simpson gives (1 +
  // 4 * 2 + 5)/3 = 14/3. Each one's right answer is the other's wrong one below, so a builder that
  // re-ran the other body would fail both ways.
  const ov::CoercedInputs table = {{"x", CoercedValue{std::vector<double>{0, 1, 2}}},
                                   {"y", CoercedValue{std::vector<double>{1, 2, 5}}}};
  const ov::CoercedInputs samples = {{"y", CoercedValue{std::vector<double>{0, 1, 4}}}, {"h", CoercedValue{1.0}}};
  struct Case {
    const char* name;
    Builder builder;
    // A reference, so the input maps must be named locals that outlive the array.
    const ov::CoercedInputs& inputs;
    // The midpoint's wrong value is the true integral 8/3: the check compares with what the rule
    // gives, not with calculus.
    ScriptValue right, wrong;
  } cases[] = {
      {"midpoint", midpoint_rule_build_result, poly, dict({{"integral", D(2.625)}}), dict({{"integral", D(8.0 / 3.0)}})},
      {"trapezoid", trapezoid_rule_build_result, table, dict({{"integral", D(5.0)}}), dict({{"integral", D(14.0 / 3.0)}})},
      {"simpson", simpson_rule_build_result, table, dict({{"integral", D(14.0 / 3.0)}}), dict({{"integral", D(5.0)}})},
      {"derivative", numerical_derivative_build_result, samples, dict({{"derivative", floats({1, 2, 3})}}),
       dict({{"derivative", floats({1, 2, 3.5})}})},
  };
  for (const Case& c : cases) {
    // The reported value is passed in as if the body had returned it, which lets the test hand the
    // builder a result the body would not produce.
    const auto right = c.builder(c.right, c.inputs);
    const auto* solved = std::get_if<ov::NativeOutcome::Solved>(&right.result);
    ASSERT_NE(solved, nullptr) << c.name;
    // Exactly zero is a fair demand: the re-run repeats the same computation, and 14.0 / 3.0 is
    // itself 14/3 rounded once.
    EXPECT_EQ(solved->residual, 0.0) << c.name;
    // A wrong value still comes back as Solved; the disagreement shows only in the residual, so
    // that is what has to be tested.
    const auto wrong = c.builder(c.wrong, c.inputs);
    solved = std::get_if<ov::NativeOutcome::Solved>(&wrong.result);
    ASSERT_NE(solved, nullptr) << c.name;
    // The wrong values are off by about 0.04 (midpoint) to 0.5 (last derivative entry), far more
    // than rounding could cause.
    EXPECT_GT(solved->residual, 1e-9) << c.name;
  }
}

}  // namespace
}  // namespace la
