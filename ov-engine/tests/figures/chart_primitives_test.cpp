#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "ov/figures.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

ChartAxis linear(double lo, double hi) { return ChartAxis{lo, hi, 96, 504, false}; }
ChartAxis logarithmic(double lo, double hi) { return ChartAxis{lo, hi, 96, 504, true}; }

TEST(AxisTicks, LinearAxesStepOnOneTwoFive) {
  struct Case {
    double lo, hi;
    std::vector<double> want;
  } cases[] = {
      {0, 10, {0, 2, 4, 6, 8, 10}},
      {0, 7, {0, 1, 2, 3, 4, 5, 6, 7}},
      {1, 13, {2, 4, 6, 8, 10, 12}},
      {-1, 1, {-1, -0.5, 0, 0.5, 1}},
      {5, 5, {5}},
      {3, 1, {3}},
      {0, INFINITY, {0}},
      // Below the normal range each tick is the double of its own round decimal, not a
      // running sum of rounded steps (1.996e-321, 3.99e-321, ...).
      {0, 1e-320, {0, 2e-321, 4e-321, 6e-321, 8e-321, 1e-320}},
      {-1e-320, 1e-320, {-1e-320, -5e-321, 0, 5e-321, 1e-320}},
      // A step finer than the spacing of the doubles (2e-324 where they lie 4.9e-324
      // apart; 1 where they lie 2 apart) gives each double one tick, not one per step.
      {0, 1e-323, {0, 5e-324, 1e-323}},
      {1e16, 1e16 + 4, {1e16}},
      // Ends further apart than the largest double.
      {-DBL_MAX, DBL_MAX, {-1e308, 0, 1e308}},
  };
  for (const Case& c : cases) EXPECT_EQ(axis_ticks(linear(c.lo, c.hi)), c.want) << c.lo << ".." << c.hi;
}

// The range of an axis: opened where it collapses, the room beyond its ends added as a
// share of the span, measured in halves where the span passes the largest double, and
// every end held within the doubles.
TEST(AxisRange, OpenedWidenedAndHeldWithinTheDoubles) {
  struct Case {
    double lo, hi, margin;
    double want_lo, want_hi;
  } cases[] = {
      {0, 10, 0.06, -0.6, 10.6},
      {3, 3, 0, 2.7, 3.3},
      {0, 0, 0, -1, 1},
      {-1e308, 1e308, 0.06, -1.12e308, 1.12e308},
      {0, DBL_MAX, 0.06, -0.06 * DBL_MAX, DBL_MAX},
      {-DBL_MAX, DBL_MAX, 0.06, -DBL_MAX, DBL_MAX},
      {DBL_MAX, DBL_MAX, 0, 0.9 * DBL_MAX, DBL_MAX},
      {0, 1e-320, 0.06, -6e-322, 1.06e-320},
  };
  for (const Case& c : cases) {
    const auto [lo, hi] = axis_range(c.lo, c.hi, c.margin, c.margin);
    EXPECT_DOUBLE_EQ(lo, c.want_lo) << c.lo << ".." << c.hi;
    EXPECT_DOUBLE_EQ(hi, c.want_hi) << c.lo << ".." << c.hi;
  }
  // Pixels on such an axis stay finite and in place.
  const ChartAxis widest = linear(-DBL_MAX, DBL_MAX);
  EXPECT_DOUBLE_EQ(axis_pixel(widest, -DBL_MAX), 96);
  EXPECT_DOUBLE_EQ(axis_pixel(widest, 0), 300);
  EXPECT_DOUBLE_EQ(axis_pixel(widest, 1e308), 300 + 204 * (1e308 / DBL_MAX));
  EXPECT_DOUBLE_EQ(axis_pixel(widest, DBL_MAX), 504);
}

