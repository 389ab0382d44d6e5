// The orthogonal polar factor from an MPFR root of a Gram matrix, with its proved
// distance from the exact one (orthogonal_factor.hpp).
#include "kernels/orthogonal_factor.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/cholesky.hpp"

namespace la {

WideDouble magnitude_up(mpfr_srcptr x) {
  long e = 0;
  const double d = mpfr_get_d_2exp(&e, x, MPFR_RNDA);
  return WideDouble(std::fabs(d), e);
}
WideDouble positive_down(mpfr_srcptr x) {
  long e = 0;
  const double d = mpfr_get_d_2exp(&e, x, MPFR_RNDZ);
  return WideDouble(d, e);
}
MpReal bound_up(const WideDouble& bound) {
  MpReal x(64);
  mpfr_set_d(x.get(), bound.significand(), MPFR_RNDU);
  mpfr_mul_2si(x.get(), x.get(), static_cast<long>(bound.exponent()), MPFR_RNDU);
  return x;
}

WideDouble frobenius_up(const MpMatrix& M) {
  WideDouble sum;
  for (const MpReal& x : M.entries) {
    const WideDouble m = magnitude_up(x.get());
    sum = sum + m * m;
  }
  return sqrt(sum) * WideDouble(kWideMargin);
}

ov::ScriptResultOf<std::optional<MpMatrix>> inverse_by_factor(const MpMatrix& Ap, const MpMatrix& Y) {
  const std::size_t n = Y.rows;
  const mpfr_prec_t p = Y.precision();
  OV_TRY(charge_steps(2 * n * n * n * steps_per_operation(p)));
  MpMatrix L, W;
  if (!OV_TRY(cholesky_lower<MpReal>(Y, L, {CholeskySums::kRunning}))) return std::optional<MpMatrix>();
  lower_triangular_inverse(L, W);
  MpMatrix T(n, n, p), X(n, n, p);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t k = 0; k <= j; ++k) add_product(T(i, j), Ap(i, k), W(j, k));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t k = j; k < n; ++k) add_product(X(i, j), T(i, k), W(k, j));
  return std::optional<MpMatrix>(std::move(X));
}

UnitPairs unit_pairs(const PreciseRoot& root, const MpMatrix& Ap) {
  const MpMatrix& Y = root.Y;
  UnitPairs u;
  u.h = std::numeric_limits<long>::min();
  for (const MpReal& y : Y.entries)
    if (!y.is_zero()) u.h = std::max<long>(u.h, mpfr_get_exp(y.get()));
  // Split, then scaled as doubles, where every entry and its low part are normal doubles
  // (the scaling is then exact); else scaled in MPFR first.
  auto in_range = [](const MpMatrix& M) {
    for (const MpReal& x : M.entries) {
      if (!x.is_zero() && (mpfr_get_exp(x.get()) < -960 || mpfr_get_exp(x.get()) > 1000)) return false;
    }
    return true;
  };
  if (in_range(Y) && in_range(Ap)) {
    // Newton's pairs are Y at unit size already, to the rounding of its sums.
    if (root.unit_pairs) {
      u.h = root.unit_exponent;
      u.Y = *root.unit_pairs;
    } else {
      u.Y = split_into_pairs(Y);
    }
    u.A = split_into_pairs(Ap);
    for (DoublePairs* pairs : {&u.Y, &u.A}) {
      if (pairs == &u.Y && root.unit_pairs) continue;
      for (double& x : pairs->high.entries) x = std::ldexp(x, static_cast<int>(-u.h));
      for (double& x : pairs->low.entries) x = std::ldexp(x, static_cast<int>(-u.h));
    }
    return u;
  }
  MpMatrix Y_unit = Y, A_unit = Ap;
  for (std::size_t k = 0; k < Y.entries.size(); ++k) {
    mpfr_mul_2si(Y_unit.entries[k].get(), Y.entries[k].get(), -u.h, MPFR_RNDN);
    mpfr_mul_2si(A_unit.entries[k].get(), Ap.entries[k].get(), -u.h, MPFR_RNDN);
  }
  u.Y = split_into_pairs(Y_unit);
  u.A = split_into_pairs(A_unit);
  return u;
}

