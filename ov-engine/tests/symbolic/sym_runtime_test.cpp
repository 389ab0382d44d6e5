/*
 * Runs the engine's general entry points for operators, comparison, text, JSON and method calls on
 * expressions and polynomials, and checks that the symbolic results come back through them. Each
 * table holds its operands or the results already computed from them, and a loop then compares
 * these with the expected text. A failed result becomes its error text in the same column, so
 * refusals are tested beside successes. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ov/compare.hpp"
#include "ov/convert.hpp"
#include "ov/json.hpp"
#include "ov/methods.hpp"
#include "ov/ops.hpp"
#include "ov/sym_value.hpp"
#include "ov/text.hpp"
#include "sym_test_util.hpp"
#include "test_support.hpp"

namespace ov {
namespace {

using namespace symtest;

// The tag name goes in front of the repr because the repr alone cannot tell an int 2 from an
// expression 2.
std::string shown(const ScriptResult& r) {
  if (!r.ok()) return error_outcome(r.error());
  return std::string(tag_name(r.value().tag())) + " " + value_repr(r.value());
}

TEST(SymRuntime, OperatorsHandSymbolicOperandsOver) {
  // poly_value takes coefficients from the constant term up, so {0, 1} is x and {1, 1} is x + 1. A
  // float joins as an exact fraction, 2.5 as 5/2, and polynomials in different generators combine
  // into an expression.
  struct Case {
    const char* what;
    ScriptResult got;
    const char* expected;
  } cases[] = {
      {"x + 1", op_add(X(), I(1)), "Expr x + 1"},
      {"1 - x", op_sub(I(1), X()), "Expr -x + 1"},
      {"x * x", op_mul(X(), X()), "Expr x**2"},
      {"x / 0", op_truediv(X(), I(0)), "Expr zoo"},
      {"0 / expr 0", op_truediv(I(0), E(num(0))), "Expr zoo"},
      {"12 ** (1/2)", op_pow(E(num(12)), new_fraction_value(Rational(1, 2))), "Expr 2*sqrt(3)"},
      {"-x", op_neg(X()), "Expr -x"},
      {"2 ** 2**62 stays a power", op_pow(E(num(2)), I(std::int64_t{1} << 62)), "Expr 2**4611686018427387904"},
      {"0 ** 2**62", op_pow(E(num(0)), I(std::int64_t{1} << 62)), "Expr 0"},
      {"-poly", op_neg(poly_value({1, 1})), "Poly Poly(-x - 1, x, domain='QQ')"},
      {"poly + 2.5", op_add(poly_value({0, 1}), ScriptValue::from_float(2.5)),
       "Poly Poly(x + 5/2, x, domain='QQ')"},
      {"poly + str", op_add(poly_value({0, 1}), value_new_str("a")), "Type: cannot use str as an expression"},
      {"x + str", op_add(X(), value_new_str("a")), "Type: unsupported operand for +"},
      {"poly ** 513", op_pow(poly_value({1, 1}), I(513)), "Expr (x + 1)**513"},
      {"poly x * poly y", op_mul(poly_value({0, 1}), poly_value({0, 1}, "y")), "Expr x*y"},
      {"poly x + poly y", op_add(poly_value({0, 1}), poly_value({0, 1}, "y")), "Expr x + y"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.got), c.expected) << c.what;
}

TEST(SymRuntime, EqualityAndOrder) {
  EXPECT_TRUE(value_eq(E(num(2)), I(2)));
  EXPECT_TRUE(value_eq(I(2), E(num(2))));
  EXPECT_TRUE(value_eq(E(frac(1, 2)), ScriptValue::from_float(0.5)));
  // Equal numeric value or equal text is not enough: expression 1 differs from complex 1, and the
  // polynomial x differs from the expression x.
  EXPECT_FALSE(value_eq(E(num(1)), ScriptValue::from_complex(1, 0)));
  EXPECT_FALSE(value_eq(poly_value({0, 1}), X()));
  EXPECT_TRUE(value_eq(poly_value({0, 1}), poly_value({0, 1})));
  EXPECT_FALSE(value_eq(poly_value({0, 1}), I(0)));

  // Numbers are ordered as doubles: sqrt(2) is irrational, yet it ties with 1.4142135623730951,
  // the double it rounds to. A symbol, a nan or a pair of polynomials has no order and gives an
  // error.
  struct Case {
    const char* what;
    ScriptValue a, b;
    const char* expected;
  } cases[] = {
      {"pi > 3", E(pi()), I(3), "Greater"},
      {"1/2 < 1", E(frac(1, 2)), I(1), "Less"},
      {"sqrt 2 vs 1.4142135623730951", E(pw(num(2), frac(1, 2))), ScriptValue::from_float(1.4142135623730951), "Equal"},
      {"symbol", X(), I(1), "Type: Cannot convert expression to float"},
      {"against a str", E(num(1)), value_new_str("a"), "Type: a number is required"},
      {"against nan", E(num(1)), ScriptValue::from_float(NAN), "Unsupported: nan"},
      {"polynomials", poly_value({1}), poly_value({2}), "Type: '<' not supported"},
  };
  for (const auto& c : cases) {
    auto r = value_order(c.a, c.b);
    std::string got;
    if (!r.ok()) got = error_outcome(r.error());
    else got = r.value() == Ordering::Less ? "Less" : (r.value() == Ordering::Equal ? "Equal" : "Greater");
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(SymRuntime, TextAndJson) {
  // An expression with a real value is written as a JSON number, so 3 becomes 3.0, while x and zoo
  // become strings. A polynomial's JSON string leaves out the Poly(...) wrapper that its repr has.
  struct Case {
    ScriptValue v;
    const char* repr;
    const char* json;
  } cases[] = {
      {X(), "x", "\"x\""},
      {E(mul(num(2), pi())), "2*pi", "6.283185307179586"},
      {E(SymExpr::zoo()), "zoo", "\"zoo\""},
      {E(num(3)), "3", "3.0"},
      {poly_value({1, 0, 3}), "Poly(3*x**2 + 1, x, domain='QQ')", "\"3*x**2 + 1\""},
      {value_new_list({X(), poly_value({})}), "[x, Poly(0, x, domain='QQ')]", "[\"x\",\"0\"]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value_repr(c.v), c.repr);
    EXPECT_EQ(write_json(value_to_json(c.v)), c.json) << c.repr;
  }
  EXPECT_EQ(value_to_str(poly_value({0, 1})), "Poly(x, x, domain='QQ')");
  EXPECT_EQ(value_to_str(E(frac(-1, 2))), "-1/2");
}

TEST(SymRuntime, MethodCallsReachTheSymbolicMethods) {
  SymExpr x = sym("x");
  auto call = [](const ScriptValue& r, const char* name, ValueVec args = {}) { return call_method(r, name, args); };
  // Variable, lower bound, upper bound: x**2 integrated from 0 to 1 gives 1/3. The variable may be
  // given by its name as a string as well as by a symbol.
  ScriptValue tuple = value_new_tuple({value_new_str("x"), I(0), I(1)});
  struct Case {
    const char* what;
    ScriptResult got;
    const char* expected;
  } cases[] = {
      {"expand", call(E(pw(add(x, num(1)), num(2))), "expand"), "Expr x**2 + 2*x + 1"},
      {"integrate", call(E(mul(num(2), fn(SymFunction::Sin, mul(num(3), x)))), "integrate", {X()}),
       "Expr -2*cos(3*x)/3"},
      {"definite integral", call(E(pw(x, num(2))), "integrate", {tuple}), "Expr 1/3"},
      {"non-polynomial", call(E(mul(x, fn(SymFunction::Sin, x))), "integrate", {X()}),
       "Unsupported: integrate of a non-polynomial"},
      {"unknown expr method", call(X(), "subs"), "Unsupported: expression method .subs"},
      {"degree", call(poly_value({1, 2, 3}), "degree"), "int 2"},
      {"degree of zero", call(poly_value({}), "degree"), "float -inf"},
      {"as_expr", call(poly_value({1, 2, 3}), "as_expr"), "Expr 3*x**2 + 2*x + 1"},
      {"unknown poly method", call(poly_value({1}), "x"), "Unsupported: polynomial method .x"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.got), c.expected) << c.what;
}

}  // namespace
}  // namespace ov
