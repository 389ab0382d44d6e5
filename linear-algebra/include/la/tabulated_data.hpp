// The one reader of tabulated data (x_i, y_i) shared by the interpolations, the splines
// and the tabulated quadrature rules: it refuses malformed tables with the messages the
// user reads and hands both columns back as exact Fractions, so that every caller
// computes in exact decimal arithmetic from its first step.
#pragma once

#include <cstdint>

#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// Every table holds at most this many points, whatever the caller.
inline constexpr std::int64_t kMaxTabulatedPoints = 60;

// The Tuple (xs, ys) of two Lists of Fractions in input order (0.1 is exactly 1/10),
// each of min_points to 60 entries. Tested in this order, each a Value error:
// x's vector refusals under the name "x", then y's under "y";
// "x and y must have the same number of values";
// "the x values must be distinct" (when `distinct`; 1 and 1.0 are one value);
// "the x values must be strictly increasing" (when `increasing`; every consecutive
// pair is compared, one step each, before the refusal).
ScriptResult parse_xy_data_input(const ScriptValue& x, const ScriptValue& y, std::int64_t min_points,
                                 bool distinct, bool increasing);

}  // namespace la
