// Private: small text helpers shared by the reader's files.
#pragma once

#include <string>
#include <string_view>

#include "ov/builtins.hpp"

namespace ov::reader_detail {

// The word without its apostrophes ("don't" -> "dont").
inline std::string without_apostrophes(std::string_view word) {
  if (word.find('\'') == std::string_view::npos) return std::string(word);
  return replace_char_in_str(word, U'\'', "");
}

// Calls f on every piece of `text` split at `separator`, empty pieces included.
template <typename F>
void for_each_piece(std::string_view text, char separator, F f) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      f(text.substr(start));
      return;
    }
    f(text.substr(start, end - start));
    start = end + 1;
  }
}

// Calls f on every piece of a word split at its hyphens ("least-squares" gives "least"
// and "squares"), empty pieces included; a word without a hyphen has none.
template <typename F>
void for_each_hyphen_piece(std::string_view word, F f) {
  if (word.find('-') != std::string_view::npos) for_each_piece(word, '-', f);
}

// "[" + text + "]", built without the temporaries that make g++ warn.
inline std::string in_brackets(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('[');
  out.append(text);
  out.push_back(']');
  return out;
}

}  // namespace ov::reader_detail
