#include "panel_text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "text_capture.hpp"
#include "text_fit.hpp"
#include "ov/unicode.hpp"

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

namespace {

// `text` broken into lines where the caller wraps, else at the window's edge. Dear ImGui's
// own wrapping also breaks after "." and ",", which splits numbers ("1." / "5e+86"); here
// a line ends only where next_text_line lets it. The lines are stacked in a group without
// gaps, as one text's lines are, and every line starts where the first one does.
void wrapped_text(std::string_view text) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (window->SkipItems) return;
  const float width = ImGui::CalcWrapWidthForPos(window->DC.CursorPos, std::max(window->DC.TextWrapPos, 0.0f));
  const ImFont& font = *ImGui::GetFont();
  const float size = ImGui::GetFontSize();
  TextLine line = next_text_line(text, 0, width, font, size);
  ImGui::PushTextWrapPos(-1.0f);
  if (line.next >= text.size()) {
    ImGui::TextUnformatted(text.data() + line.begin, text.data() + line.end);
  } else {
    ImGui::BeginGroup();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
    for (;;) {
      ImGui::TextUnformatted(text.data() + line.begin, text.data() + line.end);
      if (line.next >= text.size()) break;
      line = next_text_line(text, line.next, width, font, size);
    }
    ImGui::PopStyleVar();
    ImGui::EndGroup();
  }
  ImGui::PopTextWrapPos();
}

}  // namespace

void label(std::string_view text, FontFamily family, float size, std::optional<Rgba8> colour) {
  FontScope font(family, size);
  if (colour) ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_colour(*colour));
  wrapped_text(text);
  if (colour) ImGui::PopStyleColor();
  note_drawn_text(text);
}

std::string your_question_text(std::string_view ask_text) {
  return "Your question: " + cut_text(ov::trim_white(ask_text), kShownQuestionCharacters, kEllipsis);
}

void question_label(std::string_view ask_text, Rgba8 colour) {
  label(your_question_text(ask_text), FontFamily::MathIt, TextStyles::body, colour);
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
    : Card(CardLook{fill, stroke, radius, ImVec2(margin, margin)}, width) {}

Card::Card(const CardLook& look, float width)
    : look_(look), width_(std::max(width > 0.0f ? width : ImGui::GetContentRegionAvail().x, 1.0f)) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  splitter_.Split(dl, 2);
  splitter_.SetCurrentChannel(dl, 1);
  start_ = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(start_.x + look_.margin.x, start_.y + look_.margin.y));
  ImGui::BeginGroup();
  // The window's right edge moves to the card's inner edge while the card is drawn, so
  // that widths taken from the available space, wrapping and tables inside all stop there.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  saved_work_right_ = window->WorkRect.Max.x;
  saved_content_right_ = window->ContentRegionRect.Max.x;
  const float inner_right = start_.x + width_ - look_.margin.x;
  window->WorkRect.Max.x = inner_right;
  window->ContentRegionRect.Max.x = inner_right;
  ImGui::PushTextWrapPos(0.0f);
  ImGui::PushItemWidth(std::max(width_ - 2.0f * look_.margin.x, 1.0f));
}

Card::~Card() {
  ImGui::PopItemWidth();
  ImGui::PopTextWrapPos();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->WorkRect.Max.x = saved_work_right_;
  window->ContentRegionRect.Max.x = saved_content_right_;
  ImGui::EndGroup();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 end(start_.x + width_, ImGui::GetItemRectMax().y + look_.margin.y);
  splitter_.SetCurrentChannel(dl, 0);
  dl->AddRectFilled(start_, end, ImGui::GetColorU32(to_imgui_colour(look_.fill)), look_.radius);
  if (look_.stroke) dl->AddRect(start_, end, ImGui::GetColorU32(to_imgui_colour(*look_.stroke)), look_.radius, 0, 1.0f);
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
