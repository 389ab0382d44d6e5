#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ov/figures.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

ChartSeries series_of(std::string label, const std::vector<double>& ys, double x0 = 1) {
  ChartSeries s{std::move(label), {}};
  for (std::size_t i = 0; i < ys.size(); ++i) s.points.push_back(ChartPoint{true, x0 + static_cast<double>(i), ys[i]});
  return s;
}

std::string chart(const std::vector<ChartSeries>& series, double x_min, double x_max, ChartPoint marker = {},
                  std::string marker_label = "", ChartSamples samples = ChartSamples::Joined, bool allow_log_x = false,
                  const std::vector<ChartBand>& bands = {}) {
  std::string svg = draw_line_chart(series, bands, x_min, x_max, "x", "y", marker, marker_label, "t", samples,
                                    allow_log_x);
  EXPECT_TRUE(IsSoundFigureDocument(document_of(svg)));
  return svg;
}

TEST(LineChart, GoldenChartWithMarker) {
  const std::vector<ChartSeries> s = {series_of("f", {1, 4, 2.5})};
  EXPECT_EQ(chart(s, 1, 3, ChartPoint{true, 2, 4}, "f = 4"),
            // x 1..3 as given, every x a whole number: whole ticks only; y 1..4 widened by
            // 6 % to 0.82..4.18, ticks every 0.5.
            "<g mask=\"url(#CLIPID-g)\">"
            "<line class=\"ovp-g\" x1=\"96.0\" y1=\"44\" x2=\"96.0\" y2=\"278\"/>"
            "<line class=\"ovp-g\" x1=\"300.0\" y1=\"44\" x2=\"300.0\" y2=\"278\"/>"
            "<line class=\"ovp-g\" x1=\"504.0\" y1=\"44\" x2=\"504.0\" y2=\"278\"/>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"265.5\" x2=\"504\" y2=\"265.5\"/>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"230.6\" x2=\"504\" y2=\"230.6\"/>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"195.8\" x2=\"504\" y2=\"195.8\"/>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"161.0\" x2=\"504\" y2=\"161.0\"/>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"126.2\" x2=\"504\" y2=\"126.2\"/>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"91.4\" x2=\"504\" y2=\"91.4\"/>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"56.5\" x2=\"504\" y2=\"56.5\"/>"
            "</g>"
            "<text class=\"ovp-t\" x=\"96.0\" y=\"298\" text-anchor=\"middle\">1</text>"
            "<text class=\"ovp-t\" x=\"300.0\" y=\"298\" text-anchor=\"middle\">2</text>"
            "<text class=\"ovp-t\" x=\"504.0\" y=\"298\" text-anchor=\"middle\">3</text>"
            "<text class=\"ovp-t\" x=\"90\" y=\"270.5\" text-anchor=\"end\">1</text>"
            "<text class=\"ovp-t\" x=\"90\" y=\"235.6\" text-anchor=\"end\">1.5</text>"
            "<text class=\"ovp-t\" x=\"90\" y=\"200.8\" text-anchor=\"end\">2</text>"
            "<text class=\"ovp-t\" x=\"90\" y=\"166.0\" text-anchor=\"end\">2.5</text>"
            "<text class=\"ovp-t\" x=\"90\" y=\"131.2\" text-anchor=\"end\">3</text>"
            "<text class=\"ovp-t\" x=\"90\" y=\"96.4\" text-anchor=\"end\">3.5</text>"
            "<text class=\"ovp-t\" x=\"90\" y=\"61.5\" text-anchor=\"end\">4</text>"
            "<rect class=\"ovp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>"
            "<text class=\"ovp-l\" x=\"300.0\" y=\"326\" text-anchor=\"middle\">x</text>"
            "<text class=\"ovp-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">y</text>"
            "<text class=\"ovp-mt\" x=\"96\" y=\"20\">t</text>"
            "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
            "<g clip-path=\"url(#CLIPID)\"><path class=\"ovp-c\" d=\"M96.0,265.5 L300.0,56.5 L504.0,161.0\"/>"
            "<circle class=\"ovp-d\" cx=\"96.0\" cy=\"265.5\" r=\"3\"/><circle class=\"ovp-d\" cx=\"300.0\" "
            "cy=\"56.5\" r=\"3\"/><circle class=\"ovp-d\" cx=\"504.0\" cy=\"161.0\" r=\"3\"/></g>"
            // The marker stands at the top of the plot with a line down each side: above it
            // there is no room, on either side below it a line; its label goes to its left,
            // where the rising line passes below it (18 units off the marker's centre, 45.2
            // wide: from 236.8 to 282.0, its baseline 3.8 below the marker's).
            "<circle class=\"ovp-m\" cx=\"300.0\" cy=\"56.5\" r=\"6\"/>"
            "<text class=\"ovp-mt\" x=\"236.8\" y=\"60.3\">f = 4</text>");
}

