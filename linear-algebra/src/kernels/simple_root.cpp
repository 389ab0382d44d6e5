// The root a float method came to, settled exactly: the Sturm sequence of the typed
// polynomial counts the distinct roots where the method looked, its repeated part says
// whether the one found is multiple, and the root held alone in an interval is rounded
// once to its nearest double. Only the error bound that decides whether the doubles
// vouch for the root is in floating point, at the nearest double, as the method's own
// evaluations would see it.
#include "la/simple_root.hpp"

#include <cmath>
#include <cstdint>
#include <optional>

#include "kernels/exact_support.hpp"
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
  const WideDouble error = WideDouble(units, -53) * fp.absolute_bound(x);
  const WideDouble reach = slope.abs() * WideDouble(std::fabs(x), -static_cast<std::int64_t>(kVouchedBits));
  return !smaller_magnitude(reach, error);
}

// A coefficient whose shortest decimal is its double exactly: a whole number below 2^53,
// or a multiple of 2^-8 below 2^22, whose decimal has at most 15 significant digits (two
// decimals of 15 digits never round to one double, so the shortest is that one).
bool typed_as_double(double c) {
  if (c == std::trunc(c)) return std::fabs(c) < 0x1p53;
  const double scaled = c * 256.0;
  return scaled == std::trunc(scaled) && std::fabs(scaled) < 0x1p30;
}

// The sign of p(x) by Horner's rule with its rounding errors carried along (each product
// and sum split exactly into its double and its error), which errs by at most u |p(x)|
// plus (2n u)^2 of the terms' size: decided where the value clears twice that, and the
// underflow of an error term besides. Nothing where the coefficients are not the typed
// ones, a value leaves the double range, or the value is too close to 0.
std::optional<int> sign_in_doubles(const TypedPolynomial& p, double x) {
  const std::vector<double>& c = p.doubles();
  if (!p.doubles_are_typed() || !std::isfinite(x) || c.empty()) return std::nullopt;
  const double ax = std::fabs(x);
  double s = c[0], r = 0.0, size = std::fabs(c[0]);
  for (std::size_t i = 1; i < c.size(); ++i) {
    double product = 0.0, product_error = 0.0, sum = 0.0, sum_error = 0.0;
    two_product(s, x, product, product_error);
    two_sum(product, c[i], sum, sum_error);
    r = r * x + (product_error + sum_error);
    s = sum;
    size = size * ax + std::fabs(c[i]);
  }
  const double value = s + r;
  if (!std::isfinite(value) || !std::isfinite(size)) return std::nullopt;
  const auto roundings = static_cast<double>(2 * c.size());
  // Below the normal range each step's split product may round its four partial products.
  const double bound = 2.0 * (roundings * roundings * 0x1p-106 * size + 0x1p-52 * std::fabs(value)) +
                       static_cast<double>(8 * c.size()) * 0x1p-1074;
  if (!(std::fabs(value) > bound)) return std::nullopt;
  return value > 0 ? 1 : -1;
}

}  // namespace

ScriptResultOf<TypedPolynomial> TypedPolynomial::of(const ScriptValue& coefficients) {
  TypedPolynomial p;
  p.source_ = coefficients;
  const ValueVec* items = sequence_items(coefficients);
  if (!items) return ov::ScriptError::type("coefficients must be a list of numbers");
  p.doubles_ = OV_TRY(coefficient_doubles(coefficients));
  std::size_t lead = 0;
  while (p.doubles_.size() - lead > 1 && p.doubles_[lead] == 0) ++lead;
  p.doubles_.erase(p.doubles_.begin(), p.doubles_.begin() + static_cast<std::ptrdiff_t>(lead));
  for (const ScriptValue& c : *items) {
    const bool exact = c.tag() == ov::Tag::Float ? typed_as_double(c.as_float())
                                                 : c.tag() == ov::Tag::Int && std::fabs(static_cast<double>(c.as_int())) < 0x1p53;
    p.doubles_are_typed_ = p.doubles_are_typed_ && exact;
  }
  return p;
}

ScriptResultOf<const std::vector<Rational>*> TypedPolynomial::exact() const {
  if (!exact_formed_) {
    const ValueVec* items = sequence_items(source_);
    std::vector<Rational> p;
    p.reserve(items->size());
    for (const ScriptValue& c : *items) {
      Rational value = OV_TRY(exact_rational(c, "coefficients"));
      if (p.empty() && sgn(value) == 0) continue;
      p.push_back(std::move(value));
    }
    if (p.empty()) p.push_back(Rational(0));
    exact_ = std::move(p);
    exact_formed_ = true;
  }
  return &exact_;
}

