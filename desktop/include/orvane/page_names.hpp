// A capability's page in the names a question gives its values: the names of the page's
// symbols, and the header's display data (purpose, formula, conditions, outputs) written
// in them. The compute bridge and the figures take the same names from the page's request.
// Implemented in src/compute/.
#pragma once

#include <span>
#include <string>
#include <utility>

#include "orvane/index_documents.hpp"
#include "orvane/page_data.hpp"
#include "ov/symbol_names.hpp"

namespace orvane {

// The names of a page's symbols: each (symbol, name) the question gave, every other
// input of the page and every output of the capability by itself, so that symbols written
// side by side ("AP", "Ax") are told apart.
ov::SymbolNames page_symbol_names(std::span<const std::pair<std::string, std::string>> named,
                                  const CapabilityPageData& data, const CapData* cap);

// The display data with every text the header shows in the names: the name (the page's
// title), purpose, formula tree and equation runs, conditions and their trees, and the
// outputs' meanings.
CapData cap_data_in_names(const CapData& cap, const ov::SymbolNames& names);

}  // namespace orvane
