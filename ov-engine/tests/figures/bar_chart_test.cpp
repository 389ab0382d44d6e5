#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ov/figures.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

std::vector<std::string> labels(std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i <= n; ++i) out.push_back("category" + std::to_string(i));
  return out;
}

std::string bars(const std::vector<std::string>& categories, const std::vector<BarSeries>& series,
                 const std::vector<std::size_t>& highlighted = {}) {
  std::string svg = draw_bars(categories, series, highlighted, "x", "y", "t");
  EXPECT_TRUE(IsSoundFigureDocument(document_of(svg)));
  return svg;
}

JsonValue num(const char* text) { return JsonValue::number(text); }

TEST(DrawBars, GoldenBarsAroundZero) {
  const std::vector<BarSeries> s = {{"v", {2.0, -1.0, 4.0}}};
  // Value labels stand above the bars of positive values and below the negative one, so
  // each end of the range -1..4 keeps 18 of the 234 units for them: the axis runs from
  // -1 - p to 4 + p with p = 5 * 18 / (234 - 36) = 0.4545..., zero at 278 - p / (5 + 2p)
  // * 234 = 220.4, and 4 at 62.0. The values are whole numbers: whole ticks only. Bars
  // are 60 wide (the cap) in slots of 136.
  EXPECT_EQ(bars({"a", "b", "c"}, s),
            "<g mask=\"url(#CLIPID-g)\">"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"260.0\" x2=\"504\" y2=\"260.0\"/>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"220.4\" x2=\"504\" y2=\"220.4\"/>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"180.8\" x2=\"504\" y2=\"180.8\"/>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"141.2\" x2=\"504\" y2=\"141.2\"/>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"101.6\" x2=\"504\" y2=\"101.6\"/>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"62.0\" x2=\"504\" y2=\"62.0\"/>"
            "</g>"
            "<text class=\"ovp-t\" x=\"90\" y=\"265.0\" text-anchor=\"end\">-1</text>"
            "<text class=\"ovp-t\" x=\"90\" y=\"225.4\" text-anchor=\"end\">0</text>"
            "<text class=\"ovp-t\" x=\"90\" y=\"185.8\" text-anchor=\"end\">1</text>"
            "<text class=\"ovp-t\" x=\"90\" y=\"146.2\" text-anchor=\"end\">2</text>"
            "<text class=\"ovp-t\" x=\"90\" y=\"106.6\" text-anchor=\"end\">3</text>"
            "<text class=\"ovp-t\" x=\"90\" y=\"67.0\" text-anchor=\"end\">4</text>"
            "<rect class=\"ovp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>"
            "<text class=\"ovp-l\" x=\"300.0\" y=\"326\" text-anchor=\"middle\">x</text>"
            "<text class=\"ovp-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">y</text>"
            "<text class=\"ovp-mt\" x=\"96\" y=\"20\">t</text>"
            "<rect class=\"ovp-b\" x=\"134.0\" y=\"141.2\" width=\"59.0\" height=\"79.2\"/>"
            "<text class=\"ovp-bt\" x=\"164.0\" y=\"137.2\" text-anchor=\"middle\">2</text>"
            "<text class=\"ovp-t\" x=\"164.0\" y=\"298\" text-anchor=\"middle\">a</text>"
            // The negative bar hangs from zero; its label stands 13 below its foot.
            "<rect class=\"ovp-b\" x=\"270.0\" y=\"220.4\" width=\"59.0\" height=\"39.6\"/>"
            "<text class=\"ovp-bt\" x=\"300.0\" y=\"273.0\" text-anchor=\"middle\">-1</text>"
            "<text class=\"ovp-t\" x=\"300.0\" y=\"298\" text-anchor=\"middle\">b</text>"
            "<rect class=\"ovp-b\" x=\"406.0\" y=\"62.0\" width=\"59.0\" height=\"158.4\"/>"
            "<text class=\"ovp-bt\" x=\"436.0\" y=\"58.0\" text-anchor=\"middle\">4</text>"
            "<text class=\"ovp-t\" x=\"436.0\" y=\"298\" text-anchor=\"middle\">c</text>");
}

TEST(DrawBars, NothingToDrawGivesNoText) {
  EXPECT_EQ(draw_bars({}, std::vector<BarSeries>{{"v", {1.0}}}, {}, "", "", ""), "");
  EXPECT_EQ(draw_bars(labels(2), std::vector<BarSeries>{{"v", {std::nullopt, std::nullopt}}}, {}, "", "", ""), "");
}

