// Formulas of the model as trees: conditions, equations, output formulas and the
// equations and terms of relations.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "ov/json.hpp"

namespace ov {

enum class FormulaFunction : std::uint8_t {
  Sin, Cos, Tan, Asin, Acos, Atan, Exp, Expm1, Log, Log1p, Abs, Sinh, Cosh, Tanh,
  LambertW0,   // principal branch
  LambertWm1,  // lower branch (-1)
};

// One node of a formula tree. Which fields are meaningful depends on the kind:
//   Number    x                        Quotient  x = p, y = q
//   Complex   x = re, y = im           Symbol    name
//   Sum       children = terms         Product   children = factors
//   Power     children = {base, exponent}
//   Call      function, children = arguments (only the first is evaluated)
struct FormulaExpr {
  enum class Kind : std::uint8_t { Number, Quotient, Complex, Symbol, Sum, Product, Power, Call };
  Kind kind = Kind::Number;
  FormulaFunction function = FormulaFunction::Sin;
  double x = 0.0;
  double y = 0.0;
  std::string name;
  std::vector<FormulaExpr> children;
};

// A formula node, or the reader's one-line message ("bad number", "unknown expression node").
using FormulaRead = std::variant<FormulaExpr, std::string>;
using FormulaListRead = std::variant<std::vector<FormulaExpr>, std::string>;

FormulaRead read_formula_expr(const JsonValue& node);
// "bad list" unless node is an array; otherwise read_formula_items of its entries.
FormulaListRead read_formula_list(const JsonValue& node);
FormulaListRead read_formula_items(const JsonArray& items);

// The variables of a formula, by exact name.
using NamedNumbers = std::unordered_map<std::string, double>;

struct ComplexValue {
  double re = 0.0;
  double im = 0.0;
};

using FormulaValue = std::variant<ComplexValue, std::string>;

// Evaluates in double-precision complex arithmetic, real-first; a message such as
// "no value for x" on failure.
FormulaValue eval_formula(const FormulaExpr& formula, const NamedNumbers& values);

// An estimate of log10 of the formula's true magnitude where the double result
// underflows; nothing when no estimate can be made.
std::optional<double> formula_log10_magnitude(const FormulaExpr& formula, const NamedNumbers& values);

}  // namespace ov
