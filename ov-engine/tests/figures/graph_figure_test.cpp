#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "figure_inputs_fixture.hpp"
#include "ov/figures_general.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

using figure_fixture::Scenario;
using figure_fixture::text_input;

std::string svg_fixed(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", x);
  return buf;
}

std::optional<DrawnFigure> graph(const PlannerContext& context) {
  auto fig = draw_graph(context);
  if (fig) {
    EXPECT_TRUE(IsSoundFigureDocument(document_of(fig->body, fig->title, fig->caption)));
  }
  return fig;
}

TEST(GraphFigure, WeightedEdgesOfAnInputOnACircle) {
  Scenario s("shortest_path", {text_input("g", "A-B 2, B-C 1"), text_input("source", "A")});
  auto fig = graph(s.context);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "The network of g (3 nodes, 2 edges)");
  // The path output [A] names one of three nodes; hops [0, 1, 2] are the node values;
  // nearest = B names a node in a symbol that says so; the source input rings A.
  EXPECT_EQ(fig->caption,
            "The 2 edges as given (weights written on them), drawn with the nodes on a circle. Filled: nodes named "
            "by the answer (A, B). Ringed: nodes named in the inputs (A). Under each node: its hops.");
  const std::string& svg = fig->body;
  // A at the top of the circle; B and C a third of a turn apart, clockwise.
  EXPECT_TRUE(has(svg, "<circle class=\"ovp-k\" cx=\"300.0\" cy=\"56.0\" r=\"18.0\"/>"
                       "<circle class=\"ovp-d\" cx=\"300.0\" cy=\"56.0\" r=\"13\"/>"
                       "<text class=\"ovp-bt\" x=\"300.0\" y=\"60.5\" text-anchor=\"middle\">A</text>"
                       "<text class=\"ovp-vt\" x=\"300.0\" y=\"84.0\" text-anchor=\"middle\">0</text>"));
  EXPECT_TRUE(has(svg, "<circle class=\"ovp-d\" cx=\"418.0\" cy=\"219.5\" r=\"13\"/>"));
  EXPECT_TRUE(has(svg, "<circle class=\"ovp-d4\" cx=\"182.0\" cy=\"219.5\" r=\"13\"/>"));
  // The weight stands at the midpoint of A-B moved by (4, -4).
  EXPECT_TRUE(has(svg, "<line class=\"ovp-k\" x1=\"300.0\" y1=\"56.0\" x2=\"418.0\" y2=\"219.5\"/>"
                       "<text class=\"ovp-vt\" x=\"363.0\" y=\"133.8\" text-anchor=\"middle\">2</text>"));
  EXPECT_TRUE(svg.starts_with("<text class=\"ovp-mt\" x=\"96\" y=\"20\">" + xml_escape(s.context.answer_line) + "</text>"));
}

std::string edges_text(std::size_t nodes_on_a_path, bool weighted) {
  std::string text;
  for (std::size_t i = 0; i + 1 < nodes_on_a_path; ++i) {
    if (!text.empty()) text += ", ";
    text += 'n';
    text += std::to_string(i);
    text += "-n";
    text += std::to_string(i + 1);
    if (weighted) text += " 1.5";
  }
  return text;
}

