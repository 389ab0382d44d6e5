// Text of values and numbers: repr/str, integer and float texts, quoting, significant
// digits, and the plain formatting of message fields.
// Implemented in src/value/ (repr.cpp, plain_format.cpp) and src/text/ (float_text.cpp, int_text.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace ov {

std::string value_repr(const ScriptValue& v);
std::string value_to_str(const ScriptValue& v);
std::vector<std::string> repr_items(std::span<const ScriptValue> items);

std::string format_int(std::int64_t i);
// Full decimal text of an exact integer, with no digit limit (numerators, denominators).
std::string exact_int_decimal(const ExactInt& n);
// Decimal text, or Value "Exceeds the limit (4300 digits) ..." past the limit.
ScriptResultOf<std::string> format_big_int(const ExactInt& n);
// Shortest text that reads back to the same double ("0.1", "1e+16", "-0.0", "nan").
std::string format_float_repr(double x);

// The shortest digits that read back (rounded to nearest) to exactly |x|, among equally
// short candidates the one nearest the exact value: |x| = d1.d2d3... 10^exponent, at most
// 17 digits and no trailing zero, held in place. Every text of a double starts from them,
// and the exact paths that take a double as its shortest decimal read them too.
struct ShortestDigits {
  char text[32];
  std::uint8_t begin = 0, end = 0;  // the digits within `text`
  int exponent = 0;

  std::string_view digits() const { return std::string_view(text + begin, static_cast<std::size_t>(end - begin)); }
};
// x finite and not zero.
ShortestDigits shortest_digits(double x);
// Quoted and escaped text ('a', "it's").
std::string repr_str(std::string_view text);
// x at n significant digits (1 <= n <= 65536), like C's %.{n}g.
std::string format_sig_digits(double x, int n);
// x at n significant digits as a page shows it: format_sig_digits, except that a number
// below the normal range whose shortest digits are no more than n is written with them
// (1e-320, not 9.99989e-321), so that every text of it on a page reads the same.
std::string format_shown_digits(double x, int n);

// The "{}" field of a formatted message: value_to_str, except that a BigInt past the
// digit limit is an error rather than a placeholder.
ScriptResultOf<std::string> format_value_plain(const ScriptValue& v);

}  // namespace ov
