// The figure planner on the built-in model: every capability's worked example, entered
// as the form enters it, gets at most four sound figure documents whose slugs count up
// from 1 and whose captions end with the inputs; refused requests get none.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "la/registration.hpp"
#include "la_worked_examples.hpp"
#include "ov/engine.hpp"
#include "ov/figure_planner.hpp"
#include "ov/json.hpp"
#include "ov/ops.hpp"
#include "svg_document_check.hpp"

namespace la {
namespace {

TEST(FigurePlannerModel, EveryWorkedExampleGetsSoundFigures) {
  const ov::Model& model = linear_algebra_model();
  const std::vector<test::WorkedExample> examples = test::worked_examples();
  ASSERT_EQ(examples.size(), model.procedures.size());
  std::size_t without = 0;
  for (const test::WorkedExample& e : examples) {
    SCOPED_TRACE(e.key);
    const std::vector<ov::Figure> figures =
        ov::build_figures(model, e.key, e.inputs, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_LE(figures.size(), 4u);
    if (figures.empty()) ++without;
    const std::string tail = ov::inputs_tail(e.inputs);
    for (std::size_t i = 0; i < figures.size(); ++i) {
      const ov::Figure& fig = figures[i];
      EXPECT_EQ(fig.slug, ov::figure_key(e.key) + "-live-" + std::to_string(i + 1));
      EXPECT_TRUE(ov::IsSoundFigureDocument(fig.svg)) << fig.slug;
      EXPECT_FALSE(fig.title.empty()) << fig.slug;
      ASSERT_GE(fig.caption.size(), tail.size()) << fig.slug;
      EXPECT_EQ(fig.caption.substr(fig.caption.size() - tail.size()), tail) << fig.slug;
    }
  }
  // Every capability answers with some number, list or matrix to draw.
  EXPECT_EQ(without, 0u);
}

// A figure that shows 0 for a value whose exact value is not zero says so as the answer
// does: every caption closes with the answer's own sentence, and the marked point's note
// where the 0 marked can only be that value; a 0 that is exact is shown as it is.
TEST(FigurePlannerModel, AZeroShownForANonzeroValueSaysSo) {
  struct Case {
    const char* key;
    std::vector<ov::NamedInput> inputs;
    const char* caption;  // what every caption says; nullptr for a 0 that is exact
    bool marked;          // whether some marker's note says it too
  };
  const auto in = [](const char* symbol, const char* text) { return ov::NamedInput{symbol, ov::InputValue::text(text)}; };
  const Case cases[] = {
      // The exact dot product is 3.3e-429, the determinant 1e-400.
      {"dot_product", {in("u", "3e-215, 0, 0"), in("v", "1.1e-214, 1, 1")},
       " The dot product is not zero: it lies below the double range (about 2.2e-308) and is shown as its nearest "
       "double, 0.",
       true},
      {"determinant", {in("A", "[[1e-200, 0], [0, 1e-200]]")},
       " The determinant is not zero: it lies below the double range (about 2.2e-308) and is shown as its nearest "
       "double, 0.",
       false},
      {"dot_product", {in("u", "1, 0, 0"), in("v", "0, 1, 1")}, nullptr, false},
      {"determinant", {in("A", "[[1, 0], [0, 0]]")}, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs.front().value.as_text());
    const std::vector<ov::Figure> figures = test::still_clock_figures({c.key, c.inputs});
    ASSERT_FALSE(figures.empty());
    bool marked = false;
    for (const ov::Figure& fig : figures) {
      const bool says = fig.caption.find("not zero") != std::string::npos;
      if (c.caption == nullptr) {
        EXPECT_FALSE(says) << fig.caption;
        EXPECT_EQ(fig.svg.find("not zero"), std::string::npos) << fig.slug;
      } else {
        EXPECT_NE(fig.caption.find(c.caption), std::string::npos) << fig.caption;
      }
      // The caption is also the document's description; the note is drawn in its own words.
      marked = marked || fig.svg.find("(not zero: below the double range)") != std::string::npos;
    }
    EXPECT_EQ(marked, c.marked);
  }
}

// With the clock held still, a build is a function of its inputs: the cached answer
// (with the steps its solve took) gives the same figures as a fresh solve, one solve
// fewer.
TEST(FigurePlannerModel, ACachedAnswerGivesTheSameFiguresAsAFreshSolve) {
  const ov::Model& model = linear_algebra_model();
  const std::vector<ov::NamedInput> inputs = {{"x", ov::InputValue::text("0, 1, 2, 3")},
                                              {"y", ov::InputValue::text("1, 3, 2, 5")}};
  std::uint64_t solves = 0;
  const auto build = [&](std::optional<ov::CachedAnswer> cached) {
    ov::Sampler sampler = ov::make_sampler(
        model, "least_squares_line", std::nullopt, std::nullopt, std::nullopt,
        [] { return std::chrono::steady_clock::time_point{}; },
        [&solves](const ov::Model& m, std::string_view key, const std::vector<ov::NamedInput>& in,
                  const std::optional<std::string>& target) {
          ++solves;
          return ov::solve(m, key, in, target);
        });
    return ov::build_figures_with(sampler, inputs, std::move(cached));
  };
  const auto fresh = build(std::nullopt);
  const std::uint64_t fresh_solves = solves;

  const std::uint64_t before = ov::step_budget().step_count;
  ov::CachedAnswer cached{ov::solve(model, "least_squares_line", inputs, std::nullopt), 0};
  cached.steps = ov::step_budget().step_count - before;
  ASSERT_EQ(cached.answer.outcome, "SOLVED");
  solves = 0;
  const auto from_cache = build(cached);
  EXPECT_EQ(solves + 1, fresh_solves);

  ASSERT_FALSE(fresh.empty());
  EXPECT_EQ(fresh[0].slug, "least-squares-line-live-1");
  ASSERT_EQ(fresh.size(), from_cache.size());
  for (std::size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(fresh[i].svg, from_cache[i].svg);
}

TEST(FigurePlannerModel, RefusedRequestsGetNoFigures) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* key;
    std::vector<ov::NamedInput> inputs;
  };
  const Case cases[] = {
      {"rotate_vector_2d", {{"v", ov::InputValue::text("1, 2, 3")}, {"angle", ov::InputValue::text("90")}}},
      {"adjugate", {{"A", ov::InputValue::text("[[1, 2], [3]]")}}},
      {"no_such_capability", {}},
  };
  for (const Case& c : cases) {
    EXPECT_NE(ov::solve(model, c.key, c.inputs, std::nullopt).outcome, "SOLVED") << c.key;
    EXPECT_TRUE(ov::build_figures(model, c.key, c.inputs, std::nullopt, std::nullopt, std::nullopt, std::nullopt)
                    .empty())
        << c.key;
  }
}

}  // namespace
}  // namespace la
