#include "procedures/decompositions/decomposition_steps.hpp"

#include <cmath>
#include <string>

#include "la/conventions.hpp"
#include "la/exact_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/result_comparison.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"

namespace la::decomp {

using ov::ErrorKind;

Dense Dense::identity(std::size_t n) {
  Dense I(n, n);
  for (std::size_t i = 0; i < n; ++i) I(i, i) = 1.0;
  return I;
}

ScriptError refuse(std::string_view clause) { return ScriptError::value(std::string(clause)); }

ScriptResult validated_matrix(const ScriptValue& A, bool square) {
  const ScriptValue limit = OV_TRY(read_max_dimension());
  return parse_matrix_input(A, "A", square, std::nullopt, std::nullopt, limit);
}

ov::ScriptResultOf<Dense> dense_of(const ScriptValue& M, std::string_view name) {
  const ValueVec& rows = *sequence_items(M);
  const std::size_t m = rows.size();
  const std::size_t n = m == 0 ? 0 : sequence_items(rows[0])->size();
  Dense D(m, n);
  for (std::size_t i = 0; i < m; ++i) {
    const ValueVec& row = *sequence_items(rows[i]);
    for (std::size_t j = 0; j < n; ++j) {
      auto x = ov::value_to_float(row[j]);
      if (!x.ok()) {
        if (x.error().kind() == ErrorKind::Overflow) {
          return refuse(std::string(name) + " has an entry beyond the range of double precision");
        }
        return std::move(x).error();
      }
      D(i, j) = x.value();
    }
  }
  return D;
}

ScriptValue matrix_value(const Dense& M) {
  ValueVec rows;
  rows.reserve(M.rows);
  for (std::size_t i = 0; i < M.rows; ++i) rows.push_back(ov::value_new_float_list(M.row(i)));
  return ov::value_new_list(std::move(rows));
}

ov::ScriptResultOf<bool> exactly_singular(const ScriptValue& A) {
  const ScriptValue det = OV_TRY(compute_exact_determinant(OV_TRY(to_exact_matrix(A))));
  return ov::value_eq(det, ScriptValue::from_int(0));
}

ov::ScriptResultOf<double> dot(std::span<const double> x, std::span<const double> y) {
  const std::size_t n = x.size() < y.size() ? x.size() : y.size();
  OV_TRY(charge_steps(n));
  double terms[16];
  std::vector<double> spill;
  double* t = terms;
  if (n > 16) {
    spill.resize(n);
    t = spill.data();
  }
  for (std::size_t k = 0; k < n; ++k) t[k] = x[k] * y[k];
  return ov::fsum_doubles(std::span<const double>(t, n));
}

namespace {

// Entry (i, j) is row i of X against row j of Yt: the product X Y with Y given by
// its transpose, so both walks are along contiguous rows.
ov::ScriptResultOf<Dense> rows_against_rows(const Dense& X, const Dense& Yt) {
  Dense P(X.rows, Yt.rows);
  for (std::size_t i = 0; i < P.rows; ++i) {
    for (std::size_t j = 0; j < P.cols; ++j) P(i, j) = OV_TRY(dot(X.row(i), Yt.row(j)));
  }
  return P;
}

}  // namespace

ov::ScriptResultOf<CholeskyFactor> cholesky_factor(const Dense& M) {
  const std::size_t n = M.rows;
  CholeskyFactor f{Dense(n, n), std::nullopt};
  Dense& L = f.L;
  for (std::size_t j = 0; j < n; ++j) {
    const std::span<const double> lj = L.row(j).first(j);
    const double d = M(j, j) - OV_TRY(dot(lj, lj));
    OV_TRY(charge_steps(2));
    if (!(d > 0.0) || !std::isfinite(d)) {
      f.failed_pivot = d;
      return f;
    }
    L(j, j) = std::sqrt(d);
    for (std::size_t i = j + 1; i < n; ++i) {
      const double t = OV_TRY(dot(L.row(i).first(j), lj));
      OV_TRY(charge_steps(2));
      L(i, j) = (M(i, j) - t) / L(j, j);
    }
  }
  return f;
}

ov::ScriptResultOf<Dense> multiply(const Dense& X, const Dense& Y) { return rows_against_rows(X, transpose(Y)); }

ov::ScriptResultOf<Dense> multiply_transposed(const Dense& X, const Dense& Y) {
  return rows_against_rows(transpose(X), transpose(Y));
}

Dense transpose(const Dense& X) {
  Dense T(X.cols, X.rows);
  for (std::size_t i = 0; i < X.rows; ++i) {
    for (std::size_t j = 0; j < X.cols; ++j) T(j, i) = X(i, j);
  }
  return T;
}

ov::ScriptResultOf<std::optional<Dense>> reported_matrix(const ScriptValue& M, std::size_t rows, std::size_t cols) {
  const ValueVec* r = sequence_items(M);
  if (!r || r->size() != rows) return std::optional<Dense>{};
  Dense D(rows, cols);
  for (std::size_t i = 0; i < rows; ++i) {
    const ValueVec* row = sequence_items((*r)[i]);
    if (!row || row->size() != cols) return std::optional<Dense>{};
    for (std::size_t j = 0; j < cols; ++j) D(i, j) = OV_TRY(ov::value_to_float((*row)[j]));
  }
  return std::optional<Dense>(std::move(D));
}

std::pair<std::size_t, std::size_t> shape_of(const ScriptValue& A) {
  const ValueVec* rows = sequence_items(A);
  if (!rows || rows->empty()) return {0, 0};
  const ValueVec* first = sequence_items(rows->front());
  return {rows->size(), first ? first->size() : 0};
}

double max_term(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::nan("");
  return a < b ? b : a;
}

ScriptValue result_dict(std::initializer_list<std::pair<std::string_view, ScriptValue>> outputs) {
  std::vector<ov::ValuePair> pairs;
  pairs.reserve(outputs.size());
  for (const auto& [symbol, value] : outputs) pairs.emplace_back(ov::value_new_str(symbol), value);
  return ov::value_new_dict(std::move(pairs));
}

ScriptResult lookup(const ScriptValue& dict, std::string_view key) { return dict_get(dict, key); }

ScriptResult failure() { return read_failure_residual(); }

}  // namespace la::decomp
