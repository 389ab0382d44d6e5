#include "procedures/matrices/root_accuracy.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernels/exact_support.hpp"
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

double entrywise_root_error(const WideMatrix& S, const WideMatrix& r) {
  const std::size_t n = S.rows;
  const WideDouble zero, growth(kEntrywiseGrowth), margin(1.0 + kMargin), tolerance(kRootTolerance);
  const WideDouble grant(0.5 * kSubnormalSpacing);
  std::vector<WideDouble> row;
  std::vector<double> scratch;
  for (std::size_t i = 0; i < n; ++i) {
    if (!smaller_magnitude(zero, S(i, i)) || S(i, i).significand() < 0) return kInfinity;
    // The search settles quickly where each row's off-diagonal entries are small beside
    // its diagonal one; where they add up to half of it or more, it is not begun.
    row.clear();
    for (std::size_t k = 0; k < n; ++k)
      if (k != i) row.push_back(S(i, k).abs());
    if (!smaller_magnitude(WideDouble(2.0) * wide_sum(row, scratch), S(i, i))) return kInfinity;
  }
  // rs: the larger of r_ij and r_ji, as E is symmetric and its bound may be.
  WideMatrix off(n, n), denominator(n, n), scale(n, n), limit(n, n), rs(n, n), B(n, n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (i != j) off(i, j) = S(i, j).abs();
      denominator(i, j) = S(i, i) + S(j, j);
      scale(i, j) = sqrt(S(i, i) * S(j, j));
      limit(i, j) = growth * (tolerance * scale(i, j) + grant);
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
        if (G(i, j).is_nan()) return kInfinity;
        below = below && smaller_magnitude(G(i, j), B(i, j));
      }
    }
    if (below) {
      double worst = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
          if (smaller_magnitude(grant, G(i, j))) worst = worse(worst, margin.to_double() * ((G(i, j) + -grant) / scale(i, j)).to_double());
        }
      }
      return worst;
    }
    // Past the first rounds, an entry that still doubles is not settling.
    const WideDouble doubled(round < 3 ? kInfinity : 2.0);
    for (std::size_t k = 0; k < n * n; ++k) {
      const WideDouble next = growth * G.entries[k];
      if (smaller_magnitude(limit.entries[k], next) || smaller_magnitude(doubled * B.entries[k], next)) return kInfinity;
      B.entries[k] = next;
    }
  }
  return kInfinity;
}

// ---- Normwise bound ---------------------------------------------------------------------------
//
// For S and X positive definite, E = X - S solves S E + E X = -R, so
// ||E|| <= ||R|| / (s_min + x_min), and x_min >= s_min - ||E|| (Weyl); for
// r = ||R|| < s^2 this gives ||E|| <= r / (s + sqrt(s^2 - r)), about r / (2 s), for any
// s <= s_min. s comes from a Cholesky factor L of S: s_min >= 1 / ||L^-1||_F^2 less
// what the rounding of L and its inverse can move it, which is far below the margin
// taken wherever L is well enough conditioned to be used at all.

// The sum of the squares of x, plainly: the data are at unit size, where the squares
// neither overflow (but those of an inverse so large that no bound follows anyway) nor
// lose more than the margin to underflow.
double sum_of_squares(std::span<const double> x) {
  double sum = 0.0;
  for (double v : x) sum += v * v;
  return sum;
}

double normwise_root_error(std::span<const double> S, std::span<const double> r, std::size_t n) {
  const double residual = std::sqrt(sum_of_squares(r)) * (1.0 + kMargin);
  // Plain sums: the bound allows for the rounding of the factorisation as it is.
  std::vector<double> L(n * n, 0.0), Z(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    double d = S[i * n + i];
    for (std::size_t k = 0; k < i; ++k) d -= L[i * n + k] * L[i * n + k];
    if (!(d > 0)) return kInfinity;
    L[i * n + i] = std::sqrt(d);
    for (std::size_t j = i + 1; j < n; ++j) {
      double x = S[j * n + i];
      for (std::size_t k = 0; k < i; ++k) x -= L[j * n + k] * L[i * n + k];
      L[j * n + i] = x / L[i * n + i];
    }
  }
  for (std::size_t j = 0; j < n; ++j) {
    Z[j * n + j] = 1.0 / L[j * n + j];
    for (std::size_t i = j + 1; i < n; ++i) {
      double x = 0.0;
      for (std::size_t k = j; k < i; ++k) x += L[i * n + k] * Z[k * n + j];
      Z[i * n + j] = -x / L[i * n + i];
    }
  }
  const double z = std::sqrt(sum_of_squares(Z)), l = std::sqrt(sum_of_squares(L));
  if (!(static_cast<double>(n) * kUnit * z * l <= 0x1p-25)) return kInfinity;
  double trace = 0.0, smallest_diagonal = kInfinity;
  for (std::size_t i = 0; i < n; ++i) {
    trace += S[i * n + i];
    smallest_diagonal = std::fmin(smallest_diagonal, S[i * n + i]);
  }
  const double s = (1.0 - 0x1p-20) / (z * z) - 2.0 * static_cast<double>(n + 1) * kUnit * trace;
  if (!(s > 0)) return kInfinity;
  const double e = residual < s * s ? residual / (s + std::sqrt(s * s - residual)) : residual / s;
  return e / smallest_diagonal * (1.0 + kMargin);
}

