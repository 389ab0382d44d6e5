// The facts of one question's tokens, each read the first time it is asked for.
#include "question_facts.hpp"

#include <algorithm>

#include "formula_signs.hpp"
#include "naming.hpp"
#include "notation.hpp"
#include "operand_order.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/reading.hpp"
#include "ov/unicode_text.hpp"

namespace ov::reader_detail {
namespace {

// The fact kept in `slot`, read into it the first time it is asked for.
template <typename T, typename Read>
const T& read_once(std::optional<T>& slot, Read read) {
  // The test is whether the slot is filled, not what it holds: false, an empty list or an inner
  // empty optional counts as read and is not read again. The slot fills only after `read` returns,
  // so a reader that asked for its own fact would never end.
  if (!slot) slot = read();
  return *slot;
}

}  // namespace

std::size_t QuestionFacts::past_stated_sentences() {
  // The qualified name is needed: inside the class the plain one finds this member and not the
  // free function.
  return read_once(past_stated_sentences_, [&] { return reader_detail::past_stated_sentences(tokens); });
}

std::pair<std::size_t, std::size_t> QuestionFacts::request_span() {
  return read_once(request_span_, [&] { return find_request_span(tokens); });
}

const std::vector<const Token*>& QuestionFacts::assigned_names() {
  return read_once(assigned_names_, [&] { return reader_detail::assigned_names(tokens); });
}

const std::vector<Assignment>& QuestionFacts::assignments() {
  return read_once(assignments_, [&] {
    std::vector<Assignment> found;
    // A naming takes at least three tokens, a name, a sign and a value. Adding to `i` rather than
    // subtracting from the size keeps short questions from wrapping below zero. The loop moves one
    // token at a time, so a naming is also tried inside the one just found.
    for (std::size_t i = 0; i + 2 < tokens.size(); ++i)
      if (auto naming = naming_at(tokens, i, NamingRule{.let = true, .colon = true, .word_value = true})) {
        // For "method = lu" the value is a word and the assignment goes by its own token; for a
        // number or a list, `name_of_value` chooses the token.
        const bool word = tokens[naming->value].kind == TokenKind::Word;
        found.push_back({i, *naming, word ? i : name_of_value(tokens, *naming)});
      }
    return found;
  });
}

// No slot of its own: the reference leads into the context, so a context handed to the constructor
// settles this list too.
const std::vector<std::string>& QuestionFacts::never_given() {
  // Read with the context, from the same namings.
  return context().never_given;
}

const QuestionContext& QuestionFacts::context() {
  return read_once(context_, [&] { return question_context(tokens); });
}

bool QuestionFacts::asks_for_unknown() {
  return read_once(asks_for_unknown_, [&] { return reader_detail::asks_for_unknown(tokens); });
}

// The reader is given the whole object and may ask it for other facts, but not for this one.
const std::vector<std::string>& QuestionFacts::target_phrase() {
  return read_once(target_phrase_, [&] { return reader_detail::question_target_phrase(*this); });
}

const std::vector<std::string>& QuestionFacts::asked_phrase_words() {
  return read_once(asked_phrase_words_,
                   [&] { return reader_detail::asked_phrase_words(target_phrase(), assigned_names()); });
}

const std::vector<std::string>& QuestionFacts::named_method() {
  return read_once(named_method_, [&] { return named_method_words(tokens); });
}

const std::vector<std::string>& QuestionFacts::applied_method() {
  return read_once(applied_method_, [&] { return reader_detail::applied_method(tokens); });
}

bool QuestionFacts::asks_whether() {
  return read_once(asks_whether_, [&] { return reader_detail::asks_whether(tokens); });
}

const std::vector<std::string>& QuestionFacts::asked_property() {
  return read_once(asked_property_, [&] { return reader_detail::asked_property(*this); });
}

// The slot is not kept by model: the first call's model settles the answer, and the argument of
// later calls is not looked at.
const std::optional<std::string>& QuestionFacts::undecided_property(const Model& model) {
  return read_once(undecided_property_, [&] { return reader_detail::undecided_property(model, asked_property()); });
}

const RequestAtoms& QuestionFacts::request_atoms() {
  return read_once(request_atoms_, [&] { return read_request(tokens, never_given()); });
}

// Asking this may fill a chain of slots: the request atoms need the names never given, and those
// need the context.
bool QuestionFacts::writes_notation() {
  return read_once(writes_notation_, [&] { return reader_detail::writes_notation(tokens, request_atoms()); });
}

const std::optional<EquationSystem>& QuestionFacts::equation_system() {
  return read_once(equation_system_, [&] { return read_equation_system(tokens); });
}

const std::vector<PolynomialFormula>& QuestionFacts::polynomial_formulas() {
  return read_once(polynomial_formulas_, [&] { return find_polynomial_formulas(tokens); });
}

const std::optional<ListEvaluatedAt>& QuestionFacts::list_evaluated_at() {
  return read_once(list_evaluated_at_, [&] { return list_evaluated_at_point(tokens); });
}

const WordSet& QuestionFacts::value_words() {
  return read_once(value_words_, [&] {
    WordSet names;
    // The sources are brought to the set in different ways: assigned names lose their apostrophes,
    // names never given are lowercased, and the rest go in as their token's `word`.
    for (const Token* name : assigned_names()) names.insert(without_apostrophes(name->word));
    for (const std::string& name : never_given()) names.insert(detail::lower_full(name));
    for (std::size_t i = 0; i < tokens.size(); ++i)
      if (refers_by_place(tokens, i)) names.insert(tokens[i].word);
    // In "Solve Ax = b" the sign is token 2, so token 1, "Ax", goes in.
    for (std::size_t i : unknown_equations()) names.insert(tokens[i - 1].word);
    return names;
  });
}

const std::vector<std::size_t>& QuestionFacts::unknown_equations() {
  return read_once(unknown_equations_, [&] {
    std::vector<std::size_t> found;
    // Starting at 1 gives every kept sign a token before it, which `value_words` reads as i - 1.
    for (std::size_t i = 1; i < tokens.size(); ++i)
      if (ends_with_unknown(tokens, i)) found.push_back(i);
    return found;
  });
}

const std::vector<std::size_t>& QuestionFacts::operator_words() {
  return read_once(operator_words_, [&] {
    std::vector<std::size_t> found;
    // The first and last tokens are left out, as an operator needs something on both sides; fewer
    // than three tokens give an empty list.
    for (std::size_t i = 1; i + 1 < tokens.size(); ++i)
      if (tokens[i].kind == TokenKind::Word && !formula_operator(tokens[i]).empty()) found.push_back(i);
    return found;
  });
}

const std::vector<std::string>& QuestionFacts::question_pieces() {
  return read_once(question_pieces_, [&] { return question_word_pieces(tokens); });
}

// Pieces with one normalised form share an entry, so the set tells whether a word occurs, not how
// often or where.
const std::unordered_set<std::string>& QuestionFacts::question_word_set() {
  if (!question_word_set_) {
    std::unordered_set<std::string> set;
    for (const std::string& piece : question_pieces()) set.insert(normalise_word(piece));
    question_word_set_ = std::move(set);
  }
  return *question_word_set_;
}

const std::vector<ContextWord>& QuestionFacts::context_words(std::size_t position, std::size_t span) {
  // The capped span runs from 0 to the token count n, so the factor n + 1 keeps pairs apart. With
  // n = 4, position 1 with span 4 gives 9 and position 2 with span 0 gives 10; a factor of 4 would
  // give 8 for both.
  const std::size_t key = position * (tokens.size() + 1) + std::min(span, tokens.size());
  auto found = context_words_.find(key);
  if (found == context_words_.end())
    found = context_words_.emplace(key, collect_context_words(tokens, position, span)).first;
  // An unordered_map keeps its elements in place when it grows, so lists handed out earlier stay
  // valid.
  return found->second;
}

const std::optional<UnitReading>& QuestionFacts::unit_after(std::size_t position) {
  // The number of tokens is fixed, so this resizes once and later calls leave earlier references
  // valid. `position` must be below that number, as the access is unchecked.
  if (units_.size() != tokens.size()) units_.resize(tokens.size());
  return read_once(units_[position], [&] { return read_unit_after(tokens, position); });
}

const std::vector<std::size_t>& QuestionFacts::value_tokens() {
  return read_once(value_tokens_, [&] {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < tokens.size(); ++i)
      if (tokens[i].kind == TokenKind::Group || tokens[i].kind == TokenKind::Number) found.push_back(i);
    return found;
  });
}

const std::optional<JsonValue>& QuestionFacts::stated_list(std::size_t position) {
  if (stated_lists_.size() != tokens.size()) stated_lists_.resize(tokens.size());
  return read_once(stated_lists_[position], [&]() -> std::optional<JsonValue> {
    // The empty answer is stored as well, so a token that is no group is settled after one look.
    if (tokens[position].kind != TokenKind::Group) return std::nullopt;
    return parse_stated_list(tokens[position].text);
  });
}

const std::optional<Naming>& QuestionFacts::naming_of_value(std::size_t v) {
  if (namings_of_values_.size() != tokens.size()) namings_of_values_.resize(tokens.size());
  // The outer optional says whether token `v` was asked about, the inner one whether a naming was
  // found.
  return read_once(namings_of_values_[v], [&] { return reader_detail::naming_of_value(tokens, v); });
}

}  // namespace ov::reader_detail
