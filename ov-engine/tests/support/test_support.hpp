// Helpers shared by the tests of every layer: short value constructors, exact powers,
// the "Kind: message" form of results, and readers of JSON texts and fixture files that
// report a failure in the test instead of throwing. The readers of formulas and models,
// which the runtime's own tests cannot use, are in engine_test_support.hpp.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>

#include "ov/boxes.hpp"
#include "ov/convert.hpp"
#include "ov/exact.hpp"
#include "ov/json.hpp"
#include "ov/text.hpp"
#include "ov/value.hpp"

namespace ov {

inline constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

// ---- Values -----------------------------------------------------------------------------

inline ScriptValue I(std::int64_t n) { return ScriptValue::from_int(n); }
inline ScriptValue B(bool b) { return ScriptValue::from_bool(b); }
inline ScriptValue F(double x) { return ScriptValue::from_float(x); }
inline ScriptValue C(double re, double im) { return ScriptValue::from_complex(re, im); }
inline ScriptValue S(std::string_view s) { return value_new_str(s); }
inline ScriptValue L(ValueVec items) { return value_new_list(std::move(items)); }
inline ScriptValue T(ValueVec items) { return value_new_tuple(std::move(items)); }
inline ScriptValue list_of(std::initializer_list<ScriptValue> xs) { return value_new_list(ValueVec(xs)); }
// An exact integer as Int or BigInt by its size.
inline ScriptValue Big(const ExactInt& n) { return exact_int_to_value(n); }
// The same from decimal text.
inline ScriptValue N(const char* decimal) { return exact_int_to_value(ExactInt(decimal)); }
inline ScriptValue Qs(const char* num, const char* den = "1") {
  Rational r{ExactInt(num), ExactInt(den)};
  r.canonicalize();
  return new_fraction_value(r);
}
inline ScriptValue Q(std::int64_t num, std::int64_t den = 1) {
  Rational r{exact_int_from_i64(num), exact_int_from_i64(den)};
  r.canonicalize();
  return new_fraction_value(r);
}

inline ExactInt pow2(unsigned k) {
  ExactInt r;
  mpz_setbit(r.get_mpz_t(), k);
  return r;
}
inline ExactInt pow10(unsigned k) {
  ExactInt r;
  mpz_ui_pow_ui(r.get_mpz_t(), 10, k);
  return r;
}
inline ScriptValue Pow2(unsigned k) { return exact_int_to_value(pow2(k)); }

// Doubles alike to the bit; any NaN matches any NaN.
inline bool same_bits(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// ---- Outcomes ---------------------------------------------------------------------------

// "Kind: message".
inline std::string error_outcome(const ScriptError& e) {
  return std::string(error_kind_name(e.kind())) + ": " + std::string(e.message());
}
// The repr of a successful result, or the error as "Kind: message".
inline std::string outcome(const ScriptResult& r) { return r.ok() ? value_repr(r.value()) : error_outcome(r.error()); }
inline std::string outcome(const ScriptStatus& r) { return r.ok() ? "ok" : error_outcome(r.error()); }

// ---- Documents --------------------------------------------------------------------------

// A JSON text that must parse; a failure is reported and gives null.
inline JsonValue json(std::string_view text) {
  auto r = parse_json_text(text);
  if (auto* e = std::get_if<JsonError>(&r)) {
    ADD_FAILURE() << "unexpected failure for " << text << ": " << e->text();
    return JsonValue();
  }
  return std::get<JsonValue>(std::move(r));
}

// A file of the tests' data folder.
inline std::string read_test_file(const char* name) {
  std::ifstream in(std::string(OV_TEST_DATA_DIR) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Lets whole coerced payloads be compared in test tables.
inline bool operator==(const Edge& a, const Edge& b) { return a.u == b.u && a.v == b.v && a.weight == b.weight; }

}  // namespace ov
