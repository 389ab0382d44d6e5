// The roots of a rational polynomial placed in the rounding cells of doubles. The seeds
// are tried first: each moved by Newton steps on the exact coefficients at 128 bits,
// a real one placed by a change of sign across the cell of its double, a complex one by
// its inclusion disc inside the cells of both its parts. That proves every root of a
// polynomial whose roots are simple and whose seeds lie near them, at the cost of two
// exact evaluations a root. Otherwise p is split by the multiplicities of its roots:
// each square-free factor has its real roots counted and rounded exactly by Sturm
// sequences, and its complex ones found together by Aberth's steps at rising precision
// and proved by disjoint inclusion discs off the real axis, as many as the real roots
// leave room for. The square roots of a Gram polynomial's roots, all real, are placed
// the same way, with the roots in a cell counted where several share it.
#include "la/nearest_roots.hpp"

#include <mpfr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "kernels/complex_evaluation.hpp"
#include "kernels/exact_support.hpp"
#include "kernels/rational_polynomials.hpp"
#include "kernels/root_halving.hpp"
#include "la/exact_roots.hpp"
#include "la/exact_sqrt.hpp"
#include "la/mp_matrix.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/scaled_integers.hpp"
#include "la/simultaneous_roots.hpp"
#include "la/wide_double.hpp"
#include "ov/math.hpp"

