// A polynomial for the float methods whose numbers may leave the normal range (roots,
// Gauss-Legendre integrals): its values, its derivative, the size of its terms and the
// test that a computed root is simple and well conditioned, each giving the digits of
// the same formulas in doubles (through the runtime's operators) wherever those stay in
// the normal range, and going on with numbers whose exponent has no bound (WideDouble)
// where they would overflow or underflow. Every + - * / < <= charges the calling
// thread's step budget as the runtime's operators do.
// Implemented in src/kernels/range_polynomial.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "la/wide_double.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptValue;

// ax^k for ax >= 0 and k >= 0 (0.0 ** 0 is 1.0): the significand's power, its exponent
// apart, so that it never overflows or underflows.
WideDouble wide_power(double ax, std::int64_t k);

// A polynomial for the float methods whose numbers may leave the normal range: each
// coefficient kept to 53 bits (one below the normal range from the digits of its
// decimal text, of which its subnormal double holds only a part), leading zeros dropped
// (an all-zero list keeps one zero). Its value at a point is that of Horner's rule in
// doubles from 0.0, bit for bit, wherever no product of the scheme leaves the normal
// range; elsewhere the scheme runs on numbers whose exponent has no bound, so that p
// near a root of tiny coefficients does not underflow to 0 and p past the double range
// keeps its size.
class RangePolynomial {
 public:
  // The coefficients of a List or Tuple of real numbers (float() of each).
  static ov::ScriptResultOf<RangePolynomial> of(const ScriptValue& coefficients);
  // The same, of the coefficients' doubles.
  static RangePolynomial of_doubles(std::span<const double> c);

  std::size_t size() const { return wide_.size(); }
  // The e with 2^e <= the largest |coefficient| < 2^(e+1); 0 for the zero polynomial.
  std::int64_t size_exponent() const;
  // p': each c_i (n - i) rounded once, as the runtime's * rounds it; a constant
  // gives [0.0]. One step per coefficient.
  ov::ScriptResultOf<RangePolynomial> derivative() const;
  // p(x). Two steps per coefficient.
  ov::ScriptResultOf<WideDouble> at(double x) const;
  // p at a point that is not a double (a mapped node below the normal range).
  ov::ScriptResultOf<WideDouble> at(WideDouble x) const;
  // The sign of p(x), -1, 0 or 1, for loops that need no more (bisection).
  ov::ScriptResultOf<int> sign_at(double x) const;
  // sum |c_i| |x|^(n-i), correctly rounded: the fsum of the terms |c_i| * |x| ** (n - i)
  // of the runtime's operators, bit for bit, wherever those powers and terms stay in the
  // normal range, and never overflowing.
  WideDouble absolute_bound(double x) const;
  // At least sum |c_i| |x|^(n-i) and within (4n + 4) units of 2^-53 of it: Horner's rule
  // on the moduli, raised past its own rounding. For bounds that only decide where to look
  // closer, at a fraction of absolute_bound's cost.
  WideDouble terms_size_above(double x) const;
  // Whether factor * absolute_bound(x) lies below |v| (`bound_below`), or |v| below it
  // (`bound_above`), for a positive factor: the verdicts absolute_bound gives, decided
  // first between terms_size_above and a bound below the sum that it gives, and by
  // absolute_bound only where v falls between the two.
  bool bound_below(double x, WideDouble factor, WideDouble v) const;
  bool bound_above(double x, WideDouble factor, WideDouble v) const;

 private:
  // p(x) by the double scheme into `value`; false when that left the normal range.
  bool plain_value(double x, double& value) const;

  std::vector<double> plain_;
  std::vector<WideDouble> wide_;
  // Every coefficient is exactly its double, a normal one or 0: the double scheme runs
  // first.
  bool plain_exact_ = true;
};

// Whether x is a simple, well-conditioned root of p, given p': a thousand rounding units
// (the decimal 2.2e-16) of the evaluation's scale (absolute_bound, at least 1e-300),
// moved along the tangent, shift x by less than 1e-12 relative to max(1, |x|). Never
// true at a multiple root. The verdict of those formulas in doubles wherever p and its
// bound stay in the normal range, with no overflow anywhere, and the floor 1e-300 taken
// relative to the coefficients' size when that is below 1, so that p scaled down by any
// power of two keeps its verdict.
ov::ScriptResultOf<bool> is_simple_well_conditioned_root(const RangePolynomial& p, const RangePolynomial& derivative,
                                                         double x);

}  // namespace la
