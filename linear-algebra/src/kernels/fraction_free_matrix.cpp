#include "kernels/fraction_free_matrix.hpp"

#include <algorithm>
#include <numeric>
#include <span>

#include "la/input_parsing.hpp"
#include "la/prime_residues.hpp"
#include "la/scaled_integers.hpp"
#include "ov/boxes.hpp"

namespace la {

using ov::ExactInt;
using ov::Tag;

namespace {

thread_local FractionFreeMatrix t_workspace;
thread_local bool t_workspace_busy = false;

using i128 = __int128;
using u128 = unsigned __int128;

std::uint64_t magnitude(std::int64_t x) { return x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x); }

// Division by one fixed nonzero word when the quotient is known to be exact: the odd
// part of the divisor is inverted modulo 2^64 once, so each quotient costs a shift and
// a product, and one more product proves that it is the quotient and fits a word.
class ExactDivisor {
 public:
  explicit ExactDivisor(std::int64_t d) : d_(d) {
    std::uint64_t m = magnitude(d);
    shift_ = static_cast<unsigned>(__builtin_ctzll(m));
    m >>= shift_;
    std::uint64_t inv = m;  // Newton's iteration doubles the correct low bits: 3, 6, ..., 96
    for (int k = 0; k < 5; ++k) inv *= 2 - m * inv;
    inverse_ = inv;
  }
  // t / d when it is a whole number that fits a word.
  bool divide(i128 t, std::int64_t& q) const {
    std::uint64_t u = static_cast<std::uint64_t>(t >> shift_) * inverse_;
    if (d_ < 0) u = 0 - u;
    q = static_cast<std::int64_t>(u);
    return static_cast<i128>(q) * d_ == t;
  }

 private:
  std::int64_t d_;
  unsigned shift_ = 0;
  std::uint64_t inverse_ = 1;
};

const Rational& rational_one() {
  static const Rational one(1);
  return one;
}
const Rational& rational_zero() {
  static const Rational zero(0);
  return zero;
}

}  // namespace

WorkspaceLease::WorkspaceLease() {
  if (!t_workspace_busy) {
    t_workspace_busy = true;
    work_ = &t_workspace;
  } else {
    own_ = std::make_unique<FractionFreeMatrix>();
    work_ = own_.get();
  }
}

WorkspaceLease::~WorkspaceLease() {
  if (!own_) t_workspace_busy = false;
}

// ---- Loading -------------------------------------------------------------------------

namespace {

// The items of a row when it is a List or Tuple of Fractions of the given length (at
// least that length unless exact).
const ValueVec* fraction_row(const ScriptValue& row_value, std::size_t length, bool exact) {
  const ValueVec* row = sequence_items(row_value);
  if (!row || row->size() < length || (exact && row->size() != length)) return nullptr;
  for (std::size_t j = 0; j < length; ++j) {
    if (!(*row)[j].is(Tag::Fraction)) return nullptr;
  }
  return row;
}

}  // namespace

bool FractionFreeMatrix::load(const ValueVec& row_values, std::size_t n_rows, std::size_t n_cols, bool exact_cols) {
  if (row_values.size() < n_rows) return false;
  for (std::size_t i = 0; i < n_rows; ++i) {
    if (!fraction_row(row_values[i], n_cols, exact_cols)) return false;
  }
  prepare(row_values, n_rows, n_cols, SIZE_MAX, SIZE_MAX, nullptr, false);
  return true;
}

bool FractionFreeMatrix::load_minor(const ValueVec& row_values, std::size_t skip_row, std::size_t skip_col) {
  const std::size_t n = row_values.size();
  if (n == 0 || skip_row >= n || skip_col >= n) return false;
  for (const ScriptValue& row : row_values) {
    if (!fraction_row(row, n, true)) return false;
  }
  prepare(row_values, n - 1, n - 1, skip_row, skip_col, nullptr, false);
  return true;
}

