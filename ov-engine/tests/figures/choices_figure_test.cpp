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

std::optional<DrawnFigure> choices(const Scenario& s, std::uint64_t budget, Scenario::Solves& solves) {
  Sampler sampler = s.sampler(budget, solves);
  auto fig = draw_choices_figure(sampler, s.context);
  if (fig) {
    EXPECT_TRUE(IsSoundFigureDocument(document_of(fig->body, fig->title, fig->caption)));
  }
  return fig;
}

// rate: y = x times 1, 2 or 3 for the modes Low, Mid and High, doubled when fast.
TEST(ChoicesFigure, ABooleanEnteredWithBlanksAndCapitalsIsTheUsersChoice) {
  Scenario s("rate", {NamedInput{"x", InputValue::integer(2)}, text_input("fast", " True ")});
  Scenario::Solves solves;
  auto fig = choices(s, 400, solves);
  ASSERT_TRUE(fig);
  ASSERT_EQ(solves.seen.size(), 1u);  // only "false" is solved again
  EXPECT_EQ(figure_fixture::text_of(solves.seen[0], "fast"), "false");
  EXPECT_EQ(fig->title, "The rate for each choice of whether it runs fast");
  EXPECT_EQ(fig->caption,
            "The rate for every choice of fast, every other input as you entered it (highlighted: your choice). "
            "true: 4; false: 2.");
  const std::vector<std::string> labels{"true", "false"};
  const std::vector<BarSeries> bars{BarSeries{"", {4.0, 2.0}}};
  const std::vector<std::size_t> highlighted{0};
  EXPECT_EQ(fig->body, draw_bars(labels, bars, highlighted, "Whether it runs fast", "The rate (m)",
                                 s.context.answer_line));
  EXPECT_EQ(count(fig->body, "<rect class=\"ovp-b4\""), 1u);
}

TEST(ChoicesFigure, AValueThatMatchesNoChoiceSamplesEveryChoice) {
  // "yes" solves as true but is neither declared choice.
  Scenario s("rate", {NamedInput{"x", InputValue::integer(2)}, text_input("fast", "yes")});
  Scenario::Solves solves;
  auto fig = choices(s, 400, solves);
  ASSERT_TRUE(fig);
  EXPECT_EQ(solves.seen.size(), 2u);
  EXPECT_EQ(count(fig->body, "<rect class=\"ovp-b4\""), 0u);  // no bar highlighted: one colour
  EXPECT_EQ(count(fig->body, "<rect class=\"ovp-b\""), 2u);
}

TEST(ChoicesFigure, ARefusedChoiceHasNoBarAndNoAnswer) {
  Scenario s("rate", {text_input("mode", "low"), NamedInput{"x", InputValue::integer(2)}, text_input("fast", "no")});
  Scenario::Solves solves;
  solves.refuse = [](const std::vector<NamedInput>& in) { return figure_fixture::text_of(in, "mode") == "Mid"; };
  auto fig = choices(s, 400, solves);
  ASSERT_TRUE(fig);
  EXPECT_EQ(solves.seen.size(), 2u);
  EXPECT_EQ(fig->title, "The rate for each choice of the mode");
  EXPECT_TRUE(fig->caption.ends_with("Low: 2; Mid: no answer; High: 6."));
  EXPECT_EQ(count(fig->body, "<rect class=\"ovp-b"), 2u);
}

TEST(ChoicesFigure, InputsThatDoNotQualify) {
  {  // One sample left: three modes need two, so the yes/no input that follows is drawn.
    Scenario s("rate", {text_input("mode", "High"), NamedInput{"x", InputValue::integer(2)},
                        text_input("fast", "false")});
    Scenario::Solves solves;
    auto fig = choices(s, 1, solves);
    ASSERT_TRUE(fig);
    EXPECT_TRUE(fig->caption.starts_with("The rate for every choice of fast,"));
  }
  {  // Values that do not differ: no figure, the samples spent all the same.
    Scenario s("rate", {NamedInput{"x", InputValue::integer(0)}, text_input("fast", "true"),
                        text_input("mode", "Mid")});
    Scenario::Solves solves;
    EXPECT_FALSE(choices(s, 400, solves));
    EXPECT_EQ(solves.seen.size(), 3u);  // false, then Low and High
  }
  {  // 1 or 13 declared choices are not considered; nor is an input without a default series.
    Scenario s("rate", {NamedInput{"x", InputValue::integer(2)}, text_input("mode", "Low"),
                        text_input("fast", "true")});
    PlannerContext context = s.context;
    context.input_infos[1].choices = {"true"};
    context.input_infos[2].choices.assign(13, "Low");
    Scenario::Solves solves;
    Sampler sampler = s.sampler(400, solves);
    EXPECT_FALSE(draw_choices_figure(sampler, context));
    context = s.context;
    context.default_series.clear();
    EXPECT_FALSE(draw_choices_figure(sampler, context));
    EXPECT_TRUE(solves.seen.empty());
  }
}

}  // namespace
}  // namespace ov
