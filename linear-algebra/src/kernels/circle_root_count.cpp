// Roots inside a circle by the Routh array of the polynomial moved to the half plane:
// z = r (1 + w) / (1 - w) takes the left half plane of w onto the disc |z| < r and the
// imaginary axis onto its circle, so the roots of p inside are the roots of
// P(w) = (1 - w)^n p(r (1 + w) / (1 - w)) on the left, n less the sign changes down the
// array's first column. All of it in exact rationals.
#include "la/circle_root_count.hpp"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernels/complex_evaluation.hpp"
#include "kernels/exact_support.hpp"
#include "kernels/rational_polynomials.hpp"
#include "la/exact_roots.hpp"
#include "la/mp_matrix.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/scaled_integers.hpp"

namespace la {

using ov::ExactInt;
using ov::Rational;
using ov::ScriptResultOf;

ScriptResultOf<std::optional<std::size_t>> roots_inside_circle(std::span<const Rational> p, const Rational& r) {
  using Count = std::optional<std::size_t>;
  const RationalPolynomial q = trimmed(p);
  if (q.empty() || sgn(r) <= 0) return Count();
  const std::size_t n = q.size() - 1;
  if (n == 0) return Count(0);
  OV_TRY(charge_steps(4 * (n + 1) * (n + 1) * (n + 1)));
  // P_j, the coefficient of w^j: sum over k of c_k r^k [w^j] (1 + w)^k (1 - w)^(n - k),
  // c_k the coefficient of z^k.
  std::vector<std::vector<long>> binomial(n + 1, std::vector<long>(n + 1, 0));
  for (std::size_t i = 0; i <= n; ++i) {
    binomial[i][0] = 1;
    for (std::size_t j = 1; j <= i; ++j) binomial[i][j] = binomial[i - 1][j - 1] + (j < i ? binomial[i - 1][j] : 0);
  }
  std::vector<Rational> P(n + 1, Rational(0));
  Rational power = 1;
  for (std::size_t k = 0; k <= n; ++k, power *= r) {
    const Rational c = q[n - k] * power;
    if (sgn(c) == 0) continue;
    for (std::size_t j = 0; j <= n; ++j) {
      long b = 0;
      for (std::size_t i = 0; i <= std::min(j, k); ++i) {
        if (j - i > n - k) continue;
        const long term = binomial[k][i] * binomial[n - k][j - i];
        b += (j - i) % 2 == 0 ? term : -term;
      }
      if (b != 0) P[j] += c * b;
    }
  }
  // The leading coefficient is (-1)^n p(-r) and the last p(r): either 0 puts a root on
  // the circle.
  if (sgn(P[n]) == 0 || sgn(P[0]) == 0) return Count();
  // The Routh array, its first two rows the coefficients of alternate powers.
  std::vector<Rational> above, row;
  for (std::size_t j = n + 1; j-- > 0;) ((n - j) % 2 == 0 ? above : row).push_back(P[j]);
  std::size_t changes = 0;
  int last_sign = sgn(above[0]);
  for (std::size_t level = 1; level <= n; ++level) {
    if (row.empty() || sgn(row[0]) == 0) return Count();
    const int s = sgn(row[0]);
    if (s != last_sign) ++changes;
    last_sign = s;
    std::vector<Rational> next;
    for (std::size_t j = 0; j + 1 < above.size(); ++j) {
      const Rational& b = j + 1 < row.size() ? row[j + 1] : Rational(0);
      next.push_back((row[0] * above[j + 1] - above[0] * b) / row[0]);
    }
    above = std::move(row);
    row = std::move(next);
  }
  return Count(n - changes);
}

ScriptResultOf<std::optional<double>> nearest_extreme_real_root(std::span<const Rational> p, double seed, bool largest) {
  using Root = std::optional<double>;
  const RationalPolynomial q = trimmed(p);
  if (q.size() < 2) return Root();
  const std::size_t n = q.size() - 1;
  if (!largest && sgn(q.back()) == 0) return Root();
  // A 1 x 1 matrix's eigenvalue is its own extreme, even 0.
  if (n == 1) return Root(ov::rational_to_float(-q[1] / q[0]) + 0.0);
  const std::vector<ExactInt> integers = scale_to_integers(q).nums;
  const double inf = std::numeric_limits<double>::infinity();
  // Whether the root in the cell of d is real, alone at the extreme and rounds to d.
  auto proved = [&](double d) -> ScriptResultOf<bool> {
    if (d == 0.0 || std::isnan(d)) return false;
    if (std::isinf(d)) {
      // Past the doubles: one root beyond the point where rounding turns to overflow, and
      // no other. It is real (a complex one's conjugate would share its modulus), on the
      // side where p changes sign between that point and infinity.
      if (!largest) return false;
      const Rational edge = rounding_midpoint(std::numeric_limits<double>::max(), inf);
      const auto inside = OV_TRY(roots_inside_circle(q, edge));
      if (!inside || *inside != n - 1) return false;
      const int at_edge = OV_TRY(integer_polynomial_sign(integers, d > 0 ? edge : Rational(-edge)));
      const int beyond = sgn(q[0]) * (d > 0 || n % 2 == 0 ? 1 : -1);
      return at_edge * beyond < 0;
    }
    const RoundingCell cell = rounding_cell(d);
    if (sgn(cell.lo) != sgn(cell.hi)) return false;
    const int a = OV_TRY(integer_polynomial_sign(integers, cell.lo));
    const int b = OV_TRY(integer_polynomial_sign(integers, cell.hi));
    if (a * b >= 0) return false;
    const Rational near = d > 0 ? cell.lo : Rational(-cell.hi), far = d > 0 ? cell.hi : Rational(-cell.lo);
    const auto inside = OV_TRY(roots_inside_circle(q, largest ? near : far));
    return inside && *inside == (largest ? n - 1 : 1);
  };
  if (std::isfinite(seed) && seed != 0.0) {
    MpReal x(seed, 128), y(0.0, 128);
    OV_TRY(newton_steps(integers, x.get(), y.get(), 40, 120));
    const double d = mpfr_get_d(x.get(), MPFR_RNDN);
    if (OV_TRY(proved(d))) return Root(d);
  }
  const std::vector<double> reals = OV_TRY(rounded_real_roots(q));
  if (reals.empty()) return Root();
  const auto extreme = largest ? std::max_element(reals.begin(), reals.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); })
                               : std::min_element(reals.begin(), reals.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
  if (OV_TRY(proved(*extreme))) return Root(*extreme);
  return Root();
}

}  // namespace la
