// Numeric value of an expression in double precision.
#include <cmath>

#include "ov/sym.hpp"

namespace ov {
namespace {

// Declared ahead because `eval` and `eval_pow` call each other.
std::optional<double> eval(const SymExpr& e, const SymLookup& lookup);

// Gives nothing where the power has no real value. Whole exponents and 1/2 are read exactly from
// the rational; other exponents are evaluated first.
std::optional<double> eval_pow(const SymExpr& e, const SymLookup& lookup) {
  auto b = eval(e.base(), lookup);
  if (!b) return std::nullopt;
  const SymExpr& x = e.exponent();
  if (x.is(SymKind::Number) && x.number().get_den() == 1) {
    const ExactInt& k = x.number().get_num();
    // Exponents outside the 32-bit range are refused. Those inside convert to double exactly, so
    // their parity, and with it the sign for a negative base, is kept.
    if (k < -2147483648L || k > 2147483647L) return std::nullopt;
    const long kk = k.get_si();
    if (*b == 0.0 && kk < 0) return std::nullopt;
    return std::pow(*b, static_cast<double>(kk));
  }
  if (x.is(SymKind::Number) && x.number() == Rational(1, 2)) {
    if (*b < 0) return std::nullopt;
    // IEEE 754 square roots are correctly rounded, which `std::pow` does not promise.
    return std::sqrt(*b);
  }
  auto p = eval(x, lookup);
  if (!p) return std::nullopt;
  // A negative base needs a whole exponent: (-8)^(1/3) gives nothing rather than the real root -2.
  if (*b < 0 && std::trunc(*p) != *p) return std::nullopt;
  if (*b == 0.0 && *p < 0) return std::nullopt;
  return std::pow(*b, *p);
}

// Arguments outside the real domain of asin, acos and log give nothing here. A pole such as csc(0)
// yields an infinity instead, which `sym_expr_to_float` rejects if it reaches the result.
std::optional<double> eval_func(SymFunction f, double v) {
  switch (f) {
    case SymFunction::Sin: return std::sin(v);
    case SymFunction::Cos: return std::cos(v);
    case SymFunction::Tan: return std::tan(v);
    case SymFunction::Sec: return 1.0 / std::cos(v);
    case SymFunction::Csc: return 1.0 / std::sin(v);
    case SymFunction::Cot: return std::cos(v) / std::sin(v);
    case SymFunction::Asin:
      if (std::fabs(v) > 1.0) return std::nullopt;
      return std::asin(v);
    case SymFunction::Acos:
      if (std::fabs(v) > 1.0) return std::nullopt;
      return std::acos(v);
    case SymFunction::Atan: return std::atan(v);
    case SymFunction::Sinh: return std::sinh(v);
    case SymFunction::Cosh: return std::cosh(v);
    case SymFunction::Tanh: return std::tanh(v);
    case SymFunction::Exp: return std::exp(v);
    case SymFunction::Log:
      if (v <= 0.0) return std::nullopt;
      return std::log(v);
    case SymFunction::Abs: return std::fabs(v);
  }
  return std::nullopt;
}

std::optional<double> eval(const SymExpr& e, const SymLookup& lookup) {
  switch (e.kind()) {
    case SymKind::Number: return rational_to_float(e.number());
    case SymKind::Pi: return 3.141592653589793;
    case SymKind::E: return 2.718281828459045;
    case SymKind::Symbol:
      // Without a lookup, an expression containing a symbol has no value.
      if (!lookup) return std::nullopt;
      return lookup(e.name());
    case SymKind::Add: {
      double sum = 0.0;
      // Added in stored order, so the rounding of the last digits depends on how the terms are
      // arranged.
      for (const SymExpr& t : e.args()) {
        auto v = eval(t, lookup);
        if (!v) return std::nullopt;
        sum += *v;
      }
      return sum;
    }
    case SymKind::Mul: {
      double product = 1.0;
      for (const SymExpr& f : e.args()) {
        auto v = eval(f, lookup);
        if (!v) return std::nullopt;
        product *= *v;
      }
      return product;
    }
    case SymKind::Pow: return eval_pow(e, lookup);
    case SymKind::Func: {
      auto v = eval(e.arg(), lookup);
      if (!v) return std::nullopt;
      return eval_func(e.function(), *v);
    }
    default: return std::nullopt;  // complex infinity, not-a-number
  }
}

}  // namespace

// Finiteness is tested once, on the final value. An infinity on the way may still vanish:
// exp(1000) overflows, yet its power -1 is 0 and is accepted.
std::optional<double> sym_expr_to_float(const SymExpr& e, const SymLookup& lookup) {
  auto v = eval(e, lookup);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

}  // namespace ov
