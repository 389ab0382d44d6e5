// A polynomial as typed: each coefficient the exact value of its decimal (a Float as its
// shortest decimal text, so 0.1 is 1/10), held as its double and what the decimal has past
// it, and formed exactly only where those cannot decide. Its signs near a double, from the
// expansion of p about it in twice the double precision, and exactly where that leaves
// them in doubt. Implemented in src/kernels/typed_polynomial.cpp.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "la/polynomial_kernels.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptValue;

// The coefficients highest power first, leading zeros dropped.
class TypedPolynomial {
 public:
  static ov::ScriptResultOf<TypedPolynomial> of(const ScriptValue& coefficients);
  // The same, given the coefficients' doubles (coefficient_doubles) already formed.
  static ov::ScriptResultOf<TypedPolynomial> of(const ScriptValue& coefficients, std::span<const double> doubles);
  // The polynomial of integer coefficients (the leading one not 0), each held as its
  // leading 53 bits and the rest, both truncated; nothing where one lies past the double
  // range.
  static std::optional<TypedPolynomial> of_integers(std::span<const ov::ExactInt> coefficients);

  const std::vector<double>& doubles() const { return doubles_; }
  // Each coefficient's decimal minus its double, rounded: within 2^-100 of the coefficient
  // (or half the least subnormal, for a low part below the normal range) and within a unit
  // of the double's last place, and 0 where the coefficient is its double.
  const std::vector<double>& lows() const { return lows_; }
  // Every coefficient is exactly its double (a whole number, or one of few binary places
  // whose decimal is short): the doubles' sums and products are then the typed ones'.
  bool doubles_are_typed() const { return doubles_are_typed_; }
  ov::ScriptResultOf<const std::vector<ov::Rational>*> exact() const;
  // The exact coefficients over their least common denominator: a positive multiple of p
  // with integer coefficients, for its signs and the ratios of its values.
  ov::ScriptResultOf<const std::vector<ov::ExactInt>*> integers() const;
  // Its Sturm sequence over the exact coefficients, built once however often a method's
  // root is settled on it.
  ov::ScriptResultOf<const SturmSequence*> sturm_sequence() const;

 private:
  ScriptValue source_;
  std::vector<double> doubles_, lows_;
  bool doubles_are_typed_ = true;
  mutable std::vector<ov::Rational> exact_;
  mutable bool exact_formed_ = false;
  mutable std::vector<ov::ExactInt> integers_;
  mutable bool integers_formed_ = false;
  mutable std::optional<SturmSequence> sturm_;
};

// p(x + h) = b_0 + b_1 h + ... + b_n h^n about a double x: b_0 by Horner's rule with its
// rounding errors carried along and the coefficients' low parts added in (about twice the
// double precision), the others by the Taylor shift in doubles, each with a bound on its
// error. Signs of p, and of p', near x follow wherever they clear those bounds, at the cost
// of a few Horner passes in doubles.
class TypedExpansion {
 public:
  // Nothing where a number leaves the range in which the bounds hold.
  static std::optional<TypedExpansion> about(const TypedPolynomial& p, double x);

  // The sign of p at x + h for a double h: nothing where the bounds leave it in doubt.
  std::optional<int> sign_at(double h) const;
  // The one sign of p on all of [x - r, x + r], never 0: nothing where in doubt.
  std::optional<int> sign_within(double r) const;
  // p' keeps one sign, not 0, on [x - r, x + r]: there p has at most one root, and a
  // simple one. -1 or 1, or nothing where in doubt.
  std::optional<int> slope_sign_within(double r) const;
  // Newton's step from x: x - b_0 / b_1, rounded; a NaN where b_1 is 0.
  double newton_step() const;

 private:
  double x_ = 0.0;
  double value_high_ = 0.0, value_low_ = 0.0;  // b_0
  std::vector<double> b_, errors_;             // b_j and their errors; b_[0] = high + low
};

// The sign of p at the double x where its compensated value in doubles clears the bound
// on its rounding; nothing where it does not (beside a root).
std::optional<int> sign_in_doubles(const TypedPolynomial& p, double x);

// The sign of p at the rational x, -1, 0 or 1, exactly: decided in doubles where x is a
// double and the value clears the rounding, otherwise on the exact coefficients.
ov::ScriptResultOf<int> sign_as_typed(const TypedPolynomial& p, const ov::Rational& x);

// k p(x) for the one positive constant k of `integers`: exact, for the comparisons and
// ratios of values of p.
ov::ScriptResultOf<ov::Rational> scaled_value_as_typed(const TypedPolynomial& p, const ov::Rational& x);

// Whether the double x stands for a root of p: p(x) = 0 exactly, or p takes nonzero
// values of opposite signs at the doubles on either side of x, so that x is one of the
// two doubles about a root.
ov::ScriptResultOf<bool> double_holds_root(const TypedPolynomial& p, double x);

// Whether p takes opposite signs at the doubles below < above, or is 0 at one of them:
// a root of p lies between them.
ov::ScriptResultOf<bool> changes_sign_exactly(const TypedPolynomial& p, double below, double above);

}  // namespace la
