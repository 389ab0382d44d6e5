// The text of an expression: "*" between factors, "**" for powers, rational
// coefficients split over "/", sums by falling degree.
#include <algorithm>

#include "ov/sym.hpp"

namespace ov {
namespace {

// The numerator carries the sign, so a negative fraction prints as -3/4.
void append_number(std::string& out, const Rational& r) {
  out += r.get_num().get_str();
  if (r.get_den() != 1) {
    out += '/';
    out += r.get_den().get_str();
  }
}

void append_expr(std::string& out, const SymExpr& e);

void append_wrapped(std::string& out, const SymExpr& e, bool wrap) {
  if (wrap) out += '(';
  append_expr(out, e);
  if (wrap) out += ')';
}

// Degree used only to order the terms of a printed sum.
Rational print_degree(const SymExpr& e) {
  // Only a symbol or a symbol raised to a number counts, and a product adds up its factors: x**2*y
  // has degree 3. A power of anything else counts as 0.
  switch (e.kind()) {
    case SymKind::Symbol: return Rational(1);
    case SymKind::Pow:
      if (e.base().is(SymKind::Symbol) && e.exponent().is(SymKind::Number)) return e.exponent().number();
      return Rational(0);
    case SymKind::Mul: {
      Rational d(0);
      for (const SymExpr& f : e.args()) d += print_degree(f);
      return d;
    }
    default: return Rational(0);
  }
}

void append_sum(std::string& out, const SymExpr& e) {
  // Pointers are sorted instead of the terms, which leaves the canonical order inside the
  // expression untouched.
  std::vector<const SymExpr*> terms;
  terms.reserve(e.args().size());
  for (const SymExpr& t : e.args()) terms.push_back(&t);
  // Higher degrees come first, and among equal degrees a plain number goes last, so 1 + pi prints
  // as pi + 1. Remaining ties keep their canonical order because the sort is stable.
  std::stable_sort(terms.begin(), terms.end(), [](const SymExpr* a, const SymExpr* b) {
    int c = cmp(print_degree(*a), print_degree(*b));
    if (c != 0) return c > 0;
    return !a->is(SymKind::Number) && b->is(SymKind::Number);
  });
  std::string text;
  for (std::size_t i = 0; i < terms.size(); ++i) {
    text.clear();
    append_expr(text, *terms[i]);
    if (i == 0) {
      out += text;
    } else if (!text.empty() && text[0] == '-') {
      out += " - ";
      // The term's own minus sign becomes the separator and its text is copied from index 1: x
      // followed by -3*y prints as x - 3*y.
      out.append(text, 1);
    } else {
      out += " + ";
      out += text;
    }
  }
}

void append_joined(std::string& out, const std::vector<std::string>& parts) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '*';
    out += parts[i];
  }
}

std::string factor_text(const SymExpr& f) {
  std::string t;
  // A sum is the one kind that needs parentheses inside a product, since + and - bind more loosely
  // than * and /.
  append_wrapped(t, f, f.is(SymKind::Add));
  return t;
}

