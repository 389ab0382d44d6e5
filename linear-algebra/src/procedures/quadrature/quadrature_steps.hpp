// Small steps shared by the quadrature family: exact values of validated numbers,
// float lists of exact results, the numbers of a check's inputs as doubles, the test of
// a whole-number count, and the polynomial integrand with its interval.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la::quadrature {

using ov::Rational;
using ov::ScriptResult;
using ov::ScriptValue;
using ov::ValueVec;

// A number as a double (an integer rounded to nearest); a Type error for anything else.
ov::ScriptResultOf<double> number_of(const ScriptValue& x);
// The items of a List or Tuple of numbers as doubles; a Type error otherwise.
ov::ScriptResultOf<std::vector<double>> numbers_of(const ScriptValue& seq);

// Whether n is a whole number from lo to hi: a Bool is not; a number with a fractional
// part is not (int() of a non-finite Float passes its error on); the two bounds are
// compared in order, each comparison charged.
ov::ScriptResultOf<bool> is_whole_in_range(const ScriptValue& n, std::int64_t lo, std::int64_t hi);

// The integrand's coefficients as parse_polynomial_input reads them, once they and the
// interval pass, refused in this order: the coefficients, a and b each a finite real,
// then a < b.
ScriptResult polynomial_over_interval(const ScriptValue& coefficients, const ScriptValue& a, const ScriptValue& b);

// The integral of the polynomial c (highest power first, not empty) over [a, b], exactly:
// F(b) - F(a) for the antiderivative F with F(0) = 0, by Horner's rule. Charged as the
// runtime's operations would be.
ov::ScriptResultOf<Rational> exact_integral(const std::vector<Rational>& c, const Rational& a, const Rational& b);

}  // namespace la::quadrature
