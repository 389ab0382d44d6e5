#include "text_trim.hpp"

#include <cstdint>

namespace orvane {

namespace {

bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes the character starting at `i`; its length in `len`. A malformed byte reads as
// itself with length 1, which is never white space above 0x7F.
std::uint32_t decode_at(std::string_view s, std::size_t i, std::size_t& len) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) {
    len = 1;
    return 0xFFFFFFFFu;
  }
  std::uint32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    unsigned char cont = static_cast<unsigned char>(s[i + k]);
    if ((cont & 0xC0) != 0x80) {
      len = 1;
      return 0xFFFFFFFFu;
    }
    c = (c << 6) | (cont & 0x3F);
  }
  len = n;
  return c;
}

}  // namespace

std::string_view trim_text_start(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t len = 1;
    if (!is_white_space(decode_at(text, i, len))) break;
    i += len;
  }
  return text.substr(i);
}

std::string_view trim_text(std::string_view text) {
  text = trim_text_start(text);
  // Walk forward, remembering where the last non-white character ends.
  std::size_t end = 0, i = 0;
  while (i < text.size()) {
    std::size_t len = 1;
    std::uint32_t c = decode_at(text, i, len);
    i += len;
    if (!is_white_space(c)) end = i;
  }
  return text.substr(0, end);
}

}  // namespace orvane
