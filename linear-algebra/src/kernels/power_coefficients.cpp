#include "la/power_coefficients.hpp"

#include <cfloat>
#include <cmath>

#include "la/wide_double.hpp"

namespace la {

namespace {

// Whether rounding n / den to `rounded` loses a term worth `x_power` times its error.
bool loses_its_term(const ov::ExactInt& n, const ov::ExactInt& den, double rounded, WideDouble x_power, WideDouble allowed) {
  if (sgn(n) == 0 || std::fabs(rounded) >= DBL_MIN) return false;
  // rounded = m 2^-1074 exactly, so the error is |n 2^1074 - m den| / (den 2^1074).
  ov::ExactInt error;
  mpz_mul_2exp(error.get_mpz_t(), n.get_mpz_t(), 1074);
  const ov::ExactInt m(static_cast<long>(std::ldexp(rounded, 1074)));
  mpz_submul(error.get_mpz_t(), m.get_mpz_t(), den.get_mpz_t());
  mpz_abs(error.get_mpz_t(), error.get_mpz_t());
  const WideDouble lost = WideDouble::of_integer(error) / WideDouble::of_integer(den) * WideDouble(1.0, -1074) * x_power;
  return smaller_magnitude(allowed, lost);
}

}  // namespace

std::optional<std::vector<double>> round_power_coefficients(std::span<const ov::ExactInt> nums, const ov::ExactInt& den,
                                                            const ov::ExactInt& a, double x_largest, double y_largest) {
  std::vector<double> c(nums.size());
  ov::ExactInt a_power = 1, numerator;
  bool below_normal = false;
  for (std::size_t k = 0; k < nums.size(); ++k) {
    numerator = nums[k] * a_power;
    c[k] = ov::quotient_to_float(numerator, den);
    below_normal = below_normal || (sgn(numerator) != 0 && std::fabs(c[k]) < DBL_MIN);
    a_power *= a;
  }
  if (!below_normal) return c;
  // A coefficient past the largest double is the result builder's to refuse.
  for (double ck : c) {
    if (std::isinf(ck)) return c;
  }
  const WideDouble allowed = WideDouble(y_largest, -53) + WideDouble(1.0, -1075);
  WideDouble x_power(1.0);
  a_power = 1;
  for (std::size_t k = 0; k < c.size(); ++k) {
    numerator = nums[k] * a_power;
    if (loses_its_term(numerator, den, c[k], x_power, allowed)) return std::nullopt;
    a_power *= a;
    x_power = x_power * WideDouble(x_largest);
  }
  return c;
}

}  // namespace la
