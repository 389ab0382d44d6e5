/*
 * Draws the central panel: a model overview, or a capability page as a column of cards for the
 * question's reading, the header, the form, the outcome, its explanation and the figures. The
 * functions before the drawing section only build texts and numbers from their arguments. The card
 * functions draw from the page, while what the user asks for in them is gathered in local
 * variables. draw_capability_page carries those requests out after the last card, so that no card
 * is drawn from a page that has just been replaced.
 */
#include "page_view.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "capability_form.hpp"
#include "capability_page.hpp"
#include "model_overview.hpp"
#include "orvane/formula_tree.hpp"
#include "orvane/formula_widget.hpp"
#include "orvane/index_documents.hpp"
#include "page_widgets.hpp"
#include "question_routing.hpp"
#include "reading_lines.hpp"
#include "side_panel.hpp"
#include "text_capture.hpp"
#include "text_fit.hpp"
#include "ov/phrase_breaks.hpp"
#include "ov/unicode.hpp"

namespace orvane {

// ---- Texts -------------------------------------------------------------------------

std::string_view outcome_heading(std::string_view outcome) {
  struct Heading {
    std::string_view code, text;
  };
  static constexpr Heading kHeadings[] = {
      {"SOLVED", "Answer"},
      {"AMBIGUOUS", "More than one reading"},
      {"NO_SOLUTION", "No admissible answer"},
      {"OUT_OF_SCOPE", "Outside this model"},
      {"INVALID_INPUT", "An input cannot be used"},
      {"MISSING_INPUT", "A value is missing"},
      {"UNRECOGNIZED_FORMAT", "Not understood"},
  };
  // Codes must match exactly, case included; any other code, an empty one too, gets the general
  // heading below the loop.
  for (const Heading& h : kHeadings)
    if (h.code == outcome) return h.text;
  return "Not computed";
}

std::string elapsed_text(double ms) {
  // NaN fails both comparisons below and would reach the last format, whose spelling of it differs
  // between C libraries.
  if (std::isnan(ms)) return "NaN ms";
  char buffer[64];
  // Fewer decimals as the time grows: 0.256 gives "0.26 ms", 12.34 gives "12.3 ms" and 250.7 gives
  // "251 ms". The choice is made before rounding, so 99.96 still shows as "100.0 ms".
  const char* format = ms < 1.0 ? "%.2f ms" : ms < 100.0 ? "%.1f ms" : "%.0f ms";
  std::snprintf(buffer, sizeof buffer, format, ms);
  return buffer;
}

// The cut serves the answer line alone; the Copy button and the hover text take full_text instead.
std::string shown_value_text(std::string_view value_text) { return cut_text(value_text, 1500, " \u2026"); }

std::string copied_text(const AnswerLine& line) {
  if (line.unit.empty()) return line.full_text;
  return line.full_text + " " + line.unit;
}

// Lists each input as "name = value unit", under the page's label where it has one and the input's
// symbol otherwise. An input "b" of value 3 that the question calls "c" reads "b = 3 (c in the
// question)". The caller checks that there are inputs, since an empty list would leave only the
// prefix and a full stop.
std::string read_from_question_text(const RoutedQuestion& routed, std::span<const FormLabel> labels) {
  std::string out = "Read from the question: ";
  bool first = true;
  for (const ReadInput& input : routed.inputs) {
    if (!first) out += ", ";
    first = false;
    const auto label = std::find_if(labels.begin(), labels.end(),
                                    [&](const FormLabel& l) { return l.symbol == input.symbol; });
    const std::string& shown = label != labels.end() ? label->name : input.symbol;
    out += shown + " = " + input.value;
    if (!input.unit.empty()) out += " " + input.unit;
    // A value the page cannot call by the question's name: both names, so that the page
    // does not seem to have swapped the user's values; and one called otherwise than its
    // input because the question gives that name another value (an unknown of its
    // system, "b"), which says so.
    const auto gives = [&](std::span<const std::string> names) {
      return std::find(names.begin(), names.end(), input.symbol) != names.end();
    };
    if (!input.question_name.empty() && input.question_name != shown)
      out += " (" + input.question_name + " in the question)";
    else if (input.question_name.empty() && shown != input.symbol && (gives(routed.unused_names) || gives(routed.unknowns)))
      out += " (not the question's " + input.symbol + ")";
  }
  out += ".";
  return out;
}

// With the matrix "A", the unknowns x and y and a solution "[2, 3]", the line ends "of A: x = 2, y
// = 3."; without a usable solution it ends "of A: x, y.".
std::string unknowns_text(std::span<const std::string> unknowns, std::string_view matrix, const AnswerLine* solution) {
  // The entries of a solution shown as a list of numbers, "[2, 2, 3, 3]".
  std::vector<std::string_view> entries;
  if (solution != nullptr) {
    std::string_view list = ov::trim_white(solution->value_text);
    // The first bracket after the opening one must be the closing one at the end. In "[2, 3]" it
    // is found at 4 = 6 - 2; a nested list such as "[[1, 2], [3, 4]]" fails the test and leaves
    // the entries empty.
    if (list.size() >= 2 && list.front() == '[' && list.back() == ']' &&
        list.substr(1).find_first_of("[]") == list.size() - 2) {
      list = list.substr(1, list.size() - 2);
      for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        entries.push_back(ov::trim_white(list.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
      }
    }
    // Entries are paired with unknowns by position, so when the counts differ all the values are
    // dropped rather than put beside the wrong names.
    if (entries.size() != unknowns.size()) entries.clear();
  }
  std::string out = "Unknowns, in the order of the columns of ";
  out.append(matrix).append(": ");
  for (std::size_t k = 0; k < unknowns.size(); ++k) {
    if (k > 0) out += ", ";
    out += unknowns[k];
    if (!entries.empty()) out.append(" = ").append(entries[k]);
  }
  out += ".";
  return out;
}

std::string page_header_line(const CapabilityPage& page) {
  // The registration's id goes before the one in the page's data, and an id the catalog does not
  // hold is shown as it is.
  const std::string_view id = page.registration ? page.registration->id : page.data.model;
  const IndexModel* model = catalog_model(id);
  return (model ? model->display : std::string(id)) + " \u00B7 " + page.topic;
}

int figures_per_row(float available_width) { return available_width >= 900.0f ? 2 : 1; }

// Lets a title or caption wrap at phrase breaks only, by turning every other blank into a no-break
// space, at which the toolkit does not wrap. With "A  B C" and a break at 1, both blanks after A
// stay ordinary and the one before C becomes a no-break space.
std::string figure_text_as_drawn(std::string_view text) {
  const std::vector<std::size_t> breaks = ov::phrase_breaks(text);
  std::string drawn;
  // A no-break space takes more bytes in UTF-8 than a blank; the extra quarter saves most regrowth
  // and is not a limit.
  drawn.reserve(text.size() + text.size() / 4);
  auto next_break = breaks.begin();
  bool at_break = false;  // in the run of blanks that starts at a phrase break
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ') {
      at_break = false;
      drawn += text[i];
      continue;
    }
    // The breaks are byte positions that must ascend and fall on blanks: one that does not would
    // never be passed, and the breaks after it would be ignored.
    if (next_break != breaks.end() && *next_break == i) {
      at_break = true;
      ++next_break;
    }
    drawn += at_break ? std::string_view(" ") : kNoBreakSpace;
  }
  return drawn;
}

