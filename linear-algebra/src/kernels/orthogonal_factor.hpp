// The orthogonal polar factor U = A P^-1 of an exact nonsingular A from an MPFR root Y of
// A^T A (or of another Gram matrix, for the sign of a symmetric matrix), with a proved
// bound on how far the factor found lies from U, and the bounds in wide doubles that it
// is taken with. Shared by the polar factors and the leading part of a matrix
// (nearest_root.cpp). Implemented in src/kernels/orthogonal_factor.cpp.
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

#include <optional>

#include "la/float_kernels.hpp"
#include "la/mp_matrix.hpp"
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

}  // namespace la
