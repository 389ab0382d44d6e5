// The polynomial as typed held in doubles: the low parts of its decimals against the
// decimals' exact values, and every sign its expansion decides against the sign of the
// exact value, over random polynomials of decimal coefficients near their roots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "la/polynomial_kernels.hpp"
#include "la/typed_polynomial.hpp"
#include "la_test_values.hpp"
#include "ov/exact.hpp"

namespace la {
namespace typed_polynomial_test {

using namespace la::test;
using ov::Rational;

// The exact value of a decimal text [-]d.ddd[e[+-]x].
Rational decimal_value(const std::string& text) {
  const std::size_t e = text.find('e');
  std::string digits = text.substr(0, e);
  const long exponent = e == std::string::npos ? 0 : std::stol(text.substr(e + 1));
  long places = 0;
  if (const std::size_t point = digits.find('.'); point != std::string::npos) {
    places = static_cast<long>(digits.size() - point - 1);
    digits.erase(point, 1);
  }
  return Rational(ov::ExactInt(digits)) * power_of_ten(exponent - places);
}

// p(x) exactly from the coefficients' decimals (each Float its shortest decimal).
Rational exact_value(const std::vector<Rational>& p, const Rational& x) {
  Rational v(0);
  for (const Rational& c : p) v = v * x + c;
  return v;
}

int sign(const Rational& v) { return sgn(v); }

// Each coefficient is a double whose shortest decimal is the text: the low part is what
// the decimal has past the double, within 2^-100 of the coefficient (or, below the normal
// range, half the least subnormal). Decimals of up to 22 places either way take the
// doubles' route, the others the exact one.
TEST(TypedPolynomial, LowPartsAreWhatTheDecimalsHavePastTheirDoubles) {
  const char* texts[] = {"0.1",      "-6.8031316135907725", "5414.437682936879", "33096.198306970145", "-2.00000003",
                         "4.999999850000001", "123456.789", "1.2345678901234568e+17", "2.5e+21", "7e+22",
                         "1e+23",    "0.3",     "1e-300",  "1.7976931348623157e+308", "5e-324", "-2.375", "12",
                         "-6.803131613590772e-200", "4.999999850000001e+250", "2.2250738585072014e-308"};
  for (const char* text : texts) {
    const double c = std::strtod(text, nullptr);
    const std::vector<double> single{c};
    const TypedPolynomial p = TypedPolynomial::of(ov::value_new_float_list(single)).value();
    const Rational remainder = decimal_value(text) - Rational(c);
    // A low part below the normal range keeps to half the least subnormal.
    const Rational error = abs(Rational(p.lows()[0]) - remainder);
    const Rational relative = abs(Rational(c)) * Rational(ov::ExactInt(1), int_power(2, 100));
    EXPECT_TRUE(error <= relative || error <= Rational(ov::ExactInt(1), int_power(2, 1075))) << text;
    if (sgn(remainder) == 0) {
      EXPECT_EQ(p.lows()[0], 0.0) << text;
    }
  }
}

// Products of factors x - k / 1024 and one x - r for a decimal r, their coefficients
// rounded to 17 significant digits: none of them is its double, and the roots of the
// polynomial as typed lie off the doubles. Signs are asked at the doubles near each root
// and at the points halfway to their neighbours, constant signs and slopes about them in
// windows from a few doubles to 2^-10 of the point.
TEST(TypedExpansion, EverySignItDecidesIsTheExactOne) {
  std::mt19937 rng(93);
  std::uniform_int_distribution<int> numerator(-6000, 6000), degree(1, 12), ulps(-3, 3);
  int asked = 0, decided = 0;
  for (int trial = 0; trial < 120; ++trial) {
    const int n = degree(rng);
    std::vector<double> roots;
    for (int k = 0; k < n; ++k) roots.push_back(numerator(rng) / 1024.0);
    roots.back() = numerator(rng) / 1000.0;
    std::vector<Rational> product{Rational(1)};
    for (double r : roots) {
      product.push_back(Rational(0));
      for (std::size_t i = product.size() - 1; i > 0; --i) product[i] -= product[i - 1] * Rational(r);
    }
    std::vector<double> coefficients;
    for (const Rational& c : product) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.16e", ov::rational_to_float(c));
      coefficients.push_back(std::strtod(buf, nullptr));
    }
    const TypedPolynomial p = TypedPolynomial::of(ov::value_new_float_list(coefficients)).value();
    const std::vector<Rational>& exact = *p.exact().value();
    std::vector<Rational> slope;
    for (std::size_t i = 0; i + 1 < exact.size(); ++i) slope.push_back(exact[i] * static_cast<long>(exact.size() - 1 - i));
    for (double r : roots) {
      double x = r;
      for (int u = ulps(rng); u != 0; u += u > 0 ? -1 : 1) x = std::nextafter(x, u > 0 ? INFINITY : -INFINITY);
      const std::optional<TypedExpansion> e = TypedExpansion::about(p, x);
      ASSERT_TRUE(e) << "expansion about " << x;
      const double spacing = std::nextafter(x, INFINITY) - x;
      for (const double h : {0.0, spacing, -spacing, spacing / 2, -spacing / 2, 3 * spacing, -2.5 * spacing}) {
        ++asked;
        if (const std::optional<int> s = e->sign_at(h)) {
          ++decided;
          EXPECT_EQ(*s, sign(exact_value(exact, Rational(x) + Rational(h)))) << "p at " << x << " + " << h;
        }
      }
      for (const double width : {4 * spacing, std::ldexp(std::fabs(x), -26), std::ldexp(std::fabs(x), -10)}) {
        // A decided sign holds on the whole window: no root inside (Sturm's count), and
        // that sign at its lower end.
        const Rational lo = Rational(x) - Rational(width), hi = Rational(x) + Rational(width);
        if (const std::optional<int> s = e->sign_within(width)) {
          EXPECT_EQ(SturmSequence::of(exact).value().count(lo, hi).value(), 0) << "p about " << x;
          EXPECT_EQ(*s, sign(exact_value(exact, lo))) << "p about " << x;
        }
        if (const std::optional<int> s = e->slope_sign_within(width)) {
          EXPECT_EQ(SturmSequence::of(slope).value().count(lo, hi).value(), 0) << "p' about " << x;
          EXPECT_EQ(*s, sign(exact_value(slope, lo))) << "p' about " << x;
        }
      }
    }
  }
  // The filter is worth its cost only where it decides most signs.
  EXPECT_GT(decided, asked * 3 / 4);
}

}  // namespace typed_polynomial_test
}  // namespace la
