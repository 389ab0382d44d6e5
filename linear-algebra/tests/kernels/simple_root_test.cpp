// The root a float method came to, settled on the typed polynomial: its kind (simple,
// multiple, crowded by another root, absent), the double shown for it, and whether the
// doubles' error bound vouches for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "la/range_polynomial.hpp"
#include "la/simple_root.hpp"
#include "la_test_values.hpp"
#include "ov/exact.hpp"

namespace la {
namespace simple_root_test {

using namespace la::test;
using ov::Rational;

struct Settled {
  SettledRoot root;
  bool ok = false;
};

Settled settle(const std::vector<double>& coefficients, double x, const RootRegion& region) {
  const ScriptValue list = ov::value_new_float_list(coefficients);
  const TypedPolynomial p = TypedPolynomial::of(list).value();
  const RangePolynomial fp = RangePolynomial::of(list).value();
  const RangePolynomial fdp = fp.derivative().value();
  const auto settled = settle_simple_root(p, fp, fdp, x, region);
  if (!settled.ok()) return {};
  return {settled.value(), true};
}

RootRegion between(double a, double b) { return RootRegion{Rational(a), Rational(b), true}; }

TEST(SimpleRoot, KindShownDoubleAndVerdict) {
  const double sqrt2 = std::sqrt(2.0);  // 1.4142135623730951, the nearest double
  const double below_sqrt2 = std::nextafter(sqrt2, 0.0);
  struct Case {
    const char* what;
    std::vector<double> p;
    double x;
    RootRegion region;
    RootKind kind;
    double shown;
    bool vouched;
  } cases[] = {
      // x^2 - 5x + 6 and its root 3, whose p' is small against the terms' size.
      {"simple, bracketed", {1, -5, 6}, 2.9999999999999996, between(2.5, 4), RootKind::Simple, 3.0, true},
      {"simple, windowed", {1, -5, 6}, 3.0000000000000004, window_about(3.0000000000000004, kVouchedBits),
       RootKind::Simple, 3.0, true},
      // The other double about sqrt 2 stands; a double two away gives way to the nearest.
      {"the other double about the root", {1, 0, -2}, below_sqrt2, between(1, 2), RootKind::Simple, below_sqrt2, true},
      {"two doubles off", {1, 0, -2}, std::nextafter(below_sqrt2, 0.0), between(1, 2), RootKind::Simple, sqrt2, true},
      // The bracket's open end is a root, not counted: x (x - 1) on (0, 2].
      {"root at the open end", {1, -1, 0}, 1.0000000000000002, between(0, 2), RootKind::Simple, 1.0, true},
      {"triple root", {1, -3, 3, -1}, 1.0, between(0, 2), RootKind::Multiple, 1.0, false},
      // Roots 1 and 1 + 1e-9, both within 2^-26 of the iterate.
      {"two roots in the window", {1, -2.000000001, 1.000000001}, 1.0, window_about(1.0, kVouchedBits), RootKind::Crowded,
       0.0, false},
      {"no root near", {1, 0, 1}, 1.0, window_about(1.0, kVouchedBits), RootKind::Absent, 0.0, false},
      // (x - 1.1)((x - 1.1)^2 + 1e-12): a simple root with a complex pair 1e-6 from it; the
      // same about 1, which a double holds, is vouched for as that double.
      {"complex pair beside it", {1, -3.3, 3.630000000001, -1.3310000000011}, 1.1, between(0, 2), RootKind::Simple, 1.1,
       false},
      {"complex pair beside a double", {1, -3, 3.000000000001, -1.000000000001}, 1.0, between(0, 2), RootKind::Simple,
       1.0, true},
      // A root exactly 0 of x^2 + x.
      {"root zero", {1, 1, 0}, 0.0, window_about(0.0, kVouchedBits), RootKind::Simple, 0.0, true},
  };
  for (const Case& c : cases) {
    const Settled s = settle(c.p, c.x, c.region);
    ASSERT_TRUE(s.ok) << c.what;
    EXPECT_EQ(s.root.kind, c.kind) << c.what;
    if (c.kind == RootKind::Simple || c.kind == RootKind::Multiple) {
      EXPECT_EQ(s.root.shown, c.shown) << c.what;
    }
    EXPECT_EQ(s.root.vouched, c.vouched) << c.what;
  }
}

// Products of linear factors with roots k/2 (distinct, |k| <= 20, so that every
// coefficient's shortest decimal is its exact value), each root asked from doubles a few
// units away: every one is simple, and its nearest double is the root itself.
TEST(SimpleRoot, TheNearestDoubleOfEveryRootOfAProduct) {
  std::mt19937 rng(86);
  std::uniform_int_distribution<int> numerator(-20, 20), degree(1, 6), ulps(-3, 3);
  for (int trial = 0; trial < 120; ++trial) {
    std::vector<int> roots;
    const int n = degree(rng);
    while (static_cast<int>(roots.size()) < n) {
      const int k = numerator(rng);
      if (std::find(roots.begin(), roots.end(), k) == roots.end()) roots.push_back(k);
    }
    std::vector<double> p{1.0};
    for (int k : roots) {
      p.push_back(0.0);
      for (std::size_t i = p.size() - 1; i > 0; --i) p[i] -= p[i - 1] * (k / 2.0);
    }
    for (int k : roots) {
      const double root = k / 2.0;
      double x = root;
      // The root 0 is met exactly: the doubles beside it are subnormal, ever further off.
      if (k != 0) {
        for (int u = ulps(rng); u != 0; u += u > 0 ? -1 : 1) x = std::nextafter(x, u > 0 ? INFINITY : -INFINITY);
      }
      const Settled s = settle(p, x, window_about(x, kVouchedBits));
      ASSERT_TRUE(s.ok);
      ASSERT_EQ(s.root.kind, RootKind::Simple) << "root " << root << " of degree " << n;
      EXPECT_EQ(s.root.nearest, root);
      EXPECT_EQ(s.root.shown, root);
    }
  }
}

// Signs beside a root, decided in doubles where every coefficient is its double and the
// value clears the rounding, and exactly otherwise.
TEST(SimpleRoot, ExactSignChangesAndHeldRoots) {
  auto typed = [](std::vector<double> c) { return TypedPolynomial::of(ov::value_new_float_list(c)).value(); };
  const TypedPolynomial p = typed({1, 0, -2});
  EXPECT_TRUE(p.doubles_are_typed());
  const double sqrt2 = std::sqrt(2.0);
  EXPECT_TRUE(double_holds_root(p, sqrt2).value());
  EXPECT_TRUE(double_holds_root(p, std::nextafter(sqrt2, 0.0)).value());
  EXPECT_FALSE(double_holds_root(p, std::nextafter(std::nextafter(sqrt2, 0.0), 0.0)).value());
  EXPECT_TRUE(changes_sign_exactly(p, 1.4, 1.5).value());
  EXPECT_FALSE(changes_sign_exactly(p, 1.5, 2.0).value());
  // (x - 1)^2 (x - 3): p is 0 at 1, but does not change sign there.
  const TypedPolynomial double_root = typed({1, -5, 7, -3});
  EXPECT_TRUE(double_holds_root(double_root, 1.0).value());
  EXPECT_FALSE(double_holds_root(double_root, std::nextafter(1.0, 2.0)).value());
  // The root 3 is a double: the one beside it does not stand for it.
  EXPECT_TRUE(double_holds_root(double_root, 3.0).value());
  EXPECT_FALSE(double_holds_root(double_root, std::nextafter(3.0, 2.0)).value());
  // 0.1 is typed as one tenth: x - 0.1 is 0 there exactly, though no double is; and
  // 2^53 + 2 is whole but past the doubles' exact integers' reach of a decimal.
  const TypedPolynomial tenth = typed({1.0, -0.1});
  EXPECT_FALSE(tenth.doubles_are_typed());
  EXPECT_EQ(tenth.exact().value()->back(), Rational(-1, 10));
  EXPECT_TRUE(double_holds_root(tenth, 0.1).value());
  EXPECT_TRUE(changes_sign_exactly(tenth, 0.05, 0.2).value());
  EXPECT_FALSE(changes_sign_exactly(tenth, 0.1, 0.2).value());  // the double 0.1 lies above one tenth
  EXPECT_FALSE(typed({1.0, 0x1p53 + 2}).doubles_are_typed());
  EXPECT_TRUE(typed({1.0, -2.375, 9007199254740991.0}).doubles_are_typed());
}

}  // namespace simple_root_test
}  // namespace la
