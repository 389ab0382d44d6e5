// The central panel's content: the not-understood panel when a question was not read,
// then the model overview or the page of one capability as a column of cards (the
// reading of the question, the header with its formula and conditions, the form, the
// outcome with its answer lines, the explanation and the figures).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "desktop_app.hpp"

namespace orvane {

// The frame's central_page hook.
void show_central_page(DesktopApp& app, ToolkitContext& ctx, const Palette& palette, float width);

// The cards of the shown capability page, and what the user's clicks ask of it.
void draw_capability_page(DesktopApp& app, ToolkitContext& ctx, const Palette& palette);

// ---- Texts of the page -------------------------------------------------------------

// The outcome card's heading for an outcome code.
std::string_view outcome_heading(std::string_view outcome);
// A computation's time: "0.50 ms" below 1 ms, "12.3 ms" below 100 ms, "250 ms" otherwise.
std::string elapsed_text(double ms);
// A value as the answer line shows it: at most 1,500 characters, then " …".
std::string shown_value_text(std::string_view value_text);
// What "Copy" puts on the clipboard: every digit, then " {unit}" when there is a unit.
std::string copied_text(const AnswerLine& line);
// "Read from the question: A = [[1, 2]], m = 3 kg." for the values read, each by its name
// on the page (its label's, else its input's symbol); a value the question names otherwise, which the page cannot
// call so, says so: "A = [[2, 1], [1, 1]] (I in the question)"; and so does a value
// called otherwise than its input because the question gives that input's name another
// value: "w = 2, 0, 1 (not the question's u)".
std::string read_from_question_text(const RoutedQuestion& routed, std::span<const FormLabel> labels);
// Which column of the coefficient matrix, and which entry of the solution, is which unknown
// of the system the question writes out: "Unknowns, in the order of the columns of A: x, y,
// z, w.", each with its value once a solution of one entry per unknown is shown ("x = 2,
// y = 2, z = 3, w = 3"). `matrix` is the matrix's name on the page; `solution` the first
// answer line of a solved result computed with the question's values, or null.
std::string unknowns_text(std::span<const std::string> unknowns, std::string_view matrix, const AnswerLine* solution);
// Under what was read, once the page computed other values than the question filled in.
inline constexpr std::string_view kEditedInputsLine =
    "Computed with the values now in the form, not those read from the question.";
// "{model display name} · {topic}" above the page's title.
std::string page_header_line(const CapabilityPage& page);
// Figures side by side: two from 900 points of available width, else one.
int figures_per_row(float available_width);
// A figure's title or caption as the window draws it: the blanks where it may not go on to
// a new line, those inside an expression it writes ("u x v", "|u x v| / 2", "ad - bc"),
// drawn as no-break spaces, which the window's wrapping does not break at. The figure's
// own text keeps its blanks.
std::string figure_text_as_drawn(std::string_view text);

}  // namespace orvane
