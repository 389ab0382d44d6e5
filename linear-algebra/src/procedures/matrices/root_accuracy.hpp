// How close a square root S of a symmetric positive definite A lies to the exact root X
// of the decimals typed, and the root computed again in MPFR where the double one cannot
// be shown close enough.
//
// A small residual S S - A does not make S accurate. With E = X - S,
//   S E + E S = -(S S - A) - E E,
// so the part of the residual along eigenvectors of S of eigenvalues s_p and s_q comes
// back in E divided by s_p + s_q: an ill-conditioned A turns a residual of rounding
// size into an error far above it. Every bound here is of E itself, each entry
// relative to sqrt(s_ii s_jj), the size of its row and column (no entry of a positive
// definite matrix exceeds it); for a graded A, whose root's entries lie far below the
// size of their rows and columns by the grading itself, relative to each entry's own
// size. A bound that cannot be shown is an infinity.
#pragma once

#include <mpfr.h>

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "la/float_kernels.hpp"
#include "la/mp_matrix.hpp"
#include "la/symmetric_root.hpp"
#include "la/wide_double.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la::matrices {

// Every root shown has each entry within this of the exact root's entry, relative to
// the size of its row and column, and for a graded A relative to its own size wherever a
// precision up to kLargestRootPrecision shows it so.
inline constexpr double kRootTolerance = 1e-12;

// Which entries of the root are 0 exactly: those whose row and column lie in different
// blocks of A, the sets of indices its nonzero entries join. A permutation makes such an
// A block diagonal with these blocks, and its root with it.
class RootBlocks {
 public:
  explicit RootBlocks(const WideMatrix& A);
  bool apart(std::size_t i, std::size_t j) const { return block_[i] != block_[j]; }

 private:
  std::vector<std::size_t> block_;
};

// The bound for S and A in doubles at unit size (A divided by 4^h, S by 2^h), A's
// doubles standing for its decimals to within their rounding; `P` is S S with each
// entry's products rounded one by one and summed once (multiply_rounded_matrices). The
// normwise bound ||E|| <= ||R|| / (s_min + x_min) first, then the entrywise one.
ov::ScriptResultOf<double> ordinary_root_error(const DoubleMatrix& S, const DoubleMatrix& A, const DoubleMatrix& P);

// The entrywise bound for a graded S, A's decimals as wide numbers, measured both ways:
// each entry beyond half the subnormal spacing relative to the least size its exact
// entry can have (an entry the blocks make 0 must be 0), and relative to its row and
// column. Infinities where no bound is shown.
struct GradedRootError {
  double own_size = std::numeric_limits<double>::infinity();
  double rows_and_columns = std::numeric_limits<double>::infinity();
};
ov::ScriptResultOf<GradedRootError> graded_root_error(const DoubleMatrix& S, const WideMatrix& A,
                                                      const RootBlocks& blocks);

// The root of A (its exact decimals, row by row) computed at a precision high enough to
// be shown within 2^-64 of the size of its smallest row and column, or of each entry's
// own size, with that bound: rounded to doubles, it is the exact root rounded once, entry
// by entry, but for entries of X within a few units of the 64th bit of a tie between
// two doubles (and at own sizes, but for entries of X below half the subnormal spacing,
// which round to 0).
struct PreciseRoot {
  MpMatrix Y;             // exactly symmetric
  MpReal error{64};       // ||Y - X||_2 is at most this
  bool own_size = false;  // within 2^-64 of each entry's own size
};

// The precisions at which the rotations take the root: `estimated` from the condition
// number of A as the double method finds it (far off where that is huge), then twice as
// many each time the bound does not reach 2^-64, up to `sufficient`, at which the root
// can surely be shown close enough, and at most kLargestRootPrecision.
inline constexpr mpfr_prec_t kLargestRootPrecision = 8192;
struct RootPrecisions {
  mpfr_prec_t estimated = 128;
  mpfr_prec_t sufficient = kLargestRootPrecision;
};
// The precision for a condition number of 2^log2_condition (128 for an unknown one).
mpfr_prec_t precision_for_condition(double log2_condition);
// Beyond the bits of tr(A)^n / det(A), which bounds ||A||_F / lambda_min(A) from above:
// often far more than needed where the eigenvalues of A are spread.
mpfr_prec_t sufficient_root_precision(std::span<const ov::Rational> A, const ov::Rational& determinant, std::size_t n);

// The root by Newton's method from `start` at 128 bits, enough for a condition number
// up to about 1e15; nothing where it does not settle there.
ov::ScriptResultOf<std::optional<PreciseRoot>> newton_root(std::span<const ov::Rational> A, std::size_t n,
                                                           const RootStart& start);
// The root by Jacobi rotations at the `precisions`; nothing past them. With the blocks
// of a graded A, the precisions go on past `sufficient` up to kLargestRootPrecision,
// each the larger of twice the last and what the last one's error lacks for the
// smallest entry, until the root is shown close at every entry's own size; where none
// is, the first one shown close at the size of the rows and columns.
ov::ScriptResultOf<std::optional<PreciseRoot>> rotated_root(std::span<const ov::Rational> A, std::size_t n,
                                                            RootPrecisions precisions, const RootBlocks* blocks);

// Y rounded entry by entry to the nearest double, mirrored so that it is exactly
// symmetric.
DoubleMatrix rounded_root(const PreciseRoot& root);

// The largest of (|S_ij - Y_ij| + ||Y - X||) / sqrt(s_ii s_jj) over the entries of a
// double S, an entry below the normal range granted half the subnormal spacing; with the
// blocks of a graded A and a root close at own sizes, each relative to |Y_ij| - ||Y - X||
// instead, an entry the blocks make 0 having to be 0.
double error_against(const PreciseRoot& root, const DoubleMatrix& S, const RootBlocks* blocks);

}  // namespace la::matrices
