// Membership in the reader's word tables and punctuation sets. The tables are short:
// a linear scan that compares lengths first allocates nothing and stays fast.
#include "ov/builtins.hpp"
#include "ov/reader.hpp"
#include "ov/reader_words.hpp"

namespace ov {

bool in_word_list(std::span<const std::string_view> list, std::string_view word) {
  for (std::string_view entry : list)
    if (entry.size() == word.size() && entry == word) return true;
  return false;
}

bool in_punctuation_set(const Token& token, std::string_view set) {
  return token.kind == TokenKind::Punct && !token.text.empty() && str_contains(token.text, set);
}

}  // namespace ov
