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
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

// A polynomial as typed: the doubles of its coefficients, and their exact values (a
// Float as its shortest decimal text, so 0.1 is 1/10), formed only where the doubles
// cannot decide. Leading zeros dropped.
class TypedPolynomial {
 public:
  static ov::ScriptResultOf<TypedPolynomial> of(const ScriptValue& coefficients);

  const std::vector<double>& doubles() const { return doubles_; }
  // Every coefficient is exactly its double (a whole number, or one of few binary places
  // whose decimal is short): the doubles' sums and products are then the typed ones'.
  bool doubles_are_typed() const { return doubles_are_typed_; }
  ov::ScriptResultOf<const std::vector<ov::Rational>*> exact() const;
  // The exact coefficients over their least common denominator: a positive multiple of p
  // with integer coefficients, for its signs and the ratios of its values.
  ov::ScriptResultOf<const std::vector<ov::ExactInt>*> integers() const;

 private:
  ScriptValue source_;
  std::vector<double> doubles_;
  bool doubles_are_typed_ = true;
  mutable std::vector<ov::Rational> exact_;
  mutable bool exact_formed_ = false;
  mutable std::vector<ov::ExactInt> integers_;
  mutable bool integers_formed_ = false;
};

// Whether the double x stands for a root of p: p(x) = 0 exactly, or p takes nonzero
// values of opposite signs at the doubles on either side of x, so that x is one of the
// two doubles about a root.
ov::ScriptResultOf<bool> double_holds_root(const TypedPolynomial& p, double x);

// Whether p takes opposite signs at the doubles below < above, or is 0 at one of them:
// a root of p lies between them.
ov::ScriptResultOf<bool> changes_sign_exactly(const TypedPolynomial& p, double below, double above);

// The sign of p at the rational x, -1, 0 or 1, exactly: decided in doubles where x is a
// double and the value clears the rounding, otherwise on the exact coefficients.
ov::ScriptResultOf<int> sign_as_typed(const TypedPolynomial& p, const ov::Rational& x);

// k p(x) for the one positive constant k of `integers`: exact, for the comparisons and
// ratios of values of p.
ov::ScriptResultOf<ov::Rational> scaled_value_as_typed(const TypedPolynomial& p, const ov::Rational& x);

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

}  // namespace la
