#include "page_widgets.hpp"

#include <imgui_internal.h>

#include <algorithm>

#include "text_capture.hpp"

namespace orvane {

ScopedFont::ScopedFont(FontFamily family, float size) {
  ImFont* font = font_for(family, size);
  ImGui::PushFont(font);
  previous_scale_ = ImGui::GetCurrentWindow()->FontWindowScale;
  if (font && font->FontSize > 0.0f) ImGui::SetWindowFontScale(size / font->FontSize);
}

ScopedFont::~ScopedFont() {
  ImGui::SetWindowFontScale(previous_scale_);
  ImGui::PopFont();
}

void text_label(std::string_view text, FontFamily family, float size, std::optional<Rgba8> colour) {
  ScopedFont font(family, size);
  if (colour) ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_colour(*colour));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (colour) ImGui::PopStyleColor();
  note_drawn_text(text);
}

void body_label(std::string_view text, std::optional<Rgba8> colour) {
  text_label(text, FontFamily::Proportional, TextStyles::body, colour);
}

void small_label(std::string_view text, Rgba8 colour) {
  text_label(text, FontFamily::Proportional, TextStyles::small, colour);
}

bool small_link(std::string_view text, Rgba8 colour) {
  ScopedFont font(FontFamily::Proportional, TextStyles::small);
  ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_colour(colour));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  note_drawn_text(text);
  if (!ImGui::IsItemHovered()) return false;
  ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  ImGui::GetWindowDrawList()->AddLine(ImVec2(lo.x, hi.y), hi, ImGui::GetColorU32(to_imgui_colour(colour)));
  return ImGui::IsMouseClicked(ImGuiMouseButton_Left);
}

void show_section_heading(Rgba8 colour, std::string_view text) {
  text_label(text, FontFamily::Bold, 11.5f, colour);
}

void vspace(float points) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points); }

FlowRow::FlowRow() {
  left_ = ImGui::GetCursorScreenPos().x;
  right_ = left_ + std::max(ImGui::GetContentRegionAvail().x, 1.0f);
}

void FlowRow::next(float width) {
  if (first_) {
    first_ = false;
    return;
  }
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  if (ImGui::GetItemRectMax().x + spacing + width <= right_) ImGui::SameLine();
}

CardStyle page_card(const Palette& palette) { return CardStyle{palette.card, palette.line, 10.0f, ImVec2(16.0f, 16.0f)}; }

Card::Card(const char* id, float width, const CardStyle& style) : style_(style), width_(std::max(width, 1.0f)) {
  start_ = ImGui::GetCursorScreenPos();
  ImDrawList* painter = ImGui::GetWindowDrawList();
  splitter_.Split(painter, 2);
  splitter_.SetCurrentChannel(painter, 1);
  ImGui::BeginGroup();
  ImGui::SetCursorScreenPos(ImVec2(start_.x + style_.margin.x, start_.y + style_.margin.y));
  // A one-column table makes the inner width the content's available width.
  const float inner = std::max(width_ - 2.0f * style_.margin.x, 1.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(0.0f, 0.0f));
  table_ = ImGui::BeginTable(id, 1, ImGuiTableFlags_None, ImVec2(inner, 0.0f));
  ImGui::PopStyleVar();
  if (table_) {
    ImGui::TableSetupColumn("content", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::PushTextWrapPos(0.0f);
  }
}

Card::~Card() {
  float bottom = ImGui::GetCursorScreenPos().y;
  if (table_) {
    ImGui::PopTextWrapPos();
    ImGui::EndTable();
    bottom = ImGui::GetItemRectMax().y;
  }
  bottom += style_.margin.y;
  ImGui::SetCursorScreenPos(ImVec2(start_.x, bottom));
  ImGui::Dummy(ImVec2(width_, 0.0f));
  ImGui::EndGroup();
  ImDrawList* painter = ImGui::GetWindowDrawList();
  splitter_.SetCurrentChannel(painter, 0);
  const ImVec2 end(start_.x + width_, bottom);
  painter->AddRectFilled(start_, end, ImGui::GetColorU32(to_imgui_colour(style_.fill)), style_.radius);
  if (style_.stroke)
    painter->AddRect(start_, end, ImGui::GetColorU32(to_imgui_colour(*style_.stroke)), style_.radius, 0, 1.0f);
  splitter_.Merge(painter);
}

}  // namespace orvane
