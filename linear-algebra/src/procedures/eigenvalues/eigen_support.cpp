// The pieces the eigenvalue procedures share. The power-sum check compares traces
// computed exactly (each rounded once) with power sums of the claimed values in complex
// double precision, scaled by the k-th power of |B|_F for the balanced B = D^-1 A D,
// whatever its size: equal power sums for k = 1 .. n mean equal values with equal
// multiplicities, whatever their order, and values of 0 for a tiny nonzero matrix fail.
#include "procedures/eigenvalues/eigen_support.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "kernels/exact_support.hpp"
#include "la/balancing.hpp"
#include "la/conventions.hpp"
#include "la/exact_roots.hpp"
#include "la/exact_traces.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/wide_double.hpp"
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

ScriptResult parse_square_matrix_input(const ScriptValue& A) {
  const ScriptValue limit = OV_TRY(read_max_dimension());
  return parse_matrix_input(A, "A", true, std::nullopt, std::nullopt, limit);
}

ScriptResultOf<ScaledSquareMatrix> balanced_kernel_matrix(const ScriptValue& A) {
  ScaledSquareMatrix read = OV_TRY(read_kernel_matrix(A));
  OV_TRY(balance_matrix(read.M));
  return read;
}

ScriptResultOf<ScaledSquareMatrix> measuring_matrix(const ScriptValue& A) {
  return at_measuring_size(OV_TRY(read_kernel_matrix(A)));
}

ScaledSquareMatrix at_measuring_size(ScaledSquareMatrix read) {
  const int e = unit_scale_exponent(read.M.entries);
  if (read.exponent == 0 && -kMeasuringRangeExponent <= e && e < kMeasuringRangeExponent) return read;
  for (double& x : read.M.entries) x = std::ldexp(x, -e);
  read.exponent += e;
  return read;
}

double subnormal_rounding(Complex z) {
  return (is_subnormal(z.re) ? kSubnormalGrantAsDouble : 0.0) + (is_subnormal(z.im) ? kSubnormalGrantAsDouble : 0.0);
}

// ---- Sign convention --------------------------------------------------------------------

namespace {

// The index of the pivot entry, or nothing when the threshold is NaN (a NaN first
// magnitude, or an infinite largest one).
std::optional<std::size_t> sign_pivot(std::span<const double> mags, double tol) {
  // max() keeps the first of equals and never replaces a NaN it holds.
  double m = mags[0];
  for (std::size_t i = 1; i < mags.size(); ++i) {
    if (m < mags[i]) m = mags[i];
  }
  const double t = m - tol * (1.0 < m ? m : 1.0);
  for (std::size_t i = 0; i < mags.size(); ++i) {
    if (t <= mags[i]) return i;
  }
  return std::nullopt;
}

}  // namespace

ScriptResult normalize_eigenvector_sign(const ScriptValue& v, double tol) {
  if (!ov::value_is_true(v)) return v;
  ValueVec owned;
  const ValueVec* items = sequence_items(v);
  if (!items) {
    owned = OV_TRY(ov::value_iter_collect(v));
    items = &owned;
  }
  OV_TRY(charge_steps(3 + 2 * items->size()));
  std::vector<double> mags;
  std::vector<double> reals;
  mags.reserve(items->size());
  for (const ScriptValue& x : *items) {
    const auto z = ov::value_to_complex(x);
    if (!z) return ScriptError::type("unsupported operand for complex");
    mags.push_back(ov::complex_abs(*z));
    reals.push_back(z->re);
  }
  const auto pivot = sign_pivot(mags, tol);
  if (!pivot || !(reals[*pivot] < 0.0)) return ov::value_new_list(*items);
  ValueVec negated;
  negated.reserve(items->size());
  for (const ScriptValue& x : *items) negated.push_back(OV_TRY(ov::op_neg(x)));
  return ov::value_new_list(std::move(negated));
}

ScriptResult has_sign_convention(const ScriptValue& v, double tol) {
  const ScriptValue signed_v = OV_TRY(normalize_eigenvector_sign(v, tol));
  const ScriptValue items = ov::value_new_list(OV_TRY(ov::value_iter_collect(v)));
  return ScriptValue::from_bool(ov::value_eq(signed_v, items));
}

void apply_sign_convention(std::vector<double>& v, double tol) {
  if (v.empty()) return;
  std::vector<double> mags(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) mags[i] = std::fabs(v[i]);
  const auto pivot = sign_pivot(mags, tol);
  if (pivot && v[*pivot] < 0.0) {
    for (double& x : v) x = -x;
  }
}

// ---- Eigenvalues at their own sizes ----------------------------------------------------------

