// The reduced QR decomposition: an exact test that the columns are independent, then
// Householder reflections in double precision with the diagonal of R made positive,
// which makes the factorization unique. Data that no single power of two brings into
// range is reflected with an unbounded exponent from its decimals (decomposition_steps.hpp).
// Factors that contradict what is known exactly of A (each diagonal entry of R, from one
// exact elimination of the Gram matrix), or whose diagonal entries of R were formed by a
// cancellation that may have cost them digits, are replaced by the exact factors of its
// decimals, read off the same elimination carried across A^T, each entry rounded once.
#include <algorithm>
#include <cfloat>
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
#include "procedures/steps/exact_numbers.hpp"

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

// What is known exactly of R from A's decimals (`entries`, row by row): the square of each
// diagonal entry (none where the columns are dependent), and for a square A the sign of
// det A = det Q prod R_kk. The last is kept on the thread under A's doubles where those
// name its entries: the body and then its check ask for it, and the body's exact factors
// start from the same entries.
struct KnownDiagonal {
  std::vector<ov::Rational> entries;
  std::optional<QrDiagonal> diagonal;  // the squares each within 2^-50 of its value
  int determinant_sign = 1;
};
ov::ScriptResultOf<const KnownDiagonal*> known_diagonal(const ScriptValue& A) {
  const auto [m, n] = shape_of(A);
  thread_local KeptOnThread<DoubleMatrix, KnownDiagonal> kept;
  // Where A's doubles do not name its entries: the last such A's, until the next.
  thread_local KnownDiagonal unkept;
  std::optional<DoubleMatrix> key = kept_key(A);
  if (key) {
    if (const KnownDiagonal* found = kept.find(*key)) return found;
  }
  KnownDiagonal known;
  known.entries.reserve(m * n);
  for (const ScriptValue& row : *sequence_items(A)) {
    const std::vector<ov::Rational> exact = steps::exact_items(*sequence_items(row));
    known.entries.insert(known.entries.end(), exact.begin(), exact.end());
  }
  OV_TRY(charge_steps(2 * n * n * m));
  // A square A is dependent exactly where det A = 0, which its own elimination tells at
  // less cost than that of the Gram matrix, whose numbers are twice as long.
  if (m == n) known.determinant_sign = OV_TRY(exact_determinant_sign(known.entries, n));
  if (known.determinant_sign != 0) known.diagonal = squared_qr_diagonal(known.entries, m, n);
  if (key) return &kept.keep(std::move(*key), std::move(known));
  unkept = std::move(known);
  return &unkept;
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

// Whether Q and R keep what is known exactly of A: each R_kk agrees with its exact value,
// and for a square A, sign det Q = sign det A.
ov::ScriptResultOf<bool> agrees_with_known(const DoubleMatrix& Q, const DoubleMatrix& R, const KnownDiagonal& known) {
  if (!known.diagonal) return false;
  for (std::size_t k = 0; k < R.rows; ++k) {
    if (!agrees_with_exact(R(k, k), sqrt(known.diagonal->squares[k]))) return false;
  }
  return Q.rows != Q.cols || OV_TRY(determinant_sign(Q)) == known.determinant_sign;
}

// Whether Q or R shows a number below the double range: the factors of the reflections
// are not each the double nearest an exact value there, as the line on such numbers says.
// And whether an exact diagonal entry of R lies at or below the range's end, where the
// reflections' value need not be its nearest double on either side of it.
bool shows_below_range(const DoubleMatrix& Q, const DoubleMatrix& R, const KnownDiagonal& known) {
  if (has_subnormal(Q.entries) || has_subnormal(R.entries)) return true;
  // The squares against 2^-2044 and twice the margin that near_or_below_normal_range gives
  // the entries themselves, so that no root need be taken.
  const WideDouble end_square(1.0 + 0x1p-39, -2044);
  const auto& squares = known.diagonal->squares;
  return std::any_of(squares.begin(), squares.end(), [&](const WideDouble& s) { return smaller_magnitude(s, end_square); });
}

// The lengths of A's columns, none underflowing or overflowing.
std::vector<double> column_lengths(const DoubleMatrix& A) {
  const DoubleMatrix columns = transpose(A);
  std::vector<double> lengths(A.cols);
  for (std::size_t j = 0; j < A.cols; ++j) lengths[j] = euclidean_length(columns.row(j));
  return lengths;
}

// Whether a number the reflections show may have lost digits to cancellation. They keep
// each column of Q R within a few units of rounding of ||a_j|| of that column of A, and Q
// within such units of orthonormal: a diagonal entry R_jj far below ||a_j|| (a column
// near the span of those before it) keeps only the digits the cancellation left, and so,
// where `every_entry`, does any entry of R far below its column's length or any entry of
// Q far below 1, and a 0 among them may stand for an exact entry of any size. For data of
// ordinary size only the diagonal is held so, for its entries far below their columns
// are most often zeros shown as rounding.
bool reflections_lose_digits(const DoubleMatrix& Q, const DoubleMatrix& R, const std::vector<double>& lengths,
                             bool every_entry) {
  const std::size_t roundings = Q.rows * Q.cols;
  for (std::size_t i = 0; i < R.rows; ++i) {
    for (std::size_t j = i; j < (every_entry ? R.cols : i + 1); ++j) {
      if (cancellation_loses_digits(lengths[j] / std::fabs(R(i, j)), roundings)) return true;
    }
  }
  if (!every_entry) return false;
  return std::any_of(Q.entries.begin(), Q.entries.end(),
                     [&](double x) { return cancellation_loses_digits(1.0 / std::fabs(x), roundings); });
}

// Whether the reflections at unit size may have formed products below the normal range,
// where they keep fewer digits than a double, or round to 0: an entry of Q, or of R
// against A's size, below 2^-511, the root of that range's end. Data within the
// scaling's range can still give such entries, products of several small ratios
// (1e-220 beside entries of 1e-110), whose own products with them leave the range.
bool reflections_leave_normal_range(const DoubleMatrix& Q, const DoubleMatrix& R, const std::vector<double>& lengths) {
  const double size = *std::max_element(lengths.begin(), lengths.end());
  const auto tiny = [](double x, double of) { return x != 0.0 && std::fabs(x) < 0x1p-511 * of; };
  return std::any_of(Q.entries.begin(), Q.entries.end(), [&](double x) { return tiny(x, 1.0); }) ||
         std::any_of(R.entries.begin(), R.entries.end(), [&](double x) { return tiny(x, size); });
}

// The answer of factors shown, each number below the double range its exact value's
// nearest double, with the line that says so; `rounded_to_zero` says where a 0 in Q or in
// R is a nonzero exact entry rounded.
ScriptValue qr_result(const DoubleMatrix& Q, const DoubleMatrix& R, bool Q_rounded_to_zero = false,
                      bool R_rounded_to_zero = false) {
  return result_with_lines({{"Q", double_matrix_value(Q)}, {"R", double_matrix_value(R)}},
                           {below_range_line({{"entries of Q", Q.entries, Q_rounded_to_zero},
                                              {"entries of R", R.entries, R_rounded_to_zero}})});
}

}  // namespace

