// Roots of a polynomial: Newton's and the secant iteration, bisection, and the check
// that all three share.
//
// The iterations run in double precision on the coefficients read once as doubles;
// every + - * / and comparison charges the thread's step budget as the runtime's
// operators would. A root is reported only when it is a root to double precision:
// p is exactly 0 there or changes sign within a relative 1e-12 of it, and (unless p is
// exactly 0) it is simple and well conditioned enough that the digits mean something.
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "la/conventions.hpp"
#include "la/input_parsing.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"
#include "procedures/numerical/numerical_procedures.hpp"

namespace la {

using ov::ScriptError;
using ov::ScriptResultOf;
using ov::ScriptStatus;
using ov::Tag;

namespace {

constexpr int kMaxIterations = 200;
constexpr int kMaxPolishingSteps = 3;
constexpr int kMaxBisectionPasses = 3000;
// The step tolerance is this decimal (not twice the exact machine epsilon).
constexpr double kStepTolerance = 4.4e-16;

ScriptError refuse(const char* clause) { return ScriptError::value(clause); }

// Finite coefficients and a finite iterate can still give a value of p or p' past the
// largest double (a coefficient near 1e300 at x = 1e4); no step can be taken from an
// infinity, and what stops the iteration is that overflow, not a divergence, a flat
// secant or a stalled iterate.
constexpr const char* kValueTooLarge = "p(x) at an iterate is too large for double precision (beyond about 1.8e308)";
constexpr const char* kSlopeTooLarge = "p'(x) at an iterate is too large for double precision (beyond about 1.8e308)";

ScriptStatus charge(int steps) {
  for (int i = 0; i < steps; ++i) OV_TRY(ov::charge_step());
  return ov::Ok{};
}

// max(a, b) as the runtime's max() takes it: one comparison, the first kept unless it
// is less than the second.
ScriptResultOf<double> max_of(double a, double b) {
  OV_TRY(ov::charge_step());
  return a < b ? b : a;
}

// A polynomial read as doubles, with its derivative.
struct FloatPolynomial {
  std::vector<double> p, dp;