bool FractionFreeMatrix::load_augmented(const ValueVec& row_values, std::size_t n, const ValueVec* b) {
  if (b) {
    if (b->size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
      if (!(*b)[i].is(Tag::Fraction)) return false;
    }
  }
  if (row_values.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!fraction_row(row_values[i], n, true)) return false;
  }
  prepare(row_values, n, b ? n + 1 : 2 * n, SIZE_MAX, SIZE_MAX, b, !b);
  return true;
}

// Reads the rationals of the validated rows (the first n_cols entries of each after the
// skipped column, then b's item or the identity row), scales each row by the lcm of its
// denominators, and keeps the integers in words when all of them fit.
void FractionFreeMatrix::prepare(const ValueVec& row_values, std::size_t n_rows, std::size_t n_cols,
                                 std::size_t skip_row, std::size_t skip_col, const ValueVec* extra, bool identity) {
  rows = n_rows;
  cols = n_cols;
  const std::size_t read = identity ? cols / 2 : extra ? cols - 1 : cols;
  std::vector<const Rational*>& cells = cells_;
  cells.resize(rows * cols);
  for (std::size_t i = 0, src = 0; i < rows; ++i, ++src) {
    if (src == skip_row) ++src;
    const ValueVec& row = *sequence_items(row_values[src]);
    const Rational** out = &cells[i * cols];
    for (std::size_t j = 0, k = 0; j < read; ++j, ++k) {
      if (k == skip_col) ++k;
      out[j] = &ov::fraction_of(row[k]);
    }
    if (extra) out[read] = &ov::fraction_of((*extra)[src]);
    if (identity) {
      for (std::size_t j = 0; j < read; ++j) out[read + j] = i == j ? &rational_one() : &rational_zero();
    }
  }

  scale_cells();
}

void FractionFreeMatrix::load_rationals(std::span<const Rational> entries, std::size_t n_rows, std::size_t n_cols) {
  rows = n_rows;
  cols = n_cols;
  cells_.resize(rows * cols);
  for (std::size_t k = 0; k < rows * cols; ++k) cells_[k] = &entries[k];
  scale_cells();
}

void FractionFreeMatrix::scale_cells() {
  const std::vector<const Rational*>& cells = cells_;
  small_entries_.resize(rows * cols);
  small_scales_.resize(rows);
  small_row_.resize(cols);
  small_den_ = 1;
  pivot_cols_.clear();
  residues_usable_ = true;
  if (scales_.size() < rows) scales_.resize(rows);
  small_ = prepare_words();
  if (small_) return;

  den_ = 1;
  uniform_scale_ = true;
  // Never shrunk: a reused workspace keeps the integers' storage of earlier calls.
  if (big_entries_.size() < rows * cols) big_entries_.resize(rows * cols);
  for (std::size_t i = 0; i < rows; ++i) {
    scale_over_lcm(std::span(&cells[i * cols], cols), &big_entries_[i * cols], scales_[i]);
    uniform_scale_ = uniform_scale_ && scales_[i] == scales_[0];
  }
}

namespace {

// |z| when it fits a word below 2^63, else nothing.
bool word_magnitude(mpz_srcptr z, std::uint64_t& out) {
  const std::size_t size = mpz_size(z);
  if (size > 1) return false;
  out = size ? mpz_getlimbn(z, 0) : 0;
  return out >> 63 == 0;
}

}  // namespace

