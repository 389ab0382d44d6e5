// The polynomial kernels that go on past the double range and below its normal part:
// the digits of plain doubles and of the runtime's operators where those suffice, the
// exact values' digits where they do not, and conditioning verdicts that do not depend
// on the coefficients' size.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "la/input_parsing.hpp"
#include "la/range_polynomial.hpp"
#include "la_test_values.hpp"
#include "ov/exact.hpp"
#include "ov/ops.hpp"
#include "polynomial_oracles.hpp"

namespace la {
namespace range_polynomial_test {

using namespace la::test;
namespace oracle = la::test::polynomial_oracles;

ScriptValue Ds(std::initializer_list<double> xs) { return ov::value_new_float_list(std::vector<double>(xs)); }

// On coefficients and points of ordinary size the range-safe evaluation, bound and
// conditioning test are those of doubles and the runtime's operators, bit for bit.
TEST(RangePolynomial, OrdinaryNumbersGiveTheDoubleKernelsDigits) {
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> u(-10.0, 10.0);
  std::uniform_int_distribution<int> spread(-40, 40);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<double> c(1 + trial % 13);
    for (double& x : c) x = u(rng) * (trial % 2 == 0 ? 1.0 : std::pow(10.0, spread(rng)));
    const double x = trial % 5 == 0 ? std::sqrt(2.0) : u(rng);
    const ScriptValue list = ov::value_new_float_list(c);
    const RangePolynomial p = RangePolynomial::of(list).value();
    const RangePolynomial dp = p.derivative().value();
    EXPECT_EQ(p.at(x).value().to_double(), oracle::horner_of_doubles(c, x).value());
    EXPECT_EQ(p.absolute_bound(x).to_double(), oracle::polynomial_absolute_bound(list, D(x)).value().as_float());
    EXPECT_EQ(is_simple_well_conditioned_root(p, dp, x).value(),
              oracle::is_simple_well_conditioned_root(list, D(x)).value().as_bool())
        << repr(list) << " " << x;
  }
}

// Values, derivative and bound on small integers; exact coefficients are read as their
// doubles.
TEST(RangePolynomial, ValuesDerivativeAndBound) {
  auto of = [](const ScriptValue& c) { return RangePolynomial::of(c).value(); };
  EXPECT_EQ(of(L({I(2), I(-6), I(2), I(-1)})).at(3.0).value().to_double(), 5.0);
  EXPECT_EQ(of(L({F(1, 10), F(1, 10), F(1, 10)})).at(0.1).value().to_double(),
            of(Ds({0.1, 0.1, 0.1})).at(0.1).value().to_double());
  // p' of x^3 - 2x - 5 is 3x^2 - 2; a constant's is 0.
  const RangePolynomial dp = of(Ds({1.0, 0.0, -2.0, -5.0})).derivative().value();
  EXPECT_EQ(dp.size(), 3u);
  EXPECT_EQ(dp.at(2.0).value().to_double(), 10.0);
  const RangePolynomial dc = of(Ds({7.0})).derivative().value();
  EXPECT_EQ(dc.size(), 1u);
  EXPECT_EQ(dc.at(5.0).value().to_double(), 0.0);
  EXPECT_EQ(of(Ds({1.0, 0.0, -2.0})).absolute_bound(0.0).to_double(), 2.0);
  EXPECT_EQ(of(Ds({1.0, -3.0, 2.0})).absolute_bound(-2.0).to_double(), 12.0);
}

// Random polynomials of ordinary size: the runtime's * and + from 0.0 give the same bits.
TEST(RangePolynomial, ValuesAreTheRuntimeOperators) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-10.0, 10.0);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<double> c(1 + trial % 13);
    for (double& x : c) x = u(rng);
    const double x = u(rng);
    ov::ScriptValue acc = D(0.0);
    for (double ci : c) acc = ov::op_add(ov::op_mul(acc, D(x)).value(), D(ci)).value();
    EXPECT_EQ(RangePolynomial::of(ov::value_new_float_list(c)).value().at(x).value().to_double(), acc.as_float());
  }
}

TEST(RangePolynomial, EvaluationChargesTwoStepsPerCoefficient) {
  const RangePolynomial p = RangePolynomial::of(Ds({1, 2, 3, 4})).value();
  const std::uint64_t before = ov::step_budget().step_count;
  ASSERT_TRUE(p.at(0.5).ok());
  EXPECT_EQ(ov::step_budget().step_count - before, 8u);
}

