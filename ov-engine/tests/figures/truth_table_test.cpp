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
using figure_fixture::text_of;

std::optional<DrawnFigure> truth(const Scenario& s, std::uint64_t budget, Scenario::Solves& solves) {
  Sampler sampler = s.sampler(budget, solves);
  auto fig = draw_truth_table(sampler, s.context);
  if (fig) {
    EXPECT_TRUE(IsSoundFigureDocument(document_of(fig->body, fig->title, fig->caption)));
  }
  return fig;
}

// assign_eval: y = p or not q under the assignment list s.
TEST(TruthTable, AnAssignmentListOfTwoVariables) {
  Scenario s("assign_eval", {text_input("s", "p = 1, q = 0")});
  Scenario::Solves solves;
  auto fig = truth(s, 400, solves);
  ASSERT_TRUE(fig);
  ASSERT_EQ(solves.seen.size(), 3u);
  EXPECT_EQ(text_of(solves.seen[0], "s"), "p = 0, q = 0");
  EXPECT_EQ(text_of(solves.seen[1], "s"), "p = 0, q = 1");
  EXPECT_EQ(text_of(solves.seen[2], "s"), "p = 1, q = 1");
  EXPECT_EQ(fig->title, "Truth table: y for every value of p, q");
  EXPECT_EQ(fig->caption,
            "Result for each of the 4 assignments of 0 and 1 to p, q, each computed with that assignment as s and "
            "your other inputs as entered; 3 of 4 give a nonzero value. Ringed row: your s (p = 1, q = 0) gives "
            "y = 1.");
  const std::vector<std::string> variables{"p", "q"};
  const std::vector<TruthColumn> columns{TruthColumn{"y", {1.0, 0.0, 1.0, 1.0}}};
  EXPECT_EQ(fig->body, draw_truth_table_grid(variables, columns, true, 2, s.context.answer_line));
}

TEST(TruthTable, FiveAssignmentsMakeAKarnaughMap) {
  Scenario s("assign_eval", {text_input("s", "a=T, b=F, c=T, d=T, e=F")});
  Scenario::Solves too_few;
  EXPECT_FALSE(truth(s, 30, too_few));  // 31 rows other than the user's
  EXPECT_TRUE(too_few.seen.empty());
  Scenario::Solves solves;
  auto fig = truth(s, 31, solves);
  ASSERT_TRUE(fig);
  EXPECT_EQ(solves.seen.size(), 31u);
  EXPECT_EQ(text_of(solves.seen[0], "s"), "a=F, b=F, c=F, d=F, e=F");
  EXPECT_TRUE(has(fig->caption, " to a, b, c, d, e (cells ordered as a Karnaugh map), each"));
  EXPECT_TRUE(has(fig->caption, "Ringed cell: your s (a=T, b=F, c=T, d=T, e=F) gives y = 1."));
  EXPECT_TRUE(has(fig->body, ">000</text>"));  // column labels of the map

  Scenario::Solves failing;
  failing.refuse = [](const std::vector<NamedInput>&) { return true; };
  EXPECT_FALSE(truth(s, 400, failing));  // only the user's cell
}

TEST(TruthTable, OneRelevantFormula) {
  // formula_sat: whether f and g (default true) can both be true; witness: the first
  // assignment that makes them so.
  Scenario s("formula_sat", {text_input("f", "p and q")});
  Scenario::Solves solves;
  auto fig = truth(s, 400, solves);
  ASSERT_TRUE(fig);
  ASSERT_EQ(solves.seen.size(), 6u);  // the constant, the relevance and four rows
  EXPECT_EQ(text_of(solves.seen[0], "f"), "1");
  EXPECT_EQ(text_of(solves.seen[1], "f"), "0");
  EXPECT_EQ(text_of(solves.seen[4], "f"), "1 and 0");
  EXPECT_EQ(fig->title, "Truth table of f over p, q");
  EXPECT_EQ(fig->caption,
            "Every assignment of true (1) and false (0) to p, q (4 rows), each computed with the variables of f "
            "replaced by those values. Column f: the formula's value in that row; 1 of 4 rows make it true. "
            "Ringed: witness (p = 1, q = 1).");
  const std::vector<std::string> variables{"p", "q"};
  const std::vector<TruthColumn> columns{TruthColumn{"f", {0.0, 0.0, 0.0, 1.0}}};
  EXPECT_EQ(fig->body, draw_truth_table_grid(variables, columns, true, 3, s.context.answer_line));

  // An object with a key that is not a variable, or with a text value, rings nothing.
  for (const char* witness : {R"({"p": true, "z": 1})", R"({"p": "yes"})"}) {
    PlannerContext context = s.context;
    context.outputs[1].value = std::get<JsonValue>(parse_json_text(witness));
    Sampler sampler = s.sampler(400, solves);
    auto plain = draw_truth_table(sampler, context);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(has(plain->caption, "Ringed"));
    EXPECT_FALSE(has(plain->body, "ovp-k"));
  }
}

