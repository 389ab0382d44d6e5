// Test helpers for numeric results: an exact comparison that tells Int 1 from Float 1.0
// and 0.0 from -0.0, on top of the shared constructors.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "ov/boxes.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"
#include "test_support.hpp"

namespace ov::testing_support {

// A readable form of a numeric value for failure messages.
inline std::string show(const ScriptValue& v) {
  std::ostringstream out;
  // 17 significant digits tell any two different doubles apart, so a mismatch in the last bit
  // shows in the message.
  out.precision(17);
  switch (v.tag()) {
    case Tag::Bool: out << "Bool " << (v.as_bool() ? "True" : "False"); break;
    case Tag::Int: out << "Int " << v.as_int(); break;
    case Tag::BigInt: out << "BigInt " << bigint_of(v).get_str(); break;
    // The sign bit is shown in words because it also exists where the digits may not reveal it, as
    // on a NaN.
    case Tag::Float: out << "Float " << v.as_float() << (std::signbit(v.as_float()) ? " (neg)" : ""); break;
    case Tag::Complex: out << "Complex (" << v.as_complex().re << ", " << v.as_complex().im << ")"; break;
    case Tag::Fraction: out << "Fraction " << fraction_of(v).get_str(); break;
    case Tag::Str: out << "Str '" << str_view(v) << "'"; break;
    // Other kinds show only their tag name, without contents.
    default: out << tag_name(v.tag()); break;
  }
  return out.str();
}

// Same kind and same value; doubles compared bit for bit (any NaN matches any NaN).
inline bool same_number(const ScriptValue& a, const ScriptValue& b) {
  // Tags must agree first, which is what separates Int 1 from Float 1.0; it also makes the
  // accessor chosen by a's tag valid for b.
  if (a.tag() != b.tag()) return false;
  switch (a.tag()) {
    case Tag::None: return true;
    case Tag::Bool: return a.as_bool() == b.as_bool();
    case Tag::Int: return a.as_int() == b.as_int();
    case Tag::BigInt: return bigint_of(a) == bigint_of(b);
    case Tag::Float: return same_bits(a.as_float(), b.as_float());
    case Tag::Complex:
      // Both parts are compared by bits, so a complex with a -0.0 part differs from one with 0.0.
      return same_bits(a.as_complex().re, b.as_complex().re) && same_bits(a.as_complex().im, b.as_complex().im);
    case Tag::Fraction: return fraction_of(a) == fraction_of(b);
    case Tag::Str: return str_view(a) == str_view(b);
    // Kinds not listed never match, not even a value with itself, so Gives cannot be used to check
    // them.
    default: return false;
  }
}

// The error is handled first because a value is read only from a result that is ok. Meant for
// EXPECT_TRUE, which prints the message built here.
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

// Kind and message must both match exactly. Leaving `message` out does not skip that check: it
// demands an error whose message is empty.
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
