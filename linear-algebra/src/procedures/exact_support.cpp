/*
 * Supports exact elimination over Fractions, plus step charging and script-style indexing, copying
 * and abs. ExactWork holds a matrix as integer numerators with one shared denominator per row, so
 * a row operation multiplies integers and removes common factors once at the end. A caller loads a
 * matrix, which also resets the row order, then scales and eliminates rows, and reads results as
 * reduced Fractions. The scratch integers t1_, t2_ and g_ are shared between methods, so no value
 * in them outlasts a call.
 */
#include "exact_support.hpp"

#include <cmath>
#include <cstdlib>

#include "la/input_parsing.hpp"
#include "ov/boxes.hpp"
#include "ov/ops.hpp"

namespace la {

using ov::ScriptError;
using ov::Tag;

// Charges n steps at once when they fit, otherwise one by one, so that ov::charge_step itself
// reports the failure at the step that exceeds the limit. With limit 100 and count 97, n = 3 is
// added directly, while n = 5 goes through the loop.
ov::ScriptStatus charge_steps(std::size_t n) {
  ov::StepBudget& b = ov::step_budget();
  // The first test keeps the subtraction from going below zero once the count is past the limit.
  if (b.step_count <= b.step_limit && b.step_limit - b.step_count >= n) {
    b.step_count += n;  // all n fit under the limit: the same as n single charges
    return ov::Ok{};
  }
  for (std::size_t i = 0; i < n; ++i) OV_TRY(ov::charge_step());
  return ov::Ok{};
}

void ExactWork::prepare(std::size_t n_rows, std::size_t n_cols) {
  rows = n_rows;
  cols = n_cols;
  // Resizing keeps old numbers, so set_row_from must write every column of every row.
  nums_.resize(rows * cols);
  dens_.resize(rows);
  order_.resize(rows);
  for (std::size_t i = 0; i < rows; ++i) order_[i] = i;
}

// Row i from the first n_read Fractions of row, then `extra` (a Fraction) when given;
// entries after those are set by the caller. The denominator is the lcm of the row's.
void ExactWork::set_row_from(std::size_t i, const ValueVec& row, std::size_t n_read, const ScriptValue* extra) {
  ov::ExactInt& d = dens_[i];
  // Starting from 1 makes an empty or all-integer row get denominator 1. For 1/2 and 1/3 the lcm
  // is 6 and the stored numerators are 3 and 2.
  d = 1;
  auto take_den = [&](const ScriptValue& x) { mpz_lcm(d.get_mpz_t(), d.get_mpz_t(), ov::fraction_of(x).get_den_mpz_t()); };
  for (std::size_t j = 0; j < n_read; ++j) take_den(row[j]);
  if (extra) take_den(*extra);
  auto put = [&](std::size_t j, const ScriptValue& x) {
    const Rational& q = ov::fraction_of(x);
    // Exact division is valid because d is a multiple of each denominator read above.
    mpz_divexact(t1_.get_mpz_t(), d.get_mpz_t(), q.get_den_mpz_t());
    mpz_mul(nums_[i * cols + j].get_mpz_t(), q.get_num_mpz_t(), t1_.get_mpz_t());
  };
  for (std::size_t j = 0; j < n_read; ++j) put(j, row[j]);
  if (extra) put(n_read, *extra);
  for (std::size_t j = n_read + (extra ? 1 : 0); j < cols; ++j) nums_[i * cols + j] = 0;
}

// Everything is checked before prepare, so a false return leaves the previous contents untouched.
// Without exact_cols, longer rows are accepted and their extra entries ignored.
bool ExactWork::load(const ValueVec& row_values, std::size_t n_rows, std::size_t n_cols, bool exact_cols) {
  if (row_values.size() < n_rows) return false;
  for (std::size_t i = 0; i < n_rows; ++i) {
    const ValueVec* row = sequence_items(row_values[i]);
    if (!row || row->size() < n_cols || (exact_cols && row->size() != n_cols)) return false;
    for (std::size_t j = 0; j < n_cols; ++j) {
      if (!(*row)[j].is(Tag::Fraction)) return false;
    }
  }
  prepare(n_rows, n_cols);
  for (std::size_t i = 0; i < rows; ++i) set_row_from(i, *sequence_items(row_values[i]), n_cols, nullptr);
  return true;
}

// Builds [A | b] with n + 1 columns, or [A | I] with 2n columns when b is null. Rows of A must
// have exactly n entries, while b may be longer. As in load, nothing changes on false.
bool ExactWork::load_augmented(const ValueVec& row_values, std::size_t n, const ValueVec* b) {
  if (b) {
    if (b->size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
      if (!(*b)[i].is(Tag::Fraction)) return false;
    }
  }
  if (row_values.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const ValueVec* row = sequence_items(row_values[i]);
    if (!row || row->size() != n) return false;
    for (const ScriptValue& x : *row) {
      if (!x.is(Tag::Fraction)) return false;
    }
  }
  prepare(n, b ? n + 1 : 2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    set_row_from(i, *sequence_items(row_values[i]), n, b ? &(*b)[i] : nullptr);
    if (!b) nums_[i * cols + n + i] = dens_[i];  // identity entry 1 = d / d
  }
  return true;
}

// Compares magnitudes by cross-multiplication, without forming Fractions: for 1/2 and 2/3 it
// compares 3 with 4. Equal magnitudes give false.
bool ExactWork::abs_less(std::size_t a, std::size_t b, std::size_t c) {
  // |Na| / da < |Nb| / db  <=>  |Na| db < |Nb| da
  mpz_mul(t1_.get_mpz_t(), num(a, c).get_mpz_t(), den(b).get_mpz_t());
  mpz_mul(t2_.get_mpz_t(), num(b, c).get_mpz_t(), den(a).get_mpz_t());
  return mpz_cmpabs(t1_.get_mpz_t(), t2_.get_mpz_t()) < 0;
}

Rational ExactWork::value(std::size_t i, std::size_t j) const {
  Rational q(num(i, j), den(i));
  // An entry may share factors with its row's denominator, as 3 over 6 does, and GMP rationals
  // must be in lowest terms before further use.
  q.canonicalize();
  return q;
}

// Divides the row by the gcd of its denominator and its numerators from from_col on: 4, 6 over 10
// becomes 2, 3 over 5. Columns before from_col are neither inspected nor divided, so they must be
// zero or no longer read. A row of zeros ends with denominator 1.
void ExactWork::reduce_row(std::size_t i, std::size_t from_col) {
  g_ = den(i);
  if (g_ == 1) return;
  for (std::size_t j = from_col; j < cols && g_ != 1; ++j) {
    if (sgn(num(i, j)) != 0) mpz_gcd(g_.get_mpz_t(), g_.get_mpz_t(), num(i, j).get_mpz_t());
  }
  if (g_ == 1) return;
  for (std::size_t j = from_col; j < cols; ++j) mpz_divexact(num(i, j).get_mpz_t(), num(i, j).get_mpz_t(), g_.get_mpz_t());
  mpz_divexact(den(i).get_mpz_t(), den(i).get_mpz_t(), g_.get_mpz_t());
}

// Makes the entry in column c equal to 1 by taking its numerator as the new denominator; it must
// be nonzero. For 4, -6 over 5 with the pivot -6, the signs flip to -4, 6 over 6, which reduces to
// -2, 3 over 3.
void ExactWork::scale_row_to_pivot(std::size_t r, std::size_t c) {
  // (N_j / d) / (N_c / d) = N_j / N_c
  den(r) = num(r, c);
  if (sgn(den(r)) < 0) {
    for (std::size_t j = 0; j < cols; ++j) mpz_neg(num(r, j).get_mpz_t(), num(r, j).get_mpz_t());
    mpz_neg(den(r).get_mpz_t(), den(r).get_mpz_t());
  }
  reduce_row(r, 0);
}

// Subtracts a multiple of row r to clear column c of row i. Row r must differ from i and already
// hold 1 in column c, as scale_row_to_pivot leaves it. With 1, 5 over 2 and pivot row 3, 2 over 3,
// the result is 0, 13 over 6. The factor f is a copy because the loop may overwrite the entry it
// comes from.
void ExactWork::eliminate_with_unit_pivot(std::size_t i, std::size_t r, std::size_t c, std::size_t from_col) {
  // N_i/d_i - (N_ic/d_i)(N_r/d_r) = (N_i d_r - N_ic N_r) / (d_i d_r)
  ov::ExactInt f = num(i, c);
  const ov::ExactInt& dr = den(r);
  const bool unit = dr == 1;
  for (std::size_t j = from_col; j < cols; ++j) {
    ov::ExactInt& x = num(i, j);
    if (!unit) mpz_mul(x.get_mpz_t(), x.get_mpz_t(), dr.get_mpz_t());
    if (sgn(num(r, j)) != 0) mpz_submul(x.get_mpz_t(), f.get_mpz_t(), num(r, j).get_mpz_t());
  }
  if (!unit) mpz_mul(den(i).get_mpz_t(), den(i).get_mpz_t(), dr.get_mpz_t());
  reduce_row(i, from_col);
}

// Clears column k of row i without first scaling the pivot row, whose denominator cancels out. The
// pivot must be nonzero and i must differ from k. Rows 2, 1 and 3, 4, both over 1, give 0, 5 over
// 2.
void ExactWork::eliminate_below(std::size_t i, std::size_t k) {
  // N_i/d_i - (N_ik d_k / (d_i N_kk)) (N_k / d_k) = (N_i N_kk - N_ik N_k) / (d_i N_kk)
  ov::ExactInt f = num(i, k);
  const ov::ExactInt& pivot = num(k, k);
  for (std::size_t j = k; j < cols; ++j) {
    ov::ExactInt& x = num(i, j);
    mpz_mul(x.get_mpz_t(), x.get_mpz_t(), pivot.get_mpz_t());
    if (sgn(num(k, j)) != 0) mpz_submul(x.get_mpz_t(), f.get_mpz_t(), num(k, j).get_mpz_t());
  }
  mpz_mul(den(i).get_mpz_t(), den(i).get_mpz_t(), pivot.get_mpz_t());
  // A negative pivot makes the denominator negative; flipping both signs keeps the values and a
  // positive denominator.
  if (sgn(den(i)) < 0) {
    for (std::size_t j = k; j < cols; ++j) mpz_neg(num(i, j).get_mpz_t(), num(i, j).get_mpz_t());
    mpz_neg(den(i).get_mpz_t(), den(i).get_mpz_t());
  }
  reduce_row(i, k);
}

// Returns the columns from first_col on as a list of rows; for a matrix loaded as [A | I],
// first_col = n selects the right half. first_col must not exceed cols, or the unsigned
// subtraction wraps.
ScriptValue ExactWork::to_value(std::size_t first_col) const {
  ValueVec out;
  out.reserve(rows);
  for (std::size_t i = 0; i < rows; ++i) {
    ValueVec row;
    row.reserve(cols - first_col);
    for (std::size_t j = first_col; j < cols; ++j) row.push_back(ov::new_fraction_value(value(i, j)));
    out.push_back(ov::value_new_list(std::move(row)));
  }
  return ov::value_new_list(std::move(out));
}

ScriptResult get_item(const ScriptValue& seq, const ScriptValue& index) {
  const ValueVec* items = sequence_items(seq);
  if (!items) return ScriptError::type("object is not subscriptable");
  // An integer too large for Tag::Int cannot be a valid position, so it counts as out of range,
  // not as a wrong type.
  if (index.is(Tag::BigInt)) return ScriptError::index();
  if (!index.is(Tag::Int) && !index.is(Tag::Bool)) return ScriptError::type("an integer is required");
  std::int64_t i = index.is(Tag::Bool) ? (index.as_bool() ? 1 : 0) : index.as_int();
  const auto n = static_cast<std::int64_t>(items->size());
  // Negative indices count from the end: with 3 items, -1 becomes 2, while -4 becomes -1 and is
  // refused below.
  if (i < 0) i += n;
  if (i < 0 || i >= n) return ScriptError::index();
  return (*items)[static_cast<std::size_t>(i)];
}

ScriptResult item_at(const ScriptValue& seq, std::int64_t index) { return get_item(seq, ScriptValue::from_int(index)); }

ov::ScriptStatus set_item_at(const ScriptValue& list, std::int64_t index, ScriptValue v) {
  if (!list.is(Tag::List)) return ScriptError::type("object does not support item assignment");
  // This reference reaches into the list's own storage, so the assignment changes the caller's
  // list in place.
  ValueVec& items = ov::list_box(list).items;
  const auto n = static_cast<std::int64_t>(items.size());
  if (index < 0) index += n;
  if (index < 0 || index >= n) return ScriptError::index();
  items[static_cast<std::size_t>(index)] = std::move(v);
  return ov::Ok{};
}

// A list gets a new item vector, so replacing items in the copy leaves the original alone; a tuple
// is returned as it is.
ScriptResult slice_copy(const ScriptValue& seq) {
  if (seq.is(Tag::List)) return ov::value_new_list(ov::list_box(seq).items);
  if (seq.is(Tag::Tuple)) return seq;
  return ScriptError::type("object is not subscriptable");
}

ScriptResult abs_value(const ScriptValue& v) {
  switch (v.tag()) {
    case Tag::Bool: return ScriptValue::from_int(v.as_bool() ? 1 : 0);
    case Tag::Int:
      // The magnitude 2^63 does not fit in a signed 64-bit integer, so it is negated as an exact
      // integer; llabs would be undefined here.
      if (v.as_int() == INT64_MIN) return ov::exact_int_to_value(-ov::exact_int_from_i64(v.as_int()));
      return ScriptValue::from_int(std::llabs(v.as_int()));
    case Tag::BigInt: return ov::exact_int_to_value(abs(ov::bigint_of(v)));
    case Tag::Float: return ScriptValue::from_float(std::fabs(v.as_float()));
    // hypot avoids overflow or underflow in the intermediate squares.
    case Tag::Complex: return ScriptValue::from_float(std::hypot(v.as_complex().re, v.as_complex().im));
    case Tag::Fraction: return ov::new_fraction_value(abs(ov::fraction_of(v)));
    default: return ScriptError::type("bad operand type for abs()");
  }
}

}  // namespace la
