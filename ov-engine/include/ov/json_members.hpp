// Reading a string member of a JSON object: the member named `key` when it is a string;
// nothing (or the fallback) when the value is no object, lacks the member or holds
// another kind there. Implemented in src/json/json_value.cpp.
#pragma once

#include <string>
#include <string_view>

#include "ov/json.hpp"

namespace ov {

const std::string* json_string_member(const JsonValue& obj, std::string_view key);
std::string json_string_or(const JsonValue& obj, std::string_view key, std::string_view fallback = {});

}  // namespace ov