// An axis of whole numbers (ranks, counts, indices) never shows a tick between two of
// them; a wide one keeps its 1-2-5 step, which is whole already.
TEST(AxisTicks, AWholeNumberAxisTicksWholeNumbersOnly) {
  struct Case {
    double lo, hi;
    std::vector<double> want;
  } cases[] = {
      {1.94, 3.06, {2, 3}},          // a rank of 2 or 3: not 2, 2.2, 2.4, ...
      {0.88, 3.12, {1, 2, 3}},       // a row index 1 to 3: not 1, 1.5, 2, ...
      {-0.5, 0.5, {0}},
      {0, 10, {0, 2, 4, 6, 8, 10}},  // as without the flag
  };
  for (const Case& c : cases) {
    ChartAxis axis = linear(c.lo, c.hi);
    axis.whole = true;
    EXPECT_EQ(axis_ticks(axis), c.want) << c.lo << ".." << c.hi;
  }
}

TEST(AxisTicks, RunningSumNearZeroIsWrittenAsZero) {
  const std::vector<double> ticks = axis_ticks(linear(-0.3, 0.3));
  ASSERT_EQ(ticks.size(), 6u);
  EXPECT_NEAR(ticks.front(), -0.2, 1e-15);  // -0.3 / 0.1 computes to just above -3
  EXPECT_EQ(ticks[2], 0.0);
  EXPECT_FALSE(std::signbit(ticks[2]));
  EXPECT_GT(ticks.back(), 0.3);
  EXPECT_LT(ticks.back(), 0.3 + 0.1 * 1e-9);
  // Below the normal range the step's thousand-millionth is 0: a first tick of -0 still
  // reads "0".
  const std::vector<double> tiny = axis_ticks(linear(-5e-323, 1e-320));
  ASSERT_FALSE(tiny.empty());
  EXPECT_EQ(tiny.front(), 0.0);
  EXPECT_FALSE(std::signbit(tiny.front()));
}

TEST(AxisTicks, LogarithmicAxesUsePowersOfTen) {
  EXPECT_EQ(axis_ticks(logarithmic(1, 1000)), (std::vector<double>{1, 10, 100, 1000}));
  EXPECT_EQ(axis_ticks(logarithmic(1e-6, 1e6)), (std::vector<double>{1e-6, 1e-3, 1, 1e3, 1e6}));
  EXPECT_EQ(axis_ticks(logarithmic(2, 8)), (std::vector<double>{4}));
  EXPECT_LE(axis_ticks(logarithmic(1e-300, 1e300)).size(), 6u);
}

TEST(PathData, GapsSignJumpsAndUnmappablePoints) {
  const ChartAxis x = linear(0, 2);
  const ChartAxis y{0, 3, 278, 44, false};
  const std::vector<PathPoint> gap = {PathPoint{{0, 1}}, PathPoint{}, PathPoint{{2, 3}}};
  EXPECT_EQ(path_data(gap, x, y), "M96.0,200.0 M504.0,44.0");
  EXPECT_EQ(path_data({}, x, y), "");

  const ChartAxis wide{-100, 100, 278, 44, false};  // 100 and -100 lie 234 pixels apart
  const std::vector<PathPoint> pole = {PathPoint{{0, 100}}, PathPoint{{1, -100}}};
  EXPECT_EQ(path_data(pole, x, wide), "M96.0,44.0 M300.0,278.0");
  const ChartAxis near{-2.34, 2.34, 278, 44, false};  // 1 and -1 lie 100 pixels apart
  const std::vector<PathPoint> steep = {PathPoint{{0, 1}}, PathPoint{{1, -1}}};
  EXPECT_EQ(path_data(steep, x, near), "M96.0,111.0 L300.0,211.0");

  const ChartAxis log_y{1, 100, 278, 44, true};
  const std::vector<PathPoint> non_positive = {PathPoint{{0, 10}}, PathPoint{{1, 0}}, PathPoint{{2, 100}}};
  EXPECT_EQ(path_data(non_positive, x, log_y), "M96.0,161.0 M504.0,44.0");
  const ChartAxis broken{1, 1, 278, 44, false};  // maps every value to a non-finite pixel
  EXPECT_EQ(path_data(gap, x, broken), "");
}

