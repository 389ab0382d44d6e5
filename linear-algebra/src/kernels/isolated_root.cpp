// A simple real root held in an interval where the polynomial changes sign once: narrowed
// by Newton's steps formed exactly, each step's landing point bracketed by two exact signs,
// and by halving where a step leaves the interval; rounded to a double by the sign where
// two doubles' cells meet, so that no approximation decides a digit.
#include "la/isolated_root.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "kernels/complex_evaluation.hpp"
#include "kernels/double_significand.hpp"
#include "kernels/exact_support.hpp"
#include "kernels/rational_polynomials.hpp"
#include "la/mp_matrix.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/wide_double.hpp"

namespace la {

using ov::ExactInt;
using ov::Rational;
using ov::ScriptResultOf;

namespace {

// Bits beyond those asked for at which the Newton steps run.
constexpr mpfr_prec_t kGuardBits = 16;

ScriptResultOf<int> sign_at(const std::vector<ExactInt>& P, const Rational& x) { return integer_polynomial_sign(P, x); }

bool even_significand(double d) { return significand_and_exponent(d).significand % 2 == 0; }

// Whether hi - lo <= 2^-bits min(|lo|, |hi|).
bool narrow_enough(const IsolatedRoot& r, long bits) {
  if (sgn(r.lo) != sgn(r.hi) || sgn(r.lo) == 0) return false;
  Rational width = r.hi - r.lo;
  Rational size = sgn(r.lo) > 0 ? r.lo : Rational(-r.hi);
  mpq_mul_2exp(width.get_mpq_t(), width.get_mpq_t(), static_cast<mp_bitcnt_t>(bits));
  return width <= size;
}

// Moves an end of the interval that is 0 towards the root, by powers of two: the root's
// binade is found in about twice as many signs as it lies binades from the other end.
// The root lies above a point where P keeps the sign it has at the lower end. P(0) is not
// 0, so every root of P lies above 2^-(B + 1) in modulus, B the bit length of P's largest
// coefficient (Cauchy's bound, |x| >= |p(0)| / (|p(0)| + max |a_i|)): the shifts have
// passed the root once they add up to the binades between the other end and that bound.
ov::ScriptStatus leave_zero(const std::vector<ExactInt>& P, IsolatedRoot& r, int sign_lo) {
  constexpr unsigned long kLongestShift = 1UL << 20;
  std::int64_t binades = 2;
  for (const ExactInt& c : P) {
    binades = std::max(binades, static_cast<std::int64_t>(ov::exact_int_bit_length(c)) + 2);
  }
  const Rational& other = sgn(r.lo) == 0 ? r.hi : r.lo;
  if (sgn(other) != 0) binades += std::max<std::int64_t>(0, bit_length_difference(other) + 1);
  // 2^j - 1 binades after j doubling shifts, then kLongestShift more each.
  const std::int64_t most = 22 + binades / static_cast<std::int64_t>(kLongestShift);
  std::int64_t shifts = 0;
  for (unsigned long k = 1; !r.exact() && (sgn(r.lo) == 0 || sgn(r.hi) == 0); k = std::min(2 * k, kLongestShift)) {
    if (shifts++ == most) return ov::ScriptError::other("an interval about 0 held no root of its polynomial");
    Rational m = sgn(r.lo) == 0 ? r.hi : r.lo;
    mpq_div_2exp(m.get_mpq_t(), m.get_mpq_t(), k);
    const int s = OV_TRY(sign_at(P, m));
    if (s == 0) {
      r = IsolatedRoot{m, m};
    } else {
      (s == sign_lo ? r.lo : r.hi) = m;
    }
  }
  return ov::Ok{};
}

// -1, 0 or 1 as the root lies below, at or above t.
ScriptResultOf<int> side_of(const std::vector<ExactInt>& P, const IsolatedRoot& r, int sign_lo, const Rational& t) {
  if (r.exact()) return r.lo < t ? -1 : (r.lo == t ? 0 : 1);
  if (t <= r.lo) return 1;
  if (t >= r.hi) return -1;
  const int s = OV_TRY(sign_at(P, t));
  if (s == 0) return 0;
  return s == sign_lo ? 1 : -1;
}

}  // namespace

ScriptResultOf<std::optional<IsolatedRoot>> root_in_cell(const std::vector<ExactInt>& P, double d) {
  using Found = std::optional<IsolatedRoot>;
  if (!std::isfinite(d) || P.size() < 2) return Found();
  const CellSigns signs = OV_TRY(cell_signs(P, extended_coefficients(P), d, false));
  const RoundingCell cell = rounding_cell(d);
  if (signs.change()) return Found(IsolatedRoot{cell.lo, cell.hi});
  // A tie at an end rounds to d where d is the even one of the two.
  if (!even_significand(d) || (signs.lower == 0) == (signs.upper == 0)) return Found();
  return signs.lower == 0 ? Found(IsolatedRoot{cell.lo, cell.lo}) : Found(IsolatedRoot{cell.hi, cell.hi});
}

namespace {

// Most intervals hold their root where Newton's steps from the middle settle on it: the
// steps run unchecked, and a change of sign across a hair about where they settled
// brackets the root at once, the only one in the interval.
ScriptResultOf<bool> bracketed_by_newton(const std::vector<ExactInt>& P, IsolatedRoot& r, long bits,
                                         mpfr_ptr landed = nullptr) {
  const mpfr_prec_t precision = static_cast<mpfr_prec_t>(bits) + kGuardBits;
  MpReal x(precision), y(0.0, precision), end(precision + 2), step(precision + 2);
  // The middle of the interval, from its ends rounded (no sum of fractions).
  mpfr_set_q(x.get(), r.lo.get_mpq_t(), MPFR_RNDN);
  mpfr_set_q(end.get(), r.hi.get_mpq_t(), MPFR_RNDN);
  mpfr_add(x.get(), x.get(), end.get(), MPFR_RNDN);
  mpfr_div_2ui(x.get(), x.get(), 1, MPFR_RNDN);
  // A step that moves x by 2^-k of itself leaves it about 2^-2k from a simple root: the
  // steps stop at half the bits and the check below stands in for the last one, which is
  // taken only where the check fails.
  // x -+ 2^-(precision - slack - 2) |x|, exact at two bits more, as dyadic rationals: an
  // interval narrower than 2^-bits of its ends, the guard bits being more than the slack
  // and those two.
  static_assert(kGuardBits > kNewtonSlack + 3);
  const long full = static_cast<long>(precision) - kNewtonSlack;
  bool found = false;
  for (const long settled : {full / 2, full}) {
    if (!OV_TRY(newton_steps(P, x.get(), y.get(), kMostNewtonSteps, settled)) || !mpfr_number_p(x.get())) return false;
    mpfr_abs(step.get(), x.get(), MPFR_RNDN);
    mpfr_div_2ui(step.get(), step.get(), static_cast<unsigned long>(full - 2), MPFR_RNDN);
    mpfr_sub(end.get(), x.get(), step.get(), MPFR_RNDN);
    Rational a = rational_of(end.get());
    mpfr_add(end.get(), x.get(), step.get(), MPFR_RNDN);
    Rational b = rational_of(end.get());
    if (r.lo < a && b < r.hi && OV_TRY(changes_sign(P, a, b))) {
      r = IsolatedRoot{std::move(a), std::move(b)};
      found = true;
      break;
    }
  }
  if (!found) return false;
  if (landed) mpfr_set(landed, x.get(), MPFR_RNDN);
  return true;
}

}  // namespace

ov::ScriptStatus narrow_root(const std::vector<ExactInt>& P, IsolatedRoot& r, long bits) {
  if (r.exact() || narrow_enough(r, bits)) return ov::Ok{};
  if (OV_TRY(bracketed_by_newton(P, r, bits))) return ov::Ok{};
  // Otherwise every step is checked, and the interval halved where a step does not gain.
  const int sign_lo = OV_TRY(sign_at(P, r.lo));
  if (sgn(r.lo) < 0 && sgn(r.hi) > 0) {
    const int s = OV_TRY(sign_at(P, Rational(0)));
    if (s == 0) {
      r = IsolatedRoot{Rational(0), Rational(0)};
      return ov::Ok{};
    }
    (s == sign_lo ? r.lo : r.hi) = 0;
  }
  OV_TRY(leave_zero(P, r, sign_lo));
  const mpfr_prec_t precision = static_cast<mpfr_prec_t>(bits) + kGuardBits;
  MpReal x(precision), y(precision), previous(precision), delta(precision), t(precision);
  mpfr_set_q(x.get(), Rational((r.lo + r.hi) / 2).get_mpq_t(), MPFR_RNDN);
  mpfr_set_zero(y.get(), 1);
  // Every pass at least halves the interval, which lies on one side of 0: `bits` passes
  // and as many as the binades of its width over its end nearest 0 narrow it for certain.
  // Newton's steps, each about doubling the bits, mostly take far fewer.
  long most_steps = 0;
  if (!r.exact()) {
    const Rational near = sgn(r.lo) > 0 ? r.lo : Rational(-r.hi);
    most_steps = bits + 2 + static_cast<long>(bit_length_difference((r.hi - r.lo) / near));
  }
  for (long step = 0; step < most_steps && !r.exact() && !narrow_enough(r, bits); ++step) {
    const Rational width = r.hi - r.lo;
    mpfr_set(previous.get(), x.get(), MPFR_RNDN);
    mpfr_set_zero(y.get(), 1);
    OV_TRY(newton_steps(P, x.get(), y.get(), 1, precision));
    bool bracketed = false;
    int left = 0;  // 1 where the step left the interval above it, -1 below
    if (mpfr_number_p(x.get())) {
      const Rational landing = rational_of(x.get());
      left = landing >= r.hi ? 1 : landing <= r.lo ? -1 : 0;
      mpfr_abs(t.get(), x.get(), MPFR_RNDU);
      mpfr_div_2ui(t.get(), t.get(), static_cast<unsigned long>(precision - 4), MPFR_RNDU);
      const Rational rounding = rational_of(t.get());
      // A landing past an end by less than the precision's rounding is kept: a root far
      // closer to an end than the precision (an end that is a short rational, as one near
      // a decimal of few digits meets) draws every step from the middle just past it, and
      // halving alone would take a pass a bit; from there, the next step brackets the
      // root within the precision.
      if (r.lo - rounding < landing && landing < r.hi + rounding) {
        // The root lies within about the square of the step of where it landed: twice the
        // step, and the precision's own rounding, bracket it once the steps converge.
        mpfr_sub(delta.get(), x.get(), previous.get(), MPFR_RNDU);
        mpfr_abs(delta.get(), delta.get(), MPFR_RNDU);
        mpfr_mul_2ui(delta.get(), delta.get(), 1, MPFR_RNDU);
        if (mpfr_less_p(delta.get(), t.get())) mpfr_set(delta.get(), t.get(), MPFR_RNDN);
        const Rational half = rational_of(delta.get());
        const Rational a = landing - half, b = landing + half;
        const int side_a = OV_TRY(side_of(P, r, sign_lo, a));
        const int side_b = side_a > 0 ? OV_TRY(side_of(P, r, sign_lo, b)) : -1;
        if (side_a == 0) {
          r = IsolatedRoot{a, a};
        } else if (side_b == 0) {
          r = IsolatedRoot{b, b};
        } else if (side_a < 0) {
          r.hi = a;
        } else if (side_b > 0) {
          r.lo = b;
        } else {
          r = IsolatedRoot{std::max(a, r.lo), std::min(b, r.hi)};
        }
        bracketed = true;
      }
    }
    // Halved besides where the step left the interval, met a critical point of P, or
    // gained less than halving would: every pass gains a bit at least.
    if (bracketed && (r.exact() || narrow_enough(r, bits) || (r.hi - r.lo) * 2 <= width)) continue;
    const Rational mid = (r.lo + r.hi) / 2;
    const int side = OV_TRY(side_of(P, r, sign_lo, mid));
    if (side == 0) {
      r = IsolatedRoot{mid, mid};
    } else {
      (side > 0 ? r.lo : r.hi) = mid;
    }
    // A step that left the interval past an end starts the next from that end: the root
    // lies between, and beside a root close to that end, Newton's steps from the middle
    // would overshoot it again and again, while from the end they converge on it.
    if (!bracketed) mpfr_set_q(x.get(), (left > 0 ? r.hi : left < 0 ? r.lo : mid).get_mpq_t(), MPFR_RNDN);
  }
  if (!r.exact() && !narrow_enough(r, bits)) return ov::ScriptError::other("a root's interval did not narrow as it halved");
  return ov::Ok{};
}

ov::ScriptStatus root_at_precision(const std::vector<ExactInt>& P, IsolatedRoot& r, mpfr_ptr x) {
  const long bits = static_cast<long>(mpfr_get_prec(x)) + 2;
  // Where Newton's steps settle inside the interval and a hair about them brackets the
  // root, the point they settled on is the root at this precision.
  if (!r.exact() && !narrow_enough(r, bits) && OV_TRY(bracketed_by_newton(P, r, bits, x))) return ov::Ok{};
  OV_TRY(narrow_root(P, r, bits));
  mpfr_set_q(x, Rational((r.lo + r.hi) / 2).get_mpq_t(), MPFR_RNDN);
  return ov::Ok{};
}

ScriptResultOf<double> nearest_double(const std::vector<ExactInt>& P, IsolatedRoot& r) {
  if (r.exact()) return ov::rational_to_float(r.lo);
  // 2^-64 of the root wide, the interval's ends round alike or to adjacent doubles, and a
  // sign at the point their cells meet settles it.
  OV_TRY(narrow_root(P, r, 64));
  if (r.exact()) return ov::rational_to_float(r.lo);
  std::optional<int> sign_lo;
  RootBracket bracket{r.lo, r.hi, true, true, ov::rational_to_float(r.lo), ov::rational_to_float(r.hi)};
  return nearest_double_of_root(std::move(bracket), [&](const Rational& t) -> ScriptResultOf<int> {
    if (!sign_lo) sign_lo = OV_TRY(sign_at(P, r.lo));
    return side_of(P, r, *sign_lo, t);
  });
}

IsolatedRoot scaled_root(const IsolatedRoot& root, const Rational& factor) {
  return IsolatedRoot{root.lo * factor, root.hi * factor};
}

}  // namespace la
