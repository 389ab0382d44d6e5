// The Gauss-Legendre capabilities: the nodes and weights of the n-point rule on
// [-1, 1], and the integral of a polynomial over [a, b] by that rule mapped onto it.
//
// Everything is in doubles. The rule is exactly symmetric (see the node kernel), which
// the rule's check relies on: its odd moments must come out exactly 0.0. The
// integral's check recomputes the same rule with a different final summation, so it
// accepts the rule's estimate (not the exact integral) and catches a wrong sum. The
// integral's terms leave the doubles only where they pass the double range or fall
// below the normal one; there they keep an exponent of their own (WideDouble).
#include <cfloat>
#include <cmath>
#include <span>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/float_kernels.hpp"
#include "la/gauss_legendre.hpp"
#include "la/input_parsing.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/range_polynomial.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la/wide_double.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"
#include "procedures/quadrature/quadrature_procedures.hpp"
#include "procedures/quadrature/quadrature_steps.hpp"
#include "procedures/steps/exact_numbers.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"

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

// x is the double w stands for, with all its digits: a normal double, or 0 for 0.
bool is_exactly(double x, WideDouble w) {
  return x == 0.0 ? w.is_zero() : normal_or_zero(x) && x == w.to_double();
}

// The rule mapped onto [a, b]: the half-width and the terms w_i p(mid + half x_i), each
// with an exponent of its own, so that a term past the double range (p of degree 3 at
// 1e200) or below it (p of coefficients near 1e-315) keeps its size and digits.
struct MappedTerms {
  std::vector<WideDouble> terms;
  WideDouble half;
  // The half-width, every node and every term are normal doubles or 0: summed as
  // doubles, with the digits they have.
  bool plain = true;

  std::vector<double> doubles() const {
    std::vector<double> out(terms.size());
    for (std::size_t i = 0; i < terms.size(); ++i) out[i] = terms[i].to_double();
    return out;
  }
};

ov::ScriptResultOf<MappedTerms> mapped_terms(const RangePolynomial& p, double a, double b, const ValueVec& nodes,
                                             const ValueVec& weights) {
  OV_TRY(charge_steps(4));
  // Ends beyond half the double range overflow a + b or b - a; halved first, they
  // give the same point and width without passing the range.
  double mid = (a + b) / 2.0;
  if (!std::isfinite(mid)) mid = a / 2.0 + b / 2.0;
  double half = (b - a) / 2.0;
  if (!std::isfinite(half)) half = b / 2.0 - a / 2.0;
  // Below the normal range a half-width or a node rounds to a few bits (half of the
  // smallest double is 0): they are taken with an exponent of their own there.
  const WideDouble wide_mid = (WideDouble(a) + WideDouble(b)) * WideDouble(0.5);
  MappedTerms m;
  m.half = (WideDouble(b) + -WideDouble(a)) * WideDouble(0.5);
  m.plain = is_exactly(mid, wide_mid) && is_exactly(half, m.half);
  if (m.plain) m.half = WideDouble(half);
  m.terms.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size() && i < weights.size(); ++i) {
    const double x = OV_TRY(number_of(nodes[i]));
    const double w = OV_TRY(number_of(weights[i]));
    OV_TRY(charge_steps(3));
    const double offset = half * x;
    const double t = mid + offset;
    // A sum below the normal range is exact; a product there is not.
    const bool node_plain = m.plain && (x == 0.0 || (normal_or_zero(offset) && offset != 0.0));
    const WideDouble value =
        node_plain ? OV_TRY(p.at(t)) : OV_TRY(p.at(wide_mid + m.half * WideDouble(x)));
    m.terms.push_back(WideDouble(w) * value);
    m.plain = node_plain && normal_or_zero(m.terms.back().to_double());
  }
  return m;
}

