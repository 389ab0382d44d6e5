// Cyclic Jacobi on a copy of a symmetric matrix. In doubles each rotation is applied as
// J^T a J by a column pass and then a row pass over the whole matrix; the rotated-away
// entries keep whatever the passes leave (no forced zeros, no re-symmetrising), and
// only the strictly upper triangle is measured. With the relative stop, written once for
// wide doubles and MPFR, the rotations follow the classic form a_pp - t a_pq,
// a_qq + t a_pq with the tau updates of the other entries, the rotated-away pair set to
// zero and the matrix kept symmetric; each update rounds its product and then its sum in
// wide doubles, and is one fused multiply-add in MPFR.
#include "la/jacobi_eigen.hpp"

#include <cmath>
#include <span>

#include "kernels/exact_support.hpp"
#include "kernels/jacobi_rotation.hpp"
#include "la/float_kernels.hpp"
#include "la/own_scale.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/math.hpp"

namespace la {

using ov::ScriptError;

namespace {

constexpr int kSweepLimit = 100;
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
  // brought to unit size, a huge one below 2^kRotationScaleTop, where no difference of two entries
  // or twice an entry overflows) and the eigenvalues are scaled back at the end. Every
  // step is homogeneous, so entries of ordinary size keep their digits, while tiny or
  // huge ones do not underflow or overflow in the norms and the rotations; and a
  // graded matrix is left as it is, so that its small entries keep their digits.
  const int exponent = scale_to_kernel_size(a.entries, kRotationScaleTop);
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
        const JacobiRotation<double> r = jacobi_rotation(a(p, p), a(q, q), apq);
        const double c = r.c, s = r.s;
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

// The relative stop in wide doubles: below the rounding unit (about 1.1e-16), so that a
// pair is left only when its rotation would change no digit of the diagonal.
constexpr double kRelativeOff = 1e-17;

// The working numbers of one rotation, made once for the whole decomposition.
template <class Number>
struct RotationScratch {
  Number s, tau, minus_s, minus_tau, g, h;
};

// x and y rotated by the angle whose sine is s, tau = s / (1 + cos): x - s (y + tau x)
// and y + s (x - tau y), both from the old x and y.
template <class Number>
void rotate_pair(Number& x, Number& y, RotationScratch<Number>& w) {
  w.g = y;
  add_product(w.g, w.tau, x);
  w.h = x;
  add_product(w.h, w.minus_tau, y);
  add_product(x, w.minus_s, w.g);
  add_product(y, w.s, w.h);
}

// Whether the relative stop leaves the pair: |a_pq| at most tol sqrt(|a_pp a_qq|), a_pq
// not 0. Decided on the leading 53 bits of each number, with no bound on their exponents:
// the stop is no proof (what the rotations leave is bounded after them), and at a
// precision of thousands of bits the products and root it would form exactly cost as
// much as the rotation itself.
WideDouble leading_bits(const WideDouble& x) { return x; }
WideDouble leading_bits(const MpReal& x) {
  if (mpfr_zero_p(x.get())) return WideDouble();
  long exponent = 0;
  const double d = mpfr_get_d_2exp(&exponent, x.get(), MPFR_RNDN);
  return WideDouble(d, exponent);
}
template <class Number>
bool left_by_stop(const Number& apq, const Number& app, const Number& aqq, const WideDouble& tolerance) {
  if (apq.is_zero()) return true;
  const WideDouble x = leading_bits(apq), size = (leading_bits(app) * leading_bits(aqq)).abs();
  return !smaller_magnitude(tolerance * sqrt(size), x);
}

// The rotations of the relative stop on a in place, v (the identity to begin with)
// gathering them; `tolerance` is the stop's, `charge` the steps of one pair. False when
// 100 sweeps run out.
//
// The stop compares |a_pq| with the geometric mean of |a_pp| and |a_qq|, also where their
// signs differ. Rotating such a pair changes a_pp and a_qq by t a_pq, about
// a_pq^2 / (|a_pp| + |a_qq|), at most tol^2 sqrt(|a_pp a_qq|) / 2, and turns the
// eigenvectors by about a_pq / (|a_pp| + |a_qq|), at most tol / 2: nothing at the
// working precision, as for a pair of one sign, whose diagonal entries lie closer. Were
// such a pair rotated until a_pq is exactly 0, the sweeps would go on while the rotations
// of its neighbours hand it, by rounding, ever smaller values that change no digit of
// the result: in arithmetics whose exponents reach as far below the doubles' as these
// do, for many sweeps, or up to the sweep limit. A zero diagonal entry leaves no size to
// compare with, and the pair is rotated while a_pq is not 0.
template <class Number>
ov::ScriptResultOf<bool> rotate_to_relative_stop(MatrixOf<Number>& a, MatrixOf<Number>& v, const Number& tolerance,
                                                 std::size_t charge) {
  const std::size_t n = a.rows;
  const Number one = number_like(tolerance, 1.0);
  const Number zero = number_like(tolerance, 0.0);
  RotationScratch<Number> w{zero, zero, zero, zero, zero, zero};
  const WideDouble stop = leading_bits(tolerance);
  for (int sweep = 0; sweep < kSweepLimit; ++sweep) {
    bool rotated = false;
    for (std::size_t p = 0; p + 1 < n; ++p) {
      for (std::size_t q = p + 1; q < n; ++q) {
        OV_TRY(charge_steps(charge));
        const Number& x = a(p, q);
        if (left_by_stop(x, a(p, p), a(q, q), stop)) continue;
        rotated = true;
        const Number apq = x;
        const JacobiRotation<Number> rotation = jacobi_rotation(a(p, p), a(q, q), apq);
        // tau = s / (1 + c).
        w.s = rotation.s;
        w.tau = w.s / (one + rotation.c);
        w.minus_s = -w.s;
        w.minus_tau = -w.tau;
        const Number shift = rotation.t * apq;
        a(p, p) = a(p, p) - shift;
        a(q, q) = a(q, q) + shift;
        a(p, q) = zero;
        a(q, p) = zero;
        for (std::size_t r = 0; r < n; ++r) {
          if (r != p && r != q) {
            rotate_pair(a(r, p), a(r, q), w);
            a(p, r) = a(r, p);
            a(q, r) = a(r, q);
          }
          rotate_pair(v(r, p), v(r, q), w);
        }
      }
    }
    if (!rotated) return true;
  }
  return false;
}

}  // namespace

ov::ScriptResultOf<WideEigen> relative_jacobi_eigen(WideMatrix a) {
  const std::size_t n = a.rows;
  WideMatrix v(n, n);
  for (std::size_t i = 0; i < n; ++i) v(i, i) = WideDouble(1.0);
  if (!OV_TRY(rotate_to_relative_stop<WideDouble>(a, v, WideDouble(kRelativeOff), 4 + 12 * n))) {
    return ScriptError::value("the Jacobi iteration did not converge");
  }
  return WideEigen{std::move(a), std::move(v)};
}

ov::ScriptResultOf<MpEigen> relative_jacobi_eigen(MpMatrix a) {
  const std::size_t n = a.rows;
  const mpfr_prec_t precision = a.precision();
  MpMatrix v = MpMatrix::identity(n, precision);
  MpReal tolerance(1.0, precision);
  mpfr_mul_2si(tolerance.get(), tolerance.get(), -static_cast<long>(precision), MPFR_RNDN);
  if (!OV_TRY(rotate_to_relative_stop<MpReal>(a, v, tolerance, (4 + 12 * n) * steps_per_operation(precision)))) {
    return ScriptError::value("the Jacobi iteration did not converge");
  }
  return MpEigen{std::move(a), std::move(v)};
}

}  // namespace la
