// The reduced QR decomposition: an exact test that the columns are independent, then
// Householder reflections in double precision with the diagonal of R made positive,
// which makes the factorization unique.
#include <cmath>

#include "la/exact_kernels.hpp"
#include "la/householder_qr.hpp"
#include "la/input_parsing.hpp"
#include "la/reconstruction_residual.hpp"
#include "la/result_builder.hpp"
#include "ov/boxes.hpp"
#include "procedures/decompositions/decomposition_procedures.hpp"
#include "procedures/decompositions/decomposition_steps.hpp"

namespace la {

using namespace decomp;

ScriptResult qr_decomposition_body(ScriptValue A) {
  A = OV_TRY(validated_matrix(A, /*square=*/false));
  const auto [m, n] = shape_of(A);
  if (m < n) return refuse("A needs at least as many rows as columns");
  const ScriptValue rank = OV_TRY(compute_exact_rank(OV_TRY(to_exact_matrix(A))));
  if (rank.as_int() < static_cast<std::int64_t>(n)) return refuse("the columns of A are linearly dependent");
  const ScriptValue QR = OV_TRY(householder_qr(A));
  const ValueVec& factors = ov::tuple_box(QR).items;
  return result_dict({{"Q", factors[0]}, {"R", factors[1]}});
}

// The larger of the loss of orthonormality of Q (absolute: its columns are unit
// vectors) and the reconstruction error of Q R relative to ||A||_F.
ScriptResult check_qr_decomposition(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A = OV_TRY(lookup(inputs, "A"));
  const ScriptValue Q_value = OV_TRY(lookup(outputs, "Q"));
  const ScriptValue R_value = OV_TRY(lookup(outputs, "R"));
  const auto [m, n] = shape_of(A);
  const auto Q = OV_TRY(reported_matrix(Q_value, m, n));
  if (!Q) return failure();
  const auto R = OV_TRY(reported_matrix(R_value, n, n));
  if (!R) return failure();
  // Exact tests: a -0.0 below the diagonal is a zero, a -0.0 on it is not positive.
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if ((*R)(i, j) != 0.0) return failure();
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!((*R)(i, i) > 0.0)) return failure();
  }
  const Dense G = OV_TRY(multiply_transposed(*Q, *Q));
  const double orth = OV_TRY(compute_identity_deviation(matrix_value(G))).as_float();
  const Dense QR = OV_TRY(multiply(*Q, *R));
  const double rel = OV_TRY(compute_reconstruction_error(matrix_value(QR), A)).as_float();
  return ScriptValue::from_float(max_term(orth, rel));
}

ov::NativeOutcome qr_decomposition_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_qr_decomposition);
}

}  // namespace la