namespace la {

using ov::Complex;
using ov::ExactInt;
using ov::Rational;
using ov::ScriptResultOf;

namespace {

using FoundRoots = std::optional<std::vector<RoundedRoot>>;

// The precisions at which complex roots are sought and placed: the first serves ordinary
// roots; the later ones roots that crowd together or rest on long coefficients.
constexpr std::array<mpfr_prec_t, 5> kLadder{128, 256, 512, 1024, 2048};

// A square-free polynomial as the proofs read it: its rational and integer forms, and,
// made when first asked for, the polynomial whose real roots y give its roots i y on the
// imaginary axis.
struct Polynomial {
  explicit Polynomial(RationalPolynomial p) : rational(std::move(p)), integers(scale_to_integers(rational).nums) {}
  std::size_t degree() const { return rational.size() - 1; }
  RationalPolynomial rational;
  std::vector<ExactInt> integers;
  std::optional<std::vector<ExactInt>> axis;
};

// gcd(Re f(i y), Im f(i y)) as integers, made once: its real roots are the y with
// f(i y) = 0. Empty when f has no root on the imaginary axis.
ScriptResultOf<const std::vector<ExactInt>*> axis_polynomial(Polynomial& f) {
  if (!f.axis) {
    const std::size_t d = f.degree();
    // Coefficients by power of y: i^j is 1, i, -1, -i for j = 0, 1, 2, 3 mod 4.
    RationalPolynomial even(d + 1, Rational(0)), odd(d + 1, Rational(0));
    for (std::size_t k = 0; k <= d; ++k) {
      const std::size_t power = d - k;
      RationalPolynomial& part = power % 2 == 0 ? even : odd;
      if (power % 4 < 2) {
        part[k] += f.rational[k];
      } else {
        part[k] -= f.rational[k];
      }
    }
    const RationalPolynomial g = OV_TRY(polynomial_gcd(std::move(even), std::move(odd)));
    f.axis = g.size() > 1 ? scale_to_integers(g).nums : std::vector<ExactInt>();
  }
  return &*f.axis;
}

// Whether the open interval (lo, hi) lies inside the rounding cell of the finite d.
bool inside_cell(const Rational& lo, const Rational& hi, double d) {
  if (!std::isfinite(d)) return false;
  const RoundingCell cell = rounding_cell(d);
  return cell.lo < lo && hi < cell.hi;
}

MpComplex point_at(Complex z, mpfr_prec_t bits) { return MpComplex{MpReal(z.re, bits), MpReal(z.im, bits)}; }

// z moved by Newton steps on f at the precision of its parts.
ov::ScriptStatus polished(const Polynomial& f, MpComplex& z) {
  OV_TRY(newton_steps(f.integers, z.re.get(), z.im.get(), kMostNewtonSteps,
                      static_cast<long>(z.re.precision()) - kNewtonSlack));
  return ov::Ok{};
}

// A complex approximation and its proof: Newton's inclusion disc about it.
struct Enclosed {
  MpComplex z;
  Rational re, im, radius;  // the centre's parts exactly, and the disc's radius
};

// The inclusion disc of f about z, where f' does not vanish there.
ScriptResultOf<std::optional<Enclosed>> enclosed(const Polynomial& f, MpComplex z) {
  if (!mpfr_number_p(z.re.get()) || !mpfr_number_p(z.im.get())) return std::optional<Enclosed>();
  const DyadicComplex point = dyadic_of(z.re.get(), z.im.get());
  auto radius = OV_TRY(inclusion_radius(f.integers, point));
  if (!radius) return std::optional<Enclosed>();
  return std::optional<Enclosed>(Enclosed{std::move(z), real_part(point), imaginary_part(point), std::move(*radius)});
}

// Whether the discs lie apart from each other.
bool apart(const Enclosed& a, const Enclosed& b) {
  const Rational dx = a.re - b.re, dy = a.im - b.im, r = a.radius + b.radius;
  return r * r < dx * dx + dy * dy;
}

// The double nearest to the modulus of the root in the disc, where |centre| - radius and
// |centre| + radius round to it; nothing otherwise.
std::optional<double> nearest_modulus(const Enclosed& e) {
  const mpfr_prec_t bits = e.z.re.precision();
  MpReal low(bits), high(bits), radius(bits);
  mpfr_set_q(radius.get(), e.radius.get_mpq_t(), MPFR_RNDU);
  mpfr_hypot(low.get(), e.z.re.get(), e.z.im.get(), MPFR_RNDD);
  mpfr_sub(low.get(), low.get(), radius.get(), MPFR_RNDD);
  mpfr_hypot(high.get(), e.z.re.get(), e.z.im.get(), MPFR_RNDU);
  mpfr_add(high.get(), high.get(), radius.get(), MPFR_RNDU);
  const double a = mpfr_get_d(low.get(), MPFR_RNDN), b = mpfr_get_d(high.get(), MPFR_RNDN);
  if (a == b) return a;
  return std::nullopt;
}

// A nonzero real root shown as its nearest double d.
RoundedRoot real_root(double d) { return {{d, 0.0}, true, std::fabs(d), true, d == 0.0}; }

// The conjugate of a complex root as shown.
RoundedRoot conjugate(RoundedRoot r) {
  r.value.im = -r.value.im;
  return r;
}

// The value shown for the root in the disc: each part's double, placed there where the
// disc lies inside that double's cell. A disc that meets the imaginary axis holds a
// root with a real part of exactly 0 where f has a root i y on the part of the axis
// inside the disc (f's one root in the disc is then that one). The discs lie off the
// real axis: an imaginary part shown as 0 is never the root's.
ScriptResultOf<RoundedRoot> placed_root(Polynomial& f, const Enclosed& e) {
  RoundedRoot out{{mpfr_get_d(e.z.re.get(), MPFR_RNDN) + 0.0, mpfr_get_d(e.z.im.get(), MPFR_RNDN)}, false, 0.0};
  const std::optional<double> modulus = nearest_modulus(e);
  out.modulus = modulus ? *modulus : ov::complex_abs(out.value.re, out.value.im);
  out.modulus_nearest = modulus.has_value();
  // The centre itself is the root: each part rounded once is the nearest double.
  if (sgn(e.radius) == 0) {
    out.nearest = true;
    out.rounded_to_zero = out.value.im == 0.0 || (out.value.re == 0.0 && sgn(e.re) != 0);
    return out;
  }
  Rational im_lo = e.im - e.radius, im_hi = e.im + e.radius;
  bool re_placed = false, on_axis = false;
  if (abs(e.re) <= e.radius) {
    // Within sqrt(3)/2 of the radius from the axis, the axis from im - r/2 to im + r/2
    // lies inside the disc.
    if (4 * e.re * e.re < 3 * e.radius * e.radius) {
      const Rational half = e.radius / 2;
      const std::vector<ExactInt>& axis = *OV_TRY(axis_polynomial(f));
      if (!axis.empty() && OV_TRY(changes_sign(axis, e.im - half, e.im + half))) {
        out.value.re = 0.0;
        on_axis = true;
        re_placed = true;
        im_lo = e.im - half;
        im_hi = e.im + half;
      }
    }
  } else {
    re_placed = inside_cell(e.re - e.radius, e.re + e.radius, out.value.re);
    // The disc lies on one side of the imaginary axis.
    out.rounded_to_zero = out.value.re == 0.0;
  }
  out.nearest = re_placed && inside_cell(im_lo, im_hi, out.value.im);
  out.rounded_to_zero = out.rounded_to_zero || out.value.im == 0.0;
  if (on_axis) {
    out.modulus = std::fabs(out.value.im);
    out.modulus_nearest = out.nearest;
  }
  return out;
}

// The double near d whose rounding cell holds a root of q between ends where q has
// opposite signs: the cell of d, then those of up to `walk` doubles on either side,
// nearest first. A seed from the doubles is mostly that close, and a sign is far cheaper
// than a Newton step. Nothing where no such cell lies among them. `extended` is q in the
// extended format (extended_coefficients), made once by the caller.
constexpr int kCellWalk = 3;

ScriptResultOf<std::optional<double>> cell_near(const std::vector<ExactInt>& q,
                                                const std::optional<std::vector<long double>>& extended, double d,
                                                int walk, bool squared) {
  using Placed = std::optional<double>;
  if (!std::isfinite(d)) return Placed();
  // With `squared` the roots of q are the squares of the values placed, d > 0.
  const CellSigns own = OV_TRY(cell_signs(q, extended, d, squared));
  if (own.change()) return Placed(d);
  if (own.lower == 0 || own.upper == 0) return Placed();
  const double inf = std::numeric_limits<double>::infinity();
  double below = d, above = d;
  for (int k = 0; k < walk; ++k) {
    // Each neighbour's cell shares its nearer end with the cell before it, whose sign is
    // that of the same end of d's cell.
    const double next_above = std::nextafter(above, inf), next_below = std::nextafter(below, -inf);
    if (std::isfinite(next_above)) {
      const CellSigns cell = OV_TRY(cell_signs(q, extended, next_above, squared, own.upper));
      if (cell.upper == 0) return Placed();
      if (cell.change()) return Placed(next_above);
    }
    if (std::isfinite(next_below) && !(squared && next_below <= 0.0)) {
      const CellSigns cell = OV_TRY(cell_signs(q, extended, next_below, squared, std::nullopt, own.lower));
      if (cell.lower == 0) return Placed();
      if (cell.change()) return Placed(next_below);
    }
    above = next_above;
    below = next_below;
  }
  return Placed();
}

// x moved by one Newton step on q formed exactly at it and rounded to a double; nothing
// where q' vanishes there.
ScriptResultOf<std::optional<double>> newton_step_at(const std::vector<ExactInt>& q, double x) {
  const DyadicComplex point = dyadic_of(Complex{x, 0.0});
  const auto [value, slope] = OV_TRY(value_and_slope(q, point));
  if (sgn(slope.re) == 0) return std::optional<double>();
  long value_exponent = 0, slope_exponent = 0;
  const double v = mpz_get_d_2exp(&value_exponent, value.re.get_mpz_t());
  const double w = mpz_get_d_2exp(&slope_exponent, slope.re.get_mpz_t());
  const long shift = static_cast<long>(point.shift);
  return std::optional<double>(
      x - std::ldexp(v / w, static_cast<int>(std::clamp(value_exponent - slope_exponent - shift, -2000L, 2000L))));
}

// The double whose cell holds a root of q found from the seed s: the cell of s itself,
// of a double a few units off after one Newton step formed exactly at s, or, farther
// off, after Newton's steps at 128 bits. With `squared`, the roots of q are the squares
// of the values placed (s > 0); `extended` is q in the extended format. Nothing where no
// cell is found.
ScriptResultOf<std::optional<double>> real_root_near(const std::vector<ExactInt>& q,
                                                     const std::optional<std::vector<long double>>& extended, double s,
                                                     bool squared) {
  using Placed = std::optional<double>;
  if (!std::isfinite(s) || (squared && !(s > 0.0))) return Placed();
  if (const Placed d = OV_TRY(cell_near(q, extended, s, 0, squared))) return d;
  const double at = squared ? s * s : s;
  if (std::isfinite(at)) {
    if (const Placed moved = OV_TRY(newton_step_at(q, at)); moved && (!squared || *moved > 0.0)) {
      if (const Placed d = OV_TRY(cell_near(q, extended, squared ? std::sqrt(*moved) : *moved, kCellWalk, squared))) return d;
    }
  }
  MpComplex z = point_at({s, 0.0}, kLadder.front());
  if (squared) mpfr_sqr(z.re.get(), z.re.get(), MPFR_RNDN);
  OV_TRY(newton_steps(q, z.re.get(), z.im.get(), kMostNewtonSteps, static_cast<long>(kLadder.front()) - kNewtonSlack));
  if (!mpfr_number_p(z.re.get())) return Placed();
  if (squared) {
    if (!(mpfr_sgn(z.re.get()) > 0)) return Placed();
    mpfr_sqrt(z.re.get(), z.re.get(), MPFR_RNDN);
  }
  const Placed d = OV_TRY(cell_near(q, extended, mpfr_get_d(z.re.get(), MPFR_RNDN), kCellWalk, squared));
  if (squared && d && *d == 0.0) return Placed();
  return d;
}

// t(z + M) in place of t (highest power first), by Horner's rule in integers.
void shift_by(std::vector<ExactInt>& t, const ExactInt& M) {
  const std::size_t n = t.size() - 1;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 1; j <= n - i; ++j) t[j] += M * t[j - 1];
  }
}

