#include "procedures/matrices/root_accuracy.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernels/exact_support.hpp"
#include "la/cholesky.hpp"
#include "la/jacobi_eigen.hpp"
#include "la/symmetric_root.hpp"
#include "la/mp_matrix.hpp"
#include "la/own_scale.hpp"
#include "ov/builtins.hpp"
#include "procedures/steps/runtime_operations.hpp"

namespace la::matrices {

using steps::worse;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Half a unit in the last place of a double, relative: the largest error of one rounding.
constexpr double kUnit = 0x1p-53;
// Covers the roundings of a bound's own arithmetic, each a few units in the last place.
constexpr double kMargin = 0x1p-40;
constexpr double kMarginFactor = 1.0 + kMargin;

// ---- Entrywise bound --------------------------------------------------------------------------
//
// With B >= |E| entry by entry, equation (i, j) of S E + E S = -R - E E gives
//   |E_ij| <= F(B)_ij = (r_ij + sum_{k != i} |s_ik| B_kj + sum_{k != j} B_ik |s_kj| + (B B)_ij) / (s_ii + s_jj)
// for any r >= |R|. If F(B*) < B*, then |E| <= F(B*): along A(t) = S S - t R, t from 0
// to 1 (each a positive definite matrix, whose root S + E(t) moves continuously from S),
// |E(t)| would have to reach B* first at some entry, where the same inequality with t R
// for R keeps it below. B* is sought by B <- 1.25 F(B) from F(0); this settles above the
// least solution of B = F(B) when the coupling through the off-diagonal entries of S is
// weak beside the diagonal, as in a graded S whose rows and columns are far apart in
// size; a dense ill-conditioned S grows B past the tolerance instead, and ends the search.
constexpr int kEntrywiseRounds = 16;
constexpr double kEntrywiseGrowth = 1.25;

// G >= |E| entry by entry for the root S, at unit size or graded, and r >= |R|; nothing
// where none is found within kRootTolerance of each entry's row and column. The measures
// below take G with a margin for their own roundings.
std::optional<WideMatrix> entrywise_root_bounds(const WideMatrix& S, const WideMatrix& r) {
  const std::size_t n = S.rows;
  const WideDouble zero, growth(kEntrywiseGrowth), margin(kMarginFactor), tolerance(kRootTolerance);
  const WideDouble grant = subnormal_grant();
  std::vector<WideDouble> row;
  std::vector<double> scratch;
  for (std::size_t i = 0; i < n; ++i) {
    if (!smaller_magnitude(zero, S(i, i)) || S(i, i).significand() < 0) return std::nullopt;
    // The search settles quickly where each row's off-diagonal entries are small beside
    // its diagonal one; where they add up to half of it or more, it is not begun.
    row.clear();
    for (std::size_t k = 0; k < n; ++k)
      if (k != i) row.push_back(S(i, k).abs());
    if (!smaller_magnitude(WideDouble(2.0) * wide_sum(row, scratch), S(i, i))) return std::nullopt;
  }
  // rs: the larger of r_ij and r_ji, as E is symmetric and its bound may be.
  WideMatrix off(n, n), denominator(n, n), limit(n, n), rs(n, n), B(n, n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (i != j) off(i, j) = S(i, j).abs();
      denominator(i, j) = S(i, i) + S(j, j);
      limit(i, j) = growth * (tolerance * sqrt(S(i, i) * S(j, j)) + grant);
      rs(i, j) = smaller_magnitude(r(i, j), r(j, i)) ? r(j, i) : r(i, j);
      B(i, j) = rs(i, j) / denominator(i, j);
    }
  }
  WideMatrix G(n, n);
  for (int round = 0; round < kEntrywiseRounds; ++round) {
    const WideMatrix C = B * off;
    const WideMatrix Q = B * B;
    bool below = true;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        G(i, j) = margin * ((rs(i, j) + C(i, j) + C(j, i) + Q(i, j)) / denominator(i, j));
        if (G(i, j).is_nan()) return std::nullopt;
        below = below && smaller_magnitude(G(i, j), B(i, j));
      }
    }
    if (below) return G;
    // Past the first rounds, an entry that still doubles is not settling.
    const WideDouble doubled(round < 3 ? kInfinity : 2.0);
    for (std::size_t k = 0; k < n * n; ++k) {
      const WideDouble next = growth * G.entries[k];
      if (smaller_magnitude(limit.entries[k], next) || smaller_magnitude(doubled * B.entries[k], next)) return std::nullopt;
      B.entries[k] = next;
    }
  }
  return std::nullopt;
}

