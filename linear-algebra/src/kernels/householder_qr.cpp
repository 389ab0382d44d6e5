#include "la/householder_qr.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/ops.hpp"

namespace la {

using ov::ScriptError;
using ov::ValueVec;

namespace {

// |a| times a factor, for doubles and for doubles with an unbounded exponent.
double scaled(double a, double factor) { return std::fabs(a) * factor; }
WideDouble scaled(const WideDouble& a, double factor) { return a.abs() * WideDouble(factor); }

// Applies I - 2 v v^T, acting on rows k.., to column j of M.
void reflect_column(DoubleMatrix& M, const std::vector<double>& v, std::size_t k, std::size_t j, std::vector<double>& terms) {
  const std::size_t m = M.rows;
  terms.resize(m - k);
  for (std::size_t i = k; i < m; ++i) terms[i - k] = v[i - k] * M(i, j);
  const double s = 2 * ov::fsum_doubles(terms);
  for (std::size_t i = k; i < m; ++i) M(i, j) = M(i, j) - s * v[i - k];
}

// Applies I - 2 v v^T, acting on rows k.., to column j of M, in WideDouble.
void reflect_column(WideMatrix& M, const std::vector<WideDouble>& v, std::size_t k, std::size_t j,
                    std::vector<WideDouble>& terms, std::vector<double>& scratch) {
  const std::size_t m = M.rows;
  terms.resize(m - k);
  for (std::size_t i = k; i < m; ++i) terms[i - k] = v[i - k] * M(i, j);
  const WideDouble s = WideDouble(2.0) * wide_sum(terms, scratch);
  for (std::size_t i = k; i < m; ++i) M(i, j) = M(i, j) + -(s * v[i - k]);
}

// Row k takes part in every reflection of step k at the size of the whole column: a row
// far smaller there than a row below it would lose its own digits to the rounding of
// that row's. Such a row is exchanged with the first row of largest magnitude below it,
// which leaves R unchanged (the exchange is undone in Q's rows). Rows within a factor
// 2^20 of one another keep their order, and with it their digits; beyond it, what the
// small row holds would be kept only to about 2^20 times the rounding.
constexpr double kTolerableRowRatio = 0x1p20;

template <class Magnitude>
std::size_t pivot_row(std::size_t k, std::size_t m, Magnitude magnitude, double tolerable_ratio = kTolerableRowRatio) {
  std::size_t p = k;
  for (std::size_t i = k + 1; i < m; ++i) {
    if (smaller_magnitude(magnitude(p), magnitude(i))) p = i;
  }
  return smaller_magnitude(scaled(magnitude(k), tolerable_ratio), magnitude(p)) ? p : k;
}

}  // namespace

ScriptResult householder_qr(const ScriptValue& A) {
  const ValueVec* rows = sequence_items(A);
  if (!rows || rows->empty()) return ScriptError::index();
  const std::size_t m = rows->size();
  const ValueVec* first = sequence_items(rows->front());
  if (!first || first->empty()) return ScriptError::index();
  const std::size_t n = first->size();
  if (m < n) return ScriptError::value("householder_qr needs at least as many rows as columns");

  DoubleMatrix R = OV_TRY(read_double_matrix(A));
  // The reflections work on A scaled by a power of two that brings its largest entry
  // into [1, 2), and R is scaled back at the end. Every step is homogeneous, so entries
  // of ordinary size keep their digits, and tiny or huge ones neither underflow nor
  // overflow in the inner products (in place, A = [[1e-200], [1e-200]] would give
  // R = [[1e-200]], the squares of its entries lost).
  const int exponent = scale_to_unit_size(R.entries);

  std::vector<std::optional<std::vector<double>>> reflectors;
  reflectors.reserve(n);
  std::vector<std::size_t> pivots(n);
  std::vector<double> terms;
  for (std::size_t k = 0; k < n; ++k) {
    OV_TRY(charge_steps(m - k));
    pivots[k] = pivot_row(k, m, [&](std::size_t i) { return std::fabs(R(i, k)); });
    if (pivots[k] != k) std::swap_ranges(R.entries.begin() + k * n, R.entries.begin() + (k + 1) * n, R.entries.begin() + pivots[k] * n);
    std::vector<double> v(m - k);
    for (std::size_t i = k; i < m; ++i) v[i - k] = R(i, k);
    OV_TRY(charge_steps(2 * (m - k) + 1));
    const double normx = euclidean_length(v, terms);
    // The sign opposite to x[0]'s sign bit avoids cancellation in v[0] - alpha.
    const double alpha = -std::copysign(normx, v[0]);
    v[0] = v[0] - alpha;
    const double vnorm = euclidean_length(v, terms);
    if (vnorm == 0) {
      reflectors.emplace_back(std::nullopt);
      continue;
    }
    for (double& x : v) x = x / vnorm;
    OV_TRY(charge_steps((m - k) + (n - k) * (4 * (m - k) + 1)));
    for (std::size_t j = k; j < n; ++j) reflect_column(R, v, k, j, terms);
    reflectors.emplace_back(std::move(v));
  }

  // Q = H_0 H_1 ... H_(n-1) applied to the first n columns of the identity.
  DoubleMatrix Q(m, n);
  for (std::size_t i = 0; i < n; ++i) Q(i, i) = 1.0;
  for (std::size_t k = n; k-- > 0;) {
    if (reflectors[k]) {
      OV_TRY(charge_steps(n * (4 * (m - k) + 1)));
      for (std::size_t j = 0; j < n; ++j) reflect_column(Q, *reflectors[k], k, j, terms);
    }
    if (pivots[k] != k) std::swap_ranges(Q.entries.begin() + k * n, Q.entries.begin() + (k + 1) * n, Q.entries.begin() + pivots[k] * n);
  }

  // Keep the upper triangle; what rounding left below the diagonal is dropped.
  DoubleMatrix Rn(n, n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) Rn(i, j) = std::ldexp(R(i, j), exponent);
  }
  // A zero diagonal entry, -0.0 included, stays as it is.
  for (std::size_t k = 0; k < n; ++k) {
    OV_TRY(charge_steps(1));
    if (!(Rn(k, k) < 0)) continue;
    for (std::size_t j = 0; j < n; ++j) Rn(k, j) = -Rn(k, j);
    for (std::size_t i = 0; i < m; ++i) Q(i, k) = -Q(i, k);
  }
  return ov::value_new_tuple({double_matrix_value(Q), double_matrix_value(Rn)});
}

