// The roots of a polynomial with rational coefficients at their own sizes: every real
// root rounded once to a double, the factors of the polynomial by the multiplicities of
// their roots, and the proof that claimed values stand for the roots one for one, each
// within a given fraction of its own magnitude. Implemented in
// src/kernels/exact_roots.cpp.
//
// A method that works at the size of the largest root (the QR steps, a normwise stopping
// test) can miss the small roots completely; these work on the exact coefficients, so a
// root of 1e-200 beside one of 1e200 comes out as right as either. Coefficients are
// highest power first, as everywhere in the polynomial kernels; every exact operation
// charges the thread's step budget.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

// Every real root of p counted with multiplicity, ascending, each the double nearest to
// it (an infinity past the double range, 0 or a subnormal below the normal range). p is
// not the zero polynomial.
ov::ScriptResultOf<std::vector<double>> rounded_real_roots(std::span<const ov::Rational> p);

// A factor of p: a square-free polynomial whose roots are those of p of multiplicity
// exactly `multiplicity`.
struct MultiplicityFactor {
  std::vector<ov::Rational> polynomial;
  int multiplicity = 1;
};
// p (not the zero polynomial) as the product of such factors raised to their
// multiplicities, up to a constant: p itself where every root is simple. From the same
// chain of greatest common divisors the real roots are counted with, kept for the last
// p on this thread.
ov::ScriptResultOf<std::vector<MultiplicityFactor>> multiplicity_factors(std::span<const ov::Rational> p);

// The exponent e of the binade (2^(e-1), 2^e] that holds the k-th largest root of p,
// counted with multiplicity (k >= 1), where that root is positive; nothing otherwise.
// Bisected over the exponents, each step a count at a power of two.
ov::ScriptResultOf<std::optional<long>> root_binade(std::span<const ov::Rational> p, std::size_t k);

// A rational c with exactly `above` roots of p greater than it, counted with multiplicity,
// and none at c: a point that parts the above-th largest root from the next, searched
// for from (lo, hi] (ends that do not hold both are widened). Nothing where those two
// are one root. 1 <= above < the number of real roots of p.
ov::ScriptResultOf<std::optional<ov::Rational>> separating_point(std::span<const ov::Rational> p, std::size_t above,
                                                                 ov::Rational lo, ov::Rational hi);

// Whether the values, as many as p has roots, are its roots one for one, each within
// 2^-bits of its own modulus plus half the spacing of the subnormal numbers (all that
// rounding a root into or below the subnormal range leaves of it): real values by sign
// changes of p (or exact counts with multiplicity, by Sturm sequences, where values
// crowd together or a root is multiple), complex values, in conjugate pairs, by
// Newton's inclusion discs of p about them, deg(p) |p(z) / p'(z)| wide, each within the
// value's own radius and apart from the others and from the real axis, so that values
// far closer together than their own radii are told apart wherever p parts them; values
// whose discs meet (a multiple root) share a disc that holds a root of multiplicity at
// least their number.
// Every region then holds at least as many roots as values, and there are no more roots
// than values, so each holds exactly its own. False when a test fails, which proves
// nothing about the values.
ov::ScriptResultOf<bool> roots_confirmed(std::span<const ov::Rational> p, std::span<const ov::Complex> values,
                                         int bits);

}  // namespace la
