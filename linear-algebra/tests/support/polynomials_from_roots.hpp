// Polynomials with rational coefficients built from their roots, highest power first,
// for the tests of the root kernels: a polynomial whose roots are known exactly is the
// only reference that needs no other root finder.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "la/wide_double.hpp"
#include "ov/exact.hpp"

namespace la::test {

using RationalPoly = std::vector<ov::Rational>;

inline RationalPoly times(const RationalPoly& a, const RationalPoly& b) {
  RationalPoly c(a.size() + b.size() - 1, ov::Rational(0));
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) c[i + j] += a[i] * b[j];
  }
  return c;
}

// The product of (x - r) over real roots and (x^2 - 2 a x + a^2 + b^2) over pairs a +- b i.
inline RationalPoly from_roots(const std::vector<ov::Rational>& reals,
                               const std::vector<std::pair<ov::Rational, ov::Rational>>& pairs = {}) {
  RationalPoly p{ov::Rational(1)};
  for (const ov::Rational& r : reals) p = times(p, {ov::Rational(1), -r});
  for (const auto& [a, b] : pairs) p = times(p, {ov::Rational(1), -2 * a, a * a + b * b});
  return p;
}

inline ov::Rational ten_to(int k) {
  const ov::Rational power(ov::ExactInt("1" + std::string(static_cast<std::size_t>(std::abs(k)), '0')));
  return k >= 0 ? power : ov::Rational(1) / power;
}

inline ov::Rational two_to(long k) { return times_power_of_two(ov::Rational(1), k); }

}  // namespace la::test
