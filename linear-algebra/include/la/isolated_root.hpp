// A real root of a polynomial known exactly by an interval that holds it alone, narrowed
// on demand and rounded once. Implemented in src/kernels/isolated_root.cpp.
//
// A double names a root only to within its own spacing: two roots that round to one
// double, or lie equally far from it, are one to a computation that starts from that
// double (a shift of inverse iteration, a Newton step). An interval in which the
// polynomial changes sign once names the root itself, so that whatever is computed from
// it (the root at any precision, its nearest double, its eigenvector) belongs to that
// root and to no neighbour.
#pragma once

#include <mpfr.h>

#include <optional>
#include <span>
#include <vector>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

// A simple real root of an integer polynomial P (highest power first): lo < hi where P
// has no other root in [lo, hi] and P(lo), P(hi) are nonzero with opposite signs, or
// lo == hi where P(lo) = 0.
struct IsolatedRoot {
  ov::Rational lo, hi;
  bool exact() const { return lo == hi; }
};

// The root of P in the cell of the double d (the reals that round to d, ends included
// where a tie rounds to d), where the cell holds it alone: P changes sign across the open
// cell, or an end of the cell that rounds to d is a root. Nothing otherwise; the caller
// knows of no other root in the cell.
ov::ScriptResultOf<std::optional<IsolatedRoot>> root_in_cell(const std::vector<ov::ExactInt>& P, double d);

// Narrows the interval until its width is at most 2^-bits of its smaller end's modulus
// (an interval about 0 first learns which side of 0 the root lies on), by Newton's steps
// formed exactly where they stay inside, and halving where they do not (as at a critical
// point of P), as many passes as that takes: an error only where the interval held no
// root. An exact root is left as it is.
ov::ScriptStatus narrow_root(const std::vector<ov::ExactInt>& P, IsolatedRoot& root, long bits);

// The root rounded to the precision of x, within the interval narrowed to that precision.
ov::ScriptStatus root_at_precision(const std::vector<ov::ExactInt>& P, IsolatedRoot& root, mpfr_ptr x);

// The double nearest to the root, a tie to the even one, an infinity where it rounds past
// the largest double: decided by the sign of P where two doubles' cells meet, exactly
// (nearest_double_of_root), once the interval is 2^-64 of the root wide.
ov::ScriptResultOf<double> nearest_double(const std::vector<ov::ExactInt>& P, IsolatedRoot& root);

// The root as an interval of a polynomial whose roots are `factor` times those of P
// (factor > 0).
IsolatedRoot scaled_root(const IsolatedRoot& root, const ov::Rational& factor);

}  // namespace la
