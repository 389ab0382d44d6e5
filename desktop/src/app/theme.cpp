/*
 * Keeps a light and a dark set of colours as compile-time constants and turns the chosen one into
 * a complete Dear ImGui style. apply_theme records the flag in the context, starts from ImGui's
 * own colours for that brightness, lays the palette and widget fills over them, adds rounding,
 * borders and spacing, and installs the result in the context. Colours stay 8-bit and
 * premultiplied until to_imgui_colour turns them into the straight floats ImGui blends.
 */
#include "theme.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "toolkit.hpp"

namespace orvane {

namespace {

// The narrowing casts keep only the low byte of each shift, so no masks are needed: 0xCE1F5D gives
// 206, 31, 93, with alpha fixed at 255.
constexpr Rgba8 hex(std::uint32_t rgb) {
  return Rgba8{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
               255};
}

constexpr Palette kLight{hex(0xF5F4F8), hex(0xEEECF3), hex(0xFFFFFF), hex(0xE0DEE8), hex(0x1D1B26),
                         hex(0x6B6878), hex(0xCE1F5D), hex(0x107A53), hex(0xB43A2A), hex(0xFAF9FC)};
constexpr Palette kDark{hex(0x121117), hex(0x17161D), hex(0x1D1C25), hex(0x302E3B), hex(0xE8E6EF),
                        hex(0xA09DAC), hex(0xFF5C93), hex(0x3DD69B), hex(0xFF8A7A), hex(0x14131A)};

// Widget fills of the two themes, by state: non-interactive, inactive, hovered, active, open.
struct WidgetFills {
  Rgba8 noninteractive, inactive, hovered, active, open;
  Rgba8 hovered_border, active_border;
};
constexpr WidgetFills kLightWidgets{hex(0xF8F8F8), hex(0xE6E6E6), hex(0xDCDCDC), hex(0xA5A5A5), hex(0xDCDCDC),
                                    hex(0x696969), hex(0x000000)};
constexpr WidgetFills kDarkWidgets{hex(0x1B1B1B), hex(0x3C3C3C), hex(0x464646), hex(0x373737), hex(0x1B1B1B),
                                   hex(0x969696), hex(0xFFFFFF)};

// Scales alpha together with the colour channels, which is what makes the result premultiplied: an
// opaque colour at factor 0.25 comes out with alpha 64 (63.75 rounded).
Rgba8 scaled(Rgba8 c, float factor) {
  auto ch = [factor](std::uint8_t v) {
    float x = std::floor(static_cast<float>(v) * factor + 0.5f);
    return static_cast<std::uint8_t>(std::clamp(x, 0.0f, 255.0f));
  };
  return Rgba8{ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

}  // namespace

// Both palettes are constants that last for the whole run, so a caller may hold on to the
// reference.
const Palette& light_palette() { return kLight; }
const Palette& dark_palette() { return kDark; }

Rgba8 selection_hue(bool dark) { return dark ? kDark.accent : hex(0xE0306F); }
Rgba8 compute_fill() { return kLight.accent; }
// In the light theme 0xE0306F (224, 48, 111) at 0.25 becomes 56, 12, 28 with alpha 64.
Rgba8 selection_fill(bool dark) { return scaled(selection_hue(dark), dark ? 0.45f : 0.25f); }
Rgba8 window_border(bool dark) { return dark ? hex(0x3C3C3C) : hex(0xBEBEBE); }
// `muted` itself stands at about 3.3:1 (light) and 3.1:1 (dark) on the pink header fill.
Rgba8 header_text(bool dark) { return dark ? hex(0xC3C1CA) : hex(0x55525F); }

ImVec4 to_imgui_colour(Rgba8 c) {
  // A fully transparent colour has no hue to recover, and the division by alpha below would be a
  // division by zero.
  if (c.a == 0) return ImVec4(0, 0, 0, 0);
  float a = c.a / 255.0f;
  // Channels and alpha are rounded separately, so a quotient may land slightly off; the minimum
  // keeps it from passing 1. For the light selection, red 56 over alpha 64 gives 0.875, close to
  // the 224/255 it came from.
  auto un = [a](std::uint8_t v) { return std::min(1.0f, v / 255.0f / a); };
  return ImVec4(un(c.r), un(c.g), un(c.b), a);
}

void apply_text_styles(ImGuiStyle& style) {
  style.ItemSpacing = ImVec2(8.0f, 7.0f);
  // Buttons have 10 × 5 points of margin and stand at least kInteractHeight tall: with
  // body text the vertical margin grows to fill that height.
  style.FramePadding = ImVec2(10.0f, std::max(5.0f, (kInteractHeight - TextStyles::body) * 0.5f));
}

void apply_theme(ToolkitContext& ctx, bool dark) {
  // Set before the early return, so the preference is recorded even when there is no ImGui context
  // to style.
  ctx.theme_dark = dark;
  if (!ctx.imgui) return;
  // ImGui::GetStyle reaches the style of the current context, so ctx.imgui is made current for the
  // write and the caller's context is put back at the end.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx.imgui);
  ImGuiStyle style;  // the toolkit's standard values for everything not set below
  if (dark) {
    ImGui::StyleColorsDark(&style);
  } else {
    ImGui::StyleColorsLight(&style);
  }
  const Palette& p = palette_for(dark);
  const WidgetFills& w = dark ? kDarkWidgets : kLightWidgets;
  ImVec4* c = style.Colors;
  auto set = [c](ImGuiCol slot, Rgba8 colour) { c[slot] = to_imgui_colour(colour); };
  set(ImGuiCol_Text, p.text);
  set(ImGuiCol_TextDisabled, p.muted);
  set(ImGuiCol_WindowBg, p.card);
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  set(ImGuiCol_PopupBg, p.card);
  set(ImGuiCol_Border, p.line);
  c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
  set(ImGuiCol_FrameBg, p.field);
  set(ImGuiCol_FrameBgHovered, p.field);
  set(ImGuiCol_FrameBgActive, p.field);
  set(ImGuiCol_TitleBg, p.card);
  set(ImGuiCol_TitleBgActive, p.card);
  set(ImGuiCol_TitleBgCollapsed, p.card);
  set(ImGuiCol_MenuBarBg, p.faint);
  set(ImGuiCol_ScrollbarBg, Rgba8{0, 0, 0, 0});
  set(ImGuiCol_ScrollbarGrab, w.inactive);
  set(ImGuiCol_ScrollbarGrabHovered, w.hovered);
  set(ImGuiCol_ScrollbarGrabActive, w.active);
  set(ImGuiCol_CheckMark, p.accent);
  set(ImGuiCol_SliderGrab, p.accent);
  set(ImGuiCol_SliderGrabActive, p.accent);
  set(ImGuiCol_Button, w.inactive);
  set(ImGuiCol_ButtonHovered, w.hovered);
  set(ImGuiCol_ButtonActive, w.active);
  set(ImGuiCol_Header, selection_fill(dark));
  set(ImGuiCol_HeaderHovered, w.hovered);
  set(ImGuiCol_HeaderActive, w.active);
  set(ImGuiCol_Separator, p.line);
  set(ImGuiCol_SeparatorHovered, w.hovered_border);
  set(ImGuiCol_SeparatorActive, p.accent);
  set(ImGuiCol_ResizeGrip, Rgba8{0, 0, 0, 0});
  set(ImGuiCol_ResizeGripHovered, w.hovered_border);
  set(ImGuiCol_ResizeGripActive, p.accent);
  set(ImGuiCol_TextSelectedBg, selection_fill(dark));
  set(ImGuiCol_NavHighlight, p.accent);
  set(ImGuiCol_PlotLines, p.accent);
  set(ImGuiCol_PlotHistogram, p.accent);
  (void)w.noninteractive;
  (void)w.open;
  (void)w.active_border;

  style.WindowRounding = 10.0f;
  style.ChildRounding = 0.0f;
  style.FrameRounding = 6.0f;
  style.PopupRounding = 6.0f;
  style.GrabRounding = 6.0f;
  style.ScrollbarRounding = 6.0f;
  style.TabRounding = 6.0f;
  style.WindowBorderSize = 1.0f;
  style.FrameBorderSize = 1.0f;
  style.PopupBorderSize = 1.0f;
  style.WindowMinSize = ImVec2(32.0f, 32.0f);
  apply_text_styles(style);
  // Replaces the whole style at once, so no value from the earlier theme survives.
  ImGui::GetStyle() = style;
  ImGui::SetCurrentContext(previous);
}

}  // namespace orvane
