// The solution asked of an equation or of a system of linear equations the question writes:
// "Solve E" as "Find the solution of E", "Find the solution of E" as "Solve E", where lines
// meet as their system solved, the unknown x asked of "A x = b" or the unknowns of a written
// system asked by their names, and a question asking for numbers it only counts ("Two
// numbers add up to 25 ... Find them.").
#include <algorithm>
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
#include "ov/reader_words.hpp"
#include "ov/reading.hpp"

namespace ov {
namespace reader_detail {

std::optional<std::vector<Token>> solution_asked(std::span<const Token> tokens) {
  const std::size_t solve = past_stated_sentences(tokens);
  if (solve >= tokens.size() || !is_word(tokens[solve], SOLVE_WORD.word) || !equation_with_unknown(tokens, solve + 1))
    return std::nullopt;
  std::vector<Token> out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(solve));
  for (std::string_view word : {std::string_view("find"), std::string_view("the"), SOLVE_WORD.result, std::string_view("of")})
    out.push_back(word_token_of(word));
  out[solve].spaced = tokens[solve].spaced;
  out[solve].text = "Find";
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(solve) + 1, tokens.end());
  return out;
}

std::optional<std::vector<Token>> system_solution_asked(std::span<const Token> tokens) {
  if (std::none_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.word.starts_with(SOLVE_WORD.result); }))
    return std::nullopt;
  const std::size_t request = past_stated_sentences(tokens);
  if (request >= tokens.size() || !is_request_word(tokens[request])) return std::nullopt;
  const std::optional<EquationSystem> system = read_equation_system(tokens);
  if (!system || (system->first < request && system->last >= request)) return std::nullopt;
  // The request's words up to the system it opens, or to its sentence's end where the system
  // stands before it.
  const bool system_after = system->first > request;
  const std::size_t end = system_after ? system->first : sentence_end_from(tokens, request + 1);
  bool solution = false;
  for (std::size_t k = request + 1; k < end; ++k) {
    const Token& t = tokens[k];
    if (t.kind == TokenKind::Punct && t.text == ":") continue;
    if (t.kind != TokenKind::Word) return std::nullopt;
    const std::string w = normalise_word(t.word);
    if (w == SOLVE_WORD.result) solution = true;
    else if (w != SOLVE_WORD.object && w != "system" && w != "linear" && !in_word_list(STOP_WORDS, w) &&
             !in_word_list(LIST_NOUNS, w))
      return std::nullopt;
  }
  if (!solution) return std::nullopt;
  std::vector<Token> out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(request));
  out.push_back(word_token_of(SOLVE_WORD.word));
  out.back().text = "Solve";
  out.back().spaced = tokens[request].spaced;
  out.back().opens_line = tokens[request].opens_line;
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(system_after ? system->first : end), tokens.end());
  return out;
}

std::optional<std::string> count_of_numbers_asked(std::span<const Token> tokens) {
  const auto number_noun = [&](std::size_t k) {
    return k < tokens.size() && tokens[k].kind == TokenKind::Word && normalise_word(tokens[k].word) == "number";
  };
  std::optional<std::string> count;
  for (std::size_t k = 0; k + 1 < tokens.size(); ++k) {
    if (tokens[k].kind == TokenKind::Group) return std::nullopt;  // a value the question gives
    if (count || !number_noun(k + 1)) continue;
    if (tokens[k].word == "two" || (tokens[k].kind == TokenKind::Number && tokens[k].text == "2")) count = "two";
    if (tokens[k].word == "three" || (tokens[k].kind == TokenKind::Number && tokens[k].text == "3")) count = "three";
  }
  if (!count) return std::nullopt;
  // The request asks for them, by the noun or by "them", not for a result of them ("the sum
  // of two numbers").
  const std::vector<std::string> asked = question_target_phrase(tokens);
  if (asked.empty() || (normalise_word(asked.back()) != "number" && asked.back() != "them")) return std::nullopt;
  return count;
}