TEST(LineChart, XRangeIsWidenedWhenItCollapsesOrPointsAreMarked) {
  // 5..5 becomes 4.5..5.5, then 4.44..5.56: the tick 4.6 sits 0.16 / 1.12 of the way.
  // (The points stand between whole x: an axis of whole x would tick whole numbers only.)
  const std::vector<ChartSeries> s = {series_of("f", {1, 2}, 5.5)};
  EXPECT_TRUE(has(chart(s, 5, 5), "x1=\"154.3\" y1=\"44\""));
  // 1..8 marked: 0.58..8.42 linear, so the tick 2 lies at 96 + 1.42 / 7.84 * 408.
  EXPECT_TRUE(has(chart(s, 1, 8, {}, "", ChartSamples::Marked), "x1=\"169.9\" y1=\"44\""));
  // With a log axis allowed: 1 / 1.3 .. 10.4, with the power-of-ten tick 1 at log 1.3 / log 13.52.
  EXPECT_TRUE(has(chart(s, 1, 8, {}, "", ChartSamples::Marked, true), "x1=\"137.1\" y1=\"44\""));
}

TEST(LineChart, FarOutValuesAreCutFromTheYRange) {
  std::vector<double> ys;
  for (int v = 1; v <= 19; ++v) ys.push_back(v);
  ys.push_back(1000);
  const std::string svg = chart({series_of("f", ys)}, 1, 20);
  // The range is cut to 1..35 and drawn from -1.04 to 37.04: 0 lies 1.04 / 38.08 up.
  EXPECT_TRUE(has(svg, "y1=\"271.6\" x2=\"504\" y2=\"271.6\""));
  EXPECT_TRUE(has(svg, ">30</text>"));
  EXPECT_FALSE(has(svg, ">40</text>"));
}

TEST(LineChart, LogarithmicYAxisOnlyBeyondARatioOfAThousand) {
  const std::string log = chart({series_of("f", {0.5, 1000})}, 1, 2);
  EXPECT_TRUE(has(log, ">1000</text>"));
  EXPECT_TRUE(has(log, ">1</text>"));
  const std::string linear = chart({series_of("f", {1, 1000})}, 1, 2);
  EXPECT_TRUE(has(linear, ">200</text>"));
}

TEST(LineChart, DotsOnlyWhereThePointsAreFew) {
  EXPECT_EQ(count(chart({series_of("f", std::vector<double>(12, 1.0))}, 1, 12), "<circle class=\"ovp-d\""), 12u);
  EXPECT_EQ(count(chart({series_of("f", std::vector<double>(13, 1.0))}, 1, 13), "<circle"), 0u);
  std::vector<double> many(100);
  for (int i = 0; i < 100; ++i) many[i] = i + 0.5;  // not a count, which is dotted wherever no line joins it
  EXPECT_EQ(count(chart({series_of("f", many)}, 1, 100, {}, "", ChartSamples::Marked), "<circle"), 64u);
}

