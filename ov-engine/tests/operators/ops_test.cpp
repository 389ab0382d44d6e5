/*
 * Runs the arithmetic, comparison, membership and bit operators on script values and checks the
 * exact kind, value or error of each result. Most tests are tables of labelled rows holding an
 * operator, its operands and the expected outcome, which a loop passes to Gives for values or
 * Fails for errors. The rows concentrate on the places where kinds change: Int growing into BigInt
 * and coming back, integers and Fractions turning into Float, and Bool acting as 0 or 1. Size
 * limits, signed zeros, NaN and operand order are covered alongside, and two tests check laws over
 * many inputs instead of listed answers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "number_support.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"

namespace ov {
namespace {

using namespace testing_support;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

using BinaryOp = ScriptResult (*)(const ScriptValue&, const ScriptValue&);

// The expected value fixes the kind too: a row wanting I(2) fails if the operator returns F(2.0).
struct OpCase {
  const char* what;
  BinaryOp op;
  ScriptValue a, b;
  ScriptValue want;
};

// An empty message means the error must carry no text, not that the text is ignored.
struct OpErrorCase {
  const char* what;
  BinaryOp op;
  ScriptValue a, b;
  ErrorKind kind;
  // Owned, because some rows copy the message of an error made at run time.
  std::string message;
};

ScriptValue list(ValueVec items) { return value_new_list(std::move(items)); }
ScriptValue tuple(ValueVec items) { return value_new_tuple(std::move(items)); }
ScriptValue set(ValueVec items) { return value_new_set(std::move(items)); }
// ten_to(400) is the standard operand for conversion failures: doubles end near 1.8e308, so it has
// no finite Float form.
ScriptValue ten_to(unsigned long k) {
  ExactInt n;
  mpz_ui_pow_ui(n.get_mpz_t(), 10, k);
  return exact_int_to_value(n);
}
// Takes a BigInt, since it reads the operand with bigint_of, but may return an Int: negating 2^63
// gives INT64_MIN, which fits.
ScriptValue negated(const ScriptValue& big) { return exact_int_to_value(-bigint_of(big)); }

// Items of a List, Tuple or Set compared one by one with same_number.
::testing::AssertionResult GivesItems(const ScriptResult& r, Tag tag, const ValueVec& want) {
  if (!r.ok()) return ::testing::AssertionFailure() << "error '" << r.error().message() << "'";
  if (r.value().tag() != tag) return ::testing::AssertionFailure() << "kind " << tag_name(r.value().tag());
  // A Set is read through the same box as a List; a Tuple has its own. The tag passed in must
  // therefore be one of these three.
  const ValueVec& got = tag == Tag::Tuple ? tuple_box(r.value()).items : list_box(r.value()).items;
  if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " items";
  for (std::size_t i = 0; i < got.size(); ++i) {
    // Items are compared by position, for a Set as well, so the tests also fix the order in which
    // a Set keeps its items.
    if (!same_number(got[i], want[i])) return ::testing::AssertionFailure() << "item " << i << ": " << show(got[i]);
  }
  return ::testing::AssertionSuccess();
}

TEST(Arithmetic, IntegersPromoteAndComeBack) {
  // Results are judged by whether they fit, not by the operands. 2^32 * 2^31 is 2^63 and becomes a
  // BigInt, while the same product with a minus sign is exactly INT64_MIN and stays an Int. In
  // 2**70 + 0.5 the half disappears, because doubles of that size are 262144 apart.
  const OpCase cases[] = {
      {"INT64_MAX + 1", op_add, I(kMax), I(1), N("9223372036854775808")},
      {"2**63 - 1", op_sub, N("9223372036854775808"), I(1), I(kMax)},
      {"INT64_MIN - 1", op_sub, I(kMin), I(1), N("-9223372036854775809")},
      {"INT64_MIN * -1", op_mul, I(kMin), I(-1), N("9223372036854775808")},
      {"2**32 * 2**31", op_mul, I(std::int64_t{1} << 32), I(std::int64_t{1} << 31), N("9223372036854775808")},
      {"-(2**32) * 2**31", op_mul, I(-(std::int64_t{1} << 32)), I(std::int64_t{1} << 31), I(kMin)},
      {"2**64 - 2**64", op_sub, Pow2(64), Pow2(64), I(0)},
      {"2**70 * 2**70", op_mul, Pow2(70), Pow2(70), Pow2(140)},
      {"2**70 + True", op_add, Pow2(70), B(true), N("1180591620717411303425")},
      {"True + True", op_add, B(true), B(true), I(2)},
      {"True * 3", op_mul, B(true), I(3), I(3)},
      {"False - True", op_sub, B(false), B(true), I(-1)},
      {"3 + 0.5", op_add, I(3), F(0.5), F(3.5)},
      {"True + 0.5", op_add, B(true), F(0.5), F(1.5)},
      {"2**70 + 0.5", op_add, Pow2(70), F(0.5), F(std::ldexp(1.0, 70))},
      {"0.1 + 0.2", op_add, F(0.1), F(0.2), F(0.30000000000000004)},
      {"-0.0 - 0.0", op_sub, F(-0.0), F(0.0), F(-0.0)},
      {"inf * 0", op_mul, F(kInf), I(0), F(kNaN)},
  };
  for (const auto& c : cases) EXPECT_TRUE(Gives(c.op(c.a, c.b), c.want)) << c.what;
}

TEST(Arithmetic, ComplexAndFractions) {
  // A Fraction stays exact with Int, Bool and BigInt, becomes a Float next to a Float and a
  // Complex next to a Complex. 2^70 - 1/2 is (2^71 - 1)/2, which gives the long numerator. The
  // Complex product is (3 - 8) + (4 + 6)j, that is -5+10j.
  const OpCase cases[] = {
      {"(1+2j) + 1", op_add, C(1, 2), I(1), C(2, 2)},
      {"(1+2j) * (3+4j)", op_mul, C(1, 2), C(3, 4), C(-5, 10)},
      {"2 * (1+2j)", op_mul, I(2), C(1, 2), C(2, 4)},
      // A real operand takes part with imaginary part 0.0: 0 * inf is NaN.
      {"2.0 * complex(inf, 0)", op_mul, F(2.0), C(kInf, 0), C(kInf, kNaN)},
      {"1j - 2**70", op_sub, C(0, 1), Pow2(70), C(-std::ldexp(1.0, 70), 1)},
      {"Fraction(1, 2) + 1j", op_add, Q(1, 2), C(0, 1), C(0.5, 1)},
      {"Fraction(1, 2) + 1", op_add, Q(1, 2), I(1), Q(3, 2)},
      {"Fraction(1, 3) * 3 stays a Fraction", op_mul, Q(1, 3), I(3), Q(1)},
      {"Fraction(1, 2) - True", op_sub, Q(1, 2), B(true), Q(-1, 2)},
      {"2**70 - Fraction(1, 2)", op_sub, Pow2(70), Q(1, 2), Qs("2361183241434822606847", "2")},
      {"Fraction(1, 2) + 0.25", op_add, Q(1, 2), F(0.25), F(0.75)},
      {"0.25 * Fraction(1, 2)", op_mul, F(0.25), Q(1, 2), F(0.125)},
  };
  for (const auto& c : cases) EXPECT_TRUE(Gives(c.op(c.a, c.b), c.want)) << c.what;
}

TEST(Arithmetic, ExactProductCap) {
  // 2^k has k + 1 bits, so this product is 2^4194303 with exactly 4194304 bits, the largest size
  // allowed.
  auto just_fits = op_mul(Pow2(4194302), I(2));
  ASSERT_TRUE(just_fits.ok());
  EXPECT_EQ(exact_int_bit_length(bigint_of(just_fits.value())), 4194304u);
  const char* big = "an integer beyond 64 bits";
  // One more doubling gives 2^4194304, a single bit too many. The next row reaches the same number
  // from two equal halves.
  EXPECT_TRUE(Fails(op_mul(Pow2(4194303), I(2)), ErrorKind::Unsupported, big));
  EXPECT_TRUE(Fails(op_mul(Pow2(2097152), Pow2(2097152)), ErrorKind::Unsupported, big));
  // Sums have no cap.
  auto sum = op_add(Pow2(4194304), Pow2(4194304));
  ASSERT_TRUE(sum.ok());
  // The sum is 2^4194305, two bits longer than the largest product allowed.
  EXPECT_EQ(exact_int_bit_length(bigint_of(sum.value())), 4194306u);
}

// Fraction with Int takes its own path; it must agree with exact rational arithmetic
// in both operand orders, at the ends of the Int range and with Bools.
TEST(Arithmetic, FractionWithIntAgreesWithExactArithmetic) {
  // The fixed seed makes each run use the same numbers, so a failure can be repeated.
  std::mt19937_64 rng(99);
  const std::int64_t special[] = {0, 1, -1, 2, -6, kMax, kMin, 1000000007};
  const Rational fractions[] = {Rational(1, 3), Rational(-5, 6), Rational(0), Rational(7), Rational(-9, 4),
                                Rational(ExactInt("9223372036854775809"), ExactInt(6))};
  for (const Rational& q : fractions) {
    for (int i = 0; i < 40; ++i) {
      // The first eight rounds use the special values. The others shift a random 64-bit number
      // right by 0 to 59 places, which spreads the sizes from the full range down to -16 to 15.
      // The cast comes before the shift so that the sign is kept.
      const std::int64_t n = i < 8 ? special[i] : static_cast<std::int64_t>(rng()) >> (rng() % 60);
      const Rational rn(exact_int_from_i64(n));
      const ScriptValue fq = new_fraction_value(q), in = I(n);
      struct Expect {
        const char* what;
        ScriptResult got;
        // The expected side is computed by GMP's rational operators directly, independently of the
        // path under test.
        Rational want;
      } expects[] = {
          {"q + n", op_add(fq, in), q + rn}, {"n + q", op_add(in, fq), rn + q}, {"q - n", op_sub(fq, in), q - rn},
          {"n - q", op_sub(in, fq), rn - q}, {"q * n", op_mul(fq, in), q * rn}, {"n * q", op_mul(in, fq), rn * q},
      };
      for (auto& e : expects) {
        // same_number compares Fractions with GMP's equality, which expects reduced operands.
        e.want.canonicalize();
        EXPECT_TRUE(Gives(e.got, new_fraction_value(e.want))) << e.what << " q=" << q.get_str() << " n=" << n;
      }
    }
    // Bool takes part as 1 or 0. Multiplying by False gives the Fraction 0, not the Int 0.
    EXPECT_TRUE(Gives(op_sub(B(true), new_fraction_value(q)), new_fraction_value(Rational(1) - q)));
    EXPECT_TRUE(Gives(op_mul(new_fraction_value(q), B(false)), Q(0)));
  }
}

// Exact rational results share the integer cap: repeated squaring of a Fraction stops
// with the size refusal instead of exhausting memory.
TEST(Arithmetic, RationalResultCap) {
  const char* big = "an integer beyond 64 bits";
  ScriptValue x = Q(3, 2);
  int squarings = 0;
  // Computed one step ahead of x, so that when the loop stops x still holds the last result that
  // was accepted and r holds the refusal.
  ScriptResult r = op_mul(x, x);
  // The bound of 40 ends the loop even if no refusal comes; the count check below would then fail.
  while (r.ok() && squarings < 40) {
    x = r.value();
    ++squarings;
    r = op_mul(x, x);
  }
  EXPECT_TRUE(Fails(r, ErrorKind::Unsupported, big));
  EXPECT_EQ(squarings, 21);  // (3/2)^(2^21) has 3,323,870 bits in its numerator; one more passes the cap
  // The numerator is the part to watch, as powers of 3 grow faster than the powers of 2 in the
  // denominator.
  EXPECT_LE(exact_int_bit_length(fraction_of(x).get_num()), kExactIntBitCap);

  // 2^4194302 / 3: a 4194303-bit numerator.
  const ScriptValue at_cap = new_fraction_value(Rational(bigint_of(Pow2(4194302)), ExactInt(3)));
  // The numerator goes from 2^4194302 to 2^4194303, so it now has exactly 4194304 bits, and the
  // factor 3 below cannot cancel any of it.
  auto doubled = op_mul(at_cap, I(2));
  ASSERT_TRUE(doubled.ok());
  EXPECT_EQ(exact_int_bit_length(fraction_of(doubled.value()).get_num()), 4194304u);
  EXPECT_TRUE(Fails(op_mul(doubled.value(), I(2)), ErrorKind::Unsupported, big));
  // Unlike integer sums, sums of Fractions are held to the limit. This one would have the
  // numerator 2^4194304.
  EXPECT_TRUE(Fails(op_add(doubled.value(), doubled.value()), ErrorKind::Unsupported, big));
  // Dividing by 1/2 doubles the numerator, so division needs the same check as multiplication.
  EXPECT_TRUE(Fails(op_truediv(doubled.value(), Q(1, 2)), ErrorKind::Unsupported, big));
  // Results that shrink stay exact.
  EXPECT_TRUE(Gives(op_truediv(doubled.value(), doubled.value()), Q(1)));
  // The value is 2^4194303 / 3. An odd power of two leaves 2 when divided by 6, so the remainder
  // modulo 2 is 2/3.
  EXPECT_TRUE(Gives(op_mod(doubled.value(), I(2)), Q(2, 3)));
}

TEST(Arithmetic, Sequences) {
  EXPECT_TRUE(Gives(op_add(S("ab"), S("cd")), S("abcd")));
  EXPECT_TRUE(Gives(op_mul(S("ab"), I(3)), S("ababab")));
  // The accented letter takes several bytes in UTF-8 and has to be repeated whole. A count on the
  // left works like one on the right.
  EXPECT_TRUE(Gives(op_mul(I(2), S("é")), S("éé")));
  // A negative count acts like zero and gives an empty sequence, not an error.
  EXPECT_TRUE(Gives(op_mul(S("ab"), I(-3)), S("")));
  EXPECT_TRUE(GivesItems(op_add(list({I(1)}), list({I(2), I(3)})), Tag::List, {I(1), I(2), I(3)}));
  EXPECT_TRUE(GivesItems(op_add(tuple({I(1)}), tuple({F(2)})), Tag::Tuple, {I(1), F(2)}));
  EXPECT_TRUE(GivesItems(op_mul(list({I(1), I(2)}), I(2)), Tag::List, {I(1), I(2), I(1), I(2)}));
  EXPECT_TRUE(GivesItems(op_mul(I(0), list({I(1)})), Tag::List, {}));
  // Subtraction accepts Lists but produces a Set: the repeated 2 is kept once, and the order is
  // that of first appearance. Subtracting an empty Set below still removes duplicates.
  EXPECT_TRUE(GivesItems(op_sub(list({I(1), I(2), I(2), I(3)}), list({I(3)})), Tag::Set, {I(1), I(2)}));
  EXPECT_TRUE(GivesItems(op_sub(set({I(1), I(2)}), list({I(1)})), Tag::Set, {I(2)}));
  EXPECT_TRUE(GivesItems(op_sub(list({I(2), I(1), I(2)}), set({})), Tag::Set, {I(2), I(1)}));

  // Operands are never changed.
  ScriptValue left = list({I(1)});
  ASSERT_TRUE(op_add(left, list({I(2)})).ok());
  EXPECT_EQ(list_box(left).items.size(), 1u);
}

TEST(Arithmetic, Errors) {
  // A Bool is not accepted as a repeat count, although it acts as a number elsewhere, and neither
  // is a BigInt. A BigInt too large for a double gives a Type error next to a Complex but Overflow
  // next to a Float, so the two conversions must not be merged carelessly.
  const OpErrorCase cases[] = {
      {"Str * True", op_mul, S("a"), B(true), ErrorKind::Type, "unsupported operand for *"},
      {"Tuple * 2", op_mul, tuple({I(1)}), I(2), ErrorKind::Type, "unsupported operand for *"},
      {"Str * 2**70", op_mul, S("a"), Pow2(70), ErrorKind::Type, "unsupported operand for *"},
      {"Str + List", op_add, S("a"), list({}), ErrorKind::Type, "unsupported operand for +"},
      {"None + 1", op_add, ScriptValue::none(), I(1), ErrorKind::Type, "unsupported operand for +"},
      {"List - Tuple", op_sub, list({}), tuple({}), ErrorKind::Type, "unsupported operand for -"},
      {"Str - Str", op_sub, S("a"), S("a"), ErrorKind::Type, "unsupported operand for -"},
      {"Complex + Str", op_add, C(1, 0), S("a"), ErrorKind::Type, "unsupported operand for +"},
      {"Complex * huge BigInt", op_mul, C(1, 0), ten_to(400), ErrorKind::Type, "unsupported operand for *"},
      {"huge BigInt + 1.0", op_add, ten_to(400), F(1.0), ErrorKind::Overflow, ""},
      {"Fraction + Str", op_add, Q(1, 2), S("a"), ErrorKind::Type, "unsupported operand for +"},
      {"Str * 2**40 is refused, not allocated", op_mul, S("a"), I(std::int64_t{1} << 40), ErrorKind::Other, "MemoryError"},
      {"List * 2**40 is refused, not allocated", op_mul, list({I(1)}), I(std::int64_t{1} << 40), ErrorKind::Other,
       "MemoryError"},
  };
  for (const auto& c : cases) EXPECT_TRUE(Fails(c.op(c.a, c.b), c.kind, c.message)) << c.what;
}

TEST(TrueDivision, Values) {
  // Int / Int gives a Float even for whole quotients, whereas a Fraction divided by a Fraction or
  // an Int stays a Fraction, even when the answer is 2. Results too small for a double become zero
  // but keep their sign. The Complex case is (11 + 2j)/25, that is 0.44+0.08j.
  const OpCase cases[] = {
      {"1 / 2", op_truediv, I(1), I(2), F(0.5)},
      {"True / 2", op_truediv, B(true), I(2), F(0.5)},
      {"-1 / inf", op_truediv, I(-1), F(kInf), F(-0.0)},
      // Exact quotient rounded once: 10**400 / 10**399 never passes through a double.
      {"10**400 / 10**399", op_truediv, ten_to(400), ten_to(399), F(10.0)},
      {"1 / 10**400", op_truediv, I(1), ten_to(400), F(0.0)},
      {"-1 / 10**400", op_truediv, I(-1), ten_to(400), F(-0.0)},
      {"2**70 / -2**69", op_truediv, Pow2(70), negated(Pow2(69)), F(-2.0)},
      {"(1+2j) / (3+4j)", op_truediv, C(1, 2), C(3, 4), C(0.44, 0.08)},
      {"(1+2j) / 2", op_truediv, C(1, 2), I(2), C(0.5, 1)},
      {"1 / complex(nan, 0)", op_truediv, I(1), C(kNaN, 0), C(kNaN, kNaN)},
      {"Fraction(1, 2) / Fraction(1, 4)", op_truediv, Q(1, 2), Q(1, 4), Q(2)},
      {"3 / Fraction(3, 4)", op_truediv, I(3), Q(3, 4), Q(4)},
      {"Fraction(1, 2) / -2", op_truediv, Q(1, 2), I(-2), Q(-1, 4)},
      {"Fraction(1, 2) / 0.25", op_truediv, Q(1, 2), F(0.25), F(2.0)},
  };
  for (const auto& c : cases) EXPECT_TRUE(Gives(c.op(c.a, c.b), c.want)) << c.what;

  // Division by a Float zero of either sign is an error and not infinity. 10**400 / 3 overflows
  // because the quotient itself is out of range, while the row with 2.0 already fails when its
  // left operand is converted.
  const OpErrorCase errors[] = {
      {"1 / 0", op_truediv, I(1), I(0), ErrorKind::ZeroDivision, ""},
      {"1.0 / -0.0", op_truediv, F(1.0), F(-0.0), ErrorKind::ZeroDivision, ""},
      {"1 / False", op_truediv, I(1), B(false), ErrorKind::ZeroDivision, ""},
      {"2**70 / 0", op_truediv, Pow2(70), I(0), ErrorKind::ZeroDivision, ""},
      {"1j / 0", op_truediv, C(0, 1), I(0), ErrorKind::ZeroDivision, ""},
      {"Fraction(1, 2) / 0", op_truediv, Q(1, 2), I(0), ErrorKind::ZeroDivision, ""},
      {"Fraction(1, 2) / 0.0", op_truediv, Q(1, 2), F(0.0), ErrorKind::ZeroDivision, ""},
      {"10**400 / 3", op_truediv, ten_to(400), I(3), ErrorKind::Overflow, ""},
      {"huge / 2.0 fails to convert", op_truediv, ten_to(400), F(2.0), ErrorKind::Overflow, ""},
      {"Str / 1", op_truediv, S("a"), I(1), ErrorKind::Type, "unsupported operand for /"},
  };
  for (const auto& c : errors) EXPECT_TRUE(Fails(c.op(c.a, c.b), c.kind, c.message)) << c.what;
}

TEST(FloorDivision, Values) {
  // Quotients round down and the remainder takes the sign of the divisor: 7 // -2 is -4, since -4
  // * -2 + -1 is 7. INT64_MIN with -1 needs its own handling, because plain C++ division overflows
  // there and the true quotient is 2^63. For Fractions the quotient is an integer and the
  // remainder stays a Fraction. With an infinite divisor of the other sign the quotient is -1 and
  // the remainder is infinite.
  const OpCase cases[] = {
      {"7 // -2", op_floordiv, I(7), I(-2), I(-4)},
      {"7 % -2", op_mod, I(7), I(-2), I(-1)},
      {"-7 // 2", op_floordiv, I(-7), I(2), I(-4)},
      {"-7 % 2", op_mod, I(-7), I(2), I(1)},
      {"6 % -3", op_mod, I(6), I(-3), I(0)},
      {"INT64_MIN // -1", op_floordiv, I(kMin), I(-1), N("9223372036854775808")},
      {"INT64_MIN % -1", op_mod, I(kMin), I(-1), I(0)},
      {"INT64_MIN // 1", op_floordiv, I(kMin), I(1), I(kMin)},
      {"True // True", op_floordiv, B(true), B(true), I(1)},
      {"-2**70 // 3", op_floordiv, negated(Pow2(70)), I(3), N("-393530540239137101142")},
      {"-2**70 % 3", op_mod, negated(Pow2(70)), I(3), I(2)},
      {"2**70 % -3", op_mod, Pow2(70), I(-3), I(-2)},
      {"2**64 // 2**63", op_floordiv, Pow2(64), N("9223372036854775808"), I(2)},
      {"-7.5 % 2", op_mod, F(-7.5), I(2), F(0.5)},
      {"-7.5 // 2", op_floordiv, F(-7.5), I(2), F(-4.0)},
      {"0.0 // -1.0", op_floordiv, F(0.0), F(-1.0), F(-0.0)},
      {"0.0 % -1.0", op_mod, F(0.0), F(-1.0), F(-0.0)},
      {"-0.0 % 1.0", op_mod, F(-0.0), F(1.0), F(0.0)},
      {"-7.0 % inf", op_mod, F(-7.0), F(kInf), F(kInf)},
      {"-7.0 // inf", op_floordiv, F(-7.0), F(kInf), F(-1.0)},
      {"7.0 // inf", op_floordiv, F(7.0), F(kInf), F(0.0)},
      {"nan // 1.0", op_floordiv, F(kNaN), F(1.0), F(kNaN)},
      {"2**70 % 3.0", op_mod, Pow2(70), F(3.0), F(std::fmod(std::ldexp(1.0, 70), 3.0))},
      {"Fraction(7, 2) // 1", op_floordiv, Q(7, 2), I(1), I(3)},
      {"Fraction(-7, 2) // 1", op_floordiv, Q(-7, 2), I(1), I(-4)},
      {"Fraction(7, 2) % 1", op_mod, Q(7, 2), I(1), Q(1, 2)},
      {"Fraction(-7, 2) % 1", op_mod, Q(-7, 2), I(1), Q(1, 2)},
      {"7 % Fraction(-2)", op_mod, I(7), Q(-2), Q(-1)},
      {"Fraction(2**70) // Fraction(1, 2)", op_floordiv, Qs("1180591620717411303424"), Q(1, 2), Pow2(71)},
      {"Fraction(7, 2) // 0.5", op_floordiv, Q(7, 2), F(0.5), F(7.0)},
      {"Fraction(7, 2) % -2.0", op_mod, Q(7, 2), F(-2.0), F(-0.5)},
  };
  for (const auto& c : cases) EXPECT_TRUE(Gives(c.op(c.a, c.b), c.want)) << c.what;

  // The divisor is checked in each numeric kind, including a Fraction equal to zero. Complex
  // numbers have no remainder, so that is a Type error even with a divisor that isn't zero.
  const OpErrorCase errors[] = {
      {"1 // 0", op_floordiv, I(1), I(0), ErrorKind::ZeroDivision, ""},
      {"1 % 0.0", op_mod, I(1), F(0.0), ErrorKind::ZeroDivision, ""},
      {"2**70 % 0", op_mod, Pow2(70), I(0), ErrorKind::ZeroDivision, ""},
      {"Fraction(1, 2) // 0", op_floordiv, Q(1, 2), I(0), ErrorKind::ZeroDivision, ""},
      {"Fraction(1, 2) % Fraction(0)", op_mod, Q(1, 2), Q(0), ErrorKind::ZeroDivision, ""},
      {"Str // 1", op_floordiv, S("a"), I(1), ErrorKind::Type, "unsupported operand for //"},
      {"Complex % 1", op_mod, C(1, 0), I(1), ErrorKind::Type, "unsupported operand for %"},
      {"10**400 % 2.0", op_mod, ten_to(400), F(2.0), ErrorKind::Overflow, ""},
  };
  for (const auto& c : errors) EXPECT_TRUE(Fails(c.op(c.a, c.b), c.kind, c.message)) << c.what;
}

TEST(FloatDivmod, QuotientAndRemainderAgree) {
  // q is integral, r has the sign of y and |r| <= |y| (a tiny remainder of the other
  // sign plus y may round to y itself: -1e-300 % 2 is 2.0).
  const double xs[] = {7.5, -7.5, 1e300, -1e-300, 0.1, -3.0, 5e-324};
  const double ys[] = {2.0, -2.0, 0.1, -1e-300, 3.0, 1e300};
  for (double x : xs) {
    for (double y : ys) {
      auto r = float_divmod(x, y);
      ASSERT_TRUE(r.ok());
      const auto [q, m] = r.value();
      // Also rules out NaN, which never equals itself. 1e300 over -1e-300 is beyond the range of a
      // double, and an infinite quotient still passes because it equals its own floor.
      EXPECT_EQ(q, std::floor(q)) << x << " " << y;
      EXPECT_LE(std::fabs(m), std::fabs(y)) << x << " " << y;
      // Holds for a zero remainder too: -3.0 with 3.0 must give 0.0, although std::fmod returns
      // -0.0 there.
      EXPECT_EQ(std::signbit(m), std::signbit(y)) << x << " " << y;
    }
  }
  EXPECT_TRUE(Gives(op_mod(F(-1e-300), F(2.0)), F(2.0)));
  EXPECT_TRUE(Fails(float_divmod(1.0, -0.0), ErrorKind::ZeroDivision));
}

TEST(Negation, Values) {
  // Negating a Bool gives an Int. INT64_MIN and 2^63 turn into each other, so one direction grows
  // into a BigInt and the other shrinks back. Zeros change sign in Float and in both parts of a
  // Complex, which subtracting from 0 would not do: 0.0 - 0.0 is 0.0.
  struct Case {
    ScriptValue v, want;
  } cases[] = {
      {B(true), I(-1)},
      {B(false), I(0)},
      {I(kMin), N("9223372036854775808")},
      {N("9223372036854775808"), I(kMin)},
      {Pow2(70), negated(Pow2(70))},
      {F(-0.0), F(0.0)},
      {F(0.0), F(-0.0)},
      {C(1, -0.0), C(-1, 0.0)},
      {Q(1, 2), Q(-1, 2)},
  };
  for (const auto& c : cases) EXPECT_TRUE(Gives(op_neg(c.v), c.want)) << show(c.v);
  EXPECT_TRUE(Fails(op_neg(S("a")), ErrorKind::Type, "unsupported operand for unary -"));
  EXPECT_TRUE(Fails(op_neg(ScriptValue::none()), ErrorKind::Type, "unsupported operand for unary -"));
}

TEST(Comparison, Values) {
  // Any ordering against NaN is false, so "less or equal" can't be computed as "not greater".
  // Lists go by the first item that differs. For Sets the operators mean subset: {1} <= {1} holds,
  // but {1} < {1} doesn't, because < asks for a proper subset.
  const OpCase cases[] = {
      {"1 < 2", op_lt, I(1), I(2), B(true)},
      {"2 <= 2", op_le, I(2), I(2), B(true)},
      {"NaN < 1.0", op_lt, F(kNaN), F(1.0), B(false)},
      {"1.0 <= NaN", op_le, F(1.0), F(kNaN), B(false)},
      {"True < 1.5", op_lt, B(true), F(1.5), B(true)},
      {"1 <= 0.5", op_le, I(1), F(0.5), B(false)},
      {"2**70 < 1.0", op_lt, Pow2(70), F(1.0), B(false)},
      {"-2**70 <= 1", op_le, negated(Pow2(70)), I(1), B(true)},
      {"Fraction(1, 3) < Fraction(1, 2)", op_lt, Q(1, 3), Q(1, 2), B(true)},
      {"Fraction(1, 2) <= 0.5", op_le, Q(1, 2), F(0.5), B(true)},
      {"'ab' < 'b'", op_lt, S("ab"), S("b"), B(true)},
      {"[1, 2] < [1, 3]", op_lt, list({I(1), I(2)}), list({I(1), I(3)}), B(true)},
      {"{1} < {1}", op_lt, set({I(1)}), set({I(1)}), B(false)},
      {"{1} <= {1}", op_le, set({I(1)}), set({I(1)}), B(true)},
      {"{1} < {1, 2}", op_lt, set({I(1)}), set({I(1), I(2)}), B(true)},
      {"{} <= {}", op_le, set({}), set({}), B(true)},
      {"{3} <= {1, 2}", op_le, set({I(3)}), set({I(1), I(2)}), B(false)},
  };
  for (const auto& c : cases) EXPECT_TRUE(Gives(c.op(c.a, c.b), c.want)) << c.what;

  // Errors of the general order pass through unchanged.
  auto order_error = value_order(I(1), S("a"));
  ASSERT_FALSE(order_error.ok());
  // A Set against a List is refused with the symbol of the operator that was used, in contrast to
  // the last two rows, where both operators give the same message.
  const OpErrorCase errors[] = {
      {"{1} < [1]", op_lt, set({I(1)}), list({I(1)}), ErrorKind::Type, "unsupported operand for <"},
      {"[1] < {1}", op_lt, list({I(1)}), set({I(1)}), ErrorKind::Type, "unsupported operand for <"},
      {"[1] <= {1}", op_le, list({I(1)}), set({I(1)}), ErrorKind::Type, "unsupported operand for <="},
      {"1 < 'a'", op_lt, I(1), S("a"), order_error.error().kind(), std::string(order_error.error().message())},
      {"1 <= 'a'", op_le, I(1), S("a"), order_error.error().kind(), std::string(order_error.error().message())},
  };
  for (const auto& c : errors) EXPECT_TRUE(Fails(c.op(c.a, c.b), c.kind, c.message)) << c.what;
}

TEST(InPlaceAdd, ListsGrowInPlace) {
  ScriptValue xs = list({I(1), I(2)});
  // A second reference to the same box, used to see that the change reaches other holders of the
  // list.
  ScriptValue alias = xs;
  auto r = op_iadd(xs, tuple({I(3)}));
  ASSERT_TRUE(r.ok());
  // The result is the same box, not an equal copy. The right side may be a Tuple while the List
  // stays a List.
  EXPECT_EQ(r.value().box(), xs.box());
  EXPECT_EQ(list_box(alias).items.size(), 3u);
  // x += x appends the items it had before.
  ASSERT_TRUE(op_iadd(xs, xs).ok());
  EXPECT_TRUE(GivesItems(ScriptResult(alias), Tag::List, {I(1), I(2), I(3), I(1), I(2), I(3)}));

  ScriptValue n = I(2);
  // For kinds other than List the in-place form gives the same result as plain addition.
  EXPECT_TRUE(Gives(op_iadd(n, I(3)), I(5)));
  EXPECT_TRUE(Fails(op_iadd(xs, S("ab")), ErrorKind::Type, "unsupported operand for +"));
  ScriptValue t = tuple({I(1)});
  EXPECT_TRUE(GivesItems(op_iadd(t, tuple({I(2)})), Tag::Tuple, {I(1), I(2)}));
  // The Tuple was not extended in place: the result above has two items and the original still has
  // one.
  EXPECT_EQ(tuple_box(t).items.size(), 1u);
}

TEST(Membership, Values) {
  ScriptValue dict = value_new_dict({{S("k"), I(1)}});
  // For a Str the question is about substrings, so the empty string is found in each Str, the
  // empty one included. For a dict the keys are searched and not the values.
  struct Case {
    const char* what;
    ScriptValue container, item;
    bool want;
  } cases[] = {
      {"'' in 'abc'", S("abc"), S(""), true},
      {"'' in ''", S(""), S(""), true},
      {"'bc' in 'abc'", S("abc"), S("bc"), true},
      {"'x' in 'abc'", S("abc"), S("x"), false},
      {"key in dict", dict, S("k"), true},
      {"value in dict", dict, I(1), false},
      {"2 in [1, 2]", list({I(1), I(2)}), I(2), true},
      {"3 in (1, 2)", tuple({I(1), I(2)}), I(3), false},
      {"1 in {1}", set({I(1)}), I(1), true},
  };
  for (const auto& c : cases) EXPECT_TRUE(Gives(op_contains(c.container, c.item), B(c.want))) << c.what;
  EXPECT_TRUE(Fails(op_contains(S("abc"), I(1)), ErrorKind::Type, "a str is required"));
  // The error for a container that can't be iterated must be the one value_iter_collect gives, so
  // it is fetched at run time and not written out.
  auto not_iterable = value_iter_collect(I(5));
  ASSERT_FALSE(not_iterable.ok());
  EXPECT_TRUE(Fails(op_contains(I(5), I(1)), not_iterable.error().kind(), not_iterable.error().message()));
}

TEST(IntegerBits, AndOneAndShiftOne) {
  // Negative numbers behave as in two's complement without a width limit. The low bit of -3 is 1,
  // and shifting rounds down, so -5 >> 1 is -3 and -1 >> 1 stays -1. Shifting -2**64 gives
  // INT64_MIN, which must come back as an Int, while one less remains a BigInt.
  struct Case {
    const char* what;
    ScriptResult got;
    ScriptValue want;
  } cases[] = {
      {"-3 & 1", op_bitand_one(I(-3)), I(1)},
      {"-4 & 1", op_bitand_one(I(-4)), I(0)},
      {"True & 1", op_bitand_one(B(true)), I(1)},
      {"2**70 + 1 & 1", op_bitand_one(N("1180591620717411303425")), I(1)},
      {"-2**70 - 1 & 1", op_bitand_one(N("-1180591620717411303425")), I(1)},
      {"-1 >> 1", op_rshift_one(I(-1)), I(-1)},
      {"1 >> 1", op_rshift_one(I(1)), I(0)},
      {"-5 >> 1", op_rshift_one(I(-5)), I(-3)},
      {"True >> 1", op_rshift_one(B(true)), I(0)},
      {"2**64 >> 1", op_rshift_one(Pow2(64)), N("9223372036854775808")},
      {"-2**64 >> 1", op_rshift_one(negated(Pow2(64))), I(kMin)},
      {"-2**64 - 1 >> 1", op_rshift_one(N("-18446744073709551617")), N("-9223372036854775809")},
  };
  for (const auto& c : cases) EXPECT_TRUE(Gives(c.got, c.want)) << c.what;
  // A whole value is not enough: the Float 1.0 and the Fraction 1 are both refused, since the
  // operators go by kind.
  EXPECT_TRUE(Fails(op_bitand_one(F(1.0)), ErrorKind::Type, "unsupported operand for &"));
  EXPECT_TRUE(Fails(op_rshift_one(Q(1)), ErrorKind::Type, "unsupported operand for >>"));
}

TEST(IntegerResults, CapAndIntegralDoubles) {
  ExactInt at_cap;
  mpz_setbit(at_cap.get_mpz_t(), 4194303);  // 4194304 bits
  EXPECT_TRUE(exact_int_result(at_cap).ok());
  // Doubling adds the bit that passes the limit. The negative case shows that the size is measured
  // without the sign.
  EXPECT_TRUE(Fails(exact_int_result(at_cap * 2), ErrorKind::Unsupported, "an integer beyond 64 bits"));
  EXPECT_TRUE(Fails(exact_int_result(at_cap * -2), ErrorKind::Unsupported, "an integer beyond 64 bits"));
  EXPECT_TRUE(Gives(exact_int_result(ExactInt(-5)), I(-5)));

  // The input must be a whole double. The two neighbours of the Int range differ: -2^63 fits an
  // Int, but 2^63 needs a BigInt. The double 1e300 is not exactly 10^300, so its expected value is
  // derived from the double itself and not from decimal digits.
  struct Case {
    double x;
    ScriptValue want;
  } cases[] = {
      {-0.0, I(0)},
      {4.0, I(4)},
      {-9223372036854775808.0, I(kMin)},
      {9223372036854775808.0, N("9223372036854775808")},
      {-1e19, N("-10000000000000000000")},
      {1e300, exact_int_to_value(float_to_rational(1e300).value().get_num())},
  };
  for (const auto& c : cases) EXPECT_TRUE(Gives(ScriptResult(float_to_int_value(c.x)), c.want)) << c.x;
}

}  // namespace
}  // namespace ov
