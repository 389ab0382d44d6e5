/*
 * Checks the figure that draws two-number vectors as arrows from the origin. It is reached through
 * the same entry point as the points figure, here with no matrix among the inputs. The fixture
 * gathers vector inputs and JSON outputs, draws, and checks that the document is sound; the tests
 * then read pixel positions back out of the markup. They cover which vectors are chosen, where
 * labels may stand, and values at both ends of the double range.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ov/figures.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

JsonValue pair(const char* x, const char* y) { return JsonValue::array({JsonValue::number(x), JsonValue::number(y)}); }

// Every input is declared as a vector, so a test gives only its name, text and perhaps unit. Both
// adders return the fixture for chaining.
struct Fixture {
  std::vector<NamedInput> inputs;
  PlannerContext ctx;

  Fixture& input(std::string name, std::string text, std::string unit = "") {
    InputInfo i;
    i.symbol = name;
    i.type = "vector";
    i.unit = unit;
    InputSpec spec;
    spec.symbol = name;
    spec.kind = "number";
    spec.type = "vector";
    i.spec = spec;
    ctx.input_infos.push_back(i);
    inputs.push_back(NamedInput{name, InputValue::text(std::move(text))});
    return *this;
  }
  Fixture& output(std::string symbol, JsonValue value, std::string unit = "") {
    ctx.outputs.push_back(FigureOutput{symbol, unit, "", std::move(value)});
    return *this;
  }
  std::optional<DrawnFigure> draw() {
    // The inputs reach the context only at this point, so they must all have been added before
    // draw() is called.
    ctx.inputs = inputs;
    ctx.answer_line = "w = [4, 1]";
    auto fig = draw_plane_points(ctx);
    if (fig) {
      EXPECT_TRUE(IsSoundFigureDocument(document_of(fig->body, fig->title, fig->caption)));
    }
    return fig;
  }
};

TEST(PlaneVectors, GoldenInputsInGreyAndTheAnswerInColour) {
  Fixture f;
  f.input("u", "1, 2").input("v", "3, -1").output("w", pair("4", "1"));
  const auto fig = f.draw();
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "The vectors in the plane");
  EXPECT_EQ(fig->caption, "Each vector drawn from the origin: u = (1, 2), v = (3, -1), w = (4, 1) (answers drawn bold).");
  // Frame: x 0..4 and y -1..2, span 4, centre (2, 0.5): x -2.044..6.044, y -1.82..2.82.
  const std::string& b = fig->body;
  // Cuts off axes and grid and compares all the rest, so nothing may follow the last label. One
  // data unit is 234 / 4.64 = 50.4 pixels: from the origin at (199.1, 186.2), the tip of u = (1,
  // 2) is one unit right at 249.6 and two up at 186.2 - 100.8 = 85.4. Inputs use one line class,
  // the answer another.
  const std::string arrows = b.substr(b.find("<line class=\"ovp-c4\""));
  EXPECT_EQ(arrows,
            // Each label stands right of its tip, 8.5 units from the dot's centre (its 4.5
            // and 4 of air), its 16-unit line centred on the tip's height: baseline 3.5 below.
            "<line class=\"ovp-c4\" x1=\"199.1\" y1=\"186.2\" x2=\"249.6\" y2=\"85.4\"/><circle class=\"ovp-d4\" "
            "cx=\"249.6\" cy=\"85.4\" r=\"4.5\"/><text class=\"ovp-bt\" x=\"258.1\" y=\"88.9\">u (1, 2)</text>"
            "<line class=\"ovp-c4\" x1=\"199.1\" y1=\"186.2\" x2=\"350.4\" y2=\"236.6\"/><circle class=\"ovp-d4\" "
            "cx=\"350.4\" cy=\"236.6\" r=\"4.5\"/><text class=\"ovp-bt\" x=\"358.9\" y=\"240.1\">v (3, -1)</text>"
            "<line class=\"ovp-c3\" x1=\"199.1\" y1=\"186.2\" x2=\"400.9\" y2=\"135.8\"/><circle class=\"ovp-d3\" "
            "cx=\"400.9\" cy=\"135.8\" r=\"4.5\"/><text class=\"ovp-bt\" x=\"409.4\" y=\"139.3\">w (4, 1)</text>");
  EXPECT_FALSE(has(b, "clipPath"));
}

TEST(PlaneVectors, ZeroVectorsAreNamedButNotDrawn) {
  Fixture zero_answer;
  zero_answer.input("u", "1, 2").input("v", "3, -1").output("w", pair("0", "0"));
  // When the only answer is the zero vector there is no figure at all, even though both inputs
  // could be drawn.
  EXPECT_FALSE(zero_answer.draw());

  Fixture zero_input;
  zero_input.input("z", "0, 0").input("u", "1, 2").output("w", pair("4", "1"));
  const auto fig = zero_input.draw();
  ASSERT_TRUE(fig);
  EXPECT_TRUE(fig->caption.ends_with(" Zero (not drawn): z."));
  // The pattern looks for the label at an arrow's tip; the caption is held apart from the body and
  // still names z.
  EXPECT_FALSE(has(fig->body, ">z ("));
}

TEST(PlaneVectors, AtMostFiveAndOnlyOfTheAnswersUnit) {
  Fixture seven;
  // Inputs take their places before outputs, so v1 to v5 fill all five and neither v6 nor w is
  // drawn. The output is still needed, since inputs alone give no figure.
  for (int i = 1; i <= 6; ++i) seven.input("v" + std::to_string(i), std::to_string(i) + ", 1");
  seven.output("w", pair("1", "2"));
  const auto fig = seven.draw();
  ASSERT_TRUE(fig);
  EXPECT_EQ(count(fig->body, "<circle"), 5u);
  EXPECT_FALSE(has(fig->caption, "w ="));
  EXPECT_TRUE(has(fig->caption, "v5 = (5, 1) (answers"));

  Fixture units;
  // The first answer, a, is in m, and u shares that unit; b is in s and is left out, since one
  // pair of axes cannot serve both units.
  units.input("u", "1, 2", "m").output("a", pair("1", "1"), "m").output("b", pair("2", "1"), "s");
  const auto mixed = units.draw();
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->caption, "Each vector drawn from the origin: u = (1, 2), a = (1, 1) (answers drawn bold).");
}

// Labels stand inside the plot area and clear of each other, of every dot and of every
// arrow: the change of basis of v = (3, 1) into (2, 1) puts both tips at one height, one
// arrow's length apart; the two nodes of a Gauss-Legendre rule put one tip near the left
// edge, where a label set to its left would leave the plot over the axis title.
TEST(PlaneVectors, LabelsStandInsideThePlotClearOfEachOtherAndOfTheArrows) {
  Fixture basis;
  basis.input("v", "3, 1").output("coordinates", pair("2", "1"));
  Fixture nodes;
  nodes.output("nodes", pair("-0.5774", "0.5774")).output("weights", pair("1", "1"));
  for (Fixture* f : {&basis, &nodes}) {
    const auto fig = f->draw();
    ASSERT_TRUE(fig);
    const std::string& b = fig->body;
    struct Box {
      double left, top, right, bottom;
    };
    std::vector<Box> labels, dots;
    std::vector<std::array<double, 4>> arrows;
    // Reads the first number after a key, starting at the given element. The keys begin with a
    // space so that " x=" cannot match inside "cx=".
    const auto number = [&](std::size_t at, const char* key) {
      return std::stod(b.substr(b.find(key, at) + std::string_view(key).size()));
    };
    for (std::size_t at = b.find("<line class=\"ovp-c"); at != std::string::npos; at = b.find("<line class=\"ovp-c", at + 1))
      arrows.push_back({number(at, " x1=\""), number(at, " y1=\""), number(at, " x2=\""), number(at, " y2=\"")});
    for (std::size_t at = b.find("<circle"); at != std::string::npos; at = b.find("<circle", at + 1)) {
      const double cx = number(at, " cx=\""), cy = number(at, " cy=\"");
      // The box around a dot reaches its radius of 4.5 to all four sides.
      dots.push_back({cx - 4.5, cy - 4.5, cx + 4.5, cy + 4.5});
    }
    for (std::size_t at = b.find("<text class=\"ovp-bt\""); at != std::string::npos;
         at = b.find("<text class=\"ovp-bt\"", at + 1)) {
      const std::size_t open = b.find('>', at) + 1;
      const std::string text = b.substr(open, b.find('<', open) - open);
      EXPECT_EQ(b.find("text-anchor", at), b.find("text-anchor", open));  // left-aligned: x is its left edge
      const double x = number(at, " x=\""), y = number(at, " y=\"");
      // The label's box runs from its left edge over its measured width, and from 10 units above
      // the baseline to 3 below.
      labels.push_back({x, y - 10, x + figure_text_width(text, kBoldLabelStyle), y + 3});
    }
    ASSERT_EQ(labels.size(), 2u);
    const auto meet = [](const Box& a, const Box& c) {
      // The comparisons are strict, so boxes that merely touch do not count as meeting.
      return a.left < c.right && c.left < a.right && a.top < c.bottom && c.top < a.bottom;
    };
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const Box& l = labels[i];
      EXPECT_TRUE(l.left >= 96 && l.right <= 504 && l.top >= 44 && l.bottom <= 278) << b;
      // With exactly two labels, comparing the second with the first covers the only pair.
      EXPECT_TRUE(i == 0 || !meet(l, labels[0])) << b;
      for (const Box& d : dots) EXPECT_FALSE(meet(l, d)) << b;
      for (const auto& [x0, y0, x1, y1] : arrows) {
        // Samples 201 points along the arrow. Even the plot's diagonal of about 470 pixels gives
        // steps under 2.4, much less than the 13 units of a label's height, so a crossing through
        // the body of a label is not stepped over.
        for (int k = 0; k <= 200; ++k) {
          const double px = x0 + (x1 - x0) * k / 200, py = y0 + (y1 - y0) * k / 200;
          EXPECT_FALSE(l.left < px && px < l.right && l.top < py && py < l.bottom) << b;
        }
      }
    }
  }
}

// Vectors near the largest double and at subnormal scale are drawn at their own scale:
// each arrow of a length a reader sees, its tip inside the plot, and round tick labels
// on both axes.
TEST(PlaneVectors, VectorsAtTheRangesEndsAreDrawnAtTheirOwnScale) {
  struct Case {
    const char *u, *v, *sum_x, *sum_y;
    std::size_t arrows;  // a zero vector is named, not drawn
  } cases[] = {
      {"1.7976931348623157e308, 1e308", "0, 0", "1.7976931348623157e308", "1e308", 2},
      {"1e-320, 4e-321", "0, 2e-321", "1e-320", "6e-321", 3},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.input("u", c.u).input("v", c.v).output("sum", pair(c.sum_x, c.sum_y));
    const auto fig = f.draw();
    ASSERT_TRUE(fig) << c.u;
    const std::string& b = fig->body;
    const auto number = [&](std::size_t at, const char* key) {
      return std::stod(b.substr(b.find(key, at) + std::string_view(key).size()));
    };
    std::size_t arrows = 0;
    for (std::size_t at = b.find("<line class=\"ovp-c"); at != std::string::npos;
         at = b.find("<line class=\"ovp-c", at + 1), ++arrows) {
      const double x2 = number(at, " x2=\""), y2 = number(at, " y2=\"");
      // The shortest arrow is v = (0, 2e-321). The larger span, 1e-320, takes 234 / 1.16 = 201.7
      // pixels, and a fifth of that is 40.3, just above the bound.
      EXPECT_GE(std::hypot(x2 - number(at, " x1=\""), y2 - number(at, " y1=\"")), 40) << b;
      EXPECT_TRUE(96 <= x2 && x2 <= 504 && 44 <= y2 && y2 <= 278) << b;
    }
    EXPECT_EQ(arrows, c.arrows) << b;
    // Labels of the y axis stand at x = 90, six pixels left of the plot, and those of the x axis
    // at y = 298, twenty below it.
    EXPECT_GE(count(b, "<text class=\"ovp-t\" x=\"90\""), 3u) << b;  // y tick labels
    EXPECT_GE(count(b, "\" y=\"298\" text-anchor=\"middle\">"), 3u) << b;  // x tick labels
    EXPECT_FALSE(has(b, "inf") || has(b, "nan")) << b;
  }
}

// An answer must have exactly two numbers to count as a plane vector. Without one the inputs are
// not drawn by themselves, and neither three numbers nor a list of 401 will do.
TEST(PlaneVectors, NothingWithoutATwoNumberAnswer) {
  Fixture inputs_only;
  inputs_only.input("u", "1, 2").input("v", "3, 4");
  EXPECT_FALSE(inputs_only.draw());
  Fixture three;
  three.input("u", "1, 2").output("w", JsonValue::array({JsonValue::number("1"), JsonValue::number("2"),
                                                         JsonValue::number("3")}));
  EXPECT_FALSE(three.draw());
  JsonArray many(401, JsonValue::number("1"));
  Fixture long_output;
  long_output.input("u", "1, 2").output("w", JsonValue::array(many));
  EXPECT_FALSE(long_output.draw());
}

}  // namespace
}  // namespace ov
