/*
 * Fixes the font, size and colours of the page's texts and cards, and lets FlowRow choose before
 * each item whether the line continues.
 */
#include "page_widgets.hpp"

#include <algorithm>

namespace orvane {

void body_label(std::string_view text, std::optional<Rgba8> colour) {
  panel::label(text, FontFamily::Proportional, TextStyles::body, colour);
}

void small_label(std::string_view text, Rgba8 colour) {
  panel::label(text, FontFamily::Proportional, TextStyles::small, colour);
}

bool small_link(std::string_view text, Rgba8 colour) { return panel::link(text, TextStyles::small, colour); }

void show_section_heading(Rgba8 colour, std::string_view text) { panel::label(text, FontFamily::Bold, 11.5f, colour); }

CardLook page_card(const Palette& palette) { return CardLook{palette.card, palette.line, 10.0f, ImVec2(16.0f, 16.0f)}; }

FlowRow::FlowRow() {
  // Measured once, so a row made inside a card wraps at that card's inner edge.
  right_ = ImGui::GetCursorScreenPos().x + std::max(ImGui::GetContentRegionAvail().x, 1.0f);
}

void FlowRow::next(float width) {
  if (first_) {
    first_ = false;
    return;
  }
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // Measures from the last item drawn: if it ends at 300, with spacing 8 and the edge at 400,
  // width 92 fits and 93 wraps.
  if (ImGui::GetItemRectMax().x + spacing + width <= right_) ImGui::SameLine();
}

}  // namespace orvane
