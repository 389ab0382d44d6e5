// Householder reflections, written once over the number: every inner product and norm a
// correctly rounded sum of rounded products, every other step one rounded operation, so
// that data the double kernel scales into range gets the same digits from the wide one.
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
// Whether the sign bit of x is set, -0.0 included.
bool sign_bit(double x) { return std::signbit(x); }
bool sign_bit(const WideDouble& x) { return std::signbit(x.significand()); }

// Working space of the reflections.
template <class Number>
struct ReflectionScratch {
  std::vector<Number> column, terms;
  std::vector<double> scratch;
};

// Applies I - 2 v v^T, acting on rows k.., to column j of M.
template <class Number>
void reflect_column(MatrixOf<Number>& M, const std::vector<Number>& v, std::size_t k, std::size_t j,
                    ReflectionScratch<Number>& w) {
  const std::size_t m = M.rows;
  w.column.resize(m - k);
  for (std::size_t i = k; i < m; ++i) w.column[i - k] = M(i, j);
  const Number s = number_like(M(k, j), 2.0) * rounded_dot(v, w.column, w.terms, w.scratch);
  for (std::size_t i = k; i < m; ++i) M(i, j) = M(i, j) - s * v[i - k];
}

// Row k takes part in every reflection of step k at the size of the whole column: a row
// far smaller there than a row below it would lose its own digits to the rounding of
// that row's. Such a row is exchanged with the first row of largest magnitude below it,
// which leaves R unchanged (the exchange is undone in Q's rows). Rows within a factor
// 2^20 of one another keep their order, and with it their digits; beyond it, what the
// small row holds would be kept only to about 2^20 times the rounding.
constexpr double kTolerableRowRatio = 0x1p20;

template <class Magnitude>
std::size_t pivot_row(std::size_t k, std::size_t m, Magnitude magnitude, double tolerable_ratio) {
  std::size_t p = k;
  for (std::size_t i = k + 1; i < m; ++i) {
    if (smaller_magnitude(magnitude(p), magnitude(i))) p = i;
  }
  return smaller_magnitude(scaled(magnitude(k), tolerable_ratio), magnitude(p)) ? p : k;
}

template <class Number>
struct QrOf {
  MatrixOf<Number> Q, R;
};

// The reflections on the m x n matrix R (m >= n >= 1), rows exchanged where a row is more
// than `row_ratio` times smaller than one below it at its step and, when `columns` is
// given, the remaining column of largest length brought to each step (columns[k] the
// column of A at k): Q, and R's upper triangle (R's diagonal not yet made non-negative).
template <class Number>
ov::ScriptResultOf<QrOf<Number>> reflect(MatrixOf<Number> R, double row_ratio, std::vector<std::size_t>* columns) {
  using Matrix = MatrixOf<Number>;
  const std::size_t m = R.rows, n = R.cols;
  std::vector<std::optional<std::vector<Number>>> reflectors;
  reflectors.reserve(n);
  std::vector<std::size_t> pivots(n);
  ReflectionScratch<Number> w;
  if (columns) {
    columns->resize(n);
    for (std::size_t j = 0; j < n; ++j) (*columns)[j] = j;
  }
  auto swap_rows = [n](Matrix& M, std::size_t a, std::size_t b) {
    std::swap_ranges(M.entries.begin() + a * n, M.entries.begin() + (a + 1) * n, M.entries.begin() + b * n);
  };
  for (std::size_t k = 0; k < n; ++k) {
    if (columns) {
      OV_TRY(charge_steps((n - k) * (2 * (m - k) + 1)));
      std::size_t best = k;
      Number longest = number_like(R(k, k), 0.0);
      for (std::size_t j = k; j < n; ++j) {
        w.column.resize(m - k);
        for (std::size_t i = k; i < m; ++i) w.column[i - k] = R(i, j);
        const Number length = vector_length(w.column, w.scratch);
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
    if (pivots[k] != k) swap_rows(R, k, pivots[k]);
    std::vector<Number> v(m - k, R(k, k));
    for (std::size_t i = k; i < m; ++i) v[i - k] = R(i, k);
    OV_TRY(charge_steps(2 * (m - k) + 1));
    const Number normx = vector_length(v, w.scratch);
    // The sign opposite to x[0]'s sign bit avoids cancellation in v[0] - alpha.
    const Number alpha = sign_bit(v[0]) ? normx : -normx;
    v[0] = v[0] - alpha;
    const Number vnorm = vector_length(v, w.scratch);
    if (is_zero(vnorm)) {
      reflectors.emplace_back(std::nullopt);
      continue;
    }
    for (Number& x : v) x = x / vnorm;
    OV_TRY(charge_steps((m - k) + (n - k) * (4 * (m - k) + 1)));
    for (std::size_t j = k; j < n; ++j) reflect_column(R, v, k, j, w);
    reflectors.emplace_back(std::move(v));
  }

  // Q = H_0 H_1 ... H_(n-1) applied to the first n columns of the identity.
  QrOf<Number> qr{Matrix(m, n), Matrix(n, n)};
  Matrix& Q = qr.Q;
  for (std::size_t i = 0; i < n; ++i) Q(i, i) = number_like(Q(i, i), 1.0);
  for (std::size_t k = n; k-- > 0;) {
    if (reflectors[k]) {
      OV_TRY(charge_steps(n * (4 * (m - k) + 1)));
      for (std::size_t j = 0; j < n; ++j) reflect_column(Q, *reflectors[k], k, j, w);
    }
    if (pivots[k] != k) swap_rows(Q, k, pivots[k]);
  }
  // Keep the upper triangle; what rounding left below the diagonal is dropped.
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) qr.R(i, j) = R(i, j);
  }
  return qr;
}

