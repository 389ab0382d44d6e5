// Exact facts about the spectrum of "A", decided on its characteristic polynomial
// p(x) = det(x I - A) with exact rational coefficients: a multiple root by gcd(p, p'),
// real roots by Sturm counts at rational points, and the spectral radius from below by
// the power sums of the roots (Newton's identities). Float spectra serve only as hints
// where to put the rational points.
#include "procedures/eigenvalues/exact_spectrum.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/wide_double.hpp"
#include "procedures/eigenvalues/characteristic_data.hpp"

namespace la {

using ov::ExactInt;
using ov::ScriptResultOf;

namespace {

using Poly = std::vector<Rational>;  // highest power first

// The largest coefficients these proofs take on: Sturm sequences of degree up to 20 cost
// about a tenth of a second at 2^13 bits and seconds beyond (entries near 1e300 beside
// 1e-300), while ordinary data stays below 2^11.
constexpr std::size_t kRepeatedRootBits = 1 << 13;
constexpr std::size_t kExtremeRootBits = 1 << 11;


// Whether every coefficient's numerator and denominator together take at most `bits`.
bool coefficients_within(const Poly& p, std::size_t bits) {
  for (const Rational& c : p) {
    if (mpz_sizeinbase(c.get_num_mpz_t(), 2) + mpz_sizeinbase(c.get_den_mpz_t(), 2) > bits) return false;
  }
  return true;
}


// p(-x).
Poly reflected(Poly p) {
  const std::size_t degree = p.size() - 1;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if ((degree - i) % 2 == 1) p[i] = -p[i];
  }
  return p;
}

ScriptResultOf<Poly> product(const Poly& a, const Poly& b) {
  OV_TRY(charge_steps(2 * a.size() * b.size()));
  Poly c(a.size() + b.size() - 1, Rational(0));
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) c[i + j] += a[i] * b[j];
  }
  return c;
}

// The power sums s_1 .. s_count of the roots of p, as s_k = S_k / L^k: L the least common
// denominator of the coefficients of p divided by its leading one, so that those times
// L^i are integers P_i, the coefficients of a monic integer polynomial whose roots are L
// times those of p, and S_k its power sums, integers by Newton's identities without a
// division. Fractions here would spend nearly all their time on greatest common divisors.
struct PowerSums {
  std::vector<ExactInt> S;
  ExactInt L;
};

ScriptResultOf<PowerSums> power_sums(const Poly& p, std::size_t count) {
  const std::size_t n = p.size() - 1;
  std::vector<Rational> a(n + 1);
  PowerSums sums{std::vector<ExactInt>(count + 1, ExactInt(0)), ExactInt(1)};
  for (std::size_t i = 1; i <= n; ++i) {
    a[i] = p[i] / p[0];
    mpz_lcm(sums.L.get_mpz_t(), sums.L.get_mpz_t(), a[i].get_den_mpz_t());
  }
  std::vector<ExactInt> P(n + 1);
  ExactInt power = 1;
  for (std::size_t i = 1; i <= n; ++i) {
    power *= sums.L;
    P[i] = a[i].get_num() * (power / a[i].get_den());
  }
  std::vector<ExactInt>& S = sums.S;
  for (std::size_t k = 1; k <= count; ++k) {
    OV_TRY(charge_steps(2 * n + 2));
    ExactInt sum = k <= n ? ExactInt(static_cast<long>(k)) * P[k] : ExactInt(0);
    for (std::size_t i = 1; i < k && i <= n; ++i) mpz_addmul(sum.get_mpz_t(), P[i].get_mpz_t(), S[k - i].get_mpz_t());
    S[k] = -sum;
  }
  return sums;
}

// Whether the largest magnitude m among the real roots of p is taken twice: by m and
// -m, or by a multiple root. The real roots of g(x) = p(x) p(-x) are the real roots of p
// and their negatives, and the largest of them, m, is a multiple root of g exactly then;
// the multiple roots of g are the roots of gcd(g, g'). Once a rational c below m leaves
// g a single distinct root above it, that root is m, and it is a multiple one when
// gcd(g, g') has a root above c too. `hint` should lie within about 1% of m (m > 0).
ScriptResultOf<bool> top_real_magnitude_taken_twice(const Poly& p, const Rational& hint) {
  const Poly g = OV_TRY(product(p, reflected(p)));
  const SturmSequence roots_of_g = OV_TRY(SturmSequence::of(g));
  const Poly repeated = roots_of_g.repeated_part();
  if (repeated.size() < 2) return false;
  const SturmSequence roots_repeated = OV_TRY(SturmSequence::of(repeated));
  Rational width = hint / 100;
  for (int tries = 0; tries < 8; ++tries, width /= 100) {
    const Rational below = hint - width;
    const std::int64_t above = OV_TRY(roots_of_g.count(below, std::nullopt));
    if (above == 0) return false;  // the hint lies too far above m
    if (above == 1) return OV_TRY(roots_repeated.count(below, std::nullopt)) >= 1;
  }
  return false;
}

