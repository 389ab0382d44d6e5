/*
 * Checks the basic behaviour of script values: identity, truth, number conversions, shared
 * containers, borrows and variable cells. Number tests concentrate on the edges where a
 * representation changes, such as inline to big integer at 2^63 or finite to infinite at the top
 * of the double range. Expected numbers there are built from exact powers of two, so rounding in
 * the test itself cannot hide an error. Failures are examined as returned results, by kind or by
 * full error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ov/boxes.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"

#include "test_support.hpp"

namespace ov {
namespace {

TEST(ScriptValue, InlineKindsStayCompact) {
  // A complex holds two doubles, 16 bytes, which leaves 8 for the tag and its padding.
  EXPECT_LE(sizeof(ScriptValue), 24u);
  ScriptValue c = ScriptValue::from_complex(1.5, -2.0);
  ScriptValue copy = c;
  EXPECT_EQ(copy.as_complex().re, 1.5);
  EXPECT_EQ(copy.as_complex().im, -2.0);
}

// The cases mark both ends of the range where equal integers are also identical: -5 and 256 are
// inside, -6 and 257 outside.
TEST(ScriptValue, IdentityOfSmallIntsOnly) {
  struct Case {
    std::int64_t n;
    bool identical;
  } cases[] = {{256, true}, {257, false}, {-5, true}, {-6, false}, {0, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(value_is(ScriptValue::from_int(c.n), ScriptValue::from_int(c.n)), c.identical) << c.n;
  }
  ScriptValue f = ScriptValue::from_float(1.0);
  // A float is not identical even to itself, since it has no box to compare. Strings are compared
  // by box: a copy is identical, a new string with the same text is not.
  EXPECT_FALSE(value_is(f, f));
  ScriptValue s = value_new_str("ab");
  ScriptValue s2 = s;
  EXPECT_TRUE(value_is(s, s2));
  EXPECT_FALSE(value_is(s, value_new_str("ab")));
}

// Only a true zero or an empty container is false. NaN counts as non-zero, also as one part of a
// complex, while -0.0 counts as zero.
TEST(ScriptValue, Truth) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    ScriptValue v;
    bool truth;
  } cases[] = {
      {ScriptValue::none(), false},
      {ScriptValue::from_float(nan), true},
      {ScriptValue::from_complex(0.0, 0.0), false},
      {ScriptValue::from_complex(-0.0, 0.0), false},
      {ScriptValue::from_complex(0.0, nan), true},
      {new_fraction_value(Rational(0)), false},
      {value_new_str(""), false},
      {value_new_list({}), false},
      {value_new_tuple({}), false},
      {value_new_dict({}), false},
      {value_new_set({}), false},
      {value_new_function([](std::span<const ScriptValue>) -> ScriptResult { return ScriptValue(); }), true},
      {exact_int_to_value(pow2(70)), true},
  };
  for (const auto& c : cases) EXPECT_EQ(value_is_true(c.v), c.truth) << tag_name(c.v.tag());
}

// An integer that fits 64 bits must be stored as Int even when it comes from a big-integer result.
// The range is uneven: -2^63 fits, but 2^63 does not.
TEST(ScriptValue, IntegersFitInlineWhenTheyCan) {
  ScriptValue big = exact_int_to_value(pow2(63));
  EXPECT_TRUE(big.is(Tag::BigInt));
  ScriptValue back = exact_int_to_value(pow2(63) - 1);
  EXPECT_TRUE(back.is(Tag::Int));
  EXPECT_EQ(back.as_int(), std::numeric_limits<std::int64_t>::max());
  EXPECT_TRUE(exact_int_to_value(-pow2(63)).is(Tag::Int));
}

// A bool converts as 0 or 1, but a float is refused even when it is whole, and the error differs
// from that for an integer that is too wide.
TEST(ScriptValue, ToI64) {
  EXPECT_EQ(value_to_i64(ScriptValue::from_bool(true)).value(), 1);
  auto f = value_to_i64(ScriptValue::from_float(2.0));
  ASSERT_FALSE(f.ok());
  EXPECT_EQ(f.error(), ScriptError::type("an integer is required"));
  auto b = value_to_i64(exact_int_to_value(pow2(63)));
  ASSERT_FALSE(b.ok());
  EXPECT_EQ(b.error(), ScriptError::unsupported("an integer beyond 64 bits"));
}

TEST(ScriptValue, BigIntToFloatOverflowsExactlyAtTheRoundingEdge) {
  // The largest double is 2^1024 - 2^971, and half a step above it lies 2^1024 - 2^970. A tie
  // there rounds up to 2^1024, which is out of range, so the edge itself overflows while one less
  // rounds down to the largest double.
  ExactInt edge = pow2(1024) - pow2(970);
  auto over = value_to_float(exact_int_to_value(edge));
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().kind(), ErrorKind::Overflow);
  auto below = value_to_float(exact_int_to_value(edge - 1));
  ASSERT_TRUE(below.ok());
  EXPECT_EQ(below.value(), 1.7976931348623157e308);
  // Doubles just above 2^64 are 4096 apart, so the extra 1 is rounded away.
  EXPECT_EQ(value_to_float(exact_int_to_value(-(pow2(64) + 1))).value(), -18446744073709551616.0);
}

// The smallest positive double is 2^-1074. 3/2^1076 is three quarters of it and rounds up to it;
// 1/2^1075 is exactly half and goes to the even neighbour, 0. For 2^53 + 3 the neighbours are 2^53
// + 2 and 2^53 + 4, and the tie goes to the latter. A rational that is too large gives infinity,
// where a big integer gives an error.
TEST(ScriptValue, RationalToFloatRoundsToNearest) {
  struct Case {
    Rational r;
    double expected;
  } cases[] = {
      {Rational(1, 3), 0.3333333333333333},
      {Rational(-1, 3), -0.3333333333333333},
      {Rational(1, 10), 0.1},
      {Rational(ExactInt(3), pow2(1076)), std::ldexp(1.0, -1074)},
      {Rational(ExactInt(1), pow2(1075)), 0.0},
      {Rational(ExactInt(-1), pow2(1100)), -0.0},
      {Rational(pow2(1024)), std::numeric_limits<double>::infinity()},
      {Rational(ExactInt(1) + pow2(53)), 9007199254740992.0},  // tie goes to even
      {Rational(ExactInt(3) + pow2(53)), 9007199254740996.0},  // tie goes to even, upward
  };
  for (const auto& c : cases) {
    double got = rational_to_float(c.r);
    EXPECT_EQ(got, c.expected) << c.r.get_str();
    // 0.0 and -0.0 compare equal, so the sign of an underflowed result needs its own check.
    EXPECT_EQ(std::signbit(got), std::signbit(c.expected)) << c.r.get_str();
    // The same quotient with a common factor left in rounds the same.
    const ExactInt factor = pow2(70) * 3 + 7;
    // The factor is odd and wider than 64 bits, so it cannot be shifted out and both operands
    // become big integers.
    const double unreduced = quotient_to_float(ExactInt(c.r.get_num() * factor), ExactInt(c.r.get_den() * factor));
    EXPECT_EQ(unreduced, c.expected) << c.r.get_str();
    EXPECT_EQ(std::signbit(unreduced), std::signbit(c.expected)) << c.r.get_str();
  }
}

// A finite double is a whole number over a power of two, so converting it and back must return the
// same double, down to the smallest subnormal. Only the sign of -0.0 is lost, as a rational has a
// single zero.
TEST(ScriptValue, FloatToRationalIsExact) {
  EXPECT_EQ(float_to_rational(0.5).value(), Rational(1, 2));
  Rational tenth = float_to_rational(0.1).value();
  EXPECT_EQ(tenth.get_den(), pow2(55));
  EXPECT_EQ(rational_to_float(tenth), 0.1);
  EXPECT_EQ(float_to_rational(1e300).value().get_den(), 1);
  EXPECT_EQ(float_to_rational(-0.0).value(), Rational(0));
  EXPECT_EQ(float_to_rational(std::nan("")).error(), ScriptError::value("cannot convert NaN to integer ratio"));
  EXPECT_EQ(float_to_rational(-INFINITY).error().kind(), ErrorKind::Overflow);
  double sub = std::ldexp(1.0, -1074);
  EXPECT_EQ(rational_to_float(float_to_rational(sub).value()), sub);
}

// The imaginary part of a real number is a zero of the same kind, Int or Float. Fractions offer no
// real attribute. Conversion to complex reports failure as an empty optional, both for text and
// for an integer beyond the double range, such as 2^2000.
TEST(ScriptValue, RealImagAndComplex) {
  EXPECT_EQ(value_real(ScriptValue::from_bool(true)).value().as_int(), 1);
  EXPECT_TRUE(value_imag(ScriptValue::from_int(5)).value().is(Tag::Int));
  EXPECT_TRUE(value_imag(ScriptValue::from_float(2.5)).value().is(Tag::Float));
  EXPECT_EQ(value_real(new_fraction_value(Rational(1, 2))).error(),
            ScriptError::type("object has no attribute 'real'"));
  EXPECT_FALSE(value_to_complex(value_new_str("1")).has_value());
  EXPECT_FALSE(value_to_complex(exact_int_to_value(pow2(2000))).has_value());
  EXPECT_EQ(value_to_float(ScriptValue::from_complex(1, 0)).error(), ScriptError::type("a number is required"));
  EXPECT_EQ(value_to_float(new_fraction_value(Rational(pow2(1400)))).value(), INFINITY);
}

TEST(ScriptValue, SharedContainersSeeEachOthersChanges) {
  ScriptValue a = value_new_list({ScriptValue::from_int(1)});
  ScriptValue b = a;
  list_box(b).items.push_back(ScriptValue::from_int(2));
  EXPECT_EQ(container_size(a), 2u);
}

TEST(ScriptValue, BorrowConflictIsAnErrorNotAnAbort) {
  ScriptValue a = value_new_list({});
  // The reader is kept in scope so that its borrow is still open when the write is tried. The
  // clash comes back as an ordinary error result.
  auto reader = borrow_read(list_box(a).borrow);
  ASSERT_TRUE(reader.ok());
  auto writer = borrow_write(list_box(a).borrow);
  EXPECT_FALSE(writer.ok());
  EXPECT_EQ(writer.error().kind(), ErrorKind::Other);
}

TEST(ScriptValue, VariableCells) {
  CellRef cell = cell_new();
  // A new cell holds no value, and reading it before the first cell_set is an error, not None.
  EXPECT_EQ(cell_get(cell).error(), ScriptError::other("NameError"));
  ASSERT_TRUE(cell_set(cell, ScriptValue::from_int(7)).ok());
  EXPECT_EQ(cell_get(cell).value().as_int(), 7);
}

}  // namespace
}  // namespace ov
