/*
 * Exercises exact polynomial arithmetic over the rationals and the conversions between coefficient
 * vectors and symbolic expressions. Most tests are tables: P builds the operands, a poly routine
 * runs while the table is filled, and the loop below compares printed text. The random test
 * compares coefficient vectors directly instead. Coefficients stand lowest degree first and zero
 * is the empty vector, so size is degree plus one and emptiness is the test for zero.
 */
#include <gtest/gtest.h>

#include <random>

#include "ov/poly.hpp"
#include "sym_test_util.hpp"

namespace ov {
namespace {

using namespace symtest;

// P({1, 0, 3}) is 3*x**2 + 1. Trimming brings hand-written input to the same form the routines
// return, which the direct vector comparisons rely on.
Poly P(std::initializer_list<Rational> cs, std::string g = "x") {
  Poly p;
  p.coeffs.assign(cs.begin(), cs.end());
  poly_trim(p.coeffs);
  p.generator = std::move(g);
  return p;
}

// The text passes through poly_to_sym_expr and the printer, so a mismatch in a table can come from
// those as well as from the polynomial routine.
std::string text(const Poly& p) { return format_sym_expr(poly_to_sym_expr(p)); }

// GMP does not reduce a fraction built from two integers, and its arithmetic and comparisons
// expect reduced operands.
Rational q(long n, long d = 1) {
  Rational r(n, d);
  r.canonicalize();
  return r;
}

// The gcd, monic and square-free part come out with leading coefficient 1. For instance (3x - 3)(x
// - 1)(x + 1) is 3(x - 1)^2(x + 1), whose square-free part is (x - 1)(x + 1) = x**2 - 1.
TEST(Poly, Arithmetic) {
  struct Case {
    const char* what;
    Poly got;
    const char* text;
  } cases[] = {
      {"cancel to zero", poly_add(P({1, 1}), P({-1, -1}).coeffs), "0"},
      {"add", poly_add(P({1, 2}), P({0, 0, 3}).coeffs), "3*x**2 + 2*x + 1"},
      {"neg", poly_neg(P({1, 0, -2})), "2*x**2 - 1"},
      {"mul", poly_mul(P({1, 1}), P({-1, 1}).coeffs), "x**2 - 1"},
      {"mul by zero", poly_mul(P({1, 1}), P({}).coeffs), "0"},
      {"pow", poly_pow(P({1, 1}), 3), "x**3 + 3*x**2 + 3*x + 1"},
      {"pow 0 of zero", poly_pow(P({}), 0), "1"},
      {"derivative", poly_derivative(P({5, 3, q(1, 2)})), "x + 3"},
      {"derivative of a constant", poly_derivative(P({7})), "0"},
      {"integral of zero", poly_integrate(P({})), "0"},
      {"integral of 3", poly_integrate(P({3})), "3*x"},
      {"integral", poly_integrate(P({1, 0, 3})), "x**3 + x"},
      {"monic", poly_monic(P({1, 2, 4})), "x**2 + x/2 + 1/4"},
      {"gcd", poly_gcd(P({-1, 0, 1}), P({1, 2, 1})), "x + 1"},
      {"gcd with zero", poly_gcd(P({4, 2}), P({})), "x + 2"},
      {"gcd of coprimes", poly_gcd(P({1, 1}), P({2, 1})), "1"},
      {"gcd of zeros", poly_gcd(P({}), P({})), "0"},
      {"sqf part", poly_sqf_part(poly_mul(poly_mul(P({-3, 3}), P({-1, 1}).coeffs), P({1, 1}).coeffs)), "x**2 - 1"},
      {"sqf part of a constant", poly_sqf_part(P({7})), "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text(c.got), c.text) << c.what;
    // A zero leading coefficient need not show in the printed text, so trimming is checked apart.
    // The empty test comes first because back() on an empty vector is undefined.
    EXPECT_TRUE(c.got.coeffs.empty() || sgn(c.got.coeffs.back()) != 0) << c.what << " is not trimmed";
    EXPECT_EQ(c.got.generator, "x") << c.what;
  }
}

// Besides an ordinary division, the rows cover a divisor of higher degree, which leaves quotient 0
// and the dividend as remainder, and a constant divisor: dividing by 1/2 doubles each coefficient.
TEST(Poly, DivisionWithRemainder) {
  struct Case {
    Poly a, b;
    const char* quotient;
    const char* remainder;
  } cases[] = {
      {P({1, 0, 1}), P({1, 1}), "x - 1", "2"},
      {P({1, 1}), P({0, 0, 1}), "0", "x + 1"},
      {P({0, 0, 0, 2}), P({0, 2}), "x**2", "0"},
      {P({1, 2, 3}), P({q(1, 2)}), "6*x**2 + 4*x + 2", "0"},
  };
  for (const auto& c : cases) {
    auto [quo, rem] = poly_div_rem(c.a, c.b.coeffs);
    EXPECT_EQ(text(quo), c.quotient);
    EXPECT_EQ(text(rem), c.remainder);
  }
}

TEST(Poly, SquareFreeDecomposition) {
  Poly x1 = P({1, 1}), x2 = P({2, 1});
  // 2 (x + 1)^2 (x + 2), given expanded.
  Poly f = poly_mul(poly_mul(poly_pow(x1, 2), x2.coeffs), P({2}).coeffs);
  // The constant goes to leading and the factors are monic, listed by rising multiplicity. A
  // multiplicity without a factor is left out, so (x + 1)(x + 2)^3 lists 1 and 3 only. Zero gives
  // leading 0 and no factors.
  struct Case {
    const char* what;
    Poly f;
    const char* leading;
    std::vector<std::pair<std::string, std::uint32_t>> factors;
  } cases[] = {
      {"2(x+1)^2(x+2)", f, "2", {{"x + 2", 1}, {"x + 1", 2}}},
      {"x^3", P({0, 0, 0, 1}), "1", {{"x", 3}}},
      {"constant", P({5}), "5", {}},
      {"zero", P({}), "0", {}},
      {"gap in multiplicities", poly_mul(x1, poly_pow(x2, 3).coeffs), "1", {{"x + 1", 1}, {"x + 2", 3}}},
  };
  for (const auto& c : cases) {
    SqfList s = poly_sqf_list(c.f);
    EXPECT_EQ(s.leading.get_str(), c.leading) << c.what;
    std::vector<std::pair<std::string, std::uint32_t>> got;
    for (const auto& e : s.factors) got.emplace_back(text(e.factor), e.multiplicity);
    EXPECT_EQ(got, c.factors) << c.what;
  }
}

// Exact identities on random polynomials: a = q*b + r with deg r < deg b; the gcd
// divides both; the square-free factors multiply back to f.
TEST(Poly, IdentitiesOnRandomPolynomials) {
  // The fixed seed makes a failing trial repeatable.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> coeff(-4, 4), degree(0, 4);
  // The drawn degree is only an upper bound: top coefficients can be zero and are trimmed, so the
  // result may be the zero polynomial.
  auto random_poly = [&] {
    Poly p;
    p.generator = "x";
    int d = degree(rng);
    for (int k = 0; k <= d; ++k) p.coeffs.push_back(Rational(coeff(rng), 1 + (rng() % 3)));
    for (auto& c : p.coeffs) c.canonicalize();
    poly_trim(p.coeffs);
    return p;
  };
  for (int trial = 0; trial < 300; ++trial) {
    Poly a = random_poly(), b = random_poly(), c = random_poly();
    // Zero cannot be a divisor. With b non-zero, the gcd below is zero only when c is.
    if (b.coeffs.empty()) continue;
    auto [quo, rem] = poly_div_rem(a, b.coeffs);
    EXPECT_EQ(poly_add(poly_mul(quo, b.coeffs), rem.coeffs).coeffs, a.coeffs);
    EXPECT_LT(rem.coeffs.size(), b.coeffs.size());

    Poly ab = poly_mul(a, c.coeffs), bc = poly_mul(b, c.coeffs);
    Poly g = poly_gcd(ab, bc);
    if (!g.coeffs.empty()) {
      EXPECT_TRUE(poly_div_rem(ab, g.coeffs).second.coeffs.empty());
      EXPECT_TRUE(poly_div_rem(bc, g.coeffs).second.coeffs.empty());
      // c divides both products, so it must divide their gcd. This catches a gcd that is a common
      // divisor but too small, such as 1.
      if (!c.coeffs.empty()) {
        EXPECT_TRUE(poly_div_rem(g, c.coeffs).second.coeffs.empty());
      }
    }

    // Squaring a plants repeated factors. When a is zero, f is zero too, the list is empty and
    // back trims to the empty vector, so the final comparison still holds.
    Poly f = poly_mul(poly_mul(a, a.coeffs), b.coeffs);
    SqfList s = poly_sqf_list(f);
    Poly back = P({s.leading});
    std::uint32_t last = 0;
    for (const auto& e : s.factors) {
      EXPECT_GT(e.multiplicity, last);
      last = e.multiplicity;
      // Equality with its own square-free part shows that a factor is both square-free and monic.
      EXPECT_EQ(poly_sqf_part(e.factor).coeffs, e.factor.coeffs);
      back = poly_mul(back, poly_pow(e.factor, e.multiplicity).coeffs);
    }
    EXPECT_EQ(back.coeffs, f.coeffs);
  }
}

TEST(Poly, ReadingExpressions) {
  SymExpr x = sym("x"), y = sym("y");
  // An empty optional means the expression is not read as a polynomial in x. Coefficients are
  // expressions themselves, so x*y gives 0 and y. In the last row the top coefficient would be
  // 2**50000000.
  struct Case {
    const char* what;
    SymExpr e;
    std::optional<std::vector<std::string>> coeffs;
  } cases[] = {
      {"2x^2 - 3/4", add(mul(num(2), pw(x, num(2))), frac(-3, 4)), std::vector<std::string>{"-3/4", "0", "2"}},
      {"x*y", mul(x, y), std::vector<std::string>{"0", "y"}},
      {"free of x", add(y, num(1)), std::vector<std::string>{"y + 1"}},
      {"(x+1)**600", pw(add(x, num(1)), num(600)), std::nullopt},
      {"(x+1)**2", pw(add(x, num(1)), num(2)), std::vector<std::string>{"1", "2", "1"}},
      {"sin(x)", fn(SymFunction::Sin, x), std::nullopt},
      {"x**(1/2)", pw(x, frac(1, 2)), std::nullopt},
      {"1/x", pw(x, num(-1)), std::nullopt},
      {"coefficients past the size cap", pw(add(mul(pw(num(2), num(100000)), x), num(1)), num(500)), std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = sym_poly_coeffs(c.e, "x");
    // Must stop the test on a mismatch, because the lines below dereference both optionals.
    ASSERT_EQ(got.has_value(), c.coeffs.has_value()) << c.what;
    if (!got) continue;
    std::vector<std::string> texts;
    for (const auto& e : *got) texts.push_back(format_sym_expr(e));
    EXPECT_EQ(texts, *c.coeffs) << c.what;
  }
}

TEST(Poly, ToExpression) {
  struct Case {
    Poly p;
    const char* text;
  } cases[] = {
      {P({1, 0, 3}), "3*x**2 + 1"},
      {P({0, 1}), "x"},
      {P({}), "0"},
      {P({q(-1, 2), 0, 0, 1}, "t"), "t**3 - 1/2"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.p), c.text);
}

}  // namespace
}  // namespace ov
