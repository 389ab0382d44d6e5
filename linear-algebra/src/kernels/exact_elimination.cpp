// Gaussian and Gauss-Jordan elimination in exact rational arithmetic.
//
// The entries are Fractions (every caller converts its input with to_exact_matrix). The
// elimination runs fraction-free on integers with one running denominator
// (FractionFreeMatrix): the same pivots, the same zero tests and the same values as
// rational elimination, with every step charged as the runtime's operators would charge
// it, and script values made only for the result. Gauss-Jordan results are read off the
// pivot rows by back-substitution rather than by reducing the rows above each pivot.
#include "la/exact_kernels.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "kernels/exact_support.hpp"
#include "kernels/fraction_free_matrix.hpp"
#include "la/enclosure.hpp"
#include "la/input_parsing.hpp"
#include "la/prime_residues.hpp"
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

// Every caller converts its input with to_exact_matrix, so an entry that is no Fraction
// (or a row of another length) is a defect of the caller.
ScriptError not_fractions() { return ScriptError::type("exact elimination needs rectangular rows of Fractions"); }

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
namespace {

// Gaussian elimination of the square matrix loaded in W, with partial pivoting or with
// the rows as they stand; the row order is recorded where `order` is given (order[i] the
// loaded row in position i). The number of pivot rows reached: n, or the column where
// no pivot is found.
ov::ScriptResultOf<std::size_t> eliminate_loaded(FractionFreeMatrix& W, bool pivoting, int& sign,
                                                 std::vector<std::size_t>* order) {
  const std::size_t n = W.rows;
  sign = 1;
  if (order) {
    order->resize(n);
    for (std::size_t i = 0; i < n; ++i) (*order)[i] = i;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t p = pivoting ? OV_TRY(choose_pivot(W, k, k)) : k;
    if (W.is_zero(p, k)) return k;
    if (p != k) {
      W.swap_rows(p, k);
      if (order) std::swap((*order)[p], (*order)[k]);
      sign = -sign;
    }
    OV_TRY(charge_steps(2 + (n - k - 1) + 2 * (n - k) * nonzero_below(W, k, k)));
    if (k + 1 < n) W.eliminate_below(k, k);
  }
  return n;
}

std::vector<WideDouble> pivots_of_loaded(const FractionFreeMatrix& W) {
  std::vector<WideDouble> pivots(W.rows);
  for (std::size_t k = 0; k < W.rows; ++k) pivots[k] = W.pivot_size(k);
  return pivots;
}

}  // namespace

ScriptResult determinant_of_loaded(FractionFreeMatrix& W) {
  const std::size_t n = W.rows;
  if (n == 0) return ov::new_fraction_value(Rational(1));
  int sign = 1;
  if (OV_TRY(eliminate_loaded(W, true, sign, nullptr)) < n) return ov::new_fraction_value(Rational(0));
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

// [A | b], or [A | I] without b, loaded into W and brought to reduced form with the
// charges of the rational loop; the refusal when A is singular.
ov::ScriptStatus reduce_with_right_side(FractionFreeMatrix& W, const ValueVec& rows, const ValueVec* b) {
  const std::size_t n = rows.size();
  // zip(A, b) with b short leaves fewer equations than unknowns.
  if (b && b->size() < n) return ScriptError::value(std::string(kSingularSystem));
  if (n == 0 || !W.load_augmented(rows, n, b)) return not_fractions();
  OV_TRY(charge_steps(n));  // list(row) + [bi], or + the identity row, for every row
  std::vector<std::size_t> pivots;
  OV_TRY(rref_in_place(W, pivots));
  if (!pivots_are_leading(pivots, n, b == nullptr)) {
    return ScriptError::value(std::string(b ? kSingularSystem : kSingularMatrix));
  }
  return ov::Ok{};
}

}  // namespace

ov::ScriptResultOf<ExactPivoting> exact_partial_pivoting(const ScriptValue& M) {
  WorkspaceLease lease;
  FractionFreeMatrix& W = *lease;
  const ValueVec* rows = sequence_items(M);
  if (!rows || !W.load(*rows, rows->size(), rows->size(), false)) return not_fractions();
  ExactPivoting found;
  const std::size_t n = W.rows;
  int sign = 1;
  if (n == 0) return found;
  if (OV_TRY(eliminate_loaded(W, true, sign, &found.order)) < n) {
    found.determinant = 0;
    return found;
  }
  found.determinant = ov::fraction_of(W.scaled_determinant(n - 1, sign));
  found.pivots = pivots_of_loaded(W);
  return found;
}

