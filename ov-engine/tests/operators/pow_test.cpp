/*
 * Checks the power operator by calling op_pow on pairs of operands and comparing what comes back
 * with an expected value or an expected error. Two tables drive most of the checks, one for
 * results and one for failures; the tests after them sit on the size limits for exact results and
 * on the complex root of a negative Float. The kernels exact_int_pow and float_pow are also called
 * directly, the first with exponents up to UINT64_MAX. The short value builders and the Gives and
 * Fails checks come from testing_support, and the tests share nothing but two constants.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "number_support.hpp"
#include "ov/ops.hpp"

namespace ov {
namespace pow_test {

using namespace testing_support;

// NaN is unequal to itself, so the row that wants NaN back can pass only if Gives matches two NaNs
// by something other than plain equality.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct PowCase {
  const char* what;
  ScriptValue base, exponent;
  ScriptValue want;
};

// The expected kind follows the operands: 2 ** -1 wants the Float 0.5, but 2 ** Fraction(-2) wants
// the exact Fraction 1/4. Integer powers stay exact past 64 bits: 3 ** 40 is 12157665459056928801,
// above the Int maximum of 9223372036854775807, while (-3) ** 39 still fits.
TEST(Pow, Values) {
  // Exponents around 2**32 catch a cut to 32 bits: 4294967296 would become 0, and 0 ** 0 is 1
  // where the row wants 0. Bases 0, 1 and -1 also take exponents beyond 64 bits, because their
  // powers never grow; for -1 only the parity of the exponent counts, and 1180591620717411303425
  // is 2**70 + 1, so odd.
  const PowCase cases[] = {
      {"2 ** -1", I(2), I(-1), F(0.5)},
      {"0 ** 0", I(0), I(0), I(1)},
      {"NaN ** 0", F(kNaN), I(0), F(1.0)},
      {"1.0 ** NaN", F(1.0), F(kNaN), F(1.0)},
      {"2.0 ** NaN", F(2.0), F(kNaN), F(kNaN)},
      {"(-1) ** 4294967297", I(-1), N("4294967297"), I(-1)},
      {"(-1) ** 4294967296", I(-1), I(4294967296), I(1)},
      {"0 ** 4294967296", I(0), I(4294967296), I(0)},
      {"2 ** 100", I(2), I(100), N("1267650600228229401496703205376")},
      {"2 ** 62", I(2), I(62), I(std::int64_t{1} << 62)},
      {"2 ** 63", I(2), I(63), N("9223372036854775808")},
      {"(-2) ** 63 is the smallest Int", I(-2), I(63), I(std::numeric_limits<std::int64_t>::min())},
      {"(-3) ** 39", I(-3), I(39), I(-4052555153018976267)},
      {"3 ** 40 overflows into exact", I(3), I(40), N("12157665459056928801")},
      {"True ** 2", B(true), I(2), I(1)},
      {"2 ** True", I(2), B(true), I(2)},
      {"BigInt ** 2", Pow2(70), I(2), Pow2(140)},
      {"2 ** BigInt with base 1", I(1), Pow2(70), I(1)},
      {"(-1) ** odd BigInt", I(-1), N("1180591620717411303425"), I(-1)},
      {"BigInt ** -1", Pow2(70), I(-1), F(std::ldexp(1.0, -70))},
      {"BigInt 0-base stays 0", I(0), Pow2(70), I(0)},
      {"Int -4 ** 0.5 is complex", I(-4), F(0.5), C(1.2246467991473532e-16, 2.0)},
      {"Fraction(1, 2) ** -2", Q(1, 2), I(-2), Q(4)},
      {"Fraction(-2, 3) ** 3", Q(-2, 3), I(3), Q(-8, 27)},
      {"Fraction(-2, 3) ** -3", Q(-2, 3), I(-3), Q(-27, 8)},
      {"Fraction(-2, 3) ** -2", Q(-2, 3), I(-2), Q(9, 4)},
      {"Fraction(0) ** 0", Q(0), I(0), Q(1)},
      {"-2 ** Fraction(-1)", I(-2), Q(-1), Q(-1, 2)},
      {"2 ** Fraction(3)", I(2), Q(3), I(8)},
      {"2 ** Fraction(-2)", I(2), Q(-2), Q(1, 4)},
      {"Fraction(2, 3) ** Fraction(-1)", Q(2, 3), Q(-1), Q(3, 2)},
      {"Fraction(1, 4) ** 0.5", Q(1, 4), F(0.5), F(0.5)},
      {"Fraction(1, 2) ** 2.0", Q(1, 2), F(2.0), F(0.25)},
      {"2.0 ** Fraction(3)", F(2.0), Q(3), F(8.0)},
      {"4 ** Fraction(1, 2)", I(4), Q(1, 2), F(2.0)},
      {"Fraction(1, 2) ** True", Q(1, 2), B(true), Q(1, 2)},
      {"complex zero ** 0", C(0, 0), I(0), C(1, 0)},
      {"(1+1j) ** 2 exactly", C(1, 1), I(2), C(0, 2)},
      {"(1+1j) ** -2", C(1, 1), I(-2), C(0, -0.5)},
      {"(1+1j) ** 3", C(1, 1), F(3.0), C(-2, 2)},
      {"2 ** (2+0j)", I(2), C(2, 0), C(4, 0)},
      {"complex zero ** 2.5", C(0, 0), C(2.5, 0), C(0, 0)},
      {"1.5 ** 2", F(1.5), I(2), F(2.25)},
      {"-inf ** 2", F(-kInf), I(2), F(kInf)},
  };
  for (const auto& c : cases) EXPECT_TRUE(Gives(op_pow(c.base, c.exponent), c.want)) << c.what;
}

struct PowErrorCase {
  const char* what;
  ScriptValue base, exponent;
  ErrorKind kind;
  const char* message;
};

// Size refusals and arithmetic failures are kept apart by kind: an exact result that would be too
// large is Unsupported, while a Float or Complex that leaves the double range, such as 1e200
// squared, is Overflow. In the last row 10**400 has no double value, so the conversion fails
// before any reciprocal could be taken.
TEST(Pow, Errors) {
  const char* big = "an integer beyond 64 bits";
  const PowErrorCase cases[] = {
      {"0 ** -1", I(0), I(-1), ErrorKind::ZeroDivision, ""},
      {"0.0 ** -1.0", F(0.0), F(-1.0), ErrorKind::ZeroDivision, ""},
      {"-0.0 ** -0.5", F(-0.0), F(-0.5), ErrorKind::ZeroDivision, ""},
      {"10.0 ** 400", F(10.0), I(400), ErrorKind::Overflow, ""},
      {"2 ** 4294967296", I(2), I(4294967296), ErrorKind::Unsupported, big},
      {"-2 ** 4294967296", I(-2), I(4294967296), ErrorKind::Unsupported, big},
      {"2 ** 4194305", I(2), I(4194305), ErrorKind::Unsupported, big},
      {"4 ** 2097153", I(4), I(2097153), ErrorKind::Unsupported, big},
      {"2 ** 2**70", I(2), Pow2(70), ErrorKind::Unsupported, big},
      {"2**70 ** 2**70", Pow2(70), Pow2(70), ErrorKind::Unsupported, big},
      {"2 ** Fraction(2**70)", I(2), Qs("1180591620717411303424"), ErrorKind::Unsupported, big},
      {"Fraction(1, 2) ** 100001", Q(1, 2), I(100001), ErrorKind::Unsupported, "an exact power beyond 100000"},
      {"Fraction(1, 2) ** -100001", Q(1, 2), I(-100001), ErrorKind::Unsupported, "an exact power beyond 100000"},
      {"Fraction(0) ** -1", Q(0), I(-1), ErrorKind::ZeroDivision, ""},
      {"0 ** Fraction(-1)", I(0), Q(-1), ErrorKind::ZeroDivision, ""},
      {"complex zero ** -1", C(0, 0), I(-1), ErrorKind::ZeroDivision, ""},
      {"complex zero ** 1j", C(0, 0), C(0, 1), ErrorKind::ZeroDivision, ""},
      {"complex zero ** -0.5", C(0, 0), F(-0.5), ErrorKind::ZeroDivision, ""},
      {"(1e200+0j) ** 2", C(1e200, 0), I(2), ErrorKind::Overflow, ""},
      {"(1e200+1j) ** 2.5", C(1e200, 1), F(2.5), ErrorKind::Overflow, ""},
      {"Int ** Str", I(2), S("x"), ErrorKind::Type, "unsupported operand for **"},
      {"Str ** Int", S("x"), I(2), ErrorKind::Type, "unsupported operand for **"},
      {"Str ** Fraction(2)", S("x"), Q(2), ErrorKind::Type, "unsupported operand for **"},
      {"Fraction ** Str", Q(1, 2), S("x"), ErrorKind::Type, "a number is required"},
      {"Complex ** Str", C(1, 1), S("x"), ErrorKind::Type, "unsupported operand for **"},
      {"None ** None", ScriptValue::none(), ScriptValue::none(), ErrorKind::Type, "unsupported operand for **"},
      {"huge BigInt ** -1.0 fails to convert", N(("1" + std::string(400, '0')).c_str()), F(-1.0),
       ErrorKind::Overflow, ""},
  };
  for (const auto& c : cases) EXPECT_TRUE(Fails(op_pow(c.base, c.exponent), c.kind, c.message)) << c.what;
}

TEST(Pow, ExactIntCapBoundary) {
  // 2 has 2 bits, so the size estimate is (2 - 1) * 4194304, exactly the cap and still accepted.
  // The result is a one followed by 4194304 zero bits, hence the bit length of 4194305.
  auto at_cap = op_pow(I(2), I(4194304));
  ASSERT_TRUE(at_cap.ok());
  ASSERT_TRUE(at_cap.value().is(Tag::BigInt));
  EXPECT_EQ(exact_int_bit_length(bigint_of(at_cap.value())), 4194305u);

  // 4 has 3 bits: (3 - 1) * 2097152 is exactly the cap.
  auto four = exact_int_pow(ExactInt(4), 2097152);
  ASSERT_TRUE(four.ok());
  EXPECT_EQ(exact_int_bit_length(bigint_of(four.value())), 4194305u);
  // The sign does not change the estimate: 4 has 3 bits and 2 * 2097153 is 4194306, just past the
  // cap.
  EXPECT_TRUE(Fails(exact_int_pow(ExactInt(-4), 2097153), ErrorKind::Unsupported, "an integer beyond 64 bits"));
  // Refused by the size rule alone, for exponents no machine could compute.
  EXPECT_TRUE(Fails(exact_int_pow(ExactInt(3), UINT64_MAX), ErrorKind::Unsupported, "an integer beyond 64 bits"));
  // A magnitude of 1 has one bit, so the estimate is 0 for every exponent and even UINT64_MAX
  // passes. That exponent is odd, which keeps the minus sign.
  EXPECT_TRUE(Gives(exact_int_pow(ExactInt(-1), UINT64_MAX), I(-1)));
  EXPECT_TRUE(Gives(exact_int_pow(ExactInt(-5), 3), I(-125)));
}

// A Fraction power is capped by the size of its result, not only by its exponent.
TEST(Pow, FractionResultSizeIsCapped) {
  // 2**41 has 42 bits, giving 41 * 100000 = 4100000, under the cap of 4194304; 2**42 gives 4200000
  // and is refused. The numerator and the denominator are each tested, and a negative exponent
  // swaps them, so 2**42 / 3 is refused for its new denominator.
  struct Case {
    const char* what;
    ScriptValue base;
    // Stays at 100000 either way, the largest exponent a Fraction accepts, so that a refusal here
    // can come only from the size of the result.
    std::int64_t e;
    bool accepted;
  } cases[] = {
      {"2**41 numerator ** 100000", Qs("2199023255552"), 100000, true},
      {"2**42 numerator ** 100000", Qs("4398046511104"), 100000, false},
      {"2**42 denominator ** 100000", Qs("1", "4398046511104"), 100000, false},
      {"2**42 denominator ** -100000", Qs("4398046511104", "3"), -100000, false},
      {"2**41 denominator ** 100000", Qs("1", "2199023255552"), 100000, true},
  };
  for (const auto& c : cases) {
    auto r = op_pow(c.base, I(c.e));
    if (c.accepted) {
      ASSERT_TRUE(r.ok()) << c.what;
      EXPECT_TRUE(r.value().is(Tag::Fraction)) << c.what;
    } else {
      EXPECT_TRUE(Fails(r, ErrorKind::Unsupported, "an integer beyond 64 bits")) << c.what;
    }
  }
}

TEST(Pow, NegativeBaseFractionalExponentIsComplex) {
  // The principal cube root of -8 is wanted, 2 * (cos 60° + i sin 60°), about 1 + 1.732i, and not
  // the real root -2.
  auto r = op_pow(F(-8.0), F(1.0 / 3.0));
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(r.value().is(Tag::Complex));
  EXPECT_NEAR(r.value().as_complex().re, 1.0, 1e-15);
  EXPECT_DOUBLE_EQ(r.value().as_complex().im, 1.7320508075688772);
}

TEST(Pow, FloatPowKernel) {
  struct Case {
    double a, b, want;
  } cases[] = {
      {2.0, 0.5, std::sqrt(2.0)}, {-2.0, 3.0, -8.0}, {-0.0, 3.0, -0.0}, {kInf, -1.0, 0.0}, {0.5, kInf, 0.0},
  };
  for (const auto& c : cases) EXPECT_TRUE(Gives(float_pow(c.a, c.b), F(c.want))) << c.a << " ** " << c.b;
}

}  // namespace pow_test
}  // namespace ov
