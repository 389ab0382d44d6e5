/*
 * Reads script lists into doubles and measures how far a vector x is from solving A x = b. A check
 * enters at solution_residual, which fetches x from the outputs; linear_residual then charges the
 * work and views each row as a span. The row_residual on doubles widens the numbers, and the one
 * on WideDouble does the arithmetic and keeps the worst row.
 */
#include "procedures/systems/system_support.hpp"

#include <cfloat>
#include <cmath>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/own_scale.hpp"
#include "la/result_comparison.hpp"
#include "ov/builtins.hpp"
#include "ov/ops.hpp"
#include "procedures/steps/worst_excess.hpp"

namespace la::systems {

using ov::ScriptError;
using ov::Tag;

ov::ScriptResultOf<std::vector<double>> float_items(const ScriptValue& seq) {
  const ValueVec* items = sequence_items(seq);
  if (!items) return ScriptError::type("expected a list");
  std::vector<double> out;
  out.reserve(items->size());
  // A Float is read directly; any other item goes through value_to_float, and the first failure
  // ends the whole read.
  for (const ScriptValue& x : *items) out.push_back(x.is(Tag::Float) ? x.as_float() : OV_TRY(ov::value_to_float(x)));
  return out;
}

ov::ScriptResultOf<Rows> float_rows(const ScriptValue& A) {
  const ValueVec* rows = sequence_items(A);
  if (!rows) return ScriptError::type("expected a list of rows");
  Rows out;
  out.reserve(rows->size());
  for (const ScriptValue& row : *rows) out.push_back(OV_TRY(float_items(row)));
  return out;
}

ScriptValue float_matrix(const Rows& rows) {
  ValueVec out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.push_back(ov::value_new_float_list(row));
  return ov::value_new_list(std::move(out));
}

double row_residual(std::span<const WideRow> A, std::span<const WideDouble> x, std::span<const WideDouble> b) {
  std::vector<WideDouble> terms, sizes, granted;
  std::vector<double> scratch;
  const WideDouble half_spacing = subnormal_grant();
  steps::WorstExcess worst;
  for (std::size_t i = 0; i < A.size() && i < b.size(); ++i) {
    terms.clear();
    sizes.clear();
    granted.clear();
    const WideRow& row = A[i];
    // Columns past the end of x are dropped: a row of 4 entries from column 3 against an x of 5
    // uses columns 3 and 4 only.
    for (std::size_t k = 0; k < row.entries.size() && row.first_column + k < x.size(); ++k) {
      const WideDouble& a = row.entries[k];
      terms.push_back(a * x[row.first_column + k]);
      sizes.push_back(terms.back().abs());
      granted.push_back(a.abs() * half_spacing);
    }
    // With b negated the terms sum to the row's A x - b. For entries 2 and 3, x = (1, 1) and b =
    // 4, the error is |2 + 3 - 4| = 1 against a size of 2 + 3 + 4 = 9.
    terms.push_back(-b[i]);
    sizes.push_back(b[i].abs());
    const WideDouble error = wide_sum(terms, scratch).abs();
    worst.add(error, wide_sum(sizes, scratch), wide_sum(granted, scratch));
  }
  return worst.worst();
}

double row_residual(std::span<const RowSpan> A, std::span<const double> x, std::span<const double> b) {
  std::vector<WideDouble> entries, xs, bs;
  std::size_t count = 0;
  for (const RowSpan& row : A) count += row.entries.size();
  entries.reserve(count);
  for (const RowSpan& row : A)
    for (double v : row.entries) entries.push_back(wide_of_decimal(v));
  std::vector<WideRow> rows;
  rows.reserve(A.size());
  // The spans point into entries, so they are taken only once it is full and can no longer
  // reallocate. The step adds row i's length before i moves on: rows of 3 and 2 entries start at 0
  // and 3.
  for (std::size_t i = 0, at = 0; i < A.size(); at += A[i].entries.size(), ++i) {
    rows.push_back(WideRow{std::span<const WideDouble>(entries).subspan(at, A[i].entries.size()), A[i].first_column});
  }
  xs.reserve(x.size());
  for (double v : x) xs.emplace_back(v);
  bs.reserve(b.size());
  for (double v : b) bs.push_back(wide_of_decimal(v));
  return row_residual(rows, xs, bs);
}

ov::ScriptResultOf<double> linear_residual(const Rows& A, std::span<const double> x, std::span<const double> b) {
  std::size_t entries = 0;
  std::vector<RowSpan> rows;
  rows.reserve(A.size());
  for (const auto& row : A) {
    entries += row.size();
    rows.push_back(RowSpan{row, 0});
  }
  // Charged before the arithmetic, so a refused charge returns without doing it; a 2 by 2 system
  // costs 8 + 8 + 4 + 4 = 24.
  OV_TRY(charge_steps(2 * entries + 4 * x.size() + 2 * b.size() + 4));
  return row_residual(rows, x, b);
}

ScriptResult solution_residual(const Rows& A, const ScriptValue& b, const ScriptValue& outputs, std::string_view name) {
  const std::vector<double> x = OV_TRY(float_items(OV_TRY(dict_get(outputs, name))));
  // The empty test must come first, since front() needs a row. A wrong length gives a residual,
  // not an error, and b is not read.
  if (A.empty() || x.size() != A.front().size()) return read_failure_residual();
  const std::vector<double> bv = OV_TRY(float_items(b));
  return ScriptValue::from_float(OV_TRY(linear_residual(A, x, bv)));
}

}  // namespace la::systems
