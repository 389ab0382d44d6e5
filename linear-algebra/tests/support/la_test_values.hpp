// Small builders and readers of script values for the tests of this library.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ov/boxes.hpp"
#include "ov/exact.hpp"
#include "ov/text.hpp"
#include "ov/value.hpp"

namespace la::test {

using ov::Rational;
using ov::ScriptValue;
using ov::ValueVec;

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// base^exponent exactly.
inline ov::ExactInt int_power(unsigned long base, unsigned long exponent) {
  ov::ExactInt p;
  mpz_ui_pow_ui(p.get_mpz_t(), base, exponent);
  return p;
}

// 10^e exactly, for an exponent of either sign.
inline Rational power_of_ten(long e) {
  const ov::ExactInt p = int_power(10, static_cast<unsigned long>(e < 0 ? -e : e));
  return e >= 0 ? Rational(p) : Rational(ov::ExactInt(1), p);
}

// The solution of A x = b (A nonsingular) by Gaussian elimination over the rationals.
inline std::vector<Rational> exact_solution(std::vector<std::vector<Rational>> A, std::vector<Rational> b) {
  const std::size_t n = b.size();
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t p = c;
    while (A[p][c] == 0) ++p;
    std::swap(A[p], A[c]);
    std::swap(b[p], b[c]);
    for (std::size_t r = c + 1; r < n; ++r) {
      if (A[r][c] == 0) continue;
      const Rational f = A[r][c] / A[c][c];
      for (std::size_t j = c; j < n; ++j) A[r][j] -= f * A[c][j];
      b[r] -= f * b[c];
    }
  }
  std::vector<Rational> x(n);
  for (std::size_t i = n; i-- > 0;) {
    Rational s = b[i];
    for (std::size_t j = i + 1; j < n; ++j) s -= A[i][j] * x[j];
    x[i] = s / A[i][i];
  }
  return x;
}

inline ScriptValue F(long p, long q = 1) {
  Rational r(p, q);
  r.canonicalize();
  return ov::new_fraction_value(r);
}
inline ScriptValue I(long i) { return ScriptValue::from_int(i); }
inline ScriptValue D(double x) { return ScriptValue::from_float(x); }
inline ScriptValue S(const char* s) { return ov::value_new_str(s); }
inline ScriptValue L(std::initializer_list<ScriptValue> items) { return ov::value_new_list(ValueVec(items)); }
inline ScriptValue T(std::initializer_list<ScriptValue> items) { return ov::value_new_tuple(ValueVec(items)); }

inline ScriptValue floats(std::initializer_list<double> xs) { return ov::value_new_float_list(std::vector<double>(xs)); }
inline ScriptValue ints(std::initializer_list<long> xs) {
  ValueVec out;
  for (long x : xs) out.push_back(I(x));
  return ov::value_new_list(std::move(out));
}

// A Dict from Str keys to values, in the order given.
inline ScriptValue dict(std::initializer_list<std::pair<const char*, ScriptValue>> pairs) {
  std::vector<ov::ValuePair> items;
  for (const auto& [k, v] : pairs) items.emplace_back(S(k), v);
  return ov::value_new_dict(std::move(items));
}

// A List of row Lists of Fractions.
inline ScriptValue exact_matrix(const std::vector<std::vector<Rational>>& rows) {
  ValueVec out;
  for (const auto& row : rows) {
    ValueVec items;
    for (const Rational& x : row) items.push_back(ov::new_fraction_value(x));
    out.push_back(ov::value_new_list(std::move(items)));
  }
  return ov::value_new_list(std::move(out));
}

inline ScriptValue float_matrix(std::initializer_list<std::initializer_list<double>> rows) {
  ValueVec out;
  for (const auto& row : rows) out.push_back(ov::value_new_float_list(std::vector<double>(row)));
  return ov::value_new_list(std::move(out));
}

inline std::string repr(const ScriptValue& v) { return ov::value_repr(v); }

// The message of a failed result, or a marker when it succeeded.
template <class R>
std::string error_text(const R& r) {
  if (r.ok()) return "<no error>";
  return std::string(r.error().message());
}

// The Float of a successful result; -1.0, with a failed expectation, otherwise.
inline double as_double(const ov::ScriptResult& r) {
  EXPECT_TRUE(r.ok()) << error_text(r);
  return r.ok() ? r.value().as_float() : -1.0;
}

}  // namespace la::test