// The scaled rows in words when every scale and every scaled entry fits; false, with
// the words left meaningless, as soon as one does not.
bool FractionFreeMatrix::prepare_words() {
  uniform_scale_ = true;
  for (std::size_t i = 0; i < rows; ++i) {
    const Rational* const* row = &cells_[i * cols];
    std::uint64_t s = 1, d, n;
    for (std::size_t j = 0; j < cols; ++j) {
      if (!word_magnitude(row[j]->get_den_mpz_t(), d)) return false;
      if (s % d == 0) continue;
      if (__builtin_mul_overflow(s / std::gcd(s, d), d, &s) || s >> 63) return false;
    }
    small_scales_[i] = static_cast<std::int64_t>(s);
    uniform_scale_ = uniform_scale_ && small_scales_[i] == small_scales_[0];
    for (std::size_t j = 0; j < cols; ++j) {
      const Rational& q = *row[j];
      if (!word_magnitude(q.get_num_mpz_t(), n) || !word_magnitude(q.get_den_mpz_t(), d)) return false;
      const std::int64_t magnitude = static_cast<std::int64_t>(n);
      std::int64_t& x = small_entries_[i * cols + j];
      if (__builtin_mul_overflow(magnitude, static_cast<std::int64_t>(s / d), &x)) return false;
      if (mpz_sgn(q.get_num_mpz_t()) < 0) x = -x;
    }
  }
  return true;
}

void FractionFreeMatrix::promote() {
  if (big_entries_.size() < rows * cols) big_entries_.resize(rows * cols);
  for (std::size_t k = 0; k < rows * cols; ++k) mpz_set_si(big_entries_[k].get_mpz_t(), small_entries_[k]);
  for (std::size_t i = 0; i < rows; ++i) mpz_set_si(scales_[i].get_mpz_t(), small_scales_[i]);
  mpz_set_si(den_.get_mpz_t(), small_den_);
  small_ = false;
}

// ---- Elimination ---------------------------------------------------------------------

bool FractionFreeMatrix::is_zero(std::size_t i, std::size_t j) const {
  return small_ ? small_entries_[i * cols + j] == 0 : mpz_sgn(big_entries_[i * cols + j].get_mpz_t()) == 0;
}

bool FractionFreeMatrix::abs_less(std::size_t a, std::size_t b, std::size_t c) {
  // |B_a| / (den s_a) < |B_b| / (den s_b)  <=>  |B_a| s_b < |B_b| s_a
  if (small_) {
    const u128 x = magnitude(small_entries_[a * cols + c]), y = magnitude(small_entries_[b * cols + c]);
    if (uniform_scale_) return x < y;
    return x * magnitude(small_scales_[b]) < y * magnitude(small_scales_[a]);
  }
  const mpz_srcptr x = big_entries_[a * cols + c].get_mpz_t(), y = big_entries_[b * cols + c].get_mpz_t();
  if (uniform_scale_) return mpz_cmpabs(x, y) < 0;
  mpz_mul(t1_.get_mpz_t(), x, scales_[b].get_mpz_t());
  mpz_mul(t2_.get_mpz_t(), y, scales_[a].get_mpz_t());
  return mpz_cmpabs(t1_.get_mpz_t(), t2_.get_mpz_t()) < 0;
}

void FractionFreeMatrix::swap_rows(std::size_t i, std::size_t j) {
  if (i == j) return;
  if (small_) {
    std::swap_ranges(small_entries_.begin() + static_cast<std::ptrdiff_t>(i * cols),
                     small_entries_.begin() + static_cast<std::ptrdiff_t>((i + 1) * cols),
                     small_entries_.begin() + static_cast<std::ptrdiff_t>(j * cols));
  } else {
    for (std::size_t k = 0; k < cols; ++k) mpz_swap(big_entries_[i * cols + k].get_mpz_t(), big_entries_[j * cols + k].get_mpz_t());
  }
  std::swap(small_scales_[i], small_scales_[j]);
  mpz_swap(scales_[i].get_mpz_t(), scales_[j].get_mpz_t());
}