namespace {

// What the exact matrix E gives the eigenvalue proofs: the power traces tr(E^k) for
// k = 1 .. n and the characteristic polynomial they determine.
struct ExactSpectralData {
  std::vector<ov::Rational> traces;
  std::vector<ov::Rational> polynomial;
};

// The spectral data of E, kept for the last matrix asked of on this thread: the body
// that proves its eigenvalues and then the check of the same answer both need them, and
// they are the costliest part of either.
ScriptResultOf<const ExactSpectralData*> spectral_data_of(const ScaledMatrix& E) {
  thread_local ScaledMatrix last;
  thread_local ExactSpectralData data;
  if (!data.polynomial.empty() && last.rows == E.rows && last.cols == E.cols && last.den == E.den && last.nums == E.nums) {
    return &data;
  }
  ExactSpectralData computed;
  computed.traces = OV_TRY(exact_power_traces(E, E.rows));
  computed.polynomial = OV_TRY(newton_coefficients(computed.traces));
  last = E;
  data = std::move(computed);
  return &data;
}

}  // namespace

ScriptResultOf<std::vector<ov::Rational>> exact_characteristic_polynomial(const ScriptValue& A) {
  return OV_TRY(spectral_data_of(OV_TRY(scaled_integer_matrix(A))))->polynomial;
}

ScriptResultOf<std::vector<double>> real_eigenvalues_of(const std::vector<ov::Rational>& p) {
  thread_local std::vector<ov::Rational> last;
  thread_local std::vector<double> roots;
  if (!last.empty() && last == p) return roots;
  std::vector<double> found = OV_TRY(rounded_real_roots(p));
  last = p;
  roots = found;
  return found;
}

namespace {

// The spectrum proved at its own size from the exact characteristic polynomial p of
// degree n: its real roots, each rounded once, and as many conjugate pairs as the other
// roots make, refined by Newton steps from the complex values of `seeds` of largest
// imaginary part (a double root of a nonsymmetric matrix often comes out of the QR steps
// as a pair with a tiny imaginary part, which the real roots make redundant). Nothing
// where no such list is proved, as when the steps do not reach a complex root. An
// infinite value stands for one past the double range and is left unproved.
ScriptResultOf<std::optional<std::vector<SpectrumValue>>> proved_from_polynomial(const std::vector<ov::Rational>& p,
                                                                                 std::span<const SpectrumValue> seeds) {
  using Found = std::optional<std::vector<SpectrumValue>>;
  const std::size_t n = seeds.size();
  std::vector<SpectrumValue> values;
  for (double r : OV_TRY(real_eigenvalues_of(p))) values.push_back({r, 0.0, false});
  if (values.size() > n || (n - values.size()) % 2 != 0) return Found();
  std::vector<SpectrumValue> upper;
  for (const SpectrumValue& v : seeds) {
    if (v.complex && v.im > 0.0) upper.push_back(v);
  }
  const std::size_t pairs = (n - values.size()) / 2;
  if (upper.size() < pairs) return Found();
  std::stable_sort(upper.begin(), upper.end(), [](const SpectrumValue& a, const SpectrumValue& b) { return b.im < a.im; });
  for (std::size_t k = 0; k < pairs; ++k) {
    const Complex z = OV_TRY(refined_complex_root(p, {upper[k].re, upper[k].im}));
    values.push_back({z.re, z.im, true});
    values.push_back({z.re, -z.im, true});
  }
  // Infinite values (past the double range) are never confirmed; they are the caller's
  // refusal to make.
  const bool beyond = std::any_of(values.begin(), values.end(), [](const SpectrumValue& v) { return !std::isfinite(v.re); });
  if (beyond) return Found(std::move(values));
  std::vector<Complex> claimed;
  claimed.reserve(n);
  for (const SpectrumValue& v : values) claimed.push_back({v.re, v.im});
  if (!OV_TRY(roots_confirmed(p, claimed, kOwnScaleBits))) return Found();
  return Found(std::move(values));
}

std::vector<Complex> complex_values(std::span<const SpectrumValue> values) {
  std::vector<Complex> zs;
  zs.reserve(values.size());
  for (const SpectrumValue& v : values) zs.push_back({v.re, v.im});
  return zs;
}

}  // namespace

ScriptResultOf<std::optional<std::vector<SpectrumValue>>> spectrum_at_own_scale(const ScriptValue& A,
                                                                                std::span<const SpectrumValue> computed) {
  using Found = std::optional<std::vector<SpectrumValue>>;
  const std::vector<ov::Rational> p = OV_TRY(exact_characteristic_polynomial(A));
  if (OV_TRY(roots_confirmed(p, complex_values(computed), kOwnScaleBits))) {
    return Found(std::vector<SpectrumValue>(computed.begin(), computed.end()));
  }
  return proved_from_polynomial(p, computed);
}

