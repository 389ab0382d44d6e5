// Reading a square matrix for the float kernels.
#include "la/kernel_matrix.hpp"

#include <algorithm>
#include <vector>

#include "la/own_scale.hpp"

namespace la {

using ov::ScriptError;
using ov::ScriptResultOf;

ScriptResultOf<ScaledSquareMatrix> read_kernel_matrix(const ScriptValue& A) {
  DoubleMatrix doubles = OV_TRY(read_double_matrix(A));
  if (doubles.rows != doubles.cols) return ScriptError::index();
  return kernel_matrix_of(std::move(doubles));
}

ScaledSquareMatrix kernel_matrix_of(DoubleMatrix doubles) {
  ScaledSquareMatrix out{std::move(doubles), 0};
  const std::vector<double>& entries = out.M.entries;
  const double largest = largest_finite_magnitude(entries);
  if (!(largest < 1.0) || !has_subnormal(entries)) return out;
  // Each decimal times 2^-exponent, rounded once: a normal double scales exactly, as the
  // results stay normal.
  out.exponent = decimals_to_unit_size(out.M.entries);
  return out;
}

}  // namespace la
