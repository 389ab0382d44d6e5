// Roots of a polynomial with rational coefficients, found and proved in exact
// arithmetic. Real roots come from Sturm counts with multiplicity (the Sturm sequences
// of p, gcd(p, p'), gcd of that and its derivative, ...: a root of multiplicity m is a
// root of the first m of them) at dyadic points, bisected until both ends of the bracket
// round to the same double; the same chain splits p by the multiplicities of its roots.
// The proof that claimed values are the roots uses the cheapest test that holds: a sign
// change of p about a lone real value, a count where values crowd, and for a complex
// value Newton's inclusion disc (the disc about m of radius deg(g) |g(m) / g'(m)| holds
// a root of g).
#include "la/exact_roots.hpp"

#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "kernels/complex_evaluation.hpp"
#include "kernels/exact_support.hpp"
#include "kernels/rational_polynomials.hpp"
#include "kernels/root_halving.hpp"
#include "la/kept_on_thread.hpp"
#include "la/mp_matrix.hpp"
#include "la/own_scale.hpp"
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
using ov::ScriptStatus;

namespace {

using Poly = RationalPolynomial;

// The binades a root of a double can lie in: past 2^1024 it rounds to infinity, at or
// below 2^-1076 (under half the smallest subnormal) to zero.
constexpr long kAboveDoubles = 1024;
constexpr long kBelowHalfSubnormal = -1076;

Rational power_of_two(long e) { return times_power_of_two(Rational(1), e); }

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
  // What a search keeps of a point x: the sign changes of p's own sequence there, whose
  // drop from a to b counts the distinct roots in (a, b], and the roots above x with
  // multiplicity; so that a bracket's ends, each counted once when it was reached, give
  // the distinct roots between them without forming their signs again.
  struct PointCounts {
    std::int64_t distinct_changes = 0;
    std::int64_t above = 0;
  };
  ScriptResultOf<PointCounts> counts_at(const Rational& x) const {
    PointCounts counts;
    for (std::size_t i = 0; i < chain_.size(); ++i) {
      const std::int64_t changes = OV_TRY(chain_[i].variations(x));
      if (i == 0) counts.distinct_changes = changes;
      counts.above += changes - OV_TRY(chain_[i].variations(std::nullopt));
    }
    return counts;
  }
  // The chain's sign changes at x: the count in (a, b] is their drop from a to b.
  ScriptResultOf<std::int64_t> variations(const Rational& x) const {
    std::int64_t total = 0;
    for (const SturmSequence& s : chain_) total += OV_TRY(s.variations(x));
    return total;
  }

  // The polynomial whose roots are those of p of multiplicity more than k, or nothing.
  const Poly* member(std::size_t k) const { return k < members_.size() ? &members_[k] : nullptr; }
  // The members, and the same roots each simple: the square-free part of member k.
  std::size_t members() const { return members_.size(); }
  Poly squarefree_member(std::size_t k) const { return trimmed(chain_[k].squarefree_part()); }

 private:
  std::vector<SturmSequence> chain_;
  std::vector<Poly> members_;
};

// The root counter of q, kept for the last polynomial on this thread: finding the real
// roots of a characteristic polynomial and proving claimed values of it, in a body and
// then in its check, need the same chain of Sturm sequences, the costliest part of each.
ScriptResultOf<std::shared_ptr<const RootCounter>> counter_of(const Poly& q) {
  thread_local KeptOnThread<Poly, std::shared_ptr<const RootCounter>> kept;
  if (const auto* counter = kept.find(q)) return *counter;
  return kept.keep(q, std::make_shared<const RootCounter>(OV_TRY(RootCounter::of(q))));
}

// How many of the chain's members vanish at x: the multiplicity of x as a root of p.
ScriptResultOf<std::int64_t> multiplicity_at(const RootCounter& counter, const Rational& x) {
  std::int64_t m = 0;
  for (const Poly* member = counter.member(0); member != nullptr; member = counter.member(static_cast<std::size_t>(m))) {
    if (OV_TRY(integer_polynomial_sign(scale_to_integers(*member).nums, x)) != 0) break;
    ++m;
  }
  return m;
}

// The k-th root of q (k from 1, with multiplicity) counted from 0 outwards on the
// positive side (`side` 1) or the negative one (`side` -1), rounded once: bisection over
// binades, then within the binade, each step a count at a dyadic point, until the bracket
// holds that root alone or its ends round alike or to adjacent doubles; then rounded by
// nearest_double_of_root, the sign of q alone halving a single simple root. q has no
// root at 0.
//
// The counts take roots in (lo, hi] on the positive side and magnitudes in [lo, hi) on
// the negative one, so the bracket's closed end may be the root itself while its open
// end may be the root before (a root at 2 beside the root 3 sought in (2, 4]): the sign
// tests measure against the closed end, and the open end is never asked about. Once the
// ends round to two neighbouring doubles, the root lies below, at or above the point
// halfway between them, and the exact count there (or the sign, for a lone simple root)
// says which: a root a hair off that point rounds away from the tie.
// The counts at the powers of two, by exponent, for one side: the searches for the
// roots of one polynomial, one after another, pass the same binade ends.
using BinadeCounts = std::map<long, std::int64_t>;

