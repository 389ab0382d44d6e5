// Small drawing pieces shared by the capability page, its form and its reading lines:
// text in a family at an exact size, links, cards, section headings and left-to-right
// rows that wrap. Every text drawn is also noted for the tests' text capture.
#pragma once

#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fonts.hpp"
#include "theme.hpp"

namespace orvane {

// Draws with the font of `family` at exactly `size` points until destroyed.
class ScopedFont {
 public:
  ScopedFont(FontFamily family, float size);
  ~ScopedFont();
  ScopedFont(const ScopedFont&) = delete;
  ScopedFont& operator=(const ScopedFont&) = delete;

 private:
  float previous_scale_;
};

// A label in a family and size; wrapped at the current wrap position. No colour means
// the default text colour.
void text_label(std::string_view text, FontFamily family, float size, std::optional<Rgba8> colour = std::nullopt);
// A label in the body style.
void body_label(std::string_view text, std::optional<Rgba8> colour = std::nullopt);
// A label in the small text style.
void small_label(std::string_view text, Rgba8 colour);
// A link in the small text style: underlined while hovered; true when clicked with the
// primary button.
bool small_link(std::string_view text, Rgba8 colour);

// A section heading: "bold" at 11.5 in `colour`.
void show_section_heading(Rgba8 colour, std::string_view text);

// Lays items out left to right and starts a new line when the next one does not fit.
class FlowRow {
 public:
  FlowRow();
  // Call before each item with its width.
  void next(float width);

 private:
  float left_;
  float right_;
  bool first_ = true;
};

// A card: fill `card`, a 1-wide stroke in `line`, rounded corners and an inner margin.
// The content sees the card's inner width as its available width.
struct CardStyle {
  Rgba8 fill;
  std::optional<Rgba8> stroke;
  float radius = 10.0f;
  ImVec2 margin = ImVec2(16.0f, 16.0f);
};
class Card {
 public:
  Card(const char* id, float width, const CardStyle& style);
  ~Card();
  Card(const Card&) = delete;
  Card& operator=(const Card&) = delete;

 private:
  CardStyle style_;
  ImVec2 start_;
  float width_;
  ImDrawListSplitter splitter_;
  bool table_;
};
CardStyle page_card(const Palette& palette);

// Where named widgets were drawn in a frame, for tests that click them; off (a null
// pointer) in the program. GUI thread only.
struct WidgetRect {
  std::string name;
  ImVec2 min, max;
};
inline std::vector<WidgetRect>* widget_capture = nullptr;
// Notes the last item's rectangle under `name`.
inline void note_widget_rect(std::string_view name) {
  if (widget_capture) widget_capture->push_back({std::string(name), ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
}

// Moves the cursor down by `points` beyond the usual item spacing.
void vspace(float points);

}  // namespace orvane
