// The arithmetic operators + - * / and unary minus, with the numeric promotion between
// Bool, Int, BigInt, Fraction, Float and Complex.
//
// Two Ints (and two Floats) are decided on the fast path right after the step charge;
// everything else goes through the rules in their fixed order, the first rule that
// applies deciding.
#include <cmath>

#include "containers_ops.hpp"
#include "handoff.hpp"
#include "numeric.hpp"
#include "ov/ops.hpp"

namespace ov {

using namespace numeric;

namespace {

// Computes the binary operators and unary minus on ScriptValues. op_add, op_sub and op_mul each
// charge one step, try pairs of two Ints or two Floats inline, and pass what is left to
// arith_rules with an Arith value that selects the operation; op_truediv does the same with
// truediv_rules. Those two functions test the operand tags rule by rule: most rules return once
// they apply, while one whose conversion or hand-off yields nothing lets the next try. A Fraction
// with a Float re-enters the public operator as two Floats.
enum class Arith { Add, Sub, Mul };

constexpr std::string_view symbol_of(Arith op) {
  switch (op) {
    case Arith::Add: return "+";
    case Arith::Sub: return "-";
    case Arith::Mul: return "*";
  }
  return "?";
}

// Goes through the public operator, so a converted pair charges a second step and then takes the
// Float fast path.
ScriptResult apply(Arith op, const ScriptValue& a, const ScriptValue& b) {
  switch (op) {
    case Arith::Add: return op_add(a, b);
    case Arith::Sub: return op_sub(a, b);
    case Arith::Mul: return op_mul(a, b);
  }
  return unsupported_operand(symbol_of(op));
}

// 64-bit rule: on overflow the same operation is redone exactly; a product of two
// 64-bit integers has at most 128 bits, far below the exact-product cap.
ScriptValue small_int_arith(Arith op, std::int64_t x, std::int64_t y) {
  std::int64_t r = 0;
  bool overflow = false;
  switch (op) {
    case Arith::Add: overflow = __builtin_add_overflow(x, y, &r); break;
    case Arith::Sub: overflow = __builtin_sub_overflow(x, y, &r); break;
    case Arith::Mul: overflow = __builtin_mul_overflow(x, y, &r); break;
  }
  if (!overflow) return ScriptValue::from_int(r);
  // r holds a wrapped value here and is dropped; both operands are widened instead, so
  // 9223372036854775807 + 1 gives the exact 9223372036854775808.
  ExactInt ex = exact_int_from_i64(x);
  const ExactInt ey = exact_int_from_i64(y);
  switch (op) {
    case Arith::Add: ex += ey; break;
    case Arith::Sub: ex -= ey; break;
    case Arith::Mul: ex *= ey; break;
  }
  return exact_int_to_value(std::move(ex));
}

ScriptResult exact_int_arith(Arith op, const ScriptValue& a, const ScriptValue& b) {
  const ExactView x(a), y(b);
  ExactInt r;
  switch (op) {
    case Arith::Add: mpz_add(r.get_mpz_t(), x.get(), y.get()); return exact_int_to_value(std::move(r));
    case Arith::Sub: mpz_sub(r.get_mpz_t(), x.get(), y.get()); return exact_int_to_value(std::move(r));
    case Arith::Mul: {
      // A product has at least bits(x) + bits(y) - 1 bits: refuse before multiplying
      // when that already passes the cap.
      const std::uint64_t bx = mpz_sgn(x.get()) ? mpz_sizeinbase(x.get(), 2) : 0;
      const std::uint64_t by = mpz_sgn(y.get()) ? mpz_sizeinbase(y.get(), 2) : 0;
      // The true length can be one bit more than this estimate: with two 2-bit operands, 2 * 2 = 4
      // has 3 bits but 3 * 3 = 9 has 4. Passing the test is therefore no proof that the product
      // fits. A zero operand skips it, as its product is zero.
      if (bx != 0 && by != 0 && bx + by - 1 > kExactIntBitCap) return integer_too_large();
      mpz_mul(r.get_mpz_t(), x.get(), y.get());
      return exact_int_result(std::move(r));
    }
  }
  return unsupported_operand(symbol_of(op));
}

ScriptValue complex_arith(Arith op, Complex l, Complex r) {
  switch (op) {
    case Arith::Add: return ScriptValue::from_complex(l.re + r.re, l.im + r.im);
    case Arith::Sub: return ScriptValue::from_complex(l.re - r.re, l.im - r.im);
    case Arith::Mul: {
      const Complex p = complex_mul(l, r);
      return ScriptValue::from_complex(p.re, p.im);
    }
  }
  return ScriptValue::from_complex(0.0, 0.0);
}

// A Fraction q with a Bool or Int n, without making n a rational: q ± n and n - q keep
// q's denominator and stay in lowest terms; q·n only needs gcd(n, den) cancelled.
ScriptResult fraction_small_int_arith(Arith op, mpq_srcptr q, std::int64_t n, bool fraction_first) {
  // The 64 stands for the widest n, which gives the test of rational_operands_fit without building
  // a rational for n.
  if (rational_bits(q) + 64 > 2 * kExactIntBitCap) return integer_too_large();
  return checked_fraction_from([&](mpq_ptr r) {
    mpz_ptr num = mpq_numref(r);
    mpz_ptr den = mpq_denref(r);
    switch (op) {
      case Arith::Add:
      case Arith::Sub:
        // With q = 3/4 and n = 2, num first holds 4 * 2 = 8; then q + n gives 11/4, q - n gives (3
        // - 8)/4 = -5/4 and n - q gives (8 - 3)/4 = 5/4. The operand order matters for subtraction
        // alone.
        mpz_mul_si(num, mpq_denref(q), static_cast<long>(n));
        if (op == Arith::Add) mpz_add(num, mpq_numref(q), num);
        else if (fraction_first) mpz_sub(num, mpq_numref(q), num);
        else mpz_sub(num, num, mpq_numref(q));
        mpz_set(den, mpq_denref(q));
        break;
      case Arith::Mul: {
        if (n == 0) break;  // r is already 0/1
        // Negating as unsigned covers the lowest value too: -2^63 gives 2^63, which a signed
        // 64-bit negation could not hold.
        const unsigned long magnitude = n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
        // q's own parts share no factor, so only n can share one with the denominator. For 5/6 *
        // 4, g is 2 and 20/6 becomes 10/3. As n is not zero here, g is at most the magnitude and
        // fits the return type.
        const unsigned long g = mpz_gcd_ui(nullptr, mpq_denref(q), magnitude);
        mpz_mul_si(num, mpq_numref(q), static_cast<long>(n));
        mpz_set(den, mpq_denref(q));
        if (g > 1) {
          mpz_divexact_ui(num, num, g);
          mpz_divexact_ui(den, den, g);
        }
        break;
      }
    }
  });
}

// A Fraction with a Bool or Int takes the cheaper path, the last argument telling which side the
// Fraction was on. Two Fractions, or a Fraction with a BigInt, go on to the GMP rational
// operations.
ScriptResult rational_arith(Arith op, const ScriptValue& a, const ScriptValue& b) {
  if (a.is(Tag::Fraction) && is_small_int(b.tag())) {
    return fraction_small_int_arith(op, fraction_of(a).get_mpq_t(), small_int(b), true);
  }
  if (b.is(Tag::Fraction) && is_small_int(a.tag())) {
    return fraction_small_int_arith(op, fraction_of(b).get_mpq_t(), small_int(a), false);
  }
  const RationalView x(a), y(b);
  if (!rational_operands_fit(x.get(), y.get())) return integer_too_large();
  return checked_fraction_from([&](mpq_ptr r) {
    switch (op) {
      case Arith::Add: mpq_add(r, x.get(), y.get()); break;
      case Arith::Sub: mpq_sub(r, x.get(), y.get()); break;
      case Arith::Mul: mpq_mul(r, x.get(), y.get()); break;
    }
  });
}

double float_arith(Arith op, double x, double y) {
  switch (op) {
    case Arith::Add: return x + y;
    case Arith::Sub: return x - y;
    case Arith::Mul: return x * y;
  }
  return 0.0;
}

// Both operands among Bool, Int, BigInt and Float: in doubles, left converted first.
ScriptResult float_rule(Arith op, const ScriptValue& a, const ScriptValue& b) {
  const double x = OV_TRY(value_to_float(a));
  const double y = OV_TRY(value_to_float(b));
  return ScriptValue::from_float(float_arith(op, x, y));
}

bool is_fraction_float_pair(Tag ta, Tag tb) {
  return (ta == Tag::Fraction && tb == Tag::Float) || (ta == Tag::Float && tb == Tag::Fraction);
}

bool is_set_like(Tag t) { return t == Tag::List || t == Tag::Set; }

// The rules of + - * after the step charge and the fast path.
[[gnu::noinline]] ScriptResult arith_rules(Arith op, const ScriptValue& a, const ScriptValue& b) {
  const Tag ta = a.tag(), tb = b.tag();
  // Two plain numbers match none of the rules before theirs, so they are tried first.
  if (is_small_int(ta) && is_small_int(tb)) return small_int_arith(op, small_int(a), small_int(b));
  // One operand must be a Float: pairs of integers alone belong to the exact rule further down,
  // where a BigInt loses no digits to a double.
  if (is_real_float_kind(ta) && is_real_float_kind(tb) && (ta == Tag::Float || tb == Tag::Float)) {
    return float_rule(op, a, b);
  }
  if (handoff::either_handed_off(a, b)) [[unlikely]] {
    if (auto r = handoff::binary(a, b, symbol_of(op))) return std::move(*r);
  }
  if (op == Arith::Sub && is_set_like(ta) && is_set_like(tb)) return set_difference(a, b);
  if (is_integer(ta) && is_integer(tb)) return exact_int_arith(op, a, b);
  if (ta == Tag::Complex || tb == Tag::Complex) {
    auto l = value_to_complex(a);
    auto r = value_to_complex(b);
    if (l && r) return complex_arith(op, *l, *r);
  }
  if ((ta == Tag::Fraction || tb == Tag::Fraction) && is_rational(ta) && is_rational(tb)) {
    return rational_arith(op, a, b);
  }
  if (is_fraction_float_pair(ta, tb)) {
    auto x = value_to_float(a);
    auto y = value_to_float(b);
    // Fraction 1/2 + Float 0.25 is computed as 0.5 + 0.25 = 0.75. If a conversion fails, none of
    // the rules below accepts the pair, and it ends as an unsupported operand.
    if (x.ok() && y.ok()) return apply(op, ScriptValue::from_float(x.value()), ScriptValue::from_float(y.value()));
  }
  if (op == Arith::Add) {
    if (auto r = sequence_concat(a, b)) return std::move(*r);
  } else if (op == Arith::Mul) {
    if (auto r = sequence_repeat(a, b)) return std::move(*r);
  }
  if (is_real_float_kind(ta) && is_real_float_kind(tb)) return float_rule(op, a, b);
  return unsupported_operand(symbol_of(op));
}

[[gnu::noinline]] ScriptResult truediv_rules(const ScriptValue& a, const ScriptValue& b) {
  const Tag ta = a.tag(), tb = b.tag();
  if (handoff::either_handed_off(a, b)) [[unlikely]] {
    if (auto r = handoff::binary(a, b, "/")) return std::move(*r);
  }
  if (ta == Tag::Complex || tb == Tag::Complex) {
    auto l = value_to_complex(a);
    auto r = value_to_complex(b);
    if (l && r) {
      Complex q;
      if (!complex_div(*l, *r, &q)) return ScriptError::zero_division();
      return ScriptValue::from_complex(q.re, q.im);
    }
  }
  if ((ta == Tag::Fraction || tb == Tag::Fraction) && is_rational(ta) && is_rational(tb)) {
    const RationalView x(a), y(b);
    // GMP raises a fatal division by zero on a zero divisor, so this test has to precede mpq_div.
    if (mpq_sgn(y.get()) == 0) return ScriptError::zero_division();
    if (!rational_operands_fit(x.get(), y.get())) return integer_too_large();
    return checked_fraction_from([&](mpq_ptr q) { mpq_div(q, x.get(), y.get()); });
  }
  if (is_fraction_float_pair(ta, tb)) {
    auto x = value_to_float(a);
    auto y = value_to_float(b);
    if (x.ok() && y.ok()) return op_truediv(ScriptValue::from_float(x.value()), ScriptValue::from_float(y.value()));
  }
  // Dividing the exact values copes with operands too large for a double: 2^2000 / 2^1999 gives
  // 2.0, though neither operand fits one. Pairs of only Bool and Int go to the double rule below.
  if (is_integer(ta) && is_integer(tb) && (ta == Tag::BigInt || tb == Tag::BigInt)) {
    const ExactView x(a), y(b);
    if (mpz_sgn(y.get()) == 0) return ScriptError::zero_division();
    // The quotient is rounded once, from its exact value; it need not be reduced for that.
    Rational q;
    mpz_set(q.get_num_mpz_t(), x.get());
    mpz_abs(q.get_den_mpz_t(), y.get());
    // A GMP rational needs a positive denominator, so the divisor's sign moves to the numerator: 7
    // / -2 is held as -7/2 and gives -3.5.
    if (mpz_sgn(y.get()) < 0) mpz_neg(q.get_num_mpz_t(), q.get_num_mpz_t());
    const double f = rational_to_float(q);
    if (std::isinf(f)) return ScriptError::overflow();
    return ScriptValue::from_float(f);
  }
  if (is_real_float_kind(ta) && is_real_float_kind(tb)) {
    // The divisor is converted and tested before the dividend, so a zero divisor is reported even
    // when the dividend could not be converted.
    const double y = OV_TRY(value_to_float(b));
    if (y == 0.0) return ScriptError::zero_division();
    const double x = OV_TRY(value_to_float(a));
    return ScriptValue::from_float(x / y);
  }
  return unsupported_operand("/");
}

}  // namespace

// The step is charged before any work, so an exhausted budget stops even the fast path. An Int sum
// that overflows returns nothing here and falls to arith_rules, where small_int_arith redoes it
// exactly.
ScriptResult op_add(const ScriptValue& a, const ScriptValue& b) {
  if (charge_step_fails()) [[unlikely]] return detail::work_limit_error();
  if (a.is(Tag::Int) && b.is(Tag::Int)) {
    std::int64_t r;
    if (!__builtin_add_overflow(a.as_int(), b.as_int(), &r)) [[likely]] return ScriptValue::from_int(r);
  } else if (a.is(Tag::Float) && b.is(Tag::Float)) {
    return ScriptValue::from_float(a.as_float() + b.as_float());
  }
  return arith_rules(Arith::Add, a, b);
}

ScriptResult op_sub(const ScriptValue& a, const ScriptValue& b) {
  if (charge_step_fails()) [[unlikely]] return detail::work_limit_error();
  if (a.is(Tag::Int) && b.is(Tag::Int)) {
    std::int64_t r;
    if (!__builtin_sub_overflow(a.as_int(), b.as_int(), &r)) [[likely]] return ScriptValue::from_int(r);
  } else if (a.is(Tag::Float) && b.is(Tag::Float)) {
    return ScriptValue::from_float(a.as_float() - b.as_float());
  }
  return arith_rules(Arith::Sub, a, b);
}

// A Str or List with an Int, in either order, misses the fast path and becomes a repetition in
// arith_rules.
ScriptResult op_mul(const ScriptValue& a, const ScriptValue& b) {
  if (charge_step_fails()) [[unlikely]] return detail::work_limit_error();
  if (a.is(Tag::Int) && b.is(Tag::Int)) {
    std::int64_t r;
    if (!__builtin_mul_overflow(a.as_int(), b.as_int(), &r)) [[likely]] return ScriptValue::from_int(r);
  } else if (a.is(Tag::Float) && b.is(Tag::Float)) {
    return ScriptValue::from_float(a.as_float() * b.as_float());
  }
  return arith_rules(Arith::Mul, a, b);
}

ScriptResult op_truediv(const ScriptValue& a, const ScriptValue& b) {
  if (charge_step_fails()) [[unlikely]] return detail::work_limit_error();
  if (a.is(Tag::Float) && b.is(Tag::Float)) {
    // Plain IEEE 754 division would give an infinity or NaN here; the operator reports an error
    // instead, for -0.0 as well, since it equals 0.0. A NaN divisor passes the test and gives NaN.
    if (b.as_float() == 0.0) return ScriptError::zero_division();
    return ScriptValue::from_float(a.as_float() / b.as_float());
  }
  if (a.is(Tag::Int) && b.is(Tag::Int)) {
    // Each Int is rounded to a double first, as the general rule does.
    if (b.as_int() == 0) return ScriptError::zero_division();
    return ScriptValue::from_float(static_cast<double>(a.as_int()) / static_cast<double>(b.as_int()));
  }
  return truediv_rules(a, b);
}

// Negating a Bool gives an Int, -1 for true and 0 for false. Unlike the binary operators, this one
// charges no step itself.
ScriptResult op_neg(const ScriptValue& v) {
  switch (v.tag()) {
    case Tag::Bool: return ScriptValue::from_int(v.as_bool() ? -1 : 0);
    case Tag::Int: {
      std::int64_t r;
      // Only -2^63 overflows; its negation, 2^63, is then computed as an exact integer.
      if (!__builtin_sub_overflow(std::int64_t{0}, v.as_int(), &r)) return ScriptValue::from_int(r);
      return exact_int_to_value(-exact_int_from_i64(v.as_int()));
    }
    case Tag::BigInt: return exact_int_to_value(-bigint_of(v));
    case Tag::Float: return ScriptValue::from_float(-v.as_float());  // flips the sign bit only
    case Tag::Complex: return ScriptValue::from_complex(-v.as_complex().re, -v.as_complex().im);
    // Negation changes neither the bit lengths nor the lowest terms, so fraction_from without the
    // size check is enough.
    case Tag::Fraction: return fraction_from([&](mpq_ptr r) { mpq_neg(r, fraction_of(v).get_mpq_t()); });
    default: break;
  }
  if (handoff::is_handed_off(v.tag())) {
    if (auto r = handoff::neg(v)) return std::move(*r);
  }
  return unsupported_operand("unary -");
}

}  // namespace ov
