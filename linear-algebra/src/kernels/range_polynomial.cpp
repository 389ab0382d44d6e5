#include "la/range_polynomial.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <span>

#include "kernels/exact_support.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/polynomial_kernels.hpp"
#include "ov/builtins.hpp"
#include "ov/ops.hpp"

namespace la {

namespace {

WideDouble wide_horner(std::span<const WideDouble> c, WideDouble x) {
  WideDouble acc(0.0);
  for (const WideDouble& ci : c) acc = acc * x + ci;
  return acc;
}

}  // namespace

WideDouble wide_power(double ax, std::int64_t k) {
  if (k == 0) return WideDouble(1.0);
  if (ax == 0.0) return WideDouble(0.0);
  const WideDouble base(ax);
  return WideDouble(std::pow(base.significand(), static_cast<double>(k)), base.exponent() * k);
}

ov::ScriptResultOf<RangePolynomial> RangePolynomial::of(const ScriptValue& coefficients) {
  return of_doubles(OV_TRY(coefficient_doubles(coefficients)));
}

RangePolynomial RangePolynomial::of_doubles(std::span<const double> c) {
  std::size_t lead = 0;
  while (c.size() - lead > 1 && c[lead] == 0) ++lead;
  RangePolynomial p;
  p.plain_.assign(c.begin() + static_cast<std::ptrdiff_t>(lead), c.end());
  p.wide_.reserve(p.plain_.size());
  for (double ci : p.plain_) {
    p.wide_.push_back(wide_of_decimal(ci));
    p.plain_exact_ = p.plain_exact_ && normal_or_zero(ci);
  }
  return p;
}

std::int64_t RangePolynomial::size_exponent() const {
  WideDouble largest(0.0);
  for (const WideDouble& c : wide_) {
    if (smaller_magnitude(largest, c)) largest = c;
  }
  return largest.is_zero() ? 0 : largest.exponent();
}

ov::ScriptResultOf<RangePolynomial> RangePolynomial::derivative() const {
  RangePolynomial d;
  d.plain_exact_ = plain_exact_;
  if (size() <= 1) {
    d.plain_ = {0.0};
    d.wide_ = {WideDouble(0.0)};
    return d;
  }
  const std::size_t n = size() - 1;
  OV_TRY(charge_steps(n));
  for (std::size_t i = 0; i < n; ++i) {
    const auto power = static_cast<double>(n - i);
    d.plain_.push_back(plain_[i] * power);
    d.wide_.push_back(wide_[i] * WideDouble(power));
    d.plain_exact_ = d.plain_exact_ && normal_or_zero(d.plain_.back());
  }
  return d;
}

bool RangePolynomial::plain_value(double x, double& value) const {
  if (!plain_exact_) return false;
  // Only a product can lose digits on the way: a sum that lands below the normal range
  // is exact, and one past it stays infinite.
  double acc = 0.0;
  bool in_range = true;
  for (double c : plain_) {
    const double product = acc * x;
    if (below_normal_range(product) && acc != 0.0 && x != 0.0) in_range = false;
    acc = product + c;
  }
  value = acc;
  return in_range && std::isfinite(acc);
}

ov::ScriptResultOf<WideDouble> RangePolynomial::at(double x) const {
  OV_TRY(charge_steps(2 * size()));
  double value = 0.0;
  if (plain_value(x, value)) return WideDouble(value);
  return wide_horner(wide_, WideDouble(x));
}

ov::ScriptResultOf<int> RangePolynomial::sign_at(double x) const {
  OV_TRY(charge_steps(2 * size()));
  double value = 0.0;
  if (!plain_value(x, value)) value = wide_horner(wide_, WideDouble(x)).significand();
  return (value > 0.0) - (value < 0.0);
}

ov::ScriptResultOf<WideDouble> RangePolynomial::at(WideDouble x) const {
  const double d = x.to_double();
  if (normal_or_zero(d)) return at(d);
  OV_TRY(charge_steps(2 * size()));
  return wide_horner(wide_, x);
}

WideDouble RangePolynomial::absolute_bound(double x) const {
  const double ax = std::fabs(x);
  const std::size_t count = size();
  std::vector<double> terms(count);
  bool in_range = plain_exact_;
  for (std::size_t i = 0; in_range && i < count; ++i) {
    const std::size_t k = count - 1 - i;
    const double power = k == 0 ? 1.0 : std::pow(ax, static_cast<double>(k));
    terms[i] = std::fabs(plain_[i]) * power;
    // A power or a term is in range when it is normal, or 0 because a factor is 0.
    in_range = normal_or_zero(power) && (power != 0.0 || ax == 0.0) && normal_or_zero(terms[i]) &&
               (terms[i] != 0.0 || power == 0.0 || plain_[i] == 0.0);
  }
  if (in_range) {
    const double sum = ov::fsum_doubles(terms);
    if (std::isfinite(sum)) return WideDouble(sum);
  }
  std::vector<WideDouble> wide_terms(count);
  for (std::size_t i = 0; i < count; ++i) {
    wide_terms[i] = wide_[i].abs() * wide_power(ax, static_cast<std::int64_t>(count - 1 - i));
  }
  std::vector<double> scratch;
  return wide_sum(wide_terms, scratch);
}

WideDouble RangePolynomial::terms_size_above(double x) const {
  // Each of the 2n roundings of the moduli's Horner's rule errs by at most 2^-53 of what
  // it rounds, where no product leaves the normal range.
  const WideDouble raise(1.0 + static_cast<double>(2 * size() + 2) * 0x1p-53);
  const double ax = std::fabs(x);
  if (plain_exact_) {
    double sum = 0.0;
    bool in_range = true;
    for (double c : plain_) {
      const double product = sum * ax;
      if (below_normal_range(product) && sum != 0.0 && ax != 0.0) in_range = false;
      sum = product + std::fabs(c);
    }
    if (in_range && std::isfinite(sum)) return WideDouble(sum) * raise;
  }
  WideDouble sum(0.0);
  for (const WideDouble& c : wide_) sum = sum * WideDouble(ax) + c.abs();
  return sum * raise;
}

namespace {

// terms_size_above lies within (4n + 4) units of 2^-53 above the sum, which absolute_bound
// rounds once: lowered by twice as many units and a few more, it lies below that rounding.
WideDouble lowered(WideDouble above, std::size_t size) {
  return above * WideDouble(1.0 - static_cast<double>(8 * size + 16) * 0x1p-53);
}

bool finite(WideDouble x) { return std::isfinite(x.significand()); }

}  // namespace

bool RangePolynomial::bound_below(double x, WideDouble factor, WideDouble v) const {
  const WideDouble above = terms_size_above(x);
  if (finite(above)) {
    if (smaller_magnitude(factor * above, v)) return true;
    if (!smaller_magnitude(factor * lowered(above, size()), v)) return false;
  }
  return smaller_magnitude(factor * absolute_bound(x), v);
}

bool RangePolynomial::bound_above(double x, WideDouble factor, WideDouble v) const {
  const WideDouble above = terms_size_above(x);
  if (finite(above)) {
    if (smaller_magnitude(v, factor * lowered(above, size()))) return true;
    if (!smaller_magnitude(v, factor * above)) return false;
  }
  return smaller_magnitude(v, factor * absolute_bound(x));
}

ov::ScriptResultOf<bool> is_simple_well_conditioned_root(const RangePolynomial& p, const RangePolynomial& derivative,
                                                         double x) {
  const WideDouble d = OV_TRY(derivative.at(x)).abs();
  OV_TRY(ov::charge_step());
  const double scale = 1e-12 * OV_TRY(runtime_max(1.0, std::fabs(x)));
  OV_TRY(ov::charge_step());
  const WideDouble right = d * WideDouble(scale);
  OV_TRY(ov::charge_step());
  const WideDouble unit(1000.0 * 2.2e-16);
  // The floor keeps the left side positive when every term is 0. For coefficients
  // below 1 it shrinks with them, as everything else here does (1e-305 (x^3 - 2x - 5)
  // keeps the verdict of x^3 - 2x - 5); it never grows, since the terms at a tiny root
  // of large coefficients can lie far below 1e-300 of their size.
  const WideDouble floor(1e-300, std::min<std::int64_t>(p.size_exponent(), 0));
  OV_TRY(charge_steps(2));
  OV_TRY(ov::charge_step());
  // unit max(bound, floor) < right: the products are rounded alike, so the larger of the
  // two is below right where each is.
  return smaller_magnitude(unit * floor, right) && p.bound_below(x, unit, right);
}

}  // namespace la