TEST(DrawAxes, GoldenFrameOfOneAxisEach) {
  std::string svg;
  const ChartAxis x = linear(0, 1);
  const ChartAxis y{0, 2, 278, 44, false};
  draw_axes(svg, &x, &y, "Step <h>", "Error & size", "x = 1");
  EXPECT_EQ(svg,
            "<g mask=\"url(#CLIPID-g)\">"
            "<line class=\"ovp-g\" x1=\"96.0\" y1=\"44\" x2=\"96.0\" y2=\"278\"/>"
            "<line class=\"ovp-g\" x1=\"177.6\" y1=\"44\" x2=\"177.6\" y2=\"278\"/>"
            "<line class=\"ovp-g\" x1=\"259.2\" y1=\"44\" x2=\"259.2\" y2=\"278\"/>"
            "<line class=\"ovp-g\" x1=\"340.8\" y1=\"44\" x2=\"340.8\" y2=\"278\"/>"
            "<line class=\"ovp-g\" x1=\"422.4\" y1=\"44\" x2=\"422.4\" y2=\"278\"/>"
            "<line class=\"ovp-g\" x1=\"504.0\" y1=\"44\" x2=\"504.0\" y2=\"278\"/>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"278.0\" x2=\"504\" y2=\"278.0\"/>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"219.5\" x2=\"504\" y2=\"219.5\"/>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"161.0\" x2=\"504\" y2=\"161.0\"/>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"102.5\" x2=\"504\" y2=\"102.5\"/>"
            "<line class=\"ovp-g\" x1=\"96\" y1=\"44.0\" x2=\"504\" y2=\"44.0\"/>"
            "</g>"
            "<text class=\"ovp-t\" x=\"96.0\" y=\"298\" text-anchor=\"middle\">0</text>"
            "<text class=\"ovp-t\" x=\"177.6\" y=\"298\" text-anchor=\"middle\">0.2</text>"
            "<text class=\"ovp-t\" x=\"259.2\" y=\"298\" text-anchor=\"middle\">0.4</text>"
            "<text class=\"ovp-t\" x=\"340.8\" y=\"298\" text-anchor=\"middle\">0.6</text>"
            "<text class=\"ovp-t\" x=\"422.4\" y=\"298\" text-anchor=\"middle\">0.8</text>"
            "<text class=\"ovp-t\" x=\"504.0\" y=\"298\" text-anchor=\"middle\">1</text>"
            "<text class=\"ovp-t\" x=\"90\" y=\"283.0\" text-anchor=\"end\">0</text>"
            "<text class=\"ovp-t\" x=\"90\" y=\"224.5\" text-anchor=\"end\">0.5</text>"
            "<text class=\"ovp-t\" x=\"90\" y=\"166.0\" text-anchor=\"end\">1</text>"
            "<text class=\"ovp-t\" x=\"90\" y=\"107.5\" text-anchor=\"end\">1.5</text>"
            "<text class=\"ovp-t\" x=\"90\" y=\"49.0\" text-anchor=\"end\">2</text>"
            "<rect class=\"ovp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>"
            "<text class=\"ovp-l\" x=\"300.0\" y=\"326\" text-anchor=\"middle\">Step &lt;h&gt;</text>"
            "<text class=\"ovp-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">Error &amp; "
            "size</text>"
            "<text class=\"ovp-mt\" x=\"96\" y=\"20\">x = 1</text>");
  EXPECT_TRUE(IsSoundFigureDocument(document_of(svg)));
}

