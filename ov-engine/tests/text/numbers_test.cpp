/*
 * Checks how typed text and JSON values become numbers, and how they are written back for display
 * and error messages. The strict float parser is tested first, then the more lenient input reader,
 * which also accepts comma separators and the Unicode minus sign and returns either a double or a
 * message. Further tests cover whether a typed decimal survives the trip through a double, the
 * small scanners for integers and exponents, and the literal style used for echoed values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "ov/json.hpp"
#include "ov/number_text.hpp"
#include "ov/numbers.hpp"
#include "ov/text.hpp"

#include "test_support.hpp"

namespace ov {
namespace {

TEST(ParseFloatText, ReadsNumbers) {
  // Underscores may stand between digits and Unicode spaces around the number are trimmed.
  // Out-of-range values are not refused here: 1e400 becomes infinity and -1e-400 becomes -0.0.
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"  -1_000.5 ", -1000.5}, {"1e5", 100000.0}, {".5", 0.5},      {"5.", 5.0},
      {"1e1_0", 1e10},          {"INF", kInf},     {"+Infinity", kInf}, {"-inf", -kInf},
      {"1e400", kInf},          {"-1e-400", -0.0}, {"\u00a02.5\u3000", 2.5}, {"1E+2", 100.0},
  };
  for (const auto& c : cases) {
    auto r = parse_float_text(c.text);
    ASSERT_TRUE(r.has_value()) << c.text;
    EXPECT_EQ(*r, c.expected) << c.text;
    // Negative zero compares equal to zero, so a lost sign would pass the check above unnoticed.
    EXPECT_EQ(std::signbit(*r), std::signbit(c.expected)) << c.text;
  }
  // NaN is unequal even to itself, so it cannot go through the table's comparison.
  auto nan = parse_float_text("-NaN");
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
  EXPECT_TRUE(std::signbit(*parse_float_text("-0")));
}

TEST(ParseFloatText, RefusesOtherTexts) {
  // An underscore needs a digit on both sides, which rules out 1__0, _1, 1_ and 1_.5. The comma
  // and the non-ASCII digit are refused too, although the input reader tested below takes commas.
  const char* cases[] = {"",   "+",    "-",   "1__0", "_1",  "1_",  "+-1", "--1", "e5",  "1e", "1.2.3",
                         "1 2", "0x10", "1,5", "1_.5", "1._5", "1e_5", "\u0661", "5-", "1e5.0", "."};
  for (const char* c : cases) EXPECT_FALSE(parse_float_text(c).has_value()) << c;
}

TEST(ReadInputNumber, NumbersAndRefusals) {
  struct Case {
    InputValue value;
    // The double that was read, or the message, which starts with the name passed to the reader.
    // Commas are dropped wherever they group digits, so 1,5 reads as 15 and not as 1.5.
    std::variant<double, std::string> expected;
  } cases[] = {
      {InputValue::text("\u22122.5"), -2.5},
      {InputValue::text("1,5"), 15.0},
      {InputValue::text("1,000"), 1000.0},
      {InputValue::integer(-4), -4.0},
      {InputValue::floating(0.25), 0.25},
      {InputValue::json(json("\"7\"")), 7.0},
      {InputValue::json(json("2.50")), 2.5},
      {InputValue::text("inf"), std::string("x: 'inf' is not a finite number")},
      {InputValue::floating(std::nan("")), std::string("x: nan is not a finite number")},
      {InputValue::text("abc"), std::string("x: 'abc' is not a number")},
      {InputValue::json(json("true")), std::string("x: expected a number, got True")},
      {InputValue::json(json("null")), std::string("x: None is not a number")},
      {InputValue::json(json("[1, 2]")), std::string("x: [1, 2] is not a number")},
      // A number past the double range is named as typed; one below it reads as 0.
      {InputValue::json(json("1e999")), std::string("x: 1e999 lies beyond the double range (about 1.8e308)")},
      {InputValue::json(json("\"-1e400\"")), std::string("x: -1e400 lies beyond the double range (about 1.8e308)")},
      {InputValue::text(" \u22121e400 "), std::string("x: \u22121e400 lies beyond the double range (about 1.8e308)")},
      {InputValue::text("1e-400"), 0.0},
      {InputValue::text("-inf"), std::string("x: '-inf' is not a finite number")},
  };
  for (const auto& c : cases) {
    auto got = read_input_number("x", c.value);
    EXPECT_EQ(got, c.expected) << input_value_literal(c.value);
  }
}

// A typed number is read exactly when its value is the shortest decimal of the double it
// reads as, whatever its digits past that decimal, its grammar or its range; one that is
// not is said to be read as the double's repr text.
TEST(DecimalTextIsExact, ComparesTheValueWithTheShortestDecimal) {
  // 9007199254740993 is 2**53 + 1, which lies halfway between two doubles and reads as 2**53, so
  // it is not exact. Scale matters as well as digits: 0.12345678901234567 is inexact, but the same
  // digits with e5 are the shortest decimal of their double.
  struct Case {
    const char* text;
    bool exact;
  } cases[] = {
      {"0.1", true},
      {"1.50000000000000000000", true},
      {"000.100000000000000000000", true},
      {"\u22120.30000000000000004", true},
      {"1_000.5", true},
      {"1,000,000", true},
      {"100000000000000000000000", true},  // its double is 99999999999999991611392, its shortest 1e23
      {"0.12345678901234567e5", true},
      {"1e-320", true},
      {"-0.000", true},
      {"0.12345678901234567890", false},
      {"0.12345678901234567", false},  // 17 digits, shortest 0.12345678901234566
      {"-25.381154700903859", false},
      {"0.1234567890123456789e5", false},
      {"9007199254740993", false},
      {"9223372036854775808", false},  // 2^63 is a double; its shortest decimal is 9223372036854776000
      {"229597567903633782850828186981", false},
      {"1e-400", false},
      {"1.2345678e-320", false},  // a subnormal holds fewer digits: 1.2347e-320
      {"4.9e-324", false},
  };
  for (const auto& c : cases) {
    const auto read = read_input_number("x", InputValue::text(c.text));
    ASSERT_TRUE(std::holds_alternative<double>(read)) << c.text;
    const double x = std::get<double>(read);
    EXPECT_EQ(detail::decimal_text_is_exact(c.text, x), c.exact) << c.text;
    // Both functions must agree: an exact text yields no note, and an inexact one yields the repr
    // of the double that was read.
    const std::optional<std::string> read_as = c.exact ? std::nullopt : std::optional(format_float_repr(x));
    EXPECT_EQ(detail::read_as_unless_exact(c.text, x), read_as) << c.text;
  }
}

TEST(LooksLikeIntegerText, DecidesExactWholeNumbers) {
  // The decision rests on the spelling, not the value: 1.0 and 1e3 are whole but do not count. One
  // sign, digit separators and outer spaces are allowed, while an inner space or a leading comma
  // is not.
  struct Case {
    const char* text;
    bool expected;
  } cases[] = {
      {"\u221212", true}, {"+7", true},  {" 1,000 ", true}, {"1_000", true}, {"0", true},
      {"1.0", false},     {"1e3", false}, {"", false},      {"-", false},    {",5", false},
      {"1 000", false},   {"--1", false}, {"+\u22121", false},
  };
  for (const auto& c : cases) EXPECT_EQ(looks_like_integer_text(c.text), c.expected) << c.text;
}

// An exponent counts only with a digit after the "e" and its sign: "2e" and "2e+" end
// at their "e", which then belongs to what follows the number.
TEST(ExponentEnd, TakesAnExponentOnlyWithItsDigits) {
  const struct {
    std::string_view text;
    // at is the index where the exponent would start, and end is one past its last digit: in "2e5
    // kg" the scan goes from 1 to 3. When there is no complete exponent, end equals at and nothing
    // is consumed.
    std::size_t at, end;
  } cases[] = {
      {"2e5 kg", 1, 3}, {"2E-12", 1, 5}, {"2e+7x", 1, 4}, {"2e", 1, 1},
      {"2e+", 1, 1},    {"2e-x", 1, 1},  {"2 e5", 1, 1},  {"2.5", 1, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::exponent_end(c.text, c.at), c.end) << c.text;
}

TEST(FormatInputValue, WritesTheRuntimeLiteralStyle) {
  // Numbers keep their kind: 3 stays an integer and 3.0 keeps its point. 9223372036854775808 is
  // one past the signed 64-bit range and is written as a float. Strings switch to double quotes
  // when they contain a single quote.
  struct Case {
    const char* json;
    const char* expected;
  } cases[] = {
      {R"({"a": 1, "b": [true, null]})", "{'a': 1, 'b': [True, None]}"},
      {"3.0", "3.0"},
      {"3", "3"},
      {"2.50", "2.5"},
      {"1e400", "nan"},
      {"-0", "0"},
      {"[]", "[]"},
      {R"("it's")", "\"it's\""},
      {"9223372036854775808", "9.223372036854776e+18"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_input_value(json(c.json)), c.expected) << c.json;
}

TEST(InputValueDisplay, LiteralTextAndLists) {
  // Strings are quoted as list elements, which tells the text 'A' from the bare integer 4.
  // input_value_text, used below, writes a text value without quotes.
  EXPECT_EQ(input_list_literal({InputValue::text("A"), InputValue::text("B"), InputValue::integer(4)}), "['A', 'B', 4]");
  EXPECT_EQ(input_value_literal(InputValue::floating(2.0)), "2.0");
  EXPECT_EQ(input_value_text(InputValue::text("a b")), "a b");
  EXPECT_EQ(input_value_text(InputValue::json(json("false"))), "False");
  EXPECT_EQ(input_list_literal({}), "[]");
}

}  // namespace
}  // namespace ov
