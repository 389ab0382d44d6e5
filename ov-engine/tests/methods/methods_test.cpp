/*
 * Runs the built-in methods of script values through call_method, which picks the method from the
 * receiver's kind and a name. A row lists the receiver, name and arguments, and the outcome is
 * compared as text, so a result and an error can share one column. For lists and sets a second
 * column gives the receiver after the call, which separates methods that change it from those that
 * return something new. Rows for unknown names fix the Unsupported message for each kind of
 * receiver.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ov/boxes.hpp"
#include "ov/methods.hpp"
#include "ov/regex.hpp"
#include "ov/text.hpp"

#include "test_support.hpp"

namespace ov {
namespace {

ScriptValue N() { return ScriptValue::none(); }
ScriptValue set_of(std::initializer_list<ScriptValue> xs) { return value_new_set(ValueVec(xs)); }
ScriptValue dict_of(std::initializer_list<ValuePair> xs) { return value_new_dict(std::vector<ValuePair>(xs)); }

// One call and its outcome. The receiver is not compared after the call, so methods that change it
// are tested with their own tables below.
struct Call {
  ScriptValue receiver;
  const char* name;
  std::vector<ScriptValue> args;
  std::string expected;  // repr of the result, or "Kind: message"
};

void run_calls(const std::vector<Call>& calls) {
  for (const Call& c : calls) {
    // Taken before the call because a method may change the receiver, and the failure message
    // should show what it was called on.
    const std::string before = value_repr(c.receiver);
    EXPECT_EQ(outcome(call_method(c.receiver, c.name, c.args)), c.expected) << before << "." << c.name;
  }
}

// center counts characters, not bytes, so é takes one column. When the padding is odd, the spare
// space goes right for an even width and left for an odd one: 'abc' in 6 has 1 space before and 2
// after, 'ab' in 5 has 2 before and 1 after. A width below the length returns the text unchanged,
// and a bool counts as an integer while a float does not.
TEST(StrMethods, Results) {
  const ScriptValue abc = S("abc");
  // Stripping without an argument removes Unicode spaces such as U+00A0 but keeps \x1f, and an
  // empty set of characters removes nothing. replace scans left to right without overlap, so 'aaa'
  // becomes 'ba', and an empty pattern matches at every character boundary. An empty string fails
  // these predicates except isascii. endswith tries a tuple in order and stops at the first match:
  // the integer after '.txt' is never reached, but the one before it is an error.
  run_calls({
      {abc, "center", {I(6)}, "' abc  '"},
      {abc, "center", {I(2)}, "'abc'"},
      {abc, "center", {I(-5)}, "'abc'"},
      {S("ab"), "center", {I(5)}, "'  ab '"},
      {S("ab"), "center", {I(6)}, "'  ab  '"},
      {S("\xC3\xA9"), "center", {I(3)}, "' \xC3\xA9 '"},
      {abc, "center", {ScriptValue::from_bool(true)}, "'abc'"},
      {abc, "center", {}, "Type: width"},
      {abc, "center", {ScriptValue::from_float(6.0)}, "Type: an integer is required"},
      {abc, "center", {I(INT64_MAX)}, "Overflow: "},
      {S("xxhixx"), "lstrip", {S("x")}, "'hixx'"},
      {S("xyhiyx"), "rstrip", {S("xy")}, "'xyhi'"},
      {S("hi  "), "rstrip", {S("")}, "'hi  '"},
      {S("hi\xC2\xA0\xE3\x80\x80"), "rstrip", {}, "'hi'"},
      {S("hi\x1f"), "rstrip", {}, "'hi\\x1f'"},
      {S(" \t\nhi "), "lstrip", {}, "'hi '"},
      {S("\xE3\x80\x80"), "lstrip", {}, "''"},
      {S("hi"), "lstrip", {I(1)}, "Type: a str is required"},
      {S("a-b-c"), "replace", {S("-"), S("+")}, "'a+b+c'"},
      {S("aaa"), "replace", {S("aa"), S("b")}, "'ba'"},
      {S("h\xC3\xA9"), "replace", {S(""), S("-")}, "'-h-\xC3\xA9-'"},
      {S(""), "replace", {S(""), S("x")}, "'x'"},
      {S("ab"), "replace", {S("a")}, "Type: missing argument"},
      {S("ab"), "replace", {S("a"), I(1)}, "Type: a str is required"},
      {S("0123"), "isdigit", {}, "True"},
      {S(""), "isdigit", {}, "False"},
      {S("\xD9\xA3"), "isdigit", {}, "False"},  // Arabic-Indic digit three
      {S(""), "isascii", {}, "True"},
      {S("a\xC3\xA9"), "isascii", {}, "False"},
      {S("\xC3\xA9t\xC3\xA9"), "isalpha", {}, "True"},
      {S("a1"), "isalpha", {}, "False"},
      {S(""), "isalpha", {}, "False"},
      {S("ABC1"), "isupper", {}, "True"},
      {S("ABc"), "isupper", {}, "False"},
      {S("123"), "isupper", {}, "False"},
      {S("abc1"), "islower", {}, "True"},
      {S("\xE4\xB8\xAD\xE6\x96\x87"), "isupper", {}, "True"},  // Han characters: no case either way
      {S("\xE4\xB8\xAD\xE6\x96\x87"), "islower", {}, "True"},
      {S(""), "isupper", {}, "False"},
      {S(""), "islower", {}, "False"},
      {S(" \t\xE3\x80\x80"), "isspace", {}, "True"},
      {S("\x1f"), "isspace", {}, "False"},
      {S(""), "isspace", {}, "False"},
      {S("file.txt"), "endswith", {S(".txt")}, "True"},
      {S("file.txt"), "endswith", {S("")}, "True"},
      {S("file.txt"), "endswith", {value_new_tuple({S(".md"), S(".txt")})}, "True"},
      {S("file.txt"), "endswith", {value_new_tuple({})}, "False"},
      {S("file.txt"), "endswith", {value_new_tuple({S(".txt"), I(1)})}, "True"},
      {S("file.txt"), "endswith", {value_new_tuple({I(1), S(".txt")})}, "Type: a str is required"},
      {S("file.txt"), "endswith", {}, "Type: missing argument"},
      {S("file.txt"), "endswith", {list_of({S("t")})}, "Type: a str is required"},
      {abc, "upper", {}, "Unsupported: str.upper"},
  });
}

// The table is looked up by code point, so 97 stands for 'a', and 97.0 finds the same entry
// because the two numbers are equal. None deletes the character, a string of any length replaces
// it, and an integer names a new character that may not be a surrogate or lie above 0x10FFFF. A
// bool is refused here, though center accepts it as a width. Empty text needs no lookup, so even a
// table of the wrong type goes unnoticed.
TEST(StrMethods, Translate) {
  run_calls({
      {S("banana"), "translate", {dict_of({{I(97), N()}})}, "'bnn'"},
      {S("abc"), "translate", {dict_of({{I(97), I(0xE9)}, {I(98), S("XY")}})}, "'\xC3\xA9XYc'"},
      {S("abc"), "translate", {dict_of({{ScriptValue::from_float(97.0), S("A")}})}, "'Abc'"},
      {S("abc"), "translate", {dict_of({{I(97), I(0x110000)}})}, "Value: chr() arg not in range"},
      {S("abc"), "translate", {dict_of({{I(97), I(-1)}})}, "Value: chr() arg not in range"},
      {S("abc"), "translate", {dict_of({{I(97), I(0xD800)}})}, "Value: chr() arg not in range"},
      {S("abc"), "translate", {dict_of({{I(97), ScriptValue::from_bool(true)}})},
       "Type: character mapping must return integer, None or str"},
      {S("abc"), "translate", {dict_of({{I(97), ScriptValue::from_float(98.0)}})},
       "Type: character mapping must return integer, None or str"},
      {S(""), "translate", {I(5)}, "''"},
      {S("a"), "translate", {I(5)}, "Type: unsupported operand for translate"},
  });
}

// Insert positions are clamped: -10 becomes the front, 99 the end, and -1 means before the last
// item. remove and discard compare by value, so 1.0 takes out the first 1, and they differ on a
// missing item, where discard stays silent. update appends just the items not yet present: True
// equals 1 and the second 3 is a repeat, so [1, 2] grows by a single 3. Calls that fail leave the
// list as it was.
TEST(ListMethods, ChangeTheSharedList) {
  struct Case {
    std::initializer_list<ScriptValue> items;
    const char* name;
    std::vector<ScriptValue> args;
    const char* result;
    const char* after;
  } cases[] = {
      {{I(1)}, "append", {S("x")}, "None", "[1, 'x']"},
      {{I(1)}, "append", {}, "Type: append() missing an argument", "[1]"},
      {{I(1)}, "extend", {S("ab")}, "None", "[1, 'a', 'b']"},
      {{I(1)}, "extend", {I(5)}, "Type: object is not iterable", "[1]"},
      {{I(1), I(2)}, "insert", {I(-10), S("x")}, "None", "['x', 1, 2]"},
      {{I(1), I(2)}, "insert", {I(99), S("x")}, "None", "[1, 2, 'x']"},
      {{I(1), I(2)}, "insert", {I(-1), S("x")}, "None", "[1, 'x', 2]"},
      {{I(1), I(2)}, "insert", {S("0"), S("x")}, "Type: an integer is required", "[1, 2]"},
      {{I(1), I(2), I(1)}, "remove", {ScriptValue::from_float(1.0)}, "None", "[2, 1]"},
      {{I(1)}, "remove", {I(3)}, "Value: list.remove(x): x not in list", "[1]"},
      {{I(1), I(2)}, "discard", {I(2)}, "None", "[1]"},
      {{I(1)}, "discard", {I(3)}, "None", "[1]"},
      {{I(1), I(2)}, "popleft", {}, "1", "[2]"},
      {{}, "popleft", {}, "Index: ", "[]"},
      {{I(1), I(2), I(3)}, "reverse", {}, "None", "[3, 2, 1]"},
      {{I(1), I(2)}, "update", {list_of({I(2), I(3), I(3), ScriptValue::from_bool(true)})}, "None", "[1, 2, 3]"},
      {{I(1)}, "pop", {}, "Unsupported: method .pop", "[1]"},
  };
  for (const auto& c : cases) {
    const ScriptValue list = value_new_list(ValueVec(c.items));
    // A second handle to the same list. Printing it after the call proves the change was made in
    // the shared storage and not in a private copy.
    const ScriptValue alias = list;
    EXPECT_EQ(outcome(call_method(list, c.name, c.args)), c.result) << c.name;
    EXPECT_EQ(value_repr(alias), c.after) << c.name;
  }
}

// The argument is the list being extended, so its items have to be fixed before it grows; reading
// it live would keep finding the items just added.
TEST(ListMethods, ExtendWithItselfDoubles) {
  const ScriptValue list = list_of({I(1), I(2)});
  const ScriptValue args[] = {list};
  ASSERT_TRUE(call_method(list, "extend", args).ok());
  EXPECT_EQ(value_repr(list), "[1, 2, 1, 2]");
}

// The key 1.0 equals the stored 1, so update replaces the value but keeps the old key and its
// place, and the new key goes to the end.
TEST(DictMethods, ValuesAndUpdate) {
  const ScriptValue d = dict_of({{I(1), S("a")}, {S("k"), S("b")}});
  const ScriptValue values = call_method(d, "values", {}).value();
  EXPECT_EQ(value_repr(values), "['a', 'b']");
  const ScriptValue other[] = {dict_of({{ScriptValue::from_float(1.0), S("z")}, {S("new"), I(3)}})};
  EXPECT_EQ(outcome(call_method(d, "update", other)), "None");
  EXPECT_EQ(value_repr(d), "{1: 'z', 'k': 'b', 'new': 3}");
  EXPECT_EQ(value_repr(values), "['a', 'b']") << "values() is a snapshot";
  // Updating a dict with itself must leave contents and order unchanged, although the source and
  // the target are the same object.
  const ScriptValue self[] = {d};
  EXPECT_EQ(outcome(call_method(d, "update", self)), "None");
  EXPECT_EQ(value_repr(d), "{1: 'z', 'k': 'b', 'new': 3}");
  run_calls({
      {d, "update", {list_of({})}, "Unsupported: dict.update with a non-dict"},
      {d, "update", {}, "Type: update() missing an argument"},
      {d, "get", {I(1)}, "Unsupported: method .get"},
  });
}

// Methods with _update in the name, and update itself, change the receiver and return None; union,
// intersection and the like leave it alone and return a new set. Results follow the receiver's
// order, so intersecting with [3, 1] still prints {1, 3}. In symmetric_difference the repeated 4
// counts once; toggling it for each occurrence would drop it again. When update gets a bad second
// argument, the 4 from the first is not added either, so a failure leaves no partial change.
TEST(SetMethods, ResultsAndChanges) {
  // Makes a new set for each row, because many of the calls change their receiver and a shared one
  // would carry that into later rows.
  auto s123 = [] { return set_of({I(1), I(2), I(3)}); };
  struct Case {
    ScriptValue set;
    const char* name;
    std::vector<ScriptValue> args;
    const char* result;
    const char* after;
  } cases[] = {
      {s123(), "add", {ScriptValue::from_float(2.0)}, "None", "{1, 2, 3}"},
      {s123(), "add", {I(4)}, "None", "{1, 2, 3, 4}"},
      {s123(), "add", {}, "Type: add() missing an argument", "{1, 2, 3}"},
      {s123(), "remove", {I(2)}, "None", "{1, 3}"},
      {set_of({I(1)}), "remove", {I(2)}, "Key: 2", "{1}"},
      {set_of({I(1)}), "remove", {S("x")}, "Key: 'x'", "{1}"},
      {set_of({I(1)}), "discard", {I(2)}, "None", "{1}"},
      {set_of({I(1), I(2)}), "pop", {}, "1", "{2}"},
      {set_of({}), "pop", {}, "Key: 'pop from an empty set'", "set()"},
      {s123(), "copy", {}, "{1, 2, 3}", "{1, 2, 3}"},
      {s123(), "copy", {I(5)}, "Type: object is not iterable", "{1, 2, 3}"},
      {s123(), "clear", {}, "None", "set()"},
      {set_of({I(1)}), "union", {list_of({I(2)}), list_of({I(1), I(3)})}, "{1, 2, 3}", "{1}"},
      {set_of({I(1)}), "update", {list_of({I(2)}), list_of({I(1), I(3)})}, "None", "{1, 2, 3}"},
      {s123(), "update", {list_of({I(4)}), I(5)}, "Type: object is not iterable", "{1, 2, 3}"},
      {s123(), "intersection", {list_of({I(3), I(1)}), list_of({I(1), I(3), I(4)})}, "{1, 3}", "{1, 2, 3}"},
      {s123(), "intersection", {}, "{1, 2, 3}", "{1, 2, 3}"},
      {s123(), "intersection_update", {list_of({I(2)})}, "None", "{2}"},
      {s123(), "difference", {list_of({I(1)}), list_of({I(3)})}, "{2}", "{1, 2, 3}"},
      {s123(), "difference_update", {list_of({I(1)})}, "None", "{2, 3}"},
      {s123(), "symmetric_difference", {list_of({I(3), I(4), I(4)})}, "{1, 2, 4}", "{1, 2, 3}"},
      {s123(), "symmetric_difference", {}, "Type: symmetric_difference() missing an argument", "{1, 2, 3}"},
      {set_of({I(1), I(2)}), "issubset", {list_of({I(2), I(1), I(5)})}, "True", "{1, 2}"},
      {s123(), "issubset", {list_of({I(1)})}, "False", "{1, 2, 3}"},
      {s123(), "issubset", {}, "Type: issubset() missing an argument", "{1, 2, 3}"},
      {s123(), "issuperset", {list_of({I(1), I(3)})}, "True", "{1, 2, 3}"},
      {s123(), "issuperset", {list_of({I(4)})}, "False", "{1, 2, 3}"},
      {s123(), "isdisjoint", {list_of({I(4)})}, "True", "{1, 2, 3}"},
      {s123(), "isdisjoint", {list_of({ScriptValue::from_float(3.0)})}, "False", "{1, 2, 3}"},
      {s123(), "sort", {}, "Unsupported: method set.sort", "{1, 2, 3}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(call_method(c.set, c.name, c.args)), c.result) << c.name;
    // Checked for failing calls as well, which shows that an error leaves the set unchanged.
    EXPECT_EQ(value_repr(c.set), c.after) << c.name;
  }
}

// conjugate works on every numeric kind here, and a bool comes back as the integer 1. real is
// refused as a method call.
TEST(Methods, NumbersAndKindsWithoutMethods) {
  const ScriptValue c = ScriptValue::from_complex(2.0, 3.0);
  run_calls({
      {c, "conjugate", {}, "(2-3j)"},
      {ScriptValue::from_bool(true), "conjugate", {}, "1"},
      {I(7), "conjugate", {}, "7"},
      {ScriptValue::from_float(2.5), "conjugate", {}, "2.5"},
      {value_new_tuple({I(1)}), "count", {I(1)}, "Unsupported: method .count"},
      {N(), "conjugate", {}, "Unsupported: method .conjugate"},
      {I(7), "real", {}, "Unsupported: method .real"},
  });
  const ScriptValue zero_imag = ScriptValue::from_complex(1.0, 0.0);
  const ScriptValue conj = call_method(zero_imag, "conjugate", {}).value();
  // Conjugating turns the imaginary 0.0 into -0.0. The two compare equal, so the sign bit has to
  // be read directly.
  EXPECT_TRUE(std::signbit(conj.as_complex().im));
}

// The optional second group shows how a group that took no part is reported: findall puts an empty
// string in its place, while groups gives None or the default passed in. fullmatch must use up the
// whole text, so 'abc' yields None although 'ab' matches.
TEST(Methods, PatternAndMatchAreHandedOver) {
  const ScriptValue p = value_new_pattern(re_compile("(a)(b)?", 0).value());
  run_calls({
      {p, "search", {S("xa")}, "<re.Match object; span=(1, 2), match='a'>"},
      {p, "fullmatch", {S("ab")}, "<re.Match object; span=(0, 2), match='ab'>"},
      {p, "fullmatch", {S("abc")}, "None"},
      {p, "findall", {S("a ab")}, "[('a', ''), ('a', 'b')]"},
      {p, "search", {}, "Type: search()"},
      {p, "findall", {I(1)}, "Type: a str is required"},
      {p, "match", {S("a")}, "Unsupported: re.match"},
  });
  // Searching 'a' leaves the second group unmatched, which gives the groups rows below something
  // to fill in.
  const ScriptValue m = call_method(p, "search", std::vector<ScriptValue>{S("a")}).value();
  run_calls({
      {m, "groups", {}, "('a', None)"},
      {m, "groups", {S("x")}, "('a', 'x')"},
      {m, "group", {}, "Unsupported: Match.group"},
  });
}

}  // namespace
}  // namespace ov