TEST(GraphFigure, SizesOfTheNetwork) {
  {  // 31 weighted edges: no weight written, yet the caption says they are.
    Scenario s("shortest_path", {text_input("g", edges_text(32, true)), text_input("source", "n0")});
    auto fig = graph(s.context);
    ASSERT_TRUE(fig);
    EXPECT_EQ(count(fig->body, ">1.5<"), 0u);
    EXPECT_TRUE(has(fig->caption, "The 31 edges as given (weights written on them), drawn"));
    EXPECT_TRUE(has(fig->body, "r=\"9\""));
  }
  {  // 17 nodes: radius 9, and the ring of the source 14.
    Scenario s("shortest_path", {text_input("g", edges_text(17, false)), text_input("source", "n0")});
    auto fig = graph(s.context);
    ASSERT_TRUE(fig);
    EXPECT_TRUE(has(fig->body, "r=\"14.0\"/><circle class=\"ovp-d\" cx=\"300.0\" cy=\"56.0\" r=\"9\"/>"));
    EXPECT_FALSE(has(fig->body, "r=\"13\""));
  }
  {  // 16 nodes: radius 13.
    Scenario s("shortest_path", {text_input("g", edges_text(16, false)), text_input("source", "n0")});
    auto fig = graph(s.context);
    ASSERT_TRUE(fig);
    EXPECT_EQ(count(fig->body, "r=\"13\""), 16u);
  }
  {  // 61 edges of an input (between 31 nodes): no figure.
    std::string text = edges_text(31, false);
    for (int i = 0; i < 31; ++i) {
      text += ", n";
      text += std::to_string(i);
      text += "-n0";
    }
    Scenario s("shortest_path", {text_input("g", text), text_input("source", "n0")});
    EXPECT_FALSE(graph(s.context));
  }
  {  // 33 nodes: no figure.
    Scenario s("shortest_path", {text_input("g", edges_text(33, false)), text_input("source", "n0")});
    EXPECT_FALSE(graph(s.context));
  }
}

TEST(GraphFigure, CoordinatesFromAMatrixWhoseRowsTheNodesNumber) {
  {
    Scenario s("shortest_path", {text_input("g", "0-1, 1-2"), text_input("source", "0"),
                                 text_input("xy", "0 0; 2 0; 2 1")});
    auto fig = graph(s.context);
    ASSERT_TRUE(fig);
    EXPECT_TRUE(has(fig->caption, "drawn at the given coordinates."));
    // span 2, centred at (1, 0.5) -> (300, 161); one data unit is 234 / 2.32 figure units.
    const double unit = 234 / 2.32;
    EXPECT_TRUE(has(fig->body, "cx=\"" + svg_fixed(300 - unit) + "\" cy=\"" + svg_fixed(161 + unit / 2) + "\""));
    EXPECT_TRUE(has(fig->body, "cx=\"" + svg_fixed(300 + unit) + "\" cy=\"" + svg_fixed(161 - unit / 2) + "\""));
  }
  {  // Node names that are not row numbers, and a matrix of three columns, are not used.
    Scenario s("shortest_path", {text_input("g", "A-B, B-C"), text_input("source", "A"),
                                 text_input("xy", "0 0; 2 0; 2 1")});
    EXPECT_TRUE(has(graph(s.context)->caption, "on a circle"));
    Scenario t("shortest_path", {text_input("g", "0-1, 1-2"), text_input("source", "0"),
                                 text_input("xy", "0 0 1; 2 0 1; 2 1 1")});
    EXPECT_TRUE(has(graph(t.context)->caption, "on a circle"));
    // Row 3 of a three-row matrix does not exist.
    Scenario u("shortest_path", {text_input("g", "0-1, 1-+3"), text_input("source", "0"),
                                 text_input("xy", "0 0; 2 0; 2 1")});
    EXPECT_TRUE(has(graph(u.context)->caption, "on a circle"));
  }
}

