#include "procedures/systems/system_support.hpp"

#include <cmath>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/result_comparison.hpp"
#include "ov/builtins.hpp"
#include "ov/ops.hpp"

namespace la::systems {

using ov::ScriptError;
using ov::Tag;

ov::ScriptResultOf<std::vector<double>> float_items(const ScriptValue& seq) {
  const ValueVec* items = sequence_items(seq);
  if (!items) return ScriptError::type("expected a list");
  std::vector<double> out;
  out.reserve(items->size());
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

ScriptValue float_list(std::span<const double> xs) { return ov::value_new_float_list(xs); }

ScriptValue float_matrix(const Rows& rows) {
  ValueVec out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.push_back(ov::value_new_float_list(row));
  return ov::value_new_list(std::move(out));
}

Rational exact_of(const ScriptValue& x) {
  if (x.is(Tag::Float)) return shortest_decimal_rational(x.as_float());
  if (auto r = ov::value_to_rational(x)) return *r;
  return Rational(0);  // never reached: callers pass validated numbers
}

std::vector<Rational> exact_items(const ValueVec& items) {
  std::vector<Rational> out;
  out.reserve(items.size());
  for (const ScriptValue& x : items) out.push_back(exact_of(x));
  return out;
}

double fsum_products(std::span<const double> a, std::span<const double> b, std::vector<double>& terms) {
  terms.clear();
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) terms.push_back(a[i] * b[i]);
  return ov::fsum_doubles(terms);
}

double euclidean_norm(std::span<const double> v, std::vector<double>& terms) { return euclidean_length(v, terms); }

double frobenius_norm(const Rows& A, std::vector<double>& terms) {
  terms.clear();
  for (const auto& row : A) terms.insert(terms.end(), row.begin(), row.end());
  return euclidean_length(terms, terms);
}

double relative_residual(std::span<const RowSpan> A, std::span<const double> x, std::span<const double> b) {
  std::vector<double> entries;
  for (const RowSpan& row : A) entries.insert(entries.end(), row.entries.begin(), row.entries.end());
  const ResidualScale scale = residual_scale(entries, x, b);
  std::vector<double> xs(x.begin(), x.end()), bs(b.begin(), b.end()), terms, r;
  for (double& v : xs) v = std::ldexp(v, -scale.vector);
  for (double& v : bs) v = std::ldexp(v, -scale.rhs());
  // Half the spacing of the subnormal doubles, 2^-1075, at the scale of x.
  const double half_spacing = std::ldexp(1.0, -1075 - scale.vector);
  r.reserve(A.size());
  for (std::size_t i = 0; i < A.size() && i < bs.size(); ++i) {
    terms.clear();
    double granted = 0.0;
    const RowSpan& row = A[i];
    for (std::size_t k = 0; k < row.entries.size() && row.first_column + k < xs.size(); ++k) {
      const double a = std::ldexp(row.entries[k], -scale.matrix);
      terms.push_back(a * xs[row.first_column + k]);
      granted += std::fabs(a) * half_spacing;
    }
    const double ri = std::fabs(ov::fsum_doubles(terms) - bs[i]);
    // A NaN stays a NaN: a result that overflowed never measures as close.
    r.push_back(ri <= granted ? 0.0 : ri - granted);
  }
  for (double& v : entries) v = std::ldexp(v, -scale.matrix);
  const double s = euclidean_length(entries, terms) * euclidean_norm(xs, terms) + euclidean_norm(bs, terms);
  return error_relative_to(euclidean_norm(r, terms), s);
}

ov::ScriptResultOf<double> linear_residual(const Rows& A, std::span<const double> x, std::span<const double> b) {
  std::size_t entries = 0;
  std::vector<RowSpan> rows;
  rows.reserve(A.size());
  for (const auto& row : A) {
    entries += row.size();
    rows.push_back(RowSpan{row, 0});
  }
  OV_TRY(charge_steps(2 * entries + 4 * x.size() + 2 * b.size() + 4));
  return relative_residual(rows, x, b);
}

ScriptResult solution_residual(const Rows& A, const ScriptValue& b, const ScriptValue& outputs, std::string_view name) {
  const std::vector<double> x = OV_TRY(float_items(OV_TRY(dict_get(outputs, name))));
  if (A.empty() || x.size() != A.front().size()) return read_failure_residual();
  const std::vector<double> bv = OV_TRY(float_items(b));
  return ScriptValue::from_float(OV_TRY(linear_residual(A, x, bv)));
}

}  // namespace la::systems
