// The root a float method came to, settled exactly: the Sturm sequence of the typed
// polynomial counts the distinct roots where the method looked, its repeated part says
// whether the one found is multiple, and the root held alone in an interval is rounded
// once to its nearest double. Only the error bound that decides whether the doubles
// vouch for the root is in floating point, at the nearest double, as the method's own
// evaluations would see it.
#include "la/simple_root.hpp"

#include <cmath>
#include <cstdint>

#include "kernels/exact_support.hpp"
#include "la/input_parsing.hpp"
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

ScriptResultOf<int> sign_at(const std::vector<ExactInt>& P, const Rational& x) { return integer_polynomial_sign(P, x); }

// kVouchedBits is half a double's digits: a root whose evaluations err by at most that
// much of it is still a simple root to the doubles; a larger error means p' is small
// against the terms, as beside another root.
//
// The rounding error of Horner's rule in doubles at x is below 2n units of 2^-53 of the
// terms' size, and the coefficients' own rounding to doubles adds one more: (2n + 2)
// units bound it, over |p'(x)| the shift of the root it can cause.
bool error_bound_vouches(const RangePolynomial& fp, WideDouble slope, double x) {
  const auto units = static_cast<double>(2 * fp.size());
  const WideDouble error = WideDouble(units, -53) * fp.absolute_bound(x);
  const WideDouble reach = slope.abs() * WideDouble(std::fabs(x), -static_cast<std::int64_t>(kVouchedBits));
  return !smaller_magnitude(reach, error);
}

}  // namespace

ScriptResultOf<std::vector<Rational>> typed_polynomial(const ScriptValue& coefficients) {
  const ValueVec* items = sequence_items(coefficients);
  if (!items) return ov::ScriptError::type("coefficients must be a list of numbers");
  std::vector<Rational> p;
  p.reserve(items->size());
  for (const ScriptValue& c : *items) {
    Rational value = OV_TRY(exact_rational(c, "coefficients"));
    if (p.empty() && sgn(value) == 0) continue;
    p.push_back(std::move(value));
  }
  return p;
}

ScriptResultOf<bool> changes_sign_exactly(std::span<const Rational> p, double below, double above) {
  const std::vector<ExactInt> P = integer_polynomial(p);
  const int lower = OV_TRY(sign_at(P, Rational(below)));
  if (lower == 0) return true;
  const int upper = OV_TRY(sign_at(P, Rational(above)));
  return upper == 0 || upper != lower;
}

ScriptResultOf<bool> double_holds_root(std::span<const Rational> p, double x) {
  if (!std::isfinite(x)) return false;
  const std::vector<ExactInt> P = integer_polynomial(p);
  if (OV_TRY(sign_at(P, Rational(x))) == 0) return true;
  const double below = std::nextafter(x, -INFINITY), above = std::nextafter(x, INFINITY);
  if (!std::isfinite(below) || !std::isfinite(above)) return false;
  const int lower = OV_TRY(sign_at(P, Rational(below)));
  const int upper = OV_TRY(sign_at(P, Rational(above)));
  return lower * upper < 0;
}

RootRegion window_about(double x, unsigned long bits) {
  const Rational at(x);
  Rational reach = abs(at);
  mpq_div_2exp(reach.get_mpq_t(), reach.get_mpq_t(), bits);
  return RootRegion{at - reach, at + reach, false};
}

ScriptResultOf<SettledRoot> settle_simple_root(std::span<const Rational> p, const RangePolynomial& fp,
                                               const RangePolynomial& fdp, double x, const RootRegion& region) {
  SettledRoot settled;
  if (p.size() < 2 || !std::isfinite(x)) return settled;
  const SturmSequence sequence = OV_TRY(SturmSequence::of(p));
  const std::vector<ExactInt> P = integer_polynomial(sequence.squarefree_part());
  Rational lo = region.lo;
  const Rational& hi = region.hi;
  const int sign_hi = OV_TRY(sign_at(P, hi));
  int sign_lo = OV_TRY(sign_at(P, lo));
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
    // inside, at the first of lo + (hi - lo) / 2^k from which that root is counted.
    Rational step = hi - lo;
    for (;;) {
      mpq_div_2exp(step.get_mpq_t(), step.get_mpq_t(), 1);
      const Rational start = region.lo + step;
      sign_lo = OV_TRY(sign_at(P, start));
      if (sign_lo != 0 && OV_TRY(sequence.count(start, hi)) == 1) {
        lo = start;
        break;
      }
    }
    root = IsolatedRoot{lo, hi};
  }

  // gcd(p, p') vanishes exactly at the multiple roots of p, and at no other point: the
  // one root here is multiple where it has a root here.
  const std::vector<Rational> repeated = sequence.repeated_part();
  if (repeated.size() > 1) {
    bool multiple = false;
    if (root.exact()) {
      multiple = OV_TRY(sign_at(integer_polynomial(repeated), root.lo)) == 0;
    } else {
      // P(lo), P(hi) are nonzero, so are the repeated part's values there.
      const SturmSequence repeated_sequence = OV_TRY(SturmSequence::of(repeated));
      multiple = OV_TRY(repeated_sequence.count(root.lo, root.hi)) > 0;
    }
    if (multiple) settled.kind = RootKind::Multiple;
  }
  if (settled.kind != RootKind::Multiple) settled.kind = RootKind::Simple;
  settled.nearest = OV_TRY(nearest_double(P, root));
  settled.shown = settled.nearest;
  if (!std::isfinite(settled.nearest) || settled.kind == RootKind::Multiple) return settled;
  if (x != settled.nearest && std::nextafter(settled.nearest, x) == x) {
    // x is the other double about the root where the root lies between the two.
    const int at_nearest = OV_TRY(sign_at(P, Rational(settled.nearest)));
    const int at_x = OV_TRY(sign_at(P, Rational(x)));
    if (at_nearest != 0 && at_x == -at_nearest) settled.shown = x;
  }
  const WideDouble slope = OV_TRY(fdp.at(settled.nearest));
  settled.vouched = error_bound_vouches(fp, slope, settled.nearest);
  return settled;
}

}  // namespace la