namespace {

// The wide factorization, rows exchanged where a row is more than `row_ratio` times
// smaller than one below it at its step, and, when `columns` is given, the remaining
// column of largest length brought to each step (columns[k] the column of A at k).
ov::ScriptResultOf<WideQr> factor_wide(const WideMatrix& A, double row_ratio, std::vector<std::size_t>* columns) {
  const std::size_t m = A.rows, n = A.cols;
  if (n == 0 || m < n) return ScriptError::value("householder_qr needs at least as many rows as columns");
  WideMatrix R = A;
  std::vector<std::optional<std::vector<WideDouble>>> reflectors;
  reflectors.reserve(n);
  std::vector<std::size_t> pivots(n);
  std::vector<WideDouble> terms;
  std::vector<double> scratch;
  if (columns) {
    columns->resize(n);
    for (std::size_t j = 0; j < n; ++j) (*columns)[j] = j;
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (columns) {
      OV_TRY(charge_steps((n - k) * (2 * (m - k) + 1)));
      std::size_t best = k;
      WideDouble longest;
      for (std::size_t j = k; j < n; ++j) {
        terms.resize(m - k);
        for (std::size_t i = k; i < m; ++i) terms[i - k] = R(i, j);
        const WideDouble length = wide_length(terms, scratch);
        if (smaller_magnitude(longest, length)) {
          longest = length;
          best = j;
        }
      }
      if (best != k) {
        for (std::size_t i = 0; i < m; ++i) std::swap(R(i, k), R(i, best));
        std::swap((*columns)[k], (*columns)[best]);
      }
    }
    OV_TRY(charge_steps(m - k));
    pivots[k] = pivot_row(k, m, [&](std::size_t i) { return R(i, k); }, row_ratio);
    if (pivots[k] != k) {
      std::swap_ranges(R.entries.begin() + k * n, R.entries.begin() + (k + 1) * n, R.entries.begin() + pivots[k] * n);
    }
    std::vector<WideDouble> v(m - k);
    for (std::size_t i = k; i < m; ++i) v[i - k] = R(i, k);
    OV_TRY(charge_steps(2 * (m - k) + 1));
    const WideDouble normx = wide_length(v, scratch);
    // The sign opposite to x[0]'s sign bit avoids cancellation in v[0] - alpha.
    const WideDouble alpha = std::signbit(v[0].significand()) ? normx : -normx;
    v[0] = v[0] + -alpha;
    const WideDouble vnorm = wide_length(v, scratch);
    if (vnorm.is_zero()) {
      reflectors.emplace_back(std::nullopt);
      continue;
    }
    for (WideDouble& x : v) x = x / vnorm;
    OV_TRY(charge_steps((m - k) + (n - k) * (4 * (m - k) + 1)));
    for (std::size_t j = k; j < n; ++j) reflect_column(R, v, k, j, terms, scratch);
    reflectors.emplace_back(std::move(v));
  }

  WideQr qr{WideMatrix(m, n), WideMatrix(n, n)};
  WideMatrix& Q = qr.Q;
  for (std::size_t i = 0; i < n; ++i) Q(i, i) = WideDouble(1.0);
  for (std::size_t k = n; k-- > 0;) {
    if (reflectors[k]) {
      OV_TRY(charge_steps(n * (4 * (m - k) + 1)));
      for (std::size_t j = 0; j < n; ++j) reflect_column(Q, *reflectors[k], k, j, terms, scratch);
    }
    if (pivots[k] != k) {
      std::swap_ranges(Q.entries.begin() + k * n, Q.entries.begin() + (k + 1) * n, Q.entries.begin() + pivots[k] * n);
    }
  }
  WideMatrix& Rn = qr.R;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) Rn(i, j) = R(i, j);
  }
  for (std::size_t k = 0; k < n; ++k) {
    OV_TRY(charge_steps(1));
    if (!std::signbit(Rn(k, k).significand()) || Rn(k, k).is_zero()) continue;
    for (std::size_t j = 0; j < n; ++j) Rn(k, j) = -Rn(k, j);
    for (std::size_t i = 0; i < m; ++i) Q(i, k) = -Q(i, k);
  }
  return qr;
}

}  // namespace

ov::ScriptResultOf<WideQr> householder_qr_wide(const WideMatrix& A) {
  return factor_wide(A, kTolerableRowRatio, nullptr);
}

ov::ScriptResultOf<PivotedWideQr> householder_qr_pivoted_wide(const WideMatrix& A) {
  PivotedWideQr out;
  WideQr qr = OV_TRY(factor_wide(A, 1.0, &out.columns));
  out.Q = std::move(qr.Q);
  out.R = std::move(qr.R);
  return out;
}

}  // namespace la
