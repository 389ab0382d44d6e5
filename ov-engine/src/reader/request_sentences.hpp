// Private: the sentences and request words of a question as the readers of what it asks
// tell them (asked_output.cpp, yes_or_no_questions.cpp, named_methods.cpp,
// solutions_asked.cpp, curves_asked.cpp, names_never_given.cpp), and the word token a
// question said otherwise is written with.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formula_signs.hpp"
#include "linear_equations.hpp"
#include "ov/reader.hpp"
#include "ov/reader_words.hpp"

namespace ov::reader_detail {

// Whether the token is a request word ("find", "what", "compute", ...).
inline bool is_request_word(const Token& t) {
  return t.kind == TokenKind::Word && in_word_list(REQUEST_WORDS, t.word);
}

// Whether the request word right before `name` asks for that name's value at a point, the
// data's own variable there ("estimate y at x = 2"): the request word, the name, "at", a
// word, "=" and a number.
inline bool asks_value_at_point(std::span<const Token> tokens, std::size_t name) {
  return name > 0 && name + 4 < tokens.size() && is_request_word(tokens[name - 1]) && tokens[name + 1].word == "at" &&
         tokens[name + 2].kind == TokenKind::Word && tokens[name + 3].text == "=" &&
         tokens[name + 4].kind == TokenKind::Number;
}

// Whether the token at `i` ends a sentence: a sentence's mark, not a formula's dot.
inline bool ends_sentence(std::span<const Token> tokens, std::size_t i) {
  return in_punctuation_set(tokens[i], SENTENCE_PUNCTUATION) && !is_formula_dot(tokens, i);
}

// The first mark at or after `k` that ends a sentence, or the end of the question; unlike
// `sentence_end`, a ";" within a written system ends it too.
inline std::size_t sentence_end_from(std::span<const Token> tokens, std::size_t k) {
  while (k < tokens.size() && !ends_sentence(tokens, k)) ++k;
  return k;
}

// The end of the sentence that goes on at `from`: its closing mark, a formula's dot passed
// over, or the end of the question. A ";" that joins the equations of a written system
// ("Using Gauss-Seidel, solve 4x + y = 6; x + 3y = 7.") ends none.
inline std::size_t sentence_end(std::span<const Token> tokens, std::size_t from) {
  std::optional<std::optional<EquationSystem>> system;  // read at the first ";"
  for (std::size_t k = from; k < tokens.size(); ++k) {
    if (!ends_sentence(tokens, k)) continue;
    if (tokens[k].text == ";") {
      if (!system) system = read_equation_system(tokens);
      if (*system && k > (*system)->first && k < (*system)->last) continue;
    }
    return k;
  }
  return tokens.size();
}

// Whether the sentence [from, to) requests something: a question mark that closes it, a
// question word that opens it, or a request verb in it, unless it says what something is for
// ("a way to solve linear systems"). A question word within it relates a clause ("the LU
// factorization, which writes A as a product"). Implemented in context_sentences.cpp.
bool sentence_requests(std::span<const Token> tokens, std::size_t from, std::size_t to);

// A word as a token of its own, for a question said in other words.
inline Token word_token_of(std::string_view word) {
  return Token{std::string(word), std::string(word), std::numeric_limits<double>::quiet_NaN(), true, TokenKind::Word, false, {}};
}

}  // namespace ov::reader_detail
