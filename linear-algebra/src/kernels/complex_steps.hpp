// The complex steps of the spectrum kernels, on ov::Complex: sums and conjugates, and the
// products and quotients the runtime's operators form (ov::complex_mul, ov::complex_div),
// so that the digits do not depend on how a compiler would lay out complex arithmetic.
#pragma once

#include <limits>

#include "ov/ops.hpp"
#include "ov/value.hpp"

namespace la {

inline ov::Complex cadd(ov::Complex a, ov::Complex b) { return {a.re + b.re, a.im + b.im}; }
inline ov::Complex csub(ov::Complex a, ov::Complex b) { return {a.re - b.re, a.im - b.im}; }
inline ov::Complex cneg(ov::Complex a) { return {-a.re, -a.im}; }
inline ov::Complex conj(ov::Complex a) { return {a.re, -a.im}; }
// The quotient; NaN parts for a zero divisor, which the kernels never divide by.
inline ov::Complex cdiv(ov::Complex l, ov::Complex r) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ov::Complex q{nan, nan};
  ov::complex_div(l, r, &q);
  return q;
}

}  // namespace la