// The largest bound of G beyond the grant, each relative to sqrt(s_ii s_jj).
double error_at_rows_and_columns(const WideMatrix& S, const WideMatrix& G) {
  const std::size_t n = S.rows;
  const WideDouble grant = subnormal_grant();
  double worst = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (smaller_magnitude(grant, G(i, j)))
        worst = worse(worst, kMarginFactor * ((G(i, j) + -grant) / sqrt(S(i, i) * S(j, j))).to_double());
    }
  }
  return worst;
}

// The largest bound of G beyond the grant, each relative to the least size |s_ij| - g_ij
// its exact entry can have; an entry the blocks of A make 0 must be 0.
double error_at_own_sizes(const WideMatrix& S, const WideMatrix& G, const RootBlocks& blocks) {
  const std::size_t n = S.rows;
  const WideDouble grant = subnormal_grant();
  double worst = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (blocks.apart(i, j)) {
        if (!is_zero(S(i, j))) return kInfinity;
        continue;
      }
      if (!smaller_magnitude(grant, G(i, j))) continue;
      if (!smaller_magnitude(G(i, j), S(i, j))) return kInfinity;
      worst = worse(worst, kMarginFactor * ((G(i, j) + -grant) / (S(i, j).abs() + -G(i, j))).to_double());
    }
  }
  return worst;
}

// ---- Normwise bound ---------------------------------------------------------------------------
//
// For S and X positive definite, E = X - S solves S E + E X = -R, so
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

// The bound from r and s, each rounded to nearest. Where r <= s^2 / 2, s^2 - r keeps
// its digits to a few units of its last place, and so the result: both arithmetics take
// it with a margin that covers a few roundings. Nearer s^2, where s^2 - r may cancel, it
// is r / s, a bound past any tolerance anyway (at least s / 2).
template <class Number>
Number normwise_bound(const Number& r, const Number& s) {
  using std::sqrt;
  const Number s2 = s * s;
  if (smaller_magnitude(r + r, s2) || !smaller_magnitude(s2, r + r)) return r / (s + sqrt(s2 - r));
  return r / s;
}

// The sum of the squares of x, plainly: the data are at unit size, where the squares
// neither overflow (but those of an inverse so large that no bound follows anyway) nor
// lose more than the margin to underflow.
double sum_of_squares(std::span<const double> x) {
  double sum = 0.0;
  for (double v : x) sum += v * v;
  return sum;
}

double normwise_root_error(const DoubleMatrix& S, const DoubleMatrix& r) {
  const std::size_t n = S.rows;
  const double residual = std::sqrt(sum_of_squares(r.entries)) * (1.0 + kMargin);
  // Plain sums: the bound allows for the rounding of the factorisation as it is.
  DoubleMatrix L, Z;
  if (!cholesky_lower<double>(S, L, {CholeskySums::kRunning}).value()) return kInfinity;
  lower_triangular_inverse(L, Z);
  const double z = std::sqrt(sum_of_squares(Z.entries)), l = std::sqrt(sum_of_squares(L.entries));
  if (!(static_cast<double>(n) * kUnit * z * l <= 0x1p-25)) return kInfinity;
  double trace = 0.0, smallest_diagonal = kInfinity;
  for (std::size_t i = 0; i < n; ++i) {
    trace += S(i, i);
    smallest_diagonal = std::fmin(smallest_diagonal, S(i, i));
  }
  const double s = (1.0 - 0x1p-20) / (z * z) - 2.0 * static_cast<double>(n + 1) * kUnit * trace;
  if (!(s > 0)) return kInfinity;
  return normwise_bound(residual, s) / smallest_diagonal * (1.0 + kMargin);
}

// ---- MPFR -------------------------------------------------------------------------------------

