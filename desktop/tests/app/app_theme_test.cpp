#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <cstring>

#include "fonts.hpp"
#include "headless_ui.hpp"
#include "orvane/rasterizer.hpp"
#include "theme.hpp"

namespace orvane {
namespace {

TEST(AppTheme, PalettesHoldTheTenColoursOfEachTheme) {
  struct Row {
    Rgba8 Palette::*field;
    std::uint32_t light, dark;
  };
  const Row rows[] = {
      {&Palette::panel, 0xF5F4F8, 0x121117}, {&Palette::faint, 0xEEECF3, 0x17161D}, {&Palette::card, 0xFFFFFF, 0x1D1C25},
      {&Palette::line, 0xE0DEE8, 0x302E3B},  {&Palette::text, 0x1D1B26, 0xE8E6EF},  {&Palette::muted, 0x6B6878, 0xA09DAC},
      {&Palette::accent, 0xCE1F5D, 0xFF5C93}, {&Palette::good, 0x107A53, 0x3DD69B}, {&Palette::bad, 0xB43A2A, 0xFF8A7A},
      {&Palette::field, 0xFAF9FC, 0x14131A},
  };
  auto hex = [](std::uint32_t v) {
    return Rgba8{std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v), 255};
  };
  for (const Row& r : rows) {
    EXPECT_EQ(light_palette().*r.field, hex(r.light));
    EXPECT_EQ(dark_palette().*r.field, hex(r.dark));
  }
}

// Figures are drawn on the page's cards; the ink of a cell's value is chosen against the
// canvas the rasterizer takes them to be shown on, so the two must be one colour.
TEST(AppTheme, FiguresAreShownOnTheCanvasTheirColoursAreChosenFor) {
  for (const bool dark : {false, true}) {
    const Rgba8 card = palette_for(dark).card;
    const FigureColour canvas = figure_canvas(dark);
    EXPECT_EQ((Rgba8{canvas.r, canvas.g, canvas.b, 255}), card) << (dark ? "dark" : "light");
  }
}

TEST(AppTheme, SelectionFillIsTheSelectionHuePremultipliedAndHandedToImGuiStraight) {
  EXPECT_EQ(selection_fill(false), (Rgba8{56, 12, 28, 64}));
  EXPECT_EQ(selection_fill(true), (Rgba8{115, 41, 66, 115}));
  // Straight alpha brings the selection's hue back, at the selection's opacity.
  ImVec4 straight = to_imgui_colour(selection_fill(false));
  EXPECT_NEAR(straight.x * 255.0f, 224.0f, 2.0f);
  EXPECT_NEAR(straight.y * 255.0f, 48.0f, 2.0f);
  EXPECT_NEAR(straight.z * 255.0f, 111.0f, 2.0f);
  EXPECT_NEAR(straight.w, 64.0f / 255.0f, 1e-6);
  ImVec4 opaque = to_imgui_colour(light_palette().panel);
  EXPECT_FLOAT_EQ(opaque.x, 0xF5 / 255.0f);
  EXPECT_FLOAT_EQ(opaque.w, 1.0f);
}

// The accent (links, the overview's counts, the symbols of the form and of the answer
// lines) and the success green (the "Solved" heading) are text on every surface of the
// window: the panels, the top bar and side panel, the cards and the text fields. They
// clear 4.5:1 on each, in both themes.
TEST(AppTheme, AccentAndSuccessInksStandOutFromEverySurface) {
  const auto as_figure_colour = [](Rgba8 c) { return FigureColour{c.r, c.g, c.b}; };
  for (const bool dark : {false, true}) {
    const Palette& p = palette_for(dark);
    for (const Rgba8 Palette::*ink : {&Palette::accent, &Palette::good})
      for (const Rgba8 Palette::*surface : {&Palette::panel, &Palette::faint, &Palette::card, &Palette::field})
        EXPECT_GE(contrast_ratio(as_figure_colour(p.*ink), as_figure_colour(p.*surface)), 4.5)
            << (dark ? "dark" : "light") << (ink == &Palette::accent ? " accent" : " success green") << " on surface "
            << (surface == &Palette::panel   ? "panel"
                : surface == &Palette::faint ? "faint"
                : surface == &Palette::card  ? "card"
                                             : "field");
  }
}

// The Compute button's white text on its fill, in both themes.
TEST(AppTheme, ComputeButtonTextStandsOutFromItsFill) {
  const Rgba8 fill = compute_fill();
  EXPECT_GE(contrast_ratio(FigureColour{255, 255, 255}, FigureColour{fill.r, fill.g, fill.b}), 4.5);
}

// The side panel's topic headers stand on the toolkit's header fill (drawn over the
// panel's `faint`): their text clears 4.5:1 on it at rest and hovered, in both themes.
TEST(AppTheme, TopicHeaderTextStandsOutFromTheHeaderFill) {
  testing::HeadlessUi ui;
  const auto as_figure_colour = [](Rgba8 c) { return FigureColour{c.r, c.g, c.b}; };
  for (const bool dark : {false, true}) {
    apply_theme(ui.ctx, dark);
    const FigureColour faint = as_figure_colour(palette_for(dark).faint);
    const FigureColour ink = as_figure_colour(header_text(dark));
    for (const ImGuiCol slot : {ImGuiCol_Header, ImGuiCol_HeaderHovered}) {
      const ImVec4 fill = ImGui::GetStyle().Colors[slot];  // straight alpha
      const auto over = [&](float top, std::uint8_t under) {
        return static_cast<std::uint8_t>(std::lround(fill.w * top * 255.0f + (1.0f - fill.w) * under));
      };
      const FigureColour shown{over(fill.x, faint.r), over(fill.y, faint.g), over(fill.z, faint.b)};
      EXPECT_GE(contrast_ratio(ink, shown), 4.5) << (dark ? "dark" : "light") << " slot " << slot;
    }
  }
}

TEST(AppTheme, SwitchingBackAndForthRestoresTheSameStyle) {
  testing::HeadlessUi ui;
  apply_theme(ui.ctx, false);
  ImGuiStyle first_light = ImGui::GetStyle();
  apply_theme(ui.ctx, true);
  EXPECT_TRUE(ui.ctx.theme_dark);
  ImGuiStyle dark = ImGui::GetStyle();
  EXPECT_NE(std::memcmp(&first_light.Colors, &dark.Colors, sizeof dark.Colors), 0);
  ImVec4 window = dark.Colors[ImGuiCol_WindowBg];
  EXPECT_FLOAT_EQ(window.x, 0x1D / 255.0f);  // the dark card
  apply_theme(ui.ctx, false);
  EXPECT_FALSE(ui.ctx.theme_dark);
  const ImGuiStyle& again = ImGui::GetStyle();
  EXPECT_EQ(std::memcmp(&first_light.Colors, &again.Colors, sizeof again.Colors), 0);
  const float ImGuiStyle::*scalars[] = {&ImGuiStyle::Alpha,          &ImGuiStyle::WindowRounding,
                                        &ImGuiStyle::WindowBorderSize, &ImGuiStyle::FrameRounding,
                                        &ImGuiStyle::FrameBorderSize,  &ImGuiStyle::PopupRounding,
                                        &ImGuiStyle::GrabRounding,     &ImGuiStyle::ScrollbarSize};
  for (auto field : scalars) EXPECT_EQ(first_light.*field, again.*field);
  EXPECT_EQ(first_light.FramePadding.y, again.FramePadding.y);
  // The text styles' spacing holds in both themes.
  for (const ImGuiStyle& s : {first_light, dark}) {
    EXPECT_FLOAT_EQ(s.ItemSpacing.x, 8.0f);
    EXPECT_FLOAT_EQ(s.ItemSpacing.y, 7.0f);
    EXPECT_FLOAT_EQ(s.FramePadding.x, 10.0f);
    EXPECT_FLOAT_EQ(s.FrameRounding, 6.0f);
    EXPECT_FLOAT_EQ(s.WindowRounding, 10.0f);
    // A button with body text is exactly the interactive height.
    EXPECT_FLOAT_EQ(TextStyles::body + 2.0f * s.FramePadding.y, kInteractHeight);
  }
}

TEST(AppFonts, FacesAreEmbeddedTrueTypeFiles) {
  ASSERT_EQ(embedded_faces().size(), 6u);
  for (const FontFace& face : embedded_faces()) {
    ASSERT_GT(face.data.size(), 100000u) << face.key;
    const unsigned char* d = face.data.data();
    EXPECT_TRUE(d[0] == 0 && d[1] == 1 && d[2] == 0 && d[3] == 0) << face.key << " is not a TrueType file";
  }
  EXPECT_EQ(find_face("sans")->data.size(), 759720u);
  EXPECT_EQ(find_face("bold")->data.size(), 708920u);
  EXPECT_EQ(find_face("mono")->data.size(), 343140u);
  EXPECT_EQ(find_face("serif-it") != nullptr, true);
  EXPECT_EQ(find_face("italic"), nullptr);
}

TEST(AppFonts, FamiliesAreFallbackChainsAndNamedAsTheTypesetterAsks) {
  using V = std::vector<std::string_view>;
  auto faces = [](FontFamily f) { return V(family_faces(f).begin(), family_faces(f).end()); };
  EXPECT_EQ(faces(FontFamily::Bold), (V{"bold", "sans"}));
  EXPECT_EQ(faces(FontFamily::MathIt), (V{"serif-it", "serif"}));
  EXPECT_EQ(faces(FontFamily::MathBf), (V{"serif-bf", "serif"}));
  EXPECT_EQ(faces(FontFamily::Math), (V{"serif"}));
  FontFamily f{};
  ASSERT_TRUE(family_by_name("prose", f));
  EXPECT_EQ(f, FontFamily::Proportional);
  ASSERT_TRUE(family_by_name("math-it", f));
  EXPECT_EQ(f, FontFamily::MathIt);
  EXPECT_FALSE(family_by_name("serif-it", f));  // a face, not a family
}

TEST(AppFonts, AGlyphMissingFromTheFirstFaceComesFromTheNext) {
  testing::HeadlessUi ui;
  install_fonts(ui.ctx);
  ui.build_atlas();
  ImFont* math_it = font_for(FontFamily::MathIt, 21.0f);
  ImFont* sans = font_for(FontFamily::Proportional, 14.5f);
  ASSERT_NE(math_it, nullptr);
  ASSERT_NE(math_it, sans);
  // The serif faces have no sun or moon; the proportional face in the chain does.
  EXPECT_NE(math_it->FindGlyphNoFallback(0x263E), nullptr);
  EXPECT_NE(font_for(FontFamily::Bold, 19.0f)->FindGlyphNoFallback(0x2600), nullptr);
  // Glyphs the first face has are its own: an italic x is narrower than the sans x
  // drawn at the same size.
  const ImFontGlyph* italic_x = math_it->FindGlyphNoFallback('x');
  ImFont* sans21 = font_for(FontFamily::Proportional, 21.0f);
  ASSERT_NE(italic_x, nullptr);
  EXPECT_NE(italic_x->AdvanceX, sans21->FindGlyphNoFallback('x')->AdvanceX * 21.0f / sans21->FontSize);
  // Greek and the mathematical operators are baked.
  EXPECT_NE(sans->FindGlyphNoFallback(0x03BB), nullptr);  // λ
  EXPECT_NE(sans->FindGlyphNoFallback(0x2211), nullptr);  // ∑
  EXPECT_FLOAT_EQ(sans->FontSize, 14.5f);
  EXPECT_EQ(ImGui::GetIO().Fonts->Fonts[0], sans);  // body text is the default font
}

}  // namespace
}  // namespace orvane