ov::ScriptResultOf<std::optional<DoublePairs>> inverse_by_step(const UnitPairs& unit, const DoubleMatrix& U0,
                                                               const RootStart& start) {
  const std::size_t n = U0.rows;
  OV_TRY(charge_steps(16 * n * n * n));
  const DoubleMatrix& Q = start.Q;
  std::vector<double> sigma(n);
  for (std::size_t k = 0; k < n; ++k) {
    double x = 0.0;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) x += Q(i, k) * start.S(i, j) * Q(j, k);
    if (!(x > 0)) return std::optional<DoublePairs>();
    sigma[k] = x;
  }
  // D = (A - U0 Y) / 2^h, from the pairs at unit size: it steers the step only.
  DoublePairs X{U0, DoubleMatrix(n, n)};
  std::vector<double> residual;
  if (!std::isfinite(compensated_residual(X, unit.Y, unit.A, residual))) return std::optional<DoublePairs>();
  // E = D Q diag(1 / sigma) Q^T 2^(h - e), the low part of X.
  DoubleMatrix E(n, n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < n; ++k) {
      double t = 0.0;
      for (std::size_t m = 0; m < n; ++m) t -= residual[i * n + m] * Q(m, k);
      E(i, k) = t / sigma[k];
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      double e = 0.0;
      for (std::size_t k = 0; k < n; ++k) e += E(i, k) * Q(j, k);
      e = std::ldexp(e, static_cast<int>(unit.h) - start.exponent);
      if (!std::isfinite(e) || !std::isfinite(U0(i, j))) return std::optional<DoublePairs>();
      // U0 + e as the nearest double and the rest (Knuth's exact sum).
      const double sum = U0(i, j) + e, z = sum - U0(i, j);
      X.high(i, j) = sum;
      X.low(i, j) = (U0(i, j) - (sum - z)) + (e - z);
    }
  }
  return std::optional<DoublePairs>(std::move(X));
}

ov::ScriptResultOf<std::optional<MpReal>> orthogonal_error(const MpMatrix& Ap, const PreciseRoot& root,
                                                           const MpMatrix* X, const DoublePairs* X_pairs,
                                                           const UnitPairs& unit) {
  const MpMatrix& Y = root.Y;
  const std::size_t n = Y.rows;
  const mpfr_prec_t p = Y.precision();
  OV_TRY(charge_steps(n * n * n * steps_per_operation(p)));
  const WideDouble margin(kWideMargin);
  std::optional<WideDouble> x, residual;
  if (X_pairs && p <= kNewtonPrecision) {
    std::vector<double> R;
    const double off = compensated_residual(*X_pairs, unit.Y, unit.A, R);
    if (std::isfinite(off)) {
      double r2 = 0.0, x2 = 0.0, low2 = 0.0;
      for (double r : R) r2 += r * r;
      for (double v : X_pairs->high.entries) x2 += v * v;
      for (double v : X_pairs->low.entries) low2 += v * v;
      residual = WideDouble(std::sqrt(r2) + off, unit.h) * margin * margin;
      x = WideDouble(std::sqrt(x2) + std::sqrt(low2)) * margin * margin;
    }
  }
  if (!residual) {
    if (!X) return std::optional<MpReal>();
    MpMatrix R(n, n, p);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        mpfr_neg(R(i, j).get(), Ap(i, j).get(), MPFR_RNDN);
        for (std::size_t k = 0; k < n; ++k) add_product(R(i, j), (*X)(i, k), Y(k, j));
      }
    }
    x = frobenius_up(*X);
    const WideDouble r = frobenius_up(R), y = frobenius_up(Y), a = frobenius_up(Ap);
    const WideDouble rounding(static_cast<double>(n + 2), 1 - static_cast<std::int64_t>(p));
    residual = (r + rounding * (*x * y + a)) * margin;
  }
  const WideDouble e = magnitude_up(root.error.get());
  const WideDouble denominator = (positive_down(root.smallest.get()) + -(e * margin)) / margin;
  if (!(denominator.significand() > 0)) return std::optional<MpReal>();
  const WideDouble bound = (*residual + *x * e * margin) / denominator * margin;
  return std::optional<MpReal>(bound_up(bound));
}

}  // namespace la
