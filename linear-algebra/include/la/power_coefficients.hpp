// The coefficients of a polynomial in powers of x, c_0 + c_1 x + ... + c_d x^d, as a
// result: each exact coefficient rounded once, and the test that the rounded ones
// still stand for the polynomial. A coefficient a double holds, subnormal included
// (within half the subnormal spacing), stands as rounded; one below the range of the
// doubles underflows to zero, and where |x| is large its lost term c_k x^k can still
// be far larger than the data: the coefficients of a polynomial through points from
// 1e-300 to 1e300 reach below 1e-1900 while their terms, cancelling, exceed 1e300.
// Implemented in src/kernels/power_coefficients.cpp.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "ov/exact.hpp"

namespace la {

// c_k = nums[k] a^k / den (den > 0) rounded to the nearest double, for k = 0, 1, ...
// (an infinity past the largest double, for the result builder to refuse); nothing when
// rounding a coefficient loses its term: when a nonzero coefficient underflows to zero
// and its size, times the largest |x| to the k, exceeds the rounding of the largest |y|
// (or half the subnormal spacing, all that zero data allow).
std::optional<std::vector<double>> round_power_coefficients(std::span<const ov::ExactInt> nums, const ov::ExactInt& den,
                                                            const ov::ExactInt& a, double x_largest, double y_largest);

}  // namespace la
