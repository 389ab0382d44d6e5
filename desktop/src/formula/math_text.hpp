// Small helpers shared by the typesetter's files: node arguments and UTF-8 code points.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/formula_tree.hpp"

namespace orvane::detail {

// The node's argument i as text; "" when missing or not a string.
std::string_view text_arg(const ov::JsonArray& node, std::size_t i);
// The node's argument i, or nullptr when missing.
const ov::JsonValue* node_arg(const ov::JsonArray& node, std::size_t i);
// The tag of a node, or "" for a value that is not one.
std::string_view node_tag(const ov::JsonValue& v);

std::vector<char32_t> code_points(std::string_view text);
std::size_t code_point_count(std::string_view text);
bool is_one_of(std::string_view text, std::initializer_list<std::string_view> options);

}  // namespace orvane::detail