// ---- MPFR -------------------------------------------------------------------------------------

using Mp = ov::MpfNumber;
using MpMatrix = std::vector<Mp>;

MpMatrix mp_matrix(std::size_t n, mpfr_prec_t precision) {
  MpMatrix m;
  m.reserve(n * n);
  for (std::size_t k = 0; k < n * n; ++k) {
    m.emplace_back(static_cast<std::uint64_t>(precision));
    mpfr_set_zero(m.back().get(), 1);
  }
  return m;
}

// Steps charged for one multiply-add at this precision, so that the budget of a figure's
// re-solves runs out as soon on the MPFR path as on the double one.
std::size_t steps_per_operation(mpfr_prec_t precision) { return 1 + static_cast<std::size_t>(precision / 128); }

constexpr int kPreciseSweeps = 100;

// Cyclic Jacobi rotations of A in place, V gathering them, with the test of
// graded_jacobi: a pair is rotated while |a_pq| > 2^-precision sqrt(a_pp a_qq). False
// when the sweeps run out.
ov::ScriptResultOf<bool> precise_jacobi(MpMatrix& a, MpMatrix& v, std::size_t n, mpfr_prec_t precision) {
  const auto u = static_cast<std::uint64_t>(precision);
  Mp theta(u), t(u), c(u), s(u), minus_s(u), tau(u), g(u), h(u), w(u), apq(u);
  auto at = [n](MpMatrix& m, std::size_t i, std::size_t j) { return m[i * n + j].get(); };
  // x <- x - s (y + tau x), y <- y - s (tau y - x), both from the old x and y.
  auto rotate = [&](mpfr_ptr x, mpfr_ptr y) {
    mpfr_fma(g.get(), tau.get(), x, y, MPFR_RNDN);
    mpfr_fms(h.get(), tau.get(), y, x, MPFR_RNDN);
    mpfr_fma(x, minus_s.get(), g.get(), x, MPFR_RNDN);
    mpfr_fma(y, minus_s.get(), h.get(), y, MPFR_RNDN);
  };
  const std::size_t charge = (4 + 12 * n) * steps_per_operation(precision);
  for (int sweep = 0; sweep < kPreciseSweeps; ++sweep) {
    bool rotated = false;
    for (std::size_t p = 0; p + 1 < n; ++p) {
      for (std::size_t q = p + 1; q < n; ++q) {
        OV_TRY(charge_steps(charge));
        mpfr_ptr x = at(a, p, q);
        if (mpfr_zero_p(x)) continue;
        mpfr_mul(w.get(), at(a, p, p), at(a, q, q), MPFR_RNDN);
        if (mpfr_sgn(w.get()) > 0) {
          mpfr_sqrt(w.get(), w.get(), MPFR_RNDN);
          mpfr_mul_2si(w.get(), w.get(), -static_cast<long>(precision), MPFR_RNDN);
          if (mpfr_cmpabs(x, w.get()) <= 0) continue;
        }
        rotated = true;
        mpfr_set(apq.get(), x, MPFR_RNDN);
        // theta = (a_qq - a_pp) / (2 a_pq); t = sign(theta) / (|theta| + sqrt(1 + theta^2)).
        mpfr_sub(theta.get(), at(a, q, q), at(a, p, p), MPFR_RNDN);
        mpfr_div(theta.get(), theta.get(), apq.get(), MPFR_RNDN);
        mpfr_div_2ui(theta.get(), theta.get(), 1, MPFR_RNDN);
        mpfr_sqr(w.get(), theta.get(), MPFR_RNDN);
        mpfr_add_ui(w.get(), w.get(), 1, MPFR_RNDN);
        mpfr_sqrt(w.get(), w.get(), MPFR_RNDN);
        mpfr_abs(t.get(), theta.get(), MPFR_RNDN);
        mpfr_add(w.get(), w.get(), t.get(), MPFR_RNDN);
        mpfr_ui_div(t.get(), 1, w.get(), MPFR_RNDN);
        if (mpfr_sgn(theta.get()) < 0) mpfr_neg(t.get(), t.get(), MPFR_RNDN);
        // c = 1 / sqrt(1 + t^2), s = t c, tau = s / (1 + c).
        mpfr_sqr(w.get(), t.get(), MPFR_RNDN);
        mpfr_add_ui(w.get(), w.get(), 1, MPFR_RNDN);
        mpfr_rec_sqrt(c.get(), w.get(), MPFR_RNDN);
        mpfr_mul(s.get(), t.get(), c.get(), MPFR_RNDN);
        mpfr_add_ui(w.get(), c.get(), 1, MPFR_RNDN);
        mpfr_div(tau.get(), s.get(), w.get(), MPFR_RNDN);
        mpfr_neg(minus_s.get(), s.get(), MPFR_RNDN);
        mpfr_mul(w.get(), t.get(), apq.get(), MPFR_RNDN);
        mpfr_sub(at(a, p, p), at(a, p, p), w.get(), MPFR_RNDN);
        mpfr_add(at(a, q, q), at(a, q, q), w.get(), MPFR_RNDN);
        mpfr_set_zero(at(a, p, q), 1);
        mpfr_set_zero(at(a, q, p), 1);
        for (std::size_t r = 0; r < n; ++r) {
          if (r != p && r != q) {
            rotate(at(a, r, p), at(a, r, q));
            mpfr_set(at(a, p, r), at(a, r, p), MPFR_RNDN);
            mpfr_set(at(a, q, r), at(a, r, q), MPFR_RNDN);
          }
          rotate(at(v, r, p), at(v, r, q));
        }
      }
    }
    if (!rotated) return true;
  }
  return false;
}

