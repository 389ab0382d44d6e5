// Roots of a polynomial: Newton's and the secant iteration, bisection, and the check
// that all three share.
//
// The iterations run in double precision on the coefficients read once as doubles;
// every + - * / and comparison charges the thread's step budget as the runtime's
// operators would. A root is reported only when it is a root to double precision:
// p is exactly 0 there or changes sign within a relative 1e-12 of it, and (unless p is
// exactly 0) it is simple and well conditioned enough that the digits mean something.
// Whether it is simple, and which double is nearest to it, the typed coefficients say
// exactly (simple_root.hpp): a root the doubles alone would doubt is answered where it
// is simple and its rounding error bound is small against it, and a double that is not
// one of the two about the root gives way to the one nearest to it. Where p evaluates
// to exactly 0 at a point that is no root as typed, only a single root near it is shown.
// The tests on values whose verdict is a refusal (an end that is a root, the ends'
// signs, the secant's equal values) are decided on the polynomial as typed wherever the
// doubles' rounding leaves them in doubt, and an iteration that stops at a multiple root
// says so.
//
// The values of p are those of the double Horner scheme wherever it stays in the
// normal range, and otherwise carry their own exponent (RangePolynomial): a root of
// coefficients near 1e-315 is found as that of the same coefficients near 1, and one
// near 1e160 (where |x|^2 is past the double range) is measured without overflow.
#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/range_polynomial.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la/simple_root.hpp"
#include "la/wide_double.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"
#include "procedures/numerical/numerical_procedures.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"

namespace la {

using ov::Rational;
using ov::ScriptError;
using ov::ScriptResultOf;
using ov::ScriptStatus;
using ov::Tag;
using steps::refuse;

namespace {

constexpr int kMaxIterations = 200;
constexpr int kMaxPolishingSteps = 3;
constexpr int kMaxBisectionPasses = 3000;
// The step tolerance is this decimal (not twice the exact machine epsilon).
constexpr double kStepTolerance = 4.4e-16;

// Finite coefficients and a finite iterate can still give a value of p or p' past the
// largest double (a coefficient near 1e300 at x = 1e4); no step can be taken from an
// infinity, and what stops the iteration is that overflow, not a divergence, a flat
// secant or a stalled iterate.
constexpr const char* kValueTooLarge = "p(x) at an iterate is too large for double precision (beyond about 1.8e308)";
constexpr const char* kSlopeTooLarge = "p'(x) at an iterate is too large for double precision (beyond about 1.8e308)";
constexpr const char* kNotSimpleRoot = "the iteration did not reach a simple, well-conditioned root";
constexpr const char* kHorizontal = "p(x0) = p(x1): the secant line is horizontal";
// The same at two later iterates, where the starting values themselves differ.
constexpr const char* kHorizontalAtIterates =
    "p takes equal values at two successive iterates: the secant line through them is horizontal";
// A root below the normal range: the doubles about it are spaced too far apart for its
// own digits (the 53 bits every other root is given to), and below the subnormals none
// is left.
constexpr const char* kRootBelowNormalRange =
    "the root lies below the normal range of double precision (about 2.2e-308), where a double no longer keeps all "
    "of its digits";

// p evaluates to exactly 0 in doubles on a range about a root of multiplicity m about
// 2^(-53/m) of it wide, and an iteration stops anywhere in it: the root it stopped at is
// sought this far off (a fifth root's range, and every lower one's).
constexpr unsigned long kZeroRangeBits = 10;

// A polynomial with its derivative, and its coefficients as typed.
struct FloatPolynomial {
  RangePolynomial p, dp;
  TypedPolynomial typed;
  struct Kept {
    double x = 0.0;
    WideDouble value{0.0};
    bool formed = false;
  };
  mutable std::array<Kept, 2> kept;
  mutable std::size_t next = 0;

