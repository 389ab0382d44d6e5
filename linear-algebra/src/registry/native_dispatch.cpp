/*
 * Routes a native call by its key: finds the table row, gathers the row's inputs as script values
 * in the row's order, runs its body and passes the result to its builder. An unknown key or an
 * absent input gives NotHandled before the body runs.
 */
#include <string>

#include "la/dispatch.hpp"
#include "ov/convert.hpp"

namespace la {

namespace {

const DispatchRow* find_row(std::span<const DispatchRow> table, std::string_view key) {
  for (const DispatchRow& row : table) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

}  // namespace

void dispatch_native_procedure(std::span<const DispatchRow> table, ov::NativeOutcome& out, std::string_view key,
                               const ov::CoercedInputs& inputs) {
  const DispatchRow* row = find_row(table, key);
  if (!row) {
    out = ov::NativeOutcome{ov::NativeOutcome::NotHandled{}};
    return;
  }
  std::array<ScriptValue, kMaxProcedureInputs> args;
  std::size_t count = 0;
  for (std::string_view symbol : row->inputs) {
    // An empty symbol ends the row's list early.
    if (symbol.empty()) break;
    auto found = inputs.find(std::string(symbol));
    if (found == inputs.end()) {
      out = ov::NativeOutcome{ov::NativeOutcome::NotHandled{}};
      return;
    }
    args[count++] = ov::value_from_coerced_input(found->second);
  }
  ScriptResult body = row->body(std::span(args.data(), count));
  // A failed body is passed on too; the builder decides its outcome.
  out = row->builder(std::move(body), inputs);
}

}  // namespace la
