/*
 * Checks the figures that show an output for ever longer prefixes of a text input: a line chart
 * for one text and a table for two. The first tests take the building blocks alone: the choice of
 * prefix lengths, their labels, and the search for inputs made of letters. The later ones run the
 * drawing itself on a Scenario, which supplies the inputs and a sampler with a given budget.
 * Solves records the inputs of each solve in order, so the tests can tell which prefixes were
 * sampled and that the full text was not solved again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figure_inputs_fixture.hpp"
#include "ov/figures_general.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace prefix_figures_test {

using figure_fixture::Scenario;
using figure_fixture::text_input;

// Fractional steps are rounded down. For 12 letters and 10 lengths the step is 11 / 9, so the
// sixth length is 1 + 5 * 11 / 9 = 7.11, which gives 7 and skips 6. More lengths than letters give
// every length once, and a count of 1 or 0 leaves the full length alone.
TEST(SpreadLengths, EvenlyFromOneToTheLength) {
  struct Case {
    std::uint64_t n, k;
    std::vector<std::uint64_t> lengths;
  } cases[] = {
      {7, 3, {1, 4, 7}},       {5, 5, {1, 2, 3, 4, 5}}, {5, 1, {5}}, {5, 0, {5}}, {10, 4, {1, 4, 7, 10}},
      {3, 5, {1, 2, 3}},       {12, 10, {1, 2, 3, 4, 5, 7, 8, 9, 10, 12}},
      {400, 2, {1, 400}},
  };
  for (const Case& c : cases) EXPECT_EQ(spread_lengths(c.n, c.k), c.lengths) << c.n << " " << c.k;
}

TEST(PrefixLabels, LongPrefixesShowTheirLastLetters) {
  const std::vector<std::uint64_t> lengths{3, 8};
  // The prefix of 8 is "abcdefgh", shown as two dots and its last four letters. The prefix of 3 is
  // short enough to appear whole.
  EXPECT_EQ(prefix_labels("abcdefghij", lengths), (std::vector<std::string>{"abc", "..efgh"}));
  const std::vector<std::uint64_t> two{2};
  EXPECT_EQ(prefix_labels("\xc3\xa9t\xc3\xa9", two), (std::vector<std::string>{"\xc3\xa9t"}));  // characters, not bytes
}

TEST(NextLetterInput, TextsOfLettersAndSpaces) {
  Scenario s("word_value", {text_input("word", "abc")});
  // Two letters are too few and three are enough; 400 are accepted and 401 are not. Digits and
  // hyphens rule a text out, while spaces and letters outside ASCII do not.
  struct Case {
    std::string text;
    bool letters;
  } cases[] = {{"ab", false},         {std::string(400, 'z'), true}, {std::string(401, 'z'), false},
               {"New York", true},    {"R2D2", false},               {"d\xc3\xa9j\xc3\xa0 vu", true},
               {"well-known", false}, {"\xc2\xaa\xc2\xaa\xc2\xaa", true}};
  for (const Case& c : cases) {
    PlannerContext context = s.context;
    const std::vector<NamedInput> inputs{text_input("word", c.text)};
    context.inputs = inputs;
    std::size_t position = 0;
    EXPECT_EQ(next_letter_input(context, position).has_value(), c.letters) << c.text;
    // The position moves past the input whether or not it was accepted, so a caller that goes on
    // from there does not meet it again.
    EXPECT_EQ(position, 1u);
  }
  // Inputs not declared as texts, or holding no text, are passed over.
  PlannerContext context = s.context;
  const std::vector<NamedInput> inputs{NamedInput{"word", InputValue::json(JsonValue::array())},
                                       text_input("nothing", "abcd"), text_input("other", "abcd")};
  context.inputs = inputs;
  std::size_t position = 0;
  auto found = next_letter_input(context, position);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, "other");
  // The search resumes behind "other", where no input is left.
  EXPECT_FALSE(next_letter_input(context, position));
}

// Draws with the given budget and checks that any figure forms a sound document. The caller owns
// solves, so it can read the recorded inputs afterwards or set a refusal beforehand.
std::optional<DrawnFigure> prefixes(const Scenario& s, std::uint64_t budget, Scenario::Solves& solves) {
  Sampler sampler = s.sampler(budget, solves);
  auto fig = draw_prefix_figures(sampler, s.context);
  if (fig) {
    EXPECT_TRUE(IsSoundFigureDocument(document_of(fig->body, fig->title, fig->caption)));
  }
  return fig;
}

TEST(PrefixFigures, GrowingPrefixesOfOneText) {
  // score: the sum of the letters' places: b 2, ba 3, ban 17, bana 18, banan 32, banana 33.
  Scenario s("word_value", {text_input("word", "banana")});
  Scenario::Solves solves;
  auto fig = prefixes(s, 400, solves);
  ASSERT_TRUE(fig);
  ASSERT_EQ(solves.seen.size(), 5u);  // the full word is the user's own answer
  EXPECT_EQ(figure_fixture::text_of(solves.seen[0], "word"), "b");
  EXPECT_EQ(figure_fixture::text_of(solves.seen[4], "word"), "banan");
  EXPECT_EQ(fig->title, "The letter sum for growing prefixes of word");
  EXPECT_EQ(fig->caption,
            "The letter sum for the first 1, 2, ... letters of word; the last point is your full input (score = 33).");
  // Rebuilds the expected chart from the six sums and compares the whole body. The sixth point is
  // the user's own answer, so the line has one point more than there were solves.
  ChartSeries line;
  const double values[] = {2, 3, 17, 18, 32, 33};
  for (int m = 1; m <= 6; ++m) line.points.push_back(ChartPoint{true, static_cast<double>(m), values[m - 1]});
  EXPECT_EQ(fig->body, draw_line_chart(std::span(&line, 1), {}, 1.0, 6.0, "Length of the prefix of word",
                                       "The letter sum", ChartPoint{true, 6.0, 33.0}, "your full input",
                                       s.context.answer_line, ChartSamples::Marked, false));
}

TEST(PrefixFigures, FewSamplesSpreadThePrefixesOrGiveNone) {
  {  // Four samples left over 12 letters: lengths 1, 4, 8 and 12.
    // The step is 11 / 3, so the lengths before rounding down are 1, 4.67, 8.33 and 12. The last
    // is the user's own word, which leaves three solves.
    Scenario s("word_value", {text_input("word", "abcdefghijkl")});
    Scenario::Solves solves;
    ASSERT_TRUE(prefixes(s, 4, solves));
    ASSERT_EQ(solves.seen.size(), 3u);
    EXPECT_EQ(figure_fixture::text_of(solves.seen[1], "word"), "abcd");
    EXPECT_EQ(figure_fixture::text_of(solves.seen[2], "word"), "abcdefgh");
  }
  {  // Every sample refused: only the full word's point.
    Scenario s("word_value", {text_input("word", "banana")});
    Scenario::Solves solves;
    // With each solve refused, one point is left, too few for a line.
    solves.refuse = [](const std::vector<NamedInput>&) { return true; };
    EXPECT_FALSE(prefixes(s, 400, solves));
  }
  {  // A default series that is an entry of a list output: no prefix figure.
    Scenario s("caesar", {text_input("message", "Hello")});
    PlannerContext context = s.context;
    // The index makes the series one entry of length. The drawing gives up before its first solve,
    // so no samples are spent.
    context.default_series = {SeriesRef{"length", 0}};
    Scenario::Solves solves;
    Sampler sampler = s.sampler(400, solves);
    EXPECT_FALSE(draw_prefix_figures(sampler, context));
    EXPECT_TRUE(solves.seen.empty());
  }
}

TEST(PrefixFigures, ATableOverPrefixesOfTwoTexts) {
  Scenario s("word_value", {text_input("word", "abcdefghijkl"), text_input("other", "vwxyz")});
  Scenario::Solves solves;
  // A budget of 100 allows floor(sqrt(100)) = 10 lengths per side. The 12 letters of word are
  // therefore spread over 10 rows, and the 5 letters of other give a column each.
  auto fig = prefixes(s, 100, solves);
  ASSERT_TRUE(fig);
  EXPECT_EQ(solves.seen.size(), 49u);  // 10 row lengths by 5 column lengths, less the user's cell
  // Cells are solved row by row. The first row takes the places 0 to 4, so place 6 is the second
  // row and second column: "ab" with "vw".
  EXPECT_EQ(figure_fixture::text_of(solves.seen[6], "word"), "ab");
  EXPECT_EQ(figure_fixture::text_of(solves.seen[6], "other"), "vw");
  EXPECT_EQ(fig->title, "The letter sum for the prefixes of word and other");
  EXPECT_EQ(fig->caption,
            "Each cell: the letter sum for the first letters of word (row, its last letters shown) and of other "
            "(column); the bottom-right cell is your full input.");
  // The table has all 50 cells, one more than the solves, because the user's cell is drawn from
  // the known answer.
  EXPECT_EQ(count(fig->body, "<rect class=\"ovp-hp\""), 50u);
  EXPECT_NE(fig->body.find(">..ijkl</text>"), std::string::npos);

  Scenario::Solves few;
  EXPECT_FALSE(prefixes(s, 8, few));  // floor(sqrt(8)) = 2 per side is too small
  EXPECT_TRUE(few.seen.empty());
}

}  // namespace prefix_figures_test
}  // namespace ov
