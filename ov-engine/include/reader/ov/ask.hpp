// Questions in words: `ask` reads one question as one capability of a model, solves it
// when the reading is complete and answers with one JSON object (the ask answer); the
// builders of that object; and the formula reader, which reads a question as each formula
// capability (relation) of a model whose relations have kinds, labels and terms.
// Implemented in src/reader/ (ask.cpp, line_breaks.cpp, ask_scores.cpp, ask_word_path.cpp,
// ask_said_otherwise.cpp, ask_forms.cpp, ask_readings.cpp, ask_answer.cpp,
// formula_facts.cpp, formula_readings.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ov/answer.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"
#include "ov/reader.hpp"
#include "ov/reader_index.hpp"
#include "ov/reading.hpp"
#include "ov/units.hpp"

namespace ov {

// ---- Answers ----------------------------------------------------------------------------

struct AskAlternative {
  std::string capability;
  std::string name;  // "" when the key is not in the model
};

// {"outcome", "capability": null, "inputs": {}, "target": null, "message"}.
JsonValue make_refusal_answer(std::string outcome, std::string message);
// The answer of one reading: what was read, then NEEDS_INPUT for an incomplete reading or
// the engine's answer for a complete one (the engine runs once, for a complete reading).
JsonValue answer_with_capability(const Model& model, const Reading& reading, std::string_view reading_kind,
                                 std::span<const AskAlternative> alternatives);
// The engine's answer to a complete reading: its target is passed only for a formula
// capability, as answer_with_capability passes it.
Answer solve_reading(const Model& model, const Reading& reading);
// The answer of a complete reading whose engine answer is already at hand.
JsonValue answer_with_solved_reading(const Model& model, const Reading& reading, std::string_view reading_kind,
                                     const Answer& answer, std::span<const AskAlternative> alternatives = {});
std::vector<AskAlternative> build_alternatives(const Model& model, std::span<const std::string> keys);
JsonValue alternatives_to_json(std::span<const AskAlternative> alternatives);
// (name, "formula") of the first relation with the key, else (name, "procedure") of the
// first procedure, else ("", "").
std::pair<std::string, std::string_view> find_capability_name_kind(const Model& model, std::string_view key);
// Removes the "answer" member of an answer object and hands it back.
std::optional<JsonValue> remove_answer_entry(JsonValue& answer);
std::vector<NamedInput> clone_named_inputs(std::span<const NamedInput> inputs);
JsonValue strings_to_json_array(std::span<const std::string> strings);

// ---- Asking -----------------------------------------------------------------------------

inline constexpr std::size_t kMaxTemplateMatches = 17;
inline constexpr std::size_t kMaxQuestionWords = 60;
inline constexpr std::size_t kMaxProcedureCandidates = 12;
inline constexpr std::size_t kMaxAskAlternatives = 4;
inline constexpr std::size_t kMaxAskDebugLines = 8;

// The mark that stands for a line break in a question written on one line ("↵").
inline constexpr std::string_view kLineBreakMark = "\u21B5";
// The question on one line, as a single-line text field holds it: each line break (CR LF
// once, LF, CR, VT, FF, NEL, LS, PS) becomes the mark, and a tab a blank; nothing else
// changes.
std::string question_on_one_line(std::string_view text);
// The question as its writer broke it into lines: each mark and each line break is LF, a
// tab is a blank, and the white space at either end goes. `ask` reads every question
// through it, so a question and its one-line form are read alike.
std::string question_as_written(std::string_view text);

// Reads, decides and answers one question on the model. Never fails and never throws:
// every refusal is an answer with an outcome and a message.
JsonValue ask(const Model& model, std::string_view question);
// The same as compact JSON text.
std::string ask_json(const Model& model, std::string_view question);

// The decision among candidate readings, best first: the rivalry and clear-winner tests
// and the refusals. Where some reading names the quantity asked (`names_target`), only
// such readings lead. `scored_keys` are the word-scored capabilities' keys, best first (the
// alternatives when no reading was made); `notes` the formula notes; `stated_lists` the
// lists the question states, which the capability an incomplete reading names must be
// able to hold.
JsonValue decide_by_readings(const Model& model, std::span<const Reading> candidates,
                             std::span<const std::string> notes, std::span<const std::string> scored_keys,
                             std::span<const JsonValue> stated_lists = {});
// One debug line of a candidate (with its final line feed).
std::string ask_debug_line(const Reading& reading);
// Whether OV_ASK_DEBUG asks for the candidate lines (exactly "1").
bool ask_debug_enabled();

// ---- Formula readings ---------------------------------------------------------------------

struct StatedQuantity {
  std::string text;  // "3 kg": the number as written, a blank and the unit; or the number alone
  std::vector<ContextWord> context;
  DimensionVector dimensions;
};

struct AskedLabel {
  std::string kind;
  std::string role;
  std::vector<std::string> words;  // the phrase words of the label
};

struct FormulaQuestionFacts {
  std::vector<std::string> notes;
  std::unordered_set<std::string> context_tags;
  std::vector<StatedQuantity> quantities;
  std::vector<std::string> question_words;
  std::vector<std::string> asked_words;
  std::unordered_set<std::string> asked_content;
  std::optional<AskedLabel> label;
  std::vector<std::string> unlabelled_words;  // ascending by bytes
};

inline constexpr std::size_t kFormulaCandidateLimit = 40;
inline constexpr float kFormulaAssignmentRatio = 1.25f;
inline constexpr float kUniqueDimensionBonus = 1.0f;

// What a question says independently of any formula: unread wordings, situations, stated
// quantities and the label of the asked quantity.
FormulaQuestionFacts read_formula_question_facts(std::span<const Token> tokens, const Model& model);
// Whether a phrase's words stand one after the other in a word list.
bool phrase_occurs(std::span<const std::string> phrase, std::span<const std::string> words);

struct FormulaCandidates {
  std::vector<Reading> readings;
  std::vector<std::string> notes;
};

// One reading per formula capability among the first 40 scored that the question can be
// read as, and the notes on wordings no formula reading honours.
FormulaCandidates read_formula_candidates(const Model& model, const ReaderIndex& index, std::span<const Token> tokens,
                                          std::span<const ScoredCapability> scored);

}  // namespace ov
