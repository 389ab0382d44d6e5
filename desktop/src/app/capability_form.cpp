/*
 * Draws the input form of a capability page afresh each frame and writes the user's edits straight
 * into page.data. show_form places the chooser for the unknown first, so that the rows below it
 * already leave out the symbol just picked, then the entry rows, then the buttons. A wish to
 * compute comes from the button or from Enter in a text field and travels up as a bool into
 * FormRequests; the form itself neither computes nor resets. Many toolkit queries here concern the
 * item drawn last, so each must stay directly behind its widget.
 */
#include "capability_form.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "capability_page.hpp"
#include "page_widgets.hpp"
#include "reading_lines.hpp"
#include "text_capture.hpp"

namespace orvane {

namespace {

constexpr Rgba8 kWhite{0xFF, 0xFF, 0xFF, 0xFF};

// The second argument accepts key repeats, so a held Enter counts as well as a fresh press, on the
// main key or the keypad.
bool enter_pressed() {
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), true) ||
         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), true);
}

// A field that lets go of the keyboard in a frame with an Enter press asks to compute.
bool left_with_enter() { return ImGui::IsItemDeactivated() && enter_pressed(); }

bool text_field(const char* id, std::string& text, const char* hint, float width, bool take_focus) {
  ImGui::SetNextItemWidth(width);
  // The focus request applies to the next widget submitted, so it has to come before the input
  // field.
  if (take_focus) ImGui::SetKeyboardFocusHere();
  if (hint && *hint) {
    note_drawn_text(hint);
    ImGui::InputTextWithHint(id, hint, &text);
  } else {
    ImGui::InputText(id, &text);
  }
  // Leaving the field by Tab or a click gives false; only a frame that also has an Enter press
  // gives true.
  return left_with_enter();
}

// The toolkit draws no spinner of its own: an arc turning with the clock.
void spinner(Rgba8 colour) {
  const float size = ImGui::GetFontSize();
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  // Reserves the square in the layout, because drawing through the draw list alone takes no space.
  ImGui::Dummy(ImVec2(size, size));
  // The 2 point inset leaves room for half of the 2.5 stroke: at size 16 the radius is 6 and the
  // outer edge reaches 7.25 of 8.
  const float radius = size * 0.5f - 2.0f;
  const ImVec2 centre(pos.x + size * 0.5f, pos.y + size * 0.5f);
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  // The arc spans 4.2 of about 6.28 radians, so the gap makes the turning visible; at 6 radians a
  // second a turn takes about one second.
  painter->PathArcTo(centre, radius, start, start + 4.2f, 24);
  painter->PathStroke(ImGui::GetColorU32(to_imgui_colour(colour)), 0, 2.5f);
}

// The row's symbol and meaning, in the names of the page's question where its label has
// them.
void label_line(const FormInput& row, std::span<const FormLabel> labels, const Palette& palette) {
  // Labels are matched by symbol, not by position; a row without one falls back to its own symbol
  // and meaning.
  const auto label =
      std::find_if(labels.begin(), labels.end(), [&](const FormLabel& l) { return l.symbol == row.symbol; });
  const bool named = label != labels.end();
  panel::label(named ? label->name : row.symbol, FontFamily::Monospace, TextStyles::monospace, palette.accent);
  ImGui::SameLine();
  std::string meaning = named ? label->meaning : row.meaning;
  if (!row.required) meaning += " (optional)";
  small_label(meaning, palette.muted);
}