// V (R + F) V^T from the rotated matrix V^T A V = L + E: R = sqrt(L) and F_pq =
// E_pq / (r_p + r_q), the first-order part of the root that what the rotations leave
// off the diagonal adds (as graded_square_root takes it). Nothing when a diagonal entry
// of L is not positive.
ov::ScriptResultOf<std::optional<MpMatrix>> root_from_rotations(const MpMatrix& a, const MpMatrix& v, std::size_t n,
                                                                 mpfr_prec_t precision) {
  const auto u = static_cast<std::uint64_t>(precision);
  MpMatrix M = mp_matrix(n, precision);
  for (std::size_t k = 0; k < n; ++k) {
    if (mpfr_sgn(a[k * n + k].get()) <= 0) return std::optional<MpMatrix>();
    mpfr_sqrt(M[k * n + k].get(), a[k * n + k].get(), MPFR_RNDN);
  }
  Mp w(u);
  for (std::size_t p = 0; p < n; ++p) {
    for (std::size_t q = 0; q < n; ++q) {
      if (p == q) continue;
      mpfr_add(w.get(), M[p * n + p].get(), M[q * n + q].get(), MPFR_RNDN);
      mpfr_div(M[p * n + q].get(), a[p * n + q].get(), w.get(), MPFR_RNDN);
    }
  }
  OV_TRY(charge_steps(2 * n * n * n * steps_per_operation(precision)));
  MpMatrix W = mp_matrix(n, precision), Y = mp_matrix(n, precision);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < n; ++k)
      for (std::size_t m = 0; m < n; ++m)
        mpfr_fma(W[i * n + k].get(), v[i * n + m].get(), M[m * n + k].get(), W[i * n + k].get(), MPFR_RNDN);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      for (std::size_t k = 0; k < n; ++k)
        mpfr_fma(Y[i * n + j].get(), W[i * n + k].get(), v[j * n + k].get(), Y[i * n + j].get(), MPFR_RNDN);
      if (j != i) mpfr_set(Y[j * n + i].get(), Y[i * n + j].get(), MPFR_RNDN);
    }
  }
  return std::optional<MpMatrix>(std::move(Y));
}

