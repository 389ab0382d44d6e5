// A polynomial's value, derivative, rounding scale and root test in plain doubles and
// through the runtime's operators: the oracles the range-safe polynomial kernels are
// held to, digit for digit, wherever their numbers stay in the normal range.
//
// Coefficients come highest power first: [c0, c1, ..., cn] stands for
// c0 x^n + c1 x^(n-1) + ... + cn.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>

#include "kernels/exact_support.hpp"
#include "la/input_parsing.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/ops.hpp"

namespace la::test::polynomial_oracles {

using ov::ScriptError;
using ov::ScriptResult;
using ov::ScriptValue;
using ov::ValueVec;

inline ov::ScriptResultOf<const ValueVec*> coefficient_items(const ScriptValue& v) {
  const ValueVec* xs = sequence_items(v);
  if (!xs) return ScriptError::type("object is not iterable");
  return xs;
}

// p(x) by Horner's rule from 0.0 in doubles, two steps per coefficient.
inline ov::ScriptResultOf<double> horner_of_doubles(std::span<const double> coefficients, double x) {
  double acc = 0.0;
  for (double c : coefficients) {
    OV_TRY(ov::charge_step());
    OV_TRY(ov::charge_step());
    acc = acc * x;
    acc = acc + c;
  }
  return acc;
}

// p(x) by Horner's rule from the Float 0.0 through the runtime's * and +.
inline ScriptResult evaluate_polynomial_horner(const ScriptValue& coefficients, const ScriptValue& x) {
  const ValueVec* c = OV_TRY(coefficient_items(coefficients));
  ScriptValue acc = ScriptValue::from_float(0.0);
  for (const ScriptValue& coefficient : *c) acc = OV_TRY(ov::op_add(OV_TRY(ov::op_mul(acc, x)), coefficient));
  return acc;
}

// The coefficients of p', each c_i * (n - i) through the runtime's *; a constant gives [0.0].
inline ScriptResult polynomial_derivative(const ScriptValue& coefficients) {
  const ValueVec* c = OV_TRY(coefficient_items(coefficients));
  if (c->size() <= 1) return ov::value_new_list({ScriptValue::from_float(0.0)});
  const auto n = static_cast<std::int64_t>(c->size()) - 1;
  ValueVec d;
  for (std::int64_t i = 0; i < n; ++i) {
    d.push_back(OV_TRY(ov::op_mul((*c)[static_cast<std::size_t>(i)], ScriptValue::from_int(n - i))));
  }
  return ov::value_new_list(std::move(d));
}

// sum |c_i| |x|^(n-i), correctly rounded (fsum): the size of the terms whose rounding
// errors add up in a Horner evaluation at x. Overflow when a power overflows.
inline ScriptResult polynomial_absolute_bound(const ScriptValue& coefficients, const ScriptValue& x) {
  const ValueVec* c = OV_TRY(coefficient_items(coefficients));
  const ScriptValue ax = OV_TRY(ov::builtin_abs(x));
  const auto n = static_cast<std::int64_t>(c->size()) - 1;
  ValueVec terms;
  for (std::int64_t i = 0; i <= n; ++i) {
    const ScriptValue power = OV_TRY(ov::op_pow(ax, ScriptValue::from_int(n - i)));
    const ScriptValue size = OV_TRY(ov::builtin_abs((*c)[static_cast<std::size_t>(i)]));
    terms.push_back(OV_TRY(ov::op_mul(size, power)));
  }
  return ov::builtin_fsum(ov::value_new_list(std::move(terms)));
}

// Bool: a thousand rounding units (the decimal 2.2e-16) of the evaluation's scale,
// floored at 1e-300, moved along the tangent, shift x by less than 1e-12 relative to
// max(1, |x|). Never true at a multiple root.
inline ScriptResult is_simple_well_conditioned_root(const ScriptValue& coefficients, const ScriptValue& x) {
  const ScriptValue derivative = OV_TRY(polynomial_derivative(coefficients));
  const double d = std::fabs(OV_TRY(ov::builtin_float(OV_TRY(evaluate_polynomial_horner(derivative, x)))).as_float());
  const double ax = std::fabs(OV_TRY(ov::builtin_float(x)).as_float());
  OV_TRY(ov::charge_step());
  const double scale = 1e-12 * OV_TRY(runtime_max(1.0, ax));
  OV_TRY(ov::charge_step());
  const double right = d * scale;
  const double bound = OV_TRY(ov::builtin_float(OV_TRY(polynomial_absolute_bound(coefficients, x)))).as_float();
  OV_TRY(ov::charge_step());
  const double unit = 1000.0 * 2.2e-16;
  OV_TRY(ov::charge_step());
  const double left = unit * OV_TRY(runtime_max(bound, 1e-300));
  OV_TRY(ov::charge_step());
  return ScriptValue::from_bool(left < right);
}

}  // namespace la::test::polynomial_oracles
