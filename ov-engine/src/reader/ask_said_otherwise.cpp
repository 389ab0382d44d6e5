// A question not answered as asked, answered as said otherwise where that solves it
// (`answer_as_paraphrased`): its rows one a line as their matrix, its namings after the
// request before it or left out where it never uses them, its method named after what it is
// used for or left out, a curve through points or a fit as the polynomial asked, "Solve E"
// as the solution of E and back, where lines meet as their system solved; and a question
// whether its subject has what a capability computes, asked back with that form.
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ask_steps.hpp"
#include "named_values.hpp"
#include "names_never_given.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "ov/answer.hpp"
#include "ov/ask.hpp"

namespace ov {
namespace {

using reader_detail::has_outcome;
using reader_detail::procedure_of_answer;
using reader_detail::tell_question_names;

// Where a question names a method no capability uses for it ("Solve ... by Gauss-Jordan
// elimination"), the form offered is that of the capability that answers it without the
// method (`solving`, whose reading of the question as asked, method and all, is `mine`),
// the method its doubt, wherever that capability reads every value as asked and the one the
// words chose reads it worse: a value unplaced or lacked, or more doubts. A form of another
// capability (a Poisson grid, the conjugate gradient) would ask for what the question never
// meant.
std::optional<JsonValue> form_of_capability_without_method(const Model& model, const ReaderIndex& index,
                                                           std::span<const Token> tokens, const JsonValue& as_asked,
                                                           const Procedure& solving, const Reading& mine) {
  if (!has_outcome(as_asked, "NEEDS_INPUT") || !mine.needs.empty() || mine.unplaced > 0) return std::nullopt;
  const Procedure* chosen = procedure_of_answer(model, as_asked);
  if (chosen == nullptr || chosen == &solving) return std::nullopt;
  const Reading theirs = read_procedure_candidate(model, index, *chosen, tokens);
  if (theirs.needs.empty() && theirs.unplaced == 0 && theirs.doubts.size() <= mine.doubts.size()) return std::nullopt;
  JsonValue answer = answer_with_capability(model, mine, "reader", {});
  tell_question_names(answer, reader_detail::read_named_values(tokens), tokens);
  return answer;
}

}  // namespace

// The question without the sentences it opens with that only name values it never speaks
// of again ("Let b = 5. Find the nodes of the 3-point Gauss-Legendre rule."), with the names
// they give; nothing where there are none, or where the rest speaks of one of those names.
std::optional<std::pair<std::vector<Token>, std::vector<std::string>>> reader_detail::without_unused_namings(
    std::span<const Token> tokens) {
  const std::size_t request = reader_detail::past_naming_sentences(tokens);
  if (request == 0 || request >= tokens.size()) return std::nullopt;
  std::vector<std::string> names;
  for (const reader_detail::NamedValue& v : reader_detail::read_named_values(tokens.first(request)).values)
    names.push_back(v.name);
  if (names.empty()) return std::nullopt;
  const std::span<const Token> rest = tokens.subspan(request);
  const bool spoken_of = std::any_of(rest.begin(), rest.end(), [&](const Token& t) {
    return t.kind == TokenKind::Word && std::find(names.begin(), names.end(), t.text) != names.end();
  });
  if (spoken_of) return std::nullopt;
  return std::pair(std::vector<Token>(rest.begin(), rest.end()), std::move(names));
}

// The answer to a question as said in other words, with its own names told.
JsonValue reader_detail::answer_as_said(const Model& model, const ReaderIndex& index, std::span<const Token> said) {
  const reader_detail::TokensRead reading(said);
  const reader_detail::NamedValues named = reader_detail::read_named_values(said);
  JsonValue answer = answer_question(model, index, said, named);
  tell_question_names(answer, named, said);
  return answer;
}

std::optional<JsonValue> reader_detail::solved_as_said(const Model& model, const ReaderIndex& index,
                                                      std::span<const Token> said) {
  const reader_detail::TokensRead reading(said);
  const reader_detail::NamedValues named = reader_detail::read_named_values(said);
  std::optional<JsonValue> answer = solved_answer_to_question(model, index, said, named);
  if (answer) tell_question_names(*answer, named, said);
  return answer;
}

// A question that is not answered as asked, answered as said otherwise, where that solves
// it (the purpose stated first read once, its answer passed in where it was read before
// the question as asked): rows one a line as their matrix, values named after the request
// as named before it, "Use M to V X." as "V X by M.", and a method named after what it is
// used on left out where the capability that answers without it computes the same result
// by any method.
std::optional<JsonValue> reader_detail::answer_as_paraphrased(const Model& model, const ReaderIndex& index,
                                               std::span<const Token> tokens, const JsonValue& as_asked,
                                               std::optional<JsonValue> purpose_first_answer) {
  const auto answer_of = [&](std::span<const Token> said) {
    return answer_as_said(model, index, said);
  };
  // Most versions are of use only where they solve the question.
  const auto solved_of = [&](std::span<const Token> said) {
    return solved_as_said(model, index, said);
  };
  // Rows in square brackets written one a line are the matrix they form, where the lists
  // apart, as vectors are written, answer nothing. Where the same capability's answer that
  // holds that matrix is still no solution, its form says more than one that read a row of
  // it alone ("A = [2 -1 1]; [3 3 9]; [3 3 5]" on the Ask box's line), unless the question
  // is answered otherwise.
  std::optional<JsonValue> rows_read;
  if (const auto rows = reader_detail::bracketed_rows_as_matrix(tokens)) {
    JsonValue answer = answer_of(rows->tokens);
    if (is_solved(answer)) return answer;
    // The matrix so formed may be named after the request ("Find det(A)." / "A =" / "[2 -1]"
    // / "[-1 2]").
    if (const auto first = reader_detail::namings_first(rows->tokens))
      if (auto named_first = solved_of(*first)) return named_first;
    const std::vector<NamedInput> read = inputs_read(answer);
    const bool holds_matrix = std::any_of(read.begin(), read.end(), [&](const NamedInput& in) {
      return std::any_of(rows->matrices.begin(), rows->matrices.end(),
                         [&](std::size_t k) { return reader_detail::holds_value(in.value, rows->tokens[k]); });
    });
    if (holds_matrix && procedure_of_answer(model, answer) == procedure_of_answer(model, as_asked))
      rows_read = std::move(answer);
  }
  // Values named after the request are read as named before it, where that solves it.
  if (const auto first = reader_detail::namings_first(tokens))
    if (auto answer = solved_of(*first)) return answer;
  // Namings the question never uses change nothing: it is answered as without them, unless
  // a name of theirs is an input of the capability that answers, whose value the question
  // would then give twice.
  if (auto without = without_unused_namings(tokens)) {
    std::optional<JsonValue> answer = solved_of(without->first);
    const Procedure* procedure = answer ? procedure_of_answer(model, *answer) : nullptr;
    const auto is_input = [&](const std::string& name) {
      return procedure != nullptr && std::any_of(procedure->inputs.begin(), procedure->inputs.end(),
                                                 [&](const InputSpec& in) { return in.symbol == name; });
    };
    if (answer && std::none_of(without->second.begin(), without->second.end(), is_input)) {
      JsonArray unused;
      for (std::string& name : without->second) unused.push_back(JsonValue::string(std::move(name)));
      reader_detail::put(*answer, "unused_names", JsonValue::array(std::move(unused)));
      return answer;
    }
  }
  const std::optional<std::vector<Token>> purpose_first = reader_detail::purpose_stated_first(tokens, index);
  // Asked back either way, a question that names its method first opens the form it would
  // with the method last ("Using the norm, normalize v" the unit vector's, not the norm's).
  std::optional<JsonValue> said_first;
  if (purpose_first) {
    JsonValue answer = purpose_first_answer ? std::move(*purpose_first_answer) : answer_of(*purpose_first);
    if (is_solved(answer)) return answer;
    // Said first, what the question asks for may open the sentence as the object of its verb
    // ("Find x2, ..." of "Use Newton's method ... to find x2, ..."): a name that becomes never
    // given so is the asked result, and that form is none of the question's.
    const auto never_given_as_asked = [&] {
      const std::vector<std::string> as_asked_names = reader_detail::names_never_given(tokens);
      const std::vector<std::string> said_names = reader_detail::names_never_given(*purpose_first);
      return std::all_of(said_names.begin(), said_names.end(), [&](const std::string& name) {
        return std::find(as_asked_names.begin(), as_asked_names.end(), name) != as_asked_names.end();
      });
    };
    if (has_outcome(answer, "NEEDS_INPUT") && never_given_as_asked()) said_first = std::move(answer);
  }
  const std::span<const Token> said = purpose_first ? std::span<const Token>(*purpose_first) : tokens;
  if (const auto without_method = reader_detail::without_named_method(said)) {
    std::optional<JsonValue> answer = solved_of(*without_method);
    // The method changes nothing where the capability so answering reads the question as
    // asked, method and all, completely.
    const Procedure* solving = answer ? procedure_of_answer(model, *answer) : nullptr;
    if (solving != nullptr) {
      const Reading mine = ov::read_procedure_candidate(model, index, *solving, said);
      if (mine.complete()) return answer;
      if (auto offered = form_of_capability_without_method(model, index, said, as_asked, *solving, mine))
        return offered;
    }
  }
  // A curve through the points it gives is the polynomial through them, whatever its values
  // make of it: solved, asked back, or refused with their own cause.
  if (const auto curve = reader_detail::curve_through_points(said)) {
    JsonValue answer = answer_of(*curve);
    if (!has_outcome(answer, "OUT_OF_SCOPE") && !has_outcome(answer, "UNRECOGNIZED_FORMAT")) return answer;
  }
  // "Solve" asks for the solution: where the request is left incomplete as asked (no
  // solver takes a matrix that is not square), the solution asked is told as it is when
  // asked for, by how many solutions there are. A system a solver takes and refuses (a
  // singular one) keeps that refusal.
  if (!has_outcome(as_asked, "NEEDS_INPUT")) return rows_read;
  // A fit of a curve named by its degree, or written as its equation, is that of the
  // polynomial of its degree: solved, or refused with its values' own cause.
  if (const auto fitted = reader_detail::polynomial_fitted(said)) {
    JsonValue answer = answer_of(*fitted);
    if (is_solved(answer) || has_outcome(answer, "INVALID_INPUT")) return answer;
  }
  if (const auto asked = reader_detail::solution_asked(said))
    if (auto answer = solved_of(*asked)) return answer;
  // The solution asked of the system written is asked as "Solve" asks it: solved, or
  // refused with the system's own cause (a singular one).
  if (const auto asked = reader_detail::system_solution_asked(said)) {
    JsonValue answer = answer_of(*asked);
    if (is_solved(answer) || has_outcome(answer, "INVALID_INPUT")) return answer;
  }
  // Where lines meet is the solution of their equations.
  if (const auto solved = reader_detail::intersection_solved(said))
    if (auto answer = solved_of(*solved)) return answer;
  return said_first ? said_first : rows_read;
}

// A question whether its subject has what a capability computes ("Does A = [[1, 2], [3,
// 4]] have an inverse?") that no reading answers: that capability's form, asked back with
// the question's values in place, where the request for that thing is solved or refused
// with the values' own cause. Its result settles the question, but gives no yes or no.
std::optional<JsonValue> reader_detail::offer_form_of_thing_had(const Model& model, const ReaderIndex& index,
                                                 std::span<const Token> tokens) {
  const std::optional<std::vector<Token>> had = reader_detail::thing_had_asked(tokens);
  if (!had) return std::nullopt;
  const JsonValue answer = answer_as_said(model, index, *had);
  if (!is_solved(answer) && !has_outcome(answer, "INVALID_INPUT")) return std::nullopt;
  std::optional<Reading> reading = reading_of_answer(answer);
  if (!reading) return std::nullopt;
  reading->doubts = {std::string(reader_detail::kNoYesOrNo)};
  return answer_with_capability(model, *reading, "reader", {});
}

}  // namespace ov
