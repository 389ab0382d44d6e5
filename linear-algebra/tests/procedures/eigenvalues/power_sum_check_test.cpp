// The power-sum check of a claimed spectrum.
#include <gtest/gtest.h>

#include <cmath>

#include "la_test_values.hpp"
#include "procedures/eigenvalues/power_sum_check.hpp"

namespace la {
namespace power_sum_check_test {

using namespace la::test;

ScriptValue C(double re, double im) { return ScriptValue::from_complex(re, im); }

TEST(PowerSumCheck, Residuals) {
  const ScriptValue T = float_matrix({{2, 1, 0}, {1, 2, 1}, {0, 1, 2}});
  const double a = 2 - std::sqrt(2.0), b = 2 + std::sqrt(2.0);
  auto r = [](const ScriptValue& A, ScriptValue values) {
    const auto x = check_eigenvalues(A, values);
    EXPECT_TRUE(x.ok()) << error_text(x);
    return x.ok() ? x.value().as_float() : -1.0;
  };
  EXPECT_LE(r(T, L({D(a), D(2), D(b)})), 1e-15);
  EXPECT_LE(r(T, L({D(b), D(a), D(2)})), 1e-15);  // blind to the order
  // Close beside the norm but right to ten digits only: not right at each value's own size.
  EXPECT_EQ(r(T, L({D(0.5857864376), D(2.0), D(3.4142135624)})), 1.0);
  EXPECT_GT(r(T, L({D(0.59), D(2.0), D(3.41)})), 1e-3);
  EXPECT_EQ(r(T, L({D(a), D(2)})), 1.0);
  EXPECT_EQ(r(T, L({D(a), D(2), D(b), D(0)})), 1.0);
  EXPECT_EQ(r(float_matrix({{0.1}}), L({D(0.1)})), 0.0);
  EXPECT_LE(r(float_matrix({{0, -1}, {1, 0}}), L({C(0, 1), C(0, -1)})), 1e-15);
  EXPECT_EQ(r(float_matrix({{1000}}), L({D(1000.001)})), 1.0);
  // Off by 1e-12 of itself, beyond 2^-40 = 9.1e-13; off by one rounding unit.
  EXPECT_EQ(r(float_matrix({{1000}}), L({D(1000.000000001)})), 1.0);
  EXPECT_LE(r(float_matrix({{1000}}), L({D(1000.0000000000001)})), 1e-15);
  EXPECT_EQ(error_text(check_eigenvalues(T, L({S("x"), D(1), D(2)}))), "unsupported operand for complex");
}

// Data at the ends of the double range: a norm past the largest double is measured as a
// significand and a power of two, and values rounded into the subnormal range are
// allowed their rounding (one spacing, 2^-1074 = 4.94e-324), no more.
TEST(PowerSumCheck, EndsOfTheDoubleRange) {
  const ScriptValue huge = float_matrix({{1.5e308, 0}, {0, 1.5e308}});
  const ScriptValue tiny = float_matrix({{4e-322, 0}, {0, 2e-322}});
  struct Case {
    const char* what;
    ScriptValue A, values;
    bool passes;
  } cases[] = {
      {"norm past the double range", huge, L({D(1.5e308), D(1.5e308)}), true},
      {"wrong by 1e307 beside it", huge, L({D(1.4e308), D(1.5e308)}), false},
      {"subnormal values rounded once", tiny, L({D(2e-322), D(4e-322)}), true},
      {"subnormal values four spacings off", tiny, L({D(2e-322 + 4 * 4.94e-324), D(4e-322)}), false},
  };
  for (const Case& c : cases) {
    const auto r = check_eigenvalues(c.A, c.values);
    ASSERT_TRUE(r.ok()) << c.what << ": " << error_text(r);
    const double residual = r.value().as_float();
    EXPECT_TRUE(std::isfinite(residual)) << c.what;
    if (c.passes) EXPECT_LE(residual, 1e-15) << c.what;
    else EXPECT_GT(residual, 1e-3) << c.what;
  }
}

// Exact facts decided on the characteristic polynomial, every number as its decimal.

}  // namespace power_sum_check_test
}  // namespace la
