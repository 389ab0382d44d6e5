// What the exact matrix is known to have. A float method that cannot tell eigenvalues
// apart can only say what working precision tells; this decides in exact arithmetic, on
// the characteristic polynomial of "A" (every number as its shortest decimal), when the
// exact matrix itself has the property, so that a refusal may state it as a fact.
#pragma once

#include <vector>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

// Whether A is proved to have a repeated eigenvalue: its characteristic polynomial p has
// a multiple root, gcd(p, p') is not constant. False, proving nothing, where p's
// coefficients are too long to examine in a fraction of a second, as for entries near
// 1e300 beside 1e-300.
ov::ScriptResultOf<bool> has_repeated_eigenvalue(const ov::ScriptValue& A);
// The same for A's characteristic polynomial p.
ov::ScriptResultOf<bool> has_repeated_eigenvalue(const std::vector<ov::Rational>& p);

}  // namespace la
