/*
 * Checks exact rational exponents. parse_rational_text must give lowest terms with a positive
 * denominator or nothing, and scale_dimensions must multiply exactly or give nothing when a
 * product leaves 64 bits.
 */
#include <gtest/gtest.h>

#include "ov/units.hpp"

namespace ov {
namespace {

TEST(ParseRationalText, ReadsReducedFractions) {
  struct Case {
    const char* text;
    std::int64_t num, den;
  } cases[] = {
      {"2", 2, 1},          {" -3 / 6 ", -1, 2},   {"4/-8", -1, 2},  {"0.10", 1, 10},
      {"1.5", 3, 2},        {"-0.25", -1, 4},      {".5", 1, 2},     {"5.", 5, 1},
      {"+7", 7, 1},         {"0/5", 0, 1},         {"-0", 0, 1},     {"6/4", 3, 2},
      {"-9223372036854775808", INT64_MIN, 1},     {"-9223372036854775808/2", -4611686018427387904, 1},
  };
  for (const auto& c : cases) {
    auto r = parse_rational_text(c.text);
    ASSERT_TRUE(r.has_value()) << c.text;
    EXPECT_EQ(r->num, c.num) << c.text;
    EXPECT_EQ(r->den, c.den) << c.text;
  }
}

// Some refusals are about range, not form. Nineteen decimal places need the denominator 10^19,
// above INT64_MAX, and 1/-9223372036854775808 would need the denominator 2^63 once the sign moves
// to the numerator.
TEST(ParseRationalText, RefusesWhatIsNoFraction) {
  const char* cases[] = {"1/0",  "1/2.5", "1e3",  "",     "-",    "/2",   "2/",  "1 2",
                         "x",    "1.2.3", ".",    "1/+",  "0.0000000000000000001",
                         "9223372036854775808", "1/-9223372036854775808"};
  for (const char* c : cases) EXPECT_FALSE(parse_rational_text(c).has_value()) << c;
}

TEST(ScaleDimensions, MultipliesEveryExponent) {
  DimensionVector d;
  d.exps[1] = {1, 1};
  d.exps[2] = {-2, 1};
  auto s = scale_dimensions(d, {1, 2});
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->exps[1], (RationalExponent{1, 2}));
  EXPECT_EQ(s->exps[2], (RationalExponent{-1, 1}));
  EXPECT_EQ(s->exps[0], (RationalExponent{0, 1}));
  EXPECT_NE(*s, d);

  DimensionVector big;
  // Doubling INT64_MAX overflows, and one such exponent makes the whole result empty.
  big.exps[0] = {INT64_MAX, 1};
  EXPECT_FALSE(scale_dimensions(big, {2, 1}).has_value());
}

}  // namespace
}  // namespace ov
