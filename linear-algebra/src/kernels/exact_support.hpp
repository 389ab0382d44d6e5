// Pieces shared by the exact kernels: a fraction-free workspace for exact elimination,
// and the few runtime operations on sequences the kernels need.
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

// A rows x cols matrix of rationals M held fraction-free, as FLINT and the textbooks do:
// row i is first multiplied by the lcm s_i of its denominators, which changes neither
// its reduced form nor, up to the factor prod s_i, its determinant; elimination then runs
// on integers B with one running denominator (the last pivot), every update
//     B[i][j] <- (p B[i][j] - B[i][c] B[r][j]) / den
// being an exact division, because every entry is a minor of the scaled matrix. So no
// gcd is ever taken inside the loops; each output entry B[i][j] / den is brought to
// lowest terms once. A row not yet holding a pivot has the value M_work[i][j] =
// B[i][j] / (den s_i) of the same row in rational Gaussian elimination, which is how
// pivots are chosen by magnitude and how zero tests agree with it.
//
// Entries stay in machine words while every product fits (the check is exact: a quotient
// is kept only when it multiplies back to the 128-bit numerator); the first update that
// would not fit moves the whole matrix to GMP integers and carries on there.
class FractionFreeMatrix {
 public:
  std::size_t rows = 0;
  std::size_t cols = 0;

  // Loads the first n_rows rows, reading n_cols entries of each; every row must be a
  // List or Tuple with at least n_cols entries (exactly n_cols when exact_cols), and
  // every entry read a Fraction. False (and nothing loaded) otherwise. When skip_row or
  // skip_col is given, that row or column of the argument is left out.
  bool load(const ValueVec& row_values, std::size_t n_rows, std::size_t n_cols, bool exact_cols);
  bool load_minor(const ValueVec& row_values, std::size_t skip_row, std::size_t skip_col);
  // Loads the n square rows of A followed by one column: b's items when b is given,
  // else the n columns of the identity. Same conditions as load, b's items included.
  bool load_augmented(const ValueVec& row_values, std::size_t n, const ValueVec* b);

  bool is_zero(std::size_t i, std::size_t j) const;
  // |M_work[a][c]| < |M_work[b][c]| for two rows that hold no pivot yet.
  bool abs_less(std::size_t a, std::size_t b, std::size_t c);
  void swap_rows(std::size_t i, std::size_t j);

  // With the pivot B[r][c], every row i in [first_row, rows) other than r becomes
  // (p row_i - B[i][c] row_r) / den over the columns from starts[i] on (the entries
  // before are zero in both rows), and den becomes p. Rows above r are reduced too when
  // first_row is below r: Gauss-Jordan; first_row = r + 1 is Gaussian elimination.
  void eliminate(std::size_t r, std::size_t c, std::size_t first_row, const std::vector<std::size_t>& starts);

  // The value B[i][j] / den of entry (i, j) as a new Fraction, brought to lowest terms
  // once: after Gauss-Jordan the reduced form itself, since the pivot rows are
  // normalised by the shared denominator.
  ScriptValue reduced_value(std::size_t i, std::size_t j) const;
  // sign * B[i][i] / prod s_i: after Gaussian elimination to the last row, the
  // determinant of M, since the last pivot is the determinant of the scaled matrix.
  ScriptValue scaled_determinant(std::size_t last, int sign) const;
  // The rows as a List of Lists of reduced values, from column first_col on.
  ScriptValue to_value(std::size_t first_col = 0) const;

 private:
  bool prepare(const ValueVec& row_values, std::size_t n_rows, std::size_t n_cols, std::size_t skip_row,
               std::size_t skip_col, const ValueVec* extra, bool identity);
  void promote();
  bool prepare_words();
  void write_reduced(std::size_t i, std::size_t j, mpq_ptr out) const;

  bool small_ = true;           // entries in small_entries_, else in big_entries_
  bool uniform_scale_ = true;   // every s_i equal: magnitudes compare without products
  std::vector<std::int64_t> small_entries_, small_scales_, small_row_;
  std::int64_t small_den_ = 1;
  std::vector<ov::ExactInt> big_entries_, scales_;  // scales_ in step with small_scales_ only after promote()
  std::vector<const Rational*> cells_;  // the rationals being loaded, row by row
  ov::ExactInt den_, t1_, t2_;  // den_ in step with small_den_ only after promote()
};

// This thread's workspace while no other kernel call holds it, else a fresh one.
class WorkspaceLease {
 public:
  WorkspaceLease();
  ~WorkspaceLease();
  WorkspaceLease(const WorkspaceLease&) = delete;
  WorkspaceLease& operator=(const WorkspaceLease&) = delete;
  FractionFreeMatrix& operator*() const { return *work_; }

 private:
  FractionFreeMatrix* work_;
  std::unique_ptr<FractionFreeMatrix> own_;
};

// The determinant of the square matrix loaded in W, by Gaussian elimination with the
// charges of the rational loop; W is left reduced.
ScriptResult determinant_of_loaded(FractionFreeMatrix& W);

// x[i] for an integer index, through the runtime's subscription.
ScriptResult item_at(const ScriptValue& seq, std::int64_t index);

}  // namespace la
