// The root a method in doubles (bisection, Newton's or the secant iteration) found,
// settled on the polynomial as typed. Implemented in src/kernels/simple_root.cpp.
//
// A double iteration stops within the rounding error of its own evaluations, and that
// error over |p'| is all it can say of where the root lies: a test on doubles alone must
// either trust roots whose p' is small against the size of the terms (a nearly multiple
// one) or refuse simple ones whose digits are sound (x^2 - 5x + 6 at 3). The exact
// coefficients say which: whether the root the method came to is multiple, whether
// another root lies near it, and which double is nearest to it.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "la/range_polynomial.hpp"
#include "la/typed_polynomial.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

enum class RootKind {
  Simple,    // one simple root where the method looked
  Multiple,  // one root there, and a multiple one
  Crowded,   // more than one distinct root there
  Absent,    // none there
};

struct SettledRoot {
  RootKind kind = RootKind::Absent;
  // Of a simple root: the double nearest to it, and the double to show: the method's x
  // where it is one of the two doubles about the root, otherwise the nearest. Of a
  // multiple one: the nearest double, both times.
  double nearest = 0.0;
  double shown = 0.0;
  // Of a simple root: the rounding error of an evaluation of p in doubles, over |p'| at
  // the root, is at most 2^-26 of the root: the doubles see it as a simple root with at
  // least half their digits, so that the method's answer can be vouched for; or the double
  // shown is the root itself.
  bool vouched = false;
};

// Where a method's root is sought: the interval (lo, hi] (`open_below`), as bisection
// proved exactly one distinct root to lie in, or [lo, hi].
struct RootRegion {
  ov::Rational lo, hi;
  bool open_below = false;
};

// The window [x - 2^-bits |x|, x + 2^-bits |x|] about an iterate.
RootRegion window_about(double x, unsigned long bits);

// The window within which an iteration that converged to a simple root vouched for has
// stopped (its error bound is within it).
inline constexpr unsigned long kVouchedBits = 26;

// The root of p (not constant) that a method in doubles came to at x, sought in
// `region`. fp and fdp are p and p' in doubles (the error bound is theirs).
ov::ScriptResultOf<SettledRoot> settle_simple_root(const TypedPolynomial& p, const RangePolynomial& fp,
                                                   const RangePolynomial& fdp, double x, const RootRegion& region);
// The same in the window of 2^-window_bits about x (window_about), formed exactly only
// where the expansion of p about x does not settle the root.
ov::ScriptResultOf<SettledRoot> settle_simple_root(const TypedPolynomial& p, const RangePolynomial& fp,
                                                   const RangePolynomial& fdp, double x, unsigned long window_bits);

}  // namespace la
