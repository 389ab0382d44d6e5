// `ask`, the road of one question: its limits; the documented forms, which decide alone
// when they match (ask_forms.cpp); otherwise the word path: capabilities scored by the
// question's words, one reading per candidate capability, then the choice between the
// readings (ask_readings.cpp).
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ask_steps.hpp"
#include "declared_shapes.hpp"
#include "linear_equations.hpp"
#include "naming.hpp"
#include "named_values.hpp"
#include "names_never_given.hpp"
#include "notation.hpp"
#include "operand_order.hpp"
#include "question_facts.hpp"
#include "reader_text.hpp"
#include "reading_state.hpp"
#include "written_formulas.hpp"
#include "ov/answer.hpp"
#include "ov/ascii.hpp"
#include "ov/ask.hpp"
#include "ov/json_members.hpp"
#include "ov/reader_words.hpp"
#include "ov/string_lists.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace {

using reader_detail::answer_as_paraphrased;
using reader_detail::answer_as_said;
using reader_detail::answer_by_readers;
using reader_detail::has_outcome;
using reader_detail::has_reading;
using reader_detail::inputs_read;
using reader_detail::is_solved;
using reader_detail::offer_form_of_thing_had;
using reader_detail::procedure_of_answer;
using reader_detail::reading_of_answer;
using reader_detail::takes_input_named;
using reader_detail::tell_question_names;
using reader_detail::without_unused_namings;

constexpr std::string_view kEmptyQuestion = "Type a question, e.g. one of the documented examples.";
constexpr std::string_view kTooManyTokens = "The question is too long to read.";

// Rust-style debug text of a string: quoted, with backslash escapes.
void append_debug_string(std::string& out, std::string_view s) {
  out.push_back('"');
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

void append_debug_list(std::string& out, std::span<const std::string> items) {
  out.push_back('[');
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    append_debug_string(out, items[i]);
  }
  out.push_back(']');
}


// The refusal of a question past the reader's limits or without a token; nothing for
// any other.
std::optional<JsonValue> refusal_by_size(std::string_view question, std::span<const Token> tokens) {
  if (detail::count_scalars(question) > kQuestionCharacterLimit) {
    return make_refusal_answer("INVALID_INPUT", "The question is longer than " +
                                                    std::to_string(kQuestionCharacterLimit) + " characters.");
  }
  if (tokens.size() >= kQuestionTokenLimit) return make_refusal_answer("INVALID_INPUT", std::string(kTooManyTokens));
  if (tokens.empty()) return make_refusal_answer("UNRECOGNIZED_FORMAT", std::string(kEmptyQuestion));
  return std::nullopt;
}

// Whether the forms' reading of the question with its values in place places them as the
// question says. Operands whose order matters go where the request names them ("the
// projection of v onto u"), as the values in place do; any other input of the name the
// question gives a value takes that value, as the names say. A context value left out of
// the question as asked fills the input of its own name where the form leaves it empty:
// such a form's reading is not the question's.
bool places_named_values(const Model& model, const JsonValue& answer,
                         std::span<const reader_detail::NamedValue> named) {
  const JsonValue* key = answer.find("capability");
  if (key == nullptr || !key->is_string()) return true;
  const std::vector<NamedInput> read = inputs_read(answer);
  for (const reader_detail::NamedValue& v : named) {
    if (!v.context) continue;
    const bool read_there = std::any_of(read.begin(), read.end(), [&](const NamedInput& in) {
      return reader_detail::names_input(v.name, in.name);
    });
    if (!read_there && takes_input_named(model, key->as_string(), v.name)) return false;
  }
  if (reader_detail::orders_operands(model, key->as_string())) return true;
  return reader_detail::gives_each_name_its_value(read, named);
}

