/*
 * Checks two conversions: script values to JSON text, and coerced host inputs to script values. On
 * the JSON side, values go through value_to_json and are written out with write_json, so the
 * expected strings cover the converter and the writer together. Input conversions are compared
 * through value_repr. Containers share their storage between copies, which lets the cycle test
 * build a list and a dict that hold themselves; it empties them again before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ov/boxes.hpp"
#include "ov/convert.hpp"
#include "ov/text.hpp"

#include "test_support.hpp"

namespace ov {
namespace {

std::string json_text(const ScriptValue& v) { return write_json(value_to_json(v)); }

// Non-finite floats and integers that are too long become null, while whole floats keep a fraction
// part, as in 3.0. Dict keys are turned into text, so different keys can collide: the last value
// wins but the first position stays. {True: 1, 'x': 2, 'True': 3} therefore gives True with 3,
// ahead of x.
TEST(ValueToJson, Table) {
  struct Case {
    ScriptValue v;
    const char* json;
  } cases[] = {
      {ScriptValue::none(), "null"},
      {ScriptValue::from_bool(true), "true"},
      {I(-7), "-7"},
      {I(INT64_MIN), "-9223372036854775808"},
      {exact_int_to_value(pow2(63)), "9223372036854775808"},
      {exact_int_to_value(pow10(4300)), "null"},
      {F(3.0), "3.0"},
      {F(-0.0), "0.0"},
      {F(0.1), "0.1"},
      {F(1e16), "1e+16"},
      {F(1e15), "1000000000000000.0"},
      {F(1.5e-7), "1.5e-7"},
      {F(0.00001), "0.00001"},
      {F(1e-6), "1e-6"},
      {F(1.7976931348623157e308), "1.7976931348623157e+308"},
      {F(kNan), "null"},
      {F(kInf), "null"},
      {F(-kInf), "null"},
      {new_fraction_value(Rational(1, 3)), "0.3333333333333333"},
      {new_fraction_value(Rational(3, 1)), "3.0"},
      {new_fraction_value(Rational(pow10(400), 1)), "null"},
      {ScriptValue::from_complex(1, -2), R"({"re":1.0,"im":-2.0})"},
      {ScriptValue::from_complex(kNan, 1), R"({"re":null,"im":1.0})"},
      {S("a\"b"), R"("a\"b")"},
      {value_new_list({I(1), S("x"), value_new_tuple({F(0.5)})}), R"([1,"x",[0.5]])"},
      {value_new_set({I(3), I(1), I(2)}), "[3,1,2]"},
      {value_new_dict({{I(1), S("a")}, {S("1"), S("b")}}), R"({"1":"b"})"},
      {value_new_dict({{ScriptValue::from_bool(true), I(1)}, {S("x"), I(2)}, {S("True"), I(3)}}),
       R"({"True":3,"x":2})"},
      {value_new_dict({{value_new_tuple({I(1), I(2)}), I(3)}}), R"j({"(1, 2)":3})j"},
      {value_new_function([](std::span<const ScriptValue>) -> ScriptResult { return ScriptValue(); }), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(json_text(c.v), c.json) << value_repr(c.v);
}

TEST(ValueToJson, LongIntegersUpToTheLimit) {
  // One more than -10^4300 is a minus sign and 4300 nines, hence 4301 characters. The table's
  // 10^4300 has 4301 digits and is already null.
  const JsonValue j = value_to_json(exact_int_to_value(-pow10(4300) + 1));
  ASSERT_TRUE(j.is_number());
  EXPECT_EQ(j.number_text().size(), 4301u);
  EXPECT_EQ(j.number_text().substr(0, 3), "-99");
}

TEST(ValueToJson, SelfContainingValuesEnd) {
  ScriptValue list = value_new_list({I(1)});
  // The pushed copy refers to the same box, so the list now contains itself. The inner occurrence
  // is written as null instead of being followed forever.
  list_box(list).items.push_back(list);
  EXPECT_EQ(json_text(list), "[1,null]");

  ScriptValue dict = value_new_dict({});
  dict_box(dict).pairs.emplace_back(S("me"), dict);
  dict_box(dict).pairs.emplace_back(dict, I(2));  // a key that holds the dict prints cut off
  EXPECT_EQ(json_text(dict), R"({"me":null,"{'me': {...}, {...}: 2}":2})");

  ScriptValue deep = I(0);
  // Without any cycle, nesting this deep must also end in null at some level. The test does not
  // fix the level.
  for (int i = 0; i < 100'000; ++i) deep = value_new_list({deep});
  const std::string text = json_text(deep);
  EXPECT_NE(text.find("null"), std::string::npos);

  list_box(list).items.clear();
  dict_box(dict).pairs.clear();
  // Takes the nest apart from the outside in. The inner list is held in next before the outer one
  // is emptied, so no single release has to run through 100,000 levels.
  while (deep.is(Tag::List)) {
    ScriptValue next = list_box(deep).items[0];
    list_box(deep).items.clear();
    deep = next;
  }
}

TEST(ValueSliceToJson, EachInOrder) {
  std::vector<ScriptValue> values{I(1), F(kNan), S("s")};
  std::vector<JsonValue> out = value_slice_to_json(values);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(write_json(JsonValue::array(out)), R"([1,null,"s"])");
}

// An edge without a weight becomes a pair, not a triple with None in third place.
TEST(CoercedInput, EveryVariant) {
  struct Case {
    CoercedValue input;
    const char* repr;
  } cases[] = {
      {{2.0}, "2.0"},
      {{std::int64_t{-4}}, "-4"},
      {{std::string("a b")}, "'a b'"},
      {{true}, "True"},
      {{std::vector<double>{1, 2.5}}, "[1.0, 2.5]"},
      {{std::vector<double>{}}, "[]"},
      {{std::vector<std::vector<double>>{{1, 2}, {3, 4}}}, "[[1.0, 2.0], [3.0, 4.0]]"},
      {{std::vector<std::vector<double>>{}}, "[]"},
      {{std::vector<Edge>{{"a", "b", 2.5}, {"b", "c", std::nullopt}}}, "[('a', 'b', 2.5), ('b', 'c')]"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_repr(value_from_coerced_input(c.input)), c.repr);

  // Rows of a matrix must be lists and edges must be tuples, checked here by tag and not by
  // printed form.
  ScriptValue m = value_from_coerced_input({std::vector<std::vector<double>>{{1}}});
  ASSERT_TRUE(m.is(Tag::List));
  EXPECT_TRUE(list_box(m).items[0].is(Tag::List));
  ScriptValue e = value_from_coerced_input({std::vector<Edge>{{"u", "v", std::nullopt}}});
  EXPECT_TRUE(list_box(e).items[0].is(Tag::Tuple));
}

}  // namespace
}  // namespace ov
