#include "kernels/exact_support.hpp"

#include "la/input_parsing.hpp"
#include "ov/boxes.hpp"
#include "ov/ops.hpp"
#include "ov/subscript.hpp"

namespace la {

using ov::ScriptError;
using ov::Tag;

ov::ScriptStatus charge_steps(std::size_t n) {
  ov::StepBudget& b = ov::step_budget();
  if (b.step_count <= b.step_limit && b.step_limit - b.step_count >= n) {
    b.step_count += n;  // all n fit under the limit: the same as n single charges
    return ov::Ok{};
  }
  for (std::size_t i = 0; i < n; ++i) OV_TRY(ov::charge_step());
  return ov::Ok{};
}

namespace {
thread_local ExactWork t_workspace;
thread_local bool t_workspace_busy = false;
}  // namespace

WorkspaceLease::WorkspaceLease() {
  if (!t_workspace_busy) {
    t_workspace_busy = true;
    work_ = &t_workspace;
  } else {
    own_ = std::make_unique<ExactWork>();
    work_ = own_.get();
  }
}

WorkspaceLease::~WorkspaceLease() {
  if (!own_) t_workspace_busy = false;
}

void ExactWork::prepare(std::size_t n_rows, std::size_t n_cols) {
  rows = n_rows;
  cols = n_cols;
  // Never shrunk: a reused workspace keeps the integers' storage of earlier calls.
  if (nums_.size() < rows * cols) nums_.resize(rows * cols);
  if (dens_.size() < rows) dens_.resize(rows);
  order_.resize(rows);
  for (std::size_t i = 0; i < rows; ++i) order_[i] = i;
}

// Row i from the first n_read Fractions of row, then `extra` (a Fraction) when given;
// entries after those are set by the caller. The denominator is the lcm of the row's.
void ExactWork::set_row_from(std::size_t i, const ValueVec& row, std::size_t n_read, const ScriptValue* extra) {
  ov::ExactInt& d = dens_[i];
  d = 1;
  auto take_den = [&](const ScriptValue& x) { mpz_lcm(d.get_mpz_t(), d.get_mpz_t(), ov::fraction_of(x).get_den_mpz_t()); };
  for (std::size_t j = 0; j < n_read; ++j) take_den(row[j]);
  if (extra) take_den(*extra);
  auto put = [&](std::size_t j, const ScriptValue& x) {
    const Rational& q = ov::fraction_of(x);
    mpz_divexact(t1_.get_mpz_t(), d.get_mpz_t(), q.get_den_mpz_t());
    mpz_mul(nums_[i * cols + j].get_mpz_t(), q.get_num_mpz_t(), t1_.get_mpz_t());
  };
  for (std::size_t j = 0; j < n_read; ++j) put(j, row[j]);
  if (extra) put(n_read, *extra);
  for (std::size_t j = n_read + (extra ? 1 : 0); j < cols; ++j) nums_[i * cols + j] = 0;
}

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

bool ExactWork::abs_less(std::size_t a, std::size_t b, std::size_t c) {
  // |Na| / da < |Nb| / db  <=>  |Na| db < |Nb| da
  mpz_mul(t1_.get_mpz_t(), num(a, c).get_mpz_t(), den(b).get_mpz_t());
  mpz_mul(t2_.get_mpz_t(), num(b, c).get_mpz_t(), den(a).get_mpz_t());
  return mpz_cmpabs(t1_.get_mpz_t(), t2_.get_mpz_t()) < 0;
}

Rational ExactWork::value(std::size_t i, std::size_t j) const {
  Rational q(num(i, j), den(i));
  q.canonicalize();
  return q;
}

void ExactWork::reduce_row(std::size_t i, std::size_t from_col) {
  // While the denominator fits one limb the row's integers stay small enough that a gcd
  // pass costs more than it saves; nothing needs a row in lowest terms (value() reduces).
  if (mpz_size(den(i).get_mpz_t()) <= 1) return;
  g_ = den(i);
  for (std::size_t j = from_col; j < cols && g_ != 1; ++j) {
    if (sgn(num(i, j)) != 0) mpz_gcd(g_.get_mpz_t(), g_.get_mpz_t(), num(i, j).get_mpz_t());
  }
  if (g_ == 1) return;
  for (std::size_t j = from_col; j < cols; ++j) mpz_divexact(num(i, j).get_mpz_t(), num(i, j).get_mpz_t(), g_.get_mpz_t());
  mpz_divexact(den(i).get_mpz_t(), den(i).get_mpz_t(), g_.get_mpz_t());
}

void ExactWork::scale_row_to_pivot(std::size_t r, std::size_t c) {
  // (N_j / d) / (N_c / d) = N_j / N_c
  den(r) = num(r, c);
  if (sgn(den(r)) < 0) {
    for (std::size_t j = 0; j < cols; ++j) mpz_neg(num(r, j).get_mpz_t(), num(r, j).get_mpz_t());
    mpz_neg(den(r).get_mpz_t(), den(r).get_mpz_t());
  }
  reduce_row(r, 0);
}

// Row i becomes (N_i * (p / g) - (f / g) * N_r) over d_i * (p / g), with f = N_i[c]
// and g = gcd(f, p): the value of M[i] - (f / d_i) / (p / d_r) * M[r] with the common
// factor of the two multipliers taken out before the products are formed.
void ExactWork::combine_rows(std::size_t i, std::size_t r, const ov::ExactInt& p, std::size_t c, std::size_t from_col) {
  mpz_gcd(g_.get_mpz_t(), num(i, c).get_mpz_t(), p.get_mpz_t());
  mpz_divexact(f_.get_mpz_t(), num(i, c).get_mpz_t(), g_.get_mpz_t());
  mpz_divexact(q_.get_mpz_t(), p.get_mpz_t(), g_.get_mpz_t());
  if (mpz_sgn(q_.get_mpz_t()) < 0) {  // keep the denominator positive
    mpz_neg(q_.get_mpz_t(), q_.get_mpz_t());
    mpz_neg(f_.get_mpz_t(), f_.get_mpz_t());
  }
  const bool unit = q_ == 1;
  for (std::size_t j = from_col; j < cols; ++j) {
    ov::ExactInt& x = num(i, j);
    if (!unit) mpz_mul(x.get_mpz_t(), x.get_mpz_t(), q_.get_mpz_t());
    if (sgn(num(r, j)) != 0) mpz_submul(x.get_mpz_t(), f_.get_mpz_t(), num(r, j).get_mpz_t());
  }
  if (!unit) mpz_mul(den(i).get_mpz_t(), den(i).get_mpz_t(), q_.get_mpz_t());
  reduce_row(i, from_col);
}

void ExactWork::eliminate_with_unit_pivot(std::size_t i, std::size_t r, std::size_t c, std::size_t from_col) {
  // M[r][c] = 1 means N_r[c] = d_r: the factor is N_i[c] / d_i.
  combine_rows(i, r, den(r), c, from_col);
}

void ExactWork::eliminate_below(std::size_t i, std::size_t k) {
  // The factor M[i][k] / M[k][k] = (N_i[k] / d_i) / (N_k[k] / d_k).
  pivot_ = num(k, k);
  combine_rows(i, k, pivot_, k, k);
}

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

ScriptResult item_at(const ScriptValue& seq, std::int64_t index) {
  return ov::value_get_item(seq, ScriptValue::from_int(index));
}

}  // namespace la
