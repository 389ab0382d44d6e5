// The validator of formula layout trees. The typesetter lays out only trees that passed
// it, so every argument it relies on (a text where it reads a text, a node where it
// recurses) is checked here once.
#include <charconv>
#include <cmath>
#include <string_view>

#include "orvane/formula_tree.hpp"

namespace orvane {
namespace {

using ov::JsonArray;
using ov::JsonValue;

using Fault = std::optional<std::string>;

bool is_node(const JsonValue& v) { return v.is_array() && !v.as_array().empty() && v.as_array()[0].is_string(); }

std::string text_fault(std::string_view tag) { return std::string(tag) + ": text"; }

std::string unknown_node(std::string_view tag, std::size_t n) {
  return "unknown node " + std::string(tag) + " with " + std::to_string(n) + " arguments";
}

// The em width of a space: the number's decimal text must read as a finite double.
bool reads_as_finite_em(const JsonValue& v) {
  if (!v.is_number()) return false;
  const std::string& t = v.number_text();
  double em = 0.0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), em);
  return ec == std::errc() && end == t.data() + t.size() && std::isfinite(em);
}

Fault validate(const JsonValue& v) {
  if (!is_node(v)) return "not a node: " + ov::write_json(v);
  const JsonArray& a = v.as_array();
  const std::string& tag = a[0].as_string();
  const std::size_t n = a.size() - 1;

  if (tag.size() == 1 && std::string_view("iknoprt").find(tag[0]) != std::string_view::npos) {
    if (n == 0 || !a[1].is_string()) return text_fault(tag);
    return std::nullopt;
  }
  if (tag == "s") {
    if (n == 0 || !reads_as_finite_em(a[1])) return std::string("s: em");
    return std::nullopt;
  }
  if (tag == "g") {
    if (n == 0 || !a[1].is_array()) return std::string("g: row");
    for (const JsonValue& item : a[1].as_array()) {
      if (Fault f = validate(item)) return f;
    }
    return std::nullopt;
  }
  // Validates the listed arguments in order, stopping at the first fault.
  auto each = [&](std::initializer_list<std::size_t> positions) -> Fault {
    for (std::size_t i : positions) {
      if (Fault f = validate(a[i])) return f;
    }
    return std::nullopt;
  };
  if (tag == "_" || tag == "^") {
    if (n != 2) return unknown_node(tag, n);
    return each({1, 2});
  }
  if (tag == "^_") {
    if (n != 3) return unknown_node(tag, n);
    return each({1, 2, 3});
  }
  if (tag == "f") {
    if (n < 2) return unknown_node(tag, n);
    return each({1, 2});  // argument 3 only says whether the rule is drawn
  }
  if (tag == "q") {
    if (n < 1) return unknown_node(tag, n);
    return n >= 2 ? each({1, 2}) : each({1});
  }
  if (tag == "a") {
    if (n != 2) return unknown_node(tag, n);
    if (!a[1].is_string()) return text_fault(tag);
    return each({2});
  }
  if (tag == "d") {
    if (n != 3) return unknown_node(tag, n);
    if (!a[1].is_string() || !a[2].is_string()) return text_fault(tag);
    return each({3});
  }
  if (tag == "L") {
    if (n != 3) return unknown_node(tag, n);
    if (!a[1].is_string()) return text_fault(tag);
    for (std::size_t i : {2u, 3u}) {
      if (a[i].is_null()) continue;  // a limit may be left out
      if (Fault f = validate(a[i])) return f;
    }
    return std::nullopt;
  }
  if (tag == "m") {
    if (n < 3) return unknown_node(tag, n);
    if (!a[1].is_array()) return std::string("m: rows");
    for (const JsonValue& row : a[1].as_array()) {
      if (!row.is_array()) return std::string("m: row");
      for (const JsonValue& cell : row.as_array()) {
        if (Fault f = validate(cell)) return f;
      }
    }
    // The delimiters are checked after the cells, so a bad cell is reported first.
    if (!a[2].is_string() || !a[3].is_string()) return text_fault(tag);
    return std::nullopt;
  }
  return unknown_node(tag, n);
}

}  // namespace

std::optional<std::string> validate_math_tree(const ov::JsonValue& tree) { return validate(tree); }

ov::JsonValue make_group_node(std::vector<ov::JsonValue> nodes) {
  JsonArray group;
  group.reserve(2);
  group.push_back(JsonValue::string("g"));
  group.push_back(JsonValue::array(std::move(nodes)));
  return JsonValue::array(std::move(group));
}

}  // namespace orvane
