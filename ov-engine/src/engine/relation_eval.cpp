// Evaluating a relation for its target: every explicit form gives at most one candidate,
// which must be real, inside the double range, of the target's sign and consistent with
// the relation's residual; candidates are polished by Newton steps on the residual and
// merged when they agree to 1e-6.
#include <cmath>
#include <limits>

#include "ov/relation.hpp"

namespace ov {

namespace {

// Solves a relation for one symbol when the others are known. solve_relation_target checks the
// signs of the given values, then runs consider_form over each explicit form of the target; every
// call either admits a candidate, sets a flag or leaves nothing in the shared Findings. Admitted
// candidates outrank all flags, and the flags are consulted only when none was admitted, in a
// fixed order. Error bounds travel beside the values throughout, because they decide whether a
// result can be told from zero and whether a residual counts as met.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kNewtonRounds = 6;
// Doubles end near 10^308.25 and normal ones begin near 10^-307.65, so 307 decades lies just
// inside both ends.
constexpr double kRangeDecades = 307.0;

bool is_finite(ComplexValue z) { return std::isfinite(z.re) && std::isfinite(z.im); }

// "nonnegative" and "positive" restrict a value; any other sign accepts every value. A
// NaN fails both restrictions.
bool sign_allows(std::string_view sign, double v) {
  if (sign == "nonnegative") return v >= 0;
  if (sign == "positive") return v > 0;
  return true;
}

// An evaluation error and a non-finite result are treated alike: both give nothing.
std::optional<ComplexValue> finite_value(const FormulaExpr& f, const NamedNumbers& values) {
  FormulaValue r = eval_formula(f, values);
  const ComplexValue* v = std::get_if<ComplexValue>(&r);
  if (v == nullptr || !is_finite(*v)) return std::nullopt;
  return *v;
}

// The pointer refers into the argument, so callers keep the evaluation result in a named local
// while they use it.
const BoundedValue* bounded(const std::variant<BoundedValue, std::string>& r) { return std::get_if<BoundedValue>(&r); }

// The flags a form can leave behind when it yields no candidate; the last setting of a
// flag decides the magnitude reported.
struct Findings {
  // A log10, not the value itself: large and positive for overflow, below about -307 for
  // underflow.
  std::optional<double> out_of_range;
  std::optional<std::pair<double, double>> impossible;  // sign, magnitude
  bool unreliable = false;
  std::vector<double> wrong_sign;
  std::vector<std::pair<double, double>> admitted;  // value, bound
};

// The first of the form's expression and its variants whose magnitude estimate holds.
const FormulaExpr* first_reliable(const RelationForm& form, const NamedNumbers& values) {
  if (magnitude_is_reliable(form.form, values)) return &form.form;
  for (const FormulaExpr& v : form.variants) {
    if (magnitude_is_reliable(v, values)) return &v;
  }
  return nullptr;
}

// A form whose expressions give no finite value: tell overflow from noise.
void estimate_range(const RelationForm& form, std::string_view target_sign, const NamedNumbers& values,
                    Findings& found) {
  const FormulaExpr* reliable = first_reliable(form, values);
  if (reliable == nullptr) {
    // With no trustworthy estimate, only a form using log1p is reported as unreliable; any other
    // leaves no flag.
    if (formula_uses_log1p(form.form)) found.unreliable = true;
    return;
  }
  auto magnitude = formula_log10_magnitude(*reliable, values);
  // The negated comparison also turns away a NaN estimate.
  if (!magnitude || !(*magnitude > kRangeDecades)) return;
  auto sign = formula_sign(*reliable, values);
  if (!sign) {
    found.unreliable = true;
    return;
  }
  // A value too large for a double is impossible rather than out of range when its sign is barred:
  // sign -1 at magnitude 400 for a nonnegative target, for instance.
  const bool forbidden = (target_sign == "nonnegative" && *sign < 0) || (target_sign == "positive" && !(*sign > 0));
  if (forbidden) {
    found.impossible = std::pair{*sign, *magnitude};
  } else {
    found.out_of_range = *magnitude;
  }
}

// Newton steps on the residual terms from x; gives the polished x and the bound of the
// last step, infinite when no slope could be had.
std::pair<double, double> newton_polish(const Relation& relation, std::string_view target, const NamedNumbers& values,
                                        double x) {
  // One copy of the variables serves every trial point: only the target's slot changes.
  NamedNumbers trial = values;
  // A reference into the map, inserted if the target has no entry yet; each call of `at`
  // overwrites it before summing the terms.
  double& slot = trial[std::string(target)];
  auto at = [&](double t) {
    slot = t;
    return sum_terms(relation.residual_terms, trial);
  };
  auto start = at(x);
  if (!start) return {x, kInf};
  double F = start->sum, bF = start->bound;
  double slope = std::numeric_limits<double>::quiet_NaN();
  for (int round = 0; round < kNewtonRounds; ++round) {
    // A central difference with a step relative to x: x = 2 gives h = 2e-7. The floor of 1e-300
    // keeps h above zero for tiny x.
    const double h = std::fmax(std::fabs(x), 1e-300) * 1e-7;
    auto plus = at(x + h), minus = at(x - h);
    if (!plus || !minus) return {x, kInf};
    slope = (plus->sum - minus->sum) / (2 * h);
    // Stops once the residual is within twice its own rounding bound, where a further step would
    // follow noise, or when the slope cannot be divided by.
    if (F == 0 || std::fabs(F) <= 2 * bF || !std::isfinite(slope) || slope == 0) break;
    const double step = F / slope;
    const double next = x - step;
    // Polishing may only refine: a step above 0.1% of x would move towards another root, so it is
    // not taken.
    if (!std::isfinite(next) || std::fabs(step) > 0.001 * std::fmax(std::fabs(x), 1e-300)) break;
    auto there = at(next);
    if (!there) return {x, kInf};
    // A step is kept only if it strictly shrinks the residual; a NaN sum fails this too.
    if (!(std::fabs(there->sum) < std::fabs(F))) break;
    x = next;
    F = there->sum;
    bF = there->bound;
  }
  if (slope == 0 || !std::isfinite(slope)) return {x, kInf};
  // Converts the leftover residual into an error in x: |F| = 1e-12, bF = 3e-12 and slope 2 give
  // 2e-12.
  return {x, (bF + std::fabs(F)) / std::fabs(slope)};
}

// One form's candidate, or the flags it leaves.
void consider_form(const Relation& relation, const RelationForm& form, std::string_view target,
                   std::string_view target_sign, const NamedNumbers& values, Findings& found) {
  FormulaValue first = eval_formula(form.form, values);
  const ComplexValue* first_value = std::get_if<ComplexValue>(&first);
  // An expression that yields an error instead of a number ends the form here without a flag; its
  // variants are tried only when the number is not finite.
  if (first_value == nullptr) return;
  const FormulaExpr* choice = &form.form;
  ComplexValue value = *first_value;

  if (!is_finite(value)) {
    bool found_finite = false;
    for (const FormulaExpr& variant : form.variants) {
      if (auto v = finite_value(variant, values)) {
        choice = &variant;
        value = *v;
        found_finite = true;
        break;
      }
    }
    // Tried even after a variant was found, and a finite alternative replaces that variant.
    if (form.alt) {
      if (auto v = finite_value(*form.alt, values)) {
        choice = &*form.alt;
        value = *v;
        found_finite = true;
      }
    }
    if (!found_finite) {
      estimate_range(form, target_sign, values, found);
      return;
    }
  }

  // The variant with the smallest relative error bound gives the value.
  for (const FormulaExpr& variant : form.variants) {
    auto rv = eval_formula_with_bound(variant, values);
    auto rc = eval_formula_with_bound(*choice, values);
    const BoundedValue* bv = bounded(rv);
    const BoundedValue* bc = bounded(rc);
    if (bv == nullptr || bc == nullptr) continue;
    const double mc = complex_abs(bc->value);
    // A zero choice counts as infinitely uncertain, so a finite nonzero variant with a finite
    // bound replaces it.
    const double choice_relative = mc == 0 ? kInf : bc->bound / mc;
    const double mv = complex_abs(bv->value);
    if (is_finite(bv->value) && mv > 0 && bv->bound / mv < choice_relative) {
      choice = &variant;
      value = bv->value;
    }
  }

  // Reliability outranks the small bound: an unreliable choice gives way to the first reliable
  // variant with a finite value.
  if (!magnitude_is_reliable(*choice, values)) {
    for (const FormulaExpr& variant : form.variants) {
      if (!magnitude_is_reliable(variant, values)) continue;
      if (auto v = finite_value(variant, values)) {
        choice = &variant;
        value = *v;
        break;
      }
    }
  }

  // A subnormal has lost digits, so it is reported as out of range: 1e-310 gives magnitude -310.
  if (value.im == 0 && value.re != 0 && std::fpclassify(value.re) == FP_SUBNORMAL) {
    found.out_of_range = std::log10(std::fabs(value.re));
    return;
  }

  // An exact zero may be an underflow or a cancellation. For a positive target, an estimate below
  // -307 decades shows an underflow; for other signs zero can go on as a candidate.
  if (value.re == 0 && value.im == 0) {
    if (!magnitude_is_reliable(*choice, values) && formula_uses_log1p(*choice)) {
      const FormulaExpr* reliable = first_reliable(form, values);
      if (reliable == nullptr) {
        found.unreliable = true;
        return;
      }
      if (target_sign == "positive") {
        auto m = formula_log10_magnitude(*reliable, values);
        if (m && *m < -kRangeDecades) {
          found.out_of_range = *m;
        } else {
          found.unreliable = true;
        }
        return;
      }
    } else if (target_sign == "positive") {
      auto m = formula_log10_magnitude(*choice, values);
      if (m && *m < -kRangeDecades) {
        found.out_of_range = *m;
        return;
      }
    }
  }

  // Rounding can leave a small imaginary part: at a real part of 2000, up to 2e-6 is ignored.
  // Anything larger means the form has no real value.
  if (!(std::fabs(value.im) <= 1e-9 * std::fmax(std::fabs(value.re), 1.0))) return;
  double x = value.re;

  auto choice_eval = eval_formula_with_bound(*choice, values);
  const BoundedValue* cb = bounded(choice_eval);
  const double choice_bound = cb != nullptr ? cb->bound : kInf;
  double newton_bound = kInf;
  // When the error bound covers the whole value, it becomes zero and skips polishing, whose steps
  // are relative to x.
  if (x != 0 && cb != nullptr && cb->bound >= std::fabs(x)) {
    x = 0;  // cannot be told from zero
  } else if (x != 0) {
    std::tie(x, newton_bound) = newton_polish(relation, target, values, x);
  }
  // Either bound may be infinite when it could not be had; the tighter one is kept.
  const double bound = std::fmin(newton_bound, choice_bound);

  // Checked after polishing and the snap to zero, so a positive target whose value became zero is
  // recorded here as a wrong sign.
  if (!sign_allows(target_sign, x)) {
    found.wrong_sign.push_back(x);
    return;
  }

  NamedNumbers trial = values;
  trial.insert_or_assign(std::string(target), x);
  auto residual = relation_residual(relation, trial);
  if (!residual || !residual_passes(*residual)) return;

  // Duplicates are judged relative to the earlier value, but absolutely below 1: 5 and 5.000004
  // merge, and the earlier one stays with its bound.
  for (const auto& [w, _] : found.admitted) {
    if (std::fabs(x - w) <= 1e-6 * std::fmax(std::fabs(w), 1.0)) return;
  }
  found.admitted.emplace_back(x, bound);
}

}  // namespace

// The second test admits residuals explained by rounding: r = 3e-8 passes when rb = 1e-8. A NaN r
// fails both.
bool residual_passes(const RelationResidual& residual) { return residual.r <= 1e-9 || residual.r <= 4 * residual.rb; }

std::optional<RelationResidual> relation_residual(const Relation& relation, const NamedNumbers& values) {
  ComplexValue sum{0.0, 0.0};
  double moduli = 0.0, bounds = 0.0;
  for (const FormulaExpr& term : relation.residual_terms) {
    auto r = eval_formula_with_bound(term, values);
    const BoundedValue* b = bounded(r);
    if (b == nullptr || !is_finite(b->value)) return std::nullopt;
    sum.re += b->value.re;
    sum.im += b->value.im;
    moduli += complex_abs(b->value);
    bounds += b->bound;
  }
  double bounded_moduli = 0.0;
  for (const FormulaExpr& term : relation.residual_bounded) {
    auto v = finite_value(term, values);
    if (!v) return std::nullopt;
    bounded_moduli += complex_abs(*v);
  }
  // The larger scale wins; a NaN from the bounded terms falls back to the plain sum of moduli.
  const double scale = (std::isnan(bounded_moduli) || moduli > bounded_moduli) ? moduli : bounded_moduli;
  // If every term is zero there is nothing to divide by, and the relation holds exactly.
  if (scale > 0) return RelationResidual{complex_abs(sum) / scale, bounds / scale};
  return RelationResidual{0.0, 0.0};
}

RelationOutcome solve_relation_target(const Relation& relation, std::string_view target, const NamedNumbers& values) {
  RelationOutcome out;
  out.symbol = std::string(target);
  for (const RelationSymbol& s : relation.symbols) {
    auto it = values.find(s.name);
    // The first given value that breaks its symbol's sign ends the solve before any form is
    // evaluated.
    if (it != values.end() && !sign_allows(s.sign, it->second)) {
      out.kind = RelationOutcome::Kind::InputOutOfSign;
      out.value = it->second;
      out.symbol = s.name;
      return out;
    }
  }
  const RelationSymbol* target_symbol = find_relation_symbol(relation.symbols, target);
  // A target not listed among the symbols is left unrestricted.
  const std::string_view target_sign = target_symbol != nullptr ? std::string_view(target_symbol->sign) : "any";

  auto forms = relation.forms.find(std::string(target));
  if (forms == relation.forms.end() || forms->second.empty()) {
    out.kind = RelationOutcome::Kind::NoRealValue;
    return out;
  }
  Findings found;
  for (const RelationForm& form : forms->second) consider_form(relation, form, target, target_sign, values, found);

  // Distinct candidates are all returned, without their bounds, and none is preferred.
  if (found.admitted.size() >= 2) {
    out.kind = RelationOutcome::Kind::SeveralValues;
    for (const auto& [v, _] : found.admitted) out.values.push_back(v);
    return out;
  }
  if (found.admitted.size() == 1) {
    const auto [v, b] = found.admitted.front();
    // A value larger than its bound stands, and so does one whose bound is infinite, since then
    // nothing shows it to be zero. With v = 1e-12 and b = 1e-11 the branches below take over and
    // report zero.
    if (b < std::fabs(v) || !std::isfinite(b)) {
      out.kind = RelationOutcome::Kind::Value;
      out.value = v;
      out.bound = b;
    } else if (target_sign == "positive") {
      // The value is indistinguishable from zero, which a positive quantity cannot be.
      out.kind = RelationOutcome::Kind::WrongSignValues;
      out.values = {0.0};
    } else {
      out.kind = RelationOutcome::Kind::Value;
      out.value = 0.0;
      out.bound = b;
    }
    return out;
  }
  // The order sets precedence when several forms left flags: a magnitude out of range is reported
  // before an impossible one, and wrong signs only when nothing else was found.
  if (found.out_of_range) {
    out.kind = RelationOutcome::Kind::OutOfRange;
    out.magnitude = *found.out_of_range;
  } else if (found.impossible) {
    out.kind = RelationOutcome::Kind::ImpossibleRange;
    out.sign = found.impossible->first;
    out.magnitude = found.impossible->second;
  } else if (found.unreliable) {
    out.kind = RelationOutcome::Kind::Unreliable;
  } else if (!found.wrong_sign.empty()) {
    out.kind = RelationOutcome::Kind::WrongSignValues;
    out.values = std::move(found.wrong_sign);
  } else {
    out.kind = RelationOutcome::Kind::NoRealValue;
  }
  return out;
}

}  // namespace ov
