// Private: the angle of a Jacobi rotation, written once for the symmetric eigenvalue
// sweeps (the pair a_pp, a_qq, a_pq) and the one-sided SVD (the inner products alpha,
// beta, gamma of two columns), in doubles, wide doubles and MPFR.
#pragma once

#include <cmath>

#include "la/float_kernels.hpp"
#include "la/mp_matrix.hpp"
#include "la/wide_double.hpp"

namespace la {

// The rotation by the angle whose tangent is t, its cosine c and its sine s.
template <class Number>
struct JacobiRotation {
  Number t, c, s;
};

namespace jacobi_detail {

// hypot(1, x) and its reciprocal as each arithmetic forms them: the runtime's hypot in
// doubles, sqrt(1 + x^2) in wide doubles and in MPFR, the reciprocal as one over the
// root in MPFR (a reciprocal root rounded once costs several times a root and a division
// at thousands of bits, for a cosine whose last bit the sweeps' rounding outweighs). And t given the sign of theta: its sign bit in doubles, so that theta = -0.0
// (a_pp = a_qq with a negative a_pq) gives t = -1; the sign of its value in wide doubles
// and MPFR, where a zero of either sign gives t = 1.
inline double unit_hypot(double x) { return runtime_hypot(1.0, x); }
inline double reciprocal_unit_hypot(double x) { return 1.0 / runtime_hypot(1.0, x); }
inline double signed_as(double t, double theta) { return std::copysign(t, theta); }
inline double magnitude(double x) { return std::fabs(x); }
template <class Number>
Number unit_hypot(const Number& x) {
  return sqrt(number_like(x, 1.0) + x * x);
}
template <class Number>
Number reciprocal_unit_hypot(const Number& x) {
  return reciprocal_sqrt(number_like(x, 1.0) + x * x);
}
inline MpReal reciprocal_unit_hypot(const MpReal& x) {
  MpReal r = number_like(x, 1.0) + x * x;
  mpfr_sqrt(r.get(), r.get(), MPFR_RNDN);
  mpfr_ui_div(r.get(), 1, r.get(), MPFR_RNDN);
  return r;
}
template <class Number>
Number signed_as(const Number& t, const Number& theta) {
  return is_negative(theta) ? -t : t;
}
template <class Number>
Number magnitude(const Number& x) {
  return x.abs();
}

}  // namespace jacobi_detail

// theta = (a_qq - a_pp) / (2 a_pq), the cotangent of twice the angle that zeroes a_pq.
template <class Number>
Number jacobi_theta(const Number& app, const Number& aqq, const Number& apq) {
  return (aqq - app) / (number_like(apq, 2.0) * apq);
}

// t, the root of smaller magnitude of t^2 + 2 theta t - 1 = 0, as sign(theta) /
// (|theta| + hypot(1, theta)), which loses no digits to cancellation; c = 1 / hypot(1, t)
// and s = t c. A division by a positive number rounds alike for either sign, so the sign
// may be given after it.
template <class Number>
JacobiRotation<Number> jacobi_rotation_of(const Number& theta) {
  namespace d = jacobi_detail;
  const Number t = d::signed_as(number_like(theta, 1.0) / (d::magnitude(theta) + d::unit_hypot(theta)), theta);
  const Number c = d::reciprocal_unit_hypot(t);
  return {t, c, t * c};
}

template <class Number>
JacobiRotation<Number> jacobi_rotation(const Number& app, const Number& aqq, const Number& apq) {
  return jacobi_rotation_of(jacobi_theta(app, aqq, apq));
}

}  // namespace la
