// The topic Sparse matrices: a dense matrix stored in compressed sparse row or column
// form, the dense matrix of compressed row arrays, and the product of a compressed
// matrix with a vector.
//
// A compressed form keeps, line by line (rows or columns), the nonzero values in scan
// order (`data`), the position of each within its line (`indices`) and where each line
// begins (`indptr`: 0 first, never decreasing, len(data) last). These capabilities
// allow at most 50 rows and 50 columns.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/dispatch.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la/scaled_integers.hpp"
#include "ov/boxes.hpp"
#include "ov/compare.hpp"
#include "procedures/steps/exact_numbers.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"
#include "procedures/systems/system_support.hpp"
#include "procedures/systems/systems_procedures.hpp"

namespace la {

using namespace steps;
using ov::Rational;
using ov::Tag;
using systems::float_items;
using systems::Rows;

namespace {

constexpr std::int64_t kMaxSparseSize = 50;

constexpr std::string_view kColumnCountMessage = "ncols must be a whole number from 1 to 50";
constexpr std::string_view kInconsistentMessage =
    "inconsistent CSR arrays: indptr must start at 0, never decrease and end at len(data) = len(indices)";
constexpr std::string_view kIndexMessage = "every index must be a whole number from 0 to ncols - 1 (at most 50 rows)";

bool is_nonzero(const ScriptValue& v) {
  if (v.is(Tag::Float)) return v.as_float() != 0.0;  // -0.0 counts as zero
  if (v.is(Tag::Int)) return v.as_int() != 0;
  return !ov::value_eq(v, ScriptValue::from_int(0));
}

ScriptValue int_list(const std::vector<std::int64_t>& xs) {
  ValueVec out;
  out.reserve(xs.size());
  for (std::int64_t x : xs) out.push_back(ScriptValue::from_int(x));
  return ov::value_new_list(std::move(out));
}

// int(x) of a number already known to be finite.
ov::ScriptResultOf<std::int64_t> truncated(double x) {
  if (!std::isfinite(x) || std::fabs(x) >= 9.2e18) return ov::ScriptError::value("cannot convert the number to an integer");
  return static_cast<std::int64_t>(x);
}

// The dense matrix of compressed arrays, without any test of them: every line k takes
// data[p] at inner position indices[p] for p in indptr[k] .. indptr[k + 1] - 1.
ov::ScriptResultOf<Rows> expand_lines(const std::vector<double>& data, const std::vector<double>& indices,
                                      const std::vector<double>& indptr, std::size_t outer, std::size_t inner,
                                      bool by_rows) {
  Rows lines(outer, std::vector<double>(inner, 0.0));
  for (std::size_t k = 0; k < outer; ++k) {
    if (k + 1 >= indptr.size()) return ov::ScriptError::index();
    const std::int64_t from = OV_TRY(truncated(indptr[k]));
    const std::int64_t to = OV_TRY(truncated(indptr[k + 1]));
    OV_TRY(charge_steps(static_cast<std::size_t>(to > from ? to - from : 0)));
    for (std::int64_t p = from; p < to; ++p) {
      if (p < 0 || static_cast<std::size_t>(p) >= data.size() || static_cast<std::size_t>(p) >= indices.size()) {
        return ov::ScriptError::index();
      }
      const std::int64_t c = OV_TRY(truncated(indices[static_cast<std::size_t>(p)]));
      if (c < 0 || static_cast<std::size_t>(c) >= inner) return ov::ScriptError::index();
      lines[k][static_cast<std::size_t>(c)] += data[static_cast<std::size_t>(p)];
    }
  }
  if (by_rows || outer == 0) return lines;
  Rows columns(inner, std::vector<double>(outer));
  for (std::size_t i = 0; i < outer; ++i) {
    for (std::size_t j = 0; j < inner; ++j) columns[j][i] = lines[i][j];
  }
  return columns;
}

// The structural tests and the comparison with A of a compressed form's outputs.
ScriptResult check_compressed_form(const ScriptValue& inputs, const ScriptValue& outputs, bool by_rows) {
  const Rows A = OV_TRY(systems::float_rows(OV_TRY(dict_get(inputs, "A"))));
  if (A.empty()) return ov::ScriptError::index();
  const std::size_t m = A.size(), n = A.front().size();
  const std::size_t outer = by_rows ? m : n, inner = by_rows ? n : m;
  const std::vector<double> data = OV_TRY(float_items(OV_TRY(dict_get(outputs, "data"))));
  const std::vector<double> indices = OV_TRY(float_items(OV_TRY(dict_get(outputs, "indices"))));
  const std::vector<double> indptr = OV_TRY(float_items(OV_TRY(dict_get(outputs, "indptr"))));
  const double count = static_cast<double>(data.size());
  const ScriptValue failure = OV_TRY(read_failure_residual());
  // The shape of the arrays, then their order, then sorted lines: a broken structure
  // is unusable whatever its values.
  if (indptr.size() != outer + 1 || indptr.front() != 0 || indptr.back() != count || indices.size() != data.size()) {
    return failure;
  }
  OV_TRY(charge_steps(data.size() + 2 * (indptr.size() + indices.size())));
  for (double v : data) {
    if (v == 0) return failure;
  }
  for (std::size_t k = 0; k + 1 < indptr.size(); ++k) {
    if (indptr[k + 1] < indptr[k]) return failure;
  }
  for (double j : indices) {
    if (!(0 <= j && j < static_cast<double>(inner))) return failure;
  }
  for (std::size_t k = 0; k < outer; ++k) {
    const std::int64_t from = OV_TRY(truncated(indptr[k]));
    const std::int64_t to = OV_TRY(truncated(indptr[k + 1]));
    for (std::int64_t p = from; p + 1 < to; ++p) {
      if (indices[static_cast<std::size_t>(p) + 1] <= indices[static_cast<std::size_t>(p)]) return failure;
    }
  }
  const Rows dense = OV_TRY(expand_lines(data, indices, indptr, outer, inner, by_rows));
  double err = 0.0, largest = 0.0;
  for (std::size_t i = 0; i < dense.size() && i < A.size(); ++i) {
    for (std::size_t j = 0; j < dense[i].size() && j < A[i].size(); ++j) err = std::fmax(err, std::fabs(dense[i][j] - A[i][j]));
  }
  for (const auto& row : A) {
    for (double a : row) largest = std::fmax(largest, std::fabs(a));
  }
  const double scale = 1.0 < largest ? largest : 1.0;
  const double nnz = OV_TRY(ov::value_to_float(OV_TRY(dict_get(outputs, "nnz"))));
  const double density = OV_TRY(ov::value_to_float(OV_TRY(dict_get(outputs, "density"))));
  double worst = err / scale;
  const double nnz_error = std::fabs(nnz - count);
  const double density_error = std::fabs(density - count / static_cast<double>(m * n));
  if (worst < nnz_error) worst = nnz_error;
  if (worst < density_error) worst = density_error;
  return flt(worst);
}

// Steps shared by csr_to_dense and sparse_matvec: the tests of the arrays and the
// column count, then the dense matrix with each entry the exact sum of its stored
// values rounded once, by `shown` where given.
ov::ScriptResultOf<Rows> dense_of_csr(const ScriptValue& data_in, const ScriptValue& indices_in,
                                      const ScriptValue& indptr_in, const ScriptValue& ncols,
                                      NearestDoubles* shown = nullptr) {
  const ScriptValue data_list = OV_TRY(parse_vector_input(data_in, "data", std::nullopt, 0, std::nullopt));
  const ScriptValue indices_list = OV_TRY(parse_vector_input(indices_in, "indices", std::nullopt, 0, std::nullopt));
  const ScriptValue indptr_list = OV_TRY(parse_vector_input(indptr_in, "indptr", std::nullopt, 2, std::nullopt));
  // A column count that is not a whole real number in range is refused with the same
  // words as one out of range: true, 2.5, a text or an infinity alike.
  if (!ncols.is(Tag::Int) && !ncols.is(Tag::Float) && !ncols.is(Tag::BigInt)) return refuse(kColumnCountMessage);
  const double columns = OV_TRY(ov::value_to_float(ncols));
  if (!std::isfinite(columns) || columns != std::trunc(columns) || !(1 <= columns && columns <= kMaxSparseSize)) {
    return refuse(kColumnCountMessage);
  }
  const std::vector<double> indices = OV_TRY(float_items(indices_list));
  const std::vector<double> indptr = OV_TRY(float_items(indptr_list));
  const ValueVec& data = *OV_TRY(items(data_list));
  const double count = static_cast<double>(data.size());
  OV_TRY(charge_steps(2 * (indptr.size() + indices.size())));
  if (indices.size() != data.size() || indptr.front() != 0 || indptr.back() != count) return refuse(kInconsistentMessage);
  for (std::size_t k = 0; k + 1 < indptr.size(); ++k) {
    if (indptr[k + 1] < indptr[k]) return refuse(kInconsistentMessage);
  }
  for (double v : indices) {
    if (v != std::trunc(v)) return refuse(kIndexMessage);
  }
  for (double v : indptr) {
    if (v != std::trunc(v)) return refuse(kIndexMessage);
  }
  for (double i : indices) {
    if (!(0 <= i && i < columns)) return refuse(kIndexMessage);
  }
  if (static_cast<double>(kMaxSparseSize) < static_cast<double>(indptr.size() - 1)) return refuse(kIndexMessage);
  const std::vector<Rational> values = systems::exact_items(data);
  const std::size_t rows = indptr.size() - 1, cols = static_cast<std::size_t>(columns);
  // Exact sums only where some value is stored; every other entry is the zero 0.0.
  std::vector<std::size_t> slot(rows * cols, SIZE_MAX);
  std::vector<Rational> sums;
  sums.reserve(data.size());
  OV_TRY(charge_steps(data.size()));
  for (std::size_t r = 0; r < rows; ++r) {
    for (auto k = static_cast<std::size_t>(indptr[r]); k < static_cast<std::size_t>(indptr[r + 1]); ++k) {
      std::size_t& s = slot[r * cols + static_cast<std::size_t>(indices[k])];
      if (s == SIZE_MAX) {
        s = sums.size();
        sums.push_back(values[k]);
      } else {
        sums[s] += values[k];
      }
    }
  }
  Rows dense(rows, std::vector<double>(cols, 0.0));
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      if (const std::size_t s = slot[r * cols + c]; s != SIZE_MAX) {
        dense[r][c] = shown ? shown->round(sums[s]) : ov::rational_to_float(sums[s]);
      }
    }
  }
  return dense;
}

}  // namespace

