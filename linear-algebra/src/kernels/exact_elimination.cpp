// Gaussian and Gauss-Jordan elimination in exact rational arithmetic.
//
// Two paths compute the same results and charge the same steps. When every entry read
// is a Fraction (the case of every caller that converts its input with
// to_exact_matrix), the elimination runs fraction-free on integers with one running
// denominator (FractionFreeMatrix): the same pivots, the same zero tests and the same
// values as rational elimination, with every step charged as the operators would charge
// it, and script values made only for the result. Gauss-Jordan results are read off the
// pivot rows by back-substitution rather than by reducing the rows above each pivot. Any other entries go through the
// runtime's operators one by one, with the runtime's numeric rules (an Int quotient of
// two Ints is a Float) and its errors.
#include "la/exact_kernels.hpp"

#include <utility>
#include <vector>

#include "kernels/exact_support.hpp"
#include "kernels/fraction_free_matrix.hpp"
#include "la/input_parsing.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"
#include "ov/subscript.hpp"

namespace la {

using ov::Rational;
using ov::ScriptError;
using ov::Tag;
using ov::ValueVec;

namespace {

constexpr std::string_view kSingularSystem = "the system has no unique solution (the coefficient matrix is singular)";
constexpr std::string_view kSingularMatrix = "the matrix is singular (its determinant is 0), so it has no inverse";

const ScriptValue& zero_int() {
  static thread_local const ScriptValue zero = ScriptValue::from_int(0);
  return zero;
}

// ---- Fraction-free path ----------------------------------------------------------------

// Row of the largest magnitude in column c among rows first..rows-1 of W (the first of
// equals), charging one comparison per candidate after the first.
ov::ScriptResultOf<std::size_t> choose_pivot(FractionFreeMatrix& W, std::size_t c, std::size_t first) {
  std::size_t best = first;
  for (std::size_t r = first + 1; r < W.rows; ++r) {
    OV_TRY(ov::charge_step());
    if (W.abs_less(best, r, c)) best = r;
  }
  return best;
}

// The number of rows below `pivot_row` whose entry in column c is not zero: the rows
// that rational elimination would change (and charge for).
std::size_t nonzero_below(const FractionFreeMatrix& W, std::size_t c, std::size_t pivot_row) {
  std::size_t count = 0;
  for (std::size_t i = pivot_row + 1; i < W.rows; ++i) count += !W.is_zero(i, c);
  return count;
}

}  // namespace

// Gaussian elimination; the charges per column are those of the rational loop: the
// pivot comparisons, det * pivot, the bound k + 1, one division per row below and two
// steps per entry of each row below whose factor is not zero.
ScriptResult determinant_of_loaded(FractionFreeMatrix& W) {
  const std::size_t n = W.rows;
  if (n == 0) return ov::new_fraction_value(Rational(1));
  int sign = 1;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t p = OV_TRY(choose_pivot(W, k, k));
    if (W.is_zero(p, k)) return ov::new_fraction_value(Rational(0));
    if (p != k) {
      W.swap_rows(p, k);
      sign = -sign;
    }
    OV_TRY(charge_steps(2 + (n - k - 1) + 2 * (n - k) * nonzero_below(W, k, k)));
    if (k + 1 < n) W.eliminate_below(k, k);
  }
  return W.scaled_determinant(n - 1, sign);
}

