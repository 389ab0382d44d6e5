// The spectrum of a general real matrix: Householder reduction to Hessenberg form,
// shifted QR steps in complex arithmetic, and the canonical order of the result.
//
// Every sum of products is correctly rounded (fsum) and every complex product and
// quotient is written out as the runtime writes it, so the digits do not depend on how
// the compiler would lay out std::complex. Steps are charged in small batches as the
// runtime's + - * / < would charge them one by one.
#include "la/eigen_spectrum.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "kernels/exact_support.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/own_scale.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/math.hpp"
#include "ov/ops.hpp"

namespace la {

using ov::Complex;
using ov::ScriptError;
using ov::ScriptResultOf;
using ov::ValueVec;

namespace {

constexpr double kEps = 2.2e-16;  // the decimal constant, not 2^-52
constexpr int kExceptionalPeriod = 11;
constexpr int kStepsPerRow = 200;

const char* const kTooLarge = "A has entries too large in magnitude for its eigenvalues to be computed in double precision";

Complex cadd(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
Complex csub(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
Complex cneg(Complex a) { return {-a.re, -a.im}; }
Complex conj(Complex a) { return {a.re, -a.im}; }
// (a + bi)(c + di) as the runtime forms it: (c·a − d·b, c·b + d·a).
Complex cmul(Complex l, Complex r) { return {r.re * l.re - r.im * l.im, r.re * l.im + r.im * l.re}; }
// The runtime's scaled quotient; the divisors here are never zero.
Complex cdiv(Complex l, Complex r) {
  const double a = l.re, b = l.im, c = r.re, d = r.im;
  if (std::fabs(c) >= std::fabs(d)) {
    const double ratio = d / c;
    const double den = d * ratio + c;
    return {(a + b * ratio) / den, (b - a * ratio) / den};
  }
  if (std::fabs(c) <= std::fabs(d)) {
    const double ratio = c / d;
    const double den = c * ratio + d;
    return {(a * ratio + b) / den, (b * ratio - a) / den};
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return {nan, nan};
}
bool finite(Complex z) { return std::isfinite(z.re) && std::isfinite(z.im); }

// Every value times 2^exponent, exactly where it stays normal.
void scale_spectrum(std::vector<SpectrumValue>& values, int exponent) {
  for (SpectrumValue& v : values) {
    v.re = std::ldexp(v.re, exponent);
    v.im = std::ldexp(v.im, exponent);
  }
}

// (re z, im z) ascending, NaN after every number, so that the sorts stay well defined.
bool less_with_nan_last(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

}  // namespace

ScriptResultOf<ScaledSquareMatrix> read_kernel_matrix(const ScriptValue& A) {
  ScaledSquareMatrix out{OV_TRY(read_double_matrix(A)), 0};
  if (out.M.rows != out.M.cols) return ScriptError::index();
  const std::vector<double>& entries = out.M.entries;
  const double largest = largest_finite_magnitude(entries);
  if (!(largest < 1.0) || std::none_of(entries.begin(), entries.end(), is_subnormal)) return out;
  // Each decimal times 2^-exponent, rounded once: a normal double scales exactly, as the
  // results stay normal.
  out.exponent = decimals_to_unit_size(out.M.entries);
  return out;
}

ScriptValue spectrum_value(std::span<const SpectrumValue> values) {
  ValueVec items;
  items.reserve(values.size());
  for (const SpectrumValue& v : values) {
    items.push_back(v.complex ? ScriptValue::from_complex(v.re, v.im) : ScriptValue::from_float(v.re));
  }
  return ov::value_new_list(std::move(items));
}

// ---- Balancing ------------------------------------------------------------------------

namespace {

constexpr int kBalanceSweeps = 64;
constexpr int kNegligibleNormExponent = -960;
constexpr int kSpreadWorthBalancing = 10;

// The entries of B = D^-1 A D while D is being chosen: B(i, j) = A(i, j) 2^(e_j - e_i),
// read from A each time rather than stored, so that no entry is rounded before B is
// formed once at the end.
struct Balancing {
  const DoubleMatrix& A;
  const std::vector<int>& e;
  // A(i, j) and the power of two it stands at in B.
  double entry(std::size_t i, std::size_t j) const { return A(i, j); }
  int shift(std::size_t i, std::size_t j) const { return e[j] - e[i]; }
  // The exponent of B(i, j) (ilogb of the exact value); A(i, j) != 0.
  int exponent(std::size_t i, std::size_t j) const { return std::ilogb(A(i, j)) + shift(i, j); }
};

// A sum of magnitudes as significand x 2^exponent, its largest term brought into [1, 2)
// so that no sum overflows; a term below 2^-1074 of the largest underflows away, far
// beneath what the comparisons of the balancing can see. Significand 0 for no term.
struct ScaledSum {
  double significand = 0.0;
  int exponent = 0;
};

// The off-diagonal 1-norm of column i (column true) or row i of B.
ScaledSum off_diagonal_norm(const Balancing& B, std::size_t i, bool column) {
  auto at = [&](std::size_t j) { return column ? std::pair{j, i} : std::pair{i, j}; };
  bool any = false;
  int top = 0;
  for (std::size_t j = 0; j < B.A.rows; ++j) {
    const auto [r, c] = at(j);
    if (j == i || B.entry(r, c) == 0.0) continue;
    const int e = B.exponent(r, c);
    if (!any || top < e) top = e;
    any = true;
  }
  if (!any) return {};
  double sum = 0.0;
  for (std::size_t j = 0; j < B.A.rows; ++j) {
    const auto [r, c] = at(j);
    if (j != i) sum += std::ldexp(std::fabs(B.entry(r, c)), B.shift(r, c) - top);
  }
  return {sum, top};
}

// The p that the column norm c and the row norm r of one index call for: c 4^p within
// [r / 2, 2 r), so that the new norms c 2^p and r 2^-p lie within a factor 2 of each
// other. The significands lie in [1, 2n), so the exponents alone bring p within a step
// or two of its value.
int balancing_power(ScaledSum c, ScaledSum r) {
  const int q = r.exponent - c.exponent;
  int p = q >= 0 ? q / 2 : -((1 - q) / 2);  // floor(q / 2)
  // c 4^p / 2^r.exponent: its exponent 2p - q stays within a few units of 0 here.
  auto c_moved = [&](int power) { return std::ldexp(c.significand, 2 * power - q); };
  while (c_moved(p) < r.significand / 2.0) ++p;
  while (c_moved(p) >= 2.0 * r.significand) --p;
  return p;
}

// The range of p for which column i of B times 2^p and row i times 2^-p overflow
// nowhere and, when `exact`, leave no entry below the normal range, where it would lose
// digits (an entry already there may only move up). It always holds 0.
std::pair<int, int> power_range(const Balancing& B, std::size_t i, bool exact) {
  int lo = -2100, hi = 2100;
  for (std::size_t j = 0; j < B.A.rows; ++j) {
    if (j == i) continue;
    if (B.entry(j, i) != 0.0) {
      const int e = B.exponent(j, i);
      hi = std::min(hi, 1023 - e);
      if (exact) lo = std::max(lo, e >= -1022 ? -1022 - e : 0);
    }
    if (B.entry(i, j) != 0.0) {
      const int e = B.exponent(i, j);
      lo = std::max(lo, e - 1023);
      if (exact) hi = std::min(hi, e >= -1022 ? e + 1022 : 0);
    }
  }
  return {lo, hi};
}

// Whether c 2^p + r 2^-p < 0.95 (c + r): the scaling lowers the two norms by more than a
// twentieth, so that the sweeps end.
bool lowers_norms(ScaledSum c, ScaledSum r, int p) {
  const int top = std::max({c.exponent + p, r.exponent - p, c.exponent, r.exponent});
  const double after = std::ldexp(c.significand, c.exponent + p - top) + std::ldexp(r.significand, r.exponent - p - top);
  const double before = std::ldexp(c.significand, c.exponent - top) + std::ldexp(r.significand, r.exponent - top);
  return after < 0.95 * before;
}

}  // namespace

ScriptResultOf<DiagonalBalance> balance_matrix(DoubleMatrix& A) {
  const std::size_t n = A.rows;
  std::vector<int> exponents(n, 0);
  const Balancing B{A, exponents};
  bool changed = true;
  for (int sweep = 0; sweep < kBalanceSweeps && changed; ++sweep) {
    changed = false;
    for (std::size_t i = 0; i < n; ++i) {
      OV_TRY(charge_steps(8 * n));
      const ScaledSum c = off_diagonal_norm(B, i, true);
      const ScaledSum r = off_diagonal_norm(B, i, false);
      // An index whose row or column holds nothing off the diagonal isolates an
      // eigenvalue; no scaling of it evens anything out.
      if (c.significand == 0.0 || r.significand == 0.0) continue;
      // Exact scaling, unless both norms stay of at least 2^-960 after it: an entry
      // that then falls below the normal range moves by at most 2^-1075, less than
      // 2^-115 of its row's and column's norm and far beneath the rounding of every
      // later step, while holding every entry exact would leave a badly scaled matrix
      // unbalanced.
      const int wanted = balancing_power(c, r);
      const bool negligible = std::min(c.exponent + wanted, r.exponent - wanted) >= kNegligibleNormExponent;
      const auto [lo, hi] = power_range(B, i, !negligible);
      const int p = std::clamp(wanted, lo, hi);
      if (p == 0 || !lowers_norms(c, r, p)) continue;
      exponents[i] += p;
      changed = true;
    }
  }
  // A D that spreads by at most 2^10 is not worth applying: |A|_F <= 2^10 |B|_F then, so
  // the QR steps on A stay within 2^-42 of |B|_F, and A keeps the results it has.
  const auto [low, high] = std::minmax_element(exponents.begin(), exponents.end());
  if (*high - *low <= kSpreadWorthBalancing) return DiagonalBalance{};
  // B formed once from A, each entry rounded once; those that fall below the normal
  // range are counted into the bound of what the rounding moved B by (a spacing each).
  OV_TRY(charge_steps(2 * n * n));
  double rounded = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      if (i == j) continue;
      const double a = A(i, j);
      const double b = std::ldexp(a, exponents[j] - exponents[i]);
      if (std::ldexp(b, exponents[i] - exponents[j]) != a) rounded += 1.0;
      A(i, j) = b;
    }
  }
  return DiagonalBalance{std::move(exponents), std::sqrt(rounded) * kSubnormalSpacing};
}

// ---- Hessenberg reduction -------------------------------------------------------------

ScriptResultOf<DoubleMatrix> reduce_to_hessenberg(const DoubleMatrix& A) {
  DoubleMatrix H = A;
  const std::size_t n = A.rows;
  std::vector<double> x, v, column, terms;
  for (std::size_t k = 0; k + 2 < n; ++k) {
    const std::size_t m = n - k - 1;
    x.assign(m, 0.0);
    for (std::size_t i = 0; i < m; ++i) x[i] = H(k + 1 + i, k);
    // The reflection depends on the direction of x alone: a tiny x is brought to unit
    // size first, for a v of subnormal entries divided by its length is no unit vector,
    // and the reflection is not orthogonal (an error that then grows with the largest
    // entry of the matrix). Larger x keep their digits.
    if (unit_scale_exponent(x) < kTinyDirectionExponent) scale_to_unit_size(x);
    OV_TRY(charge_steps(m));
    const double sigma = euclidean_length(x, terms);
    // An exactly zero column segment needs no reflection; its entries keep their sign.
    if (sigma == 0.0) continue;
    const double alpha = -std::copysign(sigma, x[0]);
    v = x;
    v[0] = x[0] - alpha;
    OV_TRY(charge_steps(1 + m));
    const double tau = euclidean_length(v, terms);
    if (tau == 0.0) continue;
    OV_TRY(charge_steps(m));
    for (double& e : v) e /= tau;
    // From the left: rows k+1 .. n-1, every column (the ones left of k included).
    OV_TRY(charge_steps(n * (3 * m + 1)));
    column.resize(m);
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t i = 0; i < m; ++i) column[i] = H(k + 1 + i, j);
      const double s = 2.0 * rounded_dot(v, column, terms);
      for (std::size_t i = 0; i < m; ++i) H(k + 1 + i, j) = H(k + 1 + i, j) - s * v[i];
    }
    // From the right, on what the left reflection left.
    OV_TRY(charge_steps(n * (3 * m + 1)));
    for (std::size_t i = 0; i < n; ++i) {
      const double s = 2.0 * rounded_dot(H.row(i).subspan(k + 1, m), v, terms);
      for (std::size_t j = 0; j < m; ++j) H(i, k + 1 + j) = H(i, k + 1 + j) - s * v[j];
    }
    for (std::size_t i = k + 2; i < n; ++i) H(i, k) = 0.0;
  }
  return H;
}

// ---- Conjugate-pair ordering ----------------------------------------------------------

namespace {

// The largest imaginary part a value classed as real may have, for a matrix of norm scale.
double real_tolerance(double scale) { return 1e-11 * std::max(1.0, std::isnan(scale) ? 1.0 : scale); }

}  // namespace

ScriptResultOf<std::vector<SpectrumValue>> separate_conjugate_pairs(std::span<const Complex> values, double scale) {
  OV_TRY(charge_steps(2));
  const double tol = real_tolerance(scale);
  std::vector<double> reals;
  std::vector<Complex> upper, lower;
  OV_TRY(charge_steps(3 * values.size()));
  for (const Complex& z : values) {
    if (std::fabs(z.im) <= tol) reals.push_back(z.re);
    else if (tol < z.im) upper.push_back(z);
    else if (z.im < -tol) lower.push_back(z);
  }
  if (upper.size() != lower.size()) {
    return ScriptError::value("the eigenvalues could not be separated into conjugate pairs");
  }
  std::stable_sort(reals.begin(), reals.end(), less_with_nan_last);
  std::stable_sort(upper.begin(), upper.end(), [](const Complex& a, const Complex& b) {
    if (less_with_nan_last(a.re, b.re)) return true;
    if (less_with_nan_last(b.re, a.re)) return false;
    return less_with_nan_last(a.im, b.im);
  });
  // Greedy: each upper value, in sorted order, takes the remaining lower value whose
  // conjugate lies nearest, the first of equal distances.
  std::vector<SpectrumValue> pairs;
  pairs.reserve(2 * upper.size());
  for (const Complex& z : upper) {
    OV_TRY(charge_steps(2 * lower.size()));
    std::size_t best = 0;
    double best_distance = ov::complex_abs(csub(conj(lower[0]), z));
    for (std::size_t i = 1; i < lower.size(); ++i) {
      const double d = ov::complex_abs(csub(conj(lower[i]), z));
      if (d < best_distance) {
        best = i;
        best_distance = d;
      }
    }
    const Complex w = lower[best];
    lower.erase(lower.begin() + static_cast<std::ptrdiff_t>(best));
    OV_TRY(charge_steps(2));
    const Complex mu = cdiv(cadd(z, conj(w)), {2.0, 0.0});
    pairs.push_back({mu.re, mu.im, true});
    pairs.push_back({mu.re, -mu.im, true});
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const SpectrumValue& a, const SpectrumValue& b) {
    if (less_with_nan_last(a.re, b.re)) return true;
    if (less_with_nan_last(b.re, a.re)) return false;
    return less_with_nan_last(-a.im, -b.im);
  });
  std::vector<SpectrumValue> out;
  out.reserve(reals.size() + pairs.size());
  for (double r : reals) out.push_back({r, 0.0, false});
  out.insert(out.end(), pairs.begin(), pairs.end());
  return out;
}