ScriptResultOf<const std::vector<ExactInt>*> TypedPolynomial::integers() const {
  if (!integers_formed_) {
    integers_ = integer_polynomial(*OV_TRY(exact()));
    integers_formed_ = true;
  }
  return &integers_;
}

ScriptResultOf<int> sign_as_typed(const TypedPolynomial& p, const Rational& x) {
  if (mpz_popcount(x.get_den_mpz_t()) == 1) {
    const double d = ov::rational_to_float(x);
    if (std::isfinite(d) && Rational(d) == x) {
      if (const std::optional<int> sign = sign_in_doubles(p, d)) return *sign;
    }
  }
  return integer_polynomial_sign(*OV_TRY(p.integers()), x);
}

ScriptResultOf<Rational> scaled_value_as_typed(const TypedPolynomial& p, const Rational& x) {
  const std::vector<ExactInt>& P = *OV_TRY(p.integers());
  OV_TRY(charge_steps(2 * P.size()));
  Rational value(0);
  for (const ExactInt& c : P) {
    value *= x;
    value += c;
  }
  return value;
}

ScriptResultOf<bool> changes_sign_exactly(const TypedPolynomial& p, double below, double above) {
  std::optional<int> lower = sign_in_doubles(p, below), upper = sign_in_doubles(p, above);
  if (lower && upper && *lower != 0 && *upper != 0) return *lower != *upper;
  const std::vector<ExactInt>& P = *OV_TRY(p.integers());
  const int exact_lower = OV_TRY(integer_polynomial_sign(P, Rational(below)));
  if (exact_lower == 0) return true;
  const int exact_upper = OV_TRY(integer_polynomial_sign(P, Rational(above)));
  return exact_upper == 0 || exact_upper != exact_lower;
}

ScriptResultOf<bool> double_holds_root(const TypedPolynomial& p, double x) {
  if (!std::isfinite(x)) return false;
  const double below = std::nextafter(x, -INFINITY), above = std::nextafter(x, INFINITY);
  if (!std::isfinite(below) || !std::isfinite(above)) return false;
  // Opposite signs beside x, where the doubles decide them, hold a root within a double
  // of x whatever p(x) is.
  const std::optional<int> lower = sign_in_doubles(p, below), upper = sign_in_doubles(p, above);
  if (lower && upper && *lower * *upper < 0) return true;
  const std::vector<ExactInt>& P = *OV_TRY(p.integers());
  if (OV_TRY(integer_polynomial_sign(P, Rational(x))) == 0) return true;
  const int exact_lower = OV_TRY(integer_polynomial_sign(P, Rational(below)));
  const int exact_upper = OV_TRY(integer_polynomial_sign(P, Rational(above)));
  return exact_lower * exact_upper < 0;
}

RootRegion window_about(double x, unsigned long bits) {
  const Rational at(x);
  Rational reach = abs(at);
  mpq_div_2exp(reach.get_mpq_t(), reach.get_mpq_t(), bits);
  return RootRegion{at - reach, at + reach, false};
}

ScriptResultOf<SettledRoot> settle_simple_root(const TypedPolynomial& typed, const RangePolynomial& fp,
                                               const RangePolynomial& fdp, double x, const RootRegion& region) {
  SettledRoot settled;
  const std::vector<Rational>& p = *OV_TRY(typed.exact());
  if (p.size() < 2 || !std::isfinite(x)) return settled;
  const SturmSequence sequence = OV_TRY(SturmSequence::of(p));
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
    // inside, at the first of lo + (hi - lo) / 2^k from which that root is counted.
    Rational step = hi - lo;
    for (;;) {
      mpq_div_2exp(step.get_mpq_t(), step.get_mpq_t(), 1);
      const Rational start = region.lo + step;
      sign_lo = OV_TRY(integer_polynomial_sign(P, start));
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
      multiple = OV_TRY(integer_polynomial_sign(integer_polynomial(repeated), root.lo)) == 0;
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
    const int at_nearest = OV_TRY(integer_polynomial_sign(P, Rational(settled.nearest)));
    const int at_x = OV_TRY(integer_polynomial_sign(P, Rational(x)));
    if (at_nearest != 0 && at_x == -at_nearest) settled.shown = x;
  }
  const WideDouble slope = OV_TRY(fdp.at(settled.nearest));
  settled.vouched = error_bound_vouches(fp, slope, settled.nearest);
  // A double that is the root itself is vouched for however wide the error bound of the
  // evaluations about it (the roots 1, ..., 20 of their product).
  if (!settled.vouched && settled.shown == settled.nearest)
    settled.vouched = OV_TRY(integer_polynomial_sign(P, Rational(settled.nearest))) == 0;
  return settled;
}

}  // namespace la
