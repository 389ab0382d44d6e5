// What the capability page, its form and its reading lines draw beyond the shared panel
// texts (panel_text.hpp): labels in the body and small styles, section headings, the
// page's card looks, and left-to-right rows that wrap.
#pragma once

#include <imgui.h>

#include <optional>
#include <string_view>

#include "panel_text.hpp"

namespace orvane {

using panel::Card;
using panel::CardLook;
using panel::FontScope;
using panel::note_widget_rect;

// A label in the body style; no colour means the default text colour.
void body_label(std::string_view text, std::optional<Rgba8> colour = std::nullopt);
// A label in the small text style.
void small_label(std::string_view text, Rgba8 colour);
// A link in the small text style.
bool small_link(std::string_view text, Rgba8 colour);
// A section heading: "bold" at 11.5 in `colour`.
void show_section_heading(Rgba8 colour, std::string_view text);
// `points` of vertical space beyond the usual gap.
inline void vspace(float points) { panel::space(points); }

// A section of the page: fill `card`, stroke `line`, radius 10, margin 16.
CardLook page_card(const Palette& palette);

// Lays items out left to right and starts a new line when the next one does not fit.
class FlowRow {
 public:
  FlowRow();
  // Call before each item with its width.
  void next(float width);

 private:
  float right_;
  bool first_ = true;
};

}  // namespace orvane
