/*
 * Checks how the reader turns text into values: a unit after a number, a bracketed list of
 * numbers, and a double taken as an integer. Unit cases pass through the tokenizer first and name
 * the number by its token position, while list cases hand over raw text and compare the result as
 * JSON text. Input that cannot be read shows as an empty result.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "ov/json.hpp"
#include "ov/reader.hpp"

namespace ov {
namespace {

// std::get throws if the parse gave anything but a value, so a mistyped case fails its test.
JsonValue json(const char* text) { return std::get<JsonValue>(parse_json_text(text)); }

TEST(UnitReader, ReadsTheLongestUnitGluedAfterTheNumber) {
  struct Case {
    const char* text;
    const char* unit;  // nullptr: no unit
    // Tokens the unit takes, the number not counted: m/s^2 is m, /, s, ^ and 2, so 5.
    std::size_t tokens;
  };
  const Case cases[] = {
      {"5 km is", "km", 1},
      {"5 m/s^2 x", "m/s^2", 5},
      {"5 m /s", "m", 1},          // "/" stands apart
      {"5 kg/m^3", "kg/m^3", 5},   // "kg/" and "kg/m^" are passed over, not failures
      {"5 % of", "%", 1},
      {"5 \u00B0 C", "\u00B0", 1},
      {"5 \u00B0C", "\u00B0C", 2},
      {"5 m^", "m", 1},
      {"5km", "km", 1},
      {"5 7", nullptr, 0},
      {"5 [1, 2]", nullptr, 0},
      {"5 / s", nullptr, 0},       // only "%" and "°" may come first
      {"5 apples", nullptr, 0},
      {"5", nullptr, 0},
  };
  for (const Case& c : cases) {
    const auto tokens = tokenize_question(c.text);
    const auto unit = read_unit_after(tokens, 0);
    if (c.unit == nullptr) {
      EXPECT_FALSE(unit.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(unit.has_value()) << c.text;
    EXPECT_EQ(unit->text, c.unit) << c.text;
    EXPECT_EQ(unit->tokens, c.tokens) << c.text;
  }
}

TEST(UnitReader, UnitCarriesScaleAndOffset) {
  const auto tokens = tokenize_question("20 \u00B0C and 3 km");
  const auto celsius = read_unit_after(tokens, 0);
  ASSERT_TRUE(celsius.has_value());
  EXPECT_DOUBLE_EQ(celsius->unit.offset, 273.15);
  // The tokens are 20, °, C, and, 3, km, so the second number stands at 4.
  const auto km = read_unit_after(tokens, 4);
  ASSERT_TRUE(km.has_value());
  EXPECT_DOUBLE_EQ(km->unit.scale, 1000.0);
  EXPECT_FALSE(read_unit_after(tokens, 99).has_value());  // a position past the end
}

// The expected JSON also pins the number kinds: (1, 0) keeps its integers, while [1, 2,] with its
// trailing comma gives [1.0,2.0].
TEST(ListReader, ReadsListsOfNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {"(1, 0)", "[1,0]"},
      {"( 1 , 0 )", "[1,0]"},
      {"[1, 0]", "[1,0]"},
      {"  [1, 0]\t", "[1,0]"},
      {"[1, 2,]", "[1.0,2.0]"},
      {"[.5, +2, 3.]", "[0.5,2.0,3.0]"},
      {"[]", "[]"},
      {"()", "[]"},
      {"(1)", "[1]"},
      {"[1, [2, 3]]", "[1,[2,3]]"},
      {"[[[1]]]", "[[[1]]]"},
      {"[[1, 2,], [3, 4]]", "[[1.0,2.0],[3.0,4.0]]"},
      {"[1e400]", "[1e400]"},
      // Typed as the forms take them: rows ended by ";", entries apart by blanks.
      {"[1 2 3]", "[1,2,3]"},
      {"[1 2; 3 -4.5]", "[[1,2],[3,-4.5]]"},
      {"[1; 2]", "[[1],[2]]"},
  };
  for (const auto& [text, expected] : cases) {
    const auto list = parse_bracket_list(text);
    ASSERT_TRUE(list.has_value()) << text;
    EXPECT_EQ(write_json(*list), expected) << text;
  }
}

TEST(ListReader, RefusesWhatIsNotAListOfNumbers) {
  // 2001 entries of two characters and two brackets make 4004 characters. The string must be
  // complete before c_str() enters the table, since appending could move its buffer.
  std::string long_list = "[";
  for (int k = 0; k < 2001; ++k) long_list += "1,";
  long_list += "]";
  const char* cases[] = {
      "[[[[1]]]]", "[[[[1]]],]", "[1 2; 3 x]", "[1 2; 3, 4]", "[1e400,]", "[1, \"a\"]", "[1, null]", "[true]",
      "[{\"a\": 1}]", "5", "\"[1]\"", "", "(", "(1, 2", "[1, 2", "[1-2]", "[1,,2]", "[1] x", long_list.c_str(),
  };
  for (const char* text : cases) EXPECT_FALSE(parse_bracket_list(text).has_value()) << text;
}

// Entries 1e-10 apart are the same, 1e-5 apart are not. The nesting must agree too, and neither an
// overflowing 1e400 nor a string matches even itself.
TEST(ListReader, SameNumbers) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"[1, 2]", "[1.0000000001, 2]", true},
      {"[1, 2]", "[1.00001, 2]", false},
      {"[1, 2]", "[1, 2, 3]", false},
      {"[[1, 2]]", "[1, 2]", false},
      {"[1e400]", "[1e400]", false},
      {"[0, 0]", "[0.0, -0.0]", true},
      {"[\"1\"]", "[\"1\"]", false},
      {"[]", "[]", true},
      {"3", "3.0", true},
  };
  for (const Case& c : cases) EXPECT_EQ(same_numbers(json(c.a), json(c.b)), c.same) << c.a << " " << c.b;
  EXPECT_TRUE(same_numbers(*parse_bracket_list("(1, 0)"), *parse_bracket_list("[1.0, 0.0]")));
}

// 9e15 lies just below 2^53 = 9007199254740992, up to which a double holds every integer exactly.
// So 1e16 is refused although it would fit 64 bits.
TEST(ReaderNumbers, IntegersStopAt9e15) {
  EXPECT_EQ(reader_integer(3.0), 3);
  EXPECT_EQ(reader_integer(-9e15), -9000000000000000);
  EXPECT_FALSE(reader_integer(3.5));
  EXPECT_FALSE(reader_integer(1e16));
  EXPECT_FALSE(reader_integer(1e30));
  EXPECT_FALSE(reader_integer(-1e300));
  EXPECT_FALSE(reader_integer(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(reader_integer(std::numeric_limits<double>::quiet_NaN()));
}

}  // namespace
}  // namespace ov