// Factors with negative numeric exponents move below the fraction bar. For the coefficient -3/4
// with x and y**(-2), the numerator gets 3 and x, the denominator 4 and y**2, and the text is
// -3*x/(4*y**2).
void append_product(std::string& out, const SymExpr& e) {
  auto [coeff, rest] = sym_split_coefficient(e);
  std::vector<SymExpr> factors;
  if (rest.is(SymKind::Mul)) factors.assign(rest.args().begin(), rest.args().end());
  else factors.push_back(rest);
  std::vector<std::string> numerator, denominator;
  std::vector<SymExpr> num_factors, den_factors;
  for (const SymExpr& f : factors) {
    if (f.is(SymKind::Pow) && f.exponent().is(SymKind::Number) && sgn(f.exponent().number()) < 0) {
      // Negating the exponent through sym_pow also simplifies it: y**(-1) becomes plain y, not
      // y**1.
      den_factors.push_back(sym_pow(f.base(), SymExpr::number(-f.exponent().number())));
    } else {
      num_factors.push_back(f);
    }
  }
  ExactInt p = abs(coeff.get_num());
  // A magnitude of 1 is left out only if another factor stands above the bar. This keeps the
  // numerator from being empty, as in 1/(x*y).
  if (!(p == 1 && !num_factors.empty())) numerator.push_back(p.get_str());
  for (const SymExpr& f : num_factors) numerator.push_back(factor_text(f));
  if (coeff.get_den() != 1) denominator.push_back(coeff.get_den().get_str());
  for (const SymExpr& f : den_factors) denominator.push_back(factor_text(f));

  if (sgn(coeff) < 0) out += '-';
  append_joined(out, numerator);
  if (denominator.empty()) return;
  out += '/';
  // Several factors need parentheses, because a/b*c would read as (a/b)*c.
  if (denominator.size() == 1) {
    out += denominator[0];
  } else {
    out += '(';
    append_joined(out, denominator);
    out += ')';
  }
}

void append_power(std::string& out, const SymExpr& e) {
  const SymExpr& b = e.base();
  const SymExpr& x = e.exponent();
  bool wrap_base = b.is(SymKind::Add) || b.is(SymKind::Mul) || b.is(SymKind::Pow);
  // A negative or fractional base needs parentheses because ** binds tighter than the sign and the
  // slash: (-2)**x, (1/2)**x.
  if (b.is(SymKind::Number)) wrap_base = sgn(b.number()) < 0 || b.number().get_den() != 1;
  if (!x.is(SymKind::Number)) {
    append_wrapped(out, b, wrap_base);
    out += "**";
    // Just a bare constant or symbol can follow ** without parentheses; x**2*y would read as
    // (x**2)*y.
    const bool wrap_exp = !(x.is(SymKind::Pi) || x.is(SymKind::E) || x.is(SymKind::Symbol));
    append_wrapped(out, x, wrap_exp);
    return;
  }
  const Rational& xv = x.number();
  if (xv == Rational(1, 2)) {
    out += "sqrt(";
    // The call's own parentheses delimit the base, so wrap_base is not needed.
    append_expr(out, b);
    out += ')';
  } else if (xv == -1) {
    out += "1/";
    append_wrapped(out, b, wrap_base);
  } else if (xv == Rational(-1, 2)) {
    out += "1/sqrt(";
    append_expr(out, b);
    out += ')';
  } else if (xv.get_den() == 1 && sgn(xv) >= 0) {
    append_wrapped(out, b, wrap_base);
    out += "**";
    out += xv.get_num().get_str();
  } else {
    append_wrapped(out, b, wrap_base);
    // This branch takes the remaining negative and fractional exponents. Without parentheses
    // x**(2/3) would turn into x**2/3, which is a different value.
    out += "**(";
    append_number(out, xv);
    out += ')';
  }
}

// The helpers above call back into this function for their operands, so the recursion goes as deep
// as the tree.
void append_expr(std::string& out, const SymExpr& e) {
  switch (e.kind()) {
    case SymKind::Number: append_number(out, e.number()); return;
    case SymKind::Pi: out += "pi"; return;
    case SymKind::E: out += "E"; return;
    case SymKind::Symbol: out += e.name(); return;
    case SymKind::Add: append_sum(out, e); return;
    case SymKind::Mul: append_product(out, e); return;
    case SymKind::Pow: append_power(out, e); return;
    case SymKind::Func:
      out += sym_function_name(e.function());
      out += '(';
      append_expr(out, e.arg());
      out += ')';
      return;
    case SymKind::ComplexInfinity: out += "zoo"; return;
    case SymKind::NaN: out += "nan"; return;
  }
}

}  // namespace

std::string format_sym_expr(const SymExpr& e) {
  std::string out;
  append_expr(out, e);
  return out;
}

}  // namespace ov
