// Rounding-error bounds of formula values, and the magnitude and sign of the exact value
// read from the formula's structure (sums dominated by one term, products, powers and
// exponentials), which stay meaningful where the double itself overflows or underflows.
#include <cmath>
#include <vector>

#include "formula_detail.hpp"
#include "ov/double_range.hpp"
#include "ov/formula.hpp"

namespace ov {

namespace {

constexpr double kUnit = 2.220446049250313e-16;      // 2^-52
constexpr double kCallUnit = 4.440892098500626e-16;  // 2^-51: one rounding of the function's result
constexpr double kTiny = kLeastNormal;
constexpr double kLn10 = 2.302585092994046;
// This is 2e. Near the branch point W(-1/e + d) is about -1 ± sqrt(2e·d), which caps the bound of
// both Lambert branches.
constexpr double kTwoE = 5.43656365691809;

using Kind = FormulaExpr::Kind;

bool is_finite(ComplexValue z) { return std::isfinite(z.re) && std::isfinite(z.im); }

// The bound of a function's value before its own rounding is added.
double call_bound_factor(FormulaFunction f, double da, ComplexValue a, ComplexValue v) {
  const double av = complex_abs(v);
  switch (f) {
    case FormulaFunction::Sin:
    case FormulaFunction::Cos:
    case FormulaFunction::Abs:
    case FormulaFunction::Tanh: return da;
    case FormulaFunction::Tan: return da * (av * av + 1.0);
    case FormulaFunction::Asin:
    case FormulaFunction::Acos:
      // The slope 1/sqrt(1 - x²) has no limit at ±1, where asin(1 - d) is about π/2 - sqrt(2d).
      // For x = 1 and da = 2.2e-16 the first term is enormous, so sqrt(2·da), about 2.1e-8, is
      // taken.
      return std::fmin(da / std::fmax(std::sqrt(std::fabs(1.0 - a.re * a.re)), kTiny), std::sqrt(2.0 * da));
    case FormulaFunction::Atan: return da / (a.re * a.re + 1.0);
    case FormulaFunction::Exp: return da * av;
    case FormulaFunction::Expm1: return da * std::fmax(av + 1.0, std::exp(a.re));
    case FormulaFunction::Log: return da / complex_abs(a);
    case FormulaFunction::Log1p: return da / std::fmax(std::fabs(a.re + 1.0), kTiny);
    case FormulaFunction::Sinh:
    case FormulaFunction::Cosh: return da * std::cosh(a.re);
    case FormulaFunction::LambertW0:
    case FormulaFunction::LambertWm1:
      // The derivative 1/(e^w (w + 1)) blows up at the branch point, where the square-root
      // behaviour of W takes over.
      return std::fmin(da / std::fmax(std::fabs(std::exp(v.re) * (v.re + 1.0)), kTiny), std::sqrt(kTwoE * da));
  }
  return INFINITY;
}

}  // namespace

// Walks the tree and gives each value a first-order bound on its absolute error: the children's
// bounds scaled by the node's derivative, plus the node's own rounding. A child's message ends the
// walk. An infinite bound marks a value with no usable accuracy; it is not a failed evaluation.
std::variant<BoundedValue, std::string> eval_formula_with_bound(const FormulaExpr& f, const NamedNumbers& vars) {
  switch (f.kind) {
    case Kind::Number:
    case Kind::Quotient:
    case Kind::Complex:
    case Kind::Symbol: {
      const ComplexValue v = OV_FORMULA_TRY(eval_formula(f, vars));
      // A leaf counts as rounded once, even an integer: 3 gets 3·2^-52, about 6.7e-16, while 0
      // gets a bound of exactly 0.
      return BoundedValue{v, complex_abs(v) * kUnit};
    }
    case Kind::Sum: {
      ComplexValue acc{0.0, 0.0};
      double bounds = 0.0, moduli = 0.0;
      for (const FormulaExpr& term : f.children) {
        const BoundedValue t = OV_FORMULA_TRY(eval_formula_with_bound(term, vars));
        acc.re += t.value.re;
        acc.im += t.value.im;
        bounds += t.bound;
        moduli += complex_abs(t.value);
      }
      // The rounding share uses the sum of the moduli, not the modulus of the sum, so cancellation
      // shows: 1 + (-1) has the value 0 and the bound 2·2^-52 + 2·2^-52 = 2^-50.
      return BoundedValue{acc, bounds + kUnit * moduli};
    }
    case Kind::Product: {
      if (f.children.empty()) return BoundedValue{{1.0, 0.0}, kUnit};
      std::vector<BoundedValue> factors;
      factors.reserve(f.children.size());
      ComplexValue acc{1.0, 0.0};
      for (const FormulaExpr& factor : f.children) {
        const BoundedValue b = OV_FORMULA_TRY(eval_formula_with_bound(factor, vars));
        acc = expr_detail::times_factor(acc, b.value);
        factors.push_back(b);
      }
      // Relative bounds add up over the nonzero factors; a zero factor contributes its
      // absolute bound times the other factors' moduli.
      double relative = kUnit, absolute = 0.0;
      for (std::size_t i = 0; i < factors.size(); ++i) {
        const double m = complex_abs(factors[i].value);
        if (m > 0) {
          // For 2·3 relative becomes 2^-52 for the product plus 2^-52 for each factor, so the
          // bound is 6·3·2^-52, about 4.0e-15.
          relative += factors[i].bound / m;
        } else {
          double others = factors[i].bound;
          for (std::size_t j = 0; j < factors.size(); ++j) {
            if (j != i) others *= complex_abs(factors[j].value);
          }
          absolute += others;
        }
      }
      return BoundedValue{acc, complex_abs(acc) * relative + absolute};
    }
    case Kind::Power: {
      const BoundedValue b = OV_FORMULA_TRY(eval_formula_with_bound(f.base(), vars));
      const BoundedValue e = OV_FORMULA_TRY(eval_formula_with_bound(f.exponent(), vars));
      const ComplexValue v = complex_pow(b.value, e.value);
      const double mb = complex_abs(b.value), mv = complex_abs(v);
      // The base may be zero within its bound, and a negative exponent then has no finite limit:
      // 1e-17 ± 1e-16 to the power -1 can be arbitrarily large.
      if (e.value.re < 0 && b.bound >= mb) return BoundedValue{v, INFINITY};
      double bound = mv * kUnit;
      if (mb > 0) {
        // The relative error of b^e is de·|ln b| + db·|e|/|b|, and mv makes it absolute. For 10^2
        // it is (2·2.303 + 2)·2^-52, about 1.47e-15, which adds 1.47e-13 to the bound.
        bound += (e.bound * std::fabs(std::log(mb)) + b.bound * complex_abs(e.value) / mb) * mv;
      } else if (b.bound > 0) {
        // The relative form would divide by mb = 0. A base of 0 ± d reaches at most d^e: d = 1e-16
        // under a square root gives 1e-8.
        bound += std::pow(b.bound, std::fmax(e.value.re, 0.0));
      }
      return BoundedValue{v, bound};
    }
    case Kind::Call: {
      if (f.children.empty()) return expr_detail::missing_argument(f.function);
      const BoundedValue a = OV_FORMULA_TRY(eval_formula_with_bound(f.children.front(), vars));
      // The value comes from the whole node, not from apply_function on a.value, so that
      // eval_formula's log(b^e) shortcut applies here too. The argument is evaluated twice for
      // this.
      const ComplexValue v = OV_FORMULA_TRY(eval_formula(f, vars));
      const double bound = call_bound_factor(f.function, a.bound, a.value, v) + complex_abs(v) * kCallUnit;
      return BoundedValue{v, bound};
    }
  }
  return std::string("unknown expression node");
}

// Accepts an error of at most half the modulus, which leaves the sign of a nonzero real value
// certain within the bound. 1 + (-1) fails because its bound 2^-50 exceeds 0, while a literal 0
// passes with bound 0.
bool value_is_trustworthy(const FormulaExpr& f, const NamedNumbers& vars) {
  auto r = eval_formula_with_bound(f, vars);
  const BoundedValue* ok = std::get_if<BoundedValue>(&r);
  if (ok == nullptr) return false;
  const BoundedValue& b = *ok;
  return is_finite(b.value) && std::isfinite(b.bound) && b.bound <= complex_abs(b.value) / 2;
}

// Works from the evaluated double, so a message, an infinity, a NaN or a 0, including an
// underflowed one, gives nullopt.
std::optional<double> leaf_log10_magnitude(const FormulaExpr& f, const NamedNumbers& vars) {
  auto r = eval_formula(f, vars);
  const ComplexValue* v = std::get_if<ComplexValue>(&r);
  if (v == nullptr || !is_finite(*v)) return std::nullopt;
  const double m = complex_abs(*v);
  if (!(m > 0)) return std::nullopt;
  return std::log10(m);
}

namespace {

// The real part of a real, finite evaluation; nothing otherwise.
std::optional<double> real_value(const FormulaExpr& f, const NamedNumbers& vars) {
  auto r = eval_formula(f, vars);
  const ComplexValue* v = std::get_if<ComplexValue>(&r);
  if (v == nullptr || !std::isfinite(v->re) || v->im != 0) return std::nullopt;
  return v->re;
}

}  // namespace

// Finds log10 of the modulus from the structure: products add, powers multiply, and exp divides
// its argument by ln 10. The result nullopt means undecided. A zero has no magnitude, so a product
// with a zero factor is undecided too.
std::optional<double> formula_log10_magnitude(const FormulaExpr& f, const NamedNumbers& vars) {
  switch (f.kind) {
    case Kind::Sum: {
      if (auto whole = leaf_log10_magnitude(f, vars)) return whole;
      if (f.children.empty()) return std::nullopt;
      std::vector<double> mags;
      mags.reserve(f.children.size());
      for (const FormulaExpr& term : f.children) {
        auto m = formula_log10_magnitude(term, vars);
        if (!m) return std::nullopt;
        mags.push_back(*m);
      }
      // For exp(1000) + 1 the sizes are 434.29 and 0, so 434.29 is returned; exp(1000) + exp(990),
      // with 434.29 and 429.95, stays undecided.
      double top = -INFINITY;
      for (double m : mags) top = std::fmax(top, m);
      double second = -INFINITY;
      // Ties need their own count, since second stays -infinity when two terms share the top:
      // exp(1000) - exp(1000) must stay undecided. A single term has no rival and passes.
      int at_top = 0;
      for (double m : mags) {
        if (m == top) ++at_top;
        else if (m < top) second = std::fmax(second, m);
      }
      // Only a single term that exceeds every other by more than the 17 decades a double
      // can resolve decides the size of a sum that does not fit in a double.
      if (at_top == 1 && top - second > 17) return top;
      return std::nullopt;
    }
    case Kind::Product: {
      double total = 0.0;
      for (const FormulaExpr& factor : f.children) {
        auto m = formula_log10_magnitude(factor, vars);
        if (!m) return std::nullopt;
        // Logarithms stay small where the product overflows: 1e200·1e200 adds up to 400. An empty
        // product gives 0, the logarithm of 1.
        total += *m;
      }
      return total;
    }
    case Kind::Power: {
      auto e = real_value(f.exponent(), vars);
      if (!e) return std::nullopt;
      auto m = formula_log10_magnitude(f.base(), vars);
      if (!m) return std::nullopt;
      return *e * *m;
    }
    case Kind::Call:
      if (f.function == FormulaFunction::Exp) {
        if (f.children.empty()) return std::nullopt;
        auto a = real_value(f.children.front(), vars);
        if (!a) return std::nullopt;
        // The argument must be real and finite, but the exponential may leave the double range:
        // exp(-1000) underflows to 0 and still gives -434.29 here.
        return *a / kLn10;
      }
      return leaf_log10_magnitude(f, vars);
    default:
      return leaf_log10_magnitude(f, vars);
  }
}

// Judges the result of formula_log10_magnitude by passing the question down the tree. Leaves and
// calls other than Exp need value_is_trustworthy; powers and exponentials are judged by the error
// in decades that the exponent's bound causes.
bool magnitude_is_reliable(const FormulaExpr& f, const NamedNumbers& vars) {
  switch (f.kind) {
    case Kind::Sum:
      if (value_is_trustworthy(f, vars)) return true;
      if (!formula_log10_magnitude(f, vars)) return false;
      for (const FormulaExpr& term : f.children) {
        if (!magnitude_is_reliable(term, vars)) return false;
      }
      return true;
    case Kind::Product:
      for (const FormulaExpr& factor : f.children) {
        if (!magnitude_is_reliable(factor, vars)) return false;
      }
      return true;
    case Kind::Power: {
      auto r = eval_formula_with_bound(f.exponent(), vars);
      const BoundedValue* e = std::get_if<BoundedValue>(&r);
      if (e == nullptr || e->value.im != 0 || !std::isfinite(e->value.re)) return false;
      const double er = e->value.re, de = e->bound;
      const double m = formula_log10_magnitude(f.base(), vars).value_or(0.0);
      if (!std::isfinite(de) || !magnitude_is_reliable(f.base(), vars)) return false;
      // An exponent error de shifts the logarithm by de·|m| decades. Half a decade is accepted, or
      // one part in 1e9 of the logarithm once that is larger, above 5e8 decades.
      return std::fmax(1e-9 * std::fabs(er * m), 0.5) >= de * std::fabs(m);
    }
    case Kind::Call:
      if (f.function == FormulaFunction::Exp) {
        if (f.children.empty()) return false;
        auto r = eval_formula_with_bound(f.children.front(), vars);
        const BoundedValue* a = std::get_if<BoundedValue>(&r);
        if (a == nullptr) return false;
        const BoundedValue& b = *a;
        if (!std::isfinite(b.value.re) || !std::isfinite(b.bound) || b.value.im != 0) return false;
        // The limits are those of a power, with the bound turned into decades: a bound of 2 is
        // 0.87 decades and fails until the argument's modulus reaches 2e9.
        return std::fmax(1e-9 * std::fabs(b.value.re / kLn10), 0.5) >= b.bound / kLn10;
      }
      return value_is_trustworthy(f, vars);
    default:
      return value_is_trustworthy(f, vars);
  }
}

namespace {

std::optional<double> sign_of_value(const FormulaExpr& f, const NamedNumbers& vars) {
  auto v = real_value(f, vars);
  if (!v || *v == 0) return std::nullopt;
  return *v > 0 ? 1.0 : -1.0;
}

}  // namespace

std::optional<double> formula_sign(const FormulaExpr& f, const NamedNumbers& vars) {
  switch (f.kind) {
    case Kind::Sum: {
      if (auto s = sign_of_value(f, vars)) return s;
      auto top = formula_log10_magnitude(f, vars);
      if (!top) return std::nullopt;
      for (const FormulaExpr& term : f.children) {
        auto m = formula_log10_magnitude(term, vars);
        // Where the sum was decided term by term, top is the dominant term's own result, so the
        // repeated call gives an identical double and == finds that term. For 1 - exp(1000) it is
        // the product (-1)·exp(1000), whose sign is -1.
        if (m && *m == *top) return formula_sign(term, vars);
      }
      return std::nullopt;
    }
    case Kind::Product: {
      double sign = 1.0;
      for (const FormulaExpr& factor : f.children) {
        auto s = formula_sign(factor, vars);
        if (!s) return std::nullopt;
        sign *= *s;
      }
      return sign;
    }
    case Kind::Power: {
      auto base = formula_sign(f.base(), vars);
      if (!base) return std::nullopt;
      if (*base > 0) return 1.0;
      auto r = eval_formula(f.exponent(), vars);
      const ComplexValue* e = std::get_if<ComplexValue>(&r);
      if (e == nullptr || e->im != 0) return std::nullopt;
      const double er = e->re;
      // A negative base has a real power only for an integer exponent: (-2)^3 gives -1 and (-2)^-4
      // gives 1, but (-2)^0.5 is not real.
      if (!std::isfinite(er) || er != std::trunc(er)) return std::nullopt;
      return std::fmod(er, 2.0) == 0 ? 1.0 : -1.0;
    }
    case Kind::Call:
      // The argument is not evaluated: exp(-1000) underflows to 0, for which sign_of_value has no
      // answer.
      if (f.function == FormulaFunction::Exp) return 1.0;
      return sign_of_value(f, vars);
    default:
      return sign_of_value(f, vars);
  }
}

bool formula_uses_log1p(const FormulaExpr& f) {
  if (f.kind == Kind::Call && f.function == FormulaFunction::Log1p) return true;
  for (const FormulaExpr& child : f.children) {
    if (formula_uses_log1p(child)) return true;
  }
  return false;
}

// Adds the terms as reals, and their bounds alongside. A term that fails, is complex or is not
// finite gives nullopt; an infinite bound does not, so the caller has to check it.
std::optional<TermSum> sum_terms(std::span<const FormulaExpr> terms, const NamedNumbers& vars) {
  TermSum total{0.0, 0.0};
  for (const FormulaExpr& term : terms) {
    auto r = eval_formula_with_bound(term, vars);
    const BoundedValue* b = std::get_if<BoundedValue>(&r);
    if (b == nullptr || !std::isfinite(b->value.re) || b->value.im != 0) return std::nullopt;
    total.sum += b->value.re;
    total.bound += b->bound;
  }
  return total;
}

std::optional<TermSum> sum_terms_at(std::span<const FormulaExpr> terms, const NamedNumbers& vars,
                                    std::string_view name, double x) {
  if (terms.empty()) return TermSum{0.0, 0.0};
  // The copy leaves the caller's numbers unchanged. insert_or_assign replaces a value already
  // stored under name, where a plain insert would keep the old one.
  NamedNumbers trial = vars;
  trial.insert_or_assign(std::string(name), x);
  return sum_terms(terms, trial);
}

}  // namespace ov