// An upper bound on ||Y - X||_2 for a symmetric Y and A's decimals rounded to Y's
// precision (`Ap`, each within 2^-precision of its decimal), by the normwise bound with
// r >= ||Y Y - A||_F and s <= the smallest eigenvalue of Y, each formed with its
// roundings allowed for (rounded up or down); nothing when no bound can be shown.
ov::ScriptResultOf<std::optional<MpReal>> precise_root_error(const MpMatrix& Y, const MpMatrix& Ap) {
  const std::size_t n = Y.rows;
  const mpfr_prec_t precision = Y.precision();
  OV_TRY(charge_steps(2 * n * n * n * steps_per_operation(precision)));
  MpMatrix R;
  square_residual(Y, Ap, R);
  MpReal sum(precision), y2(precision), a2(precision), w(precision);
  for (std::size_t k = 0; k < n * n; ++k) {
    mpfr_sqr(w.get(), R.entries[k].get(), MPFR_RNDU);
    mpfr_add(sum.get(), sum.get(), w.get(), MPFR_RNDU);
    mpfr_sqr(w.get(), Y.entries[k].get(), MPFR_RNDU);
    mpfr_add(y2.get(), y2.get(), w.get(), MPFR_RNDU);
    mpfr_sqr(w.get(), Ap.entries[k].get(), MPFR_RNDU);
    mpfr_add(a2.get(), a2.get(), w.get(), MPFR_RNDU);
  }
  // Each entry of the residual is n fused multiply-adds, each off by at most 2^-precision
  // of the terms so far; the decimals were rounded once.
  MpReal residual(precision);
  mpfr_sqrt(residual.get(), sum.get(), MPFR_RNDU);
  mpfr_sqrt(a2.get(), a2.get(), MPFR_RNDU);
  mpfr_add(w.get(), y2.get(), a2.get(), MPFR_RNDU);
  mpfr_mul_ui(w.get(), w.get(), static_cast<unsigned long>(n + 2), MPFR_RNDU);
  mpfr_mul_2si(w.get(), w.get(), 1 - static_cast<long>(precision), MPFR_RNDU);
  mpfr_add(residual.get(), residual.get(), w.get(), MPFR_RNDU);

  // The Cholesky factor L of Y and its inverse Z, as in normwise_root_error.
  MpMatrix L, Z;
  if (!OV_TRY(cholesky_lower<MpReal>(Y, L, {CholeskySums::kRunning}))) return std::optional<MpReal>();
  lower_triangular_inverse(L, Z);
  MpReal z2(precision), l2(precision), trace(precision);
  for (std::size_t k = 0; k < n * n; ++k) {
    mpfr_sqr(w.get(), Z.entries[k].get(), MPFR_RNDU);
    mpfr_add(z2.get(), z2.get(), w.get(), MPFR_RNDU);
    mpfr_sqr(w.get(), L.entries[k].get(), MPFR_RNDU);
    mpfr_add(l2.get(), l2.get(), w.get(), MPFR_RNDU);
  }
  for (std::size_t i = 0; i < n; ++i) mpfr_add(trace.get(), trace.get(), Y(i, i).get(), MPFR_RNDU);
  // n 2^-precision ||Z|| ||L|| <= 2^-25: the inverse is accurate far beyond the margin.
  mpfr_mul(w.get(), z2.get(), l2.get(), MPFR_RNDU);
  mpfr_sqrt(w.get(), w.get(), MPFR_RNDU);
  mpfr_mul_ui(w.get(), w.get(), static_cast<unsigned long>(n), MPFR_RNDU);
  if (mpfr_cmp_si_2exp(w.get(), 1, static_cast<long>(precision) - 25) > 0) return std::optional<MpReal>();
  MpReal smallest(precision);
  mpfr_set_d(w.get(), 1.0 - 0x1p-20, MPFR_RNDD);
  mpfr_div(smallest.get(), w.get(), z2.get(), MPFR_RNDD);
  mpfr_mul_ui(w.get(), trace.get(), static_cast<unsigned long>(2 * (n + 1)), MPFR_RNDU);
  mpfr_mul_2si(w.get(), w.get(), -static_cast<long>(precision), MPFR_RNDU);
  mpfr_sub(smallest.get(), smallest.get(), w.get(), MPFR_RNDD);
  if (mpfr_sgn(smallest.get()) <= 0) return std::optional<MpReal>();
  // The bound's own five roundings, each within 2^-precision, move it by less than
  // 2^(3 - precision) of itself.
  const MpReal bound = normwise_bound(residual, smallest);
  mpfr_set_ui_2exp(w.get(), 1, 3 - static_cast<long>(precision), MPFR_RNDU);
  mpfr_add_ui(w.get(), w.get(), 1, MPFR_RNDU);
  MpReal error(64);
  mpfr_mul(error.get(), bound.get(), w.get(), MPFR_RNDU);
  return std::optional<MpReal>(std::move(error));
}