// A form's answer that holds a number the question writes where it names another for the
// same input (`number_given_twice`) is asked back: the form holds the written number, and
// the message names both.
JsonValue ask_back_numbers_given_twice(const Model& model, JsonValue answer,
                                       std::span<const reader_detail::NamedValue> named) {
  std::optional<Reading> reading = reading_of_answer(answer);
  if (!reading) return answer;
  std::optional<std::string> twice = reader_detail::number_given_twice(reading->inputs, named);
  if (!twice) return answer;
  reading->doubts.push_back(std::move(*twice));
  return answer_with_capability(model, *reading, "form", {});
}

// The question with the values it uses written where their names stand, as the
// documented forms are asked to read it; none where a name is never given, which leaves
// the question as asked without the value it names.
std::array<const std::optional<std::vector<Token>>*, 3> with_values_in_place(const reader_detail::NamedValues& named) {
  static const std::optional<std::vector<Token>> none;
  if (!named.context.never_given.empty()) return {&none, &none, &none};
  return {named.asked ? &named.asked : &named.in_place, &named.bare, &named.nouned};
}

// The question read by the documented forms, which decide alone when they match: as
// written, then as asked, each value it uses written where its name stands.
JsonValue answer_by_general_readers(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                                    const reader_detail::NamedValues& named);

std::optional<JsonValue> answer_by_documented_forms(const Model& model, const ReaderIndex& index,
                                                    std::span<const Token> tokens,
                                                    const reader_detail::NamedValues& named) {
  bool refused_for_shape = false;
  if (auto answer = reader_detail::answer_by_forms(model, index, tokens, &refused_for_shape)) {
    // Values of other sizes than a form's capability documents, which it refuses, are the
    // question of a capability the general readers find to take them, where one solves it.
    if (refused_for_shape) {
      JsonValue read = answer_by_general_readers(model, index, tokens, named);
      if (is_solved(read)) return read;
    }
    return ask_back_numbers_given_twice(model, std::move(*answer), named.values);
  }
  for (const std::optional<std::vector<Token>>* asked : with_values_in_place(named)) {
    if (!*asked) continue;
    auto answer = reader_detail::answer_by_forms(model, index, **asked);
    if (answer && places_named_values(model, *answer, named.values))
      return ask_back_numbers_given_twice(model, std::move(*answer), named.values);
  }
  return std::nullopt;
}

// A request after a sentence that only names one list ("Find its determinant.", "A:
// [[...]]. Find the determinant of A."), asked of that list as the documented forms write
// it, where they solve it so: the naming changes nothing of what it asks.
std::optional<JsonValue> answer_of_request_of_value(const Model& model, const ReaderIndex& index,
                                                    const reader_detail::NamedValues& named) {
  if (!named.request_of_value) return std::nullopt;
  auto answer = reader_detail::answer_by_forms(model, index, *named.request_of_value);
  if (answer && is_solved(*answer) && places_named_values(model, *answer, named.values)) return answer;
  return std::nullopt;
}

// The question as the general readers read it: its version for them where its named values
// make one, with the question as written.
struct ReadersQuestion {
  std::span<const Token> tokens;
  reader_detail::NamedQuestion question;
};
ReadersQuestion question_for_readers(std::span<const Token> tokens, const reader_detail::NamedValues& named) {
  if (named.for_readers) return {*named.for_readers, {named.values, tokens, named.context, named.unread}};
  return {tokens, {named.values, {}, named.context, named.unread}};
}

// The question read by the general readers, which set the context values aside, where no
// documented form reads it; a request of one named list that they do not settle is asked
// of that list (`answer_of_request_of_value`).
JsonValue answer_by_general_readers(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                                    const reader_detail::NamedValues& named) {
  const ReadersQuestion readers = question_for_readers(tokens, named);
  JsonValue read = answer_by_readers(model, index, readers.tokens, readers.question);
  if (is_solved(read)) return read;
  if (auto answer = answer_of_request_of_value(model, index, named)) return std::move(*answer);
  return read;
}

}  // namespace

// The question read first by the documented forms, then by the general readers.
JsonValue reader_detail::answer_question(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                          const reader_detail::NamedValues& named) {
  if (auto answer = answer_by_documented_forms(model, index, tokens, named)) return std::move(*answer);
  return answer_by_general_readers(model, index, tokens, named);
}