ScriptResult compress_sparse_matrix(ScriptValue A, bool by_rows) {
  A = OV_TRY(parse_matrix_input(A, "A", false, std::nullopt, std::nullopt, integer(kMaxSparseSize)));
  const ValueVec& rows = *OV_TRY(items(A));
  const std::size_t m = rows.size(), n = OV_TRY(length(rows.front()));
  const std::size_t outer = by_rows ? m : n, inner = by_rows ? n : m;
  OV_TRY(charge_steps(m * n));
  std::vector<double> data;
  std::vector<std::int64_t> indices, indptr{0};
  for (std::size_t i = 0; i < outer; ++i) {
    for (std::size_t j = 0; j < inner; ++j) {
      const ScriptValue& v = by_rows ? ov::list_box(rows[i]).items[j] : ov::list_box(rows[j]).items[i];
      if (!is_nonzero(v)) continue;
      data.push_back(v.is(Tag::Float) ? v.as_float() : OV_TRY(ov::value_to_float(v)));
      indices.push_back(static_cast<std::int64_t>(j));
    }
    indptr.push_back(static_cast<std::int64_t>(data.size()));
  }
  const auto nnz = static_cast<std::int64_t>(data.size());
  // Two small integers: their true quotient is rounded once.
  const double density = static_cast<double>(nnz) / static_cast<double>(m * n);
  // The values are A's own: a subnormal one lies below the double range here as there.
  return result_with_lines({{"data", systems::float_list(data)},
                            {"indices", int_list(indices)},
                            {"indptr", int_list(indptr)},
                            {"nnz", integer(nnz)},
                            {"density", flt(density)}},
                           {below_range_line({{"stored values", data}})});
}

