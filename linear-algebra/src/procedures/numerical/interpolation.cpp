// Interpolation of tabulated points: the broken line, the Lagrange form, the Newton
// divided differences and the coefficients of the interpolating polynomial. Every
// body reads the table exactly (0.1 is 1/10), computes in exact rationals and rounds
// each output once; so x = (0.1, 0.2, 0.3), y = (1, 2, 3) gives the coefficients
// exactly [0.0, 10.0, 0.0], without rounding noise.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <optional>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/exact_kernels.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/power_coefficients.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la/tabulated_data.hpp"
#include "la/wide_double.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/ops.hpp"
#include "procedures/numerical/exact_steps.hpp"
#include "procedures/numerical/interpolation_values.hpp"
#include "procedures/numerical/numerical_procedures.hpp"

namespace la {

using namespace numerical;
using ov::ScriptError;
using ov::ScriptResultOf;

namespace {

// Beyond 15 points the coefficients of the power form lose every digit in doubles.
constexpr std::size_t kMaxInterpolatingPoints = 15;

ScriptResultOf<double> float_of(const ScriptValue& v) { return OV_TRY(ov::builtin_float(v)).as_float(); }

}  // namespace

// ---- Piecewise linear interpolation ------------------------------------------------------

ScriptResult linear_interpolation_body(ScriptValue x, ScriptValue y, ScriptValue at) {
  const Table tab = table_of(OV_TRY(parse_xy_data_input(x, y, 2, true, true)));
  const Rational t = rational_of(OV_TRY(to_exact_number(at, "at")));
  OV_TRY(require_within_table(tab.xs, t));
  const std::size_t k = OV_TRY(piece_index(tab.xs, t));
  OV_TRY(charge_steps(5));
  // The width is never zero: the x values are strictly increasing.
  const Rational value = tab.ys[k] + (tab.ys[k + 1] - tab.ys[k]) * (t - tab.xs[k]) / (tab.xs[k + 1] - tab.xs[k]);
  steps::NearestDoubles shown;
  const double v = shown.round(value);
  return steps::result_with_lines({{"value", ScriptValue::from_float(v)}},
                                  {steps::below_range_line({shown.shown_one("the interpolated value")})});
}

ov::NativeOutcome linear_interpolation_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<linear_interpolation_body>, {"x", "y", "at"}, {"value"});
}

// ---- Lagrange interpolation ----------------------------------------------------------------

ScriptResult lagrange_interpolation_body(ScriptValue x, ScriptValue y, ScriptValue at) {
  const Table tab = table_of(OV_TRY(parse_xy_data_input(x, y, 1, true, false)));
  const Rational t = rational_of(OV_TRY(to_exact_number(at, "at")));
  const std::size_t n = tab.xs.size();
  // Per point: a subtraction, a subtraction, a division and a product for each other
  // point, then a product and a sum. Nothing in the loop can fail, so the whole charge
  // is made first.
  OV_TRY(charge_steps(n * (4 * (n - 1) + 2)));
  bool rounded_to_zero = false;
  const double value = lagrange_form_value(tab.xs, tab.ys, t, &rounded_to_zero);
  return steps::result_with_lines(
      {{"value", ScriptValue::from_float(value)}},
      {steps::below_range_line({steps::shown_one("the interpolated value", value, rounded_to_zero)})});
}

ScriptResult neville_value(const ScriptValue& x, const ScriptValue& y, const ScriptValue& t_value) {
  const std::vector<Rational> xs = rationals_of(OV_TRY(to_exact_vector(x)));
  const std::vector<Rational> ys = rationals_of(OV_TRY(to_exact_vector(y)));
  std::optional<Rational> maybe_t = ov::value_to_rational(t_value);
  if (!maybe_t) return ScriptError::type("the point must be exact");
  const std::size_t n = std::min(xs.size(), ys.size());
  if (n == 0) return ScriptError::index();
  // Seven operations per entry of the table, the entries column by column; a repeated
  // x value makes its entry divide by zero, after that entry's charge.
  std::size_t entries = 0;
  for (std::size_t k = 1; k < n; ++k) {
    for (std::size_t i = 0; i + k < n; ++i) {
      ++entries;
      if (xs[i] == xs[i + k]) {
        OV_TRY(charge_steps(7 * entries));
        return ScriptError::zero_division();
      }
    }
  }
  OV_TRY(charge_steps(7 * entries));
  return ScriptValue::from_float(neville_table_value(xs, ys, n, *maybe_t));
}

