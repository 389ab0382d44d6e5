// Whether a typed decimal is the number computed with. A double is taken by the exact
// computations as its shortest decimal, so a typed number is kept exactly when its value
// equals that decimal; a text with more significant digits than the shortest decimal has
// (at most 17) never is. Every number of every solve passes here, so the common texts end
// after one pass over their characters, and the others cost one shortest printing.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ov/number_text.hpp"

namespace ov::detail {
namespace {

// A shortest decimal has at most 17 significant digits; a text with more is kept only
// up to here, which is enough to know it has more.
constexpr int kKeptDigits = 18;

// A text is short, and its exponent is clamped far past the double range so that
// nothing overflows.
constexpr std::int64_t kExponentClamp = 1000000000;

// The significant digits of a decimal text, from its first nonzero digit to its last,
// the first kKeptDigits of them kept, and the decimal exponent of the first.
struct Significand {
  char digits[kKeptDigits] = {};
  std::int64_t count = 0;  // 0 for a text that writes zero
  std::int64_t exponent = 0;
};

Significand significand_of(std::string_view text) {
  Significand s;
  const std::size_t n = text.size();
  std::size_t i = 0;
  bool point = false;
  std::int64_t zeros_after_point = 0;
  // Up to the first nonzero digit: a sign, blanks, leading zeros and the point.
  for (; i < n; ++i) {
    const char c = text[i];
    if (c > '0' && c <= '9') break;
    if (c == '0') {
      zeros_after_point += point;
    } else if (c == '.') {
      point = true;
    } else if (c == 'e' || c == 'E') {
      return s;
    }
  }
  if (i == n) return s;
  const bool first_before_point = !point;
  // The digits from the first nonzero one on; "_" and "," between them are passed over.
  std::int64_t k = 0, before_point = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    const unsigned d = static_cast<unsigned>(c - '0');
    if (d <= 9) {
      if (k < kKeptDigits) s.digits[k] = c;
      ++k;
      if (d != 0) s.count = k;
      before_point += !point;
    } else if (c == '.') {
      point = true;
    } else if (c == 'e' || c == 'E') {
      break;
    }
  }
  std::int64_t exponent = 0;
  bool negative_exponent = false;
  for (++i; i < n; ++i) {
    const char c = text[i];
    if (c == '-') negative_exponent = true;
    if (c >= '0' && c <= '9' && exponent < kExponentClamp) exponent = exponent * 10 + (c - '0');
  }
  s.exponent = (first_before_point ? before_point - 1 : -(zeros_after_point + 1)) +
               (negative_exponent ? -exponent : exponent);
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

  // "d.ddde+XX": the shortest digits, without trailing zeros, then the exponent.
  char buf[32];
  const char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific).ptr;
  const char* e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<std::size_t>(end - buf)));
  const std::int64_t count = e - buf == 1 ? 1 : e - buf - 1;
  int exponent = 0;
  std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
  if (count != typed.count || exponent != typed.exponent || buf[0] != typed.digits[0]) return false;
  return count == 1 || std::memcmp(buf + 2, typed.digits + 1, static_cast<std::size_t>(count - 1)) == 0;
}

}  // namespace ov::detail
