// How many roots of a real polynomial lie inside a circle about 0, counted exactly.
// Implemented in src/kernels/circle_root_count.cpp.
//
// An iteration that finds one eigenvalue, the largest or the smallest in modulus, needs
// to know that eigenvalue is alone at the extreme: no other eigenvalue, real or complex,
// reaches its modulus. A count of the roots inside a circle just short of it (or just
// past it) proves that without finding any other root (extreme_real_root.hpp).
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
// Enclosures of 256 and 1024 bits are tried first, then as many bits as the terms'
// binades spread over and as a root within 2^-closeness_bits of the circle (relative to
// r) calls for, twice that and then about that for every degree; exactly where none
// decides and the coefficients are short.
ov::ScriptResultOf<std::optional<std::size_t>> roots_inside_circle(std::span<const ov::Rational> p,
                                                                   const ov::Rational& r, long closeness_bits = 0);

}  // namespace la
