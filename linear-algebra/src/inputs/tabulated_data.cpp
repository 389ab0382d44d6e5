#include "la/tabulated_data.hpp"

#include <algorithm>
#include <vector>

#include "la/input_parsing.hpp"
#include "ov/boxes.hpp"
#include "ov/ops.hpp"

namespace la {

using ov::ScriptError;

namespace {

// Whether two of the exact values are equal; the order of the table is left alone.
bool has_repeat(const ValueVec& exact) {
  std::vector<const ov::Rational*> sorted;
  sorted.reserve(exact.size());
  for (const ScriptValue& v : exact) sorted.push_back(&ov::fraction_of(v));
  std::sort(sorted.begin(), sorted.end(), [](const ov::Rational* a, const ov::Rational* b) { return *a < *b; });
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (*sorted[i - 1] == *sorted[i]) return true;
  }
  return false;
}

}  // namespace

ScriptResult parse_xy_data_input(const ScriptValue& x, const ScriptValue& y, std::int64_t min_points,
                                 bool distinct, bool increasing) {
  // x is tested completely before y is looked at.
  const ScriptValue xv = OV_TRY(parse_vector_input(x, "x", std::nullopt, min_points, kMaxTabulatedPoints));
  const ScriptValue yv = OV_TRY(parse_vector_input(y, "y", std::nullopt, min_points, kMaxTabulatedPoints));
  if (ov::list_box(xv).items.size() != ov::list_box(yv).items.size()) {
    return ScriptError::value("x and y must have the same number of values");
  }
  ScriptValue xs = OV_TRY(to_exact_vector(xv));
  const ValueVec& X = ov::list_box(xs).items;
  // A repeat is named as such even when the table is also out of order.
  if (distinct && has_repeat(X)) return ScriptError::value("the x values must be distinct");
  if (increasing) {
    bool ordered = true;
    for (std::size_t i = 1; i < X.size(); ++i) {
      const ScriptValue later_not_above = OV_TRY(ov::op_le(X[i], X[i - 1]));
      if (later_not_above.as_bool()) ordered = false;
    }
    if (!ordered) return ScriptError::value("the x values must be strictly increasing");
  }
  ScriptValue ys = OV_TRY(to_exact_vector(yv));
  return ov::value_new_tuple({std::move(xs), std::move(ys)});
}

}  // namespace la
