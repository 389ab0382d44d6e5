// Texts of doubles: the shortest round-trip text of repr, significant digits, and the
// number text used inside JSON. All start from std::to_chars digits, which are exact
// and independent of the C locale; only the layouts differ.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "float_digits.hpp"
#include "ov/convert.hpp"
#include "ov/double_range.hpp"
#include "ov/text.hpp"

namespace ov {
namespace {

// "d.ddde+XX" (or "de-XX") as written by to_chars in scientific form: the digits, made
// one run in place by moving the first over the point, and the exponent.
struct ScientificText {
  char* digits = nullptr;
  char* digits_end = nullptr;
  int exponent = 0;
};

ScientificText split_scientific(char* first, char* last) {
  ScientificText out;
  // The exponent fills the last few bytes: its "e" is sought from the end.
  char* e = last - 1;
  while (e > first && *e != 'e') --e;
  out.digits = first;
  if (e - first > 1 && first[1] == '.') {
    first[1] = first[0];
    out.digits = first + 1;
  }
  out.digits_end = e;
  const char* p = e + 1;
  const bool negative = *p == '-';
  ++p;
  int exponent = 0;
  for (; p < last; ++p) exponent = exponent * 10 + (*p - '0');
  out.exponent = negative ? -exponent : exponent;
  return out;
}

void strip_trailing_zeros(std::string& digits) {
  std::size_t end = digits.find_last_not_of('0');
  digits.resize(end == std::string::npos ? 0 : end + 1);
}

// The first digit, the others after a point when there are any, then the exponent:
// "1.5e+20", "5e-07".
void append_scientific(std::string& out, std::string_view digits, int exponent, int min_width) {
  out.push_back(digits[0]);
  if (digits.size() > 1) {
    out.push_back('.');
    out.append(digits.substr(1));
  }
  append_exponent(out, exponent, min_width);
}

}  // namespace

ShortestDigits shortest_digits(double x) {
  ShortestDigits d;
  auto [end, ec] = std::to_chars(d.text, d.text + sizeof d.text, std::fabs(x), std::chars_format::scientific);
  (void)ec;  // 32 bytes always hold the shortest scientific text of a double
  const ScientificText t = split_scientific(d.text, end);
  char* last = t.digits_end;
  while (last > t.digits && last[-1] == '0') --last;
  d.begin = static_cast<std::uint8_t>(t.digits - d.text);
  d.end = static_cast<std::uint8_t>(last - d.text);
  d.exponent = t.exponent;
  return d;
}

DecimalDigits rounded_digits(double x, int n) {
  // Up to n digits, a point, "e", a sign and up to three exponent digits.
  std::string buf(static_cast<std::size_t>(n) + 8, '\0');
  auto [end, ec] =
      std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x), std::chars_format::scientific, n - 1);
  (void)ec;
  const ScientificText t = split_scientific(buf.data(), end);
  return DecimalDigits{std::string(t.digits, t.digits_end), t.exponent};
}

void append_exponent(std::string& out, int exponent, int min_width) {
  out.push_back('e');
  out.push_back(exponent < 0 ? '-' : '+');
  const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
  if (magnitude.size() < static_cast<std::size_t>(min_width)) out.append(min_width - magnitude.size(), '0');
  out += magnitude;
}

std::string format_float_repr(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  if (x == 0.0) return std::signbit(x) ? "-0.0" : "0.0";
  return repr_of_digits(shortest_digits(x), std::signbit(x));
}

std::string repr_of_digits(const ShortestDigits& shortest, bool negative) {
  const std::string_view digits = shortest.digits();
  const int e = shortest.exponent;
  const int k = static_cast<int>(digits.size());
  std::string out = negative ? "-" : "";
  if (e < -4 || e > 15) {
    append_scientific(out, digits, e, 2);
  } else if (e < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out += digits;
  } else if (k > e + 1) {
    out.append(digits, 0, static_cast<std::size_t>(e + 1));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(e + 1));
  } else {
    out += digits;
    out.append(static_cast<std::size_t>(e + 1 - k), '0');
    out += ".0";
  }
  return out;
}

namespace {

// The layout of %.{n}g for digits already rounded to at most n: positional for exponents
// from -4 to n - 1, scientific otherwise, trailing zeros of a fraction dropped.
std::string sig_digits_layout(bool negative, DecimalDigits d, int n) {
  std::string out = negative ? "-" : "";
  const int e = d.exponent;
  if (e < -4 || e >= n) {
    strip_trailing_zeros(d.digits);  // the first digit is never 0
    append_scientific(out, d.digits, e, 2);
  } else if (e < 0) {
    strip_trailing_zeros(d.digits);
    out += "0.";
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out += d.digits;
  } else {
    d.digits.resize(std::max(d.digits.size(), static_cast<std::size_t>(e + 1)), '0');
    out.append(d.digits, 0, static_cast<std::size_t>(e + 1));
    std::string fraction = d.digits.substr(static_cast<std::size_t>(e + 1));
    strip_trailing_zeros(fraction);
    if (!fraction.empty()) {
      out.push_back('.');
      out += fraction;
    }
  }
  return out;
}

}  // namespace

std::string format_sig_digits(double x, int n) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  if (x == 0.0) return std::signbit(x) ? "-0" : "0";
  n = std::clamp(n, 1, 65536);  // callers keep to this range; outside it, the nearest end
  return sig_digits_layout(std::signbit(x), rounded_digits(x, n), n);
}

std::string format_shown_digits(double x, int n) {
  n = std::clamp(n, 1, 65536);
  // Below the normal range a double holds fewer digits than n may ask for; the digits past
  // its shortest ones would be those of its binary value, which no other text shows.
  if (is_subnormal(x)) {
    const ShortestDigits shortest = shortest_digits(x);
    if (shortest.digits().size() <= static_cast<std::size_t>(n))
      return sig_digits_layout(std::signbit(x), DecimalDigits{std::string(shortest.digits()), shortest.exponent}, n);
  }
  return format_sig_digits(x, n);
}

// Positional exactly when 1e-5 <= |x| < 1e16, the exponent without zero padding;
// these texts go unchanged into answers, so their form differs from repr on purpose.
std::string format_json_float(double x) {
  if (!std::isfinite(x)) return format_float_repr(x);
  x = x + 0.0;  // -0.0 becomes 0.0
  if (x == 0.0) return "0.0";
  const ShortestDigits shortest = shortest_digits(x);
  const std::string_view digits = shortest.digits();
  const int k = static_cast<int>(digits.size());
  const int n = shortest.exponent + 1;  // 10^(n-1) <= |x| < 10^n
  std::string out = x < 0 ? "-" : "";
  if (n >= k && n <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
    out += ".0";
  } else if (n > 0 && n <= 16) {
    out.append(digits, 0, static_cast<std::size_t>(n));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(n));
  } else if (n > -5 && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    append_scientific(out, digits, n - 1, 1);
  }
  return out;
}

}  // namespace ov
