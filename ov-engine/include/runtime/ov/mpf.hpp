// Arbitrary-precision base-2 floats (MPFR): the per-thread precision, conversions between
// script values and such numbers, and the operators when an operand is an Mpf.
// Implemented in src/bigfloat/.
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "ov/boxes.hpp"
#include "ov/compare.hpp"
#include "ov/value.hpp"

namespace ov {

// One MPFR number with value semantics; every operation rounds to nearest, ties to even.
class MpfNumber {
 public:
  explicit MpfNumber(std::uint64_t precision_bits);
  MpfNumber(const MpfNumber& o);
  MpfNumber(MpfNumber&& o) noexcept;
  MpfNumber& operator=(const MpfNumber& o);
  MpfNumber& operator=(MpfNumber&& o) noexcept;
  ~MpfNumber();

  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }
  std::uint64_t precision() const { return static_cast<std::uint64_t>(mpfr_get_prec(value_)); }

 private:
  void release();
  mpfr_t value_;
  bool live_ = true;  // false once moved from
};

struct MpfBox final : OpaqueBox {
  explicit MpfBox(MpfNumber n) : number(std::move(n)) {}
  MpfNumber number;
};

inline const MpfNumber& mpf_of(const ScriptValue& v) { return v.box_as<MpfBox>().number; }
ScriptValue value_new_mpf(MpfNumber n);

// ---- Per-thread precision --------------------------------------------------------------

// The precision P in bits: 53 on every thread unless a test changed it.
std::uint64_t mpf_precision();
// For tests only: nothing in the system changes the precision. Accepts 1 to 2^24 bits.
void mpf_set_precision_for_tests(std::uint64_t bits);

// ---- Conversions -----------------------------------------------------------------------

// A number at max(64, P) bits: Bool, Int and Float exactly, BigInt and Fraction rounded,
// an Mpf copied; nothing for every other kind.
std::optional<MpfNumber> value_to_mpf(const ScriptValue& v);
// The number nearest to a decimal integer text (optional minus sign) at p bits.
MpfNumber mpf_from_decimal_text(std::string_view text, std::uint64_t p);
// The nearest double, by rounding the top mantissa word to 53 bits and scaling.
double mpf_to_f64(const MpfNumber& x);
// x rounded to p significant bits.
MpfNumber mpf_fit_precision(const MpfNumber& x, std::uint64_t p);
// A Float while P is below 54, else an Mpf rounded to P bits.
ScriptValue mpf_result(const MpfNumber& x);

// ---- Operators -------------------------------------------------------------------------

// + - * / ** ("+", "-", "*", "/", "**") when either operand is an Mpf and neither is a
// Complex; nothing when the rule does not apply.
std::optional<ScriptResult> mpf_operator(const ScriptValue& a, const ScriptValue& b, std::string_view op);
// Unary minus and abs of an Mpf value.
ScriptValue mpf_neg(const ScriptValue& v);
ScriptValue mpf_abs(const ScriptValue& v);
// Both sides as numbers compared by value; nothing when either does not convert or is NaN.
std::optional<Ordering> mpf_value_cmp(const ScriptValue& a, const ScriptValue& b);
// Not a finite zero.
bool mpf_is_true(const ScriptValue& v);

}  // namespace ov
