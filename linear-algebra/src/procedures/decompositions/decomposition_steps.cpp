/*
 * Turns a matrix given as script values into the forms the decompositions compute with (plain
 * doubles, wide doubles, exact rationals) and measures how far reported factors lie from the
 * matrix they should reproduce. A body validates its input first, and the readers after that rely
 * on equal row lengths. Exact elimination feeds both the determinant and the singularity test, and
 * its result is kept per thread so that a later call on the same entries can reuse it. The error
 * measures scale by powers of two before multiplying.
 */
#include "procedures/decompositions/decomposition_steps.hpp"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "la/conventions.hpp"
#include "la/exact_kernels.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/kept_on_thread.hpp"
#include "la/own_scale.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"
#include "procedures/steps/exact_numbers.hpp"

namespace la::decomp {

using ov::ErrorKind;

ScriptResult validated_matrix(const ScriptValue& A, bool square) {
  const ScriptValue limit = OV_TRY(read_max_dimension());
  return parse_matrix_input(A, "A", square, std::nullopt, std::nullopt, limit);
}

ov::ScriptResultOf<DoubleMatrix> input_doubles(const ScriptValue& A) {
  auto read = read_double_matrix(A);
  // Only the overflow error is reworded for the user; any other read error passes through
  // unchanged.
  if (!read.ok() && read.error().kind() == ErrorKind::Overflow) {
    return refuse("A has an entry beyond the range of double precision");
  }
  return read;
}

ov::ScriptResultOf<WideMatrix> exact_wide_matrix(const ScriptValue& A) {
  const ValueVec& rows = *sequence_items(A);
  const std::size_t m = rows.size();
  // The first row fixes the column count and each row is then indexed up to it without a check, so
  // A must already be validated as rectangular.
  const std::size_t n = m == 0 ? 0 : sequence_items(rows[0])->size();
  WideMatrix W(m, n);
  for (std::size_t i = 0; i < m; ++i) {
    const ValueVec& row = *sequence_items(rows[i]);
    for (std::size_t j = 0; j < n; ++j) {
      const ScriptValue& x = row[j];
      if (x.is(ov::Tag::Float)) {
        W(i, j) = wide_of_decimal(x.as_float());
        continue;
      }
      // Entries that are not floats go through an exact rational, so a large integer or a fraction
      // is rounded once, straight to wide precision, and not first to a double.
      const ScriptValue exact = OV_TRY(to_exact_number(x, "A"));
      W(i, j) = wide_of_rational(*ov::value_to_rational(exact));
    }
  }
  return W;
}

std::optional<DoubleMatrix> kept_key(const ScriptValue& A) {
  if (!steps::doubles_name_entries(A)) return std::nullopt;
  auto doubles = read_double_matrix(A);
  // A failed read is not reported here: it only means that nothing can be looked up or kept for
  // this A.
  if (!doubles.ok()) return std::nullopt;
  return std::move(doubles.value());
}

ov::ScriptResultOf<ExactPivoting> exact_pivoting(const ScriptValue& A) {
  thread_local KeptOnThread<DoubleMatrix, ExactPivoting> kept;
  std::optional<DoubleMatrix> key = kept_key(A);
  if (key) {
    if (const ExactPivoting* found = kept.find(*key)) return *found;
  }
  // An error returns before anything is stored, so only completed eliminations are kept; without a
  // key the elimination runs anew on each call.
  ExactPivoting found = OV_TRY(exact_partial_pivoting(OV_TRY(to_exact_matrix(A))));
  if (key) kept.keep(std::move(*key), found);
  return found;
}

ov::ScriptResultOf<ov::Rational> exact_determinant(const ScriptValue& A) { return OV_TRY(exact_pivoting(A)).determinant; }

ov::ScriptResultOf<bool> exactly_singular(const ScriptValue& A) { return sgn(OV_TRY(exact_determinant(A))) == 0; }

// The allowance is a small fraction of the exact size, so a wrong sign fails: shown -2 against
// exact 2 is an error of 4. A NaN error counts as disagreement, while an error equal to the
// allowance still agrees.
bool agrees_with_exact(double shown, const WideDouble& exact) {
  const WideDouble error = (WideDouble(shown) - exact).abs();
  WideDouble allowance = WideDouble(kExactAgreement) * exact.abs();
  if (below_normal_range(shown)) allowance = allowance + subnormal_grant();
  return !error.is_nan() && !smaller_magnitude(allowance, error);
}

bool near_or_below_normal_range(const WideDouble& x) {
  // The margin of 2^-40 is 4096 times 2^-52, so an estimate off by a few units of 2^-52 cannot
  // hide a value lying below the range.
  return smaller_magnitude(x, WideDouble(ov::kLeastNormal) * WideDouble(1.0 + 0x1p-40));
}

namespace {

// Entry (i, j) is row i of X against row j of Yt: the product X Y with Y given by
// its transpose, so both walks are along contiguous rows.
ov::ScriptResultOf<DoubleMatrix> rows_against_rows(const DoubleMatrix& X, const DoubleMatrix& Yt) {
  DoubleMatrix P(X.rows, Yt.rows);
  if (X.cols != Yt.cols) {
    // Operands whose shapes do not fit are a defect of the caller, as for WideMatrix.
    assert(false && "DoubleMatrix operands of different shapes");
    // Where assert is compiled out, mismatched shapes give a product of NaN entries instead of a
    // read past the end of a row.
    std::fill(P.entries.begin(), P.entries.end(), std::numeric_limits<double>::quiet_NaN());
    return P;
  }
  for (std::size_t i = 0; i < P.rows; ++i) {
    for (std::size_t j = 0; j < P.cols; ++j) {
      // Charged entry by entry, so the work limit can stop a large product partway.
      OV_TRY(charge_steps(std::min(X.cols, Yt.cols)));
      P(i, j) = rounded_dot(X.row(i), Yt.row(j));
    }
  }
  return P;
}

}  // namespace

ov::ScriptResultOf<double> columnwise_product_error(const DoubleMatrix& X, const DoubleMatrix& Y, const DoubleMatrix& A) {
  const std::size_t m = A.rows, n = A.cols, k = X.cols;
  if (X.rows != m || Y.rows != k || Y.cols != n) return failure_residual();
  OV_TRY(charge_steps(n * (m * (k + 2) + 2)));
  std::vector<double> a(m), terms(k), scratch;
  double worst = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < m; ++i) a[i] = A(i, j);
    // The product is linear in Y, so scaling column j of A and of Y by the same 2^-e leaves the
    // relative error unchanged; X is not scaled.
    const int e = unit_scale_exponent(a);
    for (double& x : a) x = std::ldexp(x, -e);
    const double half_spacing = subnormal_grant_at(e);
    double error = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
      // The grant is in the scaled units of this column. A rounding in Y(t, j) reaches the product
      // multiplied by |X(i, t)|, and one in X(i, t) multiplied by |y|; y already carries 2^-e, so
      // that second term uses the unshifted half spacing.
      double granted = is_subnormal(A(i, j)) ? half_spacing : 0.0;
      for (std::size_t t = 0; t < k; ++t) {
        const double y = std::ldexp(Y(t, j), -e);
        terms[t] = X(i, t) * y;
        if (below_normal_range(Y(t, j))) granted += std::fabs(X(i, t)) * half_spacing;
        if (below_normal_range(X(i, t))) granted += std::ldexp(std::fabs(y), ov::kHalfSubnormalExponent);
      }
      const double d = std::fabs(ov::fsum_doubles(terms) - a[i]);
      error = worse(error, excess(d, granted));
    }
    // The column's largest entry error is set against its Euclidean length: for a column (3, 4),
    // an error of 5e-16 counts as 1e-16.
    worst = worse(worst, error_relative_to(error, euclidean_length(a, scratch)));
  }
  return worst;
}