namespace {

// Gauss-Jordan elimination of W; the pivot columns are appended to pivots. The charges
// per pivot column are those of the rational loop: one division per entry of the pivot
// row, two steps per entry of every other row whose entry in the column is not zero
// (the rows below as Gaussian elimination has them, the rows above as Gauss-Jordan
// elimination would), and one for r += 1.
ov::ScriptStatus rref_in_place(FractionFreeMatrix& W, std::vector<std::size_t>& pivots) {
  const std::size_t rows = W.rows, cols = W.cols;
  std::size_t r = 0;
  for (std::size_t c = 0; c < cols; ++c) {
    if (r == rows) break;
    const std::size_t p = OV_TRY(choose_pivot(W, c, r));
    if (W.is_zero(p, c)) continue;
    W.swap_rows(r, p);
    OV_TRY(charge_steps(cols + 2 * cols * (W.nonzero_above(c) + nonzero_below(W, c, r))));
    W.eliminate_below(r, c);
    W.add_pivot_row(c);
    pivots.push_back(c);
    OV_TRY(ov::charge_step());  // r += 1
    ++r;
  }
  return ov::Ok{};
}

ScriptValue pivots_value(const std::vector<std::size_t>& pivots) {
  ValueVec items;
  items.reserve(pivots.size());
  for (std::size_t c : pivots) items.push_back(ScriptValue::from_int(static_cast<std::int64_t>(c)));
  return ov::value_new_list(std::move(items));
}

bool pivots_are_leading(const std::vector<std::size_t>& pivots, std::size_t n, bool prefix_only) {
  if (pivots.size() < n || (!prefix_only && pivots.size() != n)) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (pivots[i] != i) return false;
  }
  return true;
}

// ---- Path through the runtime's operators --------------------------------------------

// Copies of the rows, as row[:] gives them.
ov::ScriptResultOf<ScriptValue> copy_rows(const ScriptValue& M) {
  const ValueVec* rows = sequence_items(M);
  if (!rows) return ScriptError::type("object is not iterable");
  ValueVec copies;
  copies.reserve(rows->size());
  for (const ScriptValue& row : *rows) copies.push_back(OV_TRY(ov::value_slice(row, std::nullopt, std::nullopt, std::nullopt)));
  return ov::value_new_list(std::move(copies));
}

// The pivot row for column c over rows first..stop-1: max with the magnitude key.
ov::ScriptResultOf<std::int64_t> choose_pivot_generic(const ScriptValue& M, std::int64_t c, std::int64_t first,
                                                     std::int64_t stop) {
  ScriptValue key = pivot_magnitude_closure(M, c);
  ValueVec candidates = collect_int_range(first, stop, 1);
  if (candidates.empty()) return ScriptError::value("max() arg is an empty sequence");
  auto& closure = key.box_as<ov::ScriptClosure>();
  std::int64_t best = candidates.front().as_int();
  ScriptValue best_key = OV_TRY(closure.call(std::span(&candidates.front(), 1)));
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    ScriptValue k = OV_TRY(closure.call(std::span(&candidates[i], 1)));
    ScriptValue less = OV_TRY(ov::op_lt(best_key, k));
    if (ov::value_is_true(less)) {
      best = candidates[i].as_int();
      best_key = std::move(k);
    }
  }
  return best;
}

