/*
 * Checks how lists of computed values become a figure: outputs go through figure() into a planner
 * context, and the title, caption and SVG text that come back are compared with exact strings and
 * counts. A rising list of four values can serve as x for lists with fractions, three are too few;
 * failing that, entries are drawn one by one. The helper also puts the drawn figure through a
 * document check, so the tests state only what is particular to them. The last test stands apart
 * and reads number matrices from JSON.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ov/figures.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

// Numbers are handed over as text, so a case such as "1e400", which no double can hold, reaches
// the tested code just as written.
JsonValue list(const std::vector<const char*>& items) {
  JsonArray out;
  for (const char* t : items) out.push_back(JsonValue::number(t));
  return JsonValue::array(std::move(out));
}

JsonValue ramp(int n, int step = 1) {
  JsonArray out;
  for (int i = 0; i < n; ++i) out.push_back(JsonValue::number(std::to_string(i * step)));
  return JsonValue::array(std::move(out));
}

// An empty result is passed on unchecked, so tests can also expect that nothing is drawn. EXPECT
// is used because gtest's ASSERT macros need a function that returns void.
std::optional<DrawnFigure> figure(const std::vector<FigureOutput>& outputs) {
  PlannerContext ctx;
  ctx.outputs = outputs;
  ctx.answer_line = "x = [1, 2]";
  auto fig = draw_values_against_input(ctx);
  if (fig) {
    EXPECT_TRUE(IsSoundFigureDocument(document_of(fig->body, fig->title, fig->caption)));
  }
  return fig;
}

TEST(ValuesAgainstInput, FractionalListsAgainstARisingOne) {
  const auto fig = figure({{"nodes", "", "quadrature nodes", list({"0", "0.25", "0.5", "1"})},
                           {"weights", "", "quadrature weights", list({"0.1", "0.4", "0.4", "0.1"})}});
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "Quadrature weights against the quadrature nodes");
  EXPECT_EQ(fig->caption, "The computed weights plotted against nodes (4 points, from your inputs).");
  // y 0..0.4 widened to -0.024..0.424: stems stand on the zero line.
  EXPECT_EQ(count(fig->body, "<line class=\"ovp-g\" x1=\"") - 11, 4u);  // six x and five y grid lines
  // This is the stem of the first node. With x 0..1 widened to -0.06..1.06, 0 lies at 96 + 0.06 /
  // 1.12 * 408 = 117.9. SVG y grows downwards, so the stem runs from zero at 265.5 up to the
  // weight 0.1 at 213.2.
  EXPECT_TRUE(has(fig->body, "<line class=\"ovp-g\" x1=\"117.9\" y1=\"265.5\" x2=\"117.9\" y2=\"213.2\"/>"));
  EXPECT_EQ(count(fig->body, "<circle class=\"ovp-d\""), 4u);
  EXPECT_FALSE(has(fig->body, "clipPath"));
  EXPECT_FALSE(has(fig->body, "ovp-lt"));
}

TEST(ValuesAgainstInput, TwoPartnersShareTheValueAxisAndALegend) {
  // Only t rises all the way; y1 and y2 level off at the end and become the curves. As they share
  // one axis, it is labelled Value instead of by either name.
  const auto fig = figure({{"t", "", "", list({"1", "2", "3", "4"})},
                           {"y1", "", "", list({"0.5", "1", "1", "1"})},
                           {"y2", "", "", list({"1", "1.5", "2", "2"})}});
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->caption, "The computed y1 and y2 plotted against t (4 points, from your inputs).");
  EXPECT_TRUE(has(fig->body, ">Value</text>"));
  EXPECT_TRUE(has(fig->body, "<path class=\"ovp-c2\""));
  EXPECT_EQ(count(fig->body, "class=\"ovp-lt\""), 2u);
}

TEST(ValuesAgainstInput, EntriesWhenNothingRisesWithAPartner) {
  // Whole weights have no fraction: no partner, so nodes alone are drawn entry by entry
  // (whole weights and fractional nodes are not related).
  const auto whole = figure({{"nodes", "", "", list({"0", "0.25", "0.5", "1"})},
                             {"weights", "", "", list({"4", "1", "3", "2"})}});
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->caption, "Every entry of nodes as computed for your inputs (4 entries: 0, 0.25, 0.5, 1).");
  EXPECT_EQ(whole->title, "The computed nodes");
  // Rising whole weights, though, serve as x for the fractional nodes.
  const auto rising = figure({{"nodes", "", "", list({"0", "0.25", "0.5", "1"})},
                              {"weights", "", "", list({"1", "2", "3", "4"})}});
  ASSERT_TRUE(rising);
  EXPECT_EQ(rising->caption, "The computed nodes plotted against weights (4 points, from your inputs).");
  // Three rising values never serve as x.
  const auto three = figure({{"a", "", "", list({"1", "2", "3"})}, {"b", "", "", list({"0.5", "0.5", "0.5"})}});
  ASSERT_TRUE(three);
  // Although a rises, its three values are drawn by entry, and b, which is not related to it,
  // stays out of the caption.
  EXPECT_TRUE(three->caption.starts_with("Every entry of a as computed"));

  // Five rising values without a second list have nothing to be x for, so they become five bars
  // numbered 1 to 5.
  const auto bars = figure({{"x", "", "", list({"1.5", "2", "2.5", "3", "3.5"})}});
  ASSERT_TRUE(bars);
  EXPECT_EQ(bars->caption, "Every entry of x as computed for your inputs (5 entries: 1.5, 2, 2.5, 3, 3.5).");
  EXPECT_TRUE(has(bars->body, ">Entry</text>"));
  EXPECT_TRUE(has(bars->body, "text-anchor=\"middle\">5</text>"));
  EXPECT_EQ(count(bars->body, "<rect class=\"ovp-b\""), 5u);

  // Entries with symbols of their own are labelled and listed by them.
  const auto named = figure({{"solution", "", "", list({"1", "2.5"}), {"x_1", "x_2"}},
                             {"names", "", "", JsonValue::array({JsonValue::string("p"), JsonValue::string("q")})}});
  ASSERT_TRUE(named);
  EXPECT_EQ(named->caption, "Every entry of solution as computed for your inputs (2 entries: x_1 = 1, x_2 = 2.5).");
  EXPECT_TRUE(has(named->body, "text-anchor=\"middle\">x_2</text>"));
  // The output's own symbols win over the separate list of strings, so its q must not appear as a
  // label.
  EXPECT_FALSE(has(named->body, "text-anchor=\"middle\">q</text>"));
}

TEST(ValuesAgainstInput, LongListsAndRelatedLists) {
  const auto twelve = figure({{"v", "", "", ramp(12, -1)}});
  ASSERT_TRUE(twelve);
  // Eight values are listed before the dots; the shorter lists above are written out in full.
  EXPECT_EQ(twelve->caption,
            "Every entry of v as computed for your inputs (12 entries: 0, -1, -2, -3, -4, -5, -6, -7, ...).");
  // (Values between whole numbers: whole numbers at every entry would be drawn as points.)
  JsonArray halves;
  // The text is joined, not computed: i = 0 gives 0.5, i = 1 gives -1.5 and i = 40 gives -40.5.
  for (int i = 0; i < 41; ++i) halves.push_back(JsonValue::number(std::to_string(-i) + ".5"));
  const auto line = figure({{"v", "", "", JsonValue::array(std::move(halves))}});
  ASSERT_TRUE(line);
  EXPECT_TRUE(has(line->body, "<path class=\"ovp-c\""));
  EXPECT_EQ(count(line->body, "<circle class=\"ovp-d\""), 41u);
  // x 1..41 widened by 6 %: 1 lies at 96 + 2.4 / 44.8 * 408.
  EXPECT_TRUE(has(line->body, "<circle class=\"ovp-d\" cx=\"117.9\""));

  // Equal units let x1 and x2 share a value axis; with m and s, as below, x1 is drawn without x2.
  // The caption lists the values of the first list only.
  const auto pair = figure({{"x1", "m", "", list({"3", "1", "2"})}, {"x2", "m", "", list({"1", "1", "0"})}});
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->caption, "Every entry of x1, x2 as computed for your inputs (3 entries, x1 first: 3, 1, 2).");
  EXPECT_EQ(pair->title, "The computed x1, x2");
  EXPECT_TRUE(has(pair->body, ">Value (m)</text>"));
  const auto apart = figure({{"x1", "m", "", list({"3", "1", "2"})}, {"x2", "s", "", list({"1", "1", "0"})}});
  ASSERT_TRUE(apart);
  EXPECT_TRUE(apart->caption.starts_with("Every entry of x1 as computed"));
  // Related by a common beginning of three characters; "weights" is not.
  const auto named = figure({{"coef_a", "", "", list({"3", "1"})},
                             {"coef_b", "", "", list({"1", "1"})},
                             {"weights", "", "", list({"1", "1"})}});
  ASSERT_TRUE(named);
  EXPECT_TRUE(named->caption.starts_with("Every entry of coef_a, coef_b as computed"));
}

TEST(ValuesAgainstInput, StringListsLabelTheBarsAndOddListsAreNoVectors) {
  JsonArray names = {JsonValue::string("first entry name"), JsonValue::string("b"), JsonValue::string("c")};
  // The list of strings is not drawn itself but labels the bars of v. Three entries share the 408
  // units of width, which gives the slot of 136.
  const auto fig = figure({{"names", "", "", JsonValue::array(names)}, {"v", "", "", list({"3", "1", "2"})}});
  ASSERT_TRUE(fig);
  EXPECT_TRUE(has(fig->body, ">first entry\u2026</text>"));  // cut between words to its slot of 136 units
  // Nothing is drawn for a single entry, for 401 entries, for a list holding null, or for 1e400,
  // which overflows a double.
  EXPECT_FALSE(figure({{"v", "", "", list({"1"})}}));
  EXPECT_FALSE(figure({{"v", "", "", ramp(401)}}));
  EXPECT_FALSE(figure({{"v", "", "", JsonValue::array({JsonValue::number("1"), JsonValue::null()})}}));
  EXPECT_FALSE(figure({{"v", "", "", list({"1", "1e400"})}}));
}

TEST(FiniteNumberMatrix, RectangularAndBounded) {
  const JsonValue ok = JsonValue::array({list({"1", "2"}), list({"3", "4"})});
  EXPECT_EQ(finite_number_matrix(ok), (std::vector<std::vector<double>>{{1, 2}, {3, 4}}));
  EXPECT_FALSE(finite_number_matrix(JsonValue::array({list({"1", "2"}), list({"3"})})));
  EXPECT_FALSE(finite_number_matrix(JsonValue::array()));
  EXPECT_FALSE(finite_number_matrix(JsonValue::array({list({})})));
  // The limit is 40 rows: 41 rows of one column are refused, 40 are accepted.
  EXPECT_FALSE(finite_number_matrix(JsonValue::array(JsonArray(41, list({"1"})))));
  EXPECT_TRUE(finite_number_matrix(JsonValue::array(JsonArray(40, list({"1"})))));
  EXPECT_FALSE(finite_number_matrix(list({"1", "2"})));
}

}  // namespace
}  // namespace ov
