// The six embedded DejaVu faces and the font families the window draws with. Each family
// is a fallback chain: a glyph missing in one face is taken from the next.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

struct ImFont;
struct ImFontAtlas;

namespace orvane {

struct ToolkitContext;

// One embedded TrueType file, used in place (never copied).
struct FontFace {
  std::string_view key;  // "sans", "bold", "mono", "serif", "serif-it", "serif-bf"
  std::span<const unsigned char> data;
};
std::span<const FontFace> embedded_faces();
const FontFace* find_face(std::string_view key);

enum class FontFamily { Proportional, Monospace, Bold, Math, MathIt, MathBf };

// The face keys of a family, in fallback order, before the toolkit's own faces.
std::span<const std::string_view> family_faces(FontFamily family);
// Looks a family up by the name the formula typesetter uses ("prose" is the proportional
// family); false for an unknown name.
bool family_by_name(std::string_view name, FontFamily& out);

// The code points every face is baked for: Latin, Greek, punctuation, super- and
// subscripts, letter-like symbols, arrows, mathematical operators, a few technical and
// geometric shapes, the sun and moon of the theme switch, and every other character of
// the built-in documents (the catalog, the model and its index), so that whatever the
// model's texts say is drawn. Zero-terminated pairs.
const unsigned short* glyph_ranges();

// Builds the font set (every family at the sizes the window uses) into the context's
// atlas, replacing what it held. Takes effect from the next frame.
void install_fonts(ToolkitContext& ctx);
void install_fonts(ImFontAtlas& atlas);

// The font of `family` baked nearest to `size` (ImGui scales it to the exact size when
// drawing); the atlas's default font when the fonts are not installed.
ImFont* font_for(FontFamily family, float size);

}  // namespace orvane
