// The Gauss-Legendre rule and the Gauss-Legendre integral of a polynomial, through the
// engine's solve, and their checks handed wrong results directly.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ov/builtins.hpp"
#include "ov/ops.hpp"
#include "procedures/quadrature/quadrature_procedures.hpp"
#include "la_test_solve.hpp"
#include "la_test_values.hpp"

namespace la {
namespace {

using namespace la::test;

TEST(GaussLegendreRule, SmallRulesThroughSolve) {
  const ov::Answer one = solve_text("gauss_legendre_rule", {{"n", "1"}});
  EXPECT_EQ(one.outcome, "SOLVED") << one.message;
  EXPECT_EQ(answer_outputs(one), "nodes=[0.0]; weights=[2.0]");

  const ov::Answer two = solve_text("gauss_legendre_rule", {{"n", "2"}});
  ASSERT_EQ(two.outcome, "SOLVED") << two.message;
  const auto x2 = output_numbers(two, "nodes"), w2 = output_numbers(two, "weights");
  ASSERT_EQ(x2.size(), 2u);
  EXPECT_NEAR(x2[1], 0.5773502691896257, 3e-16);
  EXPECT_EQ(x2[0], -x2[1]);
  EXPECT_NEAR(w2[0], 1.0, 3e-16);
  EXPECT_EQ(w2[0], w2[1]);

  const ov::Answer three = solve_text("gauss_legendre_rule", {{"n", "3"}});
  ASSERT_EQ(three.outcome, "SOLVED") << three.message;
  const auto x3 = output_numbers(three, "nodes"), w3 = output_numbers(three, "weights");
  ASSERT_EQ(x3.size(), 3u);
  EXPECT_EQ(x3[1], 0.0);
  EXPECT_EQ(x3[0], -x3[2]);
  EXPECT_NEAR(x3[2], 0.7745966692414834, 3e-16);
  EXPECT_NEAR(w3[0], 5.0 / 9.0, 5e-16);
  EXPECT_NEAR(w3[1], 8.0 / 9.0, 5e-16);
}

// Every n the capability allows: accepted with a residual far below the limit, nodes
// ascending and symmetric to the bit as the user receives them.
TEST(GaussLegendreRule, EveryAllowedRuleIsAcceptedAndSymmetric) {
  for (int n = 1; n <= 40; ++n) {
    SCOPED_TRACE(n);
    const ov::Answer a = solve_text("gauss_legendre_rule", {{"n", std::to_string(n)}});
    ASSERT_EQ(a.outcome, "SOLVED") << a.message;
    const auto x = output_numbers(a, "nodes"), w = output_numbers(a, "weights");
    ASSERT_EQ(x.size(), static_cast<std::size_t>(n));
    for (std::size_t i = 1; i < x.size(); ++i) EXPECT_LT(x[i - 1], x[i]);
    for (std::size_t i = 0; i < x.size(); ++i) {
      EXPECT_EQ(x[i], -x[x.size() - 1 - i]);
      EXPECT_EQ(w[i], w[x.size() - 1 - i]);
    }
    const ScriptValue outputs = gauss_legendre_rule_body(I(n)).value();
    EXPECT_LT(check_gauss_legendre_rule(dict({{"n", I(n)}}), outputs), 1e-9);
  }
}

TEST(GaussLegendreRule, Refusals) {
  // The declared bounds refuse through solve before the body sees n.
  for (const char* n : {"41", "0", "50"}) {
    const ov::Answer a = solve_text("gauss_legendre_rule", {{"n", n}});
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << n;
  }
  EXPECT_EQ(solve_text("gauss_legendre_rule", {{"n", "41"}}).message, "n: must be at most 40, got 41.");
  // The body's own test, for every caller that reaches it another way.
  for (const ScriptValue& n : {I(41), I(0), I(-3), ScriptValue::from_bool(true), D(2.5)}) {
    const auto r = gauss_legendre_rule_body(n);
    ASSERT_FALSE(r.ok()) << repr(n);
    EXPECT_EQ(r.error().kind(), ov::ErrorKind::Value);
    EXPECT_EQ(error_text(r), "n must be a whole number from 1 to 40");
  }
  const auto from_float = gauss_legendre_rule_body(D(3.0));
  ASSERT_TRUE(from_float.ok());
  EXPECT_EQ(repr(from_float.value()), repr(gauss_legendre_rule_body(I(3)).value()));
}

TEST(GaussLegendreRule, CheckCatchesWrongRules) {
  const ScriptValue n1 = dict({{"n", I(1)}});
  const ScriptValue n2 = dict({{"n", I(2)}});
  const ScriptValue good2 = gauss_legendre_rule_body(I(2)).value();
  const ScriptValue x2 = ov::list_box(ov::dict_box(good2).pairs[0].second).items[1];
  struct Case {
    const char* name;
    ScriptValue inputs, outputs;
    double low, high;  // the residual lies in [low, high]
  } cases[] = {
      {"descending nodes", n2, dict({{"nodes", L({x2, D(-x2.as_float())})}, {"weights", floats({1, 1})}}), 1.0, 1.0},
      {"one node short", n2, dict({{"nodes", floats({0.0})}, {"weights", floats({2.0})}}), 1.0, 1.0},
      {"weights short", n2, dict({{"nodes", L({D(-x2.as_float()), x2})}, {"weights", floats({2.0})}}), 1.0, 1.0},
      {"weights off", n2, dict({{"nodes", L({D(-x2.as_float()), x2})}, {"weights", floats({1.0, 1.001})}}), 1e-4, 10.0},
      // An odd moment is measured against 0.001/(k+1): 1e-13 at k = 1 passes, 1e-12 fails.
      {"odd moment 1e-13", n1, dict({{"nodes", floats({5e-14})}, {"weights", floats({2.0})}}), 1.9e-10, 2.1e-10},
      {"odd moment 1e-12", n1, dict({{"nodes", floats({5e-13})}, {"weights", floats({2.0})}}), 1.9e-9, 2.1e-9},
      {"no weights", n1, dict({{"nodes", floats({0.0})}}), 1.0, 1.0},
      {"no n", dict({}), dict({{"nodes", floats({0.0})}, {"weights", floats({2.0})}}), 1.0, 1.0},
  };
  for (const Case& c : cases) {
    const double r = check_gauss_legendre_rule(c.inputs, c.outputs);
    EXPECT_GE(r, c.low) << c.name;
    EXPECT_LE(r, c.high) << c.name;
  }
  // Stopped by the work limit, the check has no verdict: NaN, never accepted.
  const ScriptValue inputs40 = dict({{"n", I(40)}});
  const ScriptValue rule40 = gauss_legendre_rule_body(I(40)).value();
  ov::StepLimitGuard guard(ov::step_budget().step_count + 3);
  EXPECT_TRUE(std::isnan(check_gauss_legendre_rule(inputs40, rule40)));
}

TEST(GaussLegendreIntegral, SolvedResults) {
  struct Case {
    SolveInputs inputs;
    double expected;
  } cases[] = {
      // Exact up to degree 2n - 1.
      {{{"coefficients", "1, 1, 0, 0"}, {"a", "0"}, {"b", "2"}, {"n", "2"}}, 20.0 / 3.0},
      {{{"coefficients", "1, 0, 0, 0, 0"}, {"a", "-1"}, {"b", "1"}, {"n", "3"}}, 0.4},
      // Beyond it the rule's own estimate is returned (and accepted), not the integral 0.4.
      {{{"coefficients", "1, 0, 0, 0, 0"}, {"a", "-1"}, {"b", "1"}, {"n", "2"}}, 2.0 / 9.0},
      // One point: (b - a) p((a + b)/2).
      {{{"coefficients", "1, 0, 0"}, {"a", "1"}, {"b", "3"}, {"n", "1"}}, 8.0},
      // Leading zeros change nothing.
      {{{"coefficients", "0, 0, 1, 0"}, {"a", "0"}, {"b", "3"}, {"n", "2"}}, 4.5},
      {{{"coefficients", "1, -2, 3, -4, 5, -6, 7, -8, 9, -10, 11, -12, 13"}, {"a", "-1"}, {"b", "2"}, {"n", "40"}},
       892317.0 / 2860.0},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text("gauss_legendre_integral", c.inputs);
    ASSERT_EQ(a.outcome, "SOLVED") << c.expected << ": " << a.message;
    const auto v = output_numbers(a, "integral");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0], c.expected, 1e-13 * std::fmax(1.0, std::fabs(c.expected)));
  }
}