TEST(DrawAxes, NoAxesAndEmptyTitlesGiveTheFrameAlone) {
  std::string svg;
  draw_axes(svg, nullptr, nullptr, "", "", "");
  EXPECT_EQ(svg, "<rect class=\"ovp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>");
  // Titles wider than the canvas allows (432 across, 314 up the side at 15 bold) are set
  // smaller, down to 13, and only then end between words with "…".
  std::string smaller;
  draw_axes(smaller, nullptr, nullptr, "Horizontal distance of the projectile from the launch", "", "");
  EXPECT_NE(smaller.find(" style=\"font-size:14.5px\" text-anchor=\"middle\">Horizontal distance of the projectile "
                         "from the launch<"),
            std::string::npos);
  // Tick labels as wide as "-1.25e+04" leave no room beside them for a second line of
  // the y title.
  const ChartAxis wide{-12500, 12500, 278, 44, false};
  std::string cut;
  draw_axes(cut, nullptr, &wide,
            "Horizontal distance of the projectile from the launch point at the moment it lands",
            "Share of the population that is immune after the second wave", "");
  EXPECT_NE(cut.find(" style=\"font-size:13px\" text-anchor=\"middle\">Horizontal distance of the projectile from "
                     "the launch\u2026<"),
            std::string::npos);
  EXPECT_NE(cut.find(" style=\"font-size:13px\" text-anchor=\"middle\">Share of the population that is immune\u2026<"),
            std::string::npos);
}

TEST(DrawAxes, AYTitleTooLongForOneLineTakesTwoBesideNarrowTickLabels) {
  // 364 units at 13 bold against a room of 314; broken where the longer line is shortest,
  // each line fits at 15, the second a line to the right of the first.
  const std::string title = "2-norm condition number sigma_max / sigma_min";
  const ChartAxis narrow{1, 7, 278, 44, false};
  std::string two;
  draw_axes(two, nullptr, &narrow, "", title, "");
  EXPECT_NE(two.find("<text class=\"ovp-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">"
                     "2-norm condition number</text><text class=\"ovp-l\" transform=\"translate(35,161.0) "
                     "rotate(-90)\" text-anchor=\"middle\">sigma_max / sigma_min</text>"),
            std::string::npos)
      << two;
  // A title of one word has no break: it is cut.
  std::string word;
  draw_axes(word, nullptr, &narrow, "", std::string(60, 'W'), "");
  EXPECT_NE(word.find("rotate(-90)\" style=\"font-size:13px\" text-anchor=\"middle\">WWWWWWWWWWWWWWW"),
            std::string::npos);
  EXPECT_EQ(word.find("translate(35,"), std::string::npos);
}

