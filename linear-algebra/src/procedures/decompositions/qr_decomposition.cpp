// The reduced QR decomposition: an exact test that the columns are independent, then
// Householder reflections in double precision with the diagonal of R made positive,
// which makes the factorization unique. Data that no single power of two brings into
// range is reflected with an unbounded exponent from its decimals (decomposition_steps.hpp).
#include <cmath>
#include <string>

#include "la/conventions.hpp"
#include "la/exact_kernels.hpp"
#include "la/float_kernels.hpp"
#include "la/householder_qr.hpp"
#include "la/input_parsing.hpp"
#include "la/reconstruction_residual.hpp"
#include "la/result_comparison.hpp"
#include "la/result_builder.hpp"
#include "ov/boxes.hpp"
#include "procedures/decompositions/decomposition_procedures.hpp"
#include "procedures/decompositions/decomposition_steps.hpp"

namespace la {

using namespace decomp;

namespace {

// A column whose part below the diagonal rounds away at its step leaves R a zero
// diagonal entry, which no upper triangular factor with a positive diagonal may have.
bool has_zero_diagonal(const DoubleMatrix& R) {
  for (std::size_t k = 0; k < R.rows; ++k) {
    if (R(k, k) == 0.0) return true;
  }
  return false;
}

}  // namespace

ScriptResult qr_decomposition_body(ScriptValue A) {
  A = OV_TRY(validated_matrix(A, /*square=*/false));
  const auto [m, n] = shape_of(A);
  if (m < n) return refuse("A needs at least as many rows as columns");
  const ScriptValue rank = OV_TRY(compute_exact_rank(OV_TRY(to_exact_matrix(A))));
  if (rank.as_int() < static_cast<std::int64_t>(n)) return refuse("the columns of A are linearly dependent");
  if (within_unit_scaling_range(OV_TRY(input_doubles(A)).entries)) {
    const ScriptValue QR = OV_TRY(householder_qr(A));
    const ValueVec& factors = ov::tuple_box(QR).items;
    const DoubleMatrix R = OV_TRY(read_double_matrix(factors[1]));
    if (!has_zero_diagonal(R)) return result_dict({{"Q", factors[0]}, {"R", factors[1]}});
    // Rounded to zero either at unit size or on the way back to A's size: the factors
    // with an unbounded exponent tell which.
  }
  const WideQr qr = OV_TRY(householder_qr_wide(OV_TRY(exact_wide_matrix(A))));
  for (std::size_t k = 0; k < n; ++k) {
    if (qr.R(k, k).is_zero()) {
      return refuse("the columns of A are linearly independent, but too close to dependent to factor in double "
                    "precision (a diagonal entry of R rounds to zero)");
    }
  }
  const DoubleMatrix Q = rounded(qr.Q), R = rounded(qr.R);
  if (has_zero_diagonal(R)) return ScriptError::value(std::string(kNumbersTooSmall));
  return result_dict({{"Q", double_matrix_value(Q)}, {"R", double_matrix_value(R)}});
}

// Form first (shapes, R upper triangular with a positive diagonal, with no tolerance),
// then the larger of the loss of orthonormality of Q (absolute: its columns are unit
// vectors) and the reconstruction error of Q R, column by column against each column of
// A at its own size: Householder reflections keep every column of Q R within rounding of
// that column of A, however far the columns' sizes lie apart.
ScriptResult check_qr_decomposition(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A_value = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue Q_value = OV_TRY(dict_get(outputs, "Q"));
  const ScriptValue R_value = OV_TRY(dict_get(outputs, "R"));
  const auto [m, n] = shape_of(A_value);
  const DoubleMatrix Q = OV_TRY(read_double_matrix(Q_value));
  if (!has_shape(Q, m, n)) return read_failure_residual();
  const DoubleMatrix R = OV_TRY(read_double_matrix(R_value));
  if (!has_shape(R, n, n)) return read_failure_residual();
  // Exact tests: a -0.0 below the diagonal is a zero, a -0.0 on it is not positive.
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (R(i, j) != 0.0) return read_failure_residual();
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!(R(i, i) > 0.0)) return read_failure_residual();
  }
  const DoubleMatrix A = OV_TRY(read_double_matrix(A_value));
  if (!has_shape(A, m, n)) return ScriptError::type("A must be a matrix");
  const DoubleMatrix G = OV_TRY(multiply_transposed(Q, Q));
  const double orth = OV_TRY(compute_identity_deviation(double_matrix_value(G))).as_float();
  const double rel = OV_TRY(columnwise_product_error(Q, R, A));
  return ScriptValue::from_float(worse(orth, rel));
}

ov::NativeOutcome qr_decomposition_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_qr_decomposition);
}

}  // namespace la
