// Cyclic Jacobi on a copy of a symmetric matrix. In doubles each rotation is applied as
// J^T a J by a column pass and then a row pass over the whole matrix; the rotated-away
// entries keep whatever the passes leave (no forced zeros, no re-symmetrising), and
// only the strictly upper triangle is measured. In wide doubles the rotations follow
// the classic form a_pp - t a_pq, a_qq + t a_pq with the tau updates of the other
// entries, the rotated-away pair set to zero and the matrix kept symmetric; in MPFR so
// too, each update of the other entries taken by fused multiply-adds.
#include "la/jacobi_eigen.hpp"

#include <cmath>
#include <span>

#include "kernels/exact_support.hpp"
#include "la/eigen_spectrum.hpp"
#include "la/float_kernels.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/math.hpp"

namespace la {

using ov::ScriptError;

namespace {

constexpr int kSweepLimit = 100;
// Entries below 2^1000 keep every difference of two of them and twice each inside the
// double range, for the Frobenius norm of a 10 x 10 matrix bounds them all.
constexpr int kJacobiScaleTop = 1000;
// Below the rounding unit of the norm (about 1.1e-16 of it): the test asks for an
// upper triangle that no longer changes the diagonal at all.
constexpr double kOffRatio = 1e-17;
// A few rounding units of the norm: what the last sweep may leave of the upper triangle
// where the test above is never met.
constexpr double kStirredOffRatio = 1e-15;

}  // namespace

ov::ScriptResultOf<SymmetricEigen> jacobi_eigen_symmetric_floats(DoubleMatrix a) {
  const std::size_t n = a.rows;
  SymmetricEigen out;
  out.n = n;
  out.vectors = DoubleMatrix::identity(n);
  DoubleMatrix& V = out.vectors;
  // The rotations work on A at the size scale_to_kernel_size chooses (a tiny matrix
  // brought to unit size, a huge one below 2^1000, where no difference of two entries
  // or twice an entry overflows) and the eigenvalues are scaled back at the end. Every
  // step is homogeneous, so entries of ordinary size keep their digits, while tiny or
  // huge ones do not underflow or overflow in the norms and the rotations; and a
  // graded matrix is left as it is, so that its small entries keep their digits.
  const int exponent = scale_to_kernel_size(a.entries, kJacobiScaleTop);
  std::vector<double> terms, upper;
  const double norm = euclidean_length(a.entries, terms);

  auto upper_norm = [&] {
    upper.clear();
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) upper.push_back(a(i, j));
    }
    return euclidean_length(upper, terms);
  };
  auto result = [&](int sweeps) {
    out.values.resize(n);
    for (std::size_t i = 0; i < n; ++i) out.values[i] = std::ldexp(a(i, i), exponent);
    out.sweeps = sweeps;
    return out;
  };
  for (int sweep = 0; sweep < kSweepLimit; ++sweep) {
    OV_TRY(charge_steps(2 * n + 2));
    const double off = upper_norm();
    if (off == 0.0 || off <= kOffRatio * norm) return result(sweep);
    for (std::size_t p = 0; p + 1 < n; ++p) {
      for (std::size_t q = p + 1; q < n; ++q) {
        const double apq = a(p, q);
        if (apq == 0.0) continue;
        const double theta = (a(q, q) - a(p, p)) / (2.0 * apq);
        // The root of smaller magnitude of t^2 + 2 theta t - 1 = 0; the sign bit of
        // theta decides, so theta = -0.0 gives t = -1.
        const double t = std::copysign(1.0, theta) / (std::fabs(theta) + runtime_hypot(1.0, theta));
        const double c = 1.0 / runtime_hypot(1.0, t);
        const double s = t * c;
        OV_TRY(charge_steps(7 + 18 * n));
        for (std::size_t k = 0; k < n; ++k) {
          const double x = a(k, p), y = a(k, q);
          a(k, p) = c * x - s * y;
          a(k, q) = s * x + c * y;
        }
        for (std::size_t k = 0; k < n; ++k) {
          const double x = a(p, k), y = a(q, k);
          a(p, k) = c * x - s * y;
          a(q, k) = s * x + c * y;
        }
        for (std::size_t k = 0; k < n; ++k) {
          const double x = V(k, p), y = V(k, q);
          V(k, p) = c * x - s * y;
          V(k, q) = s * x + c * y;
        }
      }
    }
  }
  // The two passes leave a rounding error of the pair's size where they rotate an entry
  // away, so a matrix with repeated eigenvalues (a star graph's 0, 0, 0) can keep an
  // upper triangle of a few rounding units of the norm that every further sweep only
  // stirs: the diagonal is then as right as double precision makes it.
  OV_TRY(charge_steps(2 * n + 2));
  if (upper_norm() <= kStirredOffRatio * norm) return result(kSweepLimit);
  return ScriptError::value("the Jacobi iteration did not converge");
}

}  // namespace la

