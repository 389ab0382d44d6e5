// Floor division and modulo: the quotient rounded toward minus infinity and the
// remainder with the sign of the divisor, for every numeric kind. Neither charges a step.
#include <cmath>
#include <limits>

#include "numeric.hpp"
#include "ov/ops.hpp"

namespace ov {

using namespace numeric;

namespace {

enum class DivMod { Floor, Mod };

constexpr std::string_view symbol_of(DivMod op) { return op == DivMod::Floor ? "//" : "%"; }

ScriptResult small_int_divmod(DivMod op, std::int64_t x, std::int64_t y) {
  if (y == 0) return ScriptError::zero_division();
  // Handled apart because the smallest Int divided by -1, or its remainder, is undefined behaviour
  // in C++ and must not reach the operators below.
  if (y == -1) {
    // The one quotient outside the Int range: the smallest Int over -1.
    if (op == DivMod::Mod) return ScriptValue::from_int(0);
    if (x == std::numeric_limits<std::int64_t>::min()) return exact_int_to_value(-exact_int_from_i64(x));
    return ScriptValue::from_int(-x);
  }
  std::int64_t q = x / y;
  std::int64_t r = x % y;
  // C++ truncates toward zero, so a non-zero remainder whose sign differs from the divisor's needs
  // one step down. For -7 and 2, q = -3 and r = -1 become -4 and 1; for 7 and -2, q = -3 and r = 1
  // become -4 and -1.
  if (r != 0 && ((r < 0) != (y < 0))) {
    q -= 1;
    r += y;
  }
  return ScriptValue::from_int(op == DivMod::Floor ? q : r);
}

ScriptResult exact_int_divmod(DivMod op, const ScriptValue& a, const ScriptValue& b) {
  const ExactView x(a), y(b);
  // Checked first because GMP does not accept a zero divisor. Its fdiv functions already round
  // down, so no sign correction follows.
  if (mpz_sgn(y.get()) == 0) return ScriptError::zero_division();
  ExactInt r;
  if (op == DivMod::Floor) mpz_fdiv_q(r.get_mpz_t(), x.get(), y.get());
  else mpz_fdiv_r(r.get_mpz_t(), x.get(), y.get());
  return exact_int_to_value(std::move(r));
}

ScriptResult rational_divmod(DivMod op, const ScriptValue& a, const ScriptValue& b) {
  const RationalView x(a), y(b);
  if (mpq_sgn(y.get()) == 0) return ScriptError::zero_division();
  // Tested before the cross products below are built.
  if (!rational_operands_fit(x.get(), y.get())) return integer_too_large();
  // floor(x / y) = floor((nx·dy) / (dx·ny)).
  ExactInt num, den, floor_q;
  mpz_mul(num.get_mpz_t(), mpq_numref(x.get()), mpq_denref(y.get()));
  mpz_mul(den.get_mpz_t(), mpq_denref(x.get()), mpq_numref(y.get()));
  // den is negative when y is, and fdiv still rounds down. For 7/2 and -1/3 this is floor(21 / -2)
  // = -11.
  mpz_fdiv_q(floor_q.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());
  if (op == DivMod::Floor) return exact_int_to_value(std::move(floor_q));
  Rational q(floor_q);
  // q now holds floor_q * y, and the remainder is x minus that. In the same example, 7/2 - 11/3 =
  // -1/6, with the sign of the divisor.
  mpq_mul(q.get_mpq_t(), q.get_mpq_t(), y.get());
  return checked_fraction_from([&](mpq_ptr rem) { mpq_sub(rem, x.get(), q.get_mpq_t()); });
}

// Goes back through the public operators with two Floats, which then end in the float branch of
// divmod_rules, so the recursion is one level deep.
ScriptResult apply(DivMod op, const ScriptValue& a, const ScriptValue& b) {
  return op == DivMod::Floor ? op_floordiv(a, b) : op_mod(a, b);
}

ScriptResult divmod_rules(DivMod op, const ScriptValue& a, const ScriptValue& b) {
  const Tag ta = a.tag(), tb = b.tag();
  if (is_small_int(ta) && is_small_int(tb)) return small_int_divmod(op, small_int(a), small_int(b));
  if (is_integer(ta) && is_integer(tb)) return exact_int_divmod(op, a, b);
  if ((ta == Tag::Fraction || tb == Tag::Fraction) && is_rational(ta) && is_rational(tb)) {
    return rational_divmod(op, a, b);
  }
  if ((ta == Tag::Fraction && tb == Tag::Float) || (ta == Tag::Float && tb == Tag::Fraction)) {
    auto x = value_to_float(a);
    auto y = value_to_float(b);
    // If either conversion fails, its error is dropped and the pair moves on to the tests below.
    if (x.ok() && y.ok()) return apply(op, ScriptValue::from_float(x.value()), ScriptValue::from_float(y.value()));
  }
  auto float_or_mpf = [](Tag t) { return is_real_float_kind(t) || t == Tag::Mpf; };
  if (float_or_mpf(ta) && float_or_mpf(tb)) {
    const double x = OV_TRY(value_to_float(a));
    const double y = OV_TRY(value_to_float(b));
    const auto [q, r] = OV_TRY(float_divmod(x, y));
    return ScriptValue::from_float(op == DivMod::Floor ? q : r);
  }
  return unsupported_operand(symbol_of(op));
}

}  // namespace

ScriptResultOf<std::pair<double, double>> float_divmod(double x, double y) {
  if (y == 0.0) return ScriptError::zero_division();
  double mod = std::fmod(x, y);
  // fmod gives a remainder with the sign of x, and subtracting it leaves a value close to a whole
  // multiple of y.
  double div = (x - mod) / y;
  if (mod == 0.0) {
    // A zero remainder takes the sign of the divisor, so 4.0 % -2.0 is -0.0.
    mod = std::copysign(0.0, y);
  } else if ((y < 0.0) != (mod < 0.0)) {
    // The same correction as for integers: for -7.0 and 2.0, mod = -1 and div = -3 become 1 and
    // -4.
    mod += y;
    div -= 1.0;
  }
  double q;
  if (div != 0.0) {  // NaN counts as not zero
    q = std::floor(div);
    // The division may round to just under a whole number, where floor would land one too low; a
    // gap above 0.5 shows this and is undone.
    if (div - q > 0.5) q += 1.0;
  } else {
    // Keeps the sign of the true quotient on a zero result: -0.0 // 2.0 is -0.0.
    q = std::copysign(0.0, x / y);
  }
  return std::pair<double, double>{q, mod};
}

ScriptResult op_floordiv(const ScriptValue& a, const ScriptValue& b) { return divmod_rules(DivMod::Floor, a, b); }

ScriptResult op_mod(const ScriptValue& a, const ScriptValue& b) { return divmod_rules(DivMod::Mod, a, b); }

}  // namespace ov
