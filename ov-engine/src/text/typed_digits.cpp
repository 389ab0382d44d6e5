// Whether a typed decimal is the number computed with. A double is taken by the exact
// computations as its shortest decimal, so a typed number is kept exactly when its value
// equals that decimal; a text with more significant digits than the shortest decimal has
// (at most 17) never is.
#include <charconv>
#include <cmath>
#include <cstdint>

#include "ov/ascii.hpp"
#include "ov/number_text.hpp"

namespace ov::detail {
namespace {

// The significant digits of a decimal text: the bytes of the first and the last nonzero
// digit of its mantissa, how many digits lie from one to the other, and the decimal
// exponent of the first.
struct Significand {
  std::size_t first_byte = 0;
  std::size_t last_byte = 0;
  std::int64_t count = 0;  // 0 for a text that writes zero
  std::int64_t exponent = 0;
};

// A text is short, and its exponent is clamped far past the double range so that
// nothing overflows.
constexpr std::int64_t kExponentClamp = 1000000000;

Significand significand_of(std::string_view text) {
  Significand s;
  std::int64_t index = 0, first_index = -1, last_index = -1, before_point = 0;
  std::int64_t exponent = 0;
  bool point = false, in_exponent = false, negative_exponent = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_exponent) {
      if (c == '-') negative_exponent = true;
      if (is_ascii_digit(c) && exponent < kExponentClamp) exponent = exponent * 10 + (c - '0');
      continue;
    }
    if (c == 'e' || c == 'E') {
      in_exponent = true;
      continue;
    }
    if (c == '.') point = true;
    if (!is_ascii_digit(c)) continue;
    if (!point) ++before_point;
    if (c != '0') {
      if (first_index < 0) {
        first_index = index;
        s.first_byte = i;
      }
      last_index = index;
      s.last_byte = i;
    }
    ++index;
  }
  if (first_index < 0) return s;
  s.count = last_index - first_index + 1;
  s.exponent = before_point - 1 - first_index + (negative_exponent ? -exponent : exponent);
  return s;
}

}  // namespace

bool decimal_text_is_exact(std::string_view text, double x) {
  const Significand typed = significand_of(text);
  if (typed.count == 0 || x == 0.0) return typed.count == 0 && x == 0.0;
  // Up to 15 significant digits a decimal within the normal range reads back from its
  // double unchanged, so it is that double's shortest decimal: the common case ends here.
  if (typed.count <= 15 && std::isnormal(x)) return true;
  if (typed.count > 17) return false;

  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  (void)ec;  // 32 bytes always hold the shortest scientific text of a double
  const std::string_view shortest(buf, static_cast<std::size_t>(end - buf));
  const std::size_t e_at = shortest.find('e');
  const Significand held = significand_of(shortest);
  if (held.count != typed.count || held.exponent != typed.exponent) return false;
  // Both digit runs have the same length; the shortest text's run has a point after its
  // first digit and no other character.
  std::size_t j = 0;
  for (std::size_t i = typed.first_byte; i <= typed.last_byte; ++i) {
    if (!is_ascii_digit(text[i])) continue;
    if (shortest[j] == '.') ++j;
    if (j >= e_at || text[i] != shortest[j]) return false;
    ++j;
  }
  return true;
}

}  // namespace ov::detail