// ---- Drawing -----------------------------------------------------------------------

namespace {

constexpr float kCardGap = 10.0f;

ImU32 packed(Rgba8 colour) { return ImGui::ColorConvertFloat4ToU32(to_imgui_colour(colour)); }

// At least 1, so that the widths and heights worked out from it stay positive in a very narrow
// window.
float available_width() { return std::max(ImGui::GetContentRegionAvail().x, 1.0f); }

void end_card_gap() { vspace(kCardGap); }

// How far a hover text keeps from the window's sides.
constexpr float kHoverMargin = 16.0f;

// A hover text that wraps inside the window: every digit of a large answer (a 10 x 10
// matrix) is one line far wider than the window, of which the toolkit would show only the
// part up to its right edge. Lines break after a comma where one fits, for the toolkit's
// own wrapping breaks after a decimal point too and would cut a number in two; a piece
// wider than the window alone is left to that wrapping.
void wrapped_hover_text(std::string_view text) {
  const float padding = ImGui::GetStyle().WindowPadding.x;
  // Margin and padding count on both sides: a work area 1000 wide with a padding of 8 leaves 1000
  // - 2 * (16 + 8) = 952 points.
  const float width = std::max(ImGui::GetMainViewport()->WorkSize.x - 2.0f * (kHoverMargin + padding), 1.0f);
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(width);
  std::size_t line = 0;
  float line_width = 0.0f;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t comma = text.find(',', at);
    // The comma belongs to the piece before it, so no line starts with one; the text after the
    // last comma is the final piece.
    const std::size_t end = comma == std::string_view::npos ? text.size() : comma + 1;
    const float piece = ImGui::CalcTextSize(text.data() + at, text.data() + end).x;
    // `at > line` asks for at least one piece on the current line; without it, a first piece wider
    // than the window would put an empty line above itself.
    if (at > line && line_width + piece > width) {
      ImGui::TextUnformatted(text.data() + line, text.data() + at);
      line = at;
      line_width = 0.0f;
    }
    line_width += piece;
    at = end;
  }
  // The loop draws a line only when the next piece overflows it, so the last line is still waiting
  // here.
  ImGui::TextUnformatted(text.data() + line, text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

FormulaFontSet formula_fonts() {
  // 21 is the size at which the three formula families are baked, so font_for finds them without a
  // size gap.
  return FormulaFontSet{font_for(FontFamily::Proportional, TextStyles::body), font_for(FontFamily::Math, 21.0f),
                        font_for(FontFamily::MathIt, 21.0f), font_for(FontFamily::MathBf, 21.0f)};
}

bool same_capability(const std::string_view model_a, std::string_view key_a, std::string_view model_b,
                     std::string_view key_b) {
  return model_a == model_b && key_a == key_b;
}

// The unknowns of the system the question writes, by the name the page gives its
// coefficient matrix, with the solution computed from the question's own values.
std::string system_unknowns_line(const RoutedQuestion& routed, const CapabilityPage& page) {
  std::string matrix = "A";
  // The first matrix input counts as the coefficient matrix; "A" stands when the page has none.
  for (const FormInput& row : page.data.inputs)
    if (row.type == "matrix") {
      matrix = row.symbol;
      break;
    }
  for (const FormLabel& label : named_labels(page))
    if (label.symbol == matrix) matrix = label.name;
  // The values are added only while they answer the question as asked: a solved result with at
  // least one line, computed from inputs the user had not edited. The first answer line is taken
  // as the solution.
  const bool own_values = page.result && page.result->solved && !page.result->lines.empty() && !page.computed_edited;
  return unknowns_text(routed.unknowns, matrix, own_values ? &page.result->lines.front() : nullptr);
}

// The reading card; a reading chosen under "Or read as:" goes into `chosen`.
bool reading_card(const DesktopApp& app, const CapabilityPage& page, const Palette& palette,
                  std::optional<ModelRef>& chosen) {
  // Returns false, with nothing drawn, unless the question was opened on this very capability and
  // the capability is either the reader's first choice or one of its alternatives. The caller then
  // leaves out the gap below the card too.
  if (!app.question_capability || !app.routed) return false;
  const std::string_view model = page.data.model;
  if (!same_capability(app.question_capability->model_id, app.question_capability->key, model, page.key)) return false;
  const RoutedQuestion& routed = *app.routed;
  // The message, the values read, the unknowns and the unused values belong to the reader's first
  // choice, so they are shown on that page and not on an alternative's.
  const bool own = same_capability(routed.capability.model_id, routed.capability.key, model, page.key);
  bool alternative = false;
  for (const CatalogHit& hit : routed.alternatives)
    alternative = alternative || same_capability(hit.model_id, hit.key, model, page.key);
  if (!own && !alternative) return false;

  Card card(page_card(palette), available_width());
  show_read_as_line(shown_title(page), own, palette);
  panel::question_label(routed.question, palette.muted);
  // The reader's words on a question the user has since answered in the form are spent.
  if (own && !routed.answered && !routed.message.empty() && !page.computed_edited)
    body_label(shown_reading_message(page, routed.message), palette.bad);
  if (own && !routed.inputs.empty()) body_label(read_from_question_text(routed, named_labels(page)), palette.muted);
  if (own && !routed.unknowns.empty()) body_label(system_unknowns_line(routed, page), palette.muted);
  if (own)
    for (const std::string& note : routed.unused_values) body_label("Not used: " + note + ".", palette.muted);
  if (page.computed_edited) body_label(kEditedInputsLine, palette.muted);

  // Each other reading by the title its page would show, in the question's names.
  std::vector<CatalogHit> named;
  named.reserve(routed.alternatives.size() + 1);
  const auto offer = [&](const CatalogHit& hit) {
    if (same_capability(hit.model_id, hit.key, model, page.key)) return;
    named.push_back(hit);
    named.back().title = reading_title(routed, hit);
  };
  // The first choice is offered along with the alternatives, so that a user who went to an
  // alternative can return; `offer` leaves out the page already shown.
  offer(routed.capability);
  for (const CatalogHit& hit : routed.alternatives) offer(hit);
  // Pointers are taken only when `named` is complete, since a vector that grows may move its
  // elements.
  std::vector<const CatalogHit*> others;
  others.reserve(named.size());
  for (const CatalogHit& hit : named) others.push_back(&hit);
  if (!others.empty()) show_other_readings_line(others, model, palette, chosen);
  return true;
}

void header_card(const CapabilityPage& page, const Palette& palette) {
  Card card(page_card(palette), available_width());
  panel::label(page_header_line(page), FontFamily::Bold, 11.5f, palette.muted);
  panel::label(shown_title(page), FontFamily::Bold, 24.0f);
  const CapData* cap = shown_cap_data(page);
  // Without capability data the card ends after its two title lines.
  if (!cap) return;
  const ImGuiMathFonts fonts(formula_fonts());
  if (!cap->eq.empty() || cap->math) {
    vspace(4.0f);
    std::vector<EquationRunView> runs;
    runs.reserve(cap->eq.size());
    for (const EqRun& run : cap->eq) runs.push_back({run.text, run.style});
    // The box lasts until the end of this block, so the purpose and the conditions are drawn below
    // it and not inside.
    Card box(CardLook{palette.field, palette.line, 8.0f, ImVec2(14.0f, 10.0f)}, available_width());
    show_main_formula(fonts, cap->math ? &*cap->math : nullptr, runs, packed(palette.text));
  }
  if (!cap->purpose.empty()) {
    vspace(4.0f);
    // Beside a result of numbers not all read as typed, what the purpose says of exactness
    // holds of the numbers as read.
    const bool as_read = page.result && page.result->read_rounded && speaks_of_exactness(cap->purpose);
    body_label(as_read ? said_of_numbers_as_read(cap->purpose) : cap->purpose);
  }
  if (!cap->conditions.empty()) {
    vspace(4.0f);
    show_section_heading(palette.muted, "Holds when");
    for (std::size_t i = 0; i < cap->conditions.size(); ++i) {
      const MathTree* tree = nullptr;
      // The list of trees may be shorter than the list of conditions, and an entry may be unset or
      // refused by validate_math_tree; in each case the tree stays null and the condition's text
      // is passed on without it.
      if (i < cap->cond_math.size() && cap->cond_math[i] && !validate_math_tree(*cap->cond_math[i]))
        tree = &*cap->cond_math[i];
      ImGui::PushID(static_cast<int>(i));
      show_condition_formula(fonts, tree, cap->conditions[i], packed(palette.accent), packed(palette.text));
      ImGui::PopID();
    }
  }
}

void answer_line(const AnswerLine& line, const Palette& palette) {
  const float avail = available_width();
  ImGui::BeginGroup();
  // Keeps 60 points free at the right for the Copy button. The wrap position counts from the
  // window's left side and not from the cursor, hence the added cursor position.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(avail - 60.0f, 1.0f));
  panel::label(line.symbol, FontFamily::Monospace, 17.0f, palette.accent);
  // No spacing between the parts, as the blanks inside " = " and before the unit already separate
  // them.
  ImGui::SameLine(0.0f, 0.0f);
  panel::label(" = ", FontFamily::Monospace, 17.0f, palette.muted);
  ImGui::SameLine(0.0f, 0.0f);
  panel::label(shown_value_text(line.value_text), FontFamily::Bold, 19.0f, palette.text);
  if (!line.unit.empty()) {
    ImGui::SameLine(0.0f, 0.0f);
    panel::label(" " + line.unit, FontFamily::Proportional, 16.0f, palette.text);
  }
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  // Asks about the last item, which is the whole group at this point, so hovering over the symbol,
  // the value or the unit brings up every digit. The test has to stay ahead of the button.
  if (ImGui::IsItemHovered()) wrapped_hover_text(line.full_text);
  ImGui::SameLine();
  note_drawn_text("Copy");
  if (ImGui::Button("Copy")) ImGui::SetClipboardText(copied_text(line).c_str());
  note_widget_rect("Copy");
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Copy every digit");
  if (!line.meaning.empty()) small_label(line.meaning, palette.muted);
}

void outcome_card(const ComputeResult& result, const Palette& palette) {
  Card card(page_card(palette), available_width());
  panel::label(outcome_heading(result.outcome), FontFamily::Bold, 17.0f, result.solved ? palette.good : palette.bad);
  // An outcome without a solution shows its message and nothing more: no method, assumptions or
  // time.
  if (!result.solved) {
    body_label(result.message);
    return;
  }
  int index = 0;
  for (const AnswerLine& line : result.lines) {
    // Each line has a button labelled "Copy"; the index gives each its own identity, without which
    // the toolkit would confuse their clicks.
    ImGui::PushID(index++);
    {
      Card box(CardLook{palette.field, std::nullopt, 8.0f, ImVec2(12.0f, 8.0f)}, available_width());
      answer_line(line, palette);
    }
    vspace(2.0f);
    ImGui::PopID();
  }
  if (!result.method.empty()) small_label(result.method, palette.muted);
  if (!result.assumptions.empty()) {
    std::string text = "Assumes: ";
    for (std::size_t i = 0; i < result.assumptions.size(); ++i) {
      if (i) text += "; ";
      text += result.assumptions[i];
    }
    small_label(text, palette.muted);
  }
  small_label("Computed in " + elapsed_text(result.elapsed_ms) + " on this computer.", palette.muted);
}

void figure_card(const FigureTexture& figure, float width, const Palette& palette) {
  Card card(page_card(palette), width);
  panel::label(figure_text_as_drawn(figure.figure.title), FontFamily::Bold, 15.0f);
  if (figure.texture && figure.texture->width > 0) {
    // Drawn at no more than 0.8 of the texture's width, and narrower where the card is: a 1000 x
    // 500 texture becomes 600 x 300 in 600 points and 800 x 400 in 900. The test above keeps a
    // zero width out of the division.
    const float w = std::min(available_width(), 0.8f * static_cast<float>(figure.texture->width));
    const float h = w * static_cast<float>(figure.texture->height) / static_cast<float>(figure.texture->width);
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(figure.texture->id)), ImVec2(w, h));
  } else {
    body_label("This figure could not be drawn.", palette.bad);
  }
  if (!figure.figure.caption.empty()) small_label(figure_text_as_drawn(figure.figure.caption), palette.muted);
}

