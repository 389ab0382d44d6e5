// abs, int, float and complex.
#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric.hpp"
#include "ov/ascii.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/exact.hpp"
#include "ov/math.hpp"
#include "ov/mpf.hpp"
#include "ov/numbers.hpp"
#include "ov/ops.hpp"
#include "ov/sym_value.hpp"
#include "ov/text.hpp"
#include "ov/unicode_text.hpp"

namespace ov {

using numeric::unsupported_operand;

namespace {

// Converts script values to the numeric kinds and takes absolute values, choosing the path by the
// argument's tag. Integers of unbounded size go through ExactInt, and the integer conversions of
// floats, fractions and texts meet in truncation or exact parsing, not in rounding. Failures
// travel back as ScriptError results, with OV_TRY passing on those of the helpers.
constexpr std::size_t kMaxIntTextDigits = 4300;

using ov::detail::is_ascii_digit;

ScriptResult int_from_float(double x) {
  if (std::isnan(x)) return ScriptError::value("cannot convert float NaN to integer");
  if (std::isinf(x)) return ScriptError::overflow();
  return float_to_int_value(std::trunc(x));
}

// The integer part of r, truncated toward zero.
ScriptResult int_part(const Rational& r) {
  // The division truncates, so -7/2 gives -3, where a floor division would give -4.
  ExactInt q;
  mpz_tdiv_q(q.get_mpz_t(), r.get_num_mpz_t(), r.get_den_mpz_t());
  return exact_int_result(std::move(q));
}

// Validates first, then strips underscores, then parses. " -1_000 " is trimmed to "-1_000", its
// digits "1_000" pass the checks, and "-1000" is parsed with a count of 4.
ScriptResult int_from_text(const ScriptValue& s) {
  const std::string_view trimmed = detail::trim_white(str_view(s));
  std::string_view digits = trimmed;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  // Underscores may only stand singly between digits: "", "+", "_1", "1_" and "1__0" are all
  // refused. Passing also guarantees that clean is not empty, which the reads of clean[0] rely on.
  const bool accepted = !digits.empty() && digits.front() != '_' && digits.back() != '_' &&
                        !str_contains("__", digits) &&
                        std::all_of(digits.begin(), digits.end(), [](char c) { return is_ascii_digit(c) || c == '_'; });
  if (!accepted) return ScriptError::value("invalid literal for int() with base 10: " + value_repr(s));
  std::string clean;
  clean.reserve(trimmed.size());
  for (char c : trimmed)
    if (c != '_') clean += c;
  // Sign and underscores do not count, but leading zeros do. The limit is checked before parsing,
  // whose cost grows faster than the length: 4300 digits pass, 4301 fail.
  const std::size_t count = clean.size() - (clean[0] == '+' || clean[0] == '-' ? 1 : 0);
  if (count > kMaxIntTextDigits) {
    return ScriptError::value("Exceeds the limit (4300 digits) for integer string conversion: value has " +
                              std::to_string(count) +
                              " digits; use sys.set_int_max_str_digits() to increase the limit");
  }
  ExactInt n;
  // GMP accepts a leading minus but not a plus, so the plus is skipped.
  mpz_set_str(n.get_mpz_t(), clean[0] == '+' ? clean.c_str() + 1 : clean.c_str(), 10);
  return exact_int_result(std::move(n));
}

}  // namespace

ScriptResult builtin_abs(const ScriptValue& x) {
  switch (x.tag()) {
    case Tag::Bool: return ScriptValue::from_int(x.as_bool() ? 1 : 0);
    case Tag::Int: {
      const std::int64_t i = x.as_int();
      // The smallest int64 has no positive counterpart in 64 bits, and negating it would overflow,
      // so it is negated as an exact integer.
      if (i == std::numeric_limits<std::int64_t>::min()) return exact_int_to_value(-exact_int_from_i64(i));
      return ScriptValue::from_int(i < 0 ? -i : i);
    }
    case Tag::BigInt: return exact_int_to_value(abs(bigint_of(x)));
    case Tag::Float: return ScriptValue::from_float(std::fabs(x.as_float()));
    case Tag::Complex: return ScriptValue::from_float(OV_TRY(complex_abs_or_overflow(x.as_complex().re, x.as_complex().im)));
    case Tag::Fraction: return new_fraction_value(abs(fraction_of(x)));
    case Tag::Mpf: return mpf_abs(x);
    default: return unsupported_operand("abs");
  }
}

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
      // A float value that is NaN or infinite ends in the errors of int_from_float.
      return int_from_float(OV_TRY(value_to_float(x)));
    case Tag::Mpf: return int_from_float(OV_TRY(value_to_float(x)));
    default: return unsupported_operand("int");
  }
}

ScriptResult builtin_float(const ScriptValue& x) {
  if (x.is(Tag::Str)) {
    if (auto parsed = parse_float_text(str_view(x))) return ScriptValue::from_float(*parsed);
    return ScriptError::value("could not convert string to float: " + value_repr(x));
  }
  return ScriptValue::from_float(OV_TRY(value_to_float(x)));
}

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
  // Computes a + b*i, where i times b contributes -b.im to the real part and b.re to the imaginary
  // one: 1+2i and 3+4i give -3+5i. Adding an absent part as 0.0 would turn -0.0 into 0.0, hence
  // the tag tests.
  const double im = args[0].is(Tag::Complex) ? a->im + b->re : b->re;
  return ScriptValue::from_complex(re, im);
}

}  // namespace ov
