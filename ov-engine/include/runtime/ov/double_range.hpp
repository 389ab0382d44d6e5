// The bottom of the double range, in the words every layer speaks of it: the exponents of
// the least normal double, the least subnormal one and half of it, and whether a double
// lies below the normal range. Written once here, beneath every layer that rounds exact
// values to doubles or tells a number shown below the range. Header only.
#pragma once

#include <cfloat>
#include <cmath>

namespace ov {

// 2^-1022 (DBL_MIN, about 2.2250738585072014e-308), the least normal double: below it a
// double holds fewer than 53 significant bits.
inline constexpr int kLeastNormalExponent = -1022;
// That double itself, the bound every test of the normal range compares with.
inline constexpr double kLeastNormal = DBL_MIN;
// 2^-1074, the least subnormal double and the spacing of the doubles below the normal
// range: every finite double is an integer times it.
inline constexpr int kLeastSubnormalExponent = -1074;
// 2^-1075, half the least subnormal: a number of magnitude below it rounds to 0, and one
// at it, a tie, to the even 0 too. It is no double itself, so it is spelled by its
// exponent.
inline constexpr int kHalfSubnormalExponent = -1075;

// Whether x is a subnormal double: nonzero and of magnitude below 2^-1022, where it keeps
// fewer digits than a double's and is only as exact as the spacing 2^-1074. An exact 0 is
// not, nor 2^-1022 itself, nor a NaN.
inline bool is_subnormal(double x) { return x != 0.0 && std::fabs(x) < kLeastNormal; }
// Whether x is 0 or subnormal, a wider test than is_subnormal's: a number reported there
// may have been rounded to it from a value as far as half the subnormal spacing away,
// where an input 0 is exact. A NaN is not.
inline bool below_normal_range(double x) { return std::fabs(x) < kLeastNormal; }

}  // namespace ov
