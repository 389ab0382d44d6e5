/*
 * Reads tags and arguments out of formula nodes, giving an empty result for a wrong shape instead
 * of failing, and decodes or counts the UTF-8 code points of their texts.
 */
#include "math_text.hpp"

#include <unicode/utf8.h>

namespace orvane::detail {

std::string_view text_arg(const ov::JsonArray& node, std::size_t i) {
  if (i >= node.size() || !node[i].is_string()) return {};
  return node[i].as_string();
}

const ov::JsonValue* node_arg(const ov::JsonArray& node, std::size_t i) {
  return i < node.size() ? &node[i] : nullptr;
}

std::string_view node_tag(const ov::JsonValue& v) {
  if (!is_math_node(v)) return {};
  return v.as_array()[0].as_string();
}

std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::int32_t n = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < n) {
    UChar32 c;
    U8_NEXT(s, i, n, c);
    // U8_NEXT gives a negative value for malformed bytes and still moves i forward, so the loop
    // ends and the bad sequence becomes a replacement character.
    out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  return out;
}

std::size_t code_point_count(std::string_view text) {
  std::size_t count = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped: "é" is C3 A9 and counts as 1.
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> options) {
  for (std::string_view o : options) {
    if (text == o) return true;
  }
  return false;
}

}  // namespace orvane::detail
