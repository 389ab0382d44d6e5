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

// The precisions at which an extreme root is refined and its interval narrowed.
constexpr std::array<mpfr_prec_t, 5> kRisingBits{127, 255, 511, 1023, 2047};

}  // namespace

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
// Coefficients up to this many bits are taken exactly where the enclosures cannot decide;
// beyond it the exact array costs seconds.
constexpr std::size_t kExactArrayBits = 4096;

}  // namespace

ScriptResultOf<std::optional<std::size_t>> roots_inside_circle(std::span<const Rational> p, const Rational& r) {
  using Count = std::optional<std::size_t>;
  const RationalPolynomial q = trimmed(p);
  if (q.empty() || sgn(r) <= 0) return Count();
  const std::size_t n = q.size() - 1;
  if (n == 0) return Count(0);
  OV_TRY(charge_steps(4 * (n + 1) * (n + 1) * (n + 1)));
  // The leading coefficient of P is (-1)^n p(-r) and its last p(r): either 0 puts a root
  // on the circle, as does an array that meets a 0.
  auto inside = [n](std::optional<std::size_t> right) { return right ? Count(n - *right) : Count(); };
  for (const mpfr_prec_t bits : kEnclosureBits) {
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

ScriptResultOf<ExtremeRealRoot> nearest_extreme_real_root(std::span<const Rational> p, double seed, bool largest) {
  const RationalPolynomial q = trimmed(p);
  if (q.size() < 2) return ExtremeRealRoot{};
  const std::size_t n = q.size() - 1;
  if (!largest && sgn(q.back()) == 0) return ExtremeRealRoot{};
  // A 1 x 1 matrix's eigenvalue is its own extreme, even 0.
  if (n == 1) return ExtremeRealRoot{ov::rational_to_float(-q[1] / q[0]) + 0.0};
  const std::vector<ExactInt> integers = scale_to_integers(q).nums;
  const double inf = std::numeric_limits<double>::infinity();
  // gcd(q(x), q(-x)) as integers, made when first asked for: its roots are the r with -r
  // a root of q too. Empty where there is none.
  std::optional<std::vector<ExactInt>> mirrored;
  auto mirrored_root_between = [&](const Rational& lo, const Rational& hi) -> ScriptResultOf<bool> {
    if (!mirrored) {
      RationalPolynomial reflected = q;
      for (std::size_t k = 0; k <= n; ++k) {
        if ((n - k) % 2 == 1) reflected[k] = -reflected[k];
      }
      const RationalPolynomial g = OV_TRY(polynomial_gcd(q, std::move(reflected)));
      mirrored = g.size() > 1 ? scale_to_integers(g).nums : std::vector<ExactInt>();
    }
    if (mirrored->empty()) return false;
    return changes_sign(*mirrored, lo, hi);
  };
  // How many times the double d is a root of q: the derivatives that vanish there.
  auto multiplicity_at = [&](double d) -> ScriptResultOf<std::size_t> {
    const Rational x(d);
    std::vector<ExactInt> derivative = integers;
    std::size_t m = 0;
    while (derivative.size() > 1 && OV_TRY(integer_polynomial_sign(derivative, x)) == 0) {
      ++m;
      const std::size_t degree = derivative.size() - 1;
      derivative.pop_back();
      for (std::size_t k = 0; k < derivative.size(); ++k) derivative[k] *= static_cast<unsigned long>(degree - k);
    }
    return m;
  };
  // Whether q changes sign between lo and hi, of one sign, and every other root lies
  // inside the circle through the near end (outside the one through the far end, for
  // the smallest): then the root between them is real, simple and alone at the extreme.
  // Never where another root lies beyond the far end (within the near one, for the
  // smallest): no narrower interval about this root can change that. Shared where the
  // roots between the two circles, those of the extreme modulus, are r and -r with r
  // between lo and hi, or d and -d for the double d = `cell_of` (whose cell lo..hi is)
  // as many times as they are, two or more.
  enum class Alone { Yes, Maybe, Never, Shared };
  auto alone = [&](const Rational& lo, const Rational& hi, std::optional<double> cell_of) -> ScriptResultOf<Alone> {
    if (sgn(lo) == 0 || sgn(lo) != sgn(hi)) return Alone::Maybe;
    const bool changes = OV_TRY(changes_sign(integers, lo, hi));
    if (!changes && !cell_of) return Alone::Maybe;
    const Rational near = sgn(lo) > 0 ? lo : Rational(-hi), far = sgn(lo) > 0 ? hi : Rational(-lo);
    const auto inside = OV_TRY(roots_inside_circle(q, largest ? near : far));
    if (changes && inside && *inside == (largest ? n - 1 : 1)) return Alone::Yes;
    const auto beyond = OV_TRY(roots_inside_circle(q, largest ? far : near));
    if (beyond && *beyond != (largest ? n : 0)) return Alone::Never;
    if (cell_of && inside && beyond) {
      const std::size_t between = largest ? n - *inside : *inside;
      if (between == 2 && OV_TRY(mirrored_root_between(lo, hi))) return Alone::Shared;
      if (between >= 2 && OV_TRY(multiplicity_at(*cell_of)) + OV_TRY(multiplicity_at(-*cell_of)) == between) {
        return Alone::Shared;
      }
    }
    return Alone::Maybe;
  };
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
    return OV_TRY(alone(cell.lo, cell.hi, std::nullopt)) == Alone::Yes;
  };
  // The root near `start` by Newton's steps at rising precision, in intervals about it
  // that shrink with the precision: the cell of its double first, then intervals of
  // 2^(8 - bits) of its size, so that an extreme eigenvalue whose modulus lies closer to
  // the next one's than a double's spacing is still proved alone. Each interval must round
  // to one double. A root that another root outdoes beyond the interval is no extreme one,
  // and the narrowing stops there, as it does where two roots share the extreme modulus.
  struct Verdict {
    Alone alone = Alone::Maybe;
    double value = 0.0;
  };
  auto proved_near = [&](double start) -> ScriptResultOf<Verdict> {
    MpReal x(start, kRisingBits.front()), y(0.0, kRisingBits.front());
    for (const mpfr_prec_t bits : kRisingBits) {
      mpfr_prec_round(x.get(), bits, MPFR_RNDN);
      mpfr_set_prec(y.get(), bits);
      mpfr_set_zero(y.get(), 1);
      OV_TRY(newton_steps(integers, x.get(), y.get(), kMostNewtonSteps, static_cast<long>(bits) - kNewtonSlack));
      if (!mpfr_number_p(x.get()) || x.is_zero()) return Verdict{};
      const double d = mpfr_get_d(x.get(), MPFR_RNDN);
      if (!std::isfinite(d)) return Verdict{OV_TRY(proved(d)) ? Alone::Yes : Alone::Maybe, d};
      Rational lo, hi;
      const bool first = bits == kRisingBits.front();
      if (first) {
        const RoundingCell cell = rounding_cell(d);
        lo = cell.lo;
        hi = cell.hi;
      } else {
        MpReal width(bits), low(bits), high(bits);
        mpfr_abs(width.get(), x.get(), MPFR_RNDU);
        mpfr_mul_2si(width.get(), width.get(), 8 - static_cast<long>(bits), MPFR_RNDU);
        mpfr_sub(low.get(), x.get(), width.get(), MPFR_RNDD);
        mpfr_add(high.get(), x.get(), width.get(), MPFR_RNDU);
        if (mpfr_get_d(low.get(), MPFR_RNDN) != d || mpfr_get_d(high.get(), MPFR_RNDN) != d) continue;
        lo = rational_of(low.get());
        hi = rational_of(high.get());
      }
      const Alone verdict = OV_TRY(alone(lo, hi, first ? std::optional<double>(d) : std::nullopt));
      if (verdict != Alone::Maybe) return Verdict{verdict, d};
    }
    return Verdict{};
  };
  auto outcome = [](const Verdict& v) {
    return v.alone == Alone::Yes ? ExtremeRealRoot{v.value} : ExtremeRealRoot{std::nullopt, v.alone == Alone::Shared};
  };
  if (std::isfinite(seed) && seed != 0.0) {
    const Verdict v = OV_TRY(proved_near(seed));
    if (v.alone == Alone::Yes || v.alone == Alone::Shared) return outcome(v);
  }
  const std::vector<double> reals = OV_TRY(rounded_real_roots(q));
  if (reals.empty()) return ExtremeRealRoot{};
  const auto extreme = largest ? std::max_element(reals.begin(), reals.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); })
                               : std::min_element(reals.begin(), reals.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
  if (std::isinf(*extreme)) return OV_TRY(proved(*extreme)) ? ExtremeRealRoot{*extreme} : ExtremeRealRoot{};
  if (*extreme != 0.0) return outcome(OV_TRY(proved_near(*extreme)));
  return ExtremeRealRoot{};
}

}  // namespace la
