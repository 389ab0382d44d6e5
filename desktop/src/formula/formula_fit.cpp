// Fitting formulas to the width of the page. A main formula and a condition formula fit
// the same way: the whole formula when it fits; otherwise its top-level group broken at
// its wide spaces into lines, and each line that still does not fit shrunk. Each has a
// floor so that a formula stays readable and is cut off at the edge rather than shrunk
// to nothing; a formula's data gives it the wide spaces that keep it above the floor.
#include <algorithm>
#include <cmath>

#include "math_text.hpp"
#include "orvane/typesetter.hpp"

namespace orvane {
namespace {

constexpr float kNarrowestWidth = 80.0f;
constexpr float kMainFloor = 0.7f * kMainFormulaSize;  // 14.7
constexpr float kConditionFloor = 11.625f;            // 0.75 × 15.5
constexpr double kLineBreakSpace = 0.99;              // an "s" node at least this wide, in em

// How one kind of formula is set: its size, its style and the size it shrinks to at most.
struct FitStyle {
  float size;
  bool display;
  float floor;
};

MathBox layout_at(const MathLayoutContext& ctx, const MathTree& tree, float size, bool display) {
  return layout_math_node(ctx, tree, MathStyle{size, size, display});
}

bool is_line_break_space(const MathTree& node) {
  if (detail::node_tag(node) != "s" || node.as_array().size() < 2) return false;
  const std::optional<double> em = math_number_value(node.as_array()[1]);
  return em && *em >= kLineBreakSpace;
}

// Segments: the top-level group cut at its wide spaces, which are dropped. A wide space
// with nothing before it stays as an ordinary space, so no line is empty.
std::vector<MathTree> line_segments(const MathTree& tree) {
  std::vector<MathTree> segments;
  if (detail::node_tag(tree) != "g" || tree.as_array().size() < 2 || !tree.as_array()[1].is_array()) {
    segments.push_back(tree);
    return segments;
  }
  ov::JsonArray current;
  for (const MathTree& node : tree.as_array()[1].as_array()) {
    if (is_line_break_space(node) && !current.empty()) {
      segments.push_back(make_group_node(std::move(current)));
      current.clear();
    } else {
      current.push_back(node);
    }
  }
  if (!current.empty()) segments.push_back(make_group_node(std::move(current)));
  return segments;
}

std::vector<MathBox> layout_fitted_lines(const MathLayoutContext& ctx, const MathTree& tree, float available,
                                         const FitStyle& fit) {
  const float avail = std::max(available, kNarrowestWidth);
  std::vector<MathBox> lines;
  MathBox whole = layout_at(ctx, tree, fit.size, fit.display);
  if (whole.width <= avail) {
    lines.push_back(std::move(whole));
    return lines;
  }

  // Greedy packing; segments on one line are joined by a space of exactly one em.
  std::vector<ov::JsonArray> packed;
  float x = 0.0f;
  for (MathTree& segment : line_segments(tree)) {
    const float w = layout_at(ctx, segment, fit.size, fit.display).width;
    if (packed.empty() || avail < x + fit.size + w) {
      packed.emplace_back().push_back(std::move(segment));
      x = w;
    } else {
      ov::JsonArray space;
      space.push_back(ov::JsonValue::string("s"));
      space.push_back(ov::JsonValue::number("1"));
      packed.back().push_back(ov::JsonValue::array(std::move(space)));
      packed.back().push_back(std::move(segment));
      x += fit.size + w;
    }
  }
  lines.reserve(packed.size());
  for (ov::JsonArray& nodes : packed) {
    const MathTree line = make_group_node(std::move(nodes));
    MathBox box = layout_at(ctx, line, fit.size, fit.display);
    if (box.width > avail) {
      box = layout_at(ctx, line, std::max(fit.size * avail / box.width, fit.floor), fit.display);
    }
    lines.push_back(std::move(box));
  }
  return lines;
}

}  // namespace

std::vector<MathBox> layout_main_formula_lines(const MathLayoutContext& ctx, const MathTree& tree, float available) {
  return layout_fitted_lines(ctx, tree, available, FitStyle{kMainFormulaSize, true, kMainFloor});
}

std::vector<MathBox> layout_condition_formula_lines(const MathLayoutContext& ctx, const MathTree& tree,
                                                    float available) {
  return layout_fitted_lines(ctx, tree, available, FitStyle{kConditionFormulaSize, false, kConditionFloor});
}

}  // namespace orvane
