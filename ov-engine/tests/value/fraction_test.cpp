/*
 * Checks how fraction_new builds exact fractions from text, from one number or from a numerator
 * and denominator. The helpers make and parse both end in fraction_new and hand back its result,
 * so a case can expect a value through Gives or an error kind and message through Fails. Text
 * cases cover the accepted grammar, the exponent limit and the wording of errors; value cases
 * cover argument types and the order in which they are checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "number_support.hpp"
#include "ov/fraction.hpp"

namespace ov {
namespace {

using namespace testing_support;

ScriptResult make(std::vector<ScriptValue> args) { return fraction_new(args); }
ScriptResult parse(std::string_view text) { return make({S(text)}); }

// Computes the power with GMP directly, so the expected values do not depend on the parser under
// test.
ScriptValue ten_to(unsigned long k) {
  ExactInt n;
  mpz_ui_pow_ui(n.get_mpz_t(), 10, k);
  return exact_int_to_value(n);
}

// Decimal text is read exactly, never through a double: 1.5E-3 is 15/10000, reduced to 3/2000.
// Leading zeros, a bare point on either side of the digits and surrounding Unicode blanks are
// accepted, and a negative zero becomes plain 0.
TEST(FractionText, Values) {
  struct Case {
    const char* text;
    ScriptValue want;
  } cases[] = {
      {"3/4", Q(3, 4)},
      {"  -6/8 ", Q(-3, 4)},
      {"+6/8", Q(3, 4)},
      {"0/5", Q(0)},
      {"007/0014", Q(1, 2)},
      {"0.1", Q(1, 10)},
      {"-1.25e2", Q(-125)},
      {"1.5E-3", Q(3, 2000)},
      {"5.", Q(5)},
      {".5", Q(1, 2)},
      {"-0", Q(0)},
      {"-0.0e-5", Q(0)},
      {"007", Q(7)},
      {"1e+3", Q(1000)},
      {"250e-3", Q(1, 4)},
      {"\t\n 2.5\r\x0b\x0c", Q(5, 2)},
      {"\xc2\xa0" "1/3" "\xe3\x80\x80", Q(1, 3)},          // no-break space, ideographic space
      {"\xe2\x80\xa8" "-2" "\xe2\x80\x8a", Q(-2)},          // line separator, hair space
      {"12345678901234567890123/1", Qs("12345678901234567890123")},
  };
  for (const auto& c : cases) EXPECT_TRUE(Gives(parse(c.text), c.want)) << "'" << c.text << "'";
}

// The limit applies to the exponent left after the fraction digits have been taken into account,
// and it is inclusive in both directions.
TEST(FractionText, ExponentLimit) {
  auto at_limit = parse("1e100000");
  ASSERT_TRUE(at_limit.ok());
  EXPECT_EQ(fraction_of(at_limit.value()).get_num(), bigint_of(ten_to(100000)));
  // The fraction digits count against the exponent: 0.5e100001 is 5e100000.
  auto shifted = parse("0.5e100001");
  ASSERT_TRUE(shifted.ok());
  EXPECT_EQ(fraction_of(shifted.value()).get_num(), 5 * bigint_of(ten_to(100000)));
  // A negative exponent puts the power of ten into the denominator, so that is the part compared
  // here.
  auto small = parse("1e-100000");
  ASSERT_TRUE(small.ok());
  EXPECT_EQ(fraction_of(small.value()).get_den(), bigint_of(ten_to(100000)));

  const char* beyond = "a decimal exponent beyond 100000";
  // 0.01e-99999 equals 1e-100001, one past the limit although the written exponent is within it.
  // The last two exponents sit at the ends of the 64-bit range, where negating or shifting them
  // carelessly could overflow. They are still reported as too large, whereas an exponent that does
  // not fit 64 bits is an invalid literal, as the next test shows.
  for (const char* text : {"1e100001", "1e-100001", "0.01e-99999", "1e-9223372036854775808", "1.5e9223372036854775807"}) {
    EXPECT_TRUE(Fails(parse(text), ErrorKind::Unsupported, beyond)) << text;
  }
}

// A sign is allowed only at the very front, blanks only around the whole text, and a decimal point
// or exponent cannot be combined with a slash. The quoted text follows the rules of a string's
// printed form: the control character is escaped, and text holding an apostrophe is put in double
// quotes.
TEST(FractionText, InvalidLiterals) {
  // The message quotes the text as it was passed, blanks included.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"6/-8", "Invalid literal for Fraction: '6/-8'"},
      {"3 /4", "Invalid literal for Fraction: '3 /4'"},
      {"/4", "Invalid literal for Fraction: '/4'"},
      {"3/", "Invalid literal for Fraction: '3/'"},
      {"1/2/3", "Invalid literal for Fraction: '1/2/3'"},
      {"1.5/2", "Invalid literal for Fraction: '1.5/2'"},
      {"", "Invalid literal for Fraction: ''"},
      {"   ", "Invalid literal for Fraction: '   '"},
      {".", "Invalid literal for Fraction: '.'"},
      {"+", "Invalid literal for Fraction: '+'"},
      {"1e", "Invalid literal for Fraction: '1e'"},
      {"1e+", "Invalid literal for Fraction: '1e+'"},
      {"e5", "Invalid literal for Fraction: 'e5'"},
      {"--1", "Invalid literal for Fraction: '--1'"},
      {"+-1", "Invalid literal for Fraction: '+-1'"},
      {"1_000", "Invalid literal for Fraction: '1_000'"},
      {"1 000", "Invalid literal for Fraction: '1 000'"},
      {"inf", "Invalid literal for Fraction: 'inf'"},
      {"nan", "Invalid literal for Fraction: 'nan'"},
      {"1.2.3", "Invalid literal for Fraction: '1.2.3'"},
      {"1e5e5", "Invalid literal for Fraction: '1e5e5'"},
      {"1e5.0", "Invalid literal for Fraction: '1e5.0'"},
      {"1e99999999999999999999", "Invalid literal for Fraction: '1e99999999999999999999'"},
      {"\xd9\xa3", "Invalid literal for Fraction: '\xd9\xa3'"},  // ARABIC-INDIC DIGIT THREE
      {" 1\x1f", "Invalid literal for Fraction: ' 1\\x1f'"},    // not white space here
      {"it's", "Invalid literal for Fraction: \"it's\""},
  };
  for (const auto& c : cases) EXPECT_TRUE(Fails(parse(c.text), ErrorKind::Value, c.message)) << "'" << c.text << "'";
  // A zero denominator is well-formed text, so it is a division error and not an invalid literal,
  // also when written as 000.
  EXPECT_TRUE(Fails(parse("1/0"), ErrorKind::ZeroDivision));
  EXPECT_TRUE(Fails(parse(" -1/000 "), ErrorKind::ZeroDivision));
}

// A float converts to the exact value it stores: 0.1 becomes 3602879701896397/2^55, not 1/10. With
// two arguments the result is their quotient, so 1/2 over 3/4 gives 2/3, and the sign of a
// negative denominator moves to the numerator.
TEST(FractionNew, FromValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<ScriptValue> args;
    ScriptValue want;
  } cases[] = {
      {"Fraction(1, 2)", {I(1), I(2)}, Q(1, 2)},
      {"Fraction(2, -4)", {I(2), I(-4)}, Q(-1, 2)},
      {"Fraction(1/2, 3/4)", {Q(1, 2), Q(3, 4)}, Q(2, 3)},
      {"Fraction(True, 2**70)", {B(true), Pow2(70)}, Qs("1", "1180591620717411303424")},
      {"Fraction(0)", {I(0)}, Q(0)},
      {"Fraction(True)", {B(true)}, Q(1)},
      {"Fraction(2**70)", {Pow2(70)}, Qs("1180591620717411303424")},
      {"Fraction(Fraction(3, 9))", {Q(1, 3)}, Q(1, 3)},
      {"Fraction(0.5)", {F(0.5)}, Q(1, 2)},
      {"Fraction(-0.0)", {F(-0.0)}, Q(0)},
      {"Fraction(0.1)", {F(0.1)}, Qs("3602879701896397", "36028797018963968")},
      {"Fraction(1e300)", {F(1e300)}, new_fraction_value(float_to_rational(1e300).value())},
  };
  for (auto& c : cases) EXPECT_TRUE(Gives(make(c.args), c.want)) << c.what;

  // A double as large as 1e300 is a whole number, so its denominator must be exactly 1.
  auto big = make({F(1e300)});
  ASSERT_TRUE(big.ok());
  EXPECT_EQ(fraction_of(big.value()).get_den(), 1);

  // Floats are accepted alone but not as one of two arguments. Argument types are checked before
  // the zero denominator, so ('x', 0) is a type error. NaN and infinity fail with different kinds,
  // Value and Overflow.
  struct ErrorCase {
    const char* what;
    std::vector<ScriptValue> args;
    ErrorKind kind;
    const char* message;
  } errors[] = {
      {"Fraction(1.5, 2)", {F(1.5), I(2)}, ErrorKind::Type, "unsupported operand for Fraction"},
      {"Fraction(1, 'x')", {I(1), S("x")}, ErrorKind::Type, "unsupported operand for Fraction"},
      {"Fraction(1, 0)", {I(1), I(0)}, ErrorKind::ZeroDivision, ""},
      {"Fraction(1, Fraction(0))", {I(1), Q(0)}, ErrorKind::ZeroDivision, ""},
      {"Fraction('x', 0): first argument first", {S("x"), I(0)}, ErrorKind::Type, "unsupported operand for Fraction"},
      {"Fraction([1])", {value_new_list({I(1)})}, ErrorKind::Type, "argument should be a string or a Rational instance"},
      {"Fraction(1j)", {C(0, 1)}, ErrorKind::Type, "argument should be a string or a Rational instance"},
      {"Fraction(None)", {ScriptValue::none()}, ErrorKind::Type, "argument should be a string or a Rational instance"},
      {"Fraction(nan)", {F(nan)}, ErrorKind::Value, "cannot convert NaN to integer ratio"},
      {"Fraction(-inf)", {F(-INFINITY)}, ErrorKind::Overflow, ""},
  };
  for (auto& c : errors) EXPECT_TRUE(Fails(make(c.args), c.kind, c.message)) << c.what;
}

// GMP compares rationals by numerator and denominator, so these match only if 2/4 and 50/100 were
// reduced to 1/2.
TEST(FractionNew, EqualValuesAreEqualFractions) {
  auto a = make({I(1), I(2)});
  auto b = parse("2/4");
  auto c = parse("0.50");
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  EXPECT_EQ(fraction_of(a.value()), fraction_of(b.value()));
  EXPECT_EQ(fraction_of(a.value()), fraction_of(c.value()));
}

}  // namespace
}  // namespace ov
