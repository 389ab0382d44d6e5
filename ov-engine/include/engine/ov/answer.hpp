// The result of one solve: an outcome code, a user-facing message and, for an accepted
// result, the computed values. Also its JSON form and the per-thread answer cache.
// Implemented in src/engine/ (answer.cpp, answer_json.cpp, answer_cache.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ov/json.hpp"
#include "ov/model.hpp"

namespace ov {

struct OutputValue {
  std::string symbol;
  JsonValue value;  // the output exactly as the procedure produced it
  std::string unit;
};

struct InputEcho {
  std::string symbol;
  std::string unit;
  double value = 0.0;  // SI value; NaN for a text input
  std::string text;    // empty for a number input
};

using NamedTexts = std::unordered_map<std::string, std::string>;
using SiList = std::vector<std::pair<std::string, double>>;

struct Answer {
  std::optional<double> value;  // the primary output, when finite and accepted
  std::string outcome;          // "SOLVED", "INVALID_INPUT", "NEEDS_INPUT", "INTERNAL_ERROR", ...
  std::string message;          // empty for "SOLVED"
  SiList si;                    // numeric inputs in SI units, in order of first appearance
  std::vector<OutputValue> values;
  std::string phrase;
  std::vector<std::string> assumptions;
  std::string name;
  std::string equation;
  std::vector<InputEcho> echo;
  std::optional<std::string> unit;
  std::optional<std::string> solved_for;
  std::optional<std::string> target;
};

inline constexpr std::string_view kInternalErrorMessage =
    "Internal error: this is a defect in the engine, not a property of your question. Please report it with the "
    "question.";
inline constexpr std::string_view kFailedCheckMessage =
    "I computed a value but it did not pass the checks, so I am not showing it.";

// ---- Builders --------------------------------------------------------------------------

Answer answer_with_message(std::string outcome, std::string message);
// "cannot read x=...: give a number and a unit of ... (e.g. '3 ...')."
Answer answer_unreadable_quantity(const InputValue& value, const Kind& kind, std::string_view symbol);
// "{name}: {error}." with the si list and the primary as solved_for.
Answer answer_procedure_error(const Procedure& procedure, const SiList& si, std::string_view error);
Answer answer_internal_error();
// "SOLVED" when the residual is at most 1e-9, otherwise the failed-check answer; every
// descriptive field is filled either way.
Answer finish_procedure_answer(const Procedure& procedure, std::vector<OutputValue> values, double residual,
                               SiList si, const std::vector<std::string>& numeric_order,
                               const NamedNumbers& numbers, const NamedTexts& texts, const Model& model);

std::vector<OutputValue> native_outputs_to_values(std::vector<std::pair<std::string, JsonValue>> outputs,
                                                  const Procedure& procedure, const Model& model);
// The reference unit text of a kind; empty for "number" and for unknown kinds.
std::string kind_unit_text(const Model& model, std::string_view kind);

// ---- JSON form -------------------------------------------------------------------------

// {"outcome", "message", "value", "unit", then the optional members when present}.
JsonValue answer_to_json(const Answer& answer);
std::string write_answer_json(const Answer& answer);
JsonValue json_seq_to_value(std::vector<JsonValue> items);

// ---- Per-thread answer cache -------------------------------------------------------------

// The compact JSON text of [key, inputs, target] of a request; absent members count as null.
std::string figure_cache_key(const JsonValue& request);

struct CachedAnswer {
  Answer answer;
  std::uint64_t steps = 0;  // how much the thread's step count grew during that solve
};

// Replaces this thread's entry, or empties it when `entry` is nothing.
void store_cached_answer(std::string key, std::optional<CachedAnswer> entry);
// A copy of this thread's entry when its key equals `key`.
std::optional<CachedAnswer> find_cached_answer(std::string_view key);

}  // namespace ov
