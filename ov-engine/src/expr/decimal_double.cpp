#include "expr/decimal_double.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace ov::expr_detail {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal exponent of the literal's leading nonzero digit; nothing when every digit is 0.
// Only consulted when from_chars reports a value outside the double range, to tell an
// overflow from an underflow.
std::optional<std::int64_t> leading_decade(std::string_view mantissa, std::int64_t exponent) {
  std::int64_t int_digits = 0;
  bool seen_point = false;
  std::int64_t pos = 0;  // digits counted so far, ignoring leading zeros before the point
  for (char c : mantissa) {
    if (c == '.') {
      seen_point = true;
      continue;
    }
    if (!seen_point) ++int_digits;
    ++pos;
    if (c != '0') return int_digits - pos + exponent;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> read_decimal_double(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t mant_begin = i;
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  const std::size_t mant_end = i;
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
    if (i == text.size() || !is_digit(text[i])) return std::nullopt;
    while (i < text.size() && is_digit(text[i])) {
      // Saturate: any exponent this large already decides overflow or underflow.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (exp_negative) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;

  std::string_view body = text.substr(mant_begin);
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    auto decade = leading_decade(text.substr(mant_begin, mant_end - mant_begin), exponent);
    value = decade && *decade > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::string shortest_double_text(double x) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, res.ptr);
}

}  // namespace ov::expr_detail