ScriptResult csr_format_body(ScriptValue A) { return compress_sparse_matrix(std::move(A), true); }
ScriptResult csc_format_body(ScriptValue A) { return compress_sparse_matrix(std::move(A), false); }

ScriptResult check_csr_format(const ScriptValue& inputs, const ScriptValue& outputs) {
  return check_compressed_form(inputs, outputs, true);
}
ScriptResult check_csc_format(const ScriptValue& inputs, const ScriptValue& outputs) {
  return check_compressed_form(inputs, outputs, false);
}

ov::NativeOutcome csr_format_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs,
                              [](const ScriptValue& in, const ScriptValue& out) { return check_csr_format(in, out); });
}
ov::NativeOutcome csc_format_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs,
                              [](const ScriptValue& in, const ScriptValue& out) { return check_csc_format(in, out); });
}

ScriptResult csr_to_dense_body(ScriptValue data, ScriptValue indices, ScriptValue indptr, ScriptValue ncols) {
  NearestDoubles shown;
  const Rows dense = OV_TRY(dense_of_csr(data, indices, indptr, ncols, &shown));
  return result_with_lines({{"dense", systems::float_matrix(dense)}},
                           {below_range_line({shown.shown("entries of the dense matrix")})});
}

ov::NativeOutcome csr_to_dense_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<csr_to_dense_body>, {"data", "indices", "indptr", "ncols"},
                            {"dense"});
}