// Where doubles overflow, or lose their digits below the normal range, the
// values keep their size and digits: within 1e-15 of the exact values (a point and a
// normal coefficient as their doubles, a subnormal coefficient as its decimal).
TEST(RangePolynomial, ValuesPastAndBelowTheDoubleRange) {
  auto exact_of = [](WideDouble w) {
    ov::Rational r = ov::float_to_rational(w.significand()).value();
    if (w.exponent() >= 0) mpq_mul_2exp(r.get_mpq_t(), r.get_mpq_t(), static_cast<mp_bitcnt_t>(w.exponent()));
    else mpq_div_2exp(r.get_mpq_t(), r.get_mpq_t(), static_cast<mp_bitcnt_t>(-w.exponent()));
    return r;
  };
  auto value = [](double x) { return ov::float_to_rational(x).value(); };
  const ov::Rational X = value(1e200), Y = value(1e160), R = value(1.4142135623730951);
  const ov::Rational tiny = shortest_decimal_rational(1e-315);
  struct Case {
    const char* what;
    ScriptValue c;
    double x;
    bool bound;  // the absolute bound rather than the value
    ov::Rational exact;
  } cases[] = {
      {"x^2 at 1e200", Ds({1.0, 0.0, 0.0}), 1e200, false, X * X},
      {"terms that fit past a power that does not", Ds({1e-300, 0.0, -2e20}), 1e160, false, value(1e-300) * Y * Y - value(2e20)},
      {"their bound", Ds({1e-300, 0.0, -2e20}), 1e160, true, value(1e-300) * Y * Y + value(2e20)},
      {"subnormal coefficients", Ds({1e-315, 0.0, -2e-315}), 3.0, false, tiny * 7},
      {"a product below the range", Ds({1e-200, 0.0, 0.0}), 1e-100, false, value(1e-200) * value(1e-100) * value(1e-100)},
      {"their bound", Ds({1e-315, 0.0, -2e-315}), 1.4142135623730951, true, tiny * (R * R + 2)},
  };
  for (const Case& c : cases) {
    const RangePolynomial p = RangePolynomial::of(c.c).value();
    const ov::Rational got = exact_of(c.bound ? p.absolute_bound(c.x) : p.at(c.x).value());
    const ov::Rational error = (got - c.exact) / c.exact;
    EXPECT_LT(std::fabs(ov::rational_to_float(error)), 1e-15) << c.what;
  }
}

// The conditioning test refuses multiple and nearly multiple roots and constants, gives
// one verdict for p and for p scaled far from 1, does not overflow where |x|^n does, and
// keeps its floor for large coefficients.
TEST(RangePolynomial, ConditioningVerdictsAtAnySize) {
  struct Case {
    ScriptValue c;
    double x;
    bool expected;
  } cases[] = {
      {Ds({1.0, -2.0, 1.0}), 1.0, false},  // a double root
      {Ds({1.0, 0.0, -2.0}), std::sqrt(2.0), true},
      {Ds({3.0}), 0.0, false},  // a constant is never accepted
      {Ds({0.0}), 0.0, false},
      {Ds({1.0, -3.0, 3.0, -1.0}), 1.0 + 1e-6, false},  // near a triple root
      {Ds({2.0, -1.0}), 0.5, true},
      {Ds({1e-300, 0.0, -2e20}), 1.4142135623730951e160, true},
      {Ds({1e-305, 0.0, -2e-305, -5e-305}), 2.0945514815423265, true},
      {Ds({1e-315, 0.0, -2e-315, -5e-315}), 2.0945514815423265, true},
      {Ds({1e300, 0.0, -2e300, -5e300}), 2.0945514815423265, true},
      // The terms at a tiny root of large coefficients lie far below 1e-300 of them.
      {Ds({7.2507e194, 8.155e-218, -5.8e-282, 6e-287}), -4.3576977537199395e-161, true},
      // Near a triple root, at any size.
      {Ds({1e-310, -3e-310, 3e-310, -1e-310}), 1.0 + 1e-6, false},
      {Ds({1e300, -3e300, 3e300, -1e300}), 1.0 + 1e-6, false},
  };
  for (const Case& c : cases) {
    const RangePolynomial p = RangePolynomial::of(c.c).value();
    EXPECT_EQ(is_simple_well_conditioned_root(p, p.derivative().value(), c.x).value(), c.expected)
        << repr(c.c) << " " << c.x;
  }
}

}  // namespace range_polynomial_test
}  // namespace la
