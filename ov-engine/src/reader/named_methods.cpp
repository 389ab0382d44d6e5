// The method a question names or applies ("Newton's method", "Use Gauss-Seidel to ...",
// "Do three iterations of the power method on ...", "using cofactor expansion"), its count
// of steps, and the question said with the method after what it is used for ("Use M to V
// X", "Using M, V X", "M: V X" as "V X by M") or without it.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linear_equations.hpp"
#include "naming.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "request_sentences.hpp"
#include "ov/reader.hpp"
#include "ov/reader_index.hpp"
#include "ov/reader_words.hpp"
#include "ov/reading.hpp"

namespace ov::reader_detail {

namespace {
// Whether a method's number of points ends at `k` ("2-point" of "2-point Gauss-Legendre
// quadrature"): a count written into the method's name, which gives an input and is no word
// of the method.
bool ends_point_count(std::span<const Token> tokens, std::size_t k) {
  return k >= 2 && k < tokens.size() && tokens[k].kind == TokenKind::Word && tokens[k].word == "point" &&
         tokens[k - 1].text == "-" && tokens[k - 2].kind == TokenKind::Number;
}

// Whether a token can be a word of a method's name: a word, neither a stop word nor a
// connective nor a number written as a word ("three" of "three iterations").
bool names_part(const Token& t) {
  return t.kind == TokenKind::Word && !in_word_list(STOP_WORDS, t.word) && !in_word_list(CONNECTIVE_WORDS, t.word) &&
         !in_word_list(COUNT_WORDS, t.word);
}

// The first word of the method's name that the method noun at `noun` closes ("cofactor" of
// "the cofactor expansion method"), its number of points left out; `noun` itself where no
// word names it.
std::size_t method_name_start(std::span<const Token> tokens, std::size_t noun) {
  std::size_t first = noun;
  // The steps counted before the name ("one step Jacobi iteration") are none of it.
  while (first > 0 && names_part(tokens[first - 1]) && !ends_point_count(tokens, first - 1) &&
         !(first >= 2 && is_step_count(tokens, first - 2)))
    --first;
  return first;
}
}  // namespace

std::optional<std::size_t> past_counted_steps(std::span<const Token> tokens, std::size_t k) {
  if (k + 2 >= tokens.size() || !is_step_count(tokens, k) || !is_word(tokens[k + 2], "of")) return std::nullopt;
  return k + 3;
}

bool is_step_count(std::span<const Token> tokens, std::size_t k) {
  // Every token of every reading is asked: the step's noun, rarest, is told first.
  if (k + 1 >= tokens.size()) return false;
  const std::string_view step = tokens[k + 1].word;
  if (step != "iterations" && step != "iteration" && step != "steps" && step != "step") return false;
  const Token& count = tokens[k];
  return count.kind == TokenKind::Number || (count.kind == TokenKind::Word && in_word_list(COUNT_WORDS, count.word));
}

std::vector<std::string> applied_method(std::span<const Token> tokens) {
  // Sentences that only name values may come first ("Let x0 = 2. Use the secant method ...").
  const std::size_t first = past_stated_sentences(tokens);
  if (first >= tokens.size() || tokens[first].kind != TokenKind::Word) return {};
  // "Use M ...", "Apply M ...", and steps of it counted out: "Do three iterations of M ...".
  const std::optional<std::size_t> counted = past_counted_steps(tokens, first + 1);
  if (!in_word_list(METHOD_REQUEST_WORDS, tokens[first].word) &&
      !(counted && in_word_list(STEP_REQUEST_WORDS, tokens[first].word)))
    return {};
  const auto [start, end] = find_request_span(tokens.subspan(first));
  if (is_request_word(tokens[first + start])) return {};
  // The method's name reads past the steps counted and its number of points, after an
  // article or none.
  std::size_t from = counted.value_or(first + 1);
  for (std::size_t k = from + 2; k <= from + 3 && k < first + end; ++k)
    if (ends_point_count(tokens, k)) from = k + 1;
  return read_target_phrase(tokens, from, first + end).phrase;
}

namespace {

// A method named after what it is used on: the connective that opens the phrase, the first
// word of the method's name and the end of the phrase.
struct MethodPhrase {
  std::size_t connective = 0;
  std::size_t first = 0;
  std::size_t end = 0;
};

// Whether the word at `k` is an initialism of capitals that a plain word of the phrase
// follows ("LU" of "via LU decomposition"): a method's name, where a lone "AB" is a value's.
bool initialism_of_phrase(std::span<const Token> tokens, std::size_t k) {
  const std::string& text = tokens[k].text;
  return text.size() >= 2 && std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
         k + 1 < tokens.size() && names_part(tokens[k + 1]) && !is_name_shaped(tokens[k + 1]);
}

// A method named by its words alone, without a method noun ("using cofactor expansion", "by
// row reduction"): the words after the connective to the sentence's end, or to the colon
// that opens what it is used on ("Solve using Gauss-Jordan elimination: x + y = 3, ..."),
// after an article or none, none of them a name of a value ("by B") or a number in words
// ("by three").
std::optional<MethodPhrase> method_without_noun(std::span<const Token> tokens) {
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Word || !in_word_list(NOUNLESS_METHOD_CONNECTIVES, tokens[i].word)) continue;
    std::size_t k = i + 1;
    if (is_word(tokens[k], "the") || is_word(tokens[k], "a")) ++k;
    const std::size_t first = k;
    while (k < tokens.size() && names_part(tokens[k]) && (!is_name_shaped(tokens[k]) || initialism_of_phrase(tokens, k)))
      ++k;
    if (k > first && (k == tokens.size() || ends_sentence(tokens, k) || tokens[k].text == ":"))
      return MethodPhrase{i, first, k};
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> named_method_words(std::span<const Token> tokens) {
  std::vector<std::string> out;
  const auto add = [&](const std::string& word) {
    for (const std::string& piece : hyphen_parts(without_apostrophes(word)))
      if (!piece.empty() && !in_word_list(METHOD_NOUNS, piece)) out.push_back(piece);
  };
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Word || !in_word_list(METHOD_NOUNS, normalise_word(tokens[i].word))) continue;
    for (std::size_t k = method_name_start(tokens, i); k < i; ++k) add(tokens[k].word);
    if (!out.empty()) return out;
  }
  for (const std::string& word : applied_method(tokens)) {
    const std::string n = normalise_word(word);
    if (in_word_list(STOP_WORDS, n) || in_word_list(LIST_NOUNS, n) || n == "matrix" || n == "matrice" ||
        n == "vector")
      continue;
    add(word);
  }
  if (!out.empty()) return out;
  if (const std::optional<MethodPhrase> phrase = method_without_noun(tokens))
    for (std::size_t k = phrase->first; k < phrase->end; ++k) add(tokens[k].word);
  return out;
}

