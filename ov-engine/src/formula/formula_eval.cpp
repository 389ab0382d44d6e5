// Evaluation of a formula in double-precision complex arithmetic, real-first.
#include <cmath>
#include <string>

#include "formula_detail.hpp"
#include "ov/formula.hpp"

namespace ov {

namespace expr_detail {

std::string missing_argument(FormulaFunction f) {
  return "no argument for " + std::string(formula_function_name(f));
}

std::variant<ComplexValue, std::string> apply_function(FormulaFunction f, ComplexValue z) {
  const double a = z.re, b = z.im;
  switch (f) {
    case FormulaFunction::Sin: return complex_sin(z);
    case FormulaFunction::Cos: return complex_cos(z);
    case FormulaFunction::Tan: {
      const ComplexValue s = complex_sin(z), c = complex_cos(z);
      const double denom = c.im * c.im + c.re * c.re;
      // This is s/c written as s·conj(c)/|c|². For a real argument s.im and c.im are 0, so the
      // imaginary part stays 0.
      return ComplexValue{(c.im * s.im + c.re * s.re) / denom, (c.re * s.im - c.im * s.re) / denom};
    }
    case FormulaFunction::Asin: return complex_asin(z);
    case FormulaFunction::Acos: return complex_acos(z);
    case FormulaFunction::Atan:
      if (b == 0) return ComplexValue{std::atan(a), 0.0};
      return std::string("complex atan");
    case FormulaFunction::Exp: return complex_exp(z);
    case FormulaFunction::Expm1: {
      // expm1 keeps the digits that exp(a) - 1 loses near 0: for a = 1e-20 it gives 1e-20, while
      // the subtraction gives 0.
      if (b == 0) return ComplexValue{std::expm1(a), 0.0};
      const ComplexValue e = complex_exp(z);
      return ComplexValue{e.re - 1.0, e.im};
    }
    case FormulaFunction::Log: return complex_log(z);
    case FormulaFunction::Log1p:
      // The real log1p covers a > -1. Below that the complex logarithm takes over: a = -3 gives
      // log(-2), about 0.693 + 3.142i.
      if (a > -1 && b == 0) return ComplexValue{std::log1p(a), 0.0};
      return complex_log(ComplexValue{a + 1.0, b});
    case FormulaFunction::Abs: return ComplexValue{complex_abs(z), 0.0};
    // Hyperbolic functions of a complex argument are not needed by any model: the
    // imaginary part is ignored.
    case FormulaFunction::Sinh: return ComplexValue{std::sinh(a), 0.0};
    case FormulaFunction::Cosh: return ComplexValue{std::cosh(a), 0.0};
    case FormulaFunction::Tanh: return ComplexValue{std::tanh(a), 0.0};
    case FormulaFunction::LambertW0:
    case FormulaFunction::LambertWm1: {
      // A tiny imaginary part is rounding noise of a real argument and is dropped.
      if (std::fabs(b) > std::fmax(std::fabs(a), 1.0) * 1e-12) {
        return std::string("LambertW of a complex number");
      }
      const double w = OV_FORMULA_TRY(lambert_w_real(a, f == FormulaFunction::LambertWm1));
      return ComplexValue{w, 0.0};
    }
  }
  return std::string("unsupported function");
}

}  // namespace expr_detail

namespace {

// Looks at how the exponent is written, not at its value: the quotients 1/3 and -1/3 match, while
// 2/6 or a decimal number goes through complex_pow.
bool is_cube_root_exponent(const FormulaExpr& e) {
  return e.kind == FormulaExpr::Kind::Quotient && e.y == 3.0 && (e.x == 1.0 || e.x == -1.0);
}

}  // namespace

// Evaluates the tree depth first and returns the first message met, in child order. Overflow and
// division by zero produce no message here: they travel on as infinities or NaN.
std::variant<ComplexValue, std::string> eval_formula(const FormulaExpr& f, const NamedNumbers& vars) {
  using Kind = FormulaExpr::Kind;
  switch (f.kind) {
    case Kind::Number: return ComplexValue{f.x, 0.0};
    case Kind::Quotient: return ComplexValue{f.x / f.y, 0.0};
    case Kind::Complex: return ComplexValue{f.x, f.y};
    case Kind::Symbol: {
      auto it = vars.find(f.name);
      if (it == vars.end()) return "no value for " + f.name;
      return ComplexValue{it->second, 0.0};
    }
    case Kind::Sum: {
      // Terms are added strictly in child order; regrouping them could change the last bits of the
      // result.
      ComplexValue acc{0.0, 0.0};
      for (const FormulaExpr& term : f.children) {
        const ComplexValue t = OV_FORMULA_TRY(eval_formula(term, vars));
        acc.re += t.re;
        acc.im += t.im;
      }
      return acc;
    }
    case Kind::Product: {
      ComplexValue acc{1.0, 0.0};
      for (const FormulaExpr& factor : f.children) {
        acc = expr_detail::times_factor(acc, OV_FORMULA_TRY(eval_formula(factor, vars)));
      }
      return acc;
    }
    case Kind::Power: {
      const FormulaExpr& e = f.exponent();
      if (is_cube_root_exponent(e)) {
        // cbrt gives exact roots of exact cubes (8^(1/3) is 2, not 1.9999999999999998).
        const ComplexValue b = OV_FORMULA_TRY(eval_formula(f.base(), vars));
        // For the exponent -1/3 a base of 8 gives 1/2. A negative base goes on to complex_pow and
        // gets the principal root: (-8)^(1/3) is about 1 + 1.732i, not -2.
        if (b.re >= 0 && b.im == 0) return ComplexValue{e.x == 1.0 ? std::cbrt(b.re) : 1.0 / std::cbrt(b.re), 0.0};
        return complex_pow(b, ComplexValue{e.x / 3.0, 0.0});
      }
      const ComplexValue b = OV_FORMULA_TRY(eval_formula(f.base(), vars));
      const ComplexValue x = OV_FORMULA_TRY(eval_formula(e, vars));
      return complex_pow(b, x);
    }
    case Kind::Call: {
      // Just the first child is read as the argument; further children are ignored.
      if (f.children.empty()) return expr_detail::missing_argument(f.function);
      const FormulaExpr& arg = f.children.front();
      // This test has to come before the argument is evaluated: 10^400 is infinite as a double,
      // while 400·ln 10 is about 921.03.
      if (f.function == FormulaFunction::Log && arg.kind == Kind::Power) {
        // log(b^e) = e·log(b) for a positive real base: no overflow or underflow of b^e.
        const ComplexValue b = OV_FORMULA_TRY(eval_formula(arg.base(), vars));
        const ComplexValue e = OV_FORMULA_TRY(eval_formula(arg.exponent(), vars));
        if (b.re > 0 && b.im == 0 && e.im == 0) return ComplexValue{e.re * std::log(b.re), 0.0};
        // Without a positive real base the power must be formed first: (-2)^2 gives log(4), about
        // 1.386, where e·log(b) would carry an extra imaginary part of 2π.
        return complex_log(complex_pow(b, e));
      }
      const ComplexValue z = OV_FORMULA_TRY(eval_formula(arg, vars));
      return expr_detail::apply_function(f.function, z);
    }
  }
  return std::string("unknown expression node");
}

}  // namespace ov
