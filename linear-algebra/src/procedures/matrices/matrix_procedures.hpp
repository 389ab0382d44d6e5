// The matrix capabilities (topics Matrices and Matrix functions, and the minor and
// cofactor of an entry): their bodies, result builders, the checks that are functions
// of their own, and the element and residual functions their builders call.
//
// A body takes its inputs in the model's order and returns the Dict of outputs or a
// Value refusal; a builder hands the body's result to the shared result builder with
// the capability's check.
#pragma once

#include "ov/model.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// ---- Entry-wise arithmetic, transpose and trace ----------------------------------------

ScriptResult matrix_addition_body(ScriptValue A, ScriptValue B);
ov::NativeOutcome matrix_addition_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
// The expected entry of the sum (of the difference) at one position: a + b (a - b).
ScriptResult matrix_addition_build_result_closure(const ScriptValue& a, const ScriptValue& b);

ScriptResult matrix_subtraction_body(ScriptValue A, ScriptValue B);
ov::NativeOutcome matrix_subtraction_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult matrix_subtraction_build_result_closure(const ScriptValue& a, const ScriptValue& b);

ScriptResult scalar_matrix_multiplication_body(ScriptValue k, ScriptValue A);
ov::NativeOutcome scalar_matrix_multiplication_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult matrix_transpose_body(ScriptValue A);
ov::NativeOutcome matrix_transpose_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult matrix_trace_body(ScriptValue A);
ov::NativeOutcome matrix_trace_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
// A function value capturing the reported Dict; called with a recomputed trace t it
// returns |reported - t| / max(1.0, |t|).
ScriptValue matrix_trace_build_result_closure(ScriptValue reported);

// ---- Products and powers ---------------------------------------------------------------

ScriptResult matrix_multiplication_body(ScriptValue A, ScriptValue B);
ov::NativeOutcome matrix_multiplication_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_matrix_multiplication(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult matrix_power_body(ScriptValue A, ScriptValue k);
ov::NativeOutcome matrix_power_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

// ---- Inverse, rank, minors -------------------------------------------------------------

ScriptResult matrix_inverse_body(ScriptValue A);
ov::NativeOutcome matrix_inverse_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_matrix_inverse(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult matrix_rank_body(ScriptValue A);
ov::NativeOutcome matrix_rank_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult minor_cofactor_body(ScriptValue A, ScriptValue i, ScriptValue j);
ov::NativeOutcome minor_cofactor_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

// ---- Norms and matrix functions --------------------------------------------------------

ScriptResult matrix_norms_body(ScriptValue A);
ov::NativeOutcome matrix_norms_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
// A function value capturing the reported Dict; called with the Dict of a second run
// and an independently found largest singular value, it returns the largest relative
// error of the four norms.
ScriptValue matrix_norms_build_result_closure(ScriptValue reported);

ScriptResult matrix_exponential_body(ScriptValue A);
ov::NativeOutcome matrix_exponential_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_matrix_exponential(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult matrix_square_root_body(ScriptValue A);
ov::NativeOutcome matrix_square_root_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_matrix_square_root(const ScriptValue& inputs, const ScriptValue& outputs);

}  // namespace la