ScriptResultOf<double> root_from_zero(const RootCounter& counter, const std::vector<ExactInt>& q, int side,
                                      std::int64_t k, std::int64_t at_zero, BinadeCounts& binades) {
  auto at = [side](const Rational& magnitude) { return side > 0 ? magnitude : Rational(-magnitude); };
  // The roots of magnitude at most x (positive side) or below x (negative side), x > 0,
  // from the sign changes there and at 0 (`at_zero`, formed once).
  auto within = [&](const Rational& x) -> ScriptResultOf<std::int64_t> {
    const std::int64_t at_x = OV_TRY(counter.variations(at(x)));
    return side > 0 ? at_zero - at_x : at_x - at_zero;
  };
  auto within_binade = [&](long e) -> ScriptResultOf<std::int64_t> {
    if (const auto found = binades.find(e); found != binades.end()) return found->second;
    const std::int64_t counted = OV_TRY(within(power_of_two(e)));
    binades.emplace(e, counted);
    return counted;
  };
  auto reaches = [&](long e) -> ScriptResultOf<bool> { return OV_TRY(within_binade(e)) >= k; };
  auto signed_double = [side](double x) { return side > 0 || x == 0.0 ? x : -x; };
  if (!OV_TRY(reaches(kAboveDoubles))) return signed_double(std::numeric_limits<double>::infinity());
  if (OV_TRY(reaches(kBelowHalfSubnormal))) return 0.0;
  const long above = OV_TRY(binade_by_halving(kBelowHalfSubnormal, kAboveDoubles, reaches));
  // The counts take the root in (lo, hi] on the positive side, its magnitude in [lo, hi)
  // on the negative one.
  const bool positive = side > 0;
  // Counts at the middles, until the root lies alone in the bracket or its ends round
  // alike or to adjacent doubles.
  struct Known {
    std::int64_t count = 0;
    double rounded = 0.0;
  };
  auto known_at = [&](const Rational& x, std::int64_t count) { return Known{count, ov::rational_to_float(x)}; };
  HalvedBracket<Known> b{power_of_two(above - 1), power_of_two(above), {}, {}};
  b.at_lo = known_at(b.lo, OV_TRY(within_binade(above - 1)));
  b.at_hi = known_at(b.hi, OV_TRY(within_binade(above)));
  OV_TRY(halve_bracket(
      b, [&](const Rational& mid) -> ScriptResultOf<Known> { return known_at(mid, OV_TRY(within(mid))); },
      [&](const Known& mid) { return mid.count < k; },
      [](const HalvedBracket<Known>& h) {
        return h.at_hi.count - h.at_lo.count == 1 || h.at_lo.rounded == h.at_hi.rounded ||
               std::nextafter(h.at_lo.rounded, std::numeric_limits<double>::infinity()) == h.at_hi.rounded;
      },
      std::numeric_limits<long>::max()));
  RootBracket r{std::move(b.lo), std::move(b.hi), positive, !positive, b.at_lo.rounded, b.at_hi.rounded};
  const std::int64_t below_count = b.at_lo.count, above_count = b.at_hi.count;
  if (r.lo_double == r.hi_double) return signed_double(r.lo_double);
  if (above_count - below_count != 1) {
    // Roots crowd the bracket: the exact count at the point where two cells meet, less
    // the multiplicity there, says whether the k-th lies below, at or above it.
    auto counted_side = [&](const Rational& m) -> ScriptResultOf<int> {
      const std::int64_t counted = OV_TRY(within(m));
      if (positive) return counted < k ? 1 : counted - OV_TRY(multiplicity_at(counter, m)) < k ? 0 : -1;
      return counted >= k ? -1 : counted + OV_TRY(multiplicity_at(counter, at(m))) >= k ? 0 : 1;
    };
    return signed_double(OV_TRY(nearest_double_of_root(std::move(r), counted_side)));
  }
  // A lone simple root: the sign of q places it against the sign at the closed end, an end
  // that is the root giving the root's double.
  const int sign_closed = OV_TRY(integer_polynomial_sign(q, at(positive ? r.hi : r.lo)));
  if (sign_closed == 0) return signed_double(positive ? r.hi_double : r.lo_double);
  auto signed_side = [&](const Rational& t) -> ScriptResultOf<int> {
    const int sign = OV_TRY(integer_polynomial_sign(q, at(t)));
    // The sign of the closed end: the root lies on t's other side.
    return sign == 0 ? 0 : (sign == sign_closed) == positive ? -1 : 1;
  };
  return signed_double(OV_TRY(nearest_double_of_root(std::move(r), signed_side)));
}

