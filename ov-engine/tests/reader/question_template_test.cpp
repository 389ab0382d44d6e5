/*
 * Compiles small JSON forms into question templates with compile_form and checks which inputs
 * become slots read from a token of the question and which stay fixed at their documented value.
 * The table test turns a template's slots into one line of text through slots_text, which asks
 * kind_text for the way a token is read, and compares that line with the expected one. The
 * remaining tests look directly at the tokens, unit marks, outcome, key and target, and at forms
 * from which no template may come. A change in slot order or in the wording of these two helpers
 * therefore breaks the expected strings of the table.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "ov/question_template.hpp"
#include "reader_fixture.hpp"

namespace ov {
namespace {

using test::compile_form;

// The visitor has one overload per slot kind and no catch-all, so a new alternative in SlotKind
// does not compile until it gets a text here. Units stand in quotes so that a dimensionless slot
// still shows, as in Quantity ''.
std::string kind_text(const SlotKind& kind) {
  struct {
    std::string operator()(const PlainSlot& s) { return s.integer ? "Plain int" : "Plain"; }
    std::string operator()(const PercentSlot&) { return "Percent"; }
    std::string operator()(const QuantitySlot& s) { return "Quantity '" + s.unit + "'" + (s.negated ? " negated" : ""); }
    std::string operator()(const ConvertedSlot& s) { return "Converted '" + s.unit + "'"; }
    // Entries count from zero. For the token [1, 5], an input documented as 1 gives "Element 0
    // int", while one documented as 5.0 gives "Element 1" without the int mark.
    std::string operator()(const ElementSlot& s) {
      return "Element " + std::to_string(s.entry) + (s.integer ? " int" : "");
    }
    std::string operator()(const JsonListSlot&) { return "JsonList"; }
    std::string operator()(const TextListSlot& s) { return s.bracketed ? "TextList bracketed" : "TextList"; }
  } visit;
  return std::visit(visit, kind);
}

// "name@token Kind" for a Read slot (the token's text in brackets), "name=json" for a
// Fixed one; slots joined by "; ".
std::string slots_text(const QuestionTemplate& t) {
  std::string out;
  // The slots are written in the template's own order, so the expected strings check that order as
  // well.
  for (const TemplateSlot& slot : t.slots) {
    if (!out.empty()) out += "; ";
    out += slot.name;
    // get_if gives null when the source is not fixed; the std::get below throws, and so fails the
    // test, if the source is not a read one either.
    if (const auto* fixed = std::get_if<FixedSource>(&slot.source)) {
      out += '=';
      // Writing the value as JSON keeps a text apart from a number: the text 20 shows as h="20"
      // with its quotes, and a documented 2.0 shows as b=2.0, not b=2.
      out += write_json(fixed->value);
    } else {
      const auto& read = std::get<ReadSource>(slot.source);
      out += '@';
      // at() throws on a token index past the end, so a slot that points outside the question
      // fails the test instead of reading stray memory.
      out += t.tokens.at(read.token).text;
      out += ' ';
      out += kind_text(read.kind);
    }
  }
  return out;
}

struct CompileCase {
  // The label is printed when the case fails; it takes no part in the comparison.
  const char* what;
  const char* form;
  const char* slots;
};

// Without checks, a slot that was found is kept. With checks, an input is read from its token only
// if some check confirms it and none refutes it. For "Walk 7 steps." with n = 7, the check "Walk 8
// steps." with n = 8 gives n@7, but with n = 9, or with an added input m, n stays fixed at 7. A
// check that differs from the question in two tokens decides nothing.
TEST(QuestionTemplate, CompilesSlotsOfEveryKind) {
  // The documented value selects the kind of slot. The token 5 before % against 0.05 is a Percent,
  // 3 before min against 180 is Converted 'min', and 20 before m against the text "20 m" is a
  // Quantity. An input written as {"si": ...} is compared in base units: 2 km matches 2000, and 90
  // deg matches minus half of pi only when negated. Where the value fits two places, or one token
  // fits two inputs, the input stays fixed.
  const CompileCase cases[] = {
      {"a bracketed matrix text, confirmed by a check",
       R"({"q": "Find the adjugate of [[1, 2], [3, 4]].", "outcome": "SOLVED", "key": "adjugate",
           "inputs": {"A": "[[1, 2], [3, 4]]"},
           "checks": [{"q": "Find the adjugate of [[1, 2], [3, 5]].", "inputs": {"A": "[[1, 2], [3, 5]]"}}]})",
       "A@[[1, 2], [3, 4]] TextList bracketed"},
      {"vector texts without brackets",
       R"({"q": "What is the angle between [1, 2, 3] and [4, 5, 6]?", "outcome": "SOLVED", "key": "angle",
           "inputs": {"u": "1, 2, 3", "v": "4, 5, 6"},
           "checks": [{"q": "What is the angle between [1, 2, 4] and [4, 5, 6]?", "inputs": {"u": "1, 2, 4", "v": "4, 5, 6"}},
                      {"q": "What is the angle between [1, 2, 3] and [4, 5, 7]?", "inputs": {"u": "1, 2, 3", "v": "4, 5, 7"}}]})",
       "u@[1, 2, 3] TextList; v@[4, 5, 6] TextList"},
      {"a JSON array and a whole number; a number that is not whole",
       R"({"q": "Raise [[1, 1], [0, 1]] to the power 3 with weight 0.5.", "outcome": "SOLVED", "key": "power",
           "inputs": {"A": [[1, 1], [0, 1]], "n": 3, "w": 0.5}})",
       "A@[[1, 1], [0, 1]] JsonList; n@3 Plain int; w@0.5 Plain"},
      {"a percent and a unit converted to base units",
       R"({"q": "Grow 200 by 5 % over 3 min.", "outcome": "SOLVED", "key": "grow",
           "inputs": {"p": 200, "r": 0.05, "t": 180}})",
       "p@200 Plain int; r@5 Percent; t@3 Converted 'min'"},
      {"a number with a unit, as a text",
       R"({"q": "Drop a ball from 20 m.", "outcome": "SOLVED", "key": "drop", "inputs": {"h": "20 m"}})",
       "h@20 Quantity 'm'"},
      {"a bare number in a text finds no slot",
       R"({"q": "Drop a ball from 20 m.", "outcome": "SOLVED", "key": "drop", "inputs": {"h": "20"}})",
       R"(h="20")"},
      {"entries of a list",
       R"({"q": "Start the walk at [1, 5].", "outcome": "SOLVED", "key": "walk", "inputs": {"x0": 1, "y0": 5.0}})",
       "x0@[1, 5] Element 0 int; y0@[1, 5] Element 1"},
      {"formula inputs in base units, a negated one, and a dimensionless one",
       R"({"q": "Fall 2 km turning 90 deg clockwise, scaled by 3.", "outcome": "SOLVED", "key": "fall",
           "inputs": {"h": {"si": 2000}, "turn": {"si": -1.5707963267948966}, "k": {"si": 3}}, "target": "t"})",
       "h@2 Quantity 'km'; turn@90 Quantity 'deg' negated; k@3 Quantity ''"},
      {"a formula temperature takes the unit's offset, a temperature change does not",
       R"({"q": "Heat from 20 °C by 5 °C.", "outcome": "SOLVED", "key": "fall",
           "inputs": {"temp": {"si": 293.15}, "rise": {"si": 5}}})",
       "temp@20 Quantity '°C'; rise@5 Quantity '°C'"},
      {"a formula input that no token holds is fixed at its base-unit number",
       R"({"q": "Fall from the roof.", "outcome": "SOLVED", "key": "fall", "inputs": {"h": {"si": 12.5}}})",
       "h=12.5"},
      {"a value written twice, and an exponent that does not count",
       R"({"q": "Find the root of f(x) = x^2 - 2 between 1 and 2 by the bisection method.", "outcome": "SOLVED",
           "key": "bisection", "inputs": {"a": 1.0, "b": 2.0}})",
       "a@1 Plain; b=2.0"},
      {"one token that could hold two inputs",
       R"({"q": "Mix 5 parts.", "outcome": "SOLVED", "key": "mix", "inputs": {"p": 5, "q": 5}})",
       "p=5; q=5"},
      {"a matrix typed as the forms take it",
       R"({"q": "Find the determinant of [1 2 3; 0 1 4; 5 6 0].", "outcome": "SOLVED", "key": "det",
           "inputs": {"A": "1 2 3; 0 1 4; 5 6 0"}})",
       "A@[1 2 3; 0 1 4; 5 6 0] TextList"},
      {"a list that does not read stays fixed",
       R"({"q": "Find the determinant of [1 2 3; 0 1 4; 5 6 a].", "outcome": "SOLVED", "key": "det",
           "inputs": {"A": "1 2 3; 0 1 4; 5 6 a"}})",
       R"(A="1 2 3; 0 1 4; 5 6 a")"},
      {"checks that change only other tokens confirm nothing",
       R"({"q": "Evaluate p(x) = 2x^3 - 6x^2 + 2x - 1 at x = 3.", "outcome": "SOLVED", "key": "horner",
           "inputs": {"c": "2, -6, 2, -1", "x": 3.0},
           "checks": [{"q": "Evaluate p(x) = 2x^3 - 6x^2 + 5x - 1 at x = 3.", "inputs": {"c": "2, -6, 5, -1", "x": 3.0}}]})",
       R"(c="2, -6, 2, -1"; x=3.0)"},
      {"a check whose changed input is not the slot's refutes the slot",
       R"({"q": "Use bisection to find the root of x^3 - x - 2 on [1, 2].", "outcome": "SOLVED", "key": "bisection",
           "inputs": {"a": 1.0, "b": 2.0, "c": "1.0, 0.0, -1.0, -2.0"},
           "checks": [{"q": "Use bisection to find the root of x^3 - x - 2 on [1, 3].",
                       "inputs": {"a": 1.0, "b": 3.0, "c": "1.0, 0.0, -1.0, -2.0"}}]})",
       R"(a=1.0; b=2.0; c="1.0, 0.0, -1.0, -2.0")"},
      {"a documented value the check does not read back refutes",
       R"({"q": "Walk 7 steps.", "outcome": "SOLVED", "key": "walk", "inputs": {"n": 7},
           "checks": [{"q": "Walk 8 steps.", "inputs": {"n": 9}}]})",
       "n=7"},
      {"a rotation fixed at its documented angle: 45 is not -45",
       R"({"q": "Rotate the vector (1, 1) clockwise by 45 degrees.", "outcome": "SOLVED", "key": "rotate",
           "inputs": {"v": "1, 1", "angle": -45.0},
           "checks": [{"q": "Rotate the vector (2, 1) clockwise by 45 degrees.", "inputs": {"v": "2, 1", "angle": -45.0}},
                      {"q": "Rotate the vector (1, 1) clockwise by 46 degrees.", "inputs": {"v": "1, 1", "angle": -46.0}}]})",
       "v@(1, 1) TextList; angle=-45.0"},
      {"checks that differ in two places confirm nothing",
       R"({"q": "Add [1, 2] and [3, 4].", "outcome": "SOLVED", "key": "add", "inputs": {"u": "1, 2", "v": "3, 4"},
           "checks": [{"q": "Add [1, 5] and [3, 6].", "inputs": {"u": "1, 5", "v": "3, 6"}}]})",
       R"(u="1, 2"; v="3, 4")"},
      {"a refutation outweighs a confirmation",
       R"({"q": "Add [1, 2] and [3, 4].", "outcome": "SOLVED", "key": "add", "inputs": {"u": "1, 2", "v": "3, 4"},
           "checks": [{"q": "Add [1, 5] and [3, 4].", "inputs": {"u": "1, 5", "v": "3, 4"}},
                      {"q": "Add [3, 4] and [3, 4].", "inputs": {"u": "3, 4", "v": "3, 5"}},
                      {"q": "Add [1, 2] and [3, 6].", "inputs": {"u": "1, 2", "v": "3, 6"}}]})",
       R"(u="1, 2"; v@[3, 4] TextList)"},
      {"an input the check adds counts as changed",
       R"({"q": "Walk 7 steps.", "outcome": "SOLVED", "key": "walk", "inputs": {"n": 7},
           "checks": [{"q": "Walk 8 steps.", "inputs": {"n": 8, "m": 1}}]})",
       "n=7"},
      {"only the first 32 checks are tried",
       R"({"q": "Walk 7 steps.", "outcome": "SOLVED", "key": "walk", "inputs": {"n": 7},
           "checks": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                      27, 28, 29, 30, 31, 32, {"q": "Walk 8 steps.", "inputs": {"n": 8}}]})",
       "n=7"},
      {"checks that are not objects or have other token counts are passed over",
       R"({"q": "Walk 7 steps.", "outcome": "SOLVED", "key": "walk", "inputs": {"n": 7},
           "checks": ["x", {"q": 5, "inputs": {}}, {"q": "Walk 8 long steps.", "inputs": {"n": 8}},
                      {"q": "Walk 8 steps.", "inputs": {"n": 8}}]})",
       "n@7 Plain int"},
  };
  for (const CompileCase& c : cases) {
    const auto t = compile_form(c.form);
    // ASSERT leaves the whole test at the first form without a template, because the next line
    // dereferences the optional; the cases after it are then not run.
    ASSERT_TRUE(t.has_value()) << c.what;
    // A wrong slot text does not stop the loop, so one run reports each case that differs.
    EXPECT_EQ(slots_text(*t), c.slots) << c.what;
  }
}

// Trimming drops the opening "Please find the" and the closing question mark, which leaves three
// tokens with "rank" in front.
TEST(QuestionTemplate, KeepsTrimmedTokensOutcomeKeyAndTarget) {
  const auto t = compile_form(
      R"({"q": "Please find the rank of A?", "outcome": "SOLVED", "key": "rank", "inputs": {}, "target": "r"})");
  ASSERT_TRUE(t.has_value());
  ASSERT_EQ(t->tokens.size(), 3u);
  EXPECT_EQ(t->tokens[0].text, "rank");
  // There is one mark per token, and with no slot there is no unit to mark, so all three are
  // false.
  EXPECT_EQ(t->unit_marks, std::vector<bool>(3, false));
  EXPECT_EQ(t->outcome, "SOLVED");
  EXPECT_EQ(t->key, "rank");
  // An empty inputs object is valid and gives no slots; a SOLVED form that lacks inputs altogether
  // gives no template.
  EXPECT_TRUE(t->slots.empty());
  EXPECT_EQ(t->target, "r");

  // Another outcome keeps no key, slots or target.
  const auto refused = compile_form(
      R"({"q": "Rotate the vector (1, 2, 3) by 90 degrees.", "outcome": "INVALID_INPUT", "key": "rotate",
          "inputs": {"v": "1, 2, 3"}, "target": "w"})");
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->outcome, "INVALID_INPUT");
  EXPECT_TRUE(refused->key.empty());
  EXPECT_TRUE(refused->slots.empty());
  EXPECT_FALSE(refused->target.has_value());
  // The tokens are kept for other outcomes too, so such a question can still be recognised. The
  // count is seven because (1, 2, 3) is a single token and the final full stop is dropped.
  EXPECT_EQ(refused->tokens.size(), 7u);
  // A key and inputs are required only for the outcome SOLVED, so a form that has nothing but a
  // question still compiles, with an empty outcome.
  const auto no_outcome = compile_form(R"({"q": "Hello there."})");
  ASSERT_TRUE(no_outcome.has_value());
  EXPECT_EQ(no_outcome->outcome, "");
}

TEST(QuestionTemplate, MarksTheTokensOfASlotsUnit) {
  const auto t = compile_form(R"({"q": "Speed up by 3 m/s^2 now.", "outcome": "SOLVED", "key": "speed",
                                  "inputs": {"a": "3 m/s^2"}})");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(slots_text(*t), "a@3 Quantity 'm/s^2'");
  // The ten tokens are Speed, up, by, 3, m, /, s, ^, 2 and now. The unit m/s^2 covers indexes 4 to
  // 8; the number at index 3 belongs to the slot itself and is not marked.
  const std::vector<bool> marks = {false, false, false, false, true, true, true, true, true, false};
  EXPECT_EQ(t->unit_marks, marks);
}

TEST(QuestionTemplate, FormsThatGiveNoTemplate) {
  // The question must be a text, and a SOLVED form needs a key that is not empty and an inputs
  // object. The number 1e999 is valid JSON but overflows a double to infinity, so it cannot serve
  // as a fixed base-unit number. The last entry is an array where an object is needed.
  const char* forms[] = {
      R"({"outcome": "SOLVED", "key": "k", "inputs": {}})",
      R"({"q": 5, "outcome": "SOLVED", "key": "k", "inputs": {}})",
      R"({"q": "Walk 7 steps.", "outcome": "SOLVED", "inputs": {"n": 7}})",
      R"({"q": "Walk 7 steps.", "outcome": "SOLVED", "key": "", "inputs": {"n": 7}})",
      R"({"q": "Walk 7 steps.", "outcome": "SOLVED", "key": "walk"})",
      R"({"q": "Walk 7 steps.", "outcome": "SOLVED", "key": "walk", "inputs": [7]})",
      // A formula input with neither a slot nor a finite base-unit number.
      R"({"q": "Fall from the roof.", "outcome": "SOLVED", "key": "fall", "inputs": {"h": 12.5}})",
      R"({"q": "Fall from the roof.", "outcome": "SOLVED", "key": "fall", "inputs": {"h": {"si": "12.5"}}})",
      R"({"q": "Fall from the roof.", "outcome": "SOLVED", "key": "fall", "inputs": {"h": {"si": 1e999}}})",
      R"([1, 2])",
  };
  for (const char* form : forms) EXPECT_FALSE(compile_form(form).has_value()) << form;
}

}  // namespace
}  // namespace ov
