#include "panel_text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "text_capture.hpp"

namespace orvane::panel {

FontScope::FontScope(FontFamily family, float size) {
  ImFont* font = font_for(family, size);
  ImGui::PushFont(font);
  previous_scale_ = ImGui::GetCurrentWindow()->FontWindowScale;
  const float baked = font && font->FontSize > 0.0f ? font->FontSize : size;
  ImGui::SetWindowFontScale(size / baked);
}

FontScope::~FontScope() {
  ImGui::SetWindowFontScale(previous_scale_);
  ImGui::PopFont();
}

void label(std::string_view text, FontFamily family, float size, std::optional<Rgba8> colour) {
  FontScope font(family, size);
  if (colour) ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_colour(*colour));
  // Wrapped where the caller wraps, else at the window's edge.
  const bool unwrapped = ImGui::GetCurrentWindow()->DC.TextWrapPos < 0.0f;
  if (unwrapped) ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (unwrapped) ImGui::PopTextWrapPos();
  if (colour) ImGui::PopStyleColor();
  note_drawn_text(text);
}

bool link(std::string_view text, float size, Rgba8 colour) {
  FontScope font(FontFamily::Proportional, size);
  ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_colour(colour));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  note_drawn_text(text);
  if (link_capture) link_capture->push_back({std::string(text), ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
  if (!ImGui::IsItemHovered()) return false;
  ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  const ImVec2 lo = ImGui::GetItemRectMin();
  const ImVec2 hi = ImGui::GetItemRectMax();
  ImGui::GetWindowDrawList()->AddLine(ImVec2(lo.x, hi.y - 1.0f), ImVec2(hi.x, hi.y - 1.0f),
                                      ImGui::GetColorU32(to_imgui_colour(colour)), 1.0f);
  return ImGui::IsMouseClicked(ImGuiMouseButton_Left);
}

Card::Card(Rgba8 fill, Rgba8 stroke, float width, float margin, float radius)
    : width_(width > 0.0f ? width : ImGui::GetContentRegionAvail().x),
      margin_(margin),
      radius_(radius),
      fill_(fill),
      stroke_(stroke) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  splitter_.Split(dl, 2);
  splitter_.SetCurrentChannel(dl, 1);
  start_ = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(start_.x + margin_, start_.y + margin_));
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(width_ - 2.0f * margin_, 1.0f));
  // The content sees the card's inner width as the width it may take.
  ImGui::PushItemWidth(std::max(width_ - 2.0f * margin_, 1.0f));
}

Card::~Card() {
  ImGui::PopItemWidth();
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 end(start_.x + width_, ImGui::GetItemRectMax().y + margin_);
  splitter_.SetCurrentChannel(dl, 0);
  dl->AddRectFilled(start_, end, ImGui::GetColorU32(to_imgui_colour(fill_)), radius_);
  dl->AddRect(start_, end, ImGui::GetColorU32(to_imgui_colour(stroke_)), radius_, 0, 1.0f);
  splitter_.Merge(dl);
  ImGui::SetCursorScreenPos(start_);
  ImGui::Dummy(ImVec2(width_, end.y - start_.y));
}

void space(float points) {
  // With no spacing after it, the dummy adds exactly `points` to the usual gap.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
  ImGui::Dummy(ImVec2(0.0f, std::max(points, 0.0f)));
  ImGui::PopStyleVar();
}

}  // namespace orvane::panel
