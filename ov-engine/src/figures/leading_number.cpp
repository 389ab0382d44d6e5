// Numbers that users typed as text: the number at the start of a text with what follows
// it, and the text form of an input value.
#include <cmath>

#include "ov/ascii.hpp"
#include "ov/figures.hpp"
#include "ov/number_text.hpp"
#include "ov/numbers.hpp"
#include "ov/text.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace {

using ov::detail::is_ascii_digit;

}  // namespace

std::optional<std::pair<double, std::string>> read_leading_number(std::string_view text) {
  const std::string s = detail::replace_minus_sign(detail::trim_white(text));
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool digit = false;
  while (i < s.size() && (is_ascii_digit(s[i]) || s[i] == '.')) digit |= is_ascii_digit(s[i++]);
  if (!digit) return std::nullopt;
  i = detail::exponent_end(s, i);
  const auto value = detail::read_decimal(std::string_view(s).substr(0, i));
  if (!value || !std::isfinite(*value)) return std::nullopt;
  std::string rest(detail::trim_white(std::string_view(s).substr(i)));
  if (!rest.empty() && std::string_view("(*+-/^").find(rest.front()) != std::string_view::npos) return std::nullopt;
  return std::pair{*value, std::move(rest)};
}

std::optional<std::string> figure_input_value_text(const InputValue& value) {
  // A text, an integer and a float as messages word them; JSON as figures quote it.
  if (value.kind() != InputValue::Kind::Json) return input_value_text(value);
  const JsonValue& j = value.as_json();
  if (j.is_bool()) return std::string(j.as_bool() ? "true" : "false");
  if (j.is_string()) return j.as_string();
  return std::nullopt;
}

}  // namespace ov