ScriptResultOf<std::vector<SpectrumValue>> reference_spectrum(const ScriptValue& A, const DoubleMatrix& M, int exponent) {
  std::vector<Complex> found;
  auto computed = qr_spectrum(M, found);
  if (computed.ok() || computed.error().kind() != ov::ErrorKind::Value) return computed;
  std::vector<SpectrumValue> seeds;
  seeds.reserve(found.size());
  for (const Complex& z : found) seeds.push_back({z.re, z.im, z.im != 0.0});
  const std::vector<ov::Rational> p = OV_TRY(exact_characteristic_polynomial(A));
  if (p.size() != M.rows + 1) return computed;
  seeds.resize(M.rows);
  const auto proved = OV_TRY(proved_from_polynomial(p, seeds));
  if (!proved) return computed;
  std::vector<Complex> zs;
  zs.reserve(proved->size());
  for (const SpectrumValue& v : *proved) zs.push_back({std::ldexp(v.re, -exponent), std::ldexp(v.im, -exponent)});
  return separate_conjugate_pairs(zs, frobenius_norm(M));
}

bool round_unit_vector(std::span<const WideDouble> v, std::vector<double>& unit) {
  std::vector<double> scratch;
  const WideDouble length = wide_length(v, scratch);
  if (length.is_zero() || length.is_nan()) return false;
  unit.resize(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) unit[i] = (v[i] / length).to_double();
  apply_sign_convention(unit, kSignTolerance);
  return true;
}

double entrywise_eigen_residual(const WideMatrix& A, double lambda, std::span<const double> v) {
  const std::size_t n = A.rows;
  std::vector<WideDouble> terms(n + 1), sizes(n + 1);
  std::vector<double> scratch;
  double worst = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      terms[j] = A(i, j) * WideDouble(v[j]);
      sizes[j] = terms[j].abs();
    }
    terms[n] = -(WideDouble(lambda) * WideDouble(v[i]));
    sizes[n] = terms[n].abs();
    const WideDouble residual = wide_sum(terms, scratch).abs();
    if (residual.is_zero()) continue;
    const double e = (residual / wide_sum(sizes, scratch)).to_double();
    if (!(e <= worst)) worst = e;  // a NaN stays
  }
  return worst;
}

// ---- Power-sum check ----------------------------------------------------------------------

namespace {

// (a + bi)(c + di) as the runtime forms it.
Complex cmul(Complex l, Complex r) { return {r.re * l.re - r.im * l.im, r.re * l.im + r.im * l.re}; }

// z ** k for a small positive k, by squaring over the bits of k as the runtime does.
Complex cpow(Complex z, unsigned k) {
  Complex power{1.0, 0.0};
  Complex p = z;
  while (k != 0) {
    if (k & 1) power = cmul(power, p);
    k >>= 1;
    if (k != 0) p = cmul(p, p);
  }
  return power;
}

// max_k |sum_j z_j^k - t_k| / s^k, NaN as soon as one term is NaN, with the scale s
// given as significand times 2^exponent. `prescaled` divides the values by s and the
// exact traces by s^k before they meet, so that no power of a large value overflows and
// none of a small one underflows; the plain form (exponent 0) serves where s^n stays
// well inside the double range, and costs no exact division. `allowance` is how far
// rounding into the subnormal range may have moved the values in all (their own error
// bound beyond which the check cannot see): each term first gives up what it can move
// the k-th power sum by, k m^(k-1) allowance for values of magnitude at most m.
double power_sum_residual(std::vector<Complex> zs, const std::vector<ov::Rational>& traces, double significand,
                          int exponent, bool prescaled, double allowance) {
  const ov::Rational exact_scale = times_power_of_two(ov::Rational(significand), exponent);
  ov::Rational scale_power = 1;
  double largest = 1.0;
  if (prescaled) {
    for (Complex& z : zs) {
      z = {std::ldexp(z.re, -exponent) / significand, std::ldexp(z.im, -exponent) / significand};
      largest = std::max(largest, ov::complex_abs(z));
    }
    allowance = std::ldexp(allowance, -exponent) / significand;
    largest += allowance;
  }
  double worst = 0.0;
  for (std::size_t k = 1; k <= traces.size(); ++k) {
    Complex s{0.0, 0.0};
    for (const Complex& z : zs) {
      const Complex p = cpow(z, static_cast<unsigned>(k));
      s = {s.re + p.re, s.im + p.im};
    }
    double e;
    if (prescaled) {
      scale_power *= exact_scale;
      const double trace = ov::rational_to_float(traces[k - 1] / scale_power);
      e = ov::complex_abs(s.re - trace, s.im - 0.0);
      if (allowance > 0.0) {
        e = excess(e, static_cast<double>(k) * std::pow(largest, static_cast<double>(k - 1)) * allowance);
      }
    } else {
      const double trace = ov::rational_to_float(traces[k - 1]);
      e = ov::complex_abs(s.re - trace, s.im - 0.0) / std::pow(significand, static_cast<double>(k));
    }
    if (std::isnan(e)) return e;
    if (worst < e) worst = e;
  }
  return worst;
}

}  // namespace

