/*
 * Checks what accompanies a formula's value: a bound on its rounding error, its size as a power of
 * ten, its sign, and whether these can be relied on. Formulas are written as JSON and parsed by
 * formula() before they are evaluated. Magnitude and sign must hold even where the value itself is
 * too small for a double. The last test sums a list of terms at a trial value and expects a bound
 * along with the sum.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "ov/formula.hpp"
#include "ov/json.hpp"

#include "engine_test_support.hpp"

namespace ov {
namespace {

// This is 2^-52, the distance from 1 to the next double; the bounds below are multiples of it.
constexpr double u = 2.220446049250313e-16;
constexpr double kLn10 = 2.302585092994046;

TEST(FormulaBound, PropagatesRoundingBounds) {
  // A value has to stand clear of its bound: 1 + (-1) gives 0 with a bound of 4u and is not
  // trustworthy, while a plain 0 has bound 0 and is. A complex number counts by its modulus, so 3
  // + 4i has the bound 5u.
  struct Case {
    const char* expr;
    double bound;
    bool trustworthy;
  } cases[] = {
      {R"({"n": 3})", 3 * u, true},
      {R"({"n": 0})", 0, true},
      {R"({"+": [{"n": 1}, {"n": -1}]})", 4 * u, false},
      {R"({"+": []})", 0, true},
      {R"({"*": []})", u, true},
      {R"({"c": [3, 4]})", 5 * u, true},
      // A product's relative bounds add: |6|·(u + u + u).
      {R"({"*": [{"n": 2}, {"n": 3}]})", 6 * 3 * u, true},
      // A zero factor contributes its own bound times the other moduli: here 0.
      {R"({"*": [{"n": 0}, {"n": 3}]})", 0, true},
      // A negative exponent whose base may be zero has no bound.
      {R"({"^": [{"+": [{"n": 1}, {"n": -1}]}, {"n": -1}]})", kInf, false},
      // exp: δa·|v| + |v|·2^-51 with δa = u.
      {R"({"f": "exp", "a": [{"n": 1}]})", u * std::exp(1.0) + std::exp(1.0) * 2 * u, true},
  };
  for (const auto& c : cases) {
    const FormulaExpr f = formula(c.expr);
    auto r = eval_formula_with_bound(f, {});
    ASSERT_TRUE(std::holds_alternative<BoundedValue>(r)) << c.expr;
    // EXPECT_DOUBLE_EQ allows four units in the last place, as the expected bound may be rounded
    // in a different order.
    EXPECT_DOUBLE_EQ(std::get<BoundedValue>(r).bound, c.bound) << c.expr;
    EXPECT_EQ(value_is_trustworthy(f, {}), c.trustworthy) << c.expr;
  }
}

TEST(FormulaBound, PowerUsesTheGeneralPowerForItsValue) {
  // The cube-root shortcut belongs to plain evaluation only.
  auto r = eval_formula_with_bound(formula(R"({"^": [{"n": 8}, {"q": [1, 3]}]})"), {});
  ASSERT_TRUE(std::holds_alternative<BoundedValue>(r));
  EXPECT_EQ(std::get<BoundedValue>(r).value.re, std::pow(8.0, 1.0 / 3.0));
  EXPECT_EQ(std::get<std::string>(eval_formula_with_bound(formula(R"({"s": "q"})"), {})), "no value for q");
}

TEST(FormulaMagnitude, SeesPastUnderflow) {
  // Products add logarithms and powers multiply them: 100·e^-800 gives 2 - 347.44, and (e^-400)^3
  // gives 3 · -173.72. In a sum the larger term decides, unless the terms nearly cancel, as e^-800
  // - e^-800.000001 do; then there is no magnitude, just as for zero.
  struct Case {
    const char* expr;
    std::optional<double> magnitude;
  } cases[] = {
      {R"({"f": "exp", "a": [{"n": -800}]})", -800 / kLn10},
      {R"({"+": [{"f": "exp", "a": [{"n": -800}]}, {"f": "exp", "a": [{"n": -900}]}]})", -800 / kLn10},
      {R"({"+": [{"f": "exp", "a": [{"n": -800}]}, {"*": [{"n": -1}, {"f": "exp", "a": [{"n": -800.000001}]}]}]})",
       std::nullopt},
      {R"({"n": 0})", std::nullopt},
      {R"({"n": -1000})", 3.0},
      {R"({"*": [{"n": 100}, {"f": "exp", "a": [{"n": -800}]}]})", 2 - 800 / kLn10},
      {R"({"^": [{"f": "exp", "a": [{"n": -400}]}, {"n": 3}]})", 3 * (-400 / kLn10)},
      {R"({"*": []})", 0.0},
      {R"({"+": []})", std::nullopt},
  };
  for (const auto& c : cases) {
    const FormulaExpr f = formula(c.expr);
    auto m = formula_log10_magnitude(f, {});
    ASSERT_EQ(m.has_value(), c.magnitude.has_value()) << c.expr;
    if (m) {
      EXPECT_DOUBLE_EQ(*m, *c.magnitude) << c.expr;
    }
  }
  auto exp800 = eval_formula(formula(R"({"f": "exp", "a": [{"n": -800}]})"), {});
  // Plain evaluation has lost the value: e^-800 is about 10^-347, below the smallest double, and
  // becomes 0.
  EXPECT_EQ(std::get<ComplexValue>(exp800).re, 0.0);
  EXPECT_NEAR(*formula_log10_magnitude(formula(R"({"f": "exp", "a": [{"n": -800}]})"), {}), -347.44, 0.01);
}

TEST(FormulaMagnitude, ReliabilityAndSign) {
  const char* neg_tiny = R"({"*": [{"n": -1}, {"f": "exp", "a": [{"n": -800}]}]})";
  // The base is -e^-1200, so the cube is -e^-3600 and the square, built next, e^-2400. The sign
  // must follow the parity of the exponent although neither value fits a double.
  const std::string cube = std::string(R"({"^": [{"*": [)") + neg_tiny +
                           R"(, {"f": "exp", "a": [{"n": -400}]}]}, {"n": 3}]})";
  const std::string square = std::string(R"({"^": [{"*": [)") + neg_tiny +
                             R"(, {"f": "exp", "a": [{"n": -400}]}]}, {"n": 2}]})";
  // An absent sign has two meanings, told apart by the flag: a plain 0 is reliable, the cancelled
  // 1 + (-1) is not. The exponential of a symbol without a value still has sign 1, but its
  // magnitude is not reliable.
  struct Case {
    std::string expr;
    std::optional<double> sign;
    bool reliable;
  } cases[] = {
      {neg_tiny, -1.0, true},
      {cube, -1.0, true},
      {square, 1.0, true},
      {R"({"n": 0})", std::nullopt, true},
      {R"({"n": -2})", -1.0, true},
      {R"({"+": [{"n": 1}, {"n": -1}]})", std::nullopt, false},
      {R"({"+": [{"f": "exp", "a": [{"n": -800}]}, {"*": [{"n": -1}, {"f": "exp", "a": [{"n": -900}]}]}]})", 1.0,
       true},
      {R"({"+": [{"*": [{"n": -1}, {"f": "exp", "a": [{"n": -800}]}]}, {"f": "exp", "a": [{"n": -900}]}]})", -1.0,
       true},
      {R"({"f": "exp", "a": [{"s": "missing"}]})", 1.0, false},
      {R"({"f": "exp", "a": [{"n": 1e12}]})", 1.0, true},
  };
  for (const auto& c : cases) {
    const FormulaExpr f = formula(c.expr);
    EXPECT_EQ(formula_sign(f, {}), c.sign) << c.expr;
    EXPECT_EQ(magnitude_is_reliable(f, {}), c.reliable) << c.expr;
  }
}

TEST(FormulaMagnitude, Log1pIsFoundAnywhere) {
  // The search enters exponents and arguments, even a second argument of sin.
  EXPECT_TRUE(formula_uses_log1p(formula(R"({"f": "sin", "a": [{"n": 1}, {"f": "log1p", "a": [{"n": 1}]}]})")));
  EXPECT_TRUE(formula_uses_log1p(formula(R"({"^": [{"n": 2}, {"f": "log1p", "a": [{"s": "x"}]}]})")));
  EXPECT_FALSE(formula_uses_log1p(formula(R"({"f": "log", "a": [{"n": 1}]})")));
}

TEST(SumTermsAt, SetsTheTrialValueInACopy) {
  const std::vector<FormulaExpr> terms = {formula(R"({"s": "x"})"), formula(R"({"*": [{"n": -2}, {"s": "y"}]})")};
  const NamedNumbers vars{{"x", 1.0}, {"y", 3.0}};
  // x - 2y at x = 6 and y = 3 is 6 - 6 = 0, yet the bound stays above 0 because the terms are not.
  auto s = sum_terms_at(terms, vars, "x", 6.0);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->sum, 0.0);
  EXPECT_GT(s->bound, 0.0);
  EXPECT_EQ(vars.at("x"), 1.0);

  // A symbol without a value gives no sum, but the trial name itself needs no entry in vars. A
  // complex term and the overflowing e^1000 give no sum either.
  EXPECT_FALSE(sum_terms_at(std::vector{formula(R"({"s": "z"})")}, vars, "x", 1.0));
  EXPECT_TRUE(sum_terms_at(std::vector{formula(R"({"s": "z"})")}, vars, "z", 1.0));
  EXPECT_FALSE(sum_terms_at(std::vector{formula(R"({"c": [0, 1]})")}, vars, "x", 1.0));
  EXPECT_FALSE(sum_terms_at(std::vector{formula(R"({"f": "exp", "a": [{"n": 1000}]})")}, vars, "x", 1.0));
  auto none = sum_terms_at({}, vars, "x", 1.0);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->sum, 0.0);
  EXPECT_EQ(none->bound, 0.0);
}

}  // namespace
}  // namespace ov
