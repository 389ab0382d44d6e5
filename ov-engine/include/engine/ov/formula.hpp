// Formulas of the model as trees: conditions, equations, output formulas and the
// equations and terms of relations. The node reader, complex evaluation that stays real
// whenever it can, rounding-error bounds, and the magnitude and sign analyses that see
// past overflow and underflow.
// Implemented in src/formula/.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// The name a formula node uses for the function ("LambertW" for both branches).
std::string_view formula_function_name(FormulaFunction f);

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

  static FormulaExpr number(double v);
  static FormulaExpr quotient(double p, double q);
  static FormulaExpr complex(double re, double im);
  static FormulaExpr symbol(std::string name);
  static FormulaExpr sum(std::vector<FormulaExpr> terms);
  static FormulaExpr product(std::vector<FormulaExpr> factors);
  static FormulaExpr power(FormulaExpr base, FormulaExpr exponent);
  static FormulaExpr call(FormulaFunction f, std::vector<FormulaExpr> args);

  const FormulaExpr& base() const { return children[0]; }
  const FormulaExpr& exponent() const { return children[1]; }
};

// A formula node, or the reader's one-line message ("bad number", "unknown expression node").
using FormulaRead = std::variant<FormulaExpr, std::string>;
using FormulaListRead = std::variant<std::vector<FormulaExpr>, std::string>;

FormulaRead read_formula_expr(const JsonValue& node);
// "bad list" unless node is an array; otherwise read_formula_items of its entries.
FormulaListRead read_formula_list(const JsonValue& node);
FormulaListRead read_formula_items(const JsonArray& items);

// ---- Evaluation ---------------------------------------------------------------------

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

// Complex arithmetic written out term by term: results must match to the bit, whatever
// order a library would choose.
double complex_abs(ComplexValue z);
ComplexValue complex_log(ComplexValue z);
ComplexValue complex_exp(ComplexValue z);
ComplexValue complex_sin(ComplexValue z);
ComplexValue complex_cos(ComplexValue z);
ComplexValue complex_asin(ComplexValue z);
ComplexValue complex_acos(ComplexValue z);
ComplexValue complex_pow(ComplexValue z, ComplexValue w);

// Real branches of w·e^w = x: W0 (lower false) and W-1 (lower true).
std::variant<double, std::string> lambert_w_real(double x, bool lower);

// ---- Error bounds and magnitudes ----------------------------------------------------

// A computed value and an absolute bound on how far rounding may have moved it from the
// exact value of the formula at the given inputs (possibly +inf).
struct BoundedValue {
  ComplexValue value;
  double bound = 0.0;
};

std::variant<BoundedValue, std::string> eval_formula_with_bound(const FormulaExpr& formula,
                                                                const NamedNumbers& values);
// The value is known to within half its size.
bool value_is_trustworthy(const FormulaExpr& formula, const NamedNumbers& values);
// log10 of the modulus of the computed value; nothing for zero, failures and non-finite values.
std::optional<double> leaf_log10_magnitude(const FormulaExpr& formula, const NamedNumbers& values);
// An estimate of log10 of the formula's exact magnitude, also where the double result
// overflows or underflows; nothing when no estimate can be made.
std::optional<double> formula_log10_magnitude(const FormulaExpr& formula, const NamedNumbers& values);
// The magnitude estimate is good to half a decade (or to 1e-9 of itself, when more).
bool magnitude_is_reliable(const FormulaExpr& formula, const NamedNumbers& values);
// +1.0 or -1.0: the sign of the exact value where the structure tells it.
std::optional<double> formula_sign(const FormulaExpr& formula, const NamedNumbers& values);
bool formula_uses_log1p(const FormulaExpr& formula);

struct TermSum {
  double sum = 0.0;
  double bound = 0.0;
};

// The real terms summed at the variables; nothing when a term fails, is not finite or is
// not real. No terms give (0, 0).
std::optional<TermSum> sum_terms(std::span<const FormulaExpr> terms, const NamedNumbers& values);
// sum_terms with `name` set to x in a copy of the variables.
std::optional<TermSum> sum_terms_at(std::span<const FormulaExpr> terms, const NamedNumbers& values,
                                    std::string_view name, double x);

}  // namespace ov
