// abs, int, float and complex.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/exact.hpp"
#include "ov/math.hpp"
#include "ov/mpf.hpp"
#include "ov/ops.hpp"
#include "ov/sym_value.hpp"
#include "ov/text.hpp"
#include "py/white_space.hpp"

namespace ov {

namespace {

// Counts digits after the sign and underscores are removed; leading zeros count too.
constexpr std::size_t kMaxIntTextDigits = 4300;

ScriptError unsupported_operand(std::string_view name) {
  std::string text = "unsupported operand for ";
  text += name;
  return ScriptError::type(std::move(text));
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Only a is folded, and only its ASCII letters, so b must be passed in lower case.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return true;
}

// A decimal literal: digits with an optional point (digits on at least one side) and an
// optional exponent. On success, the decimal order of its first non-zero digit
// (nothing when every digit is zero), for telling overflow from underflow.
bool read_decimal_literal(std::string_view s, std::optional<std::int64_t>* order) {
  std::size_t i = 0;
  std::int64_t int_digits = 0, lead_order = 0;
  bool nonzero = false;
  for (; i < s.size() && is_ascii_digit(s[i]); ++i, ++int_digits) {
    if (!nonzero && s[i] != '0') {
      nonzero = true;
      // Holds minus the index of the first non-zero digit until the integer part has been counted.
      // In "0250" the index is 1 and there are 4 digits, so the order becomes -1 + 3 = 2, matching
      // 2.5e2.
      lead_order = -int_digits;  // corrected by the count of integer digits below
    }
  }
  if (nonzero) lead_order += int_digits - 1;
  std::int64_t frac_digits = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    for (; i < s.size() && is_ascii_digit(s[i]); ++i) {
      ++frac_digits;
      if (!nonzero && s[i] != '0') {
        nonzero = true;
        // The first place after the point has order -1, so ".05" gives -2.
        lead_order = -frac_digits;
      }
    }
  }
  // Rejects a lone point and an exponent without digits before it.
  if (int_digits == 0 && frac_digits == 0) return false;
  std::int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Rejects an exponent mark with nothing after it, as in "1e" or "1e+".
    if (i == s.size()) return false;
    for (; i < s.size() && is_ascii_digit(s[i]); ++i)
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');  // saturates
    // The loop above stops growing the exponent once it reaches 1'000'000'000, so it stays below
    // ten digits' overflow of eleven and fits easily; negating it and adding lead_order cannot
    // wrap.
    if (negative) exponent = -exponent;
  }
  // Whatever the grammar did not consume makes the text invalid, such as the second point in
  // "1.2.3".
  if (i != s.size()) return false;
  *order = nonzero ? std::optional<std::int64_t>(lead_order + exponent) : std::nullopt;
  return true;
}

// The float-text grammar of float(): white space trimmed, one optional sign, then
// inf/infinity/nan in any letter case, or a decimal literal whose underscores each sit
// between two digits. Correctly rounded; out of range becomes an infinity or a zero.
std::optional<double> parse_float_text(std::string_view text) {
  std::string_view s = trim_white_space(text);
  double sign = 1.0;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    // The sign is kept aside and multiplied in at the end, which is how "-0" becomes -0.0 and a
    // negative overflow becomes minus infinity.
    sign = s[0] == '-' ? -1.0 : 1.0;
    s.remove_prefix(1);
  }
  if (iequals(s, "inf") || iequals(s, "infinity")) return sign * std::numeric_limits<double>::infinity();
  if (iequals(s, "nan")) return std::numeric_limits<double>::quiet_NaN();
  std::string body;
  body.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '_') {
      // Neighbours are looked up in s, not in the cleaned body, so "1_000" passes while "1__0",
      // "_1" and "1_.5" fail.
      if (i == 0 || i + 1 == s.size() || !is_ascii_digit(s[i - 1]) || !is_ascii_digit(s[i + 1])) return std::nullopt;
      continue;
    }
    if (!is_ascii_digit(c) && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') return std::nullopt;
    body += c;
  }
  // One sign has already been removed, so a second one, as in "+-5", is refused here.
  if (body.empty() || body[0] == 'e' || body[0] == 'E' || body[0] == '+' || body[0] == '-') return std::nullopt;
  std::optional<std::int64_t> order;
  // The grammar is checked before from_chars runs, and order is kept for the out-of-range case
  // only.
  if (!read_decimal_literal(body, &order)) return std::nullopt;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (end != body.data() + body.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports overflow and underflow with the same code and leaves value untouched, so
    // the order of the first digit decides: "1e400" has order 400 and gives infinity, "1e-400" has
    // order -400 and gives zero.
    value = order && *order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return sign * value;
}

// NaN and infinities must be turned into errors here, because float_to_int_value would saturate
// them to ordinary integers. Finite values lose their fraction toward zero: -2.7 gives -2.
ScriptResult int_from_float(double x) {
  if (std::isnan(x)) return ScriptError::value("cannot convert float NaN to integer");
  if (std::isinf(x)) return ScriptError::overflow();
  return float_to_int_value(std::trunc(x));
}

// The integer part of r, truncated toward zero.
ScriptResult int_part(const Rational& r) {
  ExactInt q;
  mpz_tdiv_q(q.get_mpz_t(), r.get_num_mpz_t(), r.get_den_mpz_t());
  // exact_int_result applies the bit cap, which exact_int_to_value alone is not asked to do in
  // this file's other conversions.
  return exact_int_result(std::move(q));
}

