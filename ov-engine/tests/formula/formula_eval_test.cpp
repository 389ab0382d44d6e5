/*
 * Checks the values and failure messages of formula evaluation, and the two numeric routines
 * tested on their own, the real Lambert W function and the complex power. An evaluation yields
 * either a complex value or a message, so the tests first assert which of the two they hold and
 * only then read it. Real results must keep an imaginary part of exactly 0, and complex ones
 * appear where the real function ends, such as log of -1. Expected values are exact where possible
 * and otherwise carry a tolerance of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ov/formula.hpp"
#include "ov/json.hpp"

#include "engine_test_support.hpp"

namespace ov {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kExact = 0.0;  // tolerance 0: the bits must match

// Values that must come out exactly (bit for bit) or within a stated tolerance.
TEST(FormulaEval, ValuesStayRealWhenTheyCan) {
  // Powers take the principal value: (-8)^(1/3) is 1 + 1.732i, not -2. Cube roots of positive
  // numbers must be exact although 1/3 is rounded in binary, so 64^(1/3) is 4 to the last bit. The
  // log of 10^400 must come out as 400·ln 10, about 921.03, although 10^400 itself overflows.
  // LambertW accepts an imaginary part of 1e-13 as noise; the failure cases below show 1e-11
  // refused.
  struct Case {
    const char* expr;
    double re;
    double im;
    double tol;
  } cases[] = {
      {R"({"f": "log", "a": [{"n": -1}]})", 0, kPi, kExact},
      {R"({"f": "log", "a": [{"n": 0}]})", -kInf, 0, kExact},
      {R"({"f": "log1p", "a": [{"n": -1}]})", -kInf, 0, kExact},
      {R"({"f": "log1p", "a": [{"n": -2}]})", 0, kPi, kExact},
      {R"({"^": [{"n": 8}, {"q": [1, 3]}]})", 2, 0, kExact},
      {R"({"^": [{"n": 8}, {"q": [-1, 3]}]})", 0.5, 0, kExact},
      {R"({"^": [{"n": 64}, {"q": [1, 3]}]})", 4, 0, kExact},
      {R"({"^": [{"n": -8}, {"q": [1, 3]}]})", 1, 1.7320508075688772, 1e-15},
      {R"({"^": [{"n": 0}, {"n": 0.5}]})", 0, 0, kExact},
      {R"({"^": [{"n": 0}, {"n": -0.5}]})", kInf, 0, kExact},
      {R"({"^": [{"n": -2}, {"n": 3}]})", -8, 0, kExact},
      {R"({"^": [{"n": -4}, {"n": 0.5}]})", 0, 2, 1e-15},
      {R"({"^": [{"n": 0}, {"c": [1, 1]}]})", 0, 0, kExact},
      {R"({"^": [{"c": [0, 1]}, {"n": 2}]})", -1, 0, 1e-15},
      {R"({"f": "asin", "a": [{"n": 2}]})", 1.5707963267948966, -1.3169578969248166, 1e-15},
      {R"({"f": "asin", "a": [{"n": 1}]})", kPi / 2, 0, kExact},
      {R"({"f": "acos", "a": [{"n": 0.5}]})", std::acos(0.5), 0, kExact},
      {R"({"f": "sinh", "a": [{"c": [1, 5]}]})", std::sinh(1.0), 0, kExact},
      {R"({"f": "tanh", "a": [{"n": 0.5}]})", std::tanh(0.5), 0, kExact},
      {R"({"f": "Abs", "a": [{"c": [3, -4]}]})", 5, 0, kExact},
      {R"({"f": "exp", "a": [{"c": [0, 3.141592653589793]}]})", -1, 0, 1e-15},
      {R"({"f": "expm1", "a": [{"n": 1e-10}]})", std::expm1(1e-10), 0, kExact},
      {R"({"f": "expm1", "a": [{"c": [0, 3.141592653589793]}]})", -2, 0, 1e-15},
      {R"({"f": "atan", "a": [{"n": 1}]})", kPi / 4, 0, kExact},
      {R"({"f": "tan", "a": [{"n": 0.5}]})", std::tan(0.5), 0, 1e-16},
      {R"({"f": "cos", "a": [{"c": [0, 1]}]})", std::cosh(1.0), 0, kExact},
      {R"({"f": "sin", "a": [{"c": [0, 1]}]})", 0, std::sinh(1.0), kExact},
      {R"({"f": "log", "a": [{"^": [{"n": 10}, {"n": 400}]}]})", 400 * std::log(10.0), 0, kExact},
      {R"({"f": "log", "a": [{"^": [{"n": -1}, {"n": 0.5}]}]})", 0, kPi / 2, 1e-15},
      {R"({"*": [{"n": 2}, {"c": [0, 1]}, {"c": [0, 1]}]})", -2, 0, kExact},
      {R"({"+": [{"n": 1}, {"c": [0, 2]}, {"s": "x"}]})", 4, 2, kExact},
      {R"({"f": "LambertW", "a": [{"n": 1}]})", 0.5671432904097838, 0, kExact},
      {R"({"f": "LambertW", "a": [{"c": [1, 1e-13]}]})", 0.5671432904097838, 0, kExact},
  };
  NamedNumbers vars{{"x", 3.0}};
  for (const auto& c : cases) {
    FormulaValue v = eval_formula(formula(c.expr), vars);
    // The streamed text is evaluated only when the assertion fails; otherwise std::get would
    // throw, since v then holds a number and no string.
    ASSERT_TRUE(std::holds_alternative<ComplexValue>(v)) << c.expr << ": " << std::get<std::string>(v);
    const ComplexValue z = std::get<ComplexValue>(v);
    if (c.tol == kExact) {
      EXPECT_EQ(z.re, c.re) << c.expr;
      EXPECT_EQ(z.im, c.im) << c.expr;
    } else {
      EXPECT_NEAR(z.re, c.re, c.tol) << c.expr;
      EXPECT_NEAR(z.im, c.im, c.tol) << c.expr;
    }
  }
}

TEST(FormulaEval, InfinityTimesZeroIsNotANumberButStaysReal) {
  // 1e200 · 1e200 overflows to infinity, and infinity times 0 is NaN. Only the real part may be
  // spoilt by this.
  FormulaValue v = eval_formula(formula(R"({"*": [{"n": 1e200}, {"n": 1e200}, {"n": 0}]})"), {});
  ASSERT_TRUE(std::holds_alternative<ComplexValue>(v));
  EXPECT_TRUE(std::isnan(std::get<ComplexValue>(v).re));
  EXPECT_EQ(std::get<ComplexValue>(v).im, 0.0);
  // The comparison above cannot see a negative zero, because -0.0 == 0.0, so the sign bit is
  // checked separately.
  EXPECT_FALSE(std::signbit(std::get<ComplexValue>(v).im));
}

TEST(FormulaEval, FailuresCarryTheirMessage) {
  // A failure inside a nested formula comes up unchanged, as with speed inside a sum inside cos,
  // and of two missing symbols the first is named. The NaN case reaches LambertW through 1e308 ·
  // 1e308 · 0. The reader accepts sin without arguments, so that mistake shows up only here.
  struct Case {
    const char* expr;
    const char* message;
  } cases[] = {
      {R"({"f": "atan", "a": [{"c": [1, 1]}]})", "complex atan"},
      {R"({"s": "y"})", "no value for y"},
      {R"({"f": "cos", "a": [{"+": [{"n": 1}, {"s": "speed"}]}]})", "no value for speed"},
      {R"({"+": [{"s": "a"}, {"s": "b"}]})", "no value for a"},
      {R"({"f": "LambertW", "a": [{"c": [1, 1e-11]}]})", "LambertW of a complex number"},
      {R"({"f": "LambertW", "a": [{"n": 0.5}, {"n": -1}]})",
       "the lower branch of LambertW is real only for -1/e <= x < 0"},
      {R"({"f": "LambertW", "a": [{"n": -1}]})", "LambertW below -1/e has no real value"},
      {R"({"f": "LambertW", "a": [{"*": [{"n": 1e308}, {"n": 1e308}, {"n": 0}]}]})", "LambertW of NaN"},
      {R"({"f": "sin", "a": []})", "no argument for sin"},
  };
  for (const auto& c : cases) {
    FormulaValue v = eval_formula(formula(c.expr), {});
    ASSERT_TRUE(std::holds_alternative<std::string>(v)) << c.expr;
    EXPECT_EQ(std::get<std::string>(v), c.message) << c.expr;
  }
}

TEST(LambertW, BothRealBranches) {
  const double minus_inv_e = -1.0 / std::exp(1.0);
  // A tolerance of 0 asks for equality. The last case lies just above -1/e, where w changes like
  // the square root of the distance: a shift of about 6e-17 in x moves w by about 2e-8, which is
  // why 1e-7 is allowed.
  struct Case {
    double x;
    bool lower;
    double want;
    double tol;
  } cases[] = {
      {1.0, false, 0.5671432904097838, 0},
      {minus_inv_e, false, -1.0, 0},
      {minus_inv_e, true, -1.0, 0},
      {-0.1, true, -3.5771520639573, 1e-12},
      {-0.1, false, -0.1118325591589630, 1e-13},
      {0.0, false, 0.0, 0},
      {kInf, false, kInf, 0},
      {std::exp(1.0), false, 1.0, 1e-15},
      {10.0, false, 1.7455280027406994, 1e-15},
      {1e300, false, 684.2472086297608, 1e-9},
      {-1e-300, true, -697.4, 0.2},
      {-0.3678794411714423, true, -1.0, 1e-7},
  };
  for (const auto& c : cases) {
    auto r = lambert_w_real(c.x, c.lower);
    ASSERT_TRUE(std::holds_alternative<double>(r)) << c.x << (c.lower ? " lower" : "");
    const double w = std::get<double>(r);
    // Equality also covers the infinite result, for which a difference would be NaN.
    if (c.tol == 0) {
      EXPECT_EQ(w, c.want) << c.x;
    } else {
      EXPECT_NEAR(w, c.want, c.tol) << c.x;
    }
    // Whatever the branch, w·e^w must give x back.
    if (std::isfinite(w) && c.x != 0) {
      // The tolerance is relative to x, because the inputs range from 1e-300 to 1e300 in size.
      EXPECT_NEAR(w * std::exp(w), c.x, std::fabs(c.x) * 1e-7) << c.x;
    }
  }
  // Zero is outside the lower branch, which falls towards minus infinity as x approaches 0 from
  // below.
  EXPECT_EQ(std::get<std::string>(lambert_w_real(0.0, true)),
            "the lower branch of LambertW is real only for -1/e <= x < 0");
  // -0.37 is just below -1/e, about -0.36788.
  EXPECT_EQ(std::get<std::string>(lambert_w_real(-0.37, false)), "LambertW below -1/e has no real value");
  EXPECT_EQ(std::get<std::string>(lambert_w_real(-kInf, false)), "LambertW below -1/e has no real value");
  // NaN must get its own message even when the lower branch is asked for, whose range it also
  // fails.
  EXPECT_EQ(std::get<std::string>(lambert_w_real(std::nan(""), true)), "LambertW of NaN");
}

TEST(LambertW, BranchesMeetAtMinusOneOverE) {
  // From the series start near the branch point, through the iteration, to far away.
  const double minus_inv_e = -0.36787944117144233;
  for (double x : {minus_inv_e + 1e-12, minus_inv_e + 1e-7, -0.36, -0.3, -0.2, -1e-3, -1e-30}) {
    auto upper = lambert_w_real(x, false);
    auto lower = lambert_w_real(x, true);
    ASSERT_TRUE(std::holds_alternative<double>(upper)) << x;
    ASSERT_TRUE(std::holds_alternative<double>(lower)) << x;
    const double w0 = std::get<double>(upper), wm1 = std::get<double>(lower);
    // The value -1 separates the branches, and these two checks would catch an iteration that
    // slipped onto the other one.
    EXPECT_GE(w0, -1.0) << x;
    EXPECT_LE(wm1, -1.0) << x;
    // Near the branch point w·e^w is flat, so the check is on x, not on w.
    EXPECT_NEAR(w0 * std::exp(w0), x, 1e-15) << x;
    EXPECT_NEAR(wm1 * std::exp(wm1), x, 1e-15) << x;
  }
}

TEST(ComplexPow, SpecialCasesOfARealBase) {
  // re_nan replaces the comparison with re, since NaN is not equal even to itself; the imaginary
  // part must still be 0.
  struct Case {
    ComplexValue z, w;
    double re, im;
    bool re_nan;
  } cases[] = {
      {{0, 0}, {0, 1}, 0, 0, true},    // 0^(i): no value
      {{0, 0}, {2, 1}, 0, 0, false},   // 0^(2+i) = 0
      {{0, 0}, {-1, 0}, kInf, 0, false},
      {{0, 0}, {0, 0}, 1, 0, false},   // whole exponent: the real pow
      {{4, 0}, {0.5, 0}, 2, 0, false},
  };
  for (const auto& c : cases) {
    ComplexValue v = complex_pow(c.z, c.w);
    if (c.re_nan) {
      EXPECT_TRUE(std::isnan(v.re));
    } else {
      EXPECT_EQ(v.re, c.re);
    }
    EXPECT_EQ(v.im, c.im);
  }
}

}  // namespace
}  // namespace ov
