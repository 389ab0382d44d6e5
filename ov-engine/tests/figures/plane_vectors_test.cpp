#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ov/figures.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

JsonValue pair(const char* x, const char* y) { return JsonValue::array({JsonValue::number(x), JsonValue::number(y)}); }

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
  const std::string arrows = b.substr(b.find("<line class=\"ovp-c4\""));
  EXPECT_EQ(arrows,
            "<line class=\"ovp-c4\" x1=\"199.1\" y1=\"186.2\" x2=\"249.6\" y2=\"85.4\"/><circle class=\"ovp-d4\" "
            "cx=\"249.6\" cy=\"85.4\" r=\"4.5\"/><text class=\"ovp-bt\" x=\"256.6\" y=\"78.4\">u (1, 2)</text>"
            "<line class=\"ovp-c4\" x1=\"199.1\" y1=\"186.2\" x2=\"350.4\" y2=\"236.6\"/><circle class=\"ovp-d4\" "
            "cx=\"350.4\" cy=\"236.6\" r=\"4.5\"/><text class=\"ovp-bt\" x=\"357.4\" y=\"229.6\">v (3, -1)</text>"
            "<line class=\"ovp-c3\" x1=\"199.1\" y1=\"186.2\" x2=\"400.9\" y2=\"135.8\"/><circle class=\"ovp-d3\" "
            "cx=\"400.9\" cy=\"135.8\" r=\"4.5\"/><text class=\"ovp-bt\" x=\"407.9\" y=\"128.8\">w (4, 1)</text>");
  EXPECT_FALSE(has(b, "clipPath"));
}

TEST(PlaneVectors, ZeroVectorsAreNamedButNotDrawn) {
  Fixture zero_answer;
  zero_answer.input("u", "1, 2").input("v", "3, -1").output("w", pair("0", "0"));
  EXPECT_FALSE(zero_answer.draw());

  Fixture zero_input;
  zero_input.input("z", "0, 0").input("u", "1, 2").output("w", pair("4", "1"));
  const auto fig = zero_input.draw();
  ASSERT_TRUE(fig);
  EXPECT_TRUE(fig->caption.ends_with(" Zero (not drawn): z."));
  EXPECT_FALSE(has(fig->body, ">z ("));
}

TEST(PlaneVectors, AtMostFiveAndOnlyOfTheAnswersUnit) {
  Fixture seven;
  for (int i = 1; i <= 6; ++i) seven.input("v" + std::to_string(i), std::to_string(i) + ", 1");
  seven.output("w", pair("1", "2"));
  const auto fig = seven.draw();
  ASSERT_TRUE(fig);
  EXPECT_EQ(count(fig->body, "<circle"), 5u);
  EXPECT_FALSE(has(fig->caption, "w ="));
  EXPECT_TRUE(has(fig->caption, "v5 = (5, 1) (answers"));

  Fixture units;
  units.input("u", "1, 2", "m").output("a", pair("1", "1"), "m").output("b", pair("2", "1"), "s");
  const auto mixed = units.draw();
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->caption, "Each vector drawn from the origin: u = (1, 2), a = (1, 1) (answers drawn bold).");
}

// A label that would stand on another label, a dot or an arrow takes the next corner of
// its tip that is clear: the change of basis of v = (3, 1) into (2, 1) puts both tips at
// one height, one arrow's length apart.
TEST(PlaneVectors, LabelsStandClearOfEachOtherAndOfTheArrows) {
  Fixture f;
  f.input("v", "3, 1").output("coordinates", pair("2", "1"));
  const auto fig = f.draw();
  ASSERT_TRUE(fig);
  const std::string& b = fig->body;
  EXPECT_TRUE(has(b, "<circle class=\"ovp-d4\" cx=\"400.9\" cy=\"127.4\" r=\"4.5\"/><text class=\"ovp-bt\" "
                     "x=\"407.9\" y=\"120.4\">v (3, 1)</text>"));
  // Up and to the right it would cover v's label, down and to the right v's arrow: up and
  // to the left it is clear.
  EXPECT_TRUE(has(b, "<circle class=\"ovp-d2\" cx=\"333.6\" cy=\"127.4\" r=\"4.5\"/><text class=\"ovp-bt\" "
                     "x=\"326.6\" y=\"120.4\" text-anchor=\"end\">coordinates (2, 1)</text>"));
}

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
