// The capabilities of the topic Decompositions: singular values, QR, polar, LU, best
// low-rank approximation and Cholesky. Each has its body, its result builder and the
// check that the builder measures the residual with.
//
// Every decision about the input (shape, singularity, rank, positive definiteness) is
// taken exactly on the decimal values of the entries; the factors themselves are
// computed in double precision with correctly rounded sums, and where those contradict
// what is known exactly of the matrix (its determinant, rank or singular values), the
// exact factors are shown instead, each entry rounded once.
#pragma once


#include "ov/model.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

ScriptResult lu_decomposition_body(ScriptValue A);
ov::NativeOutcome lu_decomposition_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_lu_decomposition(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult cholesky_body(ScriptValue A);
ov::NativeOutcome cholesky_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_cholesky(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult qr_decomposition_body(ScriptValue A);
ov::NativeOutcome qr_decomposition_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_qr_decomposition(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult singular_values_body(ScriptValue A);
ov::NativeOutcome singular_values_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_singular_values(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult polar_decomposition_body(ScriptValue A);
ov::NativeOutcome polar_decomposition_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_polar_decomposition(const ScriptValue& inputs, const ScriptValue& outputs);

ScriptResult low_rank_approximation_body(ScriptValue A, ScriptValue k);
ov::NativeOutcome low_rank_approximation_build_result(ScriptResult body, const ov::CoercedInputs& inputs);
ScriptResult check_low_rank_approximation(const ScriptValue& inputs, const ScriptValue& outputs);

}  // namespace la
