/*
 * Checks how symbolic expressions are brought to canonical form, ordered, printed and evaluated to
 * doubles. Tables build expressions with the symtest helpers, and simplification happens during
 * that construction. expect_trees then compares the stored structure, while expect_texts compares
 * the printer's output, which may order a sum differently. Where a canonical constructor would
 * rewrite the shape a test needs, a raw constructor builds the node as given. The last tests push
 * integer sizes, root degrees and nesting depth to their limits.
 */
#include <gtest/gtest.h>


#include "sym_test_util.hpp"

namespace ov {
namespace {

using namespace symtest;
using F = SymFunction;

// One row of a structure table: got is already simplified when the row exists, and tree is the
// expected stored form, with operands in stored order.
struct TreeCase {
  const char* what;
  SymExpr got;
  const char* tree;
};

// Uses a non-fatal check so the remaining rows still run. All rows fail at the same source line,
// so the what label is what identifies one.
void expect_trees(std::initializer_list<TreeCase> cases) {
  for (const auto& c : cases) EXPECT_EQ(tree(c.got), c.tree) << c.what;
}

// Numbers fold into one constant placed first, and like terms merge by adding coefficients, so x +
// 2x becomes 3x and x - x becomes 0. Terms are sorted with their coefficient included: 3x + 2y is
// stored with 2y first, although x sorts before y.
TEST(SymSum, CanonicalForms) {
  SymExpr x = sym("x"), y = sym("y");
  expect_trees({
      {"empty", add(), "0"},
      {"single", add(x), "x"},
      {"numbers", add(num(2), num(3)), "5"},
      {"x - x", add(x, neg(x)), "0"},
      {"x + x", add(x, x), "Mul(2, x)"},
      {"x + 2x", add(x, mul(num(2), x)), "Mul(3, x)"},
      {"constant first", add(x, num(1)), "Add(1, x)"},
      {"symbols sorted", add(y, x), "Add(x, y)"},
      {"coefficient takes part in order", add(mul(num(3), x), mul(num(2), y)), "Add(Mul(2, y), Mul(3, x))"},
      {"nan absorbs", add(x, SymExpr::nan()), "nan"},
      {"one infinity", add(SymExpr::zoo(), num(1)), "zoo"},
      {"two infinities", add(SymExpr::zoo(), SymExpr::zoo()), "nan"},
      {"nested sums flatten", add(add(num(1), x), add(num(2), y)), "Add(3, x, y)"},
      {"symbol before product", add(mul(num(2), y), x), "Add(x, Mul(2, y))"},
  });
}

// Equal bases merge by adding exponents, and exponentials by adding their arguments. A number
// times a sum is distributed, so 2(1 + x) is stored as 2 + 2x and negating a sum negates each
// term. Zero absorbs a symbol, but zero times infinity is nan.
TEST(SymProduct, CanonicalForms) {
  SymExpr x = sym("x"), y = sym("y");
  expect_trees({
      {"empty", mul(), "1"},
      {"single", mul(x), "x"},
      {"numbers", mul(num(2), num(3)), "6"},
      {"coefficient collected", mul(num(2), x, num(3)), "Mul(6, x)"},
      {"factors sorted", mul(y, x), "Mul(x, y)"},
      {"zero", mul(num(0), x), "0"},
      {"zero times infinity", mul(num(0), SymExpr::zoo()), "nan"},
      {"infinity", mul(x, SymExpr::zoo()), "zoo"},
      {"nan", mul(x, SymExpr::nan()), "nan"},
      {"number over a sum", mul(num(2), add(num(1), x)), "Add(2, Mul(2, x))"},
      {"numbers cancel", mul(frac(1, 2), num(2)), "1"},
      {"x*x", mul(x, x), "Pow(x, 2)"},
      {"powers cancel", mul(pw(x, num(2)), pw(x, num(-2))), "1"},
      {"exponentials merge", mul(fn(F::Exp, x), fn(F::Exp, y)), "exp(Add(x, y))"},
      {"negated sum", neg(add(x, y)), "Add(Mul(-1, x), Mul(-1, y))"},
  });
}

// Numbers come before symbols, and symbols compare as text, a prefix first: a, ab, b. A sum that
// begins like a longer one also comes first. Functions do not follow their names, since sin sorts
// before cos. Unlike a floating NaN, the nan expression equals itself.
TEST(SymOrder, TotalOrder) {
  struct Case {
    SymExpr a, b;
    int expected;
  } cases[] = {
      {num(5), sym("a"), -1},
      {sym("ab"), sym("b"), -1},
      {sym("ab"), sym("a"), 1},
      {add(num(1), sym("x")), add(num(1), sym("x"), sym("y")), -1},
      {SymExpr::nan(), SymExpr::nan(), 0},
      {pi(), SymExpr::e(), -1},
      {fn(F::Sin, sym("x")), fn(F::Cos, sym("x")), -1},
      {add(sym("x"), num(1)), add(num(1), sym("x")), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sym_expr_cmp(c.a, c.b), c.expected) << tree(c.a) << " vs " << tree(c.b);
    // Swapping the operands must flip the sign exactly. The canonical order of terms and factors
    // would be unreliable with a comparison that is not antisymmetric.
    EXPECT_EQ(sym_expr_cmp(c.b, c.a), -c.expected) << tree(c.a) << " vs " << tree(c.b);
    EXPECT_EQ(sym_expr_eq(c.a, c.b), c.expected == 0);
  }
}

// Splitting takes the numeric coefficient off a term so that coefficient times rest gives the term
// back. A single remaining factor is returned bare, as x and not as a product of one, and a plain
// number 4 splits into 4 and 1.
TEST(SymSum, SplitAndScale) {
  SymExpr x = sym("x"), y = sym("y");
  struct Case {
    SymExpr term;
    const char* coeff;
    const char* rest;
  } splits[] = {
      {SymExpr::raw_mul({num(-3), x, y}), "-3", "Mul(x, y)"},
      {SymExpr::raw_mul({num(-3), x}), "-3", "x"},
      {x, "1", "x"},
      {num(4), "4", "1"},
  };
  for (const auto& c : splits) {
    auto [k, rest] = sym_split_coefficient(c.term);
    EXPECT_EQ(k.get_str(), c.coeff);
    EXPECT_EQ(tree(rest), c.rest);
  }
  // Scaling is the inverse of splitting: a rest of 1 gives back a plain number, a coefficient of 1
  // leaves the term unwrapped, and a sum is scaled term by term.
  expect_trees({
      {"zero", sym_scale_term(Rational(0), x), "0"},
      {"of one", sym_scale_term(Rational(5), num(1)), "5"},
      {"by one", sym_scale_term(Rational(1), x), "x"},
      {"a sum", sym_scale_term(Rational(2), add(x, y)), "Add(Mul(2, x), Mul(2, y))"},
  });
}

// The order of the special cases matters: nan wins even over exponent 0, while 0**0 and zoo**0 are
// 1 and base 1 gives 1 for an infinite exponent. 0**x stays as it is because the result depends on
// the sign of x: 0**(1/2) is 0 but 0**-3 is zoo.
TEST(SymPow, SpecialBasesAndExponents) {
  SymExpr x = sym("x");
  // This exponent does not fit in 64 bits. Base 0 still needs only its sign, while 2 and -1 stay
  // as powers. By contrast (-1)**(2**62 + 1), whose exponent fits, is reduced to -1 by parity.
  SymExpr two70 = big("1180591620717411303424");  // 2**70
  expect_trees({
      {"nan**0", pw(SymExpr::nan(), num(0)), "nan"},
      {"0**(2**70)", pw(num(0), two70), "0"},
      {"0**(-2**70)", pw(num(0), neg(two70)), "zoo"},
      {"2**(2**70)", pw(num(2), two70), "Pow(2, 1180591620717411303424)"},
      {"zoo**0", pw(SymExpr::zoo(), num(0)), "1"},
      {"0**0", pw(num(0), num(0)), "1"},
      {"1**x", pw(num(1), x), "1"},
      {"1**zoo", pw(num(1), SymExpr::zoo()), "1"},
      {"0**x", pw(num(0), x), "Pow(0, x)"},
      {"zoo**x", pw(SymExpr::zoo(), x), "nan"},
      {"zoo**2", pw(SymExpr::zoo(), num(2)), "zoo"},
      {"zoo**-1", pw(SymExpr::zoo(), num(-1)), "0"},
      {"E**2", pw(SymExpr::e(), num(2)), "exp(2)"},
      {"E**1", pw(SymExpr::e(), num(1)), "E"},
      {"0**(1/2)", pw(num(0), frac(1, 2)), "0"},
      {"0**-3", pw(num(0), num(-3)), "zoo"},
      {"2**-2", pw(num(2), num(-2)), "1/4"},
      {"(-2)**3", pw(num(-2), num(3)), "-8"},
      {"(-1/2)**-3", pw(frac(-1, 2), num(-3)), "-8"},
      {"(-1)**(2**70 + 1)", pw(num(-1), add(two70, num(1))), "Pow(-1, 1180591620717411303425)"},
      {"(-1)**(2**62 + 1)", pw(num(-1), add(big("4611686018427387904"), num(1))), "-1"},
  });
}

// Perfect powers leave the root: 12 is 4*3, so its root is 2*sqrt(3). The whole part of an
// exponent is split off rounding down, so 2**(-1/2) is 2**-1 times 2**(1/2). A negative base such
// as -8 keeps its cube root, since the principal value is complex and not -2.
TEST(SymPow, ExactRoots) {
  // In the large rows, 2**200 * 135 is 2**200 * 9 * 15, which gives 3 * 2**100 * sqrt(15), and
  // 7**(-91/3) splits into 7**-30 and 7**(-1/3). The square of 100003 is recognised when it is the
  // whole number under the root, but with a factor 2 beside it the root stays unsimplified.
  expect_trees({
      {"4**(1/2)", pw(num(4), frac(1, 2)), "2"},
      {"8**(2/3)", pw(num(8), frac(2, 3)), "4"},
      {"12**(1/2)", pw(num(12), frac(1, 2)), "Mul(2, Pow(3, 1/2))"},
      {"18**(1/2)", pw(num(18), frac(1, 2)), "Mul(3, Pow(2, 1/2))"},
      {"16**(1/4)", pw(num(16), frac(1, 4)), "2"},
      {"7**(1/2)", pw(num(7), frac(1, 2)), "Pow(7, 1/2)"},
      {"2**(3/2)", pw(num(2), frac(3, 2)), "Mul(2, Pow(2, 1/2))"},
      {"2**(-1/2)", pw(num(2), frac(-1, 2)), "Mul(1/2, Pow(2, 1/2))"},
      {"(1/2)**(1/2)", pw(frac(1, 2), frac(1, 2)), "Pow(2, -1/2)"},
      {"(2/3)**(1/2)", pw(frac(2, 3), frac(1, 2)), "Mul(Pow(2, 1/2), Pow(3, -1/2))"},
      {"(4/9)**(1/2)", pw(frac(4, 9), frac(1, 2)), "2/3"},
      {"(-8)**(1/3)", pw(num(-8), frac(1, 3)), "Pow(-8, 1/3)"},
      {"10**(3/2)", pw(num(10), frac(3, 2)), "Mul(10, Pow(10, 1/2))"},
      {"large, small square factors", pw(mul(pw(num(2), num(200)), num(135)), frac(1, 2)),
       "Mul(3802951800684688204490109616128, Pow(15, 1/2))"},
      {"large cube over a large denominator", pw(mul(pw(num(6), num(90)), pw(num(7), num(-91))), frac(1, 3)),
       "Mul(221073919720733357899776/22539340290692258087863249, Pow(7, -1/3))"},
      {"large prime, whole rest a square", pw(mul(num(100003), num(100003)), frac(1, 2)), "100003"},
      {"large prime square beside a small factor", pw(mul(num(100003), num(100003), num(2)), frac(1, 2)),
       "Pow(20001200018, 1/2)"},
  });
}

// An integer exponent may be spread over a product or multiplied into an inner exponent for any
// base. A fractional one may not: at x = -1, (x**2)**(1/3) is 1 while x**(2/3) is complex in its
// principal value, so that row stays nested.
TEST(SymPow, IntegerExponentsSpreadOut) {
  SymExpr x = sym("x"), y = sym("y");
  expect_trees({
      {"(2x)**2", pw(mul(num(2), x), num(2)), "Mul(4, Pow(x, 2))"},
      {"(xy)**-1", pw(mul(x, y), num(-1)), "Mul(Pow(x, -1), Pow(y, -1))"},
      {"(x**y)**2", pw(pw(x, y), num(2)), "Pow(x, Mul(2, y))"},
      {"exp(x)**3", pw(fn(F::Exp, x), num(3)), "exp(Mul(3, x))"},
      {"(x**(1/2))**2", pw(pw(x, frac(1, 2)), num(2)), "x"},
      {"(2**(1/2))**2", pw(pw(num(2), frac(1, 2)), num(2)), "2"},
      {"(x**2)**(1/3)", pw(pw(x, num(2)), frac(1, 3)), "Pow(Pow(x, 2), 1/3)"},
      {"2**x", pw(num(2), x), "Pow(2, x)"},
      {"pi**2", pw(pi(), num(2)), "Pow(pi, 2)"},
  });
}

// These rules take symbols as real. The root of x**2 is Abs(x), since x = -3 gives 3, while the
// root of x**4 is x**2, which needs no Abs. Even powers drop Abs and odd ones keep it. Abs(-x - 1)
// and Abs(x + 1) share one stored form, so that equal values compare equal.
TEST(SymPow, AbsoluteValues) {
  SymExpr x = sym("x");
  expect_trees({
      {"Abs(x)**2", pw(fn(F::Abs, x), num(2)), "Pow(x, 2)"},
      {"Abs(x)**3", pw(fn(F::Abs, x), num(3)), "Pow(Abs(x), 3)"},
      {"(x**2)**(1/2)", pw(pw(x, num(2)), frac(1, 2)), "Abs(x)"},
      {"((x+1)**2)**(1/2)", pw(pw(add(x, num(1)), num(2)), frac(1, 2)), "Abs(Add(1, x))"},
      {"(x**4)**(1/2)", pw(pw(x, num(4)), frac(1, 2)), "Pow(x, 2)"},
      {"(pi**2)**(1/2)", pw(pw(pi(), num(2)), frac(1, 2)), "Pow(Pow(pi, 2), 1/2)"},
      {"Abs(-3/2)", fn(F::Abs, frac(-3, 2)), "3/2"},
      {"Abs(-x)", fn(F::Abs, neg(x)), "Abs(x)"},
      {"Abs(x**2)", fn(F::Abs, pw(x, num(2))), "Pow(x, 2)"},
      {"Abs(x**-2)", fn(F::Abs, pw(x, num(-2))), "Pow(x, -2)"},
      {"Abs(x**3)", fn(F::Abs, pw(x, num(3))), "Abs(Pow(x, 3))"},
      {"Abs(Abs(x))", fn(F::Abs, fn(F::Abs, x)), "Abs(x)"},
      {"Abs(zoo)", fn(F::Abs, SymExpr::zoo()), "zoo"},
      {"Abs(-x - 1)", fn(F::Abs, add(neg(x), num(-1))), "Abs(Add(1, x))"},
  });
}

// n*pi/d as a product with one reduced coefficient: pi_times(7, 6) is stored as Mul(7/6, pi).
SymExpr pi_times(long n, long d) { return mul(frac(n, d), pi()); }

// Angles are reduced before an exact value is given: 7pi/6 is pi + pi/6, so its sine is -1/2.
// Poles such as tan(pi/2) and csc(0) give zoo. An angle without a listed value, such as pi/5,
// stays symbolic, yet its sign is still pulled out.
TEST(SymFunctions, ExactValuesAndSigns) {
  SymExpr x = sym("x");
  // Odd functions move a minus sign outside and even ones drop it. acos does neither, as acos(-x)
  // is pi - acos(x). A sum counts as negative in -x - 1, where both terms are, but not in x - y.
  // log(exp(x)) = x relies on x being real.
  expect_trees({
      {"sin 0", fn(F::Sin, num(0)), "0"},
      {"cos 0", fn(F::Cos, num(0)), "1"},
      {"tan 0", fn(F::Tan, num(0)), "0"},
      {"sec 0", fn(F::Sec, num(0)), "1"},
      {"csc 0", fn(F::Csc, num(0)), "zoo"},
      {"cot 0", fn(F::Cot, num(0)), "zoo"},
      {"sin pi", fn(F::Sin, pi()), "0"},
      {"cos pi", fn(F::Cos, pi()), "-1"},
      {"sin pi/6", fn(F::Sin, pi_times(1, 6)), "1/2"},
      {"sin 7pi/6", fn(F::Sin, pi_times(7, 6)), "-1/2"},
      {"sin -pi/6", fn(F::Sin, pi_times(-1, 6)), "-1/2"},
      {"sin 5pi/6", fn(F::Sin, pi_times(5, 6)), "1/2"},
      {"sin pi/4", fn(F::Sin, pi_times(1, 4)), "Mul(1/2, Pow(2, 1/2))"},
      {"cos pi/3", fn(F::Cos, pi_times(1, 3)), "1/2"},
      {"tan pi/2", fn(F::Tan, pi_times(1, 2)), "zoo"},
      {"tan pi/4", fn(F::Tan, pi_times(1, 4)), "1"},
      {"tan pi/3", fn(F::Tan, pi_times(1, 3)), "Pow(3, 1/2)"},
      {"sin pi/5", fn(F::Sin, pi_times(1, 5)), "sin(Mul(1/5, pi))"},
      {"sin -pi/5", fn(F::Sin, pi_times(-1, 5)), "Mul(-1, sin(Mul(1/5, pi)))"},
      {"cos -x", fn(F::Cos, neg(x)), "cos(x)"},
      {"sin -x", fn(F::Sin, neg(x)), "Mul(-1, sin(x))"},
      {"tan(-x - 1)", fn(F::Tan, add(neg(x), num(-1))), "Mul(-1, tan(Add(1, x)))"},
      {"sin(x - y) keeps its sign", fn(F::Sin, add(x, neg(sym("y")))), "sin(Add(x, Mul(-1, y)))"},
      {"asin 1", fn(F::Asin, num(1)), "Mul(1/2, pi)"},
      {"asin -1", fn(F::Asin, num(-1)), "Mul(-1/2, pi)"},
      {"atan -1", fn(F::Atan, num(-1)), "Mul(-1/4, pi)"},
      {"acos 0", fn(F::Acos, num(0)), "Mul(1/2, pi)"},
      {"acos -1", fn(F::Acos, num(-1)), "pi"},
      {"acos -x", fn(F::Acos, neg(x)), "acos(Mul(-1, x))"},
      {"asin 2", fn(F::Asin, num(2)), "asin(2)"},
      {"asin -2", fn(F::Asin, num(-2)), "Mul(-1, asin(2))"},
      {"cosh -x", fn(F::Cosh, neg(x)), "cosh(x)"},
      {"sinh 0", fn(F::Sinh, num(0)), "0"},
      {"exp 0", fn(F::Exp, num(0)), "1"},
      {"exp 1", fn(F::Exp, num(1)), "E"},
      {"exp log x", fn(F::Exp, fn(F::Log, x)), "x"},
      {"log exp x", fn(F::Log, fn(F::Exp, x)), "x"},
      {"log E", fn(F::Log, SymExpr::e()), "1"},
      {"log 0", fn(F::Log, num(0)), "zoo"},
      {"log -1", fn(F::Log, num(-1)), "log(-1)"},
      {"sin zoo", fn(F::Sin, SymExpr::zoo()), "nan"},
      {"log zoo", fn(F::Log, SymExpr::zoo()), "zoo"},
      {"sin nan", fn(F::Sin, SymExpr::nan()), "nan"},
  });
}

// Each name is listed once, where it first occurs in the stored tree: x stands in both terms of
// x*y + x**z but appears once. x - x counts as constant because the symbol has already cancelled
// during construction.
TEST(SymFunctions, FreeSymbolsInFirstOccurrenceOrder) {
  SymExpr x = sym("x"), y = sym("y"), z = sym("z");
  struct Case {
    SymExpr e;
    std::vector<std::string> names;
    bool constant;
  } cases[] = {
      {add(mul(x, y), pw(x, z)), {"x", "y", "z"}, false},
      {fn(F::Sin, num(2)), {}, true},
      {add(pi(), num(1)), {}, true},
      {add(x, neg(x)), {}, true},
  };
  for (const auto& c : cases) {
    // A fresh vector for each row, since sym_free_symbols delivers its names through this
    // argument.
    std::vector<std::string> names;
    sym_free_symbols(c.e, names);
    EXPECT_EQ(names, c.names) << tree(c.e);
    EXPECT_EQ(sym_is_constant(c.e), c.constant) << tree(c.e);
  }
}

// One row of a printing table. The text is a borrowed pointer, so a string built at run time must
// outlive the call to expect_texts.
struct PrintCase {
  const char* what;
  SymExpr e;
  const char* text;
};

void expect_texts(std::initializer_list<PrintCase> cases) {
  for (const auto& c : cases) EXPECT_EQ(format_sym_expr(c.e), c.text) << c.what;
}

TEST(SymPrint, NumbersAndLeaves) {
  // Far longer than any machine integer, to show that digits are printed in full. The string has
  // to stay alive here because the table takes its c_str().
  std::string digits(5000, '7');
  expect_texts({
      {"zero", num(0), "0"},
      {"negative", num(-7), "-7"},
      {"fraction", frac(3, 4), "3/4"},
      {"negative fraction", frac(-1, 2), "-1/2"},
      {"long integer", big(digits.c_str()), digits.c_str()},
      {"pi", pi(), "pi"},
      {"E", SymExpr::e(), "E"},
      {"zoo", SymExpr::zoo(), "zoo"},
      {"nan", SymExpr::nan(), "nan"},
      {"sin", fn(F::Sin, sym("x")), "sin(x)"},
      {"Abs", fn(F::Abs, add(sym("x"), num(-1))), "Abs(x - 1)"},
      {"root of a square", pw(pw(add(sym("x"), num(1)), num(2)), frac(1, 2)), "Abs(x + 1)"},
      {"exp 2", fn(F::Exp, num(2)), "exp(2)"},
      {"log", fn(F::Log, sym("x")), "log(x)"},
  });
}

// The printer orders by falling degree, so the stored 1 - x prints as -x + 1. A plain number comes
// after other terms of degree zero, as in pi + 1. Since 1/x has degree -1, it follows the
// constant: 1 + 1/x. Terms of equal degree keep their stored order, and a negative term is joined
// with a minus sign.
TEST(SymPrint, Sums) {
  SymExpr x = sym("x"), y = sym("y");
  expect_texts({
      {"x - 1", add(x, num(-1)), "x - 1"},
      {"1 - x", add(num(1), neg(x)), "-x + 1"},
      {"x + 1/2", add(x, frac(1, 2)), "x + 1/2"},
      {"x - 1/2", add(x, frac(-1, 2)), "x - 1/2"},
      {"x/2 + 1/2", add(mul(frac(1, 2), x), frac(1, 2)), "x/2 + 1/2"},
      {"x - 2y", add(x, mul(num(-2), y)), "x - 2*y"},
      {"y + x", add(y, x), "x + y"},
      {"falling degree", add(mul(num(2), pw(x, num(2))), mul(num(-3), x), num(1)), "2*x**2 - 3*x + 1"},
      {"x**2 + x + 1", add(num(1), x, pw(x, num(2))), "x**2 + x + 1"},
      {"equal degrees keep stored order", add(pw(x, num(2)), mul(x, y)), "x*y + x**2"},
      {"sqrt(2) + 1", add(pw(num(2), frac(1, 2)), num(1)), "sqrt(2) + 1"},
      {"x + pi", add(x, pi()), "x + pi"},
      {"pi + 1", add(pi(), num(1)), "pi + 1"},
      {"negative degree", add(num(1), pw(x, num(-1))), "1 + 1/x"},
  });
}

// Factors with negative exponents and the denominator of the coefficient are gathered under one
// slash, with parentheses when more than one stands there: x/(2*y). If nothing is left above the
// slash, a 1 is printed, as in 1/(x*(x + 1)).
TEST(SymPrint, Products) {
  SymExpr x = sym("x"), y = sym("y");
  // Keeps the factors exactly as listed, so a sum can stand inside a product and the printer's own
  // parentheses are put to the test.
  auto raw = [](std::vector<SymExpr> fs) { return SymExpr::raw_mul(std::move(fs)); };
  expect_texts({
      {"2x", mul(num(2), x), "2*x"},
      {"-x", neg(x), "-x"},
      {"x/2", mul(frac(1, 2), x), "x/2"},
      {"-3x/2", mul(frac(-3, 2), x), "-3*x/2"},
      {"2/x", mul(num(2), pw(x, num(-1))), "2/x"},
      {"-1/x", neg(pw(x, num(-1))), "-1/x"},
      {"x/(2y)", raw({frac(1, 2), x, pw(y, num(-1))}), "x/(2*y)"},
      {"3/(xy)", mul(num(3), pw(x, num(-1)), pw(y, num(-1))), "3/(x*y)"},
      {"3/x**2", mul(num(3), pw(x, num(-2))), "3/x**2"},
      {"2/sqrt(x)", mul(num(2), pw(x, frac(-1, 2))), "2/sqrt(x)"},
      {"sqrt(2)/2", fn(F::Sin, pi_times(1, 4)), "sqrt(2)/2"},
      {"sum factor wrapped", raw({num(2), add(x, num(1)), y}), "2*(x + 1)*y"},
      {"sum in denominator", raw({pw(x, num(-1)), pw(add(x, num(1)), num(-1))}), "1/(x*(x + 1))"},
      {"-x/2", mul(frac(-1, 2), x), "-x/2"},
      {"-1/(2x)", mul(frac(-1, 2), pw(x, num(-1))), "-1/(2*x)"},
      {"2xy", mul(num(2), x, y), "2*x*y"},
      {"xy", mul(x, y), "x*y"},
      {"x**2/y**3", mul(pw(x, num(2)), pw(y, num(-3))), "x**2/y**3"},
      {"12**(1/2)", pw(num(12), frac(1, 2)), "2*sqrt(3)"},
      {"-sin(pi/5)", fn(F::Sin, pi_times(-1, 5)), "-sin(pi/5)"},
  });
}

// Exponents 1/2 and -1/2 print as sqrt and 1/sqrt, and -1 as a reciprocal, but a lone x**-2 keeps
// its exponent in parentheses, unlike 3/x**2 inside a product. Negative, fractional and sum bases
// are wrapped, as are compound exponents, even a function call: x**(sin(y)).
TEST(SymPrint, Powers) {
  SymExpr x = sym("x"), y = sym("y");
  // Needed for shapes that pw would evaluate away: pw turns 2**(-1/2) into a half times sqrt(2),
  // and (1/2)**2 into 1/4, so neither would reach the printer as a power.
  auto raw = [](SymExpr b, SymExpr e) { return SymExpr::raw_pow(std::move(b), std::move(e)); };
  expect_texts({
      {"x**2", pw(x, num(2)), "x**2"},
      {"x**-2", pw(x, num(-2)), "x**(-2)"},
      {"x**(1/3)", pw(x, frac(1, 3)), "x**(1/3)"},
      {"x**(-3/2)", pw(x, frac(-3, 2)), "x**(-3/2)"},
      {"sqrt(x)", pw(x, frac(1, 2)), "sqrt(x)"},
      {"sqrt(x + 1)", pw(add(x, num(1)), frac(1, 2)), "sqrt(x + 1)"},
      {"1/x", pw(x, num(-1)), "1/x"},
      {"1/(x + 1)", pw(add(x, num(1)), num(-1)), "1/(x + 1)"},
      {"1/sqrt(2)", raw(num(2), frac(-1, 2)), "1/sqrt(2)"},
      {"(x + 1)**2", pw(add(x, num(1)), num(2)), "(x + 1)**2"},
      {"(-2)**x", pw(num(-2), x), "(-2)**x"},
      {"(1/2)**x", pw(frac(1, 2), x), "(1/2)**x"},
      {"2**x", pw(num(2), x), "2**x"},
      {"x**pi", pw(x, pi()), "x**pi"},
      {"x**(2y)", pw(x, mul(num(2), y)), "x**(2*y)"},
      {"x**(y + 1)", pw(x, add(y, num(1))), "x**(y + 1)"},
      {"x**(sin(y))", pw(x, fn(F::Sin, y)), "x**(sin(y))"},
      {"sin(x)**2", pw(fn(F::Sin, x), num(2)), "sin(x)**2"},
      {"sqrt(x*y)", raw(mul(x, y), frac(1, 2)), "sqrt(x*y)"},
      {"sqrt(-4)", raw(num(-4), frac(1, 2)), "sqrt(-4)"},
      {"1/(-2)", raw(num(-2), num(-1)), "1/(-2)"},
      {"(1/2)**2", raw(frac(1, 2), num(2)), "(1/2)**2"},
      {"2**(1/3)", pw(num(2), frac(1, 3)), "2**(1/3)"},
  });
}

// An empty optional is expected when there is no finite real value: an unbound symbol, zoo, the
// root or log of a negative number, asin(2), or a power past the range of double such as 10**400.
// An odd integer power of a negative base is real, so (-2)**3 gives -8.
TEST(SymEval, NumericValues) {
  SymExpr x = sym("x");
  struct Case {
    const char* what;
    SymExpr e;
    std::optional<double> value;
  } cases[] = {
      {"2 pi", mul(num(2), pi()), 6.283185307179586},
      {"sqrt 2", pw(num(2), frac(1, 2)), 1.4142135623730951},
      {"symbol", add(x, num(1)), std::nullopt},
      {"zoo", SymExpr::zoo(), std::nullopt},
      {"root of a negative", SymExpr::raw_pow(num(-4), frac(1, 2)), std::nullopt},
      {"odd power of a negative", SymExpr::raw_pow(num(-2), num(3)), -8.0},
      {"log of a negative", fn(F::Log, num(-1)), std::nullopt},
      {"asin outside", fn(F::Asin, num(2)), std::nullopt},
      {"huge exponent", SymExpr::raw_pow(num(2), big("4294967296")), std::nullopt},
      {"overflow", SymExpr::raw_pow(num(10), num(400)), std::nullopt},
      {"exp", fn(F::Exp, num(2)), 7.38905609893065},
  };
  // Compares exactly, without a tolerance, so a change in the order of floating-point steps can
  // break a row by its last bit.
  for (const auto& c : cases) EXPECT_EQ(sym_expr_to_float(c.e), c.value) << c.what;
  // The lookup gives a value to a symbol by name, and an empty result leaves it unbound. 2.5 + 1
  // is exact in binary, so the equality below is sound.
  auto with_x = sym_expr_to_float(add(x, num(1)), [](std::string_view n) -> std::optional<double> {
    return n == "x" ? std::optional<double>(2.5) : std::nullopt;
  });
  EXPECT_EQ(with_x, 3.5);
}

// Exact powers whose results would pass the runtime's integer size cap stay symbolic
// instead of exhausting memory; roots of enormous degree do not trial-divide forever.
TEST(SymPow, HugeExactPowersStaySymbolic) {
  // The exponent 3486784401/2 has a whole part that would pull out 2**1743392200, so it is not
  // split the way 3/2 is. The root rows use degrees around 2**31 and 2**32, where a degree held in
  // a narrower integer would wrap.
  expect_trees({
      {"2**(2**62)", pw(num(2), big("4611686018427387904")), "Pow(2, 4611686018427387904)"},
      {"(1/3)**(-2**40)", pw(frac(1, 3), neg(big("1099511627776"))), "Pow(1/3, -1099511627776)"},
      {"(10**20)**(1/2**31)", pw(big("100000000000000000000"), frac(1, 2147483648L)),
       "Pow(100000000000000000000, 1/2147483648)"},
      {"(2**64)**(1/2**31)", pw(big("18446744073709551616"), SymExpr::number(Rational(1, 2147483648UL))),
       "Pow(18446744073709551616, 1/2147483648)"},
      {"2**(3**20 / 2)", pw(num(2), frac(3486784401L, 2)), "Pow(2, 3486784401/2)"},
      {"(2**32)**(1/(2**32 - 1))", pw(big("4294967296"), frac(1, 4294967295L)), "Pow(4294967296, 1/4294967295)"},
      {"root degree 2**32", pw(num(4), SymExpr::number(Rational(ExactInt(1), ExactInt("4294967296")))),
       "Pow(4, 1/4294967296)"},
  });
  // 2**4194000 is an even power and so a perfect square, and one more than it cannot be a square.
  // The base has 4194001 bits, a costly size for a root search, and each root must come back as an
  // unevaluated power.
  SymExpr at_cap = SymExpr::number(Rational((ExactInt(1) << 4194000) + 1));
  for (long q : {2, 7}) EXPECT_TRUE(pw(at_cap, frac(1, q)).is(SymKind::Pow)) << q;
  // Just below the cap the power is still computed exactly.
  SymExpr below = pw(num(2), num(4194303));
  // Fatal because the next line reads number(), which needs a Number node. 2**4194303 is a one
  // followed by 4194303 zero bits, hence the 4194304 bits expected.
  ASSERT_TRUE(below.is(SymKind::Number));
  EXPECT_EQ(mpz_sizeinbase(below.number().get_num_mpz_t(), 2), 4194304u);
}

// raw_func nests the calls without simplifying at each level. A release that recursed once per
// level would go 200000 calls deep, and a stack overflow would kill the whole test program instead
// of failing this one test.
TEST(SymExpr, DeepChainsReleaseWithoutRecursion) {
  SymExpr e = sym("x");
  for (int i = 0; i < 200000; ++i) e = SymExpr::raw_func(F::Sin, e);
  // The leaf x counts as one level, so 200000 wrappings give 200001. This also confirms that the
  // chain was really built before it is dropped.
  EXPECT_EQ(e.depth(), 200001u);
  e = SymExpr();  // must not overflow the stack
  // Nothing more is checked here: reaching this line is the result.
  SUCCEED();
}

}  // namespace
}  // namespace ov