ScriptResult determinant_generic(const ScriptValue& M0) {
  ScriptValue M = OV_TRY(copy_rows(M0));
  ValueVec& rows = ov::list_box(M).items;
  const auto n = static_cast<std::int64_t>(rows.size());
  ScriptValue det = ov::new_fraction_value(Rational(1));
  for (std::int64_t k = 0; k < n; ++k) {
    const std::int64_t p = OV_TRY(choose_pivot_generic(M, k, k, n));
    const ScriptValue pivot = OV_TRY(item_at(rows[p], k));
    if (ov::value_eq(pivot, zero_int())) return ov::new_fraction_value(Rational(0));
    if (p != k) {
      std::swap(rows[p], rows[k]);
      det = OV_TRY(ov::op_neg(det));
    }
    const ScriptValue akk = OV_TRY(item_at(rows[k], k));
    det = OV_TRY(ov::op_mul(det, akk));
    const std::int64_t next = OV_TRY(ov::value_to_i64(OV_TRY(ov::op_add(ScriptValue::from_int(k), ScriptValue::from_int(1)))));
    for (std::int64_t r = next; r < n; ++r) {
      const ScriptValue f = OV_TRY(ov::op_truediv(OV_TRY(item_at(rows[r], k)), akk));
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

ScriptResult rref_generic(const ScriptValue& M0) {
  ScriptValue M = OV_TRY(copy_rows(M0));
  ValueVec& rows = ov::list_box(M).items;
  const auto n_rows = static_cast<std::int64_t>(rows.size());
  if (rows.empty()) return ScriptError::index();
  const ValueVec* first = sequence_items(rows.front());
  if (!first) return ScriptError::type("object has no len()");
  const auto n_cols = static_cast<std::int64_t>(first->size());
  ValueVec pivots;
  std::int64_t r = 0;
  for (std::int64_t c = 0; c < n_cols; ++c) {
    if (r == n_rows) break;
    const std::int64_t p = OV_TRY(choose_pivot_generic(M, c, r, n_rows));
    if (ov::value_eq(OV_TRY(item_at(rows[p], c)), zero_int())) continue;
    std::swap(rows[r], rows[p]);
    const ScriptValue pv = OV_TRY(item_at(rows[r], c));
    const ValueVec* pivot_row = sequence_items(rows[r]);
    if (!pivot_row) return ScriptError::type("object is not iterable");
    ValueVec scaled;
    scaled.reserve(pivot_row->size());
    for (const ScriptValue& x : *pivot_row) scaled.push_back(OV_TRY(ov::op_truediv(x, pv)));
    rows[r] = ov::value_new_list(std::move(scaled));
    for (std::int64_t i = 0; i < n_rows; ++i) {
      if (i == r) continue;
      const ScriptValue f = OV_TRY(item_at(rows[i], c));
      if (ov::value_eq(f, zero_int())) continue;
      const ValueVec* a = sequence_items(rows[i]);
      const ValueVec& b = ov::list_box(rows[r]).items;
      if (!a) return ScriptError::type("object is not iterable");
      ValueVec reduced;
      const std::size_t len = std::min(a->size(), b.size());
      reduced.reserve(len);
      for (std::size_t j = 0; j < len; ++j) {
        ScriptValue product = OV_TRY(ov::op_mul(f, b[j]));
        reduced.push_back(OV_TRY(ov::op_sub((*a)[j], product)));
      }
      rows[i] = ov::value_new_list(std::move(reduced));
    }
    pivots.push_back(ScriptValue::from_int(c));
    r = OV_TRY(ov::value_to_i64(OV_TRY(ov::op_add(ScriptValue::from_int(r), ScriptValue::from_int(1)))));
  }
  return ov::value_new_tuple({std::move(M), ov::value_new_list(std::move(pivots))});
}

// pivots == list(range(n)), or only its first n items when prefix_only.
bool pivot_list_is_leading(const ScriptValue& pivots, std::size_t n, bool prefix_only) {
  const ValueVec& items = ov::list_box(pivots).items;
  if (items.size() < n || (!prefix_only && items.size() != n)) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!ov::value_eq(items[i], ScriptValue::from_int(static_cast<std::int64_t>(i)))) return false;
  }
  return true;
}

// Augmented rows list(row) + extra(i), one charged + per row.
template <class Extra>
ov::ScriptResultOf<ScriptValue> augment_generic(const ValueVec& rows, std::size_t count, Extra extra) {
  ValueVec out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const ValueVec* row = sequence_items(rows[i]);
    if (!row) return ScriptError::type("object is not iterable");
    ValueVec items(*row);
    OV_TRY(ov::charge_step());
    extra(i, items);
    out.push_back(ov::value_new_list(std::move(items)));
  }
  return ov::value_new_list(std::move(out));
}

