// The spectrum of a general real matrix by explicitly shifted single-shift QR steps in
// complex arithmetic on its Hessenberg form, deflating one eigenvalue at a time.
//
// Every complex product and quotient is formed as the runtime's operators form it, so the
// digits do not depend on how a compiler would lay out complex arithmetic. Steps are
// charged in small batches as the runtime's + - * / < would charge them one by one.
#include <cmath>
#include <utility>
#include <vector>

#include "kernels/complex_steps.hpp"
#include "kernels/exact_support.hpp"
#include "la/eigen_spectrum.hpp"
#include "la/own_scale.hpp"
#include "ov/math.hpp"

namespace la {

using ov::Complex;
using ov::ScriptError;
using ov::ScriptResultOf;

namespace {

constexpr double kEps = 2.2e-16;  // the decimal constant, not 2^-52
constexpr int kExceptionalPeriod = 11;
constexpr int kStepsPerRow = 200;

const char* const kTooLarge = "A has entries too large in magnitude for its eigenvalues to be computed in double precision";

bool finite(Complex z) { return std::isfinite(z.re) && std::isfinite(z.im); }

}  // namespace

namespace {

// The complex working matrix of the QR steps.
struct ComplexSquare {
  std::size_t n;
  std::vector<Complex> e;
  Complex& operator()(std::size_t i, std::size_t j) { return e[i * n + j]; }
};

// The Wilkinson shift of the trailing block rows m-1, m: the eigenvalue of the block
// nearer to H[m][m], the first on a tie.
ScriptResultOf<Complex> wilkinson_shift(ComplexSquare& H, std::size_t m) {
  const Complex a = H(m - 1, m - 1), b = H(m - 1, m), c = H(m, m - 1), d = H(m, m);
  OV_TRY(charge_steps(14));
  const Complex tr = cadd(a, d);
  const Complex det = csub(ov::complex_mul(a, d), ov::complex_mul(b, c));
  const Complex radicand = csub(cdiv(ov::complex_mul(tr, tr), {4.0, 0.0}), det);
  if (!finite(radicand)) return ScriptError::value(kTooLarge);
  const Complex disc = OV_TRY(ov::complex_sqrt(radicand.re, radicand.im));
  const Complex half = cdiv(tr, {2.0, 0.0});
  const Complex mu1 = cadd(half, disc);
  const Complex mu2 = csub(half, disc);
  return ov::complex_abs(csub(mu2, d)) < ov::complex_abs(csub(mu1, d)) ? mu2 : mu1;
}

// One explicitly shifted QR step on the active block l .. m, by Givens rotations.
ov::ScriptStatus qr_step(ComplexSquare& H, std::size_t l, std::size_t m, Complex mu,
                         std::vector<std::pair<Complex, Complex>>& rotations) {
  OV_TRY(charge_steps(m - l + 1));
  for (std::size_t i = l; i <= m; ++i) H(i, i) = csub(H(i, i), mu);
  rotations.clear();
  for (std::size_t k = l; k < m; ++k) {
    Complex x = H(k, k), y = H(k + 1, k);
    // The rotation depends on the direction of (x, y) alone: tiny ones are brought to
    // unit size first, so that c and s keep unit length where x and y lie below the
    // normal range.
    const double parts[] = {x.re, x.im, y.re, y.im};
    const int e = unit_scale_exponent(parts);
    if (e < kTinyDirectionExponent) {
      x = {std::ldexp(x.re, -e), std::ldexp(x.im, -e)};
      y = {std::ldexp(y.re, -e), std::ldexp(y.im, -e)};
    }
    const double r = runtime_hypot(ov::complex_abs(x), ov::complex_abs(y));
    Complex c{1.0, 0.0}, s{0.0, 0.0};
    if (r != 0.0) {  // a NaN r counts as non-zero
      c = cdiv(x, {r, 0.0});
      s = cdiv(y, {r, 0.0});
    }
    OV_TRY(charge_steps(2 + 6 * (m - k + 1)));
    const Complex cc = conj(c), cs = conj(s), ns = cneg(s);
    for (std::size_t j = k; j <= m; ++j) {
      const Complex p = H(k, j), q = H(k + 1, j);
      H(k, j) = cadd(ov::complex_mul(cc, p), ov::complex_mul(cs, q));
      H(k + 1, j) = cadd(ov::complex_mul(ns, p), ov::complex_mul(c, q));
    }
    rotations.emplace_back(c, s);
  }
  for (std::size_t r = 0; r < rotations.size(); ++r) {
    const std::size_t k = l + r;
    const auto [c, s] = rotations[r];
    const Complex cc = conj(c), cs = conj(s);
    const std::size_t last = std::min(k + 2, m);
    OV_TRY(charge_steps(6 * (last - l + 1)));
    for (std::size_t i = l; i <= last; ++i) {
      const Complex p = H(i, k), q = H(i, k + 1);
      H(i, k) = cadd(ov::complex_mul(p, c), ov::complex_mul(q, s));
      H(i, k + 1) = cadd(ov::complex_mul(cneg(p), cs), ov::complex_mul(q, cc));
    }
  }
  OV_TRY(charge_steps(m - l + 1));
  for (std::size_t i = l; i <= m; ++i) H(i, i) = cadd(H(i, i), mu);
  return ov::Ok{};
}

}  // namespace

ScriptResultOf<std::vector<SpectrumValue>> qr_spectrum(const DoubleMatrix& A) {
  std::vector<Complex> found;
  return qr_spectrum(A, found);
}

ScriptResultOf<std::vector<SpectrumValue>> qr_spectrum(const DoubleMatrix& A, std::vector<Complex>& found) {
  const std::size_t n = A.rows;
  found.clear();
  // The steps work on A at the size kernel_scale_exponent chooses, and the eigenvalues
  // are scaled back at the end. Every step is homogeneous and the deflation floor 1e-300
  // lies far below any entry that matters, so entries of ordinary size keep their
  // digits; tiny or huge ones do not underflow or overflow in the reflections and
  // shifts. Real and complex eigenvalues are told apart with the tolerance 1e-11 |A|_F,
  // relative at every size.
  DoubleMatrix As = A;
  const int exponent = scale_to_kernel_size(As.entries, kQrScaleTop);
  const double scale = frobenius_norm(As);
  // Only a non-finite entry leaves the reflections and shifts without meaning.
  if (!std::isfinite(scale)) return ScriptError::value(kTooLarge);
  const DoubleMatrix H0 = OV_TRY(reduce_to_hessenberg(As));
  ComplexSquare H{n, std::vector<Complex>(n * n)};
  for (std::size_t i = 0; i < n * n; ++i) H.e[i] = {H0.entries[i], 0.0};

  found.reserve(n);
  // The values found so far, at A's size, also when the steps fail.
  auto found_at_size = [&] {
    for (Complex& z : found) z = {std::ldexp(z.re, exponent), std::ldexp(z.im, exponent)};
  };
  std::vector<std::pair<Complex, Complex>> rotations;
  std::size_t m = n == 0 ? 0 : n - 1;
  int it = 0;
  std::size_t total = 0;
  while (n > 0) {
    if (m == 0) {
      found.push_back(H(0, 0));
      break;
    }
    // The lowest l whose subdiagonal entries up to m are all non-negligible.
    std::size_t l = m;
    while (l > 0) {
      OV_TRY(charge_steps(3));
      const double sub = ov::complex_abs(H(l, l - 1));
      if (!(kEps * (ov::complex_abs(H(l, l)) + ov::complex_abs(H(l - 1, l - 1))) < sub && 1e-300 < sub)) break;
      --l;
    }
    if (l == m) {
      found.push_back(H(m, m));
      --m;
      it = 0;
      continue;
    }
    Complex mu = OV_TRY(wilkinson_shift(H, m));
    // Every eleventh step without a deflation leaves the Wilkinson shift for an
    // exceptional one, which breaks the cycles that symmetric patterns fall into.
    if (it != 0 && it % kExceptionalPeriod == 0) {
      OV_TRY(charge_steps(1));
      const Complex d = H(m, m);
      mu = {d.re + ov::complex_abs(H(m, m - 1)), d.im + 0.0};
    }
    OV_TRY(qr_step(H, l, m, mu, rotations));
    ++it;
    ++total;
    OV_TRY(charge_steps(2));
    if (total > kStepsPerRow * n) {
      found_at_size();
      return ScriptError::value("the QR algorithm did not converge");
    }
  }
  auto values = separate_conjugate_pairs(found, scale);
  found_at_size();
  if (!values.ok()) return std::move(values).error();
  return scale_spectrum_back(std::move(values).value(), exponent, scale);
}

}  // namespace la
