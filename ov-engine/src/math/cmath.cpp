// The complex square root.
#include <cmath>

#include "ov/double_range.hpp"
#include "ov/math.hpp"

namespace ov {

ScriptResultOf<Complex> complex_sqrt(double re, double im) {
  if (!std::isfinite(re) || !std::isfinite(im)) {
    return ScriptError::unsupported("cmath.sqrt of an infinite or nan argument");
  }
  if (re == 0.0 && im == 0.0) return Complex{0.0, im};  // the imaginary zero keeps its sign
  const double u = std::fabs(re), w = std::fabs(im);
  double s;
  if (below_normal_range(u) && below_normal_range(w)) {
    // Both subnormal: scale up by 2^53 so that hypot and sqrt see full precision.
    s = std::sqrt(u * 0x1p53 + std::hypot(u * 0x1p53, w * 0x1p53)) * 0x1p-27;
  } else {
    // Scaled down by 8 so that the sum cannot overflow.
    s = 2.0 * std::sqrt(u / 8.0 + std::hypot(u / 8.0, w / 8.0));
  }
  const double d = w / (2.0 * s);
  if (re >= 0.0) return Complex{s, std::copysign(d, im)};
  return Complex{d, std::copysign(s, im)};
}

ScriptResult cmath_sqrt(const ScriptValue& x) {
  auto z = value_to_complex(x);
  if (!z) return ScriptError::type("unsupported operand for sqrt");
  const Complex r = OV_TRY(complex_sqrt(z->re, z->im));
  return ScriptValue::from_complex(r.re, r.im);
}

}  // namespace ov
