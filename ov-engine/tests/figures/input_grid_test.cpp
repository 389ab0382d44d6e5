#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figure_inputs_fixture.hpp"
#include "ov/figures_general.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

using figure_fixture::Scenario;

VariedInput plain(const char* name, double value, std::optional<double> lower = std::nullopt) {
  VariedInput v;
  v.name = name;
  v.label = name;
  v.value = value;
  v.lower = lower;
  return v;
}

// verdict = "yes" when a + b > 5; a = 2 and b = 3 give "no".
struct GridCase {
  Scenario scenario{"verdict", {NamedInput{"a", InputValue::integer(2)}, NamedInput{"b", InputValue::integer(3)}}};
  Scenario::Solves solves;
  VariedInput x = plain("a", 2, 1.0);
  VariedInput y = plain("b", 3, 2.0);

  GridCase() { x.shade_symbol = "verdict"; }
  std::optional<DrawnFigure> draw(std::uint64_t budget) {
    Sampler sampler = scenario.sampler(budget, solves);
    auto fig = draw_input_grid(sampler, scenario.context, x, y);
    if (fig) {
      EXPECT_TRUE(IsSoundFigureDocument(document_of(fig->body, fig->title, fig->caption)));
    }
    return fig;
  }
};

TEST(InputGrid, SideFollowsTheSamplesLeft) {
  struct Case {
    std::uint64_t left;
    std::size_t side;
  } cases[] = {{0, 0}, {24, 0}, {25, 5}, {48, 5}, {60, 6}, {100, 7}, {203, 11}, {400, 11}};
  for (const Case& c : cases) EXPECT_EQ(input_grid_side(c.left), c.side) << c.left;

  GridCase none;
  EXPECT_FALSE(none.draw(24));
  EXPECT_TRUE(none.solves.seen.empty());
  GridCase five;
  ASSERT_TRUE(five.draw(25));
  EXPECT_EQ(five.solves.seen.size(), 25u);
  GridCase eleven;
  auto fig = eleven.draw(400);
  ASSERT_TRUE(fig);
  EXPECT_EQ(eleven.solves.seen.size(), 121u);
  EXPECT_TRUE(has(fig->caption, " for 121 11 x 11 combinations of "));
}

TEST(InputGrid, ThirtyOfThirtySixPairsAnswered) {
  GridCase c;
  // a's five values from 1 to 3.5 leave out the entered 2, and b's from 2 to 5.25 the
  // entered 3; each is added: six values. Every pair at the smallest b is refused.
  c.solves.refuse = [](const std::vector<NamedInput>& in) { return figure_fixture::text_of(in, "b") == "2.0"; };
  auto fig = c.draw(60);
  ASSERT_TRUE(fig);
  EXPECT_EQ(c.solves.seen.size(), 36u);
  EXPECT_EQ(fig->title, "Whether the sum is large over a and b");
  EXPECT_EQ(fig->caption,
            "Whether the sum is large for 30 6 x 6 combinations of a and b around your inputs (the other inputs as "
            "entered); the ring marks your inputs, which give no. Blank cells admit no answer.");
  // Two classes in the order first met: "no" at the smallest sums, then "yes".
  // 30 cells and the two swatches of the legend.
  EXPECT_EQ(count(fig->body, "<rect class=\"ovp-b\" x=") + count(fig->body, "<rect class=\"ovp-b2\" x="), 32u);
  EXPECT_TRUE(has(fig->body, "\" y=\"28\" width=\"12\" height=\"10\"/><text class=\"ovp-lt\" x=\""));
  EXPECT_TRUE(has(fig->body, ">no</text>"));
  EXPECT_TRUE(has(fig->body, ">yes</text>"));
  // The cells come first, then the axes; the ring stands over them, the legend last.
  EXPECT_LT(fig->body.find("<rect class=\"ovp-b"), fig->body.find("<line class=\"ovp-g\""));
  EXPECT_LT(fig->body.find("<rect class=\"ovp-f\""), fig->body.find("<circle class=\"ovp-k\""));
  EXPECT_LT(fig->body.find("<circle class=\"ovp-m\""), fig->body.find("width=\"12\" height=\"10\""));
  // The first and last columns reach half a step beyond their values and are cut at the frame.
  EXPECT_TRUE(has(fig->body, "x=\"96.0\""));
  EXPECT_TRUE(has(fig->body, "x=\"96.0\" y=\"44.0\""));
}

