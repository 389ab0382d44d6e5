/*
 * Measures how far a list of rows is from the identity matrix, as the largest absolute difference
 * of an entry from 1 on the diagonal or 0 off it.
 */
#include "la/reconstruction_residual.hpp"

#include <cmath>

#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/result_comparison.hpp"
#include "ov/ops.hpp"

namespace la {

using ov::ScriptError;
using ov::ValueVec;

namespace {

ov::ScriptResultOf<const ValueVec*> rows_of(const ScriptValue& M) {
  const ValueVec* rows = sequence_items(M);
  if (!rows) return ScriptError::type("expected a list of rows");
  return rows;
}

// Folds |difference| into the running maximum; a NaN sticks.
void fold_max(double& largest, double difference) {
  const double d = std::fabs(difference);
  if (std::isnan(largest)) return;
  // A NaN compares false with everything, so it needs a test of its own to get in.
  if (std::isnan(d) || d > largest) largest = d;
}

}  // namespace

ScriptResult compute_identity_deviation(const ScriptValue& G) {
  const ValueVec& rows = *OV_TRY(rows_of(G));
  double largest = 0.0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ValueVec& row = *OV_TRY(rows_of(rows[i]));
    for (std::size_t j = 0; j < row.size(); ++j) {
      OV_TRY(ov::charge_step());
      // For [[1, 0.1], [0, 0.8]] the differences are 0, 0.1, 0 and -0.2, so the result is about
      // 0.2.
      fold_max(largest, OV_TRY(ov::value_to_float(row[j])) - (i == j ? 1.0 : 0.0));
    }
  }
  return ScriptValue::from_float(largest);
}

}  // namespace la
