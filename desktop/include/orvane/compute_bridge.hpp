// The compute bridge: turns a capability page's form into a result the page can show.
// The form is written as solve request text, the engine's JSON solve step reads it,
// solves, leaves a solved answer in the thread's answer cache and writes the answer as
// JSON text, which the bridge reads back into a ComputeResult.
// Implemented in src/compute/.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "la/registration.hpp"
#include "orvane/page_data.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"

namespace orvane {

// One output of a solved result as shown.
struct AnswerLine {
  std::string symbol;
  std::string meaning;
  std::string value_text;  // the short display text
  std::string full_text;   // every digit: what "Copy every digit" copies
  std::string unit;        // empty for "1"
};

struct ComputeResult {
  std::string outcome;
  std::string message;
  std::vector<AnswerLine> lines;         // only when solved
  std::string method;                    // only when solved
  std::vector<std::string> assumptions;  // only when solved
  std::optional<std::string> explanation;
  double elapsed_ms = 0.0;
  bool solved = false;
  std::string request_text;  // the solve request text that produced the result
  // Not every number of the inputs is read as typed (an assumption says which): the
  // result is that of the numbers as read, and no text says it is exact of those typed.
  bool read_rounded = false;
};

// Computes the page's request on the calling thread. Never fails: every failure is an
// outcome inside the result. Its texts (message, answer lines' symbols and meanings,
// method, assumptions, explanation) speak of the symbols by the request's names.
ComputeResult compute_result(const la::ModelRegistration& registration, const CapabilityPageData& request);

// The engine's JSON solve step: reads a solve request text, solves it and returns the
// answer as compact JSON text. Replaces the calling thread's answer cache entry with
// the answer when it is solved and empties it otherwise; a text that is not JSON gives
// UNRECOGNIZED_FORMAT and leaves the cache alone.
std::string solve_request_text(const ov::Model& model, std::string_view request_text);

// The "inputs" of a solve request, in order and at most `most` of them: the members of an
// object, or the items of a list, each a [name, value] pair (an item without a text name
// has the empty name, one without a value the value null). None for anything else.
std::vector<ov::NamedInput> read_request_inputs(const ov::JsonValue* given,
                                                std::size_t most = std::numeric_limits<std::size_t>::max());

// The data an explanation template is filled from (see ov/explain.hpp): the page's sent
// inputs, typed as `typed_input_value` reads them, and the values of a solved answer.
ov::JsonValue explanation_data(const CapabilityPageData& request, const ov::JsonValue& answer);

// The solve request text of a page: {"key", "inputs" (the sent rows as strings), "target"},
// and "names" (`SymbolNames::to_json`) where the page speaks of the symbols by a
// question's names, which its figures then take; the solve reads no "names".
std::string write_solve_request(const CapabilityPageData& request);

// A text said of the numbers as read, beside a result of numbers not all read as typed:
// "..., computed exactly (for the numbers as read, not all as typed)."
std::string said_of_numbers_as_read(std::string_view text);
// Whether a text speaks of exactness or rounding: a word beginning "exact", or "rounding",
// "rounded".
bool speaks_of_exactness(std::string_view text);

// A form value as the explanation sees it: a boolean for a "boolean" row reading true
// or false, a whole number, a finite decimal number, or else the text itself.
ov::JsonValue typed_input_value(std::string_view text, std::string_view type);

}  // namespace orvane