namespace {

// Whether the word asks for something to be done ("solve", "find", "compute").
bool is_request_verb(const Token& t) { return is_request_word(t) || is_word(t, SOLVE_WORD.word); }

// "Using M, V X", "Using M V: X" and "By M, V X" read as "V X by M": the request that
// follows the method's words, at most a few of them, its comma dropped.
std::optional<std::vector<Token>> purpose_after_method(std::span<const Token> tokens, std::size_t using_at) {
  constexpr std::size_t kMethodWords = 5;
  const std::size_t end = sentence_end(tokens, using_at + 1);
  std::size_t verb = using_at + 1;
  while (verb < end && verb <= using_at + kMethodWords && tokens[verb].kind == TokenKind::Word &&
         !is_request_verb(tokens[verb]))
    ++verb;
  std::size_t method_end = verb;
  const bool comma = verb < end && tokens[verb].text == ",";
  if (comma) ++verb;
  // After the comma a result's own verb asks too ("Using the norm, normalize v").
  const auto asks = [&](const Token& t) {
    return is_request_verb(t) || (comma && std::any_of(RESULT_WORDS.begin(), RESULT_WORDS.end(),
                                                        [&](const ResultWord& r) { return r.word == t.word; }));
  };
  if (method_end == using_at + 1 || verb >= end || !asks(tokens[verb])) return std::nullopt;
  std::vector<Token> out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(using_at));
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(verb), tokens.begin() + static_cast<std::ptrdiff_t>(end));
  out[using_at].spaced = tokens[using_at].spaced;
  out.push_back(word_token_of("by"));
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(using_at) + 1,
             tokens.begin() + static_cast<std::ptrdiff_t>(method_end));
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(end), tokens.end());
  return out;
}