namespace {

// Row `row` against the pivot row in words, through the scratch row, so that a row
// whose new entries do not all fit is left as it was. False in that case.
bool eliminate_row_words(std::int64_t* row, const std::int64_t* pivot_row, std::int64_t* scratch, std::size_t c,
                         std::size_t cols, std::int64_t den, const ExactDivisor& by_den) {
  const std::int64_t p = pivot_row[c], f = row[c];
  if (f == 0 && p == den) return true;  // (p x - 0) / p = x: nothing changes
  scratch[c] = 0;
  for (std::size_t j = c + 1; j < cols; ++j) {
    const std::int64_t x = row[j], y = pivot_row[j];
    if (x == 0 && y == 0) {
      scratch[j] = 0;
      continue;
    }
    if (!by_den.divide(static_cast<i128>(p) * x - static_cast<i128>(f) * y, scratch[j])) return false;
  }
  std::copy(scratch + c, scratch + cols, row + c);
  return true;
}

// The same in GMP integers; t and f are scratch integers.
void eliminate_row_big(ExactInt* row, const ExactInt* pivot_row, std::size_t c, std::size_t cols, mpz_srcptr den,
                       mpz_ptr t, mpz_ptr f) {
  const mpz_srcptr p = pivot_row[c].get_mpz_t();
  mpz_swap(f, row[c].get_mpz_t());
  mpz_set_ui(row[c].get_mpz_t(), 0);
  if (mpz_sgn(f) == 0 && mpz_cmp(p, den) == 0) return;  // (p x - 0) / p = x: nothing changes
  const bool unit_den = mpz_cmp_ui(den, 1) == 0;
  for (std::size_t j = c + 1; j < cols; ++j) {
    const mpz_ptr x = row[j].get_mpz_t();
    const mpz_srcptr y = pivot_row[j].get_mpz_t();
    if (mpz_sgn(y) == 0 || mpz_sgn(f) == 0) {
      if (mpz_sgn(x) == 0) continue;
      mpz_mul(t, x, p);
    } else {
      mpz_mul(t, x, p);
      mpz_submul(t, f, y);
    }
    if (unit_den) mpz_swap(x, t);
    else mpz_divexact(x, t, den);
  }
}

}  // namespace

void FractionFreeMatrix::eliminate_below(std::size_t r, std::size_t c) {
  std::size_t i = r + 1;
  if (small_) {
    const ExactDivisor by_den(small_den_);
    for (; i < rows; ++i) {
      if (!eliminate_row_words(&small_entries_[i * cols], &small_entries_[r * cols], small_row_.data(), c, cols,
                               small_den_, by_den)) {
        break;
      }
    }
    if (i == rows) {
      small_den_ = small_entries_[r * cols + c];
      return;
    }
    promote();  // row i did not fit: it and the rows after it go on in GMP integers
  }
  for (; i < rows; ++i) {
    eliminate_row_big(&big_entries_[i * cols], &big_entries_[r * cols], c, cols, den_.get_mpz_t(), t1_.get_mpz_t(),
                      t2_.get_mpz_t());
  }
  den_ = big_entries_[r * cols + c];
}

void FractionFreeMatrix::entry_value(std::size_t i, std::size_t j, ExactInt& out) const {
  if (small_) mpz_set_si(out.get_mpz_t(), small_entries_[i * cols + j]);
  else out = big_entries_[i * cols + j];
}

void FractionFreeMatrix::row_scale(std::size_t i, ExactInt& out) const {
  if (small_) mpz_set_si(out.get_mpz_t(), small_scales_[i]);
  else out = scales_[i];
}

WideDouble FractionFreeMatrix::pivot_size(std::size_t k) const {
  ExactInt x;
  entry_value(k, k, x);
  WideDouble p = leading_bits(x);
  row_scale(k, x);
  p = p / leading_bits(x);
  if (k > 0) {
    entry_value(k - 1, k - 1, x);
    p = p / leading_bits(x);
  }
  return p;
}

