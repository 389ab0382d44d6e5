#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "la/cubic_spline.hpp"
#include "la_test_values.hpp"

namespace la {
namespace {

using namespace la::test;

ScriptValue fractions(const std::vector<Rational>& xs) {
  ValueVec items;
  for (const Rational& x : xs) items.push_back(ov::new_fraction_value(x));
  return ov::value_new_list(std::move(items));
}

Rational Q(long p, long q = 1) {
  Rational r(p, q);
  r.canonicalize();
  return r;
}

Rational spline_at(const std::vector<Rational>& x, const std::vector<Rational>& y, const Rational& t,
                   const ScriptValue& s0, const ScriptValue& sn) {
  auto r = evaluate_cubic_spline(fractions(x), fractions(y), ov::new_fraction_value(t), s0, sn);
  EXPECT_TRUE(r.ok()) << error_text(r);
  return r.ok() ? ov::fraction_of(r.value()) : Rational(-999);
}

// On random knots: every knot's value is met exactly, the clamped spline of a cubic
// with the cubic's end slopes is the cubic itself, and the natural spline of a straight
// line is the line, at every point.
TEST(CubicSplineKernel, ReproducesWhatItMust) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> gap(1, 9), value(-20, 20);
  const ScriptValue none = ScriptValue::none();
  for (int trial = 0; trial < 60; ++trial) {
    const std::size_t n = 3 + trial % 12;
    std::vector<Rational> x(n), cubic(n), line(n), noise(n);
    Rational at = Q(value(rng), 3);
    x[0] = at - Q(gap(rng), 2);
    for (std::size_t i = 1; i < n; ++i) x[i] = x[i - 1] + Q(gap(rng), 4);
    if (at > x[n - 1]) at = x[n - 1];
    const Rational a = Q(value(rng)), b = Q(value(rng)), c = Q(value(rng)), d = Q(value(rng), 7);
    auto p = [&](const Rational& t) -> Rational { return ((a * t + b) * t + c) * t + d; };
    auto dp = [&](const Rational& t) -> Rational { return (3 * a * t + 2 * b) * t + c; };
    for (std::size_t i = 0; i < n; ++i) {
      cubic[i] = p(x[i]);
      line[i] = c * x[i] + d;
      noise[i] = Q(value(rng));
    }
    const ScriptValue s0 = ov::new_fraction_value(dp(x[0]));
    const ScriptValue sn = ov::new_fraction_value(dp(x[n - 1]));
    EXPECT_EQ(spline_at(x, cubic, at, s0, sn), p(at)) << trial;
    EXPECT_EQ(spline_at(x, line, at, none, none), c * at + d) << trial;
    const std::size_t k = trial % n;
    EXPECT_EQ(spline_at(x, noise, x[k], none, none), noise[k]) << trial;
    EXPECT_EQ(spline_at(x, noise, x[k], s0, sn), noise[k]) << trial;
  }
}

// The documented values, with natural ends and with clamped ends.
TEST(CubicSplineKernel, KnownValues) {
  const ScriptValue none = ScriptValue::none();
  const std::vector<Rational> x3{0, 1, 2}, hat{0, 1, 0};
  EXPECT_EQ(spline_at(x3, hat, Q(1, 2), none, none), Q(11, 16));
  EXPECT_EQ(spline_at({0, 1, 2, 3}, {0, 1, 8, 27}, Q(3, 2), none, none), Q(63, 20));
  EXPECT_EQ(spline_at(x3, hat, Q(1, 2), F(1), F(-1)), Q(5, 8));
  EXPECT_EQ(spline_at({0, 1}, {0, 1}, Q(1, 2), F(0), F(0)), Q(1, 2));
  EXPECT_EQ(spline_at({0, 1}, {0, 1}, Q(1, 4), F(0), F(0)), Q(5, 32));
  // With natural ends the end slope is never read.
  EXPECT_EQ(spline_at(x3, hat, Q(1, 2), none, S("ignored")), Q(11, 16));
}

}  // namespace
}  // namespace la
