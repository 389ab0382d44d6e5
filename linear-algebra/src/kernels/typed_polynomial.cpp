// A polynomial as typed, held as doubles with the low parts of its decimals, and its
// signs near a double: from its expansion in doubles with every rounding bounded where
// that decides them, and exactly otherwise. The bounds are those of Horner's rule and of
// its compensated form (Graillat, Langlois and Louvet) in units u = 2^-53, with margins of
// at least a factor of two, so that a sign they give is the exact one.
#include "la/typed_polynomial.hpp"

#include <algorithm>
#include <array>
#include <bitset>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "kernels/exact_support.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/own_scale.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/scaled_integers.hpp"

namespace la {

using ov::ExactInt;
using ov::Rational;
using ov::ScriptResultOf;

namespace {

constexpr double kUnit = 0x1p-53;
// How far a low part may lie from the decimal's remainder past its double, relative to
// the coefficient (the double-double division or product that forms it errs by about
// 2^-103).
constexpr double kLowPartError = 0x1p-100;

// The exact r - d rounded once.
double rounded_remainder(const Rational& r, double d) { return ov::rational_to_float(r - Rational(d)); }

// 10^e at unit scale as a pair of doubles, high + low within 2^-106 of 10^e 2^-scale,
// formed exactly once a thread asks for it; for the exponents a shortest decimal can have.
struct ScaledPowerOfTen {
  double high = 0.0, low = 0.0;
  int scale = 0;
};
constexpr int kLeastPowerOfTen = -350, kGreatestPowerOfTen = 310;

const ScaledPowerOfTen& scaled_power_of_ten(int e) {
  constexpr std::size_t kCount = kGreatestPowerOfTen - kLeastPowerOfTen + 1;
  thread_local std::array<ScaledPowerOfTen, kCount> powers;
  thread_local std::bitset<kCount> formed;
  const auto i = static_cast<std::size_t>(e - kLeastPowerOfTen);
  if (!formed[i]) {
    ExactInt magnitude;
    mpz_ui_pow_ui(magnitude.get_mpz_t(), 10, static_cast<unsigned long>(e < 0 ? -e : e));
    Rational power = e < 0 ? Rational(ExactInt(1), magnitude) : Rational(magnitude);
    // 10^e lies within [2^floor(e log2 10), 2^(floor + 1)); at that scale it is near 1.
    const int scale = static_cast<int>(std::floor(e * 3.321928094887362));
    if (scale >= 0) mpq_div_2exp(power.get_mpq_t(), power.get_mpq_t(), static_cast<mp_bitcnt_t>(scale));
    else mpq_mul_2exp(power.get_mpq_t(), power.get_mpq_t(), static_cast<mp_bitcnt_t>(-scale));
    ScaledPowerOfTen& p = powers[i];
    p.high = ov::rational_to_float(power);
    p.low = rounded_remainder(power, p.high);
    p.scale = scale;
    formed[i] = true;
  }
  return powers[i];
}

// The shortest decimal of c minus c, within 2^-100 of c. Its digits D (below 10^17) and
// power of ten 10^e: D = Dh + Dl exactly, and D 10^e - c in doubles with the rounding
// errors of the product or quotient kept. For |e| <= 22, 10^|e| is a double (the remainder
// of a correctly rounded quotient is a double, and c lies within two units of Dh 10^e, so
// that their difference is exact); further out, 10^e is a pair of doubles at unit scale and
// c is brought to that scale, exactly (a subnormal c too), and the difference back, which
// below the normal range rounds to the least subnormal.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The shortest decimal of c where it has at most 15 significant digits and some places
// after the point, found by a few products: no two decimals of 15 digits read as one
// double, so one that reads as c is the shortest, and the first count of places at which
// c times its power of ten rounds to a whole number that reads back as c gives its digits.
// Nothing elsewhere (a whole number, longer digits, or a magnitude outside 1e-7 to 1e15).
std::optional<ShortestDecimal> short_decimal(double c) {
  const double magnitude = std::fabs(c);
  if (!(magnitude >= 1e-7 && magnitude < 1e15) || c == std::trunc(c)) return std::nullopt;
  for (int places = 1; places < static_cast<int>(std::size(kPowersOfTen)); ++places) {
    const double scaled = c * kPowersOfTen[places];
    if (!(std::fabs(scaled) < 1e15)) return std::nullopt;
    const double whole = std::nearbyint(scaled);
    if (whole / kPowersOfTen[places] == c) return ShortestDecimal{static_cast<std::int64_t>(whole), -places};
  }
  return std::nullopt;
}

double decimal_low_part(double c) {
  const std::optional<ShortestDecimal> short_form = short_decimal(c);
  const ShortestDecimal decimal = short_form ? *short_form : shortest_decimal(c);
  const int e = decimal.exponent;
  if (e < kLeastPowerOfTen || e > kGreatestPowerOfTen) return rounded_remainder(shortest_decimal_rational(c), c);
  const double high = static_cast<double>(decimal.digits);
  const double low = static_cast<double>(decimal.digits - static_cast<std::int64_t>(high));
  if (e < -22 || e > 22) {
    const ScaledPowerOfTen& power = scaled_power_of_ten(e);
    const double unit_c = std::ldexp(c, -power.scale);
    double p = 0.0, p_error = 0.0;
    two_product(high, power.high, p, p_error);
    return std::ldexp(((p - unit_c) + p_error) + (low * power.high + high * power.low), power.scale);
  }
  const double power = kPowersOfTen[e < 0 ? -e : e];
  if (e >= 0) {
    double p = 0.0, p_error = 0.0, q = 0.0, q_error = 0.0;
    two_product(high, power, p, p_error);
    two_product(low, power, q, q_error);
    return (((p - c) + q) + p_error) + q_error;
  }
  const double quotient = high / power;
  double t = 0.0, t_error = 0.0;
  two_product(quotient, power, t, t_error);
  const double remainder = ((high - t) - t_error) + low;
  return (quotient - c) + remainder / power;
}

// p(x) by Horner's rule with each product's and sum's rounding error split off exactly
// and summed apart with the coefficients' low parts: p(x) lies within `bound` of
// high + low. The compensated scheme errs by u |p(x)| + gamma(2n)^2 of the terms' size
// (the low parts adding u gamma(2n) more, and their own error 2^-100 of the size); where
// a split product or a low part underflows, by a few units of the least subnormal for each
// step, grown by at most |x| for each step after it.
struct Compensated {
  double high = 0.0, low = 0.0, bound = 0.0;
  // The same underflow allowance, for the other sums formed about x.
  double underflow = 0.0;
};

std::optional<Compensated> compensated_value(const TypedPolynomial& p, double x) {
  const std::vector<double>& c = p.doubles();
  const std::vector<double>& lows = p.lows();
  if (c.empty() || !std::isfinite(x)) return std::nullopt;
  const double ax = std::fabs(x);
  double s = c[0], r = lows[0], size = std::fabs(c[0]), growth = 1.0;
  for (std::size_t i = 1; i < c.size(); ++i) {
    double product = 0.0, product_error = 0.0, sum = 0.0, sum_error = 0.0;
    two_product(s, x, product, product_error);
    two_sum(product, c[i], sum, sum_error);
    r = r * x + ((product_error + sum_error) + lows[i]);
    s = sum;
    size = size * ax + std::fabs(c[i]);
    growth *= std::max(1.0, ax);
  }
  const auto steps = static_cast<double>(2 * c.size());
  Compensated v;
  v.high = s;
  v.low = r;
  v.underflow = 16.0 * steps * steps * kSubnormalSpacing * growth;
  v.bound = 2.0 * kUnit * std::fabs(s + r) + (2.0 * steps * steps * kUnit * kUnit + 2.0 * kLowPartError) * size +
            v.underflow;
  if (!std::isfinite(s + r) || !std::isfinite(v.bound)) return std::nullopt;
  return v;
}

std::optional<int> sign_of(double value, double bound) {
  if (!(std::fabs(value) > bound)) return std::nullopt;
  return value > 0.0 ? 1 : -1;
}

}  // namespace

std::optional<int> sign_in_doubles(const TypedPolynomial& p, double x) {
  const std::optional<Compensated> v = compensated_value(p, x);
  if (!v) return std::nullopt;
  return sign_of(v->high + v->low, v->bound + 2.0 * kUnit * std::fabs(v->high + v->low));
}

ScriptResultOf<TypedPolynomial> TypedPolynomial::of(const ScriptValue& coefficients) {
  return of(coefficients, OV_TRY(coefficient_doubles(coefficients)));
}

ScriptResultOf<TypedPolynomial> TypedPolynomial::of(const ScriptValue& coefficients, std::span<const double> doubles) {
  TypedPolynomial p;
  p.source_ = coefficients;
  const ValueVec* items = sequence_items(coefficients);
  if (!items || items->size() != doubles.size()) return ov::ScriptError::type("coefficients must be a list of numbers");
  std::size_t lead = 0;
  while (doubles.size() - lead > 1 && doubles[lead] == 0) ++lead;
  p.doubles_.assign(doubles.begin() + static_cast<std::ptrdiff_t>(lead), doubles.end());
  p.lows_.reserve(p.doubles_.size());
  for (std::size_t i = lead; i < items->size(); ++i) {
    const ScriptValue& item = (*items)[i];
    const double d = doubles[i];
    double low = 0.0;
    if (item.tag() == ov::Tag::Float) {
      if (!typed_as_double(d)) low = decimal_low_part(d);
    } else if (!(item.tag() == ov::Tag::Int && std::fabs(static_cast<double>(item.as_int())) < 0x1p53)) {
      low = rounded_remainder(OV_TRY(exact_rational(item, "coefficients")), d);
    }
    p.lows_.push_back(low);
    const bool exact = item.tag() == ov::Tag::Float ? typed_as_double(d) : low == 0.0;
    p.doubles_are_typed_ = p.doubles_are_typed_ && exact;
  }
  return p;
}

std::optional<TypedPolynomial> TypedPolynomial::of_integers(std::span<const ExactInt> coefficients) {
  TypedPolynomial p;
  ExactInt rest;
  for (const ExactInt& c : coefficients) {
    // The leading 53 bits, and what lies past them, each truncated: within 2^-105 of c
    // together, and the low part within a unit of its last place.
    const double d = mpz_get_d(c.get_mpz_t());
    if (!std::isfinite(d)) return std::nullopt;
    rest = c - ExactInt(d);
    const double low = mpz_get_d(rest.get_mpz_t());
    p.doubles_.push_back(d);
    p.lows_.push_back(low);
    p.doubles_are_typed_ = p.doubles_are_typed_ && low == 0.0;
    p.exact_.emplace_back(c);
  }
  if (p.doubles_.empty()) return std::nullopt;
  p.integers_.assign(coefficients.begin(), coefficients.end());
  p.exact_formed_ = p.integers_formed_ = true;
  return p;
}

ScriptResultOf<const std::vector<Rational>*> TypedPolynomial::exact() const {
  if (!exact_formed_) {
    const ValueVec* items = sequence_items(source_);
    std::vector<Rational> p;
    p.reserve(items->size());
    for (const ScriptValue& c : *items) {
      // A double that is its own shortest decimal is taken as it is, without its text.
      Rational value = c.tag() == ov::Tag::Float && typed_as_double(c.as_float()) ? Rational(c.as_float())
                                                                                 : OV_TRY(exact_rational(c, "coefficients"));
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
    if (doubles_are_typed_) {
      // Whole numbers and multiples of 2^-8 (typed_as_double): times 2^8 they are whole,
      // and exactly so in doubles.
      integers_.clear();
      for (double d : doubles_) integers_.emplace_back(d * 256.0);
    } else {
      integers_ = scale_to_integers(*OV_TRY(exact())).nums;
    }
    integers_formed_ = true;
  }
  return &integers_;
}

ScriptResultOf<const SturmSequence*> TypedPolynomial::sturm_sequence() const {
  if (!sturm_) sturm_ = OV_TRY(SturmSequence::of(*OV_TRY(exact())));
  return &*sturm_;
}

std::optional<TypedExpansion> TypedExpansion::about(const TypedPolynomial& p, double x) {
  const std::optional<Compensated> value = compensated_value(p, x);
  if (!value) return std::nullopt;
  const std::vector<double>& c = p.doubles();
  const std::size_t n = c.size() - 1;
  // The Taylor shift: after pass j, a[n - j] is b_j. Each of its numbers is formed by at
  // most 2n + 2 roundings of sums of products, so it errs by gamma(2n + 2) of the same
  // sums of the moduli, and the low parts left out add u of those; (4n + 8) u covers both.
  std::vector<double> a(c), moduli(c.size());
  const double ax = std::fabs(x);
  for (std::size_t i = 0; i < c.size(); ++i) moduli[i] = std::fabs(c[i]);
  TypedExpansion e;
  e.x_ = x;
  e.value_high_ = value->high;
  e.value_low_ = value->low;
  e.b_.assign(n + 1, 0.0);
  e.errors_.assign(n + 1, 0.0);
  e.b_[0] = value->high + value->low;
  e.errors_[0] = value->bound;
  const double relative = static_cast<double>(4 * n + 8) * kUnit;
  for (std::size_t j = 0; j <= n; ++j) {
    for (std::size_t i = 1; i + j <= n; ++i) {
      a[i] += a[i - 1] * x;
      moduli[i] += moduli[i - 1] * ax;
    }
    if (j == 0) continue;
    e.b_[j] = a[n - j];
    e.errors_[j] = relative * moduli[n - j] + value->underflow;
    if (!std::isfinite(e.b_[j]) || !std::isfinite(e.errors_[j])) return std::nullopt;
  }
  return e;
}

namespace {

// sum_{j >= 1} terms(j) t^j for t >= 0 by Horner's rule, raised by (2n + 4) u for its own
// rounding.
template <class Term>
double power_sum(std::size_t n, double t, Term term) {
  double sum = 0.0;
  for (std::size_t j = n; j >= 1; --j) sum = (sum + term(j)) * t;
  return sum * (1.0 + static_cast<double>(2 * n + 4) * kUnit);
}

}  // namespace

std::optional<int> TypedExpansion::sign_at(double h) const {
  const std::size_t n = b_.size() - 1;
  double t = 0.0;
  for (std::size_t j = n; j >= 1; --j) t = (t + b_[j]) * h;
  double v = 0.0, v_error = 0.0;
  two_sum(value_high_, t, v, v_error);
  v += v_error + value_low_;
  // The b_j's errors, and the rounding of t: (2n + 4) u of its terms' moduli.
  const double rounding = static_cast<double>(2 * n + 4) * kUnit;
  const double bound = errors_[0] + 2.0 * kUnit * std::fabs(v) +
                       power_sum(n, std::fabs(h), [&](std::size_t j) { return errors_[j] + rounding * std::fabs(b_[j]); });
  return sign_of(v, bound);
}

std::optional<int> TypedExpansion::sign_within(double r) const {
  const std::size_t n = b_.size() - 1;
  const double bound = errors_[0] + 2.0 * kUnit * std::fabs(b_[0]) +
                       power_sum(n, r, [&](std::size_t j) { return std::fabs(b_[j]) + errors_[j]; });
  return sign_of(b_[0], bound);
}

std::optional<int> TypedExpansion::slope_sign_within(double r) const {
  const std::size_t n = b_.size() - 1;
  if (n == 0) return std::nullopt;
  // p'(x + h) = sum j b_j h^(j - 1): within sum_{j >= 2} j |b_j| r^(j - 1) of b_1.
  const double reach =
      n < 2 ? 0.0
            : power_sum(n - 1, r, [&](std::size_t j) { return static_cast<double>(j + 1) * (std::fabs(b_[j + 1]) + errors_[j + 1]); });
  return sign_of(b_[1], errors_[1] + reach);
}

double TypedExpansion::newton_step() const {
  if (b_.size() < 2 || b_[1] == 0.0) return std::numeric_limits<double>::quiet_NaN();
  return x_ - b_[0] / b_[1];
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
  below = within_double_range(below);
  above = within_double_range(above);
  std::optional<int> lower = sign_in_doubles(p, below), upper = sign_in_doubles(p, above);
  if (lower && upper) return *lower != *upper;
  const std::vector<ExactInt>& P = *OV_TRY(p.integers());
  const int exact_lower = lower ? *lower : OV_TRY(integer_polynomial_sign(P, Rational(below)));
  if (exact_lower == 0) return true;
  const int exact_upper = upper ? *upper : OV_TRY(integer_polynomial_sign(P, Rational(above)));
  return exact_upper == 0 || exact_upper != exact_lower;
}

ScriptResultOf<bool> double_holds_root(const TypedPolynomial& p, double x) {
  if (!std::isfinite(x)) return false;
  // p(0) is the constant coefficient, 0 as typed where its double is.
  if (x == 0.0 && p.doubles().back() == 0.0) return true;
  // At the range's end the neighbour past it is the end itself.
  const double below = neighbour_within_range(x, -INFINITY), above = neighbour_within_range(x, INFINITY);
  // Opposite signs beside x hold a root within a double of x whatever p(x) is; the same
  // signs there and a value at x that is not 0 hold none.
  const std::optional<int> lower = sign_in_doubles(p, below), upper = sign_in_doubles(p, above);
  if (lower && upper && *lower != *upper) return true;
  const std::optional<int> at = lower && upper ? sign_in_doubles(p, x) : std::nullopt;
  if (at) return false;
  const std::vector<ExactInt>& P = *OV_TRY(p.integers());
  if (OV_TRY(integer_polynomial_sign(P, Rational(x))) == 0) return true;
  const int exact_lower = lower ? *lower : OV_TRY(integer_polynomial_sign(P, Rational(below)));
  const int exact_upper = upper ? *upper : OV_TRY(integer_polynomial_sign(P, Rational(above)));
  return exact_lower * exact_upper < 0;
}

}  // namespace la
