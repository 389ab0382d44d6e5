// Showing formulas on the capability page with Dear ImGui: the text measurer over the
// window's fonts, the painter of typeset boxes, and the main and condition formula
// widgets that fit, allocate and paint a formula every frame.
// Implemented in src/formula_widget/formula_widget.cpp.
#pragma once

#include <imgui.h>

#include <span>
#include <string_view>

#include "orvane/typesetter.hpp"

namespace orvane {

// The window's font for each family the typesetter asks for.
struct FormulaFontSet {
  ImFont* prose = nullptr;    // the proportional family
  ImFont* math = nullptr;     // serif, then the proportional faces
  ImFont* math_it = nullptr;  // serif italic, serif, then the proportional faces
  ImFont* math_bf = nullptr;  // serif bold, serif, then the proportional faces
};

class ImGuiMathFonts : public MathFonts {
 public:
  explicit ImGuiMathFonts(FormulaFontSet fonts) : fonts_(fonts) {}
  std::shared_ptr<const MathTextRun> layout_text(std::string_view text, std::string_view family, float size,
                                                 std::uint32_t colour) const override;

 private:
  ImFont* font_for(std::string_view family) const;
  FormulaFontSet fonts_;
};

// A run of the equation text shown when a formula has no valid tree: 0 plain,
// 1 superscript, 2 subscript.
struct EquationRunView {
  std::string_view text;
  int style = 0;
};

// The whole tree laid out in display style at `size`.
MathBox layout_formula(const MathFonts& fonts, const MathTree& tree, float size, ImU32 colour);

// Paints the items with the box origin (baseline, left edge) at `origin`, every shape in
// `colour`; text runs keep the colour they were laid out with.
void paint_math_box(ImDrawList* painter, ImVec2 origin, const std::vector<MathItem>& items, ImU32 colour);

// The main formula under a capability's header: broken into lines and shrunk to the
// available width, or the equation text when the tree is absent or invalid.
void show_main_formula(const MathFonts& fonts, const MathTree* math, std::span<const EquationRunView> eq,
                       ImU32 text_colour);

// One condition after a bullet: its tree (already validated) shrunk to fit, or its
// plain text when there is no tree.
void show_condition_formula(const MathFonts& fonts, const MathTree* tree, const ov::JsonValue& condition,
                            ImU32 accent_colour, ImU32 text_colour);

}  // namespace orvane
