/*
 * Unpacks parsed tables into rationals and locates a point among the knots, charging each
 * comparison just before it is made.
 */
#include "kernels/exact_support.hpp"
#include "procedures/numerical/exact_steps.hpp"

#include "ov/boxes.hpp"
#include "ov/ops.hpp"

namespace la::numerical {

const Rational& rational_of(const ScriptValue& fraction) { return ov::fraction_of(fraction); }

Table table_of(const ScriptValue& parsed) {
  const ov::ValueVec& pair = ov::tuple_box(parsed).items;
  return Table{rationals_of(pair[0]), rationals_of(pair[1])};
}

ov::ScriptResultOf<std::size_t> piece_index(const std::vector<Rational>& xs, const Rational& t) {
  const std::size_t n = xs.size() - 1;
  OV_TRY(charge_steps(1));
  // Keeps k + 1 a valid knot: for knots 0, 1, 3 and t = 3, n is 2 and piece 1 is returned.
  if (!(t < xs[n])) return n - 1;
  std::size_t k = 0;
  // No early exit, so the charge here is n steps wherever t lies.
  for (std::size_t i = 0; i < n; ++i) {
    OV_TRY(charge_steps(1));
    if (xs[i] <= t) k = i;
  }
  return k;
}

ov::ScriptStatus require_within_table(const std::vector<Rational>& xs, const Rational& t) {
  OV_TRY(charge_steps(1));
  bool inside = xs.front() <= t;
  if (inside) {
    // Charged only once the first test passes: a point left of the table costs one step, not two.
    OV_TRY(charge_steps(1));
    inside = t <= xs.back();
  }
  if (!inside) return ov::ScriptError::value("the point must lie within the range of the x values (no extrapolation)");
  return ov::Ok{};
}

}  // namespace la::numerical
