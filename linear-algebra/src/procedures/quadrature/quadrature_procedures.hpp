// The quadrature, differentiation and discrete Poisson capabilities: composite
// midpoint, trapezoidal and Simpson rules, Gauss-Legendre nodes and weights and the
// Gauss-Legendre integral of a polynomial, the derivative of equally spaced samples, and
// the discrete Poisson problems in one and two dimensions.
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

ScriptResult midpoint_rule_body(ScriptValue coefficients, ScriptValue a, ScriptValue b, ScriptValue n);
ov::NativeOutcome midpoint_rule_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult trapezoid_rule_body(ScriptValue x, ScriptValue y);
ov::NativeOutcome trapezoid_rule_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult simpson_rule_body(ScriptValue x, ScriptValue y);
ov::NativeOutcome simpson_rule_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult gauss_legendre_rule_body(ScriptValue n);
ov::NativeOutcome gauss_legendre_rule_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
// Integrates x^0 .. x^(2n-1) with the reported rule against the exact moments.
double check_gauss_legendre_rule(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult gauss_legendre_integral_body(ScriptValue coefficients, ScriptValue a, ScriptValue b, ScriptValue n);
ov::NativeOutcome gauss_legendre_integral_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
// The same rule summed another way: the terms of the negative nodes and of the others
// each correctly rounded, then added. n is an Int; the coefficients as entered.
ScriptResult gauss_legendre_reference_sum(const ScriptValue& coefficients, const ScriptValue& a,
                                          const ScriptValue& b, const ScriptValue& n);
// The check's comparison: a function value capturing the reported Dict and the inputs
// Dict, called with the reference estimate.
ScriptValue gauss_legendre_integral_build_result_closure(ScriptValue outputs, ScriptValue inputs);

ScriptResult numerical_derivative_body(ScriptValue y, ScriptValue h);
ov::NativeOutcome numerical_derivative_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult poisson_1d_body(ScriptValue f, ScriptValue L);
ov::NativeOutcome poisson_1d_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_poisson_1d(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult poisson_2d_body(ScriptValue f, ScriptValue h);
ov::NativeOutcome poisson_2d_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_poisson_2d(const ScriptValue& inputs, const ScriptValue& outputs);

}  // namespace la
