// The data a capability page needs to show and fill its input form: one row per
// declared input, prefilled with the worked example, and the symbol to solve for. The
// page data is also the request a page sends to the compute bridge.
// Implemented in src/compute/.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/index_documents.hpp"
#include "ov/model.hpp"
#include "ov/symbol_names.hpp"

namespace orvane {

// One row of the input form.
struct FormInput {
  std::string symbol;
  std::string meaning;
  std::string kind_unit;  // the reference unit of the input's kind; empty for an unknown kind
  std::string type;       // "number" when the declaration leaves it empty
  std::vector<std::string> choices;
  std::string value;  // the text in the row's field
  std::string unit;   // the row's unit text
  std::string example_value;
  std::string example_unit;
  bool required = true;
};

struct CapabilityPageData {
  std::string key;
  std::vector<FormInput> inputs;
  std::optional<std::string> target;          // none for a procedure
  std::optional<std::string> example_target;  // the worked example's target, to return to
  std::string_view model;                     // the model id; static text
  bool target_choice = false;                 // a formula's target may be chosen
  // The names a question gives the symbols, which every text of the result speaks by;
  // none for a page that no question filled.
  ov::SymbolNames names;
  // The rows hold what a question gave them, not the worked example, whatever the values
  // (the question's own may equal the example's).
  bool from_question = false;
};

// The page data of a capability of the registered model; nothing when the model has
// no formula and no procedure with this key.
std::optional<CapabilityPageData> build_capability_page_data(std::string_view key);

// The same for any model and its index (null, or an unread index, for none).
std::optional<CapabilityPageData> build_page_data(const ov::Model& model, const ModelIndex* index,
                                                  std::string_view model_id, std::string_view key);

// The unit of the model's kind named `kind`; empty when the model has no such kind.
std::string kind_reference_unit(const ov::Model& model, std::string_view kind);

}  // namespace orvane