ScriptResult canonical_eigenvalue_order(const ScriptValue& values, const ScriptValue& A) {
  return canonical_eigenvalue_order(values, OV_TRY(read_kernel_matrix(A)));
}

ScriptResult canonical_eigenvalue_order(const ScriptValue& values, ScaledSquareMatrix read) {
  DoubleMatrix& M = read.M;
  const int inner = scale_to_kernel_size(M.entries, kQrScaleTop);
  const int exponent = read.exponent + inner;
  const double scale = frobenius_norm(M);
  const ValueVec* items = sequence_items(values);
  ValueVec collected;
  if (!items) {
    collected = OV_TRY(ov::value_iter_collect(values));
    items = &collected;
  }
  std::vector<Complex> zs;
  zs.reserve(items->size());
  // The values classed as real keep their own digits: divided by the power of two and
  // multiplied back, the small ones beside a large |A| would round into the subnormal
  // range and lose them, and ascending order is the same at either size.
  std::vector<double> reals;
  const double tol = real_tolerance(scale);
  for (const ScriptValue& v : *items) {
    const auto z = ov::value_to_complex(v);
    if (!z) return ScriptError::type("unsupported operand for complex");
    zs.push_back({std::ldexp(z->re, -exponent), std::ldexp(z->im, -exponent)});
    if (std::fabs(zs.back().im) <= tol) reals.push_back(z->re);
  }
  // Ordered as the spectrum of the scaled matrix, the same as qr_spectrum's.
  std::vector<SpectrumValue> ordered = OV_TRY(separate_conjugate_pairs(zs, scale));
  scale_spectrum(ordered, exponent);
  std::stable_sort(reals.begin(), reals.end(), less_with_nan_last);
  std::size_t next = 0;
  for (SpectrumValue& v : ordered) {
    if (!v.complex && next < reals.size()) v.re = reals[next++];
  }
  return spectrum_value(ordered);
}