// half times the correctly rounded sum of the terms: one product of doubles while the
// terms and their sum are doubles; with exponents apart past that.
WideDouble whole_sum_estimate(const MappedTerms& m) {
  if (m.plain) {
    const double sum = ov::fsum_doubles(m.doubles());
    if (std::isfinite(sum)) return WideDouble(m.half.to_double() * sum);
  }
  std::vector<double> scratch;
  return m.half * wide_sum(m.terms, scratch);
}

// The same rule summed in two halves (see gauss_legendre_reference_sum).
ov::ScriptResultOf<WideDouble> reference_estimate(const ScriptValue& coefficients, const ScriptValue& a,
                                                  const ScriptValue& b, const ScriptValue& n) {
  const ScriptValue rule = OV_TRY(compute_gauss_legendre_nodes(n));
  const ValueVec& pair = ov::tuple_box(rule).items;
  const ValueVec& nodes = ov::list_box(pair[0]).items;
  const RangePolynomial p = OV_TRY(RangePolynomial::of(coefficients));
  const MappedTerms m =
      OV_TRY(mapped_terms(p, OV_TRY(number_of(a)), OV_TRY(number_of(b)), nodes, ov::list_box(pair[1]).items));
  // The negative nodes' terms and the others' (the middle node 0 among them), each
  // sum correctly rounded, then added: the body's single sum rounds differently only
  // in the last place, a wrong term or a lost node shows.
  std::vector<WideDouble> negative, rest;
  for (std::size_t i = 0; i < m.terms.size(); ++i) {
    OV_TRY(ov::charge_step());
    (nodes[i].as_float() < 0.0 ? negative : rest).push_back(m.terms[i]);
  }
  OV_TRY(charge_steps(2));
  std::vector<double> scratch;
  if (m.plain) {
    std::vector<double> low(negative.size()), high(rest.size());
    for (std::size_t i = 0; i < low.size(); ++i) low[i] = negative[i].to_double();
    for (std::size_t i = 0; i < high.size(); ++i) high[i] = rest[i].to_double();
    const double sum = ov::fsum_doubles(low) + ov::fsum_doubles(high);
    if (std::isfinite(sum)) return WideDouble(m.half.to_double() * sum);
  }
  return m.half * (wide_sum(negative, scratch) + wide_sum(rest, scratch));
}

// |I - R| / max(1, |R|, (width cmax) radius^d), d the degree once leading zeros are
// dropped (they change neither the estimate nor the size of its terms). In doubles
// while every quantity is one; with exponents apart once the power, the bound or a
// difference passes the double range, so that a bound past it measures rather than
// fails.
ov::ScriptResultOf<double> integral_residual(double I, WideDouble R, const ScriptValue& inputs) {
  const double a = OV_TRY(number_of(OV_TRY(dict_get(inputs, "a"))));
  const double b = OV_TRY(number_of(OV_TRY(dict_get(inputs, "b"))));
  const ScriptValue coefficients = OV_TRY(dict_get(inputs, "coefficients"));
  const std::vector<double> c = OV_TRY(numbers_of(coefficients));
  if (c.empty()) return ScriptError::value("max() arg is an empty sequence");
  const RangePolynomial p = OV_TRY(RangePolynomial::of(coefficients));
  double cmax = std::fabs(c[0]);
  for (double ck : c) cmax = std::fabs(ck) > cmax ? std::fabs(ck) : cmax;
  const auto degree = static_cast<double>(p.size() - 1);
  OV_TRY(charge_steps(c.size() + 8));
  double radius = 1.0;
  if (std::fabs(a) > radius) radius = std::fabs(a);
  if (std::fabs(b) > radius) radius = std::fabs(b);

  const double reference = R.to_double();
  const double err = std::fabs(I - reference);
  const double width = b - a;
  const double power = std::pow(radius, degree);
  const double bound = (width * cmax) * power;
  if (std::isfinite(reference) && std::isfinite(err) && std::isfinite(bound)) {
    double scale = 1.0;
    if (std::fabs(reference) > scale) scale = std::fabs(reference);
    if (bound > scale) scale = bound;
    return err / scale;
  }
  const WideDouble wide_bound =
      ((WideDouble(b) + -WideDouble(a)) * WideDouble(cmax)) * wide_power(radius, static_cast<std::int64_t>(degree));
  WideDouble scale(1.0);
  if (smaller_magnitude(scale, R)) scale = R.abs();
  if (smaller_magnitude(scale, wide_bound)) scale = wide_bound;
  return ((WideDouble(I) + -R).abs() / scale).to_double();
}

}  // namespace

