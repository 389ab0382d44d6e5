/*
 * Checks equality, ordering, sorting and iteration over script values. Equality always answers
 * true or false, while ordering may return an error, and sorting hands the first trouble back
 * through an optional pointer yet keeps its items. Numbers of different kinds compare with one
 * another, which makes stability visible: 1, 1.0 and True are equal but print differently. Tests
 * that build cycles or very deep nests take them apart by hand, since releasing them in the
 * ordinary way would leak or recurse too deeply.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "ov/boxes.hpp"
#include "ov/compare.hpp"
#include "ov/text.hpp"

#include "test_support.hpp"

namespace ov {
namespace {

// The body is not run by these tests; the value serves only to be compared.
ScriptValue Fn() {
  return value_new_function([](std::span<const ScriptValue>) -> ScriptResult { return ScriptValue(); });
}

TEST(ValueEq, Table) {
  // One value stands on both sides of the last row, which shows that functions are unequal even to
  // themselves.
  ScriptValue fn = Fn();
  // Fractions and big integers compare with a float by exact value, so 1/10 differs from the
  // double 0.1. A complex number turns the other side into a double first, so there 1/10 does
  // match. Dicts and sets ignore order, a list never equals a tuple here, and a NaN makes the
  // container around it unequal.
  struct Case {
    ScriptValue a, b;
    bool equal;
  } cases[] = {
      {ScriptValue::none(), ScriptValue::none(), true},
      {ScriptValue::none(), I(0), false},
      {I(0), ScriptValue::none(), false},
      {I(1), F(1.0), true},
      {B(true), I(1), true},
      {B(false), F(0.0), true},
      {I(9007199254740993), F(9007199254740992.0), true},  // 2^53 + 1 against 2^53, as doubles
      {Big(pow2(64)), F(18446744073709551616.0), true},
      {Big(pow2(64) + 1), F(18446744073709551616.0), false},  // exact values differ
      {Big(pow2(64)), Big(pow2(64)), true},
      {Big(pow2(64)), Big(-pow2(64)), false},
      {Big(pow2(64)), I(INT64_MAX), false},
      {Q(1, 2), F(0.5), true},
      {Q(1, 10), F(0.1), false},
      {Q(2, 1), I(2), true},
      {Q(1, 2), Q(2, 4), true},
      {Q(1, 2), F(kNan), false},
      {Q(1, 2), S("x"), false},
      {C(1, 0), I(1), true},
      {C(0.1, 0), Q(1, 10), true},  // compared as doubles
      {C(1, 2), C(1, 2), true},
      {C(1, 2), C(1, -2), false},
      {C(kNan, 0), C(kNan, 0), false},
      {C(1, 0), S("1"), false},
      {F(kNan), F(kNan), false},
      {L({F(kNan)}), L({F(kNan)}), false},
      {F(kInf), F(kInf), true},
      {F(0.0), F(-0.0), true},
      {S("ab"), S("ab"), true},
      {S("ab"), S("abc"), false},
      {S("1"), I(1), false},
      {L({I(1), I(2)}), T({I(1), I(2)}), false},
      {L({I(1), I(2)}), L({I(1), F(2.0)}), true},
      {L({I(1), I(2)}), L({I(1)}), false},
      {T({}), T({}), true},
      {value_new_dict({{I(1), I(2)}, {I(3), I(4)}}), value_new_dict({{I(3), I(4)}, {I(1), I(2)}}), true},
      {value_new_dict({{I(1), I(2)}}), value_new_dict({{I(1), I(3)}}), false},
      {value_new_dict({{I(1), I(2)}}), value_new_dict({{I(2), I(2)}}), false},
      {value_new_set({I(1), I(2)}), value_new_set({I(2), I(1)}), true},
      {value_new_set({I(1), I(2)}), value_new_set({I(1), I(3)}), false},
      {value_new_set({I(1)}), L({I(1)}), false},
      {fn, fn, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value_eq(c.a, c.b), c.equal) << value_repr(c.a) << " == " << value_repr(c.b);
  }
}

struct OrderCase {
  ScriptValue a, b;
  std::optional<Ordering> order;  // nothing: an error is expected
  // Read only when order is empty; the default lets rows that expect an ordering leave it out.
  ScriptError error = ScriptError::other("");
};

// Sequences compare item by item and the first unequal pair decides; if one runs out first, the
// shorter is less. In (1, "a") against (1, 2) the first items tie, so the second pair is reached
// and its error becomes the result. NaN, merely unequal under value_eq, is an error here.
TEST(ValueOrder, Table) {
  const ScriptError not_supported = ScriptError::type("'<' not supported");
  const ScriptError nan = ScriptError::unsupported("nan");
  // The wording depends on the operands: with a fraction or big integer on one side and a non-real
  // value on the other it is "unsupported operand for <", otherwise "'<' not supported". Infinity
  // lies beyond any big integer, so those rows cannot go through a conversion of the infinity to
  // an exact number.
  OrderCase cases[] = {
      {I(1), I(2), Ordering::Less},
      {B(true), I(1), Ordering::Equal},
      {I(INT64_MIN), I(INT64_MAX), Ordering::Less},
      {F(1.5), I(1), Ordering::Greater},
      {I(9007199254740993), F(9007199254740992.0), Ordering::Equal},
      {S("B"), S("a"), Ordering::Less},
      {S("ab"), S("abc"), Ordering::Less},
      {S("\xC3\xA9"), S("z"), Ordering::Greater},  // byte order is code point order
      {S("x"), S("x"), Ordering::Equal},
      {L({I(1), I(2)}), L({I(1), I(3)}), Ordering::Less},
      {L({I(1), I(2)}), L({I(1), I(2), I(0)}), Ordering::Less},
      {L({I(1), I(2)}), L({I(1), F(2.0)}), Ordering::Equal},
      {T({I(2)}), T({I(1), I(5)}), Ordering::Greater},
      {Q(1, 10), F(0.1), Ordering::Less},  // the double 0.1 lies just above 1/10
      {Q(1, 3), Q(1, 2), Ordering::Less},
      {Big(pow2(70)), F(kInf), Ordering::Less},
      {Big(-pow2(70)), F(-kInf), Ordering::Greater},
      {F(kInf), Big(pow2(70)), Ordering::Greater},
      {Big(pow2(70)), I(INT64_MAX), Ordering::Greater},
      {I(INT64_MIN), Big(-pow2(70)), Ordering::Greater},
      {Big(pow2(70)), Big(pow2(71)), Ordering::Less},
      {Big(pow2(64) + 1), F(18446744073709551616.0), Ordering::Greater},
      {T({I(1), S("a")}), T({I(1), I(2)}), std::nullopt, not_supported},
      {ScriptValue::none(), ScriptValue::none(), std::nullopt, not_supported},
      {C(1, 0), C(2, 0), std::nullopt, not_supported},
      {L({}), T({}), std::nullopt, not_supported},
      {S("1"), I(1), std::nullopt, not_supported},
      {value_new_dict({}), value_new_dict({}), std::nullopt, not_supported},
      {F(1.0), F(kNan), std::nullopt, nan},
      {I(1), F(kNan), std::nullopt, nan},
      {Q(1, 2), F(kNan), std::nullopt, nan},
      {Big(pow2(70)), F(kNan), std::nullopt, nan},
      {Q(1, 2), S("x"), std::nullopt, ScriptError::type("unsupported operand for <")},
      {S("x"), Big(pow2(70)), std::nullopt, ScriptError::type("unsupported operand for <")},
      {Q(1, 2), C(0.5, 0), std::nullopt, ScriptError::type("unsupported operand for <")},
  };
  for (const auto& c : cases) {
    auto r = value_order(c.a, c.b);
    const std::string what = value_repr(c.a) + " < " + value_repr(c.b);
    if (c.order) {
      ASSERT_TRUE(r.ok()) << what << ": " << r.error().message();
      EXPECT_EQ(r.value(), *c.order) << what;
    } else {
      ASSERT_FALSE(r.ok()) << what;
      EXPECT_EQ(r.error(), c.error) << what;
    }
  }
}

TEST(ExactRealCmp, NanIsUnordered) {
  // At this level a NaN is a successful call with an empty ordering. value_order reports the same
  // pair as an error.
  auto r = exact_real_cmp(Q(1, 2), F(kNan));
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r.value().has_value());
  auto s = exact_real_cmp(F(-0.0), Q(0, 1));
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.value(), Ordering::Equal);
}

// Values that hold themselves: equality and ordering must end, not overflow the stack.
TEST(SelfContaining, EqualityAndOrderEnd) {
  ScriptValue list = L({I(1)});
  list_box(list).items.push_back(list);
  ScriptValue twice = L({});
  list_box(twice).items.push_back(twice);
  list_box(twice).items.push_back(twice);
  ScriptValue dict = value_new_dict({});
  // Writing to the pairs directly allows the same key twice. Both entries lead back to the dict,
  // so a comparison that merely followed them to a depth limit would double its work at every
  // level.
  dict_box(dict).pairs.emplace_back(I(1), dict);
  dict_box(dict).pairs.emplace_back(I(1), dict);
  ScriptValue set = value_new_set({});
  ScriptValue holder = L({set});
  list_box(set).items.push_back(holder);
  // A second path back to the set, next to the one through holder, gives it the same branching.
  list_box(set).items.push_back(L({set}));

  for (const ScriptValue* v : {&list, &twice, &dict, &set}) {
    // False even against itself: when the comparison cannot be finished, equality gives up and
    // answers unequal.
    EXPECT_FALSE(value_eq(*v, *v)) << value_repr(*v);
  }
  // This one ends by itself. The first items are both 1, then the list of two items meets [1], and
  // the lengths differ.
  EXPECT_FALSE(value_eq(list, L({I(1), L({I(1)})})));
  auto r = value_order(twice, twice);
  ASSERT_FALSE(r.ok());
  // The kind Other separates giving up on a cycle from the type error for values that have no
  // order.
  EXPECT_EQ(r.error().kind(), ErrorKind::Other);

  // The boxes hold references to themselves and would never be released unless emptied here.
  list_box(list).items.clear();
  list_box(twice).items.clear();
  dict_box(dict).pairs.clear();
  list_box(set).items.clear();
}

TEST(SelfContaining, DeepNestsCompareWithoutOverflow) {
  ScriptValue a = I(0), b = I(0);
  // Two separate nests are built, so the comparison has to walk down both and cannot stop at a
  // shared box.
  for (int i = 0; i < 100'000; ++i) {
    a = L({a});
    b = L({b});
  }
  EXPECT_FALSE(value_eq(a, b));  // beyond the nesting limit, equality gives up
  EXPECT_FALSE(value_order(a, b).ok());
  for (ScriptValue* v : {&a, &b}) {
    while (v->is(Tag::List)) {
      // The inner list is saved before the clear, so the lists go one at a time from the outside
      // and no destructor recurses through the 100,000 levels.
      ScriptValue next = list_box(*v).items[0];
      list_box(*v).items.clear();
      *v = next;
    }
  }
}

std::string reprs(const ValueVec& items) { return value_repr(value_new_list(items)); }

TEST(Sort, Table) {
  struct Case {
    ValueVec items;
    const char* sorted;  // nullptr: an error is expected
  } cases[] = {
      {{I(3), I(1), I(2)}, "[1, 2, 3]"},
      {{}, "[]"},
      {{S("b"), S("a"), S("B")}, "['B', 'a', 'b']"},
      {{T({I(1), S("b")}), T({I(1), S("a")})}, "[(1, 'a'), (1, 'b')]"},
      {{I(1), F(1.0), B(true), I(0)}, "[0, 1, 1.0, True]"},  // equal items keep their order
      {{Q(1, 2), F(0.25), I(1), Big(pow2(70)), F(-kInf)},
       "[-inf, 0.25, Fraction(1, 2), 1, 1180591620717411303424]"},
      {{I(1), S("a")}, nullptr},
  };
  // The reference is not const because the sort works in place on the items of the row.
  for (auto& c : cases) {
    std::optional<ScriptError> error;
    // The error pointer is filled only on failure, so an empty optional afterwards means that the
    // comparisons succeeded.
    sort_values_stable(c.items, &error);
    if (c.sorted) {
      EXPECT_FALSE(error.has_value()) << c.sorted;
      EXPECT_EQ(reprs(c.items), c.sorted);
    } else {
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(*error, ScriptError::type("'<' not supported"));
    }
  }
}

// Against a plain stable sort of the numeric keys: numbers of different kinds that are
// equal (1, 1.0, True) must keep their order, in short and long vectors alike.
TEST(Sort, StableOnRandomVectors) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = rng() % 120;
    ValueVec items;
    std::vector<std::pair<double, std::string>> expected;
    for (std::size_t i = 0; i < n; ++i) {
      // Eight keys for up to 119 items make ties frequent, and ties are what a stability test
      // needs.
      const int key = static_cast<int>(rng() % 8);
      ScriptValue v;
      switch (rng() % 3) {
        case 0: v = I(key); break;
        case 1: v = F(key); break;
        // Bools exist only for the keys 0 and 1; larger keys become a fraction such as 6/2, which
        // reduces to 3 and equals the integer 3.
        default: v = key <= 1 ? B(key == 1) : Q(key * 2, 2);
      }
      // The repr shows which kind an item had, so two equal numbers that swapped places can be
      // told apart.
      expected.emplace_back(key, value_repr(v));
      items.push_back(v);
    }
    // Only the keys are compared. The default order of pairs would break ties by the text and hide
    // the original order.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::optional<ScriptError> error;
    sort_values_stable(items, &error);
    ASSERT_FALSE(error.has_value());
    ASSERT_EQ(items.size(), n);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(value_repr(items[i]), expected[i].second) << round << " " << i;
  }
}

// A comparison that fails or contradicts itself must still leave every item in place.
TEST(Sort, InconsistentComparisonsKeepEveryItem) {
  std::mt19937 rng(777);
  for (std::size_t n : {5u, 20u, 21u, 200u, 1000u}) {
    // The string cannot be ordered against a number, and a sort has to compare it with something
    // to place it. An error is therefore certain at every size, whatever the random items are.
    ValueVec items = {F(kNan), S("s")};
    for (std::size_t i = 2; i < n; ++i) {
      switch (rng() % 4) {
        case 0: items.push_back(F(kNan)); break;
        case 1: items.push_back(S("s")); break;
        default: items.push_back(I(static_cast<std::int64_t>(i)));
      }
    }
    std::vector<std::string> before;
    for (const auto& v : items) before.push_back(value_repr(v));
    std::optional<ScriptError> error;
    sort_values_stable(items, &error);
    std::vector<std::string> after;
    for (const auto& v : items) after.push_back(value_repr(v));
    // After a failed sort the order is not fixed, so both lists are sorted by text and compared as
    // collections: nothing lost, nothing doubled.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after) << n;
    EXPECT_TRUE(error.has_value()) << n;
  }
  ValueVec no_slot = {F(kNan), I(1), S("x")};
  // A caller may pass a null pointer when it does not want the error; the items must survive here
  // too.
  sort_values_stable(no_slot, nullptr);
  EXPECT_EQ(no_slot.size(), 3u);
}

TEST(Iteration, LiveListSeesAppendsAndRemovals) {
  ScriptValue list = L({I(0)});
  auto it = value_iter(list);
  ASSERT_TRUE(it.ok());
  int visited = 0;
  // An absent value marks the end, distinct from a none value that a list may hold. The iterator
  // looks at the live list: starting from [0], visiting 0 to 3 appends 1 to 4, and visiting 4
  // appends nothing, which makes five visits.
  for (ScriptValue v = value_iter_next(it.value()); !v.is_absent(); v = value_iter_next(it.value())) {
    ++visited;
    if (v.as_int() < 4) list_box(list).items.push_back(I(v.as_int() + 1));
  }
  EXPECT_EQ(visited, 5);

  ScriptValue emptied = L({I(1), I(2), I(3)});
  auto it2 = value_iter(emptied);
  ASSERT_TRUE(it2.ok());
  EXPECT_EQ(value_iter_next(it2.value()).as_int(), 1);
  // The iterator now stands at the second position of an empty list. It has to check the current
  // length and end, not read the old items.
  list_box(emptied).items.clear();
  EXPECT_TRUE(value_iter_next(it2.value()).is_absent());
}

TEST(Iteration, TupleIsASnapshot) {
  ScriptValue tuple = T({I(1), I(2)});
  auto it = value_iter(tuple);
  ASSERT_TRUE(it.ok());
  int visited = 0;
  while (!value_iter_next(it.value()).is_absent()) ++visited;
  EXPECT_EQ(visited, 2);
  // An iterator that has ended stays ended when asked again.
  EXPECT_TRUE(value_iter_next(it.value()).is_absent());
}

TEST(Iteration, Collect) {
  // A string gives one string per character, not per byte, so the two bytes of U+00E9 form one
  // item, and a dict gives its keys. The literal in the first row is split because a hex escape
  // would otherwise swallow the "cd" that follows.
  struct Case {
    ScriptValue v;
    const char* items;  // repr of the collected list; nullptr: not iterable
  } cases[] = {
      {S("ab\xC3\xA9" "cd"), "['a', 'b', '\xC3\xA9', 'c', 'd']"},
      {S(""), "[]"},
      {value_new_dict({{S("k"), I(1)}, {I(2), I(3)}}), "['k', 2]"},
      {value_new_set({I(3), I(1)}), "[3, 1]"},
      {T({I(1), S("a")}), "[1, 'a']"},
      {L({I(1)}), "[1]"},
      {I(5), nullptr},
      {F(1.0), nullptr},
      {ScriptValue::none(), nullptr},
  };
  for (const auto& c : cases) {
    auto r = value_iter_collect(c.v);
    // The row is read both in one go and step by step, and the two ways must agree on the items
    // and on the error.
    auto it = value_iter(c.v);
    if (!c.items) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), ScriptError::type("object is not iterable"));
      ASSERT_FALSE(it.ok());
      EXPECT_EQ(it.error(), ScriptError::type("object is not iterable"));
      continue;
    }
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(reprs(r.value()), c.items);
    ASSERT_TRUE(it.ok());
    ValueVec walked;
    for (ScriptValue v = value_iter_next(it.value()); !v.is_absent(); v = value_iter_next(it.value())) {
      walked.push_back(v);
    }
    EXPECT_EQ(reprs(walked), c.items);
  }
}

TEST(Iteration, ListBeingChangedCannotBeCollected) {
  ScriptValue list = L({I(1)});
  // The write borrow stays held to the end of the test, so collecting, which needs to read the
  // items, has to return an error.
  auto writer = borrow_write(list_box(list).borrow);
  ASSERT_TRUE(writer.ok());
  EXPECT_FALSE(value_iter_collect(list).ok());
}

TEST(Builtins, ReversedAndEnumerate) {
  auto rev = builtin_reversed(S("abc"));
  ASSERT_TRUE(rev.ok());
  EXPECT_EQ(value_repr(rev.value()), "['c', 'b', 'a']");
  auto en = builtin_enumerate(L({S("a"), S("b")}), 1);
  ASSERT_TRUE(en.ok());
  EXPECT_EQ(value_repr(en.value()), "[(1, 'a'), (2, 'b')]");
  // The counter wraps instead of failing: the item after INT64_MAX gets INT64_MIN.
  auto wrap = builtin_enumerate(L({S("a"), S("b")}), INT64_MAX);
  ASSERT_TRUE(wrap.ok());
  EXPECT_EQ(value_repr(wrap.value()), "[(9223372036854775807, 'a'), (-9223372036854775808, 'b')]");
  EXPECT_FALSE(builtin_reversed(I(5)).ok());
  EXPECT_EQ(builtin_enumerate(I(5), 0).error(), ScriptError::type("object is not iterable"));
}

}  // namespace
}  // namespace ov
