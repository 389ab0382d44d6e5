// Math and cmath functions by name, with their domain rules, and the numeric kernels
// that are the runtime's own: Lanczos gamma and log-gamma, the compensated Euclidean
// norm, and the complex square root.
// Implemented in src/math/.
#pragma once

#include <span>
#include <string_view>

#include "ov/value.hpp"

namespace ov {

// The one-argument function named `name` ("sqrt", "log", "floor", ...) applied to v.
ScriptResult math_call(std::string_view name, const ScriptValue& v);
ScriptResult math_atan2(const ScriptValue& y, const ScriptValue& x);
ScriptResult math_hypot(const ScriptValue& x, const ScriptValue& y);
ScriptResult math_copysign(const ScriptValue& x, const ScriptValue& y);

// Principal square root of a number as a Complex.
ScriptResult cmath_sqrt(const ScriptValue& x);
ScriptResultOf<Complex> complex_sqrt(double re, double im);

// Euclidean norm of non-negative doubles whose maximum is `max`, with compensated
// sums so that the result is correctly rounded in almost every case; an infinity wins
// over a NaN.
double vector_norm(std::span<const double> values, double max, bool found_nan);
// |re + im i| = hypot(re, im), the vector_norm of the two parts: what abs() of a Complex
// and math.hypot take, an infinity where it passes the largest double. (The parts come
// as two doubles: a Complex passed whole is put together in memory first, which costs
// this small function more than half its time.)
double complex_abs(double re, double im);
inline double complex_abs(Complex z) { return complex_abs(z.re, z.im); }
// abs() of a Complex: complex_abs, or Overflow where finite parts have a modulus past
// the largest double.
ScriptResultOf<double> complex_abs_or_overflow(double re, double im);

// Gamma and log-gamma: the value, Value "math domain error" or Overflow.
ScriptResultOf<double> math_gamma(double x);
ScriptResultOf<double> math_lgamma(double x);

}  // namespace ov
