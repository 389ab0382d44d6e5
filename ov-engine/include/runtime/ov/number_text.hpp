// Strict readers of decimal number texts shared by the engine's parsers. None depends
// on the C locale; every rounding is correct to nearest.
// Implemented in src/text/number_text.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ov::detail {

// [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)? and nothing else.
// Beyond the double range gives +-infinity, below the smallest subnormal +-0.
std::optional<double> read_decimal(std::string_view s);

// The standard floating reader: read_decimal, or "inf", "infinity", "nan" in any letter
// case after an optional sign.
std::optional<double> read_standard_float(std::string_view s);

// [+-]? digits, within the signed 64-bit range ("-0" is 0).
std::optional<std::int64_t> read_int64_text(std::string_view s);

// The end of the exponent that may begin at i in s, ([eE] [+-]? digits): just past its
// digits where a digit follows the "e" and its sign, i itself otherwise, so that a
// number read from the start of a text leaves "2e" or "2e+x" its "e" for what follows.
std::size_t exponent_end(std::string_view s, std::size_t i);

}  // namespace ov::detail
