// Roots of a polynomial with rational coefficients, found and proved in exact
// arithmetic. Real roots come from Sturm counts with multiplicity (the Sturm sequences
// of p, gcd(p, p'), gcd of that and its derivative, ...: a root of multiplicity m is a
// root of the first m of them) at dyadic points, bisected until both ends of the bracket
// round to the same double; complex roots from Newton steps on the square-free part. The
// proof that claimed values are the roots uses the cheapest test that holds: a sign
// change of p about a lone real value, a count where values crowd, and for a complex
// value Newton's inclusion disc (the disc about m of radius deg(g) |g(m) / g'(m)| holds
// a root of g).
#include "la/exact_roots.hpp"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "kernels/exact_support.hpp"
#include "la/own_scale.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/scaled_integers.hpp"
#include "la/wide_double.hpp"

namespace la {

using ov::Complex;
using ov::ExactInt;
using ov::Rational;
using ov::ScriptResultOf;

namespace {

using Poly = std::vector<Rational>;  // highest power first

// The binades a root of a double can lie in: past 2^1024 it rounds to infinity, at or
// below 2^-1076 (under half the smallest subnormal) to zero.
constexpr long kAboveDoubles = 1024;
constexpr long kBelowHalfSubnormal = -1076;
// The precision of the Newton steps on complex roots, and the relative step below which
// they have settled for double precision.
constexpr mpfr_prec_t kNewtonBits = 256;
constexpr long kSettledBits = 110;
constexpr int kNewtonSteps = 80;

Poly trimmed(std::span<const Rational> p) {
  std::size_t zeros = 0;
  while (zeros < p.size() && sgn(p[zeros]) == 0) ++zeros;
  return Poly(p.begin() + static_cast<std::ptrdiff_t>(zeros), p.end());
}

// The multiplicity of the root 0, with p divided by that power of x.
std::size_t strip_zero_roots(Poly& p) {
  std::size_t zeros = 0;
  while (p.size() > 1 && sgn(p.back()) == 0) {
    p.pop_back();
    ++zeros;
  }
  return zeros;
}

Rational power_of_two(long e) { return times_power_of_two(Rational(1), e); }

// The sign of the integer polynomial c at x = u / v (v > 0): that of v^n c(u / v).
ScriptResultOf<int> sign_at(const std::vector<ExactInt>& c, const Rational& x) {
  OV_TRY(charge_steps(2 * c.size()));
  ExactInt value = 0, den_power = 1;
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (i > 0) den_power *= x.get_den();
    value *= x.get_num();
    mpz_addmul(value.get_mpz_t(), c[i].get_mpz_t(), den_power.get_mpz_t());
  }
  return sgn(value);
}

// Counts of the roots of p with multiplicity: the sum of the distinct-root counts of p,
// gcd(p, p'), and so on down to a constant.
class RootCounter {
 public:
  static ScriptResultOf<RootCounter> of(Poly p) {
    RootCounter counter;
    while (p.size() > 1) {
      SturmSequence sturm = OV_TRY(SturmSequence::of(p));
      Poly next = trimmed(sturm.repeated_part());
      counter.members_.push_back(std::move(p));
      counter.chain_.push_back(std::move(sturm));
      p = std::move(next);
    }
    return counter;
  }

  // The roots in (a, b], an absent end standing for an infinite one.
  ScriptResultOf<std::int64_t> count(const std::optional<Rational>& a, const std::optional<Rational>& b) const {
    std::int64_t total = 0;
    for (const SturmSequence& s : chain_) total += OV_TRY(s.count(a, b));
    return total;
  }

  // The polynomial whose roots are those of p of multiplicity more than k, or nothing.
  const Poly* member(std::size_t k) const { return k < members_.size() ? &members_[k] : nullptr; }

