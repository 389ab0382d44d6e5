// The least-squares capabilities (solution of an overdetermined system, polynomial and
// line fits, pseudoinverse, projection matrix) and the vector-space capabilities
// (coordinates in a basis, independence, Gram-Schmidt, null and column spaces): their
// bodies, result builders and the checks that are functions of their own.
//
// Every decision about the input (shape, rank, independence) is taken exactly, on the
// Fractions of the entries' shortest decimal texts; the answers are rounded to doubles
// once, at the end, except Gram-Schmidt, which orthonormalizes in double precision.
#pragma once

#include "ov/model.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// The exact solution of A^T A x = A^T b for a List of rows of Fractions A and a List of
// Fractions b, or Value("the columns are linearly dependent: the least-squares
// solution is not unique").
ScriptResult solve_normal_equations(const ScriptValue& A, const ScriptValue& b);

ScriptResult least_squares_solution_body(ScriptValue A, ScriptValue b);
ov::NativeOutcome least_squares_solution_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
// The builder's own check: the normal equations and the reported residual length.
ScriptResult check_least_squares_solution(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult least_squares_polynomial_body(ScriptValue x, ScriptValue y, ScriptValue degree);
ov::NativeOutcome least_squares_polynomial_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_least_squares_polynomial(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult least_squares_line_body(ScriptValue x, ScriptValue y);
ov::NativeOutcome least_squares_line_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_least_squares_line(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult pseudoinverse_body(ScriptValue A);
ov::NativeOutcome pseudoinverse_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_pseudoinverse(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult projection_matrix_body(ScriptValue A);
ov::NativeOutcome projection_matrix_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_projection_matrix(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult change_of_basis_body(ScriptValue basis, ScriptValue v);
ov::NativeOutcome change_of_basis_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
// The exact coordinates c with c1 b1 + ... + cn bn = v, or the kernels' first error.
ScriptResult solve_basis_coordinates(const ScriptValue& basis_rows, const ScriptValue& v);
// The check as a function value of no captures, called with (basis, coordinates, v).
ScriptValue change_of_basis_build_result_closure();

ScriptResult linear_independence_body(ScriptValue vectors);
ov::NativeOutcome linear_independence_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult gram_schmidt_body(ScriptValue vectors);
ov::NativeOutcome gram_schmidt_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_gram_schmidt(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult null_space_body(ScriptValue A);
ov::NativeOutcome null_space_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult column_space_body(ScriptValue A);
ov::NativeOutcome column_space_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

}  // namespace la