// How many roots q has in the open interval (lo, hi), 0 <= lo < hi dyadic, where all of
// q's roots are real, as those of a Gram matrix are: then the sign changes of the
// coefficients of (1 + z)^n q((lo + hi z) / (1 + z)), whose roots z > 0 are those of q in
// (lo, hi), count them exactly, with multiplicity (Descartes' rule is exact where every
// root is real). Nothing where an end is a root.
ScriptResultOf<std::optional<std::size_t>> real_roots_between(const std::vector<ExactInt>& q, const Rational& lo,
                                                              const Rational& hi) {
  using Count = std::optional<std::size_t>;
  const std::size_t n = q.size() - 1;
  OV_TRY(charge_steps(32 * (n + 1) * (n + 1)));
  // Over a common denominator 2^s the ends are the integers L < H: t(y) = 2^(s n) q(y / 2^s)
  // has integer coefficients and its roots in (L, H) are 2^s times those of q in (lo, hi).
  const ExactInt& den = lo.get_den() > hi.get_den() ? lo.get_den() : hi.get_den();
  const mp_bitcnt_t s = mpz_sizeinbase(den.get_mpz_t(), 2) - 1;
  const ExactInt L = lo.get_num() * (den / lo.get_den()), W = hi.get_num() * (den / hi.get_den()) - L;
  std::vector<ExactInt> t(n + 1);
  for (std::size_t i = 0; i <= n; ++i) mpz_mul_2exp(t[i].get_mpz_t(), q[i].get_mpz_t(), s * i);
  // y = L + W x maps (0, 1) onto (L, H); x = 1 / (1 + z) maps (0, inf) onto (0, 1) once
  // the coefficients are reversed.
  shift_by(t, L);
  ExactInt power = 1;
  for (std::size_t j = 0; j <= n; ++j) {
    t[n - j] *= power;
    power *= W;
  }
  std::reverse(t.begin(), t.end());
  shift_by(t, ExactInt(1));
  if (sgn(t.front()) == 0 || sgn(t.back()) == 0) return Count();
  std::size_t changes = 0;
  int last = sgn(t.front());
  for (const ExactInt& c : t) {
    if (const int sign = sgn(c); sign != 0 && sign != last) {
      ++changes;
      last = sign;
    }
  }
  return Count(changes);
}

// The same in the open cell of d (of its square, with `squared`).
ScriptResultOf<std::optional<std::size_t>> real_roots_in_cell(const std::vector<ExactInt>& q, double d, bool squared) {
  if (!std::isfinite(d) || (squared && !(d > 0.0))) return std::optional<std::size_t>();
  RoundingCell cell = rounding_cell(d);
  if (squared) {
    cell.lo *= cell.lo;
    cell.hi *= cell.hi;
  }
  return real_roots_between(q, cell.lo, cell.hi);
}

// Below this, 2^-2150, a root's square root is at most half the smallest subnormal and
// rounds to 0 (at it, a tie, to the even 0).
constexpr long kHalfSubnormalSquaredExponent = -2150;
Rational below_half_subnormal_squared() { return times_power_of_two(Rational(1), kHalfSubnormalSquaredExponent); }

// At and above the square of 2^1024 - 2^970, where rounding turns to overflow, a root's
// square root rounds to an infinity; 2^2048 lies above it.
constexpr long kOverflowSquaredExponent = 2048;
Rational overflow_squared() {
  const Rational top = times_power_of_two(Rational(1), 1024) - times_power_of_two(Rational(1), 970);
  return top * top;
}

