/*
 * Checks the numeric functions that scripts reach by name through math_call, and the C++ routines
 * for gamma, norms and complex roots. Tables cover exact results, results within a tolerance, and
 * errors by kind and message. Where a table would prove too little, the tests draw random inputs
 * and compare with the standard library or with exact rational arithmetic. The generators have
 * fixed seeds, so a failing input comes back on the next run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "number_support.hpp"
#include "ov/math.hpp"

namespace ov {
namespace {

using namespace testing_support;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Builds the power as a big integer, since 10^400 fits neither 64 bits nor a double. k must not be
// negative: the cast to unsigned long would make it an enormous exponent.
ScriptValue ten_to(int k) {
  ExactInt n;
  mpz_ui_pow_ui(n.get_mpz_t(), 10, static_cast<unsigned long>(k));
  return exact_int_to_value(n);
}

struct MathCase {
  const char* name;
  ScriptValue arg;
  ScriptValue want;
};

// These results are exact, so no tolerance is allowed. The rounding functions return integers, and
// a fraction of -7/2 separates them: floor gives -4, ceil and trunc give -3. The expected floor of
// 1e300 is taken from the double itself, because that double is not exactly 10^300.
// 9223372036854775808.0 is 2^63, one more than a 64-bit integer holds, so its ceil must widen.
// Gamma at -300.5 and -301.5 underflows, yet the zeros still carry the alternating sign.
TEST(MathCall, Values) {
  const MathCase cases[] = {
      {"sqrt", F(-0.0), F(-0.0)},
      {"sqrt", F(kNaN), F(kNaN)},
      {"sqrt", I(16), F(4.0)},
      {"log", F(kNaN), F(kNaN)},
      {"log2", Pow2(2000), F(2000.0)},        // big-integer path, exact
      {"log2", Pow2(1100), F(1100.0)},        // beyond the double range
      {"acosh", F(kNaN), F(kNaN)},
      {"atanh", F(kNaN), F(kNaN)},
      {"acosh", I(1), F(0.0)},
      {"exp", F(-kInf), F(0.0)},
      {"exp", F(kNaN), F(kNaN)},
      {"exp", F(kInf), F(kInf)},
      {"floor", F(-2.5), I(-3)},
      {"ceil", F(-2.5), I(-2)},
      {"trunc", F(-2.5), I(-2)},
      {"ceil", Q(7, 2), I(4)},
      {"floor", Q(-7, 2), I(-4)},
      {"trunc", Q(-7, 2), I(-3)},
      {"ceil", Q(-7, 2), I(-3)},
      {"floor", Q(6, 1), I(6)},
      {"floor", F(1e300), exact_int_to_value(float_to_rational(1e300).value().get_num())},
      {"floor", F(-9223372036854775808.0), I(std::numeric_limits<std::int64_t>::min())},
      {"ceil", F(9223372036854775808.0), N("9223372036854775808")},
      {"floor", Pow2(80), Pow2(80)},
      {"trunc", I(-7), I(-7)},
      {"ceil", B(true), I(1)},
      {"gamma", I(5), F(24.0)},
      {"gamma", F(23.0), F(1124000727777607680000.0)},
      {"gamma", F(-300.5), F(-0.0)},
      {"gamma", F(-301.5), F(0.0)},
      {"gamma", F(std::ldexp(1.0, -70)), F(std::ldexp(1.0, 70))},  // 1 / x below 1e-20
      {"lgamma", I(1), F(0.0)},
      {"lgamma", I(2), F(0.0)},
      {"lgamma", F(-kInf), F(kInf)},
      {"radians", I(180), F(3.141592653589793)},
      {"degrees", F(3.141592653589793), F(180.0)},
      {"isfinite", F(1e308), B(true)},
      {"isinf", F(-kInf), B(true)},
      {"isnan", Q(1, 3), B(false)},
      {"fabs", I(-3), F(3.0)},
      {"sin", F(0.0), F(0.0)},
      {"log1p", F(-0.5), F(std::log1p(-0.5))},
  };
  for (const auto& c : cases) EXPECT_TRUE(Gives(math_call(c.name, c.arg), c.want)) << c.name << "(" << show(c.arg) << ")";
}

struct MathNearCase {
  const char* name;
  ScriptValue arg;
  double want;
  // An absolute difference, not a relative one.
  double tolerance;
};

// 10^400 is too large for a double, so its logarithm cannot come from a plain conversion; the
// expected value is 400 times ln 10. lgamma takes the logarithm of the absolute value: gamma(-0.5)
// is about -3.545, and lgamma(-0.5) is ln 3.545, about 1.2655.
TEST(MathCall, ApproximateValues) {
  const MathNearCase cases[] = {
      {"log", ten_to(400), 921.034037197618, 1e-12},
      {"log10", ten_to(400), 400.0, 1e-12},
      {"log10", ten_to(308), 308.0, 1e-12},  // fits a double: the ordinary path
      {"gamma", F(0.5), 1.7724538509055159, 4e-16},
      {"gamma", F(-0.5), -3.5449077018110318, 8e-16},
      {"lgamma", F(0.5), 0.5723649429247001, 1e-15},
      {"lgamma", F(-0.5), 1.2655121234846454, 1e-15},
  };
  for (const auto& c : cases) {
    auto r = math_call(c.name, c.arg);
    ASSERT_TRUE(r.ok()) << c.name;
    // The tag is checked first because as_float below is meant for a Float value.
    ASSERT_TRUE(r.value().is(Tag::Float)) << c.name;
    EXPECT_NEAR(r.value().as_float(), c.want, c.tolerance) << c.name;
  }
}

struct MathErrorCase {
  const char* name;
  ScriptValue arg;
  ErrorKind kind;
  const char* message;
};

// Poles and arguments outside the domain are Value errors, while finite results too large for a
// double are Overflow. Gamma shows both: 0 and -3 are poles, whereas gamma(172) is 171!, which
// exceeds the range. The smallest subnormal overflows too, since gamma is close to 1/x there. The
// two "nosuch" rows fix the order of the checks: a string argument gives the type error even
// though the name is unknown.
TEST(MathCall, Errors) {
  const char* domain = "math domain error";
  const MathErrorCase cases[] = {
      {"sqrt", I(-1), ErrorKind::Value, domain},
      {"log", I(0), ErrorKind::Value, domain},
      {"log", I(-1), ErrorKind::Value, domain},
      {"log", Q(0), ErrorKind::Value, domain},
      {"log", exact_int_to_value(-bigint_of(ten_to(400))), ErrorKind::Value, domain},
      {"log1p", F(-1.0), ErrorKind::Value, domain},
      {"asin", F(kNaN), ErrorKind::Value, domain},
      {"acos", F(1.5), ErrorKind::Value, domain},
      {"atanh", I(1), ErrorKind::Value, domain},
      {"atanh", I(-1), ErrorKind::Value, domain},
      {"acosh", F(0.5), ErrorKind::Value, domain},
      {"sin", F(kInf), ErrorKind::Value, domain},
      {"tan", F(-kInf), ErrorKind::Value, domain},
      {"exp", I(1000), ErrorKind::Overflow, ""},
      {"cosh", I(1000), ErrorKind::Overflow, ""},
      {"expm1", F(710.0), ErrorKind::Overflow, ""},
      {"floor", F(kNaN), ErrorKind::Value, "cannot convert float NaN to integer"},
      {"ceil", F(kInf), ErrorKind::Overflow, ""},
      {"trunc", F(-kInf), ErrorKind::Overflow, ""},
      {"gamma", I(0), ErrorKind::Value, domain},
      {"gamma", F(-0.0), ErrorKind::Value, domain},
      {"gamma", I(-3), ErrorKind::Value, domain},
      {"gamma", F(-kInf), ErrorKind::Value, domain},
      {"gamma", I(172), ErrorKind::Overflow, ""},
      {"gamma", F(171.7), ErrorKind::Overflow, ""},
      {"gamma", F(5e-324), ErrorKind::Overflow, ""},
      {"lgamma", I(0), ErrorKind::Value, domain},
      {"lgamma", I(-2), ErrorKind::Value, domain},
      {"lgamma", F(1e308), ErrorKind::Overflow, ""},
      {"nosuch", F(1.0), ErrorKind::Unsupported, "math.nosuch"},
      {"nosuch", S("1"), ErrorKind::Type, "a number is required"},
      {"sqrt", C(1, 0), ErrorKind::Type, "a number is required"},
      {"exp", ten_to(400), ErrorKind::Overflow, ""},  // the conversion fails
  };
  for (const auto& c : cases) EXPECT_TRUE(Fails(math_call(c.name, c.arg), c.kind, c.message)) << c.name << "(" << show(c.arg) << ")";
}

// The Lanczos sums must agree with the platform's own gamma functions to a few ulps
// over the whole range; a wrong coefficient or branch shows up at once.
TEST(MathGamma, AgreesWithReferenceAcrossTheRange) {
  std::mt19937_64 rng(12345);
  // The upper end stays below about 171.62, where gamma leaves the double range.
  std::uniform_real_distribution<double> dist(-170.0, 171.0);
  for (int i = 0; i < 2000; ++i) {
    const double x = dist(rng);
    // Zero and the negative integers are poles, where math_gamma reports an error that the
    // assertion below would not accept.
    if (x == std::trunc(x)) continue;
    const double ref = std::tgamma(x);
    auto g = math_gamma(x);
    ASSERT_TRUE(g.ok()) << x;
    if (ref == 0.0 || std::isinf(ref)) continue;
    // Dividing by the reference makes the tolerance relative, which is needed because gamma spans
    // hundreds of orders of magnitude over this range. That is also why a zero or infinite
    // reference is skipped first.
    EXPECT_NEAR(g.value() / ref, 1.0, 1e-13) << x;
    auto lg = math_lgamma(x);
    ASSERT_TRUE(lg.ok()) << x;
    // The tolerance is relative for large values and absolute below 1. A log-gamma of 300 allows
    // 3e-11, but near 1 and 2, where the function crosses zero, a purely relative bound would
    // shrink to nothing.
    EXPECT_NEAR(lg.value(), std::lgamma(x), 1e-13 * std::max(1.0, std::fabs(std::lgamma(x)))) << x;
  }
}

// Starts where the exact factorials of the next test end, and stops at 171, since gamma(171) =
// 170! is the last factorial that fits a double.
TEST(MathGamma, LargeIntegersFollowTheApproximation) {
  for (int n = 24; n <= 171; ++n) {
    auto g = math_gamma(n);
    ASSERT_TRUE(g.ok()) << n;
    EXPECT_NEAR(g.value() / std::tgamma(n), 1.0, 1e-13) << n;
  }
}

// gamma(n) is (n-1)!, so the product is compared before it is multiplied by n: at n = 5 it holds
// 24. The bound of 23 is where exact comparison stops being possible, because 22! still fits the
// 53-bit significand once its factors of two are removed and 23! does not.
TEST(MathGamma, IntegersUpTo23AreExactFactorials) {
  double factorial = 1.0;
  for (int n = 1; n <= 23; ++n) {
    auto g = math_gamma(n);
    ASSERT_TRUE(g.ok());
    EXPECT_EQ(g.value(), factorial) << n;
    factorial *= n;
  }
}

// Holds a result already computed while the table is built, so rows can call different functions;
// the complex square root test uses it for one-argument calls as well.
struct TwoArgCase {
  const char* what;
  ScriptResult got;
  ScriptValue want;
};

// An infinite side makes hypot infinite even beside a NaN, in either position. The subnormal row
// is a 3-4-5 triangle in units of the smallest double, whose squares would all underflow to zero
// without scaling. For atan2 the sign of a zero first argument picks between pi and -pi.
TEST(MathTwoArgs, Values) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const TwoArgCase cases[] = {
      {"hypot(3, 4)", math_hypot(I(3), I(4)), F(5.0)},
      {"hypot(inf, nan)", math_hypot(F(kInf), F(kNaN)), F(kInf)},
      {"hypot(nan, -inf)", math_hypot(F(kNaN), F(-kInf)), F(kInf)},
      {"hypot(nan, 1)", math_hypot(F(kNaN), I(1)), F(kNaN)},
      {"hypot(0, -0.0)", math_hypot(I(0), F(-0.0)), F(0.0)},
      {"hypot(-5, 0)", math_hypot(I(-5), I(0)), F(5.0)},
      {"hypot of subnormals", math_hypot(F(3 * tiny), F(4 * tiny)), F(5 * tiny)},
      {"copysign(3, -0.0)", math_copysign(I(3), F(-0.0)), F(-3.0)},
      {"copysign(-2.5, 1)", math_copysign(F(-2.5), I(1)), F(2.5)},
      {"atan2(0.0, -1)", math_atan2(F(0.0), I(-1)), F(3.141592653589793)},
      {"atan2(-0.0, -1)", math_atan2(F(-0.0), I(-1)), F(-3.141592653589793)},
  };
  for (const auto& c : cases) EXPECT_TRUE(Gives(c.got, c.want)) << c.what;
  // Near the top of the range the scaling keeps the squares finite.
  auto top = math_hypot(F(1e308), F(1e308));
  ASSERT_TRUE(top.ok());
  // Dividing by 1e308 turns the fixed tolerance into a relative one.
  EXPECT_NEAR(top.value().as_float() / 1e308, 1.4142135623730951, 4e-16);
  EXPECT_TRUE(Fails(math_hypot(I(1), S("x")), ErrorKind::Type, "a number is required"));
  EXPECT_TRUE(Fails(math_atan2(S("x"), I(1)), ErrorKind::Type, "a number is required"));
}

// The compensated norm is correctly rounded on random pairs and triples, checked
// against the exact value of the sum of squares.
TEST(MathVectorNorm, CorrectlyRoundedOnRandomInputs) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mant(0.0, 1.0);
  std::uniform_int_distribution<int> expo(-30, 30);
  int misrounded = 0;
  for (int i = 0; i < 3000; ++i) {
    // Alternates between pairs and triples; only the first n slots of v are filled and passed on.
    const std::size_t n = 2 + static_cast<std::size_t>(i % 2);
    double v[3];
    // vector_norm takes the largest element from its caller, so it is gathered along with the sum.
    double max = 0.0;
    Rational sum;
    for (std::size_t k = 0; k < n; ++k) {
      v[k] = std::ldexp(mant(rng), expo(rng));
      max = std::max(max, v[k]);
      // Every finite double is an exact fraction, so the sum of squares gathers no rounding error.
      Rational x = float_to_rational(v[k]).value();
      sum += x * x;
    }
    const double h = vector_norm(std::span<const double>(v, n), max, false);
    // h is correctly rounded when the exact root lies within half an ulp of h.
    Rational hr = float_to_rational(h).value();
    Rational half_ulp = float_to_rational((std::nextafter(h, kInf) - h) / 2).value();
    Rational lo = hr - half_ulp, hi = hr + half_ulp;
    // Compares squares to avoid taking a root: the true norm lies in [lo, hi] exactly when the sum
    // lies between lo² and hi², as neither bound is negative. For h = 5 the sum must be within a
    // hair of 25.
    if (!(lo * lo <= sum && sum <= hi * hi)) ++misrounded;
  }
  EXPECT_LE(misrounded, 3);  // a handful of near-ties may round either way
}

// The third argument is true just where the array contains a NaN, and the maximum passed leaves
// the NaN out. An infinite maximum is decided before the flag, so the mixed array gives infinity
// and not NaN.
TEST(MathVectorNorm, SpecialInputs) {
  const double one[] = {2.5};
  EXPECT_EQ(vector_norm(one, 2.5, false), 2.5);
  const double zeros[] = {0.0, 0.0, 0.0};
  EXPECT_EQ(vector_norm(zeros, 0.0, false), 0.0);
  const double with_inf[] = {kInf, kNaN};
  EXPECT_EQ(vector_norm(with_inf, kInf, true), kInf);
  const double with_nan[] = {1.0, kNaN};
  EXPECT_TRUE(std::isnan(vector_norm(with_nan, 1.0, true)));
}

// abs() of a Complex and math.hypot take one modulus: an infinity wins over a NaN, and
// only abs() refuses a modulus of finite parts past the largest double.
TEST(ComplexAbs, OneModulusForAbsAndHypot) {
  const struct {
    double re, im, modulus;
    bool overflows;
  } cases[] = {
      {3, -4, 5, false},
      {kInf, kNaN, kInf, false},
      {kNaN, -kInf, kInf, false},
      {1e308, 1e308, 1.4142135623730951e308, false},
      {1.5e308, 1e308, kInf, true},
      {-5, 0, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.re << " " << c.im);
    EXPECT_EQ(complex_abs(c.re, c.im), c.modulus);
    EXPECT_EQ(math_hypot(F(c.re), F(c.im)).value().as_float(), c.modulus);
    const ScriptResultOf<double> abs = complex_abs_or_overflow(c.re, c.im);
    EXPECT_EQ(abs.ok(), !c.overflows);
    if (abs.ok()) {
      EXPECT_EQ(abs.value(), c.modulus);
    }
  }
  EXPECT_TRUE(std::isnan(complex_abs(kNaN, 1.0)));
}

// On the negative real axis the sign of the zero imaginary part picks the root: -4 gives 2j, but
// -4-0j gives -2j. Other rows can be checked by squaring, as (1+2j)² = -3+4j. The last two sit at
// the ends of the double range, where adding the modulus to the real part would overflow or
// halving a subnormal would lose bits.
TEST(CmathSqrt, Values) {
  const TwoArgCase cases[] = {
      {"sqrt(-4)", cmath_sqrt(I(-4)), C(0.0, 2.0)},
      {"sqrt(-4-0j)", cmath_sqrt(C(-4.0, -0.0)), C(0.0, -2.0)},
      {"sqrt(4)", cmath_sqrt(F(4.0)), C(2.0, 0.0)},
      {"sqrt(0-0j)", cmath_sqrt(C(0.0, -0.0)), C(0.0, -0.0)},
      {"sqrt(-0.0+0j)", cmath_sqrt(C(-0.0, 0.0)), C(0.0, 0.0)},
      {"sqrt(2j)", cmath_sqrt(C(0.0, 2.0)), C(1.0, 1.0)},
      {"sqrt(-2j)", cmath_sqrt(C(0.0, -2.0)), C(1.0, -1.0)},
      {"sqrt(3+4j)", cmath_sqrt(C(3.0, 4.0)), C(2.0, 1.0)},
      {"sqrt(-3+4j)", cmath_sqrt(C(-3.0, 4.0)), C(1.0, 2.0)},
      {"sqrt(Fraction(9, 4))", cmath_sqrt(Q(9, 4)), C(1.5, 0.0)},
      {"sqrt of subnormal", cmath_sqrt(F(std::ldexp(1.0, -1074))), C(std::ldexp(1.0, -537), 0.0)},
      {"sqrt near the top", cmath_sqrt(C(-1.7976931348623157e308, 0.0)), C(0.0, 1.3407807929942596e154)},
  };
  for (const auto& c : cases) EXPECT_TRUE(Gives(c.got, c.want)) << c.what;
  const char* non_finite = "cmath.sqrt of an infinite or nan argument";
  EXPECT_TRUE(Fails(cmath_sqrt(F(kInf)), ErrorKind::Unsupported, non_finite));
  EXPECT_TRUE(Fails(cmath_sqrt(C(1.0, kNaN)), ErrorKind::Unsupported, non_finite));
  EXPECT_TRUE(Fails(cmath_sqrt(S("x")), ErrorKind::Type, "unsupported operand for sqrt"));
}

}  // namespace
}  // namespace ov
