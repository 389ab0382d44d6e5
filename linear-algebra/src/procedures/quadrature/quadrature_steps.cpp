/*
 * Reads runtime values into doubles, tests counts, and validates and exactly integrates a
 * polynomial. Errors travel back through OV_TRY, so each function stops at its first failing step
 * and the order of the steps decides which error a caller sees.
 */
#include "procedures/quadrature/quadrature_steps.hpp"

#include "kernels/exact_support.hpp"
#include "la/input_parsing.hpp"
#include "la/polynomial_kernels.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"
#include "procedures/steps/runtime_operations.hpp"

namespace la::quadrature {

using ov::ScriptError;
using ov::Tag;

ov::ScriptResultOf<double> number_of(const ScriptValue& x) {
  switch (x.tag()) {
    case Tag::Float: return x.as_float();
    case Tag::Int:
    case Tag::BigInt:
    case Tag::Fraction:
    case Tag::Bool: return ov::value_to_float(x);
    default: return ScriptError::type("a number is required");
  }
}

ov::ScriptResultOf<std::vector<double>> numbers_of(const ScriptValue& seq) {
  const ValueVec* items = sequence_items(seq);
  if (items == nullptr) return ScriptError::type("a list is required");
  std::vector<double> out;
  out.reserve(items->size());
  for (const ScriptValue& x : *items) out.push_back(OV_TRY(number_of(x)));
  return out;
}

ov::ScriptResultOf<bool> is_whole_in_range(const ScriptValue& n, std::int64_t lo, std::int64_t hi) {
  // A Bool converts to a number, as number_of shows, so it is turned away before the conversion.
  if (n.is(Tag::Bool)) return false;
  const ScriptValue whole = OV_TRY(ov::builtin_int(n));
  // 2.5 becomes 2 and differs, so it fails; 3.0 equals 3 and passes.
  if (!ov::value_eq(n, whole)) return false;
  if (!ov::value_is_true(OV_TRY(ov::op_le(ScriptValue::from_int(lo), n)))) return false;
  return ov::value_is_true(OV_TRY(ov::op_le(n, ScriptValue::from_int(hi))));
}

ScriptResult polynomial_over_interval(const ScriptValue& coefficients, const ScriptValue& a, const ScriptValue& b) {
  ScriptValue p = OV_TRY(parse_polynomial_input(coefficients, "coefficients"));
  OV_TRY(require_finite_real(a, "a"));
  OV_TRY(require_finite_real(b, "b"));
  if (!ov::value_is_true(OV_TRY(ov::op_lt(a, b)))) return steps::refuse("the interval must have a < b");
  return p;
}

ov::ScriptResultOf<Rational> exact_integral(const std::vector<Rational>& c, const Rational& a, const Rational& b) {
  const std::size_t d = c.size() - 1;
  // Charged before any arithmetic, so a failed charge costs no work; three coefficients charge 17.
  OV_TRY(charge_steps(5 * c.size() + 2));
  // F(x) = x (c_0 x^d / (d + 1) + ... + c_d / 1).
  std::vector<Rational> q(c.size());
  // For c = {3, 2, 1} each q is 1, so F(x) = x^3 + x^2 + x, and over [0, 2] the result is 14.
  for (std::size_t i = 0; i <= d; ++i) q[i] = c[i] / Rational(static_cast<long>(d + 1 - i));
  auto antiderivative = [&](const Rational& x) {
    Rational h = q[0];
    for (std::size_t i = 1; i <= d; ++i) h = h * x + q[i];
    // The explicit Rational makes the lambda return a value, whatever type h * x has.
    return Rational(h * x);
  };
  return antiderivative(b) - antiderivative(a);
}

}  // namespace la::quadrature
