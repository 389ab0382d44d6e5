// A capability's page in the names a question gives its values: the names of the page's
// symbols, chosen once so that every text the page shows stays true, and the one step
// that puts each part of the page in them: the header's display data (title, purpose,
// formula tree and runs, conditions, outputs) and a computed result (answer lines,
// message, method, assumptions; the explanation's template takes them before its values
// go in). The compute bridge and the figures take the same names from the page's request.
// Implemented in src/compute/.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "orvane/compute_bridge.hpp"
#include "orvane/index_documents.hpp"
#include "orvane/page_data.hpp"
#include "ov/model.hpp"
#include "ov/symbol_names.hpp"

namespace orvane {

// What a question says of the values of a page: the name it gives each input's value
// (input symbol, name), and the names it gives values the page holds nowhere.
struct QuestionNaming {
  std::vector<std::pair<std::string, std::string>> named;
  std::vector<std::string> unused;
};

// The names of a page's symbols (every input of the page and every output of the
// capability), chosen from the question's names against every text the page may show:
// the display data, the inputs' meanings, the explanation templates of `index` and the
// procedure's name, method and assumptions in `model` (either may be null).
ov::SymbolNames page_symbol_names(const QuestionNaming& question, const CapabilityPageData& data, const CapData* cap,
                                  const ModelIndex* index, const ov::Model* model);

// The display data with every text the header shows in the names: the name (the page's
// title), purpose, formula tree and equation runs, conditions and their trees, and the
// outputs' meanings.
CapData cap_data_in_names(const CapData& cap, const ov::SymbolNames& names);

// A computed result with every text it shows in the names but its explanation, which
// takes them at its template: the answer lines' symbols and meanings, the message, the
// method and the assumptions.
void name_result(ComputeResult& result, const ov::SymbolNames& names);

}  // namespace orvane
