// The square root of an exact non-negative number, rounded once to a double: neither
// through a double that underflows or overflows, nor through a rounded square.
#include <cmath>
#include <cstdint>
#include <optional>

#include "la/exact_sqrt.hpp"
#include "la/wide_double.hpp"
#include "ov/math.hpp"

namespace la {
namespace {

// m * 2^-e as an exact rational.
ov::Rational dyadic(ov::ExactInt m, std::int64_t e) { return times_power_of_two(ov::Rational(m), static_cast<long>(-e)); }

}  // namespace

double sqrt_of_rational(const ov::Rational& q) {
  if (sgn(q) <= 0) return sgn(q) == 0 ? 0.0 : std::nan("");
  // sqrt(q) = sqrt(q 4^j) / 2^j, with j chosen so that q 4^j >= 2^111: the integer root t
  // of floor(q 4^j) then has at least 56 bits, so t and whether the root has a fraction
  // decide its rounding to 53 bits, and t + 1/2 stands for every root strictly between t
  // and t + 1. Rounding the square first (sqrt(float(q))) rounds twice and can miss by
  // an ulp: the length of (1e-32) came out as 9.999999999999999e-33.
  const std::int64_t bits = bit_length_difference(q);  // q >= 2^(bits-1)
  const std::int64_t need = 112 - bits;
  const std::int64_t j = need >= 0 ? (need + 1) / 2 : -(-need / 2);  // 2j >= need
  ov::ExactInt num = q.get_num(), den = q.get_den();
  if (j > 0) {
    mpz_mul_2exp(num.get_mpz_t(), num.get_mpz_t(), static_cast<mp_bitcnt_t>(2 * j));
  } else if (j < 0) {
    mpz_mul_2exp(den.get_mpz_t(), den.get_mpz_t(), static_cast<mp_bitcnt_t>(-2 * j));
  }
  ov::ExactInt whole, fraction_left;
  mpz_fdiv_qr(whole.get_mpz_t(), fraction_left.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
  ov::ExactInt t, root_left;
  mpz_sqrtrem(t.get_mpz_t(), root_left.get_mpz_t(), whole.get_mpz_t());
  if (sgn(fraction_left) == 0 && sgn(root_left) == 0) return ov::rational_to_float(dyadic(std::move(t), j));
  // rational_to_float rounds once, also where the root is subnormal or beyond the range.
  return ov::rational_to_float(dyadic(2 * t + 1, j + 1));
}

ov::ScriptResult compute_exact_sqrt(const ov::ScriptValue& x) {
  const std::optional<ov::Rational> q = ov::value_to_rational(x);
  if (!q || sgn(*q) < 0) return ov::math_call("sqrt", x);  // floats, and the runtime's own domain error
  return ov::ScriptValue::from_float(sqrt_of_rational(*q));
}

double sqrt_through_float(const ov::Rational& q) {
  const double f = ov::rational_to_float(q);
  if (sgn(q) == 0 || std::isnormal(f)) return std::sqrt(f);
  return sqrt_of_rational(q);
}

ov::ScriptResult compute_sqrt_through_float(const ov::ScriptValue& x) {
  const std::optional<ov::Rational> q = ov::value_to_rational(x);
  if (!q || sgn(*q) < 0) return ov::math_call("sqrt", x);
  return ov::ScriptValue::from_float(sqrt_through_float(*q));
}

}  // namespace la
