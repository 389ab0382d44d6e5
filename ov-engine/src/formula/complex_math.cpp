// ComplexValue elementary functions, real-first: with a real argument (imaginary part exactly
// zero, a negative zero included) the real library function gives the result and the
// imaginary part stays exactly 0, which the error analyses rely on.
#include <cmath>

#include "ov/formula.hpp"

namespace ov {

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// "b = 0" in the rules below: exactly zero; a NaN is not zero.
bool is_zero(double v) { return v == 0.0; }

// s = (1 - z²)^(1/2) and L = log(s + iz), shared by asin and acos.
ComplexValue asin_log_term(ComplexValue z) {
  const double a = z.re, b = z.im;
  const ComplexValue z2{a * a - b * b, 2 * a * b};
  const ComplexValue one_minus{1.0 - z2.re, 0.0 - z2.im};
  const ComplexValue s = complex_pow(one_minus, ComplexValue{0.5, 0.0});
  return complex_log(ComplexValue{s.re + -b, s.im + a});
}

}  // namespace

double complex_abs(ComplexValue z) { return std::hypot(z.re, z.im); }

ComplexValue complex_log(ComplexValue z) {
  if (z.re > 0 && is_zero(z.im)) return {std::log(z.re), 0.0};
  return {std::log(std::hypot(z.re, z.im)), std::atan2(z.im, z.re)};
}

ComplexValue complex_exp(ComplexValue z) {
  const double m = std::exp(z.re);
  if (is_zero(z.im)) return {m, 0.0};
  return {m * std::cos(z.im), m * std::sin(z.im)};
}

ComplexValue complex_sin(ComplexValue z) {
  if (is_zero(z.im)) return {std::sin(z.re), 0.0};
  return {std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im)};
}

ComplexValue complex_cos(ComplexValue z) {
  if (is_zero(z.im)) return {std::cos(z.re), 0.0};
  return {std::cos(z.re) * std::cosh(z.im), -(std::sin(z.re) * std::sinh(z.im))};
}

ComplexValue complex_asin(ComplexValue z) {
  if (is_zero(z.im) && std::fabs(z.re) <= 1.0) return {std::asin(z.re), 0.0};
  const ComplexValue L = asin_log_term(z);
  return {L.im, -L.re};
}

ComplexValue complex_acos(ComplexValue z) {
  if (is_zero(z.im) && std::fabs(z.re) <= 1.0) return {std::acos(z.re), 0.0};
  const ComplexValue L = asin_log_term(z);
  return {kHalfPi - L.im, L.re};
}

ComplexValue complex_pow(ComplexValue z, ComplexValue w) {
  const double a = z.re, b = z.im, c = w.re, d = w.im;
  if (is_zero(b) && is_zero(d)) {
    if (a > 0 || c == std::trunc(c)) return {std::pow(a, c), 0.0};
    if (a == 0) return {c > 0 ? 0.0 : INFINITY, 0.0};
  } else if (is_zero(b)) {
    if (a == 0) return {c > 0 ? 0.0 : NAN, 0.0};
  }
  const ComplexValue L = complex_log(z);
  if (is_zero(d) && L.im == 0) return {std::exp(c * L.re), 0.0};
  const double x = c * L.re - d * L.im;
  const double y = L.re * d + c * L.im;
  const double m = std::exp(x);
  if (y == 0) return {m, 0.0};
  return {m * std::cos(y), m * std::sin(y)};
}

}  // namespace ov
