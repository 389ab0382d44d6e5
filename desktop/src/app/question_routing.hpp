// Question routing: a question typed in words becomes either the capability the question
// reader read it as, with the values read from its words, or the reason nobody reads it
// with the closest capabilities. Also the two steps that put a routed question on the
// page: asking the Ask box's question, and opening a reading with the values read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "catalog_search.hpp"
#include "ov/json.hpp"
#include "service_records.hpp"

namespace orvane {

struct DesktopApp;
struct ToolkitContext;

// One value read from a question; `unit` is empty when no unit was split off, and
// `question_name` when the question gave the value no name.
struct ReadInput {
  std::string symbol;
  std::string value;
  std::string unit;
  std::string question_name;  // the name the question gives the value ("v" of "v = (4, 5, 6)")
};

// A question read as one capability.
struct RoutedQuestion {
  std::string question;  // the trimmed question it was read from, which the page names
  CatalogHit capability;
  std::vector<ReadInput> inputs;        // in the order of the answer's inputs
  std::vector<CatalogHit> alternatives;  // at most six, never the capability, score 0
  std::string outcome;                  // the reader's outcome code; empty for none
  std::string message;                  // the reader's message; empty for none
  std::vector<std::string> needs;       // input symbols still needed
  std::optional<std::string> target;    // the asked quantity of the reader's request
  bool answered = false;                // the reader already solved it
  // The names the question gives values that no input holds ("u" of "Let u = (9, 9, 9).
  // Find the cross product of (2, 0, 1) and (1, 3, 0)."): the page calls nothing so.
  std::vector<std::string> unused_names;
  // The inputs still empty that stand for a name the question speaks of and never gives
  // a value, each with that name ("b" for the c of "Solve Ax = c."): the page calls them
  // so.
  std::vector<std::pair<std::string, std::string>> named_needs;
  // The title of each reading whose page the question's names rename, as that page shows
  // it ("Solve a square linear system Ax = c"), by key: what the card's links and the
  // side list call it. Made once, when the question is asked.
  std::vector<std::pair<std::string, std::string>> named_titles;
  // The unknowns of the system of equations the question writes out, in the order of the
  // coefficient matrix's columns and of the solution's entries ("x", "y", "z", "w").
  std::vector<std::string> unknowns;
  // The values the question gives that the reader's answer leaves unused, each said with
  // why it changes nothing ("the question gives the tolerance 'tol = 1e-6'; this capability
  // iterates to its own, tighter tolerance: ...").
  std::vector<std::string> unused_values;
};

// A question that no capability reads.
struct NotRead {
  std::string message;
  std::vector<CatalogHit> candidates;  // at most six
};

using RouteOutcome = std::variant<RoutedQuestion, NotRead>;

inline constexpr std::string_view kBlankQuestionMessage = "Type a question, e.g. one of the worked examples.";
inline constexpr std::string_view kNotReadMessage =
    "No model reads this question. Try other words, use a worked example's wording, or search on the left.";

// Builds the question reader's index with one throw-away search, so the first question
// asked does not wait for it; the workers' warm-up runs it.
void prepare_question_reader();

// Routes one question. Never fails: a malformed answer falls back field by field.
RouteOutcome route_question(const WorkerServices& services, std::string_view question);
// The same over an answer already in hand (the reader's answer object for the trimmed
// question); the services are used only for the score and the candidates.
RouteOutcome route_answer(const WorkerServices& services, std::string_view question, const ov::JsonValue& answer);

// A value read from a question as the form shows it: (value, unit); a whole number as it
// is typed ("4", not the "4.0" of a number the reader read as a real one).
std::pair<std::string, std::string> read_value_text(const ov::JsonValue& value);
// A string value split into a leading number and a unit after white space ("3 kg" →
// ("3", "kg")); a string that is not such a pair stays whole ("3kg" → ("3kg", "")).
std::pair<std::string, std::string> split_number_unit(std::string_view text);

// A reading's title as its page filled from the question shows it.
const std::string& reading_title(const RoutedQuestion& routed, const CatalogHit& hit);

// The Ask box's question, routed: a reading opens its page with the values read; a
// question that nobody reads goes to the not-understood panel. A blank box does nothing.
void ask_question(DesktopApp& app, ToolkitContext& ctx);
// Opens the capability (model id, key) for the stored routed question: the question's own
// reading, or another reading the user chose. Fills the form with the values read and
// computes when the reading is complete; otherwise asks for the first input still needed.
void apply_routed_question(DesktopApp& app, ToolkitContext& ctx, std::string_view model_id, std::string_view key);

}  // namespace orvane
