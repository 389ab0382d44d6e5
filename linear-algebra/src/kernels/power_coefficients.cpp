#include "la/power_coefficients.hpp"

#include <cmath>

#include "la/own_scale.hpp"
#include "la/scaled_integers.hpp"
#include "la/wide_double.hpp"

namespace la {

namespace {

// Whether n / den (den > 0), rounded to `rounded`, underflowed to zero while its term,
// worth |n / den| times `x_power`, exceeds `allowed`. A coefficient rounded to a
// subnormal is as near as a double can hold it, within half the subnormal spacing, and
// stands; only one below the range of the doubles is lost whole.
bool loses_its_term(const ov::ExactInt& n, const ov::ExactInt& den, double rounded, WideDouble x_power, WideDouble allowed) {
  if (sgn(n) == 0 || rounded != 0.0) return false;
  const WideDouble lost = (WideDouble::of_integer(n) / WideDouble::of_integer(den)).abs() * x_power;
  return smaller_magnitude(allowed, lost);
}

}  // namespace

std::optional<std::vector<double>> round_power_coefficients(std::span<const ov::ExactInt> nums, const ov::ExactInt& den,
                                                            const ov::ExactInt& a, double x_largest, double y_largest) {
  std::vector<double> c(nums.size());
  ov::ExactInt a_power = 1, numerator;
  bool underflow = false;
  for (std::size_t k = 0; k < nums.size(); ++k) {
    numerator = nums[k] * a_power;
    c[k] = nearest_double(numerator, den, &underflow);
    a_power *= a;
  }
  if (!underflow) return c;
  // A coefficient past the largest double is the result builder's to refuse.
  for (double ck : c) {
    if (std::isinf(ck)) return c;
  }
  const WideDouble allowed = WideDouble(y_largest, -53) + subnormal_grant();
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
