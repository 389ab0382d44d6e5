// The error terms that the checks of factorizations and fits share: how far a product
// of reported factors lies from the input, and how far a Gram matrix lies from the
// identity. Both are plain numbers for the caller to combine (usually by their maximum)
// into the residual.
#pragma once

#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// The largest |P[i][j] - A[i][j]|, rows and entries paired in order up to the shorter
// side, as a Float; 0.0 when nothing pairs. A NaN difference makes the result NaN, so
// a product that overflowed never measures as close.
ScriptResult compute_max_abs_difference(const ScriptValue& P, const ScriptValue& A);

// The largest |G[i][j] - (1.0 if i == j else 0.0)| over the rows and entries of G, as a
// Float: the loss of orthonormality when G is Q^T Q (an absolute error).
ScriptResult compute_identity_deviation(const ScriptValue& G);

}  // namespace la
