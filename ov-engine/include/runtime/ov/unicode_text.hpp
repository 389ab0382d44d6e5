// Unicode character data for reading user texts: White_Space, Alphabetic, full
// lower-casing and character counts, over UTF-8.
// Implemented in src/text/unicode_text.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ov/unicode.hpp"

namespace ov::detail {

// The scalar at s[i] decoded from its UTF-8 bytes, as next_scalar reads one past ASCII.
std::int32_t decode_scalar(std::string_view s, std::size_t& i);
// The White_Space property of a scalar past ASCII, from the character database.
bool has_white_space_property(std::int32_t c);

// Decodes the scalar at s[i] (i < s.size()) and advances i; an ill-formed sequence
// yields -1 and advances past its bytes. Every character of every input passes here, and
// an ASCII one is its byte.
inline std::int32_t next_scalar(std::string_view s, std::size_t& i) {
  const auto byte = static_cast<unsigned char>(s[i]);
  if (byte < 0x80) {
    ++i;
    return byte;
  }
  return decode_scalar(s, i);
}

// In ASCII the property holds for the tab, line feed, vertical tab, form feed, carriage
// return and space alone.
inline bool is_white_space(std::int32_t c) {
  if (c >= 0 && c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return has_white_space_property(c);
}
bool is_alphabetic(std::int32_t c);
// General category Nd, Nl or No (a digit of any script, a Roman numeral, a superscript).
bool is_numeric(std::int32_t c);
// The Uppercase property.
bool is_uppercase(std::int32_t c);

using ov::trim_white;
using ov::trim_white_start;
// Removes every Unicode White_Space character.
std::string remove_white(std::string_view s);
// Full Unicode lower-casing (root locale).
std::string lower_full(std::string_view s);
// Full Unicode upper-casing (root locale): one character may become several ("ß" -> "SS").
std::string upper_full(std::string_view s);
// Number of Unicode scalar values.
std::size_t count_scalars(std::string_view s);
// Replaces every U+2212 MINUS SIGN by '-'.
std::string replace_minus_sign(std::string_view s);

}  // namespace ov::detail
