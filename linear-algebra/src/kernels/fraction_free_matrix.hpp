// The fraction-free workspace of the exact elimination kernels.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/wide_double.hpp"

namespace la {

// A rows x cols matrix of rationals M held fraction-free:
// row i is first multiplied by the lcm s_i of its denominators, which changes neither
// its reduced form nor, up to the factor prod s_i, its determinant; Gaussian elimination
// then runs on integers B with one running denominator den (the last pivot), each row
// below the pivot B[r][c] becoming
//     B[i][j] <- (p B[i][j] - B[i][c] B[r][j]) / den
// by an exact division, because every entry is a minor of the scaled matrix (Bareiss).
// No gcd is taken inside the loops; each output entry is brought to lowest terms once.
// A row below the pivots has the value M_work[i][j] = B[i][j] / (den s_i) of the same
// row in rational elimination, which is how pivots are chosen by magnitude and how the
// zero tests agree with it.
//
// The reduced form is not built row operation by row operation: the pivot rows stay as
// Gaussian elimination left them (U), and an entry of the Gauss-Jordan form is found by
// back-substitution in U when it is needed, exactly for the result, and for the zero
// tests that the step charges of Gauss-Jordan elimination depend on first modulo a
// prime: a nonzero residue proves a nonzero entry, and only a zero residue is settled
// exactly. So the rows above a pivot cost no big-integer work while they are reduced.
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
  // every entry read a Fraction. False (and nothing loaded) otherwise.
  bool load(const ValueVec& row_values, std::size_t n_rows, std::size_t n_cols, bool exact_cols);
  // The square rows without row skip_row and column skip_col; every row must be a List
  // or Tuple of as many Fractions as there are rows.
  bool load_minor(const ValueVec& row_values, std::size_t skip_row, std::size_t skip_col);
  // Loads the n square rows of A followed by one column: b's items when b is given,
  // else the n columns of the identity. Same conditions as load, b's items included.
  bool load_augmented(const ValueVec& row_values, std::size_t n, const ValueVec* b);
  // Loads n_rows x n_cols rationals given row by row (held by the caller while loaded).
  void load_rationals(std::span<const Rational> entries, std::size_t n_rows, std::size_t n_cols);

  bool is_zero(std::size_t i, std::size_t j) const;
  // |M_work[a][c]| < |M_work[b][c]| for two rows below the pivot rows.
  bool abs_less(std::size_t a, std::size_t b, std::size_t c);
  void swap_rows(std::size_t i, std::size_t j);

  // With the pivot B[r][c], every row below r becomes (p row_i - B[i][c] row_r) / den
  // from column c on, and den becomes p.
  void eliminate_below(std::size_t r, std::size_t c);
  // sign * B[last][last] / prod s_i: after Gaussian elimination to the last row, the
  // determinant of M as a new Fraction, since the last pivot is the scaled determinant.
  ScriptValue scaled_determinant(std::size_t last, int sign) const;
  // B[i][j] and the scale s_i of row i as they stand.
  void entry_value(std::size_t i, std::size_t j, ov::ExactInt& out) const;
  void row_scale(std::size_t i, ov::ExactInt& out) const;
  // After Gaussian elimination through pivot row k, the pivot of rational elimination
  // there, B[k][k] / (B[k-1][k-1] s_k) (the denominator 1 for k = 0), to within a few
  // units of 2^-52 of its size (leading_bits of each integer).
  WideDouble pivot_size(std::size_t k) const;

  // Gauss-Jordan elimination: the pivot rows are rows 0, 1, ... in the order they are
  // added, each added (with its pivot column) right after its elimination step.
  void add_pivot_row(std::size_t c);
  // How many pivot rows have a nonzero entry in column c in the Gauss-Jordan form
  // reached so far: the rows above the next pivot that its step changes.
  std::size_t nonzero_above(std::size_t c);
  // The reduced row echelon form as a List of row Lists of Fractions, columns from
  // first_col on; and column j of its first `count` rows as a List.
  ScriptValue reduced_rows(std::size_t first_col = 0);
  ScriptValue reduced_column(std::size_t j, std::size_t count);
  // The first `count` rows of the reduced form, columns from first_col on, row by row
  // as integers over one positive denominator, nothing brought to lowest terms.
  void scaled_rows(std::size_t first_col, std::size_t count, std::vector<ov::ExactInt>& nums, ov::ExactInt& den);

 private:
  void prepare(const ValueVec& row_values, std::size_t n_rows, std::size_t n_cols, std::size_t skip_row,
               std::size_t skip_col, const ValueVec* extra, bool identity);
  // Scales the rows of cells_ (rows x cols) to integers, in words when all of them fit.
  void scale_cells();
  bool prepare_words();
  void promote();
  mpz_srcptr entry(std::size_t i, std::size_t j, mpz_ptr scratch) const;
  std::uint32_t residue(std::size_t i, std::size_t j) const;
  // x_i = den * (entry (i, j) of the Gauss-Jordan form) for the pivot rows i marked in
  // need_, by exact back-substitution, in words when they all fit (x_in_words_); the
  // others are left as they were.
  void back_substitute(std::size_t j);
  bool back_substitute_words(std::size_t j);
  bool x_nonzero(std::size_t i) const;
  // x_i / den as a new Fraction.
  ScriptValue fraction_over_den(std::size_t i);

  bool small_ = true;           // entries in small_entries_, else in big_entries_
  bool uniform_scale_ = true;   // every s_i equal: magnitudes compare without products
  std::vector<std::int64_t> small_entries_, small_scales_, small_row_;
  std::int64_t small_den_ = 1;
  std::vector<ov::ExactInt> big_entries_, scales_;  // scales_ in step with small_scales_ only after promote()
  ov::ExactInt den_, t1_, t2_, t3_;  // den_ in step with small_den_ only after promote()
  std::vector<const Rational*> cells_;  // the rationals being loaded, row by row

  // Gauss-Jordan: the pivot columns, the pivot rows modulo the prime with the inverses
  // of their pivots, whether every pivot had one, and the back-substitution's scratch.
  std::vector<std::size_t> pivot_cols_;
  std::vector<std::uint32_t> residues_, pivot_inverses_;
  bool residues_usable_ = true;
  std::vector<std::uint64_t> residue_x_;
  std::vector<unsigned char> need_;
  std::vector<ov::ExactInt> x_;
  std::vector<std::int64_t> small_x_;
  bool x_in_words_ = false;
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
// charges of the rational loop; W is left eliminated.
ScriptResult determinant_of_loaded(FractionFreeMatrix& W);

}  // namespace la
