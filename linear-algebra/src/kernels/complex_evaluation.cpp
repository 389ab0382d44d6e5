// Exact evaluation of integer polynomials at dyadic complex points. A point is a
// Gaussian integer over a power of two, (a + b i) / 2^e, and a polynomial is evaluated
// there as the Gaussian integer 2^(e deg) g(z), so that no step reduces a fraction; what
// is rounded (an inclusion radius, a Newton step) is rounded once, at the end.
#include "kernels/complex_evaluation.hpp"

#include <algorithm>
#include <cfloat>

#include "kernels/double_significand.hpp"
#include "kernels/exact_support.hpp"
#include "la/float_kernels.hpp"
#include "la/wide_double.hpp"

namespace la {

using ov::ExactInt;
using ov::Rational;
using ov::ScriptResultOf;

namespace {

// (re 2^re_exponent) + (im 2^im_exponent) i as one Gaussian integer over a power of
// two; a zero part takes the other's exponent.
DyadicComplex aligned(ExactInt re, long re_exponent, bool re_zero, ExactInt im, long im_exponent, bool im_zero) {
  if (re_zero) re_exponent = im_exponent;
  if (im_zero) im_exponent = re_exponent;
  const long low = std::min(re_exponent, im_exponent);
  const long shift_up = std::max(low, 0L);
  mpz_mul_2exp(re.get_mpz_t(), re.get_mpz_t(), static_cast<unsigned long>(re_exponent - low + shift_up));
  mpz_mul_2exp(im.get_mpz_t(), im.get_mpz_t(), static_cast<unsigned long>(im_exponent - low + shift_up));
  return DyadicComplex{std::move(re), std::move(im), low < 0 ? static_cast<unsigned long>(-low) : 0};
}

}  // namespace

ExactInt squared_modulus(const GaussianInteger& z) { return z.re * z.re + z.im * z.im; }

DyadicComplex dyadic_of(ov::Complex z) {
  const auto [re, re_exponent] = significand_and_exponent(z.re);
  const auto [im, im_exponent] = significand_and_exponent(z.im);
  return aligned(ExactInt(static_cast<long>(re)), static_cast<long>(re_exponent), z.re == 0.0,
                 ExactInt(static_cast<long>(im)), static_cast<long>(im_exponent), z.im == 0.0);
}

DyadicComplex dyadic_of(mpfr_srcptr x, mpfr_srcptr y) {
  ExactInt re, im;
  const bool re_zero = mpfr_zero_p(x) != 0, im_zero = mpfr_zero_p(y) != 0;
  const long re_exponent = re_zero ? 0 : mpfr_get_z_2exp(re.get_mpz_t(), x);
  const long im_exponent = im_zero ? 0 : mpfr_get_z_2exp(im.get_mpz_t(), y);
  return aligned(std::move(re), re_exponent, re_zero, std::move(im), im_exponent, im_zero);
}

Rational rational_of(mpfr_srcptr x) {
  if (mpfr_zero_p(x)) return Rational(0);
  // A number that is not finite stands for the range's end (within_double_range), never an
  // exponent past all bounds.
  if (!mpfr_number_p(x)) return Rational(within_double_range(mpfr_get_d(x, MPFR_RNDN)));
  ExactInt m;
  const long e = mpfr_get_z_2exp(m.get_mpz_t(), x);
  return times_power_of_two(Rational(std::move(m)), e);
}

Rational real_part(const DyadicComplex& z) { return times_power_of_two(Rational(z.re), -static_cast<long>(z.shift)); }
Rational imaginary_part(const DyadicComplex& z) { return times_power_of_two(Rational(z.im), -static_cast<long>(z.shift)); }

ScriptResultOf<std::pair<GaussianInteger, GaussianInteger>> value_and_slope(const std::vector<ExactInt>& g,
                                                                           const DyadicComplex& z) {
  OV_TRY(charge_steps(16 * g.size()));
  const std::size_t degree = g.size() - 1;
  GaussianInteger value{g[0], ExactInt(0)}, slope{g[0] * static_cast<long>(degree), ExactInt(0)};
  // Newton's steps ask for these by the thousand: the working integers keep their limbs
  // between calls, and a real point takes no imaginary parts.
  thread_local ExactInt re, scaled;
  const bool real = sgn(z.im) == 0;
  auto step = [&](GaussianInteger& v, const ExactInt& c, unsigned long factor, std::size_t i) {
    if (real) {
      mpz_mul(v.re.get_mpz_t(), v.re.get_mpz_t(), z.re.get_mpz_t());
    } else {
      mpz_mul(re.get_mpz_t(), v.re.get_mpz_t(), z.re.get_mpz_t());
      mpz_submul(re.get_mpz_t(), v.im.get_mpz_t(), z.im.get_mpz_t());
      mpz_mul(v.im.get_mpz_t(), v.im.get_mpz_t(), z.re.get_mpz_t());
      mpz_addmul(v.im.get_mpz_t(), v.re.get_mpz_t(), z.im.get_mpz_t());
      mpz_swap(v.re.get_mpz_t(), re.get_mpz_t());
    }
    mpz_mul_2exp(scaled.get_mpz_t(), c.get_mpz_t(), z.shift * i);
    if (factor != 1) mpz_mul_ui(scaled.get_mpz_t(), scaled.get_mpz_t(), factor);
    mpz_add(v.re.get_mpz_t(), v.re.get_mpz_t(), scaled.get_mpz_t());
  };
  for (std::size_t i = 1; i <= degree; ++i) {
    step(value, g[i], 1, i);
    if (i < degree) step(slope, g[i], static_cast<unsigned long>(degree - i), i);
  }
  return std::pair{std::move(value), std::move(slope)};
}

ScriptResultOf<std::optional<Rational>> inclusion_radius(const std::vector<ExactInt>& g, const DyadicComplex& z) {
  const auto [value, slope] = OV_TRY(value_and_slope(g, z));
  const ExactInt top = squared_modulus(value);
  if (sgn(top) == 0) return std::optional<Rational>(Rational(0));
  const ExactInt bottom = squared_modulus(slope);
  if (sgn(bottom) == 0) return std::optional<Rational>();
  // radius^2 = deg^2 |V|^2 / (|S|^2 2^(2 shift)), each rounding upward at 64 bits: four
  // roundings, each by less than 2^-63.
  const auto degree = static_cast<unsigned long>(g.size() - 1);
  mpfr_t r, s;
  mpfr_inits2(64, r, s, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_z(r, top.get_mpz_t(), MPFR_RNDU);
  mpfr_mul_ui(r, r, degree * degree, MPFR_RNDU);
  mpfr_set_z(s, bottom.get_mpz_t(), MPFR_RNDD);
  mpfr_div(r, r, s, MPFR_RNDU);
  mpfr_div_2ui(r, r, 2 * z.shift, MPFR_RNDU);
  mpfr_sqrt(r, r, MPFR_RNDU);
  Rational radius = rational_of(r);
  mpfr_clears(r, s, static_cast<mpfr_ptr>(nullptr));
  return std::optional<Rational>(std::move(radius));
}

ScriptResultOf<bool> newton_steps(const std::vector<ExactInt>& g, mpfr_ptr x, mpfr_ptr y, int steps,
                                  long settled_bits) {
  const mpfr_prec_t bits = std::max(mpfr_get_prec(x), mpfr_get_prec(y));
  mpfr_t move_re, move_im, size, bound;
  mpfr_inits2(bits, move_re, move_im, size, bound, static_cast<mpfr_ptr>(nullptr));
  ExactInt numerator, denominator;
  bool settled = false;
  ov::ScriptStatus status = ov::Ok{};
  for (int step = 0; step < steps && !settled; ++step) {
    // A point past every number (a step that overflowed MPFR's range) has no value.
    if (!mpfr_number_p(x) || !mpfr_number_p(y)) break;
    const DyadicComplex point = dyadic_of(x, y);
    auto evaluated = value_and_slope(g, point);
    if (!evaluated.ok()) {
      status = std::move(evaluated).error();
      break;
    }
    const auto& [value, slope] = evaluated.value();
    if (sgn(value.re) == 0 && sgn(value.im) == 0) {
      settled = true;
      break;
    }
    if (sgn(point.im) == 0 && sgn(slope.im) == 0) {
      // A real point and real values: g / g' = 2^-shift value / slope, with no modulus.
      if (sgn(slope.re) == 0) break;
      mpfr_set_z(move_re, value.re.get_mpz_t(), MPFR_RNDN);
      mpfr_set_z(size, slope.re.get_mpz_t(), MPFR_RNDN);
      mpfr_div(move_re, move_re, size, MPFR_RNDN);
      mpfr_div_2ui(move_re, move_re, point.shift, MPFR_RNDN);
      mpfr_sub(x, x, move_re, MPFR_RNDN);
      mpfr_abs(size, move_re, MPFR_RNDU);
      mpfr_abs(bound, x, MPFR_RNDD);
      mpfr_div_2ui(bound, bound, static_cast<unsigned long>(settled_bits), MPFR_RNDD);
      settled = mpfr_lessequal_p(size, bound) != 0;
      continue;
    }
    // g / g' = 2^-shift value conj(slope) / |slope|^2.
    denominator = squared_modulus(slope);
    if (sgn(denominator) == 0) break;
    mpfr_set_z(size, denominator.get_mpz_t(), MPFR_RNDN);
    mpfr_mul_2ui(size, size, point.shift, MPFR_RNDN);
    numerator = value.re * slope.re + value.im * slope.im;
    mpfr_set_z(move_re, numerator.get_mpz_t(), MPFR_RNDN);
    mpfr_div(move_re, move_re, size, MPFR_RNDN);
    numerator = value.im * slope.re - value.re * slope.im;
    mpfr_set_z(move_im, numerator.get_mpz_t(), MPFR_RNDN);
    mpfr_div(move_im, move_im, size, MPFR_RNDN);
    mpfr_sub(x, x, move_re, MPFR_RNDN);
    mpfr_sub(y, y, move_im, MPFR_RNDN);
    mpfr_hypot(size, move_re, move_im, MPFR_RNDU);
    mpfr_hypot(bound, x, y, MPFR_RNDD);
    mpfr_div_2ui(bound, bound, static_cast<unsigned long>(settled_bits), MPFR_RNDD);
    settled = mpfr_lessequal_p(size, bound) != 0;
  }
  mpfr_clears(move_re, move_im, size, bound, static_cast<mpfr_ptr>(nullptr));
  if (!status.ok()) return std::move(status).error();
  return settled;
}

}  // namespace la