// "M: V X" read as "V X by M": a method named by the few words that open the request,
// before a colon and the request verb ("Gauss-Seidel: solve 4x + y = 6, ...", "Cramer's
// rule: solve ..."). Words that name no method ("Example: solve ...") are a heading, not M:
// the words of M are those of a capability's name, or end with a method's noun. Where the
// colon opens the system the request that follows is about (`request`, past it: "Gauss-Seidel
// method: 4a + b = 6, a + 3b = 7. Solve for a and b."), the system goes with the request.
std::optional<std::vector<Token>> purpose_after_colon(std::span<const Token> tokens, std::size_t method_at,
                                                      const ReaderIndex& index, std::size_t request = 0) {
  constexpr std::size_t kMethodWords = 4;
  std::size_t colon = method_at;
  while (colon < tokens.size() && colon < method_at + kMethodWords && tokens[colon].kind == TokenKind::Word)
    ++colon;
  if (colon == method_at || colon + 1 >= tokens.size() || tokens[colon].text != ":" ||
      !is_request_verb(tokens[request > colon ? request : colon + 1]))
    return std::nullopt;
  const auto of_a_name = [&](const Token& t) {
    return index.procedure_name_words.contains(normalise_word(without_apostrophes(t.word)));
  };
  const auto at = [&](std::size_t k) { return tokens.begin() + static_cast<std::ptrdiff_t>(k); };
  if (!in_word_list(METHOD_NOUNS, normalise_word(tokens[colon - 1].word)) &&
      !std::all_of(at(method_at), at(colon), of_a_name))
    return std::nullopt;
  const std::size_t end = sentence_end(tokens, std::max(request, colon + 1));
  std::vector<Token> out(at(0), at(method_at));
  out.insert(out.end(), at(colon + 1), at(end));
  out[method_at].spaced = tokens[method_at].spaced;
  out.push_back(word_token_of("by"));
  out.insert(out.end(), at(method_at), at(colon));
  out.insert(out.end(), at(end), tokens.end());
  return out;
}

}  // namespace

std::optional<std::vector<Token>> purpose_stated_first(std::span<const Token> tokens, const ReaderIndex& index) {
  const std::size_t use = past_stated_sentences(tokens);
  if (use >= tokens.size()) return std::nullopt;
  if (is_word(tokens[use], "using") || is_word(tokens[use], "by")) return purpose_after_method(tokens, use);
  if (const std::size_t opening = past_naming_sentences(tokens); opening < use)
    if (auto before_system = purpose_after_colon(tokens, opening, index, use)) return before_system;
  if (auto after_colon = purpose_after_colon(tokens, use, index)) return after_colon;
  // "Apply M to V X" as "Use M to V X", where a request follows "to" ("Apply M to the matrix
  // A" says what M acts on).
  const bool apply = is_word(tokens[use], "apply");
  if (!is_word(tokens[use], "use") && !apply) return std::nullopt;
  const std::size_t end = sentence_end(tokens, use + 1);
  std::size_t to = use + 1;
  while (to < end && !is_word(tokens[to], "to")) ++to;
  if (apply && to + 1 < end && !is_request_verb(tokens[to + 1])) return std::nullopt;
  // A method is named by words: a value between "Use" and "to" is what the request works on.
  if (to == use + 1 || to + 1 >= end || tokens[to + 1].kind != TokenKind::Word ||
      std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(use) + 1, tokens.begin() + static_cast<std::ptrdiff_t>(to),
                  [](const Token& t) { return t.kind != TokenKind::Word; }))
    return std::nullopt;
  std::vector<Token> out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(use));
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(to) + 1, tokens.begin() + static_cast<std::ptrdiff_t>(end));
  out[use].spaced = tokens[use].spaced;
  out.push_back(word_token_of("by"));
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(use) + 1, tokens.begin() + static_cast<std::ptrdiff_t>(to));
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(end), tokens.end());
  return out;
}

std::optional<std::vector<Token>> without_named_method(std::span<const Token> tokens) {
  const auto without = [&](std::size_t from, std::size_t to) {
    std::vector<Token> out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(from));
    out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(to), tokens.end());
    return out;
  };
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Word || !in_word_list(METHOD_NOUNS, normalise_word(tokens[i].word))) continue;
    std::size_t first = method_name_start(tokens, i);
    if (first == i) return std::nullopt;
    if (first > 0 && (is_word(tokens[first - 1], "the") || is_word(tokens[first - 1], "a"))) --first;
    if (first == 0 || !in_word_list(METHOD_CONNECTIVES, tokens[first - 1].word)) return std::nullopt;
    return without(first - 1, i + 1);
  }
  if (const std::optional<MethodPhrase> phrase = method_without_noun(tokens))
    return without(phrase->connective, phrase->end);
  return std::nullopt;
}

bool is_named_method_of(const ProcedureWords& procedure, std::span<const std::string> method) {
  if (method.empty()) return false;
  const std::vector<std::string>& name = procedure.name_words;
  const std::vector<std::string>& how = procedure.method_words;
  const auto in = [](const std::vector<std::string>& words, const std::string& w) {
    return std::find(words.begin(), words.end(), w) != words.end();
  };
  // A method named in full where the capability's name says it short ("Newton-Raphson" of
  // "Newton's method", whose method text says "Newton-Raphson iteration") is its method too.
  return std::any_of(method.begin(), method.end(), [&](const std::string& w) { return in(name, w); }) &&
         std::all_of(method.begin(), method.end(), [&](const std::string& w) { return in(name, w) || in(how, w); });
}

}  // namespace ov::reader_detail