// A disc about complex values that overlap: their weighted centre, a radius that
// covers each value's own disc, and how many values it stands for. A disc of one value
// has the radius of Newton's inclusion disc of the polynomial about it.
struct Disc {
  Complex centre;
  double radius;
  std::vector<Complex> values;
  bool included = false;  // one value, within its own radius of a root by the inclusion disc
};

// A little more than rounding can take off a distance or a radius formed in doubles.
double widened(double x) { return x * (1.0 + 0x1p-40); }

double distance(Complex a, Complex b) { return ov::complex_abs(a.re - b.re, a.im - b.im); }

// How far a complex value may lie from its root: 2^-bits of its own modulus, and the
// grants of its two parts, each rounded once.
double own_radius(Complex z, int bits) { return std::ldexp(ov::complex_abs(z), -bits) + kTwoRoundingsGrant; }

// A double no smaller than the rational r >= 0.
double upper_double(const Rational& r) {
  const double d = ov::rational_to_float(r);
  if (!std::isfinite(d)) return d;  // past the range, infinity bounds it
  return Rational(d) < r ? std::nextafter(d, std::numeric_limits<double>::infinity()) : d;
}

// The discs of the values (upper half plane), overlapping ones merged until none meet.
// Each value starts with the inclusion disc of q about it where that lies within its
// own radius, so that values far closer together than their own radii are told apart
// wherever the polynomial parts them; otherwise (a multiple root, where the slope of q
// vanishes) with its own disc. A merged disc covers the own discs of all its values.
ScriptResultOf<std::vector<Disc>> merged_discs(const std::vector<ExactInt>& q, std::span<const Complex> values,
                                               int bits) {
  std::vector<Disc> discs;
  for (const Complex& z : values) {
    const double own = own_radius(z, bits);
    const auto r = OV_TRY(inclusion_radius(q, dyadic_of(z)));
    const double included = r ? upper_double(*r) : own;
    discs.push_back({z, included <= own ? included : own, {z}, r && included <= own});
  }
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < discs.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < discs.size() && !merged; ++j) {
        const Disc& a = discs[i];
        const Disc& b = discs[j];
        if (distance(a.centre, b.centre) > widened(a.radius + b.radius)) continue;
        const auto wa = static_cast<double>(a.values.size()), wb = static_cast<double>(b.values.size());
        const Complex centre{(wa * a.centre.re + wb * b.centre.re) / (wa + wb),
                             (wa * a.centre.im + wb * b.centre.im) / (wa + wb)};
        std::vector<Complex> joined = a.values;
        joined.insert(joined.end(), b.values.begin(), b.values.end());
        double radius = 0.0;
        for (const Complex& z : joined) radius = std::max(radius, distance(centre, z) + own_radius(z, bits));
        discs[i] = {centre, widened(radius), std::move(joined)};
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
  if (std::fabs(r) < std::ldexp(1.0, kSubnormalGrantReach)) a += exact_subnormal_grant();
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
  const std::shared_ptr<const RootCounter> shared = OV_TRY(counter_of(q));
  const RootCounter& counter = *shared;
  const std::vector<ExactInt> integers = scale_to_integers(q).nums;
  const Rational zero(0);
  const std::int64_t at_zero = OV_TRY(counter.variations(zero));
  BinadeCounts negative_binades, positive_binades;
  for (std::int64_t k = OV_TRY(counter.count(std::nullopt, zero)); k >= 1; --k) {
    roots.push_back(OV_TRY(root_from_zero(counter, integers, -1, k, at_zero, negative_binades)));
  }
  roots.insert(roots.end(), zeros, 0.0);
  const std::int64_t positive = OV_TRY(counter.count(zero, std::nullopt));
  for (std::int64_t k = 1; k <= positive; ++k) {
    roots.push_back(OV_TRY(root_from_zero(counter, integers, 1, k, at_zero, positive_binades)));
  }
  return roots;
}

