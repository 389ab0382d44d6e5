// Floating-point kernels of the procedures: dot products, norms, products, transpose,
// shapes and the float form of exact results. Every sum of products is rounded once.
#pragma once

#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

ScriptResult compute_float_dot(const ScriptValue& u, const ScriptValue& v);
ScriptResult compute_euclidean_norm(const ScriptValue& v);
ScriptResult compute_frobenius_norm(const ScriptValue& A);
ScriptResult multiply_float_matrix_vector(const ScriptValue& A, const ScriptValue& x);
ScriptResult multiply_float_matrices(const ScriptValue& A, const ScriptValue& B);
ScriptResult transpose_matrix(const ScriptValue& A);
ScriptResult get_value_shape(const ScriptValue& x);
ScriptResult convert_to_float_nested(const ScriptValue& x);

}  // namespace la
