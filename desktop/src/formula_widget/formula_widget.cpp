// The formula widget: everything is laid out again each frame, nothing is kept between
// frames. Only the GUI thread draws formulas.
#include "orvane/formula_widget.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace orvane {
namespace {

constexpr float kNarrowestWidth = 80.0f;
constexpr float kEquationSize = 20.0f;
constexpr float kEquationScriptSize = 13.2f;  // 0.66 × 20

// Allocates a space of the box's size in the layout and paints the box in it, its
// baseline `lead` + ascent below the top, clipped to the space grown by 2.
void allocate_and_paint(const MathBox& box, float avail, float extra_height, float lead, ImU32 colour) {
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  const ImVec2 size(std::min(box.width, avail), box.ascent + box.depth + extra_height);
  ImGui::Dummy(size);
  if (!ImGui::IsItemVisible()) return;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->PushClipRect(ImVec2(top_left.x - 2, top_left.y - 2),
                        ImVec2(top_left.x + size.x + 2, top_left.y + size.y + 2), true);
  paint_math_box(painter, ImVec2(top_left.x, top_left.y + lead + box.ascent), box.items, colour);
  painter->PopClipRect();
}

// The equation text as one wrapped label: superscripts at the top of the line,
// subscripts at its bottom, plain runs centred.
void show_equation_runs(std::span<const EquationRunView> eq, ImU32 colour) {
  ImFont* font = ImGui::GetFont();
  const float avail = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const float line_height = kEquationSize * 1.25f;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImDrawList* painter = ImGui::GetWindowDrawList();
  float x = 0.0f, y = 0.0f;
  for (const EquationRunView& run : eq) {
    const bool script = run.style == 1 || run.style == 2;
    const float size = script ? kEquationScriptSize : kEquationSize;
    // Wrap at word starts: each piece is a word with the blanks that follow it.
    std::size_t start = 0;
    while (start < run.text.size()) {
      std::size_t end = run.text.find(' ', start);
      end = end == std::string_view::npos ? run.text.size() : run.text.find_first_not_of(' ', end);
      if (end == std::string_view::npos) end = run.text.size();
      const char* b = run.text.data() + start;
      const char* e = run.text.data() + end;
      const float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, b, e).x;
      if (x > 0.0f && x + w > avail) {
        x = 0.0f;
        y += line_height;
      }
      float dy = (line_height - size) / 2.0f;
      if (run.style == 1) dy = 0.0f;
      if (run.style == 2) dy = line_height - size;
      painter->AddText(font, size, ImVec2(origin.x + x, origin.y + y + dy), colour, b, e);
      x += w;
      start = end;
    }
  }
  ImGui::Dummy(ImVec2(avail, y + line_height));
}

}  // namespace

ImFont* ImGuiMathFonts::font_for(std::string_view family) const {
  ImFont* f = nullptr;
  if (family == "math") f = fonts_.math;
  if (family == "math-it") f = fonts_.math_it;
  if (family == "math-bf") f = fonts_.math_bf;
  if (f == nullptr) f = fonts_.prose;
  return f;
}

std::shared_ptr<const MathTextRun> ImGuiMathFonts::layout_text(std::string_view text, std::string_view family,
                                                               float size, std::uint32_t colour) const {
  auto run = std::make_shared<MathTextRun>();
  run->text = std::string(text);
  run->family = std::string(family);
  run->size = size;
  run->colour = colour;
  ImFont* font = font_for(family);
  run->font = font;
  if (font == nullptr || text.empty()) return run;
  run->width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
  // ImGui puts a line's baseline the font's ascent below its top, scaled to the size.
  run->baseline = font->FontSize > 0.0f ? font->Ascent * size / font->FontSize : 0.8f * size;
  return run;
}

MathBox layout_formula(const MathFonts& fonts, const MathTree& tree, float size, ImU32 colour) {
  const MathLayoutContext ctx{fonts, colour, colour};
  return layout_math_node(ctx, tree, MathStyle{size, size, true});
}

void paint_math_box(ImDrawList* painter, ImVec2 origin, const std::vector<MathItem>& items, ImU32 colour) {
  auto at = [&](MathPoint p) { return ImVec2(origin.x + p.x, origin.y + p.y); };
  for (const MathItem& item : items) {
    if (const auto* t = std::get_if<MathTextItem>(&item)) {
      const MathTextRun& run = *t->run;
      if (run.text.empty()) continue;
      const auto* font = static_cast<const ImFont*>(run.font);
      // The glyphs keep the colour they were laid out with.
      painter->AddText(font, run.size, at(t->top_left), run.colour, run.text.data(), run.text.data() + run.text.size());
    } else if (const auto* r = std::get_if<MathRuleItem>(&item)) {
      painter->AddRectFilled(at(r->min), at(r->max), colour, 0.0f);
    } else if (const auto* s = std::get_if<MathStrokeItem>(&item)) {
      if (s->width <= 0.0f || s->points.size() < 2) continue;
      std::vector<ImVec2> pts;
      pts.reserve(s->points.size());
      for (MathPoint p : s->points) pts.push_back(at(p));
      painter->AddPolyline(pts.data(), static_cast<int>(pts.size()), colour, ImDrawFlags_None, s->width);
    } else if (const auto* d = std::get_if<MathDotItem>(&item)) {
      painter->AddCircleFilled(at(d->centre), d->radius, colour, 0);
    } else if (const auto* g = std::get_if<MathRingItem>(&item)) {
      painter->AddCircle(at(g->centre), g->radius, colour, 0, g->width);
    }
  }
}

void show_main_formula(const MathFonts& fonts, const MathTree* math, std::span<const EquationRunView> eq,
                       ImU32 text_colour) {
  if (math == nullptr || validate_math_tree(*math)) {
    show_equation_runs(eq, text_colour);
    return;
  }
  const float avail = std::max(ImGui::GetContentRegionAvail().x, kNarrowestWidth);
  const MathLayoutContext ctx{fonts, text_colour, text_colour};
  for (const MathBox& line : layout_main_formula_lines(ctx, *math, avail)) {
    allocate_and_paint(line, avail, 4.0f, 2.0f, text_colour);
  }
}

void show_condition_formula(const MathFonts& fonts, const MathTree* tree, const ov::JsonValue& condition,
                            ImU32 accent_colour, ImU32 text_colour) {
  ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(accent_colour), "%s", "\xe2\x80\xa2");  // "•"
  ImGui::SameLine();
  if (tree == nullptr) {
    const std::string text = condition.is_string() ? condition.as_string() : ov::write_json(condition);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    return;
  }
  const float avail = std::max(ImGui::GetContentRegionAvail().x, kNarrowestWidth);
  const MathLayoutContext ctx{fonts, text_colour, text_colour};
  // The lines of a broken condition stand one under another, after the bullet.
  ImGui::BeginGroup();
  for (const MathBox& line : layout_condition_formula_lines(ctx, *tree, avail)) {
    allocate_and_paint(line, avail, 2.0f, 1.0f, text_colour);
  }
  ImGui::EndGroup();
}

}  // namespace orvane
