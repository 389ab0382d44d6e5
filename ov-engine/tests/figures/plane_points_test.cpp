/*
 * Checks how points are framed and drawn in the plane. The first tests call plane_view directly
 * for the axis ranges; the others fill a planner context through a chained fixture, draw the
 * figure and search its markup and caption. Among the inputs and outputs, one matrix supplies the
 * dots, others may add squares, vectors may become colours, stars or a separating line, and an
 * edge list rules the figure out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "ov/figures.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

InputInfo info(std::string symbol, std::string type, std::string unit = "") {
  InputInfo i;
  i.symbol = symbol;
  i.type = type;
  i.unit = unit;
  InputSpec spec;
  spec.symbol = symbol;
  spec.kind = "number";
  spec.type = type;
  // Symbol and type stand both in the info and in its spec, so the two must be filled alike.
  i.spec = spec;
  return i;
}

// Rows "x y" joined by "; ".
std::string rows_text(int n, double x0 = 0) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    if (i) out += "; ";
    // The cast to int makes std::to_string print "10" rather than "10.000000". With n = 3 and x0 =
    // 10 the result is "10 0; 11 1; 12 2"; the second column cycles through 0, 1 and 2.
    out += std::to_string(static_cast<int>(x0) + i) + " " + std::to_string(i % 3);
  }
  return out;
}

// Collects inputs and outputs for one figure. Both adders return the fixture itself, so calls can
// be chained, also on a temporary.
struct Fixture {
  std::vector<NamedInput> inputs;
  PlannerContext ctx;

  Fixture& input(std::string name, std::string type, std::string text, std::string unit = "") {
    ctx.input_infos.push_back(info(name, type, unit));
    inputs.push_back(NamedInput{name, InputValue::text(std::move(text))});
    return *this;
  }
  Fixture& output(std::string symbol, JsonValue value, std::string unit = "") {
    ctx.outputs.push_back(FigureOutput{symbol, unit, "", std::move(value)});
    return *this;
  }
  std::optional<DrawnFigure> draw() {
    // The context gets the inputs only here, so input() calls must come before draw(); infos and
    // outputs go into the context at once.
    ctx.inputs = inputs;
    ctx.answer_line = "y = 1";
    auto fig = draw_plane_points(ctx);
    if (fig) {
      EXPECT_TRUE(IsSoundFigureDocument(document_of(fig->body, fig->title, fig->caption)));
    }
    return fig;
  }
};

JsonValue numbers(const std::vector<const char*>& items) {
  JsonArray out;
  for (const char* t : items) out.push_back(JsonValue::number(t));
  return JsonValue::array(std::move(out));
}

TEST(PlaneView, EqualAspectAndCollapsedRanges) {
  const std::vector<double> same = {3, 3};
  auto [x, y] = plane_view(same, same);
  // A range of no width is widened by a tenth of its value on both sides: 3 - 0.3 = 2.7 and 3 +
  // 0.3 = 3.3.
  EXPECT_NEAR(x.min, 2.7, 1e-12);
  EXPECT_NEAR(x.max, 3.3, 1e-12);
  EXPECT_NEAR(y.min, 2.7, 1e-12);
  EXPECT_NEAR(y.max, 3.3, 1e-12);
  const std::vector<double> xs = {0, 2}, ys = {0, 1};
  auto [ex, ey] = plane_view(xs, ys);
  // One data unit is as many pixels across as up.
  EXPECT_NEAR(axis_pixel(ex, 1) - axis_pixel(ex, 0), axis_pixel(ey, 0) - axis_pixel(ey, 1), 1e-9);
  // The larger span, here 2 across, sets the height too, with 8 percent of margin at both ends: 2
  // * 1.16 = 2.32.
  EXPECT_NEAR(ey.max - ey.min, 2 * 1.16, 1e-12);
}

// Values of any size are framed at their own scale: the frame holds every value within
// finite ends, keeps one data unit as long across as up, and the values fill a good part
// of it, near the largest double as at subnormal scale.
TEST(PlaneView, ValuesAreFramedAtTheirOwnScale) {
  struct Case {
    std::vector<double> xs, ys;
  } cases[] = {
      {{0, 2}, {0, 1}},
      {{0, DBL_MAX}, {0, 1e308}},
      {{-DBL_MAX, DBL_MAX}, {-1e308, 1e308}},
      {{0, 1e-320, 3e-321}, {0, 4e-321, 6e-321}},
      {{0, 1e-305}, {0, 2e-305}},
  };
  for (const Case& c : cases) {
    const auto [x, y] = plane_view(c.xs, c.ys);
    // Names the failing row by its second x value, as the checks below do not all print one.
    SCOPED_TRACE(c.xs[1]);
    ASSERT_TRUE(std::isfinite(x.min) && std::isfinite(x.max) && std::isfinite(y.min) && std::isfinite(y.max));
    for (double v : c.xs) EXPECT_TRUE(x.min <= v && v <= x.max) << v;
    for (double v : c.ys) EXPECT_TRUE(y.min <= v && v <= y.max) << v;
    // Halves, which stay finite however wide the frame.
    const double across = x.max / 2 - x.min / 2, up = y.max / 2 - y.min / 2;
    // The plot area is 408 pixels wide and 234 high, so equal quotients mean equal scale on both
    // axes.
    EXPECT_NEAR(across / 408, up / 234, up / 234 * 1e-3);
    const auto [xs_lo, xs_hi] = std::minmax_element(c.xs.begin(), c.xs.end());
    const auto [ys_lo, ys_hi] = std::minmax_element(c.ys.begin(), c.ys.end());
    // The spans are halved as well, since DBL_MAX minus -DBL_MAX would overflow. Only the better
    // filled axis has to reach 0.4: for the first row x gives 2 / 4.05, about 0.49.
    EXPECT_GE(std::max((*xs_hi / 2 - *xs_lo / 2) / across, (*ys_hi / 2 - *ys_lo / 2) / up), 0.4);
  }
  // Points that all stand at the origin get the frame of a collapsed range at 0.
  const std::vector<double> origin = {0, 0, 0};
  const auto [ox, oy] = plane_view(origin, origin);
  // A tenth of 0 would leave no width at all, so the range goes one unit to both sides instead.
  EXPECT_EQ(ox.min, -1);
  EXPECT_EQ(oy.max, 1);
}

TEST(PlanePoints, RowsAsDotsColouredByAnOutputWithALegend) {
  Fixture f;
  f.input("X", "matrix", "0 0; 1 1; 2 0; 3 1").output("y", numbers({"1", "-1", "1", "2"}));
  const auto fig = f.draw();
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "The points of X in the plane");
  EXPECT_EQ(fig->caption, "The 4 rows of X as points (first column across, second up), coloured by y.");
  const std::string& b = fig->body;
  // Colours go to labels in order of first appearance: 1 gets the first, -1 the second, 2 the
  // third. The dots follow the rows, so the first colour returns at the third dot. The closing
  // quote in the pattern keeps "ovp-d" from matching "ovp-d2".
  const std::size_t d1 = b.find("<circle class=\"ovp-d\""), d2 = b.find("<circle class=\"ovp-d2\""),
                    d3 = b.find("<circle class=\"ovp-d\"", d1 + 1), d4 = b.find("<circle class=\"ovp-d3\"");
  ASSERT_NE(d1, std::string::npos);
  EXPECT_TRUE(d1 < d2 && d2 < d3 && d3 < d4);
  EXPECT_TRUE(has(b, ">y 1</text>"));
  EXPECT_TRUE(has(b, ">y -1</text>"));
  EXPECT_TRUE(has(b, ">y 2</text>"));
  // Read left to right in order of first appearance.
  EXPECT_TRUE(has(b, "x=\"384.0\" y=\"37\">y 1<"));
  EXPECT_TRUE(has(b, "x=\"427.0\" y=\"37\">y -1<"));
  // The legend steps follow the label widths: 43 pixels after "y 1", but 50 after the longer "y
  // -1".
  EXPECT_TRUE(has(b, "x=\"477.0\" y=\"37\">y 2<"));
  EXPECT_TRUE(has(b, ">First column</text>"));
}

TEST(PlanePoints, FiveLabelsCycleColoursWithoutALegend) {
  Fixture f;
  f.input("X", "matrix", rows_text(5)).input("c", "vector", "1, 2, 3, 4, 5");
  const auto fig = f.draw();
  ASSERT_TRUE(fig);
  // Four colours serve five labels, so the fifth dot repeats the first colour. A legend would show
  // two labels alike, and none is drawn.
  EXPECT_EQ(count(fig->body, "<circle class=\"ovp-d\""), 2u);
  EXPECT_FALSE(has(fig->body, "ovp-lt"));
  EXPECT_TRUE(fig->caption.ends_with(", coloured by c."));
}

TEST(PlanePoints, ColourOutputOfWrongLengthGivesWayToAnInputVector) {
  Fixture f;
  // Three values cannot colour four rows, so y is passed over and lab, with one value per row, is
  // used.
  f.input("X", "matrix", rows_text(4)).input("lab", "vector", "7, 7, 8, 8").output("y", numbers({"1", "2", "3"}));
  const auto fig = f.draw();
  ASSERT_TRUE(fig);
  EXPECT_TRUE(fig->caption.ends_with(", coloured by lab."));
}

TEST(PlanePoints, WhichMatricesArePointsAndWhichSquares) {
  // 2 rows, or 401 rows, make no point matrix: the vectors figure is tried and finds nothing.
  EXPECT_FALSE(Fixture().input("X", "matrix", rows_text(2)).draw());
  EXPECT_FALSE(Fixture().input("X", "matrix", rows_text(401)).draw());
  Fixture f;
  // The first matrix that qualifies becomes the dots and later ones become squares. Two rows are
  // enough for squares though not for dots, while the 21 rows of Big are too many.
  f.input("X", "matrix", rows_text(5))
      .input("Y", "matrix", rows_text(3, 10))
      .input("S", "matrix", rows_text(2, 20))
      .input("Big", "matrix", rows_text(21));
  const auto fig = f.draw();
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "The points of X in the plane");
  EXPECT_TRUE(has(fig->caption, " Squares: Y (3 points). Squares: S (2 points)."));
  EXPECT_FALSE(has(fig->caption, "Big"));
  // Three squares from Y and two from S.
  EXPECT_EQ(count(fig->body, "<rect class=\"ovp-k\""), 5u);
  // An edge list among the inputs leaves the plane to the graph figure.
  EXPECT_FALSE(Fixture().input("X", "matrix", rows_text(5)).input("E", "edges", "a-b").draw());
}

TEST(PlanePoints, SquaresFromOutputsAreCappedAtForty) {
  JsonArray rows;
  // All 40 rows are the same point, yet each gets its own square. For an output 40 rows are still
  // drawn, where an input of 21 was left out above.
  for (int i = 0; i < 40; ++i) rows.push_back(numbers({"1", "2"}));
  Fixture f;
  f.input("X", "matrix", rows_text(3)).output("centres", JsonValue::array(rows));
  const auto fig = f.draw();
  ASSERT_TRUE(fig);
  EXPECT_EQ(count(fig->body, "<rect class=\"ovp-k\""), 40u);
  EXPECT_TRUE(has(fig->caption, " Squares: centres (40 points)."));
}

TEST(PlanePoints, StarsAndTheSeparatingLine) {
  Fixture f;
  // The line is 2x - 4 = 0, so x = 2. The points span 0 to 4 across, which puts x = 2 in the
  // middle of the plot, at pixel 300.
  f.input("X", "matrix", "0 0; 4 0; 0 4").input("w", "vector", "2, 0").input("b", "text", "-4").input("p", "vector",
                                                                                                        "1, 1");
  const auto fig = f.draw();
  ASSERT_TRUE(fig);
  EXPECT_TRUE(fig->caption.ends_with(" Star: p = (1, 1). Line: where w.x + b = 0."));
  EXPECT_EQ(count(fig->body, "<path class=\"ovp-m\""), 1u);  // w is never a star
  // A vertical line at x = 2 across the whole y range.
  const std::size_t at = fig->body.find("stroke-dasharray=\"6 4\"");
  ASSERT_NE(at, std::string::npos);
  EXPECT_TRUE(has(fig->body, "stroke-dasharray=\"6 4\" x1=\"300.0\" y1=\"278.0\" x2=\"300.0\" y2=\"44.0\""));

  Fixture zero;
  // With both weights zero the equation reads 1 = 0, which no point satisfies, so there is no line
  // to draw.
  zero.input("X", "matrix", rows_text(3)).input("w", "vector", "0, 0").input("b", "text", "1");
  const auto no_line = zero.draw();
  ASSERT_TRUE(no_line);
  EXPECT_FALSE(has(no_line->body, "stroke-dasharray"));
  EXPECT_TRUE(no_line->caption.ends_with(" Line: where w.x + b = 0."));

  Fixture wordy;
  // The text "about 3" is not a plain number, so there is no b and the caption names no line
  // either.
  wordy.input("X", "matrix", rows_text(3)).input("w", "vector", "1, 1").input("b", "text", "about 3");
  const auto no_b = wordy.draw();
  ASSERT_TRUE(no_b);
  EXPECT_FALSE(has(no_b->caption, "Line:"));
}

TEST(PlanePoints, ANearlyVerticalLineThatOverflowsIsLeftOut) {
  Fixture f;
  // Solving for y divides about 1e300 by 1e-299, and 1e599 is far beyond the largest double.
  f.input("X", "matrix", "0 0; 1 1; 2 0").input("w", "vector", "1e300, 1e-299").input("b", "text", "1e300");
  const auto fig = f.draw();
  ASSERT_TRUE(fig);
  EXPECT_FALSE(has(fig->body, "stroke-dasharray"));
}

TEST(PlanePoints, AllPointsAtOnePlace) {
  Fixture f;
  f.input("X", "matrix", "3 3; 3 3; 3 3");
  const auto fig = f.draw();
  ASSERT_TRUE(fig);
  // The collapsed range is centred on 3, so the three dots land on the middle of the plot, (300,
  // 161). Coinciding rows are not merged.
  EXPECT_EQ(count(fig->body, "<circle class=\"ovp-d\" cx=\"300.0\" cy=\"161.0\" r=\"5\"/>"), 3u);
}

}  // namespace
}  // namespace ov
