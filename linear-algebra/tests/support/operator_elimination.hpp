// Gaussian and Gauss-Jordan elimination through the runtime's operators, entry by entry:
// the oracle the fraction-free kernels are held to. It follows the runtime's numeric
// rules (an Int quotient of two Ints is a Float) and charges every + - * / < as the
// operators do, so a kernel that agrees with it agrees in values, refusals and steps.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "kernels/exact_support.hpp"
#include "la/input_parsing.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"
#include "ov/subscript.hpp"

namespace la::test::operator_elimination {

using ov::Rational;
using ov::ScriptError;
using ov::ScriptResult;
using ov::ScriptValue;
using ov::ValueVec;

// solve and inverse return these two texts as value errors when the pivot columns of the reduced
// form do not start 0, 1, ..., n-1.
inline constexpr std::string_view kSingularSystem =
    "the system has no unique solution (the coefficient matrix is singular)";
inline constexpr std::string_view kSingularMatrix = "the matrix is singular (its determinant is 0), so it has no inverse";

// The reference stays valid only while the calling thread lives, since each thread keeps its own
// zero.
inline const ScriptValue& zero_int() {
  static thread_local const ScriptValue zero = ScriptValue::from_int(0);
  return zero;
}

// The key function of the pivot choice: r -> abs(M[r][column]) over the captured matrix.
inline ScriptValue pivot_magnitude_closure(const ScriptValue& M, std::int64_t column) {
  // Both captures are by value, so the closure does not depend on the caller's arguments staying
  // alive.
  return ov::value_new_function([M, column](std::span<const ScriptValue> args) -> ScriptResult {
    const ScriptValue r = args.empty() ? ScriptValue::none() : args[0];
    const ScriptValue row = OV_TRY(ov::value_get_item(M, r));
    const ScriptValue entry = OV_TRY(ov::value_get_item(row, ScriptValue::from_int(column)));
    return ov::builtin_abs(entry);
  });
}


// Copies of the rows, as row[:] gives them.
inline ov::ScriptResultOf<ScriptValue> copy_rows(const ScriptValue& M) {
  const ValueVec* rows = sequence_items(M);
  if (!rows) return ScriptError::type("object is not iterable");
  ValueVec copies;
  copies.reserve(rows->size());
  // determinant writes entries in place, so without a copy of each row the caller's matrix would
  // change with it.
  for (const ScriptValue& row : *rows) copies.push_back(OV_TRY(ov::value_slice(row, std::nullopt, std::nullopt, std::nullopt)));
  return ov::value_new_list(std::move(copies));
}

// The pivot row for column c over rows first..stop-1: max with the magnitude key.
inline ov::ScriptResultOf<std::int64_t> choose_pivot(const ScriptValue& M, std::int64_t c, std::int64_t first,
                                                     std::int64_t stop) {
  // The key is built anew on each call, so it reads the rows as earlier swaps and eliminations
  // left them.
  ScriptValue key = pivot_magnitude_closure(M, c);
  ValueVec candidates;
  for (std::int64_t i = first; i < stop; ++i) candidates.push_back(ScriptValue::from_int(i));
  if (candidates.empty()) return ScriptError::value("max() arg is an empty sequence");
  auto& closure = key.box_as<ov::ScriptClosure>();
  std::int64_t best = candidates.front().as_int();
  // The first key is computed before the loop, so m candidates cost m key calls and m-1
  // comparisons.
  ScriptValue best_key = OV_TRY(closure.call(std::span(&candidates.front(), 1)));
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    ScriptValue k = OV_TRY(closure.call(std::span(&candidates[i], 1)));
    // The comparison is strict, so the first of equal magnitudes wins: a column 2, -3, 3 searched
    // from row 0 gives row 1.
    ScriptValue less = OV_TRY(ov::op_lt(best_key, k));
    if (ov::value_is_true(less)) {
      best = candidates[i].as_int();
      best_key = std::move(k);
    }
  }
  return best;
}

