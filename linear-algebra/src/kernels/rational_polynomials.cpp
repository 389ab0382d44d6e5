// Polynomials over the rationals taken apart exactly, and the rounding cells of doubles.
#include "kernels/rational_polynomials.hpp"

#include <algorithm>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "kernels/double_significand.hpp"
#include "kernels/exact_support.hpp"
#include "la/kept_on_thread.hpp"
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

void make_primitive(std::vector<ov::ExactInt>& p) {
  ov::ExactInt g = 0;
  for (const ov::ExactInt& c : p) {
    mpz_gcd(g.get_mpz_t(), g.get_mpz_t(), c.get_mpz_t());
    if (g == 1) return;
  }
  for (ov::ExactInt& c : p) mpz_divexact(c.get_mpz_t(), c.get_mpz_t(), g.get_mpz_t());
}

ScriptResultOf<RationalPolynomial> exact_quotient(const RationalPolynomial& a, const RationalPolynomial& b) {
  RationalPolynomial q;
  OV_TRY(remainder_over<RationalArithmetic>(a, trimmed(b), &q));
  return trimmed(q);
}

ScriptResultOf<std::vector<ov::ExactInt>> exact_integer_quotient(std::vector<ov::ExactInt> a,
                                                                 const std::vector<ov::ExactInt>& b) {
  if (b.empty()) return ov::ScriptError::zero_division();
  if (a.size() < b.size()) return std::vector<ov::ExactInt>{};
  const std::size_t terms = a.size() - b.size() + 1;
  OV_TRY(charge_steps(terms * (2 * b.size() + 1)));
  std::vector<ov::ExactInt> q(terms);
  for (std::size_t i = 0; i < terms; ++i) {
    mpz_divexact(q[i].get_mpz_t(), a[i].get_mpz_t(), b[0].get_mpz_t());
    for (std::size_t j = 1; j < b.size(); ++j) mpz_submul(a[i + j].get_mpz_t(), q[i].get_mpz_t(), b[j].get_mpz_t());
  }
  return q;
}

ScriptResultOf<RationalPolynomial> polynomial_gcd(RationalPolynomial a, RationalPolynomial b) {
  a = OV_TRY(gcd_over<RationalArithmetic>(std::move(a), std::move(b)));
  if (a.empty()) return a;
  const Rational lead = a[0];
  for (Rational& c : a) c /= lead;
  return a;
}

namespace {

// num 2^exponent, num odd (so already in lowest terms).
Rational odd_times_power_of_two(long num, long exponent) {
  return times_power_of_two(Rational(num), exponent);
}

// The ends of the rounding cell of d in the x87 extended format, where a midpoint of two
// adjacent doubles (54 bits) is exact; nothing at the ends of the doubles' range.
std::optional<std::pair<long double, long double>> extended_cell(double d) {
  const double inf = std::numeric_limits<double>::infinity();
  const double below = std::nextafter(d, -inf), above = std::nextafter(d, inf);
  if (!std::isfinite(below) || !std::isfinite(above)) return std::nullopt;
  const long double at = d;
  return std::pair{(static_cast<long double>(below) + at) / 2, (at + static_cast<long double>(above)) / 2};
}

// An exact sign at a cell's end, as kept for the last polynomial on the thread: the roots
// placer asks for those of every root it places, and the eigenvalue held in a cell asks
// again for the same ones of the same polynomial. The last kMostKnownSigns are kept.
struct KnownSign {
  double e;
  bool upper, squared;
  int sign;
};
constexpr std::size_t kMostKnownSigns = 64;

}  // namespace

ScriptResultOf<int> sign_at_cell_end(std::span<const ov::ExactInt> q, const std::optional<std::vector<long double>>& extended,
                                     double e, bool upper, bool squared) {
  if (extended) {
    if (const auto ends = extended_cell(e)) {
      if (const auto s = extended_polynomial_sign(*extended, upper ? ends->second : ends->first, squared)) return *s;
    }
  }
  thread_local KeptOnThread<std::vector<ov::ExactInt>, std::vector<KnownSign>> kept;
  std::vector<KnownSign>* known = kept.find_elements(q);
  if (known) {
    for (const KnownSign& k : *known) {
      if (k.e == e && k.upper == upper && k.squared == squared) return k.sign;
    }
  }
  const RoundingCell cell = rounding_cell(e);
  const Rational& x = upper ? cell.hi : cell.lo;
  const int sign = OV_TRY(integer_polynomial_sign(q, squared ? Rational(x * x) : x));
  if (!known) known = &kept.keep(std::vector<ov::ExactInt>(q.begin(), q.end()), {});
  if (known->size() == kMostKnownSigns) known->erase(known->begin());
  known->push_back({e, upper, squared, sign});
  return sign;
}

ScriptResultOf<bool> changes_sign(std::span<const ov::ExactInt> q, const Rational& a, const Rational& b) {
  const int sa = OV_TRY(integer_polynomial_sign(q, a));
  if (sa == 0) return false;
  const int sb = OV_TRY(integer_polynomial_sign(q, b));
  return sa * sb < 0;
}

RoundingCell rounding_cell(double d) {
  // |d| = M 2^e: its cell runs half a spacing 2^e to either side, (2M +- 1) 2^(e - 1),
  // except below a power of two above the subnormals, where the spacing is half as wide:
  // (4M - 1) 2^(e - 2). The cell of -d mirrors that of d; the upper end of the cell of
  // the largest double is where rounding turns to overflow. Formed from the significand,
  // with no sum of fractions: the cells are asked for by the thousand.
  const auto [significand, e] = significand_and_exponent(d);
  const long M = static_cast<long>(significand < 0 ? -significand : significand);
  const bool power = M == (1L << 52) && e > ov::kLeastSubnormalExponent;
  Rational lo = power ? odd_times_power_of_two(4 * M - 1, e - 2) : odd_times_power_of_two(2 * M - 1, e - 1);
  Rational hi = odd_times_power_of_two(2 * M + 1, e - 1);
  if (!std::signbit(d)) return RoundingCell{std::move(lo), std::move(hi)};
  return RoundingCell{-hi, -lo};
}

Rational rounding_midpoint(double a, double b) {
  // The upper end of the cell of a, or, below the lowest double, the lower end of b's.
  return std::isinf(a) ? rounding_cell(b).lo : rounding_cell(a).hi;
}

}  // namespace la
