// The words a check uses when it measures a result at the data's own scale: the grant a
// number rounded below the normal range earns, the error beyond a grant, and the ranges
// beyond which a check or a kernel leaves plain doubles for its own-scale path.
#pragma once

#include <cmath>

#include "la/wide_double.hpp"
#include "ov/double_range.hpp"
#include "ov/exact.hpp"

namespace la {

// ---- The grant ------------------------------------------------------------------------

// The spacing of the subnormal doubles, 2^-1074 (ov::kLeastSubnormalExponent): below the
// normal range a double holds no finer step, so a result rounded there is no closer to
// its exact value than this.
inline constexpr double kSubnormalSpacing = 0x1p-1074;
// The grant is half that spacing, 2^-1075 (ov::kHalfSubnormalExponent): how far a number
// correctly rounded below the normal range (or to 0) may lie from the value it rounds. A
// check grants it for each such rounding a result went through, for no double lies
// closer. It is no double itself (it rounds to 0), so it is formed from its exponent as a
// wide double, a scaled double or an exact rational.

// `multiple` grants, as a wide double.
inline WideDouble subnormal_grant(double multiple = 1.0) { return WideDouble(multiple, ov::kHalfSubnormalExponent); }
// `multiple` grants for a number measured at 2^-exponent of its size,
// multiple 2^(-1075 - exponent), rounded to a double: 0 where that falls below the
// doubles.
inline double subnormal_grant_at(int exponent, double multiple = 1.0) {
  return std::ldexp(multiple, ov::kHalfSubnormalExponent - exponent);
}
// The grant as an exact rational.
inline ov::Rational exact_subnormal_grant() { return times_power_of_two(ov::Rational(1), ov::kHalfSubnormalExponent); }
// The grant where a check must hold it in a double at the data's own size: half the
// spacing is no double (it rounds to 0), and the nearest double above it is the whole
// spacing.
inline constexpr double kSubnormalGrantAsDouble = kSubnormalSpacing;
// Two grants, one whole spacing, between two doubles each rounded once from its value
// below the normal range: a reported number against the exact value rounded to a
// double, or against the same number computed again.
inline constexpr double kTwoRoundingsGrant = kSubnormalSpacing;

// ---- The error beyond a grant ---------------------------------------------------------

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

// ---- Where plain doubles end ----------------------------------------------------------
// Each threshold below decides when a check or a kernel stops taking the numbers as
// doubles at one scale and measures them at their own. The exponents of the normal
// doubles run from -1022 to 1023.

// Binades the nonzero magnitudes may span for one power of two to bring the largest to
// [1, 2) and keep every entry, and the square or product of any two, normal: products of
// two reach down to 2^-800, leaving 222 binades for sums and their rounding.
inline constexpr int kUnitScalingSpread = 400;
// Magnitudes a check takes as they come, in doubles, when every nonzero entry lies in
// [2^-400, 2^400]: sums of products of a few of them then stay inside the normal range
// with about 200 binades to spare on either side.
inline constexpr int kOrdinaryRangeExponent = 400;
// The range [2^-450, 2^450) in which Gram-Schmidt's passes run in doubles: a square or a
// product of two entries stays within 2^+-900, inside the normal range, and the sums of
// the passes add no more than the dimension's few binades.
inline constexpr int kGramSchmidtRangeExponent = 450;

// When data counts as graded. The three spreads below are one idea, data whose sizes lie
// so far apart that an error measured at the size of the largest says nothing of the
// smallest, with three values: only the last is derived from the digits it must keep;
// the other two are lines drawn with room to spare, and since the side of a line that a
// request's data fall on decides which method answers it, each value is part of the
// answers the capabilities give.
//
// Beyond this many binades between the largest and the smallest diagonal entry, a
// matrix counts as graded for its square root: the rotations of the uniformly scaled
// matrix find every eigenvalue to within a rounding error of the largest, so the root's
// small entries would keep only some of their digits, or none.
inline constexpr int kGradedDiagonalSpread = 40;
// Beyond this many binades between its entries a matrix counts as graded for the check
// of its inverse, which then measures every entry against its own terms: a norm of A
// times a norm of X would dwarf the small entries.
inline constexpr int kGradedInverseSpread = 60;
// Rotations in doubles keep each singular value to within the rounding of the largest.
// For entries within 2^20 of one another, or singular values within 2^20 of one
// another, that is their own digits to about 1e-10; otherwise a small singular value of
// data scaled apart by its rows and columns can be one the data pins down to the last
// digit, which the rotations on A miss by much more.
inline constexpr int kOrdinarySingularSpread = 20;

// ---- Where a kernel's numbers stay in range -------------------------------------------
// The sizes kernel_scale_exponent (float_kernels.hpp) keeps a matrix below, and the sizes
// at which a kernel leaves a vector or a matrix as it is, each with the arithmetic it
// must keep inside the double range.

// The top for the Jacobi rotations in doubles and the inverse and power iterations: below
// 2^1000, every difference of two entries and twice each stay inside the double range,
// and so does the Frobenius norm of a matrix of the largest size (10 x 10, at most
// 10 x 2^1000), which bounds them all.
inline constexpr int kRotationScaleTop = 1000;
// Powers up to the n-th of a norm within 2^(+-960 / n) stay within 2^+-960: inside the
// double range, with 60 binades left for the sums of n such terms and their rounding.
inline constexpr int kPowerRangeExponent = 960;
// A direction (the vector a reflection or a rotation is formed from) whose largest entry
// lies below 2^-1000 is brought to unit size first: its smaller entries then lie so near
// the subnormal range that, divided by their length, they would not make a unit vector.
inline constexpr int kTinyDirectionExponent = -1000;
// A proof that brackets a value by 2^-bits of its own size widens the bracket by the
// grant too where the value lies below 2^-960, near enough to the subnormal range for
// rounding to have moved it by the grant. Further up, 2^-bits of its size is at least
// 2^(115 - bits) grants, and the grant is left out for every bits up to 115.
inline constexpr int kSubnormalGrantReach = -960;

}  // namespace la
