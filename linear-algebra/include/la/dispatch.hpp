// The dispatch from a capability key to its procedure: which inputs are fetched, in
// which order, which body computes and which result builder turns its result into the
// engine's outcome.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

#include "ov/model.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// A body takes its input values, in the model's order, and returns a Dict or an error.
using BodyFn = ScriptResult (*)(std::span<ScriptValue> args);
// A builder takes the body's result over and sees the whole input map.
using BuilderFn = ov::NativeOutcome (*)(ScriptResult body, const ov::CoercedInputs& inputs);

inline constexpr std::size_t kMaxProcedureInputs = 5;

struct DispatchRow {
  std::string_view key;
  std::array<std::string_view, kMaxProcedureInputs> inputs;  // in model order; unused slots empty
  BodyFn body;
  BuilderFn builder;
};

template <class R, class... P>
constexpr std::size_t body_arity(R (*)(P...)) {
  return sizeof...(P);
}

// Adapts a body with one parameter per input to the table's uniform signature. A row
// whose inputs do not match the body's parameters is a defect: an Other error.
template <auto Body>
ScriptResult body_of(std::span<ScriptValue> args) {
  constexpr std::size_t arity = body_arity(Body);
  static_assert(arity <= kMaxProcedureInputs);
  if (args.size() != arity) return ov::ScriptError::other("a procedure row lists other inputs than its body takes");
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return Body(std::move(args[I])...);
  }(std::make_index_sequence<arity>{});
}

// The table of this model's procedures (one row per procedure key).
std::span<const DispatchRow> dispatch_table();

// The hook's work over a given table: the row of `key` (exact, case-sensitive match),
// its inputs fetched in order (a missing one gives NotHandled), its body, its builder.
void dispatch_native_procedure(std::span<const DispatchRow> table, ov::NativeOutcome& out, std::string_view key,
                               const ov::CoercedInputs& inputs);

}  // namespace la
