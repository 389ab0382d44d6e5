// The validator of formula layout trees: each case is a tree as JSON text and the fault
// it must report, or nothing for a valid tree.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "orvane/formula_tree.hpp"

namespace formula_tree_validator_test {

// The parser must accept even the faulty trees, since they are well-formed JSON with the wrong
// shape. That includes 1e999, which is beyond the range of a double: it has to get through here
// for the validator to report "s: em".
ov::JsonValue parse(const std::string& text) {
  auto read = ov::parse_json_text(text);
  EXPECT_TRUE(std::holds_alternative<ov::JsonValue>(read)) << text;
  return std::holds_alternative<ov::JsonValue>(read) ? std::get<ov::JsonValue>(std::move(read)) : ov::JsonValue();
}

// The enclosing namespace is named after the file because the test files of a folder share a
// program, and another one defines a Case with different members.
struct Case {
  const char* tree;
  // Empty means the tree is valid. Having the fault as an optional lets it be compared directly
  // with what the validator returns.
  std::optional<std::string> fault;
};

// The raw strings need the delimiter j because trees with a closing parenthesis as text contain
// the characters )" and would end a plain raw string early. Counts in the messages leave out the
// tag, so ["^", ["i", "x"]] has 1 argument. Extra arguments are a fault for scripts but are
// ignored after a leaf's text or a fraction's second part.
const Case kCases[] = {
    // Not nodes at all: the value itself is shown as compact JSON.
    {"null", "not a node: null"},
    {"3", "not a node: 3"},
    {"{}", "not a node: {}"},
    {"[]", "not a node: []"},
    {"\"x\"", "not a node: \"x\""},
    {"[3, \"i\"]", "not a node: [3,\"i\"]"},
    // Text leaves.
    {R"j(["i"])j", "i: text"},
    {R"j(["i", 5])j", "i: text"},
    {R"j(["i", ""])j", std::nullopt},
    {R"j(["i", "x", 7])j", std::nullopt},
    {R"j(["t", "where", "extra"])j", std::nullopt},
    {R"j(["r", null])j", "r: text"},
    // Spaces.
    {R"j(["s", 0.25])j", std::nullopt},
    {R"j(["s", -1])j", std::nullopt},
    {R"j(["s"])j", "s: em"},
    {R"j(["s", "0.25"])j", "s: em"},
    {R"j(["s", 1e999])j", "s: em"},
    // Groups.
    {R"j(["g", []])j", std::nullopt},
    {R"j(["g"])j", "g: row"},
    {R"j(["g", "ab"])j", "g: row"},
    {R"j(["g", [7]])j", "not a node: 7"},
    {R"j(["g", [["i", "a"], ["g", [["o", 1]]]]])j", "o: text"},
    // Scripts need exactly their arguments.
    {R"j(["^", ["i", "x"]])j", "unknown node ^ with 1 arguments"},
    {R"j(["^", ["i", "x"], ["n", "2"]])j", std::nullopt},
    {R"j(["_", ["i", "x"], ["n", "2"], ["n", "3"]])j", "unknown node _ with 3 arguments"},
    {R"j(["^_", ["i", "x"], ["n", "2"]])j", "unknown node ^_ with 2 arguments"},
    {R"j(["^_", ["i", "x"], ["n", "1"], ["n", 2]])j", "n: text"},
    {R"j(["__", ["i", "x"], ["n", "2"]])j", "unknown node __ with 2 arguments"},
    {R"j(["x"])j", "unknown node x with 0 arguments"},
    // Big operators.
    {R"j(["L", "∑", null, null])j", std::nullopt},
    {R"j(["L", 1, null, null])j", "L: text"},
    {R"j(["L", "∑", null])j", "unknown node L with 2 arguments"},
    {R"j(["L", "∑", ["i", "k"], ["o"]])j", "o: text"},
    // Matrices: the cells are checked before the delimiters.
    {R"j(["m", [], "", ""])j", std::nullopt},
    {R"j(["m", "rows", "(", ")"])j", "m: rows"},
    {R"j(["m", [3], "(", ")"])j", "m: row"},
    {R"j(["m", [[["n", "1"]]], null, ")"])j", "m: text"},
    {R"j(["m", [[["n"]]], null, ")"])j", "n: text"},
    {R"j(["m", [], "("])j", "unknown node m with 2 arguments"},
    {R"j(["m", [["n", "1"]], "(", ")"])j", "not a node: \"n\""},
    {R"j(["m", [[["n", "1"], ["n", "2"]]], "[", "]", "rl"])j", std::nullopt},
    // Fractions, roots, accents and delimiters.
    {R"j(["f", ["n", "1"], ["n", "2"], "anything"])j", std::nullopt},
    {R"j(["f", ["n", "1"]])j", "unknown node f with 1 arguments"},
    {R"j(["q", ["i", "x"], ["n", "3"], 0])j", std::nullopt},
    {R"j(["q", ["i", "x"], 4])j", "not a node: 4"},
    {R"j(["q"])j", "unknown node q with 0 arguments"},
    {R"j(["a", "hat", ["i", "x"]])j", std::nullopt},
    {R"j(["a", 1, ["i", "x"]])j", "a: text"},
    {R"j(["d", "(", ")", ["i", "x"]])j", std::nullopt},
    {R"j(["d", "(", null, ["i", "x"]])j", "d: text"},
    // The first fault in document order wins.
    {R"j(["g", [["x"], ["i"]]])j", "unknown node x with 0 arguments"},
};

TEST(FormulaTreeValidator, ReportsTheFirstFaultOrNothing) {
  for (const Case& c : kCases) {
    ov::JsonValue tree = parse(c.tree);
    // One comparison covers both outcomes: a missing fault, an unexpected one and a different
    // wording all fail. The failure is non-fatal, so later rows are still checked.
    EXPECT_EQ(orvane::validate_math_tree(tree), c.fault) << c.tree;
  }
}

TEST(FormulaTreeValidator, GroupNodeWrapsNodesInOrder) {
  std::vector<ov::JsonValue> nodes;
  nodes.push_back(parse(R"j(["i", "x"])j"));
  nodes.push_back(parse(R"j(["r", "′"])j"));
  ov::JsonValue group = orvane::make_group_node(std::move(nodes));
  // The writer puts no spaces after commas, unlike the input above, and leaves the prime sign as
  // it is rather than escaping it. The expected text must match in both respects.
  EXPECT_EQ(ov::write_json(group), R"j(["g",[["i","x"],["r","′"]]])j");
  EXPECT_EQ(orvane::validate_math_tree(group), std::nullopt);
  // With no nodes the result is a group with an empty row, a form the table lists as valid.
  EXPECT_EQ(ov::write_json(orvane::make_group_node({})), R"j(["g",[]])j");
}

}  // namespace formula_tree_validator_test
