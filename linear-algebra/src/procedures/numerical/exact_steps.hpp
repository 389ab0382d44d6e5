// The exact arithmetic the numerical procedures are written in: the Fractions that the
// input readers return, taken as GMP rationals, and a charge of the step budget for
// each operation, as the runtime's operators would charge it. Results are rounded to
// the nearest double once, when the body builds its Dict.
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include "ov/exact.hpp"
#include "ov/result.hpp"
#include "ov/value.hpp"
#include "procedures/steps/exact_numbers.hpp"
#include "procedures/steps/result_values.hpp"

namespace la::numerical {

using ov::Rational;
using ov::ScriptResult;
using ov::ScriptValue;

// The values of a List of Fractions, shared with every family.
using steps::rationals_of;
// The value of one Fraction.
const Rational& rational_of(const ScriptValue& fraction);

// The values results are built from, shared with every family.
using steps::float_list;
using steps::result_dict;

// The two columns of the Tuple that parse_xy_data_input returns.
struct Table {
  std::vector<Rational> xs, ys;
};
Table table_of(const ScriptValue& parsed);

// The piece [x_k, x_(k+1)] of strictly increasing knots that holds t (x_0 <= t <= x_n):
// the largest k with x_k <= t, or the last piece when t is the last knot. Every
// knot but the last is compared, as a full scan does.
ov::ScriptResultOf<std::size_t> piece_index(const std::vector<Rational>& xs, const Rational& t);

// The range test of the tables that refuse extrapolation: x_0 <= t, then t <= x_n.
ov::ScriptStatus require_within_table(const std::vector<Rational>& xs, const Rational& t);

}  // namespace la::numerical
