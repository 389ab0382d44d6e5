// Test helpers for numeric results: short constructors and an exact comparison that
// tells Int 1 from Float 1.0 and 0.0 from -0.0.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "ov/boxes.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace ov::testing_support {

// The one-letter names keep the case tables readable. Each helper fixes the kind as well as the
// value, so I(1), B(true) and F(1) are three different expectations.
inline ScriptValue I(std::int64_t n) { return ScriptValue::from_int(n); }
inline ScriptValue B(bool b) { return ScriptValue::from_bool(b); }
inline ScriptValue F(double x) { return ScriptValue::from_float(x); }
inline ScriptValue C(double re, double im) { return ScriptValue::from_complex(re, im); }
inline ScriptValue S(std::string_view s) { return value_new_str(s); }
// An exact integer from decimal text, as Int or BigInt by its size.
inline ScriptValue N(const char* decimal) { return exact_int_to_value(ExactInt(decimal)); }
// Setting bit k of a fresh zero gives 2^k without any multiplication. Pow2(62) still fits an Int,
// and from Pow2(63) on the result is a BigInt.
inline ScriptValue Pow2(unsigned k) {
  ExactInt r;
  mpz_setbit(r.get_mpz_t(), k);
  return exact_int_to_value(r);
}
// Takes text so that the parts may exceed 64 bits. GMP does not reduce a rational built from two
// integers, and its comparison expects the reduced form, so canonicalize has to run first. The
// denominator must not be zero.
inline ScriptValue Qs(const char* num, const char* den = "1") {
  Rational r{ExactInt(num), ExactInt(den)};
  r.canonicalize();
  return new_fraction_value(r);
}
// Q(6, 4) becomes 3/2. Q(1) is the Fraction 1/1 and does not match I(1) in same_number.
inline ScriptValue Q(std::int64_t num, std::int64_t den = 1) {
  Rational r{exact_int_from_i64(num), exact_int_from_i64(den)};
  r.canonicalize();
  return new_fraction_value(r);
}

// NaNs are accepted first because their bit patterns may differ. For everything else the bytes
// decide, which separates 0.0 from -0.0 where == would not.
inline bool same_bits(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A readable form of a numeric value for failure messages.
inline std::string show(const ScriptValue& v) {
  std::ostringstream out;
  // 17 significant digits are enough to tell any two different doubles apart.
  out.precision(17);
  switch (v.tag()) {
    case Tag::Bool: out << "Bool " << (v.as_bool() ? "True" : "False"); break;
    case Tag::Int: out << "Int " << v.as_int(); break;
    case Tag::BigInt: out << "BigInt " << bigint_of(v).get_str(); break;
    case Tag::Float: out << "Float " << v.as_float() << (std::signbit(v.as_float()) ? " (neg)" : ""); break;
    case Tag::Complex: out << "Complex (" << v.as_complex().re << ", " << v.as_complex().im << ")"; break;
    case Tag::Fraction: out << "Fraction " << fraction_of(v).get_str(); break;
    case Tag::Str: out << "Str '" << str_view(v) << "'"; break;
    default: out << tag_name(v.tag()); break;
  }
  return out.str();
}

// Same kind and same value; doubles compared bit for bit (any NaN matches any NaN).
inline bool same_number(const ScriptValue& a, const ScriptValue& b) {
  // Besides rejecting Int 1 against Float 1.0, this guarantees that the accessors below suit b as
  // well as a.
  if (a.tag() != b.tag()) return false;
  switch (a.tag()) {
    case Tag::None: return true;
    case Tag::Bool: return a.as_bool() == b.as_bool();
    case Tag::Int: return a.as_int() == b.as_int();
    case Tag::BigInt: return bigint_of(a) == bigint_of(b);
    case Tag::Float: return same_bits(a.as_float(), b.as_float());
    case Tag::Complex:
      return same_bits(a.as_complex().re, b.as_complex().re) && same_bits(a.as_complex().im, b.as_complex().im);
    case Tag::Fraction: return fraction_of(a) == fraction_of(b);
    case Tag::Str: return str_view(a) == str_view(b);
    // Containers and other kinds count as different even from themselves; compare their items one
    // at a time instead.
    default: return false;
  }
}

// Returning an AssertionResult lets the caller stream its own case label after EXPECT_TRUE. The
// error is tested first, since value is meaningful just for a successful result.
inline ::testing::AssertionResult Gives(const ScriptResult& r, const ScriptValue& want) {
  if (!r.ok()) {
    return ::testing::AssertionFailure() << "error " << error_kind_name(r.error().kind()) << " '"
                                         << r.error().message() << "', wanted " << show(want);
  }
  if (!same_number(r.value(), want)) {
    return ::testing::AssertionFailure() << "got " << show(r.value()) << ", wanted " << show(want);
  }
  return ::testing::AssertionSuccess();
}

// Works for a result of any type. The message must match in full, so leaving it out demands an
// empty message and does not mean that any text will do.
template <class T>
::testing::AssertionResult Fails(const ScriptResultOf<T>& r, ErrorKind kind, std::string_view message = {}) {
  if (r.ok()) return ::testing::AssertionFailure() << "succeeded, wanted " << error_kind_name(kind);
  if (r.error().kind() != kind || r.error().message() != message) {
    return ::testing::AssertionFailure() << "error " << error_kind_name(r.error().kind()) << " '"
                                         << r.error().message() << "', wanted " << error_kind_name(kind) << " '"
                                         << message << "'";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace ov::testing_support
