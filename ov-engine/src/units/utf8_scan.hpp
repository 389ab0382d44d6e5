// Code-point scanning of UTF-8 text for the unit and quantity readers, on top of the
// engine's Unicode text helpers (trimming and counting come from there).
#pragma once

#include <unicode/utf8.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "ov/unicode_text.hpp"

namespace ov::units_detail {

using detail::is_white_space;

// The code point at `i` (U+FFFD for a malformed sequence); `i` moves past it.
inline char32_t next_code_point(std::string_view s, std::size_t& i) {
  const std::int32_t c = detail::next_scalar(s, i);
  return c < 0 ? char32_t{0xFFFD} : static_cast<char32_t>(c);
}

inline void append_utf8(std::string& out, char32_t c) {
  char buf[4];
  int32_t n = 0;
  UBool err = false;
  U8_APPEND(reinterpret_cast<uint8_t*>(buf), n, 4, static_cast<UChar32>(c), err);
  if (!err) out.append(buf, static_cast<std::size_t>(n));
}

}  // namespace ov::units_detail
