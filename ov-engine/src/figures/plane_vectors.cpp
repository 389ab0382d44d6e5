// Two-entry vectors of the inputs and of the answer as arrows from the origin, so the
// answer's vectors can be compared with the inputs they came from.
#include <algorithm>

#include "label_place.hpp"
#include "plane_view.hpp"
#include "svg_text.hpp"
#include "ov/figures.hpp"
#include "ov/text.hpp"

namespace ov::plane {

using svg::Box;
using svg::Segment;

// The first entry that carries the vector's name settles the question, looked up among the outputs
// for an answer and among the declared inputs otherwise. Units are compared as exact text, with no
// conversion.
bool vector_unit_matches(const PlannerContext& context, std::string_view unit, const PlaneVector& vector) {
  if (vector.answer) {
    for (const FigureOutput& out : context.outputs)
      if (out.symbol == vector.name) return out.unit == unit;
  } else {
    for (const InputInfo& info : context.input_infos)
      if (info.symbol == vector.name) return info.unit == unit;
  }
  // A name found in neither list counts as unitless, so it matches only an empty unit.
  return unit.empty();
}

// Takes the input vectors by value and appends the answers behind them, so inputs come first in
// the drawing order. Gives nothing unless two nonzero vectors remain after the unit filter, at
// least one of them an answer.
std::optional<DrawnFigure> draw_plane_vectors(const PlannerContext& context, std::vector<PlaneVector> vectors) {
  for (const FigureOutput& out : context.outputs) {
    if (!out.value.is_array()) continue;
    const JsonArray& items = out.value.as_array();
    if (items.empty() || items.size() > 400) continue;
    auto values = finite_number_list(items);
    if (values && values->size() == 2) vectors.push_back(PlaneVector{out.symbol, (*values)[0], (*values)[1], true});
  }
  const PlaneVector* first_answer = nullptr;
  for (const PlaneVector& v : vectors)
    if (v.answer) {
      first_answer = &v;
      break;
    }
  // All arrows share one pair of axes, so the first answer's unit decides which vectors stay: with
  // an answer in "m", an input in "s" is dropped. The unit is copied out because replacing the
  // list below leaves first_answer dangling.
  if (first_answer != nullptr) {
    std::string unit;
    for (const FigureOutput& out : context.outputs)
      if (out.symbol == first_answer->name) {
        unit = out.unit;
        break;
      }
    std::vector<PlaneVector> kept;
    for (PlaneVector& v : vectors)
      if (vector_unit_matches(context, unit, v)) kept.push_back(std::move(v));
    vectors = std::move(kept);
  }
  std::vector<std::string> zero_names;
  std::vector<PlaneVector> drawn;
  // A zero vector has no direction to draw; its name is kept for the caption and it does not count
  // towards the two vectors needed.
  for (PlaneVector& v : vectors) {
    if (v.x == 0 && v.y == 0)
      zero_names.push_back(v.name);
    else
      drawn.push_back(std::move(v));
  }
  const bool any_answer = std::any_of(drawn.begin(), drawn.end(), [](const PlaneVector& v) { return v.answer; });
  if (drawn.size() < 2 || !any_answer) return std::nullopt;
  if (drawn.size() > 5) drawn.resize(5);

  // The origin is seeded so that the arrows' tails lie in the frame. For (3, 1) and (4, 2) the
  // larger span is 4, and plane_view starts from about -2.05 to 6.05 across and -1.32 to 3.32 up.
  std::vector<double> xs{0.0}, ys{0.0};
  for (const PlaneVector& v : drawn) xs.push_back(v.x), ys.push_back(v.y);
  const auto [xa, ya] = plane_view(xs, ys);

  DrawnFigure fig;
  std::string& svg = fig.body;
  draw_axes(svg, &xa, &ya, "First entry", "Second entry", context.answer_line);
  const double ox = axis_pixel(xa, 0.0), oy = axis_pixel(ya, 0.0);
  // Labels stand inside the plot area, clear of every arrow and its dot, and of the
  // labels placed before them.
  svg::Obstacles taken;
  // A pass of its own, because the first label must already avoid arrows that are drawn after it.
  for (const PlaneVector& v : drawn) {
    const double px = axis_pixel(xa, v.x), py = axis_pixel(ya, v.y);
    if (!svg::all_finite({ox, oy, px, py})) continue;
    taken.boxes.push_back(Box{px - 4.5, py - 4.5, px + 4.5, py + 4.5});
    taken.lines.push_back(Segment{ox, oy, px, py});
  }
  std::string listed;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const PlaneVector& v = drawn[i];
    const std::string x_text = format_shown_digits(v.x, 4), y_text = format_shown_digits(v.y, 4);
    if (!listed.empty()) listed += ", ";
    listed += v.name + " = (" + x_text + ", " + y_text + ")";
    const double px = axis_pixel(xa, v.x), py = axis_pixel(ya, v.y);
    if (!svg::all_finite({ox, oy, px, py})) continue;
    // The index counts inputs too: after two inputs, the answers at 2 and 3 take classes 2 and 0.
    // Inputs share one fixed class.
    const char* line = v.answer ? svg::line_class(i % 3) : "ovp-c4";
    const char* dot = v.answer ? svg::dot_class(i % 3) : "ovp-d4";
    svg += "<line class=\"";
    svg += line;
    svg += "\" x1=\"" + svg::fixed(ox) + "\" y1=\"" + svg::fixed(oy) + "\" x2=\"" + svg::fixed(px) + "\" y2=\"" +
           svg::fixed(py) + "\"/><circle class=\"";
    svg += dot;
    svg += "\" cx=\"" + svg::fixed(px) + "\" cy=\"" + svg::fixed(py) + "\" r=\"4.5\"/>";
    const std::string label = v.name + " (" + x_text + ", " + y_text + ")";
    // When no place is found the arrow stays unlabelled, and the caption still gives its name and
    // entries.
    if (const auto place = svg::place_point_label(px, py, 4.5, label, kBoldLabelStyle, svg::kBoldLabelMetrics, taken)) {
      svg::draw_placed_label(svg, *place, "ovp-bt");
      taken.boxes.push_back(place->box);
    }
  }
  fig.title = "The vectors in the plane";
  fig.caption = "Each vector drawn from the origin: " + listed + " (answers drawn bold).";
  if (!zero_names.empty()) {
    fig.caption += " Zero (not drawn): ";
    for (std::size_t i = 0; i < zero_names.size(); ++i) fig.caption += (i ? ", " : "") + zero_names[i];
    fig.caption += ".";
  }
  return fig;
}

}  // namespace ov::plane
