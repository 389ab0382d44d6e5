/*
 * Turns what a procedure's body returned into the outcome for the caller: solved outputs with a
 * residual and notes, an error for the user, or not handled. The builders share
 * build_float_checked_result, which settles failed bodies, turns away infinite outputs, splits off
 * the notes, runs the check and finishes. build_checked_result adapts a check that returns a
 * script result, and build_rerun_result supplies one that runs the body again and compares. A
 * failed check does not hold back the outputs; it shows in the residual.
 */
#include "la/result_builder.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "la/conventions.hpp"
#include "la/result_comparison.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/convert.hpp"
#include "ov/json.hpp"
#include "ov/text.hpp"

namespace la {

using ov::ErrorKind;
using ov::ScriptError;
using ov::Tag;

namespace {

using Outputs = std::vector<std::pair<std::string, ov::JsonValue>>;

ov::NativeOutcome not_handled() { return ov::NativeOutcome{ov::NativeOutcome::NotHandled{}}; }
ov::NativeOutcome user_error(std::string_view message) {
  return ov::NativeOutcome{ov::NativeOutcome::UserError{std::string(message)}};
}
ov::NativeOutcome solved(Outputs outputs, double residual, std::vector<std::string> notes) {
  return ov::NativeOutcome{ov::NativeOutcome::Solved{std::move(outputs), residual, std::move(notes)}};
}

// Bounds the recursion of any_number. The outermost container has depth 0, so a container at depth
// 256 is answered with too_deep instead of being opened.
constexpr int kMaxNesting = 256;

// Whether a number inside v passes the test, through Lists, Tuples, Sets and Dict
// values; `too_deep` answers for anything nested deeper than any sound result.
template <class NumberTest>
bool any_number(const ScriptValue& v, int depth, bool too_deep, const NumberTest& test) {
  switch (v.tag()) {
    case Tag::Float: return test(v.as_float());
    case Tag::Complex: return test(v.as_complex().re) || test(v.as_complex().im);
    case Tag::Fraction: return test(ov::rational_to_float(ov::fraction_of(v)));
    case Tag::List:
    case Tag::Set:
    case Tag::Tuple: {
      if (depth >= kMaxNesting) return too_deep;
      // Sets are read through list_box just as Lists are.
      const ov::ValueVec& items = v.is(Tag::Tuple) ? ov::tuple_box(v).items : ov::list_box(v).items;
      for (const ScriptValue& item : items) {
        if (any_number(item, depth + 1, too_deep, test)) return true;
      }
      return false;
    }
    case Tag::Dict: {
      if (depth >= kMaxNesting) return too_deep;
      // Keys are not examined, so a non-finite number used as a key goes unnoticed here.
      for (const auto& [key, value] : ov::dict_box(v).pairs) {
        if (any_number(value, depth + 1, too_deep, test)) return true;
      }
      return false;
    }
    default: return false;
  }
}

// Steps 1 to 4: the outcome when the body's result settles it, or nothing.
std::optional<ov::NativeOutcome> settle_body(const ScriptResult& body) {
  if (!body.ok()) {
    const ScriptError& e = body.error();
    // A Value error is the one kind whose message reaches the user. Other kinds become NotHandled,
    // and their text appears on stderr when debugging is on.
    if (e.kind() == ErrorKind::Value) return user_error(e.message());
    if (debug_enabled()) write_debug_line("internal error: " + script_error_debug_text(e));
    return not_handled();
  }
  if (!body.value().is(Tag::Dict)) return not_handled();
  return std::nullopt;
}

// Step 4: the Dict's outputs, and its notes apart from them; nothing where the notes are
// not a List of Str.
struct BodyOutputs {
  Outputs outputs;
  std::vector<std::string> notes;
};
// Expects a Dict, which settle_body has established by the time this is called. Outputs keep the
// order of the Dict's pairs.
std::optional<BodyOutputs> outputs_of(const ScriptValue& dict) {
  BodyOutputs out;
  for (const auto& [key, value] : ov::dict_box(dict).pairs) {
    std::string symbol = ov::value_to_str(key);
    if (symbol != kNotesKey) {
      out.outputs.emplace_back(std::move(symbol), ov::value_to_json(value));
      continue;
    }
    if (!value.is(Tag::List)) return std::nullopt;
    for (const ScriptValue& line : ov::list_box(value).items) {
      if (!line.is(Tag::Str)) return std::nullopt;
      out.notes.emplace_back(ov::str_view(line));
    }
  }
  return out;
}

// Steps 7 and 8, then the outcome.
ov::NativeOutcome finish(BodyOutputs outputs, const ScriptValue& dict, double residual) {
  // This overrides whatever the check returned. Infinities were turned away earlier, so what is
  // caught here is a NaN or a result nested too deeply to inspect.
  if (holds_non_finite_number(dict)) residual = failure_residual();
  // Written as a negated <= so that a NaN residual is reported too; a plain > would be false for
  // it.
  if (!(residual <= kAcceptedResidual) && debug_enabled()) {
    write_debug_line("check failed: residual " + format_residual(residual));
  }
  return solved(std::move(outputs.outputs), residual, std::move(outputs.notes));
}

}  // namespace

// Nesting past the limit counts as non-finite, so a result that cannot be fully inspected gets the
// failure residual in finish.
bool holds_non_finite_number(const ScriptValue& v) {
  return any_number(v, 0, true, [](double x) { return !std::isfinite(x); });
}

// Nesting past the limit counts as not infinite here, so that a deep result is not reported to the
// user as too large.
bool holds_infinite_number(const ScriptValue& v) {
  return any_number(v, 0, false, [](double x) { return std::isinf(x); });
}

ScriptValue make_inputs_dict(const ov::CoercedInputs& inputs) {
  std::vector<ov::ValuePair> pairs;
  pairs.reserve(inputs.size());
  for (const auto& [symbol, coerced] : inputs) {
    pairs.emplace_back(ov::value_new_str(symbol), ov::value_from_coerced_input(coerced));
  }
  return ov::value_new_dict(std::move(pairs));
}

// Reduces a check's result to one double. A number is kept, so 2e-12 stays 2e-12; a NaN, or an
// error other than Unsupported, becomes the failure residual; an Unsupported error becomes NaN.
double residual_of_check(ScriptResult check_value) {
  std::optional<ScriptError> check_error;
  double r = failure_residual();
  if (check_value.ok()) {
    ScriptResult f = ov::builtin_float(check_value.value());
    if (f.ok()) {
      const double x = f.value().as_float();
      // Replacing a computed NaN leaves NaN as a return value to mean an Unsupported check alone.
      r = std::isnan(x) ? failure_residual() : x;
    } else if (f.error().kind() == ErrorKind::Unsupported) {
      check_error = std::move(f).error();
    }
  } else if (check_value.error().kind() == ErrorKind::Unsupported) {
    check_error = std::move(check_value).error();
  }
  if (!check_error) return r;
  if (debug_enabled()) write_debug_line("check error: " + script_error_debug_text(*check_error));
  return std::numeric_limits<double>::quiet_NaN();
}

ov::NativeOutcome build_checked_result(ScriptResult body, const ov::CoercedInputs& inputs, CheckFn check) {
  // The lambda holds check by reference, which is sound because the check is called before this
  // function returns.
  return build_float_checked_result(std::move(body), inputs, [&](const ScriptValue& in, const ScriptValue& out) {
    return residual_of_check(check(in, out));
  });
}

ov::NativeOutcome build_float_checked_result(ScriptResult body, const ov::CoercedInputs& inputs,
                                             FloatCheckFn check) {
  // Has to come first: the value may be taken only from a successful body, and the steps below
  // rely on it being a Dict.
  if (auto settled = settle_body(body)) return std::move(*settled);
  const ScriptValue dict = std::move(body).value();
  // The inputs are finite, so an infinity in the outputs is a result past the largest
  // double: the user's numbers are out of range, the program is not at fault. A NaN
  // alone has no such cause and still fails the check.
  if (holds_infinite_number(dict)) return user_error(kResultTooLarge);
  std::optional<BodyOutputs> outputs = outputs_of(dict);
  // Malformed notes end the work before the check is run.
  if (!outputs) return not_handled();
  const ScriptValue inputs_dict = make_inputs_dict(inputs);
  const double residual = check(inputs_dict, dict);
  return finish(std::move(*outputs), dict, residual);
}

// Arguments go to the body by position, so input_symbols must list them in the order the body
// expects. A symbol absent from the inputs ends the check with dict_get's key error.
ScriptResult rerun_check(const ScriptValue& inputs, const ScriptValue& outputs, BodyFn body,
                         std::initializer_list<std::string_view> input_symbols,
                         std::initializer_list<std::string_view> output_keys) {
  std::array<ScriptValue, kMaxProcedureInputs> args;
  std::size_t count = 0;
  for (std::string_view symbol : input_symbols) {
    // Tested before the write, so that a long symbol list gives an error and does not run past the
    // array.
    if (count == args.size()) return ScriptError::other("too many inputs for a procedure");
    args[count++] = OV_TRY(dict_get(inputs, symbol));
  }
  const ScriptValue reference = OV_TRY(body(std::span(args.data(), count)));
  return compute_rerun_discrepancy(outputs, reference, output_keys);
}

// body_result comes from the first run. The body is run a second time inside the check, so not at
// all when the first result was already settled as an error or not handled.
ov::NativeOutcome build_rerun_result(ScriptResult body_result, const ov::CoercedInputs& inputs, BodyFn body,
                                     std::initializer_list<std::string_view> input_symbols,
                                     std::initializer_list<std::string_view> output_keys) {
  return build_checked_result(std::move(body_result), inputs, [&](const ScriptValue& in, const ScriptValue& out) {
    return rerun_check(in, out, body, input_symbols, output_keys);
  });
}

}  // namespace la
