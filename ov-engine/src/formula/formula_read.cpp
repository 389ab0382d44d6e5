// Reads the model's formula nodes: small JSON objects whose kind is decided by the
// first of their keys, in a fixed order of precedence.
#include <charconv>
#include <cmath>

#include "ov/formula.hpp"
#include "ov/number_text.hpp"

namespace ov {
namespace {

// Formulas nest only as deep as the model's authors write them; the limit keeps a
// malformed document from exhausting the stack.
constexpr int kMaxDepth = 200;

// Collapses a missing member, a non-number, unreadable text and a non-finite result into nullopt,
// so callers can reject the node or put in a default with value_or.
std::optional<double> finite_number(const JsonValue* v) {
  if (v == nullptr || !v->is_number()) return std::nullopt;
  auto d = detail::read_decimal(v->number_text());
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return d;
}

// Without a precision argument to_chars writes the shortest text that reads back as the same
// double, so 2.0 shows as "2" in an error message.
std::string shortest_text(double x) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

// Declared ahead because read_items and read_node call each other.
FormulaRead read_node(const JsonValue& node, int depth);

// Stops at the first bad item and returns its message alone; the items already read are dropped.
// The depth is passed on unchanged, since read_node counts the levels.
FormulaListRead read_items(const JsonArray& items, int depth) {
  std::vector<FormulaExpr> out;
  out.reserve(items.size());
  for (const JsonValue& item : items) {
    FormulaRead r = read_node(item, depth);
    if (auto* msg = std::get_if<std::string>(&r)) return std::move(*msg);
    out.push_back(std::move(std::get<FormulaExpr>(r)));
  }
  return out;
}

// Sets kind and children only. An empty list is accepted here, so a kind that needs a minimum
// count must check it in the caller, as the power case does.
FormulaRead with_children(FormulaExpr::Kind kind, const JsonValue& list, int depth) {
  if (!list.is_array()) return std::string("bad list");
  FormulaListRead items = read_items(list.as_array(), depth);
  if (auto* msg = std::get_if<std::string>(&items)) return std::move(*msg);
  FormulaExpr e;
  e.kind = kind;
  e.children = std::move(std::get<std::vector<FormulaExpr>>(items));
  return e;
}

// LambertWm1 has no entry because it shares its name with LambertW0; read_call switches to it when
// the branch argument says so.
const std::pair<std::string_view, FormulaFunction> kFunctions[] = {
    {"sin", FormulaFunction::Sin},     {"cos", FormulaFunction::Cos},     {"tan", FormulaFunction::Tan},
    {"asin", FormulaFunction::Asin},   {"acos", FormulaFunction::Acos},   {"atan", FormulaFunction::Atan},
    {"exp", FormulaFunction::Exp},     {"expm1", FormulaFunction::Expm1}, {"log", FormulaFunction::Log},
    {"log1p", FormulaFunction::Log1p}, {"Abs", FormulaFunction::Abs},     {"sinh", FormulaFunction::Sinh},
    {"cosh", FormulaFunction::Cosh},   {"tanh", FormulaFunction::Tanh},   {"LambertW", FormulaFunction::LambertW0},
};

// Resolves the name first, then settles the LambertW branch, and reads the arguments last, so an
// unknown function is reported ahead of any fault in its arguments.
FormulaRead read_call(const JsonValue& f, const JsonValue& a, int depth) {
  std::string_view name = f.is_string() ? std::string_view(f.as_string()) : std::string_view();
  std::optional<FormulaFunction> function;
  for (const auto& [n, fn] : kFunctions) {
    if (n == name) function = fn;
  }
  if (!function) return "unsupported function " + std::string(name);

  if (*function == FormulaFunction::LambertW0) {
    if (!a.is_array() || a.as_array().empty() || a.as_array().size() > 2) {
      return std::string("bad LambertW arguments");
    }
    // The branch has to be a literal {"n": ...} node: 0 keeps LambertW0, -1 selects LambertWm1,
    // and a computed branch is refused. Unreadable text becomes NaN, which equals neither and so
    // ends in the unsupported-branch error.
    if (a.as_array().size() == 2) {
      const JsonValue* n = a.as_array()[1].find("n");
      if (n == nullptr || !n->is_number()) return std::string("bad LambertW branch");
      double branch = detail::read_decimal(n->number_text()).value_or(std::nan(""));
      if (branch == -1.0) {
        function = FormulaFunction::LambertWm1;
      } else if (branch != 0.0) {
        return "unsupported LambertW branch " + shortest_text(branch);
      }
    }
  }
  // The whole list is read, so a LambertW call with an explicit branch keeps that branch node as
  // children[1].
  FormulaRead call = with_children(FormulaExpr::Kind::Call, a, depth);
  if (auto* e = std::get_if<FormulaExpr>(&call)) e->function = *function;
  return call;
}

// Tests the keys from top to bottom and takes the first that fits, so {"n": 1, "s": "x"} is the
// number 1. For "k" and "q" a value of the wrong type falls through to the later keys, while for
// the others it is an error.
FormulaRead read_node(const JsonValue& node, int depth) {
  if (!node.is_object()) return std::string("an expression node must be an object");
  // Tested before the increment: the root is at depth 0 and nodes at depth 200 still read, so 201
  // levels pass and the next one fails.
  if (depth > kMaxDepth) return std::string("formula nested too deeply");
  ++depth;

  if (const JsonValue* n = node.find("n")) {
    auto x = finite_number(n);
    if (!x) return std::string("bad number");
    return FormulaExpr::number(*x);
  }
  if (const JsonValue* k = node.find("k"); k != nullptr && k->is_string()) {
    if (k->as_string() == "e") return FormulaExpr::number(2.718281828459045);
    if (k->as_string() == "pi") return FormulaExpr::number(3.141592653589793);
    return "unknown constant " + k->as_string();
  }
  if (const JsonValue* q = node.find("q"); q != nullptr && q->is_array()) {
    // Missing or unreadable entries take the neutral 0 / 1.
    const JsonArray& items = q->as_array();
    double p = items.size() > 0 ? finite_number(&items[0]).value_or(0.0) : 0.0;
    double d = items.size() > 1 ? finite_number(&items[1]).value_or(1.0) : 1.0;
    return FormulaExpr::quotient(p, d);
  }
  if (const JsonValue* c = node.find("c")) {
    if (!c->is_array()) return std::string("bad complex");
    const JsonArray& items = c->as_array();
    double re = items.size() > 0 ? finite_number(&items[0]).value_or(0.0) : 0.0;
    double im = items.size() > 1 ? finite_number(&items[1]).value_or(0.0) : 0.0;
    return FormulaExpr::complex(re, im);
  }
  if (const JsonValue* s = node.find("s")) {
    if (!s->is_string()) return std::string("bad symbol");
    return FormulaExpr::symbol(s->as_string());
  }
  if (const JsonValue* terms = node.find("+")) return with_children(FormulaExpr::Kind::Sum, *terms, depth);
  if (const JsonValue* factors = node.find("*")) return with_children(FormulaExpr::Kind::Product, *factors, depth);
  if (const JsonValue* operands = node.find("^")) {
    // Every entry is read before the count is checked, so a bad entry fails the node even when it
    // is one of those dropped below. From [a, b, c] the node keeps b as base and c as exponent.
    FormulaRead power = with_children(FormulaExpr::Kind::Power, *operands, depth);
    if (auto* e = std::get_if<FormulaExpr>(&power)) {
      if (e->children.size() < 2) return std::string("bad power");
      // With more than two entries the last two are base and exponent.
      e->children.erase(e->children.begin(), e->children.end() - 2);
    }
    return power;
  }
  const JsonValue* f = node.find("f");
  const JsonValue* a = node.find("a");
  // Both keys are needed; a node with just one of them ends as unknown.
  if (f != nullptr && a != nullptr) return read_call(*f, *a, depth);
  return std::string("unknown expression node");
}

}  // namespace

FormulaRead read_formula_expr(const JsonValue& node) { return read_node(node, 0); }

FormulaListRead read_formula_list(const JsonValue& node) {
  if (!node.is_array()) return std::string("bad list");
  return read_items(node.as_array(), 0);
}

// Takes items already taken out of their array; each starts at depth 0, just as in
// read_formula_list.
FormulaListRead read_formula_items(const JsonArray& items) { return read_items(items, 0); }

}  // namespace ov
