/*
 * Checks reading, writing and slicing of script containers by subscript. The outcome helper turns
 * a result into text, either the printed value or the error kind with its message, so successes
 * and failures share one table. Reads also cover the groups of a regex match. Write tests look at
 * the container afterwards as well, since a change must reach every copy that shares it and a
 * failed write must leave it alone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ov/boxes.hpp"
#include "ov/exact.hpp"
#include "ov/regex.hpp"
#include "ov/subscript.hpp"
#include "ov/text.hpp"

#include "test_support.hpp"

namespace ov {
namespace {

// Makes a new list on each call, so table rows that write to their list do not affect one another.
ScriptValue ints(std::initializer_list<std::int64_t> xs) {
  ValueVec v;
  for (auto x : xs) v.push_back(I(x));
  return value_new_list(std::move(v));
}

// A negative index counts from the end: in a list of three, -3 is the first item and -4 is out of
// range. Strings are indexed by character, so the two-byte é is one item and index 5 is past the
// end. Dict lookup goes by equality, so 1.0 and True both find the key 1, while a list as key is
// simply reported as missing.
TEST(Subscript, GetItem) {
  const ScriptValue list = ints({10, 20, 30});
  const ScriptValue dict = value_new_dict({{I(1), S("a")}, {S("k"), S("v")}});
  ExactInt two64;
  // Setting bit 64 of a zero integer gives 2^64, too wide for an index. That is reported as
  // Unsupported, not as an index out of range.
  mpz_setbit(two64.get_mpz_t(), 64);
  struct Case {
    ScriptValue container;
    ScriptValue subscript;
    const char* expected;
  } cases[] = {
      {list, I(-1), "30"},
      {list, I(-3), "10"},
      {list, I(-4), "Index: "},
      {list, I(3), "Index: "},
      {list, ScriptValue::from_bool(true), "20"},
      {list, ScriptValue::from_float(1.0), "Type: an integer is required"},
      {list, exact_int_to_value(two64), "Unsupported: an integer beyond 64 bits"},
      {value_new_tuple({I(1), I(2)}), I(-2), "1"},
      {S("h\xC3\xA9llo"), I(1), "'\xC3\xA9'"},
      {S("h\xC3\xA9llo"), I(-1), "'o'"},
      {S("h\xC3\xA9llo"), I(5), "Index: "},
      {S(""), I(0), "Index: "},
      {I(5), I(0), "Type: object is not subscriptable"},
      {ScriptValue::none(), I(0), "Type: object is not subscriptable"},
      {dict, ScriptValue::from_float(1.0), "'a'"},
      {dict, ScriptValue::from_bool(true), "'a'"},
      {dict, S("k"), "'v'"},
      {dict, S("b"), "Key: 'b'"},
      {dict, ints({1}), "Key: [1]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(value_get_item(c.container, c.subscript)), c.expected)
        << value_repr(c.container) << "[" << value_repr(c.subscript) << "]";
  }
}

// Group 2 exists in the pattern but takes no part in matching 'a', so it reads as None and not as
// an error. Unlike a list index, True is not taken as the number 1 here.
TEST(Subscript, MatchGroups) {
  PatternRef p = re_compile("(?P<x>a)(b)?", 0).value();
  const ScriptValue m = re_call(*p, "search", S("za")).value();
  struct Case {
    ScriptValue subscript;
    const char* expected;
  } cases[] = {
      {I(0), "'a'"}, {I(2), "None"}, {S("x"), "'a'"}, {S("y"), "Index: "}, {ScriptValue::from_bool(true), "Index: "},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(value_get_item(m, c.subscript)), c.expected) << value_repr(c.subscript);
}

TEST(Subscript, SetItem) {
  struct Case {
    ScriptValue container;
    ScriptValue key;
    ScriptValue value;
    const char* status;
    const char* after;
  } cases[] = {
      {ints({1, 2, 3}), I(-1), I(9), "ok", "[1, 2, 9]"},
      {ints({1, 2, 3}), I(3), I(9), "Index: ", "[1, 2, 3]"},
      {ints({1, 2, 3}), I(-4), I(9), "Index: ", "[1, 2, 3]"},
      {ints({1, 2, 3}), S("0"), I(9), "Type: an integer is required", "[1, 2, 3]"},
      {value_new_dict({{I(1), S("a")}}), ScriptValue::from_float(1.0), S("b"), "ok", "{1: 'b'}"},
      {value_new_dict({{I(1), S("a")}}), S("n"), S("b"), "ok", "{1: 'a', 'n': 'b'}"},
      {value_new_tuple({I(1)}), I(0), I(2), "Type: object does not support item assignment", "(1,)"},
      {S("ab"), I(0), S("x"), "Type: object does not support item assignment", "'ab'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(value_set_item(c.container, c.key, c.value)), c.status) << value_repr(c.container);
    EXPECT_EQ(value_repr(c.container), c.after);
  }
}

// Copying a ScriptValue copies a reference to the list, not its items.
TEST(Subscript, SetItemIsSeenThroughEveryCopy) {
  ScriptValue list = ints({1, 2});
  ScriptValue copy = list;
  ASSERT_TRUE(value_set_item(copy, I(0), S("x")).ok());
  EXPECT_EQ(value_repr(list), "['x', 2]");
}

// Bounds past either end are clipped, and the result depends on the step's direction: with a
// negative step, start 10 becomes the last index 4, but start -10 falls before the first item and
// gives nothing. The extreme steps must yield one item without overflowing, and INT64_MIN has no
// positive counterpart in 64 bits. Slicing a dict gives a list of its keys. The number 5 with step
// 0 shows that the type is checked before the step.
TEST(Subscript, Slice) {
  using O = std::optional<std::int64_t>;
  const ScriptValue five = ints({0, 1, 2, 3, 4});
  struct Case {
    ScriptValue seq;
    O start, stop, step;
    const char* expected;
  } cases[] = {
      {five, 1, 3, {}, "[1, 2]"},
      {five, {}, {}, -1, "[4, 3, 2, 1, 0]"},
      {five, -2, {}, {}, "[3, 4]"},
      {five, 10, {}, {}, "[]"},
      {five, {}, -10, {}, "[]"},
      {five, 3, 1, -1, "[3, 2]"},
      {five, {}, {}, 2, "[0, 2, 4]"},
      {five, -10, {}, -1, "[]"},
      {five, 10, {}, -2, "[4, 2, 0]"},
      {five, {}, -10, -1, "[4, 3, 2, 1, 0]"},
      {five, 1, 1, {}, "[]"},
      {five, {}, {}, INT64_MAX, "[0]"},
      {five, {}, {}, INT64_MIN, "[4]"},
      {five, INT64_MIN, INT64_MAX, {}, "[0, 1, 2, 3, 4]"},
      {five, {}, {}, 0, "Value: slice step cannot be zero"},
      {S("abcde"), 1, 4, {}, "'bcd'"},
      {S("h\xC3\xA9llo"), {}, {}, -1, "'oll\xC3\xA9h'"},
      {S("h\xC3\xA9llo"), 1, 2, {}, "'\xC3\xA9'"},
      {S("ab"), {}, {}, 0, "Value: slice step cannot be zero"},
      {value_new_tuple({I(1), I(2), I(3)}), 1, {}, {}, "(2, 3)"},
      {value_new_dict({{S("a"), I(1)}, {S("b"), I(2)}}), {}, {}, -1, "['b', 'a']"},
      {I(5), {}, {}, 0, "Type: object is not iterable"},
  };
  for (const auto& c : cases) {
    // In a failure message, -99 stands for a bound that was left out.
    EXPECT_EQ(outcome(value_slice(c.seq, c.start, c.stop, c.step)), c.expected)
        << value_repr(c.seq) << " [" << c.start.value_or(-99) << ":" << c.stop.value_or(-99) << ":"
        << c.step.value_or(-99) << "]";
  }
}

}  // namespace
}  // namespace ov
