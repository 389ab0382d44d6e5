// The compensated Euclidean norm behind hypot and the absolute value of a Complex.
#include <cmath>

#include "ov/double_range.hpp"
#include "ov/math.hpp"

namespace ov {

namespace {

// The norm of values·pre_scale, whose maximum is max (already multiplied by pre_scale).
double scaled_norm(std::span<const double> values, double pre_scale, double max) {
  int e;
  std::frexp(max, &e);
  if (e < -1023) {
    // Subnormal maximum: lift everything into the normal range first, so that the
    // scaled squares keep their low bits.
    const double lift = std::ldexp(1.0, -kLeastNormalExponent);
    return std::ldexp(scaled_norm(values, pre_scale * lift, max * lift), kLeastNormalExponent);
  }
  const double scale = std::ldexp(1.0, -e);  // every scaled value lies in [0, 1)
  // csum starts at 1 so that the small squares are summed against a fixed exponent;
  // frac1 collects the rounding errors of the squares, frac2 those of the sums.
  double csum = 1.0, frac1 = 0.0, frac2 = 0.0;
  for (double v : values) {
    const double x = v * pre_scale * scale;
    const double hi = x * x;
    const double lo = std::fma(x, x, -hi);
    const double s = csum + hi;
    frac2 += (csum - s) + hi;
    csum = s;
    frac1 += lo;
  }
  double h = std::sqrt((csum - 1.0) + (frac1 + frac2));
  // One Newton step on the residual of h², itself computed exactly.
  const double hi = -h * h;
  const double lo = std::fma(-h, h, -hi);
  const double s = csum + hi;
  frac2 += (csum - s) + hi;
  csum = s;
  frac1 += lo;
  const double x = (csum - 1.0) + (frac1 + frac2);
  h += x / (2.0 * h);
  return h / scale;
}

}  // namespace

double vector_norm(std::span<const double> values, double max, bool found_nan) {
  if (std::isinf(max)) return max;
  if (found_nan) return std::nan("");
  if (values.size() < 2 || max == 0.0) return max;
  return scaled_norm(values, 1.0, max);
}

double complex_abs(double re, double im) {
  const double a = std::fabs(re), b = std::fabs(im);
  const bool found_nan = std::isnan(a) || std::isnan(b);
  const double max = found_nan ? (std::isnan(a) ? b : a) : (a > b ? a : b);
  const double values[] = {a, b};
  return vector_norm(values, max, found_nan);
}

ScriptResultOf<double> complex_abs_or_overflow(double re, double im) {
  const double modulus = complex_abs(re, im);
  if (std::isinf(modulus) && std::isfinite(re) && std::isfinite(im)) return ScriptError::overflow();
  return modulus;
}

ScriptResult math_hypot(const ScriptValue& x, const ScriptValue& y) {
  const double re = OV_TRY(value_to_float(x));
  const double im = OV_TRY(value_to_float(y));
  return ScriptValue::from_float(complex_abs(re, im));
}

}  // namespace ov