namespace {

ScriptResultOf<bool> confirm_roots(std::span<const Rational> p, std::span<const Complex> values, int bits) {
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
  std::shared_ptr<const RootCounter> counter;
  auto counted = [&]() -> ScriptResultOf<const RootCounter*> {
    if (!counter) counter = OV_TRY(counter_of(q));
    return counter.get();
  };

  // Real values: brackets of their own relative width, those that meet taken together.
  std::sort(reals.begin(), reals.end());
  for (std::size_t i = 0; i < reals.size();) {
    const Rational a = lower_end(reals[i], bits);
    Rational b = upper_end(reals[i], bits);
    std::size_t j = i + 1;
    while (j < reals.size() && lower_end(reals[j], bits) <= b) b = upper_end(reals[j++], bits);
    const auto count = static_cast<std::int64_t>(j - i);
    const std::size_t first = i;
    i = j;
    if (count == 1 && OV_TRY(integer_polynomial_sign(integers, a)) * OV_TRY(integer_polynomial_sign(integers, b)) < 0) continue;
    const RootCounter* c = OV_TRY(counted());
    if (OV_TRY(c->count(a, b)) != count) return false;
    // The group's roots, ascending, pair with its values: the t-th lies within the t-th
    // value's own bracket, so that each value, not only the group, is proved.
    for (std::int64_t t = 1; count > 1 && t <= count; ++t) {
      const double v = reals[first + static_cast<std::size_t>(t - 1)];
      if (OV_TRY(c->count(a, lower_end(v, bits))) > t - 1 || OV_TRY(c->count(a, upper_end(v, bits))) < t) return false;
    }
  }

  // Complex values: each disc, or each disc shared by several values, holds a root of
  // the multiplicity they need and keeps off the real axis, so its mirror image holds
  // the conjugate root. A disc of one value is the inclusion disc of q about it, which
  // must lie within its own radius.
  // Several values in one disc each find, in a disc of their own radius about them, a
  // root of multiplicity at least their number; the disc can hold no more roots than
  // values, so they all find the same one, and each is proved on its own.
  for (const Disc& disc : OV_TRY(merged_discs(integers, upper, bits))) {
    if (!(widened(disc.radius) < disc.centre.im)) return false;
    if (disc.values.size() == 1) {
      if (!disc.included) return false;
      continue;
    }
    const Poly* g = OV_TRY(counted())->member(disc.values.size() - 1);
    if (!g) return false;
    const std::vector<ExactInt> g_integers = scale_to_integers(*g).nums;
    for (const Complex& z : disc.values) {
      const auto r = OV_TRY(inclusion_radius(g_integers, dyadic_of(z)));
      if (!r || !(upper_double(*r) <= own_radius(z, bits))) return false;
    }
  }
  return true;
}

}  // namespace

ScriptResultOf<std::vector<MultiplicityFactor>> multiplicity_factors(std::span<const Rational> p) {
  Poly q = trimmed(p);
  std::vector<MultiplicityFactor> factors;
  if (q.size() < 2) return factors;
  const std::shared_ptr<const RootCounter> counter = OV_TRY(counter_of(q));
  if (counter->members() == 1) {
    factors.push_back({std::move(q), 1});
    return factors;
  }
  // Member k - 1 has the roots of multiplicity at least k; those of exactly k are the
  // roots of its square-free part that the next member's square-free part lacks.
  Poly above = counter->squarefree_member(0);
  for (std::size_t k = 1; k <= counter->members(); ++k) {
    Poly next = k < counter->members() ? counter->squarefree_member(k) : Poly{Rational(1)};
    Poly exactly = OV_TRY(exact_quotient(above, next));
    if (exactly.size() > 1) factors.push_back({std::move(exactly), static_cast<int>(k)});
    above = std::move(next);
  }
  return factors;
}

ScriptResultOf<bool> roots_confirmed(std::span<const Rational> p, std::span<const Complex> values, int bits) {
  // The last proof on this thread: a body proves its values and its check proves the
  // same values again.
  struct Claim {
    Poly p;
    std::vector<Complex> values;
    int bits = 0;
    bool operator==(const Claim& o) const {
      return bits == o.bits && p == o.p && values.size() == o.values.size() &&
             std::equal(values.begin(), values.end(), o.values.begin(), [](const Complex& a, const Complex& b) {
               return std::bit_cast<std::uint64_t>(a.re) == std::bit_cast<std::uint64_t>(b.re) &&
                      std::bit_cast<std::uint64_t>(a.im) == std::bit_cast<std::uint64_t>(b.im);
             });
    }
  };
  thread_local KeptOnThread<Claim, bool> kept;
  Claim claim{Poly(p.begin(), p.end()), std::vector<Complex>(values.begin(), values.end()), bits};
  if (const bool* proved = kept.find(claim)) return *proved;
  const bool proved = OV_TRY(confirm_roots(p, values, bits));
  return kept.keep(std::move(claim), proved);
}

