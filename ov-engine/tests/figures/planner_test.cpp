// The planner on a fixture capability whose solve answers from a formula of its inputs:
// the user's answer (fresh or cached), the figures drawn from it, the gates of the fixed
// dispatch order, and the slugs and captions every figure gets.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "figure_json.hpp"
#include "ov/convert.hpp"
#include "ov/figure_planner.hpp"
#include "sampler_fixture.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

using test::json;

OutputValue out(std::string symbol, std::string_view value) { return OutputValue{std::move(symbol), json(value), ""}; }

struct PlannerFixture {
  SamplerFixture f;
  std::function<std::vector<OutputValue>(double a)> outputs_of;
  std::string outcome = "SOLVED";
  // How long the solve at a given value of a takes.
  std::function<std::chrono::microseconds(double a)> time_of = [](double) { return std::chrono::microseconds(0); };

  explicit PlannerFixture(std::vector<std::string> input_symbols = {"a"}) {
    Procedure p;
    p.key = "least_squares_line";
    p.primary = "y";
    for (const std::string& symbol : input_symbols) {
      InputSpec spec;
      spec.symbol = symbol;
      spec.kind = "number";
      spec.type = "number";
      p.inputs.push_back(spec);
    }
    f.model.procedures.push_back(p);
    f.answer_for = [this](const std::vector<NamedInput>& inputs) {
      double a = 0;
      for (const NamedInput& in : inputs)
        if (in.name == "a") a = std::stod(in.value.as_text());
      f.time += time_of(a);
      Answer answer;
      answer.outcome = outcome;
      if (outcome == "SOLVED") answer.values = outputs_of(a);
      return answer;
    };
  }

  std::vector<Figure> build(std::optional<std::uint64_t> budget, std::vector<NamedInput> inputs,
                            std::optional<CachedAnswer> cached = std::nullopt) {
    Sampler s = f.make(budget);
    s.key = "least_squares_line";
    sampler = s;
    auto figures = build_figures_with(s, inputs, std::move(cached));
    sampler = s;
    for (const Figure& fig : figures) EXPECT_TRUE(IsSoundFigureDocument(fig.svg)) << fig.slug;
    return figures;
  }
  Sampler sampler;
};

std::vector<NamedInput> a_is(const char* text) { return {NamedInput{"a", InputValue::text(text)}}; }

std::vector<OutputValue> linear(double a) { return {OutputValue{"y", JsonValue::number(format_json_float(3 * a + 1)), ""}}; }

TEST(Planner, AnAnswerThatIsNotSolvedGetsNoFigures) {
  PlannerFixture p;
  p.outputs_of = linear;
  p.outcome = "INVALID_INPUT";
  EXPECT_TRUE(p.build(std::nullopt, a_is("2")).empty());
  EXPECT_EQ(p.f.solves, 1u);
  // A solved answer without outputs gets none either.
  PlannerFixture empty;
  empty.outputs_of = [](double) { return std::vector<OutputValue>{}; };
  EXPECT_TRUE(empty.build(std::nullopt, a_is("2")).empty());
}

TEST(Planner, ASweepOfTheInputThatMovesTheAnswer) {
  PlannerFixture p;
  p.outputs_of = linear;
  const auto figures = p.build(std::nullopt, a_is("2"));
  ASSERT_FALSE(figures.empty());
  EXPECT_LE(figures.size(), 4u);
  EXPECT_EQ(figures[0].slug, "least-squares-line-live-1");
  EXPECT_TRUE(has(figures[0].svg, "ovr-least-squares-line-1"));
  EXPECT_TRUE(has(figures[0].caption, " runs from ")) << figures[0].caption;
  for (const Figure& fig : figures) {
    const std::string tail = " Your inputs: a = 2.";
    EXPECT_EQ(fig.caption.substr(fig.caption.size() - tail.size()), tail) << fig.caption;
  }
  EXPECT_LE(p.sampler.samples_taken, 400u);
  EXPECT_GT(p.sampler.samples_taken, 10u);  // the user's solve, probes and a sweep
}

TEST(Planner, BudgetZeroLeavesOnlyTheUsersSolve) {
  PlannerFixture p;
  p.outputs_of = linear;
  p.build(0, a_is("2"));
  EXPECT_EQ(p.sampler.sample_budget, 1u);
  EXPECT_EQ(p.f.solves, 1u);
  PlannerFixture wide;
  wide.outputs_of = linear;
  wide.build(1000, a_is("2"));
  EXPECT_EQ(wide.sampler.sample_budget, 400u);
  EXPECT_LE(wide.f.solves, 400u);
}

