/*
 * Draws the flowing lines and chooser rows with immediate-mode ImGui calls that run anew each
 * frame. Nothing is kept here between frames: the selected row is worked out from the caller's
 * value, and a click is written straight back through a reference. The lines measure each piece of
 * text before placing it in a FlowRow, while the lists share one row helper and report only real
 * changes.
 */
#include "reading_lines.hpp"

#include <imgui.h>

#include "page_widgets.hpp"
#include "text_capture.hpp"

namespace orvane {

namespace {

constexpr const char* kDefaultRow = "\u2014 default \u2014";

// The width depends on the font current at the call, so callers open their FontScope first.
float text_width(std::string_view text) { return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x; }

// One label of a flowing row, in its own font and colour.
void flow_label(FlowRow& row, std::string_view text, FontFamily family, float size, std::optional<Rgba8> colour) {
  FontScope font(family, size);
  row.next(text_width(text));
  if (colour) ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_colour(*colour));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (colour) ImGui::PopStyleColor();
  note_drawn_text(text);
}

// The text doubles as the ImGui id, so the loops below push an index to keep equal texts apart.
bool selectable_row(const std::string& text, bool selected) {
  note_drawn_text(text);
  const bool clicked = ImGui::Selectable(text.c_str(), selected);
  note_widget_rect(text);
  return clicked;
}

}  // namespace

void show_read_as_line(std::string_view title, bool own_reading, const Palette& palette) {
  FlowRow row;
  flow_label(row, "Read as:", FontFamily::Bold, TextStyles::body, std::nullopt);
  flow_label(row, title, FontFamily::Bold, TextStyles::body, palette.accent);
  if (!own_reading) flow_label(row, "(your choice)", FontFamily::Proportional, TextStyles::small, palette.muted);
}

std::string other_reading_text(const CatalogHit& hit, std::string_view page_model_id) {
  if (hit.model_id == page_model_id) return hit.title;
  return hit.title + " (" + hit.model_name + ")";
}

void show_other_readings_line(std::span<const CatalogHit* const> hits, std::string_view page_model_id,
                              const Palette& palette, std::optional<ModelRef>& chosen) {
  FlowRow row;
  flow_label(row, "Or read as:", FontFamily::Proportional, TextStyles::small, palette.muted);
  int index = 0;
  for (const CatalogHit* hit : hits) {
    const std::string text = other_reading_text(*hit, page_model_id);
    ImGui::PushID(index++);
    {
      FontScope font(FontFamily::Proportional, TextStyles::small);
      row.next(text_width(text));
    }
    // Written only on a click, so whatever the caller left in chosen survives a frame without one.
    if (small_link(text, palette.accent)) chosen = ModelRef{std::string(hit->model_id), hit->key};
    ImGui::PopID();
  }
}

bool show_choice_options(std::span<const std::string> options, bool required, std::string& value) {
  bool changed = false;
  // The order of the tests matters: a required input stops before the row is drawn, and a click
  // while value is already empty is no change.
  if (!required && selectable_row(kDefaultRow, value.empty()) && !value.empty()) {
    value.clear();
    changed = true;
  }
  int index = 0;
  for (const std::string& option : options) {
    ImGui::PushID(index++);
    const bool selected = value == option;
    if (selectable_row(option, selected) && !selected) {
      value = option;
      changed = true;
    }
    ImGui::PopID();
  }
  return changed;
}

std::string target_option_text(const FormInput& row) { return row.symbol + " \u2014 " + row.meaning; }

bool show_target_options(std::span<const FormInput> rows, std::optional<std::string>& target) {
  bool changed = false;
  int index = 0;
  for (const FormInput& row : rows) {
    ImGui::PushID(index++);
    // With no target set no row is selected, so a click on any row then counts as a change.
    const bool selected = target && *target == row.symbol;
    if (selectable_row(target_option_text(row), selected) && !selected) {
      target = row.symbol;
      changed = true;
    }
    ImGui::PopID();
  }
  return changed;
}

}  // namespace orvane
