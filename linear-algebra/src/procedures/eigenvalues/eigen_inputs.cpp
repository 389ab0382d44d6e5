// Reading "A" for the eigenvalue procedures.
#include "procedures/eigenvalues/eigen_inputs.hpp"

#include <cmath>

#include "la/balancing.hpp"
#include "la/conventions.hpp"
#include "la/exact_traces.hpp"
#include "la/float_kernels.hpp"
#include "la/kept_on_thread.hpp"
#include "la/input_parsing.hpp"
#include "la/own_scale.hpp"

namespace la {

using ov::ScriptResultOf;

ScriptResult parse_square_matrix_input(const ScriptValue& A) {
  const ScriptValue limit = OV_TRY(read_max_dimension());
  return parse_matrix_input(A, "A", true, std::nullopt, std::nullopt, limit);
}

ScriptResultOf<ScaledSquareMatrix> balanced_kernel_matrix(const EigenInput& in) {
  ScaledSquareMatrix read = in.kernel;
  OV_TRY(balance_matrix(read.M));
  return read;
}

ScriptResultOf<EigenInput> read_eigen_input(const ScriptValue& A) {
  // The forms of the last matrix on this thread, for the entries' doubles: a body and
  // then the check of the same answer read the same "A", and its exact form, each number
  // from its shortest decimal, is the costly one. The doubles decide it, for the
  // decimals are theirs.
  thread_local KeptOnThread<std::vector<double>, EigenInput> kept;
  DoubleMatrix doubles = OV_TRY(read_double_matrix(A));
  if (doubles.rows != doubles.cols) return ov::ScriptError::index();
  if (const EigenInput* known = kept.find(doubles.entries)) return *known;
  EigenInput in;
  in.kernel = kernel_matrix_of(doubles);
  in.exact = OV_TRY(scaled_integer_matrix(A));
  in.doubles = std::move(doubles);
  return kept.keep(in.doubles.entries, in);
}

WideMatrix decimals_of(const EigenInput& in) {
  WideMatrix m(in.doubles.rows, in.doubles.cols);
  for (std::size_t k = 0; k < m.entries.size(); ++k) m.entries[k] = wide_of_decimal(in.doubles.entries[k]);
  return m;
}

}  // namespace la