  static ScriptResultOf<FloatPolynomial> of(const ScriptValue& coefficients) {
    // The coefficients' doubles are read once for both forms.
    const std::vector<double> doubles = OV_TRY(coefficient_doubles(coefficients));
    FloatPolynomial f;
    f.p = RangePolynomial::of_doubles(doubles);
    f.dp = OV_TRY(f.p.derivative());
    f.typed = OV_TRY(TypedPolynomial::of(coefficients, doubles));
    return f;
  }
  // p(x), the values at the last two points kept: an iteration asks p again at the points
  // of its last step and the one it stopped at. A kept value charges the steps of the
  // evaluation all the same.
  ScriptResultOf<WideDouble> at(double x) const {
    for (const Kept& k : kept) {
      if (k.formed && std::bit_cast<std::uint64_t>(k.x) == std::bit_cast<std::uint64_t>(x)) {
        OV_TRY(charge_steps(2 * p.size()));
        return k.value;
      }
    }
    const WideDouble value = OV_TRY(p.at(x));
    kept[next] = Kept{x, value, true};
    next = 1 - next;
    return value;
  }
  ScriptResultOf<WideDouble> slope_at(double x) const { return dp.at(x); }
};

bool same_sign_positive(WideDouble u, WideDouble w) { return is_positive(u) == is_positive(w); }
bool beyond_double_range(WideDouble v) { return !std::isfinite(v.to_double()); }

// x - q for a quotient q of values of p: rounded as the double quotient wherever that
// is normal.
double minus_quotient(double x, WideDouble top, WideDouble bottom) { return x - (top / bottom).to_double(); }

// p changes sign between the two points beyond the reach of the rounding of its
// evaluation there: each value is larger than twice the rounding error a Horner
// evaluation of this degree can make (2n + 1 roundings of the terms' size).
ScriptResultOf<bool> proves_sign_change(const RangePolynomial& p, double below, double above) {
  const WideDouble left = OV_TRY(p.at(below));
  const WideDouble right = OV_TRY(p.at(above));
  OV_TRY(charge_steps(4));
  if (left.is_zero() || right.is_zero() || same_sign_positive(left, right)) return false;
  const WideDouble roundings(2.0 * static_cast<double>(2 * p.size() + 1) * 0x1p-53);
  return p.bound_below(below, roundings, left) && p.bound_below(above, roundings, right);
}

// The acceptance test of a reported root. A point beyond the largest double is taken
// at the largest double: the sign change is sought between doubles.
//
// Below 1 the window is 1e-12 wide whatever the root's size. Two more tests keep it
// from speaking for a point that is not a root of its own size: p there must be as
// small as a thousand roundings of its terms (3.2e-36 is within 1e-12 of a root at
// 2.2e-27, but p there is the size of its constant term); and where the window holds
// two tiny roots (1e-167 and 1e-193), p keeps its sign across it, so the sign change
// is sought within 1e-12 of the root's own size (at least the neighbouring doubles),
// where it counts when the rounding cannot have made it. Where the doubles see no sign
// change within 1e-12 of the root's own size, one of the typed polynomial there
// (`exact_sign_change` of the two ends) still proves a root: a simple root whose error
// bound is wider than that window is shown as its nearest double, where the rounding of
// the evaluations may give either sign.
template <class ExactSignChange>
ScriptResultOf<bool> is_root_to_double_precision(const RangePolynomial& p, double root,
                                                 ExactSignChange exact_sign_change) {
  const WideDouble value = OV_TRY(p.at(root));
  if (value.is_zero()) return true;
  OV_TRY(charge_steps(1));
  const double h = 1e-12 * OV_TRY(runtime_max(1.0, std::fabs(root)));
  OV_TRY(charge_steps(2));
  const double below = std::fmax(root - h, -DBL_MAX), above = std::fmin(root + h, DBL_MAX);
  const WideDouble left = OV_TRY(p.at(below));
  const WideDouble right = OV_TRY(p.at(above));
  OV_TRY(charge_steps(2));
  const bool sign_change = left.is_zero() || right.is_zero() || !same_sign_positive(left, right);
  if (!(std::fabs(root) < 1.0)) return sign_change || OV_TRY(exact_sign_change(below, above));
  OV_TRY(charge_steps(2));
  if (p.bound_below(root, WideDouble(1000.0 * 2.2e-16), value)) return false;
  if (sign_change) return true;
  const double near = 1e-12 * std::fabs(root);
  const double own_below = std::fmin(root - near, std::nextafter(root, -1.0));
  const double own_above = std::fmax(root + near, std::nextafter(root, 1.0));
  return OV_TRY(proves_sign_change(p, own_below, own_above)) || OV_TRY(exact_sign_change(own_below, own_above));
}

ScriptResultOf<bool> is_root_to_double_precision(const FloatPolynomial& f, double root) {
  return is_root_to_double_precision(f.p, root, [&f](double below, double above) {
    return changes_sign_exactly(f.typed, below, above);
  });
}

// The tests on doubles alone of a computed root: simple and well conditioned, and a
// root to double precision.
ScriptResultOf<bool> doubles_accept_root(const FloatPolynomial& f, double x) {
  return OV_TRY(is_simple_well_conditioned_root(f.p, f.dp, x)) && OV_TRY(is_root_to_double_precision(f, x));
}

// A settled root's double to show: below the normal range only where it is the root
// exactly, and one the root check accepts (at a root of even multiplicity p need not
// change sign, nor evaluate to 0 at the nearest double).
ScriptResultOf<bool> showable(const SettledRoot& settled, const FloatPolynomial& f) {
  if (!std::isfinite(settled.shown)) return false;
  if (below_normal_range(settled.shown) && !(settled.shown == 0.0 && f.typed.doubles().back() == 0.0)) return false;
  return is_root_to_double_precision(f, settled.shown);
}

// The simple root the doubles vouch for within 2^-26 of an iterate, which the iteration
// wandered about or stalled near instead of meeting its stopping test; nothing where
// there is none.
ScriptResultOf<std::optional<double>> vouched_root_near(const FloatPolynomial& f, double x) {
  const SettledRoot settled = OV_TRY(settle_simple_root(f.typed, f.p, f.dp, x, kVouchedBits));
  if (settled.kind != RootKind::Simple || !settled.vouched || !OV_TRY(showable(settled, f))) return std::nullopt;
  return settled.shown;
}

// The double two spacings from x toward `toward`. Below the normal range a method that
// stopped at x may have left the root that far off: the spacing is no longer relative.
double two_spacings_off(double x, double toward) { return std::nextafter(std::nextafter(x, toward), toward); }

RootRegion two_spacings_about(double x) {
  const double inf = std::numeric_limits<double>::infinity();
  return RootRegion{Rational(two_spacings_off(x, -inf)), Rational(two_spacings_off(x, inf)), false};
}

// At a point below the normal range where p is not exactly 0 but changes sign within two
// doubles of it, a root lies there. A double that small keeps too few of its digits to
// give a root of its own, but a root a double holds exactly is given by that double: 0 of
// x^3 from 5e-324, where each of Newton's steps moves the iterate by less than a spacing.
// That double; the refusal where a root there lies between the doubles; nothing where x
// is no such point or p as typed has no root there, and the method's own tests speak.
ScriptResultOf<std::optional<double>> root_at_bottom_of_range(const FloatPolynomial& f, double x) {
  if (!below_normal_range(x) || OV_TRY(f.at(x)).is_zero()) return std::optional<double>();
  if (!OV_TRY(proves_sign_change(f.p, two_spacings_off(x, -1.0), two_spacings_off(x, 1.0)))) {
    return std::optional<double>();
  }
  const SettledRoot settled = OV_TRY(settle_simple_root(f.typed, f.p, f.dp, x, two_spacings_about(x)));
  if (settled.kind == RootKind::Absent) return std::optional<double>();
  const bool single = settled.kind == RootKind::Simple || settled.kind == RootKind::Multiple;
  if (single && OV_TRY(sign_as_typed(f.typed, Rational(settled.nearest))) == 0) return settled.nearest;
  return refuse(kRootBelowNormalRange);
}

// Whether x, below the normal range, is one of the two doubles about a simple root of p as
// typed. The doubles' conditioning test cannot say so there: it asks p' for more than its
// size where the root is tiny beside coefficients near 1 (3x^3 - 27.75x^2 + 2.775e-307 x,
// whose root 1e-308 is answered when its coefficients are scaled by 1e300), while the
// root is as simple, and x as near it, as there. root_answer shows the root's nearest
// double.
ScriptResultOf<bool> stands_on_simple_root_below_range(const FloatPolynomial& f, double x) {
  if (!is_subnormal(x) || !OV_TRY(double_holds_root(f.typed, x))) return false;
  return OV_TRY(settle_simple_root(f.typed, f.p, f.dp, x, two_spacings_about(x))).kind == RootKind::Simple;
}

// Where p evaluates to exactly 0 in doubles the iteration stops, and the doubles can say
// nothing more: that range spans the rounding error of p over |p'|, about 2^(-53/m) of a
// root of multiplicity m, and beside a second root it reaches past it (about 1e-8 off
// roots 1e-9 apart). The iterate stands where it is a root of the typed polynomial;
// otherwise the one root near it, settled exactly, is shown as its nearest double where
// the root check accepts that; two roots near it, or none, leave nothing to show.
ScriptResultOf<double> root_where_p_evaluates_to_zero(const FloatPolynomial& f, double x) {
  if (OV_TRY(double_holds_root(f.typed, x))) return x;
  SettledRoot settled = OV_TRY(settle_simple_root(f.typed, f.p, f.dp, x, kVouchedBits));
  if (settled.kind == RootKind::Absent) {
    settled = OV_TRY(settle_simple_root(f.typed, f.p, f.dp, x, kZeroRangeBits));
  }
  const bool single = settled.kind == RootKind::Simple || settled.kind == RootKind::Multiple;
  if (single && OV_TRY(showable(settled, f))) return settled.shown;
  return refuse(kNotSimpleRoot);
}

// What the rounding of the coefficients, of a point typed in decimals and of Horner's
// rule can make of p's value in doubles at the point's double x: (4n + 4) units of 2^-53
// of the terms' size (each term moves by at most n + 1 units with its coefficient and the
// point, and Horner's rule errs by 2n more). Where x is below the normal range the point's
// rounding is no longer relative, and nothing is bounded.
std::optional<WideDouble> value_rounding(const FloatPolynomial& f, double x) {
  if (is_subnormal(x)) return std::nullopt;
  return WideDouble(static_cast<double>(4 * f.p.size()), -53) * f.p.terms_size_above(x);
}

// The sign of p as typed at an end of an interval as typed (`end`, named `name`, whose
// double is `at`): that of p's value in doubles where it clears their rounding, otherwise
// exactly. Beside a root the doubles round p to 0 or past it: 1e7 x^3 - 90000001 x^2 -
// 209999998 x + 2450000035 is 0 in doubles at 7.00000005, where it is -3.0000000125e-7.
ScriptResultOf<int> sign_at_end(const FloatPolynomial& f, const ScriptValue& end, std::string_view name, double at) {
  const WideDouble value = OV_TRY(f.at(at));
  const std::optional<WideDouble> rounding = value_rounding(f, at);
  if (rounding && smaller_magnitude(*rounding, value)) return is_positive(value) ? 1 : -1;
  return sign_as_typed(f.typed, OV_TRY(exact_rational(end, name)));
}

// One step of an iteration: the next iterate, or nothing to stop at the current one.
using StepResult = ScriptResultOf<std::optional<double>>;

// Whether a difference of the values of p in doubles at the points typed as x and y is
// within their rounding.
bool within_rounding(const FloatPolynomial& f, WideDouble difference, double x, double y) {
  const std::optional<WideDouble> at_x = value_rounding(f, x), at_y = value_rounding(f, y);
  return !at_x || !at_y || !smaller_magnitude(*at_x + *at_y, difference);
}

// The secant step where the doubles see p alike at the two iterates, and can take no
// step. p as typed decides: equal values make the secant line horizontal; unequal ones
// below the doubles' rounding mean either that the iterate has come as near a root as the
// doubles reach (one within 2^-26 of it), which it stops at, not simple to them, or that p
// changes too little between the iterates for the doubles to see, and the step is taken
// exactly, rounded once (p of 1e-20, -5.5e-20, 6e-20 at -4e-20 and -3.75e-20 differs by
// 1.375e-40, below the rounding of 6e-20). A simple root the doubles vouch for is
// answered by the iteration where a step stops.
StepResult step_past_equal_values(const FloatPolynomial& f, double x, double prev) {
  const Rational at_x(x), at_prev(prev);
  const Rational f1 = OV_TRY(scaled_value_as_typed(f.typed, at_x));
  const Rational rise = f1 - OV_TRY(scaled_value_as_typed(f.typed, at_prev));
  if (sgn(rise) == 0) {
    // Both iterates are roots: the iteration stops at the later one.
    if (sgn(f1) == 0) return std::optional<double>();
    // The starting values were compared as typed before the first step.
    return refuse(kHorizontalAtIterates);
  }
  const SettledRoot near = OV_TRY(settle_simple_root(f.typed, f.p, f.dp, x, kVouchedBits));
  if (near.kind != RootKind::Absent) return refuse(kNotSimpleRoot);
  OV_TRY(charge_steps(4));
  return ov::rational_to_float(at_x - f1 * (at_x - at_prev) / rise);
}

// Runs the iteration from (x, prev), polishes the result with at most three Newton
// steps that each move it by at most 1e-12 relative, and returns it only when it is a
// simple, well-conditioned root that passes the root check.
//
// Where the iteration stops without meeting its tests (a refusal of a step, 200 steps),
// or the tests on doubles doubt the result, a simple root that the doubles vouch for
// close to the iterate is answered all the same.
template <class Step>
ScriptResultOf<double> iterate_to_polynomial_root(const FloatPolynomial& f, Step step, double x,
                                                  std::optional<double> prev) {
  for (int k = 0; k < kMaxIterations; ++k) {
    StepResult stepped = step(x, prev);
    if (!stepped.ok()) {
      if (stepped.error().kind() == ov::ErrorKind::Value) {
        if (const std::optional<double> root = OV_TRY(vouched_root_near(f, x))) return *root;
      }
      return std::move(stepped).error();
    }
    const std::optional<double> next = std::move(stepped).value();
    if (!next) break;
    const double x_new = *next;
    if (!std::isfinite(x_new)) return refuse("the iteration diverged");
    OV_TRY(charge_steps(2));
    bool converged = std::fabs(x_new - x) <= kStepTolerance * OV_TRY(runtime_max(std::fabs(x_new), 1e-300));
    if (!converged) converged = OV_TRY(f.at(x_new)).is_zero();
    prev = x;
    x = x_new;
    if (converged) break;
    if (k == kMaxIterations - 1) {
      if (const std::optional<double> root = OV_TRY(vouched_root_near(f, x))) return *root;
      return refuse("the iteration did not converge in 200 steps");
    }
  }
  for (int i = 0; i < kMaxPolishingSteps; ++i) {
    const WideDouble v = OV_TRY(f.slope_at(x));
    if (v.is_zero()) break;
    OV_TRY(charge_steps(2));
    const double candidate = minus_quotient(x, OV_TRY(f.at(x)), v);
    OV_TRY(charge_steps(3));
    if (!std::isfinite(candidate) || 1e-12 * OV_TRY(runtime_max(1.0, std::fabs(x))) < std::fabs(candidate - x)) break;
    x = candidate;
  }
  if (const std::optional<double> root = OV_TRY(root_at_bottom_of_range(f, x))) return *root;
  if (OV_TRY(f.at(x)).is_zero()) return root_where_p_evaluates_to_zero(f, x);
  const bool conditioned = OV_TRY(is_simple_well_conditioned_root(f.p, f.dp, x));
  if (conditioned && OV_TRY(is_root_to_double_precision(f, x))) {
    if (OV_TRY(double_holds_root(f.typed, x))) return x;
    // Accepted, but not one of the two doubles about the root: the nearest one where a
    // single simple root lies near.
    const SettledRoot settled = OV_TRY(settle_simple_root(f.typed, f.p, f.dp, x, kVouchedBits));
    return settled.kind == RootKind::Simple && OV_TRY(showable(settled, f)) ? settled.shown : x;
  }
  if (const std::optional<double> root = OV_TRY(vouched_root_near(f, x))) return *root;
  if (!conditioned && OV_TRY(stands_on_simple_root_below_range(f, x))) return x;
  if (!conditioned) return refuse(kNotSimpleRoot);
  return refuse("the iteration did not converge to a root");
}

// The answer for a root the method shows as x, within [lo, hi]. Below the normal range x
// is within a spacing of the root (p is 0 in doubles there), not proved its nearest
// double: the root settled exactly between the doubles two spacings either side of x is
// shown as its nearest double where the root check accepts that one, and the line says
// which holds.
ScriptResult root_answer(const FloatPolynomial& f, double x, double lo = -DBL_MAX, double hi = DBL_MAX) {
  if (!is_subnormal(x)) return steps::result_dict({{"root", ScriptValue::from_float(x)}});
  const SettledRoot settled = OV_TRY(settle_simple_root(f.typed, f.p, f.dp, x, two_spacings_about(x)));
  const bool single = settled.kind == RootKind::Simple || settled.kind == RootKind::Multiple;
  const bool inside = lo <= settled.nearest && settled.nearest <= hi;
  if (single && inside && (settled.nearest == x || OV_TRY(is_root_to_double_precision(f, settled.nearest)))) {
    // The root is 0 only where p(0) is.
    const bool rounded_to_zero = settled.nearest == 0.0 && f.typed.doubles().back() != 0.0;
    return steps::result_with_lines(
        {{"root", ScriptValue::from_float(settled.nearest)}},
        {steps::below_range_line({steps::shown_one("the root", settled.nearest, rounded_to_zero)})});
  }
  return steps::result_with_lines({{"root", ScriptValue::from_float(x)}},
                                  {steps::below_range_line({steps::shown_formed_one("the root", x)})});
}

ScriptResultOf<double> float_of(const ScriptValue& v) { return OV_TRY(ov::builtin_float(v)).as_float(); }

}  // namespace

// ---- The check ---------------------------------------------------------------------------

ScriptResult check_polynomial_root(const ScriptValue& inputs, const ScriptValue& outputs, const ScriptValue& interval) {
  const RangePolynomial p = OV_TRY(RangePolynomial::of(OV_TRY(dict_get(inputs, "coefficients"))));
  const ScriptValue root = OV_TRY(dict_get(outputs, "root"));
  if (ov::value_is_true(interval)) {
    const ValueVec* ends = sequence_items(interval);
    if (!ends || ends->size() != 2) return ScriptError::type("the interval must be a pair");
    bool inside = OV_TRY(ov::op_le((*ends)[0], root)).as_bool();
    if (inside) inside = OV_TRY(ov::op_le(root, (*ends)[1])).as_bool();
    if (!inside) return read_failure_residual();
  }
  const ScriptValue coefficients = OV_TRY(dict_get(inputs, "coefficients"));
  std::optional<TypedPolynomial> typed;
  auto exact_sign_change = [&](double below, double above) -> ScriptResultOf<bool> {
    if (!typed) typed = OV_TRY(TypedPolynomial::of(coefficients));
    return changes_sign_exactly(*typed, below, above);
  };
  const double at = OV_TRY(float_of(root));
  if (OV_TRY(is_root_to_double_precision(p, at, exact_sign_change))) return ScriptValue::from_float(0.0);
  // A root as typed: p is exactly 0 at the root's decimal, whatever its multiplicity. At a
  // root of even multiplicity p keeps its sign about it and its double need not evaluate
  // to 0 (x1 = -0.3 of (x + 0.3)^2 (x + 1) as the secant method stops there), yet the
  // double shown is the root's nearest.
  if (!std::isfinite(at)) return read_failure_residual();
  if (!typed) typed = OV_TRY(TypedPolynomial::of(coefficients));
  if (OV_TRY(sign_as_typed(*typed, OV_TRY(exact_rational(root, "root")))) == 0) return ScriptValue::from_float(0.0);
  return read_failure_residual();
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
    const WideDouble v = OV_TRY(f.slope_at(x));
    if (v.is_zero()) {
      // Where p is 0 as well, the iterate is a root already, whatever its multiplicity
      // (the start x0 = 1 of (x - 1)^2): no step is needed, and none can break down.
      if (OV_TRY(f.at(x)).is_zero()) return std::optional<double>();
      return refuse("p'(x) = 0 at an iterate: Newton's method breaks down");
    }
    const WideDouble value = OV_TRY(f.at(x));
    if (beyond_double_range(value)) return refuse(kValueTooLarge);
    // An infinite slope would stall the iterate where p is not 0; at an exact root it
    // is harmless, the step being 0 either way.
    if (beyond_double_range(v) && !value.is_zero()) return refuse(kSlopeTooLarge);
    OV_TRY(charge_steps(2));
    return minus_quotient(x, value, v);
  };
  return root_answer(f, OV_TRY(iterate_to_polynomial_root(f, newton_step, OV_TRY(float_of(x0)), std::nullopt)));
}

