// How many roots of a real polynomial lie inside a circle about 0, counted exactly, and
// the extreme real root that a count singles out. Implemented in
// src/kernels/circle_root_count.cpp.
//
// An iteration that finds one eigenvalue, the largest or the smallest in modulus, needs
// to know that eigenvalue is alone at the extreme: no other eigenvalue, real or complex,
// reaches its modulus. A count of the roots inside a circle just short of it (or just
// past it) proves that without finding any other root.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

// The number of roots of p (rational coefficients, highest power first, not the zero
// polynomial) of modulus less than r > 0, with multiplicity: the roots of
// (1 - w)^n p(r (1 + w) / (1 - w)) in the left half plane, counted by the Routh array.
// Nothing where a root lies on the circle or the array meets a zero in its first column.
ov::ScriptResultOf<std::optional<std::size_t>> roots_inside_circle(std::span<const ov::Rational> p,
                                                                   const ov::Rational& r);

// The root of p of largest (or smallest) modulus where it is real, simple and strictly
// the extreme one, as the double nearest to it: the root near `seed` placed in the cell
// of its double by a change of sign, and every other root counted inside the circle
// through the cell's near end (outside the one through its far end, for the smallest).
// Where the seed does not lead there, the real root of extreme modulus among those
// counted exactly (Sturm) is tried. `nearest` is empty where no such root is proved; p
// has no root at 0 when the smallest is asked for. `shared` where the proof found two
// roots of the extreme modulus instead: r and -r, or one root repeated.
struct ExtremeRealRoot {
  std::optional<double> nearest;
  bool shared = false;
};
ov::ScriptResultOf<ExtremeRealRoot> nearest_extreme_real_root(std::span<const ov::Rational> p, double seed, bool largest);

}  // namespace la
