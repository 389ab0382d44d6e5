// The square root of an exact non-negative number, rounded once to a double: neither
// through a double that underflows or overflows, nor through a rounded square.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "la/exact_sqrt.hpp"
#include "la/wide_double.hpp"
#include "ov/double_range.hpp"
#include "ov/math.hpp"

namespace la {
namespace {

// m * 2^-e as an exact rational.
ov::Rational dyadic(ov::ExactInt m, std::int64_t e) { return times_power_of_two(ov::Rational(m), static_cast<long>(-e)); }

// t 2^-j rounded once to a double, or where `between`, a number strictly between t 2^-j
// and (t + 1) 2^-j, for t of 56 or 57 bits: t moved to the top of 64 bits, with
// `between` as a sticky last bit, converts to a double rounded once (the 11 bits below
// the 53 kept decide it), and the power of two is exact while the result is a normal
// double. A result below the normal range goes through the exact quotient, so that it
// too is rounded once.
double dyadic_root_to_double(const ov::ExactInt& t, std::int64_t j, bool between) {
  const auto bits = static_cast<std::int64_t>(mpz_sizeinbase(t.get_mpz_t(), 2));
  if (bits - 1 - j < ov::kLeastNormalExponent) {
    return ov::rational_to_float(between ? dyadic(2 * t + 1, j + 1) : dyadic(t, j));
  }
  std::uint64_t top = static_cast<std::uint64_t>(mpz_get_ui(t.get_mpz_t())) << (64 - bits);
  if (between) top |= 1;
  // Past the double range the result is an infinity all the same.
  const std::int64_t exponent = std::min<std::int64_t>(bits - 64 - j, 2048);
  return std::ldexp(static_cast<double>(top), static_cast<int>(exponent));
}

}  // namespace

double sqrt_of_quotient(const ov::ExactInt& n, const ov::ExactInt& d) {
  if (sgn(n) <= 0) return sgn(n) == 0 ? 0.0 : std::nan("");
  // sqrt(n / d) = sqrt(n 4^j / d) / 2^j, with the least j for which n 4^j / d >= 2^111
  // (so that it lies below 2^114): the integer root t of floor(n 4^j / d) then has 56 or
  // 57 bits, so t and whether the root has a fraction decide its rounding to 53 bits, and
  // any root strictly between t and t + 1 rounds as they all do. Rounding the square
  // first (sqrt(float(q))) rounds twice and can miss by an ulp: 1e-64 rounds to a double
  // just below it, whose root rounds to 9.999999999999999e-33, not to the exact 1e-32.
  const std::int64_t bits = static_cast<std::int64_t>(ov::exact_int_bit_length(n)) -
                            static_cast<std::int64_t>(ov::exact_int_bit_length(d));  // n / d > 2^(bits-1)
  const std::int64_t need = 112 - bits;
  const std::int64_t j = need >= 0 ? (need + 1) / 2 : -(-need / 2);  // 2j >= need
  // Working integers kept on the thread: a factor asks for a root for each entry.
  thread_local ov::ExactInt num, den, whole, fraction_left, t, root_left;
  if (j >= 0) {
    mpz_mul_2exp(num.get_mpz_t(), n.get_mpz_t(), static_cast<mp_bitcnt_t>(2 * j));
    mpz_set(den.get_mpz_t(), d.get_mpz_t());
  } else {
    mpz_set(num.get_mpz_t(), n.get_mpz_t());
    mpz_mul_2exp(den.get_mpz_t(), d.get_mpz_t(), static_cast<mp_bitcnt_t>(-2 * j));
  }
  mpz_fdiv_qr(whole.get_mpz_t(), fraction_left.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
  mpz_sqrtrem(t.get_mpz_t(), root_left.get_mpz_t(), whole.get_mpz_t());
  return dyadic_root_to_double(t, j, sgn(fraction_left) != 0 || sgn(root_left) != 0);
}

double sqrt_of_rational(const ov::Rational& q) { return sqrt_of_quotient(q.get_num(), q.get_den()); }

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