namespace {

// The exponent e of the binade (2^(e-1), 2^e] that holds the k-th largest root of q,
// where that root is positive; nothing otherwise. The exponents are bisected between
// bounds on the moduli of q's nonzero roots (Cauchy's, on q and on q reversed), each
// step a count at a power of two, whose signs cost shifts alone: a bisection of the
// values themselves from ends thousands of binades apart would take as many steps, at
// points ever longer.
ScriptResultOf<std::optional<long>> binade_below_root(const RootCounter& counter, const Poly& q, std::int64_t k) {
  if (OV_TRY(counter.count(Rational(0), std::nullopt)) < k) return std::optional<long>();
  const std::vector<ExactInt> c = scale_to_integers(q).nums;
  std::size_t last = c.size();
  while (last > 0 && sgn(c[last - 1]) == 0) --last;
  long widest = 0;
  for (const ExactInt& x : c) widest = std::max(widest, static_cast<long>(mpz_sizeinbase(x.get_mpz_t(), 2)));
  const auto bits = [&](std::size_t i) { return static_cast<long>(mpz_sizeinbase(c[i].get_mpz_t(), 2)); };
  // Every nonzero root x has 2^(bits(c_last) - widest - 2) < |x| < 2^(widest - bits(c_0) + 2).
  const long below = bits(last - 1) - widest - 2, above = widest - bits(0) + 2;
  // Fewer than k roots above 2^e: the k-th largest lies at or below it.
  return std::optional<long>(OV_TRY(binade_by_halving(below, above, [&](long e) -> ScriptResultOf<bool> {
    OV_TRY(charge_steps(c.size()));
    return OV_TRY(counter.count(power_of_two(e), std::nullopt)) < k;
  })));
}

// q's slope and its derivative at t, by Horner's rule at t's precision.
void slope_and_bend(const std::vector<ExactInt>& c, const MpReal& t, MpReal& slope, MpReal& bend) {
  const std::size_t n = c.size() - 1;
  MpReal term(t.precision());
  mpfr_set_zero(slope.get(), 1);
  mpfr_set_zero(bend.get(), 1);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned long power = n - i;
    mpfr_mul(slope.get(), slope.get(), t.get(), MPFR_RNDN);
    if (power >= 2) {
      mpfr_mul(bend.get(), bend.get(), t.get(), MPFR_RNDN);
      mpfr_set_z(term.get(), c[i].get_mpz_t(), MPFR_RNDN);
      mpfr_mul_ui(term.get(), term.get(), power * (power - 1), MPFR_RNDN);
      mpfr_add(bend.get(), bend.get(), term.get(), MPFR_RNDN);
    }
    mpfr_set_z(term.get(), c[i].get_mpz_t(), MPFR_RNDN);
    mpfr_mul_ui(term.get(), term.get(), power, MPFR_RNDN);
    mpfr_add(slope.get(), slope.get(), term.get(), MPFR_RNDN);
  }
}

// A point between two roots of q that (lo, hi) holds, the `above`-th of q's and the next,
// lying closer together than a bisection parts cheaply: where q' vanishes between them.
// Every root of q is approximated at a precision that tells apart roots as close as the
// bracket is narrow; from the middle of those two, Newton's steps on q' (whose root
// between two close roots of q is simple, and lies apart from its others) at doubling
// precisions, until the exact counts show the point between them. Nothing where the
// approximations do not lie so, or no precision up to kMostApproximationBits finds it.
constexpr mpfr_prec_t kMostApproximationBits = 1 << 15;

ScriptResultOf<std::optional<Rational>> point_between_close_roots(const RootCounter& counter, const Poly& q,
                                                                  const Rational& lo, const Rational& hi,
                                                                  std::int64_t above) {
  using Point = std::optional<Rational>;
  const std::int64_t index = above - OV_TRY(counter.count(hi, std::nullopt));
  const long narrow = static_cast<long>(log2_magnitude(hi) - log2_magnitude(hi - lo));
  auto bits = static_cast<mpfr_prec_t>(std::max(2 * narrow + 128, 128L));
  const auto roots = OV_TRY(simultaneous_roots(q, {}, bits));
  if (!roots) return Point();
  MpReal low(bits), high(bits);
  mpfr_set_q(low.get(), lo.get_mpq_t(), MPFR_RNDN);
  mpfr_set_q(high.get(), hi.get_mpq_t(), MPFR_RNDN);
  std::vector<const MpReal*> inside;
  for (const MpComplex& z : *roots) {
    if (mpfr_greater_p(z.re.get(), low.get()) && mpfr_lessequal_p(z.re.get(), high.get())) inside.push_back(&z.re);
  }
  std::sort(inside.begin(), inside.end(),
            [](const MpReal* a, const MpReal* b) { return mpfr_greater_p(a->get(), b->get()); });
  if (index < 1 || static_cast<std::size_t>(index) >= inside.size()) return Point();
  MpReal t(bits), slope(bits), bend(bits), step(bits);
  mpfr_add(t.get(), inside[static_cast<std::size_t>(index) - 1]->get(), inside[static_cast<std::size_t>(index)]->get(),
           MPFR_RNDN);
  mpfr_div_2ui(t.get(), t.get(), 1, MPFR_RNDN);
  const std::vector<ExactInt> c = scale_to_integers(q).nums;
  for (;; bits *= 2) {
    for (int k = 0; k < 3; ++k) {
      OV_TRY(charge_steps(4 * c.size()));
      slope_and_bend(c, t, slope, bend);
      if (!mpfr_regular_p(bend.get())) break;
      mpfr_div(step.get(), slope.get(), bend.get(), MPFR_RNDN);
      mpfr_sub(t.get(), t.get(), step.get(), MPFR_RNDN);
    }
    if (!mpfr_number_p(t.get())) return Point();
    Rational point;
    mpfr_get_q(point.get_mpq_t(), t.get());
    if (lo < point && point < hi && OV_TRY(counter.count(point, std::nullopt)) == above &&
        OV_TRY(multiplicity_at(counter, point)) == 0)
      return Point(std::move(point));
    if (2 * bits > kMostApproximationBits) return Point();
    for (MpReal* x : {&t, &slope, &bend, &step}) mpfr_prec_round(x->get(), 2 * bits, MPFR_RNDN);
  }
}

