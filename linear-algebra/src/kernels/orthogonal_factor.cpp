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
#include "la/exact_kernels.hpp"

namespace la {

// Turns a high-precision root of a Gram matrix into an approximate orthogonal factor plus an error
// bound that can be relied on. The approximation comes either from a Cholesky inverse in MPFR or
// from one correction step in double pairs, and its residual, the root's own error and the root's
// smallest eigenvalue then give the bound. That bound in turn sets the radii of the symmetric
// factor. A separate exact path builds one Newton step on rationals and sends its Gram matrix
// through the same stages.
WideDouble magnitude_up(mpfr_srcptr x) {
  long e = 0;
  const double d = mpfr_get_d_2exp(&e, x, MPFR_RNDA);
  return WideDouble(std::fabs(d), e);
}
// Rounding toward zero gives a lower bound only because x is positive; for a negative x it would
// move the value up.
WideDouble positive_down(mpfr_srcptr x) {
  long e = 0;
  const double d = mpfr_get_d_2exp(&e, x, MPFR_RNDZ);
  return WideDouble(d, e);
}
MpReal bound_up(const WideDouble& bound) {
  // 64 bits hold a double's 53-bit significand exactly, so the upward rounding matters only if the
  // scaling leaves MPFR's exponent range, where the result still does not fall below the bound.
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

// With Y = L L^T and W = L^-1, Y^-1 is W^T W, so two triangular products replace a general
// inverse. An empty optional means the factorisation failed, which callers must keep apart from an
// error passed on by OV_TRY.
ov::ScriptResultOf<std::optional<MpMatrix>> inverse_by_factor(const MpMatrix& Ap, const MpMatrix& Y) {
  const std::size_t n = Y.rows;
  const mpfr_prec_t p = Y.precision();
  OV_TRY(charge_steps(2 * n * n * n * steps_per_operation(p)));
  MpMatrix L, W;
  if (!OV_TRY(cholesky_lower<MpReal>(Y, L, {CholeskySums::kRunning}))) return std::optional<MpMatrix>();
  lower_triangular_inverse(L, W);
  MpMatrix T(n, n, p), X(n, n, p);
  // W(j, k) is zero for k > j, so the sum for A W^T stops at j; the product with W below starts at
  // k = j for the same reason.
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
  // MPFR exponents put a significand in [1/2, 1), so every entry of Y over 2^h is below 1 in size:
  // a largest entry of 5 has exponent 3 and becomes 0.625. Zeros are passed over because they have
  // no exponent.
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
      // The ready pairs carry their own exponent, which must replace h before A is scaled, or Y
      // and A would be at different scales and the residual meaningless.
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
  // The copies keep their precision, so multiplying by a power of two changes exponents and not
  // digits. The loop indexes both matrices by Y's count, so Ap must have the same shape.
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
    // Written as a negated comparison so that a NaN is turned away along with zero and negative
    // values, before anything is divided by sigma.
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
      // The residual is held as U0 Y - A, the opposite sign of D, hence the subtraction.
      for (std::size_t m = 0; m < n; ++m) t -= residual[i * n + m] * Q(m, k);
      E(i, k) = t / sigma[k];
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      double e = 0.0;
      for (std::size_t k = 0; k < n; ++k) e += E(i, k) * Q(j, k);
      // D was taken over 2^h and the eigenvalues over 2^e, so the true step is larger by 2^(h -
      // e): with h = 3 and an exponent of 1 it is multiplied by 4.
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
  // The double route needs both the pairs and a low enough precision. If its error bound is not
  // finite, residual stays empty and the MPFR route below takes over, provided X was given.
  if (X_pairs && p <= kNewtonPrecision) {
    std::vector<double> R;
    const double off = compensated_residual(*X_pairs, unit.Y, unit.A, R);
    if (std::isfinite(off)) {
      double r2 = 0.0, x2 = 0.0, low2 = 0.0;
      for (double r : R) r2 += r * r;
      for (double v : X_pairs->high.entries) x2 += v * v;
      for (double v : X_pairs->low.entries) low2 += v * v;
      // off bounds the error of the computed residual, so it is added to the norm; the exponent h
      // undoes the unit scaling. X was never scaled, so its norm takes no exponent, and the norms
      // of its high and low parts add by the triangle inequality.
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
    // This is (n + 2) 2^(1-p): for n = 3 and p = 128, 5 times 2^-127.
    const WideDouble rounding(static_cast<double>(n + 2), 1 - static_cast<std::int64_t>(p));
    residual = (r + rounding * (*x * y + a)) * margin;
  }
  const WideDouble e = magnitude_up(root.error.get());
  // A lower bound is needed here, so e is enlarged before it is subtracted and the difference is
  // divided by the margin, the reverse of what the numerator gets.
  const WideDouble denominator = (positive_down(root.smallest.get()) + -(e * margin)) / margin;
  if (!(denominator.significand() > 0)) return std::optional<MpReal>();
  // For a residual of 2^-100, ||X|| = 2, e = 2^-101 and a denominator near 1/2, the bound is about
  // 2^-98.
  const WideDouble bound = (*residual + *x * e * margin) / denominator * margin;
  return std::optional<MpReal>(bound_up(bound));
}

MpBall stretch_of_orthogonal(const MpMatrix& X, const MpReal& error, const MpMatrix& Ap) {
  const std::size_t n = X.rows;
  const mpfr_prec_t p = X.precision();
  // The lengths of the columns of X and of A, from above.
  std::vector<WideDouble> x(n), a(n);
  for (std::size_t j = 0; j < n; ++j) {
    WideDouble x2, a2;
    for (std::size_t k = 0; k < n; ++k) {
      const WideDouble xk = magnitude_up(X(k, j).get()), ak = magnitude_up(Ap(k, j).get());
      x2 = x2 + xk * xk;
      a2 = a2 + ak * ak;
    }
    x[j] = sqrt(x2) * WideDouble(kWideMargin);
    a[j] = sqrt(a2) * WideDouble(kWideMargin);
  }
  const WideDouble margin(kWideMargin), e = magnitude_up(error.get());
  const WideDouble rounding(static_cast<double>(n + 2), 1 - static_cast<std::int64_t>(p));
  MpBall P{MpMatrix(n, n, p), MpReal(64), {}};
  P.radius.assign(n * n, MpReal(64));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j < n; ++j) {
      // x_r^T a_c over the shorter column c.
      const bool by_j = !smaller_magnitude(a[i], a[j]);
      const std::size_t r = by_j ? i : j, c = by_j ? j : i;
      MpReal& y = P.Y(i, j);
      for (std::size_t k = 0; k < n; ++k) add_product(y, X(k, r), Ap(k, c));
      P.radius[i * n + j] = bound_up((e + rounding * x[r]) * a[c] * margin * margin);
      // Copying the entry and its radius keeps the result exactly symmetric, which two separately
      // rounded sums might not be.
      if (j != i) {
        P.Y(j, i) = y;
        P.radius[j * n + i] = P.radius[i * n + j];
      }
    }
  }
  return P;
}

ov::ScriptResultOf<ScaledMatrix> exact_inverse(const ScaledMatrix& A) {
  const std::size_t n = A.rows;
  // The inverse is the solution of A X = I, and the first lambda supplies the size that the work
  // is counted by.
  return counted_stage([&] { return static_cast<double>(n) * longest_bits(A.nums); },
                       [&] { return solve_exact_scaled(A, scaled_identity(n)); });
}

long largest_entry_log2(const ScaledMatrix& M) {
  std::size_t bits = 0;
  for (const ov::ExactInt& x : M.nums) bits = std::max(bits, mpz_sizeinbase(x.get_mpz_t(), 2));
  // Both lengths are made signed before subtracting, as the result may be negative. A largest
  // integer of 12 over 5 gives 4 - 3 = 1, where log2(2.4) is about 1.26.
  return static_cast<long>(bits) - static_cast<long>(mpz_sizeinbase(M.den.get_mpz_t(), 2));
}

ov::ScriptResultOf<ScaledMatrix> polar_step(const ScaledMatrix& A, const ScaledMatrix& inverse) {
  const std::size_t n = A.rows;
  const long e = largest_entry_log2(A) - largest_entry_log2(inverse);
  OV_TRY(charge_steps(2 * n * n));
  if (answer_work_open()) charge_work(work_of_short_steps(2 * n * n, longest_bits(inverse.nums)), 2 * n * n);
  // (N / d) + 2^e (M / m)^T = (N m 2^max(-e, 0) + M^T d 2^max(e, 0)) / (d m 2^max(-e, 0)).
  const auto up = static_cast<mp_bitcnt_t>(std::max(e, 0L)), down = static_cast<mp_bitcnt_t>(std::max(-e, 0L));
  ScaledMatrix B{n, n, std::vector<ov::ExactInt>(n * n), A.den * inverse.den};
  mpz_mul_2exp(B.den.get_mpz_t(), B.den.get_mpz_t(), down);
  ov::ExactInt term;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      ov::ExactInt& b = B.at(i, j);
      b = A.at(i, j) * inverse.den;
      mpz_mul_2exp(b.get_mpz_t(), b.get_mpz_t(), down);
      // Indices are swapped here because the step adds the transpose of the inverse.
      term = inverse.at(j, i) * A.den;
      mpz_mul_2exp(term.get_mpz_t(), term.get_mpz_t(), up);
      b += term;
    }
  }
  return B;
}

