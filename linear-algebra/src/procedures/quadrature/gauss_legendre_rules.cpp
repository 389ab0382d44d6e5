// The Gauss-Legendre capabilities: the nodes and weights of the n-point rule on
// [-1, 1], and the integral of a polynomial over [a, b] by that rule mapped onto it.
//
// Everything is in doubles. The rule is exactly symmetric (see the node kernel), which
// the rule's check relies on: its odd moments must come out exactly 0.0. The
// integral's check recomputes the same rule with a different final summation, so it
// accepts the rule's estimate (not the exact integral) and catches a wrong sum.
#include <cmath>
#include <span>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/gauss_legendre.hpp"
#include "la/input_parsing.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"
#include "procedures/quadrature/quadrature_procedures.hpp"
#include "procedures/quadrature/quadrature_steps.hpp"
#include "procedures/vectors/vector_steps.hpp"

namespace la {

using namespace quadrature;
using ov::ScriptError;
using ov::ValueVec;
using steps::refuse;
using steps::result_dict;

namespace {

constexpr std::int64_t kMaxGaussPoints = 40;

// The value the rule's check reduces to its residual.
ScriptResult gauss_legendre_rule_check_value(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue n_value = OV_TRY(ov::builtin_int(OV_TRY(dict_get(inputs, "n"))));
  const ScriptValue nodes = OV_TRY(dict_get(outputs, "nodes"));
  const ScriptValue weights = OV_TRY(dict_get(outputs, "weights"));
  const std::int64_t n = OV_TRY(ov::value_to_i64(n_value));
  const ValueVec* x = sequence_items(nodes);
  const ValueVec* w = sequence_items(weights);
  if (x == nullptr || w == nullptr) return ScriptError::type("nodes and weights must be lists");
  if (static_cast<std::int64_t>(x->size()) != n || static_cast<std::int64_t>(w->size()) != n) {
    return read_failure_residual();
  }
  if (!ov::value_eq(nodes, OV_TRY(ov::builtin_sorted(nodes, false)))) return read_failure_residual();

  // Each moment x^k against its exact integral 2/(k+1) (0 for odd k); an odd moment is
  // measured against 0.001/(k+1), so a rule that breaks symmetry by 1e-12 fails.
  double worst = 0.0;
  std::vector<double> terms(static_cast<std::size_t>(n));
  for (std::int64_t k = 0; k < 2 * n; ++k) {
    const ScriptValue power_of = ScriptValue::from_int(k);
    for (std::size_t i = 0; i < terms.size(); ++i) {
      const ScriptValue power = OV_TRY(ov::op_pow((*x)[i], power_of));
      terms[i] = OV_TRY(number_of(OV_TRY(ov::op_mul((*w)[i], power))));
    }
    const double approx = ov::fsum_doubles(terms);
    OV_TRY(charge_steps(k % 2 == 0 ? 6 : 5));
    const double exact = k % 2 != 0 ? 0.0 : 2.0 / static_cast<double>(k + 1);
    const double floor = 0.001 / static_cast<double>(k + 1);
    const double err = std::fabs(approx - exact) / (floor > exact ? floor : exact);
    if (err > worst) worst = err;
  }
  return ScriptValue::from_float(worst);
}

}  // namespace

ScriptResult gauss_legendre_rule_body(ScriptValue n) {
  if (!OV_TRY(is_whole_in_range(n, 1, kMaxGaussPoints))) return refuse("n must be a whole number from 1 to 40");
  const ScriptValue rule = OV_TRY(compute_gauss_legendre_nodes(OV_TRY(ov::builtin_int(n))));
  const ValueVec& pair = ov::tuple_box(rule).items;
  return result_dict({{"nodes", pair[0]}, {"weights", pair[1]}});
}

double check_gauss_legendre_rule(const ScriptValue& inputs, const ScriptValue& outputs) {
  return residual_of_check(gauss_legendre_rule_check_value(inputs, outputs));
}

ov::NativeOutcome gauss_legendre_rule_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_float_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) {
    return check_gauss_legendre_rule(in, out);
  });
}

// ---- Gauss-Legendre integral ----------------------------------------------------------

namespace {

// The mapped terms w_i p(mid + half x_i) of the rule on [a, b], and half.
struct MappedTerms {
  std::vector<double> terms;
  double half = 0.0;
};

ov::ScriptResultOf<MappedTerms> mapped_terms(std::span<const double> c, double a, double b, const ValueVec& nodes,
                                             const ValueVec& weights) {
  OV_TRY(charge_steps(4));
  const double mid = (a + b) / 2.0;
  MappedTerms m;
  m.half = (b - a) / 2.0;
  m.terms.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size() && i < weights.size(); ++i) {
    const double x = OV_TRY(number_of(nodes[i]));
    const double w = OV_TRY(number_of(weights[i]));
    OV_TRY(charge_steps(3));
    const double t = mid + m.half * x;
    m.terms.push_back(w * OV_TRY(horner_of_doubles(c, t)));
  }
  return m;
}

}  // namespace

