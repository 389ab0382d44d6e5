// Reading numbers from user texts and writing input values inside messages.
// Implemented in src/text/number_grammar.cpp and src/text/input_numbers.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ov/json.hpp"

namespace ov {

// A floating-point literal with optional sign, "inf", "infinity" or "nan", and "_"
// only between two digits; nothing for any other text. The runtime's float() reads
// strings through it too.
std::optional<double> parse_float_text(std::string_view text);

// One input value as a finite double, or the message for the input `symbol`
// ("x: 'abc' is not a number", "x: expected a number, got True",
// "x: 'inf' is not a finite number", "x: 1e400 lies beyond the double range (about
// 1.8e308)"). Commas are dropped, never read as points.
std::variant<double, std::string> read_input_number(std::string_view symbol, const InputValue& value);

// The message for the input `symbol` where its value is a number written in digits that
// lies beyond the double range, named as typed: "x: 1e400 lies beyond the double range
// (about 1.8e308)". Nothing for any other value: a number within the range (1e-400,
// which rounds to 0, too), "inf", a text that is no number.
std::optional<std::string> beyond_double_range(std::string_view symbol, const InputValue& value);

// Whether a text is read as an exact whole number: optional sign (also U+2212), then an
// ASCII digit, then digits, "," and "_" only.
bool looks_like_integer_text(std::string_view text);

// A JSON value in the runtime's literal style: None, True, 'text', [1, 2.5], {'a': 1}.
std::string format_input_value(const JsonValue& value);
// An input value as it is quoted in messages: texts in quotes.
std::string input_value_literal(const InputValue& value);
// As input_value_literal, but a text is given bare.
std::string input_value_text(const InputValue& value);
// "[", the literals joined by ", ", "]".
std::string input_list_literal(const std::vector<InputValue>& values);

}  // namespace ov
