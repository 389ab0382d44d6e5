// Every root of a polynomial with rational coefficients at once, real and complex, by
// Aberth's simultaneous Newton steps in MPFR. Implemented in
// src/kernels/simultaneous_roots.cpp.
//
// Newton's method from one start finds one root and may wander: two starts can reach the
// same root, and a root that no start lies near is never found. Aberth's steps move all
// approximations together, each repelled by the others, so that each settles on a root
// of its own. The starts lie on circles whose radii come from the upper convex hull of
// the coefficients' magnitudes (the Newton polygon), which puts starts near roots of
// every size, 1e-300 beside 1e300 included: no seed from elsewhere is needed, though
// good seeds (a spectrum the QR steps found) save steps.
//
// The values are approximations, not proofs: the caller proves them where it places them
// (nearest_double_roots and nearest_square_roots_of_roots: a real root by a change of sign
// across the rounding cell of its double, a complex one by Newton's inclusion disc about it,
// the discs proved apart).
#pragma once

#include <mpfr.h>

#include <optional>
#include <span>
#include <vector>

#include "la/mp_matrix.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

// The deg(p) roots of p (highest power first; leading zeros are dropped) as the
// approximations the steps reach at `bits` bits of precision: roots at 0 exactly, then
// the others in no particular order. The steps start from `seeds` where they are as many
// as the nonzero roots, finite, nonzero and distinct, and otherwise from the Newton
// polygon of p. A root has settled when a step moves it by no more than 2^(16 - bits) of
// itself, or when p there is within what rounding at `bits` leaves of it (as at a
// multiple root, which the steps approach only to a fraction of the precision). Nothing
// where the steps do not all settle. Every step is charged to the thread's budget.
ov::ScriptResultOf<std::optional<std::vector<MpComplex>>> simultaneous_roots(std::span<const ov::Rational> p,
                                                                            std::span<const ov::Complex> seeds,
                                                                            mpfr_prec_t bits);

}  // namespace la