  static ScriptResultOf<FloatPolynomial> of(const ScriptValue& coefficients) {
    FloatPolynomial f;
    f.p = OV_TRY(coefficient_doubles(coefficients));
    const ScriptValue d = OV_TRY(polynomial_derivative(ov::value_new_float_list(f.p)));
    f.dp = OV_TRY(coefficient_doubles(d));
    return f;
  }
  ScriptResultOf<double> at(double x) const { return horner_of_doubles(p, x); }
  ScriptResultOf<double> slope_at(double x) const { return horner_of_doubles(dp, x); }
};

bool same_sign_positive(double u, double w) { return (u > 0) == (w > 0); }

// The acceptance test of a reported root, on doubles.
ScriptResultOf<bool> is_root_to_double_precision(std::span<const double> coefficients, double root) {
  std::size_t lead = 0;
  while (coefficients.size() - lead > 1 && coefficients[lead] == 0) ++lead;
  const std::span<const double> c = coefficients.subspan(lead);
  if (OV_TRY(horner_of_doubles(c, root)) == 0) return true;
  OV_TRY(charge(1));
  const double h = 1e-12 * OV_TRY(max_of(1.0, std::fabs(root)));
  OV_TRY(charge(2));
  const double left = OV_TRY(horner_of_doubles(c, root - h));
  const double right = OV_TRY(horner_of_doubles(c, root + h));
  // A product that underflows to 0 counts as a sign change.
  OV_TRY(charge(2));
  return left * right <= 0;
}

// One step of an iteration: the next iterate, or nothing to stop at the current one.
using StepResult = ScriptResultOf<std::optional<double>>;

// Runs the iteration from (x, prev), polishes the result with at most three Newton
// steps that each move it by at most 1e-12 relative, and returns it only when it is a
// simple, well-conditioned root that passes the root check.
template <class Step>
ScriptResultOf<double> iterate_to_polynomial_root(const FloatPolynomial& f, const ScriptValue& coefficients,
                                                  Step step, double x, std::optional<double> prev) {
  for (int k = 0; k < kMaxIterations; ++k) {
    const std::optional<double> next = OV_TRY(step(x, prev));
    if (!next) break;
    const double x_new = *next;
    if (!std::isfinite(x_new)) return refuse("the iteration diverged");
    OV_TRY(charge(2));
    bool converged = std::fabs(x_new - x) <= kStepTolerance * OV_TRY(max_of(std::fabs(x_new), 1e-300));
    if (!converged) converged = OV_TRY(f.at(x_new)) == 0;
    prev = x;
    x = x_new;
    if (converged) break;
    if (k == kMaxIterations - 1) return refuse("the iteration did not converge in 200 steps");
  }
  for (int i = 0; i < kMaxPolishingSteps; ++i) {
    const double v = OV_TRY(f.slope_at(x));
    if (v == 0) break;
    OV_TRY(charge(2));
    const double candidate = x - OV_TRY(f.at(x)) / v;
    OV_TRY(charge(3));
    if (!std::isfinite(candidate) || 1e-12 * OV_TRY(max_of(1.0, std::fabs(x))) < std::fabs(candidate - x)) break;
    x = candidate;
  }
  if (OV_TRY(f.at(x)) != 0) {
    const ScriptValue simple = OV_TRY(is_simple_well_conditioned_root(coefficients, ScriptValue::from_float(x)));
    if (!simple.as_bool()) return refuse("the iteration did not reach a simple, well-conditioned root");
  }
  if (!OV_TRY(is_root_to_double_precision(f.p, x))) return refuse("the iteration did not converge to a root");
  return x;
}

ScriptValue root_dict(double root) {
  return ov::value_new_dict({{ov::value_new_str("root"), ScriptValue::from_float(root)}});
}

ScriptResultOf<double> float_of(const ScriptValue& v) { return OV_TRY(ov::builtin_float(v)).as_float(); }

}  // namespace

// ---- The check ---------------------------------------------------------------------------

ScriptResult check_polynomial_root(const ScriptValue& inputs, const ScriptValue& outputs, const ScriptValue& interval) {
  const std::vector<double> c = OV_TRY(coefficient_doubles(OV_TRY(dict_get(inputs, "coefficients"))));
  const ScriptValue root = OV_TRY(dict_get(outputs, "root"));
  if (ov::value_is_true(interval)) {
    const ValueVec* ends = sequence_items(interval);
    if (!ends || ends->size() != 2) return ScriptError::type("the interval must be a pair");
    bool inside = OV_TRY(ov::op_le((*ends)[0], root)).as_bool();
    if (inside) inside = OV_TRY(ov::op_le(root, (*ends)[1])).as_bool();
    if (!inside) return read_failure_residual();
  }
  if (!OV_TRY(is_root_to_double_precision(c, OV_TRY(float_of(root))))) return read_failure_residual();
  return ScriptValue::from_float(0.0);
}

ov::NativeOutcome build_root_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) {
    return check_polynomial_root(in, out, ScriptValue::none());
  });
}

// ---- Newton's and the secant method ----------------------------------------------------

ScriptResult newton_root_body(ScriptValue coefficients, ScriptValue x0) {
  const ScriptValue c = OV_TRY(parse_polynomial_input(coefficients, "coefficients"));
  OV_TRY(require_finite_real(x0, "x0"));
  if (ov::container_size(c) < 2) return refuse("a constant polynomial has no isolated root");
  const FloatPolynomial f = OV_TRY(FloatPolynomial::of(c));
  auto newton_step = [&f](double x, std::optional<double>) -> StepResult {
    const double v = OV_TRY(f.slope_at(x));
    if (v == 0) return refuse("p'(x) = 0 at an iterate: Newton's method breaks down");
    const double value = OV_TRY(f.at(x));
    if (!std::isfinite(value)) return refuse(kValueTooLarge);
    // An infinite slope would stall the iterate where p is not 0; at an exact root it
    // is harmless, the step being 0 either way.
    if (!std::isfinite(v) && value != 0) return refuse(kSlopeTooLarge);
    OV_TRY(charge(2));
    return x - value / v;
  };
  return root_dict(OV_TRY(iterate_to_polynomial_root(f, c, newton_step, OV_TRY(float_of(x0)), std::nullopt)));
}

