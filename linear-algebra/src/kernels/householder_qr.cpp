#include "la/householder_qr.hpp"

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

struct Matrix {
  std::size_t rows, cols;
  std::vector<double> a;
  double& at(std::size_t i, std::size_t j) { return a[i * cols + j]; }
};

// Applies I - 2 v v^T, acting on rows k.., to column j of M.
void reflect_column(Matrix& M, const std::vector<double>& v, std::size_t k, std::size_t j, std::vector<double>& terms) {
  const std::size_t m = M.rows;
  terms.resize(m - k);
  for (std::size_t i = k; i < m; ++i) terms[i - k] = v[i - k] * M.at(i, j);
  const double s = 2 * ov::fsum_doubles(terms);
  for (std::size_t i = k; i < m; ++i) M.at(i, j) = M.at(i, j) - s * v[i - k];
}

ScriptValue rows_value(Matrix& M, std::size_t rows) {
  ValueVec out;
  out.reserve(rows);
  for (std::size_t i = 0; i < rows; ++i) {
    out.push_back(ov::value_new_float_list(std::span<const double>(M.a.data() + i * M.cols, M.cols)));
  }
  return ov::value_new_list(std::move(out));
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

  Matrix R{m, n, std::vector<double>(m * n)};
  for (std::size_t i = 0; i < m; ++i) {
    const ValueVec* row = sequence_items((*rows)[i]);
    if (!row || row->size() < n) return ScriptError::index();
    for (std::size_t j = 0; j < n; ++j) R.at(i, j) = OV_TRY(ov::builtin_float((*row)[j])).as_float();
  }
  // The reflections work on A scaled by a power of two that brings its largest entry
  // into [1, 2), and R is scaled back at the end. Every step is homogeneous, so entries
  // of ordinary size keep their digits; tiny or huge ones no longer underflow or
  // overflow in the inner products (A = [[1e-200], [1e-200]] had R = [[1e-200]] and
  // Q R != A).
  const int exponent = scale_to_unit_size(R.a);

  std::vector<std::optional<std::vector<double>>> reflectors;
  reflectors.reserve(n);
  std::vector<double> terms;
  for (std::size_t k = 0; k < n; ++k) {
    std::vector<double> v(m - k);
    for (std::size_t i = k; i < m; ++i) v[i - k] = R.at(i, k);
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
  Matrix Q{m, n, std::vector<double>(m * n, 0.0)};
  for (std::size_t i = 0; i < n; ++i) Q.at(i, i) = 1.0;
  for (std::size_t k = n; k-- > 0;) {
    if (!reflectors[k]) continue;
    OV_TRY(charge_steps(n * (4 * (m - k) + 1)));
    for (std::size_t j = 0; j < n; ++j) reflect_column(Q, *reflectors[k], k, j, terms);
  }

  // Keep the upper triangle; what rounding left below the diagonal is dropped.
  Matrix Rn{n, n, std::vector<double>(n * n, 0.0)};
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) Rn.at(i, j) = std::ldexp(R.at(i, j), exponent);
  }
  // A zero diagonal entry, -0.0 included, stays as it is.
  for (std::size_t k = 0; k < n; ++k) {
    OV_TRY(charge_steps(1));
    if (!(Rn.at(k, k) < 0)) continue;
    for (std::size_t j = 0; j < n; ++j) Rn.at(k, j) = -Rn.at(k, j);
    for (std::size_t i = 0; i < m; ++i) Q.at(i, k) = -Q.at(i, k);
  }
  return ov::value_new_tuple({rows_value(Q, m), rows_value(Rn, n)});
}

}  // namespace la