std::optional<std::vector<Token>> intersection_solved(std::span<const Token> tokens) {
  const std::optional<EquationSystem> system = read_equation_system(tokens);
  if (!system) return std::nullopt;
  const auto meet = [](const Token& t) {
    return t.word == "intersection" || t.word == "intersect" || t.word == "meet";
  };
  const auto meets_in = [&](std::size_t from, std::size_t to) {
    return std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(from), tokens.begin() + static_cast<std::ptrdiff_t>(to), meet);
  };
  // The question up to `request`, "Solve", the system, and the question from `rest` on.
  const auto solve = [&](std::size_t request, std::size_t rest) {
    std::vector<Token> out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(request));
    out.push_back(word_token_of(SOLVE_WORD.word));
    out.back().text = "Solve";
    out.back().spaced = tokens[request].spaced;
    out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(system->first),
               tokens.begin() + static_cast<std::ptrdiff_t>(system->last) + 1);
    out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(rest), tokens.end());
    return out;
  };
  // "Find the intersection of the lines E ...": the request, then the meeting, then E.
  const std::size_t request = find_request_span(tokens).first;
  if (request < tokens.size() && is_request_word(tokens[request]) && system->first > request &&
      meets_in(request, system->first))
    return solve(request, system->last + 1);
  // "Where do the lines E intersect?": a sentence that asks where, and says they meet after E.
  std::size_t opens = system->first;
  while (opens > 0 && !ends_sentence(tokens, opens - 1)) --opens;
  const std::size_t ends = sentence_end_from(tokens, system->last + 1);
  if (is_word(tokens[opens], "where") && meets_in(system->last + 1, ends)) return solve(opens, ends);
  return std::nullopt;
}

}  // namespace reader_detail

namespace {
using reader_detail::is_request_word;
}  // namespace

bool reader_detail::ends_with_unknown(std::span<const Token> tokens, std::size_t eq) {
  if (eq == 0 || tokens[eq].text != "=" || tokens[eq - 1].kind != TokenKind::Word) return false;
  const std::string_view side = tokens[eq - 1].text;
  if (side == "x") return !naming_at(tokens, eq - 1).has_value();
  // Another letter given no value is the unknown where a matrix stands before it ("K u = f",
  // "A y = x"): a matrix written out or a capital's name.
  if (side.size() == 1 && side[0] >= 'a' && side[0] <= 'z' && eq >= 2 && tokens[eq - 1].spaced) {
    const Token& matrix = tokens[eq - 2];
    const bool before = (matrix.kind == TokenKind::Group && matrix.text.starts_with("[[")) ||
                        (matrix.kind == TokenKind::Word && matrix.text.size() == 1 && matrix.text[0] >= 'A' &&
                         matrix.text[0] <= 'Z');
    return before && !naming_at(tokens, eq - 1).has_value() && value_named(tokens, side) == nullptr;
  }
  return side.size() <= 3 && side.back() == 'x' && side.front() >= 'A' && side.front() <= 'Z';
}

std::optional<std::size_t> reader_detail::equation_with_unknown(std::span<const Token> tokens, std::size_t from) {
  for (std::size_t k = from; k < tokens.size() && !in_punctuation_set(tokens[k], SENTENCE_PUNCTUATION); ++k)
    if (ends_with_unknown(tokens, k)) return k;
  return std::nullopt;
}

