// The roots of a polynomial with rational coefficients shown as the doubles nearest to
// them, each placed there by a proof on the exact coefficients. Implemented in
// src/kernels/nearest_roots.cpp.
//
// A root is placed in the rounding cell of a double (the interval of the reals that
// round to it): a real one by a change of sign of p across the cell, a complex one by
// Newton's inclusion disc of p about an approximation at a precision far beyond a
// double, each part of the disc inside the cell of that part's double. Regions that are
// disjoint, each holding a root, as many as p has roots, hold one root each: the values
// are then the roots one for one, with their multiplicities, each part the nearest
// double. Approximations come from seeds (a spectrum found in doubles) moved by Newton
// steps on the exact coefficients and, where those do not prove every root, from the
// exact multiplicities, the real roots counted exactly (Sturm) and every complex root
// found at once (Aberth's steps) at rising precision. A quadratic's roots whose parts are
// rationals or square roots of rationals (a complex pair, a double root, a square
// discriminant) are rounded once from their closed forms.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

// A root as shown: each part of `value` the double nearest to that part of the root (a
// part that is exactly 0 as +0.0, an infinity past the double range) where `nearest`;
// otherwise, where no precision up to the last (2048 bits) places it in a cell, the
// parts of an approximation proved within 2^-kNearestFallbackBits of the root's modulus.
// `modulus` is the double nearest to the root's modulus where a proof places it
// (`modulus_nearest`), and otherwise the modulus of `value`. `rounded_to_zero` says that
// a part shown as 0 is a nonzero part of the root: a root, a real part off the imaginary
// axis or an imaginary part, of magnitude at most half the least subnormal, which the
// doubles alone cannot tell from an exact 0.
struct RoundedRoot {
  ov::Complex value;
  bool nearest = true;
  double modulus = 0.0;
  bool modulus_nearest = true;
  bool rounded_to_zero = false;
};
inline constexpr int kNearestFallbackBits = 40;

// The roots of a x^2 + b x + c (a != 0) in closed form where each part is a rational or the
// square root of one, rounded once: a complex pair as its real part `first` and imaginary
// part `second` > 0, a double root or two rational roots (a square discriminant)
// ascending. Nothing for irrational real roots, which nearest_double_roots places.
struct QuadraticRoots {
  double first = 0.0, second = 0.0;
  bool complex = false;
};
std::optional<QuadraticRoots> closed_form_quadratic_roots(const ov::Rational& a, const ov::Rational& b,
                                                          const ov::Rational& c);

// Every root of p (not the zero polynomial) with multiplicity: the real ones with an
// imaginary part of exactly 0, each complex pair as two conjugate values, in no
// particular order. `seeds` (any number, the roots of p as a method in doubles found
// them; a real one with imaginary part 0) save work where they lie near the roots.
// Nothing where no precision up to the last tells every root apart.
ov::ScriptResultOf<std::optional<std::vector<RoundedRoot>>> nearest_double_roots(std::span<const ov::Rational> p,
                                                                               std::span<const ov::Complex> seeds);

// For p whose roots are all real and at least 0 (the characteristic polynomial of a
// Gram matrix): the square roots of its roots with multiplicity, ascending, each the
// double nearest to it (an exact 0 as 0). `seeds` (the square roots as a method in
// doubles found them) save work. Since every root is real, the roots in a double's cell
// are counted exactly, so that roots that share a cell, or a repeated one, are placed
// there as often as they lie in it. Nothing where p has a root that is not real and at
// least 0.
ov::ScriptResultOf<std::optional<std::vector<double>>> nearest_square_roots_of_roots(std::span<const ov::Rational> p,
                                                                                   std::span<const double> seeds);

// For p as above and `values` the doubles nearest_square_roots_of_roots gives for it
// (ascending): the double nearest to the square root of the sum of its `count` smallest
// roots, the length of the vector of their square roots, rounded once. Each value's cell
// bounds the roots it stands for (where the `count`-th and the next share a double, the
// part of its cell below the next's root, found by exact counts), and the cells are halved
// by exact counts until the bounds on the length round alike. Nothing where the values do
// not stand for p's roots so, where the shared double is 0, or where no halving settles it.
ov::ScriptResultOf<std::optional<double>> nearest_length_of_smallest(std::span<const ov::Rational> p,
                                                                  std::span<const double> values, std::size_t count);

}  // namespace la
