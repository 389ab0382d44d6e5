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
// definite matrix exceeds it). A bound that cannot be shown is an infinity.
#pragma once

#include <mpfr.h>

#include <cstddef>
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
// the size of its row and column.
inline constexpr double kRootTolerance = 1e-12;

// The bound for S and A in doubles at unit size (A divided by 4^h, S by 2^h), A's
// doubles standing for its decimals to within their rounding; `P` is S S with each
// entry's products rounded one by one and summed once (multiply_rounded_matrices). The
// normwise bound ||E|| <= ||R|| / (s_min + x_min) first, then the entrywise one.
ov::ScriptResultOf<double> ordinary_root_error(const DoubleMatrix& S, const DoubleMatrix& A, const DoubleMatrix& P);

// The entrywise bound for a graded S, A's decimals as wide numbers.
ov::ScriptResultOf<double> graded_root_error(const DoubleMatrix& S, const WideMatrix& A);

// The root of A (its exact decimals, row by row) computed at a precision high enough to
// be shown within 2^-64 of the size of its smallest row and column, with that bound:
// rounded to doubles, it is the exact root rounded once, entry by entry, but for
// entries of X within a few units of the 64th bit of a tie between two doubles.
struct PreciseRoot {
  MpMatrix Y;            // exactly symmetric
  MpReal error{64};      // ||Y - X||_2 is at most this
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
// The root by Jacobi rotations at the `precisions`; nothing past them.
ov::ScriptResultOf<std::optional<PreciseRoot>> rotated_root(std::span<const ov::Rational> A, std::size_t n,
                                                            RootPrecisions precisions);

// Y rounded entry by entry to the nearest double, mirrored so that it is exactly
// symmetric.
DoubleMatrix rounded_root(const PreciseRoot& root);

// The largest of (|S_ij - Y_ij| + ||Y - X||) / sqrt(s_ii s_jj) over the entries of a
// double S, an entry below the normal range granted half the subnormal spacing.
double error_against(const PreciseRoot& root, const DoubleMatrix& S);

}  // namespace la::matrices