TEST(TruthTable, TwoFormulasAndTheAnswerColumn) {
  Scenario s("formula_sat", {text_input("f", "p or q"), text_input("g", "not r")});
  Scenario::Solves solves;
  auto fig = truth(s, 400, solves);
  ASSERT_TRUE(fig);
  EXPECT_EQ(solves.seen.size(), 1u + 2u + 3u * 8u);
  EXPECT_EQ(fig->title, "Truth table of f and g over p, q, r");
  EXPECT_EQ(fig->caption,
            "Every assignment of true (1) and false (0) to p, q, r (8 rows), each computed with the variables of f "
            "and g replaced by those values. Columns f, g: each formula's value in that row; column sat (whether "
            "both formulas can be true together): the answer for that row's values alone; 3 of 8 rows give true. "
            "Ringed: witness (p = 0, q = 1, r = 0).");
  const std::vector<std::string> variables{"p", "q", "r"};
  const std::vector<TruthColumn> columns{TruthColumn{"f", {0.0, 0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0}},
                                         TruthColumn{"g", {1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0}},
                                         TruthColumn{"sat", {0.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0}}};
  EXPECT_EQ(fig->body, draw_truth_table_grid(variables, columns, true, 2, s.context.answer_line));

  // Too few samples for the second formula's column: it is not relevant and takes no sample.
  Scenario::Solves fewer;
  auto short_of_samples = truth(s, 26, fewer);
  ASSERT_TRUE(short_of_samples);
  EXPECT_TRUE(has(short_of_samples->caption, "Columns f: each formula's value"));
}

TEST(TruthTable, ConstantsInWordsAndIrrelevantFormulas) {
  {  // The capability refuses digits: the texts use true and false.
    Scenario s("formula_words", {text_input("f", "p and not q")});
    Scenario::Solves solves;
    auto fig = truth(s, 400, solves);
    ASSERT_TRUE(fig);
    ASSERT_EQ(solves.seen.size(), 7u);
    EXPECT_EQ(text_of(solves.seen[1], "f"), "true");
    EXPECT_EQ(text_of(solves.seen[2], "f"), "false");
    EXPECT_EQ(text_of(solves.seen[5], "f"), "true and not false");
    EXPECT_FALSE(has(fig->caption, "Ringed"));
  }
  {  // A formula whose falsity changes nothing gets no column: the answer column is alone.
    // This capability answers true whatever the formula says.
    Scenario s("formula_sat", {text_input("f", "p or q")});
    std::size_t solves = 0;
    Sampler sampler = make_sampler(
        figure_fixture::model(), "formula_sat", std::nullopt, 400, std::nullopt,
        [] { return std::chrono::steady_clock::time_point{}; },
        [&](const Model&, std::string_view, const std::vector<NamedInput>&, const std::optional<std::string>&) {
          ++solves;
          Answer a;
          a.outcome = "SOLVED";
          a.values.push_back(OutputValue{"sat", JsonValue::boolean(true), ""});
          return a;
        });
    use_cached_baseline(sampler, 2000);
    auto fig = draw_truth_table(sampler, s.context);
    ASSERT_TRUE(fig);
    EXPECT_EQ(solves, 1u + 1u + 4u);
    EXPECT_TRUE(has(fig->caption, "replaced by those values. column sat (whether both formulas can be true "
                                  "together): the answer for that row's values alone; 4 of 4 rows give true."))
        << fig->caption;
    const std::vector<std::string> variables{"p", "q"};
    const std::vector<TruthColumn> columns{TruthColumn{"sat", {1.0, 1.0, 1.0, 1.0}}};
    EXPECT_EQ(fig->body, draw_truth_table_grid(variables, columns, true, 1, s.context.answer_line));
  }
  {  // Five variables: a map of the last column, without the sentence on formula columns.
    Scenario s("formula_sat", {text_input("f", "a and b"), text_input("g", "c or d or e")});
    Scenario::Solves solves;
    auto fig = truth(s, 400, solves);
    ASSERT_TRUE(fig);
    EXPECT_TRUE(has(fig->caption, "(32 cells, ordered as a Karnaugh map)"));
    EXPECT_FALSE(has(fig->caption, "Columns"));
    EXPECT_TRUE(has(fig->body, ">100</text>"));
  }
}

TEST(TruthTable, TextsThatAreNotLogicTakeNoSample) {
  Scenario s("formula_sat", {text_input("f", "p and q")});
  Scenario::Solves solves;
  Sampler sampler = s.sampler(400, solves);
  {  // Neither a formula nor an assignment list.
    PlannerContext context = s.context;
    const std::vector<NamedInput> inputs{text_input("f", "hello world")};
    context.inputs = inputs;
    EXPECT_FALSE(draw_truth_table(sampler, context));
  }
  {  // No boolean output: formula mode gives none, even with a usable number.
    PlannerContext context = s.context;
    context.outputs = {FigureOutput{"n", "", "", JsonValue::number("2")}};
    EXPECT_FALSE(draw_truth_table(sampler, context));
  }
  EXPECT_TRUE(solves.seen.empty());
  {  // An assignment list selects its mode; when that gives up, formulas are not tried.
    PlannerContext context = s.context;
    const std::vector<NamedInput> inputs{text_input("f", "p and q"), text_input("g", "p = 1")};
    context.inputs = inputs;
    EXPECT_FALSE(draw_truth_table(sampler, context));
    EXPECT_EQ(solves.seen.size(), 1u);  // "p = 0", which the capability cannot read
  }
}

}  // namespace
}  // namespace ov