TEST(LineChart, BandsShadeRunsOfEqualLabelsWithTheirOwnLegend) {
  const std::vector<ChartBand> bands = {{0, "A"}, {1, "A"}, {2, "B"}, {3, std::nullopt}};
  const std::string svg = chart({}, 0, 3, {}, "", ChartSamples::Joined, false, bands);
  EXPECT_EQ(svg.substr(0, svg.find("<g mask")),
            "<rect class=\"ovp-s\" x=\"96.0\" y=\"44\" width=\"204.0\" height=\"234\"/>"
            "<rect class=\"ovp-s2\" x=\"300.0\" y=\"44\" width=\"136.0\" height=\"234\"/>");
  // The legend comes last, over everything, in the bottom left corner when nothing is there.
  const std::string legend =
      "<rect class=\"ovp-w\" x=\"104\" y=\"245.0\" width=\"12\" height=\"10\"/><text class=\"ovp-lt\" x=\"120\" "
      "y=\"254.0\">A</text>"
      "<rect class=\"ovp-w2\" x=\"104\" y=\"261.0\" width=\"12\" height=\"10\"/><text class=\"ovp-lt\" "
      "x=\"120\" y=\"270.0\">B</text>";
  EXPECT_TRUE(svg.ends_with(legend));
  // No point and no marker: bands and axes only, without a y axis.
  EXPECT_FALSE(has(svg, "clipPath"));
  EXPECT_FALSE(has(svg, "text-anchor=\"end\""));

  const std::vector<ChartBand> five = {{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {4, "e"}};
  const std::string cycled = chart({}, 0, 4, {}, "", ChartSamples::Joined, false, five);
  EXPECT_EQ(count(cycled, "<rect class=\"ovp-s\" x=\""), 2u);  // bands a and e
  EXPECT_EQ(count(cycled, "<rect class=\"ovp-w\" x=\""), 1u);  // a's legend swatch, edged
  EXPECT_FALSE(has(cycled, ">e</text>"));
}

TEST(LineChart, TheBandLegendTakesACornerNoLineCrosses) {
  const std::vector<ChartBand> bands = {{0, "no"}, {1, "no"}, {2, "yes"}, {3, "yes"}, {4, "yes"}};
  const auto legend_at = [](const std::string& svg) {
    const std::size_t at = svg.find("<rect class=\"ovp-w\" x=\"", svg.find("height=\"234\"/><text"));
    return at == std::string::npos ? std::string() : svg.substr(at, svg.find("/>", at) - at);
  };
  // Falling from the top left to the bottom right: the bottom left corner is free. (Values
  // between whole numbers: a line, not a count drawn in runs.)
  EXPECT_EQ(legend_at(chart({series_of("f", {4.5, 3.5, 2.5, 1.5, 0.5}, 0)}, 0, 4, {}, "", ChartSamples::Joined,
                            false, bands)),
            "<rect class=\"ovp-w\" x=\"104\" y=\"245.0\" width=\"12\" height=\"10\"");
  // Rising through the bottom left: the legend moves to the top left.
  EXPECT_EQ(legend_at(chart({series_of("f", {0.5, 1.5, 2.5, 3.5, 4.5}, 0)}, 0, 4, {}, "", ChartSamples::Joined,
                            false, bands)),
            "<rect class=\"ovp-w\" x=\"104\" y=\"52.0\" width=\"12\" height=\"10\"");
  // A line along the bottom and one along the top leave the right corners no better: the
  // legend stays where it crosses least, the first corner of the fewest.
  const std::vector<ChartSeries> both = {series_of("low", {0, 0, 0, 0, 0}, 0), series_of("high", {4, 4, 4, 4, 4}, 0)};
  EXPECT_EQ(legend_at(chart(both, 0, 4, {}, "", ChartSamples::Joined, false, bands)),
            "<rect class=\"ovp-w\" x=\"104\" y=\"245.0\" width=\"12\" height=\"10\"");
}

// The box of a marker label line as drawn: 15-unit monospace bold, 12 above its baseline
// and 4.5 below.
struct LabelLine {
  double left, top, right, bottom;
};
std::vector<LabelLine> marker_label_lines(const std::string& svg) {
  std::vector<LabelLine> out;
  for (std::size_t at = svg.find("<text class=\"ovp-mt\" x=\""); at != std::string::npos;
       at = svg.find("<text class=\"ovp-mt\" x=\"", at + 1)) {
    const double x = std::stod(svg.substr(at + 24));
    const double y = std::stod(svg.substr(svg.find(" y=\"", at) + 4));
    if (y == 20) continue;  // the chart's title
    const std::size_t open = svg.find('>', at) + 1;
    const std::string text = svg.substr(open, svg.find('<', open) - open);
    out.push_back({x, y - 12, x + figure_text_width(text, kChartTitleStyle), y + 4.5});
  }
  return out;
}

TEST(LineChart, MarkerAloneAndMarkerLabelPlacement) {
  // y range 3 widened by 10 % (0.3) and then 6 %: 2.664..3.336.
  const std::string alone = chart({}, 0, 1, ChartPoint{true, 0.5, 3}, "x");
  EXPECT_TRUE(has(alone, "<circle class=\"ovp-m\" cx=\"300.0\" cy=\"161.0\" r=\"6\"/>"));
  EXPECT_TRUE(has(alone, "clipPath"));
  // A label wider than the plot is cut with "…" and kept inside it.
  const std::string wide = chart({}, 0, 1, ChartPoint{true, 0.5, 3}, std::string(45, 'w'));
  EXPECT_TRUE(has(wide, "www\u2026<"));
  EXPECT_FALSE(has(wide, std::string(45, 'w')));
  for (const LabelLine& line : marker_label_lines(wide)) {
    EXPECT_GE(line.left, 96.0);
    EXPECT_LE(line.right, 504.0);
  }
}

// The marker's label goes to a side of the line that is free: with a steep line through
// the point, neither beside it to the right (where a label stood at first) nor on it.
TEST(LineChart, TheMarkerLabelStandsWhereNoLineCrossesIt) {
  struct Case {
    std::vector<double> ys;
    const char* label;
  } cases[] = {
      {{0.5, 1.5, 2.5, 3.5, 4.5}, "det = -2 at A[1,2] = 2"},                                   // rising
      {{4.5, 3.5, 2.5, 1.5, 0.5}, "det = -2 at A[1,2] = 2"},                                   // falling
      {{0.5, 2.5, 4.5, 2.5, 0.5}, "The determinant = 4.5\nat entry (1, 2) of A = 3"},          // a peak
      {{2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.6}, "flat = 2.5\nat x = 3"},
  };
  for (const Case& c : cases) {
    const ChartSeries s = series_of("f", c.ys, 0.5);
    const std::string svg = chart({s}, 0.5, 0.5 + static_cast<double>(c.ys.size() - 1), ChartPoint{true, 2.5, c.ys[2]},
                                  c.label);
    const ChartAxis x{0.5, 0.5 + static_cast<double>(c.ys.size() - 1), 96, 504};
    double lo = *std::min_element(c.ys.begin(), c.ys.end()), hi = *std::max_element(c.ys.begin(), c.ys.end());
    const double d = (hi - lo) * 0.06;
    const ChartAxis y{lo - d, hi + d, 278, 44};
    const std::vector<LabelLine> lines = marker_label_lines(svg);
    ASSERT_FALSE(lines.empty()) << c.label;
    for (const LabelLine& box : lines) {
      EXPECT_GE(box.left, 96.0);
      EXPECT_LE(box.right, 504.0);
      EXPECT_GE(box.top, 44.0);
      EXPECT_LE(box.bottom, 278.0);
      // Every half unit along the line lies outside the label.
      for (std::size_t i = 1; i < s.points.size(); ++i) {
        const double x0 = axis_pixel(x, s.points[i - 1].x), y0 = axis_pixel(y, s.points[i - 1].y);
        const double x1 = axis_pixel(x, s.points[i].x), y1 = axis_pixel(y, s.points[i].y);
        for (int k = 0; k <= 400; ++k) {
          const double px = x0 + (x1 - x0) * k / 400, py = y0 + (y1 - y0) * k / 400;
          EXPECT_FALSE(box.left < px && px < box.right && box.top < py && py < box.bottom)
              << c.label << " meets the line at (" << px << ", " << py << ")";
        }
      }
    }
  }
}

// A count (a rank as an entry varies) is drawn in runs of equal values, never joined
// across a change: between two samples nothing says where the count changes, and a line
// would show values it never takes. The lone sample is a dot, and only whole numbers are
// ticked.
TEST(LineChart, ACountIsDrawnInRunsWithWholeTicks) {
  std::vector<double> ranks(20, 3.0);
  ranks[9] = 2;
  const std::string svg = chart({series_of("rank", ranks, 0.25)}, 0.25, 19.25, ChartPoint{true, 9.25, 2}, "rank = 2");
  const std::size_t path = svg.find("<path class=\"ovp-c\" d=\"");
  ASSERT_NE(path, std::string::npos);
  const std::size_t from = path + std::string_view("<path class=\"ovp-c\" d=\"").size();
  const std::string d = svg.substr(from, svg.find('"', from) - from);
  EXPECT_EQ(count(d, "M"), 3u);   // the run before, the lone sample, the run after
  EXPECT_EQ(count(d, "L"), 17u);  // 8 steps before, 9 after
  EXPECT_EQ(count(svg, "<circle class=\"ovp-d\""), 1u);  // 20 points: no dots but the lone one
  EXPECT_TRUE(has(svg, "text-anchor=\"end\">2</text>"));
  EXPECT_TRUE(has(svg, "text-anchor=\"end\">3</text>"));
  EXPECT_FALSE(has(svg, "text-anchor=\"end\">2.5</text>"));
  // Whole numbers that change at every step (a line of whole slope) stay a line.
  const std::string line = chart({series_of("f", {3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39}, 0.5)}, 0.5, 12.5);
  EXPECT_TRUE(has(line, "d=\"M96.0,"));
  EXPECT_EQ(count(line, " M"), 0u);
  EXPECT_EQ(count(line, "<circle"), 0u);
}

// Samples drawn apart are a dot each, more than 64 too, and no line: neither a line of
// numbers nor a run of equal counts.
TEST(LineChart, SamplesDrawnApartAreDotsAlone) {
  std::vector<double> many(70);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = 0.5 + static_cast<double>(i);
  const std::vector<ChartSeries> s = {series_of("f", many), series_of("count", std::vector<double>(70, 2.0))};
  const std::string svg = chart(s, 1, 70, ChartPoint{true, 3, 2.5}, "f = 2.5", ChartSamples::Apart);
  EXPECT_FALSE(has(svg, "<path"));
  EXPECT_EQ(count(svg, "<circle class=\"ovp-d\""), 70u);
  EXPECT_EQ(count(svg, "<circle class=\"ovp-d2\""), 70u);
  EXPECT_TRUE(has(svg, "<circle class=\"ovp-m\""));
}

// Several series have a legend, each swatch in its line's full colour.
TEST(LineChart, LegendOnlyForSeveralSeries) {
  EXPECT_FALSE(has(chart({series_of("f", {1.5, 2.5})}, 1, 2), "ovp-lt"));
  const std::string two = chart({series_of("f", {1.5, 2.5}), series_of("g", {2.5, 1.5})}, 1, 2);
  EXPECT_TRUE(has(two, "<rect class=\"ovp-d\" x=\"446.0\""));
  EXPECT_TRUE(has(two, "<rect class=\"ovp-d2\" x=\"475.0\""));
  EXPECT_TRUE(has(two, "<path class=\"ovp-c2\" d=\""));
}

// A series that lies on an earlier one (every point within a unit and a half of it, at
// the same samples) is drawn in dashes that leave each earlier one of its group a stretch
// of its own, so that every series of the legend shows.
TEST(LineChart, ASeriesOnAnEarlierOneIsDashedSoBothShow) {
  const auto paths = [](const std::string& svg) {
    std::vector<std::string> out;
    for (std::size_t at = svg.find("<path class=\""); at != std::string::npos; at = svg.find("<path class=\"", at + 1))
      out.push_back(svg.substr(at, svg.find(" d=\"", at) - at));
    return out;
  };
  const ChartSeries a = series_of("a", {1.5, 2.5, 3.5, 4.5}), b = series_of("b", {4.5, 3.5, 2.5, 1.5});
  // y runs 1.32..4.68 over 234 units: 0.01 is 0.7 of a unit, 0.05 is 3.5 units.
  EXPECT_EQ(paths(chart({a, b, series_of("c", {1.5, 2.5, 3.51, 4.5}), series_of("d", {1.5, 2.5, 3.5, 4.5})}, 1, 4)),
            (std::vector<std::string>{
                "<path class=\"ovp-c\"", "<path class=\"ovp-c2\"",
                "<path class=\"ovp-c3\" stroke-dasharray=\"8 16\" stroke-dashoffset=\"-8\"",
                "<path class=\"ovp-c4\" stroke-dasharray=\"8 16\" stroke-dashoffset=\"-16\""}));
  EXPECT_EQ(paths(chart({a, b, series_of("c", {4.5, 3.5, 2.5, 1.5})}, 1, 4)),
            (std::vector<std::string>{"<path class=\"ovp-c\"", "<path class=\"ovp-c2\"",
                                      "<path class=\"ovp-c3\" stroke-dasharray=\"8 8\" stroke-dashoffset=\"-8\""}));
  // Apart only at one sample, or drawn at other samples: each line shows for itself.
  EXPECT_EQ(paths(chart({a, series_of("c", {1.5, 2.5, 3.55, 4.5})}, 1, 4)),
            (std::vector<std::string>{"<path class=\"ovp-c\"", "<path class=\"ovp-c2\""}));
  ChartSeries gap = a;
  gap.points[2] = ChartPoint{};
  EXPECT_EQ(paths(chart({a, gap}, 1, 4)),
            (std::vector<std::string>{"<path class=\"ovp-c\"", "<path class=\"ovp-c2\""}));
}

TEST(LineChart, NonFiniteValuesNeverReachTheDocument) {
  const std::vector<ChartSeries> s = {series_of("f", {1e308, -1e308, 1})};
  chart(s, 1, 3, ChartPoint{true, 2, 1e308}, "big");
  const std::vector<ChartSeries> nan = {series_of("f", {NAN, NAN})};
  chart(nan, 0, 1);
}

}  // namespace
}  // namespace ov
