// The linear-algebra model as the rest of the program reaches it: its registration,
// the process-wide Model with the native hook installed, and the hook itself.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "ov/model.hpp"

namespace la {

struct ModelRegistration {
  std::string_view id;                    // "linear_algebra"
  const ov::Model& (*accessor)();         // linear_algebra_model
  std::string_view index_document;        // this model's index document (JSON text)
};

// The one registered model.
const ModelRegistration& linear_algebra_registration();
// The registrations in registration order; this program has exactly one.
std::span<const ModelRegistration> model_registry();

// The Model read from the built-in document, built by the first caller in the process
// (others wait) and shared read-only afterwards. A document that does not read stops
// the process: it is part of the program, so that is a defective build.
const ov::Model& linear_algebra_model();

// The NativeHook: dispatches a capability key to its procedure.
void call_native_procedure(ov::NativeOutcome& out, std::string_view key, const ov::CoercedInputs& inputs);

// Reads a model document and installs the hook; a document that does not read stops
// the process with "the bundled model data is valid: " and the reader's error.
const ov::Model& build_linear_algebra_model(std::string_view document);
// How many times a model document has been read in this process.
std::size_t model_document_reads();

}  // namespace la
