// Reading a quantity input: a leading decimal number, then the unit text.
#include "utf8_scan.hpp"
#include "ov/ascii.hpp"
#include "ov/json.hpp"
#include "ov/number_text.hpp"
#include "ov/units.hpp"

namespace ov {

namespace {

using ov::detail::is_ascii_digit;

// Length of the number at the start of s: sign, digits with an optional point (or a point
// and digits), and an exponent only when a digit follows the "e" and its sign. 0 when s
// does not start with a number.
std::size_t number_prefix_length(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && is_ascii_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    std::size_t after = i + 1, frac = 0;
    while (after < s.size() && is_ascii_digit(s[after])) ++after, ++frac;
    if (digits + frac == 0) return 0;
    i = after;
  } else if (digits == 0) {
    return 0;
  }
  return detail::exponent_end(s, i);
}

}  // namespace

std::optional<std::pair<double, std::string>> parse_number_with_unit_text(std::string_view text,
                                                                           std::string_view default_unit) {
  std::string_view s = text;
  while (!s.empty()) {
    std::size_t next = 0;
    if (!units_detail::is_white_space(units_detail::next_code_point(s, next))) break;
    s.remove_prefix(next);
  }
  const std::size_t n = number_prefix_length(s);
  if (n == 0) return std::nullopt;
  auto number = detail::read_decimal(s.substr(0, n));
  if (!number) return std::nullopt;
  std::string_view unit = detail::trim_white(s.substr(n));
  return std::pair{*number, std::string(unit.empty() ? default_unit : unit)};
}

std::optional<std::pair<double, std::string>> parse_number_with_unit(const InputValue& value,
                                                                      std::string_view default_unit) {
  switch (value.kind()) {
    case InputValue::Kind::Int:
      return std::pair{static_cast<double>(value.as_int()), std::string(default_unit)};
    case InputValue::Kind::Float:
      return std::pair{value.as_float(), std::string(default_unit)};
    case InputValue::Kind::Text:
      return parse_number_with_unit_text(value.as_text(), default_unit);
    case InputValue::Kind::Json:
      break;
  }
  return std::nullopt;
}

}  // namespace ov