ScriptResult gauss_legendre_integral_body(ScriptValue coefficients, ScriptValue a, ScriptValue b, ScriptValue n) {
  const ScriptValue p = OV_TRY(polynomial_over_interval(coefficients, a, b));
  const ScriptValue rule = OV_TRY(gauss_legendre_rule_body(std::move(n)));
  const ScriptValue nodes = OV_TRY(dict_get(rule, "nodes"));
  const ScriptValue weights = OV_TRY(dict_get(rule, "weights"));
  const RangePolynomial integrand = OV_TRY(RangePolynomial::of(p));
  const MappedTerms m = OV_TRY(mapped_terms(integrand, OV_TRY(number_of(a)), OV_TRY(number_of(b)),
                                            ov::list_box(nodes).items, ov::list_box(weights).items));
  OV_TRY(ov::charge_step());
  const double estimate = whole_sum_estimate(m).to_double();
  if (estimate != 0.0 && !is_subnormal(estimate)) {
    return result_dict({{"integral", ScriptValue::from_float(estimate)}});
  }
  // Below the normal range the estimate keeps only the digits its rounding there leaves,
  // and a 0 may stand for a nonzero value. The rule integrates a polynomial of degree up
  // to 2n - 1 exactly: there its value is the exact integral, shown as its nearest double.
  if (integrand.size() <= 2 * ov::list_box(nodes).items.size()) {
    steps::NearestDoubles shown;
    const double integral =
        shown.round(OV_TRY(exact_integral(steps::exact_items(ov::list_box(p).items), exact_value(a), exact_value(b))));
    return steps::result_with_lines({{"integral", ScriptValue::from_float(integral)}},
                                    {steps::below_range_line({shown.shown_one("the integral")})});
  }
  return steps::result_with_lines({{"integral", ScriptValue::from_float(estimate)}},
                                  {steps::below_range_line({steps::shown_formed_one("the integral", estimate)})});
}

ScriptResult gauss_legendre_reference_sum(const ScriptValue& coefficients, const ScriptValue& a, const ScriptValue& b,
                                          const ScriptValue& n) {
  return ScriptValue::from_float(OV_TRY(reference_estimate(coefficients, a, b, n)).to_double());
}

ScriptValue gauss_legendre_integral_build_result_closure(ScriptValue outputs, ScriptValue inputs) {
  return ov::value_new_function([outputs = std::move(outputs), inputs = std::move(inputs)](
                                    std::span<const ScriptValue> args) -> ScriptResult {
    const ScriptValue reference = args.empty() ? ScriptValue::none() : args[0];
    const double R = OV_TRY(number_of(reference));
    const double I = OV_TRY(number_of(OV_TRY(dict_get(outputs, "integral"))));
    return ScriptValue::from_float(OV_TRY(integral_residual(I, WideDouble(R), inputs)));
  });
}

ov::NativeOutcome gauss_legendre_integral_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    const ScriptValue n = OV_TRY(ov::builtin_int(OV_TRY(dict_get(in, "n"))));
    // The reference keeps its own exponent: near the top of the double range the two
    // summations may round to either side of the largest double.
    const WideDouble reference = OV_TRY(
        reference_estimate(OV_TRY(dict_get(in, "coefficients")), OV_TRY(dict_get(in, "a")), OV_TRY(dict_get(in, "b")), n));
    const double I = OV_TRY(number_of(OV_TRY(dict_get(out, "integral"))));
    return ScriptValue::from_float(OV_TRY(integral_residual(I, reference, in)));
  });
}

}  // namespace la