TEST(DrawBars, LogarithmicAxisBeyondARatioOfTenThousand) {
  const std::string log = bars(labels(2), {{"v", {0.01, 500.0}}});
  EXPECT_TRUE(has(log, ">0.01</text>"));
  EXPECT_TRUE(has(log, ">100</text>"));
  EXPECT_EQ(count(log, "<rect class=\"ovp-b\""), 2u);
  const std::string lin = bars(labels(2), {{"v", {1.0, 10000.0}}});
  EXPECT_TRUE(has(lin, ">0</text>"));
  EXPECT_TRUE(has(lin, ">2000</text>"));
}

TEST(DrawBars, ThinBarsLabelsAndHighlights) {
  // A zero bar keeps half a pixel of height.
  EXPECT_TRUE(has(bars(labels(2), {{"v", {0.0, 1.0}}}), "height=\"0.5\""));
  // 9 categories: labels cut with "…" to their slot of 45.3 units (less a gap of 6), three
  // characters and the ellipsis at 8.43 each; 30 categories: every third label.
  EXPECT_TRUE(has(bars(labels(9), {{"v", std::vector<std::optional<double>>(9, 1.0)}}), ">cat\u2026<"));
  const std::string thirty = bars(labels(30), {{"v", std::vector<std::optional<double>>(30, 1.0)}});
  EXPECT_EQ(count(thirty, "y=\"298\""), 10u);
  // 5 categories of 4 series: 20 bars, no value labels, a legend.
  std::vector<BarSeries> four;
  for (int s = 0; s < 4; ++s) four.push_back(BarSeries{"s" + std::to_string(s), std::vector<std::optional<double>>(5, 1.0)});
  const std::string twenty = bars(labels(5), four);
  EXPECT_EQ(count(twenty, "ovp-bt"), 0u);
  EXPECT_EQ(count(twenty, "<rect class=\"ovp-b4\" x=\""), 6u);  // five bars and one swatch
  EXPECT_TRUE(has(twenty, "width=\"14.9\""));                   // min(81.6 * 0.78 / 4, 60) - 1
  // Highlights colour one series' categories; with two series they are ignored.
  const std::string one = bars(labels(3), {{"v", {1.0, 2.0, 3.0}}}, {1});
  EXPECT_EQ(count(one, "<rect class=\"ovp-b4\""), 2u);
  EXPECT_EQ(count(one, "<rect class=\"ovp-b\""), 1u);
  const std::string two = bars(labels(3), {{"v", {1.0, 2.0, 3.0}}, {"w", {1.0, 2.0, 3.0}}}, {1});
  EXPECT_EQ(count(two, "<rect class=\"ovp-b4\""), 0u);
}

TEST(DrawBars, ValuesBeyondTheDoubleRangeLeaveSoundDocuments) {
  // The bars span more than the largest double: the axis measures them in halves and
  // draws both, each from the middle, never a number written as inf.
  const std::string svg = bars(labels(2), {{"v", {1e308, -1e308}}});
  EXPECT_EQ(count(svg, "<rect class=\"ovp-b\""), 2u);
  const std::size_t zero = svg.find(">0</text>");
  ASSERT_NE(zero, std::string::npos);
  EXPECT_NEAR(std::stod(svg.substr(svg.rfind(" y=\"", zero) + 4)) - 5, 161, 0.1);  // the 0 tick halfway up
  bars(labels(2), {{"v", {1e308, 1e308}}});
  // Bars that reach the largest double fit: only the room above them is cut to what the
  // range leaves, on a linear axis and on a logarithmic one.
  for (const std::vector<std::optional<double>>& values :
       {std::vector<std::optional<double>>{1.7976931348623157e308, 1e308}, {1.7976931348623157e308, 1e300}}) {
    const std::string top = bars(labels(2), {{"v", values}});
    EXPECT_EQ(count(top, "<rect class=\"ovp-b\""), 2u) << *values[1];
    EXPECT_NE(top.find(">1.798e+308</text>"), std::string::npos) << *values[1];
    // The first bar is the tallest: most of the plot's 234 units.
    const std::size_t height = top.find("height=\"", top.find("<rect class=\"ovp-b\"")) + 8;
    EXPECT_GT(std::stod(top.substr(height)), 180.0) << *values[1];
  }
  // One that reaches down to it keeps its value label inside the plot, clear of the
  // category labels below (their capitals reach up to 287.5).
  const std::string down = bars(labels(2), {{"v", {-1.7976931348623157e308, -1e308}}});
  const std::size_t label = down.find(">-1.798e+308</text>");
  ASSERT_NE(label, std::string::npos) << down;
  EXPECT_LE(std::stod(down.substr(down.rfind(" y=\"", label) + 4)) + 13.0 / 4, 278) << down;
}

PlannerContext context_of(const std::vector<FigureOutput>& outputs) {
  PlannerContext c;
  c.outputs = outputs;
  c.answer_line = "x = 1";
  return c;
}

