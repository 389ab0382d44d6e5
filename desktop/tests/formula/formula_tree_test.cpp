/*
 * Checks the formula tree validator against a table of small trees, then the function that wraps
 * nodes in a group. JSON text goes through parse into a value, the validator returns an optional
 * message, and the test compares that with the text in the row. A tree is an array whose first
 * element is a string tag and whose remaining elements are its arguments. The wrapper's result is
 * checked both as written JSON and by handing it back to the validator.
 */
#include "orvane/formula_tree.hpp"

#include <gtest/gtest.h>

#include <variant>

namespace {

// Text that doesn't parse records a non-fatal failure and yields a default value, so the remaining
// rows still run. The variant is tested again before std::get, which would otherwise throw.
ov::JsonValue parse(const char* text) {
  auto r = ov::parse_json_text(text);
  EXPECT_TRUE(std::holds_alternative<ov::JsonValue>(r)) << text;
  return std::holds_alternative<ov::JsonValue>(r) ? std::get<ov::JsonValue>(std::move(r)) : ov::JsonValue();
}

struct Case {
  const char* tree;
  const char* error;  // nullptr: valid
};

TEST(FormulaTree, ValidatorReportsFirstErrorInDocumentOrder) {
  // The rows also fix the order of checks. A wrong argument count is reported before the arguments
  // are looked at, and the count leaves out the tag: ["L", "∑", null] has 2. Matrix rows come
  // before delimiters, so [[["i"]]] with a null delimiter gives "i: text". In [["i", "x"]] the
  // inner array is taken as a row, and its first cell is the bare string "i".
  const Case cases[] = {
      // Not nodes at all.
      {"null", "not a node: null"},
      {"3", "not a node: 3"},
      {"{}", "not a node: {}"},
      {"[]", "not a node: []"},
      {"\"x\"", "not a node: \"x\""},
      {"[1, 2]", "not a node: [1,2]"},
      // Leaves.
      {R"J(["i"])J", "i: text"},
      {R"J(["i", 5])J", "i: text"},
      {R"J(["t", null])J", "t: text"},
      {R"J(["i", ""])J", nullptr},
      {R"J(["i", "x", "extra"])J", nullptr},
      {R"J(["r", "det"])J", nullptr},
      // Spaces.
      {R"J(["s", 0.25])J", nullptr},
      {R"J(["s", -1])J", nullptr},
      {R"J(["s"])J", "s: em"},
      {R"J(["s", "0.25"])J", "s: em"},
      {R"J(["s", 1e400])J", "s: em"},
      // Groups.
      {R"J(["g", []])J", nullptr},
      {R"J(["g"])J", "g: row"},
      {R"J(["g", "x"])J", "g: row"},
      {R"J(["g", [7]])J", "not a node: 7"},
      {R"J(["g", [["x"], ["i"]]])J", "unknown node x with 0 arguments"},
      // Scripts.
      {R"J(["^", ["i", "x"]])J", "unknown node ^ with 1 arguments"},
      {R"J(["^_", ["i", "y"], ["i", "i"]])J", "unknown node ^_ with 2 arguments"},
      {R"J(["_", ["i", "x"], ["n", "1"]])J", nullptr},
      {R"J(["^_", ["i", "y"], ["i", "i"], ["r", "′"]])J", nullptr},
      {R"J(["^", ["i", "x"], ["i"]])J", "i: text"},
      {R"J(["__", ["i", "x"], ["n", "1"]])J", "unknown node __ with 2 arguments"},
      {R"J(["", ["i", "x"]])J", "unknown node  with 1 arguments"},
      // Big operators.
      {R"J(["L", "∑", null, null])J", nullptr},
      {R"J(["L", 1, null, null])J", "L: text"},
      {R"J(["L", "∑", null])J", "unknown node L with 2 arguments"},
      {R"J(["L", "∑", ["i"], null])J", "i: text"},
      // Accents and delimiters.
      {R"J(["a", "hat", ["i", "x"]])J", nullptr},
      {R"J(["a", 3, ["i", "x"]])J", "a: text"},
      {R"J(["a", "hat"])J", "unknown node a with 1 arguments"},
      {R"J(["d", "(", ")", ["i", "x"]])J", nullptr},
      {R"J(["d", "(", null, ["i", "x"]])J", "d: text"},
      // Fractions and roots: arguments past the second are not examined.
      {R"J(["f", ["n", "1"], ["n", "2"], {"any": 1}])J", nullptr},
      {R"J(["f", ["n", "1"]])J", "unknown node f with 1 arguments"},
      {R"J(["q", ["i", "x"], ["n", "3"], null])J", nullptr},
      {R"J(["q", ["i", "x"], null])J", "not a node: null"},
      {R"J(["q"])J", "unknown node q with 0 arguments"},
      // Matrices.
      {R"J(["m", [], "", ""])J", nullptr},
      {R"J(["m", [[["i", "a"], ["i", "b"]], [["n", "1"]]], "(", ")", "rl"])J", nullptr},
      {R"J(["m", "rows", "(", ")"])J", "m: rows"},
      {R"J(["m", [1], "(", ")"])J", "m: row"},
      {R"J(["m", [], null, ")"])J", "m: text"},
      {R"J(["m", [[["i"]]], null, ")"])J", "i: text"},
      {R"J(["m", [], "("])J", "unknown node m with 2 arguments"},
      {R"J(["m", [["i", "x"]], "(", ")"])J", "not a node: \"i\""},
  };
  for (const Case& c : cases) {
    const auto err = orvane::validate_math_tree(parse(c.tree));
    if (c.error == nullptr) {
      EXPECT_FALSE(err.has_value()) << c.tree << " -> " << err.value_or("");
    } else {
      // The fallback text makes a wrongly accepted tree fail as a readable mismatch instead of
      // reading an empty optional.
      EXPECT_EQ(err.value_or("(valid)"), c.error) << c.tree;
    }
  }
}

TEST(FormulaTree, GroupNodeWrapsNodesInOrderAndValidates) {
  ov::JsonArray nodes;
  nodes.push_back(parse(R"J(["i", "x"])J"));
  nodes.push_back(parse(R"J(["o", "+"])J"));
  const ov::JsonValue group = orvane::make_group_node(std::move(nodes));
  EXPECT_EQ(ov::write_json(group), R"J(["g",[["i","x"],["o","+"]]])J");
  EXPECT_FALSE(orvane::validate_math_tree(group).has_value());
  // An empty list still gets its row array, which matters because the validator rejects a bare
  // ["g"] with "g: row".
  EXPECT_EQ(ov::write_json(orvane::make_group_node({})), R"J(["g",[]])J");
}

}  // namespace
