// MODEL_LIST and MODEL_INDEX: the catalog cut to the registered model, and one lazily
// read index per registered model. Each is built once, by whichever thread uses it
// first, and read without a lock afterwards.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "la/builtin_data.hpp"
#include "la/registration.hpp"
#include "orvane/index_documents.hpp"

namespace orvane {
namespace {

struct IndexSlot {
  std::once_flag once;
  std::unique_ptr<const ModelIndex> index;  // set once under `once`, never changed
};

// One slot per registered model, in registry order, all empty until first used.
std::vector<IndexSlot>& index_slots() {
  static std::vector<IndexSlot> slots(la::model_registry().size());
  return slots;
}

}  // namespace

std::string_view catalog_text() { return la::builtin_catalog_document(); }

std::vector<IndexModel> load_model_list(std::string_view catalog, std::string_view model_id) {
  auto read = read_catalog(catalog);
  if (auto* error = std::get_if<std::string>(&read)) {
    // The catalog is part of the program: one that does not read is a defective build.
    std::string line = "the bundled index is valid: " + *error + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::abort();
  }
  std::vector<IndexModel> kept;
  for (IndexModel& m : std::get<std::vector<IndexModel>>(read)) {
    if (m.id == model_id) kept.push_back(std::move(m));
  }
  return kept;
}

const std::vector<IndexModel>& model_list() {
  static const std::vector<IndexModel> list =
      load_model_list(catalog_text(), la::linear_algebra_registration().id);
  return list;
}

ModelIndex model_index_from_text(std::string_view text) {
  auto read = read_model_index(text);
  if (auto* error = std::get_if<std::string>(&read)) {
    ModelIndex empty;
    empty.read_error = std::move(*error);
    return empty;
  }
  return std::get<ModelIndex>(std::move(read));
}

ModelIndex load_model_index(std::size_t position) {
  return model_index_from_text(la::model_registry()[position].index_document);
}

const ModelIndex* model_index(std::string_view model_id) {
  auto registry = la::model_registry();
  for (std::size_t p = 0; p < registry.size(); ++p) {
    if (registry[p].id != model_id) continue;
    IndexSlot& slot = index_slots()[p];
    std::call_once(slot.once, [&] { slot.index = std::make_unique<const ModelIndex>(load_model_index(p)); });
    return slot.index.get();
  }
  return nullptr;
}

}  // namespace orvane
