/*
 * Draws a plain text version of the shown page and its figures, two to a row. It only reads the
 * page, and each part appears on its own condition, so a result already held stays in view under
 * the busy line.
 */
#include "page_summary.hpp"

#include <imgui.h>

#include <algorithm>

#include "fonts.hpp"

namespace orvane {

namespace {

void heading(const std::string& text, Rgba8 colour) {
  ImGui::PushFont(font_for(FontFamily::Bold, TextStyles::heading));
  ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_colour(colour));
  // The text goes through "%s" so that a percent sign in it is not read as a format.
  ImGui::TextWrapped("%s", text.c_str());
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

void muted_text(const std::string& text, Rgba8 colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_colour(colour));
  ImGui::TextWrapped("%s", text.c_str());
  ImGui::PopStyleColor();
}

}  // namespace

void show_page_summary(DesktopApp& app, ToolkitContext&, const Palette& palette, float width) {
  auto* page = std::get_if<CapabilityPage>(&app.page);
  // Home and a model's overview both end here, with the same title and counts.
  if (!page) {
    heading(app_title(), palette.text);
    muted_text(about_counts_line(catalog_facts()), palette.muted);
    return;
  }
  heading(page->title, palette.text);
  if (!page->topic.empty()) muted_text(page->topic, palette.muted);
  if (page->busy) muted_text("Computing\u2026", palette.muted);
  if (page->result) {
    const ComputeResult& r = *page->result;
    heading(r.outcome, r.solved ? palette.good : palette.bad);
    if (!r.message.empty()) ImGui::TextWrapped("%s", r.message.c_str());
    for (const AnswerLine& line : r.lines) ImGui::TextWrapped("%s = %s", line.symbol.c_str(), line.value_text.c_str());
  }
  // Two figures and the spacing fill a row: a width of 608 with a spacing of 8 gives 300 points
  // each.
  const float figure_w = std::max((width - ImGui::GetStyle().ItemSpacing.x) * 0.5f, 1.0f);
  int column = 0;
  for (const FigureTexture& ft : page->figure_textures) {
    if (column % 2 == 1) ImGui::SameLine();
    ImGui::BeginGroup();
    ImGui::TextUnformatted(ft.figure.title.c_str());
    if (ft.texture) {
      // Keeps the proportions: a 400 x 300 texture drawn 300 wide is 225 high.
      float h = figure_w * static_cast<float>(ft.texture->height) / static_cast<float>(ft.texture->width);
      ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(ft.texture->id)), ImVec2(figure_w, h));
    } else {
      muted_text("This figure could not be drawn.", palette.muted);
    }
    ImGui::EndGroup();
    ++column;
  }
}

}  // namespace orvane
