// Exact exponents of the eight base dimensions of a physical kind or unit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ov {

// A reduced fraction of two signed 64-bit integers with a positive denominator; 0 is 0/1.
struct Exponent {
  std::int64_t num = 0;
  std::int64_t den = 1;
  friend bool operator==(const Exponent&, const Exponent&) = default;
};

// Mass, length, time, electric current, temperature, amount of substance,
// luminous intensity, angle — in that order.
struct DimensionVector {
  std::array<Exponent, 8> exps{};
  friend bool operator==(const DimensionVector&, const DimensionVector&) = default;
};

// "2", " -3 / 6 ", "0.10", ".5", "5." — no exponent notation, no inner blanks.
// Nothing for an unreadable text, a zero denominator or a part beyond 64 bits.
std::optional<Exponent> parse_rational_text(std::string_view text);

// Every exponent multiplied by p/q (q != 0). Nothing when a product leaves the 64-bit range.
std::optional<DimensionVector> scale_dimensions(const DimensionVector& d, Exponent factor);

}  // namespace ov
