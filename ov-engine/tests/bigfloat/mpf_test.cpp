/*
 * Checks mpf values in two layers: first the mpf functions called directly, then the general
 * operators, comparisons, repr and JSON that lead to them. The working precision belongs to the
 * thread and decides the kind of result: at 53 bits an operation gives a Float, above that an Mpf.
 * Tests that need more bits hold a PrecisionScope, and the others count on finding 53. Most
 * operands start as doubles stored exactly at 117 bits, so a rounding seen in a result comes from
 * the code under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "ov/exact.hpp"
#include "ov/compare.hpp"
#include "ov/convert.hpp"
#include "ov/json.hpp"
#include "ov/mpf.hpp"
#include "ov/ops.hpp"
#include "ov/text.hpp"
#include "ov/text.hpp"

#include "test_support.hpp"

namespace ov {
namespace {

// Sets this thread's precision for one test and puts 53 back afterwards.
class PrecisionScope {
 public:
  explicit PrecisionScope(std::uint64_t bits) { mpf_set_precision_for_tests(bits); }
  // Restores 53, not the earlier value, so scopes must not be nested: the end of an inner one
  // would leave the outer test at 53. As a destructor it also runs when an ASSERT returns early.
  ~PrecisionScope() { mpf_set_precision_for_tests(53); }
};

// With 53 bits or more the double is stored exactly, including -0.0, infinities and NaN; a smaller
// precision could round it.
MpfNumber number_from_double(double x, std::uint64_t precision = 117) {
  MpfNumber n(precision);
  mpfr_set_d(n.get(), x, MPFR_RNDN);
  return n;
}

ScriptValue mpf_value(double x) { return value_new_mpf(number_from_double(x)); }

// 1 + sum of 2^-k for the given k, exactly, at `precision` bits.
MpfNumber one_plus_powers(std::initializer_list<int> ks, std::uint64_t precision) {
  MpfNumber n(precision);
  mpfr_set_ui(n.get(), 1, MPFR_RNDN);
  for (int k : ks) {
    MpfNumber term(precision);
    mpfr_set_ui_2exp(term.get(), 1, -k, MPFR_RNDN);
    // Exact only while precision exceeds the largest k: {53, 150} needs 151 bits and gets 200. An
    // empty list gives plain 1.
    mpfr_add(n.get(), n.get(), term.get(), MPFR_RNDN);
  }
  return n;
}

TEST(Mpf, ToDoubleRoundsTheTopWordThenScales) {
  MpfNumber third(117);
  mpfr_set_ui(third.get(), 1, MPFR_RNDN);
  mpfr_div_ui(third.get(), third.get(), 3, MPFR_RNDN);

  MpfNumber negative_zero(117);
  mpfr_set_zero(negative_zero.get(), -1);

  MpfNumber huge(117);
  // Finite for MPFR but past the largest double, so the conversion is expected to give infinity,
  // not an error.
  mpfr_set_ui_2exp(huge.get(), 1, 2000, MPFR_RNDN);

  // Just above half the smallest subnormal: rounding to 53 bits first gives exactly half,
  // which then ties to the even zero.
  MpfNumber near_half_subnormal = one_plus_powers({60}, 117);
  // Multiplying by a power of two changes only the exponent, so the value is exactly (1 + 2^-60) *
  // 2^-1075. A single rounding would give 2^-1074; the 0.0 expected below pins the two steps.
  mpfr_mul_2si(near_half_subnormal.get(), near_half_subnormal.get(), -1075, MPFR_RNDN);

  // A tie at 53 bits is decided by the lower words.
  MpfNumber tie_even = one_plus_powers({53}, 200);
  // 1 + 2^-53 lies halfway between 1 and 1 + 2^-52. The extra 2^-150 is far below the top 64 bits,
  // so the result is right only if the lower words are looked at too.
  MpfNumber tie_sticky = one_plus_powers({53, 150}, 200);

  struct Case {
    const char* name;
    const MpfNumber* x;
    double expected;
  } cases[] = {
      {"1/3", &third, 0.3333333333333333},
      {"-0", &negative_zero, 0.0},
      {"2^2000", &huge, kInf},
      {"just above 2^-1075", &near_half_subnormal, 0.0},
      {"tie to even", &tie_even, 1.0},
      {"tie broken by a lower word", &tie_sticky, 1.0 + 0x1p-52},
  };
  for (const auto& c : cases) EXPECT_TRUE(same_bits(mpf_to_f64(*c.x), c.expected)) << c.name;

  MpfNumber negative = number_from_double(-2.5);
  EXPECT_EQ(mpf_to_f64(negative), -2.5);
  // NaN compares unequal even to itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(mpf_to_f64(number_from_double(kNan))));
  EXPECT_EQ(mpf_to_f64(number_from_double(-kInf)), -kInf);
}

TEST(Mpf, AtTheInitialPrecisionResultsAreFloats) {
  // Fails at once if an earlier test on this thread left another precision behind, since the kinds
  // checked below depend on it.
  ASSERT_EQ(mpf_precision(), 53u);
  auto r = mpf_operator(mpf_value(0.5), ScriptValue::from_int(1), "+");
  // The result is optional: empty means the operator is not for mpf at all, while a held result
  // may still be an error. Both are tested before the value is read.
  ASSERT_TRUE(r && r->ok());
  ASSERT_TRUE(r->value().is(Tag::Float));
  EXPECT_EQ(r->value().as_float(), 1.5);
  EXPECT_TRUE(mpf_neg(mpf_value(2.0)).is(Tag::Float));
  EXPECT_EQ(mpf_abs(mpf_value(-2.0)).as_float(), 2.0);
}

// A Complex on either side makes mpf_operator step aside with an empty answer. That differs from a
// Str or List operand, which the next test expects to give a Type error.
TEST(Mpf, NotApplicableWithoutMpfOrWithComplex) {
  EXPECT_FALSE(mpf_operator(ScriptValue::from_int(1), ScriptValue::from_float(2.0), "+"));
  EXPECT_FALSE(mpf_operator(mpf_value(1.0), ScriptValue::from_complex(1.0, 1.0), "+"));
  EXPECT_FALSE(mpf_operator(ScriptValue::from_complex(1.0, 1.0), mpf_value(1.0), "*"));
}

TEST(Mpf, OperatorResultsAndErrors) {
  const ScriptValue third = new_fraction_value(Rational(1, 3));
  // It needs 65 bits, so it is a BigInt; adding -1.0 must give exactly 2^64.
  const ScriptValue big = exact_int_to_value(ExactInt("18446744073709551617"));  // 2^64 + 1
  // kind and message count only when expected is empty, and a row without a message expects an
  // empty one. The power rows pin the edges: 0 to a negative power, -inf included, is a
  // ZeroDivision, 0 to the power 0 is 1, and 0 to a NaN power is 0. A negative base accepts the
  // exponent 3.0 but is refused for 1e10.
  struct Case {
    ScriptValue a;
    const char* op;
    ScriptValue b;
    std::optional<double> expected;  // nothing: the error below
    ErrorKind kind = ErrorKind::Value;
    const char* message = "";
  } cases[] = {
      {mpf_value(1.0), "+", value_new_str("x"), {}, ErrorKind::Type, "unsupported operand type(s) for +"},
      {value_new_list({}), "*", mpf_value(1.0), {}, ErrorKind::Type, "unsupported operand type(s) for *"},
      {mpf_value(1.0), "/", ScriptValue::from_int(0), {}, ErrorKind::ZeroDivision},
      {mpf_value(1.0), "/", ScriptValue::from_float(-0.0), {}, ErrorKind::ZeroDivision},
      {mpf_value(1.0), "/", ScriptValue::from_float(kNan), kNan},
      {mpf_value(1.0), "/", ScriptValue::from_float(kInf), 0.0},
      {mpf_value(1.0), "-", ScriptValue::from_bool(true), 0.0},
      {mpf_value(3.0), "*", third, 1.0},
      {mpf_value(-1.0), "+", big, 0x1p64},
      {mpf_value(0.1), "+", ScriptValue::from_float(0.2), 0.30000000000000004},
      {mpf_value(0.0), "**", ScriptValue::from_int(-1), {}, ErrorKind::ZeroDivision},
      {ScriptValue::from_int(0), "**", mpf_value(-0.5), {}, ErrorKind::ZeroDivision},
      {mpf_value(0.0), "**", ScriptValue::from_float(-kInf), {}, ErrorKind::ZeroDivision},
      {mpf_value(0.0), "**", ScriptValue::from_float(0.5), 0.0},
      {mpf_value(0.0), "**", ScriptValue::from_int(0), 1.0},
      {mpf_value(0.0), "**", ScriptValue::from_float(kNan), 0.0},
      {mpf_value(0.0), "**", ScriptValue::from_float(kInf), 0.0},
      {mpf_value(-8.0), "**", third, {}, ErrorKind::Unsupported, "a complex power (mpc) of a negative mpf"},
      {mpf_value(-kInf), "**", ScriptValue::from_float(0.5), {}, ErrorKind::Unsupported,
       "a complex power (mpc) of a negative mpf"},
      {ScriptValue::from_int(-2), "**", mpf_value(3.0), -8.0},
      {mpf_value(-2.0), "**", ScriptValue::from_float(1e10), {}, ErrorKind::Unsupported,
       "a complex power (mpc) of a negative mpf"},
      {ScriptValue::from_int(2), "**", mpf_value(-2.0), 0.25},
      {mpf_value(2.0), "**", ScriptValue::from_float(0.5), 1.4142135623730951},
      {mpf_value(4.0), "**", ScriptValue::from_float(1e10), kInf},
      {mpf_value(kNan), "**", ScriptValue::from_float(0.5), kNan},
  };
  for (const auto& c : cases) {
    auto r = mpf_operator(c.a, c.b, c.op);
    ASSERT_TRUE(r.has_value()) << c.op;
    if (c.expected) {
      ASSERT_TRUE(r->ok()) << c.op << " " << r->error().message();
      ASSERT_TRUE(r->value().is(Tag::Float)) << c.op;
      // Some rows expect NaN, which == would never match.
      EXPECT_TRUE(same_bits(r->value().as_float(), *c.expected)) << c.op << " gave " << r->value().as_float();
    } else {
      ASSERT_FALSE(r->ok()) << c.op;
      EXPECT_EQ(r->error(), ScriptError(c.kind, c.message)) << c.op;
    }
  }
}

TEST(Mpf, AboveFiftyThreeBitsResultsStayMpf) {
  PrecisionScope scope(100);
  auto r = mpf_operator(mpf_value(1.0), ScriptValue::from_int(3), "/");
  ASSERT_TRUE(r && r->ok());
  ASSERT_TRUE(r->value().is(Tag::Mpf));
  const MpfNumber& q = mpf_of(r->value());
  EXPECT_EQ(q.precision(), 100u);
  // The quotient is 1/3 rounded to 100 bits: within half an ulp.
  MpfNumber exact(400), err(400);
  mpfr_set_ui(exact.get(), 1, MPFR_RNDN);
  mpfr_div_ui(exact.get(), exact.get(), 3, MPFR_RNDN);
  mpfr_sub(err.get(), exact.get(), q.get(), MPFR_RNDN);
  mpfr_abs(err.get(), err.get(), MPFR_RNDN);
  // 1/3 lies between 2^-2 and 2^-1, so the last of its 100 bits weighs 2^-101 and half of that is
  // 2^-102.
  EXPECT_LE(mpfr_cmp_ui_2exp(err.get(), 1, -102), 0);
  EXPECT_TRUE(mpf_neg(r->value()).is(Tag::Mpf));
}

// At 54 bits the last kept bit of a number just above 1 weighs 2^-53, so an extra 2^-54 is an
// exact tie. 1 + 2^-54 falls back to 1, while 1 + 2^-53 + 2^-54 has an odd last bit and goes up to
// 1 + 2^-52.
TEST(Mpf, FitPrecisionTiesToEven) {
  struct Case {
    const char* name;
    MpfNumber x;
    MpfNumber expected;
  } cases[] = {
      {"tie, last kept bit even", one_plus_powers({54}, 120), one_plus_powers({}, 54)},
      {"tie, last kept bit odd", one_plus_powers({53, 54}, 120), one_plus_powers({52}, 54)},
      {"above the tie", one_plus_powers({54, 100}, 120), one_plus_powers({53}, 54)},
      {"fits already", one_plus_powers({53}, 120), one_plus_powers({53}, 54)},
  };
  for (const auto& c : cases) {
    MpfNumber fitted = mpf_fit_precision(c.x, 54);
    EXPECT_EQ(mpfr_cmp(fitted.get(), c.expected.get()), 0) << c.name;
    // The new precision is expected even when the number fitted already and its value did not
    // change.
    EXPECT_EQ(fitted.precision(), 54u) << c.name;
  }
  MpfNumber top(64);
  mpfr_set_inf(top.get(), 1);
  // All 64 bits of this number are ones, so cutting it to 10 rounds up to the next power of two,
  // beyond MPFR's largest exponent.
  mpfr_nextbelow(top.get());  // the largest finite number: rounding up carries out of range
  EXPECT_TRUE(mpfr_inf_p(mpf_fit_precision(top, 10).get()));
}

TEST(Mpf, Conversions) {
  EXPECT_FALSE(value_to_mpf(value_new_str("1")));
  // Refused although the imaginary part is zero: the kind decides, not the value.
  EXPECT_FALSE(value_to_mpf(ScriptValue::from_complex(1, 0)));
  EXPECT_FALSE(value_to_mpf(ScriptValue::none()));
  auto i = value_to_mpf(ScriptValue::from_int(INT64_MAX));
  ASSERT_TRUE(i);
  EXPECT_EQ(i->precision(), 64u);
  // 2^63 - 1 needs 63 bits; held at 53 it would have become 2^63.
  EXPECT_EQ(mpfr_get_si(i->get(), MPFR_RNDN), INT64_MAX);  // exact at 64 bits
  // This integer needs 74 bits, so neither route can hold it at 64; equality shows that text and
  // BigInt are rounded alike.
  MpfNumber from_text = mpf_from_decimal_text("-12345678901234567890123", 64);
  auto from_big = value_to_mpf(exact_int_to_value(ExactInt("-12345678901234567890123")));
  ASSERT_TRUE(from_big);
  EXPECT_EQ(mpfr_cmp(from_text.get(), from_big->get()), 0);
}

// An empty answer means no order exists, for NaN as well as for a Str. 10^400 is past the double
// range, so turning it into a double first would make it equal to infinity instead of smaller.
TEST(Mpf, ComparisonAndTruth) {
  struct Case {
    ScriptValue a, b;
    std::optional<Ordering> expected;
  } cases[] = {
      {mpf_value(1.0), ScriptValue::from_int(2), Ordering::Less},
      {mpf_value(-0.0), ScriptValue::from_float(0.0), Ordering::Equal},
      {mpf_value(kInf), exact_int_to_value(ExactInt("1" + std::string(400, '0'))), Ordering::Greater},
      {mpf_value(-kInf), mpf_value(-kInf), Ordering::Equal},
      {mpf_value(kNan), ScriptValue::from_int(1), std::nullopt},
      {mpf_value(1.0), value_new_str("1"), std::nullopt},
      {mpf_value(0.5), new_fraction_value(Rational(1, 2)), Ordering::Equal},
  };
  for (const auto& c : cases) EXPECT_EQ(mpf_value_cmp(c.a, c.b), c.expected);
  EXPECT_FALSE(mpf_is_true(mpf_value(-0.0)));
  EXPECT_TRUE(mpf_is_true(mpf_value(kNan)));
  EXPECT_TRUE(mpf_is_true(mpf_value(-kInf)));
}

TEST(Mpf, ReachedThroughTheOperatorsTruthFloatAndRepr) {
  const ScriptValue half = mpf_value(0.5);
  auto sum = op_add(half, ScriptValue::from_int(1));
  ASSERT_TRUE(sum.ok());
  EXPECT_TRUE(sum.value().is(Tag::Float));
  EXPECT_EQ(sum.value().as_float(), 1.5);
  auto bad = op_add(half, value_new_str("x"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), ScriptError::type("unsupported operand type(s) for +"));
  auto quotient = op_truediv(ScriptValue::from_int(1), mpf_value(0.0));
  ASSERT_FALSE(quotient.ok());
  EXPECT_EQ(quotient.error().kind(), ErrorKind::ZeroDivision);
  auto power = op_pow(mpf_value(2.0), ScriptValue::from_int(-2));
  ASSERT_TRUE(power.ok());
  EXPECT_EQ(power.value().as_float(), 0.25);
  auto negated = op_neg(half);
  ASSERT_TRUE(negated.ok());
  EXPECT_EQ(negated.value().as_float(), -0.5);
  // Ordering against a Str succeeds and answers false, while adding a Str above is an error.
  auto less = op_lt(half, value_new_str("x"));
  ASSERT_TRUE(less.ok());
  EXPECT_FALSE(value_is_true(less.value()));
  auto less_num = op_lt(half, ScriptValue::from_int(1));
  ASSERT_TRUE(less_num.ok());
  EXPECT_TRUE(value_is_true(less_num.value()));

  EXPECT_EQ(value_to_float(mpf_value(0.1)).value(), 0.1);
  EXPECT_FALSE(value_is_true(mpf_value(0.0)));
  EXPECT_TRUE(value_is_true(mpf_value(kNan)));
  EXPECT_EQ(value_repr(mpf_value(0.1)), "mpf('0.1')");
  {
    // The inner block ends the scope, so the raised precision covers only this division and its
    // repr.
    PrecisionScope scope(100);
    auto third = op_truediv(mpf_value(1.0), ScriptValue::from_int(3));
    ASSERT_TRUE(third.ok());
    EXPECT_TRUE(third.value().is(Tag::Mpf));
    // repr shows the nearest double, not the full precision
    EXPECT_EQ(value_repr(third.value()), "mpf('0.3333333333333333')");
  }
}

TEST(Mpf, EqualityOrderAndJson) {
  EXPECT_TRUE(value_eq(mpf_value(2.0), ScriptValue::from_int(2)));
  EXPECT_TRUE(value_eq(new_fraction_value(Rational(1, 2)), mpf_value(0.5)));
  EXPECT_FALSE(value_eq(mpf_value(kNan), mpf_value(kNan)));
  // Not equal although both stand for 1: an mpf never matches a Complex here, just as mpf_operator
  // declines the pair.
  EXPECT_FALSE(value_eq(mpf_value(1.0), ScriptValue::from_complex(1.0, 0.0)));
  EXPECT_FALSE(value_eq(mpf_value(1.0), value_new_str("1")));
  auto less = value_order(mpf_value(1.0), ScriptValue::from_float(1.5));
  ASSERT_TRUE(less.ok());
  EXPECT_EQ(less.value(), Ordering::Less);
  // Where mpf_value_cmp answers with nothing, value_order reports an error. This is the kind of
  // failure that value_order_is stores during a sort.
  auto nan = value_order(mpf_value(kNan), ScriptValue::from_int(1));
  ASSERT_FALSE(nan.ok());
  EXPECT_EQ(nan.error(), ScriptError::unsupported("nan or not a number"));
  EXPECT_EQ(write_json(value_to_json(mpf_value(0.1))), "0.1");
  // JSON has no way to write an infinity, so null takes its place.
  EXPECT_EQ(write_json(value_to_json(mpf_value(kInf))), "null");
}

// This thread works at 80 bits while the new one must start at 53. seen begins at 0 and
// stayed_float at false, so neither check can pass unless the thread really ran.
TEST(Mpf, EachThreadHasItsOwnPrecisionAndConstants) {
  PrecisionScope scope(80);
  std::uint64_t seen = 0;
  bool stayed_float = false;
  std::thread t([&] {
    seen = mpf_precision();
    // The general power fills this thread's constants cache, freed as the thread ends.
    auto r = mpf_operator(mpf_value(2.0), ScriptValue::from_float(0.5), "**");
    stayed_float = r && r->ok() && r->value().is(Tag::Float);
  });
  // The lambda writes to locals of this test by reference; joining first makes them safe to read
  // and keeps them alive long enough.
  t.join();
  EXPECT_EQ(seen, 53u);
  EXPECT_TRUE(stayed_float);
}

}  // namespace
}  // namespace ov
