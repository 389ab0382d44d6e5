// Engine input values and their reading from JSON.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "ov/json.hpp"

namespace ov {

InputValue InputValue::text(std::string t) {
  InputValue v;
  v.v_ = std::move(t);
  return v;
}

InputValue InputValue::integer(std::int64_t i) {
  InputValue v;
  v.v_ = i;
  return v;
}

InputValue InputValue::floating(double f) {
  InputValue v;
  v.v_ = f;
  return v;
}

InputValue InputValue::json(JsonValue j) {
  InputValue v;
  v.v_ = std::move(j);
  return v;
}

namespace {

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// An optional sign and decimal digits only, within the signed 64-bit range.
std::optional<std::int64_t> whole_number(std::string_view text) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits[0] == '-';
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
  if (!all_digits(digits)) return std::nullopt;
  // from_chars takes the minus sign itself, so the most negative value reads too.
  std::string_view signed_text = negative ? text : digits;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
  if (ec != std::errc() || end != signed_text.data() + signed_text.size()) return std::nullopt;
  return value;
}

// A JSON number as the nearest double; NaN when it does not read or lies beyond the
// double range (an infinity is no input value). Underflow reads as a signed zero.
double number_to_double(std::string_view text) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::string_view body = text;
  const bool negative = !body.empty() && body[0] == '-';
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) body.remove_prefix(1);

  // Our own grammar first (digits, an optional point, an optional exponent), so that
  // nothing else that from_chars would take ("inf", "nan", a second sign) gets through.
  // Along the way, find the decimal order of the first nonzero digit so that an
  // out-of-range result can be told apart as overflow or underflow.
  std::size_t i = 0;
  std::size_t digit_count = 0;
  std::int64_t order = 0;  // power of ten of the first nonzero mantissa digit
  bool nonzero = false;
  std::int64_t integer_digits = 0;
  for (; i < body.size() && body[i] >= '0' && body[i] <= '9'; ++i, ++digit_count) {
    if (!nonzero && body[i] != '0') {
      nonzero = true;
      order = -integer_digits;
    }
    ++integer_digits;
  }
  if (nonzero) order += integer_digits - 1;
  if (i < body.size() && body[i] == '.') {
    ++i;
    for (std::int64_t k = 1; i < body.size() && body[i] >= '0' && body[i] <= '9'; ++i, ++k, ++digit_count) {
      if (!nonzero && body[i] != '0') {
        nonzero = true;
        order = -k;
      }
    }
  }
  if (digit_count == 0) return nan;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) exponent_negative = body[i++] == '-';
    if (!all_digits(body.substr(i))) return nan;
    std::int64_t exponent = 0;
    for (; i < body.size(); ++i) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (body[i] - '0');  // saturates
    }
    order += exponent_negative ? -exponent : exponent;
  }
  if (i != body.size()) return nan;

  double value = 0.0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (end != body.data() + body.size()) return nan;
  if (ec == std::errc::result_out_of_range) {
    if (nonzero && order > 0) return nan;  // beyond the largest double
    value = 0.0;                           // below the smallest subnormal
  } else if (ec != std::errc()) {
    return nan;
  }
  if (std::isinf(value)) return nan;
  return negative ? -value : value;
}

}  // namespace

InputValue input_value_from_json(const JsonValue& j) {
  switch (j.kind()) {
    case JsonValue::Kind::Number: {
      const std::string& text = j.number_text();
      if (auto whole = whole_number(text)) return InputValue::integer(*whole);
      return InputValue::floating(number_to_double(text));
    }
    case JsonValue::Kind::String: return InputValue::text(j.as_string());
    default: return InputValue::json(j);
  }
}

}  // namespace ov
