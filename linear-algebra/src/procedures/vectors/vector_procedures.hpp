// The vector capabilities (topic Vectors) and the linear transformations of vectors
// (matrix_vector_product, rotate_vector_2d): their bodies, result builders and the
// checks that are functions of their own.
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

ScriptResult vector_addition_body(ScriptValue u, ScriptValue v);
ov::NativeOutcome vector_addition_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult vector_subtraction_body(ScriptValue u, ScriptValue v);
ov::NativeOutcome vector_subtraction_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult scalar_vector_multiplication_body(ScriptValue k, ScriptValue v);
ov::NativeOutcome scalar_vector_multiplication_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult dot_product_body(ScriptValue u, ScriptValue v);
ov::NativeOutcome dot_product_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult vector_norm_body(ScriptValue v);
ov::NativeOutcome vector_norm_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult unit_vector_body(ScriptValue v);
ov::NativeOutcome unit_vector_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult distance_between_points_body(ScriptValue p, ScriptValue r);
ov::NativeOutcome distance_between_points_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
// The check's comparison: a function value capturing the reported Dict, called with the
// exact squared distance of the inputs as a Float.
ScriptValue distance_between_points_build_result_closure(ScriptValue reported);

ScriptResult angle_between_vectors_body(ScriptValue u, ScriptValue v);
ov::NativeOutcome angle_between_vectors_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_angle_between_vectors(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult vector_projection_body(ScriptValue u, ScriptValue v);
ov::NativeOutcome vector_projection_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_vector_projection(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult cross_product_body(ScriptValue u, ScriptValue v);
ov::NativeOutcome cross_product_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_cross_product(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult triple_scalar_product_body(ScriptValue u, ScriptValue v, ScriptValue w);
ov::NativeOutcome triple_scalar_product_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult parallelogram_area_body(ScriptValue u, ScriptValue v);
ov::NativeOutcome parallelogram_area_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
// The check's comparison: a function value capturing the reported Dict, called with the
// Dict of a second run.
ScriptValue parallelogram_area_build_result_closure(ScriptValue reported);

ScriptResult outer_product_body(ScriptValue u, ScriptValue v);
ov::NativeOutcome outer_product_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
double check_outer_product(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult matrix_vector_product_body(ScriptValue A, ScriptValue x);
ov::NativeOutcome matrix_vector_product_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult rotate_vector_2d_body(ScriptValue v, ScriptValue angle);
ov::NativeOutcome rotate_vector_2d_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
double check_rotate_vector_2d(const ScriptValue& inputs, const ScriptValue& outputs);
// The Tuple (cos, sin) of an angle in degrees, exact at the quarter turns.
ScriptResult compute_rotation_cos_sin(const ScriptValue& angle);

}  // namespace la