ScriptResult secant_root_body(ScriptValue coefficients, ScriptValue x0, ScriptValue x1) {
  const ScriptValue c = OV_TRY(parse_polynomial_input(coefficients, "coefficients"));
  OV_TRY(require_finite_real(x0, "x0"));
  OV_TRY(require_finite_real(x1, "x1"));
  if (ov::container_size(c) < 2) return refuse("a constant polynomial has no isolated root");
  if (ov::value_eq(x0, x1)) return refuse("the two starting points must differ");
  const FloatPolynomial f = OV_TRY(FloatPolynomial::of(c));
  auto secant_step = [&f](double x, std::optional<double> prev) -> StepResult {
    const double f1 = OV_TRY(f.at(x));
    const double f0 = OV_TRY(f.at(*prev));
    if (!std::isfinite(f1) || !std::isfinite(f0)) return refuse(kValueTooLarge);
    if (f1 == f0) {
      if (f1 == 0) return std::optional<double>();  // both iterates are exact roots
      return refuse("p(x0) = p(x1): the secant line is horizontal");
    }
    OV_TRY(charge(4));
    return x - ((f1 * (x - *prev)) / (f1 - f0));
  };
  return root_dict(OV_TRY(iterate_to_polynomial_root(f, c, secant_step, OV_TRY(float_of(x1)), OV_TRY(float_of(x0)))));
}

// ---- Bisection -------------------------------------------------------------------------------

ScriptResult bisection_root_body(ScriptValue coefficients, ScriptValue a, ScriptValue b) {
  const ScriptValue c = OV_TRY(parse_polynomial_input(coefficients, "coefficients"));
  OV_TRY(require_finite_real(a, "a"));
  OV_TRY(require_finite_real(b, "b"));
  if (!OV_TRY(ov::op_lt(a, b)).as_bool()) return refuse("the interval must have a < b");
  if (ov::container_size(c) < 2) return refuse("a constant polynomial has no isolated root");
  const std::vector<double> p = OV_TRY(coefficient_doubles(c));
  double lo = OV_TRY(float_of(a)), hi = OV_TRY(float_of(b));
  const double fa = OV_TRY(horner_of_doubles(p, lo));
  const double fb = OV_TRY(horner_of_doubles(p, hi));
  if (fa == 0 || fb == 0) {
    return refuse("an end of the interval is itself a root: give an interval with the root strictly inside");
  }
  if (same_sign_positive(fa, fb)) return refuse("p(a) and p(b) must have opposite signs");
  // Exactly one distinct root inside, proved in exact arithmetic before any halving:
  // neither end is a root, so the count over (a, b] is the count inside.
  if (OV_TRY(count_roots_sturm(c, a, b)).as_int() != 1) return refuse("the interval must contain exactly one root");
  for (int pass = 0; pass < kMaxBisectionPasses; ++pass) {
    OV_TRY(charge(4));
    double mid = (lo + hi) / 2;
    // Ends beyond half the double range overflow the sum; halve them first there.
    if (!std::isfinite(mid)) mid = lo / 2 + hi / 2;
    if (mid <= lo || mid >= hi) break;  // lo and hi are neighbouring doubles
    const double fm = OV_TRY(horner_of_doubles(p, mid));
    if (fm == 0) {
      lo = hi = mid;
      break;
    }
    // The sign at every later lo is the sign at a.
    if (same_sign_positive(fm, fa)) lo = mid;
    else hi = mid;
  }
  OV_TRY(charge(2));
  double root = (lo + hi) / 2;
  if (!std::isfinite(root)) root = lo / 2 + hi / 2;
  const ScriptValue simple = OV_TRY(is_simple_well_conditioned_root(c, ScriptValue::from_float(root)));
  if (!simple.as_bool()) return refuse("the root is too ill-conditioned (a multiple or nearly multiple root)");
  return root_dict(root);
}

ov::NativeOutcome bisection_root_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    const ScriptValue interval = ov::value_new_tuple({OV_TRY(dict_get(in, "a")), OV_TRY(dict_get(in, "b"))});
    return check_polynomial_root(in, out, interval);
  });
}

}  // namespace la