// The value of the integer polynomial c at u / w times w^(deg c), by Horner's rule.
ExactInt scaled_value_at(const std::vector<ExactInt>& c, const Rational& x) {
  ExactInt value = 0, power = 1;
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (i > 0) power *= x.get_den();
    value *= x.get_num();
    mpz_addmul(value.get_mpz_t(), c[i].get_mpz_t(), power.get_mpz_t());
  }
  return value;
}

// x rounded down (or up) to a multiple of 2^e: a bracket's end kept as short as its width
// allows.
Rational rounded_to_power(const Rational& x, long e, bool up) {
  const Rational scaled = times_power_of_two(x, -e);
  ExactInt n;
  if (up) {
    mpz_cdiv_q(n.get_mpz_t(), scaled.get_num_mpz_t(), scaled.get_den_mpz_t());
  } else {
    mpz_fdiv_q(n.get_mpz_t(), scaled.get_num_mpz_t(), scaled.get_den_mpz_t());
  }
  return times_power_of_two(Rational(n), e);
}

// The number of roots x sees as one cluster: 1 / (1 - q q'' / q'^2) rounded, which is m
// for m roots far closer together than to x and far closer to x than q's others; a root
// just past the bracket's end is as much of the cluster, seen from x, as those within.
// q(x) and q'(x) are given scaled (v, d), the second derivative's coefficients as
// `bend`; the bracket's own count where the estimate says nothing.
ScriptResultOf<std::int64_t> cluster_size(const ExactInt& v, const ExactInt& d, const std::vector<ExactInt>& bend,
                                          const Rational& x, std::int64_t counted) {
  OV_TRY(charge_steps(2 * bend.size()));
  const ExactInt b = scaled_value_at(bend, x);
  MpReal ratio(64), square(64);
  mpfr_set_z(ratio.get(), v.get_mpz_t(), MPFR_RNDN);
  mpfr_mul_z(ratio.get(), ratio.get(), b.get_mpz_t(), MPFR_RNDN);
  mpfr_set_z(square.get(), d.get_mpz_t(), MPFR_RNDN);
  mpfr_sqr(square.get(), square.get(), MPFR_RNDN);
  mpfr_div(ratio.get(), ratio.get(), square.get(), MPFR_RNDN);
  const double r = mpfr_get_d(ratio.get(), MPFR_RNDN);
  if (!(r < 1.0)) return counted;
  const double size = std::round(1.0 / (1.0 - r));
  return size >= 2.0 && size <= static_cast<double>(bend.size() + 1) ? static_cast<std::int64_t>(size) : counted;
}

// The bracket (lo, hi] around its m roots drawn in towards them by Newton's steps for a
// root of multiplicity m (x - m q(x) / q'(x), m the roots x sees as one cluster), each
// proved by the counts at the ends of the bracket it proposes: (x - w, x + w], w a
// quarter of the step (a step at least squares the distance to a cluster of m roots
// lying far closer together than it lies to q's other roots), else the step itself.
// Where roots agree to thousands of bits, a bisection takes a count for each bit, the
// steps a few counts for each doubling of the bits; they stop where a step narrows the
// bracket by less than 2^kZoomLeastBits (the roots lying about as far apart as the
// bracket is wide) or its bracket does not hold them. Each step is formed to twice the
// bits the last one resolved, so that it can square the distance, and the point grows by
// as many. `at_lo`, `at_hi` are the counts at the ends, and are updated with them. The
// point where the steps stop, where it has exactly `above` roots above it and is none of
// them, is returned: it parts the two.
constexpr int kZoomLeastBits = 4;
constexpr int kZoomSteps = 64;
constexpr mpfr_prec_t kZoomStepSlack = 32;