ov::ScriptResultOf<std::optional<StepBalls>> step_balls(const ScaledMatrix& A, const ScaledMatrix& B,
                                                        const ScaledMatrix& GB, mpfr_prec_t p) {
  using Found = std::optional<StepBalls>;
  const std::size_t n = A.rows;
  const std::optional<PreciseRoot> root = OV_TRY(rotated_root_at(decimals_at(GB, p)));
  if (!root) return Found();
  const MpMatrix Bp = decimals_at(B, p);
  std::optional<MpMatrix> X = OV_TRY(inverse_by_factor(Bp, root->Y));
  if (!X) return Found();
  // Without pairs the bound takes the MPFR route, so the empty UnitPairs is not read.
  const std::optional<MpReal> error = OV_TRY(orthogonal_error(Bp, *root, &*X, nullptr, UnitPairs{}));
  if (!error) return Found();
  // Pays for the product in stretch_of_orthogonal, which charges nothing itself.
  OV_TRY(charge_steps(n * n * n * steps_per_operation(p)));
  // A is used here, not B: both share the orthogonal factor, but the symmetric factor wanted is
  // A's. This must run before X is moved into the result.
  MpBall P = stretch_of_orthogonal(*X, *error, decimals_at(A, p));
  return Found(StepBalls{std::move(*X), *error, std::move(P)});
}

}  // namespace la
