// The power-sum check of a claimed spectrum. Implemented in power_sum_check.cpp.
#pragma once

#include "ov/value.hpp"
#include "procedures/eigenvalues/eigen_inputs.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// max_k |sum_j lambda_j^k - tr(A^k)| / |B|_F^k for k = 1 .. n, B the balanced A
// (balance_matrix), the traces exact (and divided by |B|_F^k exactly where those powers
// would leave the double range); FAILURE_RESIDUAL when lambda does not hold one value
// per row, holds a nonzero value for the zero matrix, or is not proved (eigenvalues_proved:
// the proved list kept for the same matrix, or each value within 2^-kOwnScaleBits of its
// own modulus): the power sums are measured against the norm and cannot see the small
// eigenvalues of a graded matrix.
ScriptResult check_eigenvalues(const EigenInput& in, const ScriptValue& lambda);
// The same for "A" as given, read once (read_eigen_input) after its length is compared.
ScriptResult check_eigenvalues(const ScriptValue& A, const ScriptValue& lambda);

}  // namespace la
