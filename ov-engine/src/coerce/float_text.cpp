// The number grammar shared by the engine's inputs and the runtime's float().
#include <limits>

#include "lib/number_text.hpp"
#include "lib/unicode_text.hpp"
#include "ov/numbers.hpp"

namespace ov {
namespace {

// Turns number text into a double, or nothing when the text breaks the grammar. parse_float_text
// strips white space and one sign, settles the infinity and NaN words, then filters the rest
// before read_decimal converts it.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::optional<double> parse_float_text(std::string_view text) {
  std::string_view t = detail::trim_white(text);
  double sign = 1.0;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    sign = t[0] == '-' ? -1.0 : 1.0;
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;

  const std::string lower = ascii_lower(t);
  if (lower == "inf" || lower == "infinity") return sign * std::numeric_limits<double>::infinity();
  if (lower == "nan") return std::numeric_limits<double>::quiet_NaN();

  // An underscore groups digits: it must stand between two ASCII digits.
  std::string body;
  body.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '_') {
      body.push_back(t[i]);
      continue;
    }
    // "1_000" becomes "1000", while "_1", "1_" and "1__0" are refused.
    if (i == 0 || i + 1 == t.size() || !is_digit(t[i - 1]) || !is_digit(t[i + 1])) return std::nullopt;
  }
  if (body.empty()) return std::nullopt;
  bool any_digit = false;
  for (char c : body) {
    if (is_digit(c)) {
      any_digit = true;
    } else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') {
      return std::nullopt;
    }
  }
  if (!any_digit) return std::nullopt;
  // The one allowed sign is already gone, so a sign here is a second one, as in "+-1"; "e5" has no
  // digits before its exponent.
  if (body[0] == 'e' || body[0] == 'E' || body[0] == '+' || body[0] == '-') return std::nullopt;
  auto value = detail::read_decimal(body);
  if (!value) return std::nullopt;
  // Multiplying by the sign, rather than subtracting from zero, keeps "-0" as negative zero.
  return sign * *value;
}

}  // namespace ov
