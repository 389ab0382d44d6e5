// The application's two themes: the ten palette colours, the toolkit style built from
// them, and the text styles and spacing shared by both themes.
#pragma once

#include <cstdint>

struct ImGuiStyle;
struct ImVec4;

namespace orvane {

struct ToolkitContext;

struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

struct Palette {
  Rgba8 panel;   // background of the panels
  Rgba8 faint;   // faint background
  Rgba8 card;    // background of windows and cards
  Rgba8 line;    // lines and widget borders
  Rgba8 text;    // body text
  Rgba8 muted;   // secondary text
  Rgba8 accent;  // title, links, selection
  Rgba8 good;    // success
  Rgba8 bad;     // error
  Rgba8 field;   // background of text fields
};

const Palette& light_palette();
const Palette& dark_palette();
inline const Palette& palette_for(bool dark) { return dark ? dark_palette() : light_palette(); }

// The hue of selections and of the chosen search result: the accent's pink, in the light
// theme lighter than the accent itself, which is darkened to stand out as text on every
// surface; a wash behind text keeps the lighter pink, so that what stands on it still
// stands out.
Rgba8 selection_hue(bool dark);
// The selection fill as a premultiplied colour: the selection hue at 25 % (light) or 45 %
// (dark) opacity, each channel rounded half up and clamped.
Rgba8 selection_fill(bool dark);
// The fill of the Compute button, under white text in both themes: the light theme's
// accent, on which white clears 4.5:1.
Rgba8 compute_fill();
// Window border colour of the theme.
Rgba8 window_border(bool dark);
// The ink of a collapsing header's text (the side panel's topic names), and of secondary
// text on the chosen search result's tint: `muted` made darker (light) or lighter (dark)
// in its own hue, so that it clears 4.5:1 on the header's fill at rest (the selection fill
// over `faint`) and hovered, and on the tint.
Rgba8 header_text(bool dark);

// Dear ImGui blends with straight alpha: an opaque colour passes as it is, a premultiplied
// one is divided by its alpha first.
ImVec4 to_imgui_colour(Rgba8 premultiplied);

// Sizes of the text styles, in points.
struct TextStyles {
  static constexpr float heading = 22.0f;  // in the "bold" family
  static constexpr float body = 14.5f;
  static constexpr float button = 14.0f;
  static constexpr float small = 12.0f;
  static constexpr float monospace = 14.0f;
};
// Height of buttons and other interactive widgets.
inline constexpr float kInteractHeight = 26.0f;

// Makes `dark` the context's theme preference and writes that theme's whole style; the
// same flag always gives the same style, so switching back and forth needs no undo.
void apply_theme(ToolkitContext& ctx, bool dark);
// Writes the spacing of the text styles; the style's colours stay as they are.
void apply_text_styles(ImGuiStyle& style);

}  // namespace orvane
