// Exact dimension exponents: reading a fraction from text and raising a vector to a power.
#include <cstdint>
#include <limits>
#include <numeric>

#include "dimension_ops.hpp"
#include "ov/ascii.hpp"
#include "ov/number_text.hpp"
#include "ov/unicode_text.hpp"
#include "ov/units.hpp"

namespace ov {

namespace {

using Wide = __int128;

bool fits_int64(Wide v) {
  return v >= std::numeric_limits<std::int64_t>::min() && v <= std::numeric_limits<std::int64_t>::max();
}

// Euclid's algorithm on magnitudes; wide_gcd(0, d) is d, so reduce turns a zero numerator into
// 0/1.
Wide wide_gcd(Wide a, Wide b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    Wide t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// Reduces num/den (den != 0) to lowest terms with a positive denominator.
std::optional<RationalExponent> reduce(Wide num, Wide den) {
  if (den == 0) return std::nullopt;
  if (den < 0) num = -num, den = -den;
  Wide g = wide_gcd(num, den);
  if (g > 1) num /= g, den /= g;
  if (num == 0) den = 1;
  // The range is tested only after the division, so a product too large for 64 bits is still
  // accepted when its lowest terms fit.
  if (!fits_int64(num) || !fits_int64(den)) return std::nullopt;
  return RationalExponent{static_cast<std::int64_t>(num), static_cast<std::int64_t>(den)};
}

using ov::detail::is_ascii_digit;

}  // namespace

std::optional<RationalExponent> parse_rational_text(std::string_view text) {
  std::string_view t = detail::trim_white(text);
  if (auto slash = t.find('/'); slash != std::string_view::npos) {
    auto num = detail::read_int64_text(detail::trim_white(t.substr(0, slash)));
    auto den = detail::read_int64_text(detail::trim_white(t.substr(slash + 1)));
    if (!num || !den || *den == 0) return std::nullopt;
    return reduce(*num, *den);
  }
  if (auto point = t.find('.'); point != std::string_view::npos) {
    std::string_view int_part = t.substr(0, point);
    std::string_view frac_part = t.substr(point + 1);
    // The sign is noted before it is cut off, since "-0.5" has an integer part of 0 that could not
    // carry it.
    const bool negative = !t.empty() && t.front() == '-';
    if (!int_part.empty() && (int_part.front() == '+' || int_part.front() == '-')) int_part.remove_prefix(1);
    // A lone point or sign with a point has no digits and is refused. At most 18 fraction digits
    // pass, so the denominator is at most 10^18, which fits 64 bits.
    if (int_part.size() + frac_part.size() == 0 || frac_part.size() >= 19) return std::nullopt;
    Wide n = 0;
    for (std::string_view part : {int_part, frac_part}) {
      for (char c : part) {
        if (!is_ascii_digit(c)) return std::nullopt;
        n = n * 10 + (c - '0');
        // Testing after each digit keeps n small enough that the next step cannot overflow 128
        // bits.
        if (n > Wide(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
      }
    }
    Wide den = 1;
    for (std::size_t k = 0; k < frac_part.size(); ++k) den *= 10;
    // "-1.50" gives n = 150 and den = 100, which reduces to -3/2.
    return reduce(negative ? -n : n, den);
  }
  auto n = detail::read_int64_text(t);
  if (!n) return std::nullopt;
  return reduce(*n, 1);
}

std::optional<DimensionVector> scale_dimensions(const DimensionVector& d, RationalExponent p) {
  DimensionVector out;
  for (std::size_t i = 0; i < d.exps.size(); ++i) {
    // Each product of two 64-bit values fits in 128 bits. Length 2 raised to 1/2 gives 2/2, stored
    // as 1/1.
    auto e = reduce(Wide(p.num) * d.exps[i].num, Wide(p.den) * d.exps[i].den);
    if (!e) return std::nullopt;
    out.exps[i] = *e;
  }
  return out;
}

std::optional<DimensionVector> combine_dimensions(const DimensionVector& a, const DimensionVector& b, bool divide) {
  DimensionVector out;
  for (std::size_t i = 0; i < a.exps.size(); ++i) {
    const RationalExponent x = a.exps[i], y = b.exps[i];
    Wide cross = Wide(y.num) * x.den;
    // Multiplying units adds exponents over a common denominator, and dividing subtracts them: 1/2
    // and 1/3 give (3 + 2)/6 = 5/6, or (3 - 2)/6 = 1/6.
    auto e = reduce(Wide(x.num) * y.den + (divide ? -cross : cross), Wide(x.den) * y.den);
    if (!e) return std::nullopt;
    out.exps[i] = *e;
  }
  return out;
}

}  // namespace ov
