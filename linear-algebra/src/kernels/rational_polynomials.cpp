// Polynomials over the rationals taken apart exactly, and the rounding cells of doubles.
#include "kernels/rational_polynomials.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "kernels/exact_support.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/wide_double.hpp"

namespace la {

using ov::Rational;
using ov::ScriptResultOf;

RationalPolynomial trimmed(std::span<const Rational> p) {
  std::size_t zeros = 0;
  while (zeros < p.size() && sgn(p[zeros]) == 0) ++zeros;
  return RationalPolynomial(p.begin() + static_cast<std::ptrdiff_t>(zeros), p.end());
}

std::size_t strip_zero_roots(RationalPolynomial& p) {
  std::size_t zeros = 0;
  while (p.size() > 1 && sgn(p.back()) == 0) {
    p.pop_back();
    ++zeros;
  }
  return zeros;
}

namespace {

// The remainder of a divided by b (b trimmed, not zero), trimmed, and the quotient's
// coefficients in `quotient` when asked for.
ScriptResultOf<RationalPolynomial> remainder_of(RationalPolynomial a, const RationalPolynomial& b,
                                          RationalPolynomial* quotient) {
  a = trimmed(a);
  if (quotient) quotient->clear();
  OV_TRY(charge_steps(2 * a.size() * b.size() + 1));
  while (a.size() >= b.size() && !a.empty()) {
    const Rational factor = a[0] / b[0];
    for (std::size_t i = 0; i < b.size(); ++i) a[i] -= factor * b[i];
    a.erase(a.begin());
    if (quotient) quotient->push_back(factor);
  }
  return trimmed(a);
}

}  // namespace

ScriptResultOf<RationalPolynomial> exact_quotient(const RationalPolynomial& a, const RationalPolynomial& b) {
  RationalPolynomial q;
  OV_TRY(remainder_of(a, trimmed(b), &q));
  return trimmed(q);
}

ScriptResultOf<RationalPolynomial> polynomial_gcd(RationalPolynomial a, RationalPolynomial b) {
  a = trimmed(a);
  b = trimmed(b);
  while (!b.empty()) {
    RationalPolynomial r = OV_TRY(remainder_of(std::move(a), b, nullptr));
    a = std::move(b);
    b = std::move(r);
  }
  if (a.empty()) return a;
  const Rational lead = a[0];
  for (Rational& c : a) c /= lead;
  return a;
}

namespace {

// M 2^e for a finite double: its integer significand (below 2^53 in magnitude) and
// exponent.
std::pair<long, long> significand_and_exponent(double x) {
  if (x == 0.0) return {0, 0};
  int e = 0;
  const double fraction = std::frexp(x, &e);
  return {static_cast<long>(std::ldexp(fraction, 53)), static_cast<long>(e) - 53};
}

}  // namespace

Rational rounding_midpoint(double a, double b) {
  // Formed from the significands: the sum of two doubles over a power of two, with no
  // exact conversion of either and no sum of fractions.
  auto [ma, ea] = significand_and_exponent(a);
  auto [mb, eb] = std::isinf(b) ? std::pair<long, long>{1L << 53, 971} : significand_and_exponent(b);
  if (ma == 0) ea = eb;
  if (mb == 0) eb = ea;
  const long e = std::min(ea, eb);
  // Adjacent doubles differ in exponent by at most one binade: no shift overflows.
  ov::ExactInt sum(ma);
  sum <<= static_cast<mp_bitcnt_t>(ea - e);
  ov::ExactInt other(mb);
  other <<= static_cast<mp_bitcnt_t>(eb - e);
  sum += other;
  return times_power_of_two(Rational(std::move(sum)), e - 1);
}

namespace {

// num 2^exponent, num odd (so already in lowest terms).
Rational odd_times_power_of_two(long num, long exponent) {
  return times_power_of_two(Rational(num), exponent);
}

}  // namespace

ScriptResultOf<bool> changes_sign(std::span<const ov::ExactInt> q, const Rational& a, const Rational& b) {
  const int sa = OV_TRY(integer_polynomial_sign(q, a));
  if (sa == 0) return false;
  const int sb = OV_TRY(integer_polynomial_sign(q, b));
  return sa * sb < 0;
}

RoundingCell rounding_cell(double d) {
  if (std::isfinite(d)) {
    // |d| = M 2^e: its cell runs half a spacing 2^e to either side, (2M +- 1) 2^(e - 1),
    // except below a power of two above the subnormals, where the spacing is half as
    // wide: (4M - 1) 2^(e - 2). The cell of -d mirrors that of d. Formed from the bits,
    // with no sum of fractions: the cells are asked for by the thousand.
    const auto bits = std::bit_cast<std::uint64_t>(std::fabs(d));
    const long field = static_cast<long>(bits >> 52);
    const long fraction = static_cast<long>(bits & ((std::uint64_t{1} << 52) - 1));
    const long M = field == 0 ? fraction : fraction | (1L << 52);
    const long e = field == 0 ? -1074 : field - 1075;
    const bool power = fraction == 0 && field > 1;
    Rational lo = power ? odd_times_power_of_two(4 * M - 1, e - 2) : odd_times_power_of_two(2 * M - 1, e - 1);
    Rational hi = odd_times_power_of_two(2 * M + 1, e - 1);
    if (!std::signbit(d)) return RoundingCell{std::move(lo), std::move(hi)};
    return RoundingCell{-hi, -lo};
  }
  const double inf = std::numeric_limits<double>::infinity();
  const double below = std::nextafter(d, -inf), above = std::nextafter(d, inf);
  // The cell of -max mirrors that of max: its lower end is where rounding turns to -inf.
  Rational lo = std::isinf(below) ? -rounding_midpoint(-d, inf) : rounding_midpoint(below, d);
  return RoundingCell{std::move(lo), rounding_midpoint(d, above)};
}

}  // namespace la
