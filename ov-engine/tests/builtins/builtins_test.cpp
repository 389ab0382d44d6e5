/*
 * Runs the script language's built-in calls against tables that pair arguments with the text
 * expected. kind_outcome() flattens a value or an error into one string, so successes and refusals
 * stand in the same table. Small factories supply what the rows need: float lists, very wide
 * integers, and key functions that negate, tie or fail. Fsum is also held against an exact
 * rational sum on random input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/exact.hpp"
#include "ov/ops.hpp"
#include "ov/sym_value.hpp"
#include "ov/text.hpp"

#include "test_support.hpp"

namespace ov {
namespace {

ScriptValue floats(std::vector<double> xs) { return value_new_float_list(xs); }
// Takes decimal text because the rows need integers past 64 bits, such as 10^20 or one below
// INT64_MIN.
ScriptValue big(const std::string& digits) { return exact_int_to_value(ExactInt(digits)); }

// outcome() that also tells a BigInt result from an Int one.
std::string kind_outcome(const ScriptResult& r) {
  // ok() is asked before value(), so an error goes on to outcome(). Without the prefix a row could
  // check the digits of INT64_MAX + 1 but not that it left the Int type.
  if (r.ok() && r.value().is(Tag::BigInt)) return "BigInt " + value_repr(r.value());
  return outcome(r);
}

// Length counts characters, not bytes: the accented letter in the first row takes two bytes in
// UTF-8, so six bytes give 5. A dict counts its pairs.
TEST(Builtins, Len) {
  struct Case {
    ScriptValue x;
    const char* expected;
  } cases[] = {
      {S("h\xC3\xA9llo"), "5"},
      {S(""), "0"},
      {value_new_dict({{I(1), I(2)}, {I(3), I(4)}}), "2"},
      {value_new_tuple({I(1)}), "1"},
      {value_new_set({I(1), I(2), I(3)}), "3"},
      {I(3), "Type: object has no len()"},
      {ScriptValue::none(), "Type: object has no len()"},
  };
  for (const auto& c : cases) EXPECT_EQ(kind_outcome(builtin_len(c.x)), c.expected) << value_repr(c.x);
}

TEST(Builtins, Sum) {
  const ScriptValue absent = ScriptValue::absent();
  // Integer totals stay exact: INT64_MAX + 1 becomes a BigInt and does not wrap. Float totals need
  // more than plain addition, as ten times 0.1 added left to right gives 0.9999999999999999, not
  // 1.0. Two floats may reach inf, but a 401-digit integer met after a float is an Overflow error,
  // having no finite double.
  struct Case {
    ScriptValue items;
    ScriptValue start;
    const char* expected;
  } cases[] = {
      {list_of({}), absent, "0"},
      {list_of({}), I(5), "5"},
      {list_of({I(1), I(2), I(3)}), absent, "6"},
      {list_of({I(1), F(2.5)}), absent, "3.5"},
      {list_of({big("100000000000000000000"), big("100000000000000000000")}), absent, "BigInt 200000000000000000000"},
      {list_of({I(INT64_MAX), I(1)}), absent, "BigInt 9223372036854775808"},
      {floats(std::vector<double>(10, 0.1)), absent, "1.0"},
      {list_of({I(1), I(2)}), B(true), "4.0"},
      {list_of({B(true), B(true)}), absent, "2"},
      {list_of({list_of({I(1)}), list_of({I(2)})}), list_of({}), "[1, 2]"},
      {list_of({S("a"), S("b")}), S(""), "'ab'"},
      {list_of({I(1), S("a")}), absent, "Type: unsupported operand for +"},
      {list_of({F(1e308), F(1e308)}), absent, "inf"},
      {list_of({F(1.0), big("1" + std::string(400, '0'))}), absent, "Overflow: "},
      {list_of({I(1), value_new_tuple({})}), absent, "Type: unsupported operand for +"},
      {I(5), absent, "Type: object is not iterable"},
  };
  for (const auto& c : cases) EXPECT_EQ(kind_outcome(builtin_sum(c.items, c.start)), c.expected) << value_repr(c.items);
}

// Only differences of the step counter are compared, so steps charged earlier do not matter. Three
// integers cost three steps and two floats none. Each list is built between two readings, so
// building it must charge nothing either.
TEST(Builtins, SumExactPhaseChargesSteps) {
  const std::uint64_t before = step_budget().step_count;
  ASSERT_TRUE(builtin_sum(list_of({I(1), I(2), I(3)}), ScriptValue::absent()).ok());
  EXPECT_EQ(step_budget().step_count - before, 3u);
  const std::uint64_t mid = step_budget().step_count;
  ASSERT_TRUE(builtin_sum(floats({0.5, 0.25}), ScriptValue::absent()).ok());
  EXPECT_EQ(step_budget().step_count, mid) << "the float phase charges nothing";
}

TEST(Builtins, Fsum) {
  // In {1.0, 1e-16, 1e-16} each small term is below half the gap above 1.0 (about 1.11e-16) and
  // would vanish alone, yet together they pass it and lift the result. An overflow on the way must
  // not stick: 1e308 + 1e308 leaves the double range, but subtracting 1e308 brings it back.
  // Infinities of opposite sign give NaN.
  struct Case {
    std::vector<double> xs;
    double expected;
  } cases[] = {
      {std::vector<double>(10, 0.1), 1.0},
      {{1e100, 1.0, -1e100}, 1.0},
      {{}, 0.0},
      {{1.0, 1e-16, 1e-16}, 1.0000000000000002},
      {{kInf}, kInf},
      {{1.0, kInf}, kInf},
      {{-kInf, 5.0, -kInf}, -kInf},
      {{kInf, -kInf}, kNan},
      {{1.0, kNan}, kNan},
      {{kNan, kInf}, kNan},
      {{1e308, 1e308}, kInf},
      {{-1e308, -1e308}, -kInf},
      {{1e308, 1e308, -1e308}, 1e308},
      {{1.7976931348623157e308, 1e292, -1e292}, 1.7976931348623157e308},
      // Half-way between two doubles, pulled up by a lower partial.
      {{1.0, 0x1p-53, 0x1p-106}, 1.0000000000000002},
      {{1.0, 0x1p-53}, 1.0},
  };
  for (const auto& c : cases) {
    const double got = fsum_doubles(c.xs);
    // NaN compares unequal even to itself, so an expected NaN needs isnan().
    if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(got)) << got;
    else EXPECT_EQ(got, c.expected) << c.xs.size() << " items";
    auto r = builtin_fsum(floats(c.xs));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(got == r.value().as_float() || (std::isnan(got) && std::isnan(r.value().as_float())));
  }
  EXPECT_EQ(kind_outcome(builtin_fsum(list_of({S("a")}))), "Type: a number is required");
  EXPECT_EQ(kind_outcome(builtin_fsum(list_of({I(1), new_fraction_value(Rational(1, 2))}))), "1.5");
}

// The exact sum of doubles, rounded once: the reference for fsum.
double exact_reference(const std::vector<double>& xs) {
  // A finite double is a ratio of integers, so the running total is never rounded and the final
  // conversion rounds once. Infinities and NaN have no rational value, so xs must be finite.
  Rational total;
  for (double x : xs) total += float_to_rational(x).value();
  return rational_to_float(total);
}

TEST(Builtins, FsumIsCorrectlyRoundedOnRandomInput) {
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-60, 60);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<double> xs(1 + trial % 40);
    // Mixed signs and scales from 2^-60 to 2^60 spread the terms far wider than the 53 bits of a
    // double, so a sum that drops low bits on the way is likely to miss.
    for (double& x : xs) x = std::ldexp(mantissa(rng), exponent(rng));
    EXPECT_EQ(fsum_doubles(xs), exact_reference(xs)) << "trial " << trial;
  }
}

// The shortest argument sets the length, so the 3 finds no partner in the two-character string and
// is dropped. A single argument still yields one-element tuples.
TEST(Builtins, Zip) {
  struct Case {
    std::vector<ScriptValue> args;
    const char* expected;
  } cases[] = {
      {{list_of({I(1), I(2), I(3)}), S("ab")}, "[(1, 'a'), (2, 'b')]"},
      {{}, "[]"},
      {{list_of({I(1), I(2)})}, "[(1,), (2,)]"},
      {{list_of({I(1)}), I(5)}, "Type: object is not iterable"},
  };
  for (const auto& c : cases) EXPECT_EQ(kind_outcome(builtin_zip(c.args)), c.expected);
}

ScriptValue negate_key() {
  return value_new_function([](std::span<const ScriptValue> args) { return op_neg(args[0]); });
}
// Makes all items tie, so the output order shows only how ties are treated.
ScriptValue constant_key() {
  return value_new_function([](std::span<const ScriptValue>) -> ScriptResult { return ScriptValue::from_int(0); });
}
// Fails by returning an error, not by throwing; the calls that use the key must hand that error
// back.
ScriptValue failing_key() {
  return value_new_function([](std::span<const ScriptValue>) -> ScriptResult { return ScriptError::value("boom"); });
}

TEST(Builtins, Sorted) {
  // 1 and 1.0 compare equal, so their rows show the tie rule: input order going up, swapped with
  // reverse set. The sort by key differs and keeps input order both ways. NaN is refused, as it
  // has no place in an ordering, and a dict is sorted by its keys.
  struct Case {
    ScriptValue items;
    bool reverse;
    const char* expected;
  } cases[] = {
      {list_of({I(3), I(1), I(2)}), false, "[1, 2, 3]"},
      {list_of({I(1), F(1.0)}), true, "[1.0, 1]"},
      {list_of({I(1), F(1.0)}), false, "[1, 1.0]"},
      {list_of({S("b"), S("a")}), false, "['a', 'b']"},
      {list_of({I(1), S("a")}), false, "Type: '<' not supported"},
      {list_of({F(2.0), F(kNan)}), false, "Unsupported: nan"},
      {value_new_dict({{S("b"), I(1)}, {S("a"), I(2)}}), false, "['a', 'b']"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kind_outcome(builtin_sorted(c.items, c.reverse)), c.expected) << value_repr(c.items);
  }
}

TEST(Builtins, SortedWithKey) {
  const ScriptValue pairs = list_of({S("b"), S("a"), S("c")});
  // Keys decide the order but the items are returned: 1, 3, 2 have the keys -1, -3, -2, which sort
  // to -3, -2, -1 and give 3, 2, 1. The key has to be callable only when there is an item, so the
  // empty list accepts 3 as its key.
  struct Case {
    ScriptValue items;
    ScriptValue key;
    bool reverse;
    const char* expected;
  } cases[] = {
      {list_of({I(1), I(3), I(2)}), negate_key(), false, "[3, 2, 1]"},
      {list_of({I(1), I(3), I(2)}), negate_key(), true, "[1, 2, 3]"},
      {pairs, constant_key(), true, "['b', 'a', 'c']"},
      {pairs, constant_key(), false, "['b', 'a', 'c']"},
      {list_of({}), I(3), false, "[]"},
      {list_of({I(1)}), I(3), false, "Type: object is not callable"},
      {list_of({I(1)}), failing_key(), false, "Value: boom"},
  };
  for (const auto& c : cases) EXPECT_EQ(kind_outcome(builtin_sorted_key(c.items, c.key, c.reverse)), c.expected);
}

TEST(Builtins, SortIsStableOnManyEqualKeys) {
  ValueVec items;
  // Each tuple is (group, input index), and the sort sees only the group, so the index still tells
  // the original order. A short list could come out stable by luck; 200 items make that unlikely.
  for (int i = 0; i < 200; ++i) items.push_back(value_new_tuple({I(i % 3), I(i)}));
  const ScriptValue first_of = value_new_function([](std::span<const ScriptValue> args) -> ScriptResult {
    return tuple_box(args[0]).items[0];
  });
  const ScriptValue sorted = builtin_sorted_key(value_new_list(items), first_of, false).value();
  const ValueVec& out = list_box(sorted).items;
  for (std::size_t i = 1; i < out.size(); ++i) {
    const auto& a = tuple_box(out[i - 1]).items;
    const auto& b = tuple_box(out[i]).items;
    // Strict in both parts: (0, 198) before (1, 1) and (0, 0) before (0, 3) pass, while a swapped
    // or repeated tuple fails.
    const bool ordered = a[0].as_int() < b[0].as_int() || (a[0].as_int() == b[0].as_int() && a[1].as_int() < b[1].as_int());
    EXPECT_TRUE(ordered) << i;
  }
}

TEST(Builtins, MinMax) {
  // A single argument is the sequence to search, while several are compared with one another;
  // hence a lone 5 is not iterable. Of equal values the first is kept, so max of 1, 2.0, 2 is 2.0.
  // Comparisons with NaN are false, so whichever item comes first stays: nan, 1.0 gives nan and
  // 1.0, nan gives 1.0.
  struct Case {
    std::vector<ScriptValue> values;
    bool is_max;
    const char* expected;
  } cases[] = {
      {{I(1), F(2.0), I(2)}, true, "2.0"},
      {{F(2.0), I(2), I(1)}, false, "1"},
      {{list_of({})}, false, "Value: min() arg is an empty sequence"},
      {{list_of({})}, true, "Value: min() arg is an empty sequence"},
      {{}, true, "Value: min() arg is an empty sequence"},
      {{list_of({I(5)})}, true, "5"},
      {{I(5)}, true, "Type: object is not iterable"},
      {{floats({kNan, 1.0})}, false, "nan"},
      {{floats({1.0, kNan})}, false, "1.0"},
      {{I(1), S("a")}, true, "Type: '<' not supported"},
      {{S("b"), S("a"), S("c")}, false, "'a'"},
  };
  for (const auto& c : cases) EXPECT_EQ(kind_outcome(builtin_min_max(c.values, c.is_max)), c.expected);
}

TEST(Builtins, MinMaxWithKey) {
  // The key picks the item, but the item is returned: the smallest of -1, -3, -2 belongs to 3. An
  // empty sequence is reported ahead of a key that is not callable.
  struct Case {
    ScriptValue items;
    ScriptValue key;
    bool is_max;
    const char* expected;
  } cases[] = {
      {list_of({I(1), I(3), I(2)}), negate_key(), false, "3"},
      {list_of({I(1), I(3), I(2)}), negate_key(), true, "1"},
      {list_of({S("x"), S("y")}), constant_key(), true, "'x'"},
      {list_of({}), I(3), false, "Value: min() arg is an empty sequence"},
      {list_of({I(1)}), I(3), false, "Type: object is not callable"},
      {list_of({I(1), I(2)}), failing_key(), false, "Value: boom"},
  };
  for (const auto& c : cases) EXPECT_EQ(kind_outcome(builtin_min_max_key(c.items, c.key, c.is_max)), c.expected);
}

TEST(Builtins, Abs) {
  // INT64_MIN has no positive counterpart in 64 bits, so its result is a BigInt. A complex
  // magnitude cannot come from plain squaring, since 1e308 squared overflows although the result
  // fits. For 1.5e308 and 1e308 the magnitude itself, near 1.803e308, is past the largest double.
  struct Case {
    ScriptValue x;
    const char* expected;
  } cases[] = {
      {I(-5), "5"},
      {I(INT64_MIN), "BigInt 9223372036854775808"},
      {big("-9223372036854775809"), "BigInt 9223372036854775809"},
      {F(-0.0), "0.0"},
      {B(true), "1"},
      {ScriptValue::from_complex(3, 4), "5.0"},
      {ScriptValue::from_complex(1.5e308, 1e308), "Overflow: "},
      {ScriptValue::from_complex(1e308, 1e308), "1.4142135623730951e+308"},
      {ScriptValue::from_complex(kNan, kInf), "inf"},
      {ScriptValue::from_complex(kNan, 1.0), "nan"},
      {new_fraction_value(Rational(-3, 4)), "Fraction(3, 4)"},
      {S("x"), "Type: unsupported operand for abs"},
      {ScriptValue::none(), "Type: unsupported operand for abs"},
  };
  for (const auto& c : cases) EXPECT_EQ(kind_outcome(builtin_abs(c.x)), c.expected) << value_repr(c.x);
}

TEST(Builtins, Int) {
  // The two sides of the limit: 4300 digits are read and 4301 refused. A leading minus is not
  // counted as a digit.
  const std::string digits4300(4300, '7');
  const std::string digits4301(4301, '7');
  const std::string limit_text =
      "Value: Exceeds the limit (4300 digits) for integer string conversion: value has 4301 digits; use "
      "sys.set_int_max_str_digits() to increase the limit";
  // Outer white space, one sign, leading zeros and single underscores between digits are accepted.
  // Numbers are cut towards zero, not floored: -2.9 gives -2 and -7/2 gives -3. The literal before
  // 42 is split in two because a hex escape would otherwise take in the digits 4 and 2.
  struct Case {
    ScriptValue x;
    std::string expected;
  } cases[] = {
      {S(" -12 "), "-12"},
      {S("+0_1"), "1"},
      {S("007"), "7"},
      {S("\xE3\x80\x80" "42\xC2\xA0"), "42"},
      {S("1__0"), "Value: invalid literal for int() with base 10: '1__0'"},
      {S("_1"), "Value: invalid literal for int() with base 10: '_1'"},
      {S("1_"), "Value: invalid literal for int() with base 10: '1_'"},
      {S("1.5"), "Value: invalid literal for int() with base 10: '1.5'"},
      {S("\xD9\xA3"), "Value: invalid literal for int() with base 10: '\xD9\xA3'"},
      {S(""), "Value: invalid literal for int() with base 10: ''"},
      {S("+-1"), "Value: invalid literal for int() with base 10: '+-1'"},
      {S("1 2"), "Value: invalid literal for int() with base 10: '1 2'"},
      {S("0x10"), "Value: invalid literal for int() with base 10: '0x10'"},
      {S("-"), "Value: invalid literal for int() with base 10: '-'"},
      {S("99999999999999999999"), "BigInt 99999999999999999999"},
      {S("-9223372036854775808"), "-9223372036854775808"},
      {S("-" + digits4301), limit_text},
      {S(digits4301), limit_text},
      {F(2.9), "2"},
      {F(-2.9), "-2"},
      {F(1e20), "BigInt 100000000000000000000"},
      {F(kNan), "Value: cannot convert float NaN to integer"},
      {F(-kInf), "Overflow: "},
      {new_fraction_value(Rational(-7, 2)), "-3"},
      {B(true), "1"},
      {ScriptValue::from_complex(3, 0), "Type: unsupported operand for int"},
      {list_of({}), "Type: unsupported operand for int"},
  };
  for (const auto& c : cases) {
    // Cut to 40 characters so that a failing row with a 4301-digit operand stays readable.
    EXPECT_EQ(kind_outcome(builtin_int(c.x)), c.expected) << value_repr(c.x).substr(0, 40);
  }
  auto at_limit = builtin_int(S(digits4300));
  ASSERT_TRUE(at_limit.ok());
  EXPECT_TRUE(at_limit.value().is(Tag::BigInt));
  EXPECT_EQ(bigint_of(at_limit.value()), ExactInt(digits4300));
}

TEST(Builtins, IntOfExpressions) {
  // 10^30 + 1/2 has no exact double: a number node is truncated exactly.
  Rational r(ExactInt("2000000000000000000000000000001"), ExactInt(2));
  r.canonicalize();
  const ScriptValue half_past = new_sym_expr_value(SymExpr::number(r));
  const ScriptValue negative = new_sym_expr_value(SymExpr::number(Rational(-7, 2)));
  const ScriptValue pi = new_sym_expr_value(SymExpr::pi());
  const ScriptValue x = new_sym_expr_value(SymExpr::symbol("x"));
  // A number node is cut towards zero like a plain fraction, so -7/2 gives -3. pi has a numeric
  // value and gives 3; a free symbol has none and is refused.
  struct Case {
    ScriptValue x;
    const char* expected;
  } cases[] = {
      {half_past, "BigInt 1000000000000000000000000000000"},
      {negative, "-3"},
      {pi, "3"},
      {x, "Type: Cannot convert expression to float"},
  };
  for (const auto& c : cases) EXPECT_EQ(kind_outcome(builtin_int(c.x)), c.expected) << value_repr(c.x);
  EXPECT_EQ(kind_outcome(builtin_abs(pi)), "Type: unsupported operand for abs");
}

TEST(Builtins, Float) {
  // Text out of range is no error here: 1e-400 falls to zero with its sign kept and 1e400 becomes
  // inf. Zero digits with a huge exponent still give 0.0. A point needs a digit on at least one
  // side.
  struct Case {
    ScriptValue x;
    const char* expected;
  } cases[] = {
      {S("1_000.5"), "1000.5"},
      {S(" -inf "), "-inf"},
      {S("+Infinity"), "inf"},
      {S("-nAn"), "nan"},
      {S(".5"), "0.5"},
      {S("5."), "5.0"},
      {S("1e-400"), "0.0"},
      {S("-1e-400"), "-0.0"},
      {S("1e400"), "inf"},
      {S("0e999999999999"), "0.0"},
      {S("1e"), "Value: could not convert string to float: '1e'"},
      {S("e5"), "Value: could not convert string to float: 'e5'"},
      {S("1_.5"), "Value: could not convert string to float: '1_.5'"},
      {S("--1"), "Value: could not convert string to float: '--1'"},
      {S("."), "Value: could not convert string to float: '.'"},
      {S(""), "Value: could not convert string to float: ''"},
      {S("0x1p3"), "Value: could not convert string to float: '0x1p3'"},
      {S("1.5.2"), "Value: could not convert string to float: '1.5.2'"},
      {I(3), "3.0"},
      {new_fraction_value(Rational(1, 10)), "0.1"},
      {ScriptValue::from_complex(3, 0), "Type: a number is required"},
      {ScriptValue::none(), "Type: a number is required"},
  };
  for (const auto& c : cases) EXPECT_EQ(kind_outcome(builtin_float(c.x)), c.expected) << value_repr(c.x);
}

TEST(Builtins, Complex) {
  struct Case {
    std::vector<ScriptValue> args;
    const char* expected;
  } cases[] = {
      {{I(1), I(2)}, "(1+2j)"},
      {{ScriptValue::from_complex(0, 1), ScriptValue::from_complex(0, 1)}, "(-1+1j)"},
      {{F(1.0), F(-0.0)}, "(1-0j)"},
      {{ScriptValue::from_complex(1, 2)}, "(1+2j)"},
      {{I(3)}, "(3+0j)"},
      {{S("1")}, "Type: unsupported operand for complex"},
      {{I(1), S("1")}, "Type: unsupported operand for complex"},
      {{}, "Type: unsupported operand for complex"},
  };
  for (const auto& c : cases) EXPECT_EQ(kind_outcome(builtin_complex(c.args)), c.expected);
  // -0.0 equals 0.0, so only signbit() shows that both signs survive. Adding +0.0 to either part
  // on the way would lose its sign.
  const ScriptValue args[] = {F(-0.0), F(-0.0)};
  const Complex z = builtin_complex(args).value().as_complex();
  EXPECT_TRUE(std::signbit(z.re));
  EXPECT_TRUE(std::signbit(z.im));
}

TEST(Builtins, SetCallAndContains) {
  // Equal values fold into the one met first, whatever their type, and first-met order is kept: 3,
  // 1, 3, 1.0, 2 gives 3, 1, 2.
  EXPECT_EQ(kind_outcome(builtin_set(list_of({I(3), I(1), I(3), F(1.0), I(2)}))), "{3, 1, 2}");
  EXPECT_EQ(kind_outcome(builtin_set(list_of({I(1), F(1.0), B(true)}))), "{1}");
  EXPECT_EQ(kind_outcome(builtin_set(I(1))), "Type: object is not iterable");
  EXPECT_EQ(kind_outcome(call_function_value(I(1), {})), "Type: object is not callable");
  const ScriptValue args[] = {I(4)};
  EXPECT_EQ(kind_outcome(call_function_value(negate_key(), args)), "-4");
  struct Case {
    const char* needle;
    const char* text;
    bool expected;
  } cases[] = {{"", "abc", true}, {"", "", true}, {"bc", "abc", true}, {"abcd", "abc", false}, {"__", "1_2", false}};
  for (const auto& c : cases) EXPECT_EQ(str_contains(c.needle, c.text), c.expected) << c.needle;
}

TEST(Builtins, ReplaceCharInStr) {
  // Matching goes by whole character although the text is UTF-8: the minus sign U+2212 takes three
  // bytes and one hyphen replaces it. The replacement may be longer than the character, or empty
  // to delete it.
  struct Case {
    const char* text;
    char32_t c;
    const char* replacement;
    const char* expected;
  };
  const Case cases[] = {
      {"don't", U'\'', "", "dont"},
      {"'a'b'", U'\'', "--", "--a--b--"},
      {"x\u2212y\u2212", U'\u2212', "-", "x-y-"},
      {"\u00E9t\u00E9", U'e', "E", "\u00E9t\u00E9"},  // é is one character, not e
      {"", U'a', "b", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(replace_char_in_str(c.text, c.c, c.replacement), c.expected) << c.text;
}

}  // namespace
}  // namespace ov
