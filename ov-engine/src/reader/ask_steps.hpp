// Private: the steps of `ask` that its files share: the decision by the documented forms
// (ask_forms.cpp), the answers they and the decision among readings (ask_readings.cpp)
// both build, that decision with the model's index in hand, and the sizes of stated lists. Implemented in ask_forms.cpp,
// ask_readings.cpp and ask_answer.cpp.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
std::optional<std::vector<Token>> without_homework_markers(std::span<const Token> tokens);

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

}  // namespace ov::reader_detail