// [A | b], or [A | I] without b, loaded into W and brought to reduced form on the
// fraction-free path with the charges of the rational loop: false when an entry is no
// Fraction, so that the operators' path must run instead; the refusal when A is
// singular.
ov::ScriptResultOf<bool> reduce_with_right_side(FractionFreeMatrix& W, const ValueVec& rows, const ValueVec* b) {
  const std::size_t n = rows.size();
  if (n == 0 || (b && b->size() < n) || !W.load_augmented(rows, n, b)) return false;
  OV_TRY(charge_steps(n));  // list(row) + [bi], or + the identity row, for every row
  std::vector<std::size_t> pivots;
  OV_TRY(rref_in_place(W, pivots));
  if (!pivots_are_leading(pivots, n, b == nullptr)) {
    return ScriptError::value(std::string(b ? kSingularSystem : kSingularMatrix));
  }
  return true;
}

}  // namespace

ScriptValue pivot_magnitude_closure(const ScriptValue& M, std::int64_t column) {
  return ov::value_new_function([M, column](std::span<const ScriptValue> args) -> ScriptResult {
    const ScriptValue r = args.empty() ? ScriptValue::none() : args[0];
    const ScriptValue row = OV_TRY(ov::value_get_item(M, r));
    const ScriptValue entry = OV_TRY(ov::value_get_item(row, ScriptValue::from_int(column)));
    return ov::builtin_abs(entry);
  });
}

ScriptResult compute_exact_determinant(const ScriptValue& M) {
  WorkspaceLease lease;
  FractionFreeMatrix& W = *lease;
  if (const ValueVec* rows = sequence_items(M); rows && W.load(*rows, rows->size(), rows->size(), false)) {
    return determinant_of_loaded(W);
  }
  return determinant_generic(M);
}

namespace {

// Loads M into W when it has rows, all of Fractions and of the first row's length.
bool load_rows(FractionFreeMatrix& W, const ScriptValue& M) {
  const ValueVec* rows = sequence_items(M);
  const ValueVec* first = rows && !rows->empty() ? sequence_items(rows->front()) : nullptr;
  return first && W.load(*rows, rows->size(), first->size(), true);
}

}  // namespace

ScriptResult compute_exact_rref(const ScriptValue& M) {
  WorkspaceLease lease;
  FractionFreeMatrix& W = *lease;
  if (load_rows(W, M)) {
    std::vector<std::size_t> pivots;
    OV_TRY(rref_in_place(W, pivots));
    return ov::value_new_tuple({W.reduced_rows(), pivots_value(pivots)});
  }
  return rref_generic(M);
}

ScriptResult compute_exact_rank(const ScriptValue& M) {
  {
    WorkspaceLease lease;
    FractionFreeMatrix& W = *lease;
    if (load_rows(W, M)) {
      std::vector<std::size_t> pivots;
      OV_TRY(rref_in_place(W, pivots));
      return ScriptValue::from_int(static_cast<std::int64_t>(pivots.size()));
    }
  }
  const ScriptValue reduced = OV_TRY(compute_exact_rref(M));
  const ScriptValue& pivots = ov::tuple_box(reduced).items[1];
  return ScriptValue::from_int(static_cast<std::int64_t>(ov::container_size(pivots)));
}

ScriptResult solve_exact_system(const ScriptValue& A, const ScriptValue& b) {
  const ValueVec* rows = sequence_items(A);
  const ValueVec* rhs = sequence_items(b);
  if (!rows || !rhs) return ScriptError::type("object is not iterable");
  const std::size_t n = rows->size();
  {
    WorkspaceLease lease;
    if (OV_TRY(reduce_with_right_side(*lease, *rows, rhs))) return (*lease).reduced_column(n, n);
  }
  const std::size_t pairs = std::min(n, rhs->size());
  const ScriptValue augmented = OV_TRY(augment_generic(*rows, pairs, [&](std::size_t i, ValueVec& items) {
    items.push_back((*rhs)[i]);
  }));
  const ScriptValue reduced = OV_TRY(compute_exact_rref(augmented));
  const ScriptValue& R = ov::tuple_box(reduced).items[0];
  if (!pivot_list_is_leading(ov::tuple_box(reduced).items[1], n, false)) {
    return ScriptError::value(std::string(kSingularSystem));
  }
  ValueVec x;
  x.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    x.push_back(OV_TRY(item_at(OV_TRY(item_at(R, static_cast<std::int64_t>(i))), static_cast<std::int64_t>(n))));
  }
  return ov::value_new_list(std::move(x));
}

