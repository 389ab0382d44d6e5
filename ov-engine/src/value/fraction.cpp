// The Fraction constructor and its text grammar.
#include <cstdint>
#include <string>
#include <string_view>

#include "ov/boxes.hpp"
#include "ov/exact.hpp"
#include "ov/fraction.hpp"
#include "ov/text.hpp"
#include "ov/unicode_text.hpp"

namespace ov {

namespace {

// The largest decimal exponent accepted in text, after the fraction digits are counted.
constexpr std::int64_t kMaxDecimalExponent = 100000;

// True for empty text too. parse_decimal relies on that for "5." and ".5", so a caller that needs
// at least one digit must check for emptiness itself.
bool all_digits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Expects text that has passed all_digits, as the result of mpz_set_str is not looked at. Empty
// text gives 0. The copy into a std::string supplies the terminating null that GMP needs.
ExactInt parse_digits(std::string_view digits) {
  ExactInt n;
  if (!digits.empty()) mpz_set_str(n.get_mpz_t(), std::string(digits).c_str(), 10);
  return n;
}

// e must not be negative: the cast would turn -1 into an enormous power. parse_decimal passes only
// 0 to 100000, after its range check.
ExactInt power_of_ten(std::int64_t e) {
  ExactInt p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(e));
  return p;
}

// Parsing outcome before the error is built: the value, or what went wrong.
enum class Parse { Ok, Invalid, ZeroDenominator, ExponentTooLarge };

// slash is the position of the first '/', so a second one falls into den and fails the digit test:
// "1/2/3" is invalid. So are "1/-2" and "1 / 2", as signs and inner spaces are not digits.
Parse parse_ratio(std::string_view rest, std::size_t slash, Rational* out) {
  const std::string_view num = rest.substr(0, slash);
  const std::string_view den = rest.substr(slash + 1);
  if (num.empty() || den.empty() || !all_digits(num) || !all_digits(den)) return Parse::Invalid;
  ExactInt d = parse_digits(den);
  // Must come before canonicalize, which divides by zero in GMP when the denominator is 0.
  if (sgn(d) == 0) return Parse::ZeroDenominator;
  *out = Rational(parse_digits(num), d);
  // Reduces 6/4 to 3/2. GMP's rational arithmetic expects operands in this lowest form.
  out->canonicalize();
  return Parse::Ok;
}

// An optional sign and at least one digit, all digits, within the signed 64-bit range.
bool parse_exponent(std::string_view text, std::int64_t* out) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !all_digits(text)) return false;
  // Accumulated as a negative number so that -9223372036854775808 fits too.
  std::int64_t value = 0;
  for (char c : text) {
    // "12" runs through 0, -1, -12. Overflow in either step returns false, so an exponent outside
    // 64 bits is reported as an invalid literal, not as one too large.
    if (__builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, c - '0', &value)) return false;
  }
  if (!negative) {
    // +9223372036854775808 has no signed 64-bit form, and negating the minimum would overflow.
    if (value == INT64_MIN) return false;
    value = -value;
  }
  *out = value;
  return true;
}

// Joins the digits around the point into one integer and moves the point into the exponent.
// "1.25e1" gives digits 125 and e = 1 - 2 = -1, so 125/10, reduced to 25/2.
Parse parse_decimal(std::string_view rest, Rational* out) {
  std::string_view mantissa = rest;
  std::int64_t exponent = 0;
  const std::size_t e_at = rest.find_first_of("eE");
  if (e_at != std::string_view::npos) {
    mantissa = rest.substr(0, e_at);
    if (!parse_exponent(rest.substr(e_at + 1), &exponent)) return Parse::Invalid;
  }
  std::string_view int_part = mantissa, frac_part;
  const std::size_t point = mantissa.find('.');
  if (point != std::string_view::npos) {
    int_part = mantissa.substr(0, point);
    frac_part = mantissa.substr(point + 1);
  }
  if (int_part.empty() && frac_part.empty()) return Parse::Invalid;  // "" and "."
  if (!all_digits(int_part) || !all_digits(frac_part)) return Parse::Invalid;

  // Computed in 128 bits: an exponent near the 64-bit limits minus the fraction digits
  // must not wrap around into the accepted range.
  const __int128 e = static_cast<__int128>(exponent) - static_cast<__int128>(frac_part.size());
  // Tested before a power is computed, which bounds the size of 10^e. "1.5e100001" passes because
  // its e is 100000, while "0e100001" is refused although its value is zero.
  if (e < -kMaxDecimalExponent || e > kMaxDecimalExponent) return Parse::ExponentTooLarge;

  std::string digits;
  digits.reserve(int_part.size() + frac_part.size());
  digits.append(int_part);
  digits.append(frac_part);
  // Drops leading zeros: "0.05" joins to "005", leaving 5 over 100, or 1/20. Text of zeros alone
  // finds no first digit and becomes 0.
  const std::size_t first = digits.find_first_not_of('0');
  const ExactInt significand = first == std::string::npos ? ExactInt(0) : parse_digits(std::string_view(digits).substr(first));
  if (e >= 0) {
    *out = Rational(significand * power_of_ten(static_cast<std::int64_t>(e)));
  } else {
    *out = Rational(significand, power_of_ten(static_cast<std::int64_t>(-e)));
    out->canonicalize();
  }
  return Parse::Ok;
}

// The sign is taken off once, ahead of both grammars, so neither parser has to handle it and "--1"
// is invalid. The error message quotes the text as given, before trimming.
ScriptResult fraction_from_text(std::string_view text) {
  std::string_view rest = detail::trim_white(text);
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  Rational value;
  const std::size_t slash = rest.find('/');
  // A slash anywhere selects the ratio grammar, which allows digits only; "1.5/2" is thus invalid
  // rather than 3/4.
  const Parse outcome = slash != std::string_view::npos ? parse_ratio(rest, slash, &value) : parse_decimal(rest, &value);
  switch (outcome) {
    case Parse::Ok: break;
    case Parse::Invalid: return ScriptError::value("Invalid literal for Fraction: " + repr_str(text));
    case Parse::ZeroDenominator: return ScriptError::zero_division();
    case Parse::ExponentTooLarge: return ScriptError::unsupported("a decimal exponent beyond 100000");
  }
  if (negative) value = -value;
  return new_fraction_value(std::move(value));
}

ScriptError not_rational_operand() { return ScriptError::type("unsupported operand for Fraction"); }

}  // namespace

ScriptResult fraction_new(std::span<const ScriptValue> args) {
  if (args.size() == 2) {
    auto num = value_to_rational(args[0]);
    if (!num) return not_rational_operand();
    auto den = value_to_rational(args[1]);
    if (!den) return not_rational_operand();
    // GMP raises a division by zero instead of returning an error, so this has to precede the
    // quotient.
    if (sgn(*den) == 0) return ScriptError::zero_division();
    return new_fraction_value(*num / *den);
  }
  if (args.size() != 1) return ScriptError::type("Fraction takes one or two arguments");
  const ScriptValue& v = args[0];
  switch (v.tag()) {
    case Tag::Bool:
    case Tag::Int:
    case Tag::BigInt:
    // Dereferenced without a check, so value_to_rational must succeed for each of the four tags
    // listed here.
    case Tag::Fraction: return new_fraction_value(*value_to_rational(v));
    case Tag::Float: return new_fraction_value(OV_TRY(float_to_rational(v.as_float())));
    case Tag::Str: return fraction_from_text(str_view(v));
    default: return ScriptError::type("argument should be a string or a Rational instance");
  }
}

}  // namespace ov