ScriptResult sparse_matvec_body(ScriptValue data, ScriptValue indices, ScriptValue indptr, ScriptValue x) {
  x = OV_TRY(parse_vector_input(x, "x", std::nullopt, 1, kMaxSparseSize));
  const ValueVec& xs = *OV_TRY(items(x));
  const Rows dense = OV_TRY(dense_of_csr(data, indices, indptr, integer(static_cast<std::int64_t>(xs.size()))));
  const std::vector<Rational> exact_x = systems::exact_items(xs);
  const ScaledIntegers x_scaled = scale_to_integers(exact_x);
  std::vector<double> product;
  product.reserve(dense.size());
  NearestDoubles shown;
  std::vector<Rational> entries;
  ov::ExactInt total;
  for (const auto& row : dense) {
    OV_TRY(charge_steps(2 * row.size()));
    // Each dense entry is read back as the decimal it prints as, like any input number;
    // the row's dot product with x is then an integer one over the two denominators.
    const std::size_t n = std::min(row.size(), exact_x.size());
    entries.clear();
    for (std::size_t j = 0; j < n; ++j) {
      if (!std::isfinite(row[j])) return refuse("input must contain finite real numbers");
      entries.push_back(shortest_decimal_rational(row[j]));
    }
    const ScaledIntegers a = scale_to_integers(entries);
    total = 0;
    for (std::size_t j = 0; j < n; ++j) mpz_addmul(total.get_mpz_t(), a.nums[j].get_mpz_t(), x_scaled.nums[j].get_mpz_t());
    product.push_back(shown.round(total, a.den * x_scaled.den));
  }
  return result_with_lines({{"product", systems::float_list(product)}},
                           {below_range_line({shown.shown("entries of the product")})});
}

ov::NativeOutcome sparse_matvec_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<sparse_matvec_body>, {"data", "indices", "indptr", "x"},
                            {"product"});
}

}  // namespace la