std::optional<JsonValue> reader_detail::solved_answer_to_question(const Model& model, const ReaderIndex& index,
                                                                 std::span<const Token> tokens,
                                                                 const reader_detail::NamedValues& named) {
  std::optional<JsonValue> answer = answer_by_documented_forms(model, index, tokens, named);
  const ReadersQuestion readers = question_for_readers(tokens, named);
  if (!answer && !reader_detail::doubts_every_reading(readers.tokens, readers.question))
    answer = answer_by_general_readers(model, index, tokens, named);
  if (!answer) answer = answer_of_request_of_value(model, index, named);
  if (answer && !is_solved(*answer)) answer.reset();
  return answer;
}

// Where the question names the values it asks about, the answer tells each input's value
// by the question's name for it ("question_names": input symbol -> name), so that a value
// placed into an input of another name is not taken for a swap, beside the empty inputs
// that stand for names it never gives, told so by `answer_with_capability`; and the names
// it gives values no input holds ("unused_names"), which the page then lends to none of
// its values.
void reader_detail::tell_question_names(JsonValue& answer, const reader_detail::NamedValues& named, std::span<const Token> tokens) {
  if (named.values.empty()) return;
  const std::vector<NamedInput> read = inputs_read(answer);
  if (read.empty()) return;
  JsonValue names = reader_detail::question_names_of(read, named, tokens);
  if (const JsonValue* empty_inputs = answer.find("question_names"); empty_inputs != nullptr && empty_inputs->is_object())
    for (const JsonMember& m : empty_inputs->as_object().members())
      if (names.find(m.first) == nullptr) json_object_insert(names.as_object(), m.first, m.second);
  if (!names.as_object().empty()) reader_detail::put(answer, "question_names", std::move(names));
  JsonValue unused = reader_detail::unused_names_of(read, named.values, answer.find("unknowns") != nullptr);
  if (!unused.as_array().empty()) reader_detail::put(answer, "unused_names", std::move(unused));
}

namespace {

// The question without the start it gives an iteration on the system of equations it
// writes out ("... starting from x = 0, y = 0"): its unknowns named so are no values of the
// question. Nothing where it gives none.
std::optional<std::vector<Token>> without_start_of_system(std::span<const Token> tokens,
                                                          const std::optional<reader_detail::SystemStart>& start) {
  if (!start) return std::nullopt;
  std::vector<Token> out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(start->first));
  out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(start->last) + 1, tokens.end());
  return out;
}

// The answer to a question that starts an iteration on its system elsewhere than at 0,
// which no capability takes: the form of the capability read, asked back naming the start.
JsonValue ask_back_start(const Model& model, std::span<const Token> tokens, const reader_detail::SystemStart& start,
                         JsonValue answer) {
  std::optional<Reading> reading = reading_of_answer(answer);
  if (!reading) return answer;
  std::string written;
  for (std::size_t k = start.first; k <= start.last; ++k) {
    if (!reader_detail::naming_at(tokens, k) && written.empty()) continue;
    if (!written.empty() && tokens[k].spaced) written += ' ';
    written += tokens[k].text;
  }
  reading->doubts.push_back("the question starts from '" + written + "', which this capability does not take");
  return answer_with_capability(model, *reading, "reader", {});
}

