// The math functions by name: exact paths for big integers and fractions first, then
// the double functions with their domain rules.
#include <cmath>
#include <string>

#include "ov/boxes.hpp"
#include "ov/math.hpp"
#include "ov/ops.hpp"

namespace ov {

namespace {

// Shared by the big-integer path in math_call and the checks in float_function, so a domain error
// reads the same whichever path finds it.
ScriptError domain_error() { return ScriptError::value("math domain error"); }

// Names for which math_call tries the big-integer path. log1p is not among them and goes through a
// double.
bool is_log_name(std::string_view name) { return name == "log" || name == "log2" || name == "log10"; }

enum class Rounding { Ceil, Floor, Trunc };

// An empty result means "not a rounding name" and lets the caller go on. math_call asks before
// converting the value, float_function asks again for whatever had to become a double.
std::optional<Rounding> rounding_of(std::string_view name) {
  if (name == "ceil") return Rounding::Ceil;
  if (name == "floor") return Rounding::Floor;
  if (name == "trunc") return Rounding::Trunc;
  return std::nullopt;
}

// The logarithm of a positive integer too large for a double: n = x · 2^m with
// 0.5 <= x < 1, so log_b(n) = log_b(x) + m · log_b(2).
double big_int_log(const ExactInt& n, std::string_view name) {
  // With m the bit length, n / 2^m lies in [0.5, 1). For n = 2^1024, m is 1025 and x is 0.5, so
  // log2 gives -1 + 1025 = 1024.
  std::uint64_t m = exact_int_bit_length(n);
  Rational scaled;
  mpz_set(scaled.get_num_mpz_t(), n.get_mpz_t());
  // A new rational has denominator 1. Clearing it first makes the next step yield exactly 2^m, not
  // 2^m + 1.
  mpz_set_ui(scaled.get_den_mpz_t(), 0);
  mpz_setbit(scaled.get_den_mpz_t(), m);  // n / 2^m need not be reduced to be rounded
  double x = rational_to_float(scaled);
  // For n = 2^1100 - 1 the quotient rounds to 1.0. It becomes 0.5 with m = 1101, the same value,
  // and log2 gives -1 + 1101 = 1100.
  if (x == 1.0) {  // rounded up to 1: keep x below 1
    x = 0.5;
    m += 1;
  }
  const double md = static_cast<double>(m);
  if (name == "log2") return std::log2(x) + md;
  if (name == "log10") return std::log10(x) + md * 0.3010299956639812;
  return std::log(x) + md * std::log(2.0);
}

// Divides the integers directly, so no double rounding can shift the result. For -7/2, Ceil gives
// -3, Floor -4 and Trunc -3.
ScriptValue exact_rounding(Rounding mode, const Rational& q) {
  ExactInt r;
  switch (mode) {
    case Rounding::Ceil: mpz_cdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t()); break;
    case Rounding::Floor: mpz_fdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t()); break;
    case Rounding::Trunc: mpz_tdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t()); break;
  }
  return exact_int_to_value(std::move(r));
}

ScriptResult float_rounding(Rounding mode, double x) {
  // NaN and the infinities have no integer value, so they are turned away before the conversion,
  // each with its own error.
  if (std::isnan(x)) return ScriptError::value("cannot convert float NaN to integer");
  if (std::isinf(x)) return ScriptError::overflow();
  switch (mode) {
    case Rounding::Ceil: return float_to_int_value(std::ceil(x));
    case Rounding::Floor: return float_to_int_value(std::floor(x));
    case Rounding::Trunc: return float_to_int_value(std::trunc(x));
  }
  // The cases above all return; this line only gives the function a result after the switch.
  return ScriptError::value("cannot convert float NaN to integer");
}

// Gives the conditional expressions below an arm of type ScriptResult, to which the ScriptError in
// the other arm converts.
ScriptResult checked(double r) { return ScriptValue::from_float(r); }

// exp, expm1, sinh, cosh: a NaN from a finite argument is a domain error, an infinity
// from a finite argument an overflow.
ScriptResult growth(double x, double r) {
  // Infinite arguments skip both tests, since exp(inf) = inf is a correct result. exp(710), from a
  // finite argument, is an overflow.
  if (std::isfinite(x)) {
    if (std::isnan(r)) return domain_error();
    if (std::isinf(r)) return ScriptError::overflow();
  }
  return ScriptValue::from_float(r);
}