// An upper bound on ||Y - X||_2 for a symmetric Y at `precision` and A's decimals
// rounded to it (`Ap`, each within 2^-precision of its decimal), by the normwise bound
// r / s with r >= ||Y Y - A||_F and s <= the smallest eigenvalue of Y, each formed at
// this precision with its roundings allowed for; nothing when no bound can be shown.
ov::ScriptResultOf<std::optional<Mp>> precise_root_error(const MpMatrix& Y, const MpMatrix& Ap, std::size_t n,
                                                          mpfr_prec_t precision) {
  const auto u = static_cast<std::uint64_t>(precision);
  OV_TRY(charge_steps(2 * n * n * n * steps_per_operation(precision)));
  Mp acc(u), sum(u), y2(u), a2(u), w(u);
  mpfr_set_zero(sum.get(), 1);
  mpfr_set_zero(y2.get(), 1);
  mpfr_set_zero(a2.get(), 1);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      mpfr_neg(acc.get(), Ap[i * n + j].get(), MPFR_RNDN);
      for (std::size_t k = 0; k < n; ++k)
        mpfr_fma(acc.get(), Y[i * n + k].get(), Y[k * n + j].get(), acc.get(), MPFR_RNDN);
      mpfr_sqr(w.get(), acc.get(), MPFR_RNDU);
      mpfr_add(sum.get(), sum.get(), w.get(), MPFR_RNDU);
      mpfr_sqr(w.get(), Y[i * n + j].get(), MPFR_RNDU);
      mpfr_add(y2.get(), y2.get(), w.get(), MPFR_RNDU);
      mpfr_sqr(w.get(), Ap[i * n + j].get(), MPFR_RNDU);
      mpfr_add(a2.get(), a2.get(), w.get(), MPFR_RNDU);
    }
  }
  // Each entry of the residual is n fused multiply-adds, each off by at most 2^-precision
  // of the terms so far; the decimals were rounded once.
  Mp residual(u);
  mpfr_sqrt(residual.get(), sum.get(), MPFR_RNDU);
  mpfr_sqrt(a2.get(), a2.get(), MPFR_RNDU);
  mpfr_add(w.get(), y2.get(), a2.get(), MPFR_RNDU);
  mpfr_mul_ui(w.get(), w.get(), static_cast<unsigned long>(n + 2), MPFR_RNDU);
  mpfr_mul_2si(w.get(), w.get(), 1 - static_cast<long>(precision), MPFR_RNDU);
  mpfr_add(residual.get(), residual.get(), w.get(), MPFR_RNDU);

  // The Cholesky factor L of Y and its inverse Z, as in normwise_root_error.
  MpMatrix L = mp_matrix(n, precision), Z = mp_matrix(n, precision);
  for (std::size_t i = 0; i < n; ++i) {
    mpfr_set(acc.get(), Y[i * n + i].get(), MPFR_RNDN);
    for (std::size_t k = 0; k < i; ++k) {
      mpfr_sqr(w.get(), L[i * n + k].get(), MPFR_RNDN);
      mpfr_sub(acc.get(), acc.get(), w.get(), MPFR_RNDN);
    }
    if (mpfr_sgn(acc.get()) <= 0) return std::optional<Mp>();
    mpfr_sqrt(L[i * n + i].get(), acc.get(), MPFR_RNDN);
    for (std::size_t j = i + 1; j < n; ++j) {
      mpfr_set(acc.get(), Y[j * n + i].get(), MPFR_RNDN);
      for (std::size_t k = 0; k < i; ++k) {
        mpfr_mul(w.get(), L[j * n + k].get(), L[i * n + k].get(), MPFR_RNDN);
        mpfr_sub(acc.get(), acc.get(), w.get(), MPFR_RNDN);
      }
      mpfr_div(L[j * n + i].get(), acc.get(), L[i * n + i].get(), MPFR_RNDN);
    }
  }
  for (std::size_t j = 0; j < n; ++j) {
    mpfr_ui_div(Z[j * n + j].get(), 1, L[j * n + j].get(), MPFR_RNDN);
    for (std::size_t i = j + 1; i < n; ++i) {
      mpfr_set_zero(acc.get(), 1);
      for (std::size_t k = j; k < i; ++k)
        mpfr_fma(acc.get(), L[i * n + k].get(), Z[k * n + j].get(), acc.get(), MPFR_RNDN);
      mpfr_div(Z[i * n + j].get(), acc.get(), L[i * n + i].get(), MPFR_RNDN);
      mpfr_neg(Z[i * n + j].get(), Z[i * n + j].get(), MPFR_RNDN);
    }
  }
  Mp z2(u), l2(u), trace(u);
  mpfr_set_zero(z2.get(), 1);
  mpfr_set_zero(l2.get(), 1);
  mpfr_set_zero(trace.get(), 1);
  for (std::size_t k = 0; k < n * n; ++k) {
    mpfr_sqr(w.get(), Z[k].get(), MPFR_RNDU);
    mpfr_add(z2.get(), z2.get(), w.get(), MPFR_RNDU);
    mpfr_sqr(w.get(), L[k].get(), MPFR_RNDU);
    mpfr_add(l2.get(), l2.get(), w.get(), MPFR_RNDU);
  }
  for (std::size_t i = 0; i < n; ++i) mpfr_add(trace.get(), trace.get(), Y[i * n + i].get(), MPFR_RNDU);
  // n 2^-precision ||Z|| ||L|| <= 2^-25: the inverse is accurate far beyond the margin.
  mpfr_mul(w.get(), z2.get(), l2.get(), MPFR_RNDU);
  mpfr_sqrt(w.get(), w.get(), MPFR_RNDU);
  mpfr_mul_ui(w.get(), w.get(), static_cast<unsigned long>(n), MPFR_RNDU);
  if (mpfr_cmp_si_2exp(w.get(), 1, static_cast<long>(precision) - 25) > 0) return std::optional<Mp>();
  Mp smallest(u);
  mpfr_set_d(w.get(), 1.0 - 0x1p-20, MPFR_RNDD);
  mpfr_div(smallest.get(), w.get(), z2.get(), MPFR_RNDD);
  mpfr_mul_ui(w.get(), trace.get(), static_cast<unsigned long>(2 * (n + 1)), MPFR_RNDU);
  mpfr_mul_2si(w.get(), w.get(), -static_cast<long>(precision), MPFR_RNDU);
  mpfr_sub(smallest.get(), smallest.get(), w.get(), MPFR_RNDD);
  if (mpfr_sgn(smallest.get()) <= 0) return std::optional<Mp>();
  Mp error(64);
  mpfr_div(error.get(), residual.get(), smallest.get(), MPFR_RNDU);
  return std::optional<Mp>(std::move(error));
}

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
constexpr int kRefinementSteps = 24;

