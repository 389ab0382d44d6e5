// The number grammar shared by the engine's inputs and the runtime's float().
#include <string>

#include "ov/ascii.hpp"
#include "ov/number_text.hpp"
#include "ov/numbers.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace {

using ov::detail::is_ascii_digit;

}  // namespace

std::optional<double> parse_float_text(std::string_view text) {
  const std::string_view t = detail::trim_white(text);
  // Most texts have no underscore and are read where they stand.
  if (t.find('_') == std::string_view::npos) return detail::read_standard_float(t);
  // An underscore groups digits: it must stand between two ASCII digits.
  std::string body;
  body.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '_') {
      body.push_back(t[i]);
      continue;
    }
    if (i == 0 || i + 1 == t.size() || !is_ascii_digit(t[i - 1]) || !is_ascii_digit(t[i + 1])) return std::nullopt;
  }
  // One optional sign, then "inf", "infinity", "nan" or a decimal literal.
  return detail::read_standard_float(body);
}

}  // namespace ov