// The y title never covers a tick label: beside labels that leave its strip a line it
// reads upwards at x 16; beside wider ones ("1.234e+05", "0.0001236") it goes across,
// in the corner above them, clear of the highest, and keeps the legend's row to its
// right. Glyphs reach 3/4 of the size above the baseline and 1/4 below it.
TEST(DrawAxes, TheYTitleNeverCoversATickLabel) {
  constexpr double kAdvance = 14.0 * 1233 / 2048;
  struct Case {
    ChartAxis axis;
    bool across;  // the title goes across the corner
  } cases[] = {
      {{0, 1e-320, 278, 44, false}, false},  // "2e-321", ..., "1e-320"
      {{123400, 123500, 278, 44, false}, true},
      {{0.0001234, 0.0001239, 278, 44, false}, true},
      {{-12500, 12500, 278, 44, false}, false},
      {{1, 7, 278, 44, false}, false},
  };
  for (const Case& c : cases) {
    std::string svg;
    const double legend_left = draw_axes(svg, nullptr, &c.axis, "", "Value", "");
    double left = 90, top = 278;  // of the tick labels, which end at 90
    const std::string open = "<text class=\"ovp-t\" x=\"90\" y=\"";
    for (std::size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
      const std::size_t text = svg.find('>', at) + 1;
      left = std::min(left, 90 - static_cast<double>(svg.find('<', text) - text) * kAdvance);
      top = std::min(top, std::stod(svg.substr(at + open.size())) - 14);
    }
    const std::string corner_open = "<text class=\"ovp-l\" x=\"47\" y=\"";
    const std::size_t corner = svg.find(corner_open);
    ASSERT_EQ(corner != std::string::npos, c.across) << c.axis.min << ".." << c.axis.max << "\n" << svg;
    if (c.across) {
      EXPECT_LE(std::stod(svg.substr(corner + corner_open.size())) + 15.0 / 4, top) << svg;  // its descenders above the labels
      EXPECT_NE(svg.find(">Value</text>", corner), std::string::npos);
      EXPECT_EQ(legend_left, 96);
    } else {
      EXPECT_NE(svg.find("transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">Value<"),
                std::string::npos);
      EXPECT_LE(16 + 15.0 / 4, left) << c.axis.min << ".." << c.axis.max;
      EXPECT_EQ(legend_left, 4);
    }
  }
}

// Beside tick labels too wide for the y title's strip at 15, the title stays whole: beside
// "1.5e+308" it reads upwards at 13, closer to the canvas's edge; beside "-1.5e+308" it
// goes across the corner, on two lines there when one does not hold it at 13, both above
// the highest tick label, the first's capitals inside the canvas, each within the
// corner's 86 units.
TEST(DrawAxes, TheYTitleBesideWideTickLabelsStaysWhole) {
  constexpr double kAdvance = 14.0 * 1233 / 2048;
  struct Case {
    ChartAxis axis;
    const char* title;
    std::vector<std::string> lines;  // across the corner; none: upwards
  } cases[] = {
      {{1.5e307, DBL_MAX, 278, 44, false}, "The vector u + v", {}},
      {{-1.6e308, 0, 278, 44, false}, "The vector u + v", {"The vector", "u + v"}},  // a tick at the top
      {{-1.6e308, 0, 278, 44, false}, "Second entry", {"Second", "entry"}},
  };
  for (const Case& c : cases) {
    std::string svg;
    draw_axes(svg, nullptr, &c.axis, "", c.title, "");
    EXPECT_FALSE(has(svg, "\u2026")) << svg;
    double ticks_top = 278, ticks_left = 90;
    const std::string tick = "<text class=\"ovp-t\" x=\"90\" y=\"";
    for (std::size_t at = svg.find(tick); at != std::string::npos; at = svg.find(tick, at + 1)) {
      ticks_top = std::min(ticks_top, std::stod(svg.substr(at + tick.size())) - 14);
      const std::size_t text = svg.find('>', at) + 1;
      ticks_left = std::min(ticks_left, 90 - static_cast<double>(svg.find('<', text) - text) * kAdvance);
    }
    if (c.lines.empty()) {
      EXPECT_TRUE(has(svg, std::string("transform=\"translate(14,161.0) rotate(-90)\" style=\"font-size:13px\" "
                                       "text-anchor=\"middle\">") + c.title + "<"))
          << svg;
      EXPECT_LE(14 + 13.0 / 4, ticks_left);
      continue;
    }
    const std::string corner = "<text class=\"ovp-l\" x=\"47\" y=\"";
    std::vector<std::string> lines;
    double last = 0;
    for (std::size_t at = svg.find(corner); at != std::string::npos; at = svg.find(corner, at + 1)) {
      const double y = std::stod(svg.substr(at + corner.size()));
      const std::size_t style = svg.find("font-size:", at), open = svg.find('>', at) + 1;
      const double size = style < open ? std::stod(svg.substr(style + 10)) : 15;
      lines.push_back(svg.substr(open, svg.find('<', open) - open));
      EXPECT_LE(figure_text_width(lines.back(), FigureTextStyle{FigureFace::SansBold, size}), 86) << lines.back();
      if (lines.size() == 1) {
        EXPECT_GE(y - 0.75 * size, 4) << svg;
      }
      EXPECT_GT(y, last);
      EXPECT_LE(y + size / 4, ticks_top) << svg;
      last = y;
    }
    EXPECT_EQ(lines, c.lines) << svg;
  }
}

TEST(DrawAxes, TickLabelsNearTheEdgesStayOnTheCanvas) {
  // The last tick stands at x 504: its label "2e+04", 5 characters of 8.43 units, would
  // end at 525.1 centred there; it moves in to end 4 units inside the canvas.
  const ChartAxis x{0, 20000, 96, 504, false};
  std::string svg;
  draw_axes(svg, &x, nullptr, "", "", "");
  EXPECT_NE(svg.find("<text class=\"ovp-t\" x=\"494.9\" y=\"298\" text-anchor=\"middle\">2e+04</text>"),
            std::string::npos);
  EXPECT_NE(svg.find("<text class=\"ovp-t\" x=\"96.0\" y=\"298\" text-anchor=\"middle\">0</text>"),
            std::string::npos);
}

// Tick labels side by side never touch ("3.5e+294e+29"): where they would, every other
// tick is drawn (every third, ...), 0 kept, its gridline with it. Each label is measured
// as the mono face sets it, 1233/2048 of the size a character; two labels keep a blank
// of it between them.
TEST(DrawAxes, TickLabelsKeepABlankBetweenThem) {
  constexpr double kAdvance = 14.0 * 1233 / 2048;
  struct Label {
    std::string text;
    double x, y;
  };
  const auto labels_of = [](const std::string& svg) {
    std::vector<Label> out;
    const std::string open = "<text class=\"ovp-t\" x=\"";
    for (std::size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
      const std::size_t x = at + open.size();
      const std::size_t y = svg.find("y=\"", x) + 3;
      const std::size_t text = svg.find('>', y) + 1;
      out.push_back({svg.substr(text, svg.find('<', text) - text), std::stod(svg.substr(x)), std::stod(svg.substr(y))});
    }
    return out;
  };
  struct Case {
    ChartAxis axis;
    bool across;                     // an x axis; else a y axis
    std::vector<std::string> drawn;  // the labels drawn, in order
  } cases[] = {
      // 3.5e+29 and 4e+29, the last moved in to stay on the canvas, met at 473.5.
      {{0.6e29, 4e29, 96, 504, false}, true, {"1e+29", "2e+29", "3e+29", "4e+29"}},
      // Eight characters 58 units apart; 0 stays.
      {{-1.5e5, 1.5e5, 96, 504, false}, true, {"-1e+05", "0", "1e+05"}},
      // Six labels 16 units apart on an axis 88 units tall.
      {{0, 11, 278, 190, false}, false, {"0", "4", "8"}},
      // Labels with room between them are all drawn.
      {{0, 1, 96, 504, false}, true, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
      // Subnormal values read as the round numbers they are.
      {{0, 1e-320, 278, 44, false}, false, {"0", "2e-321", "4e-321", "6e-321", "8e-321", "1e-320"}},
      // Up to the largest double, and across a range wider than it.
      {{1.5e307, DBL_MAX, 278, 44, false}, false, {"5e+307", "1e+308", "1.5e+308"}},
      {{-DBL_MAX, DBL_MAX, 96, 504, false}, true, {"-1e+308", "0", "1e+308"}},
  };
  for (const Case& c : cases) {
    std::string svg;
    draw_axes(svg, c.across ? &c.axis : nullptr, c.across ? nullptr : &c.axis, "", "", "");
    const std::vector<Label> labels = labels_of(svg);
    std::vector<std::string> texts;
    for (const Label& l : labels) texts.push_back(l.text);
    EXPECT_EQ(texts, c.drawn) << c.axis.min << ".." << c.axis.max;
    EXPECT_EQ(count(svg, "<line class=\"ovp-g\""), labels.size());
    for (std::size_t i = 1; i < labels.size(); ++i) {
      const Label& a = labels[i - 1];
      const Label& b = labels[i];
      if (c.across) {
        const double a_end = a.x + a.text.size() * kAdvance / 2, b_start = b.x - b.text.size() * kAdvance / 2;
        EXPECT_GE(b_start - a_end, kAdvance) << a.text << " " << b.text;
      } else {
        EXPECT_GE(a.y - b.y - 14.0, kAdvance) << a.text << " " << b.text;  // each as tall as its size
      }
    }
  }
}

TEST(DrawLegend, LastFourNonEmptyEntriesEndAtTheRightEdge) {
  const std::vector<LegendEntry> entries = {{"one", "ovp-b"}, {"two", "ovp-b2"}, {"", "ovp-b3"},
                                            {"four", "ovp-b4"}, {"5", "ovp-b"},  {"six", "ovp-b2"}};
  std::string svg;
  draw_legend(svg, entries, 4);
  EXPECT_EQ(count(svg, "<rect"), 4u);
  EXPECT_EQ(svg.find(">one<"), std::string::npos);
  // Slots abut: "six" takes 7 * 3 + 22 = 43 units ending at 504.
  EXPECT_NE(svg.find("<rect class=\"ovp-b2\" x=\"461.0\" y=\"28\" width=\"12\" height=\"10\"/><text class=\"ovp-lt\" "
                     "x=\"477.0\" y=\"37\">six</text>"),
            std::string::npos);
  const std::vector<LegendEntry> blank = {{"", "ovp-b"}, {"", "ovp-b2"}};
  std::string none;
  draw_legend(none, blank, 4);
  EXPECT_EQ(none, "");
}

TEST(TextTools, EscapeAndShorten) {
  EXPECT_EQ(xml_escape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c'");
  // Characters that no XML document may hold are dropped; tab, line feed and CR stay.
  EXPECT_EQ(xml_escape(std::string("a\x01" "b\x1F" "c\t\n\r", 8)), "abc\t\n\r");
  EXPECT_EQ(xml_escape("x\xEF\xBF\xBEy\xEF\xBF\xBFz\xEF\xBF\xBD"), "xyz\xEF\xBF\xBD");
  EXPECT_EQ(shorten_label("abcdefghij", 6), "..ghij");
  EXPECT_EQ(shorten_label("abc", 6), "abc");
  EXPECT_EQ(shorten_label("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3), "..\xC3\xA9");
}

TEST(ChartTitle, FitsTheCanvasSmallerThenShortenedAtAValue) {
  // 420 units from x 96 to 4 short of the edge; a character of the 15-unit monospace
  // face is 9.03 wide, of the smallest (13) 7.83. What is kept of a line too long even
  // at 13 is set as large as it then fits.
  struct Case {
    std::string title;
    std::string element;
  } cases[] = {
      {"", ""},
      {"det = -2 <", "<text class=\"ovp-mt\" x=\"96\" y=\"20\">det = -2 &lt;</text>"},
      {"positive_definite = yes;  leading_minors = [2, 3]",
       "<text class=\"ovp-mt\" x=\"96\" y=\"20\" style=\"font-size:14.2px\">positive_definite = yes;  "
       "leading_minors = [2, 3]</text>"},
      {"solution = [0.3333, 0.3333, 0.3333, 0.3333];  residual_norm = 1.155",
       "<text class=\"ovp-mt\" x=\"96\" y=\"20\">solution = [0.3333, 0.3333, 0.3333, 0.3333]</text>"},
      // The second statement does not fit beside the first even at 13: the first alone.
      {"Determinant of the coefficient matrix = -5;  The solution vector x = [2, 1]",
       "<text class=\"ovp-mt\" x=\"96\" y=\"20\">Determinant of the coefficient matrix = -5</text>"},
      {"Grid spacing L/(n+1) = 0.25;  The approximate solution u at the interior points = [1, 2]",
       "<text class=\"ovp-mt\" x=\"96\" y=\"20\">Grid spacing L/(n+1) = 0.25</text>"},
      {"v = [1.234e+05, 2.345e+05, 3.456e+05, 4.567e+05, 5.678e+05, ...]",
       "<text class=\"ovp-mt\" x=\"96\" y=\"20\" style=\"font-size:13.6px\">v = [1.234e+05, 2.345e+05, "
       "3.456e+05, 4.567e+05, \u2026]</text>"},
  };
  for (const Case& c : cases) {
    std::string svg;
    chart_title(svg, c.title);
    EXPECT_EQ(svg, c.element) << c.title;
  }
}

}  // namespace
}  // namespace ov
