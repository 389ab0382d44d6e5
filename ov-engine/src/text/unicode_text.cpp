/*
 * Walks UTF-8 text one code point at a time and asks ICU's character database about the class of
 * each. Malformed input decodes to a negative value, which the class tests here answer with false.
 * Case changes go through UTF-16 strings in the root locale, so the result does not depend on the
 * user's language. Trimming returns views into the caller's text, which must outlive them, while
 * the other edits build new strings.
 */
#include "ov/unicode_text.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>
#include <unicode/utf8.h>

namespace ov::detail {

// U8_NEXT reads at least one byte, so `i` must be below the size on entry, and it leaves c
// negative for a malformed sequence.
std::int32_t decode_scalar(std::string_view s, std::size_t& i) {
  UChar32 c = 0;
  std::int32_t pos = static_cast<std::int32_t>(i);
  U8_NEXT(s.data(), pos, static_cast<std::int32_t>(s.size()), c);
  i = static_cast<std::size_t>(pos);
  return c;
}

bool has_white_space_property(std::int32_t c) { return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

bool is_alphabetic(std::int32_t c) { return c >= 0 && u_hasBinaryProperty(c, UCHAR_ALPHABETIC); }

bool is_numeric(std::int32_t c) {
  if (c < 0) return false;
  const auto mask = U_GET_GC_MASK(c);
  return (mask & (U_GC_ND_MASK | U_GC_NL_MASK | U_GC_NO_MASK)) != 0;
}

bool is_uppercase(std::int32_t c) {
  // The upper-case ASCII characters are A to Z: told without the character database.
  if (c >= 0 && c < 0x80) return c >= 'A' && c <= 'Z';
  return c >= 0 && u_hasBinaryProperty(c, UCHAR_UPPERCASE);
}

std::string remove_white(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t start = i;
    std::int32_t c = next_scalar(s, i);
    if (!is_white_space(c)) out.append(s.substr(start, i - start));
  }
  return out;
}

std::string lower_full(std::string_view s) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

// The length may change: "ß" becomes "SS".
std::string upper_full(std::string_view s) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())));
  u.toUpper(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::size_t count_scalars(std::string_view s) {
  std::size_t n = 0, i = 0;
  while (i < s.size()) {
    next_scalar(s, i);
    ++n;
  }
  return n;
}

std::string replace_minus_sign(std::string_view s) {
  static constexpr std::string_view kMinus = "\xE2\x88\x92";
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    // Near the end substr gives fewer than three bytes, which cannot match.
    if (s.substr(i, 3) == kMinus) {
      out.push_back('-');
      i += 3;
    } else {
      // Copying single bytes is enough: 0xE2 is a lead byte, so the pattern cannot match inside
      // another character.
      out.push_back(s[i++]);
    }
  }
  return out;
}

}  // namespace ov::detail

namespace ov {

std::string_view trim_white_start(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t next = begin;
    if (!detail::is_white_space(detail::next_scalar(s, next))) break;
    begin = next;
  }
  return s.substr(begin);
}

std::string_view trim_white(std::string_view s) {
  s = trim_white_start(s);
  std::size_t end = s.size();
  while (end > 0) {
    // Step back to the start of the last scalar.
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t probe = start;
    std::int32_t c = detail::next_scalar(s, probe);
    // When the last decoded sequence does not end exactly at `end`, the tail is malformed and
    // trimming stops there.
    if (probe != end || !detail::is_white_space(c)) break;
    end = start;
  }
  return s.substr(0, end);
}

}  // namespace ov
