// Polynomials given by their coefficients, highest power first: the coefficient input,
// Horner evaluation, the derivative, the rounding scale of an evaluation, the test
// that a computed root is simple and well conditioned, and the exact count of the
// distinct real roots in an interval (Sturm's theorem).
//
// [c0, c1, ..., cn] stands for c0 x^n + c1 x^(n-1) + ... + cn. Every + - * / < <= of
// these kernels charges the calling thread's step budget, as the runtime's operators do.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "la/wide_double.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// The largest coefficient list a polynomial input may have (degree 12).
inline constexpr std::int64_t kMaxPolynomialCoefficients = 13;

// A new List of 1 to 13 finite real coefficients with the leading zeros dropped (an
// all-zero list keeps one zero); the refusals are those of parse_vector_input.
ScriptResult parse_polynomial_input(const ScriptValue& value, std::string_view name);

// p(x) by Horner's rule from the Float 0.0: double precision even for exact
// coefficients; [] gives 0.0. Two steps per coefficient.
ScriptResult evaluate_polynomial_horner(const ScriptValue& coefficients, const ScriptValue& x);
// The coefficients of p' (exact ones stay exact); never empty: a constant gives [0.0].
ScriptResult polynomial_derivative(const ScriptValue& coefficients);
// sum |c_i| |x|^(n-i) as a correctly rounded Float: the size of the terms whose
// rounding errors add up in a Horner evaluation at x. Overflow when a power overflows.
ScriptResult polynomial_absolute_bound(const ScriptValue& coefficients, const ScriptValue& x);
// Bool: a thousand rounding units of the evaluation's scale, moved along the tangent,
// shift x by less than 1e-12 relative to max(1, |x|). Never true at a multiple root.
ScriptResult is_simple_well_conditioned_root(const ScriptValue& coefficients, const ScriptValue& x);

// The same evaluation on coefficients already read as doubles (the float iterations
// evaluate thousands of times); bitwise the result of evaluate_polynomial_horner.
ov::ScriptResultOf<double> horner_of_doubles(std::span<const double> coefficients, double x);
// The doubles of a List of real numbers (float() of each).
ov::ScriptResultOf<std::vector<double>> coefficient_doubles(const ScriptValue& coefficients);

// A polynomial for the float methods whose numbers may leave the normal range: each
// coefficient kept to 53 bits (one below the normal range from the digits of its
// decimal text, of which its subnormal double holds only a part), leading zeros dropped
// (an all-zero list keeps one zero). Its value at a point is that of horner_of_doubles,
// bit for bit, wherever no product of the scheme leaves the normal range; elsewhere the
// scheme runs on numbers whose exponent has no bound, so that p near a root of tiny
// coefficients does not underflow to 0 and p past the double range keeps its size.
class RangePolynomial {
 public:
  // The coefficients of a List or Tuple of real numbers (float() of each).
  static ov::ScriptResultOf<RangePolynomial> of(const ScriptValue& coefficients);

  std::size_t size() const { return wide_.size(); }
  // The e with 2^e <= the largest |coefficient| < 2^(e+1); 0 for the zero polynomial.
  std::int64_t size_exponent() const;
  // p': each c_i (n - i) rounded once, as polynomial_derivative rounds it; a constant
  // gives [0.0]. One step per coefficient.
  ov::ScriptResultOf<RangePolynomial> derivative() const;
  // p(x). Two steps per coefficient.
  ov::ScriptResultOf<WideDouble> at(double x) const;
  // p at a point that is not a double (a mapped node below the normal range).
  ov::ScriptResultOf<WideDouble> at(WideDouble x) const;
  // The sign of p(x), -1, 0 or 1, for loops that need no more (bisection).
  ov::ScriptResultOf<int> sign_at(double x) const;
  // sum |c_i| |x|^(n-i), correctly rounded: polynomial_absolute_bound's value, bit for
  // bit, wherever its powers and terms stay in the normal range, and never overflowing.
  WideDouble absolute_bound(double x) const;

 private:
  // p(x) by the double scheme into `value`; false when that left the normal range.
  bool plain_value(double x, double& value) const;

  std::vector<double> plain_;
  std::vector<WideDouble> wide_;
  // Every coefficient is exactly its double, a normal one or 0: the double scheme runs
  // first.
  bool plain_exact_ = true;
};

// is_simple_well_conditioned_root of p at x, given p': the same verdict wherever p and
// its bound stay in the normal range, with no overflow anywhere, and the floor of the
// evaluation's scale 1e-300 taken relative to the coefficients' size when that is below
// 1, so that p scaled down by any power of two keeps its verdict.
ov::ScriptResultOf<bool> is_simple_well_conditioned_root(const RangePolynomial& p, const RangePolynomial& derivative,
                                                         double x);

// V(a) - V(b) for the Sturm sequence of p built in exact rationals: the number of
// distinct real roots in (a, b]. The first coefficient must not be zero.
ScriptResult count_roots_sturm(const ScriptValue& coefficients, const ScriptValue& a, const ScriptValue& b);

}  // namespace la
