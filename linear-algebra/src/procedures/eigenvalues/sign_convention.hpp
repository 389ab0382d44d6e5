// The sign convention of unit eigenvectors: the first entry of largest magnitude is
// positive. Implemented in sign_convention.cpp.
//
// "Largest" with a tolerance: entries within tol x max(1, m) of the largest magnitude m
// count as largest, and the first of them decides. Only its real part's sign counts.
#pragma once

#include <vector>

#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// A new List negated or not (v itself when empty); each entry keeps its kind.
ScriptResult normalize_eigenvector_sign(const ScriptValue& v, double tol);
// True when v already follows the convention (a vector holding NaN never does).
ScriptResult has_sign_convention(const ScriptValue& v, double tol);
// The same rule on doubles, in place; an entry that is 0 comes out as +0.0.
void apply_sign_convention(std::vector<double>& v, double tol);

inline constexpr double kSignTolerance = 1e-09;

}  // namespace la
