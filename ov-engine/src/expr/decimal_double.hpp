// Decimal text to double and back, independent of the C locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ov::expr_detail {

// A decimal literal (optional "-" or "+", digits with an optional point, optional
// exponent), rounded to the nearest double; past the double range it reads as an infinity
// of its sign, below the smallest subnormal as a zero of its sign. Nothing for any other text.
std::optional<double> read_decimal_double(std::string_view text);

// The shortest decimal text that reads back to x ("-2", "0.5", "1e+20").
std::string shortest_double_text(double x);

}  // namespace ov::expr_detail
