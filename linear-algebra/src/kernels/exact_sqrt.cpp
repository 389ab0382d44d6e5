// The square root of an exact non-negative number, rounded to a double without passing
// through a double that underflows or overflows.
#include <cmath>
#include <cstdint>
#include <optional>

#include "la/exact_sqrt.hpp"
#include "ov/math.hpp"

namespace la {

double sqrt_of_rational(const ov::Rational& q) {
  if (sgn(q) <= 0) return sgn(q) == 0 ? 0.0 : std::nan("");
  // q = 4^k q' with q' within a factor of 4 of 1, so q' converts to a normal double.
  // Scaling by a power of 4 is exact and commutes with rounding while q itself is a
  // normal double, so in that range the digits are those of sqrt(float(q)).
  const auto bits = static_cast<std::int64_t>(ov::exact_int_bit_length(q.get_num())) -
                    static_cast<std::int64_t>(ov::exact_int_bit_length(q.get_den()));
  const std::int64_t k = bits >= 0 ? bits / 2 : -((1 - bits) / 2);
  ov::Rational scaled = q;
  if (k > 0) {
    mpz_mul_2exp(scaled.get_den_mpz_t(), scaled.get_den_mpz_t(), static_cast<mp_bitcnt_t>(2 * k));
  } else if (k < 0) {
    mpz_mul_2exp(scaled.get_num_mpz_t(), scaled.get_num_mpz_t(), static_cast<mp_bitcnt_t>(-2 * k));
  }
  scaled.canonicalize();
  // ldexp rounds once more only when the root itself is subnormal or beyond the range.
  return std::ldexp(std::sqrt(ov::rational_to_float(scaled)), static_cast<int>(k));
}

ov::ScriptResult compute_exact_sqrt(const ov::ScriptValue& x) {
  const std::optional<ov::Rational> q = ov::value_to_rational(x);
  if (!q || sgn(*q) < 0) return ov::math_call("sqrt", x);  // floats, and the runtime's own domain error
  return ov::ScriptValue::from_float(sqrt_of_rational(*q));
}

}  // namespace la
