// Reading parts of JSON values: a string member of an object (the member named `key` when
// it is a string; nothing, or the fallback, when the value is no object, lacks the member
// or holds another kind there) and a number as a finite double.
// Implemented in src/json/json_value.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ov/json.hpp"

namespace ov {

const std::string* json_string_member(const JsonValue& obj, std::string_view key);
std::string json_string_or(const JsonValue& obj, std::string_view key, std::string_view fallback = {});
// A JSON number's text read as a double; nothing when it does not read or is not finite.
std::optional<double> finite_json_number(const JsonValue& value);

}  // namespace ov