TEST(Planner, ACachedSolvedAnswerIsNotSolvedAgain) {
  PlannerFixture p(std::vector<std::string>{});  // no inputs: nothing to vary, nothing to sample
  p.outputs_of = [](double) { return std::vector<OutputValue>{out("y", "1.5"), out("z", "2.5")}; };
  Answer cached;
  cached.outcome = "SOLVED";
  cached.values = p.outputs_of(0);
  const auto figures = p.build(std::nullopt, {}, CachedAnswer{cached, 5});
  EXPECT_EQ(p.f.solves, 0u);
  EXPECT_EQ(p.sampler.baseline_steps, 2000u);
  EXPECT_EQ(p.sampler.steps_spent, 0u);
  ASSERT_EQ(figures.size(), 1u);  // the side-by-side fallback
  EXPECT_EQ(figures[0].slug, "least-squares-line-live-1");

  // A cached answer that did not solve is solved again.
  Answer refused;
  refused.outcome = "INVALID_INPUT";
  p.build(std::nullopt, {}, CachedAnswer{refused, 5});
  EXPECT_EQ(p.f.solves, 1u);
}

TEST(Planner, OnlyTheFirstTwoOfTheMiddleGroupAreAdded) {
  PlannerFixture p(std::vector<std::string>{});
  p.outputs_of = [](double) {
    return std::vector<OutputValue>{out("root", R"({"re": 1, "im": 2})"), out("v", "[1, 2, 5]"),
                                    out("M", "[[1, 2], [3, 4]]"), out("named", R"({"p": 1, "q": 2})")};
  };
  const auto figures = p.build(std::nullopt, {});
  ASSERT_EQ(figures.size(), 2u);
  for (const Figure& fig : figures) {
    EXPECT_FALSE(has(fig.title, "(2 x 2)")) << fig.title;  // the output matrix comes third
    EXPECT_FALSE(has(fig.caption, "for your inputs: p 1")) << fig.caption;
  }
  EXPECT_TRUE(has(figures[0].svg, "Imaginary part"));
}

TEST(Planner, TheOutputMatrixIsOneOfTheMiddleGroup) {
  PlannerFixture p(std::vector<std::string>{});
  p.outputs_of = [](double) { return std::vector<OutputValue>{out("d", "-2"), out("M", "[[1, 2], [3, 4]]")}; };
  const auto figures = p.build(std::nullopt, {});
  ASSERT_FALSE(figures.empty());
  EXPECT_EQ(figures[0].title, "The computed M (2 x 2)");
}

TEST(Planner, ASecondSweepFollowsTheBestWhileFewFiguresAreHeld) {
  PlannerFixture p({"a", "b"});
  double b = 0;
  p.outputs_of = [&b](double a) {
    return std::vector<OutputValue>{OutputValue{"y", JsonValue::number(format_json_float(a + 5 * b)), ""}};
  };
  // The fixture reads only a; b is read here from the same inputs.
  p.f.answer_for = [&b, inner = p.f.answer_for](const std::vector<NamedInput>& inputs) {
    for (const NamedInput& in : inputs)
      if (in.name == "b") b = std::stod(in.value.as_text());
    return inner(inputs);
  };
  const auto figures = p.build(std::nullopt, {NamedInput{"a", InputValue::text("2")}, NamedInput{"b", InputValue::text("2")}});
  ASSERT_EQ(figures.size(), 2u);
  // b moves y five times as much, so it is swept first.
  EXPECT_TRUE(has(figures[0].caption, " as b runs from ")) << figures[0].caption;
  EXPECT_TRUE(has(figures[1].caption, " as a runs from ")) << figures[1].caption;
}

TEST(Planner, NoSweepOnceSamplingHasClosed) {
  // The second probe takes 300 ms: the probes have found a candidate, but the clock has
  // passed 250 ms, so no sweep is drawn, the roots get no candidate and no further sample
  // is taken.
  PlannerFixture p;
  p.outputs_of = [](double a) {
    return std::vector<OutputValue>{OutputValue{"y", JsonValue::number(format_json_float(a)), ""},
                                    out("root", R"({"re": 1, "im": 2})")};
  };
  p.time_of = [](double a) { return std::chrono::microseconds(a == 2.8 ? 300'000 : 0); };
  const auto figures = p.build(std::nullopt, a_is("2"));
  EXPECT_EQ(p.f.solves, 3u);
  ASSERT_FALSE(figures.empty());
  EXPECT_TRUE(has(figures[0].svg, "Imaginary part"));  // the roots, drawn from the answer alone
  for (const Figure& fig : figures) EXPECT_FALSE(has(fig.caption, " runs from ")) << fig.caption;  // no sweep
}

}  // namespace
}  // namespace ov
