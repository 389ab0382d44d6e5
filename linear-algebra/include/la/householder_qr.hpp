// The reduced QR decomposition by Householder reflections, in double precision.
#pragma once

#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// The Tuple (Q, R) of a List of m rows of n numbers, m >= n >= 1 and equal row
// lengths (the caller validates this): Q is m x n with orthonormal columns, R is n x n
// upper triangular with its diagonal made non-negative by flipping signs (a row of R
// flipped keeps its zeros left of the diagonal as -0.0). A column with nothing left to
// reflect records no reflector. Every inner product and norm is a correctly rounded
// sum, taken of A scaled to a largest entry in [1, 2) (R scaled back); A is not
// modified.
ScriptResult householder_qr(const ScriptValue& A);

}  // namespace la
