// Pieces shared by the exact kernels: a dense workspace of GMP rationals for the
// in-place path, and the few runtime operations on sequences the kernels need.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la {

using ov::Rational;
using ov::ScriptResult;
using ov::ScriptValue;
using ov::ValueVec;

// Charges n steps: at once when all fit under the limit, else one at a time up to the
// first that fails, so the count and the flag end as n single charges would leave them.
ov::ScriptStatus charge_steps(std::size_t n);

// A rows x cols matrix of rationals kept row by row as integer numerators over one
// positive denominator per row, in lowest terms as a whole. Row operations then cost
// integer products and one gcd pass instead of a gcd per entry, and an exchange of rows
// is an exchange of two indices. The values are exactly those of the rationals.
class ExactWork {
 public:
  std::size_t rows = 0;
  std::size_t cols = 0;

  // Loads the first n_rows rows, reading n_cols entries of each; every row must be a
  // List or Tuple with at least n_cols entries (exactly n_cols when exact_cols), and
  // every entry read a Fraction. False (and nothing loaded) otherwise.
  bool load(const ValueVec& row_values, std::size_t n_rows, std::size_t n_cols, bool exact_cols);
  // Loads the n square rows of A followed by one column: b's items when b is given,
  // else the n columns of the identity. Same conditions as load, b's items included.
  bool load_augmented(const ValueVec& row_values, std::size_t n, const ValueVec* b);

  bool is_zero(std::size_t i, std::size_t j) const { return sgn(num(i, j)) == 0; }
  // |M[a][c]| < |M[b][c]|
  bool abs_less(std::size_t a, std::size_t b, std::size_t c);
  Rational value(std::size_t i, std::size_t j) const;
  void swap_rows(std::size_t i, std::size_t j) { std::swap(order_[i], order_[j]); }

  // Row r divided by its entry in column c (which must not be zero).
  void scale_row_to_pivot(std::size_t r, std::size_t c);
  // Row i minus M[i][c] times row r, where M[r][c] is 1: columns from_col on.
  void eliminate_with_unit_pivot(std::size_t i, std::size_t r, std::size_t c, std::size_t from_col);
  // Row i minus (M[i][k] / M[k][k]) times row k, over columns k on.
  void eliminate_below(std::size_t i, std::size_t k);

  // The rows as a List of Lists of Fractions, from column first_col on.
  ScriptValue to_value(std::size_t first_col = 0) const;

 private:
  const ov::ExactInt& num(std::size_t i, std::size_t j) const { return nums_[order_[i] * cols + j]; }
  ov::ExactInt& num(std::size_t i, std::size_t j) { return nums_[order_[i] * cols + j]; }
  ov::ExactInt& den(std::size_t i) { return dens_[order_[i]]; }
  const ov::ExactInt& den(std::size_t i) const { return dens_[order_[i]]; }
  // Divides row i (columns from_col on, and its denominator) by their common factor.
  void reduce_row(std::size_t i, std::size_t from_col);
  void combine_rows(std::size_t i, std::size_t r, const ov::ExactInt& p, std::size_t c, std::size_t from_col);
  void prepare(std::size_t n_rows, std::size_t n_cols);
  void set_row_from(std::size_t i, const ValueVec& row, std::size_t n_read, const ScriptValue* extra);

  std::vector<ov::ExactInt> nums_;
  std::vector<ov::ExactInt> dens_;
  std::vector<std::size_t> order_;
  ov::ExactInt t1_, t2_, g_, f_, q_, pivot_;  // scratch, reused without allocating
};

// This thread's workspace while no other kernel call holds it, else a fresh one.
class WorkspaceLease {
 public:
  WorkspaceLease();
  ~WorkspaceLease();
  WorkspaceLease(const WorkspaceLease&) = delete;
  WorkspaceLease& operator=(const WorkspaceLease&) = delete;
  ExactWork& operator*() const { return *work_; }

 private:
  ExactWork* work_;
  std::unique_ptr<ExactWork> own_;
};

// x[i] for an integer index, through the runtime's subscription.
ScriptResult item_at(const ScriptValue& seq, std::int64_t index);

}  // namespace la
