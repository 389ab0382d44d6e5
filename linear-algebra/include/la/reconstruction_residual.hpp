// The error term that the checks of orthogonal factors share: how far a Gram matrix lies
// from the identity, a plain number for the caller to combine (usually by a maximum)
// into the residual.
#pragma once

#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// The largest |G[i][j] - (1.0 if i == j else 0.0)| over the rows and entries of G, as a
// Float: the loss of orthonormality when G is Q^T Q (an absolute error).
ScriptResult compute_identity_deviation(const ScriptValue& G);

}  // namespace la
