// The words a check uses when it measures a result at the data's own scale: the grant a
// number rounded below the normal range earns and the error beyond a grant.
#pragma once

#include <cmath>

#include "la/wide_double.hpp"
#include "ov/exact.hpp"

namespace la {

// ---- The grant ----------------------------------------------------------------------------

// The spacing of the subnormal doubles: below the normal range a double holds no finer
// step, so a result rounded there is no closer to its exact value than this.
inline constexpr double kSubnormalSpacing = 0x1p-1074;
// The grant is half that spacing, 2^-1075: how far a number correctly rounded below the
// normal range (or to 0) may lie from the value it rounds. Every check grants it, for no
// double lies closer. It is no double itself (it rounds to 0), so it is spelled by its
// exponent and formed as a wide double, a scaled double or an exact rational.
inline constexpr int kSubnormalGrantExponent = -1075;

// `multiple` grants, as a wide double.
inline WideDouble subnormal_grant(double multiple = 1.0) { return WideDouble(multiple, kSubnormalGrantExponent); }
// The grant for a number measured at 2^-exponent of its size, 2^(-1075 - exponent): 0
// where that falls below the doubles.
inline double subnormal_grant_at(int exponent) { return std::ldexp(1.0, kSubnormalGrantExponent - exponent); }
// The grant as an exact rational.
inline ov::Rational exact_subnormal_grant() { return times_power_of_two(ov::Rational(1), kSubnormalGrantExponent); }

// ---- The error beyond a grant -------------------------------------------------------------

// What of an error lies beyond what is granted: error - granted, and 0 when the error is
// within it. A NaN error stays NaN, so a result that overflowed never measures as close.
inline double excess(double error, double granted) {
  if (error <= granted) return 0.0;
  return error > granted ? error - granted : error;
}
inline WideDouble excess(WideDouble error, WideDouble granted) {
  if (error.is_nan()) return error;
  return smaller_magnitude(granted, error) ? error - granted : WideDouble();
}

}  // namespace la
