// Whether one real root of a polynomial is strictly extreme in modulus, the largest or the
// smallest, decided on the exact coefficients; and that root, held alone in an interval
// and rounded once. Implemented in src/kernels/extreme_real_root.cpp.
//
// Power and inverse iteration converge to an eigenvalue only where it alone takes the
// extreme modulus. Whether one does is a fact of the exact matrix: two real roots r and
// -r, a repeated root, or a complex pair on or beyond the circle through the real one
// take it from it, however close the rest of the spectrum lies. Those ties are found
// exactly; the remaining question, whether some complex pair lies beyond the real root
// or every other root inside it, is settled by counting roots inside circles closing in
// on it, which ends wherever the moduli differ.
#pragma once

#include <span>

#include "la/isolated_root.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

enum class ExtremeVerdict {
  Single,    // one real root is strictly extreme: `root`, `nearest`
  NoSingle,  // none is: the extreme modulus is taken by two roots apart, or by a complex pair only
  Repeated,  // one real root alone takes it, more than once: `root`, `nearest`
  TooClose,  // another root's modulus lies within 2^-closeness_bits of the real root's,
             // apart from it, closer than the counts were taken (0: the counts could not
             // be formed finely enough to say how close)
};

struct ExtremeRealRoot {
  ExtremeVerdict verdict = ExtremeVerdict::NoSingle;
  // The root, alone in this interval among the roots of p (held against the integer form
  // of p, scale_to_integers), and the double nearest to it (an infinity past the range).
  IsolatedRoot root;
  double nearest = 0.0;
  long closeness_bits = 0;
};

// The root of p (rational coefficients, highest power first, degree at least 1) of
// largest (or smallest) modulus where it is real and strictly extreme, counted with
// multiplicity; or the root that is extreme only among the distinct roots, taken more than
// once (Repeated), which no iteration singles out either but is a different cause to
// state. `seed` (where a method in doubles found it, or NaN) saves the work where it lies
// in the root's cell. p has no root 0 when the smallest is asked for, unless it is a
// simple one.
ov::ScriptResultOf<ExtremeRealRoot> extreme_real_root(std::span<const ov::Rational> p, double seed, bool largest);

}  // namespace la
