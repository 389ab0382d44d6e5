// The linear-system capabilities (topic Linear systems) and the compressed sparse
// forms (topic Sparse matrices): their bodies, result builders and the checks and
// kernels that are functions of their own.
//
// A body takes its inputs in the model's order and returns the Dict of outputs or a
// Value refusal; a builder hands the body's result to the shared result builder with
// the capability's check.
#pragma once

#include <cstdint>
#include <string_view>

#include "ov/model.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// ---- Direct solvers ----------------------------------------------------------------

ScriptResult solve_linear_system_body(ScriptValue A, ScriptValue b);
// The builder of the exact solver, whose output "solution" solves A x = b for the inputs
// "A" and "b".
ov::NativeOutcome build_linear_solution_result(ScriptResult body, const ov::CoercedInputs& inputs);
// ||A x - b|| / (||A||_F ||x|| + ||b||) for x = outputs[name] (linear_residual);
// FAILURE_RESIDUAL when x has not one entry per column of A.
ScriptResult check_linear_solution(const ScriptValue& inputs, const ScriptValue& outputs, std::string_view name);

// Cramer's rule for n = 2 or 3 equations: {"solution", "det"}.
ScriptResult solve_by_cramer(ScriptValue A, ScriptValue b, std::int64_t n);
ScriptResult solve_2x2_system_body(ScriptValue A, ScriptValue b);
ScriptResult solve_3x3_system_body(ScriptValue A, ScriptValue b);
ov::NativeOutcome build_small_system_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult rref_body(ScriptValue A);
ov::NativeOutcome rref_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult linear_system_classification_body(ScriptValue A, ScriptValue b);
ov::NativeOutcome linear_system_classification_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

// ---- Iterative solvers -------------------------------------------------------------

ScriptResult jacobi_iteration_body(ScriptValue A, ScriptValue b);
ScriptResult gauss_seidel_body(ScriptValue A, ScriptValue b);
ScriptResult conjugate_gradient_body(ScriptValue A, ScriptValue b);

// The builder of the three iterations: check_linear_solution, and the solution against
// the exact one of the decimals typed, within 1e-9 of its largest entry.
ov::NativeOutcome build_iterative_solution_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_iterative_solution(const ScriptValue& inputs, const ScriptValue& outputs);

// Exact admission tests on the decimal values of the entries.
ov::ScriptResultOf<bool> is_strictly_diagonally_dominant(const ScriptValue& A);
ov::ScriptResultOf<bool> is_symmetric_positive_definite_exact(const ScriptValue& A);

// ---- Tridiagonal systems -----------------------------------------------------------

ScriptResult tridiagonal_solve_body(ScriptValue sub, ScriptValue diag, ScriptValue sup, ScriptValue d);
ov::NativeOutcome tridiagonal_solve_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
// check_linear_solution on the dense matrix rebuilt from the three diagonals.
ScriptResult check_tridiagonal_solution(const ScriptValue& inputs, const ScriptValue& outputs);

// ---- Compressed sparse forms ---------------------------------------------------------

// {"data", "indices", "indptr", "nnz", "density"} of A scanned by rows or by columns.
ScriptResult compress_sparse_matrix(ScriptValue A, bool by_rows);

ScriptResult csr_format_body(ScriptValue A);
ov::NativeOutcome csr_format_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_csr_format(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult csc_format_body(ScriptValue A);
ov::NativeOutcome csc_format_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_csc_format(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult csr_to_dense_body(ScriptValue data, ScriptValue indices, ScriptValue indptr, ScriptValue ncols);
ov::NativeOutcome csr_to_dense_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

ScriptResult sparse_matvec_body(ScriptValue data, ScriptValue indices, ScriptValue indptr, ScriptValue x);
ov::NativeOutcome sparse_matvec_build_result(ScriptResult body, const ov::CoercedInputs& inputs);

}  // namespace la
