/*
 * Turns plain ASCII number texts into doubles and 64-bit integers, with an empty optional for
 * whatever doesn't match in full. read_standard_float handles the words for infinity and nan and
 * hands the rest to read_decimal, which checks the whole literal before std::from_chars converts
 * it. Out-of-range decimals still succeed, as infinity or zero, whereas integers that don't fit
 * are refused. White space and underscores are not accepted, so callers such as parse_float_text
 * must remove them first.
 */
#include "ov/ascii.hpp"
#include "ov/number_text.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace ov::detail {
namespace {

using ov::detail::is_ascii_digit;

// The second argument must already be lower case, since only s is folded.
bool equals_ascii_nocase(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Whether a literal that from_chars reports out of range overflows (true) or
// underflows (false): the decimal exponent of its first significant digit decides.
bool literal_overflows(std::string_view mantissa, std::string_view exponent) {
  long long lead = 0;  // position of the first significant digit relative to the point
  bool seen_point = false, found = false;
  long long int_digits = 0;
  long long frac_zeros = 0;
  for (char c : mantissa) {
    if (c == '.') {
      seen_point = true;
      continue;
    }
    if (!found && c == '0') {
      if (seen_point) ++frac_zeros;
      continue;
    }
    if (!found) found = true;
    if (!seen_point) ++int_digits;
  }
  // The value without its exponent lies from 10^(lead-1) up to 10^lead: "12.5" gives 2 and "0.001"
  // gives -2.
  lead = int_digits > 0 ? int_digits : -frac_zeros;
  long long e = 0;
  bool neg = false;
  std::size_t i = 0;
  if (i < exponent.size() && (exponent[i] == '+' || exponent[i] == '-')) neg = exponent[i++] == '-';
  for (; i < exponent.size(); ++i) {
    // Digits are ignored once e reaches 10^9, so a very long exponent can't overflow e.
    if (e < 1000000000LL) e = e * 10 + (exponent[i] - '0');
  }
  // "0.001e400" gives -2 + 400, an overflow; "1e-400" gives 1 - 400, an underflow.
  return lead + (neg ? -e : e) > 0;
}

}  // namespace

// Returns i unchanged unless a complete exponent starts there. In "5e-3x" with i = 1 the result is
// 4; in "5em" it is 1, leaving the "e" unread.
std::size_t exponent_end(std::string_view s, std::size_t i) {
  if (i >= s.size() || (s[i] != 'e' && s[i] != 'E')) return i;
  std::size_t j = i + 1;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
  if (j >= s.size() || !is_ascii_digit(s[j])) return i;
  while (j < s.size() && is_ascii_digit(s[j])) ++j;
  return j;
}

std::optional<double> read_decimal(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t mant_begin = i;
  std::size_t digits = 0;
  while (i < s.size() && is_ascii_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_ascii_digit(s[i])) ++i, ++digits;
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." and a lone sign
  // don't.
  if (digits == 0) return std::nullopt;
  const std::size_t mant_end = i;
  // Stays equal to mant_end without an exponent, which is how the range branch below tells the two
  // cases apart.
  std::size_t exp_begin = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    exp_begin = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && is_ascii_digit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;

  // from_chars takes no leading '+'; the sign is applied afterwards.
  std::string_view body = s.substr(mant_begin);
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    std::string_view exponent = exp_begin > mant_end ? s.substr(exp_begin) : std::string_view();
    value = literal_overflows(s.substr(mant_begin, mant_end - mant_begin), exponent)
                ? std::numeric_limits<double>::infinity()
                : 0.0;
  } else if (ec != std::errc() || ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  // Negating last also keeps the sign of zero: "-0" and "-1e-400" both give -0.0.
  return negative ? -value : value;
}

std::optional<double> read_standard_float(std::string_view s) {
  std::string_view rest = s;
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (equals_ascii_nocase(rest, "inf") || equals_ascii_nocase(rest, "infinity")) {
    double inf = std::numeric_limits<double>::infinity();
    return negative ? -inf : inf;
  }
  if (equals_ascii_nocase(rest, "nan")) return std::numeric_limits<double>::quiet_NaN();
  // Passes s, not rest, because read_decimal reads the sign itself; "+-5" therefore fails.
  return read_decimal(s);
}

std::optional<std::int64_t> read_int64_text(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  for (std::size_t j = i; j < s.size(); ++j) {
    if (!is_ascii_digit(s[j])) return std::nullopt;
  }
  // Accumulate negatively so that INT64_MIN reads without overflow.
  std::int64_t acc = 0;
  for (; i < s.size(); ++i) {
    int d = s[i] - '0';
    // Division truncates toward zero, so this is the exact bound for acc * 10 - d. With acc at
    // -922337203685477580, a digit 8 reaches INT64_MIN and a 9 is refused.
    if (acc < (std::numeric_limits<std::int64_t>::min() + d) / 10) return std::nullopt;
    acc = acc * 10 - d;
  }
  if (negative) return acc;
  // INT64_MIN has no positive counterpart, so "9223372036854775808" without a minus is refused.
  if (acc == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
  return -acc;
}

}  // namespace ov::detail
