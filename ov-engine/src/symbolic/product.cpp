// The canonical product: flattened, powers of equal bases merged, one leading numeric
// coefficient, factors in ascending order, a number distributed over a single sum.
#include "order.hpp"

namespace ov {

using sym_detail::SymLess;

SymExpr sym_mul_factors(std::vector<SymExpr> factors) {
  factors = sym_detail::flatten(std::move(factors), SymKind::Mul);
  // Special values are settled before any merging: nan wins over everything, zoo times zero is
  // nan, zoo times anything else is zoo, and a plain zero then makes the product 0.
  bool infinite = false, has_zero = false;
  for (const SymExpr& f : factors) {
    if (f.is(SymKind::NaN)) return SymExpr::nan();
    if (f.is(SymKind::ComplexInfinity)) infinite = true;
    if (sym_is_zero(f)) has_zero = true;
  }
  if (infinite) return has_zero ? SymExpr::nan() : SymExpr::zoo();
  if (has_zero) return SymExpr::integer(0);

  Rational c(1);
  // Maps each base to the exponents it occurs with: x*x**2 collects {1, 2} under x and becomes
  // x**3. Exponentials are filed under the base E, so exp(a)*exp(b) becomes exp(a + b).
  std::map<SymExpr, std::vector<SymExpr>, SymLess> powers;
  for (SymExpr& f : factors) {
    if (f.is(SymKind::Number)) {
      c *= f.number();
    } else if (f.is(SymKind::Pow)) {
      powers[f.base()].push_back(f.exponent());
    } else if (f.is(SymKind::Func) && f.function() == SymFunction::Exp) {
      powers[SymExpr::e()].push_back(f.arg());
    } else {
      powers[std::move(f)].push_back(SymExpr::integer(1));
    }
  }

  std::vector<SymExpr> out;
  out.reserve(powers.size());
  for (auto& [base, exponents] : powers) {
    SymExpr p = sym_pow(base, sym_add_terms(std::move(exponents)));
    switch (p.kind()) {
      case SymKind::Number: c *= p.number(); break;
      // A merged power can carry its own coefficient: three factors sqrt(2) give 2**(3/2), which
      // comes back as 2*sqrt(2). The 2 must go into c to keep a single leading number.
      case SymKind::Mul:
        for (const SymExpr& f : p.args()) {
          if (f.is(SymKind::Number)) c *= f.number();
          else out.push_back(f);
        }
        break;
      case SymKind::ComplexInfinity: return SymExpr::zoo();
      case SymKind::NaN: return SymExpr::nan();
      default: out.push_back(std::move(p)); break;
    }
  }

  if (sgn(c) == 0) return SymExpr::integer(0);
  if (out.empty()) return SymExpr::number(std::move(c));
  if (out.size() == 1 && c == 1) return std::move(out[0]);
  // A number is spread over a sum only when that sum is the sole other factor: 2*(x + 1) becomes
  // 2*x + 2, while 2*x*(x + 1) stays a product.
  if (out.size() == 1 && out[0].is(SymKind::Add)) {
    std::vector<SymExpr> terms;
    terms.reserve(out[0].args().size());
    for (const SymExpr& t : out[0].args()) terms.push_back(sym_mul2(SymExpr::number(c), t));
    return sym_add_terms(std::move(terms));
  }
  if (out.size() >= 2) sym_detail::stable_sort_exprs(out);
  // The coefficient is inserted after sorting so that it is the first factor, where
  // sym_split_coefficient looks for it.
  if (c != 1) out.insert(out.begin(), SymExpr::number(std::move(c)));
  return SymExpr::raw_mul(std::move(out));
}

SymExpr sym_mul2(SymExpr a, SymExpr b) { return sym_mul_factors(sym_detail::two_args(std::move(a), std::move(b))); }

SymExpr sym_neg(SymExpr e) { return sym_mul2(SymExpr::integer(-1), std::move(e)); }

SymExpr sym_div(SymExpr a, SymExpr b) { return sym_mul2(std::move(a), sym_pow(std::move(b), SymExpr::integer(-1))); }

}  // namespace ov
