// Labels, links and cards as the side panel, the not-understood panel and the model
// overview draw them: text in a font family at an exact size and colour, wrapped at the
// current wrap position, and noted for the tests' text capture.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fonts.hpp"
#include "theme.hpp"

namespace orvane::panel {

// Draws with `family` at exactly `size` points until destroyed.
class FontScope {
 public:
  FontScope(FontFamily family, float size);
  ~FontScope();
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  float previous_scale_;
};

// A wrapped label, broken into lines only at blanks or between list items; no colour
// means the style's text colour.
void label(std::string_view text, FontFamily family, float size, std::optional<Rgba8> colour = std::nullopt);
// How much of a question the window echoes: one text draw of tens of thousands of
// characters overflows Dear ImGui's 16-bit vertex indices and draws garbage.
inline constexpr std::size_t kShownQuestionCharacters = 2000;
// "Your question: {}" with the question trimmed of white space and cut after its first
// 2,000 characters, followed by "…" when cut.
std::string your_question_text(std::string_view ask_text);
// That line as the reading card and the not-understood panel show it, in italics.
void question_label(std::string_view ask_text, Rgba8 colour);

// A link: `colour` text, underlined with a hand cursor while hovered; true on a primary
// click.
bool link(std::string_view text, float size, Rgba8 colour);

// How a card looks: its fill, an optional 1-point stroke, corner radius and inner margins.
struct CardLook {
  Rgba8 fill;
  std::optional<Rgba8> stroke;
  float radius = 10.0f;
  ImVec2 margin = ImVec2(16.0f, 16.0f);
};

// A card around whatever is drawn while it lives, `width` wide (the available width when
// 0). The content sees the card's inner width as its available width and wraps there.
class Card {
 public:
  Card(Rgba8 fill, Rgba8 stroke, float width = 0.0f, float margin = 16.0f, float radius = 10.0f);
  explicit Card(const CardLook& look, float width = 0.0f);
  ~Card();
  Card(const Card&) = delete;
  Card& operator=(const Card&) = delete;

 private:
  ImDrawListSplitter splitter_;
  CardLook look_;
  ImVec2 start_;
  float width_;
  float saved_work_right_;
  float saved_content_right_;
};

// Where links and named widgets were drawn in a frame, for tests that click them; off (a
// null pointer) in the program. GUI thread only.
struct LinkRect {
  std::string text;
  ImVec2 min, max;
};
inline std::vector<LinkRect>* link_capture = nullptr;
// Notes the last item's rectangle under `name`.
inline void note_widget_rect(std::string_view name) {
  if (link_capture) link_capture->push_back({std::string(name), ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
}

// `points` of vertical space.
void space(float points);

}  // namespace orvane::panel
