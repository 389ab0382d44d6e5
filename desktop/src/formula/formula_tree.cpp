// The formula tree validator. It reports the first fault in document order (depth first,
// arguments left to right) so that a fixed tree gives a fixed message.
#include "orvane/formula_tree.hpp"

#include <cmath>
#include <string_view>

#include "ov/numbers.hpp"

namespace orvane {
namespace {

using ov::JsonArray;
using ov::JsonValue;
using Error = std::optional<std::string>;

Error text_error(std::string_view tag) { return std::string(tag) + ": text"; }

Error unknown_node(std::string_view tag, std::size_t n) {
  return "unknown node " + std::string(tag) + " with " + std::to_string(n) + " arguments";
}

// The length test runs first: is_math_node lets an empty tag through, and tag[0] must not be read
// from an empty view.
bool is_leaf_tag(std::string_view tag) {
  return tag.size() == 1 && std::string_view("iknoprt").find(tag[0]) != std::string_view::npos;
}

// Recurses depth first and hands the first fault straight up through its callers; nullopt means
// the subtree has none. The tag is element 0, so n leaves it out and arg(1) is the first argument.
Error validate(const JsonValue& v) {
  if (!is_math_node(v)) return "not a node: " + ov::write_json(v);
  const JsonArray& node = v.as_array();
  const std::string& tag = node[0].as_string();
  const std::size_t n = node.size() - 1;
  // No bounds check here: each branch has to test n before it asks for an argument.
  auto arg = [&](std::size_t i) -> const JsonValue& { return node[i]; };

  if (is_leaf_tag(tag)) {
    if (n == 0 || !arg(1).is_string()) return text_error(tag);
    return std::nullopt;
  }
  if (tag == "s") {
    if (n == 0) return "s: em";
    auto em = math_number_value(arg(1));
    // The layout multiplies this number by the font size, so an infinite or NaN width is stopped
    // here.
    if (!em || !std::isfinite(*em)) return "s: em";
    return std::nullopt;
  }
  if (tag == "g") {
    if (n == 0 || !arg(1).is_array()) return "g: row";
    for (const JsonValue& child : arg(1).as_array()) {
      if (Error e = validate(child)) return e;
    }
    return std::nullopt;
  }
  if (tag == "_" || tag == "^") {
    if (n != 2) return unknown_node(tag, n);
    if (Error e = validate(arg(1))) return e;
    return validate(arg(2));
  }
  if (tag == "^_") {
    if (n != 3) return unknown_node(tag, n);
    for (std::size_t i = 1; i <= 3; ++i) {
      if (Error e = validate(arg(i))) return e;
    }
    return std::nullopt;
  }
  // Argument 3 is optional and goes unchecked: layout_math_node leaves the rule out for an integer
  // zero and draws it for anything else.
  if (tag == "f") {
    if (n < 2) return unknown_node(tag, n);
    if (Error e = validate(arg(1))) return e;
    return validate(arg(2));
  }
  if (tag == "q") {
    if (n < 1) return unknown_node(tag, n);
    if (Error e = validate(arg(1))) return e;
    // A null index is a fault, unlike a null limit of "L", because it goes to validate like an
    // ordinary node.
    if (n >= 2) return validate(arg(2));
    return std::nullopt;
  }
  if (tag == "a") {
    if (n != 2) return unknown_node(tag, n);
    if (!arg(1).is_string()) return text_error(tag);
    return validate(arg(2));
  }
  if (tag == "d") {
    if (n != 3) return unknown_node(tag, n);
    if (!arg(1).is_string() || !arg(2).is_string()) return text_error(tag);
    return validate(arg(3));
  }
  if (tag == "L") {
    if (n != 3) return unknown_node(tag, n);
    if (!arg(1).is_string()) return text_error(tag);
    for (std::size_t i = 2; i <= 3; ++i) {
      // Null stands for an absent limit; layout_math_node turns it into a null pointer.
      if (arg(i).is_null()) continue;
      if (Error e = validate(arg(i))) return e;
    }
    return std::nullopt;
  }
  if (tag == "m") {
    if (n < 3) return unknown_node(tag, n);
    if (!arg(1).is_array()) return "m: rows";
    for (const JsonValue& row : arg(1).as_array()) {
      if (!row.is_array()) return "m: row";
      for (const JsonValue& cell : row.as_array()) {
        if (Error e = validate(cell)) return e;
      }
    }
    // Tested after the cells, so a bad cell is reported before a bad delimiter. Argument 4, if
    // present, is not checked; the layout falls back to "c" when it is not a string.
    if (!arg(2).is_string() || !arg(3).is_string()) return text_error(tag);
    return std::nullopt;
  }
  return unknown_node(tag, n);
}

}  // namespace

bool is_math_node(const JsonValue& v) {
  return v.is_array() && !v.as_array().empty() && v.as_array()[0].is_string();
}

std::optional<double> math_number_value(const JsonValue& v) {
  if (!v.is_number()) return std::nullopt;
  return ov::parse_float_text(v.number_text());
}

std::optional<std::string> validate_math_tree(const MathTree& tree) { return validate(tree); }

// Takes over the nodes without validating them.
MathTree make_group_node(JsonArray nodes) {
  JsonArray group;
  group.reserve(2);
  group.push_back(JsonValue::string("g"));
  group.push_back(JsonValue::array(std::move(nodes)));
  return JsonValue::array(std::move(group));
}

}  // namespace orvane
