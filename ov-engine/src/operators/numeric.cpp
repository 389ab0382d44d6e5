// Shared pieces of the operators: the step budget's error, the common errors and the
// complex quotient.
#include <cmath>
#include <limits>

#include "numeric.hpp"
#include "ov/ops.hpp"

namespace ov {

namespace detail {
ScriptError work_limit_error() { return ScriptError::unsupported("work limit"); }
}  // namespace detail

namespace numeric {

ScriptError unsupported_operand(std::string_view symbol) {
  std::string text = "unsupported operand for ";
  text += symbol;
  return ScriptError::type(std::move(text));
}

ScriptError integer_too_large() { return ScriptError::unsupported("an integer beyond 64 bits"); }

}  // namespace numeric

bool complex_div(Complex l, Complex r, Complex* out) {
  const double a = l.re, b = l.im, c = r.re, d = r.im;
  if (std::fabs(c) >= std::fabs(d)) {
    if (c == 0.0) return false;  // |c| >= |d| and c == 0: both parts are zero
    const double ratio = d / c;
    const double den = d * ratio + c;
    *out = {(a + b * ratio) / den, (b - a * ratio) / den};
  } else if (std::fabs(c) <= std::fabs(d)) {
    const double ratio = c / d;
    const double den = c * ratio + d;
    *out = {(a * ratio + b) / den, (b * ratio - a) / den};
  } else {  // a NaN part: neither comparison holds
    const double nan = std::numeric_limits<double>::quiet_NaN();
    *out = {nan, nan};
  }
  return true;
}

}  // namespace ov