ScriptResult secant_root_body(ScriptValue coefficients, ScriptValue x0, ScriptValue x1) {
  const ScriptValue c = OV_TRY(parse_polynomial_input(coefficients, "coefficients"));
  OV_TRY(require_finite_real(x0, "x0"));
  OV_TRY(require_finite_real(x1, "x1"));
  if (ov::container_size(c) < 2) return refuse("a constant polynomial has no isolated root");
  if (ov::value_eq(x0, x1)) return refuse("the two starting points must differ");
  const FloatPolynomial f = OV_TRY(FloatPolynomial::of(c));
  const double start = OV_TRY(float_of(x1)), start_prev = OV_TRY(float_of(x0));
  // p at the starting values, formed once for the test of the starts and the first step.
  const WideDouble at_start = OV_TRY(f.at(start)), at_start_prev = OV_TRY(f.at(start_prev));
  auto secant_step = [&](double x, std::optional<double> prev) -> StepResult {
    const bool first = x == start && *prev == start_prev;
    const WideDouble f1 = first ? at_start : OV_TRY(f.at(x));
    const WideDouble f0 = first ? at_start_prev : OV_TRY(f.at(*prev));
    if (beyond_double_range(f1) || beyond_double_range(f0)) return refuse(kValueTooLarge);
    const WideDouble rise = f1 + -f0;
    if (rise.is_zero() && f1.is_zero()) return std::optional<double>();  // both iterates are roots to the doubles
    if (rise.is_zero()) return step_past_equal_values(f, x, *prev);
    OV_TRY(charge_steps(4));
    return minus_quotient(x, f1 * (WideDouble(x) + -WideDouble(*prev)), rise);
  };
  // The starting values as typed are compared wherever the doubles' difference is within
  // their rounding (x^2 - 0.3x is -0.02 at 0.1 and at 0.2): equal values make the secant
  // line horizontal, and where both are roots as typed, however ill-conditioned and of
  // whatever multiplicity, the iteration stops at x1, which is shown: p is exactly 0 there
  // as typed, which skips the conditioning test as a value of exactly 0 in doubles does,
  // and the root check accepts it as such.
  if (!beyond_double_range(at_start) && !beyond_double_range(at_start_prev) &&
      !(at_start.is_zero() && at_start_prev.is_zero()) &&
      within_rounding(f, at_start + -at_start_prev, start, start_prev)) {
    const Rational at_x1 = OV_TRY(scaled_value_as_typed(f.typed, OV_TRY(exact_rational(x1, "x1"))));
    if (at_x1 == OV_TRY(scaled_value_as_typed(f.typed, OV_TRY(exact_rational(x0, "x0"))))) {
      if (sgn(at_x1) == 0) return root_answer(f, start);
      return refuse(kHorizontal);
    }
  }
  return root_answer(f, OV_TRY(iterate_to_polynomial_root(f, secant_step, start, start_prev)));
}

