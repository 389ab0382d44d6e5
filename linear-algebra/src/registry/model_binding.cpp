#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <variant>

#include "la/builtin_data.hpp"
#include "la/dispatch.hpp"
#include "la/registration.hpp"

namespace la {

namespace {

std::atomic<std::size_t> g_document_reads{0};
std::once_flag g_model_once;
const ov::Model* g_model = nullptr;  // published once under g_model_once, never changed

// Runs exactly once per process, under the guard of linear_algebra_model.
void init_linear_algebra_model() { g_model = &build_linear_algebra_model(builtin_model_document()); }

// Built on first use, so that any static initialiser of the program may reach it.
std::span<const ModelRegistration> registrations() {
  static const ModelRegistration list[] = {
      {"linear_algebra", linear_algebra_model, builtin_index_document()},
  };
  return list;
}

}  // namespace

const ov::Model& build_linear_algebra_model(std::string_view document) {
  g_document_reads.fetch_add(1, std::memory_order_relaxed);
  auto read = ov::read_model(document);
  if (const auto* error = std::get_if<std::string>(&read)) {
    std::string line = "the bundled model data is valid: " + *error + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::abort();
  }
  // Never destroyed: detached worker threads may still read it while the process exits.
  auto* model = new ov::Model(std::move(std::get<ov::Model>(read)));
  model->native_hook = call_native_procedure;
  return *model;
}

std::size_t model_document_reads() { return g_document_reads.load(std::memory_order_relaxed); }

const ov::Model& linear_algebra_model() {
  std::call_once(g_model_once, init_linear_algebra_model);
  return *g_model;
}

const ModelRegistration& linear_algebra_registration() { return registrations()[0]; }

std::span<const ModelRegistration> model_registry() { return registrations(); }

void call_native_procedure(ov::NativeOutcome& out, std::string_view key, const ov::CoercedInputs& inputs) {
  dispatch_native_procedure(dispatch_table(), out, key, inputs);
}

}  // namespace la