ScriptValue FractionFreeMatrix::scaled_determinant(std::size_t last, int sign) const {
  Rational det;
  mpz_ptr num = det.get_num_mpz_t(), d = det.get_den_mpz_t();
  if (small_) mpz_set_si(num, small_entries_[last * cols + last]);
  else mpz_set(num, big_entries_[last * cols + last].get_mpz_t());
  if (sign < 0) mpz_neg(num, num);
  mpz_set_ui(d, 1);
  for (std::size_t i = 0; i < rows; ++i) {
    if (small_) mpz_mul_ui(d, d, static_cast<unsigned long>(small_scales_[i]));
    else mpz_mul(d, d, scales_[i].get_mpz_t());
  }
  return ov::new_fraction_value(std::move(det));  // brought to lowest terms there
}

// ---- Gauss-Jordan form by back-substitution ------------------------------------------
//
// With pivot rows 0 .. r-1 of U (pivot d_k = U[k][pc_k], the last one den), the
// Gauss-Jordan form of those rows has, in any column j, the entries x_i / den with
//     x_i = (den U[i][j] - sum_{k > i} U[i][pc_k] x_k) / d_i,
// integers (they are the entries of fraction-free Gauss-Jordan elimination), so each
// division is exact, and the same recurrence holds modulo a prime.

// Residues modulo a prime below 2^31: they multiply within a word, and a nonzero entry
// has a zero residue with probability about 2^-31, which only costs an exact
// back-substitution.
using Residues = word_residues;

mpz_srcptr FractionFreeMatrix::entry(std::size_t i, std::size_t j, mpz_ptr scratch) const {
  if (!small_) return big_entries_[i * cols + j].get_mpz_t();
  mpz_set_si(scratch, small_entries_[i * cols + j]);
  return scratch;
}

std::uint32_t FractionFreeMatrix::residue(std::size_t i, std::size_t j) const {
  if (small_) return static_cast<std::uint32_t>(Residues::of_word(small_entries_[i * cols + j]));
  return static_cast<std::uint32_t>(Residues::of_integer(big_entries_[i * cols + j].get_mpz_t()));
}

void FractionFreeMatrix::add_pivot_row(std::size_t c) {
  // Row r keeps these entries from now on: the rows below no longer change it.
  const std::size_t r = pivot_cols_.size();
  pivot_cols_.push_back(c);
  if (residues_.size() < rows * cols) residues_.resize(rows * cols);
  if (pivot_inverses_.size() < rows) pivot_inverses_.resize(rows);
  for (std::size_t j = c; j < cols; ++j) residues_[r * cols + j] = residue(r, j);
  const std::uint32_t d = residues_[r * cols + c];
  if (d == 0) residues_usable_ = false;
  else pivot_inverses_[r] = static_cast<std::uint32_t>(*Residues::inverse(d));
}

std::size_t FractionFreeMatrix::nonzero_above(std::size_t c) {
  const std::size_t r = pivot_cols_.size();
  if (r == 0) return 0;
  std::size_t count = 0;
  need_.assign(r, 0);
  bool any_needed = !residues_usable_;
  if (residues_usable_) {
    // den is the last pivot, whose residue is that row's entry at its pivot column.
    const std::uint64_t den = residues_[(r - 1) * cols + pivot_cols_[r - 1]];
    residue_x_.resize(r);
    for (std::size_t i = r; i-- > 0;) {
      const std::uint32_t* u = &residues_[i * cols];
      unsigned __int128 sum = 0;
      for (std::size_t k = i + 1; k < r; ++k) sum += static_cast<std::uint64_t>(u[pivot_cols_[k]]) * residue_x_[k];
      const std::uint64_t t = Residues::sub(Residues::mul(den, u[c]), Residues::reduce(sum));
      residue_x_[i] = Residues::mul(t, pivot_inverses_[i]);
      if (residue_x_[i] != 0) ++count;
      else need_[i] = 1, any_needed = true;
    }
  } else {
    need_.assign(r, 1);
  }
  if (!any_needed) return count;
  back_substitute(c);
  for (std::size_t i = 0; i < r; ++i) count += need_[i] == 1 && x_nonzero(i);
  return count;
}