// An exponent e with every root of q of modulus below 2^e: by Cauchy's bound,
// |x| < 1 + max |c_i / c_0| < 2^(widest - bits(c_0) + 2).
long largest_root_bound(const std::vector<ExactInt>& q) {
  long widest = 0;
  for (const ExactInt& c : q) widest = std::max(widest, static_cast<long>(mpz_sizeinbase(c.get_mpz_t(), 2)));
  return widest - static_cast<long>(mpz_sizeinbase(q.front().get_mpz_t(), 2)) + 2;
}

// An exponent e with every root of q (no root 0) of modulus above 2^e: by Cauchy's bound
// on the reversed polynomial, |x| > |c_n| / (|c_n| + max |c_i|) > 2^(bits(c_n) - widest - 2).
long smallest_root_bound(const std::vector<ExactInt>& q) {
  long widest = 0;
  for (const ExactInt& c : q) widest = std::max(widest, static_cast<long>(mpz_sizeinbase(c.get_mpz_t(), 2)));
  return static_cast<long>(mpz_sizeinbase(q.back().get_mpz_t(), 2)) - widest - 2;
}

// Places roots of q (of q(x^2) with `squared`, whose roots are then real and at least 0)
// from the real seeds until `wanted` are placed, each in the cell of a double not yet in
// `placed`: one change of sign proves only one root in a cell, so a root two seeds reach
// is placed once. With `squared`, where several seeds share a double or a seed finds no
// change of sign (a repeated root has none), the roots in the cells about it are counted
// (real_roots_in_cell) and each double placed as many times as its cell holds roots.
ov::ScriptStatus place_real_roots(const std::vector<ExactInt>& q, std::span<const double> seeds, std::size_t wanted,
                                  bool squared, std::vector<double>& placed) {
  const std::optional<std::vector<long double>> extended = extended_coefficients(q);
  std::vector<double> sorted(seeds.begin(), seeds.end());
  std::sort(sorted.begin(), sorted.end());
  auto is_placed = [&](double d) { return std::find(placed.begin(), placed.end(), d) != placed.end(); };
  // The cells of s and of the doubles up to kCellWalk on either side, nearest first, until
  // they hold `copies` roots; whether any were found.
  auto placed_by_count = [&](double s, std::size_t copies) -> ScriptResultOf<bool> {
    std::size_t found = 0;
    double above = s, below = s;
    for (int k = 0; k <= 2 * kCellWalk && found < copies && placed.size() < wanted; ++k) {
      double d = s;
      if (k > 0) {
        d = k % 2 == 1 ? (above = std::nextafter(above, std::numeric_limits<double>::infinity()))
                       : (below = std::nextafter(below, 0.0));
      }
      if (!(d > 0.0) || !std::isfinite(d) || is_placed(d)) continue;
      const auto count = OV_TRY(real_roots_in_cell(q, d, true));
      if (count && *count > 0 && placed.size() + *count <= wanted) {
        placed.insert(placed.end(), *count, d);
        found += *count;
      }
    }
    return found > 0;
  };
  for (std::size_t i = 0, next = 0; i < sorted.size() && placed.size() < wanted; i = next) {
    next = i + 1;
    while (next < sorted.size() && sorted[next] == sorted[i]) ++next;
    const double s = sorted[i];
    if (is_placed(s)) continue;
    const std::size_t copies = next - i;
    if (squared && copies > 1 && OV_TRY(placed_by_count(s, copies))) continue;
    const std::optional<double> d = OV_TRY(real_root_near(q, extended, s, squared));
    if (d && !is_placed(*d)) {
      placed.push_back(*d);
    } else if (!d && squared && copies == 1) {
      OV_TRY(placed_by_count(s, 1));
    }
  }
  return ov::Ok{};
}

// The roots of f placed from the seeds, which may also stand for roots of other
// polynomials: the real ones in the cells of their doubles, the complex ones (from the
// seeds above the real axis) by discs apart from each other and off the axis, inside
// the cells of their doubles. Regions that are disjoint, as many as f has roots, prove
// every root of f, simple; nothing where fewer are placed.
ScriptResultOf<FoundRoots> from_seeds(Polynomial& f, std::span<const double> reals, std::span<const Complex> uppers) {
  const std::size_t n = f.degree();
  if (reals.size() + 2 * uppers.size() < n) return FoundRoots();
  std::vector<double> placed;
  OV_TRY(place_real_roots(f.integers, reals, n, false, placed));
  std::vector<RoundedRoot> roots;
  for (double d : placed) roots.push_back(real_root(d));
  if (roots.size() + 2 * uppers.size() < n) return FoundRoots();
  std::vector<Enclosed> discs;
  for (const Complex& s : uppers) {
    if (roots.size() >= n) break;
    if (!std::isfinite(s.re) || !std::isfinite(s.im)) continue;
    MpComplex z = point_at(s, kLadder.front());
    OV_TRY(polished(f, z));
    auto e = OV_TRY(enclosed(f, std::move(z)));
    if (!e || !(e->radius < e->im)) continue;
    if (!std::all_of(discs.begin(), discs.end(), [&](const Enclosed& other) { return apart(*e, other); })) continue;
    const RoundedRoot root = OV_TRY(placed_root(f, *e));
    if (!root.nearest) continue;
    roots.push_back(root);
    roots.push_back(conjugate(root));
    discs.push_back(std::move(*e));
  }
  if (roots.size() != n) return FoundRoots();
  return FoundRoots(std::move(roots));
}