// A's decimals rounded to `precision`.
MpMatrix decimals_at(std::span<const ov::Rational> A, std::size_t n, mpfr_prec_t precision) {
  MpMatrix Ap(n, n, precision);
  for (std::size_t k = 0; k < n * n; ++k) mpfr_set_q(Ap.entries[k].get(), A[k].get_mpq_t(), MPFR_RNDN);
  return Ap;
}

// Whether `error` is at most 2^-64 of the smallest diagonal entry of Y: Y then lies so
// close to X that each entry of Y rounded to a double is X's entry rounded once, but
// where X lies within a few units of the 64th bit of a tie between two doubles, and
// within kRootTolerance by far.
bool close_enough(const MpMatrix& Y, const MpReal& error) {
  MpReal w(64), smallest(64);
  mpfr_set(smallest.get(), Y(0, 0).get(), MPFR_RNDD);
  for (std::size_t i = 1; i < Y.rows; ++i) mpfr_min(smallest.get(), smallest.get(), Y(i, i).get(), MPFR_RNDD);
  mpfr_mul_2si(w.get(), smallest.get(), -64, MPFR_RNDD);
  return mpfr_sgn(w.get()) > 0 && mpfr_cmp(error.get(), w.get()) <= 0;
}

// The same for every entry at its own size: `error` at most 2^-64 of |y_ij|, or
// |y_ij| + error at most 2^-1075, so that X's entry rounds to 0 (as Y's does); an entry
// the blocks of A make 0 is 0 in Y as in X. The bits `short_by` that the precision lacks
// for the smallest entry, beside 2^-64 of it.
bool close_at_own_sizes(const MpMatrix& Y, const MpReal& error, const RootBlocks& blocks, double& short_by) {
  const std::size_t n = Y.rows;
  MpReal w(64), tiny(64);
  mpfr_set_ui_2exp(tiny.get(), 1, kSubnormalGrantExponent, MPFR_RNDN);
  short_by = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      if (blocks.apart(i, j)) continue;
      const mpfr_srcptr y = Y(i, j).get();
      mpfr_abs(w.get(), y, MPFR_RNDD);
      mpfr_mul_2si(w.get(), w.get(), -64, MPFR_RNDD);
      if (mpfr_cmp(error.get(), w.get()) <= 0) continue;
      mpfr_abs(w.get(), y, MPFR_RNDU);
      mpfr_add(w.get(), w.get(), error.get(), MPFR_RNDU);
      if (mpfr_cmp(w.get(), tiny.get()) <= 0) continue;
      // log2(error / (2^-64 |y_ij|)), or of error / 2^-1075 for an entry below that.
      const long error_exponent = mpfr_get_exp(error.get());
      const long entry_exponent =
          mpfr_zero_p(y) ? kSubnormalGrantExponent : std::max<long>(mpfr_get_exp(y) - 64, kSubnormalGrantExponent);
      short_by = std::max(short_by, static_cast<double>(error_exponent - entry_exponent + 1));
    }
  }
  return short_by == 0;
}

}  // namespace

ov::ScriptResultOf<double> ordinary_root_error(const DoubleMatrix& S, const DoubleMatrix& A, const DoubleMatrix& P) {
  const std::size_t n = S.rows;
  // |R| entry by entry: the rounded residual, the roundings of P's products and sum
  // (at most 2u (|S| |S|)_ij, below 2u |row i|_1 |row j|_1), the decimals' roundings and
  // their scaling; and a grant for each of these roundings that lands below the normal
  // range (the n products, their sum, A's entry scaled to unit size), n + 2 grants
  // rounded up to whole subnormal spacings, for the bound is a double.
  const double below_normal = static_cast<double>((n + 3) / 2) * kSubnormalSpacing;
  std::vector<double> rows(n, 0.0);
  DoubleMatrix r(n, n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < n; ++k) rows[i] += std::fabs(S(i, k));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      r(i, j) = std::fabs(P(i, j) - A(i, j)) * (1.0 + 4 * kUnit) + 3 * kUnit * rows[i] * rows[j] +
                2 * kUnit * std::fabs(A(i, j)) + below_normal;
    }
  }
  OV_TRY(charge_steps(n * n * n));
  const double normwise = normwise_root_error(S, r);
  if (normwise <= kRootTolerance) return normwise;
  OV_TRY(charge_steps(4 * kEntrywiseRounds * n * n * n));
  const WideMatrix root(n, n, S.entries);
  const std::optional<WideMatrix> G = entrywise_root_bounds(root, WideMatrix(n, n, r.entries));
  return G ? std::fmin(normwise, error_at_rows_and_columns(root, *G)) : normwise;
}

