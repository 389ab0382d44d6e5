// Root isolation by halving, written once for the root kernels: the binade of a root
// found by halving the exponents between two bounds, each step a count at a power of two,
// and a bracket of a root halved at its middle, each step what a count or a sign there
// tells, until the caller's test holds. What is counted, and what tells the root's side,
// is the caller's: roots of one side of 0 from the sign changes at 0, the roots beyond a
// point, the k-th of them, the sign of a polynomial in doubles.
#pragma once

#include <gmpxx.h>

#include <cmath>
#include <utility>

#include "ov/exact.hpp"
#include "ov/result.hpp"

namespace la {

// The least exponent e in (below, above] for which `reaches(e)` holds, where it holds at
// `above` (or is taken to), not at `below`, and from some exponent on for all: the binade
// (2^(e - 1), 2^e] of the root that `reaches` counts, by halving the exponents.
template <class Reaches>
ov::ScriptResultOf<long> binade_by_halving(long below, long above, Reaches reaches) {
  while (above - below > 1) {
    const long middle = below + (above - below) / 2;
    if (OV_TRY(reaches(middle))) {
      above = middle;
    } else {
      below = middle;
    }
  }
  return above;
}

// A bracket of a root with what is known at its ends (a count, a sign, and whatever else
// the search keeps of a point). Its ends are exact rationals, or doubles where the search
// stays among them.
template <class Known, class End = ov::Rational>
struct HalvedBracket {
  End lo, hi;
  Known at_lo, at_hi;
};

// The middle of a bracket: exact between rationals; between doubles their mean rounded,
// from their halves where their sum overflows, so that it stays between them until they
// are neighbours.
inline ov::Rational bracket_middle(const ov::Rational& lo, const ov::Rational& hi) {
  ov::Rational middle = lo + hi;
  mpq_div_2exp(middle.get_mpq_t(), middle.get_mpq_t(), 1);
  return middle;
}
inline double bracket_middle(double lo, double hi) {
  const double middle = (lo + hi) / 2;
  return std::isfinite(middle) ? middle : lo / 2 + hi / 2;
}

// The bracket halved at its middle until `done(bracket)` holds, at most `most` times:
// `at(middle)` forms what is known there, and `above(known)` says whether the root lies
// above the middle (which becomes the lower end) or not (the upper end). The halvings
// taken, `most` where they ran out first.
template <class Known, class End, class At, class Above, class Done>
ov::ScriptResultOf<long> halve_bracket(HalvedBracket<Known, End>& b, At at, Above above, Done done, long most) {
  long halvings = 0;
  for (; halvings < most && !done(b); ++halvings) {
    End middle = bracket_middle(b.lo, b.hi);
    Known known = OV_TRY(at(middle));
    if (above(known)) {
      b.lo = std::move(middle);
      b.at_lo = std::move(known);
    } else {
      b.hi = std::move(middle);
      b.at_hi = std::move(known);
    }
  }
  return halvings;
}

}  // namespace la
