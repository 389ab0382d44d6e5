#include "ov/dimensions.hpp"

#include <limits>
#include <numeric>

#include "lib/number_text.hpp"
#include "lib/unicode_text.hpp"

namespace ov {
namespace {

// Reduces by the gcd and moves the sign to the numerator; nothing when the
// denominator is zero or a part cannot be negated within 64 bits.
std::optional<Exponent> reduced(std::int64_t num, std::int64_t den) {
  if (den == 0) return std::nullopt;
  if (num == 0) return Exponent{0, 1};
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  if (num == kMin || den == kMin) {
    // Halve while both are even so that the negation below stays in range.
    while (num % 2 == 0 && den % 2 == 0) {
      num /= 2;
      den /= 2;
    }
    if (num == kMin || den == kMin) return std::nullopt;
  }
  if (den < 0) {
    num = -num;
    den = -den;
  }
  std::int64_t g = std::gcd(num, den);
  if (g > 1) {
    num /= g;
    den /= g;
  }
  if (num == 0) den = 1;
  return Exponent{num, den};
}

}  // namespace

std::optional<Exponent> parse_rational_text(std::string_view text) {
  std::string_view t = detail::trim_white(text);
  if (std::size_t slash = t.find('/'); slash != std::string_view::npos) {
    auto num = detail::read_int64_text(detail::trim_white(t.substr(0, slash)));
    auto den = detail::read_int64_text(detail::trim_white(t.substr(slash + 1)));
    if (!num || !den) return std::nullopt;
    return reduced(*num, *den);
  }
  if (std::size_t point = t.find('.'); point != std::string_view::npos) {
    std::string_view int_part = t.substr(0, point);
    std::string_view frac_part = t.substr(point + 1);
    const bool negative = !int_part.empty() && int_part[0] == '-';
    while (!int_part.empty() && (int_part[0] == '+' || int_part[0] == '-')) int_part.remove_prefix(1);
    if (frac_part.size() >= 19) return std::nullopt;
    std::string digits;
    digits.reserve(int_part.size() + frac_part.size());
    digits.append(int_part);
    digits.append(frac_part);
    if (digits.empty()) return std::nullopt;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
    }
    auto n = detail::read_int64_text(digits);
    if (!n) return std::nullopt;
    std::int64_t den = 1;
    for (std::size_t k = 0; k < frac_part.size(); ++k) den *= 10;
    return reduced(negative ? -*n : *n, den);
  }
  auto n = detail::read_int64_text(t);
  if (!n) return std::nullopt;
  return Exponent{*n, 1};
}

std::optional<DimensionVector> scale_dimensions(const DimensionVector& d, Exponent factor) {
  DimensionVector out;
  for (std::size_t i = 0; i < d.exps.size(); ++i) {
    std::int64_t num = 0, den = 0;
    if (__builtin_mul_overflow(factor.num, d.exps[i].num, &num) ||
        __builtin_mul_overflow(factor.den, d.exps[i].den, &den)) {
      return std::nullopt;
    }
    auto r = reduced(num, den);
    if (!r) return std::nullopt;
    out.exps[i] = *r;
  }
  return out;
}

}  // namespace ov
