// Exact traces of matrix powers and the characteristic polynomial's coefficients.
#include "la/exact_traces.hpp"

#include <gtest/gtest.h>

#include <random>

#include "la_test_values.hpp"

namespace la {
namespace {

using namespace la::test;

TEST(ExactTraces, KnownTraces) {
  const auto E = scaled_integer_matrix(float_matrix({{2, 1, 0}, {1, 2, 1}, {0, 1, 2}}));
  ASSERT_TRUE(E.ok());
  const auto t = exact_power_traces(E.value(), 3);
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(t.value(), (std::vector<Rational>{6, 16, 48}));
  const auto tenth = scaled_integer_matrix(float_matrix({{0.1}}));
  EXPECT_EQ(tenth.value().den, 10);
  EXPECT_EQ(exact_power_traces(tenth.value(), 2).value(), (std::vector<Rational>{Rational(1, 10), Rational(1, 100)}));
  EXPECT_EQ(error_text(scaled_integer_matrix(float_matrix({{kNaN}}))), "input must contain finite real numbers");
}

// Two independent routes to the characteristic polynomial meet exactly, on integer
// and on decimal entries.
TEST(ExactTraces, FaddeevLeverrierMeetsNewtonsIdentities) {
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> d(-20, 20);
  for (int trial = 0; trial < 120; ++trial) {
    const std::size_t n = 1 + trial % 10;
    const double unit = trial % 2 ? 1.0 : 0.1;
    ValueVec rows;
    for (std::size_t i = 0; i < n; ++i) {
      std::vector<double> row(n);
      for (double& x : row) x = d(gen) * unit;
      rows.push_back(ov::value_new_float_list(row));
    }
    const auto E = scaled_integer_matrix(ov::value_new_list(rows));
    ASSERT_TRUE(E.ok());
    const auto c = faddeev_leverrier_coefficients(E.value());
    const auto traces = exact_power_traces(E.value(), n);
    const auto e = newton_coefficients(traces.value());
    // The same identities on the integer traces, with their divisions exact.
    const auto both = exact_traces_and_polynomial(E.value());
    ASSERT_TRUE(c.ok() && e.ok() && both.ok());
    EXPECT_EQ(c.value(), e.value()) << "trial " << trial;
    EXPECT_EQ(both.value().polynomial, c.value()) << "trial " << trial;
    EXPECT_EQ(both.value().traces, traces.value()) << "trial " << trial;
    EXPECT_EQ(c.value()[0], 1);
  }
}

}  // namespace
}  // namespace la
