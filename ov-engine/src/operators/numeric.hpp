// Private helpers of the operators: operand classes, exact views of integer operands,
// the complex product and quotient, and the common errors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ov/boxes.hpp"
#include "ov/exact.hpp"
#include "ov/ops.hpp"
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

// An exact rational operand (integer kind or Fraction); a Fraction is read in place and
// only an integer is copied into a local rational (which costs an allocation).
class RationalView {
 public:
  explicit RationalView(const ScriptValue& v) {
    if (v.is(Tag::Fraction)) {
      ptr_ = fraction_of(v).get_mpq_t();
      return;
    }
    Rational& local = local_.emplace();
    if (v.is(Tag::BigInt)) mpq_set_z(local.get_mpq_t(), bigint_of(v).get_mpz_t());
    else mpq_set_si(local.get_mpq_t(), static_cast<long>(small_int(v)), 1);
    ptr_ = local.get_mpq_t();
  }
  RationalView(const RationalView&) = delete;
  RationalView& operator=(const RationalView&) = delete;
  mpq_srcptr get() const { return ptr_; }

 private:
  std::optional<Rational> local_;
  mpq_srcptr ptr_;
};

// A new Fraction whose payload `fill(mpq_ptr)` writes in place, already in lowest terms
// (the GMP rational operations leave it so): no second reduction, no extra copy.
template <class Fill>
ScriptValue fraction_from(Fill&& fill) {
  auto* box = new FractionBox;
  fill(box->value.get_mpq_t());
  return ScriptValue::adopt_box(Tag::Fraction, box);
}

[[gnu::cold]] ScriptError integer_too_large();  // Unsupported "an integer beyond 64 bits"

// Exact rational results obey the same size cap as exact integer products: without
// it, repeated squaring of a Fraction doubles its size at every step until memory
// runs out. The operands are checked first, so that no intermediate product GMP forms
// exceeds about twice the cap; the reduced result is checked after.
inline std::uint64_t mpz_bits(mpz_srcptr n) { return mpz_sgn(n) ? mpz_sizeinbase(n, 2) : 0; }
inline std::uint64_t rational_bits(mpq_srcptr q) {
  const std::uint64_t n = mpz_bits(mpq_numref(q)), d = mpz_bits(mpq_denref(q));
  return n > d ? n : d;
}
inline bool rational_operands_fit(mpq_srcptr x, mpq_srcptr y) {
  return rational_bits(x) + rational_bits(y) <= 2 * kExactIntBitCap;
}

// fraction_from, refusing a result whose numerator or denominator passes the cap.
template <class Fill>
ScriptResult checked_fraction_from(Fill&& fill) {
  ScriptValue v = fraction_from(std::forward<Fill>(fill));
  if (rational_bits(fraction_of(v).get_mpq_t()) > kExactIntBitCap) return integer_too_large();
  return v;
}

// Type "unsupported operand for {}".
[[gnu::cold]] ScriptError unsupported_operand(std::string_view symbol);

}  // namespace ov::numeric
