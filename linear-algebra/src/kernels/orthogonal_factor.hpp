// The orthogonal polar factor U = A P^-1 of an exact nonsingular A from an MPFR root Y of
// A^T A (or of another Gram matrix, for the sign of a symmetric matrix), with a proved
// bound on how far the factor found lies from U, and the bounds in wide doubles that it
// is taken with. Shared by the polar factors and the leading part of a matrix
// (nearest_root.cpp); and one exact step of Newton's iteration for the polar factor,
// which leaves it as it is and brings a matrix nearly singular in one direction near
// the condition of the factor itself. Implemented in src/kernels/orthogonal_factor.cpp.
//
// With Y within e of P (2-norm) and s no more than Y's smallest eigenvalue, P's smallest
// eigenvalue is at least s - e (Weyl). For any X,
//   U - X = (A - X P) P^-1 = ((A - X Y) + X (Y - P)) P^-1,
// so ||U - X|| <= (||A - X Y|| + ||X|| e) / (s - e), for X an approximation of A Y^-1 that
// leaves A - X Y at the rounding. That residual's entries are fused sums of n products,
// each off by at most n 2^-p of the products' sizes, and A's decimals were rounded to p
// bits: their share is taken with a factor (n + 2) 2^(1-p).
#pragma once

#include <mpfr.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "la/float_kernels.hpp"
#include "la/mp_matrix.hpp"
#include "la/scaled_integers.hpp"
#include "la/symmetric_root.hpp"
#include "la/wide_double.hpp"
#include "ov/result.hpp"

namespace la {

// |x| rounded up, and a positive x rounded down, as wide doubles.
WideDouble magnitude_up(mpfr_srcptr x);
WideDouble positive_down(mpfr_srcptr x);
// A bound held in a wide double as a 64-bit MPFR number, rounded up.
MpReal bound_up(const WideDouble& bound);

// The norms and the bound are taken in wide doubles from numbers rounded away from 0,
// their few hundred roundings covered by a margin of 2^-40 at each step.
inline constexpr double kWideMargin = 1.0 + 0x1p-40;

// ||M||_F from above.
WideDouble frobenius_up(const MpMatrix& M);

// X = A Y^-1 from the inverse W = L^-1 of Y's Cholesky factor: (A W^T) W, W being lower
// triangular; nothing where Y has no Cholesky factor.
ov::ScriptResultOf<std::optional<MpMatrix>> inverse_by_factor(const MpMatrix& Ap, const MpMatrix& Y);

// Y and A over 2^h as pairs of doubles (split_into_pairs), 2^h about Y's largest entry,
// for their products in compensated doubles.
struct UnitPairs {
  DoublePairs Y, A;
  long h = 0;
};
UnitPairs unit_pairs(const PreciseRoot& root, const MpMatrix& Ap);

// X = A Y^-1 from the factor U0 found in doubles, where Y is the root Newton's method
// refined from the start S (at unit size, Y / 2^e) with its eigenvectors Q: one step
// X = U0 + (A - U0 Y) Y^-1 as a pair of doubles, the residual in compensated
// doubles (compensated_residual) and the step in doubles, Y^-1 taken as
// Q diag(1 / sigma) Q^T / 2^e with sigma_k = q_k^T S q_k. It leaves A - X Y some 50 bits
// below A - U0 Y at the cost of double products, where Y's Cholesky factor and its
// inverse would take three in MPFR; nothing where a number of the step is not finite.
ov::ScriptResultOf<std::optional<DoublePairs>> inverse_by_step(const UnitPairs& unit, const DoubleMatrix& U0,
                                                               const RootStart& start);

// U within a proved distance of X: ||U - X|| <= (||A - X Y|| + ||X|| e) / (s - e), the
// residual A - X Y in compensated doubles at unit size (Y and A over 2^h) from X's pairs
// at Newton's precision, where its bound lies far below what is asked of the root
// anyway, else in MPFR with its roundings, (n + 2) 2^(1-p) of ||X|| ||Y|| + ||A||; nothing
// where s - e is not positive.
ov::ScriptResultOf<std::optional<MpReal>> orthogonal_error(const MpMatrix& Ap, const PreciseRoot& root,
                                                           const MpMatrix* X, const DoublePairs* X_pairs,
                                                           const UnitPairs& unit);

// An MPFR matrix within `error` (2-norm, and so entry by entry) of an exact one, or,
// where `radius` holds as many, each entry within its own radius.
struct MpBall {
  MpMatrix Y;
  MpReal error{64};
  std::vector<MpReal> radius;
  const MpReal& radius_at(std::size_t i, std::size_t j) const {
    return radius.empty() ? error : radius[i * Y.cols + j];
  }
};

// P = U^T A, the symmetric factor, from X within `error` of U (2-norm) and A's decimals
// rounded to X's precision (`Ap`). Entry (i, j) of X^T A, a fused sum, lies within
// (error + (n + 2) 2^(1-p) ||x_i||) ||a_j|| of P's, x_i and a_j the columns: for
// (u_i - x_i)^T a_j, for A's rounding to p bits and for the fused sum. P_ij = P_ji is taken
// from the column of A of the two that is the shorter, so that an entry beside a column
// far below A's largest is held to the size of that column.
MpBall stretch_of_orthogonal(const MpMatrix& X, const MpReal& error, const MpMatrix& Ap);

// ---- One exact Newton step ------------------------------------------------------------
//
// For any s > 0, A + s A^-T = U (P + s P^-1): its orthogonal polar factor is A's own, and
// its singular values are sigma + s / sigma over A's. With s near sigma_1 sigma_n they
// lie between the larger of sigma_(n-1) and 2 sqrt(s), and 2 sigma_1: the condition is
// at most about the square root of A's, and near that of U itself, 2 sigma_1 over
// sigma_(n-1) + sigma_n, where A's is sigma_1 / sigma_n. So a matrix nearly singular in
// one direction only, whose factor is no more sensitive to its digits than
// sigma_1 / sigma_(n-1) says, leaves a step whose Gram matrix the roots settle at a
// precision that its own condition, not twice A's binades, asks. It is the first step
// of the scaled Newton iteration X <- (z X + (z X)^-T) / 2, taken exactly on the
// rationals, but for the factor 2 / z.

// The exact inverse, its integers over one denominator, charged as the elimination is
// and to the answer's account at n times the length of A's integers.
ov::ScriptResultOf<ScaledMatrix> exact_inverse(const ScaledMatrix& A);

// log2 of the largest entry of M, to within a bit either way: the length of its largest
// integer less that of the denominator.
long largest_entry_log2(const ScaledMatrix& M);

// A + 2^e A^-T for the exact nonsingular A and its exact `inverse`, 2^e near
// max |a_ij| / max |(A^-1)_ij|, within a factor of about 4n of sigma_1 sigma_n either
// way; its integers over one denominator, nothing brought to lowest terms.
ov::ScriptResultOf<ScaledMatrix> polar_step(const ScaledMatrix& A, const ScaledMatrix& inverse);

// U within `error` of X, and P's ball (stretch_of_orthogonal), from the root Y of the
// step's Gram matrix GB = B^T B at precision p, U = B Y^-1 (A's own factor); nothing
// where the root or its bound is not had there.
struct StepBalls {
  MpMatrix X;
  MpReal error{64};
  MpBall P;
};
ov::ScriptResultOf<std::optional<StepBalls>> step_balls(const ScaledMatrix& A, const ScaledMatrix& B,
                                                        const ScaledMatrix& GB, mpfr_prec_t p);

}  // namespace la
