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

// Y rounded entry by entry to the nearest double, mirrored so that it is exactly
// symmetric.
DoubleMatrix rounded_root(const PreciseRoot& root);

// The largest of (|S_ij - Y_ij| + ||Y - X||) / sqrt(s_ii s_jj) over the entries of a
// double S, an entry below the normal range granted half the subnormal spacing; with the
// blocks of a graded A and a root close at own sizes, each relative to |Y_ij| - ||Y - X||
// instead, an entry the blocks make 0 having to be 0.
double error_against(const PreciseRoot& root, const DoubleMatrix& S, const RootBlocks* blocks);

}  // namespace la::matrices
