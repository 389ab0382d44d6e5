// Builders of formula nodes and the names of the functions a formula may call.
#include <utility>

#include "ov/formula.hpp"

namespace ov {

// Builds formula nodes of one shared type: each builder starts from a default FormulaExpr, sets
// its kind and fills just the fields that kind uses. Quotient and Complex both keep their two
// numbers in x and y, so a consumer must check kind before it reads them. Composite nodes take
// their operands by value and move them into children in the order given. No builder checks counts
// or values. The name lookup gives both LambertW branches the same text, so a name alone doesn't
// tell which branch a call means.
std::string_view formula_function_name(FormulaFunction f) {
  switch (f) {
    case FormulaFunction::Sin: return "sin";
    case FormulaFunction::Cos: return "cos";
    case FormulaFunction::Tan: return "tan";
    case FormulaFunction::Asin: return "asin";
    case FormulaFunction::Acos: return "acos";
    case FormulaFunction::Atan: return "atan";
    case FormulaFunction::Exp: return "exp";
    case FormulaFunction::Expm1: return "expm1";
    case FormulaFunction::Log: return "log";
    case FormulaFunction::Log1p: return "log1p";
    case FormulaFunction::Abs: return "Abs";
    case FormulaFunction::Sinh: return "sinh";
    case FormulaFunction::Cosh: return "cosh";
    case FormulaFunction::Tanh: return "tanh";
    case FormulaFunction::LambertW0:
    case FormulaFunction::LambertWm1: return "LambertW";
  }
  return "";
}

FormulaExpr FormulaExpr::number(double v) {
  FormulaExpr e;
  e.kind = Kind::Number;
  e.x = v;
  return e;
}

// Keeps p and q apart, with no division or reduction, so 1 and 3 stay exact instead of becoming a
// rounded 0.333….
FormulaExpr FormulaExpr::quotient(double p, double q) {
  FormulaExpr e;
  e.kind = Kind::Quotient;
  e.x = p;
  e.y = q;
  return e;
}

FormulaExpr FormulaExpr::complex(double re, double im) {
  FormulaExpr e;
  e.kind = Kind::Complex;
  e.x = re;
  e.y = im;
  return e;
}

FormulaExpr FormulaExpr::symbol(std::string name) {
  FormulaExpr e;
  e.kind = Kind::Symbol;
  e.name = std::move(name);
  return e;
}

FormulaExpr FormulaExpr::sum(std::vector<FormulaExpr> terms) {
  FormulaExpr e;
  e.kind = Kind::Sum;
  e.children = std::move(terms);
  return e;
}

FormulaExpr FormulaExpr::product(std::vector<FormulaExpr> factors) {
  FormulaExpr e;
  e.kind = Kind::Product;
  e.children = std::move(factors);
  return e;
}

// The order is fixed: children[0] is the base and children[1] the exponent, the same layout
// read_node leaves after trimming a "^" list.
FormulaExpr FormulaExpr::power(FormulaExpr base, FormulaExpr exponent) {
  FormulaExpr e;
  e.kind = Kind::Power;
  e.children.reserve(2);
  e.children.push_back(std::move(base));
  e.children.push_back(std::move(exponent));
  return e;
}

FormulaExpr FormulaExpr::call(FormulaFunction f, std::vector<FormulaExpr> args) {
  FormulaExpr e;
  e.kind = Kind::Call;
  e.function = f;
  e.children = std::move(args);
  return e;
}

}  // namespace ov
