// Coefficient input and the double-precision kernels of a polynomial. The evaluation
// runs in doubles whenever the coefficients and the point are plain numbers (what the
// dispatcher hands over); it is then bitwise the runtime's Float arithmetic, charged
// the same two steps per coefficient. Exact coefficients go through the operators.
#include <cmath>

#include "kernels/exact_support.hpp"
#include "la/input_parsing.hpp"
#include "la/polynomial_kernels.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"

namespace la {

using ov::ScriptError;
using ov::Tag;

namespace {

bool is_plain_number(const ScriptValue& v) { return v.is(Tag::Float) || v.is(Tag::Int); }

double plain_double(const ScriptValue& v) {
  return v.is(Tag::Float) ? v.as_float() : static_cast<double>(v.as_int());
}

ov::ScriptResultOf<const ValueVec*> require_items(const ScriptValue& v) {
  const ValueVec* xs = sequence_items(v);
  if (!xs) return ScriptError::type("object is not iterable");
  return xs;
}

}  // namespace

ScriptResult parse_polynomial_input(const ScriptValue& value, std::string_view name) {
  ScriptValue list = OV_TRY(parse_vector_input(value, name, std::nullopt, 1, kMaxPolynomialCoefficients));
  ValueVec& c = ov::list_box(list).items;
  std::size_t lead = 0;
  while (c.size() - lead > 1 && ov::value_eq(c[lead], ScriptValue::from_int(0))) ++lead;
  if (lead > 0) c.erase(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(lead));
  return list;
}

ov::ScriptResultOf<double> horner_of_doubles(std::span<const double> coefficients, double x) {
  double acc = 0.0;
  for (double c : coefficients) {
    OV_TRY(ov::charge_step());
    OV_TRY(ov::charge_step());
    acc = acc * x;
    acc = acc + c;
  }
  return acc;
}

ov::ScriptResultOf<std::vector<double>> coefficient_doubles(const ScriptValue& coefficients) {
  const ValueVec* c = OV_TRY(require_items(coefficients));
  std::vector<double> out;
  out.reserve(c->size());
  for (const ScriptValue& v : *c) out.push_back(OV_TRY(ov::builtin_float(v)).as_float());
  return out;
}

ScriptResult evaluate_polynomial_horner(const ScriptValue& coefficients, const ScriptValue& x) {
  const ValueVec* c = OV_TRY(require_items(coefficients));
  bool plain = is_plain_number(x);
  for (std::size_t i = 0; plain && i < c->size(); ++i) plain = is_plain_number((*c)[i]);
  if (plain) {
    double buf[kMaxPolynomialCoefficients];
    if (c->size() <= kMaxPolynomialCoefficients) {
      for (std::size_t i = 0; i < c->size(); ++i) buf[i] = plain_double((*c)[i]);
      return ScriptValue::from_float(OV_TRY(horner_of_doubles(std::span(buf, c->size()), plain_double(x))));
    }
  }
  ScriptValue acc = ScriptValue::from_float(0.0);
  for (const ScriptValue& coefficient : *c) acc = OV_TRY(ov::op_add(OV_TRY(ov::op_mul(acc, x)), coefficient));
  return acc;
}

ScriptResult polynomial_derivative(const ScriptValue& coefficients) {
  const ValueVec* c = OV_TRY(require_items(coefficients));
  if (c->size() <= 1) return ov::value_new_list({ScriptValue::from_float(0.0)});
  const auto n = static_cast<std::int64_t>(c->size()) - 1;
  ValueVec d;
  d.reserve(c->size() - 1);
  for (std::int64_t i = 0; i < n; ++i) {
    d.push_back(OV_TRY(ov::op_mul((*c)[static_cast<std::size_t>(i)], ScriptValue::from_int(n - i))));
  }
  return ov::value_new_list(std::move(d));
}

ScriptResult polynomial_absolute_bound(const ScriptValue& coefficients, const ScriptValue& x) {
  const ValueVec* c = OV_TRY(require_items(coefficients));
  const ScriptValue ax = OV_TRY(ov::builtin_abs(x));
  const auto n = static_cast<std::int64_t>(c->size()) - 1;
  ValueVec terms;
  terms.reserve(c->size());
  for (std::int64_t i = 0; i <= n; ++i) {
    const ScriptValue power = OV_TRY(ov::op_pow(ax, ScriptValue::from_int(n - i)));
    const ScriptValue size = OV_TRY(ov::builtin_abs((*c)[static_cast<std::size_t>(i)]));
    terms.push_back(OV_TRY(ov::op_mul(size, power)));
  }
  return ov::builtin_fsum(ov::value_new_list(std::move(terms)));
}

ScriptResult is_simple_well_conditioned_root(const ScriptValue& coefficients, const ScriptValue& x) {
  const ScriptValue derivative = OV_TRY(polynomial_derivative(coefficients));
  const double d = std::fabs(OV_TRY(ov::builtin_float(OV_TRY(evaluate_polynomial_horner(derivative, x)))).as_float());
  const double ax = std::fabs(OV_TRY(ov::builtin_float(x)).as_float());
  OV_TRY(ov::charge_step());
  const double scale = 1e-12 * OV_TRY(runtime_max(1.0, ax));
  OV_TRY(ov::charge_step());
  const double right = d * scale;
  const double bound = OV_TRY(ov::builtin_float(OV_TRY(polynomial_absolute_bound(coefficients, x)))).as_float();
  // The unit is the decimal 2.2e-16, not the exact machine epsilon; the floor keeps the
  // left side positive when every term is 0.
  OV_TRY(ov::charge_step());
  const double unit = 1000.0 * 2.2e-16;
  OV_TRY(ov::charge_step());
  const double left = unit * OV_TRY(runtime_max(bound, 1e-300));
  OV_TRY(ov::charge_step());
  return ScriptValue::from_bool(left < right);
}

}  // namespace la
