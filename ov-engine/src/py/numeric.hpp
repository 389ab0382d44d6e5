// Private helpers of the operators: operand classes, exact views of integer operands,
// the complex product and quotient, and the common errors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ov/boxes.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace ov::numeric {

// Bool or Int: the operands of the 64-bit integer rules.
inline bool is_small_int(Tag t) { return t == Tag::Int || t == Tag::Bool; }
// Bool, Int or BigInt.
inline bool is_integer(Tag t) { return is_small_int(t) || t == Tag::BigInt; }
// An exact rational operand: an integer kind or a Fraction.
inline bool is_rational(Tag t) { return is_integer(t) || t == Tag::Fraction; }
// Bool, Int, BigInt or Float: the operands of the double rules.
inline bool is_real_float_kind(Tag t) { return is_integer(t) || t == Tag::Float; }

// A Bool takes part in integer arithmetic as 0 or 1.
inline std::int64_t small_int(const ScriptValue& v) {
  return v.is(Tag::Int) ? v.as_int() : static_cast<std::int64_t>(v.as_bool());
}

// An integer operand seen as an exact integer; a BigInt is read in place, not copied.
class ExactView {
 public:
  explicit ExactView(const ScriptValue& v) {
    if (v.is(Tag::BigInt)) {
      ptr_ = bigint_of(v).get_mpz_t();
    } else {
      mpz_set_si(local_.get_mpz_t(), static_cast<long>(small_int(v)));
      ptr_ = local_.get_mpz_t();
    }
  }
  ExactView(const ExactView&) = delete;
  ExactView& operator=(const ExactView&) = delete;
  mpz_srcptr get() const { return ptr_; }

 private:
  ExactInt local_;
  mpz_srcptr ptr_;
};

// An exact rational operand (integer kind or Fraction); a Fraction is read in place.
class RationalView {
 public:
  explicit RationalView(const ScriptValue& v) {
    if (v.is(Tag::Fraction)) {
      ptr_ = fraction_of(v).get_mpq_t();
    } else if (v.is(Tag::BigInt)) {
      mpq_set_z(local_.get_mpq_t(), bigint_of(v).get_mpz_t());
      ptr_ = local_.get_mpq_t();
    } else {
      mpq_set_si(local_.get_mpq_t(), static_cast<long>(small_int(v)), 1);
      ptr_ = local_.get_mpq_t();
    }
  }
  RationalView(const RationalView&) = delete;
  RationalView& operator=(const RationalView&) = delete;
  mpq_srcptr get() const { return ptr_; }

 private:
  Rational local_;
  mpq_srcptr ptr_;
};

// A Fraction value for a Rational that the GMP operations already left in lowest terms
// (no second reduction on the hot path).
inline ScriptValue normal_fraction_value(Rational&& r) {
  auto* box = new FractionBox;
  mpq_swap(box->value.get_mpq_t(), r.get_mpq_t());
  return ScriptValue::adopt_box(Tag::Fraction, box);
}

// (a + bi)(c + di) written out so that the bits match: (c·a − d·b, c·b + d·a).
inline Complex complex_mul(Complex l, Complex r) {
  return {r.re * l.re - r.im * l.im, r.re * l.im + r.im * l.re};
}

// The scaled quotient; false for a zero divisor.
bool complex_div(Complex l, Complex r, Complex* out);

// Type "unsupported operand for {}".
[[gnu::cold]] ScriptError unsupported_operand(std::string_view symbol);
[[gnu::cold]] ScriptError integer_too_large();  // Unsupported "an integer beyond 64 bits"

}  // namespace ov::numeric