JsonValue object_of(std::vector<std::pair<std::string, JsonValue>> members) {
  JsonObject obj;
  for (auto& [k, v] : members) json_object_insert(obj, k, std::move(v));
  return JsonValue::object(std::move(obj));
}

TEST(NamedValueBars, OneBarPerNamedNumber) {
  const auto ctx = context_of({
      {"z", "", "", object_of({{"re", num("1")}, {"im", num("2")}})},
      {"counts", "", "counts by kind (per run)",
       object_of({{"alpha", num("2")}, {"beta", JsonValue::string("x")}, {"gamma", num("0.5")}})},
  });
  const auto fig = draw_named_value_bars(ctx, 2);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "The computed counts by kind");
  EXPECT_EQ(fig->caption, "Counts by kind for your inputs: alpha 2, gamma 0.5.");
  EXPECT_EQ(count(fig->body, "<rect class=\"ovp-b\""), 2u);
  EXPECT_TRUE(IsSoundFigureDocument(document_of(fig->body, fig->title, fig->caption)));

  const auto one_number = context_of({{"o", "", "", object_of({{"a", num("1")}, {"b", JsonValue::null()}})}});
  EXPECT_FALSE(draw_named_value_bars(one_number, 2));
  ASSERT_TRUE(draw_named_value_bars(one_number, 1));
  EXPECT_EQ(count(draw_named_value_bars(one_number, 1)->body, "<rect class=\"ovp-b\""), 1u);
  std::vector<std::pair<std::string, JsonValue>> many;
  for (int i = 0; i < 31; ++i) many.emplace_back("k" + std::to_string(i), num("1"));
  EXPECT_FALSE(draw_named_value_bars(context_of({{"o", "", "", object_of(many)}}), 1));
}

// Counts side by side, as a linear system's classification answers: each bar is named by
// the output's plain name under it, on two lines where the chart has no x title, and the
// axis of whole numbers is ticked at whole numbers only.
TEST(SideBySide, PlainNamesUnderTheBarsAndWholeTicksForCounts) {
  const auto ctx = context_of({{"rank_A", "", "rank of A", num("1")},
                               {"rank_augmented", "", "rank of the augmented matrix [A | b]", num("2")}});
  const auto fig = draw_side_by_side(ctx, 2);
  ASSERT_TRUE(fig);
  EXPECT_TRUE(has(fig->body, "y=\"298\" text-anchor=\"middle\">rank of A</text>"));
  EXPECT_TRUE(has(fig->body, "y=\"298\" text-anchor=\"middle\">rank of the augmented</text>"));
  EXPECT_TRUE(has(fig->body, "y=\"314\" text-anchor=\"middle\">matrix [A | b]</text>"));
  EXPECT_FALSE(has(fig->body, "rank_"));
  EXPECT_TRUE(has(fig->body, "text-anchor=\"end\">1</text>"));
  EXPECT_FALSE(has(fig->body, "text-anchor=\"end\">0.5</text>"));
  EXPECT_FALSE(has(fig->body, "text-anchor=\"end\">1.5</text>"));
}

TEST(SideBySide, TheLargestGroupOfOneUnit) {
  const auto mms = context_of({{"a", "m", "", num("1")}, {"b", "m", "width", num("2")}, {"c", "s", "", num("3")}});
  const auto fig = draw_side_by_side(mms, 2);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "The computed values side by side");
  EXPECT_EQ(fig->caption, "Every answer of one unit for your inputs: a (a) = 1; b (width) = 2.");
  EXPECT_TRUE(has(fig->body, "transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">Value (m)<"));
  EXPECT_TRUE(IsSoundFigureDocument(document_of(fig->body, fig->title, fig->caption)));

  const auto mss = context_of({{"a", "m", "", num("1")}, {"b", "s", "", num("2")}, {"c", "s", "", num("3")}});
  EXPECT_EQ(draw_side_by_side(mss, 2)->caption, "Every answer of one unit for your inputs: b (b) = 2; c (c) = 3.");
  const auto ms = context_of({{"a", "m", "", num("1")}, {"b", "s", "", num("2")}});
  EXPECT_FALSE(draw_side_by_side(ms, 2));
  const auto single = draw_side_by_side(ms, 1);
  ASSERT_TRUE(single);
  EXPECT_EQ(single->caption, "The answer for your inputs: a (a) = 1.");
  EXPECT_EQ(single->title, "The computed a");  // a symbol is named as it is written
  EXPECT_FALSE(draw_side_by_side(context_of({{"t", "", "", JsonValue::string("x")}}), 1));
}

}  // namespace
}  // namespace ov