void figures_section(const CapabilityPage& page, const Palette& palette) {
  if (page.figure_textures.empty()) {
    // The absence of figures is mentioned only for a solved result with no computation running;
    // otherwise the section stays blank.
    if (page.result && page.result->solved && !page.busy) body_label("No figure is drawn for these inputs.", palette.muted);
    return;
  }
  show_section_heading(palette.muted, "Figures for these inputs");
  const float avail = available_width();
  const int per_row = figures_per_row(avail);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // Two cards share what the spacing leaves: 1000 points with a spacing of 8 give 496 each.
  const float width = per_row == 2 ? (avail - spacing) * 0.5f : avail;
  // A row is as tall as its tallest card: the toolkit moves on below the last card of a
  // line, so a taller card before it would reach into the next row.
  float row_bottom = 0.0f;
  for (std::size_t i = 0; i < page.figure_textures.size(); ++i) {
    const bool row_starts = i % static_cast<std::size_t>(per_row) == 0;
    if (!row_starts) ImGui::SameLine();
    ImGui::PushID(static_cast<int>(i));
    figure_card(page.figure_textures[i], width, palette);
    ImGui::PopID();
    panel::note_widget_rect(page.figure_textures[i].figure.title);
    // Reads the rectangle of the last item, so it must come before anything else is drawn after
    // the card.
    const float bottom = ImGui::GetItemRectMax().y;
    row_bottom = row_starts ? bottom : std::max(row_bottom, bottom);
    // The last figure ends its row even when it stands alone in it.
    const bool row_ends = (i + 1) % static_cast<std::size_t>(per_row) == 0 || i + 1 == page.figure_textures.size();
    if (row_ends) {
      // Makes up the difference to the tallest card: with bottoms at 500 and 420 the toolkit would
      // go on below 420, so 80 points are added before the gap between rows.
      vspace(row_bottom - bottom);
      vspace(8.0f);
    }
  }
}

}  // namespace

