// The two built-in documents that describe the model to the user: the catalog (model
// entries with their topics and capability titles) and this model's index document
// (display data, formula trees and explanation templates of every capability), read by
// strict readers into records, and the process-wide one-time data built from them.
// Implemented in src/index/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "ov/json.hpp"

namespace orvane {

// One capability of a topic: its key, its title and its kind ("procedure" or "formula").
struct CapTriple {
  std::string key;
  std::string title;
  std::string kind;
};

struct IndexTopic {
  std::string name;
  std::vector<CapTriple> caps;
};

// One entry of the catalog.
struct IndexModel {
  std::string id;
  std::string display;
  std::string field;
  std::string summary;
  std::string version;
  std::vector<IndexTopic> topics;
};

// A run of the equation's styled text: 0 plain, 1 superscript, 2 subscript.
struct EqRun {
  std::string text;
  std::uint8_t style = 0;
};

struct Output {
  std::string symbol;
  std::string meaning;
  std::string unit;
};

// One input of the worked example as the user would type it into the form.
struct ExampleValue {
  std::string value;
  std::string unit;  // empty for none
};

// One capability's display data.
struct CapData {
  std::string name;
  std::string kind;
  std::string purpose;
  std::vector<EqRun> eq;
  std::vector<ov::JsonValue> conditions;
  std::vector<Output> outputs;
  std::string question;
  std::optional<ov::JsonValue> math;                // the main formula tree
  std::vector<std::optional<ov::JsonValue>> cond_math;  // one tree or nothing per condition
  std::unordered_map<std::string, ExampleValue> example;
  std::optional<std::string> target;
};

// A capability's explanation templates.
struct Explain {
  std::optional<std::string> short_template;
  std::optional<std::string> standard;
};

// This model's index document as read.
struct ModelIndex {
  std::string id;
  std::string dist;
  std::string display;
  std::string version;
  std::unordered_map<std::string, CapData> caps;
  std::unordered_map<std::string, Explain> explain;
  // Why the document did not read, when it did not: the index is then empty, and a
  // caller that needs the data (the self-test) can say so instead of passing quietly.
  std::optional<std::string> read_error;
};

// ---- Strict readers --------------------------------------------------------------------

// A catalog text: a JSON list of model entries. On failure, the reader's description.
std::variant<std::vector<IndexModel>, std::string> read_catalog(std::string_view text);
// An index document text. On failure, the reader's description.
std::variant<ModelIndex, std::string> read_model_index(std::string_view text);

// ---- One-time data ---------------------------------------------------------------------

// The built-in catalog text.
std::string_view catalog_text();

// MODEL_LIST: the catalog's entries of the registered model, read on first use. A
// catalog that does not read ends the process with "the bundled index is valid: " and
// the reader's description.
const std::vector<IndexModel>& model_list();
// Reads a catalog text and keeps the entries whose id is `model_id`, in catalog order;
// the same fatal end as model_list when the text does not read.
std::vector<IndexModel> load_model_list(std::string_view catalog, std::string_view model_id);

// MODEL_INDEX: the index of the registered model with this id, read on first use;
// nothing for an id that no registered model has (and nothing is built then).
const ModelIndex* model_index(std::string_view model_id);
// Reads the index text of the registered model at `position`.
ModelIndex load_model_index(std::size_t position);
// An index text read into a ModelIndex; one that does not read gives the empty index
// with its read_error set.
ModelIndex model_index_from_text(std::string_view text);

}  // namespace orvane
