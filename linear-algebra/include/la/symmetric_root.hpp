// The principal square root of a symmetric positive definite matrix A from its Jacobi
// rotations V^T A V = L + E (L diagonal, E what the rotations leave off it): V (R + F) V^T
// with R = sqrt(L) and F the first-order part of the root that E adds,
// F_pq = E_pq / (r_p + r_q), the solution of R F + F R = E. E is negligible beside L, but
// not beside the small entries of the root of a graded A: the root of
// [[5e-200, 4e-200], [4e-200, 5e200]] has 1.8e-300 off its diagonal, all of it from F.
// Beside it, the root refined by Newton's method in MPFR from a double one, and the
// bound on how far an MPFR root lies from the exact root of the decimals typed.
#pragma once

#include <mpfr.h>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "la/float_kernels.hpp"
#include "la/function_ref.hpp"
#include "la/jacobi_eigen.hpp"
#include "la/mp_matrix.hpp"
#include "la/scaled_integers.hpp"
#include "la/wide_double.hpp"
#include "ov/exact.hpp"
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

// A matrix as two doubles per entry, high and low, whose sum is the entry, or within
// 2^-105 of it.
struct DoublePairs {
  DoubleMatrix high, low;
};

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
// The same, stopping at the first residual R = Y Y - A for which close(Y, R, off) holds:
// Y and R at unit size as doubles, Y's each its nearest, R's within `off` of the exact
// residual in the Frobenius norm; Y then scaled back as it stands. Y is held as pairs of
// doubles, which `unit_root`, where given, receives at unit size. The residual is taken in
// compensated doubles (compensated_residual), and in MPFR where that one's bound is what
// holds it up and does not show the root close.
ov::ScriptResultOf<std::optional<MpMatrix>> newton_square_root(
    const RootStart& start, const MpMatrix& Ap,
    FunctionRef<bool(std::span<const double>, std::span<const double>, double)> close, DoublePairs* unit_root);

// M's entries split: high the nearest double, low the nearest double of the rest.
DoublePairs split_into_pairs(const MpMatrix& M);
// The pairs' sums at `precision` (at least 107 bits: exact).
MpMatrix matrix_of_pairs(const DoublePairs& pairs, mpfr_prec_t precision);

// X Y - A for matrices held as pairs of doubles whose entries lie far inside the double
// range (below 2^500), as doubles R, each entry a compensated dot product
// (compensated_dot) of the pairs; and a bound on ||X Y - A - R||_F: 2^-52 of each entry
// for its final rounding, 2 gamma_m^2 of the terms' magnitudes for the compensated sum
// (m terms, gamma_m = m 2^-53 / (1 - m 2^-53), Ogita, Rump and Oishi), 2^-102 of
// sum_k |x_ik| |y_kj| for the low-by-low products left out and the parts of the entries
// beyond their pairs, and a grant for subnormal terms. An infinity where an entry lies
// beyond 2^500.
double compensated_residual(const DoublePairs& X, const DoublePairs& Y, const DoublePairs& A, std::vector<double>& R);

// ---- How far a root lies from the exact one ----------------------------------------------
//
// For S and X positive definite, E = X - S solves S E + E X = -R with R = S S - A, so
// ||E||_F <= ||R||_F / (s_min + x_min) (in the eigenvectors of S and X the equation
// divides each entry by s_p + x_q). With r >= ||R||_F and 0 < s <= s_min this gives two
// bounds, and both hold:
//   r / s, since x_min > 0 (X is positive definite); and
//   r / (s + sqrt(s^2 - r)) = s - sqrt(s^2 - r), about r / (2 s), where r < s^2: by Weyl
//   x_min >= s_min - ||E||_2 >= s - e for e = ||E||_F, so e (2 s - e) <= r wherever e < s,
//   which puts e at most s - sqrt(s^2 - r) or at least s + sqrt(s^2 - r); and e < s
//   holds, for e <= r / s < s.
// The second is the sharper by up to half, and both arithmetics take it. s comes from a
// Cholesky factor L of S: s_min >= 1 / ||L^-1||_F^2 less what the rounding of L and its
// inverse can move it, which is far below the margin taken wherever L is well enough
// conditioned to be used at all.
//
// The bound from r and s, each rounded to nearest, for doubles and MPFR. Where
// r <= s^2 / 2, s^2 - r keeps its digits to a few units of its last place, and so the
// result: both arithmetics take it with a margin that covers a few roundings. Nearer
// s^2, where s^2 - r may cancel, it is r / s, a bound past any tolerance anyway (at least
// s / 2).
template <class Number>
Number normwise_bound(const Number& r, const Number& s) {
  using std::sqrt;
  const Number s2 = s * s;
  if (smaller_magnitude(r + r, s2) || !smaller_magnitude(s2, r + r)) return r / (s + sqrt(s2 - r));
  return r / s;
}

