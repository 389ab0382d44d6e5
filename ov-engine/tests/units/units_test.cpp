/*
 * Checks how unit text becomes dimensions, a scale and an offset. Exponents are exact fractions
 * read by parse_rational_text's rules, parse_unit combines them with scales or returns a message
 * for the user, and the number-with-unit calls split a quantity into a double and its unit text.
 * The tables cover accepted spellings and the exact wording of refusals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ov/json.hpp"
#include "ov/units.hpp"

namespace ov {
namespace {

using D = DimensionVector;

// Dimensions not listed keep the exponent 0/1. Comparing with the result therefore also proves
// that no other dimension crept in.
DimensionVector dims(std::initializer_list<std::pair<std::size_t, RationalExponent>> entries) {
  DimensionVector v;
  for (auto [i, e] : entries) v[i] = e;
  return v;
}

TEST(RationalText, ReadsReducedFractions) {
  // Rows that must fail leave want at its default, which is not looked at. -9223372036854775808/-1
  // is refused because the quotient 2^63 is one above INT64_MAX. 0/7 must reduce to 0/1 so that
  // zero exponents compare equal.
  struct Case {
    const char* text;
    bool ok;
    RationalExponent want;
  } cases[] = {
      {"2", true, {2, 1}},       {" -3 / 6 ", true, {-1, 2}}, {"4/-8", true, {-1, 2}},  {"0.10", true, {1, 10}},
      {"1.5", true, {3, 2}},     {"-0.25", true, {-1, 4}},    {".5", true, {1, 2}},     {"5.", true, {5, 1}},
      {"0/7", true, {0, 1}},     {"1/0", false, {}},          {"1/2.5", false, {}},     {"1e3", false, {}},
      {"-", false, {}},          {"/3", false, {}},           {"", false, {}},          {"1 2", false, {}},
      {"9223372036854775807", true, {INT64_MAX, 1}},          {"9223372036854775808", false, {}},
      {"0.1234567890123456789", false, {}},                   {"-9223372036854775808/-1", false, {}},
  };
  for (const auto& c : cases) {
    auto r = parse_rational_text(c.text);
    ASSERT_EQ(r.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(*r, c.want) << c.text;
    }
  }
}

TEST(RationalText, ScalingKeepsFractionsExact) {
  // Scaling by 1/2 is what a square root does to a unit: the exponents 1 and -2 become 1/2 and -1.
  auto v = scale_dimensions(dims({{D::Length, {1, 1}}, {D::Time, {-2, 1}}}), {1, 2});
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, dims({{D::Length, {1, 2}}, {D::Time, {-1, 1}}}));
  EXPECT_FALSE(scale_dimensions(dims({{D::Mass, {INT64_MAX, 1}}}), {2, 1}));
}

TEST(Units, ReadsDimensionsAndScales) {
  // Operators of equal rank apply from left to right, so m/s*kg has kg in the numerator. Angle is
  // a dimension of its own: a degree scales by pi/180, and rpm, 2 pi / 60, carries angle per time.
  // The kWh row is 1000 * 3600 = 3.6e6. Whole names win over a prefix split, so "min" is a minute,
  // and both the micro sign and the Greek mu are accepted as prefix.
  struct Case {
    const char* text;
    DimensionVector want;
    double scale;
    double offset;
  } cases[] = {
      {"m/s^2", dims({{D::Length, {1, 1}}, {D::Time, {-2, 1}}}), 1, 0},
      {"km/h", dims({{D::Length, {1, 1}}, {D::Time, {-1, 1}}}), 1000.0 / 3600.0, 0},
      {"kWh", dims({{D::Mass, {1, 1}}, {D::Length, {2, 1}}, {D::Time, {-2, 1}}}), 3.6e6, 0},
      {"kcal", dims({{D::Mass, {1, 1}}, {D::Length, {2, 1}}, {D::Time, {-2, 1}}}), 4184, 0},
      {"m\u00B2", dims({{D::Length, {2, 1}}}), 1, 0},
      {"m**2", dims({{D::Length, {2, 1}}}), 1, 0},
      {"kg\u00B7m/s\u00B2", dims({{D::Mass, {1, 1}}, {D::Length, {1, 1}}, {D::Time, {-2, 1}}}), 1, 0},
      {"kg\u22C5m/s^2", dims({{D::Mass, {1, 1}}, {D::Length, {1, 1}}, {D::Time, {-2, 1}}}), 1, 0},
      {"m^(1/2)", dims({{D::Length, {1, 2}}}), 1, 0},
      {"m^0.5", dims({{D::Length, {1, 2}}}), 1, 0},
      {"m^( 1 / 2 )", dims({{D::Length, {1, 2}}}), 1, 0},
      {"m^-1", dims({{D::Length, {-1, 1}}}), 1, 0},
      {"m^\u22121", dims({{D::Length, {-1, 1}}}), 1, 0},
      {"m^(-1/2)", dims({{D::Length, {-1, 2}}}), 1, 0},
      {"m/s*kg", dims({{D::Mass, {1, 1}}, {D::Length, {1, 1}}, {D::Time, {-1, 1}}}), 1, 0},
      {"m/s/s", dims({{D::Length, {1, 1}}, {D::Time, {-2, 1}}}), 1, 0},
      {"\u00B0C", dims({{D::Temperature, {1, 1}}}), 1, 273.15},
      {"degC", dims({{D::Temperature, {1, 1}}}), 1, 273.15},
      {"(\u00B0C)", dims({{D::Temperature, {1, 1}}}), 1, 273.15},
      {"mK", dims({{D::Temperature, {1, 1}}}), 1e-3, 0},
      {"\u00B0", dims({{D::Angle, {1, 1}}}), 0.017453292519943295, 0},
      {"rpm", dims({{D::Time, {-1, 1}}, {D::Angle, {1, 1}}}), 0.10471975511965977, 0},
      {"1/s", dims({{D::Time, {-1, 1}}}), 1, 0},
      {"1", D{}, 1, 0},
      {"%", D{}, 0.01, 0},
      {"\u00B5m", dims({{D::Length, {1, 1}}}), 1e-6, 0},
      {"\u03BCm", dims({{D::Length, {1, 1}}}), 1e-6, 0},
      {"um", dims({{D::Length, {1, 1}}}), 1e-6, 0},
      {"nm", dims({{D::Length, {1, 1}}}), 1e-9, 0},
      {"Nm", dims({{D::Mass, {1, 1}}, {D::Length, {2, 1}}, {D::Time, {-2, 1}}}), 1, 0},
      {"min", dims({{D::Time, {1, 1}}}), 60, 0},
      {"mi", dims({{D::Length, {1, 1}}}), 1609.344, 0},
      {"cd", dims({{D::Luminous, {1, 1}}}), 1, 0},
      {"\u03A9", dims({{D::Mass, {1, 1}}, {D::Length, {2, 1}}, {D::Time, {-3, 1}}, {D::Current, {-2, 1}}}), 1, 0},
      {"k\u03A9", dims({{D::Mass, {1, 1}}, {D::Length, {2, 1}}, {D::Time, {-3, 1}}, {D::Current, {-2, 1}}}), 1e3, 0},
      {"  m / s  ", dims({{D::Length, {1, 1}}, {D::Time, {-1, 1}}}), 1, 0},
      {"(m/s)^2", dims({{D::Length, {2, 1}}, {D::Time, {-2, 1}}}), 1, 0},
  };
  for (const auto& c : cases) {
    auto r = parse_unit(c.text);
    // The message is evaluated only when the assertion fails, so error() is not called on a good
    // result.
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().message();
    EXPECT_EQ(r.value().dims, c.want) << c.text;
    // Scales are products of several factors and may differ in the last bits, so a few units of
    // rounding are allowed. The offset is compared exactly.
    EXPECT_DOUBLE_EQ(r.value().scale, c.scale) << c.text;
    EXPECT_EQ(r.value().offset, c.offset) << c.text;
  }
}

TEST(Units, RefusesWithTheUsersMessage) {
  const std::string sixty_one(61, 'm');
  // Makes 1 + 29 * 2 = 59 characters, and the space added after the loop makes 60. This text must
  // be accepted, while sixty_one, one character longer, is refused as oversized.
  std::string sixty = "m";
  for (int i = 0; i < 29; ++i) sixty += "*m";  // 59 characters
  sixty += " ";
  // "unknown unit" answers a well-formed name that cannot be resolved, including a prefix on a
  // unit that takes none, such as kkg or kmin. "not a unit" answers text that breaks the grammar
  // and repeats it whole. An exponent in parentheses must be a fraction of integers, so m^(1.5)
  // fails where m^0.5 passes. In m^9223372036854775807*m the text is well formed, but adding 1 to
  // the exponent overflows. The ohm sign U+2126 is refused although the Greek omega U+03A9 is
  // accepted.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"kCal", "unknown unit: kCal"},
      {"m\u207B\u00B9", "not a unit: m\u207B\u00B9"},
      {"\u00B0C/s", "an offset unit cannot be combined with another unit"},
      {"m*degC", "an offset unit cannot be combined with another unit"},
      {"\u00B0C^2", "an offset unit cannot be raised to a power"},
      {sixty_one, "empty or oversized unit"},
      {"", "empty or oversized unit"},
      {" \t ", "empty or oversized unit"},
      {"10", "not a unit: 10"},
      {"m2", "not a unit: m2"},
      {"(m/s", "unbalanced parenthesis"},
      {"m*", "not a unit: m*"},
      {"*m", "not a unit: *m"},
      {"m s", "not a unit: m s"},
      {"1 m", "not a unit: 1 m"},
      {"m)", "not a unit: m)"},
      {"()", "not a unit: ()"},
      {"m^2^3", "not a unit: m^2^3"},
      {"m^+2", "not a unit: m^+2"},
      {"m^ 2", "not a unit: m^ 2"},
      {"m^(1.5)", "not a unit: m^(1.5)"},
      {"m\u00D7s", "not a unit: m\u00D7s"},
      {"\u2126", "not a unit: \u2126"},
      {"kdeg", "unknown unit: kdeg"},
      {"kkg", "unknown unit: kkg"},
      {"kmin", "unknown unit: kmin"},
      {"hm", "unknown unit: hm"},
      {"m^9223372036854775807*m", "not a unit: m^9223372036854775807*m"},
      {"\xff", "not a unit: \xff"},
  };
  for (const auto& c : cases) {
    auto r = parse_unit(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error().message(), c.message) << c.text;
  }
  auto ok60 = parse_unit(sixty);
  EXPECT_TRUE(ok60.ok()) << ok60.error().message();
}

TEST(Units, NumberWithUnit) {
  // The number takes the longest valid prefix and the rest becomes the unit, with "m/s" filled in
  // when nothing is left. In "1e" no digit follows the e, so the number is 1 and the unit "e"; the
  // unit text is not checked here. 1e999 is too large for a double and gives infinity instead of a
  // refusal.
  struct Case {
    const char* text;
    bool ok;
    double number;
    const char* unit;
  } cases[] = {
      {"3 km/h", true, 3, "km/h"},     {"-2.5e3kPa", true, -2500, "kPa"}, {".5", true, 0.5, "m/s"},
      {"1e", true, 1, "e"},            {"  4.5E+3 Pa ", true, 4500, "Pa"}, {"7.", true, 7, "m/s"},
      {"+2 \u00B0C", true, 2, "\u00B0C"}, {"1e999 m", true, INFINITY, "m"},
      {"e5", false, 0, ""},            {"- 5", false, 0, ""},              {"abc", false, 0, ""},
      {"", false, 0, ""},              {"   ", false, 0, ""},             {".", false, 0, ""},
  };
  for (const auto& c : cases) {
    auto r = parse_number_with_unit_text(c.text, "m/s");
    ASSERT_EQ(r.has_value(), c.ok) << c.text;
    // A refused row has no pair to look into, so the checks below must be skipped.
    if (!c.ok) continue;
    EXPECT_EQ(r->first, c.number) << c.text;
    EXPECT_EQ(r->second, c.unit) << c.text;
  }
}

TEST(Units, NumberWithUnitFromInputValues) {
  // A bare number takes the fallback unit, whereas text that names its own unit keeps it: "3 km/h"
  // gives km/h despite the fallback m/s.
  auto i = parse_number_with_unit(InputValue::integer(-7), "kg");
  ASSERT_TRUE(i);
  EXPECT_EQ(i->first, -7.0);
  EXPECT_EQ(i->second, "kg");
  auto f = parse_number_with_unit(InputValue::floating(2.5), "kg");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->first, 2.5);
  auto t = parse_number_with_unit(InputValue::text("3 km/h"), "m/s");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->second, "km/h");
  // A JSON value is refused even when it holds a number.
  EXPECT_FALSE(parse_number_with_unit(InputValue::json(JsonValue::number("3")), "kg"));
}

}  // namespace
}  // namespace ov
