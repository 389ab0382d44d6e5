// The top bar (title, Ask box, "Ask", theme switch, "About") and the About window.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "desktop_app.hpp"
#include "fonts.hpp"
#include "one_line_question.hpp"
#include "text_capture.hpp"
#include "ov/unicode.hpp"

namespace orvane {

// Puts a comma before a digit when the digits left, that one included, are a multiple of three.
// For 1234567 that happens with 6 and then 3 left, giving 1,234,567; the i > 0 test keeps 123 from
// starting with a comma.
std::string format_count(std::uint64_t count) {
  std::string digits = std::to_string(count);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    std::size_t after = digits.size() - i;  // digits from here to the end
    if (i > 0 && after % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// Topics and version belong to a single model, so they appear only when there is exactly one; an
// empty list takes the general form and reads "0 models, 0 capabilities."
std::string about_counts_line(const CatalogFacts& facts) {
  std::uint64_t total = 0;
  for (const CatalogFacts::Model& m : facts.models) total += m.capabilities;
  if (facts.models.size() == 1) {
    const CatalogFacts::Model& m = facts.models.front();
    return format_count(total) + " capabilities in " + std::to_string(m.topics) + " topics (model version " +
           m.version + ").";
  }
  return std::to_string(facts.models.size()) + " models, " + format_count(total) + " capabilities.";
}

// Names the theme a click leads to, not the one in use.
const char* theme_switch_label(bool dark) { return dark ? "\u2600 Light" : "\u263E Dark"; }

// The new flag and style are in place before rerender_for_theme runs, so whatever it draws again
// can rely on the theme just chosen.
void switch_theme(DesktopApp& app, ToolkitContext& ctx) {
  app.dark = !app.dark;
  apply_theme(ctx, app.dark);
  rerender_for_theme(app, ctx);
}

namespace {

// The text is the last ImGui item submitted here, and show_top_bar relies on that when it asks
// about hover and clicks right after the call.
void text_in(FontFamily family, float size, Rgba8 colour, const char* text) {
  ImGui::PushFont(font_for(family, size));
  ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_colour(colour));
  ImGui::TextUnformatted(text);
  ImGui::PopStyleColor();
  ImGui::PopFont();
  note_drawn_text(text);
}

void wrapped(const std::string& text) {
  // The text goes in as an argument, not as the format, so a percent sign in it is printed as it
  // is.
  ImGui::TextWrapped("%s", text.c_str());
  note_drawn_text(text);
}

bool button(const char* label) {
  note_drawn_text(label);
  return ImGui::Button(label);
}

// Matches the width ImGui::Button gives the label: the text without any "##" part, plus padding on
// both sides. It holds only under the font and style the button is then drawn with.
float button_width(const char* label) {
  return ImGui::CalcTextSize(label, nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

}  // namespace

void show_top_right_buttons(DesktopApp& app, ToolkitContext& ctx) {
  const char* theme_label = theme_switch_label(app.dark);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float total = button_width("About") + spacing + button_width(theme_label);
  const float right = ImGui::GetWindowContentRegionMax().x;
  // Starts the pair so that it ends at the content's right edge; the maximum keeps the start from
  // falling left of the cursor's x when the window is narrow.
  ImGui::SameLine(std::max(right - total, ImGui::GetCursorPosX()));
  // Pushed ids keep the switch one widget whichever label it shows.
  ImGui::PushID("theme-switch");
  // A click changes the style in the middle of the frame, so widgets after this one already use
  // the new colours, while the label was chosen before the click and changes on the next frame.
  if (button(theme_label)) switch_theme(app, ctx);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Switch theme");
  ImGui::PopID();
  ImGui::SameLine();
  if (button("About")) app.show_about = true;
}

void show_top_bar(DesktopApp& app, ToolkitContext& ctx, Rgba8 accent) {
  const float row_h = kInteractHeight;
  // Title: a label that leads home.
  ImFont* title_font = font_for(FontFamily::Bold, 19.0f);
  const float title_h = title_font ? title_font->FontSize : 19.0f;
  const float y0 = ImGui::GetCursorPosY();
  // Centres the title in the row: a 19-point font in 26 points moves down by 3.5. y0 is kept so
  // that the Ask box can return to the row's top.
  ImGui::SetCursorPosY(y0 + std::max(0.0f, (row_h - title_h) * 0.5f));
  text_in(FontFamily::Bold, 19.0f, accent, "Orvane");
  if (ImGui::IsItemHovered()) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImGui::SetTooltip("Home");
  }
  if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
    show_home_page(app);
    app.routed.reset();
  }
  ImGui::SameLine(0.0f, 10.0f);
  ImGui::SetCursorPosY(y0);

  // Ask box.
  const float free_w = ImGui::GetContentRegionAvail().x;
  // Leaves room for the buttons on the right: with 800 free the box gets 800 - 190 - 70 = 540, and
  // it never falls below 160 - 70 = 90.
  const float box_w = std::max(free_w - 190.0f, 160.0f) - 70.0f;
  // Padding is chosen so that font height plus twice the padding equals the row height.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8.0f, (row_h - ImGui::GetFontSize()) * 0.5f));
  ImGui::SetNextItemWidth(box_w);
  {
    const OneLinePaste one_line;  // a question pasted with its lines keeps them apart
    ImGui::InputTextWithHint("##ask", "Ask in words, e.g. A 3 kg object moves at 4 m/s. What is its kinetic energy?",
                             &app.ask_text);
  }
  ImGui::PopStyleVar();
  // Enter in the single-line box ends its editing; that, with an Enter press, asks.
  const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), true) ||
                     ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), true);
  // IsItemDeactivated speaks of the last item, so this must stay ahead of the Ask button. Leaving
  // the box by Esc or a click elsewhere also deactivates it, hence the check for Enter.
  const bool box_left_with_enter = ImGui::IsItemDeactivated() && enter;

  ImGui::SameLine();
  // Read after the box, so the button's state follows what was typed in this same frame.
  const bool blank = ov::trim_white(app.ask_text).empty();
  ImGui::BeginDisabled(blank);
  const bool clicked = button("Ask");
  ImGui::EndDisabled();
  // Click and Enter share one call, so a frame asks at most once; the view's handler may be unset
  // and is tested first.
  if ((clicked || box_left_with_enter) && app.views.ask_question) app.views.ask_question(app, ctx);

  show_top_right_buttons(app, ctx);
}

void show_about_window(Rgba8 muted, Rgba8 accent) {
  (void)muted;
  // Zero wraps at the right edge of the window's content, and this covers the title too, which is
  // drawn with a call that does not wrap by itself.
  ImGui::PushTextWrapPos(0.0f);
  text_in(FontFamily::Bold, 24.0f, accent, app_title().c_str());
  wrapped("Version " + std::string(kAppVersion));
  wrapped(about_counts_line(catalog_facts()));
  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  wrapped("Everything is computed on this computer. The app makes no network connection.");
  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  ImGui::PushFont(font_for(FontFamily::Proportional, TextStyles::small));
  wrapped(
      "Keyboard: Ctrl+K search \u00B7 Enter compute \u00B7 \u2191 \u2193 choose a search result \u00B7 Esc clear the "
      "search");
  ImGui::PopFont();
  ImGui::PopTextWrapPos();
}

}  // namespace orvane