namespace la {

namespace {

constexpr double kRelativeOff = 1e-17;

// x and y rotated by the angle whose sine is s, tau = s / (1 + cos).
void rotate_pair(WideDouble& x, WideDouble& y, WideDouble s, WideDouble tau) {
  const WideDouble g = x, h = y;
  x = g + -(s * (h + tau * g));
  y = h + s * (g + -(tau * h));
}

}  // namespace

ov::ScriptResultOf<WideEigen> relative_jacobi_eigen(WideMatrix a) {
  const std::size_t n = a.rows;
  WideMatrix v(n, n);
  for (std::size_t i = 0; i < n; ++i) v(i, i) = WideDouble(1.0);
  const WideDouble one(1.0), half(0.5), tolerance(kRelativeOff);
  for (int sweep = 0; sweep < kSweepLimit; ++sweep) {
    bool rotated = false;
    for (std::size_t p = 0; p + 1 < n; ++p) {
      for (std::size_t q = p + 1; q < n; ++q) {
        const WideDouble apq = a(p, q);
        OV_TRY(charge_steps(4 + 12 * n));
        if (apq.is_zero() || !smaller_magnitude(tolerance * sqrt((a(p, p) * a(q, q)).abs()), apq.abs())) continue;
        rotated = true;
        const WideDouble theta = half * (a(q, q) + -a(p, p)) / apq;
        const WideDouble root = sqrt(one + theta * theta);
        WideDouble t = one / (theta.abs() + root);
        if (theta.significand() < 0) t = -t;
        const WideDouble c = one / sqrt(one + t * t), s = t * c, tau = s / (one + c);
        a(p, p) = a(p, p) + -(t * apq);
        a(q, q) = a(q, q) + t * apq;
        a(p, q) = a(q, p) = WideDouble();
        for (std::size_t r = 0; r < n; ++r) {
          if (r != p && r != q) {
            rotate_pair(a(r, p), a(r, q), s, tau);
            a(p, r) = a(r, p);
            a(q, r) = a(r, q);
          }
          rotate_pair(v(r, p), v(r, q), s, tau);
        }
      }
    }
    if (!rotated) return WideEigen{std::move(a), std::move(v)};
  }
  return ScriptError::value("the Jacobi iteration did not converge");
}

}  // namespace la

namespace la {

ov::ScriptResultOf<bool> relative_jacobi_eigen(MpMatrix& a, MpMatrix& v, std::size_t n, mpfr_prec_t precision) {
  const auto u = static_cast<std::uint64_t>(precision);
  ov::MpfNumber theta(u), t(u), c(u), s(u), minus_s(u), tau(u), g(u), h(u), w(u), apq(u);
  auto at = [n](MpMatrix& m, std::size_t i, std::size_t j) { return m[i * n + j].get(); };
  // x <- x - s (y + tau x), y <- y - s (tau y - x), both from the old x and y.
  auto rotate = [&](mpfr_ptr x, mpfr_ptr y) {
    mpfr_fma(g.get(), tau.get(), x, y, MPFR_RNDN);
    mpfr_fms(h.get(), tau.get(), y, x, MPFR_RNDN);
    mpfr_fma(x, minus_s.get(), g.get(), x, MPFR_RNDN);
    mpfr_fma(y, minus_s.get(), h.get(), y, MPFR_RNDN);
  };
  const std::size_t charge = (4 + 12 * n) * steps_per_operation(precision);
  for (int sweep = 0; sweep < kSweepLimit; ++sweep) {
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

}  // namespace la
