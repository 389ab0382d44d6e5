// The facts of one question's tokens, each read the first time it is asked for.
#include "question_facts.hpp"

#include "naming.hpp"
#include "notation.hpp"
#include "reading_state.hpp"
#include "ov/reading.hpp"

namespace ov::reader_detail {

std::size_t QuestionFacts::past_naming_sentences() {
  if (!past_naming_sentences_) past_naming_sentences_ = reader_detail::past_naming_sentences(tokens);
  return *past_naming_sentences_;
}

std::pair<std::size_t, std::size_t> QuestionFacts::request_span() {
  if (!request_span_) request_span_ = find_request_span(tokens);
  return *request_span_;
}

const std::vector<const Token*>& QuestionFacts::assigned_names() {
  if (!assigned_names_) assigned_names_ = reader_detail::assigned_names(tokens);
  return *assigned_names_;
}

const std::vector<std::string>& QuestionFacts::never_given() {
  if (!never_given_) never_given_ = names_never_given(tokens);
  return *never_given_;
}

const QuestionContext& QuestionFacts::context() {
  if (!context_) context_ = question_context(tokens);
  return *context_;
}

bool QuestionFacts::asks_for_unknown() {
  if (!asks_for_unknown_) asks_for_unknown_ = reader_detail::asks_for_unknown(tokens);
  return *asks_for_unknown_;
}

const std::vector<std::string>& QuestionFacts::target_phrase() {
  if (!target_phrase_) target_phrase_ = question_target_phrase(tokens);
  return *target_phrase_;
}

const std::vector<std::string>& QuestionFacts::asked_phrase_words() {
  if (!asked_phrase_words_) asked_phrase_words_ = reader_detail::asked_phrase_words(tokens);
  return *asked_phrase_words_;
}

const std::vector<std::string>& QuestionFacts::named_method() {
  if (!named_method_) named_method_ = named_method_words(tokens);
  return *named_method_;
}

const std::vector<std::string>& QuestionFacts::applied_method() {
  if (!applied_method_) applied_method_ = reader_detail::applied_method(tokens);
  return *applied_method_;
}

bool QuestionFacts::asks_whether() {
  if (!asks_whether_) asks_whether_ = reader_detail::asks_whether(tokens);
  return *asks_whether_;
}

const std::vector<std::string>& QuestionFacts::asked_property() {
  if (!asked_property_) asked_property_ = reader_detail::asked_property(tokens);
  return *asked_property_;
}

const RequestAtoms& QuestionFacts::request_atoms() {
  if (!request_atoms_) request_atoms_ = read_request(tokens, never_given());
  return *request_atoms_;
}

bool QuestionFacts::writes_notation() {
  if (!writes_notation_) writes_notation_ = reader_detail::writes_notation(tokens, request_atoms());
  return *writes_notation_;
}

const std::optional<EquationSystem>& QuestionFacts::equation_system() {
  if (!equation_system_) equation_system_ = read_equation_system(tokens);
  return *equation_system_;
}

const std::vector<PolynomialFormula>& QuestionFacts::polynomial_formulas() {
  if (!polynomial_formulas_) polynomial_formulas_ = find_polynomial_formulas(tokens);
  return *polynomial_formulas_;
}

const std::vector<std::string>& QuestionFacts::question_pieces() {
  if (!question_pieces_) question_pieces_ = question_word_pieces(tokens);
  return *question_pieces_;
}

const std::unordered_set<std::string>& QuestionFacts::question_word_set() {
  if (!question_word_set_) {
    std::unordered_set<std::string> set;
    for (const std::string& piece : question_pieces()) set.insert(normalise_word(piece));
    question_word_set_ = std::move(set);
  }
  return *question_word_set_;
}

}  // namespace ov::reader_detail
