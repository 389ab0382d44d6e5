// The planner's texts: output statements, the answer line, the inputs tail of captions,
// the figure key and value lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figure_json.hpp"
#include "ov/figure_planner.hpp"

namespace ov {
namespace {

using test::json;
using test::output;

std::size_t chars(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char b : s) n += (b & 0xC0) != 0x80;
  return n;
}

TEST(OutputStatement, StatesEachKindOfValue) {
  struct Case {
    const char* value;
    const char* unit;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"4.25", "1", "s = 4.25"},
      {"4.25", "m", "s = 4.25 m"},
      {"123456", "", "s = 1.235e+05"},
      {"1e400", "", std::nullopt},  // not finite, not a list, no text
      // A list of more than four numbers is cut after the fourth, unless the rest takes no
      // more room than the cut's ", …".
      {"[1, 2, 3, 4, 15]", "", "s = [1, 2, 3, 4, \u2026]"},
      {"[1, 2, 4, 6, 7]", "", "s = [1, 2, 4, 6, 7]"},
      {"[1, 2, 4, 6, -7]", "", "s = [1, 2, 4, 6, \u2026]"},
      {"[1, 2, 3, 4, 5, 6]", "", "s = [1, 2, 3, 4, \u2026]"},
      {"[1, 2, 3, 4]", "m", "s = [1, 2, 3, 4] m"},
      {"[[1, 2], [3, 4]]", "", std::nullopt},
      {"[]", "", std::nullopt},
      {"[1, null]", "", std::nullopt},
      {"{\"re\": 1, \"im\": -2}", "m", "s = 1 - 2i"},
      {"true", "", "s = yes"},
      {"\"unique\"", "", "s = unique"},
      {"\"a text that is longer than forty-eight characters!!\"", "", std::nullopt},
      {"null", "", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(output_statement(output("s", c.value, c.unit)), c.expected) << c.value;
}

// Inside a figure an output goes by the plain name of its meaning, never by an internal
// symbol; a yes/no answer by its symbol's words.
TEST(OutputStatement, NamesTheOutputInPlainWords) {
  struct Case {
    const char* symbol;
    const char* value;
    const char* meaning;
    const char* expected;
  };
  const Case cases[] = {
      {"angle_degrees", "45", "angle in degrees", "angle in degrees = 45"},
      {"singular_values", "[6.708, 2.236]", "singular values, descending", "singular values = [6.708, 2.236]"},
      {"det", "-2", "the determinant ad - bc", "the determinant ad - bc = -2"},
      {"value", "2.5", "spline value S(at)", "spline value = 2.5"},
      {"positive_definite", "true", "true when x^T A x > 0 for every x != 0", "positive definite = yes"},
      {"rank_A", "1", "", "rank A = 1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(output_statement(output(c.symbol, c.value, "", c.meaning)), c.expected) << c.symbol;
  // The answer line opens with a capital when it opens with a word.
  const std::vector<FigureOutput> outs = {output("angle_degrees", "45", "", "angle in degrees"),
                                          output("angle_radians", "0.7854", "", "angle in radians")};
  EXPECT_EQ(answer_line(outs, "angle_degrees", {}), "Angle in degrees = 45;  angle in radians = 0.7854");
}

// A statement "y = ..." of exactly n characters.
FigureOutput statement_of_length(std::string symbol, std::size_t n) {
  // Appended, not concatenated: g++ 12 warns falsely (-Wrestrict) on "x" + std::string.
  std::string value = "\"";
  value.append(n - symbol.size() - 3, 'a');
  value += '"';
  return output(std::move(symbol), value);
}

TEST(AnswerLine, AddsOneMoreStatementWhenItFits) {
  const std::vector<FigureOutput> outs = {output("x", "2"), statement_of_length("y", 30)};
  const std::string line = answer_line(outs, "x", {});
  EXPECT_EQ(line.substr(0, 8), "x = 2;  ");
  EXPECT_EQ(chars(line), 38u);

  const std::vector<FigureOutput> long_second = {output("x", "2"), statement_of_length("y", 60)};
  EXPECT_EQ(answer_line(long_second, "x", {}), "x = 2");
}

TEST(AnswerLine, PairsAListWithTheFirstNumber) {
  const std::vector<FigureOutput> outs = {output("v", "[1, 2, 3]"), output("ok", "true"), output("n", "3.5")};
  EXPECT_EQ(answer_line(outs, "v", {}), "v = [1, 2, 3];  n = 3.5");
  // Together over 60 characters: the number comes first.
  const std::vector<FigureOutput> wide = {output("a_long_symbol_name_for_the_vector_output", "[1, 2, 3, 4, 5]"),
                                          output("n", "3.5")};
  // Cut to at most 64 characters, with "…" after the last one kept (a blank is dropped).
  EXPECT_EQ(answer_line(wide, "a_long_symbol_name_for_the_vector_output", {}),
            "n = 3.5;  a long symbol name for the vector output = [1, 2, 3,\u2026");
}

TEST(AnswerLine, ChoosesTheStatedOutput) {
  // The primary has no statement: the first default series is stated instead.
  const std::vector<FigureOutput> outs = {output("A", "[[1, 2], [3, 4]]"), output("d", "-2"),
                                          output("t", "\"no\"")};
  const std::vector<SeriesRef> series = {{"d", std::nullopt}};
  EXPECT_EQ(answer_line(outs, "A", series), "d = -2;  t = no");
  // Without a whole-output series the first output is stated; it has no statement, so
  // the line is the number paired with it alone.
  EXPECT_EQ(answer_line(outs, "A", {}), "d = -2");
  // A stated output without a statement and no number after it: the next statement.
  const std::vector<FigureOutput> texts = {output("M", "[[1, 2], [3, 4]]"), output("t", "\"no\"")};
  EXPECT_EQ(answer_line(texts, "M", {}), "t = no");
  EXPECT_EQ(answer_line({}, "x", {}), "");
}

TEST(InputsTail, NamesTheFirstEightInputs) {
  std::vector<NamedInput> inputs;
  for (int i = 0; i < 10; ++i) {
    std::string name = "k";
    name += std::to_string(i);
    inputs.push_back({name, InputValue::integer(i)});
  }
  EXPECT_EQ(inputs_tail(inputs),
            " Your inputs: k0 = 0, k1 = 1, k2 = 2, k3 = 3, k4 = 4, k5 = 5, k6 = 6, k7 = 7.");

  const std::vector<NamedInput> mixed = {
      {"A", InputValue::json(json("[[1, 2], [3, 4]]"))},
      {"x", InputValue::floating(2.0)},
      {"on", InputValue::json(json("true"))},
      {"t", InputValue::text("a text of more than twenty-eight characters")},
  };
  EXPECT_EQ(inputs_tail(mixed),
            " Your inputs: A = (list), x = 2.0, on = true, t = a text of more than twent....");
  EXPECT_EQ(inputs_tail({}), "");
}

TEST(FigureKey, HyphenatesTheCapabilityKey) {
  EXPECT_EQ(figure_key("least_squares_line"), "least-squares-line");
  EXPECT_EQ(figure_key("adjugate"), "adjugate");
}

TEST(ValueLines, WritesEachPairOfTheRun) {
  const std::vector<std::string> labels = {"a", "b", "c"};
  const std::vector<std::optional<double>> values = {1.0 / 3, std::nullopt, 12345.0};
  EXPECT_EQ(value_lines(labels, values, 0, 3),
            (std::vector<std::string>{"a: 0.3333", "b: no answer", "c: 1.234e+04"}));
  EXPECT_EQ(value_lines(labels, values, 1, 2), (std::vector<std::string>{"b: no answer"}));
}

}  // namespace
}  // namespace ov
