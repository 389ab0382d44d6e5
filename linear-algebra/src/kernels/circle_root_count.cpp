// Roots inside a circle by the Routh array of the polynomial moved to the half plane:
// z = r (1 + w) / (1 - w) takes the left half plane of w onto the disc |z| < r and the
// imaginary axis onto its circle, so the roots of p inside are the roots of
// P(w) = (1 - w)^n p(r (1 + w) / (1 - w)) on the left, n less the sign changes down the
// array's first column: in enclosures where they decide it, and otherwise in exact
// rationals.
#include "la/circle_root_count.hpp"

#include <mpfr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "kernels/complex_evaluation.hpp"
#include "kernels/exact_support.hpp"
#include "kernels/rational_polynomials.hpp"
#include "la/enclosure.hpp"
#include "la/exact_roots.hpp"
#include "la/mp_matrix.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/scaled_integers.hpp"
#include "la/wide_double.hpp"

namespace la {

using ov::ExactInt;
using ov::Rational;
using ov::ScriptResultOf;

namespace {

// The Routh array is written once for exact rationals and for enclosures (la/enclosure.hpp):
// enclosures at a few hundred bits stand for coefficients that run to thousands, and
// give the array's signs wherever they are certain.
Enclosure enclosure_of(const Rational& q, mpfr_prec_t bits) {
  Enclosure x(bits);
  x.set(q);
  return x;
}

// The sign where it is certain; nothing where the enclosure holds 0 and more.
std::optional<int> sign_of(const Enclosure& x) { return x.sign(); }
std::optional<int> sign_of(const Rational& x) { return sgn(x); }

// 1 / x for an x whose sign is certain.
Rational reciprocal(const Rational& x) { return 1 / x; }

// The number of roots of P(w) = sum_j P[j] w^j (degree n = P.size() - 1) in the right half
// plane, by the Routh array, written once for exact rationals and for enclosures: the
// sign changes down its first column. Nothing where an entry of that column is 0, or
// may be.
template <class Number>
std::optional<std::size_t> right_half_plane_roots(const std::vector<Number>& P) {
  const std::size_t n = P.size() - 1;
  std::vector<Number> above, row;
  for (std::size_t j = n + 1; j-- > 0;) ((n - j) % 2 == 0 ? above : row).push_back(P[j]);
  std::size_t changes = 0;
  std::optional<int> last = sign_of(above[0]);
  if (!last || *last == 0) return std::nullopt;
  for (std::size_t level = 1; level <= n; ++level) {
    if (row.empty()) return std::nullopt;
    const std::optional<int> s = sign_of(row[0]);
    if (!s || *s == 0) return std::nullopt;
    if (*s != *last) ++changes;
    last = s;
    const Number inverse = reciprocal(row[0]);
    std::vector<Number> next;
    for (std::size_t j = 0; j + 1 < above.size(); ++j) {
      Number t = row[0] * above[j + 1];
      if (j + 1 < row.size()) t = t - above[0] * row[j + 1];
      next.push_back(t * inverse);
    }
    above = std::move(row);
    row = std::move(next);
  }
  return changes;
}

// The coefficients of (1 - w)^n p(r (1 + w) / (1 - w)), P_j that of w^j: the sum over k of
// c_k r^k [w^j] (1 + w)^k (1 - w)^(n - k), c_k the coefficient of z^k, from the numbers of
// c_k r^k.
template <class Number>
std::vector<Number> moved_to_half_plane(const std::vector<Number>& terms) {
  const std::size_t n = terms.size() - 1;
  std::vector<std::vector<long>> binomial(n + 1, std::vector<long>(n + 1, 0));
  for (std::size_t i = 0; i <= n; ++i) {
    binomial[i][0] = 1;
    for (std::size_t j = 1; j <= i; ++j) binomial[i][j] = binomial[i - 1][j - 1] + (j < i ? binomial[i - 1][j] : 0);
  }
  std::vector<Number> P;
  for (std::size_t j = 0; j <= n; ++j) {
    std::optional<Number> sum;
    for (std::size_t k = 0; k <= n; ++k) {
      long b = 0;
      for (std::size_t i = 0; i <= std::min(j, k); ++i) {
        if (j - i > n - k) continue;
        const long term = binomial[k][i] * binomial[n - k][j - i];
        b += (j - i) % 2 == 0 ? term : -term;
      }
      if (b == 0) continue;
      Number t = terms[k] * b;
      sum = sum ? *sum + t : t;
    }
    P.push_back(sum ? *sum : terms[0] - terms[0]);
  }
  return P;
}

// The precisions at which the array is formed in enclosures before it is formed exactly.
constexpr std::array<mpfr_prec_t, 2> kEnclosureBits{256, 1024};
// The finest enclosures a root close to the circle is counted in.
constexpr long kMostEnclosureBits = 1L << 16;
// Coefficients up to this many bits are taken exactly where the enclosures cannot decide;
// beyond it the exact array costs seconds.
constexpr std::size_t kExactArrayBits = 4096;

}  // namespace

ScriptResultOf<std::optional<std::size_t>> roots_inside_circle(std::span<const Rational> p, const Rational& r,
                                                               long closeness_bits) {
  using Count = std::optional<std::size_t>;
  const RationalPolynomial q = trimmed(p);
  if (q.empty() || sgn(r) <= 0) return Count();
  const std::size_t n = q.size() - 1;
  if (n == 0) return Count(0);
  OV_TRY(charge_steps(4 * (n + 1) * (n + 1) * (n + 1)));
  // The leading coefficient of P is (-1)^n p(-r) and its last p(r): either 0 puts a root
  // on the circle, as does an array that meets a 0.
  auto inside = [n](std::optional<std::size_t> right) { return right ? Count(n - *right) : Count(); };
  // Terms of sizes far apart, and a root close to the circle, call for more bits: the
  // spread of the terms' binades, and twice the closeness's bits, then about them for
  // every degree.
  double top = -std::numeric_limits<double>::infinity(), bottom = std::numeric_limits<double>::infinity();
  const double log2_r = log2_magnitude(r);
  for (std::size_t k = 0; k <= n; ++k) {
    if (sgn(q[n - k]) == 0) continue;
    const double size = log2_magnitude(q[n - k]) + static_cast<double>(k) * log2_r;
    top = std::max(top, size);
    bottom = std::min(bottom, size);
  }
  const long spread = static_cast<long>(top - bottom) + 128;
  const long close = std::max(closeness_bits, 0L);
  const std::array<mpfr_prec_t, 4> ladder{
      kEnclosureBits[0], kEnclosureBits[1], static_cast<mpfr_prec_t>(std::min(spread + 2 * close, kMostEnclosureBits)),
      static_cast<mpfr_prec_t>(std::min(spread + 4L * (static_cast<long>(n) + 1) * close, kMostEnclosureBits))};
  mpfr_prec_t tried = 0;
  for (const mpfr_prec_t bits : ladder) {
    if (bits <= tried) continue;
    tried = bits;
    std::vector<Enclosure> terms;
    Enclosure power = enclosure_of(Rational(1), bits), radius = enclosure_of(r, bits);
    for (std::size_t k = 0; k <= n; ++k) {
      terms.push_back(enclosure_of(q[n - k], bits) * power);
      power = power * radius;
    }
    if (const Count right = right_half_plane_roots(moved_to_half_plane(terms))) return inside(right);
  }
  std::size_t longest = 0;
  for (const Rational& c : q) {
    longest = std::max(longest, mpz_sizeinbase(c.get_num_mpz_t(), 2) + mpz_sizeinbase(c.get_den_mpz_t(), 2));
  }
  if (longest > kExactArrayBits) return Count();
  std::vector<Rational> terms;
  Rational power = 1;
  for (std::size_t k = 0; k <= n; ++k, power *= r) terms.push_back(q[n - k] * power);
  return inside(right_half_plane_roots(moved_to_half_plane(terms)));
}

}  // namespace la
