// + - * / ** with an Mpf operand, unary minus, abs and comparison.
#include <cmath>
#include <string>

#include "mpf_internal.hpp"

namespace ov {

using mpf_detail::working_precision;

namespace {

// Arbitrary-precision arithmetic and ordering for script values. mpf_operator brings both operands
// to MPFR form, computes with 64 guard bits, and hands the outcome to mpf_result, which rounds it
// to the thread's precision P. With P = 53 the work runs at 117 bits and the result is a Float;
// with P = 100 it runs at 164 bits and the result is an Mpf. Unary minus and abs skip the guard
// bits, since they lose nothing at the operand's own precision.
ScriptError unsupported_operand(std::string_view op) {
  std::string text = "unsupported operand type(s) for ";
  text += op;
  return ScriptError::type(std::move(text));
}

bool is_finite_zero(mpfr_srcptr x) { return mpfr_zero_p(x) != 0; }

ScriptResultOf<MpfNumber> power(mpfr_srcptr x, mpfr_srcptr y, std::uint64_t w) {
  MpfNumber out(w);
  if (mpfr_integer_p(y)) {
    const double d = mpf_detail::mpfr_to_double(y);
    if (std::fabs(d) < 1e9) {
      // An integer below 1e9 in magnitude is exact as a double, so the cast loses nothing and -n
      // below cannot overflow.
      const auto n = static_cast<long>(d);
      if (is_finite_zero(x) && n < 0) return ScriptError::zero_division();
      if (n >= 0) {
        mpfr_pow_ui(out.get(), x, static_cast<unsigned long>(n), MPFR_RNDN);
      } else {
        // A negative exponent goes through the reciprocal: 2 ** -3 computes 8, then 1 / 8 = 0.125.
        // The zero base has already been turned away.
        MpfNumber denominator(w);
        mpfr_pow_ui(denominator.get(), x, static_cast<unsigned long>(-n), MPFR_RNDN);
        mpfr_ui_div(out.get(), 1, denominator.get(), MPFR_RNDN);
      }
      return out;
    }
  }
  // Not integral, not finite, or too large for repeated squaring to be the sensible path.
  if (mpfr_nan_p(x) || (mpfr_inf_p(x) && !mpfr_signbit(x)) || (mpfr_number_p(x) && mpfr_sgn(x) > 0)) {
    // The lease must not be nested on one thread (its constructor asserts this), so it is held for
    // this one call.
    mpf_detail::ConstantsLease lease;
    mpfr_pow(out.get(), x, y, MPFR_RNDN);
    return out;
  }
  if (!is_finite_zero(x)) return ScriptError::unsupported("a complex power (mpc) of a negative mpf");
  // Zero base: a negative exponent would divide by zero; a positive or NaN one gives 0.
  if (!mpfr_nan_p(y) && mpfr_signbit(y) && !mpfr_zero_p(y)) return ScriptError::zero_division();
  mpfr_set_zero(out.get(), 1);
  return out;
}

}  // namespace

std::optional<ScriptResult> mpf_operator(const ScriptValue& a, const ScriptValue& b, std::string_view op) {
  // An empty optional means the pair is not handled here, unlike a ScriptError, which is a final
  // answer.
  if (!a.is(Tag::Mpf) && !b.is(Tag::Mpf)) return std::nullopt;
  if (a.is(Tag::Complex) || b.is(Tag::Complex)) return std::nullopt;
  // An Mpf operand is used as it stands; the other one is converted.
  std::optional<MpfNumber> converted_a, converted_b;
  if (!a.is(Tag::Mpf) && !(converted_a = value_to_mpf(a))) return ScriptResult(unsupported_operand(op));
  if (!b.is(Tag::Mpf) && !(converted_b = value_to_mpf(b))) return ScriptResult(unsupported_operand(op));
  mpfr_srcptr x = a.is(Tag::Mpf) ? mpf_of(a).get() : converted_a->get();
  mpfr_srcptr y = b.is(Tag::Mpf) ? mpf_of(b).get() : converted_b->get();

  const std::uint64_t w = working_precision();
  MpfNumber out(w);
  if (op == "+") {
    mpfr_add(out.get(), x, y, MPFR_RNDN);
  } else if (op == "-") {
    mpfr_sub(out.get(), x, y, MPFR_RNDN);
  } else if (op == "*") {
    mpfr_mul(out.get(), x, y, MPFR_RNDN);
  } else if (op == "/") {
    // Tested first because MPFR would return an infinity or NaN; a zero of either sign is refused.
    if (is_finite_zero(y)) return ScriptResult(ScriptError::zero_division());
    mpfr_div(out.get(), x, y, MPFR_RNDN);
  } else if (op == "**") {
    auto r = power(x, y, w);
    if (!r.ok()) return ScriptResult(std::move(r).error());
    out = std::move(r).value();
  } else {
    return ScriptResult(unsupported_operand(op));
  }
  return ScriptResult(mpf_result(out));
}

ScriptValue mpf_neg(const ScriptValue& v) {
  const MpfNumber& x = mpf_of(v);
  MpfNumber out(x.precision());
  mpfr_neg(out.get(), x.get(), MPFR_RNDN);  // exact at the same precision
  return mpf_result(out);
}

ScriptValue mpf_abs(const ScriptValue& v) {
  const MpfNumber& x = mpf_of(v);
  MpfNumber out(x.precision());
  mpfr_abs(out.get(), x.get(), MPFR_RNDN);
  return mpf_result(out);
}

// Empty when an operand has no Mpf form or is NaN, so a caller must treat "unordered" apart from
// Equal.
std::optional<Ordering> mpf_value_cmp(const ScriptValue& a, const ScriptValue& b) {
  const std::optional<MpfNumber> x = value_to_mpf(a);
  const std::optional<MpfNumber> y = value_to_mpf(b);
  if (!x || !y || mpfr_nan_p(x->get()) || mpfr_nan_p(y->get())) return std::nullopt;
  const int c = mpfr_cmp(x->get(), y->get());  // infinities by sign; +0 equals -0
  return c < 0 ? Ordering::Less : c > 0 ? Ordering::Greater : Ordering::Equal;
}

}  // namespace ov
