// The normal form of a word and the content words of a text. The rules are a few fixed
// endings, not a stemmer: "matrices" becomes "matrice" and does not meet "matrix".
#include <string>
#include <string_view>
#include <vector>

#include "ov/builtins.hpp"
#include "ov/reader.hpp"
#include "ov/reader_words.hpp"
#include "ov/unicode_text.hpp"
#include "reader_text.hpp"

namespace ov {

std::string normalise_word(std::string_view word) {
  for (const GreekLetterName& g : GREEK_LETTER_NAMES)
    if (word == g.letter) return std::string(g.name);
  if (word == "times") return std::string(word);
  const std::size_t n = detail::count_scalars(word);
  if (n <= 3) return std::string(word);
  if (n >= 5 && word.ends_with("ies")) return std::string(word.substr(0, word.size() - 3)) + "y";
  if (word.ends_with("s") && !word.ends_with("ss") && !word.ends_with("us") && !word.ends_with("is"))
    return std::string(word.substr(0, word.size() - 1));
  return std::string(word);
}

std::vector<std::string> content_words(std::string_view text) { return content_words(tokenize_question(text)); }

std::vector<std::string> content_words(std::span<const Token> tokens) {
  std::vector<std::string> out;
  for (const Token& token : tokens) {
    if (token.kind != TokenKind::Word) continue;
    const std::string w = reader_detail::without_apostrophes(token.word);
    std::string nw = normalise_word(w);
    const bool stop = in_word_list(STOP_WORDS, w) || in_word_list(STOP_WORDS, nw);
    if (!stop) out.push_back(std::move(nw));
    reader_detail::for_each_hyphen_piece(w, [&](std::string_view piece) {
      if (!piece.empty() && !in_word_list(STOP_WORDS, piece)) out.push_back(normalise_word(piece));
    });
  }
  return out;
}

}  // namespace ov