ScriptResult gauss_legendre_integral_body(ScriptValue coefficients, ScriptValue a, ScriptValue b, ScriptValue n) {
  const ScriptValue p = OV_TRY(parse_polynomial_input(coefficients, "coefficients"));
  OV_TRY(require_finite_real(a, "a"));
  OV_TRY(require_finite_real(b, "b"));
  if (!ov::value_is_true(OV_TRY(ov::op_lt(a, b)))) return refuse("the interval must have a < b");
  const ScriptValue rule = OV_TRY(gauss_legendre_rule_body(std::move(n)));
  const ScriptValue nodes = OV_TRY(dict_get(rule, "nodes"));
  const ScriptValue weights = OV_TRY(dict_get(rule, "weights"));
  const std::vector<double> c = OV_TRY(coefficient_doubles(p));
  const MappedTerms m = OV_TRY(mapped_terms(c, OV_TRY(number_of(a)), OV_TRY(number_of(b)), ov::list_box(nodes).items,
                                            ov::list_box(weights).items));
  OV_TRY(ov::charge_step());
  return result_dict({{"integral", ScriptValue::from_float(m.half * ov::fsum_doubles(m.terms))}});
}

ScriptResult gauss_legendre_reference_sum(const ScriptValue& coefficients, const ScriptValue& a, const ScriptValue& b,
                                          const ScriptValue& n) {
  const ScriptValue rule = OV_TRY(compute_gauss_legendre_nodes(n));
  const ValueVec& pair = ov::tuple_box(rule).items;
  const ValueVec& nodes = ov::list_box(pair[0]).items;
  const std::vector<double> c = OV_TRY(coefficient_doubles(coefficients));
  const MappedTerms m =
      OV_TRY(mapped_terms(c, OV_TRY(number_of(a)), OV_TRY(number_of(b)), nodes, ov::list_box(pair[1]).items));
  // The negative nodes' terms and the others' (the middle node 0 among them), each
  // sum correctly rounded, then added: the body's single sum rounds differently only
  // in the last place, a wrong term or a lost node shows.
  std::vector<double> negative, rest;
  for (std::size_t i = 0; i < m.terms.size(); ++i) {
    OV_TRY(ov::charge_step());
    (nodes[i].as_float() < 0.0 ? negative : rest).push_back(m.terms[i]);
  }
  OV_TRY(charge_steps(2));
  return ScriptValue::from_float(m.half * (ov::fsum_doubles(negative) + ov::fsum_doubles(rest)));
}

ScriptValue gauss_legendre_integral_build_result_closure(ScriptValue outputs, ScriptValue inputs) {
  return ov::value_new_function([outputs = std::move(outputs), inputs = std::move(inputs)](
                                    std::span<const ScriptValue> args) -> ScriptResult {
    const ScriptValue reference = args.empty() ? ScriptValue::none() : args[0];
    const double R = OV_TRY(number_of(reference));
    const double I = OV_TRY(number_of(OV_TRY(dict_get(outputs, "integral"))));
    const double a = OV_TRY(number_of(OV_TRY(dict_get(inputs, "a"))));
    const double b = OV_TRY(number_of(OV_TRY(dict_get(inputs, "b"))));
    const std::vector<double> c = OV_TRY(numbers_of(OV_TRY(dict_get(inputs, "coefficients"))));
    if (c.empty()) return ScriptError::value("max() arg is an empty sequence");
    double cmax = std::fabs(c[0]);
    for (double ck : c) cmax = std::fabs(ck) > cmax ? std::fabs(ck) : cmax;
    OV_TRY(charge_steps(c.size() + 8));
    const double err = std::fabs(I - R);
    const double width = b - a;
    double radius = 1.0;
    if (std::fabs(a) > radius) radius = std::fabs(a);
    if (std::fabs(b) > radius) radius = std::fabs(b);
    // The size of the terms the estimate is made of: width times the largest
    // coefficient times the largest power of the farthest point (an overflow here is
    // a failed check, not a result).
    const ScriptValue power = OV_TRY(ov::float_pow(radius, static_cast<double>(c.size() - 1)));
    const double bound = (width * cmax) * power.as_float();
    double scale = 1.0;
    if (std::fabs(R) > scale) scale = std::fabs(R);
    if (bound > scale) scale = bound;
    return ScriptValue::from_float(err / scale);
  });
}

ov::NativeOutcome gauss_legendre_integral_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    const ScriptValue closure = gauss_legendre_integral_build_result_closure(out, in);
    const ScriptValue n = OV_TRY(ov::builtin_int(OV_TRY(dict_get(in, "n"))));
    const ScriptValue reference = OV_TRY(gauss_legendre_reference_sum(
        OV_TRY(dict_get(in, "coefficients")), OV_TRY(dict_get(in, "a")), OV_TRY(dict_get(in, "b")), n));
    return ov::call_function_value(closure, std::span<const ScriptValue>(&reference, 1));
  });
}

}  // namespace la
