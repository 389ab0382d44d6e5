// The Unicode White_Space property and stripping characters from the ends of a
// UTF-8 text (trimming White_Space alone is detail::trim_white).
// Inline, over the White_Space property of src/text/unicode_text.cpp.
#pragma once

#include <cstdint>
#include <string_view>

#include "ov/unicode_text.hpp"
#include "ov/utf8.hpp"

namespace ov {

// U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000; not the separators U+001C..U+001F.
inline bool is_white_space(char32_t c) { return detail::is_white_space(static_cast<std::int32_t>(c)); }

// Byte offset of the first character, from the left, that `removable` rejects.
template <class Pred>
std::size_t strip_left(std::string_view text, Pred removable) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t next = i;
    if (!removable(utf8::next(text, next))) break;
    i = next;
  }
  return i;
}

// Byte offset just past the last character, from the right, that `removable` rejects.
template <class Pred>
std::size_t strip_right(std::string_view text, Pred removable) {
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && utf8::is_continuation(static_cast<unsigned char>(text[start]))) --start;
    std::size_t i = start;
    if (!removable(utf8::next(text, i)) || i != end) break;  // i != end: malformed tail, kept
    end = start;
  }
  return end;
}

}  // namespace ov
