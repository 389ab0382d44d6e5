// The exact values of the interpolation tables, each rounded once to a double: the
// Newton divided differences, the Lagrange form and Neville's scheme at a point.
//
// The exact rationals of these tables grow with every column (at 60 points of
// 17-digit decimals the last divided difference has some 100,000 bits), so each table
// first runs in enclosures (la/enclosure.hpp), which settle the rounded result without
// forming the exact numbers. Only when an enclosure cannot settle it (an exact zero, a
// value on a rounding boundary, cancellation past the last precision) is the table
// computed exactly, on integers over a common denominator, with no gcd in the loops.
// The step budget is charged by the callers, not here.
#pragma once

#include <vector>

#include "ov/exact.hpp"

namespace la::numerical {

// f[x_0], f[x_0, x_1], ..., f[x_0, ..., x_(n-1)] for distinct xs, ys of the same length.
// `rounded_to_zero`, where given, is set where a nonzero one rounds to 0.
std::vector<double> divided_differences(const std::vector<ov::Rational>& xs, const std::vector<ov::Rational>& ys,
                                        bool* rounded_to_zero = nullptr);

// sum over i of y_i prod_(j != i) (t - x_j) / (x_i - x_j), for distinct xs; with
// `rounded_to_zero` as above.
double lagrange_form_value(const std::vector<ov::Rational>& xs, const std::vector<ov::Rational>& ys,
                           const ov::Rational& t, bool* rounded_to_zero = nullptr);

// The value at t of Neville's table over the first n points, whose x values are distinct.
double neville_table_value(const std::vector<ov::Rational>& xs, const std::vector<ov::Rational>& ys, std::size_t n,
                           const ov::Rational& t);

}  // namespace la::numerical
