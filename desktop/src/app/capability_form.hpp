// The form card of a capability page: the rows of the page's request, the "Find"
// chooser where the capability lets the user pick the quantity to find, and the Compute
// and Reset buttons. It edits the page's data in place and reports what was asked.
#pragma once

#include <optional>
#include <string>

#include "desktop_app.hpp"

namespace orvane {

struct FormRequests {
  bool compute = false;
  bool reset = false;
};

// Draws the form's content (inside its card). `focus` names the input whose value field
// takes the keyboard focus in this frame.
FormRequests show_form(CapabilityPage& page, const std::optional<std::string>& focus, const Palette& palette);

// Inputs side by side for an available width: one per 330 points, one to three.
int form_columns(float available_width);

// The closed text of the "Find" chooser: "{symbol} — {meaning}" of the target's row, the
// target itself when no row has that symbol, empty without a target.
std::string find_chooser_text(const CapabilityPageData& data);

// The hint of a text field by the row's type and whether it is required; empty for none.
const char* value_field_hint(const FormInput& row);

// The closed text of a row's chooser: its value, or "— choose —" / "— default —".
std::string choice_chooser_text(const FormInput& row);

// Puts the worked example back: every row's example value and unit, and the example's
// target; the page no longer speaks a question's names nor holds its values.
void reset_to_example(CapabilityPageData& data);

// Whether the form holds the worked example: every row its example value and unit, and
// the example's target, none of them a question's.
bool holds_worked_example(const CapabilityPageData& data);

// The hint above the form: how to choose the quantity to find where the capability lets
// the user, else how to fill the form, which names the worked example only while the form
// holds it (after a question it holds the values read, or nothing).
const char* form_hint(const CapabilityPageData& data);

}  // namespace orvane
