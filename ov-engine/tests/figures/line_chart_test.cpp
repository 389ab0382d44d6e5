#include <gtest/gtest.h>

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
                  std::string marker_label = "", bool mark_points = false, bool allow_log_x = false,
                  const std::vector<ChartBand>& bands = {}) {
  std::string svg = draw_line_chart(series, bands, x_min, x_max, "x", "y", marker, marker_label, "t", mark_points,
                                    allow_log_x);
  EXPECT_TRUE(IsSoundFigureDocument(document_of(svg)));
  return svg;
}

TEST(LineChart, GoldenChartWithMarker) {
  const std::vector<ChartSeries> s = {series_of("f", {1, 4, 2})};
  EXPECT_EQ(chart(s, 1, 3, ChartPoint{true, 2, 4}, "f = 4"),
            // x 1..3 as given; y 1..4 widened by 6 % to 0.82..4.18, ticks every 0.5.
            "<line class=\"ovp-g\" x1=\"96.0\" y1=\"44\" x2=\"96.0\" y2=\"278\"/><text class=\"ovp-t\" x=\"96.0\" "
            "y=\"298\" text-anchor=\"middle\">1</text>"
            "<line class=\"ovp-g\" x1=\"198.0\" y1=\"44\" x2=\"198.0\" y2=\"278\"/><text class=\"ovp-t\" x=\"198.0\" "
            "y=\"298\" text-anchor=\"middle\">1.5</text>"
            "<line class=\"ovp-g\" x1=\"300.0\" y1=\"44\" x2=\"300.0\" y2=\"278\"/><text class=\"ovp-t\" x=\"300.0\" "
            "y=\"298\" text-anchor=\"middle\">2</text>"
            "<line class=\"ovp-g\" x1=\"402.0\" y1=\"44\" x2=\"402.0\" y2=\"278\"/><text class=\"ovp-t\" x=\"402.0\" "
            "y=\"298\" text-anchor=\"middle\">2.5</text>"
            "<line class=\"ovp-g\" x1=\"504.0\" y1=\"44\" x2=\"504.0\" y2=\"278\"/><text class=\"ovp-t\" x=\"504.0\" "
            "y=\"298\" text-anchor=\"middle\">3</text>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"265.5\" x2=\"504\" y2=\"265.5\"/><text class=\"ovp-t\" x=\"90\" "
            "y=\"270.5\" text-anchor=\"end\">1</text>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"230.6\" x2=\"504\" y2=\"230.6\"/><text class=\"ovp-t\" x=\"90\" "
            "y=\"235.6\" text-anchor=\"end\">1.5</text>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"195.8\" x2=\"504\" y2=\"195.8\"/><text class=\"ovp-t\" x=\"90\" "
            "y=\"200.8\" text-anchor=\"end\">2</text>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"161.0\" x2=\"504\" y2=\"161.0\"/><text class=\"ovp-t\" x=\"90\" "
            "y=\"166.0\" text-anchor=\"end\">2.5</text>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"126.2\" x2=\"504\" y2=\"126.2\"/><text class=\"ovp-t\" x=\"90\" "
            "y=\"131.2\" text-anchor=\"end\">3</text>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"91.4\" x2=\"504\" y2=\"91.4\"/><text class=\"ovp-t\" x=\"90\" "
            "y=\"96.4\" text-anchor=\"end\">3.5</text>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"56.5\" x2=\"504\" y2=\"56.5\"/><text class=\"ovp-t\" x=\"90\" "
            "y=\"61.5\" text-anchor=\"end\">4</text>"
            "<rect class=\"ovp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>"
            "<text class=\"ovp-l\" x=\"300.0\" y=\"326\" text-anchor=\"middle\">x</text>"
            "<text class=\"ovp-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">y</text>"
            "<text class=\"ovp-mt\" x=\"96\" y=\"20\">t</text>"
            "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
            "<g clip-path=\"url(#CLIPID)\"><path class=\"ovp-c\" d=\"M96.0,265.5 L300.0,56.5 L504.0,195.8\"/>"
            "<circle class=\"ovp-d\" cx=\"96.0\" cy=\"265.5\" r=\"3\"/><circle class=\"ovp-d\" cx=\"300.0\" "
            "cy=\"56.5\" r=\"3\"/><circle class=\"ovp-d\" cx=\"504.0\" cy=\"195.8\" r=\"3\"/></g>"
            // The marker's pixel y 56.5 is above 74: its label goes 22 below it.
            "<circle class=\"ovp-m\" cx=\"300.0\" cy=\"56.5\" r=\"6\"/><text class=\"ovp-mt\" x=\"310.0\" "
            "y=\"78.5\" text-anchor=\"start\">f = 4</text>");
}

TEST(LineChart, XRangeIsWidenedWhenItCollapsesOrPointsAreMarked) {
  // 5..5 becomes 4.5..5.5, then 4.44..5.56: the tick 4.6 sits 0.16 / 1.12 of the way.
  const std::vector<ChartSeries> s = {series_of("f", {1, 2}, 5)};
  EXPECT_TRUE(has(chart(s, 5, 5), "x1=\"154.3\" y1=\"44\""));
  // 1..8 marked: 0.58..8.42 linear, so the tick 2 lies at 96 + 1.42 / 7.84 * 408.
  EXPECT_TRUE(has(chart(s, 1, 8, {}, "", true), "x1=\"169.9\" y1=\"44\""));
  // With a log axis allowed: 1 / 1.3 .. 10.4, with the power-of-ten tick 1 at log 1.3 / log 13.52.
  EXPECT_TRUE(has(chart(s, 1, 8, {}, "", true, true), "x1=\"137.1\" y1=\"44\""));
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
  for (int i = 0; i < 100; ++i) many[i] = i;
  EXPECT_EQ(count(chart({series_of("f", many)}, 1, 100, {}, "", true), "<circle"), 64u);
}

