// The root a float method came to, settled on the typed polynomial: first by its
// expansion about the method's x in doubles with every rounding bounded, where that
// decides (a simple root alone where the method looked, or none there, and the double
// nearest to it), and otherwise exactly: the Sturm sequence counts the distinct roots
// where the method looked, its repeated part says whether the one found is multiple, and
// the root held alone in an interval is rounded once to its nearest double. Whether the
// doubles vouch for the root is their own error bound's test, at the nearest double, as
// the method's own evaluations would see it.
#include "la/simple_root.hpp"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "kernels/exact_support.hpp"
#include "kernels/root_halving.hpp"
#include "la/input_parsing.hpp"
#include "la/float_kernels.hpp"
#include "la/isolated_root.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/scaled_integers.hpp"
#include "la/wide_double.hpp"

namespace la {

using ov::ExactInt;
using ov::Rational;
using ov::ScriptResultOf;

namespace {

std::vector<ExactInt> integer_polynomial(std::span<const Rational> p) {
  return scale_to_integers(p).nums;
}

// kVouchedBits is half a double's digits: a root whose evaluations err by at most that
// much of it is still a simple root to the doubles; a larger error means p' is small
// against the terms, as beside another root.
//
// The rounding error of Horner's rule in doubles at x is below 2n units of 2^-53 of the
// terms' size, and the coefficients' own rounding to doubles adds one more: (2n + 2)
// units bound it, over |p'(x)| the shift of the root it can cause.
bool error_bound_vouches(const RangePolynomial& fp, WideDouble slope, double x) {
  const auto units = static_cast<double>(2 * fp.size());
  const WideDouble reach = slope.abs() * WideDouble(std::fabs(x), -static_cast<std::int64_t>(kVouchedBits));
  return !fp.bound_above(x, WideDouble(units, -53), reach);
}

// The vouching of a simple root whose nearest double is `nearest` and shown double `shown`:
// by the error bound, or, where that is too wide, by the double shown being the root.
ScriptResultOf<bool> vouched_for(const TypedPolynomial& typed, const RangePolynomial& fp, const RangePolynomial& fdp,
                                 double nearest, double shown) {
  if (error_bound_vouches(fp, OV_TRY(fdp.at(nearest)), nearest)) return true;
  // A double that is the root itself is vouched for however wide the error bound of the
  // evaluations about it (the roots 1, ..., 20 of their product).
  return shown == nearest && OV_TRY(integer_polynomial_sign(*OV_TRY(typed.integers()), Rational(nearest))) == 0;
}

// a + b where it is exact, as the offsets from x of points a few doubles from it are.
std::optional<double> exact_sum(double a, double b) {
  double s = 0.0, error = 0.0;
  two_sum(a, b, s, error);
  if (error != 0.0 || !std::isfinite(s)) return std::nullopt;
  return s;
}

// The offsets from x of the ends of the rounding cell of the double d (the points halfway
// to its neighbours), exactly: nothing where they are not doubles.
std::optional<std::pair<double, double>> cell_offsets(double x, double d) {
  // Halving a neighbour's distance is exact while it stays normal.
  if (!(std::fabs(d) >= 0x1p-1000)) return std::nullopt;
  const std::optional<double> from_x = exact_sum(d, -x);
  if (!from_x) return std::nullopt;
  const double below = (d - std::nextafter(d, -INFINITY)) / 2, above = (std::nextafter(d, INFINITY) - d) / 2;
  const std::optional<double> lower = exact_sum(*from_x, -below), upper = exact_sum(*from_x, above);
  if (!lower || !upper) return std::nullopt;
  return std::pair{*lower, *upper};
}

// The most halvings of an interval of doubles about a root before the exact narrowing
// takes over: a window of 2^-10 about the method's x takes about 45.
constexpr int kMostHalvings = 200;

// The double nearest the one root of q in the open interval (lo, hi), across which q
// changes sign (a simple root, and no other there): the interval's doubles halved by q's
// signs in doubles until two adjacent ones hold the root, where the sign at the point their
// rounding cells meet, from q's expansion about one of them, decides; where a halving
// meets a double whose sign the doubles leave in doubt, the root lies at its cell's ends
// or inside, and a change of sign across the cell decides. Nothing where a sign stays in
// doubt, nor within kMostHalvings: the exact narrowing decides those.
ScriptResultOf<std::optional<double>> nearest_double_by_signs(const TypedPolynomial& q, const Rational& lo,
                                                              const Rational& hi) {
  const std::size_t steps_per_sign = 2 * q.doubles().size();
  double a = within_double_range(ov::rational_to_float(lo)), b = within_double_range(ov::rational_to_float(hi));
  if (Rational(a) < lo) a = std::nextafter(a, INFINITY);
  if (Rational(b) > hi) b = std::nextafter(b, -INFINITY);
  if (!(a < b) || !std::isfinite(a) || !std::isfinite(b)) return std::nullopt;
  const std::optional<int> at_a = sign_in_doubles(q, a), at_b = sign_in_doubles(q, b);
  if (!at_a || !at_b || *at_a == *at_b) return std::nullopt;
  // Each end keeps q's sign there; the upper end nothing where it is a double whose sign
  // the doubles leave in doubt, which ends the halving.
  using Sign = std::optional<int>;
  HalvedBracket<Sign, double> bracket{a, b, at_a, at_b};
  const long halvings = OV_TRY(halve_bracket(
      bracket,
      [&](double m) -> ScriptResultOf<Sign> {
        OV_TRY(charge_steps(steps_per_sign));
        return sign_in_doubles(q, m);
      },
      [&](const Sign& at_m) { return at_m && *at_m == *at_a; },
      [](const HalvedBracket<Sign, double>& h) { return !h.at_hi || std::nextafter(h.lo, INFINITY) == h.hi; },
      kMostHalvings));
  if (!bracket.at_hi) {
    const double m = bracket.hi;
    const std::optional<TypedExpansion> e = TypedExpansion::about(q, m);
    const std::optional<std::pair<double, double>> cell = e ? cell_offsets(m, m) : std::nullopt;
    if (!cell) return std::nullopt;
    const std::optional<int> lower = e->sign_at(cell->first), upper = e->sign_at(cell->second);
    if (!lower || !upper || *lower == *upper) return std::nullopt;
    return m;
  }
  // Neighbours reached only by the last halving allowed are left to the exact narrowing.
  if (halvings == kMostHalvings) return std::nullopt;
  OV_TRY(charge_steps(steps_per_sign));
  // The cells of a and b meet halfway, a double's spacing away from a.
  a = bracket.lo;
  b = bracket.hi;
  const std::optional<TypedExpansion> e = TypedExpansion::about(q, a);
  const std::optional<int> at_middle = e ? e->sign_at((b - a) / 2) : std::nullopt;
  if (!at_middle) return std::nullopt;
  return *at_middle == *at_a ? b : a;
}

// How many doubles past a Newton step from x the root's cell is sought.
constexpr int kCellsSought = 4;

// How far a region reaches below and above the method's x: each as a double at least as
// far, and one at most as far.
struct Reach {
  double outer_below = 0.0, outer_above = 0.0, inner_below = 0.0, inner_above = 0.0;
};

std::optional<Reach> reach_of(const RootRegion& region, double x) {
  const Rational at(x);
  if (region.lo > at || region.hi < at) return std::nullopt;
  const double below = ov::rational_to_float(at - region.lo), above = ov::rational_to_float(region.hi - at);
  return Reach{std::nextafter(below, INFINITY), std::nextafter(above, INFINITY), std::nextafter(below, 0.0),
               std::nextafter(above, 0.0)};
}

// The root settled by p's expansion about x, where its bounds decide every step: p keeps
// one sign over the region (no root there); or p' does (so that p has at most one root
// there, and that one simple) and p has one sign at both ends of it (none there), or
// changes sign across the rounding cell of a double within a few of a Newton step from x,
// a cell inside the region (that double is the nearest). Nothing where a bound leaves a
// step in doubt, or the root lies beyond the doubles sought: the exact settling decides
// those.
ScriptResultOf<std::optional<SettledRoot>> settled_by_expansion(const TypedPolynomial& typed, const RangePolynomial& fp,
                                                                const RangePolynomial& fdp, double x, const Reach& reach) {
  const auto& [outer_below, outer_above, inner_below, inner_above] = reach;
  OV_TRY(charge_steps(typed.doubles().size() * typed.doubles().size()));
  const std::optional<TypedExpansion> e = TypedExpansion::about(typed, x);
  if (!e) return std::nullopt;
  const double outer = std::max(outer_below, outer_above);
  SettledRoot settled;
  if (e->sign_within(outer)) return settled;  // p keeps one sign: no root in the region
  const std::optional<int> slope = e->slope_sign_within(outer);
  if (!slope) return std::nullopt;
  const std::optional<int> at_lo = e->sign_at(-outer_below), at_hi = e->sign_at(outer_above);
  if (!at_lo || !at_hi) return std::nullopt;
  if (*at_lo == *at_hi) return settled;  // no root in the region
  double d = e->newton_step();
  std::optional<std::pair<double, double>> cell;
  for (int sought = 0;; ++sought) {
    if (sought == kCellsSought || !std::isfinite(d)) return std::nullopt;
    cell = cell_offsets(x, d);
    if (!cell) return std::nullopt;
    const std::optional<int> lower = e->sign_at(cell->first), upper = e->sign_at(cell->second);
    if (!lower || !upper) return std::nullopt;
    if (*lower != *upper) break;
    // p rises with its slope's sign: the root lies below where p already has that sign.
    d = std::nextafter(d, *upper == *slope ? -INFINITY : INFINITY);
  }
  if (cell->first < -inner_below || cell->second > inner_above) return std::nullopt;
  settled.kind = RootKind::Simple;
  settled.nearest = settled.shown = d;
  if (x != d && std::nextafter(d, x) == x) {
    // x is the other double about the root where p has opposite signs at the two (a root
    // that is d itself has the sign of neither); beside a root the expansion's bounds may
    // leave a sign in doubt, and it is asked exactly.
    auto sign = [&](double point) -> ScriptResultOf<int> {
      if (const std::optional<int> s = e->sign_at(point - x)) return *s;
      return integer_polynomial_sign(*OV_TRY(typed.integers()), Rational(point));
    };
    const int at_d = OV_TRY(sign(d));
    if (at_d != 0 && OV_TRY(sign(x)) == -at_d) settled.shown = x;
  }
  settled.vouched = OV_TRY(vouched_for(typed, fp, fdp, settled.nearest, settled.shown));
  return settled;
}

}  // namespace

RootRegion window_about(double x, unsigned long bits) {
  const Rational at(x);
  Rational reach = abs(at);
  mpq_div_2exp(reach.get_mpq_t(), reach.get_mpq_t(), bits);
  return RootRegion{at - reach, at + reach, false};
}

namespace {

ScriptResultOf<SettledRoot> settle_exactly(const TypedPolynomial& typed, const RangePolynomial& fp,
                                           const RangePolynomial& fdp, double x, const RootRegion& region) {
  SettledRoot settled;
  const SturmSequence& sequence = *OV_TRY(typed.sturm_sequence());
  const std::vector<ExactInt> P = integer_polynomial(sequence.squarefree_part());
  Rational lo = region.lo;
  const Rational& hi = region.hi;
  const int sign_hi = OV_TRY(integer_polynomial_sign(P, hi));
  int sign_lo = OV_TRY(integer_polynomial_sign(P, lo));
  // The distinct roots in (lo, hi], and lo itself where the region holds it.
  const std::int64_t count = OV_TRY(sequence.count(lo, hi)) + (sign_lo == 0 && !region.open_below ? 1 : 0);
  if (count == 0) return settled;
  if (count > 1) {
    settled.kind = RootKind::Crowded;
    return settled;
  }
  IsolatedRoot root{lo, hi};
  if (sign_lo == 0 && !region.open_below) {
    root = IsolatedRoot{lo, lo};
  } else if (sign_hi == 0) {
    root = IsolatedRoot{hi, hi};
  } else if (sign_lo == 0) {
    // lo is a root outside the region: the interval starts past it, below the one root
    // inside, at the first of lo + (hi - lo) / 2^k from which that root is counted. The
    // bracket [lo, lo + (hi - lo) / 2^k] is halved until its middle is such a start, which
    // becomes its lower end: the root lies above it. The root inside lies above lo, and the
    // halvings bring the start below it, so the search ends.
    HalvedBracket<bool> starts{lo, hi, false, false};
    OV_TRY(halve_bracket(
        starts,
        [&](const Rational& start) -> ScriptResultOf<bool> {
          return OV_TRY(integer_polynomial_sign(P, start)) != 0 && OV_TRY(sequence.count(start, hi)) == 1;
        },
        [](bool counted) { return counted; }, [](const HalvedBracket<bool>& h) { return h.at_lo; },
        std::numeric_limits<long>::max()));
    root = IsolatedRoot{starts.lo, hi};
  }

  // gcd(p, p') vanishes exactly at the multiple roots of p, and at no other point: the
  // one root here is multiple where it has a root here.
  const std::vector<Rational> repeated = sequence.repeated_part();
  if (repeated.size() > 1) {
    bool multiple = false;
    if (root.exact()) {
      multiple = OV_TRY(integer_polynomial_sign(integer_polynomial(repeated), root.lo)) == 0;
    } else {
      // P(lo), P(hi) are nonzero, so are the repeated part's values there.
      const SturmSequence repeated_sequence = OV_TRY(SturmSequence::of(repeated));
      multiple = OV_TRY(repeated_sequence.count(root.lo, root.hi)) > 0;
    }
    if (multiple) settled.kind = RootKind::Multiple;
  }
  if (settled.kind != RootKind::Multiple) settled.kind = RootKind::Simple;
  // The root's simple factor in doubles, whose signs there decide what they can.
  const std::optional<TypedPolynomial> simple_factor = TypedPolynomial::of_integers(P);
  std::optional<double> nearest;
  if (simple_factor && !root.exact()) nearest = OV_TRY(nearest_double_by_signs(*simple_factor, root.lo, root.hi));
  settled.nearest = nearest ? *nearest : OV_TRY(nearest_double(P, root));
  settled.shown = settled.nearest;
  if (!std::isfinite(settled.nearest) || settled.kind == RootKind::Multiple) return settled;
  if (x != settled.nearest && std::nextafter(settled.nearest, x) == x) {
    // x is the other double about the root where the root lies between the two.
    auto sign = [&](double at) -> ScriptResultOf<int> {
      if (simple_factor) {
        if (const std::optional<int> s = sign_in_doubles(*simple_factor, at)) return *s;
      }
      return integer_polynomial_sign(P, Rational(at));
    };
    const int at_nearest = OV_TRY(sign(settled.nearest));
    if (at_nearest != 0 && OV_TRY(sign(x)) == -at_nearest) settled.shown = x;
  }
  settled.vouched = OV_TRY(vouched_for(typed, fp, fdp, settled.nearest, settled.shown));
  return settled;
}

}  // namespace

ScriptResultOf<SettledRoot> settle_simple_root(const TypedPolynomial& typed, const RangePolynomial& fp,
                                               const RangePolynomial& fdp, double x, const RootRegion& region) {
  if (typed.doubles().size() < 2 || !std::isfinite(x)) return SettledRoot{};
  if (const std::optional<Reach> reach = reach_of(region, x)) {
    if (const std::optional<SettledRoot> quick = OV_TRY(settled_by_expansion(typed, fp, fdp, x, *reach))) return *quick;
  }
  return settle_exactly(typed, fp, fdp, x, region);
}

ScriptResultOf<SettledRoot> settle_simple_root(const TypedPolynomial& typed, const RangePolynomial& fp,
                                               const RangePolynomial& fdp, double x, unsigned long window_bits) {
  if (typed.doubles().size() < 2 || !std::isfinite(x)) return SettledRoot{};
  // The window's half-width is a double wherever it stays normal (or x is 0).
  const double half_width = std::ldexp(std::fabs(x), -static_cast<int>(window_bits));
  if (x == 0.0 || !below_normal_range(half_width)) {
    const Reach reach{half_width, half_width, half_width, half_width};
    if (const std::optional<SettledRoot> quick = OV_TRY(settled_by_expansion(typed, fp, fdp, x, reach))) return *quick;
  }
  return settle_exactly(typed, fp, fdp, x, window_about(x, window_bits));
}

}  // namespace la