bool FractionFreeMatrix::x_nonzero(std::size_t i) const {
  return x_in_words_ ? small_x_[i] != 0 : mpz_sgn(x_[i].get_mpz_t()) != 0;
}

void FractionFreeMatrix::back_substitute(std::size_t j) {
  const std::size_t r = pivot_cols_.size();
  // A row marked needs the x_k of the later rows it refers to: mark those too (2).
  for (std::size_t i = 0; i < r; ++i) {
    if (!need_[i]) continue;
    for (std::size_t k = i + 1; k < r; ++k) {
      if (!need_[k] && !is_zero(i, pivot_cols_[k])) need_[k] = 2;
    }
  }
  x_in_words_ = small_ && back_substitute_words(j);
  if (x_in_words_) return;
  if (x_.size() < r) x_.resize(r);
  mpz_srcptr den = small_ ? nullptr : den_.get_mpz_t();
  if (small_) {
    mpz_set_si(t3_.get_mpz_t(), small_den_);
    den = t3_.get_mpz_t();
  }
  const mpz_ptr t = t1_.get_mpz_t(), scratch = t2_.get_mpz_t();
  for (std::size_t i = r; i-- > 0;) {
    if (!need_[i]) continue;
    mpz_ptr x = x_[i].get_mpz_t();
    if (j < pivot_cols_[i]) {  // before the row's pivot every entry is zero
      mpz_set_ui(x, 0);
      continue;
    }
    mpz_mul(t, den, entry(i, j, scratch));
    for (std::size_t k = i + 1; k < r; ++k) {
      if (mpz_sgn(x_[k].get_mpz_t()) == 0 || is_zero(i, pivot_cols_[k])) continue;
      mpz_submul(t, entry(i, pivot_cols_[k], scratch), x_[k].get_mpz_t());
    }
    mpz_divexact(x, t, entry(i, pivot_cols_[i], scratch));
  }
}

// The same in words, with 128-bit sums; false as soon as a sum or an x_i does not fit.
bool FractionFreeMatrix::back_substitute_words(std::size_t j) {
  const std::size_t r = pivot_cols_.size();
  small_x_.resize(r);
  for (std::size_t i = r; i-- > 0;) {
    if (!need_[i]) continue;
    std::int64_t& x = small_x_[i];
    if (j < pivot_cols_[i]) {
      x = 0;
      continue;
    }
    const std::int64_t* u = &small_entries_[i * cols];
    i128 t = static_cast<i128>(small_den_) * u[j];
    for (std::size_t k = i + 1; k < r; ++k) {
      const std::int64_t a = u[pivot_cols_[k]];
      if (a == 0 || small_x_[k] == 0) continue;
      if (__builtin_sub_overflow(t, static_cast<i128>(a) * small_x_[k], &t)) return false;
    }
    if (!ExactDivisor(u[pivot_cols_[i]]).divide(t, x)) return false;
  }
  return true;
}

// ---- Results -------------------------------------------------------------------------

namespace {

// Fractions are never changed once made, so every 0 and 1 of a result on this thread
// can be one shared value: a reduced form or an inverse of mostly zeros and ones then
// allocates little more than its lists.
const ScriptValue& shared_fraction(int value) {
  static thread_local const ScriptValue zero = ov::new_fraction_value(Rational(0));
  static thread_local const ScriptValue one = ov::new_fraction_value(Rational(1));
  return value ? one : zero;
}

}  // namespace