// Whether every real root of p lies strictly inside a circle that some root reaches. The
// power sums s_k of the n roots satisfy |s_k| <= n R^k for the spectral radius R, so
// n rho^k <= |s_k| for one k proves R >= rho; the k giving the largest such rho is found
// in floating point and the bound then proved exactly, and Sturm counts prove that no
// real root reaches rho.
ScriptResultOf<bool> radius_above_real_roots(const Poly& p, const SturmSequence& roots_of_p) {
  const std::size_t n = p.size() - 1;
  const std::size_t powers = 4 * n;
  const PowerSums sums = OV_TRY(power_sums(p, powers));
  const double log2_n = std::log2(static_cast<double>(n));
  const double log2_L = log2_magnitude(Rational(sums.L));
  std::size_t best_k = 0;
  double best = 0.0;
  for (std::size_t k = 1; k <= powers; ++k) {
    if (sgn(sums.S[k]) == 0) continue;
    const double bound = (log2_magnitude(Rational(sums.S[k])) - log2_n) / static_cast<double>(k) - log2_L;
    if (best_k == 0 || best < bound) {
      best_k = k;
      best = bound;
    }
  }
  if (best_k == 0 || !std::isfinite(best)) return false;
  // rho = 2^best, a little below it so that rounding cannot put it above the bound.
  const double whole = std::floor(best);
  const Rational rho = times_power_of_two(Rational(std::exp2(best - whole) * (1 - 1e-9)), static_cast<long>(whole));
  // n rho^k <= |S_k| / L^k, as n (rho L)^k <= |S_k|.
  const Rational scaled_rho = rho * sums.L;
  Rational power = 1;
  OV_TRY(charge_steps(2 * best_k + 2));
  for (std::size_t k = 0; k < best_k; ++k) power *= scaled_rho;
  if (!(Rational(static_cast<long>(n)) * power <= Rational(abs(sums.S[best_k])))) return false;
  // A margin below rho, so that the counts need not decide a root at rho itself.
  Rational margin = rho;
  mpq_div_2exp(margin.get_mpq_t(), margin.get_mpq_t(), 20);
  const Rational inner = rho - margin;
  const std::int64_t negative = OV_TRY(roots_of_p.count(std::nullopt, Rational(-inner)));
  const std::int64_t positive = OV_TRY(roots_of_p.count(inner, std::nullopt));
  return negative == 0 && positive == 0;
}

}  // namespace

ScriptResultOf<bool> has_repeated_eigenvalue(const ScriptValue& A) {
  return has_repeated_eigenvalue(OV_TRY(exact_characteristic_polynomial(A)));
}

ScriptResultOf<bool> has_repeated_eigenvalue(const std::vector<Rational>& p) {
  if (!coefficients_within(p, kRepeatedRootBits)) return false;
  const SturmSequence roots = OV_TRY(SturmSequence::of(p));
  return roots.repeated_part().size() > 1;
}

ScriptResultOf<bool> lacks_single_extreme_real_eigenvalue(const ScriptValue& A, bool largest,
                                                          const ExtremeMagnitudes& hints) {
  return lacks_single_extreme_real_eigenvalue(OV_TRY(exact_characteristic_polynomial(A)), largest, hints);
}

ScriptResultOf<bool> lacks_single_extreme_real_eigenvalue(std::vector<Rational> p, bool largest,
                                                          const ExtremeMagnitudes& hints) {
  if (p.size() < 3) return false;  // a 1 x 1 matrix is its own single eigenvalue
  if (!coefficients_within(p, kExtremeRootBits)) return false;
  std::optional<Rational> real_hint;
  if (hints.real > 0 && std::isfinite(hints.real)) real_hint = times_power_of_two(Rational(hints.real), hints.exponent);
  if (!largest) {
    // The roots of x^n p(1/x) are the reciprocals of those of p: the smallest
    // magnitudes of p are the largest of its reciprocal polynomial.
    if (sgn(p.back()) == 0) return false;
    p = Poly(p.rbegin(), p.rend());
    if (real_hint) real_hint = 1 / *real_hint;
  }
  const SturmSequence roots = OV_TRY(SturmSequence::of(p));
  if (OV_TRY(roots.count(std::nullopt, std::nullopt)) == 0) return true;
  if (largest && hints.real == 0.0) {
    // Every real eigenvalue came out 0. When no real root of p is nonzero, n being 2 or
    // more, 0 is a multiple eigenvalue or the others are complex, of larger magnitude.
    const std::int64_t at_most_zero = OV_TRY(roots.count(std::nullopt, Rational(0)));
    const std::int64_t positive = OV_TRY(roots.count(Rational(0), std::nullopt));
    const std::int64_t negative = at_most_zero - (sgn(p.back()) == 0 ? 1 : 0);
    if (negative == 0 && positive == 0) return true;
  }
  if (real_hint && OV_TRY(top_real_magnitude_taken_twice(p, *real_hint))) return true;
  return radius_above_real_roots(p, roots);
}

}  // namespace la