// Works in three stages: the trimmed text is checked, the underscores are dropped, and GMP
// converts the rest. The sign is left out of the check but stays in trimmed, so it is still there
// for the conversion.
ScriptResult int_from_text(const ScriptValue& s) {
  const std::string_view trimmed = trim_white_space(str_view(s));
  std::string_view digits = trimmed;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  // Requires at least one digit and allows only single underscores between digits, so clean cannot
  // be empty when its first character is read below.
  const bool accepted = !digits.empty() && digits.front() != '_' && digits.back() != '_' &&
                        !str_contains("__", digits) &&
                        std::all_of(digits.begin(), digits.end(), [](char c) { return is_ascii_digit(c) || c == '_'; });
  if (!accepted) return ScriptError::value("invalid literal for int() with base 10: " + value_repr(s));
  std::string clean;
  clean.reserve(trimmed.size());
  for (char c : trimmed)
    if (c != '_') clean += c;
  const std::size_t count = clean.size() - (clean[0] == '+' || clean[0] == '-' ? 1 : 0);
  // Checked before the conversion, so an overlong text never reaches GMP.
  if (count > kMaxIntTextDigits) {
    return ScriptError::value("Exceeds the limit (4300 digits) for integer string conversion: value has " +
                              std::to_string(count) +
                              " digits; use sys.set_int_max_str_digits() to increase the limit");
  }
  ExactInt n;
  // mpz_set_str accepts a leading minus but not a plus, so a plus is skipped.
  mpz_set_str(n.get_mpz_t(), clean[0] == '+' ? clean.c_str() + 1 : clean.c_str(), 10);
  return exact_int_result(std::move(n));
}

}  // namespace

ScriptResult builtin_abs(const ScriptValue& x) {
  switch (x.tag()) {
    // The result is an Int, so abs of a true Bool is 1 and not a Bool.
    case Tag::Bool: return ScriptValue::from_int(x.as_bool() ? 1 : 0);
    case Tag::Int: {
      const std::int64_t i = x.as_int();
      // Negating the smallest Int would overflow, so 2^63 is built as an exact integer instead.
      if (i == std::numeric_limits<std::int64_t>::min()) return exact_int_to_value(-exact_int_from_i64(i));
      return ScriptValue::from_int(i < 0 ? -i : i);
    }
    case Tag::BigInt: return exact_int_to_value(abs(bigint_of(x)));
    case Tag::Float: return ScriptValue::from_float(std::fabs(x.as_float()));
    case Tag::Complex: {
      const double a = std::fabs(x.as_complex().re);
      const double b = std::fabs(x.as_complex().im);
      const bool found_nan = std::isnan(a) || std::isnan(b);
      // std::max gives an order-dependent answer when a NaN is present, so the other part is
      // picked explicitly and the NaN is reported through found_nan.
      const double max = found_nan ? (std::isnan(a) ? b : a) : std::max(a, b);
      const double parts[] = {a, b};
      const double modulus = vector_norm(parts, max, found_nan);
      // An infinite modulus is an overflow only when both parts are finite; with an infinite part
      // it is the proper result.
      if (std::isinf(modulus) && std::isfinite(a) && std::isfinite(b)) return ScriptError::overflow();
      return ScriptValue::from_float(modulus);
    }
    case Tag::Fraction: return new_fraction_value(abs(fraction_of(x)));
    case Tag::Mpf: return mpf_abs(x);
    default: return unsupported_operand("abs");
  }
}

// Exact kinds are converted without passing through a double, while Float, Mpf and expressions
// other than number nodes are truncated from their double value by int_from_float, which also
// raises the NaN and infinity errors.
ScriptResult builtin_int(const ScriptValue& x) {
  switch (x.tag()) {
    case Tag::Bool: return ScriptValue::from_int(x.as_bool() ? 1 : 0);
    case Tag::Int:
    case Tag::BigInt: return x;
    case Tag::Float: return int_from_float(x.as_float());
    case Tag::Fraction: return int_part(fraction_of(x));
    case Tag::Str: return int_from_text(x);
    case Tag::Expr:
      // A number node is truncated exactly; any other expression through its float value.
      if (expr_of(x).is(SymKind::Number)) return int_part(expr_of(x).number());
      return int_from_float(OV_TRY(value_to_float(x)));
    case Tag::Mpf: return int_from_float(OV_TRY(value_to_float(x)));
    default: return unsupported_operand("int");
  }
}

// Only a Str is parsed here; every other kind depends on value_to_float, whose error is passed on
// unchanged. A text that does not parse is quoted in the error as it was given, before trimming.
ScriptResult builtin_float(const ScriptValue& x) {
  if (x.is(Tag::Str)) {
    if (auto parsed = parse_float_text(str_view(x))) return ScriptValue::from_float(*parsed);
    return ScriptError::value("could not convert string to float: " + value_repr(x));
  }
  return ScriptValue::from_float(OV_TRY(value_to_float(x)));
}

// Computes a + b * 1j for one or two arguments. An argument with no complex form gives the same
// error as a wrong number of arguments.
ScriptResult builtin_complex(std::span<const ScriptValue> args) {
  if (args.empty() || args.size() > 2) return unsupported_operand("complex");
  const std::optional<Complex> a = value_to_complex(args[0]);
  if (!a) return unsupported_operand("complex");
  if (args.size() == 1) return ScriptValue::from_complex(a->re, a->im);
  const std::optional<Complex> b = value_to_complex(args[1]);
  if (!b) return unsupported_operand("complex");
  // Only a Complex argument contributes its second part, so a -0.0 given for either part
  // survives unchanged.
  const double re = args[1].is(Tag::Complex) ? a->re - b->im : a->re;
  // With two Complex arguments, 1+2j and 3+4j give re = 1 - 4 = -3 and im = 2 + 3 = 5. For a real
  // first argument b->re is taken alone, because adding 0.0 to -0.0 would lose the sign.
  const double im = args[0].is(Tag::Complex) ? a->im + b->re : b->re;
  return ScriptValue::from_complex(re, im);
}

}  // namespace ov
