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
// ||E||_F <= ||R||_F / (s_min + x_min) (normwise_bound, symmetric_root.hpp), in doubles at
// unit size.

// The sum of the squares of x, plainly: the data are at unit size, where the squares
// neither overflow (but those of an inverse so large that no bound follows anyway) nor
// lose more than the margin to underflow.
double sum_of_squares(std::span<const double> x) {
  double sum = 0.0;
  for (double v : x) sum += v * v;
  return sum;
}

ov::ScriptResultOf<double> normwise_root_error(const DoubleMatrix& S, const DoubleMatrix& r) {
  const std::size_t n = S.rows;
  const double residual = std::sqrt(sum_of_squares(r.entries)) * (1.0 + kMargin);
  const std::optional<double> s = OV_TRY(smallest_eigenvalue_bound<double>(S));
  if (!s) return kInfinity;
  double smallest_diagonal = kInfinity;
  for (std::size_t i = 0; i < n; ++i) smallest_diagonal = std::fmin(smallest_diagonal, S(i, i));
  return normwise_bound(residual, *s) / smallest_diagonal * (1.0 + kMargin);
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
  const double normwise = OV_TRY(normwise_root_error(S, r));
  if (normwise <= kRootTolerance) return normwise;
  OV_TRY(charge_steps(4 * kEntrywiseRounds * n * n * n));
  const WideMatrix root(n, n, S.entries);
  const std::optional<WideMatrix> G = entrywise_root_bounds(root, WideMatrix(n, n, r.entries));
  return G ? std::fmin(normwise, error_at_rows_and_columns(root, *G)) : normwise;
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
  mpfr_set_ui_2exp(grant.get(), 1, ov::kHalfSubnormalExponent, MPFR_RNDN);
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