namespace {

// The sign of the determinant by Gaussian elimination in enclosures at `precision`
// (enclosure.hpp): any pivot whose enclosure holds no 0 is a nonzero exact pivot, so the
// signs of the pivots and of the row exchanges give the sign exactly, whichever rows are
// taken. Nothing where every
// candidate in a column holds 0.
std::optional<int> enclosed_determinant_sign(std::span<const Rational> entries, std::size_t n,
                                             mpfr_prec_t precision) {
  std::vector<Enclosure> M(n * n, Enclosure(precision));
  for (std::size_t k = 0; k < n * n; ++k) M[k].set(entries[k]);
  int sign = 1;
  // The candidate of largest size among those known to a few bits, so that the
  // enclosures widen as little as elimination in doubles would; else any holding no 0.
  const auto pivot_row = [&](std::size_t k) {
    std::size_t p = n;
    std::optional<WideDouble> largest;
    for (std::size_t r = k; r < n; ++r) {
      const std::optional<WideDouble> size = M[r * n + k].narrow_value(8);
      if (size && (!largest || smaller_magnitude(*largest, *size))) {
        largest = size;
        p = r;
      }
    }
    for (std::size_t r = k; p == n && r < n; ++r) {
      if (!M[r * n + k].holds_zero()) p = r;
    }
    if (p != k && p != n) sign = -sign;
    return p;
  };
  const auto take = [&](std::size_t k) {
    sign *= *M[k * n + k].sign();
    return true;
  };
  if (!eliminate_enclosed(M, n, n, pivot_row, take)) return std::nullopt;
  return sign;
}

// Whether the determinant is 0 modulo 2^61 - 1 (a denominator divisible by the prime
// counts as 0): then it is 0, or the prime divides it by a chance of about 2^-61, and no
// precision of the enclosures settles it.
bool determinant_vanishes_modulo_prime(std::span<const Rational> entries, std::size_t n) {
  std::optional<std::vector<std::uint64_t>> M = residues::of_all(entries);
  return !M || residues::elimination_stops(*M, n, /*exchange_rows=*/true);
}

}  // namespace

// In enclosures first, where a few thousand bits hold the cancellation, charged as a
// dense exact elimination; then exactly, at once where the determinant is 0 modulo a
// prime.
ov::ScriptResultOf<int> exact_determinant_sign(std::span<const Rational> entries, std::size_t n) {
  // Integers of a word's half cost the elimination less than the filters.
  const bool short_integers = std::all_of(entries.begin(), entries.end(), [](const Rational& x) {
    return mpz_sizeinbase(x.get_num_mpz_t(), 2) <= 32 && mpz_sizeinbase(x.get_den_mpz_t(), 2) <= 32;
  });
  const bool exactly = short_integers || determinant_vanishes_modulo_prime(entries, n);
  for (const mpfr_prec_t precision : kEnclosurePrecisions) {
    if (exactly) break;
    if (precision > 8192) break;
    if (const std::optional<int> sign = enclosed_determinant_sign(entries, n, precision)) {
      for (std::size_t k = 0; k < n; ++k) OV_TRY(charge_steps(2 + (n - k - 1) + 2 * (n - k) * (n - k - 1)));
      return *sign;
    }
  }
  WorkspaceLease lease;
  FractionFreeMatrix& W = *lease;
  W.load_rationals(entries, n, n);
  int sign = 1;
  if (OV_TRY(eliminate_loaded(W, true, sign, nullptr)) < n) return 0;
  return n == 0 ? 1 : sgn(ov::fraction_of(W.scaled_determinant(n - 1, sign)));
}

ScriptResult compute_exact_determinant(const ScriptValue& M) {
  WorkspaceLease lease;
  FractionFreeMatrix& W = *lease;
  const ValueVec* rows = sequence_items(M);
  if (!rows || !W.load(*rows, rows->size(), rows->size(), false)) return not_fractions();
  return determinant_of_loaded(W);
}

namespace {

// Loads M into W: rows, all of Fractions and of the first row's length.
ov::ScriptStatus load_rows(FractionFreeMatrix& W, const ScriptValue& M) {
  const ValueVec* rows = sequence_items(M);
  if (rows && rows->empty()) return ScriptError::index();  // M[0] of no rows
  const ValueVec* first = rows ? sequence_items(rows->front()) : nullptr;
  if (!first || !W.load(*rows, rows->size(), first->size(), true)) return not_fractions();
  return ov::Ok{};
}

}  // namespace

