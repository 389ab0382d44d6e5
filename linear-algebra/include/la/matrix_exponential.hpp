// The matrix exponential by scaling and squaring: A is divided by 2^s so that its
// 1-norm is at most 1/2, the Taylor series of the scaled matrix is summed until a term
// is negligible next to the sum, and the sum is squared s times.
#pragma once

#include "la/float_kernels.hpp"
#include "ov/result.hpp"

namespace la {

// exp(A) of a square matrix (at least 1 x 1), with `extra_squarings` halvings beyond the
// least that bring the 1-norm to 1/2 (and as many more squarings). Fails only with the
// step budget's work limit. A matrix that is not square is a defect of the caller, as an
// operand of the wrong shape is to multiply_rounded_matrices.
ov::ScriptResultOf<DoubleMatrix> compute_matrix_exponential(const DoubleMatrix& a, int extra_squarings);

}  // namespace la
