/*
 * Calls the symbolic layer directly: binary operators, methods, truth, conversion to float,
 * equality and JSON form. Operators return an optional result, where empty means that neither
 * operand is symbolic and a filled one holds a value or an error; the helpers flatten all of this
 * into one string for the tables. Several tests pin the limits that keep work bounded, and they
 * differ in outcome: oversized powers and expansions stay unexpanded, while deep nesting and long
 * square-free runs end in an Unsupported error.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ov/sym_value.hpp"
#include "sym_test_util.hpp"
#include "test_support.hpp"

namespace ov {
namespace {

using namespace symtest;

ScriptValue Y() { return E(sym("y")); }
ScriptValue Fr(long n, long d) { return new_fraction_value(Rational(n, d)); }
// The polynomial x, as opposed to X(), which is the expression x. Several cases depend on the
// difference.
ScriptValue PX() { return poly_value({0, 1}); }

// "Expr: text", "Poly: text", or the error as "Kind: message".
std::string typed_outcome(const ScriptResult& r) {
  if (!r.ok()) return error_outcome(r.error());
  const ScriptValue& v = r.value();
  switch (v.tag()) {
    case Tag::Expr: return "Expr: " + sym_value_repr(v);
    case Tag::Poly: return "Poly: " + sym_value_repr(v);
    case Tag::Int: return "Int: " + std::to_string(v.as_int());
    case Tag::Float: return "Float: " + std::to_string(v.as_float());
    // Tuples and lists end up here, so tests of sqf_list unpack them and pass the elements in one
    // at a time.
    default: return "other";
  }
}

std::string binary(const ScriptValue& a, const char* op, const ScriptValue& b) {
  // The outer optional must be tested before the result inside it is read. A plain int pair such
  // as 1 + 1 leaves it empty, whereas a list with an expression is claimed and then refused with a
  // type error.
  auto r = sym_binary_op(a, b, op);
  if (!r) return "not applicable";
  return typed_outcome(*r);
}

TEST(SymOperators, ExpressionOperands) {
  // Finite floats enter as exact fractions, so x * 0.5 gives x/2, and an infinite float is
  // refused. Dividing by zero gives zoo whatever the numerator, 0/0 included.
  struct Case {
    ScriptValue a;
    const char* op;
    ScriptValue b;
    const char* expected;
  } cases[] = {
      {X(), "+", I(1), "Expr: x + 1"},
      {I(1), "-", X(), "Expr: -x + 1"},
      {X(), "+", value_new_str("a"), "Type: unsupported operand for +"},
      {value_new_list({}), "**", X(), "Type: unsupported operand for **"},
      {X(), "/", I(0), "Expr: zoo"},
      {E(num(0)), "/", I(0), "Expr: zoo"},
      {I(0), "/", E(num(0)), "Expr: zoo"},
      {X(), "*", Fr(1, 2), "Expr: x/2"},
      {X(), "*", ScriptValue::from_float(0.5), "Expr: x/2"},
      {X(), "+", ScriptValue::from_float(INFINITY), "Type: unsupported operand for +"},
      {X(), "**", Fr(1, 2), "Expr: sqrt(x)"},
      {E(num(12)), "**", Fr(1, 2), "Expr: 2*sqrt(3)"},
      {E(num(2)), "**", I(-1), "Expr: 1/2"},
      {E(num(1)), "+", I(1), "Expr: 2"},
      {I(1), "+", I(1), "not applicable"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(binary(c.a, c.op, c.b), c.expected) << sym_value_repr(c.a.is(Tag::Expr) ? c.a : c.b) << " " << c.op;
  }
}

TEST(SymOperators, PolynomialOperands) {
  ScriptValue p = poly_value({1, 1});  // x + 1
  // A polynomial stays one when the other operand fits its generator and rational coefficients, as
  // with the expression x or x**2/3. Division, negative or fractional powers, and a second
  // generator turn the result into an expression; other types such as str or None are errors on
  // either side.
  struct Case {
    const char* what;
    ScriptValue a;
    const char* op;
    ScriptValue b;
    const char* expected;
  } cases[] = {
      {"plus a float", p, "+", ScriptValue::from_float(2.5), "Poly: Poly(x + 7/2, x, domain='QQ')"},
      {"times the expr x", p, "*", X(), "Poly: Poly(x**2 + x, x, domain='QQ')"},
      {"minus itself", p, "-", p, "Poly: Poly(0, x, domain='QQ')"},
      {"plus the expr y", PX(), "+", Y(), "Expr: x + y"},
      {"divided by 2", p, "/", I(2), "Expr: x/2 + 1/2"},
      {"plus a str", p, "+", value_new_str("a"), "Type: cannot use str as an expression"},
      {"str on the left", value_new_str("a"), "*", p, "Type: cannot use str as an expression"},
      {"plus None", p, "+", ScriptValue::none(), "Type: cannot use NoneType as an expression"},
      {"power 0", p, "**", I(0), "Poly: Poly(1, x, domain='QQ')"},
      {"power 2", p, "**", I(2), "Poly: Poly(x**2 + 2*x + 1, x, domain='QQ')"},
      {"power 513", p, "**", I(513), "Expr: (x + 1)**513"},
      {"power 1/2", p, "**", Fr(1, 2), "Expr: sqrt(x + 1)"},
      {"power -1", p, "**", I(-1), "Expr: 1/(x + 1)"},
      {"number to a poly power", I(2), "**", p, "Expr: 2**(x + 1)"},
      {"expr with a rational coefficient", p, "+", E(mul(frac(1, 3), pw(sym("x"), num(2)))),
       "Poly: Poly(x**2/3 + x + 1, x, domain='QQ')"},
      {"other generators add", PX(), "+", poly_value({0, 1}, "y"), "Expr: x + y"},
      {"other generators multiply", PX(), "*", poly_value({0, 1}, "y"), "Expr: x*y"},
      {"other generators subtract", poly_value({0, 1}, "y"), "-", PX(), "Expr: y - x"},
  };
  for (const auto& c : cases) EXPECT_EQ(binary(c.a, c.op, c.b), c.expected) << c.what;

  // 512 is the largest exponent that is multiplied out for x + 1; the table above shows 513
  // staying a power. The result has 513 coefficients, for x**0 to x**512.
  auto r512 = sym_binary_op(p, I(512), "**");
  ASSERT_TRUE(r512 && r512->ok());
  ASSERT_TRUE(r512->value().is(Tag::Poly));
  EXPECT_EQ(poly_of(r512->value()).coeffs.size(), 513u);
}

// Polynomial powers and products whose exact result would be enormous are left as
// expressions instead of being multiplied out.
TEST(SymOperators, OversizedPolynomialWorkStaysSymbolic) {
  // The exponent 512 is accepted for x + 1, so here the length must trigger the limit: 2000
  // coefficients mean degree 1999, and the power would have degree 1999 * 512 = 1023488.
  Poly wide;
  wide.generator = "x";
  for (int k = 0; k < 2000; ++k) wide.coeffs.emplace_back(k + 1);
  ScriptValue w = new_poly_value(wide);
  auto r = sym_binary_op(w, I(512), "**");
  ASSERT_TRUE(r && r->ok());
  EXPECT_TRUE(r->value().is(Tag::Expr));

  Poly big_coeff;
  big_coeff.generator = "x";
  // Only two terms and a modest exponent, but the leading coefficient 2**100000 would grow to
  // 2**10000000. A limit that counted terms alone would let this through.
  big_coeff.coeffs = {Rational(1), Rational(ExactInt(1) << 100000)};
  r = sym_binary_op(new_poly_value(big_coeff), I(100), "**");
  ASSERT_TRUE(r && r->ok());
  EXPECT_TRUE(r->value().is(Tag::Expr));
}

TEST(SymOperators, DeepNestingIsRefused) {
  ScriptValue e = X();
  std::optional<ScriptError> error;
  // Each round wraps the last value as (e + 1)**y, so the tree gets deeper every time and nothing
  // can be folded away. The loop stops at the first refusal, and 2000 rounds must be enough to
  // reach it.
  for (int i = 0; i < 2000 && !error; ++i) {
    auto sum = *sym_binary_op(e, I(1), "+");
    auto r = *sym_binary_op(sum.value(), Y(), "**");
    if (!r.ok()) error = r.error();
    else e = r.value();
  }
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), ErrorKind::Unsupported);
  EXPECT_EQ(error->message(), "expression nested too deeply");
  // e still holds the last accepted value, since it is replaced only on success. The deepest tree
  // the limit admits must still be printable.
  EXPECT_FALSE(sym_value_repr(e).empty());
}

ScriptResult call(const ScriptValue& receiver, const char* name, ValueVec args = {}) {
  return sym_call_method(receiver, name, args);
}

ScriptValue tuple3(ScriptValue a, ScriptValue b, ScriptValue c) { return value_new_tuple({a, b, c}); }

TEST(SymMethods, Expand) {
  SymExpr x = sym("x");
  // Expansion also works inside function arguments, as in sin((x + 1)**2). Powers with a large
  // exponent (65) or a fractional one are returned as they were.
  struct Case {
    SymExpr e;
    const char* expected;
  } cases[] = {
      {pw(add(x, num(1)), num(2)), "Expr: x**2 + 2*x + 1"},
      {pw(add(x, num(1)), num(65)), "Expr: (x + 1)**65"},
      {mul(add(x, num(1)), add(x, num(-1))), "Expr: x**2 - 1"},
      {fn(SymFunction::Sin, pw(add(x, num(1)), num(2))), "Expr: sin(x**2 + 2*x + 1)"},
      {pw(add(x, num(1)), frac(1, 2)), "Expr: sqrt(x + 1)"},
      {mul(num(3), pw(add(x, sym("y")), num(2))), "Expr: 3*x**2 + 3*y**2 + 6*x*y"},
  };
  for (const auto& c : cases) EXPECT_EQ(typed_outcome(call(E(c.e), "expand")), c.expected) << tree(c.e);
}

// Expansion forms a bounded number of products in all: a sum of products that would
// each multiply out to many terms keeps the later ones unexpanded instead of running on.
TEST(SymMethods, ExpansionWorkIsBounded) {
  std::vector<SymExpr> binomials;
  auto indexed = [](char letter, int i) {
    std::string name(1, letter);
    name += std::to_string(i);
    return SymExpr::symbol(name);
  };
  // Sixteen factors (x_i + 1) over distinct symbols multiply out to 2**16 = 65536 different terms.
  for (int i = 0; i < 16; ++i) binomials.push_back(add(indexed('x', i), num(1)));
  std::vector<SymExpr> terms;
  for (int k = 0; k < 64; ++k) {
    std::vector<SymExpr> fs = binomials;
    // A separate y_k in each product keeps terms of different products from merging, so full
    // expansion would need 64 * 65536 = 4194304 terms.
    fs.push_back(indexed('y', k));
    terms.push_back(sym_mul_factors(std::move(fs)));
  }
  auto r = call(E(sym_add_terms(std::move(terms))), "expand");
  ASSERT_TRUE(r.ok());
  const SymExpr& out = expr_of(r.value());
  ASSERT_TRUE(out.is(SymKind::Add));
  // Counts the terms that are still products with a sum among their factors. The break makes each
  // such term count once, however many sums it keeps.
  std::size_t products_kept = 0;
  for (const SymExpr& t : out.args()) {
    if (!t.is(SymKind::Mul)) continue;
    for (const SymExpr& f : t.args()) {
      if (f.is(SymKind::Add)) {
        ++products_kept;
        break;
      }
    }
  }
  EXPECT_GT(products_kept, 0u);
  EXPECT_LT(products_kept, 64u);  // the first terms were multiplied out
  // Eight fully expanded products would already reach 2**19 = 524288 terms, so this caps how far
  // the expansion may go.
  EXPECT_LT(out.args().size(), std::size_t{1} << 19);
}

TEST(SymMethods, Integrate) {
  SymExpr x = sym("x"), y = sym("y");
  using F = SymFunction;
  const char* nonpoly = "Unsupported: integrate of a non-polynomial";
  // sin, cos and exp are integrated when their argument is linear in the variable, dividing by its
  // slope: 2*sin(3*x) gives -2*cos(3*x)/3. Other symbols count as constants. Products of x with a
  // function, nonlinear arguments and 1/x are refused.
  struct Case {
    SymExpr e;
    // Either one variable, as a symbol or a string, or one tuple of variable and two bounds; a
    // tuple without the upper bound is refused. Bounds may be symbolic: x**2 from the polynomial x
    // to 1 gives 1/3 - x**3/3.
    ValueVec args;
    const char* expected;
  } cases[] = {
      {add(mul(num(3), pw(x, num(2))), num(1)), {X()}, "Expr: x**3 + x"},
      {mul(num(2), fn(F::Sin, mul(num(3), x))), {X()}, "Expr: -2*cos(3*x)/3"},
      {fn(F::Exp, mul(num(2), x)), {X()}, "Expr: exp(2*x)/2"},
      {fn(F::Cos, add(x, num(1))), {value_new_str("x")}, "Expr: sin(x + 1)"},
      {mul(y, x), {X()}, "Expr: y*x**2/2"},
      {add(x, fn(F::Sin, x)), {X()}, "Expr: x**2/2 - cos(x)"},
      {fn(F::Sin, mul(y, x)), {X()}, "Expr: -cos(x*y)/y"},
      {fn(F::Sin, pw(x, num(2))), {X()}, nonpoly},
      {mul(x, fn(F::Sin, x)), {X()}, nonpoly},
      {mul(fn(F::Sin, x), fn(F::Cos, x)), {X()}, nonpoly},
      {pw(x, num(-1)), {X()}, nonpoly},
      {x, {}, "Unsupported: integrate without a variable"},
      {x, {I(5)}, "Type: a variable is expected"},
      {x, {value_new_tuple({X(), I(0)})}, "Type: a variable is expected"},
      {pw(x, num(2)), {tuple3(value_new_str("x"), I(0), I(1))}, "Expr: 1/3"},
      {pw(x, num(2)), {tuple3(X(), PX(), I(1))}, "Expr: -x**3/3 + 1/3"},
      {pw(x, num(2)), {tuple3(X(), value_new_str("a"), I(1))}, "Type: cannot use str as an expression"},
      {fn(F::Cos, x), {tuple3(X(), I(0), E(mul(frac(1, 2), pi())))}, "Expr: 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(typed_outcome(call(E(c.e), "integrate", c.args)), c.expected) << tree(c.e);
}

TEST(SymMethods, ExpressionNamesAndPolynomialMethods) {
  ScriptValue zero = poly_value({});
  // 2 (x + 1)^2 (x + 2) expanded: 2x^3 + 8x^2 + 10x + 4.
  ScriptValue f = poly_value({4, 10, 8, 2});
  // sqf_part keeps each distinct factor once and drops the constant 2, so f gives (x + 1)*(x + 2)
  // = x**2 + 3*x + 2.
  struct Case {
    const char* what;
    ScriptResult got;
    const char* expected;
  } cases[] = {
      {"as_expr of an expr", call(X(), "as_expr"), "Expr: x"},
      {"unknown expr method", call(X(), "diff"), "Unsupported: expression method .diff"},
      {"as_expr", call(f, "as_expr"), "Expr: 2*x**3 + 8*x**2 + 10*x + 4"},
      {"degree", call(f, "degree"), "Int: 3"},
      {"integrate", call(poly_value({0, 2}), "integrate"), "Poly: Poly(x**2, x, domain='QQ')"},
      {"sqf_part", call(f, "sqf_part"), "Poly: Poly(x**2 + 3*x + 2, x, domain='QQ')"},
      {"unknown poly method", call(f, "roots"), "Unsupported: polynomial method .roots"},
  };
  for (const auto& c : cases) EXPECT_EQ(typed_outcome(c.got), c.expected) << c.what;

  // The zero polynomial has degree minus infinity, which no int can hold, so the result changes
  // type from Int to Float.
  auto deg = call(zero, "degree");
  ASSERT_TRUE(deg.ok() && deg.value().is(Tag::Float));
  EXPECT_EQ(deg.value().as_float(), -INFINITY);

  // The result is a tuple of the constant factor and a list of (factor, multiplicity) tuples. For
  // f that is 2 with x + 2 once and x + 1 twice, ordered by multiplicity.
  auto sqf = call(f, "sqf_list");
  ASSERT_TRUE(sqf.ok() && sqf.value().is(Tag::Tuple));
  const ValueVec& pair = tuple_box(sqf.value()).items;
  EXPECT_EQ(typed_outcome(pair[0]), "Expr: 2");
  ASSERT_TRUE(pair[1].is(Tag::List));
  std::vector<std::string> factors;
  for (const ScriptValue& t : list_box(pair[1]).items) {
    const ValueVec& item = tuple_box(t).items;
    factors.push_back(typed_outcome(item[0]) + " ^ " + typed_outcome(item[1]));
  }
  EXPECT_EQ(factors, (std::vector<std::string>{"Poly: Poly(x + 2, x, domain='QQ') ^ Int: 1",
                                               "Poly: Poly(x + 1, x, domain='QQ') ^ Int: 2"}));
  // A constant has no factors of positive degree: the 7 goes into the first slot and the list is
  // empty.
  auto constant = call(poly_value({7}), "sqf_list");
  EXPECT_EQ(typed_outcome(tuple_box(constant.value()).items[0]), "Expr: 7");
  EXPECT_EQ(container_size(tuple_box(constant.value()).items[1]), 0u);
}

// The square-free methods run Euclid over the rationals, whose coefficients can grow
// enormous; a large dense polynomial ends in the work limit instead of running on.
TEST(SymMethods, SquareFreeWorkIsBounded) {
  // High degree alone must not hit the limit: (x + 1)**512 still yields its single factor with
  // multiplicity 512. A larger exponent would leave an expression here, which is not what this
  // method is being tested on.
  auto high_power = call(sym_binary_op(poly_value({1, 1}), I(512), "**")->value(), "sqf_list");
  ASSERT_TRUE(high_power.ok());
  const ValueVec& factors = list_box(tuple_box(high_power.value()).items[1]).items;
  ASSERT_EQ(factors.size(), 1u);
  EXPECT_EQ(typed_outcome(tuple_box(factors[0]).items[1]), "Int: 512");

  Poly dense;
  dense.generator = "x";
  // A fixed seed for the xorshift steps below gives the same 1500 coefficients on every run, so
  // the outcome cannot vary.
  std::uint64_t seed = 88172645463325252ull;
  for (int k = 0; k < 1500; ++k) {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    // The shift leaves a value below 2**62, and subtracting 2**60 gives coefficients of both
    // signs, from -2**60 up to just under 3 * 2**60. This relies on a 64-bit long.
    dense.coeffs.emplace_back(static_cast<long>(seed >> 2) - (1L << 60));
  }
  for (const char* name : {"sqf_list", "sqf_part"}) {
    EXPECT_EQ(typed_outcome(call(new_poly_value(dense), name)), "Unsupported: work limit") << name;
  }
}

TEST(SymMethods, PolynomialWithSymbolicCoefficients) {
  Poly p;
  p.generator = "x";
  p.sym_coeffs = make_ref<SymCoeffList>();
  // Symbolic coefficients also run from the constant term up, so this is x + sqrt(2). The rational
  // coeffs stay empty, and degree must therefore come from this list.
  p.sym_coeffs->items = {pw(num(2), frac(1, 2)), num(1)};
  ScriptValue v = new_poly_value(p);
  EXPECT_EQ(typed_outcome(call(v, "degree")), "Int: 1");
  EXPECT_EQ(typed_outcome(call(v, "as_expr")), "Expr: x + sqrt(2)");
  EXPECT_EQ(typed_outcome(call(v, "sqf_list")), "Unsupported: method .sqf_list of a polynomial with irrational coefficients");
}

TEST(SymValues, TruthFloatAndEquality) {
  EXPECT_FALSE(value_is_true(poly_value({})));
  EXPECT_TRUE(value_is_true(poly_value({0, 1})));
  EXPECT_FALSE(value_is_true(E(num(0))));
  EXPECT_TRUE(value_is_true(X()));
  EXPECT_TRUE(value_is_true(E(SymExpr::nan())));

  auto two_pi = value_to_float(E(mul(num(2), pi())));
  ASSERT_TRUE(two_pi.ok());
  EXPECT_EQ(two_pi.value(), 6.283185307179586);
  // Three ways to have no real value: a free symbol, complex infinity, and log(-1), which is not
  // real. All must give the same type error.
  for (ScriptValue bad : {X(), E(SymExpr::zoo()), E(fn(SymFunction::Log, num(-1)))}) {
    auto r = value_to_float(bad);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), ScriptError::type("Cannot convert expression to float"));
  }

  // Equality crosses types only for real numbers. Two expressions compare by tree, where the order
  // of addends does not matter, and two polynomials need the same generator as well as the same
  // coefficients.
  struct Case {
    const char* what;
    ScriptValue a, b;
    bool equal;
  } cases[] = {
      {"expr 2 == int 2", E(num(2)), I(2), true},
      {"expr 1/2 == 0.5", E(frac(1, 2)), ScriptValue::from_float(0.5), true},
      {"expr == complex", E(num(1)), ScriptValue::from_complex(1, 0), false},
      {"poly == equal expr", PX(), X(), false},
      {"poly == poly", poly_value({1, 2}), poly_value({1, 2}), true},
      {"other generator", poly_value({1, 2}), poly_value({1, 2}, "y"), false},
      {"expr == str", X(), value_new_str("x"), false},
      {"same tree", E(add(sym("x"), num(1))), E(add(num(1), sym("x"))), true},
  };
  for (const auto& c : cases) EXPECT_EQ(sym_value_eq(c.a, c.b), c.equal) << c.what;
}

TEST(SymValues, JsonForm) {
  struct Case {
    const char* what;
    ScriptValue v;
    // Exactly one of the two forms is filled in these cases: a number with empty text, or no
    // number with the text. A polynomial takes the text form even when it is constant.
    std::optional<double> number;
    const char* text;
  } cases[] = {
      {"2 pi", E(mul(num(2), pi())), 6.283185307179586, ""},
      {"with a symbol", E(add(sym("x"), num(1))), std::nullopt, "x + 1"},
      {"complex infinity", E(SymExpr::zoo()), std::nullopt, "zoo"},
      {"polynomial", poly_value({1, 0, 3}), std::nullopt, "3*x**2 + 1"},
      {"constant polynomial stays text", poly_value({2}), std::nullopt, "2"},
  };
  for (const auto& c : cases) {
    SymJsonForm form = sym_value_json_form(c.v);
    EXPECT_EQ(form.number, c.number) << c.what;
    EXPECT_EQ(form.text, c.text) << c.what;
  }
}

}  // namespace
}  // namespace ov
