// The planner over the fixture model of text, choice, yes/no and edge-list inputs: each
// capability gets the figure kinds its inputs call for, in the planner's order, and every
// document is sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figure_inputs_fixture.hpp"
#include "ov/figure_planner.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

using figure_fixture::text_input;

std::vector<std::string> titles_of(const std::string& key, const std::vector<NamedInput>& inputs,
                                   std::uint64_t budget = 400) {
  Sampler sampler = make_sampler(figure_fixture::model(), key, std::nullopt, budget, std::nullopt,
                                 [] { return std::chrono::steady_clock::time_point{}; });
  const std::vector<Figure> figures = build_figures_with(sampler, inputs, std::nullopt);
  std::vector<std::string> titles;
  for (const Figure& f : figures) {
    EXPECT_TRUE(IsSoundFigureDocument(f.svg)) << f.title;
    titles.push_back(f.title);
  }
  return titles;
}

bool starts(const std::string& text, const std::string& head) { return text.starts_with(head); }

TEST(GeneralFiguresPlanner, EachCapabilityGetsTheFiguresOfItsInputs) {
  {
    const auto t = titles_of("caesar", {text_input("message", "Hello")});
    ASSERT_FALSE(t.empty());
    EXPECT_TRUE(std::find(t.begin(), t.end(), "How far each letter of message moves") != t.end());
  }
  {
    const auto t = titles_of("rate", {NamedInput{"x", InputValue::integer(2)}, text_input("fast", "true"),
                                      text_input("mode", "Mid")});
    ASSERT_GE(t.size(), 2u);
    // The sweep of x comes first, then the choices of the first choice-like input.
    EXPECT_TRUE(std::find(t.begin(), t.end(), "The rate for each choice of whether it runs fast") != t.end());
  }
  {
    const auto t = titles_of("assign_eval", {text_input("s", "p = 1, q = 0")});
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.front(), "Truth table: y for every value of p, q");
  }
  {
    const auto t = titles_of("formula_sat", {text_input("f", "p and q"), text_input("g", "q or r")});
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.front(), "Truth table of f and g over p, q, r");
  }
  {
    const auto t = titles_of("cross", {text_input("p1", "AaBb"), text_input("p2", "aabb")});
    ASSERT_GE(t.size(), 2u);
    EXPECT_TRUE(starts(t[0], "The share of dominant offspring for each genotype of each gene of p2"));
    EXPECT_TRUE(starts(t[1], "The share of dominant offspring for every genotype of the first gene"));
  }
  {
    const auto t = titles_of("shortest_path", {text_input("g", "A-B 2, B-C 1, C-D 3"), text_input("source", "A")});
    ASSERT_FALSE(t.empty());
    EXPECT_TRUE(std::find(t.begin(), t.end(), "The network of g (4 nodes, 3 edges)") != t.end());
  }
  {
    const auto t = titles_of("word_value", {text_input("word", "banana")});
    EXPECT_TRUE(std::find(t.begin(), t.end(), "The letter sum for growing prefixes of word") != t.end());
  }
}

TEST(GeneralFiguresPlanner, TwoNumbersWithAYesNoAnswerGetTheInputGrid) {
  const auto t = titles_of("verdict", {NamedInput{"a", InputValue::integer(2)}, NamedInput{"b", InputValue::integer(3)}});
  // The probes rank the two numbers; the grid goes over both, the best first.
  EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const std::string& title) {
    return title == "Whether the sum is large over a and b" || title == "Whether the sum is large over b and a";
  }));
  // With too few samples for a 5 x 5 grid there is none.
  const auto few = titles_of("verdict", {NamedInput{"a", InputValue::integer(2)}, NamedInput{"b", InputValue::integer(3)}},
                             20);
  EXPECT_TRUE(std::none_of(few.begin(), few.end(),
                           [](const std::string& title) { return starts(title, "Whether the sum is large over"); }));
}

}  // namespace
}  // namespace ov
