/*
 * Shape and magnitude helpers for the matrix procedures: their checks test a reported result's
 * shape before reading its entries, and the entries' range before choosing how to measure the
 * error.
 */
#include "procedures/matrices/matrix_steps.hpp"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <span>

#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/own_scale.hpp"
#include "ov/boxes.hpp"
#include "ov/compare.hpp"

namespace la::matrices {

using ov::ScriptError;

std::size_t row_count(const ScriptValue& m) { return sequence_items(m)->size(); }
// Reads the first row only, so m must be a sequence with at least one row.
std::size_t column_count(const ScriptValue& m) { return sequence_items(sequence_items(m)->front())->size(); }

ov::ScriptResultOf<ValueVec> exact_rows(const ScriptValue& m) {
  const ScriptValue exact = OV_TRY(to_exact_matrix(m));
  // Returned as a copy, since the exact matrix is local.
  return *sequence_items(exact);
}

bool within_ordinary_range(std::span<const double> x) {
  const double smallest = std::ldexp(1.0, -kOrdinaryRangeExponent), largest = std::ldexp(1.0, kOrdinaryRangeExponent);
  return std::all_of(x.begin(), x.end(), [smallest, largest](double v) {
    const double a = std::fabs(v);
    // Zero passes, but a NaN or an infinity fails the comparisons; an empty span gives true.
    return v == 0.0 || (smallest <= a && a <= largest);
  });
}

ov::ScriptResultOf<bool> has_shape(const ScriptValue& x, std::size_t rows, std::size_t cols) {
  const ScriptValue shape = OV_TRY(get_value_shape(x));
  const ValueVec& dims = ov::tuple_box(shape).items;
  // The size test comes first, so a flat list gives false before dims[1] is read.
  return dims.size() == 2 && dims[0].as_int() == static_cast<std::int64_t>(rows) &&
         dims[1].as_int() == static_cast<std::int64_t>(cols);
}

}  // namespace la::matrices