 private:
  std::vector<SturmSequence> chain_;
  std::vector<Poly> members_;
};

// The k-th root of q (k from 1, with multiplicity) counted from 0 outwards on the
// positive side (`side` 1) or the negative one (`side` -1), rounded once: bisection over
// binades, then within the binade, each step a count at a dyadic point, until both ends
// of the bracket round alike. Once the bracket holds a single simple root, the sign of
// q alone halves it. q has no root at 0.
ScriptResultOf<double> root_from_zero(const RootCounter& counter, const std::vector<ExactInt>& q, int side,
                                      std::int64_t k) {
  const Rational zero(0);
  // The roots of magnitude at most x on the chosen side, x > 0.
  auto within = [&](const Rational& x) -> ScriptResultOf<std::int64_t> {
    return side > 0 ? counter.count(zero, x) : counter.count(Rational(-x), zero);
  };
  auto reaches = [&](const Rational& x) -> ScriptResultOf<bool> { return OV_TRY(within(x)) >= k; };
  auto signed_double = [side](double x) { return side > 0 || x == 0.0 ? x : -x; };
  if (!OV_TRY(reaches(power_of_two(kAboveDoubles)))) return signed_double(std::numeric_limits<double>::infinity());
  if (OV_TRY(reaches(power_of_two(kBelowHalfSubnormal)))) return 0.0;
  long below = kBelowHalfSubnormal, above = kAboveDoubles;
  while (above - below > 1) {
    const long middle = below + (above - below) / 2;
    if (OV_TRY(reaches(power_of_two(middle)))) {
      above = middle;
    } else {
      below = middle;
    }
  }
  // The root's magnitude lies in [lo, hi].
  Rational lo = power_of_two(above - 1), hi = power_of_two(above);
  Rational mid;
  std::int64_t below_count = OV_TRY(within(lo)), above_count = OV_TRY(within(hi));
  int sign_lo = 0;
  for (;;) {
    const double a = ov::rational_to_float(lo);
    if (a == ov::rational_to_float(hi)) return signed_double(a);
    mid = lo + hi;
    mpq_div_2exp(mid.get_mpq_t(), mid.get_mpq_t(), 1);
    if (above_count - below_count == 1) {
      // One simple root in (lo, hi]: q changes sign across it.
      if (sign_lo == 0) {
        sign_lo = OV_TRY(sign_at(q, side > 0 ? lo : Rational(-lo)));
        if (sign_lo == 0) return signed_double(a);
      }
      const int sign_mid = OV_TRY(sign_at(q, side > 0 ? mid : Rational(-mid)));
      if (sign_mid == 0) return signed_double(ov::rational_to_float(mid));
      if (sign_mid == sign_lo) {
        lo = mid;
      } else {
        hi = mid;
      }
      continue;
    }
    const std::int64_t mid_count = OV_TRY(within(mid));
    if (mid_count >= k) {
      hi = mid;
      above_count = mid_count;
    } else {
      lo = mid;
      below_count = mid_count;
    }
  }
}

// ---- Exact complex arithmetic -----------------------------------------------------------

struct ExactComplex {
  Rational re, im;
};

ExactComplex times(const ExactComplex& a, const ExactComplex& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

Rational squared_modulus(const ExactComplex& z) { return z.re * z.re + z.im * z.im; }

ExactComplex exact_complex(Complex z) { return {Rational(z.re), Rational(z.im)}; }

// g(z) and g'(z) by Horner's rule.
ScriptResultOf<std::pair<ExactComplex, ExactComplex>> value_and_slope(const Poly& g, const ExactComplex& z) {
  OV_TRY(charge_steps(16 * g.size()));
  ExactComplex value{Rational(0), Rational(0)}, slope{Rational(0), Rational(0)};
  for (const Rational& c : g) {
    slope = times(slope, z);
    slope.re += value.re;
    slope.im += value.im;
    value = times(value, z);
    value.re += c;
  }
  return std::pair{std::move(value), std::move(slope)};
}

// Whether Newton's inclusion disc of g about m lies within the radius r: the disc of
// radius deg(g) |g(m) / g'(m)| about m holds a root of g.
ScriptResultOf<bool> disc_holds_root(const Poly& g, Complex m, double r) {
  const auto [value, slope] = OV_TRY(value_and_slope(g, exact_complex(m)));
  const Rational degree(static_cast<long>(g.size() - 1));
  const Rational radius(r);
  return degree * degree * squared_modulus(value) <= radius * radius * squared_modulus(slope);
}

// A disc about complex values that overlap: their weighted centre, a radius that
// covers each value's own disc, and how many values it stands for.
struct Disc {
  Complex centre;
  double radius;
  std::size_t count;
};

// A little more than rounding can take off a distance or a radius formed in doubles.
double widened(double x) { return x * (1.0 + 0x1p-40); }

double distance(Complex a, Complex b) { return std::hypot(a.re - b.re, a.im - b.im); }

// The discs of the values (upper half plane), overlapping ones merged until none meet.
std::vector<Disc> merged_discs(std::span<const Complex> values, int bits) {
  std::vector<Disc> discs;
  for (const Complex& z : values) {
    discs.push_back({z, std::ldexp(std::hypot(z.re, z.im), -bits) + kSubnormalSpacing, 1});
  }
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < discs.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < discs.size() && !merged; ++j) {
        const Disc& a = discs[i];
        const Disc& b = discs[j];
        if (distance(a.centre, b.centre) > widened(a.radius + b.radius)) continue;
        const double wa = static_cast<double>(a.count), wb = static_cast<double>(b.count);
        const Complex centre{(wa * a.centre.re + wb * b.centre.re) / (wa + wb),
                             (wa * a.centre.im + wb * b.centre.im) / (wa + wb)};
        const double radius = widened(std::max(distance(centre, a.centre) + a.radius, distance(centre, b.centre) + b.radius));
        discs[i] = {centre, radius, a.count + b.count};
        discs.erase(discs.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
      }
    }
  }
  return discs;
}