// Gaussian elimination on a copy, multiplying the pivots as they are found. For [[1, 2], [3, 4]]
// the rows swap, det becomes -1 and then -3, the other row's last entry becomes 2 - (1/3)*4 = 2/3,
// and the result is -2, up to Float rounding.
inline ScriptResult determinant(const ScriptValue& M0) {
  ScriptValue M = OV_TRY(copy_rows(M0));
  // This reference reaches into the list held by M, so swaps made through it are what choose_pivot
  // sees next.
  ValueVec& rows = ov::list_box(M).items;
  const auto n = static_cast<std::int64_t>(rows.size());
  // The product starts as a Fraction, which is also the answer for a matrix without rows.
  ScriptValue det = ov::new_fraction_value(Rational(1));
  for (std::int64_t k = 0; k < n; ++k) {
    const std::int64_t p = OV_TRY(choose_pivot(M, k, k, n));
    const ScriptValue pivot = OV_TRY(item_at(rows[p], k));
    // The pivot has the largest magnitude from row k down, so a zero here means there is nothing
    // left to eliminate with, and the determinant is 0.
    if (ov::value_eq(pivot, zero_int())) return ov::new_fraction_value(Rational(0));
    if (p != k) {
      std::swap(rows[p], rows[k]);
      // Each row swap changes the determinant's sign.
      det = OV_TRY(ov::op_neg(det));
    }
    const ScriptValue akk = OV_TRY(item_at(rows[k], k));
    det = OV_TRY(ov::op_mul(det, akk));
    // k + 1 goes through the runtime's + so that it is charged; the loop's own ++k is not.
    const std::int64_t next = OV_TRY(ov::value_to_i64(OV_TRY(ov::op_add(ScriptValue::from_int(k), ScriptValue::from_int(1)))));
    for (std::int64_t r = next; r < n; ++r) {
      const ScriptValue f = OV_TRY(ov::op_truediv(OV_TRY(item_at(rows[r], k)), akk));
      // A zero factor skips the row, and with it the charges for its multiplications and
      // subtractions.
      if (!ov::value_is_true(f)) continue;
      for (std::int64_t c = k; c < n; ++c) {
        ScriptValue product = OV_TRY(ov::op_mul(f, OV_TRY(item_at(rows[k], c))));
        ScriptValue updated = OV_TRY(ov::op_sub(OV_TRY(item_at(rows[r], c)), product));
        OV_TRY(ov::value_set_item(rows[r], ScriptValue::from_int(c), std::move(updated)));
      }
    }
  }
  return det;
}

// Gauss-Jordan elimination returning the tuple (reduced rows, pivot columns). For [[1, 2], [2, 4]]
// the second row is chosen and scaled to [1, 2], the other becomes [0, 0], and column 1 has no
// pivot, so the pivots are [0].
inline ScriptResult rref(const ScriptValue& M0) {
  ScriptValue M = OV_TRY(copy_rows(M0));
  ValueVec& rows = ov::list_box(M).items;
  const auto n_rows = static_cast<std::int64_t>(rows.size());
  if (rows.empty()) return ScriptError::index();
  const ValueVec* first = sequence_items(rows.front());
  if (!first) return ScriptError::type("object has no len()");
  // The width comes from the first row alone.
  const auto n_cols = static_cast<std::int64_t>(first->size());
  ValueVec pivots;
  std::int64_t r = 0;
  for (std::int64_t c = 0; c < n_cols; ++c) {
    if (r == n_rows) break;
    const std::int64_t p = OV_TRY(choose_pivot(M, c, r, n_rows));
    // A column with no usable entry from row r down gets no pivot; r stays, so the next column
    // tries the same row.
    if (ov::value_eq(OV_TRY(item_at(rows[p], c)), zero_int())) continue;
    std::swap(rows[r], rows[p]);
    const ScriptValue pv = OV_TRY(item_at(rows[r], c));
    const ValueVec* pivot_row = sequence_items(rows[r]);
    if (!pivot_row) return ScriptError::type("object is not iterable");
    ValueVec scaled;
    scaled.reserve(pivot_row->size());
    for (const ScriptValue& x : *pivot_row) scaled.push_back(OV_TRY(ov::op_truediv(x, pv)));
    // pivot_row points into the list replaced here, so the scaled row must be complete first, and
    // the pointer must not be used afterwards.
    rows[r] = ov::value_new_list(std::move(scaled));
    // Rows above the pivot are cleared too, which lets solve and inverse read results without back
    // substitution.
    for (std::int64_t i = 0; i < n_rows; ++i) {
      if (i == r) continue;
      const ScriptValue f = OV_TRY(item_at(rows[i], c));
      if (ov::value_eq(f, zero_int())) continue;
      const ValueVec* a = sequence_items(rows[i]);
      const ValueVec& b = ov::list_box(rows[r]).items;
      if (!a) return ScriptError::type("object is not iterable");
      ValueVec reduced;
      // Rows of unequal length are cut to the shorter one, as zip would do.
      const std::size_t len = std::min(a->size(), b.size());
      reduced.reserve(len);
      for (std::size_t j = 0; j < len; ++j) {
        ScriptValue product = OV_TRY(ov::op_mul(f, b[j]));
        reduced.push_back(OV_TRY(ov::op_sub((*a)[j], product)));
      }
      // The old row is replaced only now because a still points into it during the loop.
      rows[i] = ov::value_new_list(std::move(reduced));
    }
    pivots.push_back(ScriptValue::from_int(c));
    r = OV_TRY(ov::value_to_i64(OV_TRY(ov::op_add(ScriptValue::from_int(r), ScriptValue::from_int(1)))));
  }
  return ov::value_new_tuple({std::move(M), ov::value_new_list(std::move(pivots))});
}

