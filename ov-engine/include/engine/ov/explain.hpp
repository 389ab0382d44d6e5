// Explanation templates: "The matrix {in:A} is factored into {out:L}." filled with the
// inputs and outputs of one computation.
// Implemented in src/explain/.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ov/json.hpp"

namespace ov {

// `data` is {"inputs": {symbol: {"value", "unit"}}, "outputs": {...}}. Placeholders are
// {in:NAME}, {out:NAME}, {val:NAME} and {unit:NAME}; any other "{" is plain text.
// Nothing when some placeholder cannot be filled: a half-filled sentence is never given.
std::optional<std::string> fill_explanation(std::string_view template_text, const JsonValue& data);

// The text of one value in an explanation: whole numbers as written, other numbers at 6
// significant digits, booleans as yes/no, {"re", "im"} as "1 - 2i", lists in brackets.
std::optional<std::string> explain_value_text(const JsonValue& value);

}  // namespace ov