ScriptResultOf<std::optional<Rational>> zoomed_bracket(const RootCounter& counter, const Poly& q, Rational& lo,
                                                       Rational& hi, RootCounter::PointCounts& at_lo,
                                                       RootCounter::PointCounts& at_hi, std::int64_t above) {
  using Point = std::optional<Rational>;
  const std::int64_t m = at_lo.above - at_hi.above;
  if (m < 2 || sgn(lo) <= 0) return Point();
  const std::vector<ExactInt> c = scale_to_integers(q).nums;
  const std::size_t degree = c.size() - 1;
  std::vector<ExactInt> slope(degree), bend(degree - 1);
  for (std::size_t i = 0; i < degree; ++i) slope[i] = c[i] * static_cast<long>(degree - i);
  for (std::size_t i = 0; i + 1 < degree; ++i) bend[i] = slope[i] * static_cast<long>(degree - 1 - i);
  Rational x = (lo + hi) / 2;
  bool stepped = false;
  for (int s = 0; s < kZoomSteps; ++s, stepped = true) {
    OV_TRY(charge_steps(4 * c.size()));
    // q(x) / q'(x) = v / (v' den(x)), v and v' the scaled values.
    const ExactInt v = scaled_value_at(c, x), d = scaled_value_at(slope, x);
    if (sgn(d) == 0) break;
    const double resolved = log2_magnitude(x) - log2_magnitude(hi - lo);
    const auto precision = static_cast<mpfr_prec_t>(2 * std::fmax(resolved, 0.0)) + kZoomStepSlack;
    MpReal step(precision), divisor(precision);
    mpfr_set_z(step.get(), v.get_mpz_t(), MPFR_RNDN);
    mpfr_set_z(divisor.get(), d.get_mpz_t(), MPFR_RNDN);
    mpfr_div(step.get(), step.get(), divisor.get(), MPFR_RNDN);
    mpfr_mul_si(step.get(), step.get(), static_cast<long>(OV_TRY(cluster_size(v, d, bend, x, m))), MPFR_RNDN);
    mpfr_set_z(divisor.get(), x.get_den_mpz_t(), MPFR_RNDN);
    mpfr_div(step.get(), step.get(), divisor.get(), MPFR_RNDN);
    if (!mpfr_regular_p(step.get())) break;
    Rational delta;
    mpfr_get_q(delta.get_mpq_t(), step.get());
    const Rational next = x - delta;
    const Rational width = hi - lo;
    bool held = false;
    const Rational reach = abs(delta);
    for (const Rational& w : {Rational(reach / 4), reach}) {
      const long grain = static_cast<long>(std::floor(log2_magnitude(w))) - kZoomLeastBits;
      Rational a = rounded_to_power(next - w, grain, false), b = rounded_to_power(next + w, grain, true);
      if (a < lo) a = lo;
      if (b > hi) b = hi;
      if (!(a < b) || (a == lo && b == hi)) continue;
      const RootCounter::PointCounts at_a = OV_TRY(counter.counts_at(a)), at_b = OV_TRY(counter.counts_at(b));
      if (at_a.above != at_lo.above || at_b.above != at_hi.above) continue;
      lo = std::move(a);
      hi = std::move(b);
      at_lo = at_a;
      at_hi = at_b;
      held = true;
      break;
    }
    if (!held || (s > 0 && times_power_of_two(hi - lo, kZoomLeastBits) > width)) break;
    x = next;
  }
  // Where the steps stop, the last of them may have landed between the roots: from afar a
  // pair looks like a double root, whose step aims at their middle, the root of q'
  // between them.
  if (stepped && lo < x && x < hi && OV_TRY(counter.counts_at(x)).above == above &&
      OV_TRY(multiplicity_at(counter, x)) == 0)
    return Point(std::move(x));
  return Point();
}

// After this many halvings in a row a bracket's two roots lie closer than a bisection
// parts cheaply (each halving a count at a point a bit longer): their approximations
// are asked for, and after each as many more the bracket is drawn in by Newton's steps
// for its cluster of roots.
constexpr int kHalvingsBeforeApproximations = 48;

}  // namespace