// pivots == list(range(n)), or only its first n items when prefix_only.
inline bool pivot_list_is_leading(const ScriptValue& pivots, std::size_t n, bool prefix_only) {
  const ValueVec& items = ov::list_box(pivots).items;
  // The length test comes first so the loop cannot read past the end. With n = 2, [0, 1, 3] passes
  // only when prefix_only is set.
  if (items.size() < n || (!prefix_only && items.size() != n)) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!ov::value_eq(items[i], ScriptValue::from_int(static_cast<std::int64_t>(i)))) return false;
  }
  return true;
}

// Augmented rows list(row) + extra(i), one charged + per row.
template <class Extra>
inline ov::ScriptResultOf<ScriptValue> augment_generic(const ValueVec& rows, std::size_t count, Extra extra) {
  ValueVec out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const ValueVec* row = sequence_items(rows[i]);
    if (!row) return ScriptError::type("object is not iterable");
    // The row is copied before extra appends to it, so the input matrix keeps its width.
    ValueVec items(*row);
    OV_TRY(ov::charge_step());
    extra(i, items);
    out.push_back(ov::value_new_list(std::move(items)));
  }
  return ov::value_new_list(std::move(out));
}

inline ScriptResult rank(const ScriptValue& M) {
  const ScriptValue reduced = OV_TRY(rref(M));
  const ScriptValue& pivots = ov::tuple_box(reduced).items[1];
  return ScriptValue::from_int(static_cast<std::int64_t>(ov::container_size(pivots)));
}

// x with A x = b from the reduced form of [A | b], charging list(row) + [b_i] per row.
inline ScriptResult solve(const ScriptValue& A, const ScriptValue& b) {
  const ValueVec* rows = sequence_items(A);
  const ValueVec* rhs = sequence_items(b);
  if (!rows || !rhs) return ScriptError::type("object is not iterable");
  const std::size_t n = rows->size();
  // Pairing stops at the shorter of A and b. A short b leaves fewer than n rows, so n pivots
  // cannot be reached.
  const std::size_t pairs = std::min(n, rhs->size());
  const ScriptValue augmented = OV_TRY(augment_generic(*rows, pairs, [&](std::size_t i, ValueVec& items) {
    items.push_back((*rhs)[i]);
  }));
  const ScriptValue reduced = OV_TRY(rref(augmented));
  const ScriptValue& R = ov::tuple_box(reduced).items[0];
  // The whole list must match: A = [[1, 1], [1, 1]] with b = [1, 2] gives pivots [0, 2], where the
  // 2 is the right-hand column.
  if (!pivot_list_is_leading(ov::tuple_box(reduced).items[1], n, false)) {
    return ScriptError::value(std::string(kSingularSystem));
  }
  ValueVec x;
  x.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // For a square A the left block is now the identity, so column n of row i holds x_i.
    x.push_back(OV_TRY(item_at(OV_TRY(item_at(R, static_cast<std::int64_t>(i))), static_cast<std::int64_t>(n))));
  }
  return ov::value_new_list(std::move(x));
}

// The inverse from the reduced form of [A | I], charging list(row) + the identity row.
inline ScriptResult inverse(const ScriptValue& A) {
  const ValueVec* rows = sequence_items(A);
  if (!rows) return ScriptError::type("object is not iterable");
  const std::size_t n = rows->size();
  const ScriptValue augmented = OV_TRY(augment_generic(*rows, n, [&](std::size_t i, ValueVec& items) {
    for (std::size_t j = 0; j < n; ++j) items.push_back(ov::new_fraction_value(Rational(i == j ? 1 : 0)));
  }));
  const ScriptValue reduced = OV_TRY(rref(augmented));
  // A singular A pushes a pivot into the identity block: [[1, 1], [1, 1]] gives [0, 2] instead of
  // [0, 1].
  if (!pivot_list_is_leading(ov::tuple_box(reduced).items[1], n, true)) {
    return ScriptError::value(std::string(kSingularMatrix));
  }
  ValueVec out;
  out.reserve(n);
  for (const ScriptValue& row : ov::list_box(ov::tuple_box(reduced).items[0]).items) {
    const ValueVec* items = sequence_items(row);
    if (!items) return ScriptError::type("object is not subscriptable");
    // Clamping gives an empty row, not an iterator past the end, when a row has fewer than n
    // entries.
    const std::size_t from = std::min(n, items->size());
    out.push_back(ov::value_new_list(ValueVec(items->begin() + static_cast<std::ptrdiff_t>(from), items->end())));
  }
  return ov::value_new_list(std::move(out));
}

}  // namespace la::test::operator_elimination