ScriptResultOf<std::vector<SpectrumValue>> scale_spectrum_back(std::vector<SpectrumValue> values, int exponent,
                                                               double scale) {
  scale_spectrum(values, exponent);
  const bool rounded = std::any_of(values.begin(), values.end(),
                                   [](const SpectrumValue& v) { return is_subnormal(v.re) || is_subnormal(v.im); });
  if (!rounded) return values;
  // Scaling the rounded values back to the kernel's size is exact: they are ordered as
  // the check will order them.
  std::vector<Complex> zs;
  zs.reserve(values.size());
  for (const SpectrumValue& v : values) zs.push_back({std::ldexp(v.re, -exponent), std::ldexp(v.im, -exponent)});
  std::vector<SpectrumValue> ordered = OV_TRY(separate_conjugate_pairs(zs, scale));
  scale_spectrum(ordered, exponent);
  return ordered;
}

// ---- Shifted QR -----------------------------------------------------------------------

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
  const Complex det = csub(cmul(a, d), cmul(b, c));
  const Complex radicand = csub(cdiv(cmul(tr, tr), {4.0, 0.0}), det);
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
      H(k, j) = cadd(cmul(cc, p), cmul(cs, q));
      H(k + 1, j) = cadd(cmul(ns, p), cmul(c, q));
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
      H(i, k) = cadd(cmul(p, c), cmul(q, s));
      H(i, k + 1) = cadd(cmul(cneg(p), cs), cmul(q, cc));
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