namespace {

// Whether a request asks for the unknowns of the system of linear equations the question
// writes, by their names ("Find x and y such that 2x + 3y = 12 and x - y = 1.", "... Find
// x, y and z."): a request word, "is" or "are" at most, then names joined by "," and "and",
// each an unknown of that system and given no value.
bool asks_for_unknowns_of_system(std::span<const Token> tokens) {
  // A system is two equations or more.
  const auto equals = [](const Token& t) { return t.kind == TokenKind::Punct && t.text == "="; };
  if (std::count_if(tokens.begin(), tokens.end(), equals) < 2) return false;
  const auto name_shaped = [](const Token& t) {
    return t.kind == TokenKind::Word && reader_detail::is_unknown_name(t.text);
  };
  const auto sign = [](const Token& t) { return t.kind == TokenKind::Punct && (t.text == "+" || t.text == "-"); };
  // A term of an equation: a coefficient or a sign before it, or a sign or "=" after it; the
  // name may stand in parentheses ("3(y)"), the coefficient be a fraction ("(1/2)b", "½b").
  const auto mark = [](const Token& t, std::string_view text) { return t.kind == TokenKind::Punct && t.text == text; };
  const auto coefficient_end = [&](const Token& t) {
    return t.kind == TokenKind::Number || sign(t) || mark(t, ")") ||
           (t.kind == TokenKind::Punct && !t.text.empty() && static_cast<unsigned char>(t.text[0]) >= 0x80);
  };
  const auto written_as_term = [&](std::string_view name) {
    for (std::size_t m = 0; m < tokens.size(); ++m) {
      if (tokens[m].text != name) continue;
      std::size_t before = m;  // the token before the name, or before its parentheses; m for none
      std::size_t after = m + 1;
      if (m > 0 && m + 1 < tokens.size() && mark(tokens[m - 1], "(") && mark(tokens[m + 1], ")")) {
        before = m - 1;
        after = m + 2;
      }
      if ((before > 0 && coefficient_end(tokens[before - 1])) ||
          (after < tokens.size() && (sign(tokens[after]) || equals(tokens[after]))))
        return true;
    }
    return false;
  };
  const auto verb = [](const Token& t) {  // "is" or "are"
    return t.kind == TokenKind::Word && t.text.size() <= 3 && (t.word == "is" || t.word == "are");
  };
  std::optional<std::optional<reader_detail::EquationSystem>> system;  // read at the first names asked
  for (std::size_t request = 0; request + 1 < tokens.size(); ++request) {
    if (tokens[request].kind != TokenKind::Word) continue;
    std::size_t k = request + 1;
    if (verb(tokens[k]) || tokens[k].word == "for") ++k;  // "Solve for x, y and z: ..."
    if (k >= tokens.size() || !name_shaped(tokens[k]) || !is_request_word(tokens[request])) continue;
    std::vector<std::string_view> names;
    for (bool joined = true; k < tokens.size(); ++k) {
      const Token& t = tokens[k];
      if (!names.empty() && (t.text == "," || (t.kind == TokenKind::Word && t.word == "and"))) {
        joined = true;
        continue;
      }
      if (!joined || !name_shaped(t) || reader_detail::naming_at(tokens, k)) break;
      names.push_back(t.text);
      joined = false;
    }
    if (names.empty() || !std::all_of(names.begin(), names.end(), written_as_term)) continue;
    if (!system) system = reader_detail::read_equation_system(tokens);
    if (*system && std::all_of(names.begin(), names.end(), [&](std::string_view name) {
          return std::find((*system)->unknowns.begin(), (*system)->unknowns.end(), name) != (*system)->unknowns.end();
        }))
      return true;
  }
  return false;
}

// Whether a request of its own asks for the bare unknown x ("Find x.") of the equation an
// earlier sentence writes ("x is given by solving [[2, -2], [-4, -2]] x = (2, -1). Find x.").
bool asks_for_unknown_of_earlier_equation(std::span<const Token> tokens) {
  for (std::size_t k = 1; k + 1 < tokens.size(); ++k) {
    if (!reader_detail::ends_sentence(tokens, k - 1) || tokens[k].kind != TokenKind::Word ||
        !in_word_list(REQUEST_WORDS, tokens[k].word) || tokens[k + 1].text != "x" ||
        (k + 2 < tokens.size() && !reader_detail::ends_sentence(tokens, k + 2)))
      continue;
    for (std::size_t eq = 0; eq < k; ++eq)
      if (reader_detail::ends_with_unknown(tokens, eq)) return true;
  }
  return false;
}

}  // namespace

bool reader_detail::asks_for_unknown(std::span<const Token> tokens) {
  std::size_t k = past_stated_sentences(tokens);
  if (k >= tokens.size() || tokens[k].kind != TokenKind::Word || !in_word_list(REQUEST_WORDS, tokens[k].word))
    return asks_for_unknowns_of_system(tokens) || asks_for_unknown_of_earlier_equation(tokens);
  if (++k < tokens.size() && tokens[k].word == "is") ++k;
  if (k < tokens.size() && tokens[k].kind == TokenKind::Word && tokens[k].text == "x" && !naming_at(tokens, k) &&
      equation_with_unknown(tokens, k + 1))
    return true;
  return asks_for_unknowns_of_system(tokens);
}

}  // namespace ov
