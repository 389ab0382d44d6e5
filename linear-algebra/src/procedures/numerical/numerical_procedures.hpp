// The numerical-method capabilities: roots of polynomials (Newton, secant, bisection),
// polynomial evaluation, interpolation (linear, Lagrange, divided differences, the
// interpolating polynomial) and cubic splines (natural and clamped ends): their
// bodies, result builders and the checks that are functions of their own.
//
// A body takes its inputs in the model's order and returns the Dict of outputs or a
// Value refusal; a builder hands the body's result to the shared result builder with
// the capability's check.
#pragma once

#include "ov/model.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// ---- Roots of polynomials ----------------------------------------------------------

// Float 0.0 when outputs["root"] is a root of inputs["coefficients"] to double
// precision (p is 0 there, or changes sign within 1e-12 relative), FAILURE_RESIDUAL
// otherwise or outside the interval (a Tuple (lo, hi), or None for no interval).
ScriptResult check_polynomial_root(const ScriptValue& inputs, const ScriptValue& outputs, const ScriptValue& interval);
// The builder of newton_root and secant_root.
ov::NativeOutcome build_root_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult newton_root_body(ScriptValue coefficients, ScriptValue x0);
ScriptResult secant_root_body(ScriptValue coefficients, ScriptValue x0, ScriptValue x1);

ScriptResult bisection_root_body(ScriptValue coefficients, ScriptValue a, ScriptValue b);
ov::NativeOutcome bisection_root_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult polynomial_evaluation_body(ScriptValue coefficients, ScriptValue x);
ov::NativeOutcome polynomial_evaluation_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

// ---- Interpolation -------------------------------------------------------------------

ScriptResult linear_interpolation_body(ScriptValue x, ScriptValue y, ScriptValue at);
ov::NativeOutcome linear_interpolation_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult lagrange_interpolation_body(ScriptValue x, ScriptValue y, ScriptValue at);
ov::NativeOutcome lagrange_interpolation_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
// The check's reference: the interpolant through the points at the exact t by
// Neville's scheme, as a Float.
ScriptResult neville_value(const ScriptValue& x, const ScriptValue& y, const ScriptValue& t);

ScriptResult newton_divided_differences_body(ScriptValue x, ScriptValue y);
ov::NativeOutcome newton_divided_differences_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult interpolating_polynomial_body(ScriptValue x, ScriptValue y);
ov::NativeOutcome interpolating_polynomial_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
// The check's misfit: max over the points of |p(x_i) - y_i| / max(1, sum |c_k x_i^k|),
// p evaluated from the reported float coefficients with correctly rounded sums.
ScriptResult check_interpolating_polynomial(const ScriptValue& inputs, const ScriptValue& outputs);

// ---- Cubic splines -------------------------------------------------------------------

ScriptResult natural_cubic_spline_body(ScriptValue x, ScriptValue y, ScriptValue at);
ov::NativeOutcome natural_cubic_spline_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult clamped_cubic_spline_body(ScriptValue x, ScriptValue y, ScriptValue slope_start, ScriptValue slope_end,
                                       ScriptValue at);
ov::NativeOutcome clamped_cubic_spline_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

}  // namespace la
