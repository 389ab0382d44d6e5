// The one result-builder protocol: how a procedure body's result becomes the outcome
// the engine receives, with converted outputs and a checked residual.
//
//  1. A Value error of the body is the procedure's refusal: UserError with its text.
//  2. Any other body error is a defect: NotHandled ("internal error: {}" under OV_DEBUG).
//  3. A body result that is not a Dict: NotHandled.
//  4. The outputs are the Dict's pairs in order, as JSON, fixed before the check runs;
//     a pair under kNotesKey is none: its List of Str are the outcome's notes, lines the
//     engine adds to a solved answer's assumptions (NotHandled where it holds anything
//     else).
//  5. The check sees a fresh inputs Dict and the body's own Dict.
//  6. Its number becomes the residual: NaN, or an error other than Unsupported, gives
//     FAILURE_RESIDUAL; an Unsupported error (the work limit) gives NaN and, under
//     OV_DEBUG, "check error: {}".
//  7. An infinity anywhere in the outputs (a result past the double range, from
//     finite inputs) is refused with kResultTooLarge before any check runs; a NaN
//     gives FAILURE_RESIDUAL whatever the check said. Neither is shown as solved.
//  8. Under OV_DEBUG a residual above 1e-9 (or NaN) writes "check failed: residual {}".
//
// A capability's check takes one of four forms, each run by one function below:
//  - a check function returning a number, with any further arguments it needs (an
//    interval, a tolerance) bound in a lambda: build_checked_result;
//  - a check that reduces its own result to the residual: build_float_checked_result;
//  - a second run of the body compared output by output: build_rerun_result;
//  - a formula of the builder's own over the inputs and outputs (a misfit, a scaled
//    difference): build_checked_result with that formula as the check.
#pragma once

#include <initializer_list>
#include <string_view>

#include "la/dispatch.hpp"
#include "la/function_ref.hpp"
#include "ov/model.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// The key under which a body's result Dict holds its notes (step 4): a word the answer
// owes on the values shown, which no output carries.
inline constexpr std::string_view kNotesKey = "notes";

// The largest residual the engine accepts as a passed check.
inline constexpr double kAcceptedResidual = 1e-9;

using CheckFn = FunctionRef<ScriptResult(const ScriptValue& inputs, const ScriptValue& outputs)>;
// A check that reduces its own result to the residual (steps 6 and its line included).
using FloatCheckFn = FunctionRef<double(const ScriptValue& inputs, const ScriptValue& outputs)>;

ov::NativeOutcome build_checked_result(ScriptResult body, const ov::CoercedInputs& inputs, CheckFn check);
ov::NativeOutcome build_float_checked_result(ScriptResult body, const ov::CoercedInputs& inputs,
                                             FloatCheckFn check);

// The re-run form of a check: the body runs again on the check's inputs, looked up by
// symbol in the order given, and each listed output is compared with its recomputed
// value (compute_rerun_discrepancy). A missing input or output is a Key error.
ScriptResult rerun_check(const ScriptValue& inputs, const ScriptValue& outputs, BodyFn body,
                         std::initializer_list<std::string_view> input_symbols,
                         std::initializer_list<std::string_view> output_keys);
ov::NativeOutcome build_rerun_result(ScriptResult body_result, const ov::CoercedInputs& inputs, BodyFn body,
                                     std::initializer_list<std::string_view> input_symbols,
                                     std::initializer_list<std::string_view> output_keys);

// Step 6: the residual of what a check returned, writing "check error: {}" for an
// Unsupported error under OV_DEBUG.
double residual_of_check(ScriptResult check_value);

// Step 5: a Dict from input symbol (Str) to the input as a script value.
ScriptValue make_inputs_dict(const ov::CoercedInputs& inputs);

// The refusal of every capability whose result does not fit in a double.
inline constexpr std::string_view kResultTooLarge =
    "the result is too large for double precision (beyond about 1.8e308)";
// The refusal of a float method that cannot honestly reach an answer because its numbers
// lie too far below the normal range (subnormal data, or terms that underflow there).
inline constexpr std::string_view kNumbersTooSmall =
    "the numbers are too small for double precision to compute with (below about 2.2e-308)";

// Whether any number inside v (through Lists, Tuples, Sets and Dict values) is an
// infinity or a NaN, or an exact value beyond the double range.
bool holds_non_finite_number(const ScriptValue& v);
// The same for an infinity or an exact value beyond the double range alone.
bool holds_infinite_number(const ScriptValue& v);

}  // namespace la
