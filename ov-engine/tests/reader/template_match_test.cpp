/*
 * Compiles documented questions with their known inputs into templates, matches other questions
 * against them, and compares what was read as text. Most tests go through expect_reads, which
 * compiles one form and hands each question to read_text, where it is trimmed, matched and written
 * out as JSON. They pin down which parts of a question may vary, which must stay as documented,
 * and whether a value comes back as an integer, a double, a list or text. The last tests call the
 * helpers directly: trimming, symbol-like words, conversion to JSON and JSON equality.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ov/question_template.hpp"
#include "reader_fixture.hpp"

namespace ov {
namespace {

using test::compile_form;
using test::reader_json;

// The inputs read as "name=json" joined by "; ", or "no match". Integers and doubles
// differ in JSON ("3" and "3.0"), so the text shows which one was read.
std::string read_text(const QuestionTemplate& t, const char* question) {
  // Polite openings and closing marks are trimmed before matching, so they make no difference to
  // the cases below. A match that reads no inputs gives an empty string, which stays distinct from
  // "no match".
  const auto inputs = match_template(t, trimmed_question_tokens(question));
  if (!inputs) return "no match";
  std::string out;
  for (const NamedInput& input : *inputs) {
    if (!out.empty()) out += "; ";
    out += input.name;
    out += '=';
    out += write_json(input_value_to_json(input.value));
  }
  return out;
}

// The expected text is compared exactly, so it lists the inputs in the order the form gives them
// and keeps the blanks of values read as text.
struct MatchCase {
  const char* question;
  const char* read;
};

// The assertion keeps an empty optional from being dereferenced. It leaves only this helper, so a
// test with several forms still goes on to its next one.
void expect_reads(const char* form, std::initializer_list<MatchCase> cases) {
  const auto t = compile_form(form);
  ASSERT_TRUE(t.has_value()) << form;
  for (const MatchCase& c : cases) EXPECT_EQ(read_text(*t, c.question), c.read) << c.question;
}

// A list slot fixes the depth of nesting but not the size: a form documented with a 2 by 2 matrix
// also reads a 3 by 3 one, while a flat list, a lone number or an entry that is no number is
// refused. The input is documented as text, so the group comes back as typed, with or without its
// blanks.
TEST(TemplateMatch, ListSlotsTakeListsOfTheSameDepth) {
  expect_reads(
      R"({"q": "Find the adjugate of [[1, 2], [3, 4]].", "outcome": "SOLVED", "key": "adjugate",
          "inputs": {"A": "[[1, 2], [3, 4]]"},
          "checks": [{"q": "Find the adjugate of [[1, 2], [3, 5]].", "inputs": {"A": "[[1, 2], [3, 5]]"}}]})",
      {
          {"Find the adjugate of [[5, 6], [7, 8]].", R"(A="[[5, 6], [7, 8]]")"},
          {"Find the adjugate of [[1, 2, 3], [4, 5, 6], [7, 8, 10]]", R"(A="[[1, 2, 3], [4, 5, 6], [7, 8, 10]]")"},
          {"Can you please find the adjugate of [[5,6],[7,8]]?", R"(A="[[5,6],[7,8]]")"},
          {"Find the adjugate of [5, 6].", "no match"},
          {"Find the adjugate of [[5, x], [7, 8]].", "no match"},
          {"Find the adjugate of (5, 6).", "no match"},
          {"Find the adjugate of 5.", "no match"},
      });
  // These inputs are documented without brackets, so "[2, 3]" is read as "2, 3", and parentheses
  // serve as well as brackets. "Angle" passes as an ordinary word, but "ANGLE" is written like the
  // symbols "QR" and "CSR", whose case counts. A "please" in the middle is not trimmed and breaks
  // the match.
  expect_reads(
      R"({"q": "What is the angle between [1, 2, 3] and [4, 5, 6]?", "outcome": "SOLVED", "key": "angle",
          "inputs": {"u": "1, 2, 3", "v": "4, 5, 6"},
          "checks": [{"q": "What is the angle between [1, 2, 4] and [4, 5, 6]?", "inputs": {"u": "1, 2, 4", "v": "4, 5, 6"}},
                     {"q": "What is the angle between [1, 2, 3] and [4, 5, 7]?", "inputs": {"u": "1, 2, 3", "v": "4, 5, 7"}}]})",
      {
          {"What is the angle between [2, 3] and [4, 5]?", R"(u="2, 3"; v="4, 5")"},
          {"What is the Angle between [2, 3] and [4, 5]?", R"(u="2, 3"; v="4, 5")"},
          {"What is the ANGLE between [2, 3] and [4, 5]?", "no match"},
          {"What is the angle between (2, 3) and [4, 5]?", R"(u="2, 3"; v="4, 5")"},
          {"What is the angle please between [2, 3] and [4, 5]?", "no match"},
          {"What is the slope between [2, 3] and [4, 5]?", "no match"},
          {"What is the angle between [2, 3] and 4?", "no match"},
      });
  // Here the matrix is documented as a JSON list, not as text, so it is read into numbers: 1 stays
  // an integer beside 2.5, and the blanks are gone.
  expect_reads(R"({"q": "Transpose [[1, 2], [3, 4]].", "outcome": "SOLVED", "key": "t",
                   "inputs": {"A": [[1, 2], [3, 4]]}})",
               {
                   {"Transpose [[1, 2.5]]", "A=[[1,2.5]]"},
                   {"Transpose [1, 2]", "no match"},
               });
}

TEST(TemplateMatch, NumberSlots) {
  // The documented kind of number decides what a slot takes. The integer 3 makes n accept -4.0 as
  // -4 but refuse 3.5; 9e15 still passes, while 1e16 lies beyond 2^53 = 9007199254740992, up to
  // which a double holds every integer exactly. The documented 0.5 makes w a double, so 2 becomes
  // 2.0, and 1e400 is refused because it overflows.
  expect_reads(R"({"q": "Raise [[1, 1], [0, 1]] to the power 3 with weight 0.5.", "outcome": "SOLVED",
                   "key": "power", "inputs": {"A": [[1, 1], [0, 1]], "n": 3, "w": 0.5}})",
               {
                   {"Raise [[2, 0], [0, 2]] to the power 4 with weight 0.25.", "A=[[2,0],[0,2]]; n=4; w=0.25"},
                   {"Raise [[2, 0], [0, 2]] to the power -4.0 with weight 2", "A=[[2,0],[0,2]]; n=-4; w=2.0"},
                   {"Raise [[2, 0], [0, 2]] to the power 9e15 with weight 1", "A=[[2,0],[0,2]]; n=9000000000000000; w=1.0"},
                   {"Raise [[2, 0], [0, 2]] to the power 3.5 with weight 1", "no match"},
                   {"Raise [[2, 0], [0, 2]] to the power 1e16 with weight 1", "no match"},
                   {"Raise [[2, 0], [0, 2]] to the power 1e30 with weight 1", "no match"},
                   {"Raise [[2, 0], [0, 2]] to the power 3 with weight 1e400", "no match"},
               });
  // The documented value may be a scaled form of the written one, and the scale carries over: 5 %
  // is 0.05, so 7 % gives 0.07, and 3 min is 180, so 2 min gives 120.0. The scaled time comes back
  // as a double although 180 is documented as an integer. Hours are refused, not converted.
  expect_reads(R"({"q": "Grow 200 by 5 % over 3 min.", "outcome": "SOLVED", "key": "grow",
                   "inputs": {"p": 200, "r": 0.05, "t": 180}})",
               {
                   {"Grow 150 by 7 % over 2 min.", "p=150; r=0.07; t=120.0"},
                   {"Grow 150 by 7 % over 2 Min.", "no match"},  // a unit is compared by its exact text
                   {"Grow 150 by 7 % over 2 h.", "no match"},
               });
}

TEST(TemplateMatch, ElementSlots) {
  // Only the element that equals the input may vary. The 5 belongs to no input, so it must stay,
  // and so must the number of elements. The element itself follows the rule for integers, which
  // refuses 7.5.
  expect_reads(R"({"q": "Start the walk at [1, 5].", "outcome": "SOLVED", "key": "walk", "inputs": {"x0": 1}})",
               {
                   {"Start the walk at [7, 5].", "x0=7"},
                   {"Start the walk at (7, 5).", "x0=7"},
                   {"Start the walk at [7, 6].", "no match"},
                   {"Start the walk at [7, 5, 1].", "no match"},
                   {"Start the walk at [7.5, 5].", "no match"},
                   {"Start the walk at [[7], 5].", "no match"},
               });
  // With a second input equal to 5, both elements vary, each with its own kind: 7 stays an integer
  // and 8 becomes 8.0.
  expect_reads(R"({"q": "Start the walk at [1, 5].", "outcome": "SOLVED", "key": "walk",
                   "inputs": {"x0": 1, "y0": 5.0}})",
               {{"Start the walk at [7, 8].", "x0=7; y0=8.0"}});
}

TEST(TemplateMatch, QuantitySlotsReadNumberAndUnitAsText) {
  // A quantity comes back as text with its unit, not as its SI value: 2 km is documented as 2000,
  // yet 5 km reads as "5 km". The documented turn is minus a quarter circle while the question
  // writes plus 90 deg, so the sign is flipped for each number read: 45 gives "-45 deg" and -45
  // gives "45 deg".
  expect_reads(
      R"({"q": "Fall 2 km turning 90 deg clockwise, scaled by 3.", "outcome": "SOLVED", "key": "fall",
          "inputs": {"h": {"si": 2000}, "turn": {"si": -1.5707963267948966}, "k": {"si": 3}}, "target": "t"})",
      {
          {"Fall 5 km turning 45 deg clockwise, scaled by 2.", R"(h="5 km"; turn="-45 deg"; k="2")"},
          {"Fall 5 km turning -45 deg clockwise, scaled by 2.", R"(h="5 km"; turn="45 deg"; k="2")"},
          {"Fall 5 km turning +45 deg clockwise, scaled by 2.", R"(h="5 km"; turn="-45 deg"; k="2")"},
          {"Fall 5 m turning 45 deg clockwise, scaled by 2.", "no match"},
      });
  // A quantity documented directly as text, with its unit, varies in the same way.
  expect_reads(R"({"q": "Drop a ball from 20 m.", "outcome": "SOLVED", "key": "drop", "inputs": {"h": "20 m"}})",
               {{"Drop a ball from 35.5 m.", R"(h="35.5 m")"}});
}

TEST(TemplateMatch, FixedInputsKeepTheirDocumentedValues) {
  // The check varies the vector but not the angle, so the vector is read from the question while
  // the angle keeps -45.0 and the written 45 has to stay.
  expect_reads(
      R"({"q": "Rotate the vector (1, 1) clockwise by 45 degrees.", "outcome": "SOLVED", "key": "rotate",
          "inputs": {"v": "1, 1", "angle": -45.0},
          "checks": [{"q": "Rotate the vector (2, 1) clockwise by 45 degrees.", "inputs": {"v": "2, 1", "angle": -45.0}}]})",
      {
          {"Rotate the vector (3, 4) clockwise by 45 degrees.", R"(v="3, 4"; angle=-45.0)"},
          {"Rotate the vector (3, 4) clockwise by 30 degrees.", "no match"},
      });
  // The coefficients are not written as a group, the number 3 occurs both as an exponent and as
  // the point, and the 4 of n is not written at all. All three inputs keep their documented
  // values, and another point is refused.
  expect_reads(
      R"({"q": "Evaluate p(x) = 2x^3 - 6x^2 + 2x - 1 at x = 3.", "outcome": "SOLVED", "key": "horner",
          "inputs": {"c": "2, -6, 2, -1", "x": 3.0, "n": 4},
          "checks": [{"q": "Evaluate p(x) = 2x^3 - 6x^2 + 5x - 1 at x = 3.", "inputs": {"c": "2, -6, 5, -1", "x": 3.0, "n": 4}}]})",
      {
          {"Evaluate p(x) = 2x^3 - 6x^2 + 2x - 1 at x = 3.", R"(c="2, -6, 2, -1"; x=3.0; n=4)"},
          {"Evaluate p(x) = 2x^3 - 6x^2 + 2x - 1 at x = 4.", "no match"},
          {"Evaluate P(x) = 2x^3 - 6x^2 + 2x - 1 at x = 3.", "no match"},  // "p" is a symbol: case counts
      });
  // A fixed group agrees with the same group written without blanks.
  expect_reads(R"({"q": "Find the trace of [[1, 2], [3, 4]].", "outcome": "SOLVED", "key": "trace",
                   "inputs": {"A": "[[1, 2], [3, 4]]"}, "checks": []})",
               {
                   {"Find the trace of [[1,2],[3,4]].", R"(A="[[1, 2], [3, 4]]")"},
                   {"Find the trace of [[1, 2], [3, 5]].", "no match"},
               });
}

// This form has no inputs, so a match is an empty list and reads as "". The group is then fixed
// text, and changing one element is enough to refuse the question.
TEST(TemplateMatch, TemplatesWithoutSlotsMatchOnlyTheirOwnWords) {
  expect_reads(R"({"q": "Rotate the vector (1, 2, 3) by 90 degrees.", "outcome": "INVALID_INPUT"})",
               {
                   {"Please rotate THE vector (1, 2, 3) by 90 degrees!", ""},
                   {"Rotate the vector (1, 2, 4) by 90 degrees.", "no match"},
               });
}

// Trimming works from both ends but does not use up a question made only of such words: "find the"
// keeps "the". Only punctuation can vanish entirely. The comma in "what, is the rank" breaks up
// the opening, so all of it is kept.
TEST(TemplateMatch, TrimQuestionTokens) {
  struct Case {
    const char* question;
    const char* kept;
  };
  const Case cases[] = {
      {"What is the rank of A ?", "rank of A"},
      {"Can you please find the determinant of A", "determinant of A"},
      {"Could you tell me the rank?!", "rank"},
      {"What's the rank", "rank"},
      {"the", "the"},
      {"please", "please"},
      {"find the", "the"},
      {"The rank.", "rank"},  // words are compared lower-cased
      {"?!.", ""},
      {"", ""},
      {"Find [1, 2].", "[1, 2]"},
      {"what, is the rank", "what , is the rank"},
  };
  for (const Case& c : cases) {
    std::string kept;
    for (const Token& t : trimmed_question_tokens(c.question)) kept += (kept.empty() ? "" : " ") + t.text;
    EXPECT_EQ(kept, c.kept) << c.question;
  }
  // The result is a half-open range of token positions: of the seven tokens, 3 to 5 are kept,
  // "rank of A", and 6 is the question mark.
  const auto all = tokenize_question("What is the rank of A ?");
  EXPECT_EQ(trim_question_tokens(all), std::make_pair(std::size_t{3}, std::size_t{6}));
}

TEST(TemplateMatch, SymbolLikeWords) {
  // A capital at the start alone leaves a word ordinary, as in "Matrix", also beyond ASCII, as in
  // the accented word at the end. A capital further in makes a symbol, as in "xT", and so does a
  // single letter that is no stop word.
  const std::pair<const char*, bool> cases[] = {
      // "A" lower-cases to the stop word "a": compared by its word, like "a".
      {"A", false},    {"x", true},     {"b", true},       {"QR", true},  {"xT", true}, {"CSR", true},
      {"a", false},    {"Matrix", false}, {"matrix", false}, {"of", false}, {"5", false}, {"[1]", false},
      {"a\u0394b", true}, {"\u00C9t\u00E9", false},
  };
  for (const auto& [text, symbol] : cases) {
    const auto tokens = tokenize_question(text);
    ASSERT_EQ(tokens.size(), 1u) << text;
    EXPECT_EQ(is_symbol_like_word(tokens[0]), symbol) << text;
  }
}

TEST(TemplateMatch, InputValueToJson) {
  // JSON has no NaN or infinity, so both become null. A whole double keeps its ".0" and object
  // keys keep their order, which the text comparisons in these tests depend on.
  const std::pair<InputValue, const char*> cases[] = {
      {InputValue::floating(std::numeric_limits<double>::quiet_NaN()), "null"},
      {InputValue::floating(-std::numeric_limits<double>::infinity()), "null"},
      {InputValue::integer(-12), "-12"},
      {InputValue::floating(2.0), "2.0"},
      {InputValue::floating(0.25), "0.25"},
      {InputValue::text("2, 3"), R"("2, 3")"},
      {InputValue::json(reader_json(R"({"b": [1, 2.0], "a": null})")), R"({"b":[1,2.0],"a":null})"},
  };
  for (const auto& [value, json] : cases) EXPECT_EQ(write_json(input_value_to_json(value)), json);
}

TEST(TemplateMatch, JsonValuesEqual) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // The order of keys does not matter in an object, but the order of elements does in an array. An
  // integer and a double differ even when their values agree, so 2 is not 2.0.
  const Case cases[] = {
      {R"({"a": 1, "b": 2})", R"({"b": 2, "a": 1})", true},
      {R"({"a": 1, "b": 2})", R"({"a": 1})", false},
      {R"({"a": 1})", R"({"b": 1})", false},
      {"2", "2.0", false},
      {"2", "2", true},
      {"[1, [2]]", "[1, [2]]", true},
      {"[1, 2]", "[2, 1]", false},
      {"null", "false", false},
      {"true", "true", true},
      {R"("a")", R"("a")", true},
      {R"("a")", "[]", false},
  };
  for (const Case& c : cases) EXPECT_EQ(json_values_equal(reader_json(c.a), reader_json(c.b)), c.equal) << c.a << " " << c.b;
}

}  // namespace
}  // namespace ov