ov::ScriptResultOf<double> symmetric_product_error(const DoubleMatrix& L, const DoubleMatrix& A) {
  const std::size_t n = A.rows;
  if (L.rows != n || L.cols != n || A.cols != n) return failure_residual();
  OV_TRY(charge_steps(n * n * (n + 4)));
  for (std::size_t i = 0; i < n; ++i) {
    // Written as a negated comparison so that a NaN on the diagonal is caught too, before
    // exponents and square roots are taken from it.
    if (!(A(i, i) > 0.0)) return std::nan("");
  }
  const std::vector<int> f = steps::half_diagonal_exponents(A);
  DoubleMatrix DL(n, n);
  // Row i of L is scaled by 2^-f[i], so entry (i, j) of the product carries 2^(-f[i]-f[j]), the
  // same factor applied to A(i, j) below. With a_ii = 2^200 and f[i] = 100, an entry 2^100 of L
  // becomes 1.
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < n; ++k) DL(i, k) = std::ldexp(L(i, k), -f[i]);
  }
  std::vector<double> terms(n);
  double worst = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    // Both triangles of A and full rows of L are used, so an asymmetric A or a nonzero entry of L
    // above its diagonal shows up in the error.
    for (std::size_t j = 0; j < n; ++j) {
      const double a = std::ldexp(A(i, j), -f[i] - f[j]);
      double granted = is_subnormal(A(i, j)) ? subnormal_grant_at(f[i] + f[j]) : 0.0;
      for (std::size_t k = 0; k < n; ++k) {
        terms[k] = DL(i, k) * DL(j, k);
        // On the diagonal (i = j) both grants apply to the same entry, matching the doubled effect
        // that a rounding has on a square.
        if (below_normal_range(L(i, k))) granted += std::fabs(DL(j, k)) * subnormal_grant_at(f[i]);
        if (below_normal_range(L(j, k))) granted += std::fabs(DL(i, k)) * subnormal_grant_at(f[j]);
      }
      const double d = std::fabs(ov::fsum_doubles(terms) - a);
      const double size = std::sqrt(std::ldexp(A(i, i), -2 * f[i]) * std::ldexp(A(j, j), -2 * f[j]));
      worst = worse(worst, error_relative_to(excess(d, granted), size));
    }
  }
  return worst;
}

ov::ScriptResultOf<DoubleMatrix> multiply(const DoubleMatrix& X, const DoubleMatrix& Y) { return rows_against_rows(X, transpose(Y)); }

// Needs X and Y with equally many rows, as those become the lengths of the transposed rows; with X
// = Y = Q it gives the Gram matrix that is compared with the identity.
ov::ScriptResultOf<DoubleMatrix> multiply_transposed(const DoubleMatrix& X, const DoubleMatrix& Y) {
  return rows_against_rows(transpose(X), transpose(Y));
}

std::pair<std::size_t, std::size_t> shape_of(const ScriptValue& A) {
  const ValueVec* rows = sequence_items(A);
  // A value that is not a sequence, or has no rows, counts as 0 x 0, and a first row that is not a
  // sequence as zero columns; later rows are not looked at.
  if (!rows || rows->empty()) return {0, 0};
  const ValueVec* first = sequence_items(rows->front());
  return {rows->size(), first ? first->size() : 0};
}

}  // namespace la::decomp
