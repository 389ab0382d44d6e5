/*
 * Checks the bar chart that draw_letter_shift builds from a text input and a string output with
 * equally many letters: one bar per letter, its height the forward distance modulo 26. Each case
 * builds a context, usually through a "caesar" Scenario, and passes it to shift, which draws the
 * figure and checks its SVG. The tests then read labels, bar counts and captions back out of the
 * drawn text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figure_inputs_fixture.hpp"
#include "ov/figures_general.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

using figure_fixture::Scenario;
using figure_fixture::text_input;

// The category labels under the bars, in order.
std::vector<std::string> bar_labels(const std::string& svg) {
  // Category labels are recognised by their baseline, y="298", so the value labels at the bars,
  // also centred, are not picked up. The text runs to the next '<'.
  std::vector<std::string> out;
  const std::string open = "y=\"298\" text-anchor=\"middle\">";
  for (std::size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
    const std::size_t start = at + open.size();
    out.push_back(svg.substr(start, svg.find('<', start) - start));
  }
  return out;
}

// An absent figure is passed on unchecked, so that tests can also assert that nothing is drawn.
std::optional<DrawnFigure> shift(const PlannerContext& context) {
  auto fig = draw_letter_shift(context);
  if (fig) {
    EXPECT_TRUE(IsSoundFigureDocument(document_of(fig->body, fig->title, fig->caption)));
  }
  return fig;
}

TEST(LetterShift, HelloMovesThreePlaces) {
  Scenario s("caesar", {text_input("message", "Hello")});
  // The labels expected below pair "Hello" with this output letter by letter, so the test stops
  // here if it differs.
  ASSERT_EQ(s.context.outputs[1].value.as_string(), "Khoor");
  auto fig = shift(s.context);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "How far each letter of message moves");
  EXPECT_EQ(fig->caption,
            "For each letter of message and the same position of shifted: how many places along the alphabet (A to "
            "Z, wrapping round) it moved.");
  EXPECT_EQ(bar_labels(fig->body), (std::vector<std::string>{"HK", "eh", "lo", "lo", "or"}));
  EXPECT_EQ(count(fig->body, "text-anchor=\"middle\">3</text>"), 5u);  // every bar's value label
  // The body must equal a direct draw_bars call character for character, including the unnamed
  // series and the answer line.
  EXPECT_EQ(
      draw_bars(std::vector<std::string>{"HK", "eh", "lo", "lo", "or"},
                std::vector<BarSeries>{BarSeries{"", {3.0, 3.0, 3.0, 3.0, 3.0}}}, {}, "Letter (in, out)",
                "Shift in the alphabet", s.context.answer_line),
      fig->body);
}

TEST(LetterShift, ShiftsWrapAndSkipOtherCharacters) {
  struct Case {
    const char* message;
    int k;
    std::vector<std::string> labels;
    const char* value;  // every bar's shift
  } cases[] = {
      {"xyz", 3, {"xa", "yb", "zc"}, "3"},
      {"abc", 0, {"aa", "bb", "cc"}, "0"},
      {"A b!", 2, {"AC", "bd"}, "2"},
      {"Zz 9", 25, {"ZY", "zy"}, "25"},
  };
  // Wrapping example: Z to Y is 24 - 25 = -1, which counts as 25 places forward. In "A b!" the
  // space and the mark get no bar, leaving two.
  for (const Case& c : cases) {
    Scenario s("caesar", {text_input("message", c.message), NamedInput{"k", InputValue::integer(c.k)}});
    auto fig = shift(s.context);
    ASSERT_TRUE(fig) << c.message;
    EXPECT_EQ(bar_labels(fig->body), c.labels) << c.message;
    // The closing tag in the pattern keeps a value such as "2" from matching "25".
    EXPECT_EQ(count(fig->body, std::string("text-anchor=\"middle\">") + c.value + "</text>"), c.labels.size())
        << c.message;
  }
}

TEST(LetterShift, FiftyLettersShowTheFirstForty) {
  std::string message;
  // The letters start again at 'a' after 'z', since i % 26 stays within 0 to 25.
  for (int i = 0; i < 50; ++i) message += static_cast<char>('a' + i % 26);
  Scenario s("caesar", {text_input("message", message)});
  auto fig = shift(s.context);
  ASSERT_TRUE(fig);
  EXPECT_EQ(count(fig->body, "<rect class=\"ovp-b\""), 40u);
  EXPECT_TRUE(fig->caption.ends_with("it moved (first 40 letters)."));
}

TEST(LetterShift, WhichInputAndOutputAreRead) {
  // One letter, or more than 400: no figure.
  Scenario one("caesar", {text_input("message", "a")});
  EXPECT_FALSE(shift(one.context));
  Scenario many("caesar", {text_input("message", std::string(401, 'q'))});
  EXPECT_FALSE(shift(many.context));
  // A text input holding a list stops the search; one holding the whole number 5 has no
  // letters and gives way to the next text input.
  Scenario abc("caesar", {text_input("message", "abc")});
  PlannerContext c;
  c.input_infos = abc.context.input_infos;
  c.outputs = abc.context.outputs;
  std::vector<NamedInput> inputs{NamedInput{"note", InputValue::json(JsonValue::array())},
                                 text_input("message", "abc")};
  c.inputs = inputs;
  EXPECT_FALSE(shift(c));
  // This change must reach c without assigning c.inputs again, so the vector has to stay alive and
  // in place while c is used.
  inputs[0] = NamedInput{"note", InputValue::integer(5)};
  auto fig = shift(c);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "How far each letter of message moves");
  // The first string output of the same letter count is used.
  c.outputs.insert(c.outputs.begin(), FigureOutput{"long", "", "", JsonValue::string("defg")});
  // "defg" comes first but has four letters against the three of "abc", so it is passed over.
  fig = shift(c);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(fig->caption.starts_with("For each letter of message and the same position of shifted:"));
}

}  // namespace
}  // namespace ov