// Results at the top of the double range and far below it, terms past the range that
// cancel, leading zeros, subnormal coefficients and widths: against the exact integrals
// (Python fractions), which the rule reaches up to its degree.
TEST(GaussLegendreIntegral, AcrossTheDoubleRange) {
  struct Case {
    SolveInputs inputs;
    double expected;
    double tolerance;
  } cases[] = {
      // b^3 / 3 just below the largest double.
      {{{"coefficients", "1, 0, 0"}, {"a", "0"}, {"b", "8.1e102"}, {"n", "2"}}, 1.7714700000000003e308, 2e293},
      // The weights' sum times 1e308 passes the range; half of it does not.
      {{{"coefficients", "1e308"}, {"a", "0"}, {"b", "1.5"}, {"n", "2"}}, 1.5e308, 2e293},
      // Terms near +-1e600 cancel exactly.
      {{{"coefficients", "1, 0, 0, 0"}, {"a", "-1e200"}, {"b", "1e200"}, {"n", "2"}}, 0.0, 0.0},
      // Leading zeros: the same answer as without them.
      {{{"coefficients", "0.0, 0.0, -0.0, -4.908573256458341e-299, 0.0"}, {"a", "0"}, {"b", "4.1462364911484434e91"}, {"n", "2"}},
       -4.2192321362758275e-116, 1e-131},
      {{{"coefficients", "1e-315, 0, -2e-315, -5e-315"}, {"a", "0"}, {"b", "3"}, {"n", "3"}}, -3.75e-315, 5e-324},
      // Half of the width 5e-324 is below the smallest double.
      {{{"coefficients", "1e300"}, {"a", "0"}, {"b", "5e-324"}, {"n", "1"}}, 4.940656458412466e-24, 1e-39},
      {{{"coefficients", "1e300"}, {"a", "0"}, {"b", "1.5e-323"}, {"n", "2"}}, 1.4821969375237397e-23, 1e-38},
      // Below the normal range the integral the rule reaches is that of the decimals typed,
      // 1e300 (b^2 - a^2) / 2 = 2e-316, rounded once: the midpoint rule's too. Their
      // doubles lie one spacing apart, 1.66e-316 wide.
      {{{"coefficients", "1e300, 0"}, {"a", "1e-300"}, {"b", "1.0000000000000002e-300"}, {"n", "2"}}, 2e-316, 0.0},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text("gauss_legendre_integral", c.inputs);
    ASSERT_EQ(a.outcome, "SOLVED") << c.expected << ": " << a.message;
    EXPECT_NEAR(output_numbers(a, "integral").at(0), c.expected, c.tolerance);
  }
  const ov::Answer padded = solve_text("gauss_legendre_integral", cases[3].inputs);
  const ov::Answer plain = solve_text("gauss_legendre_integral", {{"coefficients", "-4.908573256458341e-299, 0.0"},
                                                                  {"a", "0"}, {"b", "4.1462364911484434e91"}, {"n", "2"}});
  EXPECT_EQ(answer_outputs(padded), answer_outputs(plain));

  // Just over the top: refused as too large, not withheld.
  const SolveInputs over[] = {
      {{"coefficients", "1"}, {"a", "-1e308"}, {"b", "1e308"}, {"n", "2"}},
      {{"coefficients", "1, 0, 0"}, {"a", "0"}, {"b", "8.2e102"}, {"n", "2"}},
      {{"coefficients", "1, 0, 0, 0"}, {"a", "1e100"}, {"b", "2e100"}, {"n", "2"}},
  };
  for (const SolveInputs& inputs : over) {
    const ov::Answer a = solve_text("gauss_legendre_integral", inputs);
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << inputs[2].second;
    EXPECT_EQ(a.message, "Gauss-Legendre quadrature of a polynomial: the result is too large for double precision "
                         "(beyond about 1.8e308).");
  }
}