// A solved answer of an iteration that the question gives a start or a tolerance it does
// not take ("Let A = ... and x0 = (1, 1). Use power iteration ..."), read from a form that
// leaves the naming out, is asked back saying so: the value is never dropped without a word.
// A tolerance that changes nothing the capability computes is named on the answer instead,
// where nothing else is asked back.
JsonValue ask_back_unused_iteration_values(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                                           JsonValue answer) {
  if (!is_solved(answer)) return answer;
  const Procedure* procedure = procedure_of_answer(model, answer);
  if (procedure == nullptr) return answer;
  const reader_detail::WordsOfProcedure words(index, model, *procedure);
  std::vector<std::string> reasons;
  std::vector<Reading::UnusedValue> unused;
  for (reader_detail::UnusedIterationValue& v :
       reader_detail::iteration_values_not_taken(model, *procedure, *words, tokens)) {
    if (v.unused) unused.push_back(std::move(*v.unused));
    else if (!v.reason.empty()) reasons.push_back(std::move(v.reason));
  }
  if (reasons.empty() && unused.empty()) return answer;
  // The reading this answer was given from names them already.
  if (reasons.empty() && answer.find("unused_values") != nullptr) return answer;
  if (reasons.empty()) {
    const JsonValue* solved = answer.find("answer");
    if (std::optional<JsonValue> notes = reader_detail::unused_value_notes(solved ? *solved : JsonValue(), unused)) {
      reader_detail::put(answer, "unused_values", std::move(*notes));
      return answer;
    }
  }
  std::optional<Reading> reading = reading_of_answer(answer);
  if (!reading) return answer;
  for (Reading::UnusedValue& u : unused) reading->unused_values.push_back(std::move(u));
  for (std::string& reason : reasons) reading->doubts.push_back(std::move(reason));
  const JsonValue* kind = answer.find("reading");
  JsonValue asked_back =
      answer_with_capability(model, *reading, kind != nullptr && kind->is_string() ? kind->as_string() : "reader", {});
  for (const char* key : {"question_names", "unused_names"})
    if (const JsonValue* names = answer.find(key)) reader_detail::put(asked_back, key, *names);
  return asked_back;
}

// A solved answer whose operands depend on their order, where the question writes its
// formula in its own names in another order ("Find QP." answered as P times Q), is asked
// back: whichever way the names were read, the question did not ask what it computes.
JsonValue ask_back_order_not_written(const Model& model, std::span<const Token> tokens, JsonValue answer) {
  if (!is_solved(answer)) return answer;
  const Procedure* procedure = procedure_of_answer(model, answer);
  const JsonValue* names = answer.find("question_names");
  if (procedure == nullptr || names == nullptr || !names->is_object() ||
      !reader_detail::orders_operands(model, procedure->key))
    return answer;
  std::vector<std::pair<std::string, std::string>> named;
  for (const JsonMember& m : names->as_object().members())
    if (m.second.is_string()) named.emplace_back(m.first, m.second.as_string());
  if (!reader_detail::writes_operands_otherwise(*procedure, tokens, named)) return answer;
  std::optional<Reading> reading = reading_of_answer(answer);
  if (!reading) return answer;
  reading->doubts.push_back("the order of the values is not clear from the question");
  const JsonValue* kind = answer.find("reading");
  JsonValue asked_back =
      answer_with_capability(model, *reading, kind != nullptr && kind->is_string() ? kind->as_string() : "reader", {});
  reader_detail::put(asked_back, "question_names", *names);
  return asked_back;
}

// Whether the procedure takes vectors as the rows of a matrix input ("the vectors, one per
// row").
bool takes_vectors_one_per_row(const Procedure* procedure) {
  return procedure != nullptr &&
         std::any_of(procedure->inputs.begin(), procedure->inputs.end(), [](const InputSpec& in) {
           return in.type == "matrix" && detail::lower_full(in.meaning).find(ROWS_MEANING) != std::string::npos;
         });
}