// Which entries of the root are 0 exactly: those whose row and column lie in different
// blocks of A, the sets of indices its nonzero entries join. A permutation makes such an
// A block diagonal with these blocks, and its root with it. Beside them, the blocks of
// the indices 0 .. n-1 that any relation `joined(i, j)` joins.
class RootBlocks {
 public:
  explicit RootBlocks(const WideMatrix& A);
  explicit RootBlocks(const ScaledMatrix& A);
  RootBlocks(std::size_t n, FunctionRef<bool(std::size_t, std::size_t)> joined);
  bool apart(std::size_t i, std::size_t j) const { return block_[i] != block_[j]; }
  std::size_t block(std::size_t i) const { return block_[i]; }

 private:
  std::vector<std::size_t> block_;
};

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
  MpReal smallest{64};    // Y's smallest eigenvalue is at least this
  // Where Newton's method found it: pairs of doubles at unit size whose sums, times
  // 2^unit_exponent, Y rounds; `error` holds for them as for Y.
  std::optional<DoublePairs> unit_pairs;
  int unit_exponent = 0;
};

// A lower bound s > 0 on the smallest eigenvalue of the symmetric positive definite S,
// from its Cholesky factor L and the inverse Z = L^-1, each formed with every difference
// rounded (CholeskySums::kRunning): lambda_min(S) = 1 / ||L^-1||_2^2 >= 1 / ||Z||_F^2, less
// what the rounding of L and Z can move it, which is far below the margin taken where
// n u ||Z||_F ||L||_F <= 2^-25 (u = 2^-53 in doubles, 2^-precision in MPFR); nothing
// elsewhere, or where S has no Cholesky factor. Written once over doubles and MPFR.
template <class Number>
ov::ScriptResultOf<std::optional<Number>> smallest_eigenvalue_bound(const MatrixOf<Number>& S);

// A's decimals rounded to `precision`, each once: from its rationals, or from its integers
// over their one denominator.
MpMatrix decimals_at(std::span<const ov::Rational> A, std::size_t n, mpfr_prec_t precision);
MpMatrix decimals_at(const ScaledMatrix& A, mpfr_prec_t precision);

// An upper bound on ||Y - X||_2 for the root's symmetric Y and A's decimals rounded to
// Y's precision (`Ap`, each within 2^-precision of its decimal), by the normwise bound
// with r >= ||Y Y - A||_F and s <= the smallest eigenvalue of Y
// (smallest_eigenvalue_bound), each formed with its roundings allowed for: the root's
// error, with s; false when no bound can be shown.
ov::ScriptResultOf<bool> precise_root_error(PreciseRoot& root, const MpMatrix& Ap);

// The precisions at which the rotations take the root: `estimated` from the condition
// number of A as the double method finds it (far off where that is huge), then twice as
// many each time the bound does not reach 2^-64, up to `sufficient`, at which the root
// can surely be shown close enough, and at most kLargestRootPrecision.
inline constexpr mpfr_prec_t kLargestRootPrecision = 8192;
// The last precision of the tries that settle the nearest doubles of a root, a polar
// factor or a low-rank approximation: past kLargestRootPrecision by the quarter that the
// tries rise by at least, so that a try below it may still take one more step.
inline constexpr mpfr_prec_t kLargestSettlePrecision = kLargestRootPrecision + kLargestRootPrecision / 4;
struct RootPrecisions {
  mpfr_prec_t estimated = 128;
  mpfr_prec_t sufficient = kLargestRootPrecision;
};
// Whole words of 64 bits, from 128 to kLargestRootPrecision, for `bits` (NaN for none).
mpfr_prec_t precision_of(double bits);
// The precision for a condition number of 2^log2_condition (128 for an unknown one).
mpfr_prec_t precision_for_condition(double log2_condition);
// Beyond the bits of tr(A)^n / det(A), which bounds ||A||_F / lambda_min(A) from above:
// often far more than needed where the eigenvalues of A are spread.
mpfr_prec_t sufficient_root_precision(std::span<const ov::Rational> A, const ov::Rational& determinant, std::size_t n);

// The root by Newton's method from `start`, of A's decimals rounded to kNewtonPrecision
// (`Ap`), enough for a condition number up to about 1e15; nothing where it does not
// settle there.
inline constexpr mpfr_prec_t kNewtonPrecision = 128;
ov::ScriptResultOf<std::optional<PreciseRoot>> newton_root(const MpMatrix& Ap, const RootStart& start);
// The root by Jacobi rotations with its bound, at the precision of A's decimals as `Ap`
// holds them; nothing where an eigenvalue comes out not positive or no bound can be shown.
ov::ScriptResultOf<std::optional<PreciseRoot>> rotated_root_at(const MpMatrix& Ap);
// The root by Jacobi rotations at the `precisions`; nothing past them. With the blocks
// of a graded A, the precisions go on past `sufficient` up to kLargestRootPrecision,
// each the larger of twice the last and what the last one's error lacks for the
// smallest entry, until the root is shown close at every entry's own size; where none
// is, the first one shown close at the size of the rows and columns.
ov::ScriptResultOf<std::optional<PreciseRoot>> rotated_root(std::span<const ov::Rational> A, std::size_t n,
                                                            RootPrecisions precisions, const RootBlocks* blocks);

}  // namespace la
