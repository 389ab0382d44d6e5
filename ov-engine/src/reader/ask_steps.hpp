// Private: the steps of `ask` that its files share: the decision by the documented forms
// (ask_forms.cpp), the answers they and the decision among readings (ask_readings.cpp)
// both build, and what an answer says (ask_answer.cpp), that decision with the model's
// index in hand, and the sizes of stated lists; the word path's scores (ask_scores.cpp)
// and readings (ask_word_path.cpp); the question answered as asked (ask.cpp) and as said
// otherwise (ask_said_otherwise.cpp).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "named_values.hpp"
#include "question_facts.hpp"
#include "ov/answer.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"
#include "ov/reader.hpp"
#include "ov/reader_index.hpp"
#include "ov/reading.hpp"

namespace ov::reader_detail {

// The answer of the documented forms whose templates match the question (at most 17 are
// collected), or nothing when none matches: a form decides alone. `refused_for_shape`, where
// given, tells whether the one capability the forms read refuses values of other sizes than
// the matrix its documented question types as the forms take it ("the rule of Sarrus" of
// "[1 2 3; 4 5 6; 7 8 10]" on a 4 x 4 matrix), which another capability may still take.
std::optional<JsonValue> answer_by_forms(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                                         bool* refused_for_shape = nullptr);
// Whether the template of some documented form matches the question.
bool a_form_reads(const ReaderIndex& index, std::span<const Token> tokens);

// The question without the marks of a homework sheet (homework_markers.cpp): the heading
// of a numbered item ("Problem 3."), the labels of its parts ("(a)", "b)") and the
// instructions that only ask for the working ("Justify your answer."); nothing where it
// has none, or nothing else.
// Where `part_starts` is given, it receives the place in the question so read where each
// labelled part goes on, none where nothing is returned.
std::optional<std::vector<Token>> without_homework_markers(std::span<const Token> tokens,
                                                           std::vector<std::size_t>* part_starts = nullptr);

// What a question says around its request rather than asks (context_sentences.cpp): the
// parts of a homework sheet (each going on at one of `part_starts`, in order) written in
// words alone, beside a part that writes or names a value ("(a) Explain what a pivot is.");
// nothing where there are none, or no other part.
std::optional<std::vector<Token>> without_parts_of_words_alone(std::span<const Token> tokens,
                                                               std::span<const std::size_t> part_starts);
// The sentences in words alone that request nothing and open no condition ("Recall the LU
// factorization.", "We studied the QR factorization last week."), a method they name left
// to the request, beside a sentence that requests; a heading that only names a method
// ("Jacobi method.") is no such sentence. And the clause that only says the unknowns of
// the system written are real numbers ("..., where x and y are real numbers"). Nothing
// where the question says none, or requests nothing.
struct WordsInPassing {
  std::vector<Token> requested;  // the question without them
  bool names_method = false;     // one left out names a method (`named_method_words`), the rest none
};
std::optional<WordsInPassing> without_words_in_passing(const ReaderIndex& index, std::span<const Token> tokens);

// Inserts a member into an answer object, replacing the value of a key it has where it stands.
void put(JsonValue& answer, std::string key, JsonValue value);
// Replaces the outcome and message of a read-capability answer where they stand and drops
// the engine's answer.
void rewrite_as_ambiguous(JsonValue& answer, std::string message);
// The refusal of values that no capability reading the question takes: each capability's
// own reason, in the order of `keys`, which are offered as alternatives.
JsonValue refusal_with_every_reason(const Model& model, std::span<const Answer> refusals,
                                    std::span<const std::string> keys);

// The notes of a solved answer's values left unused (`Reading::unused_values`), one text
// each, or nothing where a tolerance among them asks for more than the capability's own
// stop gives a result of the size `solved` (the engine's answer object) holds.
std::optional<JsonValue> unused_value_notes(const JsonValue& solved, std::span<const Reading::UnusedValue> unused);

// Whether some stated list fits none of the list inputs of the capability `key`.
bool contradicted_by_stated_lists(const Model& model, const ReaderIndex& index, std::string_view key,
                                  std::span<const JsonValue> stated_lists);

// `ov::decide_by_readings` with the model's index in hand.
JsonValue decide_by_readings(const Model& model, const ReaderIndex& index, std::span<const Reading> candidates,
                             std::span<const std::string> notes, std::span<const std::string> scored_keys,
                             std::span<const JsonValue> stated_lists = {});

// Whether two lists have the same length at every level ([[1, 2], [3, 4]] and
// [[0, 5], [6, 7]]); the reader's lists are at most three levels deep.
bool same_list_shape(const JsonValue& a, const JsonValue& b);

// ---- What an answer says (ask_answer.cpp) ----

// The inputs an answer says it read; none for a refusal.
std::vector<NamedInput> inputs_read(const JsonValue& answer);
// The reading an answer of a capability was given from: its capability, the inputs it
// read and its target; nothing for an answer of none.
std::optional<Reading> reading_of_answer(const JsonValue& answer);
// Whether the answer's outcome is `wanted` ("SOLVED", "NEEDS_INPUT", ...).
bool has_outcome(const JsonValue& answer, std::string_view wanted);
bool is_solved(const JsonValue& answer);
// Whether a documented form ("form") or the general readers ("reader") read the answer.
bool has_reading(const JsonValue& answer, std::string_view kind);
// The capability an answer is of, or nothing (a refusal that names none).
const Procedure* procedure_of_answer(const Model& model, const JsonValue& answer);

// ---- The word path (ask_scores.cpp, ask_word_path.cpp) ----

// Whether the capability takes an input (a formula, a symbol) that the name names
// (`names_input`).
bool takes_input_named(const Model& model, std::string_view key, std::string_view name);
// The capabilities the question's words point to, best first: each normalised word once,
// stop words and the names of the question's own values left out, then the formulas the
// question writes and the names it gives its values, each a clue of its own.
std::vector<ScoredCapability> score_question(const Model& model, const ReaderIndex& index, QuestionFacts& facts);

// The values a question names, and the question as written where the readers read it
// with those values in place; empty where they read it as written.
struct NamedQuestion {
  std::span<const NamedValue> named;
  std::span<const Token> as_written;
  // The context of the question as written (`as_written`, or the tokens read where that is
  // empty), read with its named values; its names never given are those the question
  // speaks of as values and gives none.
  const QuestionContext& context;
  std::span<const UnreadValue> unread;  // those of them given a value it cannot read
};
// A name the question gives two values and speaks of: the token of its name, and of the
// first two values it gives.
struct NameGivenTwice {
  std::size_t name;
  std::size_t first;
  std::size_t second;
};
// The names the question gives two values and speaks of, each a doubt of every reading of
// the word path.
std::vector<NameGivenTwice> names_given_twice(std::span<const Token> tokens);
// Whether the word path doubts every reading of the question it reads as `tokens` (a word
// that negates or turns it, a name it gives two values and speaks of, or one it speaks of
// as a value and never gives), so that no reading of it is complete and it solves none.
bool doubts_every_reading(std::span<const Token> tokens, const NamedQuestion& question);
// The word path: the capabilities the words point to are each read, and the readings
// decide.
JsonValue answer_by_readers(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                            const NamedQuestion& question);

// ---- The question answered as asked (ask.cpp) and as said otherwise (ask_said_otherwise.cpp) ----

// The question read first by the documented forms, then by the general readers.
JsonValue answer_question(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                          const NamedValues& named);
// Tells on the answer the question's names of the values it read ("question_names") and the
// names it gives values no input holds ("unused_names").
void tell_question_names(JsonValue& answer, const NamedValues& named, std::span<const Token> tokens);
// The question without the sentences it opens with that only name values it never speaks
// of again, with the names they give; nothing where there are none, or where the rest
// speaks of one of those names.
std::optional<std::pair<std::vector<Token>, std::vector<std::string>>> without_unused_namings(
    std::span<const Token> tokens);
// The question read first by the documented forms, then by the general readers, where only
// a solved answer is of use: nothing where it is not solved, the word path left out where
// it doubts every reading (`doubts_every_reading`).
std::optional<JsonValue> solved_answer_to_question(const Model& model, const ReaderIndex& index,
                                                   std::span<const Token> tokens, const NamedValues& named);
// The answer to a question as said in other words, with its own names told.
JsonValue answer_as_said(const Model& model, const ReaderIndex& index, std::span<const Token> said);
// The same where it is solved; nothing where it is not.
std::optional<JsonValue> solved_as_said(const Model& model, const ReaderIndex& index, std::span<const Token> said);
// A question that is not answered as asked (`as_asked`), answered as said otherwise, where
// that solves it; `purpose_first_answer` is the answer of the purpose stated first where it
// was read before the question as asked.
std::optional<JsonValue> answer_as_paraphrased(const Model& model, const ReaderIndex& index,
                                               std::span<const Token> tokens, const JsonValue& as_asked,
                                               std::optional<JsonValue> purpose_first_answer);
// A question whether its subject has what a capability computes that no reading answers:
// that capability's form, asked back with the question's values in place; nothing where
// the question asks no such thing or the request for it is not solved or refused with the
// values' own cause.
std::optional<JsonValue> offer_form_of_thing_had(const Model& model, const ReaderIndex& index,
                                                 std::span<const Token> tokens);

}  // namespace ov::reader_detail