// The question without the marks of a homework sheet, read from its words on.
JsonValue answer_words(const Model& model, const std::shared_ptr<const ReaderIndex>& index,
                       std::span<const Token> asked_words) {
  // A word written in two pieces that the capabilities' texts write as one is that word.
  const std::optional<std::vector<Token>> joined = reader_detail::words_joined_as_the_index_writes(*index, asked_words);
  std::span<const Token> words = joined ? std::span<const Token>(*joined) : asked_words;
  // A sum of the unit vectors i, j and k is the vector of its coefficients.
  const std::optional<std::vector<Token>> vectors = reader_detail::unit_vector_sums_as_lists(words);
  if (vectors) words = *vectors;
  // Indexed names written together ("A2A1") are those names side by side.
  const std::optional<std::vector<Token>> apart = reader_detail::names_written_together(words);
  if (apart) words = *apart;
  // Data tabulated in columns ("x 5 6 9 11 y 12 13 14 16") is the lists of its letters.
  const std::optional<std::vector<Token>> tabulated = reader_detail::tabulated_columns_named(words);
  if (tabulated) words = *tabulated;
  const std::optional<reader_detail::SystemStart> start = reader_detail::start_of_written_system(words);
  const std::optional<std::vector<Token>> unstarted = without_start_of_system(words, start);
  const std::span<const Token> asked = unstarted ? std::span<const Token>(*unstarted) : words;
  // A quantity written in a notation of its own ("det(A)", "||v||") reads as the words that
  // name it, when no documented form reads the question as written.
  std::optional<std::vector<Token>> spelled = reader_detail::read_quantity_notations(asked);
  if (spelled && reader_detail::a_form_reads(*index, asked)) spelled.reset();
  std::span<const Token> read = spelled ? std::span<const Token>(*spelled) : asked;
  // A vector listed as a transposed row is that vector.
  const std::optional<std::vector<Token>> columns = reader_detail::columns_as_written(read);
  if (columns) read = *columns;
  // What a matrix and its transpose share, asked of the transpose, is asked of the matrix.
  const std::optional<std::vector<Token>> untransposed = reader_detail::transpose_read_as_its_matrix(read);
  if (untransposed) read = *untransposed;
  // A name given a formula of the question's values ("w = u x v") stands for that formula
  // where the question speaks of it.
  const std::optional<std::vector<Token>> segments = reader_detail::segments_in_place(read);
  if (segments) read = *segments;
  const std::optional<std::vector<Token>> inverses = reader_detail::inverses_named_as_formulas(read);
  if (inverses) read = *inverses;
  const std::optional<std::vector<Token>> renamed = reader_detail::renamed_values_in_place(read);
  if (renamed) read = *renamed;
  const std::optional<std::vector<Token>> formulas = reader_detail::formulas_in_place(read);
  if (formulas) read = *formulas;
  // A name described in words and asked for alone ("Let n be the number of pivots of A =
  // .... Find n.") asks for what the words describe.
  const std::optional<std::vector<Token>> described = reader_detail::described_quantities_in_place(read);
  if (described) read = *described;
  const std::optional<std::vector<Token>> lengths = reader_detail::lengths_between_bars(model, read);
  if (lengths) read = *lengths;
  // The columns of a matrix asked of a capability that takes vectors one per row are the
  // vectors it is asked about ("Are the columns of A linearly independent?"): never its rows.
  if (const std::optional<std::vector<Token>> columns = reader_detail::columns_read_as_vectors(read)) {
    JsonValue answer = answer_as_said(model, *index, *columns);
    if (takes_vectors_one_per_row(procedure_of_answer(model, answer))) return answer;
  }
  // A question whether a value has something, followed by a request for it on the answer yes
  // ("Does A = ... have an inverse? If so, find it."), asks that request: its result, or the
  // engine's refusal to give one, answers both. Where that reading lacks a value, the
  // question is read as asked, and asked back with the request's form where that reads it
  // no better.
  std::optional<JsonValue> if_so_asked_back;
  if (const std::optional<std::vector<Token>> if_so = reader_detail::request_if_so(read)) {
    JsonValue answer = answer_as_said(model, *index, *if_so);
    if (is_solved(answer) || has_outcome(answer, "INVALID_INPUT"))
      return ask_back_order_not_written(model, read, std::move(answer));
    if (has_outcome(answer, "NEEDS_INPUT")) if_so_asked_back = std::move(answer);
  }
  // A question that names its method before its purpose ("Use LU decomposition to solve
  // ...") reads, as asked, as the method's own capability with its request unread, and is
  // then answered as said purpose first: where no documented form reads it, that paraphrase
  // is read before the general readers read it as asked, which they do only where the
  // paraphrase does not solve or a documented form reads the paraphrase. A question that
  // opens with namings it never uses, or whose request of a named list a form reads, is read
  // as asked first, as the paraphrases below try it.
  const reader_detail::TokensRead reading(read);
  const reader_detail::NamedValues named = reader_detail::read_named_values(read);
  std::optional<JsonValue> by_form = answer_by_documented_forms(model, *index, read, named);
  const std::optional<std::vector<Token>> purpose_first =
      by_form ? std::nullopt : reader_detail::purpose_stated_first(read, *index);
  std::optional<JsonValue> purpose_first_answer;
  if (purpose_first && !without_unused_namings(read) &&
      !(named.request_of_value && reader_detail::a_form_reads(*index, *named.request_of_value))) {
    purpose_first_answer = answer_as_said(model, *index, *purpose_first);
    if (is_solved(*purpose_first_answer) && !has_reading(*purpose_first_answer, "form")) {
      if (start && !start->at_zero) return ask_back_start(model, words, *start, std::move(*purpose_first_answer));
      return ask_back_order_not_written(model, read, std::move(*purpose_first_answer));
    }
  }
  JsonValue answer = by_form ? std::move(*by_form) : answer_by_general_readers(model, *index, read, named);
  // A paraphrase that solves the question is answered with its own names told.
  std::optional<JsonValue> paraphrased;
  if (!is_solved(answer)) paraphrased = answer_as_paraphrased(model, *index, read, answer, std::move(purpose_first_answer));
  if (paraphrased) answer = std::move(*paraphrased);
  else tell_question_names(answer, named, read);
  if (!is_solved(answer) && !has_outcome(answer, "INVALID_INPUT")) {
    if (if_so_asked_back) answer = std::move(*if_so_asked_back);
    else if (auto offered = offer_form_of_thing_had(model, *index, read)) answer = std::move(*offered);
  }
  if (start && !start->at_zero) return ask_back_start(model, words, *start, std::move(answer));
  answer = ask_back_unused_iteration_values(model, *index, read, std::move(answer));
  return ask_back_order_not_written(model, read, std::move(answer));
}