// How far a value may lie from the root it stands for: 2^-bits of its own magnitude,
// and near the subnormal range half the spacing of the subnormal numbers, by which
// rounding into (or below) that range may move a value. Further up the grant is below
// any bit the bracket can show, and left out: its denominator would make every
// evaluation at the bracket's ends slow.
Rational allowance(double r, int bits) {
  const Rational x(r);
  Rational a = times_power_of_two(abs(x), -bits);
  if (std::fabs(r) < 0x1p-960) a += exact_subnormal_grant();
  return a;
}
Rational lower_end(double r, int bits) { return Rational(r) - allowance(r, bits); }
Rational upper_end(double r, int bits) { return Rational(r) + allowance(r, bits); }

bool by_real_part(const Complex& a, const Complex& b) {
  return a.re < b.re || (a.re == b.re && std::fabs(a.im) < std::fabs(b.im));
}

}  // namespace

ScriptResultOf<std::vector<double>> rounded_real_roots(std::span<const Rational> p) {
  Poly q = trimmed(p);
  std::vector<double> roots;
  if (q.empty()) return roots;
  const std::size_t zeros = strip_zero_roots(q);
  if (q.size() == 1) return std::vector<double>(zeros, 0.0);
  const RootCounter counter = OV_TRY(RootCounter::of(q));
  const std::vector<ExactInt> integers = scale_to_integers(q).nums;
  const Rational zero(0);
  for (std::int64_t k = OV_TRY(counter.count(std::nullopt, zero)); k >= 1; --k) {
    roots.push_back(OV_TRY(root_from_zero(counter, integers, -1, k)));
  }
  roots.insert(roots.end(), zeros, 0.0);
  const std::int64_t positive = OV_TRY(counter.count(zero, std::nullopt));
  for (std::int64_t k = 1; k <= positive; ++k) roots.push_back(OV_TRY(root_from_zero(counter, integers, 1, k)));
  return roots;
}

