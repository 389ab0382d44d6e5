// Reading a question as one capability: the asked output and the phrase that names it.
// Implemented in src/reader/ (asked_output.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ov/json.hpp"
#include "ov/model.hpp"
#include "ov/reader.hpp"
#include "ov/reader_index.hpp"

namespace ov {

// Words compared byte for byte; only membership and sizes are ever used.
using WordSet = std::unordered_set<std::string>;

// ---- The asked output -----------------------------------------------------------------

// (start, end): start at the last request word (0 without one), end at the first sentence
// punctuation after it (the token count without one).
std::pair<std::size_t, std::size_t> find_request_span(std::span<const Token> tokens);

struct TargetPhrase {
  std::vector<std::string> phrase;     // token words, apostrophes removed, not normalised
  std::vector<std::string> qualifier;  // the words after "of", "in", "for" ... that follows it
};
// The phrase that names an asked quantity, read from `from` up to `to` (at most 8 words),
// and its qualifier (at most 6 words).
TargetPhrase read_target_phrase(std::span<const Token> tokens, std::size_t from, std::size_t to);
// The phrase words of the question's asked quantity; empty when the question names none.
std::vector<std::string> question_target_phrase(std::span<const Token> tokens);
// The symbol of the output the question asks for, or nothing when its words single out none.
std::optional<std::string> find_asked_output(const Procedure& procedure, std::span<const Token> tokens);
// The normalised phrase words of the meaning of a procedure's output, or nothing.
std::optional<std::vector<std::string>> target_meaning_words(const std::vector<Procedure>& procedures,
                                                             std::string_view key,
                                                             const std::optional<std::string>& target);
WordSet collect_word_set(std::span<const std::string> words);
std::size_t count_shared_words(const WordSet& a, const WordSet& b);

}  // namespace ov