ov::ScriptResultOf<std::optional<MpMatrix>> refined_root(const RootStart& start, const MpMatrix& Ap, std::size_t n,
                                                          mpfr_prec_t precision) {
  const auto u = static_cast<std::uint64_t>(precision);
  MpMatrix A = Ap, Y = mp_matrix(n, precision);
  for (std::size_t k = 0; k < n * n; ++k) {
    mpfr_mul_2si(A[k].get(), A[k].get(), -2 * static_cast<long>(start.exponent), MPFR_RNDN);
    mpfr_set_d(Y[k].get(), start.S[k], MPFR_RNDN);
  }
  const std::vector<double>& Q = start.Q;
  std::vector<double> R(n * n), Yd(n * n), W(n * n), H(n * n), D(n * n), sigma(n);
  Mp acc(u);
  double previous = kInfinity;
  for (int step = 0; step < kRefinementSteps; ++step) {
    OV_TRY(charge_steps(n * n * n * steps_per_operation(precision) + 4 * n * n * n));
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i; j < n; ++j) {
        mpfr_neg(acc.get(), A[i * n + j].get(), MPFR_RNDN);
        for (std::size_t k = 0; k < n; ++k) mpfr_fma(acc.get(), Y[i * n + k].get(), Y[k * n + j].get(), acc.get(), MPFR_RNDN);
        R[i * n + j] = R[j * n + i] = mpfr_get_d(acc.get(), MPFR_RNDN);
        Yd[i * n + j] = Yd[j * n + i] = mpfr_get_d(Y[i * n + j].get(), MPFR_RNDN);
      }
    }
    // sigma_p = q_p^T Y q_p, and H = Q^T R Q divided by sigma_p + sigma_q.
    auto times_q = [&](const std::vector<double>& X) {
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t q = 0; q < n; ++q) {
          double x = 0.0;
          for (std::size_t m = 0; m < n; ++m) x += X[i * n + m] * Q[m * n + q];
          W[i * n + q] = x;
        }
      }
    };
    times_q(Yd);
    for (std::size_t p = 0; p < n; ++p) {
      double x = 0.0;
      for (std::size_t i = 0; i < n; ++i) x += Q[i * n + p] * W[i * n + p];
      if (!(x > 0)) return std::optional<MpMatrix>();
      sigma[p] = x;
    }
    times_q(R);
    for (std::size_t p = 0; p < n; ++p) {
      for (std::size_t q = 0; q < n; ++q) {
        double x = 0.0;
        for (std::size_t i = 0; i < n; ++i) x += Q[i * n + p] * W[i * n + q];
        H[p * n + q] = x / (sigma[p] + sigma[q]);
      }
    }
    // D = Q H Q^T, taken from Y entry by entry above the diagonal and mirrored, and its
    // largest entry relative to the size of its row and column.
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t q = 0; q < n; ++q) {
        double x = 0.0;
        for (std::size_t p = 0; p < n; ++p) x += Q[i * n + p] * H[p * n + q];
        W[i * n + q] = x;
      }
    }
    double correction = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i; j < n; ++j) {
        double x = 0.0;
        for (std::size_t q = 0; q < n; ++q) x += W[i * n + q] * Q[j * n + q];
        mpfr_sub_d(Y[i * n + j].get(), Y[i * n + j].get(), x, MPFR_RNDN);
        mpfr_set(Y[j * n + i].get(), Y[i * n + j].get(), MPFR_RNDN);
        correction = worse(correction, std::fabs(x) / std::sqrt(Yd[i * n + i] * Yd[j * n + j]));
      }
    }
    // Settled: the corrections are at the rounding of this precision, or no longer
    // halve, being at the rounding of Y Y - A carried through the division by the
    // eigenvalues, or held back by eigenvalues of the root so close together that the
    // double eigenvectors mix them (or growing, from a start too far off); the bound
    // decides.
    if (correction <= std::ldexp(1.0, 8 - static_cast<int>(precision)) || !(correction <= previous / 2)) break;
    previous = correction;
  }
  for (Mp& y : Y) mpfr_mul_2si(y.get(), y.get(), start.exponent, MPFR_RNDN);
  return std::optional<MpMatrix>(std::move(Y));
}