// ---- Bisection -------------------------------------------------------------------------------

ScriptResult bisection_root_body(ScriptValue coefficients, ScriptValue a, ScriptValue b) {
  const ScriptValue c = OV_TRY(parse_polynomial_input(coefficients, "coefficients"));
  OV_TRY(require_finite_real(a, "a"));
  OV_TRY(require_finite_real(b, "b"));
  if (!OV_TRY(ov::op_lt(a, b)).as_bool()) return refuse("the interval must have a < b");
  if (ov::container_size(c) < 2) return refuse("a constant polynomial has no isolated root");
  const FloatPolynomial f = OV_TRY(FloatPolynomial::of(c));
  const double lo_end = OV_TRY(float_of(a)), hi_end = OV_TRY(float_of(b));
  double lo = lo_end, hi = hi_end;
  const int sign_a = OV_TRY(sign_at_end(f, a, "a", lo));
  const int sign_b = OV_TRY(sign_at_end(f, b, "b", hi));
  if (sign_a == 0 || sign_b == 0) {
    return refuse("an end of the interval is itself a root: give an interval with the root strictly inside");
  }
  if (sign_a == sign_b) return refuse("p(a) and p(b) must have opposite signs");
  // Exactly one distinct root inside, proved in exact arithmetic before any halving:
  // neither end is a root, so the count over (a, b] is the count inside.
  if (OV_TRY(count_roots_sturm(c, a, b)).as_int() != 1) return refuse("the interval must contain exactly one root");
  for (int pass = 0; pass < kMaxBisectionPasses; ++pass) {
    OV_TRY(charge_steps(4));
    double mid = (lo + hi) / 2;
    // Ends beyond half the double range overflow the sum; halve them first there.
    if (!std::isfinite(mid)) mid = lo / 2 + hi / 2;
    if (mid <= lo || mid >= hi) break;  // lo and hi are neighbouring doubles
    const int sign = OV_TRY(f.p.sign_at(mid));
    if (sign == 0) {
      lo = hi = mid;
      break;
    }
    // The sign at every later lo is the sign at a.
    if ((sign > 0) == (sign_a > 0)) lo = mid;
    else hi = mid;
  }
  OV_TRY(charge_steps(2));
  double root = (lo + hi) / 2;
  if (!std::isfinite(root)) root = lo / 2 + hi / 2;
  // Halving ends between two doubles around the root, and below the normal range
  // they are too coarse to give it.
  if (below_normal_range(root) && !OV_TRY(f.at(root)).is_zero()) return refuse(kRootBelowNormalRange);
  // The root check the builder runs too: a root it would not accept is not reported.
  const bool accepted = OV_TRY(doubles_accept_root(f, root));
  if (accepted && OV_TRY(double_holds_root(f.typed, root))) return root_answer(f, root, lo_end, hi_end);
  // The one root inside, settled exactly: a simple one is answered where its error bound
  // vouches for it, or where the doubles accepted it already, as its nearest double
  // unless halving ended on the other one about it.
  const RootRegion inside{OV_TRY(exact_rational(a, "a")), OV_TRY(exact_rational(b, "b")), true};
  const SettledRoot settled = OV_TRY(settle_simple_root(f.typed, f.p, f.dp, root, inside));
  if (settled.kind == RootKind::Simple && (settled.vouched || accepted) && OV_TRY(showable(settled, f))) {
    return root_answer(f, settled.shown, lo_end, hi_end);
  }
  if (accepted && settled.kind != RootKind::Multiple) return root_answer(f, root, lo_end, hi_end);
  return refuse("the root is too ill-conditioned (a multiple or nearly multiple root)");
}

ov::NativeOutcome bisection_root_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    const ScriptValue interval = ov::value_new_tuple({OV_TRY(dict_get(in, "a")), OV_TRY(dict_get(in, "b"))});
    return check_polynomial_root(in, out, interval);
  });
}

}  // namespace la
