// The formula typesetter: a validated formula tree laid out as a box of positioned items
// (text runs, rules, strokes, dots, rings). Text is measured through `MathFonts`, so the
// layout runs with the window's fonts or with any other measurer (tests, the self-test).
// Implemented in src/formula/ (typesetter.cpp, typesetter_shapes.cpp, formula_fit.cpp).
//
// Lengths are points; a box's origin is on its baseline at its left edge, x grows to the
// right and y downward, so a point above the baseline has a negative y. Every gap, shift,
// scale and stroke is a fixed multiple of the current size (the em).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "orvane/formula_tree.hpp"

namespace orvane {

struct MathPoint {
  float x = 0.0f;
  float y = 0.0f;
};

// One line of text laid out by the toolkit in a family at a size and colour.
struct MathTextRun {
  std::string text;
  std::string family;
  float width = 0.0f;
  // Distance from the top of the laid-out text to the baseline of its first glyph;
  // nothing when the text has no glyph.
  std::optional<float> baseline;
  float size = 0.0f;
  std::uint32_t colour = 0;
  const void* font = nullptr;  // the toolkit's font handle, for painting
};

// Lays out single-line text runs. Family names: "prose" (the proportional family),
// "math", "math-it", "math-bf".
class MathFonts {
 public:
  virtual ~MathFonts() = default;
  virtual std::shared_ptr<const MathTextRun> layout_text(std::string_view text, std::string_view family, float size,
                                                         std::uint32_t colour) const = 0;
};

struct MathStyle {
  float size = 0.0f;       // the current em
  float base_size = 0.0f;  // the size the whole formula started at; floors script sizes
  bool display = false;    // display style: main formulas
};

struct MathLayoutContext {
  const MathFonts& fonts;
  std::uint32_t colour = 0;       // every run except prose
  std::uint32_t text_colour = 0;  // prose runs ("t" nodes)
};

struct MathTextItem {
  std::shared_ptr<const MathTextRun> run;
  MathPoint top_left;
};
struct MathRuleItem {
  MathPoint min, max;
};
struct MathStrokeItem {
  std::vector<MathPoint> points;
  float width = 0.0f;
};
struct MathDotItem {
  MathPoint centre;
  float radius = 0.0f;
};
struct MathRingItem {
  MathPoint centre;
  float radius = 0.0f;
  float width = 0.0f;
};
using MathItem = std::variant<MathTextItem, MathRuleItem, MathStrokeItem, MathDotItem, MathRingItem>;

struct MathBox {
  std::vector<MathItem> items;  // in paint order
  float width = 0.0f;
  float ascent = 0.0f;  // above the baseline, positive upward
  float depth = 0.0f;   // below the baseline, positive downward
  // Only the box of an "i" node of exactly one character: accents and superscripts move
  // right over an italic letter.
  bool single_letter = false;
};

// Any node of a validated tree; a value that is not a node, or an unknown tag, gives an
// empty box.
MathBox layout_math_node(const MathLayoutContext& ctx, const MathTree& node, const MathStyle& style);
MathBox layout_glyph_run(const MathFonts& fonts, std::string_view text, std::string_view family, float size,
                         std::uint32_t colour);
// Moves the child's items into the parent translated by (dx, dy) and widens the parent's
// ascent and depth; the parent's width is the caller's.
void append_child_box(MathBox& parent, MathBox&& child, float dx, float dy);

MathBox layout_group(const MathLayoutContext& ctx, const ov::JsonArray& nodes, const MathStyle& style);
MathBox layout_scripts(const MathLayoutContext& ctx, const MathTree& base, const MathTree* subscript,
                       const MathTree* superscript, const MathStyle& style);
MathBox layout_fraction(const MathLayoutContext& ctx, const MathTree& numerator, const MathTree& denominator,
                        bool rule, const MathStyle& style);
MathBox layout_root(const MathLayoutContext& ctx, const MathTree& radicand, const MathTree* index,
                    const MathStyle& style);

MathBox layout_big_operator(const MathLayoutContext& ctx, std::string_view op, const MathTree* lower,
                            const MathTree* upper, const MathStyle& style);
MathBox layout_accent(const MathLayoutContext& ctx, std::string_view name, const MathTree& base,
                      const MathStyle& style);
MathBox layout_delimiter(const MathLayoutContext& ctx, std::string_view text, float ascent, float depth, float em,
                         std::uint32_t colour);
MathBox layout_delimited(const MathLayoutContext& ctx, std::string_view opening, std::string_view closing,
                         MathBox body, float em, std::uint32_t colour);
MathBox layout_matrix(const MathLayoutContext& ctx, const ov::JsonArray& rows, std::string_view opening,
                      std::string_view closing, std::string_view alignment, const MathStyle& style);

// ---- Fitting formulas to the page ----------------------------------------------------

constexpr float kMainFormulaSize = 21.0f;
constexpr float kConditionFormulaSize = 15.5f;

// A main formula for an available width: the whole formula when it fits; otherwise its
// top-level group broken at its spaces of about one em into lines, each shrunk to fit
// but never below 0.7 × 21. The tree must have validated.
std::vector<MathBox> layout_main_formula_lines(const MathLayoutContext& ctx, const MathTree& tree, float available);
// A condition formula in text style, fitted the same way at 15.5: broken at the wide
// spaces of its top-level group when it does not fit, each line shrunk to fit but never
// below 11.625. The tree must have validated.
std::vector<MathBox> layout_condition_formula_lines(const MathLayoutContext& ctx, const MathTree& tree,
                                                    float available);

struct TypesetSize {
  float width = 0.0f;
  float ascent = 0.0f;
  float depth = 0.0f;
};

// The self-test's check: the validator's error, "empty or not finite: {} x {}+{}", or
// the size of the formula laid out in display style at `size`.
std::variant<TypesetSize, std::string> check_typeset(const MathFonts& fonts, const MathTree& tree, float size);

}  // namespace orvane