// The entry line of one row; true when Compute was asked for from it.
bool entry_line(FormInput& row, int position, bool take_focus) {
  // A unit field appears only for a known kind whose reference unit is not "1"; otherwise row.unit
  // is left untouched.
  const bool has_unit = !row.kind_unit.empty() && row.kind_unit != "1";
  const float unit_room = has_unit ? 96.0f : 0.0f;
  // With 300 points available, a row with a unit gives its value 300 - 96 - 8 = 196; a narrow
  // column stops at 60.
  const float value_w = std::max(ImGui::GetContentRegionAvail().x - unit_room - 8.0f, 60.0f);
  bool compute = false;
  // Every row uses the same "##value" and "##unit" ids, so the pushed position and symbol keep
  // them apart. The position is the index in data.inputs, not among the shown rows, so hiding
  // another row does not change this row's id.
  ImGui::PushID(position);
  ImGui::PushID(row.symbol.c_str());
  if (row.type == "boolean" || row.type == "choice") {
    static const std::vector<std::string> kBooleans{"true", "false"};
    const std::vector<std::string>& options = row.type == "boolean" ? kBooleans : row.choices;
    const std::string closed = choice_chooser_text(row);
    note_drawn_text(closed);
    ImGui::SetNextItemWidth(value_w);
    if (ImGui::BeginCombo("##choice", closed.c_str())) {
      show_choice_options(options, row.required, row.value);
      ImGui::EndCombo();
    }
  } else {
    compute = text_field("##value", row.value, value_field_hint(row), value_w, take_focus);
    note_widget_rect("value " + row.symbol);
  }
  if (has_unit) {
    ImGui::SameLine();
    ImGui::SetNextItemWidth(84.0f);
    ImGui::InputText("##unit", &row.unit);
    note_widget_rect("unit " + row.symbol);
    // The check now concerns the unit field; combining it with compute keeps an Enter already seen
    // in the value field.
    compute = left_with_enter() || compute;
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Unit (any unit of the same kind, e.g. %s)", row.kind_unit.c_str());
  }
  ImGui::PopID();
  ImGui::PopID();
  return compute;
}

bool compute_button(bool busy) {
  FontScope font(FontFamily::Bold, TextStyles::button);
  const ImVec4 fill = to_imgui_colour(compute_fill());
  ImGui::PushStyleColor(ImGuiCol_Button, fill);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, fill);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, fill);
  ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_colour(kWhite));
  const float w = std::max(110.0f, ImGui::CalcTextSize("Compute").x + ImGui::GetStyle().FramePadding.x * 2.0f);
  ImGui::BeginDisabled(busy);
  note_drawn_text("Compute");
  const bool clicked = ImGui::Button("Compute", ImVec2(w, 30.0f));
  note_widget_rect("Compute");
  ImGui::EndDisabled();
  // The count must equal the four colours pushed above, or the style stack goes out of balance.
  ImGui::PopStyleColor(4);
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("Enter");
  return clicked;
}

}  // namespace

// One column per full 330 points, from 1 to 3: 700 gives 2 and 1400 gives 3. The negated test also
// sends NaN to one column, and the limit is applied before the cast to int.
int form_columns(float available_width) {
  const float n = std::floor(available_width / 330.0f);
  if (!(n >= 1.0f)) return 1;
  return static_cast<int>(std::min(n, 3.0f));
}

// A target that matches no input row is shown as its bare symbol.
std::string find_chooser_text(const CapabilityPageData& data) {
  if (!data.target) return "";
  for (const FormInput& row : data.inputs)
    if (row.symbol == *data.target) return target_option_text(row);
  return *data.target;
}

// An empty hint makes text_field draw a plain input. The vector and matrix examples take
// precedence over the note on optional inputs.
const char* value_field_hint(const FormInput& row) {
  if (row.type == "vector") return "e.g. 1, 2, 3";
  if (row.type == "matrix") return "e.g. [[1, 2], [3, 4]]";
  return row.required ? "" : "leave empty for the default";
}

std::string choice_chooser_text(const FormInput& row) {
  if (!row.value.empty()) return row.value;
  return row.required ? "\u2014 choose \u2014" : "\u2014 default \u2014";
}

// Restores everything holds_worked_example compares, so that function returns true afterwards.
void reset_to_example(CapabilityPageData& data) {
  for (FormInput& row : data.inputs) {
    row.value = row.example_value;
    row.unit = row.example_unit;
  }
  data.target = data.example_target;
  data.names = ov::SymbolNames();  // the worked example's values are nobody's named values
  data.from_question = false;
}

