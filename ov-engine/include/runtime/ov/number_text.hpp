// Strict readers of decimal number texts shared by the engine's parsers. None depends
// on the C locale; every rounding is correct to nearest.
// Implemented in src/text/number_text.cpp and src/text/typed_digits.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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

// Whether the number a text writes is exactly x as the exact computations take x: the
// shortest decimal that reads back to it. "0.1" and "1.50000000000000000000" are;
// "0.12345678901234567890", "9223372036854775808" (2^63, taken as 9223372036854776000)
// and "1e-400" (read as 0) are not. The text is one a number reader read as x: blanks,
// signs, "_" and "," between its digits are passed over. x finite.
bool decimal_text_is_exact(std::string_view text, double x);

// What such a text is read as where it is not exact: x's repr text ("0.12345678901234568",
// as format_float_repr writes it), from the digits the comparison formed; nothing where
// decimal_text_is_exact holds.
std::optional<std::string> read_as_unless_exact(std::string_view text, double x);

}  // namespace ov::detail