// A's decimals rounded to `precision`.
MpMatrix decimals_at(std::span<const ov::Rational> A, std::size_t n, mpfr_prec_t precision) {
  MpMatrix Ap = mp_matrix(n, precision);
  for (std::size_t k = 0; k < n * n; ++k) mpfr_set_q(Ap[k].get(), A[k].get_mpq_t(), MPFR_RNDN);
  return Ap;
}

// Whether `error` is at most 2^-64 of the smallest diagonal entry of Y: Y then lies so
// close to X that each entry of Y rounded to a double is X's entry rounded once, but
// where X lies within a few units of the 64th bit of a tie between two doubles, and
// within kRootTolerance by far.
bool close_enough(const MpMatrix& Y, const Mp& error, std::size_t n) {
  Mp w(64), smallest(64);
  mpfr_set(smallest.get(), Y[0].get(), MPFR_RNDD);
  for (std::size_t i = 1; i < n; ++i) mpfr_min(smallest.get(), smallest.get(), Y[i * n + i].get(), MPFR_RNDD);
  mpfr_mul_2si(w.get(), smallest.get(), -64, MPFR_RNDD);
  return mpfr_sgn(w.get()) > 0 && mpfr_cmp(error.get(), w.get()) <= 0;
}

}  // namespace

ov::ScriptResultOf<double> ordinary_root_error(std::span<const double> S, std::span<const double> A,
                                               std::span<const double> P, std::size_t n) {
  // |R| entry by entry: the rounded residual, the roundings of P's products and sum
  // (at most 2u (|S| |S|)_ij, below 2u |row i|_1 |row j|_1, and half a subnormal spacing
  // for each product that underflows), the decimals' roundings and their scaling.
  std::vector<double> rows(n, 0.0), r(n * n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < n; ++k) rows[i] += std::fabs(S[i * n + k]);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t k = i * n + j;
      r[k] = std::fabs(P[k] - A[k]) * (1.0 + 4 * kUnit) + 3 * kUnit * rows[i] * rows[j] + 2 * kUnit * std::fabs(A[k]) +
             static_cast<double>(n + 2) * kSubnormalSpacing;
    }
  }
  OV_TRY(charge_steps(n * n * n));
  const double normwise = normwise_root_error(S, r, n);
  if (normwise <= kRootTolerance) return normwise;
  OV_TRY(charge_steps(4 * kEntrywiseRounds * n * n * n));
  return std::fmin(normwise, entrywise_root_error(WideMatrix(n, n, S), WideMatrix(n, n, r)));
}

