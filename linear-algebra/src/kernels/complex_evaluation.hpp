// A polynomial with integer coefficients evaluated exactly at complex points whose parts
// are dyadic (doubles, MPFR numbers), and what the root proofs and refinements take from
// those values: Newton's inclusion radius about a point, and Newton steps formed exactly
// and rounded once. Private to the kernels; implemented in complex_evaluation.cpp.
#pragma once

#include <mpfr.h>

#include <optional>
#include <utility>
#include <vector>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

struct GaussianInteger {
  ov::ExactInt re, im;
};

// (re + im i) / 2^shift: every double and every MPFR number is one exactly.
struct DyadicComplex {
  ov::ExactInt re, im;
  unsigned long shift = 0;
};

ov::ExactInt squared_modulus(const GaussianInteger& z);

// The point z exactly (finite parts).
DyadicComplex dyadic_of(ov::Complex z);
// The point x + y i of two MPFR numbers exactly.
DyadicComplex dyadic_of(mpfr_srcptr x, mpfr_srcptr y);
// An MPFR number exactly; a number that is not finite is the range's end
// (within_double_range).
ov::Rational rational_of(mpfr_srcptr x);
// Its parts as exact rationals.
ov::Rational real_part(const DyadicComplex& z);
ov::Rational imaginary_part(const DyadicComplex& z);

// 2^(shift deg) g(z) and 2^(shift (deg - 1)) g'(z) for the integer polynomial g (highest
// power first, degree at least 1), by Horner's rule on g and on its derivative's
// coefficients (deg - i) g_i, with no fraction anywhere. Charged to the thread's budget.
ov::ScriptResultOf<std::pair<GaussianInteger, GaussianInteger>> value_and_slope(const std::vector<ov::ExactInt>& g,
                                                                               const DyadicComplex& z);

// Newton's inclusion radius of g about z: the disc about z of radius deg(g) |g(z) / g'(z)|
// holds a root of g, for 1 / |z - r| is at least |g'(z) / g(z)| / deg(g) for one root r
// (g' / g is the sum of the 1 / (z - r) over the roots). The value given is a dyadic
// rational no smaller than that radius and no more than 2^-50 of it larger; 0 where z is
// a root; nothing where g'(z) = 0 and z is not a root.
ov::ScriptResultOf<std::optional<ov::Rational>> inclusion_radius(const std::vector<ov::ExactInt>& g,
                                                                const DyadicComplex& z);

// How the root refinements call newton_steps: a simple root's steps double their correct
// bits, so a few suffice from a seed of double precision, and the bound ends steps that
// wander; a step settles once it moves the point by no more than 2^-(bits - kNewtonSlack)
// of it.
inline constexpr int kMostNewtonSteps = 40;
inline constexpr long kNewtonSlack = 8;

// Newton steps on g from x + y i at the precision of x and y, each step formed exactly
// (value_and_slope) and rounded once, at most `steps` of them, until a step moves the
// point by no more than 2^-settled_bits of its modulus. Whether that happened; x and y
// hold the last point either way. A real point (y = 0) stays real.
ov::ScriptResultOf<bool> newton_steps(const std::vector<ov::ExactInt>& g, mpfr_ptr x, mpfr_ptr y, int steps,
                                      long settled_bits);

}  // namespace la
