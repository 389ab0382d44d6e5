/*
 * Checks how JSON nodes are read into formula trees, which malformed nodes are refused and with
 * which message. A read yields either a tree or a message; accepted trees are also evaluated,
 * which shows how their parts were understood. Further tests cover the Lambert W branch argument,
 * lists of formulas, and a nesting limit that refuses very deep input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ov/formula.hpp"
#include "ov/json.hpp"

#include "test_support.hpp"

namespace ov {
namespace {

// Gives an empty text for a node that was accepted, so comparing it with an expected message fails
// instead of throwing.
std::string message_of(const FormulaRead& r) {
  auto* m = std::get_if<std::string>(&r);
  return m ? *m : std::string();
}

using K = FormulaExpr::Kind;

TEST(FormulaReader, DecidesTheNodeKindByKeyOrder) {
  // A k or q of the wrong type is passed over and the s beside it is used. In a quotient a part
  // that is no number counts as 0 above and 1 below: ["a", 4] is 0/4 and [3, "b"] is 3/1. A power
  // with three entries takes the last two, so 5, 2, 3 gives 2^3 = 8. For sin the second argument
  // has no value, yet evaluation succeeds because only the first is used.
  struct Case {
    const char* node;
    K kind;
    double re;  // the node's value with x = 10
    double im;
  } cases[] = {
      {R"({"n": 1, "s": "x"})", K::Number, 1, 0},
      {R"({"k": 3, "s": "x"})", K::Symbol, 10, 0},
      {R"({"k": "pi"})", K::Number, 3.141592653589793, 0},
      {R"({"k": "e"})", K::Number, 2.718281828459045, 0},
      {R"({"q": "x", "s": "x"})", K::Symbol, 10, 0},
      {R"({"q": ["a", 4]})", K::Quotient, 0, 0},
      {R"({"q": [3, "b"]})", K::Quotient, 3, 0},
      {R"({"q": [3]})", K::Quotient, 3, 0},
      {R"({"q": [1, 4, 99]})", K::Quotient, 0.25, 0},
      {R"({"c": [1, null]})", K::Complex, 1, 0},
      {R"({"c": [0, 1]})", K::Complex, 0, 1},
      {R"({"c": [2, 1e999]})", K::Complex, 2, 0},
      {R"({"^": [{"n": 5}, {"n": 2}, {"n": 3}]})", K::Power, 8, 0},
      {R"({"+": [{"s": "x"}, {"n": 1}]})", K::Sum, 11, 0},
      {R"({"+": []})", K::Sum, 0, 0},
      {R"({"*": [{"n": -1}, {"k": "pi"}]})", K::Product, -3.141592653589793, 0},
      {R"({"*": []})", K::Product, 1, 0},
      {R"({"f": "sin", "a": [{"n": 0}, {"s": "unused"}]})", K::Call, 0, 0},
      {R"({"f": "LambertW", "a": [{"n": 0}]})", K::Call, 0, 0},
      {R"({"n": 1e-400})", K::Number, 0, 0},
  };
  NamedNumbers vars{{"x", 10.0}};
  for (const auto& c : cases) {
    FormulaRead r = read_formula_expr(json(c.node));
    ASSERT_TRUE(std::holds_alternative<FormulaExpr>(r)) << c.node << ": " << message_of(r);
    const FormulaExpr& e = std::get<FormulaExpr>(r);
    EXPECT_EQ(e.kind, c.kind) << c.node;
    FormulaValue v = eval_formula(e, vars);
    ASSERT_TRUE(std::holds_alternative<ComplexValue>(v)) << c.node;
    EXPECT_EQ(std::get<ComplexValue>(v).re, c.re) << c.node;
    EXPECT_EQ(std::get<ComplexValue>(v).im, c.im) << c.node;
  }
}

TEST(FormulaReader, LambertWBranchStaysAsAnArgument) {
  FormulaRead r = read_formula_expr(json(R"({"f": "LambertW", "a": [{"s": "x"}, {"n": -1}]})"));
  ASSERT_TRUE(std::holds_alternative<FormulaExpr>(r));
  const FormulaExpr& e = std::get<FormulaExpr>(r);
  // Branch -1 selects a function of its own, and the branch number still remains as the second
  // child.
  EXPECT_EQ(e.function, FormulaFunction::LambertWm1);
  ASSERT_EQ(e.children.size(), 2u);
  EXPECT_EQ(e.children[0].kind, K::Symbol);
  EXPECT_EQ(e.children[1].kind, K::Number);
  EXPECT_EQ(e.children[1].x, -1.0);

  // An empty argument list is accepted here; evaluating such a call is what fails.
  FormulaRead call = read_formula_expr(json(R"({"f": "sin", "a": []})"));
  ASSERT_TRUE(std::holds_alternative<FormulaExpr>(call));
  EXPECT_TRUE(std::get<FormulaExpr>(call).children.empty());
}

TEST(FormulaReader, RefusesMalformedNodesWithTheirMessage) {
  // The order of checks shows in the messages: sqrt with a bad argument list is refused for its
  // name, not for the list. Constants are case-sensitive, so E is unknown while e is read. In a
  // power with three entries the unused first one must be readable too. For LambertW the number of
  // arguments is limited to one or two, and the branch must be a number node holding 0 or -1.
  struct Case {
    const char* node;
    const char* message;
  } cases[] = {
      {R"([1, 2])", "an expression node must be an object"},
      {R"(null)", "an expression node must be an object"},
      {R"({"n": 1e999})", "bad number"},
      {R"({"n": "1"})", "bad number"},
      {R"({"k": "E"})", "unknown constant E"},
      {R"({"c": 5})", "bad complex"},
      {R"({"s": 7})", "bad symbol"},
      {R"({"+": 3})", "bad list"},
      {R"({"*": {"n": 1}})", "bad list"},
      {R"({"+": [{"n": 1}, 2]})", "an expression node must be an object"},
      {R"({"^": []})", "bad power"},
      {R"({"^": [{"n": 2}]})", "bad power"},
      {R"({"^": [{"n": 2}, {"s": 7}]})", "bad symbol"},
      {R"({"^": [{"q": 1}, {"n": 2}, {"n": 3}]})", "unknown expression node"},
      {R"({"f": "sqrt", "a": 5})", "unsupported function sqrt"},
      {R"({"f": "log10", "a": []})", "unsupported function log10"},
      {R"({"f": 7, "a": []})", "unsupported function "},
      {R"({"f": "sin"})", "unknown expression node"},
      {R"({"a": []})", "unknown expression node"},
      {R"({})", "unknown expression node"},
      {R"({"f": "sin", "a": 3})", "bad list"},
      {R"({"f": "LambertW", "a": []})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": 0}, {"n": 0}]})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": {"n": 1}})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"s": "b"}]})", "bad LambertW branch"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, 3]})", "bad LambertW branch"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 1}]})", "unsupported LambertW branch 1"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": -2}]})", "unsupported LambertW branch -2"},
      {R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 0.5}]})", "unsupported LambertW branch 0.5"},
      {R"({"f": "LambertW", "a": [{"s": 1}, {"n": 0}]})", "bad symbol"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_of(read_formula_expr(json(c.node))), c.message) << c.node;
  }
}

TEST(FormulaReader, ListsReportTheFirstFailingEntry) {
  EXPECT_EQ(std::get<std::string>(read_formula_list(json(R"({"n": 1})"))), "bad list");
  // The second and third entries are both bad; the message must be that of the second, not
  // "unknown constant E".
  auto bad = read_formula_list(json(R"([{"n": 1}, {"s": 2}, {"k": "E"}])"));
  EXPECT_EQ(std::get<std::string>(bad), "bad symbol");
  auto good = read_formula_items(json(R"([{"n": 1}, {"s": "y"}])").as_array());
  ASSERT_TRUE(std::holds_alternative<std::vector<FormulaExpr>>(good));
  EXPECT_EQ(std::get<std::vector<FormulaExpr>>(good).size(), 2u);
}

TEST(FormulaReader, DeepNestingIsRefusedNotFollowed) {
  // 230 nested sums fit the JSON reader's limit but not the formula reader's.
  std::string text;
  // Each turn opens an object and an array, so 230 sums make 460 JSON levels around the number.
  for (int i = 0; i < 230; ++i) text += R"({"+": [)";
  text += R"({"n": 1})";
  for (int i = 0; i < 230; ++i) text += "]}";
  FormulaRead r = read_formula_expr(json(text));
  ASSERT_TRUE(std::holds_alternative<std::string>(r));
  EXPECT_FALSE(std::get<std::string>(r).empty());

  // 150 sums are still within the limit. A sum of one entry equals that entry, so the innermost 1
  // must come out unchanged.
  std::string shallow;
  for (int i = 0; i < 150; ++i) shallow += R"({"+": [)";
  shallow += R"({"n": 1})";
  for (int i = 0; i < 150; ++i) shallow += "]}";
  FormulaRead ok = read_formula_expr(json(shallow));
  ASSERT_TRUE(std::holds_alternative<FormulaExpr>(ok));
  EXPECT_EQ(std::get<ComplexValue>(eval_formula(std::get<FormulaExpr>(ok), {})).re, 1.0);
}

}  // namespace
}  // namespace ov
