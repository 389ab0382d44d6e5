/*
 * Flattens script numbers into doubles at unit size or into wide decimals, and brings reported
 * results to the same scale for comparison.
 */
#include "procedures/steps/unit_size.hpp"

#include <cmath>

#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/own_scale.hpp"
#include "ov/exact.hpp"

namespace la::steps {

ov::ScriptResultOf<UnitSized> decimals_at_unit_size(const ScriptValue& x) {
  UnitSized out;
  out.values = OV_TRY(flat_numbers(x));
  out.exponent = decimals_to_unit_size(out.values);
  return out;
}

double reported_at_unit_size(double reported, double reference, int exponent) {
  // With reference 1.3 and exponent -1070, the stored result is 21 * 2^-1074, which would scale
  // back to 1.3125; the reference is returned instead.
  if (below_normal_range(reported) && std::isfinite(reference) &&
      std::fabs(reported - std::ldexp(reference, exponent)) <= kTwoRoundingsGrant) {
    return reference;
  }
  return std::ldexp(reported, -exponent);
}

ov::ScriptResultOf<std::vector<WideDouble>> decimal_numbers(const ScriptValue& x) {
  const std::vector<double> numbers = OV_TRY(flat_numbers(x));
  std::vector<WideDouble> out;
  out.reserve(numbers.size());
  for (double v : numbers) out.push_back(wide_of_decimal(v));
  return out;
}

ov::ScriptResultOf<WideMatrix> decimal_matrix(const ScriptValue& x, std::size_t rows, std::size_t cols) {
  WideMatrix m(rows, cols);
  m.entries = OV_TRY(decimal_numbers(x));
  // Only the total is compared: six entries pass as 2 x 3 or 3 x 2.
  if (m.entries.size() != rows * cols) return ov::ScriptError::other("the matrix does not have the shape of its input");
  return m;
}

}  // namespace la::steps
