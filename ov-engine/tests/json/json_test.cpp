/*
 * Checks the JSON reader, writer, object helpers and the conversion of JSON values to engine input
 * values. Most tests walk a table in which a row pairs a source text with its expected outcome,
 * and the text itself labels a failure. Accepted text goes through json() and often back through
 * write_json, so one string comparison covers structure, order and number spelling. Refused text
 * goes through parse_json_text, whose variant holds either a value or a JsonError with a position.
 * The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <variant>

#include "ov/json.hpp"

#include "test_support.hpp"

namespace ov {
namespace {

TEST(JsonRead, ReadsAndWritesBackCompactly) {
  struct Case {
    const char* text;
    const char* compact;
  } cases[] = {
      {"null", "null"},
      {" \t\r\n true \n", "true"},
      {"false", "false"},
      {"0", "0"},
      {"-0", "-0"},
      {"1.50", "1.50"},
      {"1e999", "1e999"},
      {"-2.5E-07", "-2.5E-07"},
      {"123456789012345678901234567890123456789012345678901234567890",
       "123456789012345678901234567890123456789012345678901234567890"},
      {"[]", "[]"},
      {"{}", "{}"},
      {"[ 1 , [2, {}], \"x\" ]", "[1,[2,{}],\"x\"]"},
      {"{\"a\" : 1, \"b\": [true, null]}", "{\"a\":1,\"b\":[true,null]}"},
      {R"("a\"b\\c\/d\b\f\n\r\t")", R"("a\"b\\c/d\b\f\n\r\t")"},
      {R"("\u00e9\u20AC")", "\"\xC3\xA9\xE2\x82\xAC\""},
      {R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
      {"\"\xC3\xA9 unchanged \xF0\x9F\x98\x80\"", "\"\xC3\xA9 unchanged \xF0\x9F\x98\x80\""},
      {R"("\u0000\u001f\u007f")", R"("\u0000\u001f)" "\x7f\""},
  };
  for (const auto& c : cases) EXPECT_EQ(write_json(json(c.text)), c.compact) << c.text;
}

// The text is kept rather than a double, which would turn 1e999 into infinity and lose the last
// zero of 0.10.
TEST(JsonRead, NumberKeepsItsText) {
  JsonValue v = json("[1e999, 0.10, -0]");
  const JsonArray& items = v.as_array();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].number_text(), "1e999");
  EXPECT_EQ(items[1].number_text(), "0.10");
  EXPECT_EQ(items[2].number_text(), "-0");
}

// The second "a" overwrites the value in the slot of the first, so a stays ahead of b. find
// returns null for an absent name and also when the value is not an object.
TEST(JsonRead, RepeatedNameKeepsFirstPositionAndLaterValue) {
  JsonValue v = json(R"({"a":1,"b":2,"a":3})");
  EXPECT_EQ(write_json(v), R"({"a":3,"b":2})");
  ASSERT_NE(v.find("a"), nullptr);
  EXPECT_EQ(v.find("a")->number_text(), "3");
  EXPECT_EQ(v.find("c"), nullptr);
  EXPECT_EQ(json("[1]").find("a"), nullptr);
}

TEST(JsonRead, RepeatedNamesInALargeObject) {
  // Enough members that the reader leaves its linear scan for the hash set.
  std::string text = "{";
  // Built in step with text to hold the merged result: k5 appears once, in its first place, with
  // the later value 1005, while k6 keeps 6.
  std::string expected = "{";
  for (int i = 0; i < 50; ++i) {
    text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    expected += "\"k" + std::to_string(i) + "\":" + std::to_string(i % 5 == 0 ? 1000 + i : i) + ",";
  }
  // Repeats k0, k5 and so on up to k45 after all fifty names have been seen, so the duplicates are
  // met when the object is already large.
  for (int i = 0; i < 50; i += 5) text += "\"k" + std::to_string(i) + "\":" + std::to_string(1000 + i) + ",";
  // Both loops leave a trailing comma, which the reader refuses, so one more member closes the
  // object.
  text += "\"last\":0}";
  expected += "\"last\":0}";
  EXPECT_EQ(write_json(json(text)), expected);
}

// Positions count from 1, and input that ends too early is reported one past its last character:
// "[1, 2" has six characters up to the end point, hence column 6. A bad word is reported at its
// start ("tru" at 1), but extra letters after a complete word at the first extra one ("nulls" at
// 5). A bad escape or lone surrogate points at its backslash, a bad hex digit at the digit itself.
TEST(JsonRead, FaultsCarryLineAndColumn) {
  struct Case {
    const char* text;
    std::size_t line;
    std::size_t column;
  } cases[] = {
      {"{\"a\": 1} x", 1, 10},
      {"{\"a\": 1}\n\n  x", 3, 3},
      {"", 1, 1},
      {"   ", 1, 4},
      {"[1, 2", 1, 6},
      {"[1 2]", 1, 4},
      {"[1,]", 1, 4},
      {"{\"a\" 1}", 1, 6},
      {"{a: 1}", 1, 2},
      {"{\"a\": 1,}", 1, 9},
      {"01", 1, 2},
      {"1.", 1, 3},
      {"1e+", 1, 4},
      {"-", 1, 2},
      {"+1", 1, 1},
      {".5", 1, 1},
      {"tru", 1, 1},
      {"nulls", 1, 5},
      {"NaN", 1, 1},
      {"\"abc", 1, 5},
      {"\"a\tb\"", 1, 3},
      {R"("\x")", 1, 2},
      {R"("\u12G4")", 1, 6},
      {R"("\ud800")", 1, 2},
      {R"("\udc00")", 1, 2},
      {R"("\ud800\u0041")", 1, 2},
      {"\"\xC3\xA9\xFF\"", 1, 3},     // column counts characters: the é is one
      {"\"\xC0\xAF\"", 1, 2},         // overlong encoding
      {"\"\xED\xA0\x80\"", 1, 2},     // encoded surrogate
      {"\"\xF4\x90\x80\x80\"", 1, 2}, // beyond U+10FFFF
      {"[1] [2]", 1, 5},
  };
  for (const auto& c : cases) {
    auto r = parse_json_text(c.text);
    // Must stop the test here on failure, because std::get below throws when the variant holds a
    // value instead.
    ASSERT_TRUE(std::holds_alternative<JsonError>(r)) << c.text;
    const JsonError& e = std::get<JsonError>(r);
    EXPECT_EQ(e.line, c.line) << c.text;
    EXPECT_EQ(e.column, c.column) << c.text;
    EXPECT_FALSE(e.description.empty());
    const std::string suffix = " at line " + std::to_string(c.line) + " column " + std::to_string(c.column);
    EXPECT_EQ(e.text(), e.description + suffix) << c.text;
  }
}

TEST(JsonRead, ErrorTextWithoutALine) {
  JsonError e{"no document", 0, 0};
  EXPECT_EQ(e.text(), "no document");
}

// The limit is 512 open arrays or objects, and 513 is already refused. The million-level row shows
// that the reader gives up at the limit instead of descending until the stack runs out.
TEST(JsonRead, NestingIsLimitedNotFollowedToTheEnd) {
  struct Case {
    int depth;
    bool ok;
  } cases[] = {{512, true}, {513, false}, {10'000, false}, {1'000'000, false}};
  for (const auto& c : cases) {
    std::string arrays = std::string(c.depth, '[') + std::string(c.depth, ']');
    EXPECT_EQ(std::holds_alternative<JsonValue>(parse_json_text(arrays)), c.ok) << c.depth;
    std::string objects;
    for (int i = 0; i < c.depth; ++i) objects += "{\"a\":";
    // The innermost 0 is a scalar and adds no level, so depth 2 gives {"a":{"a":0}}.
    objects += '0';
    objects.append(c.depth, '}');
    EXPECT_EQ(std::holds_alternative<JsonValue>(parse_json_text(objects)), c.ok) << c.depth;
  }
}

TEST(JsonWrite, EscapesStringsAndKeys) {
  JsonObject obj;
  // The explicit length 9 keeps the final NUL byte in the string; building from the literal alone
  // would stop before it. Keys get the same escaping as values, and the two bytes of é pass
  // through unescaped.
  json_object_insert(obj, "k\"\n", JsonValue::string(std::string("\x01 \\ \x1f \xC3\xA9\x00", 9)));
  EXPECT_EQ(write_json(JsonValue::object(std::move(obj))), R"({"k\"\n":"\u0001 \\ \u001f )" "\xC3\xA9" R"(\u0000"})");
}

// The return value is the one displaced, or empty when the key is new. A replacement may change
// the type, as x does here from number to string, without moving the key.
TEST(JsonObjectInsert, AppendsNewKeysAndReplacesInPlace) {
  JsonObject obj;
  EXPECT_FALSE(json_object_insert(obj, "x", JsonValue::number("1")).has_value());
  EXPECT_FALSE(json_object_insert(obj, "y", JsonValue::number("2")).has_value());
  auto previous = json_object_insert(obj, "x", JsonValue::string("three"));
  ASSERT_TRUE(previous.has_value());
  EXPECT_EQ(previous->number_text(), "1");
  EXPECT_EQ(write_json(JsonValue::object(obj)), R"({"x":"three","y":2})");
}

TEST(JsonClone, CopiesAreDeep) {
  const char* text = R"({"a":[1,{"b":2}],"c":"d"})";
  JsonValue original = json(text);
  JsonObject copy = clone_json_object(original.as_object());
  // Reaches into the nested object of the copy. Had the clone shared its inner nodes, the original
  // would now print null for b.
  json_object_insert(copy.find("a")->as_array()[1].as_object(), "b", JsonValue::null());
  json_object_insert(copy, "e", JsonValue::boolean(true));
  EXPECT_EQ(write_json(original), text);
  EXPECT_EQ(write_json(JsonValue::object(copy)), R"({"a":[1,{"b":null}],"c":"d","e":true})");

  JsonArray items = clone_json_array(original.find("a")->as_array());
  items[1].as_object().members().clear();
  EXPECT_EQ(write_json(original), text);
  EXPECT_EQ(write_json(JsonValue::array(items)), "[1,{}]");
}

// Text in integer form that fits 64 bits becomes Int, and everything else Float, so
// 9223372036854775808, one past the maximum, changes kind. A magnitude beyond the double range
// gives NaN rather than infinity, and one too small gives a zero with its sign. The exponent alone
// does not decide: 0e99999999999999999999 is 0, and the long 1 with 38 zeros and e-10 is 1e28.
TEST(InputFromJson, NumbersStringsAndTheRest) {
  using K = InputValue::Kind;
  struct Case {
    const char* json;
    K kind;
    std::int64_t i;
    double f;  // NaN means: expect NaN
  } cases[] = {
      {"3", K::Int, 3, 0},
      {"-0", K::Int, 0, 0},
      {"-9223372036854775808", K::Int, INT64_MIN, 0},
      {"9223372036854775807", K::Int, INT64_MAX, 0},
      {"3.0", K::Float, 0, 3.0},
      {"9223372036854775808", K::Float, 0, 9223372036854775808.0},
      {"-9223372036854775809", K::Float, 0, -9223372036854775808.0},
      {"0.1", K::Float, 0, 0.1},
      {"1e2", K::Float, 0, 100.0},
      {"1e999", K::Float, 0, NAN},
      {"-1e999", K::Float, 0, NAN},
      {"1e-999", K::Float, 0, 0.0},
      {"-1e-999", K::Float, 0, -0.0},
      {"0.000000000000000000000000000000000000000000001e-300", K::Float, 0, 0.0},
      {"100000000000000000000000000000000000000e-10", K::Float, 0, 1e28},
      {"0e99999999999999999999", K::Float, 0, 0.0},
      {"2.4703282292062328e-324", K::Float, 0, 4.9406564584124654e-324},
      {"1.7976931348623157e308", K::Float, 0, 1.7976931348623157e308},
      {"1.7976931348623159e308", K::Float, 0, NAN},
  };
  for (const auto& c : cases) {
    JsonValue j = json(c.json);
    InputValue v = input_value_from_json(j);
    ASSERT_EQ(v.kind(), c.kind) << c.json;
    if (c.kind == K::Int) {
      EXPECT_EQ(v.as_int(), c.i) << c.json;
    } else if (std::isnan(c.f)) {
      EXPECT_TRUE(std::isnan(v.as_float())) << c.json;
    } else {
      EXPECT_EQ(v.as_float(), c.f) << c.json;
      // Needed because -0.0 == 0.0 holds, so the comparison above would accept a lost sign.
      EXPECT_EQ(std::signbit(v.as_float()), std::signbit(c.f)) << c.json;
    }
  }
}

// The conversion is more lenient than the reader: a leading plus, leading zeros and a bare point
// at either end are accepted. Words, empty text and trailing characters become a Float NaN instead
// of an error.
TEST(InputFromJson, NumbersBuiltByHand) {
  // A number value made without the reader may hold a text the reader would refuse.
  struct Case {
    const char* text;
    bool is_int;
    double f;
  } cases[] = {{"+7", true, 0}, {"007", true, 0}, {"inf", false, NAN}, {"nan", false, NAN},
               {"", false, NAN}, {"1e", false, NAN}, {"--1", false, NAN}, {"1.5x", false, NAN},
               {"+2.5", false, 2.5}, {".5", false, 0.5}, {"5.", false, 5.0}};
  for (const auto& c : cases) {
    InputValue v = input_value_from_json(JsonValue::number(c.text));
    if (c.is_int) {
      ASSERT_EQ(v.kind(), InputValue::Kind::Int) << c.text;
      // Both integer rows, +7 and 007, stand for the same number.
      EXPECT_EQ(v.as_int(), 7);
      continue;
    }
    ASSERT_EQ(v.kind(), InputValue::Kind::Float) << c.text;
    if (std::isnan(c.f)) EXPECT_TRUE(std::isnan(v.as_float())) << c.text;
    else EXPECT_EQ(v.as_float(), c.f) << c.text;
  }
}

TEST(InputFromJson, StringsAreTextAndTheRestStaysJson) {
  InputValue s = input_value_from_json(json("\"3\""));
  ASSERT_EQ(s.kind(), InputValue::Kind::Text);
  EXPECT_EQ(s.as_text(), "3");
  // The object with the key "re" checks that such a name gets no special treatment and the value
  // stays Json.
  for (const char* text : {"null", "true", "[1, 2]", R"({"re": 1})"}) {
    JsonValue j = json(text);
    InputValue v = input_value_from_json(j);
    ASSERT_EQ(v.kind(), InputValue::Kind::Json) << text;
    EXPECT_EQ(write_json(v.as_json()), write_json(j)) << text;
  }
}

}  // namespace
}  // namespace ov