// The c roots of f in the upper half plane, where the real roots leave room for exactly
// c there: found together at rising precision until their discs are proved apart and off
// the real axis, each within 2^-kNearestFallbackBits of its modulus, and then refined
// until each lies in the cells of its doubles or the last precision is reached.
ScriptResultOf<FoundRoots> complex_roots(Polynomial& f, std::size_t c) {
  std::optional<std::vector<MpComplex>> proved;
  std::vector<RoundedRoot> shown;
  for (const mpfr_prec_t bits : kLadder) {
    std::vector<MpComplex> candidates;
    if (proved) {
      candidates = std::move(*proved);
      proved.reset();
      for (MpComplex& z : candidates) {
        mpfr_prec_round(z.re.get(), bits, MPFR_RNDN);
        mpfr_prec_round(z.im.get(), bits, MPFR_RNDN);
      }
    } else {
      const auto all = OV_TRY(simultaneous_roots(f.rational, {}, bits));
      if (!all) continue;
      // The complex roots are those the steps leave farthest from the real axis
      // relative to their size.
      std::vector<std::pair<double, std::size_t>> order;
      for (std::size_t k = 0; k < all->size(); ++k) {
        const double re = mpfr_get_d((*all)[k].re.get(), MPFR_RNDN), im = mpfr_get_d((*all)[k].im.get(), MPFR_RNDN);
        if (im > 0.0) order.push_back({im / ov::complex_abs(re, im), k});
      }
      if (order.size() < c) continue;
      std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      for (std::size_t k = 0; k < c; ++k) candidates.push_back((*all)[order[k].second]);
    }
    std::vector<Enclosed> discs;
    bool proof = true;
    for (MpComplex& z : candidates) {
      OV_TRY(polished(f, z));
      auto e = OV_TRY(enclosed(f, z));
      if (!e || !(e->radius < e->im) || !(times_power_of_two(e->radius, kNearestFallbackBits) * times_power_of_two(e->radius, kNearestFallbackBits) <= e->re * e->re + e->im * e->im)) {
        proof = false;
        break;
      }
      for (const Enclosed& other : discs) proof = proof && apart(*e, other);
      if (!proof) break;
      discs.push_back(std::move(*e));
    }
    if (!proof) continue;
    shown.clear();
    bool all_nearest = true;
    for (const Enclosed& e : discs) {
      shown.push_back(OV_TRY(placed_root(f, e)));
      all_nearest = all_nearest && shown.back().nearest;
    }
    if (all_nearest) break;
    proved = std::move(candidates);
  }
  if (shown.size() != c) return FoundRoots();
  std::vector<RoundedRoot> roots;
  for (const RoundedRoot& r : shown) {
    roots.push_back(r);
    roots.push_back(conjugate(r));
  }
  return FoundRoots(std::move(roots));
}

// The roots of f, square-free: a linear one's exactly, otherwise the real roots rounded
// exactly and the complex ones as complex_roots finds them.
ScriptResultOf<FoundRoots> simple_roots(Polynomial& f) {
  if (f.degree() == 1) {
    return FoundRoots(std::vector<RoundedRoot>{real_root(ov::rational_to_float(-f.rational[1] / f.rational[0]) + 0.0)});
  }
  std::vector<RoundedRoot> roots;
  for (double r : OV_TRY(rounded_real_roots(f.rational))) roots.push_back(real_root(r));
  if (roots.size() == f.degree()) return FoundRoots(std::move(roots));
  const auto complex = OV_TRY(complex_roots(f, (f.degree() - roots.size()) / 2));
  if (!complex) return FoundRoots();
  roots.insert(roots.end(), complex->begin(), complex->end());
  return FoundRoots(std::move(roots));
}

// The seeds of the nonzero roots: all of them less the `zeros` of smallest modulus where
// they stand for every root, none otherwise.
std::vector<Complex> seeds_of_nonzero_roots(std::span<const Complex> seeds, std::size_t roots, std::size_t zeros) {
  if (seeds.size() != roots) return {};
  std::vector<Complex> kept(seeds.begin(), seeds.end());
  std::stable_sort(kept.begin(), kept.end(), [](const Complex& a, const Complex& b) {
    return ov::complex_abs(a) < ov::complex_abs(b);
  });
  kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(zeros));
  return kept;
}

}  // namespace

std::optional<QuadraticRoots> closed_form_quadratic_roots(const Rational& a, const Rational& b, const Rational& c) {
  const Rational disc = b * b - 4 * a * c;
  // Monic, as a characteristic polynomial is: halves and quarters are shifts.
  const bool monic = a == 1;
  Rational centre = -b;
  if (monic) {
    mpq_div_2exp(centre.get_mpq_t(), centre.get_mpq_t(), 1);
  } else {
    centre /= 2 * a;
  }
  QuadraticRoots roots;
  // + 0.0 turns a negative zero into +0.0.
  if (sgn(disc) < 0) {
    Rational square = -disc;
    if (monic) {
      mpq_div_2exp(square.get_mpq_t(), square.get_mpq_t(), 2);
    } else {
      square /= 4 * a * a;
    }
    roots.first = ov::rational_to_float(centre) + 0.0;
    roots.second = sqrt_of_rational(square);
    roots.complex = true;
    return roots;
  }
  Rational root;
  if (sgn(disc) > 0) {
    if (mpz_perfect_square_p(disc.get_num_mpz_t()) == 0 || mpz_perfect_square_p(disc.get_den_mpz_t()) == 0)
      return std::nullopt;
    mpz_sqrt(mpq_numref(root.get_mpq_t()), disc.get_num_mpz_t());
    mpz_sqrt(mpq_denref(root.get_mpq_t()), disc.get_den_mpz_t());
    root /= 2 * abs(a);
  }
  roots.first = ov::rational_to_float(centre - root) + 0.0;
  roots.second = ov::rational_to_float(centre + root) + 0.0;
  return roots;
}

