// The canonical order of a computed spectrum: values within a tolerance of the real axis
// taken as real, ascending, then conjugate pairs by real part, the member with positive
// imaginary part first; and the list's scaling back to the matrix's size.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kernels/complex_steps.hpp"
#include "kernels/exact_support.hpp"
#include "la/eigen_spectrum.hpp"
#include "la/input_parsing.hpp"
#include "la/own_scale.hpp"
#include "ov/boxes.hpp"
#include "ov/compare.hpp"
#include "ov/math.hpp"

namespace la {

using ov::Complex;
using ov::ScriptError;
using ov::ScriptResultOf;
using ov::ValueVec;

namespace {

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

// The items of a List (or any iterable) of numbers as complex numbers; Type "unsupported
// operand for complex" for an item that is not a number.
ScriptResultOf<std::vector<Complex>> complex_items(const ScriptValue& values) {
  const ValueVec* items = sequence_items(values);
  ValueVec collected;
  if (!items) {
    collected = OV_TRY(ov::value_iter_collect(values));
    items = &collected;
  }
  std::vector<Complex> zs;
  zs.reserve(items->size());
  for (const ScriptValue& v : *items) {
    const auto z = ov::value_to_complex(v);
    if (!z) return ScriptError::type("unsupported operand for complex");
    zs.push_back(*z);
  }
  return zs;
}

}  // namespace

ScriptValue spectrum_value(std::span<const SpectrumValue> values) {
  ValueVec items;
  items.reserve(values.size());
  for (const SpectrumValue& v : values) {
    items.push_back(v.complex ? ScriptValue::from_complex(v.re, v.im) : ScriptValue::from_float(v.re));
  }
  return ov::value_new_list(std::move(items));
}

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

std::vector<SpectrumValue> proved_eigenvalue_order(std::vector<SpectrumValue> values) {
  std::stable_sort(values.begin(), values.end(), [](const SpectrumValue& a, const SpectrumValue& b) {
    if (a.complex != b.complex) return b.complex;
    if (less_with_nan_last(a.re, b.re)) return true;
    if (less_with_nan_last(b.re, a.re)) return false;
    return a.complex && less_with_nan_last(-a.im, -b.im);
  });
  return values;
}

ScriptResultOf<std::vector<SpectrumValue>> proved_eigenvalue_order(const ScriptValue& values) {
  std::vector<SpectrumValue> spectrum;
  for (const Complex& z : OV_TRY(complex_items(values))) spectrum.push_back({z.re, z.im, z.im != 0.0});
  return proved_eigenvalue_order(std::move(spectrum));
}

ScriptResult canonical_eigenvalue_order(const ScriptValue& values, const ScriptValue& A) {
  return canonical_eigenvalue_order(values, OV_TRY(read_kernel_matrix(A)));
}

ScriptResult canonical_eigenvalue_order(const ScriptValue& values, ScaledSquareMatrix read) {
  DoubleMatrix& M = read.M;
  const int inner = scale_to_kernel_size(M.entries, kQrScaleTop);
  const int exponent = read.exponent + inner;
  const double scale = frobenius_norm(M);
  std::vector<Complex> zs = OV_TRY(complex_items(values));
  // The values classed as real keep their own digits: divided by the power of two and
  // multiplied back, the small ones beside a large |A| would round into the subnormal
  // range and lose them, and ascending order is the same at either size.
  std::vector<double> reals;
  const double tol = real_tolerance(scale);
  for (Complex& z : zs) {
    const double re = z.re;
    z = {std::ldexp(z.re, -exponent), std::ldexp(z.im, -exponent)};
    if (std::fabs(z.im) <= tol) reals.push_back(re);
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

}  // namespace la