// R's diagonal made non-negative by flipping the signs of a row of R and the column of
// Q; a zero diagonal entry, -0.0 included, stays as it is.
template <class Number>
ov::ScriptStatus flip_to_nonnegative_diagonal(QrOf<Number>& qr) {
  const std::size_t m = qr.Q.rows, n = qr.R.rows;
  for (std::size_t k = 0; k < n; ++k) {
    OV_TRY(charge_steps(1));
    if (!is_negative(qr.R(k, k))) continue;
    for (std::size_t j = 0; j < n; ++j) qr.R(k, j) = -qr.R(k, j);
    for (std::size_t i = 0; i < m; ++i) qr.Q(i, k) = -qr.Q(i, k);
  }
  return ov::Ok{};
}

ov::ScriptResultOf<QrOf<WideDouble>> factor_wide(const WideMatrix& A, double row_ratio,
                                                 std::vector<std::size_t>* columns) {
  if (A.cols == 0 || A.rows < A.cols) return ScriptError::value("householder_qr needs at least as many rows as columns");
  QrOf<WideDouble> qr = OV_TRY(reflect<WideDouble>(A, row_ratio, columns));
  OV_TRY(flip_to_nonnegative_diagonal(qr));
  return qr;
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
  QrOf<double> qr = OV_TRY(reflect<double>(std::move(R), kTolerableRowRatio, nullptr));
  for (double& x : qr.R.entries) x = std::ldexp(x, exponent);
  OV_TRY(flip_to_nonnegative_diagonal(qr));
  return ov::value_new_tuple({double_matrix_value(qr.Q), double_matrix_value(qr.R)});
}

ov::ScriptResultOf<WideQr> householder_qr_wide(const WideMatrix& A) {
  QrOf<WideDouble> qr = OV_TRY(factor_wide(A, kTolerableRowRatio, nullptr));
  return WideQr{std::move(qr.Q), std::move(qr.R)};
}

ov::ScriptResultOf<PivotedWideQr> householder_qr_pivoted_wide(const WideMatrix& A) {
  PivotedWideQr out;
  QrOf<WideDouble> qr = OV_TRY(factor_wide(A, 1.0, &out.columns));
  out.Q = std::move(qr.Q);
  out.R = std::move(qr.R);
  return out;
}

}  // namespace la
