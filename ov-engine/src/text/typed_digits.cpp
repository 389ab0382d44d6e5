// Whether a typed decimal is the number computed with. A double is taken by the exact
// computations as its shortest decimal, so a typed number is kept exactly when its value
// equals that decimal; a text with more significant digits than the shortest decimal has
// (at most 17) never is. Every number of every solve passes here, so the common texts end
// after one pass over their characters, and the others cost one shortest printing, from
// which the text a number not read as typed is said to be read as is written too.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "float_digits.hpp"
#include "ov/number_text.hpp"
#include "ov/text.hpp"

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

// Whether the text is exact, with x's shortest digits where the comparison formed them.
struct Verdict {
  bool exact = false;
  std::optional<ShortestDigits> shortest;
};

Verdict compare(std::string_view text, double x) {
  // Up to 15 significant digits a decimal within the normal range reads back from its
  // double unchanged, so it is that double's shortest decimal: the common case ends here,
  // a text of at most 15 bytes before its digits are counted.
  if (text.size() <= 15 && std::isnormal(x)) return {true, std::nullopt};
  const Significand typed = significand_of(text);
  if (typed.count == 0 || x == 0.0) return {typed.count == 0 && x == 0.0, std::nullopt};
  if (typed.count <= 15 && std::isnormal(x)) return {true, std::nullopt};
  if (typed.count > 17) return {false, std::nullopt};
  const ShortestDigits shortest = shortest_digits(x);
  const std::string_view digits = shortest.digits();
  const bool exact = static_cast<std::int64_t>(digits.size()) == typed.count && shortest.exponent == typed.exponent &&
                     std::memcmp(digits.data(), typed.digits, digits.size()) == 0;
  return {exact, shortest};
}

}  // namespace

bool decimal_text_is_exact(std::string_view text, double x) { return compare(text, x).exact; }

std::optional<std::string> read_as_unless_exact(std::string_view text, double x) {
  const Verdict verdict = compare(text, x);
  if (verdict.exact) return std::nullopt;
  if (verdict.shortest) return repr_of_digits(*verdict.shortest, std::signbit(x));
  return format_float_repr(x);
}

}  // namespace ov::detail