ov::ScriptResultOf<ScaledIntegers> solve_exact_system_scaled(const ScriptValue& A, const ScriptValue& b) {
  const ValueVec* rows = sequence_items(A);
  const ValueVec* rhs = sequence_items(b);
  if (!rows || !rhs) return ScriptError::type("object is not iterable");
  const std::size_t n = rows->size();
  {
    WorkspaceLease lease;
    if (OV_TRY(reduce_with_right_side(*lease, *rows, rhs))) {
      ScaledIntegers x;
      (*lease).scaled_rows(n, n, x.nums, x.den);
      return x;
    }
  }
  const ScriptValue x = OV_TRY(solve_exact_system(A, b));
  std::vector<Rational> values;
  for (const ScriptValue& v : ov::list_box(x).items) {
    if (!v.is(Tag::Fraction)) return ScriptError::type("the solution is not exact");
    values.push_back(ov::fraction_of(v));
  }
  return scale_to_integers(values);
}

ov::ScriptResultOf<ScaledMatrix> invert_exact_matrix_scaled(const ScriptValue& A) {
  const ValueVec* rows = sequence_items(A);
  if (!rows) return ScriptError::type("object is not iterable");
  const std::size_t n = rows->size();
  {
    WorkspaceLease lease;
    if (OV_TRY(reduce_with_right_side(*lease, *rows, nullptr))) {
      ScaledMatrix inverse;
      inverse.rows = inverse.cols = n;
      (*lease).scaled_rows(n, n, inverse.nums, inverse.den);
      return inverse;
    }
  }
  const ScriptValue inverse = OV_TRY(invert_exact_matrix(A));
  for (const ScriptValue& row : ov::list_box(inverse).items) {
    for (const ScriptValue& v : ov::list_box(row).items) {
      if (!v.is(Tag::Fraction)) return ScriptError::type("the inverse is not exact");
    }
  }
  return scale_fraction_rows(inverse, n);
}

ScriptResult invert_exact_matrix(const ScriptValue& A) {
  const ValueVec* rows = sequence_items(A);
  if (!rows) return ScriptError::type("object is not iterable");
  const std::size_t n = rows->size();
  {
    WorkspaceLease lease;
    if (OV_TRY(reduce_with_right_side(*lease, *rows, nullptr))) return (*lease).reduced_rows(n);
  }
  const ScriptValue augmented = OV_TRY(augment_generic(*rows, n, [&](std::size_t i, ValueVec& items) {
    for (std::size_t j = 0; j < n; ++j) items.push_back(ov::new_fraction_value(Rational(i == j ? 1 : 0)));
  }));
  const ScriptValue reduced = OV_TRY(compute_exact_rref(augmented));
  if (!pivot_list_is_leading(ov::tuple_box(reduced).items[1], n, true)) {
    return ScriptError::value(std::string(kSingularMatrix));
  }
  ValueVec inverse;
  inverse.reserve(n);
  for (const ScriptValue& row : ov::list_box(ov::tuple_box(reduced).items[0]).items) {
    const ValueVec* items = sequence_items(row);
    if (!items) return ScriptError::type("object is not subscriptable");
    const std::size_t from = std::min(n, items->size());
    inverse.push_back(ov::value_new_list(ValueVec(items->begin() + static_cast<std::ptrdiff_t>(from), items->end())));
  }
  return ov::value_new_list(std::move(inverse));
}

}  // namespace la
