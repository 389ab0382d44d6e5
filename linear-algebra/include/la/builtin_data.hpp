// The built-in documents of the linear-algebra model, assembled from linear-algebra/data
// at build time and stored in the program.
#pragma once

#include <cstddef>
#include <string_view>

namespace la {

// The model document that the engine reads into its Model.
std::string_view builtin_model_document();
// This model's index document: display data, formula trees and explanation templates.
std::string_view builtin_index_document();
// The catalog: a JSON list of model entries holding this model's entry.
std::string_view builtin_catalog_document();
// Number of capabilities whose data files went into the documents.
std::size_t builtin_capability_count();

}  // namespace la
