// Assembles the built-in documents of the linear-algebra model from its data files:
// the model-wide file (header, topics in order, catalog entry) and one file per
// capability (model entry, documented questions, display entry, formula trees and
// explanation templates). Runs at build time; also used by the tests on fixtures.
#pragma once

#include <span>
#include <string>
#include <variant>

namespace la {

struct PackSource {
  std::string name;  // file path, for messages; a capability file is named <key>.json
  std::string text;
};

struct PackedDocuments {
  std::string model;    // the model document read by the engine
  std::string index;    // this model's index document (display data and explanations)
  std::string catalog;  // the catalog: a list holding this model's entry
  std::size_t capability_count = 0;
};

// The three documents, or the first inconsistency found, as a message naming its file.
std::variant<PackedDocuments, std::string> pack_documents(const PackSource& model_wide,
                                                          std::span<const PackSource> capabilities);

// C++ source that defines the accessors of la/builtin_data.hpp over the documents.
std::string embed_documents_source(const PackedDocuments& docs);

}  // namespace la
