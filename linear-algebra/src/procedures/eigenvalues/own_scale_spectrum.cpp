// Eigenvalues at their own sizes: the exact characteristic polynomial of "A" from its
// exact power traces, its real roots rounded once, and the spectrum proved from them.
#include "procedures/eigenvalues/own_scale_spectrum.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "la/exact_roots.hpp"
#include "la/exact_traces.hpp"
#include "la/simultaneous_roots.hpp"
#include "ov/math.hpp"
#include "la/float_kernels.hpp"

namespace la {

using ov::Complex;
using ov::ScriptResultOf;

namespace {

// The precisions at which every root is sought at once: enough for ordinary roots at the
// first, then doubled for roots that crowd together or rest on long coefficients.
constexpr std::array<mpfr_prec_t, 5> kSimultaneousRootBits{128, 256, 512, 1024, 2048};

std::vector<Complex> complex_values(std::span<const SpectrumValue> values) {
  std::vector<Complex> zs;
  zs.reserve(values.size());
  for (const SpectrumValue& v : values) zs.push_back({v.re, v.im});
  return zs;
}

}  // namespace

ScriptResultOf<const ExactSpectralData*> exact_spectral_data(const ScaledMatrix& E) {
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

ScriptResultOf<std::vector<ov::Rational>> exact_characteristic_polynomial(const ScriptValue& A) {
  return exact_characteristic_polynomial(OV_TRY(scaled_integer_matrix(A)));
}

ScriptResultOf<std::vector<ov::Rational>> exact_characteristic_polynomial(const ScaledMatrix& E) {
  return OV_TRY(exact_spectral_data(E))->polynomial;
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

ScriptResultOf<std::optional<std::vector<SpectrumValue>>> proved_spectrum(const std::vector<ov::Rational>& p,
                                                                         std::span<const SpectrumValue> seeds) {
  using Found = std::optional<std::vector<SpectrumValue>>;
  const std::size_t n = seeds.size();
  std::vector<SpectrumValue> reals;
  for (double r : OV_TRY(real_eigenvalues_of(p))) reals.push_back({r, 0.0, false});
  if (reals.size() > n || (n - reals.size()) % 2 != 0) return Found();
  const std::size_t pairs = (n - reals.size()) / 2;
  // Infinite values (past the double range) are never confirmed; they are the caller's
  // refusal to make.
  auto proved = [&](std::vector<SpectrumValue> values) -> ScriptResultOf<Found> {
    const bool beyond = std::any_of(values.begin(), values.end(), [](const SpectrumValue& v) {
      return !std::isfinite(v.re) || !std::isfinite(v.im);
    });
    if (beyond) return Found(std::move(values));
    if (!OV_TRY(roots_confirmed(p, complex_values(values), kOwnScaleBits))) return Found();
    return Found(std::move(values));
  };
  if (pairs == 0) return proved(std::move(reals));

  // The cheap way first: the seeds' complex values of largest imaginary part, each moved
  // by Newton steps to the root it stands for.
  std::vector<SpectrumValue> upper;
  for (const SpectrumValue& v : seeds) {
    if (v.complex && v.im > 0.0) upper.push_back(v);
  }
  if (upper.size() >= pairs) {
    std::stable_sort(upper.begin(), upper.end(), [](const SpectrumValue& a, const SpectrumValue& b) { return b.im < a.im; });
    std::vector<SpectrumValue> values = reals;
    for (std::size_t k = 0; k < pairs; ++k) {
      const Complex z = OV_TRY(refined_complex_root(p, {upper[k].re, upper[k].im}));
      values.push_back({z.re, z.im, true});
      values.push_back({z.re, -z.im, true});
    }
    if (auto found = OV_TRY(proved(std::move(values)))) return found;
  }

  // Otherwise every root at once, from the seeds and then from the polynomial alone, at
  // rising precision: the complex ones are those the steps leave farthest from the real
  // axis relative to their size, as many as the real roots leave room for.
  auto every_root_from = [&](std::span<const Complex> starts, mpfr_prec_t bits) -> ScriptResultOf<Found> {
    const auto roots = OV_TRY(simultaneous_roots(p, starts, bits));
    if (!roots) return Found();
    std::vector<Complex> off_axis = *roots;
    std::stable_sort(off_axis.begin(), off_axis.end(), [](const Complex& a, const Complex& b) {
      return std::fabs(b.im) * ov::complex_abs(a) < std::fabs(a.im) * ov::complex_abs(b);
    });
    std::vector<SpectrumValue> values = reals;
    for (std::size_t k = 0; k < 2 * pairs && k < off_axis.size(); ++k) {
      const Complex z = off_axis[k];
      if (!(z.im > 0.0)) continue;
      values.push_back({z.re, z.im, true});
      values.push_back({z.re, -z.im, true});
    }
    if (values.size() != n) return Found();
    return proved(std::move(values));
  };
  if (auto found = OV_TRY(every_root_from(complex_values(seeds), kSimultaneousRootBits.front()))) return found;
  for (const mpfr_prec_t bits : kSimultaneousRootBits) {
    if (auto found = OV_TRY(every_root_from({}, bits))) return found;
  }
  return Found();
}

ScriptResultOf<std::optional<std::vector<SpectrumValue>>> spectrum_at_own_scale(const std::vector<ov::Rational>& p,
                                                                                std::span<const SpectrumValue> computed) {
  using Found = std::optional<std::vector<SpectrumValue>>;
  if (OV_TRY(roots_confirmed(p, complex_values(computed), kOwnScaleBits))) {
    return Found(std::vector<SpectrumValue>(computed.begin(), computed.end()));
  }
  return proved_spectrum(p, computed);
}

ScriptResultOf<std::vector<SpectrumValue>> reference_spectrum(const std::vector<ov::Rational>& p, const DoubleMatrix& M,
                                                              int exponent) {
  std::vector<Complex> found;
  auto computed = qr_spectrum(M, found);
  if (computed.ok() || computed.error().kind() != ov::ErrorKind::Value) return computed;
  std::vector<SpectrumValue> seeds;
  seeds.reserve(found.size());
  for (const Complex& z : found) seeds.push_back({z.re, z.im, z.im != 0.0});
  if (p.size() != M.rows + 1) return computed;
  seeds.resize(M.rows);
  const auto proved = OV_TRY(proved_spectrum(p, seeds));
  if (!proved) return computed;
  std::vector<Complex> zs;
  zs.reserve(proved->size());
  for (const SpectrumValue& v : *proved) zs.push_back({std::ldexp(v.re, -exponent), std::ldexp(v.im, -exponent)});
  return separate_conjugate_pairs(zs, frobenius_norm(M));
}

}  // namespace la
