// Expression and polynomial values: conversions, operators, methods and the arms of
// truth, equality, float and text.
#include <cmath>

#include "ov/sym_value.hpp"

namespace ov {
namespace {

// Keeps a result that the runtime hands out shallow enough for every recursive pass.
ScriptResult checked_expr_value(SymExpr e) {
  if (e.depth() > kSymMaxDepth) return ScriptError::unsupported("expression nested too deeply");
  return new_sym_expr_value(std::move(e));
}

// Any operator other than the four tested is taken as a power, so callers must pass only supported
// operators. The zero test reads e2 before the other arm of the conditional moves it.
SymExpr combine(SymExpr e1, SymExpr e2, std::string_view op) {
  if (op == "+") return sym_add2(std::move(e1), std::move(e2));
  if (op == "-") return sym_sub2(std::move(e1), std::move(e2));
  if (op == "*") return sym_mul2(std::move(e1), std::move(e2));
  if (op == "/") return sym_is_zero(e2) ? SymExpr::zoo() : sym_div(std::move(e1), std::move(e2));
  return sym_pow(std::move(e1), std::move(e2));
}

// Measures the widest coefficient as numerator bits plus denominator bits, the size that the cost
// estimates below work with.
std::uint64_t max_coeff_bits(const Poly& p) {
  std::uint64_t bits = 0;
  for (const Rational& c : p.coeffs) {
    bits = std::max<std::uint64_t>(bits, mpz_sizeinbase(c.get_num_mpz_t(), 2) + mpz_sizeinbase(c.get_den_mpz_t(), 2));
  }
  return bits;
}

// Coefficient products (in machine words) that one polynomial product or power may
// cost; past it the operands are combined as expressions, which stay unexpanded.
constexpr double kPolyWorkLimit = 268435456.0;
// Coefficient work that one square-free method call may do before it gives up.
constexpr double kPolyMethodWorkLimit = 536870912.0;

// The estimate is the number of coefficient pairs times the words per coefficient, counted as at
// least one. Two lists of 16384 small coefficients cost 16384 * 16384 = 268435456, which just
// meets the limit.
bool poly_product_fits(const Poly& a, const Poly& b) {
  const double words = std::max(1.0, static_cast<double>(max_coeff_bits(a) + max_coeff_bits(b)) / 64.0);
  return static_cast<double>(a.coeffs.size()) * static_cast<double>(b.coeffs.size()) * words <= kPolyWorkLimit;
}

// Bounds the growth of the coefficients first, then the cost of n successive multiplications,
// where the growing operand makes the total about n*n*len*len/2. For x + 1 and n = 512 the bits
// are 512 * (2 + log2(3)), about 1835 or 28.7 words, and the cost is about 15 million, well under
// kPolyWorkLimit.
bool poly_power_fits(const Poly& p, unsigned long n) {
  const double len = static_cast<double>(p.coeffs.size());
  const double bits = static_cast<double>(n) * (static_cast<double>(max_coeff_bits(p)) + std::log2(len + 1));
  if (bits > static_cast<double>(kExactBitCap)) return false;
  const double words = std::max(1.0, bits / 64.0);
  return static_cast<double>(n) * static_cast<double>(n) * len * len / 2.0 * words <= kPolyWorkLimit;
}

// Tries exact coefficient arithmetic first and falls back to general expressions whenever that
// does not apply: different generators, an operand that is no polynomial in g, a division, or a
// result that would be too costly. At least one operand must be a polynomial.
ScriptResult poly_binary_op(const ScriptValue& left, const ScriptValue& right, std::string_view op) {
  const bool both_poly = left.is(Tag::Poly) && right.is(Tag::Poly);
  // Polynomials in different generators have no common coefficient vector: combining
  // them position by position would read y as x.
  const bool same_generator = !both_poly || poly_of(left).generator == poly_of(right).generator;
  // The generator comes from whichever operand is a polynomial; the other one is then read as a
  // polynomial in that symbol.
  const std::string& g = left.is(Tag::Poly) ? poly_of(left).generator : poly_of(right).generator;
  if (same_generator && (op == "+" || op == "-" || op == "*")) {
    auto a = value_to_poly(g, left);
    auto b = value_to_poly(g, right);
    // A conversion can fail without being an error. Adding the expression y to a polynomial in x
    // gives a coefficient that is not a number, so the sum is built as an expression below.
    if (a && b) {
      if (op == "+") return new_poly_value(poly_add(*a, b->coeffs));
      if (op == "-") return new_poly_value(poly_add(*a, poly_neg(*b).coeffs));
      if (poly_product_fits(*a, *b)) return new_poly_value(poly_mul(*a, b->coeffs));
    }
  } else if (op == "**" && left.is(Tag::Poly)) {
    auto x = value_to_sym_expr(right);
    // The exponent has to be a whole number from 0 to 512. The bound also makes the conversions to
    // unsigned long and to 32 bits lossless.
    if (x && x->is(SymKind::Number) && x->number().get_den() == 1 && sgn(x->number()) >= 0 && x->number() <= 512) {
      const unsigned long n = x->number().get_num().get_ui();
      if (poly_power_fits(poly_of(left), n)) {
        return new_poly_value(poly_pow(poly_of(left), static_cast<std::uint32_t>(n)));
      }
    }
  }
  SymExpr e1 = OV_TRY(require_sym_expr(left));
  SymExpr e2 = OV_TRY(require_sym_expr(right));
  return checked_expr_value(combine(std::move(e1), std::move(e2), op));
}

// Takes either a variable or a tuple of variable, lower bound and upper bound. A tuple of another
// length falls through to the plain case, where value_to_symbol_name rejects it with a type error.
ScriptResult expr_integrate(const SymExpr& e, std::span<const ScriptValue> args) {
  if (args.empty()) return ScriptError::unsupported("integrate without a variable");
  const ScriptValue& v = args[0];
  if (v.is(Tag::Tuple) && tuple_box(v).items.size() == 3) {
    const ValueVec& items = tuple_box(v).items;
    std::string x = OV_TRY(value_to_symbol_name(items[0]));
    SymExpr lower = OV_TRY(require_sym_expr(items[1]));
    SymExpr upper = OV_TRY(require_sym_expr(items[2]));
    SymExpr f = OV_TRY(sym_integrate(e, x));
    // The definite integral is the antiderivative at the upper bound minus its value at the lower
    // one. Integrating x from 0 to 2 takes x**2/2 at both ends and gives 2 - 0 = 2.
    SymExpr at_upper = sym_subs(f, x, upper);
    SymExpr at_lower = sym_subs(f, x, lower);
    return checked_expr_value(sym_expand(sym_sub2(std::move(at_upper), std::move(at_lower))));
  }
  std::string x = OV_TRY(value_to_symbol_name(v));
  SymExpr f = OV_TRY(sym_integrate(e, x));
  return checked_expr_value(sym_expand(f));
}

ScriptResult expr_method(const ScriptValue& receiver, std::string_view name, std::span<const ScriptValue> args) {
  const SymExpr& e = expr_of(receiver);
  // The expression is handed back unchanged, so it cannot have become deeper and the depth check
  // is skipped.
  if (name == "as_expr") return new_sym_expr_value(e);
  if (name == "expand") return checked_expr_value(sym_expand(e));
  if (name == "integrate") return expr_integrate(e, args);
  return ScriptError::unsupported("expression method ." + std::string(name));
}

ScriptResult poly_method(const ScriptValue& receiver, std::string_view name) {
  const Poly& p = poly_of(receiver);
  // Polynomials with symbolic coefficients keep them in sym_coeffs, lowest power first. They are
  // handled apart because the rational routines below read only coeffs. Just degree and as_expr
  // are available for them.
  if (p.sym_coeffs) {
    const auto& cs = p.sym_coeffs->items;
    if (name == "degree") return ScriptValue::from_int(static_cast<std::int64_t>(cs.size()) - 1);
    if (name == "as_expr") {
      std::vector<SymExpr> terms;
      SymExpr x = SymExpr::symbol(p.generator);
      for (std::size_t k = 0; k < cs.size(); ++k) {
        terms.push_back(sym_mul2(cs[k], sym_pow(x, SymExpr::integer(static_cast<long>(k)))));
      }
      return checked_expr_value(sym_add_terms(std::move(terms)));
    }
    return ScriptError::unsupported("method ." + std::string(name) + " of a polynomial with irrational coefficients");
  }
  // No depth check is needed: the result is at most a sum of products of a number and a power of
  // one symbol, whatever the degree.
  if (name == "as_expr") return new_sym_expr_value(poly_to_sym_expr(p));
  if (name == "degree") {
    // The zero polynomial has no leading term, so its degree is given as minus infinity, which
    // only a float can express. Other degrees are integers.
    if (p.coeffs.empty()) return ScriptValue::from_float(-INFINITY);
    return ScriptValue::from_int(static_cast<std::int64_t>(p.coeffs.size()) - 1);
  }
  if (name == "integrate") return new_poly_value(poly_integrate(p));
  if (name == "sqf_part") {
    // Each call starts with a fresh budget, so an earlier costly call does not affect this one.
    PolyWork work{kPolyMethodWorkLimit};
    Poly part = poly_sqf_part(p, &work);
    // This test has to come before the result is used, because poly_sqf_part returns an unfinished
    // value once the budget is gone.
    if (work.exhausted) return ScriptError::unsupported("work limit");
    return new_poly_value(std::move(part));
  }
  if (name == "sqf_list") {
    PolyWork work{kPolyMethodWorkLimit};
    SqfList list = poly_sqf_list(p, &work);
    if (work.exhausted) return ScriptError::unsupported("work limit");
    // The script sees a tuple of the leading coefficient and a list of (factor, multiplicity)
    // tuples. For x**3 + x**2 that is 1 with the pairs (x + 1, 1) and (x, 2).
    ValueVec pair;
    pair.push_back(new_sym_expr_value(SymExpr::number(std::move(list.leading))));
    pair.push_back(value_new_list(sqf_list_to_value(std::move(list.factors))));
    return value_new_tuple(std::move(pair));
  }
  return ScriptError::unsupported("polynomial method ." + std::string(name));
}

}  // namespace

ScriptValue new_sym_expr_value(SymExpr e) { return ScriptValue::adopt_box(Tag::Expr, new ExprBox(std::move(e))); }
ScriptValue new_poly_value(Poly p) { return ScriptValue::adopt_box(Tag::Poly, new PolyBox(std::move(p))); }

std::string_view sym_type_name(Tag t) {
  switch (t) {
    // These two tags are shown under their dotted module names in error messages; the rest use the
    // general tag name.
    case Tag::Pattern: return "re.Pattern";
    case Tag::Match: return "re.Match";
    default: return tag_name(t);
  }
}

// Converts numbers and expressions, and returns nothing for other values. Polynomials are among
// those others, so callers that accept them must handle them first or go through require_sym_expr.
std::optional<SymExpr> value_to_sym_expr(const ScriptValue& v) {
  switch (v.tag()) {
    case Tag::Bool:
    case Tag::Int:
    case Tag::BigInt:
    // The result is dereferenced unchecked, so value_to_rational must succeed for each of these
    // four tags.
    case Tag::Fraction: return SymExpr::number(*value_to_rational(v));
    case Tag::Float: {
      // Infinities and NaN have no rational value and are refused before the conversion.
      if (!std::isfinite(v.as_float())) return std::nullopt;
      auto r = float_to_rational(v.as_float());
      if (!r.ok()) return std::nullopt;
      return SymExpr::number(std::move(r).value());
    }
    case Tag::Expr: return expr_of(v);
    default: return std::nullopt;
  }
}

// The polynomial test comes first because value_to_sym_expr would refuse one. Unlike that
// function, this one reports failure as a type error naming the offending type.
ScriptResultOf<SymExpr> require_sym_expr(const ScriptValue& v) {
  if (v.is(Tag::Poly)) return poly_to_sym_expr(poly_of(v));
  if (auto e = value_to_sym_expr(v)) return std::move(*e);
  return ScriptError::type("cannot use " + std::string(sym_type_name(v.tag())) + " as an expression");
}

// Reads a value as a polynomial with rational coefficients in the given generator, or returns
// nothing if it is not one.
std::optional<Poly> value_to_poly(std::string_view generator, const ScriptValue& v) {
  // A polynomial is returned as it is, without comparing its generator with the requested one. The
  // caller must have checked that they agree, as poly_binary_op does.
  if (v.is(Tag::Poly)) return poly_of(v);
  auto e = value_to_sym_expr(v);
  if (!e) return std::nullopt;
  auto coeffs = sym_poly_coeffs(*e, generator);
  if (!coeffs) return std::nullopt;
  Poly p;
  p.generator = std::string(generator);
  p.coeffs.reserve(coeffs->size());
  for (const SymExpr& c : *coeffs) {
    // Coefficients such as pi or another symbol cannot be stored as rationals: pi*x read in x has
    // the coefficient list [0, pi] and is refused.
    if (!c.is(SymKind::Number)) return std::nullopt;
    p.coeffs.push_back(c.number());
  }
  // The list can end in zeros. The number 0 is read as [0], and it must become the empty list that
  // stands for the zero polynomial.
  poly_trim(p.coeffs);
  return p;
}

// Consumes the factors: each polynomial is moved into its own value and paired with its
// multiplicity, in the order of the list.
ValueVec sqf_list_to_value(std::vector<SqfFactor> factors) {
  ValueVec out;
  out.reserve(factors.size());
  for (SqfFactor& f : factors) {
    ValueVec pair;
    pair.push_back(new_poly_value(std::move(f.factor)));
    pair.push_back(ScriptValue::from_int(f.multiplicity));
    out.push_back(value_new_tuple(std::move(pair)));
  }
  return out;
}

// A variable may be given as a string, taken literally as the name, or as an expression that is a
// single symbol. Compound expressions such as x + 1 are refused.
ScriptResultOf<std::string> value_to_symbol_name(const ScriptValue& v) {
  if (v.is(Tag::Str)) return std::string(str_view(v));
  if (v.is(Tag::Expr) && expr_of(v).is(SymKind::Symbol)) return expr_of(v).name();
  return ScriptError::type("a variable is expected");
}

// An empty optional means that neither operand is symbolic and the operator was not handled here.
// A failure with a symbolic operand is instead a ScriptResult holding an error, so callers must
// tell the two apart.
std::optional<ScriptResult> sym_binary_op(const ScriptValue& left, const ScriptValue& right, std::string_view op) {
  // Polynomials have to be taken out first, since the conversion below does not accept them and
  // would report a type error.
  if (left.is(Tag::Poly) || right.is(Tag::Poly)) return poly_binary_op(left, right, op);
  if (!left.is(Tag::Expr) && !right.is(Tag::Expr)) return std::nullopt;
  auto e1 = value_to_sym_expr(left);
  auto e2 = value_to_sym_expr(right);
  if (!e1 || !e2) return ScriptResult(ScriptError::type("unsupported operand for " + std::string(op)));
  return checked_expr_value(combine(std::move(*e1), std::move(*e2), op));
}

ScriptResult sym_value_neg(const ScriptValue& v) {
  if (v.is(Tag::Poly)) return new_poly_value(poly_neg(poly_of(v)));
  if (v.is(Tag::Expr)) return checked_expr_value(sym_neg(expr_of(v)));
  return ScriptError::type("unsupported operand for unary -");
}

ScriptResult sym_call_method(const ScriptValue& receiver, std::string_view name, std::span<const ScriptValue> args) {
  if (receiver.is(Tag::Expr)) return expr_method(receiver, name, args);
  if (receiver.is(Tag::Poly)) return poly_method(receiver, name);
  return ScriptError::type("a symbolic receiver is required");
}

bool sym_value_is_true(const ScriptValue& v) {
  if (v.is(Tag::Poly)) return !poly_of(v).coeffs.empty();
  // The expression is tested as it stands and is not expanded first.
  if (v.is(Tag::Expr)) return !sym_is_zero(expr_of(v));
  return value_is_true(v);
}

// Accepts only expressions; polynomials are refused even when constant. The second error covers
// expressions for which sym_expr_to_float yields no number.
ScriptResultOf<double> sym_value_to_float(const ScriptValue& v) {
  if (!v.is(Tag::Expr)) return ScriptError::type("a number is required");
  if (auto x = sym_expr_to_float(expr_of(v))) return *x;
  return ScriptError::type("Cannot convert expression to float");
}

// Two polynomials are equal when generator and coefficients match. Other pairs are compared as
// expressions, so an integer equals an expression holding the same number, and a value with no
// expression form makes the result false.
bool sym_value_eq(const ScriptValue& a, const ScriptValue& b) {
  if (a.is(Tag::Poly) && b.is(Tag::Poly)) {
    const Poly& p = poly_of(a);
    const Poly& q = poly_of(b);
    if (p.generator != q.generator || p.coeffs != q.coeffs) return false;
    // Reached with equal rational lists. If only one side has symbolic coefficients the two
    // differ; if neither has, they are equal.
    if (!p.sym_coeffs || !q.sym_coeffs) return !p.sym_coeffs && !q.sym_coeffs;
    // Both values may share one coefficient list, in which case the comparison of its elements can
    // be skipped.
    if (p.sym_coeffs.get() == q.sym_coeffs.get()) return true;
    const auto& xs = p.sym_coeffs->items;
    const auto& ys = q.sym_coeffs->items;
    if (xs.size() != ys.size()) return false;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      if (!sym_expr_eq(xs[i], ys[i])) return false;
    }
    return true;
  }
  // A polynomial is not equal to anything but a polynomial, not even to an expression with the
  // same text.
  if (a.is(Tag::Poly) || b.is(Tag::Poly)) return false;
  auto x = value_to_sym_expr(a);
  auto y = value_to_sym_expr(b);
  return x && y && sym_expr_eq(*x, *y);
}

// The value must be an expression or a polynomial, because whatever is not an expression is read
// as a polynomial. The polynomial x**2 + 1 gives Poly(x**2 + 1, x, domain='QQ').
std::string sym_value_repr(const ScriptValue& v) {
  if (v.is(Tag::Expr)) return format_sym_expr(expr_of(v));
  const Poly& p = poly_of(v);
  return "Poly(" + format_sym_expr(poly_to_sym_expr(p)) + ", " + p.generator + ", domain='QQ')";
}

// Fills one of two fields: the number if the expression has a float value, otherwise the text.
// Polynomials go out as text even when constant.
SymJsonForm sym_value_json_form(const ScriptValue& v) {
  if (v.is(Tag::Poly)) return {std::nullopt, format_sym_expr(poly_to_sym_expr(poly_of(v)))};
  const SymExpr& e = expr_of(v);
  if (auto x = sym_expr_to_float(e)) return {x, {}};
  return {std::nullopt, format_sym_expr(e)};
}

}  // namespace ov