RootBlocks::RootBlocks(const WideMatrix& A) : block_(A.rows) {
  const std::size_t n = A.rows;
  for (std::size_t i = 0; i < n; ++i) block_[i] = i;
  // Each index takes the least label of those it is joined to, until none changes: at
  // most n passes over the n^2 entries.
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        if (is_zero(A(i, j)) || block_[i] == block_[j]) continue;
        block_[i] = block_[j] = std::min(block_[i], block_[j]);
        changed = true;
      }
    }
  }
}

ov::ScriptResultOf<GradedRootError> graded_root_error(const DoubleMatrix& S, const WideMatrix& A,
                                                      const RootBlocks& blocks) {
  // |R| as for ordinary_root_error, in wide numbers: each product rounds once and no
  // product underflows.
  const std::size_t n = S.rows;
  const WideMatrix root(n, n, S.entries);
  OV_TRY(charge_steps((2 + 4 * kEntrywiseRounds) * n * n * n));
  const WideMatrix P = root * root;
  std::vector<WideDouble> rows(n);
  std::vector<double> scratch;
  for (std::size_t i = 0; i < n; ++i)
    rows[i] = wide_length(std::span<const WideDouble>(root.entries).subspan(i * n, n), scratch);
  const WideDouble residual_rounding(1.0 + 4 * kUnit), product_rounding(3 * kUnit), decimal_rounding(2 * kUnit);
  WideMatrix r(n, n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const WideDouble a = A(i, j);
      r(i, j) = residual_rounding * (P(i, j) + -a).abs() + product_rounding * rows[i] * rows[j] + decimal_rounding * a.abs();
    }
  }
  const std::optional<WideMatrix> G = entrywise_root_bounds(root, r);
  if (!G) return GradedRootError{};
  return GradedRootError{error_at_own_sizes(root, *G, blocks), error_at_rows_and_columns(root, *G)};
}

namespace {

// Whole words of 64 bits, from 128 to kLargestRootPrecision, for `bits` (NaN for none).
mpfr_prec_t precision_of(double bits) {
  if (std::isnan(bits)) return 128;
  if (!(bits < static_cast<double>(kLargestRootPrecision))) return kLargestRootPrecision;
  return static_cast<mpfr_prec_t>(std::ceil(std::max(bits, 128.0) / 64)) * 64;
}

// Beside the bits of the condition number, the 64 of close_enough and some 48 for the
// multiple of 2^-precision that the rotations and the bound leave in
// ||Y - X|| / lambda_min.
constexpr double kPrecisionBeyondCondition = 112;

}  // namespace

mpfr_prec_t precision_for_condition(double log2_condition) {
  return precision_of(log2_condition >= 0 ? log2_condition + kPrecisionBeyondCondition : std::nan(""));
}

mpfr_prec_t sufficient_root_precision(std::span<const ov::Rational> A, const ov::Rational& determinant, std::size_t n) {
  // log2 of a positive rational to within a bit either way, from the lengths of its parts.
  auto log2_of = [](const ov::Rational& q) { return static_cast<double>(bit_length_difference(q)); };
  ov::Rational trace(0);
  for (std::size_t i = 0; i < n; ++i) trace += A[i * n + i];
  if (sgn(determinant) <= 0 || sgn(trace) <= 0) return kLargestRootPrecision;
  return precision_of(static_cast<double>(n) * (log2_of(trace) + 1) - (log2_of(determinant) - 1) +
                      kPrecisionBeyondCondition);
}

ov::ScriptResultOf<std::optional<PreciseRoot>> newton_root(std::span<const ov::Rational> A, std::size_t n,
                                                           const RootStart& start) {
  constexpr mpfr_prec_t kNewtonPrecision = 128;
  const MpMatrix Ap = decimals_at(A, n, kNewtonPrecision);
  std::optional<MpMatrix> Y = OV_TRY(newton_square_root(start, Ap));
  if (!Y) return std::optional<PreciseRoot>();
  std::optional<MpReal> error = OV_TRY(precise_root_error(*Y, Ap));
  if (!error || !close_enough(*Y, *error)) return std::optional<PreciseRoot>();
  return std::optional<PreciseRoot>(PreciseRoot{std::move(*Y), std::move(*error), false});
}