TEST(GraphFigure, WhatTheInputsAndOutputsName) {
  {  // The path A, B, C of five nodes is filled, and nearest = B once more; A and C are ringed.
    Scenario s("shortest_path", {text_input("g", "A-B, B-C, C-D, D-E"), text_input("source", "A"),
                                 text_input("target", "C")});
    auto fig = graph(s.context);
    ASSERT_TRUE(fig);
    EXPECT_TRUE(has(fig->caption, " Filled: nodes named by the answer (A, B, C, B)."));
    EXPECT_TRUE(has(fig->caption, " Ringed: nodes named in the inputs (A, C). Under"));
  }
  {  // A text naming two nodes separated by a comma rings both, without repeats.
    Scenario s("shortest_path", {text_input("g", "A-B, B-C, C-D, D-E"), text_input("source", "A"),
                                 text_input("target", "A,C")});
    EXPECT_TRUE(has(graph(s.context)->caption, " Ringed: nodes named in the inputs (A, C)."));
  }
  {  // One that names every node, or a text that is not a node, rings nothing.
    Scenario s("shortest_path", {text_input("g", "A-B, B-C, C-D, D-E"), text_input("source", "A"),
                                 text_input("target", "A; B C,D E")});
    EXPECT_TRUE(has(graph(s.context)->caption, " Ringed: nodes named in the inputs (A)."));
    Scenario t("shortest_path", {text_input("g", "A-B, B-C, C-D, D-E"), text_input("source", "A"),
                                 text_input("target", "A, Z")});
    EXPECT_TRUE(has(graph(t.context)->caption, " Ringed: nodes named in the inputs (A)."));
  }
}

TEST(GraphFigure, ContextsBuiltByHand) {
  // An output named by "edges" draws when no input holds edges; its first 60 of 75 edges.
  PlannerContext c;
  JsonArray edges;
  for (int i = 0; i < 75; ++i)
    edges.push_back(JsonValue::array({JsonValue::number(std::to_string(i % 5)),
                                      JsonValue::number(std::to_string((i + 1) % 5))}));
  c.outputs.push_back(FigureOutput{"tree_edges", "", "", JsonValue::array(std::move(edges))});
  auto fig = graph(c);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->title, "The computed tree_edges as a graph");
  EXPECT_TRUE(has(fig->caption, "The 60 edges as given, drawn with the nodes on a circle."));
  EXPECT_EQ(count(fig->body, "<line class=\"ovp-k\""), 60u);

  // A node list of all five nodes fills nothing; two outputs "nearest" and "farthest"
  // naming the same node list it twice; a list of numbers, not all node names, writes values.
  PlannerContext d;
  JsonArray five;
  for (const char* n : {"A", "B", "C", "D", "E"}) five.push_back(JsonValue::string(n));
  d.outputs.push_back(FigureOutput{"edges", "", "",
                                   JsonValue::array({JsonValue::array({five[0], five[1]}),
                                                     JsonValue::array({five[1], five[2]}),
                                                     JsonValue::array({five[2], five[3]}),
                                                     JsonValue::array({five[3], five[4]})})});
  d.outputs.push_back(FigureOutput{"order", "", "", JsonValue::array(clone_json_array(five))});
  d.outputs.push_back(FigureOutput{"nearest_c", "", "", JsonValue::string("C")});
  d.outputs.push_back(FigureOutput{"farthest_c", "", "", JsonValue::string("C")});
  d.outputs.push_back(FigureOutput{"other_c", "", "", JsonValue::string("C")});  // no naming word
  JsonArray weights;
  for (const char* w : {"1", "2.5", "1234", "0.5", "7"}) weights.push_back(JsonValue::number(w));
  d.outputs.push_back(FigureOutput{"load", "", "", JsonValue::array(clone_json_array(weights))});
  d.outputs.push_back(FigureOutput{"load2", "", "", JsonValue::array(std::move(weights))});
  fig = graph(d);
  ASSERT_TRUE(fig);
  EXPECT_EQ(fig->caption,
            "The 4 edges as given, drawn with the nodes on a circle. Filled: nodes named by the answer (C, C). "
            "Under each node: its load.");
  EXPECT_TRUE(has(fig->body, ">1.23e+03</text>"));

  // An edge output with an element that is not a pair: no figure at all.
  PlannerContext e;
  e.outputs.push_back(FigureOutput{"edges", "", "", JsonValue::array({JsonValue::array({five[0]})})});
  EXPECT_FALSE(graph(e));
  // No edges anywhere: no figure.
  PlannerContext f;
  f.outputs.push_back(FigureOutput{"x", "", "", JsonValue::number("1")});
  EXPECT_FALSE(graph(f));
}

}  // namespace
}  // namespace ov
