// Small builders for symbolic tests (trees, and the runtime values that wrap them), and
// a structural text of a tree that shows the stored order of terms and factors (unlike
// the printer, which reorders sums).
#pragma once

#include <initializer_list>
#include <string>

#include "ov/sym.hpp"
#include "ov/sym_value.hpp"

namespace ov::symtest {

inline SymExpr sym(const char* name) { return SymExpr::symbol(name); }
inline SymExpr num(long n) { return SymExpr::integer(n); }
inline SymExpr frac(long n, long d) {
  Rational r(n, d);
  r.canonicalize();
  return SymExpr::number(r);
}
inline SymExpr big(const char* decimal) { return SymExpr::number(Rational(ExactInt(decimal))); }
inline SymExpr pi() { return SymExpr::pi(); }

template <class... T>
SymExpr add(T... xs) {
  return sym_add_terms({xs...});
}
template <class... T>
SymExpr mul(T... xs) {
  return sym_mul_factors({xs...});
}
inline SymExpr pw(SymExpr b, SymExpr e) { return sym_pow(std::move(b), std::move(e)); }
inline SymExpr fn(SymFunction f, SymExpr a) { return sym_apply_function(f, std::move(a)); }
inline SymExpr neg(SymExpr a) { return sym_neg(std::move(a)); }

// Runtime values: an Expr, the Expr x, and a Poly from its coefficients, lowest first.
inline ScriptValue E(SymExpr e) { return new_sym_expr_value(std::move(e)); }
inline ScriptValue X() { return E(sym("x")); }
inline ScriptValue poly_value(std::initializer_list<long> cs, const char* g = "x") {
  Poly p;
  for (long c : cs) p.coeffs.emplace_back(c);
  poly_trim(p.coeffs);
  p.generator = std::string(g);
  return new_poly_value(std::move(p));
}

inline std::string tree(const SymExpr& e) {
  auto list = [](const char* head, const SymExpr& n) {
    std::string s = head;
    s += '(';
    bool first = true;
    for (const SymExpr& c : n.args()) {
      if (!first) s += ", ";
      first = false;
      s += tree(c);
    }
    return s + ')';
  };
  switch (e.kind()) {
    case SymKind::Number: return e.number().get_str();
    case SymKind::Pi: return "pi";
    case SymKind::E: return "E";
    case SymKind::Symbol: return e.name();
    case SymKind::Add: return list("Add", e);
    case SymKind::Mul: return list("Mul", e);
    case SymKind::Pow: return list("Pow", e);
    case SymKind::Func: return list(std::string(sym_function_name(e.function())).c_str(), e);
    case SymKind::ComplexInfinity: return "zoo";
    case SymKind::NaN: return "nan";
  }
  return "?";
}

}  // namespace ov::symtest