ScriptResult compute_exact_rref(const ScriptValue& M) {
  WorkspaceLease lease;
  FractionFreeMatrix& W = *lease;
  OV_TRY(load_rows(W, M));
  std::vector<std::size_t> pivots;
  OV_TRY(rref_in_place(W, pivots));
  return ov::value_new_tuple({W.reduced_rows(), pivots_value(pivots)});
}

ScriptResult compute_exact_rank(const ScriptValue& M) {
  WorkspaceLease lease;
  FractionFreeMatrix& W = *lease;
  OV_TRY(load_rows(W, M));
  std::vector<std::size_t> pivots;
  OV_TRY(rref_in_place(W, pivots));
  return ScriptValue::from_int(static_cast<std::int64_t>(pivots.size()));
}

ScriptResult solve_exact_system(const ScriptValue& A, const ScriptValue& b) {
  const ValueVec* rows = sequence_items(A);
  const ValueVec* rhs = sequence_items(b);
  if (!rows || !rhs) return ScriptError::type("object is not iterable");
  const std::size_t n = rows->size();
  WorkspaceLease lease;
  OV_TRY(reduce_with_right_side(*lease, *rows, rhs));
  return (*lease).reduced_column(n, n);
}

ov::ScriptResultOf<ScaledIntegers> solve_exact_system_scaled(const ScriptValue& A, const ScriptValue& b) {
  const ValueVec* rows = sequence_items(A);
  const ValueVec* rhs = sequence_items(b);
  if (!rows || !rhs) return ScriptError::type("object is not iterable");
  const std::size_t n = rows->size();
  WorkspaceLease lease;
  OV_TRY(reduce_with_right_side(*lease, *rows, rhs));
  ScaledIntegers x;
  (*lease).scaled_rows(n, n, x.nums, x.den);
  return x;
}

ov::ScriptResultOf<ScaledMatrix> invert_exact_matrix_scaled(const ScriptValue& A) {
  const ValueVec* rows = sequence_items(A);
  if (!rows) return ScriptError::type("object is not iterable");
  const std::size_t n = rows->size();
  WorkspaceLease lease;
  OV_TRY(reduce_with_right_side(*lease, *rows, nullptr));
  ScaledMatrix inverse;
  inverse.rows = inverse.cols = n;
  (*lease).scaled_rows(n, n, inverse.nums, inverse.den);
  return inverse;
}

namespace {
// The entries of M, and of B beside it where given, row by row as rationals.
std::vector<Rational> rationals_beside(const ScaledMatrix& M, const ScaledMatrix* B) {
  const std::size_t width = M.cols + (B ? B->cols : 0);
  std::vector<Rational> entries(M.rows * width);
  for (std::size_t i = 0; i < M.rows; ++i) {
    for (std::size_t j = 0; j < width; ++j) {
      Rational& x = entries[i * width + j];
      x = j < M.cols ? Rational(M.at(i, j), M.den) : Rational(B->at(i, j - M.cols), B->den);
      x.canonicalize();
    }
  }
  return entries;
}
}  // namespace

ov::ScriptResultOf<std::size_t> exact_rank_scaled(const ScaledMatrix& M) {
  // Held while the workspace reads them.
  const std::vector<Rational> entries = rationals_beside(M, nullptr);
  WorkspaceLease lease;
  FractionFreeMatrix& W = *lease;
  W.load_rationals(entries, M.rows, M.cols);
  std::vector<std::size_t> pivots;
  OV_TRY(rref_in_place(W, pivots));
  return pivots.size();
}

ov::ScriptResultOf<ScaledMatrix> solve_exact_scaled(const ScaledMatrix& M, const ScaledMatrix& B) {
  const std::size_t n = M.rows, width = M.cols + B.cols;
  // [M | B], held while the workspace reads it.
  const std::vector<Rational> entries = rationals_beside(M, &B);
  WorkspaceLease lease;
  FractionFreeMatrix& W = *lease;
  W.load_rationals(entries, n, width);
  std::vector<std::size_t> pivots;
  OV_TRY(rref_in_place(W, pivots));
  if (!pivots_are_leading(pivots, n, true)) return ScriptError::value(std::string(kSingularMatrix));
  ScaledMatrix X;
  X.rows = n;
  X.cols = B.cols;
  W.scaled_rows(n, n, X.nums, X.den);
  return X;
}

ScriptResult invert_exact_matrix(const ScriptValue& A) {
  const ValueVec* rows = sequence_items(A);
  if (!rows) return ScriptError::type("object is not iterable");
  const std::size_t n = rows->size();
  WorkspaceLease lease;
  OV_TRY(reduce_with_right_side(*lease, *rows, nullptr));
  return (*lease).reduced_rows(n);
}

}  // namespace la