bool holds_worked_example(const CapabilityPageData& data) {
  return !data.from_question && data.target == data.example_target &&
         std::all_of(data.inputs.begin(), data.inputs.end(), [](const FormInput& row) {
           // Values are compared as typed text, not as numbers: "2.0" differs from an example of
           // "2".
           return row.value == row.example_value && row.unit == row.example_unit;
         });
}

const char* form_hint(const CapabilityPageData& data) {
  if (data.target_choice)
    return "Choose the quantity to find, fill in the others (any unit of the right kind), then press Compute.";
  return holds_worked_example(data) ? "Fill in the inputs (prefilled with a worked example), then press Compute."
                                    : "Fill in the inputs, then press Compute.";
}

FormRequests show_form(CapabilityPage& page, const std::optional<std::string>& focus, const Palette& palette) {
  FormRequests asked;
  CapabilityPageData& data = page.data;
  panel::label("Compute", FontFamily::Bold, 17.0f);
  small_label(form_hint(data), palette.muted);
  vspace(6.0f);

  if (data.target_choice) {
    panel::label("Find", FontFamily::Bold, TextStyles::body);
    ImGui::SameLine();
    const std::string closed = find_chooser_text(data);
    note_drawn_text(closed);
    ImGui::SetNextItemWidth(std::min(ImGui::GetContentRegionAvail().x - 8.0f, 460.0f));
    // The capability's key is part of the id, so choosers of different capabilities do not share
    // toolkit state.
    const std::string id = "##find-" + data.key;
    if (ImGui::BeginCombo(id.c_str(), closed.c_str())) {
      show_target_options(data.inputs, data.target);
      ImGui::EndCombo();
    }
    vspace(4.0f);
  }

  std::vector<int> shown;
  shown.reserve(data.inputs.size());
  // Keeps indices into data.inputs: with inputs a, b, c and target b, shown holds 0 and 2. Without
  // a target every row is shown.
  for (std::size_t i = 0; i < data.inputs.size(); ++i)
    if (!data.target || data.inputs[i].symbol != *data.target) shown.push_back(static_cast<int>(i));

  const int columns = form_columns(ImGui::GetContentRegionAvail().x);
  if (!shown.empty() &&
      ImGui::BeginTable("##form-rows", columns, ImGuiTableFlags_SizingStretchSame | ImGuiTableFlags_NoPadOuterX)) {
    for (std::size_t k = 0; k < shown.size(); ++k) {
      // With two columns, k = 0, 2, 4 start new table rows; form_columns returns at least 1, so
      // the remainder is defined.
      if (k % static_cast<std::size_t>(columns) == 0) ImGui::TableNextRow();
      ImGui::TableNextColumn();
      FormInput& row = data.inputs[static_cast<std::size_t>(shown[k])];
      label_line(row, named_labels(page), palette);
      // Only text fields act on this; a boolean or choice row ignores it, and a hidden target row
      // is not reached.
      const bool take_focus = focus && *focus == row.symbol;
      // Set but not assigned from the result, so a later row cannot clear an earlier row's
      // request.
      if (entry_line(row, shown[k], take_focus)) asked.compute = true;
      vspace(4.0f);
    }
    ImGui::EndTable();
  }
  vspace(6.0f);

  if (compute_button(page.busy)) asked.compute = true;
  ImGui::SameLine();
  note_drawn_text("Reset");
  if (ImGui::Button("Reset", ImVec2(std::max(80.0f, ImGui::CalcTextSize("Reset").x + 20.0f), 30.0f)))
    asked.reset = true;
  note_widget_rect("Reset");
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Back to the worked example");
  if (page.busy) {
    ImGui::SameLine();
    spinner(palette.accent);
  }
  ImGui::SameLine();
  body_label("Runs on this computer, offline.", palette.muted);
  return asked;
}

}  // namespace orvane