ScriptResult float_function(std::string_view name, double x) {
  // The comparison is false for NaN and for -0.0, so both reach std::sqrt, which returns them as
  // they are.
  if (name == "sqrt") return x < 0.0 ? domain_error() : checked(std::sqrt(x));
  if (name == "exp") return growth(x, std::exp(x));
  // Both zeros count as domain errors here, because the logarithm has a pole at 0. NaN fails the
  // comparison and passes through.
  if (name == "log") return x <= 0.0 ? domain_error() : checked(std::log(x));
  if (name == "sin") return std::isinf(x) ? domain_error() : checked(std::sin(x));
  if (name == "cos") return std::isinf(x) ? domain_error() : checked(std::cos(x));
  if (name == "tan") return std::isinf(x) ? domain_error() : checked(std::tan(x));
  if (name == "fabs") return checked(std::fabs(x));
  if (name == "atan") return checked(std::atan(x));
  if (name == "log10") return x <= 0.0 ? domain_error() : checked(std::log10(x));
  if (name == "log2") return x <= 0.0 ? domain_error() : checked(std::log2(x));
  // log1p(x) is log(1 + x), so its pole lies at -1 and the bound moves with it.
  if (name == "log1p") return x <= -1.0 ? domain_error() : checked(std::log1p(x));
  if (name == "expm1") return growth(x, std::expm1(x));
  if (name == "sinh") return growth(x, std::sinh(x));
  if (name == "cosh") return growth(x, std::cosh(x));
  if (name == "tanh") return checked(std::tanh(x));
  if (name == "asin") return !(std::fabs(x) <= 1.0) ? domain_error() : checked(std::asin(x));  // NaN too
  if (name == "acos") return !(std::fabs(x) <= 1.0) ? domain_error() : checked(std::acos(x));
  if (name == "asinh") return checked(std::asinh(x));
  if (name == "acosh") return x < 1.0 ? domain_error() : checked(std::acosh(x));
  // The poles at 1 and -1 are refused together with everything beyond them.
  if (name == "atanh") return std::fabs(x) >= 1.0 ? domain_error() : checked(std::atanh(x));
  if (name == "erf") return checked(std::erf(x));
  if (name == "erfc") return checked(std::erfc(x));
  if (name == "radians") return checked(x * 0.017453292519943295);
  if (name == "degrees") return checked(x * 57.29577951308232);
  if (name == "isnan") return ScriptValue::from_bool(std::isnan(x));
  if (name == "isinf") return ScriptValue::from_bool(std::isinf(x));
  if (name == "isfinite") return ScriptValue::from_bool(std::isfinite(x));
  // Int, BigInt and Fraction were already answered in math_call, so only values that had to be
  // converted to a double are rounded here.
  if (auto mode = rounding_of(name)) return float_rounding(*mode, x);
  if (name == "gamma") return ScriptValue::from_float(OV_TRY(math_gamma(x)));
  if (name == "lgamma") return ScriptValue::from_float(OV_TRY(math_lgamma(x)));
  std::string text = "math.";
  text += name;
  return ScriptError::unsupported(std::move(text));
}

}  // namespace

ScriptResult math_call(std::string_view name, const ScriptValue& v) {
  if (v.is(Tag::BigInt) && is_log_name(name)) {
    const ExactInt& n = bigint_of(v);
    // A BigInt that still fits a double takes the ordinary path below. Only a failed conversion
    // needs big_int_log, and such an n cannot be zero, so the sign test alone settles the domain.
    if (!value_to_float(v).ok()) {  // beyond the double range
      if (sgn(n) < 0) return domain_error();
      return ScriptValue::from_float(big_int_log(n, name));
    }
  }
  if (auto mode = rounding_of(name)) {
    // An integer is its own ceil, floor and trunc. Returning it before the conversion keeps every
    // digit of values above 2^53.
    if (v.is(Tag::Int) || v.is(Tag::BigInt)) return v;
    if (v.is(Tag::Fraction)) return exact_rounding(*mode, fraction_of(v));
  }
  // The conversion comes before the name is looked up, so a value that cannot become a double
  // reports that error even when the name is unknown.
  const double x = OV_TRY(value_to_float(v));
  return float_function(name, x);
}

// y is converted first, so its error wins when both fail. atan2 uses the signs of both arguments
// to pick the quadrant, even for zeros: (0.0, -1.0) gives pi, (-0.0, -1.0) gives -pi.
ScriptResult math_atan2(const ScriptValue& y, const ScriptValue& x) {
  const double a = OV_TRY(value_to_float(y));
  const double b = OV_TRY(value_to_float(x));
  return ScriptValue::from_float(std::atan2(a, b));
}

// Only the sign bit of y matters, so a y of -0.0 turns 3 into -3.0.
ScriptResult math_copysign(const ScriptValue& x, const ScriptValue& y) {
  const double a = OV_TRY(value_to_float(x));
  const double b = OV_TRY(value_to_float(y));
  return ScriptValue::from_float(std::copysign(a, b));
}

}  // namespace ov
