// The value at a point of the cubic spline through tabulated knots, with natural ends
// (second derivative 0 at both ends) or clamped ends (given end slopes), in exact
// rational arithmetic.
#pragma once

#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// S(t) as a Fraction. xs: at least 2 strictly increasing Fractions (3 for natural
// ends); ys: as many Fractions; t: a Fraction with x_0 <= t <= x_n; slope_start None
// for natural ends, otherwise both slopes are Fractions. The callers establish this
// contract (the kernel refuses nothing of its own).
//
// The knot second derivatives M solve the tridiagonal system
//   h_(i-1) M_(i-1) + 2(h_(i-1) + h_i) M_i + h_i M_(i+1) = 6((y_(i+1) - y_i)/h_i - (y_i - y_(i-1))/h_(i-1))
// with M_0 = M_n = 0 (natural) or 2h_0 M_0 + h_0 M_1 = 6((y_1 - y_0)/h_0 - s_0) and
// h_(n-1) M_(n-1) + 2h_(n-1) M_n = 6(s_n - (y_n - y_(n-1))/h_(n-1)) (clamped); t is
// placed in the piece that starts at or before it (the last knot in the last piece).
ScriptResult evaluate_cubic_spline(const ScriptValue& xs, const ScriptValue& ys, const ScriptValue& t,
                                   const ScriptValue& slope_start, const ScriptValue& slope_end);

}  // namespace la