TEST(LineChart, BandsShadeRunsOfEqualLabelsWithTheirOwnLegend) {
  const std::vector<ChartBand> bands = {{0, "A"}, {1, "A"}, {2, "B"}, {3, std::nullopt}};
  const std::string svg = chart({}, 0, 3, {}, "", false, false, bands);
  EXPECT_EQ(svg.substr(0, svg.find("<line")),
            "<rect class=\"ovp-s\" x=\"96.0\" y=\"44\" width=\"204.0\" height=\"234\"/>"
            "<rect class=\"ovp-s2\" x=\"300.0\" y=\"44\" width=\"136.0\" height=\"234\"/>");
  // The legend comes last, over everything, in the bottom left corner when nothing is there.
  const std::string legend =
      "<rect class=\"ovp-s\" x=\"104\" y=\"245.0\" width=\"12\" height=\"10\"/><text class=\"ovp-lt\" x=\"120\" "
      "y=\"254.0\">A</text>"
      "<rect class=\"ovp-s2\" x=\"104\" y=\"261.0\" width=\"12\" height=\"10\"/><text class=\"ovp-lt\" "
      "x=\"120\" y=\"270.0\">B</text>";
  EXPECT_TRUE(svg.ends_with(legend));
  // No point and no marker: bands and axes only, without a y axis.
  EXPECT_FALSE(has(svg, "clipPath"));
  EXPECT_FALSE(has(svg, "text-anchor=\"end\""));

  const std::vector<ChartBand> five = {{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {4, "e"}};
  const std::string cycled = chart({}, 0, 4, {}, "", false, false, five);
  EXPECT_EQ(count(cycled, "<rect class=\"ovp-s\" x=\""), 3u);  // bands a and e, and a's legend swatch
  EXPECT_FALSE(has(cycled, ">e</text>"));
}

TEST(LineChart, TheBandLegendTakesACornerNoLineCrosses) {
  const std::vector<ChartBand> bands = {{0, "no"}, {1, "no"}, {2, "yes"}, {3, "yes"}, {4, "yes"}};
  const auto legend_at = [](const std::string& svg) {
    const std::size_t at = svg.find("<rect class=\"ovp-s\" x=\"", svg.find("height=\"234\"/><line"));
    return at == std::string::npos ? std::string() : svg.substr(at, svg.find("/>", at) - at);
  };
  // Falling from the top left to the bottom right: the bottom left corner is free.
  EXPECT_EQ(legend_at(chart({series_of("f", {4, 3, 2, 1, 0}, 0)}, 0, 4, {}, "", false, false, bands)),
            "<rect class=\"ovp-s\" x=\"104\" y=\"245.0\" width=\"12\" height=\"10\"");
  // Rising through the bottom left: the legend moves to the top left.
  EXPECT_EQ(legend_at(chart({series_of("f", {0, 1, 2, 3, 4}, 0)}, 0, 4, {}, "", false, false, bands)),
            "<rect class=\"ovp-s\" x=\"104\" y=\"52.0\" width=\"12\" height=\"10\"");
  // A line along the bottom and one along the top leave the right corners no better: the
  // legend stays where it crosses least, the first corner of the fewest.
  const std::vector<ChartSeries> both = {series_of("low", {0, 0, 0, 0, 0}, 0), series_of("high", {4, 4, 4, 4, 4}, 0)};
  EXPECT_EQ(legend_at(chart(both, 0, 4, {}, "", false, false, bands)),
            "<rect class=\"ovp-s\" x=\"104\" y=\"245.0\" width=\"12\" height=\"10\"");
}

TEST(LineChart, MarkerAloneAndMarkerLabelPlacement) {
  // y range 3 widened by 10 % (0.3) and then 6 %: 2.664..3.336.
  const std::string alone = chart({}, 0, 1, ChartPoint{true, 0.5, 3}, "x");
  EXPECT_TRUE(has(alone, "<circle class=\"ovp-m\" cx=\"300.0\" cy=\"161.0\" r=\"6\"/>"));
  EXPECT_TRUE(has(alone, "clipPath"));
  // 40 characters do not fit on either side of 300: centred with anchor middle.
  const std::string wide = chart({}, 0, 1, ChartPoint{true, 0.5, 3}, std::string(45, 'w'));
  EXPECT_TRUE(has(wide, "x=\"300.0\" y=\"151.0\" text-anchor=\"middle\">" + std::string(37, 'w') + "...<"));
}

TEST(LineChart, LegendOnlyForSeveralSeries) {
  EXPECT_FALSE(has(chart({series_of("f", {1, 2})}, 1, 2), "ovp-lt"));
  const std::string two = chart({series_of("f", {1, 2}), series_of("g", {2, 1})}, 1, 2);
  EXPECT_TRUE(has(two, "<rect class=\"ovp-b\" x=\"446.0\""));
  EXPECT_TRUE(has(two, "<rect class=\"ovp-b2\" x=\"475.0\""));
  EXPECT_TRUE(has(two, "<path class=\"ovp-c2\""));
}

TEST(LineChart, NonFiniteValuesNeverReachTheDocument) {
  const std::vector<ChartSeries> s = {series_of("f", {1e308, -1e308, 1})};
  chart(s, 1, 3, ChartPoint{true, 2, 1e308}, "big");
  const std::vector<ChartSeries> nan = {series_of("f", {NAN, NAN})};
  chart(nan, 0, 1);
}

}  // namespace
}  // namespace ov
