#include "fonts.hpp"

#include <imgui.h>

#include <array>
#include <cmath>
#include <vector>

#include "la/builtin_data.hpp"
#include "ov/utf8.hpp"
#include "toolkit.hpp"

namespace orvane {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kProportional[] = {"sans"sv};
constexpr std::string_view kMonospace[] = {"mono"sv};
// The named families end with the proportional list; its faces are merged after these.
constexpr std::string_view kBold[] = {"bold"sv, "sans"sv};
constexpr std::string_view kMath[] = {"serif"sv};
constexpr std::string_view kMathIt[] = {"serif-it"sv, "serif"sv};
constexpr std::string_view kMathBf[] = {"serif-bf"sv, "serif"sv};

// Every glyph baked is rasterized for every baked font before the first frame, so the
// ranges hold what the window draws and little else: these blocks for the window's own
// texts, the formulas and what a user types, and glyph_ranges adds every character of
// the model's texts.
const ImWchar kWindowRanges[] = {
    0x0020, 0x017F,  // Latin, Latin-1, Latin Extended-A
    0x0370, 0x03FF,  // Greek
    0x2010, 0x205E,  // general punctuation
    0x2070, 0x209C,  // super- and subscripts
    0x2100, 0x214F,  // letter-like symbols
    0x2190, 0x21FF,  // arrows
    0x2200, 0x22FF,  // mathematical operators
    0x2308, 0x230B,  // ceilings and floors
    0x25A0, 0x25A1,  // squares
    0x25B2, 0x25B3,  // triangles
    0x25BC, 0x25BD,
    0x25CB, 0x25CF,  // circles
    0x2600, 0x2600,  // sun of the theme switch
    0x263E, 0x263E,  // moon of the theme switch
    0x27E8, 0x27EF,  // mathematical angle brackets
    0,
};

// The sizes the window draws each family at; the first proportional size is the
// toolkit's default font (body text).
struct BakedFamily {
  FontFamily family;
  std::vector<float> sizes;
};
const std::array<BakedFamily, 6>& baked_families() {
  static const std::array<BakedFamily, 6> table{{
      {FontFamily::Proportional, {14.5f, 14.0f, 12.0f}},
      {FontFamily::Bold, {22.0f, 19.0f, 24.0f}},
      {FontFamily::Monospace, {14.0f}},
      {FontFamily::Math, {21.0f}},
      {FontFamily::MathIt, {21.0f}},
      {FontFamily::MathBf, {21.0f}},
  }};
  return table;
}

struct BakedFont {
  FontFamily family;
  float size;
  ImFont* font;
};
std::vector<BakedFont>& baked_fonts() {
  static std::vector<BakedFont> fonts;  // GUI thread only
  return fonts;
}

void add_face(ImFontAtlas& atlas, std::string_view key, float size, bool merge) {
  const FontFace* face = find_face(key);
  if (!face) return;
  ImFontConfig cfg;
  // Handed over as "owned" so that the atlas does not clone the file (it clones data it
  // does not own, megabytes per family), then marked as not owned so that it never frees
  // the program's constant data: the embedded face is used in place.
  cfg.FontDataOwnedByAtlas = true;
  cfg.MergeMode = merge;
  cfg.OversampleH = 1;
  cfg.OversampleV = 1;
  cfg.PixelSnapH = false;
  cfg.GlyphRanges = glyph_ranges();
  atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(face->data.data()), static_cast<int>(face->data.size()),
                             size, &cfg);
  atlas.ConfigData.back().FontDataOwnedByAtlas = false;
}

// The toolkit's own face, last in every chain.
void add_toolkit_face(ImFontAtlas& atlas, float size) {
  ImFontConfig cfg;
  cfg.MergeMode = true;
  cfg.SizePixels = size;
  atlas.AddFontDefault(&cfg);
}

ImFont* bake(ImFontAtlas& atlas, FontFamily family, float size) {
  std::span<const std::string_view> own = family_faces(family);
  bool first = true;
  for (std::string_view key : own) {
    add_face(atlas, key, size, !first);
    first = false;
  }
  if (family == FontFamily::Monospace) {
    add_toolkit_face(atlas, size);
    add_face(atlas, "sans", size, true);
  } else {
    if (family != FontFamily::Proportional) {
      for (std::string_view key : family_faces(FontFamily::Proportional)) add_face(atlas, key, size, true);
    }
    add_toolkit_face(atlas, size);
  }
  return atlas.Fonts.back();
}

}  // namespace

const FontFace* find_face(std::string_view key) {
  for (const FontFace& f : embedded_faces())
    if (f.key == key) return &f;
  return nullptr;
}

std::span<const std::string_view> family_faces(FontFamily family) {
  switch (family) {
    case FontFamily::Proportional: return kProportional;
    case FontFamily::Monospace: return kMonospace;
    case FontFamily::Bold: return kBold;
    case FontFamily::Math: return kMath;
    case FontFamily::MathIt: return kMathIt;
    case FontFamily::MathBf: return kMathBf;
  }
  return kProportional;
}

bool family_by_name(std::string_view name, FontFamily& out) {
  struct Named {
    std::string_view name;
    FontFamily family;
  };
  static constexpr Named names[] = {{"prose", FontFamily::Proportional}, {"bold", FontFamily::Bold},
                                    {"math", FontFamily::Math},          {"math-it", FontFamily::MathIt},
                                    {"math-bf", FontFamily::MathBf},     {"mono", FontFamily::Monospace}};
  for (const Named& n : names)
    if (n.name == name) {
      out = n.family;
      return true;
    }
  return false;
}

const unsigned short* glyph_ranges() {
  // Built once, on the GUI thread; the atlas reads the ranges until it is built.
  static const ImVector<ImWchar> ranges = [] {
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(kWindowRanges);
    // The documents hold every character as itself (their writer escapes only control
    // characters), so their bytes are scanned whole: names, purposes, equation runs,
    // formulas, conditions, explanations, questions, methods and assumptions alike.
    // ASCII is in the window's ranges; a character past U+FFFF is one the toolkit's
    // 16-bit glyph table cannot hold.
    for (std::string_view document :
         {la::builtin_catalog_document(), la::builtin_model_document(), la::builtin_index_document()}) {
      for (std::size_t i = 0; i < document.size();) {
        if (static_cast<unsigned char>(document[i]) < 0x80) {
          ++i;
          continue;
        }
        const char32_t c = ov::utf8::next(document, i);
        if (c <= 0xFFFF) builder.AddChar(static_cast<ImWchar>(c));
      }
    }
    ImVector<ImWchar> out;
    builder.BuildRanges(&out);
    return out;
  }();
  return ranges.Data;
}

void install_fonts(ImFontAtlas& atlas) {
  atlas.Clear();
  baked_fonts().clear();
  for (const BakedFamily& fam : baked_families())
    for (float size : fam.sizes) baked_fonts().push_back({fam.family, size, bake(atlas, fam.family, size)});
}

void install_fonts(ToolkitContext& ctx) {
  if (!ctx.imgui) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.imgui);
  install_fonts(*ImGui::GetIO().Fonts);
  ImGui::SetCurrentContext(previous);
}

ImFont* font_for(FontFamily family, float size) {
  ImFont* best = nullptr;
  float best_gap = 0.0f;
  for (const BakedFont& b : baked_fonts()) {
    if (b.family != family) continue;
    float gap = std::fabs(b.size - size);
    if (!best || gap < best_gap) {
      best = b.font;
      best_gap = gap;
    }
  }
  if (best) return best;
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  return ctx ? ImGui::GetFont() : nullptr;
}

}  // namespace orvane
