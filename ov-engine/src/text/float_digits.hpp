// Decimal digits of doubles, shared by the float texts of repr, significant digits and JSON.
#pragma once

#include <string>

#include "ov/text.hpp"

namespace ov {

// |x| as d1.d2d3... times 10^exponent: the digits without a point and without
// trailing zeros (except a lone "0" is never produced: callers handle zero).
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};

// The repr text of a finite nonzero double from its shortest digits and its sign, as
// format_float_repr writes it.
std::string repr_of_digits(const ShortestDigits& shortest, bool negative);

// |x| correctly rounded (ties to even) from its exact value to n significant digits;
// the n digits are kept, trailing zeros included. x finite and not zero, n >= 1.
DecimalDigits rounded_digits(double x, int n);

// "e+16", "e-05" (min_width 2) or "e-6" (min_width 1).
void append_exponent(std::string& out, int exponent, int min_width);

}  // namespace ov
