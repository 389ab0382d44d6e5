// A finite double as the integer significand and power of two its format holds it as: the
// one split the kernels read a double by, for its exact value (a dyadic point of
// complex_evaluation) and the ends of its rounding cell (rational_polynomials). Private to
// the kernels; header only.
#pragma once

#include <bit>
#include <cstdint>

namespace la {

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
  const auto bits = std::bit_cast<std::uint64_t>(d);
  const auto field = static_cast<std::int64_t>((bits >> 52) & 0x7FF);
  const auto fraction = static_cast<std::int64_t>(bits & ((std::uint64_t{1} << 52) - 1));
  const std::int64_t magnitude = field == 0 ? fraction : fraction | (std::int64_t{1} << 52);
  return {bits >> 63 ? -magnitude : magnitude, field == 0 ? -1074 : field - 1075};
}

}  // namespace la
