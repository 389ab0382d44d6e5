// A finite double as the integer significand and power of two its format holds it as, and
// a normal double as a significand in [1, 2) and a power of two: the one split the kernels
// read a double by, for its exact value (a dyadic point of complex_evaluation), the ends of
// its rounding cell (rational_polynomials) and the numbers with no bound on their exponent
// (wide_double). Private to the kernels; header only.
#pragma once

#include <bit>
#include <cstdint>

#include "ov/double_range.hpp"

namespace la {

namespace double_format {
// The 52 stored bits of the fraction, then 11 of the exponent field (biased by 1023; 0 for
// zeros and subnormals, 2047 for infinities and NaNs), then the sign.
inline constexpr int kFractionBits = 52;
inline constexpr std::int64_t kBias = 1023;
inline constexpr std::int64_t kLargestField = 0x7FF;

inline std::int64_t exponent_field(std::uint64_t bits) {
  return static_cast<std::int64_t>((bits >> kFractionBits) & kLargestField);
}
}  // namespace double_format

// d = significand 2^exponent for a finite d, read from its bits: |significand| below
// 2^53 and of d's sign (0 for either zero), exponent at least -1074. 2^exponent is the
// spacing of the doubles at and above |d| within its binade: |significand| is at least
// 2^52 in the normal range, and below it the exponent is -1074 and the significand the
// stored fraction alone.
struct SignificandAndExponent {
  std::int64_t significand = 0;
  std::int64_t exponent = 0;
};

inline SignificandAndExponent significand_and_exponent(double d) {
  using namespace double_format;
  const auto bits = std::bit_cast<std::uint64_t>(d);
  const std::int64_t field = exponent_field(bits);
  const auto fraction = static_cast<std::int64_t>(bits & ((std::uint64_t{1} << kFractionBits) - 1));
  const std::int64_t magnitude = field == 0 ? fraction : fraction | (std::int64_t{1} << kFractionBits);
  const std::int64_t exponent = field == 0 ? ov::kLeastSubnormalExponent : field - kBias - kFractionBits;
  return {bits >> 63 ? -magnitude : magnitude, exponent};
}

// Whether d is a normal double: not a zero, a subnormal, an infinity or a NaN.
inline bool normal_format(double d) {
  using namespace double_format;
  const std::int64_t field = exponent_field(std::bit_cast<std::uint64_t>(d));
  return field != 0 && field != kLargestField;
}

// A normal d as unit 2^exponent, unit of d's sign with 1 <= |unit| < 2: d with the
// exponent field of 1, exactly and without a rounding operation.
struct UnitAndExponent {
  double unit = 0.0;
  std::int64_t exponent = 0;
};

inline UnitAndExponent normal_unit_and_exponent(double d) {
  using namespace double_format;
  const auto bits = std::bit_cast<std::uint64_t>(d);
  const std::uint64_t unit_bits = (bits & ~(static_cast<std::uint64_t>(kLargestField) << kFractionBits)) |
                                  (static_cast<std::uint64_t>(kBias) << kFractionBits);
  return UnitAndExponent{std::bit_cast<double>(unit_bits), exponent_field(bits) - kBias};
}

// Whether unit 2^k is a normal double that adding k to the exponent field of unit forms
// exactly: 1 <= |unit| < 2 and -1022 <= k <= 1023.
inline bool scales_by_exponent_field(double unit, std::int64_t k) {
  using namespace double_format;
  return k >= 1 - kBias && k <= kBias && exponent_field(std::bit_cast<std::uint64_t>(unit)) == kBias;
}

// unit 2^k where scales_by_exponent_field(unit, k) holds.
inline double unit_times_power_of_two(double unit, std::int64_t k) {
  using namespace double_format;
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(unit) + (static_cast<std::uint64_t>(k) << kFractionBits));
}

}  // namespace la