ScriptResultOf<FoundRoots> nearest_double_roots(std::span<const Rational> p, std::span<const Complex> seeds) {
  RationalPolynomial q = trimmed(p);
  if (q.empty()) return FoundRoots();
  const std::size_t degree = q.size() - 1;
  const std::size_t zeros = strip_zero_roots(q);
  std::vector<RoundedRoot> roots(zeros, RoundedRoot{{0.0, 0.0}, true, 0.0});
  if (q.size() == 1) return FoundRoots(std::move(roots));
  if (q.size() == 3) {
    if (const auto found = closed_form_quadratic_roots(q[0], q[1], q[2])) {
      if (found->complex) {
        // The real part -q1 / 2 q0 is 0 only where q1 is.
        const RoundedRoot root{{found->first, found->second}, true, sqrt_of_rational(q[2] / q[0]), true,
                               found->second == 0.0 || (found->first == 0.0 && sgn(q[1]) != 0)};
        roots.push_back(root);
        roots.push_back(conjugate(root));
      } else {
        roots.push_back(real_root(found->first));
        roots.push_back(real_root(found->second));
      }
      return FoundRoots(std::move(roots));
    }
  }
  std::vector<double> reals;
  std::vector<Complex> uppers;
  for (const Complex& s : seeds_of_nonzero_roots(seeds, degree, zeros)) {
    if (s.im == 0.0) {
      reals.push_back(s.re);
    } else if (s.im > 0.0) {
      uppers.push_back(s);
    }
  }
  const bool seeded = !reals.empty() || !uppers.empty();
  // Seeds that place every root prove them simple: no multiplicities need be found.
  if (seeded) {
    Polynomial whole(q);
    if (const auto found = OV_TRY(from_seeds(whole, reals, uppers))) {
      roots.insert(roots.end(), found->begin(), found->end());
      return FoundRoots(std::move(roots));
    }
  }
  const std::vector<MultiplicityFactor> factors = OV_TRY(multiplicity_factors(q));
  for (const MultiplicityFactor& factor : factors) {
    Polynomial f(factor.polynomial);
    // The seeds place the roots of a repeated factor as they would a simple one's; a
    // single simple factor is q itself, which they did not place.
    FoundRoots found;
    if (seeded && factors.size() > 1) found = OV_TRY(from_seeds(f, reals, uppers));
    if (!found) found = OV_TRY(simple_roots(f));
    if (!found) return FoundRoots();
    for (int k = 0; k < factor.multiplicity; ++k) roots.insert(roots.end(), found->begin(), found->end());
  }
  return FoundRoots(std::move(roots));
}

ScriptResultOf<std::optional<std::vector<double>>> nearest_square_roots_of_roots(std::span<const Rational> p,
                                                                               std::span<const double> seeds) {
  using Roots = std::optional<std::vector<double>>;
  RationalPolynomial q = trimmed(p);
  if (q.empty()) return Roots();
  const std::size_t degree = q.size() - 1;
  const std::size_t zeros = strip_zero_roots(q);
  std::vector<double> roots(zeros, 0.0);
  if (q.size() == 1) return Roots(std::move(roots));
  std::vector<double> starts;
  {
    std::vector<Complex> complex_seeds;
    for (double s : seeds) complex_seeds.push_back({s, 0.0});
    for (const Complex& s : seeds_of_nonzero_roots(complex_seeds, degree, zeros)) starts.push_back(s.re);
  }
  // sigma placed in the cell (lo, hi) of its double where q changes sign between lo^2
  // and hi^2, from the seeds and, where they leave some unplaced, from the roots Aberth's
  // steps find at 128 bits: the seeds of a graded matrix's small values carry only the
  // digits of the largest.
  auto placed_from_seeds = [&](const RationalPolynomial& f, std::size_t n) -> ScriptResultOf<std::vector<double>> {
    const std::vector<ExactInt> integers = scale_to_integers(f).nums;
    std::vector<double> placed;
    OV_TRY(place_real_roots(integers, starts, n, true, placed));
    if (placed.size() == n) return placed;
    const auto all = OV_TRY(simultaneous_roots(f, {}, kLadder.front()));
    if (!all) return placed;
    std::vector<double> found;
    MpReal root(kLadder.front());
    for (const MpComplex& z : *all) {
      if (!(mpfr_sgn(z.re.get()) > 0)) continue;
      mpfr_sqrt(root.get(), z.re.get(), MPFR_RNDN);
      found.push_back(mpfr_get_d(root.get(), MPFR_RNDN));
    }
    OV_TRY(place_real_roots(integers, found, n, true, placed));
    return placed;
  };
  // The roots of f whose square roots round to 0 or past the largest double are counted,
  // not placed (no double's cell holds them), and the others placed from the seeds; each
  // one's double, unless some are left unplaced. A square root past the largest double
  // has a seed past 2^1023 (the seeds hold the largest values to nearly all their digits),
  // and only then are they counted.
  const bool near_the_top = std::any_of(starts.begin(), starts.end(), [](double s) { return !(s < 0x1p1023); });
  auto placed_or_counted = [&](const RationalPolynomial& f) -> ScriptResultOf<std::vector<double>> {
    const std::vector<ExactInt> integers = scale_to_integers(f).nums;
    std::size_t rounded_to_zero = 0, past_the_doubles = 0;
    if (smallest_root_bound(integers) <= kHalfSubnormalSquaredExponent) {
      const auto tiny = OV_TRY(real_roots_between(integers, Rational(0), below_half_subnormal_squared()));
      rounded_to_zero = tiny ? *tiny : 0;
    }
    if (const long above = largest_root_bound(integers); near_the_top && above > kOverflowSquaredExponent) {
      const auto huge = OV_TRY(real_roots_between(integers, overflow_squared(), times_power_of_two(Rational(1), above)));
      past_the_doubles = huge ? *huge : 0;
    }
    std::vector<double> found =
        OV_TRY(placed_from_seeds(f, f.size() - 1 - std::min(f.size() - 1, rounded_to_zero + past_the_doubles)));
    found.insert(found.begin(), rounded_to_zero, 0.0);
    found.insert(found.end(), past_the_doubles, INFINITY);
    return found;
  };
  {
    const std::vector<double> found = OV_TRY(placed_or_counted(q));
    if (found.size() == q.size() - 1) {
      roots.insert(roots.end(), found.begin(), found.end());
      std::sort(roots.begin(), roots.end());
      return Roots(std::move(roots));
    }
  }

  // Otherwise each factor by multiplicity: a linear one's root exactly, the others' from
  // the seeds where they place every root, else as the positive roots of f(s^2), rounded
  // exactly.
  const std::vector<MultiplicityFactor> factors = OV_TRY(multiplicity_factors(q));
  for (const MultiplicityFactor& factor : factors) {
    const RationalPolynomial& f = factor.polynomial;
    std::vector<double> found;
    if (f.size() == 2) {
      const Rational root = -f[1] / f[0];
      if (sgn(root) < 0) return Roots();
      found.push_back(sqrt_of_rational(root));
    } else {
      if (factors.size() > 1) found = OV_TRY(placed_or_counted(f));
      if (found.size() != f.size() - 1) {
        // The real roots of f(s^2) are the square roots of f's, each with its negative
        // (0 none of them): the upper half, ascending, those that round to 0 among them.
        RationalPolynomial squared(2 * f.size() - 1, Rational(0));
        for (std::size_t k = 0; k < f.size(); ++k) squared[2 * k] = f[k];
        const std::vector<double> both = OV_TRY(rounded_real_roots(squared));
        if (both.size() != 2 * (f.size() - 1)) return Roots();
        found.assign(both.begin() + static_cast<std::ptrdiff_t>(f.size() - 1), both.end());
        if (found.front() < 0.0) return Roots();
      }
    }
    for (int k = 0; k < factor.multiplicity; ++k) roots.insert(roots.end(), found.begin(), found.end());
  }
  std::sort(roots.begin(), roots.end());
  return Roots(std::move(roots));
}