ov::ScriptResultOf<double> graded_root_error(std::span<const double> S, std::span<const WideDouble> A, std::size_t n) {
  // |R| as for ordinary_root_error, in wide numbers: each product rounds once and no
  // product underflows.
  const WideMatrix root(n, n, S);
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
      const WideDouble a = A[i * n + j];
      r(i, j) = residual_rounding * (P(i, j) + -a).abs() + product_rounding * rows[i] * rows[j] + decimal_rounding * a.abs();
    }
  }
  return entrywise_root_error(root, r);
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
  std::optional<MpMatrix> Y = OV_TRY(refined_root(start, Ap, n, kNewtonPrecision));
  if (!Y) return std::optional<PreciseRoot>();
  std::optional<Mp> error = OV_TRY(precise_root_error(*Y, Ap, n, kNewtonPrecision));
  if (!error || !close_enough(*Y, *error, n)) return std::optional<PreciseRoot>();
  return std::optional<PreciseRoot>(PreciseRoot{n, std::move(*Y), std::move(*error)});
}

ov::ScriptResultOf<std::optional<PreciseRoot>> rotated_root(std::span<const ov::Rational> A, std::size_t n,
                                                            RootPrecisions precisions) {
  const mpfr_prec_t last = std::min(precisions.sufficient, kLargestRootPrecision);
  for (mpfr_prec_t p = std::max<mpfr_prec_t>(precisions.estimated, 128);; p *= 2) {
    const mpfr_prec_t precision = std::min(p, last);
    const MpMatrix Ap = decimals_at(A, n, precision);
    MpMatrix v = mp_matrix(n, precision);
    for (std::size_t i = 0; i < n; ++i) mpfr_set_ui(v[i * n + i].get(), 1, MPFR_RNDN);
    MpMatrix a = Ap;
    if (!OV_TRY(precise_jacobi(a, v, n, precision))) return ov::ScriptError::value("the Jacobi iteration did not converge");
    std::optional<MpMatrix> Y = OV_TRY(root_from_rotations(a, v, n, precision));
    if (Y) {
      std::optional<Mp> error = OV_TRY(precise_root_error(*Y, Ap, n, precision));
      if (error && close_enough(*Y, *error, n)) return std::optional<PreciseRoot>(PreciseRoot{n, std::move(*Y), std::move(*error)});
    }
    if (precision == last) return std::optional<PreciseRoot>();
  }
}

std::vector<double> rounded_root(const PreciseRoot& root) {
  const std::size_t n = root.n;
  std::vector<double> S(n * n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i; j < n; ++j) S[i * n + j] = S[j * n + i] = mpfr_get_d(root.Y[i * n + j].get(), MPFR_RNDN);
  return S;
}

double error_against(const PreciseRoot& root, std::span<const double> S) {
  const std::size_t n = root.n;
  if (S.size() != n * n) return kInfinity;
  const auto u = static_cast<std::uint64_t>(mpfr_get_prec(root.Y[0].get()));
  Mp d(u), scale(64), w(64);
  double worst = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (!(S[i * n + i] > 0 && S[j * n + j] > 0) || !std::isfinite(S[i * n + j])) return kInfinity;
      mpfr_sub_d(d.get(), root.Y[i * n + j].get(), S[i * n + j], MPFR_RNDA);
      mpfr_abs(d.get(), d.get(), MPFR_RNDU);
      mpfr_add(d.get(), d.get(), root.error.get(), MPFR_RNDU);
      mpfr_sub_d(d.get(), d.get(), 0.5 * kSubnormalSpacing, MPFR_RNDU);
      if (mpfr_sgn(d.get()) <= 0) continue;
      mpfr_set_d(scale.get(), S[i * n + i], MPFR_RNDD);
      mpfr_mul_d(scale.get(), scale.get(), S[j * n + j], MPFR_RNDD);
      mpfr_sqrt(scale.get(), scale.get(), MPFR_RNDD);
      mpfr_div(w.get(), d.get(), scale.get(), MPFR_RNDU);
      worst = worse(worst, mpfr_get_d(w.get(), MPFR_RNDU));
    }
  }
  return worst;
}

}  // namespace la::matrices