// The factors in floating point stand while they agree with what is known exactly of A
// (agrees_with_known) and no diagonal entry of R was formed by a cancellation that may
// have cost it digits (reflections_lose_digits); where A lies within rounding of
// dependent columns, or its columns' sizes lie far apart, they need not, though they
// reproduce A to rounding (det Q of the wrong sign beside R's positive diagonal, or a
// diagonal entry of R orders of magnitude off or keeping only a few digits while the
// product of them all is right), and the factors of A's exact decimals are shown instead,
// each the double nearest its exact value; so are they where the factors show a number
// below the double range, and for data that no single power of two brings into range (or
// whose reflections at unit size leave the normal range), where any of their numbers lies
// far below its column's size, where the reflections' digits are rounding.
ScriptResult qr_decomposition_body(ScriptValue A) {
  A = OV_TRY(validated_matrix(A, /*square=*/false));
  const auto [m, n] = shape_of(A);
  if (m < n) return refuse("A needs at least as many rows as columns");
  const KnownDiagonal& known = *OV_TRY(known_diagonal(A));
  if (!known.diagonal) return refuse("the columns of A are linearly dependent");
  // A diagonal entry whose exact value lies below half the least subnormal rounds to 0,
  // which no R with a positive diagonal may show (the square given to 2^-50 of itself,
  // and held clear of that boundary by more than that).
  const WideDouble rounds_to_zero(1.0 - 0x1p-45, -2150);
  for (const WideDouble& square : known.diagonal->squares) {
    if (smaller_magnitude(square, rounds_to_zero)) return ScriptError::value(std::string(kNumbersTooSmall));
  }
  const DoubleMatrix doubles = OV_TRY(input_doubles(A));
  const std::vector<double> lengths = column_lengths(doubles);
  bool in_range = within_unit_scaling_range(doubles.entries);
  if (in_range) {
    const ScriptValue QR = OV_TRY(householder_qr(A));
    const ValueVec& factors = ov::tuple_box(QR).items;
    const DoubleMatrix R = OV_TRY(read_double_matrix(factors[1]));
    if (!has_zero_diagonal(R)) {
      const DoubleMatrix Q = OV_TRY(read_double_matrix(factors[0]));
      if (reflections_leave_normal_range(Q, R, lengths)) {
        in_range = false;
      } else if (!shows_below_range(Q, R, known) && !reflections_lose_digits(Q, R, lengths, /*every_entry=*/false) &&
                 OV_TRY(agrees_with_known(Q, R, known))) {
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
    if (!zero_diagonal && !has_zero_diagonal(R) && !shows_below_range(Q, R, known) &&
        !reflections_lose_digits(Q, R, lengths, /*every_entry=*/true) &&
        OV_TRY(agrees_with_known(Q, R, known))) {
      return qr_result(Q, R);
    }
  }
  OV_TRY(charge_steps(4 * m * n * n));
  const std::optional<NearestQr> qr = nearest_qr_by_elimination(known.entries, m, n, known.diagonal->precision);
  // The columns are independent (the exact test above): the elimination always ends.
  if (!qr) return refuse("the columns of A are linearly dependent");
  for (const double x : qr->R.entries) {
    if (std::isinf(x)) return refuse(kResultTooLarge);
  }
  if (has_zero_diagonal(qr->R)) return ScriptError::value(std::string(kNumbersTooSmall));
  return qr_result(qr->Q, qr->R, qr->Q_rounded_to_zero, qr->R_rounded_to_zero);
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
  if (!OV_TRY(agrees_with_known(Q, R, *OV_TRY(known_diagonal(A_value))))) return read_failure_residual();
  return ScriptValue::from_float(worse(orth, rel));
}

ov::NativeOutcome qr_decomposition_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_qr_decomposition);
}

}  // namespace la