// x_i / den as a new Fraction, filled in place and brought to lowest terms once.
ScriptValue FractionFreeMatrix::fraction_over_den(std::size_t i) {
  if (x_in_words_) {
    const std::int64_t x = small_x_[i];
    if (x == 0 || x == small_den_) return shared_fraction(x != 0);
    const std::uint64_t a = magnitude(x), den = magnitude(small_den_), g = std::gcd(a, den);
    auto* box = new ov::FractionBox;
    const mpz_ptr num = mpq_numref(box->value.get_mpq_t());
    mpz_set_ui(num, a / g);
    if ((x < 0) != (small_den_ < 0)) mpz_neg(num, num);
    mpz_set_ui(mpq_denref(box->value.get_mpq_t()), den / g);
    return ScriptValue::adopt_box(Tag::Fraction, box);
  }
  const mpz_srcptr x = x_[i].get_mpz_t();
  mpz_srcptr den = small_ ? nullptr : den_.get_mpz_t();
  if (small_) {
    mpz_set_si(t3_.get_mpz_t(), small_den_);
    den = t3_.get_mpz_t();
  }
  if (mpz_sgn(x) == 0) return shared_fraction(0);
  if (mpz_cmp(x, den) == 0) return shared_fraction(1);
  auto* box = new ov::FractionBox;
  const mpz_ptr num = mpq_numref(box->value.get_mpq_t()), d = mpq_denref(box->value.get_mpq_t());
  mpz_gcd(d, x, den);
  mpz_divexact(num, x, d);
  mpz_divexact(d, den, d);
  if (mpz_sgn(d) < 0) {
    mpz_neg(num, num);
    mpz_neg(d, d);
  }
  return ScriptValue::adopt_box(Tag::Fraction, box);
}

ScriptValue FractionFreeMatrix::reduced_rows(std::size_t first_col) {
  const std::size_t rank = pivot_cols_.size();
  std::vector<ValueVec> out(rows);
  for (ValueVec& row : out) row.reserve(cols - first_col);
  std::size_t next_pivot = 0;
  for (std::size_t j = first_col; j < cols; ++j) {
    while (next_pivot < rank && pivot_cols_[next_pivot] < j) ++next_pivot;
    const bool pivot_column = next_pivot < rank && pivot_cols_[next_pivot] == j;
    if (!pivot_column) {
      need_.assign(rank, 1);
      back_substitute(j);
    }
    for (std::size_t i = 0; i < rows; ++i) {
      if (i >= rank) out[i].push_back(shared_fraction(0));  // the rows below the pivots are zero
      else if (pivot_column) out[i].push_back(shared_fraction(i == next_pivot));
      else out[i].push_back(fraction_over_den(i));
    }
  }
  ValueVec list;
  list.reserve(rows);
  for (ValueVec& row : out) list.push_back(ov::value_new_list(std::move(row)));
  return ov::value_new_list(std::move(list));
}

ScriptValue FractionFreeMatrix::reduced_column(std::size_t j, std::size_t count) {
  need_.assign(pivot_cols_.size(), 1);
  back_substitute(j);
  ValueVec out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back(fraction_over_den(i));
  return ov::value_new_list(std::move(out));
}

void FractionFreeMatrix::scaled_rows(std::size_t first_col, std::size_t count, std::vector<ExactInt>& nums,
                                     ExactInt& den) {
  const std::size_t rank = pivot_cols_.size(), width = cols - first_col;
  if (small_) mpz_set_si(den.get_mpz_t(), small_den_);
  else den = den_;
  nums.assign(count * width, ExactInt(0));
  std::size_t next_pivot = 0;
  for (std::size_t j = first_col; j < cols; ++j) {
    while (next_pivot < rank && pivot_cols_[next_pivot] < j) ++next_pivot;
    if (next_pivot < rank && pivot_cols_[next_pivot] == j) {
      if (next_pivot < count) nums[next_pivot * width + (j - first_col)] = den;
      continue;
    }
    need_.assign(rank, 1);
    back_substitute(j);
    for (std::size_t i = 0; i < count && i < rank; ++i) {
      ExactInt& n = nums[i * width + (j - first_col)];
      if (x_in_words_) mpz_set_si(n.get_mpz_t(), small_x_[i]);
      else n = x_[i];
    }
  }
  if (sgn(den) < 0) {
    den = -den;
    for (ExactInt& n : nums) n = -n;
  }
}

}  // namespace la
