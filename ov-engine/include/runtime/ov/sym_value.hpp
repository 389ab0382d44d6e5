// Expressions and polynomials as script values: their boxes, conversions, the five
// arithmetic operators for symbolic operands, and their methods.
// Implemented in src/symbolic/value.cpp and src/methods/methods_symbolic.cpp.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ov/boxes.hpp"
#include "ov/poly.hpp"
#include "ov/sym.hpp"
#include "ov/value.hpp"

namespace ov {

struct ExprBox final : OpaqueBox {
  explicit ExprBox(SymExpr e) : expr(std::move(e)) {}
  SymExpr expr;
};

struct PolyBox final : OpaqueBox {
  explicit PolyBox(Poly p) : poly(std::move(p)) {}
  Poly poly;
};

ScriptValue new_sym_expr_value(SymExpr e);
ScriptValue new_poly_value(Poly p);
inline const SymExpr& expr_of(const ScriptValue& v) { return v.box_as<ExprBox>().expr; }
inline const Poly& poly_of(const ScriptValue& v) { return v.box_as<PolyBox>().poly; }

// Bool, Int, BigInt and Fraction as exact numbers, a finite Float as its exact value,
// an Expr as its node; nothing for every other kind (a Poly included).
std::optional<SymExpr> value_to_sym_expr(const ScriptValue& v);
// As value_to_sym_expr, and a Poly as its expression; otherwise the Type error
// "cannot use {} as an expression".
ScriptResultOf<SymExpr> require_sym_expr(const ScriptValue& v);
// A Poly as it is (its own generator); any other value read as a polynomial with
// rational coefficients in the given generator, or nothing.
std::optional<Poly> value_to_poly(std::string_view generator, const ScriptValue& v);
ValueVec sqf_list_to_value(std::vector<SqfFactor> factors);
ScriptResultOf<std::string> value_to_symbol_name(const ScriptValue& v);
// The type name that messages about symbolic operands use ("str", "re.Pattern", ...).
std::string_view sym_type_name(Tag t);

// The operators + - * / ** when an operand is an Expr or a Poly; nothing (not
// applicable) when neither is.
std::optional<ScriptResult> sym_binary_op(const ScriptValue& left, const ScriptValue& right, std::string_view op);
// Unary minus of an Expr or a Poly.
ScriptResult sym_value_neg(const ScriptValue& v);
// Methods of Expr and Poly receivers.
ScriptResult sym_call_method(const ScriptValue& receiver, std::string_view name, std::span<const ScriptValue> args);

// The Expr and Poly arms of the runtime's generic operations.
bool sym_value_is_true(const ScriptValue& v);
// Expr: its value as a finite double, else Type "Cannot convert expression to float".
ScriptResultOf<double> sym_value_to_float(const ScriptValue& v);
// == when a or b is an Expr or a Poly (and neither is an Mpf).
bool sym_value_eq(const ScriptValue& a, const ScriptValue& b);
// repr and str of an Expr or a Poly.
std::string sym_value_repr(const ScriptValue& v);
// What JSON makes of an Expr or a Poly: an Expr with a finite value is that number,
// anything else the printed text of the expression (a Poly as its expression).
struct SymJsonForm {
  std::optional<double> number;
  std::string text;
};
SymJsonForm sym_value_json_form(const ScriptValue& v);

}  // namespace ov