ov::NativeOutcome lagrange_interpolation_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  // An independent second computation (Neville's scheme) of the same exact value.
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    const ScriptValue t = OV_TRY(to_exact_number(OV_TRY(dict_get(in, "at")), "input"));
    const double reference = OV_TRY(float_of(OV_TRY(neville_value(OV_TRY(dict_get(in, "x")), OV_TRY(dict_get(in, "y")), t))));
    const double value = OV_TRY(float_of(OV_TRY(dict_get(out, "value"))));
    OV_TRY(charge_steps(2));
    return ScriptValue::from_float(std::fabs(value - reference) / OV_TRY(runtime_max(1.0, std::fabs(reference))));
  });
}

// ---- Newton divided differences ----------------------------------------------------------

ScriptResult newton_divided_differences_body(ScriptValue x, ScriptValue y) {
  const Table tab = table_of(OV_TRY(parse_xy_data_input(x, y, 1, true, false)));
  const std::size_t n = tab.xs.size();
  // A subtraction, a subtraction and a division per entry of the table; nothing in the
  // loop can fail, so the whole charge is made first.
  OV_TRY(charge_steps(3 * (n * (n - 1) / 2)));
  bool rounded_to_zero = false;
  const std::vector<double> coefficients = divided_differences(tab.xs, tab.ys, &rounded_to_zero);
  return steps::result_with_lines({{"coefficients", ov::value_new_float_list(coefficients)}},
                                  {steps::below_range_line({{"divided differences", coefficients, rounded_to_zero}})});
}

ov::NativeOutcome newton_divided_differences_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<newton_divided_differences_body>, {"x", "y"},
                            {"coefficients"});
}

// ---- Interpolating polynomial --------------------------------------------------------------