TEST(GaussLegendreIntegral, Refusals) {
  const std::string name = "Gauss-Legendre quadrature of a polynomial: ";
  struct Case {
    SolveInputs inputs;
    std::string message;
  } cases[] = {
      {{{"coefficients", "1, 0"}, {"a", "1"}, {"b", "1"}, {"n", "2"}}, name + "the interval must have a < b."},
      {{{"coefficients", "1, 0"}, {"a", "2"}, {"b", "1"}, {"n", "2"}}, name + "the interval must have a < b."},
      {{{"coefficients", "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14"}, {"a", "2"}, {"b", "1"}, {"n", "2"}},
       name + "coefficients allows at most 13 entries."},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text("gauss_legendre_integral", c.inputs);
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.message;
    EXPECT_EQ(a.message, c.message);
  }
  const ScriptValue p = floats({1, 0});
  EXPECT_EQ(error_text(gauss_legendre_integral_body(p, D(0), D(kInf), I(2))), "b must contain finite real numbers");
  EXPECT_EQ(error_text(gauss_legendre_integral_body(p, D(0), D(1), I(41))), "n must be a whole number from 1 to 40");
}

// The check compares with the same rule summed another way, scaled by the size of the
// terms: a wrong estimate fails.
TEST(GaussLegendreIntegral, CheckCatchesWrongEstimates) {
  const ScriptValue inputs =
      dict({{"coefficients", floats({1, 1, 0, 0})}, {"a", D(0)}, {"b", D(2)}, {"n", I(2)}});
  const ScriptValue reference = gauss_legendre_reference_sum(floats({1, 1, 0, 0}), D(0), D(2), I(2)).value();
  EXPECT_NEAR(reference.as_float(), 20.0 / 3.0, 1e-14);
  const ScriptValue body = gauss_legendre_integral_body(floats({1, 1, 0, 0}), D(0), D(2), I(2)).value();
  auto residual_for = [&](const ScriptValue& outputs) {
    const ScriptValue closure = gauss_legendre_integral_build_result_closure(outputs, inputs);
    return ov::call_function_value(closure, std::span<const ScriptValue>(&reference, 1));
  };
  EXPECT_LT(residual_for(body).value().as_float(), 1e-15);
  // Scale max(1, |R|, (2 * 1) * 2^3 = 16): an error of 1.6e-7 is 1e-8 of it.
  EXPECT_NEAR(residual_for(dict({{"integral", D(20.0 / 3.0 + 1.6e-7)}})).value().as_float(), 1e-8, 1e-12);
  EXPECT_FALSE(residual_for(dict({})).ok());

  // Twelve leading zeros change neither the estimate nor its check: the size of the
  // terms is that of the constant 1, not radius^12 of b = 1e30 (past the double range).
  std::vector<double> c(13, 0.0);
  c.back() = 1.0;
  const ov::Answer padded = solve_text("gauss_legendre_integral", {{"coefficients", "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1"},
                                                            {"a", "0"}, {"b", "1e30"}, {"n", "2"}});
  const ov::Answer constant =
      solve_text("gauss_legendre_integral", {{"coefficients", "1"}, {"a", "0"}, {"b", "1e30"}, {"n", "2"}});
  ASSERT_EQ(padded.outcome, "SOLVED") << padded.message;
  EXPECT_EQ(answer_outputs(padded), answer_outputs(constant));
  EXPECT_NEAR(output_numbers(padded, "integral")[0] / 1e30, 1.0, 1e-15);
  const ScriptValue big_inputs = dict({{"coefficients", ov::value_new_float_list(c)}, {"a", D(0)}, {"b", D(1e30)}, {"n", I(2)}});
  const ScriptValue big_reference = gauss_legendre_reference_sum(ov::value_new_float_list(c), D(0), D(1e30), I(2)).value();
  auto big_residual = [&](double integral) {
    return ov::call_function_value(gauss_legendre_integral_build_result_closure(dict({{"integral", D(integral)}}), big_inputs),
                                   std::span<const ScriptValue>(&big_reference, 1))
        .value()
        .as_float();
  };
  // Scale max(1, |R|, 1e30 * 1 * 1) = 1e30: an error of 1e22 is 1e-8 of it.
  EXPECT_LT(big_residual(big_reference.as_float()), 1e-15);
  EXPECT_NEAR(big_residual(big_reference.as_float() + 1e22), 1e-8, 1e-12);
}

}  // namespace
}  // namespace la