// Whether the answer reads the question as the capability `key` or offers it among the
// capabilities to choose from.
bool offers_capability(const JsonValue& answer, std::string_view key) {
  const auto is_key = [&](const JsonValue* capability) {
    return capability != nullptr && capability->is_string() && capability->as_string() == key;
  };
  if (is_key(answer.find("capability"))) return true;
  const JsonValue* alternatives = answer.find("alternatives");
  return alternatives != nullptr && alternatives->is_array() &&
         std::any_of(alternatives->as_array().begin(), alternatives->as_array().end(),
                     [&](const JsonValue& a) { return is_key(a.find("capability")); });
}

// Whether the words in passing took the request over where the question as written reads
// as the capability `key`: they alone write a significant word of its name ("LU" of "Recall
// the LU factorization. Find its determinant ...", "power" of "Recall the power method. Find
// the eigenvalues ..."), or the request writes none; a capability the request names and the
// words in passing add nothing to ("Find the determinant of A") is the request's own.
bool taken_over(const Model& model, const ReaderIndex& index, std::string_view key, std::span<const Token> question,
                std::span<const Token> request) {
  const Procedure* procedure = find_procedure(model.procedures, key);
  const ProcedureWords* words = procedure != nullptr ? reader_detail::indexed_words(index, model, *procedure) : nullptr;
  if (words == nullptr) return true;
  const auto holds = [](std::span<const Token> tokens, const std::string& word) {
    return std::any_of(tokens.begin(), tokens.end(),
                       [&](const Token& t) { return t.kind == TokenKind::Word && normalise_word(t.word) == word; });
  };
  bool requested = false;
  for (const std::string& word : words->significant_name_words) {
    if (holds(request, word)) requested = true;
    else if (holds(question, word)) return true;
  }
  return !requested;
}

