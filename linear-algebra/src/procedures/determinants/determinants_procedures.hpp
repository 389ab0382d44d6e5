// The determinant capabilities (determinant, determinant_2x2, determinant_3x3), the
// adjugate, the condition number and the Kronecker product: their bodies, result
// builders and checks.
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

ScriptResult determinant_body(ScriptValue A);
ScriptResult determinant_2x2_body(ScriptValue A);
ScriptResult determinant_3x3_body(ScriptValue A);
// The one builder of the three determinant keys, with steps::check_determinant.
ov::NativeOutcome build_determinant_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult adjugate_body(ScriptValue A);
ov::NativeOutcome adjugate_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult condition_number_body(ScriptValue A);
ov::NativeOutcome condition_number_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
// The larger of the relative errors of cond2 (against the singular values of A turned
// a quarter turn) and of cond1 (against the exact inverse); 1.0 for a cond2 not above 0.
ScriptResult check_condition_number(const ScriptValue& inputs, const ScriptValue& outputs);
// A function value without captures: M -> the largest absolute column sum of the square
// matrix M, exact when its entries are Fractions.
ScriptValue exact_one_norm_closure();

ScriptResult kronecker_product_body(ScriptValue A, ScriptValue B);
ov::NativeOutcome kronecker_product_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

}  // namespace la
