// The builders through which every solve produces its Answer.
#include <cmath>
#include <limits>

#include "engine_internal.hpp"
#include "ov/answer.hpp"
#include "ov/number_text.hpp"
#include "ov/numbers.hpp"
#include "ov/relation.hpp"

namespace ov {
namespace {

// Assembles the Answer of a procedure solve, whether it succeeds or refuses. Refusals pass through
// answer_with_message, which fills only outcome and message. On the success path
// native_outputs_to_values gives each raw output its unit, and finish_procedure_answer takes such
// a list, picks out the primary output, judges the residual and adds the procedure's descriptive
// texts and an echo of the inputs. The lookups return pointers into the caller's Procedure, or
// null for a symbol it does not declare, so the procedure must outlive their use.
const OutputSpec* find_output(const Procedure& procedure, std::string_view symbol) {
  for (const OutputSpec& out : procedure.outputs) {
    if (out.symbol == symbol) return &out;
  }
  return nullptr;
}

// Written as the double nearest to 1e-9.
constexpr double kAcceptedResidual = 1e-9;

}  // namespace

// Shared with other solve code through engine_internal.hpp; the pointer refers into `procedure`,
// and null means that no input has this symbol.
const InputSpec* detail::find_input(const Procedure& procedure, std::string_view symbol) {
  for (const InputSpec& in : procedure.inputs) {
    if (in.symbol == symbol) return &in;
  }
  return nullptr;
}

Answer answer_with_message(std::string outcome, std::string message) {
  Answer a;
  a.outcome = std::move(outcome);
  a.message = std::move(message);
  return a;
}

// For a kind "angular_speed" with unit "rad/s" the message ends "give a number and a unit of
// angular speed (e.g. '3 rad/s').".
Answer answer_unreadable_quantity(const InputValue& value, const Kind& kind, std::string_view symbol) {
  return answer_with_message("INVALID_INPUT", "cannot read " + std::string(symbol) + "=" + input_value_literal(value) +
                                                  ": give a number and a unit of " +
                                                  detail::underscores_to_blanks(kind.name) + " (e.g. '3 " + kind.unit +
                                                  "').");
}

// Keeps the SI inputs on the refusal, so a reader can see which values the procedure rejected.
Answer answer_procedure_error(const Procedure& procedure, const SiList& si, std::string_view error) {
  Answer a = answer_with_message("INVALID_INPUT", procedure.name + ": " + std::string(error) + ".");
  a.si = si;
  a.solved_for = procedure.primary;
  return a;
}

Answer answer_internal_error() { return answer_with_message("INTERNAL_ERROR", std::string(kInternalErrorMessage)); }

// The kind "number" has no unit and is answered here without consulting the model.
std::string kind_unit_text(const Model& model, std::string_view kind) {
  return kind == "number" ? std::string() : kind_unit_by_name(model, kind);
}

std::vector<OutputValue> native_outputs_to_values(std::vector<std::pair<std::string, JsonValue>> outputs,
                                                  const Procedure& procedure, const Model& model) {
  std::vector<OutputValue> values;
  values.reserve(outputs.size());
  for (auto& [symbol, value] : outputs) {
    // The lookup must come before the push below, which moves the symbol out of the pair.
    const OutputSpec* spec = find_output(procedure, symbol);
    std::string unit = kind_unit_text(model, spec != nullptr ? std::string_view(spec->kind) : std::string_view());
    values.push_back(OutputValue{std::move(symbol), std::move(value), std::move(unit)});
  }
  return values;
}

Answer finish_procedure_answer(const Procedure& procedure, std::vector<OutputValue> values, double residual,
                               SiList si, const std::vector<std::string>& numeric_order,
                               const NamedNumbers& numbers, const NamedTexts& texts, const Model& model) {
  const OutputSpec* primary_spec = find_output(procedure, procedure.primary);
  const std::string primary_kind = primary_spec != nullptr ? primary_spec->kind : std::string();

  std::optional<double> candidate;
  // Only the first value carrying the primary symbol counts: the loop stops there even if that
  // value is not a number or not finite, leaving the candidate empty.
  for (const OutputValue& v : values) {
    if (v.symbol != procedure.primary) continue;
    if (v.value.is_number()) {
      auto d = detail::read_decimal(v.value.number_text());
      if (d && std::isfinite(*d)) candidate = *d;
    }
    break;
  }

  // A NaN residual compares false and is therefore not accepted.
  const bool accepted = residual <= kAcceptedResidual;
  Answer a;
  a.outcome = accepted ? "SOLVED" : "INTERNAL_ERROR";
  a.message = accepted ? std::string() : std::string(kFailedCheckMessage);
  // A residual of 2e-9 fails the check: the answer then carries neither value nor values, but
  // still its unit, SI inputs and echo.
  if (accepted) a.value = candidate;
  a.unit = kind_unit_text(model, primary_kind);
  a.solved_for = procedure.primary;
  a.target = procedure.primary;
  a.si = std::move(si);
  // Moved only now, since the search for the candidate above reads the same list.
  if (accepted) a.values = std::move(values);
  // The phrase comes from the first declared output, which need not be the primary one.
  a.phrase = procedure.outputs.empty() ? std::string() : procedure.outputs.front().meaning;
  a.name = procedure.name;
  a.equation = procedure.method;
  a.assumptions = procedure.assumptions;

  a.echo.reserve(numeric_order.size() + texts.size());
  for (const std::string& symbol : numeric_order) {
    const InputSpec* spec = detail::find_input(procedure, symbol);
    auto it = numbers.find(symbol);
    // A symbol without a number is echoed as NaN rather than dropped, so the echo keeps the
    // caller's order and length.
    a.echo.push_back(InputEcho{symbol, kind_unit_text(model, spec != nullptr ? std::string_view(spec->kind) : ""),
                               it != numbers.end() ? it->second : std::numeric_limits<double>::quiet_NaN(), {}});
  }
  for (const auto& [symbol, text] : texts) {
    // Text inputs follow the numeric ones, with NaN in the number slot and no unit.
    a.echo.push_back(InputEcho{symbol, {}, std::numeric_limits<double>::quiet_NaN(), text});
  }
  return a;
}

}  // namespace ov