ScriptResult check_eigenvalues(const ScriptValue& A, const ScriptValue& lambda) {
  const std::size_t n = ov::container_size(A);
  const ValueVec* rows = sequence_items(A);
  const ValueVec* values = sequence_items(lambda);
  if (!rows || !values) return ScriptError::type("object has no len()");
  if (values->size() != n) return read_failure_residual();
  const ScaledMatrix E = OV_TRY(scaled_integer_matrix(A));
  const ExactSpectralData& spectral = *OV_TRY(spectral_data_of(E));
  const std::vector<ov::Rational>& exact = spectral.traces;
  // The differences are measured against |B|_F^k, B = D^-1 A D balanced by powers of two,
  // not against |A|_F^k. B is exactly similar to A, so tr(B^k) = tr(A^k) and every
  // eigenvalue has a modulus of at most |B|_F: the scale still bounds the values a
  // correct list holds, and it comes from A alone, never from the claimed values (a
  // scale such as sum |lambda_j|^k would grow with a wildly wrong list and pass it).
  // |A|_F bounds them too, but for a graded A it exceeds them by as much as the grading
  // spreads, and then lists wrong in every digit pass. A balanced A (D = I), a symmetric
  // one among them, is measured against |A|_F as it is.
  DoubleMatrix M = OV_TRY(read_double_matrix(A));
  if (M.rows != M.cols) return ScriptError::index();
  OV_TRY(balance_matrix(M));
  const double scale = frobenius_norm(M);
  std::vector<Complex> zs;
  zs.reserve(n);
  double allowance = 0.0;
  for (const ScriptValue& v : *values) {
    const auto z = ov::value_to_complex(v);
    if (!z) return ScriptError::type("unsupported operand for complex");
    zs.push_back(*z);
    allowance += subnormal_rounding(*z);
  }
  OV_TRY(charge_steps(n * (n + 4)));
  if (!OV_TRY(roots_confirmed(spectral.polynomial, zs, kOwnScaleBits))) {
    // Values not right at their own sizes pass only where no list that is can be had
    // (complex roots the Newton steps do not reach): they are then judged beside the
    // norm alone, as the method that found them works.
    std::vector<SpectrumValue> seeds;
    seeds.reserve(n);
    for (const Complex& z : zs) seeds.push_back({z.re, z.im, z.im != 0.0});
    if (OV_TRY(proved_from_polynomial(spectral.polynomial, seeds))) return read_failure_residual();
  }
  if (scale == 0.0) {
    // The zero matrix: every eigenvalue is exactly 0.
    for (const Complex& z : zs) {
      if (z.re != 0.0 || z.im != 0.0) return read_failure_residual();
    }
    return ScriptValue::from_float(0.0);
  }
  if (!std::isfinite(scale) || allowance > 0.0) {
    // A norm past the double range, or values rounded into the subnormal range: the
    // norm as a significand of unit size and a power of two, and every term measured
    // against it.
    const int exponent = scale_to_unit_size(M.entries);
    return ScriptValue::from_float(power_sum_residual(std::move(zs), exact, frobenius_norm(M), exponent, true, allowance));
  }
  // |A|_F^n within 2^(+-kPowerRangeExponent): no power below leaves the double range.
  const bool plain = static_cast<std::size_t>(std::abs(std::ilogb(scale)) + 1) * n <= kPowerRangeExponent;
  double worst = power_sum_residual(zs, exact, scale, 0, !plain, 0.0);
  // A wrong value can be large enough to overflow its own powers; the prescaled form
  // then says how wrong it is.
  if (plain && !std::isfinite(worst)) worst = power_sum_residual(std::move(zs), exact, scale, 0, true, 0.0);
  return ScriptValue::from_float(worst);
}

// ---- Float vector steps ---------------------------------------------------------------------

void float_matvec(const DoubleMatrix& A, std::span<const double> x, std::vector<double>& y) {
  y.resize(A.rows);
  for (std::size_t i = 0; i < A.rows; ++i) {
    y[i] = rounded_dot(A.row(i), x);
  }
}

}  // namespace la
