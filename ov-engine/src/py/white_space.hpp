// Private: the Unicode White_Space property (through ICU) and stripping characters from
// the ends of a UTF-8 text.
#pragma once

#include <unicode/uchar.h>

#include <string_view>

#include "py/utf8.hpp"

namespace ov {

// U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000; not the separators U+001C..U+001F.
inline bool is_white_space(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0;
}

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

inline std::string_view trim_white_space(std::string_view text) {
  const std::size_t from = strip_left(text, is_white_space);
  const std::string_view rest = text.substr(from);
  return rest.substr(0, strip_right(rest, is_white_space));
}

}  // namespace ov
