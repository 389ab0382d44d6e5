// Reading "A" for the eigenvalue procedures.
#include "procedures/eigenvalues/eigen_inputs.hpp"

#include <cmath>

#include "la/balancing.hpp"
#include "la/conventions.hpp"
#include "la/input_parsing.hpp"
#include "la/own_scale.hpp"

namespace la {

using ov::ScriptResultOf;

ScriptResult parse_square_matrix_input(const ScriptValue& A) {
  const ScriptValue limit = OV_TRY(read_max_dimension());
  return parse_matrix_input(A, "A", true, std::nullopt, std::nullopt, limit);
}

ScriptResultOf<ScaledSquareMatrix> balanced_kernel_matrix(const ScriptValue& A) {
  ScaledSquareMatrix read = OV_TRY(read_kernel_matrix(A));
  OV_TRY(balance_matrix(read.M));
  return read;
}

ScriptResultOf<ScaledSquareMatrix> measuring_matrix(const ScriptValue& A) {
  return at_measuring_size(OV_TRY(read_kernel_matrix(A)));
}

ScaledSquareMatrix at_measuring_size(ScaledSquareMatrix read) {
  const int e = unit_scale_exponent(read.M.entries);
  if (read.exponent == 0 && -kMeasuringRangeExponent <= e && e < kMeasuringRangeExponent) return read;
  for (double& x : read.M.entries) x = std::ldexp(x, -e);
  read.exponent += e;
  return read;
}

}  // namespace la
