// The reduced QR decomposition: an exact test that the columns are independent, then
// Householder reflections in double precision with the diagonal of R made positive,
// which makes the factorization unique. Data that no single power of two brings into
// range is reflected with an unbounded exponent from its decimals (decomposition_steps.hpp).
// Factors that contradict what is known exactly of A are replaced by those of the exact
// Gram-Schmidt process on its decimals, each entry rounded once.
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "la/conventions.hpp"
#include "la/exact_kernels.hpp"
#include "la/exact_orthonormal.hpp"
#include "la/float_kernels.hpp"
#include "la/householder_qr.hpp"
#include "la/input_parsing.hpp"
#include "la/kept_on_thread.hpp"
#include "la/partial_pivoting.hpp"
#include "la/reconstruction_residual.hpp"
#include "la/result_comparison.hpp"
#include "la/result_builder.hpp"
#include "la/scaled_integers.hpp"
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

// What is known exactly of the product of R's diagonal, from A's decimals: det A for a
// square A, whose sign is that of det Q, and det(A^T A) = (prod R_ii)^2 for a taller one;
// zero exactly where the columns are dependent. The last is kept on the thread under A's
// doubles where those name its entries: the body and then its check ask for it.
struct KnownProduct {
  ov::Rational value;
  int power = 1;  // 2 where value is the Gram determinant
};
ov::ScriptResultOf<KnownProduct> known_diagonal_product(const ScriptValue& A) {
  const auto [m, n] = shape_of(A);
  if (m == n) return KnownProduct{OV_TRY(exact_determinant(A)), 1};
  thread_local KeptOnThread<DoubleMatrix, ov::Rational> kept;
  std::optional<DoubleMatrix> key = kept_key(A);
  if (key) {
    if (const ov::Rational* det = kept.find(*key)) return KnownProduct{*det, 2};
  }
  const ScaledMatrix N = OV_TRY(scale_number_rows(A, n, "A", true));
  OV_TRY(charge_steps(2 * n * n * m));
  const ScaledMatrix G = multiply_scaled(scaled_transpose(N), N);
  const ScriptValue det = OV_TRY(compute_exact_determinant(scaled_fractions(G)));
  ov::Rational value = ov::value_to_rational(det).value_or(ov::Rational(0));
  if (key) kept.keep(std::move(*key), value);
  return KnownProduct{std::move(value), 2};
}

// +1 or -1 for the sign of det Q of a square Q, 0 where elimination in doubles finds it
// singular. An orthogonal Q has det +-1, which elimination with partial pivoting finds
// to a few units of rounding.
ov::ScriptResultOf<int> determinant_sign(DoubleMatrix Q) {
  const std::size_t n = Q.rows;
  DoubleMatrix L(n, n);
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  OV_TRY(eliminate_with_partial_pivoting<double>(Q.entries, L.entries, n, order));
  int sign = permutation_sign(order);
  for (std::size_t k = 0; k < n; ++k) {
    if (Q(k, k) == 0.0) return 0;
    if (Q(k, k) < 0.0) sign = -sign;
  }
  return sign;
}

// Whether Q and R keep what is known exactly of A: sign det Q prod R_ii = sign det A and
// |prod R_ii| within three digits of |det A| (for a taller A, (prod R_ii)^2 of det(A^T A)).
ov::ScriptResultOf<bool> agrees_with_known(const DoubleMatrix& Q, const DoubleMatrix& R, const KnownProduct& known) {
  const int sign = known.power == 1 ? OV_TRY(determinant_sign(Q)) : 1;
  return sign != 0 && agrees_with_determinant(sign, R, known.value, known.power);
}

// The factors of A's exact decimals, each entry rounded once.
ov::ScriptResultOf<NearestQr> exact_qr(const ScriptValue& A) {
  const auto [m, n] = shape_of(A);
  const ScaledMatrix N = OV_TRY(scale_number_rows(A, n, "A", true));
  OV_TRY(charge_steps(4 * m * n * n));
  std::vector<std::vector<ov::Rational>> columns(n, std::vector<ov::Rational>(m));
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < m; ++i) columns[j][i] = ov::Rational(N.at(i, j), N.den);
  }
  std::optional<NearestQr> qr = nearest_qr_factors(columns, m);
  // The columns are independent (the caller's exact test): the process always ends.
  if (!qr) return ScriptError::value("the columns of A are linearly dependent");
  return std::move(*qr);
}

}  // namespace

// The factors in floating point stand while they agree with what is known exactly of A
// (agrees_with_known); where A lies within rounding of dependent columns they need not,
// though they reproduce A to rounding (det Q of the wrong sign beside R's positive
// diagonal, or a last diagonal entry of R orders of magnitude off), and the factors of
// A's exact decimals are shown instead, each the double nearest its exact value.
ScriptResult qr_decomposition_body(ScriptValue A) {
  A = OV_TRY(validated_matrix(A, /*square=*/false));
  const auto [m, n] = shape_of(A);
  if (m < n) return refuse("A needs at least as many rows as columns");
  const KnownProduct known = OV_TRY(known_diagonal_product(A));
  if (sgn(known.value) == 0) return refuse("the columns of A are linearly dependent");
  bool in_range = within_unit_scaling_range(OV_TRY(input_doubles(A)).entries);
  if (in_range) {
    const ScriptValue QR = OV_TRY(householder_qr(A));
    const ValueVec& factors = ov::tuple_box(QR).items;
    const DoubleMatrix R = OV_TRY(read_double_matrix(factors[1]));
    if (!has_zero_diagonal(R)) {
      if (OV_TRY(agrees_with_known(OV_TRY(read_double_matrix(factors[0])), R, known))) {
        return result_dict({{"Q", factors[0]}, {"R", factors[1]}});
      }
    } else {
      // Rounded to zero either at unit size or on the way back to A's size: the factors
      // with an unbounded exponent tell which.
      in_range = false;
    }
  }
  if (!in_range) {
    const WideQr qr = OV_TRY(householder_qr_wide(OV_TRY(exact_wide_matrix(A))));
    bool zero_diagonal = false;
    for (std::size_t k = 0; k < n; ++k) zero_diagonal = zero_diagonal || qr.R(k, k).is_zero();
    const DoubleMatrix Q = rounded(qr.Q), R = rounded(qr.R);
    if (!zero_diagonal && !has_zero_diagonal(R) && OV_TRY(agrees_with_known(Q, R, known))) {
      return result_dict({{"Q", double_matrix_value(Q)}, {"R", double_matrix_value(R)}});
    }
  }
  const NearestQr qr = OV_TRY(exact_qr(A));
  if (has_zero_diagonal(qr.R)) return ScriptError::value(std::string(kNumbersTooSmall));
  return result_dict({{"Q", double_matrix_value(qr.Q)}, {"R", double_matrix_value(qr.R)}});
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
  // A reconstruction within rounding does not make the factors those of A where A is
  // within rounding of dependent columns: what they show of its determinant is held to
  // the exact one.
  if (!OV_TRY(agrees_with_known(Q, R, OV_TRY(known_diagonal_product(A_value))))) return read_failure_residual();
  return ScriptValue::from_float(worse(orth, rel));
}

ov::NativeOutcome qr_decomposition_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_qr_decomposition);
}

}  // namespace la
