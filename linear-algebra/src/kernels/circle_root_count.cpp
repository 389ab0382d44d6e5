// Roots inside a circle by the Routh array of the polynomial moved to the half plane:
// z = r (1 + w) / (1 - w) takes the left half plane of w onto the disc |z| < r and the
// imaginary axis onto its circle, so the roots of p inside are the roots of
// P(w) = (1 - w)^n p(r (1 + w) / (1 - w)) on the left, n less the sign changes down the
// array's first column. All of it in exact rationals.
#include "la/circle_root_count.hpp"

#include <mpfr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "kernels/complex_evaluation.hpp"
#include "kernels/exact_support.hpp"
#include "kernels/rational_polynomials.hpp"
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

// An interval of MPFR numbers at one precision, every operation rounded outward, so that
// it holds the exact result of the same operations on any numbers it holds: the Routh
// array of a polynomial whose coefficients run to thousands of bits is then formed at a
// few hundred, and its signs are certain wherever no interval holds 0.
struct Interval {
  MpReal lo, hi;
  explicit Interval(mpfr_prec_t bits) : lo(bits), hi(bits) {}
};

Interval interval_of(const Rational& q, mpfr_prec_t bits) {
  Interval x(bits);
  mpfr_set_q(x.lo.get(), q.get_mpq_t(), MPFR_RNDD);
  mpfr_set_q(x.hi.get(), q.get_mpq_t(), MPFR_RNDU);
  return x;
}

Interval operator+(const Interval& a, const Interval& b) {
  Interval c(a.lo.precision());
  mpfr_add(c.lo.get(), a.lo.get(), b.lo.get(), MPFR_RNDD);
  mpfr_add(c.hi.get(), a.hi.get(), b.hi.get(), MPFR_RNDU);
  return c;
}

Interval operator-(const Interval& a, const Interval& b) {
  Interval c(a.lo.precision());
  mpfr_sub(c.lo.get(), a.lo.get(), b.hi.get(), MPFR_RNDD);
  mpfr_sub(c.hi.get(), a.hi.get(), b.lo.get(), MPFR_RNDU);
  return c;
}

Interval operator*(const Interval& a, const Interval& b) {
  const mpfr_prec_t bits = a.lo.precision();
  Interval c(bits);
  MpReal t(bits);
  bool first = true;
  for (mpfr_srcptr x : {a.lo.get(), a.hi.get()}) {
    for (mpfr_srcptr y : {b.lo.get(), b.hi.get()}) {
      mpfr_mul(t.get(), x, y, MPFR_RNDD);
      if (first || mpfr_less_p(t.get(), c.lo.get())) mpfr_set(c.lo.get(), t.get(), MPFR_RNDD);
      mpfr_mul(t.get(), x, y, MPFR_RNDU);
      if (first || mpfr_greater_p(t.get(), c.hi.get())) mpfr_set(c.hi.get(), t.get(), MPFR_RNDU);
      first = false;
    }
  }
  return c;
}

// a / b for b that holds no 0 (the caller has its sign).
Interval operator/(const Interval& a, const Interval& b) {
  Interval reciprocal(b.lo.precision());
  mpfr_ui_div(reciprocal.lo.get(), 1, b.hi.get(), MPFR_RNDD);
  mpfr_ui_div(reciprocal.hi.get(), 1, b.lo.get(), MPFR_RNDU);
  return a * reciprocal;
}

// The sign where it is certain; nothing where the interval holds 0 and more.
std::optional<int> sign_of(const Interval& x) {
  if (mpfr_sgn(x.lo.get()) > 0) return 1;
  if (mpfr_sgn(x.hi.get()) < 0) return -1;
  if (x.lo.is_zero() && x.hi.is_zero()) return 0;
  return std::nullopt;
}
std::optional<int> sign_of(const Rational& x) { return sgn(x); }

Interval times_whole(const Interval& x, long m) {
  Interval c(x.lo.precision());
  mpfr_mul_si(c.lo.get(), m >= 0 ? x.lo.get() : x.hi.get(), m, MPFR_RNDD);
  mpfr_mul_si(c.hi.get(), m >= 0 ? x.hi.get() : x.lo.get(), m, MPFR_RNDU);
  return c;
}
Rational times_whole(const Rational& x, long m) { return x * m; }

// The number of roots of P(w) = sum_j P[j] w^j (degree n = P.size() - 1) in the right half
// plane, by the Routh array, written once for exact rationals and for intervals: the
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
    std::vector<Number> next;
    for (std::size_t j = 0; j + 1 < above.size(); ++j) {
      Number t = row[0] * above[j + 1];
      if (j + 1 < row.size()) t = t - above[0] * row[j + 1];
      next.push_back(t / row[0]);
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
      Number t = times_whole(terms[k], b);
      sum = sum ? *sum + t : t;
    }
    P.push_back(sum ? *sum : terms[0] - terms[0]);
  }
  return P;
}

// The precisions at which the array is formed in intervals before it is formed exactly.
constexpr std::array<mpfr_prec_t, 2> kIntervalBits{256, 1024};
// The finest intervals a root close to the circle is counted in.
constexpr long kMostIntervalBits = 1L << 16;
// Coefficients up to this many bits are taken exactly where the intervals cannot decide;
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
  // Where a root lies close to the circle, the precision that array needs besides.
  const auto close = static_cast<mpfr_prec_t>(std::min(4L * (static_cast<long>(n) + 1) * closeness_bits, kMostIntervalBits));
  for (const mpfr_prec_t bits : {kIntervalBits[0], kIntervalBits[1], close}) {
    if (bits <= kIntervalBits[1] && bits == close) continue;
    std::vector<Interval> terms;
    Interval power = interval_of(Rational(1), bits), radius = interval_of(r, bits);
    for (std::size_t k = 0; k <= n; ++k) {
      terms.push_back(interval_of(q[n - k], bits) * power);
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