// What the question says around its request, a method it names in passing too, is no
// request: the question is answered as without it. The method still settles how the
// capability that so answers reads the question, or which of those it offers answers,
// where the question as written is solved by that capability ("The bisection method halves
// the interval each step. Find a root of x^2 - 2 on [1, 2].").
JsonValue answer_unmarked(const Model& model, const std::shared_ptr<const ReaderIndex>& index,
                          std::span<const Token> unmarked_words) {
  const std::optional<reader_detail::WordsInPassing> passing =
      reader_detail::without_words_in_passing(*index, unmarked_words);
  if (!passing) return answer_words(model, index, unmarked_words);
  JsonValue answer = answer_words(model, index, passing->requested);
  if (is_solved(answer)) return answer;
  JsonValue as_written = answer_words(model, index, unmarked_words);
  const JsonValue* key = as_written.find("capability");
  if (key == nullptr || !key->is_string()) return answer;
  const bool settled =
      passing->names_method && is_solved(as_written) && offers_capability(answer, key->as_string());
  // Where leaving the words in passing out solves nothing, a question as written that they
  // did not take over is answered as written, whose readers weigh them as what they are
  // ("Recall that an m x n matrix has m rows. A system Ax = b ... Find the determinant of
  // A." stays the determinant's).
  return settled || !taken_over(model, *index, key->as_string(), unmarked_words, passing->requested) ? as_written
                                                                                                      : answer;
}

JsonValue ask_unguarded(const Model& model, std::string_view question) {
  const std::vector<Token> tokens = tokenize_question(question);
  if (auto refusal = refusal_by_size(question, tokens)) return std::move(*refusal);
  const std::shared_ptr<const ReaderIndex> index = get_reader_index(model);
  // A question pasted from a homework sheet is read without the sheet's marks.
  std::vector<std::size_t> part_starts;
  const std::optional<std::vector<Token>> unmarked = reader_detail::without_homework_markers(tokens, &part_starts);
  const std::span<const Token> asked_words = unmarked ? std::span<const Token>(*unmarked) : std::span<const Token>(tokens);
  JsonValue answer = answer_unmarked(model, index, asked_words);
  // A part in words alone ("(a) Explain what a pivot is.") keeps no other part's request of
  // values from being solved.
  if (!is_solved(answer))
    if (const auto parts = reader_detail::without_parts_of_words_alone(asked_words, part_starts))
      if (JsonValue of_parts = answer_unmarked(model, index, *parts); is_solved(of_parts)) return of_parts;
  return answer;
}

}  // namespace

bool ask_debug_enabled() {
  const char* value = std::getenv("OV_ASK_DEBUG");
  return value != nullptr && std::string_view(value) == "1";
}

std::string ask_debug_line(const Reading& r) {
  std::string line = r.key;
  const std::size_t chars = detail::count_scalars(r.key);
  if (chars < 40) line.append(40 - chars, ' ');
  char score[64];
  std::snprintf(score, sizeof score, "%7.3f", static_cast<double>(r.score));
  line += " score ";
  line += score;
  line += r.complete() ? " complete true needs " : " complete false needs ";
  append_debug_list(line, r.needs);
  line += " unread " + std::to_string(r.unplaced) + " doubt ";
  append_debug_list(line, r.doubts);
  line += " target ";
  if (r.target) {
    line += "Some(";
    append_debug_string(line, *r.target);
    line += ")";
  } else {
    line += "None";
  }
  line += "\n";
  return line;
}

JsonValue ask(const Model& model, std::string_view question) {
  // Nothing in the reader throws by design; a failed allocation is the one thing that can,
  // and the caller (the window's thread) must still get an answer object.
  try {
    return ask_unguarded(model, question_as_written(question));
  } catch (...) {
    return make_refusal_answer("INTERNAL_ERROR", std::string(kInternalErrorMessage));
  }
}

std::string ask_json(const Model& model, std::string_view question) { return write_json(ask(model, question)); }

}  // namespace ov
