// Private: what the reader reads of one question's tokens before it reads them as any
// capability (its namings, the names it never gives, its request and asked phrase, the
// method it names), read once, the first time a reading asks, and handed to every reading
// of the same tokens. Each fact is the function of the tokens its name says, so a reading
// asks the facts instead of reading the tokens again. Implemented in question_facts.cpp.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "linear_equations.hpp"
#include "named_values.hpp"
#include "notation.hpp"
#include "polynomial_formula.hpp"
#include "ov/reader.hpp"
#include "ov/reading.hpp"

namespace ov::reader_detail {

// A naming the procedure reader reads as an explicit assignment: the token it is read at,
// the naming, and the name its value goes by, itself or one a renaming gives the value
// ("for A = b", `name_of_value`), where the value is no word.
struct Assignment {
  std::size_t at = 0;
  Naming naming;
  std::size_t goes_by = 0;
};

class QuestionFacts {
 public:
  explicit QuestionFacts(std::span<const Token> tokens) : tokens(tokens) {}
  // The facts of tokens whose context was read with their named values (`read_named_values`),
  // where `context` is not nullptr.
  QuestionFacts(std::span<const Token> tokens, const QuestionContext* context) : tokens(tokens) {
    if (context != nullptr) context_ = *context;
  }
  QuestionFacts(const QuestionFacts&) = delete;  // readings hold it by reference
  QuestionFacts& operator=(const QuestionFacts&) = delete;

  const std::span<const Token> tokens;

  std::size_t past_stated_sentences();                      // past_stated_sentences
  std::pair<std::size_t, std::size_t> request_span();       // find_request_span
  const std::vector<const Token*>& assigned_names();        // assigned_names
  // naming_at each token as the procedure reader reads an explicit assignment ("A = ...",
  // "data: [1, 2]", "method = lu"), in their order.
  const std::vector<Assignment>& assignments();
  const std::vector<std::string>& never_given();            // names_never_given, read with `context`
  const QuestionContext& context();                         // question_context
  bool asks_for_unknown();                                  // asks_for_unknown
  const std::vector<std::string>& target_phrase();          // question_target_phrase
  const std::vector<std::string>& asked_phrase_words();     // asked_phrase_words
  const std::vector<std::string>& named_method();           // named_method_words
  const std::vector<std::string>& applied_method();         // applied_method
  bool asks_whether();                                      // asks_whether
  const std::vector<std::string>& asked_property();         // asked_property
  // undecided_property of `asked_property` in the model the question is read in, which is
  // one for all its readings.
  const std::optional<std::string>& undecided_property(const Model& model);
  const RequestAtoms& request_atoms();                      // read_request
  bool writes_notation();                                   // writes_notation
  const std::optional<EquationSystem>& equation_system();   // read_equation_system
  const std::vector<PolynomialFormula>& polynomial_formulas();  // find_polynomial_formulas
  const std::optional<ListEvaluatedAt>& list_evaluated_at();     // list_evaluated_at_point
  // The words that stand for the question's values, no word of a quantity it asks: the names
  // it gives values, those it speaks of as values and never gives, a word that refers to a
  // value by its place ("the latter", `refers_by_place`) and the side of an equation that
  // writes its unknown ("Ax" of "Solve Ax = b", `ends_with_unknown`).
  const WordSet& value_words();
  // The signs "=" of the equations whose side ends with their unknown (`ends_with_unknown`:
  // "Ax" of "Ax = b", "u" of "K u = f"), in order.
  const std::vector<std::size_t>& unknown_equations();
  // The tokens, between two others, of the words that write a formula's operator ("x" of "w
  // x u", `formula_operator`), in their order.
  const std::vector<std::size_t>& operator_words();
  const std::vector<std::string>& question_pieces();        // question_word_pieces
  // normalise_word of every piece of `question_pieces`.
  const std::unordered_set<std::string>& question_word_set();
  // The words around the value at `position`, past the `span` tokens that belong to it
  // (`collect_context_words`), and the unit written after the number at `position`
  // (`read_unit_after`): every reading places the same values by the same words.
  const std::vector<ContextWord>& context_words(std::size_t position, std::size_t span);
  const std::optional<UnitReading>& unit_after(std::size_t position);
  // The tokens that are groups or numbers, in order: the values a question may state.
  const std::vector<std::size_t>& value_tokens();
  // The list the group at `position` states (`parse_stated_list`); nothing for a group
  // that is no list, or any other token.
  const std::optional<JsonValue>& stated_list(std::size_t position);
  // The naming whose value starts at the token `v` (`naming_of_value`, as a "let" clause
  // reads it), asked of every group by every reading that places lists.
  const std::optional<Naming>& naming_of_value(std::size_t v);

 private:
  std::optional<std::size_t> past_stated_sentences_;
  std::optional<std::pair<std::size_t, std::size_t>> request_span_;
  std::optional<std::vector<const Token*>> assigned_names_;
  std::optional<std::vector<Assignment>> assignments_;
  std::optional<QuestionContext> context_;
  std::optional<bool> asks_for_unknown_;
  std::optional<std::vector<std::string>> target_phrase_;
  std::optional<std::vector<std::string>> asked_phrase_words_;
  std::optional<std::vector<std::string>> named_method_;
  std::optional<std::vector<std::string>> applied_method_;
  std::optional<bool> asks_whether_;
  std::optional<std::vector<std::string>> asked_property_;
  std::optional<std::optional<std::string>> undecided_property_;
  std::optional<RequestAtoms> request_atoms_;
  std::optional<bool> writes_notation_;
  std::optional<std::optional<EquationSystem>> equation_system_;
  std::optional<std::vector<PolynomialFormula>> polynomial_formulas_;
  std::optional<std::optional<ListEvaluatedAt>> list_evaluated_at_;
  std::optional<WordSet> value_words_;
  std::optional<std::vector<std::size_t>> operator_words_;
  std::optional<std::vector<std::size_t>> unknown_equations_;
  std::optional<std::vector<std::string>> question_pieces_;
  std::optional<std::unordered_set<std::string>> question_word_set_;
  std::unordered_map<std::size_t, std::vector<ContextWord>> context_words_;  // by position, then span
  std::vector<std::optional<std::optional<UnitReading>>> units_;             // by position
  std::vector<std::optional<std::optional<Naming>>> namings_of_values_;       // by position
  std::optional<std::vector<std::size_t>> value_tokens_;
  std::vector<std::optional<std::optional<JsonValue>>> stated_lists_;  // by position
};

}  // namespace ov::reader_detail
