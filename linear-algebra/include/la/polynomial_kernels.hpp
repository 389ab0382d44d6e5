// Polynomials given by their coefficients, highest power first: the coefficient input,
// the doubles of the coefficients, and the exact count of the distinct real roots in an
// interval (Sturm's theorem). Their values, derivative and root test in floating point
// are those of RangePolynomial (range_polynomial.hpp).
//
// [c0, c1, ..., cn] stands for c0 x^n + c1 x^(n-1) + ... + cn. Every + - * / < <= of
// these kernels charges the calling thread's step budget, as the runtime's operators do.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// The largest coefficient list a polynomial input may have (degree 12).
inline constexpr std::int64_t kMaxPolynomialCoefficients = 13;

// A new List of 1 to 13 finite real coefficients with the leading zeros dropped (an
// all-zero list keeps one zero); the refusals are those of parse_vector_input.
ScriptResult parse_polynomial_input(const ScriptValue& value, std::string_view name);

// The doubles of a List of real numbers (float() of each).
ov::ScriptResultOf<std::vector<double>> coefficient_doubles(const ScriptValue& coefficients);

// The number of distinct real roots in (a, b] of the polynomial of a List of real
// coefficients, counted exactly on their values (a Float as its shortest decimal) by
// its SturmSequence.
ScriptResult count_roots_sturm(const ScriptValue& coefficients, const ScriptValue& a, const ScriptValue& b);

// The sign of the polynomial with integer coefficients c (highest power first) at the
// rational x = u / v (v > 0): that of the integer v^n c(u / v), formed without a
// fraction where Horner's rule on the leading bits of each number, with no bound on
// their exponents, leaves it in doubt (near a root); far from one, the leading bits tell
// it at a cost that does not grow with the numbers' lengths. Two steps per coefficient.
ov::ScriptResultOf<int> integer_polynomial_sign(std::span<const ov::ExactInt> c, const ov::Rational& x);

// p(x) made p(-x), for integer coefficients p (highest power first): the coefficients
// of odd powers change sign.
void reflect_in_place(std::vector<ov::ExactInt>& p);

// A filter before integer_polynomial_sign, in the x87 extended format (a 64-bit
// significand): the coefficients of c there, where every one is exact (below 2^64 in
// magnitude); nothing otherwise, or where long double is not that format.
std::optional<std::vector<long double>> extended_coefficients(std::span<const ov::ExactInt> c);

// The sign of the polynomial of extended_coefficients at x (at x^2 with `squared`), x
// exact in the extended format, by Horner's rule where the value clears the rule's error
// bound (a few units of 2^-64 of the sum of the terms' moduli); nothing where it does not,
// as near a root, or where a value leaves the format's range.
std::optional<int> extended_polynomial_sign(std::span<const long double> c, long double x, bool squared);

// The Sturm sequence of a polynomial with rational coefficients (highest power first;
// leading zeros are dropped), built once and asked many times: exact counts of its
// distinct real roots in intervals with rational or infinite ends, whether or not an end
// is a root, and its repeated part.
class SturmSequence {
 public:
  static ov::ScriptResultOf<SturmSequence> of(std::span<const ov::Rational> coefficients);

  // The number of distinct real roots in (a, b]: an absent a stands for minus infinity,
  // an absent b for plus infinity.
  ov::ScriptResultOf<std::int64_t> count(const std::optional<ov::Rational>& a, const std::optional<ov::Rational>& b) const;
  // The sign changes of the sequence at x (at plus infinity where x is absent): the count
  // in (a, b] is their drop from a to b, so a search that moves one end at a time forms
  // them once per point.
  ov::ScriptResultOf<std::int64_t> variations(const std::optional<ov::Rational>& x) const;
  // The sequence of p(-x): its members m_i(x) become (-1)^i m_i(-x), no remainder formed.
  SturmSequence reflected() const;
  // gcd(p, p') up to a constant factor, highest power first: a constant when every root
  // of p is simple, and otherwise a polynomial whose roots are the repeated roots of p.
  std::vector<ov::Rational> repeated_part() const;
  // p divided by gcd(p, p'), up to a constant factor: the same roots, each simple.
  std::vector<ov::Rational> squarefree_part() const;

 private:
  std::vector<std::vector<ov::ExactInt>> members_;  // divided by repeated_
  std::vector<ov::ExactInt> repeated_;
};

}  // namespace la