// Inputs near the largest double: every pair of values tried is a finite one and answers,
// and every cell is drawn, those at the range's end cut at the frame.
TEST(InputGrid, InputsNearTheLargestDoubleFillTheGrid) {
  GridCase c;
  c.x = plain("a", -1.5e308);
  c.x.shade_symbol = "verdict";
  c.y = plain("b", 1e308);
  auto fig = c.draw(60);
  ASSERT_TRUE(fig);
  // a's five values from the largest double's negative to -3.75e307 leave out the entered
  // -1.5e308, which is added; b's five from 2.5e307 to 1.75e308 hold 1e308.
  EXPECT_EQ(c.solves.seen.size(), 30u);
  EXPECT_TRUE(has(fig->caption, " for 30 6 x 5 combinations of ")) << fig->caption;
  // 30 cells and the two swatches of the legend.
  EXPECT_EQ(count(fig->body, "<rect class=\"ovp-b\" x=") + count(fig->body, "<rect class=\"ovp-b2\" x="), 32u);
  EXPECT_TRUE(has(fig->body, "x=\"96.0\""));
}

TEST(InputGrid, GivesUpWithoutEnoughCategoriesOrCells) {
  {  // No shade symbol: every pair is blank, though every pair is solved.
    GridCase c;
    c.x.shade_symbol.reset();
    EXPECT_FALSE(c.draw(25));
    EXPECT_EQ(c.solves.seen.size(), 25u);
  }
  {  // A number output has no short text.
    GridCase c;
    c.x.shade_symbol = "total";
    EXPECT_FALSE(c.draw(25));
  }
  {  // One answer everywhere: a single category.
    GridCase c;
    c.x = plain("a", 0.1);
    c.y = plain("b", 0.1);
    c.x.shade_symbol = "verdict";
    EXPECT_FALSE(c.draw(25));
  }
  {  // Seven answered pairs of 25 are too few.
    GridCase c;
    c.solves.refuse = [&c](const std::vector<NamedInput>&) { return c.solves.seen.size() > 7; };
    EXPECT_FALSE(c.draw(25));
  }
}

TEST(InputGrid, AFifthAnswerTextDiscardsTheFigure) {
  // The shade output holds the sum as a text: every pair a new category.
  PlannerContext context;
  std::vector<NamedInput> inputs{NamedInput{"a", InputValue::integer(2)}, NamedInput{"b", InputValue::integer(3)}};
  context.inputs = inputs;
  Model model = figure_fixture::model();
  int solves = 0;
  Sampler sampler = make_sampler(
      model, "verdict", std::nullopt, 25, std::nullopt, [] { return std::chrono::steady_clock::time_point{}; },
      [&](const Model&, std::string_view, const std::vector<NamedInput>&, const std::optional<std::string>&) {
        Answer a;
        a.outcome = "SOLVED";
        a.values.push_back(OutputValue{"verdict", JsonValue::string(solves < 4 ? "" : std::to_string(solves)), ""});
        ++solves;
        return a;
      });
  use_cached_baseline(sampler, 2000);
  VariedInput x = plain("a", 2), y = plain("b", 3);
  x.shade_symbol = "verdict";
  EXPECT_FALSE(draw_input_grid(sampler, context, x, y));
  EXPECT_EQ(solves, 8);  // "" four times, then "4", "5" and "6"; the fifth text, "7", ends it
}

TEST(InputGrid, AnEmptyAnswerTextIsACategoryWithoutALegendEntry) {
  PlannerContext context;
  std::vector<NamedInput> inputs{NamedInput{"a", InputValue::integer(2)}, NamedInput{"b", InputValue::integer(3)}};
  context.inputs = inputs;
  context.outputs.push_back(FigureOutput{"verdict", "", "the verdict", JsonValue::number("1")});
  Model model = figure_fixture::model();
  int solves = 0;
  Sampler sampler = make_sampler(
      model, "verdict", std::nullopt, 25, std::nullopt, [] { return std::chrono::steady_clock::time_point{}; },
      [&](const Model&, std::string_view, const std::vector<NamedInput>&, const std::optional<std::string>&) {
        Answer a;
        a.outcome = "SOLVED";
        a.values.push_back(OutputValue{"verdict", JsonValue::string(solves++ % 2 == 0 ? "" : "odd"), ""});
        return a;
      });
  use_cached_baseline(sampler, 2000);
  VariedInput x = plain("a", 2), y = plain("b", 3);
  x.shade_symbol = "verdict";
  auto fig = draw_input_grid(sampler, context, x, y);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(IsSoundFigureDocument(document_of(fig->body, fig->title, fig->caption)));
  EXPECT_EQ(count(fig->body, "width=\"12\" height=\"10\""), 1u);  // only "odd" in the legend
  EXPECT_EQ(count(fig->body, "<rect class=\"ovp-b\" x="), 13u);   // the empty text's cells
  // The user's own answer has no short text for the shade symbol.
  EXPECT_TRUE(fig->caption.ends_with("which give . Blank cells admit no answer."));
}

}  // namespace
}  // namespace ov
