// Interpolation and cubic splines, asked through the engine's solve with the built-in
// model; their checks handed wrong results; and the work limit stopping bodies and
// checks of every numerical key.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "la/builtin_data.hpp"
#include "la/dispatch.hpp"
#include "la/result_builder.hpp"
#include "la_test_solve.hpp"
#include "la_test_values.hpp"
#include "la_test_work_limit.hpp"
#include "ov/ops.hpp"
#include "procedures/numerical/numerical_procedures.hpp"

namespace la {
namespace {

using namespace la::test;

// "a, b, c" of the numbers start, start + step, ...
std::string ramp(int n, double start = 0.0, double step = 1.0) {
  std::string text;
  for (int i = 0; i < n; ++i) text += (i ? ", " : "") + ov::write_json(ov::JsonValue::number(std::to_string(start + i * step)));
  return text;
}

// Exact arithmetic on the decimals as typed: each output is rounded once.
TEST(Interpolation, SolvedResults) {
  const SolvedCase cases[] = {
      {"linear_interpolation", {{"x", "0, 1, 3"}, {"y", "0, 2, 3"}, {"at", "2"}}, "value=2.5"},
      {"linear_interpolation", {{"x", "10, 20, 30"}, {"y", "5, 9, 4"}, {"at", "25"}}, "value=6.5"},
      {"linear_interpolation", {{"x", "10, 20, 30"}, {"y", "5, 9, 4"}, {"at", "10"}}, "value=5.0"},
      {"linear_interpolation", {{"x", "10, 20, 30"}, {"y", "5, 9, 4"}, {"at", "30"}}, "value=4.0"},
      {"linear_interpolation", {{"x", "0, 1, 3"}, {"y", "0, 2, 3"}, {"at", "1"}}, "value=2.0"},
      {"linear_interpolation", {{"x", "0, 1"}, {"y", "0, 1"}, {"at", "0.1"}}, "value=0.1"},
      {"linear_interpolation", {{"x", "0, 0.1, 0.3"}, {"y", "0, 0.1, 0.7"}, {"at", "0.2"}}, "value=0.4"},
      {"lagrange_interpolation", {{"x", "0, 1, 2"}, {"y", "1, 3, 2"}, {"at", "1.5"}}, "value=2.875"},
      {"lagrange_interpolation", {{"x", "1, 2, 4"}, {"y", "1, 4, 16"}, {"at", "3"}}, "value=9.0"},
      {"lagrange_interpolation", {{"x", "2, 0, 1"}, {"y", "2, 1, 3"}, {"at", "1.5"}}, "value=2.875"},
      {"lagrange_interpolation", {{"x", "5"}, {"y", "7"}, {"at", "100"}}, "value=7.0"},
      {"lagrange_interpolation", {{"x", "0, 1"}, {"y", "0, 1"}, {"at", "10"}}, "value=10.0"},
      {"newton_divided_differences", {{"x", "1, 2, 4"}, {"y", "1, 4, 16"}}, "coefficients=[1.0,3.0,1.0]"},
      {"newton_divided_differences", {{"x", "0, 1, 3"}, {"y", "1, 2, 10"}}, "coefficients=[1.0,1.0,1.0]"},
      {"newton_divided_differences", {{"x", "4, 1, 2"}, {"y", "16, 1, 4"}}, "coefficients=[16.0,5.0,1.0]"},
      {"newton_divided_differences", {{"x", "5"}, {"y", "7"}}, "coefficients=[7.0]"},
      {"newton_divided_differences", {{"x", "0.1, 0.2"}, {"y", "1, 2"}}, "coefficients=[1.0,10.0]"},
      {"interpolating_polynomial", {{"x", "0, 1, 2"}, {"y", "1, 3, 7"}}, "coefficients=[1.0,1.0,1.0]"},
      {"interpolating_polynomial", {{"x", "-1, 0, 1"}, {"y", "2, 1, 2"}}, "coefficients=[1.0,0.0,1.0]"},
      {"interpolating_polynomial", {{"x", "3"}, {"y", "-2.5"}}, "coefficients=[-2.5]"},
      {"interpolating_polynomial", {{"x", "0.1, 0.2, 0.3"}, {"y", "1, 2, 3"}}, "coefficients=[0.0,10.0,0.0]"},
      {"interpolating_polynomial", {{"x", "2, 0, 1"}, {"y", "7, 1, 3"}}, "coefficients=[1.0,1.0,1.0]"},
  };
  for (const SolvedCase& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    EXPECT_EQ(a.outcome, "SOLVED") << c.key << " " << c.inputs[0].second << ": " << a.message;
    EXPECT_EQ(answer_outputs(a), c.outputs) << c.key << " " << c.inputs[0].second;
  }
}

TEST(CubicSplines, SolvedResults) {
  const SolvedCase cases[] = {
      {"natural_cubic_spline", {{"x", "0, 1, 2"}, {"y", "0, 1, 0"}, {"at", "0.5"}}, "value=0.6875"},
      // Natural ends do not reproduce x^3 (3.375 would).
      {"natural_cubic_spline", {{"x", "0, 1, 2, 3"}, {"y", "0, 1, 8, 27"}, {"at", "1.5"}}, "value=3.15"},
      {"natural_cubic_spline", {{"x", "0, 1, 2"}, {"y", "0, 1, 0"}, {"at", "0"}}, "value=0.0"},
      {"natural_cubic_spline", {{"x", "0, 1, 2"}, {"y", "0, 1, 0"}, {"at", "1"}}, "value=1.0"},
      {"natural_cubic_spline", {{"x", "0, 1, 2"}, {"y", "0, 1, 0"}, {"at", "2"}}, "value=0.0"},
      {"natural_cubic_spline", {{"x", "0, 1, 2, 3"}, {"y", "0, 1, 8, 27"}, {"at", "3"}}, "value=27.0"},
      // Equal spacing of decimals is exact: a straight line stays straight.
      {"natural_cubic_spline", {{"x", "0.1, 0.2, 0.3"}, {"y", "0.1, 0.2, 0.3"}, {"at", "0.25"}}, "value=0.25"},
      {"clamped_cubic_spline", {{"x", "0, 1, 2"}, {"y", "0, 1, 0"}, {"slope_start", "1"}, {"slope_end", "-1"}, {"at", "0.5"}},
       "value=0.625"},
      {"clamped_cubic_spline", {{"x", "0, 1, 2"}, {"y", "0, 1, 8"}, {"slope_start", "0"}, {"slope_end", "12"}, {"at", "1.5"}},
       "value=3.375"},
      {"clamped_cubic_spline", {{"x", "0, 1, 2"}, {"y", "0, 1, 8"}, {"slope_start", "0"}, {"slope_end", "12"}, {"at", "0.5"}},
       "value=0.125"},
      {"clamped_cubic_spline", {{"x", "0, 1"}, {"y", "0, 1"}, {"slope_start", "1"}, {"slope_end", "1"}, {"at", "0.25"}},
       "value=0.25"},
      {"clamped_cubic_spline", {{"x", "0, 1"}, {"y", "0, 1"}, {"slope_start", "0"}, {"slope_end", "0"}, {"at", "0.25"}},
       "value=0.15625"},
      {"clamped_cubic_spline", {{"x", "0, 1, 2"}, {"y", "0, 1, 0"}, {"slope_start", "5"}, {"slope_end", "7"}, {"at", "1"}},
       "value=1.0"},
  };
  for (const SolvedCase& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    EXPECT_EQ(a.outcome, "SOLVED") << c.key << " at " << c.inputs.back().second << ": " << a.message;
    EXPECT_EQ(answer_outputs(a), c.outputs) << c.key << " at " << c.inputs.back().second;
  }
}

// The largest tables solve: 60 knots for the splines, 15 points for the coefficients.
TEST(CubicSplines, LargestTablesSolve) {
  std::string squares;
  for (int i = 0; i < 60; ++i) squares += (i ? ", " : "") + std::to_string(i * i);
  const ov::Answer natural = solve_text("natural_cubic_spline", {{"x", ramp(60)}, {"y", squares}, {"at", "30.5"}});
  ASSERT_EQ(natural.outcome, "SOLVED") << natural.message;
  // Far from the ends the natural spline of x^2 is very nearly x^2.
  EXPECT_NEAR(std::stod(natural.values.at(0).value.number_text()), 930.25, 1e-9);
  const ov::Answer clamped =
      solve_text("clamped_cubic_spline", {{"x", ramp(60)}, {"y", squares}, {"slope_start", "0"}, {"slope_end", "118"}, {"at", "0.5"}});
  ASSERT_EQ(clamped.outcome, "SOLVED") << clamped.message;
  EXPECT_EQ(answer_outputs(clamped), "value=0.25");  // the right end slopes reproduce x^2 exactly
  const ov::Answer fifteen = solve_text("interpolating_polynomial", {{"x", ramp(15)}, {"y", ramp(15, 1.0, 2.0)}});
  ASSERT_EQ(fifteen.outcome, "SOLVED") << fifteen.message;
  EXPECT_EQ(answer_outputs(fifteen), "coefficients=[1.0,2.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0]");
}

// Tables whose x values reach 1e300, through solve: the answers are the exact values
// rounded once (underflowing coefficients are 0.0), not internal errors.
TEST(Interpolation, WideExponentTables) {
  std::string x, squares, spread, coefficients = "coefficients=[1.0,3e-300";
  for (int i = 1; i <= 60; ++i) {
    if (i > 1) {
      x += ", ";
      squares += ", ";
    }
    x += std::to_string(i);
    x += "e300";
    squares += std::to_string(i * i);
    if (i > 2) coefficients += ",0.0";
  }
  coefficients += "]";
  // 1.5e-270, 2.5e-240, ... up to 1e300: 20 distinct x of every size.
  for (int i = 1; i <= 20; ++i) {
    if (i > 1) spread += ", ";
    spread += std::to_string(i % 9 + 1);
    spread += ".5e";
    spread += std::to_string(-300 + 30 * i);
  }
  // y = (x / 1e300)^2 at 60 points: f[x0] = 1, f[x0, x1] = 3e-300, f[x0, x1, x2] = 1e-600
  // (which rounds to 0) and zeros after it.
  const ov::Answer dd = solve_text("newton_divided_differences", {{"x", x}, {"y", squares}});
  ASSERT_EQ(dd.outcome, "SOLVED") << dd.message;
  EXPECT_EQ(answer_outputs(dd), coefficients);
  // The interpolant of y = x is x itself, whatever the cancellation inside the sums.
  const ov::Answer at = solve_text("lagrange_interpolation", {{"x", spread}, {"y", spread}, {"at", "7.25e-17"}});
  ASSERT_EQ(at.outcome, "SOLVED") << at.message;
  EXPECT_EQ(answer_outputs(at), "value=7.25e-17");
}

// Subnormal data, x values of very different exponents and y values near the largest
// double: each answer is the exact value (Python fractions) rounded once.
TEST(Interpolation, AtTheEdgesOfTheDoubleRange) {
  const SolvedCase cases[] = {
      {"linear_interpolation", {{"x", "0, 1, 2"}, {"y", "1e-320, 3e-320, 5e-321"}, {"at", "0.5"}}, "value=2e-320"},
      {"linear_interpolation", {{"x", "1e-300, 1e300"}, {"y", "3e-320, 1.7e308"}, {"at", "1e299"}}, "value=1.7e+307"},
      {"lagrange_interpolation", {{"x", "1e-200, 2e-200, 3e-200"}, {"y", "1e-310, 2e-310, 4e-310"}, {"at", "2.5e-200"}},
       "value=2.875e-310"},
      {"lagrange_interpolation", {{"x", "-1e150, 1, 1e150"}, {"y", "1.5e308, -1e-320, 1.5e308"}, {"at", "0"}},
       "value=-150000000.0"},
      {"newton_divided_differences", {{"x", "0, 1e-150, 2e-150"}, {"y", "1e-320, 1e-320, 3e-320"}},
       "coefficients=[1e-320,0.0,1e-20]"},
      {"natural_cubic_spline", {{"x", "0, 1e100, 2e100"}, {"y", "1e-315, 1e308, 1e-315"}, {"at", "5e99"}},
       "value=6.875e+307"},
      {"clamped_cubic_spline",
       {{"x", "0, 1"}, {"y", "1e-320, 2e-320"}, {"slope_start", "1e-320"}, {"slope_end", "1e-320"}, {"at", "0.5"}},
       "value=1.5e-320"},
      {"interpolating_polynomial", {{"x", "1, 2, 3"}, {"y", "1e-300, 4e-300, 9e-300"}}, "coefficients=[0.0,0.0,1e-300]"},
      // Subnormal coefficients are shown as rounded, though their rounding, up to half
      // the subnormal spacing, grows 64-fold in the term of x^2 at x = 8.
      {"interpolating_polynomial", {{"x", "0.4, -1.6, 8.0"}, {"y", "-3.4110809226785e-311, 1.434946233e-315, 0.0"}},
       "coefficients=[-2.8724652822746e-311,-1.4363073779204e-311,2.24420692276e-312]"},
      // c_1 = c_2 = 0.506 times the smallest subnormal: each rounds up to it.
      {"interpolating_polynomial", {{"x", "0, 1, 8"}, {"y", "0, 5e-324, 1.8e-322"}}, "coefficients=[0.0,5e-324,5e-324]"},
      {"polynomial_evaluation", {{"coefficients", "1e-320, -3e-320, 2e-320"}, {"x", "1e10"}},
       "value=9.999999997e-301; derivative=1.9999999997e-310"},
      {"polynomial_evaluation", {{"coefficients", "1e-300, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1e-320"}, {"x", "1e50"}},
       "value=1e+300; derivative=1.2e+251"},
      // The point is its decimal, 8.1e290 below the largest double: p falls 7.9e290 short
      // of the midpoint 2^1024 - 2^970 past it, and rounds to the largest double.
      {"polynomial_evaluation", {{"coefficients", "1, 1e292"}, {"x", "1.7976931348623157e308"}},
       "value=1.7976931348623157e+308; derivative=1.0"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

TEST(Interpolation, Refusals) {
  struct Case {
    const char* key;
    SolveInputs inputs;
    const char* message;
  } cases[] = {
      {"linear_interpolation", {{"x", "0, 1, 3"}, {"y", "0, 2"}, {"at", "1"}},
       "Piecewise linear interpolation: x and y must have the same number of values."},
      {"linear_interpolation", {{"x", "0, 2, 1"}, {"y", "0, 2, 1"}, {"at", "1"}},
       "Piecewise linear interpolation: the x values must be strictly increasing."},
      {"linear_interpolation", {{"x", "0, 0, 1"}, {"y", "0, 2, 1"}, {"at", "9"}},
       "Piecewise linear interpolation: the x values must be distinct."},
      {"linear_interpolation", {{"x", "10, 20, 30"}, {"y", "5, 9, 4"}, {"at", "35"}},
       "Piecewise linear interpolation: the point must lie within the range of the x values (no extrapolation)."},
      {"linear_interpolation", {{"x", "10, 20, 30"}, {"y", "5, 9, 4"}, {"at", "9.999"}},
       "Piecewise linear interpolation: the point must lie within the range of the x values (no extrapolation)."},
      {"linear_interpolation", {{"x", "5"}, {"y", "7"}, {"at", "5"}}, "Piecewise linear interpolation: x needs at least 2 entries."},
      {"linear_interpolation", {{"x", ramp(61)}, {"y", ramp(3)}, {"at", "1"}},
       "Piecewise linear interpolation: x allows at most 60 entries."},
      {"lagrange_interpolation", {{"x", "1, 1, 2"}, {"y", "1, 3, 2"}, {"at", "1.5"}},
       "Lagrange interpolation: the x values must be distinct."},
      {"lagrange_interpolation", {{"x", "0, 1"}, {"y", "0"}, {"at", "1"}},
       "Lagrange interpolation: x and y must have the same number of values."},
      {"newton_divided_differences", {{"x", "2, 2, 4"}, {"y", "1, 4, 16"}},
       "Newton divided differences: the x values must be distinct."},
      {"interpolating_polynomial", {{"x", ramp(16)}, {"y", ramp(16)}},
       "Coefficients of the interpolating polynomial: at most 15 points (the coefficients of a higher-degree "
       "interpolant are ill conditioned)."},
      {"interpolating_polynomial", {{"x", ramp(16)}, {"y", ramp(15)}},
       "Coefficients of the interpolating polynomial: x and y must have the same number of values."},
      {"interpolating_polynomial", {{"x", ramp(61)}, {"y", ramp(61)}},
       "Coefficients of the interpolating polynomial: x allows at most 60 entries."},
      {"interpolating_polynomial", {{"x", "1, 1.0, 2"}, {"y", "1, 2, 3"}},
       "Coefficients of the interpolating polynomial: the x values must be distinct."},
      // c_2 is 0.47 times the smallest subnormal and underflows to 0, losing its term,
      // 30 times that, at x = 8.
      {"interpolating_polynomial", {{"x", "0, 1, 8"}, {"y", "0, 5e-324, 1.7e-322"}},
       "Coefficients of the interpolating polynomial: a coefficient lies below the range of double-precision "
       "numbers, and rounding it to 0 would move the polynomial off the data points."},
      // c_2 near -1.55e-317 keeps five digits as a subnormal; times x^2 = 3.2e616 its
      // rounding misses y = -1e300 by 5e-8 of the terms.
      {"interpolating_polynomial", {{"x", "-1.797e308, 5e-324, 1.797e308"}, {"y", "1e-310, -5e-324, -1e300"}},
       "Coefficients of the interpolating polynomial: the numbers are too small for double precision to compute with "
       "(below about 2.2e-308)."},
      {"natural_cubic_spline", {{"x", "0, 1"}, {"y", "0, 1"}, {"at", "0.5"}},
       "Natural cubic spline interpolation: x needs at least 3 entries."},
      {"natural_cubic_spline", {{"x", "0, 1, 2"}, {"y", "0, 1, 0"}, {"at", "2.5"}},
       "Natural cubic spline interpolation: the point must lie within the range of the x values (no extrapolation)."},
      {"natural_cubic_spline", {{"x", "0, 1, 2"}, {"y", "0, 1, 0"}, {"at", "-0.5"}},
       "Natural cubic spline interpolation: the point must lie within the range of the x values (no extrapolation)."},
      {"natural_cubic_spline", {{"x", "0, 1, 1"}, {"y", "0, 1, 0"}, {"at", "0.5"}},
       "Natural cubic spline interpolation: the x values must be distinct."},
      {"natural_cubic_spline", {{"x", "0, 2, 1"}, {"y", "0, 1, 0"}, {"at", "0.5"}},
       "Natural cubic spline interpolation: the x values must be strictly increasing."},
      {"clamped_cubic_spline", {{"x", "0"}, {"y", "0"}, {"slope_start", "1"}, {"slope_end", "1"}, {"at", "0"}},
       "Clamped cubic spline interpolation: x needs at least 2 entries."},
      {"clamped_cubic_spline", {{"x", "0, 1, 2"}, {"y", "0, 1, 0"}, {"slope_start", "1"}, {"slope_end", "-1"}, {"at", "3"}},
       "Clamped cubic spline interpolation: the point must lie within the range of the x values (no extrapolation)."},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.key << " " << c.inputs[0].second;
    EXPECT_EQ(a.message, c.message) << c.key << " " << c.inputs[0].second;
  }
}

// Values the engine never hands over reach the bodies' own tests, in their order.
TEST(CubicSplines, BodyRefusalsInTheirOrder) {
  const ScriptValue x = ov::value_new_float_list(std::vector<double>{0, 1, 2});
  const ScriptValue y = ov::value_new_float_list(std::vector<double>{0, 1, 0});
  struct Case {
    const char* what;
    ScriptResult result;
    const char* message;
  } cases[] = {
      {"a point outside comes before an infinite slope", clamped_cubic_spline_body(x, y, D(kInf), D(0), D(5)),
       "the point must lie within the range of the x values (no extrapolation)"},
      {"infinite start slope", clamped_cubic_spline_body(x, y, D(kInf), D(0), D(1)), "slope_start must contain finite real numbers"},
      {"NaN end slope", clamped_cubic_spline_body(x, y, D(0), D(kNaN), D(1)), "slope_end must contain finite real numbers"},
      {"NaN point", natural_cubic_spline_body(x, y, D(kNaN)), "at must contain finite real numbers"},
      {"NaN point of a Lagrange table", lagrange_interpolation_body(x, y, D(kNaN)), "at must contain finite real numbers"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_text(c.result), c.message) << c.what;
}

// The builder of a key's row, handed a result as if its body had returned it.
ov::NativeOutcome call_builder(std::string_view key, ScriptValue reported, const ov::CoercedInputs& inputs) {
  for (const DispatchRow& row : dispatch_table()) {
    if (row.key == key) return row.builder(std::move(reported), inputs);
  }
  ADD_FAILURE() << "no row for " << key;
  return ov::NativeOutcome{};
}

// A wrong output is caught by each kind of check: a second run, Neville's scheme, and
// the misfit of the coefficients.
TEST(InterpolationChecks, WrongResultsAreCaught) {
  struct Case {
    const char* key;
    SolveInputs inputs;
    const char* output;
    ScriptValue reported;
    double residual;
  } cases[] = {
      {"lagrange_interpolation", {{"x", "0, 1, 2"}, {"y", "1, 3, 2"}, {"at", "1.5"}}, "value", D(3.0), 0.125 / 2.875},
      {"lagrange_interpolation", {{"x", "0, 1, 2"}, {"y", "1, 3, 2"}, {"at", "1.5"}}, "value", D(2.875), 0.0},
      {"linear_interpolation", {{"x", "0, 1, 3"}, {"y", "0, 2, 3"}, {"at", "2"}}, "value", D(2.0), 0.5 / 2.5},
      {"natural_cubic_spline", {{"x", "0, 1, 2"}, {"y", "0, 1, 0"}, {"at", "0.5"}}, "value", D(0.5), 0.1875 / 1.0},
      {"newton_divided_differences", {{"x", "1, 2, 4"}, {"y", "1, 4, 16"}}, "coefficients",
       ov::value_new_float_list(std::vector<double>{1.0, 3.0}), 1.0},
      {"newton_divided_differences", {{"x", "1, 2, 4"}, {"y", "1, 4, 16"}}, "coefficients",
       ov::value_new_float_list(std::vector<double>{1.0, 3.0, 2.0}), 0.5},
      // 1 + x + x^2 reported as 1 + x + 2x^2: at x = 2 the misfit 4 against the sum 11.
      {"interpolating_polynomial", {{"x", "0, 1, 2"}, {"y", "1, 3, 7"}}, "coefficients",
       ov::value_new_float_list(std::vector<double>{1.0, 1.0, 2.0}), 4.0 / 11.0},
      {"interpolating_polynomial", {{"x", "0, 1, 2"}, {"y", "1, 3, 7"}}, "coefficients",
       ov::value_new_float_list(std::vector<double>{1.0, 1.0}), 1.0},
      // At x = 1e160 the terms 1e160 and -1.1e160 miss y = 3 by 1e159, against their sum
      // 2.1e160; the squares of x pass the double range on the way.
      {"interpolating_polynomial", {{"x", "1, 2, 1e160"}, {"y", "1, 2, 3"}}, "coefficients",
       ov::value_new_float_list(std::vector<double>{-2e-160, 1.0, -1e-160}), 0.0},
      {"interpolating_polynomial", {{"x", "1, 2, 1e160"}, {"y", "1, 2, 3"}}, "coefficients",
       ov::value_new_float_list(std::vector<double>{-2e-160, 1.0, -1.1e-160}), 1.0 / 21.0},
  };
  for (const Case& c : cases) {
    std::vector<ov::ValuePair> pairs;
    pairs.emplace_back(S(c.output), c.reported);
    const ov::NativeOutcome out = call_builder(c.key, ov::value_new_dict(std::move(pairs)), coerced_inputs(c.key, c.inputs));
    const auto* solved = std::get_if<ov::NativeOutcome::Solved>(&out.result);
    ASSERT_NE(solved, nullptr) << c.key;
    EXPECT_NEAR(solved->residual, c.residual, 1e-15) << c.key << " " << repr(c.reported);
  }
}

// The work limit is never mistaken for an answer or a refusal: inside a body the call
// is not handled, inside a check the residual is NaN.
TEST(NumericalData, WorkLimitStopsBodiesAndChecks) {
  const std::pair<const char*, SolveInputs> examples[] = {
      {"polynomial_evaluation", {{"coefficients", "2, -6, 2, -1"}, {"x", "3"}}},
      {"newton_root", {{"coefficients", "1, 0, -2, -5"}, {"x0", "2"}}},
      {"secant_root", {{"coefficients", "1, 0, -2, -5"}, {"x0", "2"}, {"x1", "3"}}},
      {"bisection_root", {{"coefficients", "1, 0, -2"}, {"a", "1"}, {"b", "2"}}},
      {"linear_interpolation", {{"x", "0, 1, 3"}, {"y", "0, 2, 3"}, {"at", "2"}}},
      {"lagrange_interpolation", {{"x", "0, 1, 2"}, {"y", "1, 3, 2"}, {"at", "1.5"}}},
      {"newton_divided_differences", {{"x", "1, 2, 4"}, {"y", "1, 4, 16"}}},
      {"natural_cubic_spline", {{"x", "0, 1, 2"}, {"y", "0, 1, 0"}, {"at", "0.5"}}},
      {"clamped_cubic_spline", {{"x", "0, 1, 2"}, {"y", "0, 1, 0"}, {"slope_start", "1"}, {"slope_end", "-1"}, {"at", "0.5"}}},
      {"interpolating_polynomial", {{"x", "0, 1, 2"}, {"y", "1, 3, 7"}}},
  };
  for (const auto& [key, example] : examples) {
    const DispatchRow* row = nullptr;
    for (const DispatchRow& r : dispatch_table()) {
      if (r.key == key) row = &r;
    }
    ASSERT_NE(row, nullptr) << key;
    const ov::CoercedInputs inputs = coerced_inputs(key, example);
    std::vector<ScriptValue> args;
    for (std::string_view symbol : row->inputs) {
      if (!symbol.empty()) args.push_back(ov::value_from_coerced_input(inputs.at(std::string(symbol))));
    }
    double unlimited = 1.0;
    expect_work_limit_stops(*row, inputs, std::move(args), unlimited);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(unlimited, 0.0) << key;
  }
}

}  // namespace
}  // namespace la
