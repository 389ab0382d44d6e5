// Expansion, integration in one symbol, and substitution.
#include "ov/poly.hpp"
#include "ov/sym.hpp"

namespace ov {
namespace {

// Expansion forms every pairwise product of two sums' terms. One expansion forms at
// most this many products in all; a product that would pass it is kept as it is, like a
// power above the expansion exponent.
constexpr double kMaxExpandedProducts = 1 << 18;

// A lone expression counts as a one-term sum: the span then points at `e` itself, so `e` must
// outlive the span and a temporary must not be passed.
std::span<const SymExpr> term_list(const SymExpr& e) { return e.is(SymKind::Add) ? e.args() : std::span<const SymExpr>(&e, 1); }
std::span<const SymExpr> factor_list(const SymExpr& e) { return e.is(SymKind::Mul) ? e.args() : std::span<const SymExpr>(&e, 1); }

// The largest size among the terms' coefficients, as numerator bits plus denominator bits. For
// 3/4*x + y the sizes are 2 + 3 = 5 and 1 + 1 = 2, so the result is 5.
std::uint64_t max_coefficient_bits(const SymExpr& e) {
  std::uint64_t bits = 0;
  for (const SymExpr& t : term_list(e)) {
    const Rational c = sym_split_coefficient(t).first;
    bits = std::max<std::uint64_t>(bits, mpz_sizeinbase(c.get_num_mpz_t(), 2) + mpz_sizeinbase(c.get_den_mpz_t(), 2));
  }
  return bits;
}

// Multiplies two sums term by term, or gives nothing when the work or the coefficients would grow
// too large. Both limits are tested before a term is built, and a refusal leaves `budget`
// untouched, so the caller can still spend the rest elsewhere.
std::optional<SymExpr> expand_product_bounded(const SymExpr& a, const SymExpr& b, double& budget) {
  auto ta = term_list(a);
  auto tb = term_list(b);
  // Counted in double, so two huge term counts cannot wrap around and slip under the budget.
  const double products = static_cast<double>(ta.size()) * static_cast<double>(tb.size());
  if (products > budget) return std::nullopt;
  // A product of two coefficients needs at most the sum of their bits, which bounds each pairwise
  // product without computing it.
  if (max_coefficient_bits(a) + max_coefficient_bits(b) > kExactBitCap) return std::nullopt;
  budget -= products;
  std::vector<SymExpr> out;
  out.reserve(ta.size() * tb.size());
  for (const SymExpr& t : ta) {
    for (const SymExpr& u : tb) out.push_back(sym_mul2(t, u));
  }
  return sym_add_terms(std::move(out));
}

// Works from the leaves up: children are expanded first, then multiplied out, with one `budget`
// shared by the whole walk. A part that no longer fits stays a product or a power, so the result
// equals `e` but need not be fully expanded.
SymExpr expand(const SymExpr& e, double& budget) {
  switch (e.kind()) {
    case SymKind::Add: {
      std::vector<SymExpr> terms;
      terms.reserve(e.args().size());
      for (const SymExpr& t : e.args()) terms.push_back(expand(t, budget));
      return sym_add_terms(std::move(terms));
    }
    case SymKind::Mul: {
      std::vector<SymExpr> factors;
      factors.reserve(e.args().size());
      for (const SymExpr& f : e.args()) factors.push_back(expand(f, budget));
      SymExpr acc = SymExpr::integer(1);
      for (const SymExpr& f : factors) {
        auto next = expand_product_bounded(acc, f, budget);
        // Falls back to the product of all expanded factors and drops the partial `acc`. What the
        // earlier steps took from the budget stays spent.
        if (!next) return sym_mul_factors(std::move(factors));
        acc = std::move(*next);
      }
      return acc;
    }
    case SymKind::Pow: {
      // The base goes first because it may become a sum only by expansion, as x*(y + 1) does. The
      // exponent is not expanded.
      SymExpr b = expand(e.base(), budget);
      const SymExpr& x = e.exponent();
      // Only whole exponents from 1 to 64 over a sum are multiplied out. The bound also guarantees
      // that `get_si` below fits a long.
      if (b.is(SymKind::Add) && x.is(SymKind::Number) && x.number().get_den() == 1 && sgn(x.number()) > 0 &&
          x.number() <= 64) {
        SymExpr acc = SymExpr::integer(1);
        // Repeated multiplication starting from 1, each step charged separately: (a + b)^2 costs
        // 1*2 + 2*2 = 6 products.
        for (long i = x.number().get_num().get_si(); i > 0; --i) {
          auto next = expand_product_bounded(acc, b, budget);
          if (!next) return sym_pow(std::move(b), x);
          acc = std::move(*next);
        }
        return acc;
      }
      return sym_pow(std::move(b), x);
    }
    // Applied again rather than rebuilt raw, since an expanded argument may now match an exact
    // value or a sign rule.
    case SymKind::Func: return sym_apply_function(e.function(), expand(e.arg(), budget));
    default: return e;
  }
}

const char kNonPolynomial[] = "integrate of a non-polynomial";

}  // namespace

// Multiplies out one level only: sums nested inside the factors are not expanded. When the limits
// refuse, the plain product is returned, so the caller gets a valid expression either way.
SymExpr sym_expand_product(const SymExpr& a, const SymExpr& b) {
  double budget = kMaxExpandedProducts;
  if (auto p = expand_product_bounded(a, b, budget)) return std::move(*p);
  return sym_mul2(a, b);
}

SymExpr sym_expand(const SymExpr& e) {
  double budget = kMaxExpandedProducts;
  return expand(e, budget);
}

// `coeffs[k]` belongs to x^k and becomes coeffs[k]/(k + 1) * x^(k + 1). The list [5, 0, 3] gives
// 5*x + x^3; no integration constant is added.
SymExpr integrate_coeff_list(std::span<const SymExpr> coeffs, std::string_view x) {
  std::vector<SymExpr> terms;
  terms.reserve(coeffs.size());
  SymExpr symbol = SymExpr::symbol(x);
  for (std::size_t k = 0; k < coeffs.size(); ++k) {
    const long next = static_cast<long>(k + 1);
    SymExpr scaled = sym_mul2(coeffs[k], SymExpr::number(Rational(1, next)));
    terms.push_back(sym_mul2(std::move(scaled), sym_pow(symbol, SymExpr::integer(next))));
  }
  return sym_add_terms(std::move(terms));
}

// Tries the whole expression as a polynomial first. Otherwise each term must be a polynomial in
// `x`, or an x-free factor times sin, cos or exp of something linear in `x`; one term outside
// these forms fails the whole integral.
ScriptResultOf<SymExpr> sym_integrate(const SymExpr& e, std::string_view x) {
  SymExpr expanded = sym_expand(e);
  if (auto coeffs = sym_poly_coeffs(expanded, x)) return integrate_coeff_list(*coeffs, x);
  std::vector<SymExpr> polynomial, integrated;
  for (const SymExpr& term : term_list(expanded)) {
    if (sym_poly_coeffs(term, x)) {
      polynomial.push_back(term);
      continue;
    }
    std::vector<SymExpr> others;
    SymExpr f;
    int with_x = 0;
    for (const SymExpr& factor : factor_list(term)) {
      if (sym_contains_symbol(factor, x)) {
        f = factor;
        ++with_x;
      } else {
        others.push_back(factor);
      }
    }
    // Two factors holding `x`, as in x*sin(x), would need integration by parts, which is not
    // attempted.
    if (with_x != 1) return ScriptError::unsupported(kNonPolynomial);
    SymFunction kind;
    SymExpr u;
    // The exponential comes in two shapes, a power of the constant E and an applied Exp, and both
    // take the same path.
    if (f.is(SymKind::Pow) && f.base().is(SymKind::E)) {
      kind = SymFunction::Exp;
      u = f.exponent();
    } else if (f.is(SymKind::Func) && (f.function() == SymFunction::Sin || f.function() == SymFunction::Cos ||
                                        f.function() == SymFunction::Exp)) {
      kind = f.function();
      u = f.arg();
    } else {
      return ScriptError::unsupported(kNonPolynomial);
    }
    // Expanded here because `expand` leaves the exponent of a power alone. Two coefficients [b, a]
    // mean u = a*x + b, and a zero slope would make the division below meaningless.
    auto linear = sym_poly_coeffs(sym_expand(u), x);
    if (!linear || linear->size() != 2 || sym_is_zero((*linear)[1])) return ScriptError::unsupported(kNonPolynomial);
    SymExpr antiderivative;
    switch (kind) {
      case SymFunction::Sin: antiderivative = sym_neg(sym_apply_function(SymFunction::Cos, u)); break;
      case SymFunction::Cos: antiderivative = sym_apply_function(SymFunction::Sin, u); break;
      default: antiderivative = sym_apply_function(SymFunction::Exp, u); break;
    }
    SymExpr scaled = sym_mul2(sym_mul_factors(std::move(others)), std::move(antiderivative));
    // The chain rule divides by the slope: 3*sin(2*x + 1) gives 3*(-cos(2*x + 1))/2.
    integrated.push_back(sym_div(std::move(scaled), std::move((*linear)[1])));
  }
  if (!polynomial.empty()) {
    auto coeffs = sym_poly_coeffs(sym_add_terms(std::move(polynomial)), x);
    if (!coeffs) return ScriptError::unsupported(kNonPolynomial);
    integrated.push_back(integrate_coeff_list(*coeffs, x));
  }
  return sym_add_terms(std::move(integrated));
}

// Rebuilds the tree through the simplifying builders, so putting 0 for x turns sin(x) into 0. The
// inserted `value` is not searched again, so it may itself contain `x`: replacing x by x + 1 ends
// after one pass.
SymExpr sym_subs(const SymExpr& e, std::string_view x, const SymExpr& value) {
  switch (e.kind()) {
    case SymKind::Symbol: return e.name() == x ? value : e;
    case SymKind::Add:
    case SymKind::Mul: {
      std::vector<SymExpr> parts;
      parts.reserve(e.args().size());
      for (const SymExpr& c : e.args()) parts.push_back(sym_subs(c, x, value));
      return e.is(SymKind::Add) ? sym_add_terms(std::move(parts)) : sym_mul_factors(std::move(parts));
    }
    case SymKind::Pow: return sym_pow(sym_subs(e.base(), x, value), sym_subs(e.exponent(), x, value));
    case SymKind::Func: return sym_apply_function(e.function(), sym_subs(e.arg(), x, value));
    default: return e;
  }
}

}  // namespace ov