ScriptResult interpolating_polynomial_body(ScriptValue x, ScriptValue y) {
  const ScriptValue parsed = OV_TRY(parse_xy_data_input(x, y, 1, true, false));
  const ov::ValueVec& xs = ov::list_box(ov::tuple_box(parsed).items[0]).items;
  const std::size_t n = xs.size();
  if (n > kMaxInterpolatingPoints) {
    return ScriptError::value("at most 15 points (the coefficients of a higher-degree interpolant are ill conditioned)");
  }
  // The Vandermonde rows [x_i^0, x_i^1, ..., x_i^(n-1)], exact.
  ov::ValueVec rows;
  rows.reserve(n);
  for (const ScriptValue& xi : xs) {
    const Rational& v = rational_of(xi);
    ov::ValueVec row;
    row.reserve(n);
    Rational power(1);
    for (std::size_t k = 0; k < n; ++k) {
      row.push_back(ov::new_fraction_value(power));
      power *= v;
    }
    rows.push_back(ov::value_new_list(std::move(row)));
  }
  // Each coefficient rounded from its numerator and denominator, with no gcd.
  const ScaledIntegers c =
      OV_TRY(solve_exact_system_scaled(ov::value_new_list(std::move(rows)), ov::tuple_box(parsed).items[1]));
  double x_largest = 0.0, y_largest = 0.0;
  for (const ScriptValue& v : xs) x_largest = std::max(x_largest, std::fabs(ov::rational_to_float(rational_of(v))));
  for (const ScriptValue& v : ov::list_box(ov::tuple_box(parsed).items[1]).items) {
    y_largest = std::max(y_largest, std::fabs(ov::rational_to_float(rational_of(v))));
  }
  const std::optional<std::vector<double>> coefficients =
      round_power_coefficients(c.nums, c.den, 1, x_largest, y_largest);
  // Nothing comes back only where a coefficient underflows to 0 whose term does not.
  if (!coefficients) {
    return ScriptError::value(
        "a coefficient lies below the range of double-precision numbers, and rounding it to 0 would move the "
        "polynomial off the data points");
  }
  // c_k is 0 exactly where its numerator is.
  steps::NearestDoubles shown;
  for (std::size_t k = 0; k < coefficients->size(); ++k) shown.note((*coefficients)[k], sgn(c.nums[k]) != 0);
  const ScriptValue result = steps::result_with_lines({{"coefficients", ov::value_new_float_list(*coefficients)}},
                                                      {steps::below_range_line({shown.shown("coefficients")})});
  // A coefficient rounded below the normal range keeps only the digits a subnormal holds:
  // times |x|^k its rounding may outweigh the data's (a c_2 near 1e-317 beside points at
  // 1.8e308), and then no double coefficients fit the points. That is the cause to state;
  // the fit is measured as the check measures it, only where such a coefficient is shown
  // (a coefficient past the largest double is the result builder's to refuse).
  const bool subnormal = has_subnormal(*coefficients);
  const bool finite = std::all_of(coefficients->begin(), coefficients->end(), [](double c) { return std::isfinite(c); });
  if (subnormal && finite) {
    const ScriptValue table = result_dict({{"x", ov::tuple_box(parsed).items[0]}, {"y", ov::tuple_box(parsed).items[1]}});
    const double misfit = OV_TRY(check_interpolating_polynomial(table, result)).as_float();
    if (!(misfit <= kAcceptedResidual)) return ScriptError::value(std::string(kNumbersTooSmall));
  }
  return result;
}

ScriptResult check_interpolating_polynomial(const ScriptValue& inputs, const ScriptValue& outputs) {
  const std::vector<double> c = OV_TRY(coefficient_doubles(OV_TRY(dict_get(outputs, "coefficients"))));
  const ScriptValue x = OV_TRY(dict_get(inputs, "x"));
  const ov::ValueVec* xs = sequence_items(x);
  if (!xs) return ScriptError::type("object is not iterable");
  if (c.size() != xs->size()) return read_failure_residual();
  const ov::ValueVec* ys = sequence_items(OV_TRY(dict_get(inputs, "y")));
  if (!ys) return ScriptError::type("object is not iterable");
  const std::size_t points = std::min(xs->size(), ys->size());
  if (points == 0) return ScriptError::value("min() arg is an empty sequence");
  // In numbers whose exponents have no bound: the powers x^k and the terms c_k x^k of
  // points near 1e30 already pass the double range, cancelling to values of the size
  // of y.
  std::vector<WideDouble> terms(c.size()), sizes(c.size());
  std::vector<double> scratch;
  const WideDouble one(1.0);
  double worst = 0.0;
  for (std::size_t i = 0; i < points; ++i) {
    const WideDouble xi(OV_TRY(float_of((*xs)[i])));
    WideDouble power = one;
    for (std::size_t k = 0; k < c.size(); ++k) {
      OV_TRY(charge_steps(1));
      terms[k] = WideDouble(c[k]) * power;
      sizes[k] = terms[k].abs();
      power = power * xi;
    }
    const WideDouble p = wide_sum(terms, scratch);
    const WideDouble s = wide_sum(sizes, scratch);
    OV_TRY(charge_steps(3));
    const WideDouble misfit = (p + -WideDouble(OV_TRY(float_of((*ys)[i])))).abs();
    const double r = (misfit / (smaller_magnitude(one, s) ? s : one)).to_double();
    worst = i == 0 ? r : OV_TRY(runtime_max(worst, r));
  }
  return ScriptValue::from_float(worst);
}

ov::NativeOutcome interpolating_polynomial_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) {
    return check_interpolating_polynomial(in, out);
  });
}

}  // namespace la