// The middle of ends that hold the two roots, else a power of two below the above-th
// root's binade, else halving (lo, hi]: that keeps the roots from the (above + 1)-th
// largest to the above-th largest inside it, until a midpoint falls between them or the
// interval holds one distinct root, which is then both of them. Distinct roots of a
// polynomial with rational coefficients lie a bounded distance apart, so that either
// comes within some thousands of halvings; past a few dozen, the root of the slope
// between them is sought instead, and the bracket is drawn in by Newton's steps for the
// cluster it holds, which gain as many bits as the point has at each step.
ScriptResultOf<std::optional<long>> root_binade(std::span<const Rational> p, std::size_t k) {
  const Poly q = trimmed(p);
  if (q.size() < 2) return std::optional<long>();
  return binade_below_root(*OV_TRY(counter_of(q)), q, static_cast<std::int64_t>(k));
}

ScriptResultOf<std::optional<Rational>> separating_point(std::span<const Rational> p, std::size_t above, Rational lo,
                                                         Rational hi) {
  const Poly q = trimmed(p);
  const std::shared_ptr<const RootCounter> counter = OV_TRY(counter_of(q));
  const auto at_least = static_cast<std::int64_t>(above);
  auto above_point = [&](const Rational& x) { return counter->count(x, std::nullopt); };
  if (OV_TRY(counter->count(std::nullopt, std::nullopt)) <= at_least) return std::optional<Rational>();
  // Where the lower end is the (above + 1)-th root itself, the above-th lies beyond it.
  bool lower_root_at_lo = false;
  // Ends from a method in doubles mostly hold the two roots, and their middle parts them.
  const bool held = OV_TRY(above_point(lo)) > at_least && OV_TRY(above_point(hi)) < at_least;
  if (held) {
    Rational mid = (lo + hi) / 2;
    const std::int64_t n = OV_TRY(above_point(mid));
    if (n == at_least && OV_TRY(multiplicity_at(*counter, mid)) == 0) return std::optional<Rational>(std::move(mid));
    (n >= at_least ? lo : hi) = std::move(mid);
    lower_root_at_lo = n == at_least;
  }
  // Ends that lie binades apart are brought within a factor of 8 of the above-th root
  // first: a bisection of the values from there would take a step a binade.
  if (!held || sgn(lo) <= 0 || 4 * lo < hi) {
    if (const auto binade = OV_TRY(binade_below_root(*counter, q, at_least))) {
      // The above-th root lies in (2^(e-1), 2^e]: 2^(e-2) parts it from the next, a
      // quarter of it or more away, unless that root lies within a factor of 8 of it.
      Rational quarter = power_of_two(*binade - 2);
      hi = power_of_two(*binade);
      const std::int64_t n = OV_TRY(above_point(quarter));
      if (n == at_least && OV_TRY(multiplicity_at(*counter, quarter)) == 0)
        return std::optional<Rational>(std::move(quarter));
      lower_root_at_lo = n == at_least;
      lo = std::move(quarter);
    }
  }
  // Ends that still do not hold the two roots between them are widened to ends that do.
  if (!lower_root_at_lo) {
    if (OV_TRY(above_point(lo)) <= at_least) lo = Rational(-1) - abs(lo);
    while (OV_TRY(above_point(lo)) <= at_least) lo = lo * 2;
  }
  if (OV_TRY(above_point(hi)) >= at_least) hi = abs(hi) + Rational(1);
  while (OV_TRY(above_point(hi)) >= at_least) hi = hi * 2;
  // Each end's counts are formed once, where it is reached.
  RootCounter::PointCounts at_lo = OV_TRY(counter->counts_at(lo)), at_hi = OV_TRY(counter->counts_at(hi));
  for (int halvings = 1;; ++halvings) {
    OV_TRY(charge_steps(q.size() * q.size()));
    if (!lower_root_at_lo && at_lo.distinct_changes - at_hi.distinct_changes == 1) return std::optional<Rational>();
    if (halvings == kHalvingsBeforeApproximations && sgn(lo) > 0) {
      if (auto point = OV_TRY(point_between_close_roots(*counter, q, lo, hi, at_least))) return point;
    }
    if (halvings % kHalvingsBeforeApproximations == 0 && !lower_root_at_lo) {
      if (auto point = OV_TRY(zoomed_bracket(*counter, q, lo, hi, at_lo, at_hi, at_least))) return point;
    }
    Rational mid = (lo + hi) / 2;
    const RootCounter::PointCounts at_mid = OV_TRY(counter->counts_at(mid));
    const std::int64_t n = at_mid.above;
    if (n == at_least) {
      if (OV_TRY(multiplicity_at(*counter, mid)) == 0) return std::optional<Rational>(std::move(mid));
      lower_root_at_lo = true;
    }
    if (n >= at_least) {
      lo = std::move(mid);
      at_lo = at_mid;
    } else {
      hi = std::move(mid);
      at_hi = at_mid;
    }
  }
}

}  // namespace la
