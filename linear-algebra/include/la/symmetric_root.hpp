// The principal square root of a symmetric positive definite matrix A from its Jacobi
// rotations V^T A V = L + E (L diagonal, E what the rotations leave off it): V (R + F) V^T
// with R = sqrt(L) and F the first-order part of the root that E adds,
// F_pq = E_pq / (r_p + r_q), the solution of R F + F R = E. E is negligible beside L, but
// not beside the small entries of the root of a graded A: the root of
// [[5e-200, 4e-200], [4e-200, 5e200]] has 1.8e-300 off its diagonal, all of it from F.
// Beside it, the root refined by Newton's method in MPFR from a double one.
#pragma once

#include <mpfr.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "la/float_kernels.hpp"
#include "la/jacobi_eigen.hpp"
#include "la/mp_matrix.hpp"
#include "la/wide_double.hpp"
#include "ov/result.hpp"

namespace la {

// V (R + F) V^T from relative_jacobi_eigen's rotations, written once for wide doubles and
// MPFR: the entries on and above the diagonal, mirrored below it, so that the root is
// exactly symmetric; each entry's products rounded one by one and summed once in wide
// doubles, added by fused multiply-adds in MPFR. Nothing when an eigenvalue is not
// positive. 4 n^3 steps in wide doubles, 2 n^3 multiply-adds in MPFR.
ov::ScriptResultOf<std::optional<WideMatrix>> root_from_rotations(const WideEigen& e);
ov::ScriptResultOf<std::optional<MpMatrix>> root_from_rotations(const MpEigen& e);

// R = Y Y - A for Y and A exactly symmetric at one precision: each entry on and above
// the diagonal from -a_ij by fused multiply-adds, mirrored below it; R is made A's shape
// unless it is already. Not charged.
void square_residual(const MpMatrix& Y, const MpMatrix& A, MpMatrix& R);

// A double root to start from, S at unit size (the root of A / 4^exponent), with its
// eigenvectors (the columns of Q).
struct RootStart {
  DoubleMatrix S, Q;
  int exponent = 0;
};

// Newton's method for Y Y = A from the double root, each correction D solving
// Y D + D Y = Y Y - A approximately in the eigenvectors Q of the double root:
// D = Q ((Q^T R Q)_pq / (sigma_p + sigma_q)) Q^T, sigma_p = q_p^T Y q_p the eigenvalues
// of Y as they settle. Only the residual R needs the precision: the correction is
// small, and its doubles carry it to within what Q lacks of the exact eigenvectors,
// which leaves a fraction of each error uncorrected of about the rounding unit times
// the condition number of the root. Some 30 bits are gained per step on an A whose
// condition number is near 1e16, until the rounding of Y Y - A at this precision is
// all that is left. The steps run at unit size (A / 4^h, the root / 2^h), where the
// doubles of R and D neither overflow nor underflow.
//
// The root of `Ap` (A rounded to the precision of its entries, at its own size) refined
// so from `start` for at most 24 steps, until the corrections settle, and scaled back by
// 2^exponent; nothing when an eigenvalue sigma_p comes out not positive.
ov::ScriptResultOf<std::optional<MpMatrix>> newton_square_root(const RootStart& start, const MpMatrix& Ap);

}  // namespace la