ScriptResultOf<Complex> refined_complex_root(std::span<const Rational> p, Complex z) {
  const Poly q = trimmed(p);
  if (q.size() < 2 || !std::isfinite(z.re) || !std::isfinite(z.im)) return z;
  const Poly g = OV_TRY(SturmSequence::of(q)).squarefree_part();
  ExactComplex x = exact_complex(z);
  mpfr_t rounded;
  mpfr_init2(rounded, kNewtonBits);
  auto round_in_place = [&rounded](Rational& r) {
    mpfr_set_q(rounded, r.get_mpq_t(), MPFR_RNDN);
    mpfr_get_q(r.get_mpq_t(), rounded);
  };
  bool settled = false;
  ScriptResultOf<Complex> outcome = z;
  for (int step = 0; step < kNewtonSteps && !settled; ++step) {
    auto evaluated = value_and_slope(g, x);
    if (!evaluated.ok()) {
      outcome = std::move(evaluated).error();
      break;
    }
    const auto& [value, slope] = evaluated.value();
    const Rational slope_size = squared_modulus(slope);
    if (sgn(slope_size) == 0) break;
    // value / slope = value conj(slope) / |slope|^2.
    const ExactComplex conj_slope{slope.re, -slope.im};
    ExactComplex move = times(value, conj_slope);
    move.re /= slope_size;
    move.im /= slope_size;
    x.re -= move.re;
    x.im -= move.im;
    round_in_place(x.re);
    round_in_place(x.im);
    settled = squared_modulus(move) <= times_power_of_two(squared_modulus(x), -2 * kSettledBits);
  }
  mpfr_clear(rounded);
  if (!outcome.ok()) return outcome;
  if (!settled) return z;
  return Complex{ov::rational_to_float(x.re), ov::rational_to_float(x.im)};
}

ScriptResultOf<bool> roots_confirmed(std::span<const Rational> p, std::span<const Complex> values, int bits) {
  const Poly q = trimmed(p);
  if (q.empty() || values.size() != q.size() - 1) return false;
  std::vector<double> reals;
  std::vector<Complex> upper, lower;
  for (const Complex& z : values) {
    if (!std::isfinite(z.re) || !std::isfinite(z.im)) return false;
    if (z.im > 0.0) {
      upper.push_back(z);
    } else if (z.im < 0.0) {
      lower.push_back(z);
    } else {
      reals.push_back(z.re);
    }
  }
  if (upper.size() != lower.size()) return false;
  std::sort(upper.begin(), upper.end(), by_real_part);
  std::sort(lower.begin(), lower.end(), by_real_part);
  for (std::size_t i = 0; i < upper.size(); ++i) {
    if (!(upper[i].re == lower[i].re && upper[i].im == -lower[i].im)) return false;
  }
  if (q.size() == 1) return true;

  const std::vector<ExactInt> integers = scale_to_integers(q).nums;
  std::optional<RootCounter> counter;
  auto counted = [&]() -> ScriptResultOf<const RootCounter*> {
    if (!counter) counter = OV_TRY(RootCounter::of(q));
    return &*counter;
  };

  // Real values: brackets of their own relative width, those that meet taken together.
  std::sort(reals.begin(), reals.end());
  for (std::size_t i = 0; i < reals.size();) {
    const Rational a = lower_end(reals[i], bits);
    Rational b = upper_end(reals[i], bits);
    std::size_t j = i + 1;
    while (j < reals.size() && lower_end(reals[j], bits) <= b) b = upper_end(reals[j++], bits);
    const auto count = static_cast<std::int64_t>(j - i);
    i = j;
    if (count == 1 && OV_TRY(sign_at(integers, a)) * OV_TRY(sign_at(integers, b)) < 0) continue;
    const RootCounter* c = OV_TRY(counted());
    if (OV_TRY(c->count(a, b)) != count) return false;
  }

  // Complex values: each disc, or each disc shared by several values, holds a root of
  // the multiplicity they need and keeps off the real axis, so its mirror image holds
  // the conjugate root.
  for (const Disc& disc : merged_discs(upper, bits)) {
    if (!(widened(disc.radius) < disc.centre.im)) return false;
    const Poly* g = &q;
    if (disc.count > 1) g = OV_TRY(counted())->member(disc.count - 1);
    if (!g || !OV_TRY(disc_holds_root(*g, disc.centre, disc.radius))) return false;
  }
  return true;
}

}  // namespace la
