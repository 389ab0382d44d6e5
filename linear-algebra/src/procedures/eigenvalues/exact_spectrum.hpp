// What the exact matrix is known to have. A float method that cannot tell eigenvalues
// apart can only say what working precision tells; these decide in exact arithmetic, on
// the characteristic polynomial of "A" (every number as its shortest decimal), when the
// exact matrix itself has the property, so that a refusal may state it as a fact.
#pragma once

#include <vector>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

// Each proof works on the exact characteristic polynomial and gives up (false) where
// its coefficients are too long to examine in a fraction of a second, as for entries
// near 1e300 beside 1e-300.

// Whether A is proved to have a repeated eigenvalue: its characteristic polynomial p has
// a multiple root, gcd(p, p') is not constant.
ov::ScriptResultOf<bool> has_repeated_eigenvalue(const ov::ScriptValue& A);
// The same for A's characteristic polynomial p.
ov::ScriptResultOf<bool> has_repeated_eigenvalue(const std::vector<ov::Rational>& p);

// Where a float spectrum found the extreme real eigenvalue of A: the magnitude
// 2^exponent real, the largest (or smallest) among its real eigenvalues; real is
// negative when it found none.
struct ExtremeMagnitudes {
  double real = -1.0;
  int exponent = 0;
};

// True only when it is certain that no real eigenvalue of A is strictly larger (smallest:
// strictly smaller) in magnitude than every other eigenvalue, counted with multiplicity.
// Proved by one of: no eigenvalue is real; the extreme real magnitude is taken twice
// (lambda and -lambda, or a multiple eigenvalue); a lower bound on the spectral radius
// from the power sums lies above every real eigenvalue. The smallest magnitudes are
// those of the reciprocal polynomial, so A must be nonsingular for them. The hint only
// says where to look: every conclusion is exact. False when no proof is found.
ov::ScriptResultOf<bool> lacks_single_extreme_real_eigenvalue(std::vector<ov::Rational> p, bool largest,
                                                              const ExtremeMagnitudes& hints);
// The same from A itself rather than from its characteristic polynomial p.
ov::ScriptResultOf<bool> lacks_single_extreme_real_eigenvalue(const ov::ScriptValue& A, bool largest,
                                                              const ExtremeMagnitudes& hints);

}  // namespace la
