// Canonical function applications: exact values at multiples of pi/6 and pi/4, the
// inverse pairs exp/log, and a minus sign pulled out of odd and even functions.
#include <optional>

#include "ov/sym.hpp"

namespace ov {
namespace {

// Meaningful only for the functions that reach `sign_rule`. Exp, Log, Acos and Abs also answer
// true here although they are not odd, so they must not be sent there.
bool is_odd_kind(SymFunction f) {
  switch (f) {
    case SymFunction::Cos:
    case SymFunction::Sec:
    case SymFunction::Cosh: return false;
    default: return true;
  }
}

// Divides by `denominator`, which is 2 or 4 in the calls below, by multiplying with an exact
// fraction.
SymExpr half_of(SymExpr e, long denominator) {
  return sym_mul2(SymExpr::number(Rational(1, denominator)), std::move(e));
}

// sin(k*pi) for the multiples of pi/6 and pi/4, nothing otherwise.
std::optional<SymExpr> sin_of_rational_pi(const Rational& k) {
  // Brings k into [0, 2), one full period. Truncation is toward zero, so the remainder can be
  // negative and is then raised by 2: for k = -7/6, `whole` is 0 and r becomes 5/6.
  Rational half_k = k / 2;
  ExactInt whole;
  mpz_tdiv_q(whole.get_mpz_t(), half_k.get_num_mpz_t(), half_k.get_den_mpz_t());
  Rational r = k - Rational(whole * 2);
  if (sgn(r) < 0) r += 2;
  // sin(t + pi) = -sin(t) folds r into [0, 1), and sin(pi - t) = sin(t) then folds it into [0,
  // 1/2]. The 5/6 from above becomes 1/6 without a sign change, so the sine is 1/2.
  const bool negative = r >= 1;
  if (negative) r -= 1;
  if (r > Rational(1, 2)) r = 1 - r;
  SymExpr value;
  if (sgn(r) == 0) value = SymExpr::integer(0);
  else if (r == Rational(1, 6)) value = SymExpr::number(Rational(1, 2));
  else if (r == Rational(1, 4) || r == Rational(1, 3)) {
    // The roots give sqrt(2)/2 at pi/4 and sqrt(3)/2 at pi/3.
    SymExpr root = sym_pow(SymExpr::integer(r == Rational(1, 4) ? 2 : 3), SymExpr::number(Rational(1, 2)));
    value = sym_mul2(std::move(root), sym_pow(SymExpr::integer(2), SymExpr::integer(-1)));
  } else if (r == Rational(1, 2)) value = SymExpr::integer(1);
  else return std::nullopt;
  return sym_mul2(SymExpr::integer(negative ? -1 : 1), std::move(value));
}

// An expression reads as negative when its numeric coefficient is below zero. A sum is judged by
// its first term that is not a plain number, so 1 - x reads as negative wherever the 1 stands.
bool could_extract_minus_sign(const SymExpr& e) {
  if (sgn(sym_split_coefficient(e).first) < 0) return true;
  if (e.is(SymKind::Add)) {
    for (const SymExpr& t : e.args()) {
      if (!t.is(SymKind::Number)) return sgn(sym_split_coefficient(t).first) < 0;
    }
  }
  return false;
}

// -e when e reads as negative; of two forms that both read negative only the lesser
// counts as the positive one, so the rule cannot flip back and forth.
std::optional<SymExpr> extract_minus_sign(const SymExpr& e) {
  if (!could_extract_minus_sign(e)) return std::nullopt;
  SymExpr n = sym_neg(e);
  if (could_extract_minus_sign(n) && sym_expr_cmp(n, e) > 0) return std::nullopt;
  return n;
}

// Turns sin(-x) into -sin(x) and cosh(-x) into cosh(x). The recursion ends after one flip because
// `extract_minus_sign` refuses the form it has just produced.
SymExpr sign_rule(SymFunction f, SymExpr y) {
  if (auto z = extract_minus_sign(y)) {
    SymExpr inner = sym_apply_function(f, std::move(*z));
    return is_odd_kind(f) ? sym_neg(std::move(inner)) : inner;
  }
  return SymExpr::raw_func(f, std::move(y));
}

// k when y is k*pi (0 for the number 0).
std::optional<Rational> multiple_of_pi(const SymExpr& y) {
  if (sym_is_zero(y)) return Rational(0);
  if (y.is(SymKind::Pi)) return Rational(1);
  // Matches a number followed by pi and nothing else, so it relies on products storing their
  // coefficient first.
  if (y.is(SymKind::Mul) && y.args().size() == 2 && y.args()[0].is(SymKind::Number) && y.args()[1].is(SymKind::Pi)) {
    return y.args()[0].number();
  }
  return std::nullopt;
}

// Derives all six functions from an exact sine and cosine, taking cos(k*pi) as sin((k + 1/2)*pi).
// For k = 1/6 these are 1/2 and sqrt(3)/2. Without both values, as for k = 1/5, only the sign rule
// applies.
SymExpr trig_value(SymFunction f, SymExpr y) {
  auto k = multiple_of_pi(y);
  std::optional<SymExpr> s, c;
  if (k) {
    s = sin_of_rational_pi(*k);
    if (s) c = sin_of_rational_pi(*k + Rational(1, 2));
  }
  if (!s || !c) return sign_rule(f, std::move(y));
  switch (f) {
    case SymFunction::Sin: return std::move(*s);
    case SymFunction::Cos: return std::move(*c);
    // A zero denominator is a pole: tan(pi/2) has cosine 0 and gives complex infinity instead of a
    // division.
    case SymFunction::Tan: return sym_is_zero(*c) ? SymExpr::zoo() : sym_div(std::move(*s), std::move(*c));
    case SymFunction::Sec: return sym_is_zero(*c) ? SymExpr::zoo() : sym_div(SymExpr::integer(1), std::move(*c));
    case SymFunction::Csc: return sym_is_zero(*s) ? SymExpr::zoo() : sym_div(SymExpr::integer(1), std::move(*s));
    default: return sym_is_zero(*s) ? SymExpr::zoo() : sym_div(std::move(*c), std::move(*s));  // cot
  }
}

// Such a power is its own absolute value for a real base; negative even exponents count too.
bool is_even_integer_power(const SymExpr& y) {
  if (!y.is(SymKind::Pow) || !y.exponent().is(SymKind::Number)) return false;
  const Rational& e = y.exponent().number();
  return e.get_den() == 1 && mpz_even_p(e.get_num_mpz_t());
}

}  // namespace

// Special values are handled before the per-function rules, so those rules see neither NaN nor
// complex infinity. Where no rule matches, the application is stored unevaluated by `raw_func`.
SymExpr sym_apply_function(SymFunction f, SymExpr y) {
  if (y.is(SymKind::ComplexInfinity)) {
    return f == SymFunction::Log || f == SymFunction::Abs ? SymExpr::zoo() : SymExpr::nan();
  }
  if (y.is(SymKind::NaN)) return SymExpr::nan();
  switch (f) {
    case SymFunction::Sin:
    case SymFunction::Cos:
    case SymFunction::Tan:
    case SymFunction::Sec:
    case SymFunction::Csc:
    case SymFunction::Cot: return trig_value(f, std::move(y));
    case SymFunction::Asin:
    case SymFunction::Atan:
    case SymFunction::Sinh:
    case SymFunction::Tanh:
      if (sym_is_zero(y)) return SymExpr::integer(0);
      if (f == SymFunction::Asin || f == SymFunction::Atan) {
        const long denominator = f == SymFunction::Asin ? 2 : 4;
        if (sym_is_one(y)) return half_of(SymExpr::pi(), denominator);
        // Needed ahead of `sign_rule`, which would reach the same value by a second call.
        if (sym_is_number(y, -1)) return sym_neg(half_of(SymExpr::pi(), denominator));
      }
      return sign_rule(f, std::move(y));
    case SymFunction::Acos:
      if (sym_is_zero(y)) return half_of(SymExpr::pi(), 2);
      if (sym_is_one(y)) return SymExpr::integer(0);
      if (sym_is_number(y, -1)) return SymExpr::pi();
      // Acos is neither odd nor even, acos(-y) being pi - acos(y), so no minus sign is pulled out.
      return SymExpr::raw_func(f, std::move(y));
    case SymFunction::Cosh:
      if (sym_is_zero(y)) return SymExpr::integer(1);
      return sign_rule(f, std::move(y));
    case SymFunction::Exp:
      if (sym_is_zero(y)) return SymExpr::integer(1);
      if (sym_is_one(y)) return SymExpr::e();
      if (y.is(SymKind::Func) && y.function() == SymFunction::Log) return y.arg();
      return SymExpr::raw_func(f, std::move(y));
    case SymFunction::Log:
      if (sym_is_one(y)) return SymExpr::integer(0);
      if (sym_is_zero(y)) return SymExpr::zoo();
      if (y.is(SymKind::E)) return SymExpr::integer(1);
      if (y.is(SymKind::Func) && y.function() == SymFunction::Exp) return y.arg();
      return SymExpr::raw_func(f, std::move(y));
    case SymFunction::Abs:
      if (y.is(SymKind::Number)) return SymExpr::number(abs(y.number()));
      // Only the sign is dropped: Abs(-3*x) becomes Abs(3*x), with the 3 left inside.
      if (auto z = extract_minus_sign(y)) return sym_apply_function(f, std::move(*z));
      if (is_even_integer_power(y)) return y;
      if (y.is(SymKind::Func) && y.function() == SymFunction::Abs) return y;
      return SymExpr::raw_func(f, std::move(y));
  }
  return SymExpr::raw_func(f, std::move(y));
}

}  // namespace ov