ov::ScriptResultOf<std::optional<PreciseRoot>> rotated_root(std::span<const ov::Rational> A, std::size_t n,
                                                            RootPrecisions precisions, const RootBlocks* blocks) {
  const mpfr_prec_t last = blocks ? kLargestRootPrecision : std::min(precisions.sufficient, kLargestRootPrecision);
  std::optional<PreciseRoot> close;
  for (mpfr_prec_t p = std::max<mpfr_prec_t>(precisions.estimated, 128);;) {
    const mpfr_prec_t precision = std::min(p, last);
    const MpMatrix Ap = decimals_at(A, n, precision);
    std::optional<MpMatrix> Y = OV_TRY(root_from_rotations(OV_TRY(relative_jacobi_eigen(Ap))));
    double short_by = 0;
    if (Y) {
      std::optional<MpReal> error = OV_TRY(precise_root_error(*Y, Ap));
      if (error && blocks && close_at_own_sizes(*Y, *error, *blocks, short_by)) {
        return std::optional<PreciseRoot>(PreciseRoot{std::move(*Y), std::move(*error), true});
      }
      if (error && !close && close_enough(*Y, *error)) {
        close = PreciseRoot{std::move(*Y), std::move(*error), false};
        if (!blocks) return close;
      }
    }
    if (precision == last) return close;
    // The error falls with the precision bit for bit: a precision short of the smallest
    // entry by many bits goes there at once.
    p = std::max(2 * precision, precision_of(static_cast<double>(precision) + short_by + 16));
  }
}

DoubleMatrix rounded_root(const PreciseRoot& root) {
  const std::size_t n = root.Y.rows;
  DoubleMatrix S(n, n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i; j < n; ++j) S(i, j) = S(j, i) = mpfr_get_d(root.Y(i, j).get(), MPFR_RNDN);
  return S;
}

double error_against(const PreciseRoot& root, const DoubleMatrix& S, const RootBlocks* blocks) {
  const std::size_t n = root.Y.rows;
  if (S.rows != n || S.cols != n) return kInfinity;
  const bool own_sizes = blocks && root.own_size;
  MpReal d(root.Y.precision()), scale(64), w(64), grant(64);
  // Half the subnormal spacing, exactly (as a double it would round to 0).
  mpfr_set_ui_2exp(grant.get(), 1, kSubnormalGrantExponent, MPFR_RNDN);
  double worst = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (!(S(i, i) > 0 && S(j, j) > 0) || !std::isfinite(S(i, j))) return kInfinity;
      if (own_sizes && blocks->apart(i, j)) {
        if (S(i, j) != 0) return kInfinity;
        continue;
      }
      mpfr_sub_d(d.get(), root.Y(i, j).get(), S(i, j), MPFR_RNDA);
      mpfr_abs(d.get(), d.get(), MPFR_RNDU);
      mpfr_add(d.get(), d.get(), root.error.get(), MPFR_RNDU);
      mpfr_sub(d.get(), d.get(), grant.get(), MPFR_RNDU);
      if (mpfr_sgn(d.get()) <= 0) continue;
      if (own_sizes) {
        // The least size the exact entry can have: |y_ij| less the error.
        mpfr_abs(scale.get(), root.Y(i, j).get(), MPFR_RNDD);
        mpfr_sub(scale.get(), scale.get(), root.error.get(), MPFR_RNDD);
        if (mpfr_sgn(scale.get()) <= 0) return kInfinity;
      } else {
        mpfr_set_d(scale.get(), S(i, i), MPFR_RNDD);
        mpfr_mul_d(scale.get(), scale.get(), S(j, j), MPFR_RNDD);
        mpfr_sqrt(scale.get(), scale.get(), MPFR_RNDD);
      }
      mpfr_div(w.get(), d.get(), scale.get(), MPFR_RNDU);
      worst = worse(worst, mpfr_get_d(w.get(), MPFR_RNDU));
    }
  }
  return worst;
}

}  // namespace la::matrices