ScriptResultOf<std::optional<double>> nearest_length_of_smallest(std::span<const Rational> p,
                                                                  std::span<const double> values, std::size_t count) {
  using Length = std::optional<double>;
  if (count == 0) return Length(0.0);
  if (count > values.size()) return Length();
  // The length of one value is the value.
  if (count == 1) return Length(values[0]);
  // The values after the last one that share its cell: that cell holds roots the sum
  // leaves out, above those it takes.
  std::size_t shared = 0;
  while (count + shared < values.size() && values[count + shared] == values[count - 1]) ++shared;
  if (shared > 0 && values[count - 1] == 0.0) return Length();
  RationalPolynomial q = trimmed(p);
  if (q.empty() || q.size() - 1 != values.size()) return Length();
  const std::size_t zeros = strip_zero_roots(q);
  const std::vector<ExactInt> integers = scale_to_integers(q).nums;
  // Each cell (lo, hi) of the squares, with the roots it holds and the sign of q at lo;
  // the roots whose square roots round to 0, less the exact zeros, lie in (0, 2^-2150]
  // and are only bounded. The ends are dyadic, exact in kEndBits until the halvings have
  // added as many bits as kMostHalvings.
  constexpr mpfr_prec_t kEndBits = 256;
  constexpr int kMostHalvings = 128;
  struct Bracket {
    MpReal lo{kEndBits}, hi{kEndBits};
    unsigned long roots = 0;
    bool refined = true;
    int sign_at_lo = 0;
  };
  std::vector<Bracket> brackets;
  for (std::size_t i = 0, next = 0; i < count; i = next) {
    next = i + 1;
    while (next < count && values[next] == values[i]) ++next;
    const std::size_t copies = next - i;
    const double d = values[i];
    if (d < 0.0 || !std::isfinite(d)) return Length();
    Bracket& b = brackets.emplace_back();
    if (d == 0.0) {
      if (copies <= zeros) {
        brackets.pop_back();
        continue;
      }
      b.roots = copies - zeros;
      b.refined = false;
      mpfr_set_zero(b.lo.get(), 1);
      mpfr_set_ui_2exp(b.hi.get(), 1, kHalfSubnormalSquaredExponent, MPFR_RNDN);
      continue;
    }
    // The cell of d runs halfway to its neighbours (as far above as below past the
    // largest double, where rounding turns to overflow).
    b.roots = copies;
    const double below = std::nextafter(d, 0.0), above = std::nextafter(d, INFINITY);
    mpfr_set_d(b.lo.get(), d, MPFR_RNDN);
    mpfr_add_d(b.lo.get(), b.lo.get(), below, MPFR_RNDN);
    mpfr_set_d(b.hi.get(), d, MPFR_RNDN);
    if (std::isfinite(above)) {
      mpfr_add_d(b.hi.get(), b.hi.get(), above, MPFR_RNDN);
    } else {
      mpfr_mul_2ui(b.hi.get(), b.hi.get(), 1, MPFR_RNDN);
      mpfr_add_d(b.hi.get(), b.hi.get(), d - below, MPFR_RNDN);
    }
    mpfr_div_2ui(b.lo.get(), b.lo.get(), 1, MPFR_RNDN);
    mpfr_div_2ui(b.hi.get(), b.hi.get(), 1, MPFR_RNDN);
    mpfr_sqr(b.lo.get(), b.lo.get(), MPFR_RNDN);
    mpfr_sqr(b.hi.get(), b.hi.get(), MPFR_RNDN);
  }
  if (shared > 0) {
    // The shared cell is cut at a point with the sum's roots below it and the others
    // above, found by exact counts at halvings of the cell, as many as part two roots a
    // 2^-kMostCutHalvings part of the cell apart: closer roots, as a matrix whose entries
    // span the double range may have, would cost a count of its long polynomial for each
    // of hundreds of halvings. Each end of the cut's bracket keeps the count of roots between the cell's lower end
    // and it (nothing where the count fails): none at that end, and at the upper one all
    // the cell holds, the sum's and the shared ones.
    constexpr int kMostCutHalvings = 24;
    Bracket& b = brackets.back();
    using Count = std::optional<std::size_t>;
    HalvedBracket<Count> cut{Rational(), Rational(), Count(0), Count(b.roots + shared)};
    mpfr_get_q(cut.lo.get_mpq_t(), b.lo.get());
    mpfr_get_q(cut.hi.get_mpq_t(), b.hi.get());
    const Rational cell_lo = cut.lo;
    OV_TRY(halve_bracket(
        cut, [&](const Rational& point) { return real_roots_between(integers, cell_lo, point); },
        [&](const Count& below) { return below && *below < b.roots; },
        [&](const HalvedBracket<Count>& h) { return !h.at_hi || *h.at_hi == b.roots; }, kMostCutHalvings));
    if (!cut.at_hi || *cut.at_hi != b.roots) return Length();
    // The cut is exact at the ends' precision: they are dyadic, of far fewer bits.
    mpfr_set_q(b.hi.get(), cut.hi.get_mpq_t(), MPFR_RNDN);
  }
  if (brackets.empty()) return Length(0.0);
  // The sum lies between the sums of the ends, each end counted once for each root its
  // cell holds (formed with directed rounding, which only widens them); its square root
  // is settled where both ends' square roots round to one double. Otherwise the bracket
  // that leaves the sum widest is halved: by the sign of q where it holds one root, by a
  // count where it holds more. This is no halving of one bracket (`halve_bracket`): each
  // pass chooses among many which to halve, splits one whose count parts its roots, and
  // stops on a test of all of them together.
  constexpr mpfr_prec_t kSumBits = 128;
  MpReal low(kSumBits), high(kSumBits), term(kSumBits), width(kSumBits), widest_width(kSumBits), mid(kEndBits);
  Rational lo_point, mid_point;
  for (int halving = 0;; ++halving) {
    mpfr_set_zero(low.get(), 1);
    mpfr_set_zero(high.get(), 1);
    for (const Bracket& b : brackets) {
      mpfr_mul_ui(term.get(), b.lo.get(), b.roots, MPFR_RNDD);
      mpfr_add(low.get(), low.get(), term.get(), MPFR_RNDD);
      mpfr_mul_ui(term.get(), b.hi.get(), b.roots, MPFR_RNDU);
      mpfr_add(high.get(), high.get(), term.get(), MPFR_RNDU);
    }
    mpfr_sqrt(low.get(), low.get(), MPFR_RNDD);
    mpfr_sqrt(high.get(), high.get(), MPFR_RNDU);
    const double shortest = mpfr_get_d(low.get(), MPFR_RNDN), longest = mpfr_get_d(high.get(), MPFR_RNDN);
    if (shortest == longest) return Length(shortest);
    if (halving == kMostHalvings) return Length();
    std::size_t widest = 0;
    for (std::size_t j = 0; j < brackets.size(); ++j) {
      mpfr_sub(width.get(), brackets[j].hi.get(), brackets[j].lo.get(), MPFR_RNDN);
      mpfr_mul_ui(width.get(), width.get(), brackets[j].roots, MPFR_RNDN);
      if (j == 0 || mpfr_greater_p(width.get(), widest_width.get())) {
        mpfr_swap(width.get(), widest_width.get());
        widest = j;
      }
    }
    Bracket& b = brackets[widest];
    if (!b.refined) return Length();
    mpfr_add(mid.get(), b.lo.get(), b.hi.get(), MPFR_RNDN);
    mpfr_div_2ui(mid.get(), mid.get(), 1, MPFR_RNDN);
    mpfr_get_q(mid_point.get_mpq_t(), mid.get());
    if (b.roots == 1) {
      if (b.sign_at_lo == 0) {
        mpfr_get_q(lo_point.get_mpq_t(), b.lo.get());
        b.sign_at_lo = OV_TRY(integer_polynomial_sign(integers, lo_point));
      }
      const int sign = OV_TRY(integer_polynomial_sign(integers, mid_point));
      if (b.sign_at_lo == 0) {
        // An end of the cell is the root itself.
        mpfr_set(b.hi.get(), b.lo.get(), MPFR_RNDN);
      } else if (sign == 0) {
        mpfr_set(b.lo.get(), mid.get(), MPFR_RNDN);
        mpfr_set(b.hi.get(), mid.get(), MPFR_RNDN);
      } else if (sign == b.sign_at_lo) {
        mpfr_set(b.lo.get(), mid.get(), MPFR_RNDN);
      } else {
        mpfr_set(b.hi.get(), mid.get(), MPFR_RNDN);
      }
      continue;
    }
    mpfr_get_q(lo_point.get_mpq_t(), b.lo.get());
    const auto below = OV_TRY(real_roots_between(integers, lo_point, mid_point));
    if (!below || *below > b.roots) return Length();
    if (*below == 0) {
      mpfr_set(b.lo.get(), mid.get(), MPFR_RNDN);
      b.sign_at_lo = 0;
    } else if (*below == b.roots) {
      mpfr_set(b.hi.get(), mid.get(), MPFR_RNDN);
    } else {
      Bracket upper;
      upper.roots = b.roots - *below;
      mpfr_set(upper.lo.get(), mid.get(), MPFR_RNDN);
      mpfr_set(upper.hi.get(), b.hi.get(), MPFR_RNDN);
      b.roots = *below;
      mpfr_set(b.hi.get(), mid.get(), MPFR_RNDN);
      brackets.push_back(std::move(upper));
    }
  }
}

}  // namespace la
