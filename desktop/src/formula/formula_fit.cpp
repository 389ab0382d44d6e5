// Fitting formulas to the width of the page: a main formula breaks into lines at the
// wide spaces of its top-level group and shrinks what still does not fit; a condition
// formula only shrinks. Both have a floor so that a formula stays readable and is cut
// off at the edge rather than shrunk to nothing.
#include <algorithm>
#include <cmath>

#include "math_text.hpp"
#include "orvane/typesetter.hpp"

namespace orvane {
namespace {

constexpr float kNarrowestWidth = 80.0f;
constexpr float kMainFloor = 0.7f;            // of the main size
constexpr float kConditionFloor = 11.625f;    // 0.75 × 15.5
constexpr double kLineBreakSpace = 0.99;      // an "s" node at least this wide, in em

MathBox layout_display(const MathLayoutContext& ctx, const MathTree& tree, float size) {
  return layout_math_node(ctx, tree, MathStyle{size, size, true});
}

bool is_line_break_space(const MathTree& node) {
  if (detail::node_tag(node) != "s" || node.as_array().size() < 2) return false;
  const std::optional<double> em = math_number_value(node.as_array()[1]);
  return em && *em >= kLineBreakSpace;
}

}  // namespace

std::vector<MathBox> layout_main_formula_lines(const MathLayoutContext& ctx, const MathTree& tree, float available) {
  const float avail = std::max(available, kNarrowestWidth);
  const float size = kMainFormulaSize;
  std::vector<MathBox> lines;
  MathBox whole = layout_display(ctx, tree, size);
  if (whole.width <= avail) {
    lines.push_back(std::move(whole));
    return lines;
  }

  // Segments: the top-level group cut at its wide spaces, which are dropped. A wide
  // space with nothing before it stays as an ordinary space, so no line is empty.
  std::vector<MathTree> segments;
  if (detail::node_tag(tree) == "g" && tree.as_array().size() > 1 && tree.as_array()[1].is_array()) {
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
  } else {
    segments.push_back(tree);
  }

  // Greedy packing; segments on one line are joined by a space of exactly one em.
  std::vector<ov::JsonArray> packed;
  float x = 0.0f;
  for (const MathTree& segment : segments) {
    const float w = layout_display(ctx, segment, size).width;
    if (packed.empty()) {
      packed.emplace_back().push_back(segment);
      x = w;
    } else if (avail < x + size + w) {
      packed.emplace_back().push_back(segment);
      x = w;
    } else {
      ov::JsonArray space;
      space.push_back(ov::JsonValue::string("s"));
      space.push_back(ov::JsonValue::number("1"));
      packed.back().push_back(ov::JsonValue::array(std::move(space)));
      packed.back().push_back(segment);
      x += size + w;
    }
  }
  for (ov::JsonArray& nodes : packed) {
    const MathTree line = make_group_node(std::move(nodes));
    MathBox box = layout_display(ctx, line, size);
    if (box.width > avail) box = layout_display(ctx, line, std::max(avail / box.width, kMainFloor) * size);
    lines.push_back(std::move(box));
  }
  return lines;
}

MathBox layout_condition_formula(const MathLayoutContext& ctx, const MathTree& tree, float available) {
  const float avail = std::max(available, kNarrowestWidth);
  const float size = kConditionFormulaSize;
  MathBox box = layout_math_node(ctx, tree, MathStyle{size, size, false});
  if (box.width > avail) {
    const float shrunk = std::max(size * avail / box.width, kConditionFloor);
    box = layout_math_node(ctx, tree, MathStyle{shrunk, shrunk, false});
  }
  return box;
}

}  // namespace orvane