void draw_capability_page(DesktopApp& app, ToolkitContext& ctx, const Palette& palette) {
  auto* page = std::get_if<CapabilityPage>(&app.page);
  if (!page) return;
  // Taken out of the application state so that the request serves one frame; left there, it would
  // be handed to the form again in every later frame.
  const std::optional<std::string> focus = std::exchange(app.focus_input, std::nullopt);
  std::optional<ModelRef> chosen;
  FormRequests asked;

  if (reading_card(app, *page, palette, chosen)) end_card_gap();
  header_card(*page, palette);
  end_card_gap();
  {
    Card card(page_card(palette), available_width());
    asked = show_form(*page, focus, palette);
  }
  end_card_gap();
  if (page->result) {
    outcome_card(*page->result, palette);
    end_card_gap();
    // The explanation is shown beside a solved result only, even if another outcome carries one.
    if (page->result->solved && page->result->explanation) {
      {
        Card card(page_card(palette), available_width());
        panel::label("What this means", FontFamily::Bold, 17.0f);
        body_label(*page->result->explanation);
      }
      end_card_gap();
    }
  }
  figures_section(*page, palette);

  // The order matters. The example values are put back before start_compute hands over the page's
  // request, so a reset also computes the example. The chosen reading comes last because it may
  // replace the page, after which `page` must not be used.
  if (asked.reset) reset_to_example(page->data);
  if (asked.compute || asked.reset) start_compute(app, ctx);
  if (chosen) apply_routed_question(app, ctx, chosen->model_id, chosen->key);
}

void show_central_page(DesktopApp& app, ToolkitContext& ctx, const Palette& palette, float width) {
  // A closest capability chosen there replaces the page before it is drawn below.
  show_not_understood_card(app, ctx, palette);
  if (std::holds_alternative<HomePage>(app.page)) {
    // Home is the overview of the built-in model, drawn by the same function as a model's own
    // overview page.
    show_model_overview(width, app, ctx, palette, kModelId);
  } else if (const auto* overview = std::get_if<ModelOverviewPage>(&app.page)) {
    const std::string model_id = overview->model_id;  // a link may replace the page
    show_model_overview(width, app, ctx, palette, model_id);
  } else {
    draw_capability_page(app, ctx, palette);
  }
  // Leaves blank space under the last card of whichever page was drawn, so that it can be scrolled
  // clear of the panel's lower edge.
  ImGui::Dummy(ImVec2(0.0f, 24.0f));
}

}  // namespace orvane
