/*
 * Pins down the text forms of numbers and script values. Tables pair an input with the exact
 * string expected, while randomized loops check the number formatters against std::from_chars and
 * snprintf. The generators have fixed seeds, so a failing input comes up again on the next run.
 * The container tests build values that hold themselves by pushing a value into its own box, then
 * empty those boxes at the end, because values in a cycle keep one another alive.
 */
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "ov/boxes.hpp"
#include "ov/convert.hpp"
#include "ov/text.hpp"
#include "ov/unicode.hpp"
#include "ov/unicode_text.hpp"

#include "test_support.hpp"

namespace ov {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer slows the formatting calls, so a fifth of the rounds run under it. Loops that
// use a tenth of this count shrink along with it.
constexpr int kRandomDoubles = 200'000;
#else
constexpr int kRandomDoubles = 1'000'000;
#endif

// Copying the bytes reinterprets the bits without breaking the aliasing rules, as a pointer cast
// would. Every 64-bit pattern is a legal input, so callers that pass random bits must expect NaN,
// infinities and subnormals.
double from_bits(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// The text has the fewest digits that read back to the same double. Plain notation runs from
// 0.0001 up to just below 1e16, so 1e15 is written out and 1e16 becomes "1e+16". A whole number in
// plain notation keeps ".0", an exponent has at least two digits, and the sign of a NaN is dropped
// while that of a zero is kept.
TEST(FloatRepr, Layouts) {
  // The literal 9007199254740993.0 is 2^53 + 1, which no double can hold. The compiler rounds it
  // to the even neighbour 2^53, hence the expected text ending in 992.
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e16, "1e+16"},
      {1e15, "1000000000000000.0"},
      {123456789012345680.0, "1.2345678901234568e+17"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {0.00015, "0.00015"},
      {1.5e-5, "1.5e-05"},
      {12345.0, "12345.0"},
      {123.45, "123.45"},
      {100.0, "100.0"},
      {-2.5, "-2.5"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {1e100, "1e+100"},
      {5e-324, "5e-324"},
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
      {-1e-7, "-1e-07"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {kNan, "nan"},
      {-kNan, "nan"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {9007199254740993.0, "9007199254740992.0"},
      {0.30000000000000004, "0.30000000000000004"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_float_repr(c.x), c.text) << c.text;
}

TEST(FloatRepr, ReadsBackToTheSameDouble) {
  std::mt19937_64 rng(20261214);
  int checked = 0;
  for (int i = 0; i < kRandomDoubles; ++i) {
    // Random bits spread the exponents evenly, so very large and very small magnitudes come up as
    // often as everyday ones.
    const double x = from_bits(rng());
    // The text "nan" carries neither sign nor payload, so a NaN could not pass the bitwise check
    // below.
    if (std::isnan(x)) continue;
    const std::string text = format_float_repr(x);
    double back = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    // The reader must also stop exactly at the end of the text. Without that check, a stray tail
    // after a valid number would go unnoticed.
    ASSERT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    // Bits are compared rather than values because 0.0 == -0.0 holds, and a lost minus sign on
    // zero has to fail here.
    ASSERT_EQ(std::memcmp(&back, &x, sizeof x), 0) << text;
    ++checked;
  }
  // Guards against a loop that skips nearly everything. Only about one random pattern in 2048 has
  // a NaN's exponent, so the count normally stays far above half.
  EXPECT_GT(checked, kRandomDoubles / 2);
}

// The layout follows %g. With decimal exponent e after rounding, exponent form is used when e < -4
// or e >= n, and trailing zeros go. 123456 at 4 digits has e = 5, giving "1.235e+05". Rounding
// comes first: 99999.5 at 5 digits becomes 100000, whose e = 5 then forces "1e+05".
TEST(SigDigits, Layouts) {
  // Rounding starts from the exact binary value, and true ties go to the even digit: 2.5 at one
  // digit gives "2" and 3.5 gives "4". 0.1 at 30 digits therefore shows the digits of the stored
  // double, not zeros.
  struct Case {
    double x;
    int n;
    const char* text;
  } cases[] = {
      {2.0, 6, "2"},
      {0.1 + 0.2, 6, "0.3"},
      {1234567.0, 6, "1.23457e+06"},
      {123456.0, 4, "1.235e+05"},
      {1.5e-7, 6, "1.5e-07"},
      {0.000123, 6, "0.000123"},
      {100.0, 6, "100"},
      {2.5, 6, "2.5"},
      {0.5, 1, "0.5"},
      {2.5, 1, "2"},
      {3.5, 1, "4"},
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {9.9996, 4, "10"},
      {99999.5, 5, "1e+05"},
      {1e-5, 4, "1e-05"},
      {0.0001, 4, "0.0001"},
      {-0.0, 6, "-0"},
      {0.0, 6, "0"},
      {-1.25, 2, "-1.2"},
      {kNan, 6, "nan"},
      {kInf, 6, "inf"},
      {-kInf, 4, "-inf"},
      {1e300, 3, "1e+300"},
      {5e-324, 3, "4.94e-324"},
      {0.1, 30, "0.100000000000000005551115123126"},
      {123.456, 0, "1e+02"},  // out of range: taken as 1 digit
  };
  for (const auto& c : cases) EXPECT_EQ(format_sig_digits(c.x, c.n), c.text) << c.x << " at " << c.n;
}

// A page's numbers: as format_sig_digits, but a subnormal double whose shortest digits
// are no more than asked is written with them, never with digits of its binary value.
TEST(ShownDigits, SubnormalsKeepTheirShortestDigits) {
  // 1e-320 has the single shortest digit 1, which fits in 6, so it is kept. 1.2345678e-310 has
  // eight, more than 6, so it is rounded in the usual way to 1.23457e-310.
  struct Case {
    double x;
    int n;
    const char* text;
  } cases[] = {
      {1e-320, 6, "1e-320"},       // %.6g: 9.99989e-321
      {1e-320, 4, "1e-320"},
      {-5e-324, 3, "-5e-324"},     // %.3g: -4.94e-324
      {1.5e-321, 6, "1.5e-321"},
      {1.2345678e-310, 6, "1.23457e-310"},  // more digits held than asked: rounded as ever
      {2.2250738585072014e-308, 6, "2.22507e-308"},  // the least normal double
      {0.1, 6, "0.1"},
      {1234567.0, 6, "1.23457e+06"},
      {-0.0, 6, "-0"},
      {kInf, 4, "inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_shown_digits(c.x, c.n), c.text) << c.x << " at " << c.n;
}

TEST(SigDigits, AgreesWithTheGConversion) {
  // The C library's %.*g rounds from the exact value too; the texts must match.
  std::mt19937_64 rng(7);
  // Counts above 17 matter because a double's shortest form never needs more than that. The digits
  // past it must come from the exact binary value.
  std::uniform_int_distribution<int> digits(1, 20);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> scale(-12, 12);
  for (int i = 0; i < kRandomDoubles / 10; ++i) {
    const int n = digits(rng);
    // Mix arbitrary bit patterns with numbers of everyday size, and exact halves.
    double x = from_bits(rng());
    if (i % 3 == 1) x = mantissa(rng) * std::pow(10.0, scale(rng));
    // Gives a whole number from -1000 to 1000 divided by 2, 4, 8 or 16. These values are exact in
    // binary, so low digit counts meet real ties, such as 5 / 2 = 2.5 at one digit. The cast to a
    // signed type comes before the subtraction, since a draw below 1000 would otherwise wrap
    // around.
    if (i % 3 == 2) x = std::ldexp(static_cast<double>(static_cast<std::int64_t>(rng() % 2001) - 1000), -1 - static_cast<int>(rng() % 4));
    // C libraries differ in how they print a NaN's sign, so its text is no fair reference.
    if (std::isnan(x)) continue;
    // The longest text at 20 digits is a sign, 20 digits, a point and an exponent such as "e-324",
    // 27 characters in all, so nothing is cut off.
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.*g", n, x);
    ASSERT_EQ(format_sig_digits(x, n), expected) << x << " at " << n;
  }
}

TEST(SigDigits, ManyDigits) {
  // The exact value of 0.1 has 55 significant digits; beyond them come zeros, removed.
  const std::string text = format_sig_digits(0.1, 65536);
  EXPECT_EQ(text, "0.1000000000000000055511151231257827021181583404541015625");
}

// Unlike format_float_repr, this form drops the minus sign of zero, does not pad exponents
// ("1.5e-7", not "1.5e-07") and stays in plain notation down to 0.00001. The upper switch at 1e16
// and the plus sign in "1e+16" are the same in both.
TEST(JsonFloat, Layouts) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {3.0, "3.0"},
      {-0.0, "0.0"},
      {0.0, "0.0"},
      {0.1, "0.1"},
      {1e16, "1e+16"},
      {1e15, "1000000000000000.0"},
      {1.5e-7, "1.5e-7"},
      {0.00001, "0.00001"},
      {0.000015, "0.000015"},
      {1e-6, "1e-6"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {12.34, "12.34"},
      {-3.14159, "-3.14159"},
      {0.001234, "0.001234"},
      {1.5e20, "1.5e+20"},
      {1234567890123456.7, "1234567890123456.8"},
      {-123.0, "-123.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_json_float(c.x), c.text) << c.text;
}

TEST(JsonFloat, ReadsBackToTheSameDouble) {
  std::mt19937_64 rng(99);
  for (int i = 0; i < kRandomDoubles / 10; ++i) {
    const double x = from_bits(rng());
    // JSON numbers have no spelling for NaN or infinity, so only finite doubles take part.
    if (!std::isfinite(x)) continue;
    const std::string text = format_json_float(x);
    double back = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    // Values are compared here, not bits, because -0.0 is written as "0.0" and comes back with the
    // other sign.
    ASSERT_EQ(back, x) << text;
  }
}

TEST(IntText, DecimalAndDigitLimit) {
  EXPECT_EQ(format_int(0), "0");
  EXPECT_EQ(format_int(-7), "-7");
  // The magnitude of INT64_MIN does not fit in a signed 64-bit integer, so code that negates first
  // and prints afterwards would overflow here.
  EXPECT_EQ(format_int(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(format_int(INT64_MAX), "9223372036854775807");

  // Bit length settles most cases without producing digits, but not those near the limit. 2^14284
  // and 10^4300 both have 14285 bits, yet the first has 4300 digits and fits while the second has
  // 4301 and does not. The rows stand on both sides of that band and inside it.
  struct Case {
    ExactInt n;
    bool fits;
  } cases[] = {
      {pow10(4300) - 1, true},       // 4300 nines
      {-(pow10(4300) - 1), true},    // the sign does not count
      {pow10(4300), false},          // 4301 digits, 14285 bits: decided by the digits
      {-pow10(4300), false},
      {pow2(14283), true},           // at most 14284 bits: always prints
      {pow2(14288) - 1, false},      // 14288 bits, in the band
      {pow2(14288), false},          // beyond the band: refused by bit length alone
      {pow2(100000), false},
  };
  for (const auto& c : cases) {
    auto r = format_big_int(c.n);
    ASSERT_EQ(r.ok(), c.fits) << exact_int_bit_length(c.n);
    if (c.fits) {
      EXPECT_EQ(r.value(), c.n.get_str());
    } else {
      EXPECT_EQ(r.error(), ScriptError::value("Exceeds the limit (4300 digits) for integer string conversion; use "
                                              "sys.set_int_max_str_digits() to increase the limit"));
    }
  }
}

TEST(ReprStr, Quoting) {
  // Single quotes are the default. Double quotes are chosen only when the text holds a single
  // quote and no double quote; with both present, single quotes stay and the inner one is escaped.
  // The control-character row passes its length explicitly because its first byte is zero and
  // would otherwise end the string.
  struct Case {
    std::string_view text;
    const char* repr;
  } cases[] = {
      {"", "''"},
      {"abc", "'abc'"},
      {"it's", "\"it's\""},
      {"say \"hi\"", "'say \"hi\"'"},
      {"it's \"x\"", "'it\\'s \"x\"'"},
      {"a\tb\nc\rd\\e", "'a\\tb\\nc\\rd\\\\e'"},
      {std::string_view("\x00\x1b\x7f", 3), "'\\x00\\x1b\\x7f'"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "'caf\xC3\xA9 \xE2\x82\xAC'"},
  };
  for (const auto& c : cases) EXPECT_EQ(repr_str(c.text), c.repr) << c.repr;
}

// A real part of positive zero is left out together with the parentheses, so (0.0, 2.0) prints
// "2j". A real part of -0.0 is kept, because dropping it would lose its sign. Whole parts print
// without ".0", and a NaN imaginary part is joined with "+".
TEST(ValueRepr, Complex) {
  struct Case {
    double re, im;
    const char* text;
  } cases[] = {
      {0.0, 0.0, "0j"},
      {0.0, 2.0, "2j"},
      {0.0, -2.0, "-2j"},
      {0.0, -0.0, "-0j"},
      {-0.0, 0.0, "(-0+0j)"},
      {1.5, -2.0, "(1.5-2j)"},
      {1.0, 2.0, "(1+2j)"},
      {-0.0, 1.0, "(-0+1j)"},
      {1e16, 1.0, "(1e+16+1j)"},
      {1.0, kNan, "(1+nanj)"},
      {kNan, kNan, "(nan+nanj)"},
      {1.0, kInf, "(1+infj)"},
      {1.0, -kInf, "(1-infj)"},
      {0.0, 0.5, "0.5j"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_repr(ScriptValue::from_complex(c.re, c.im)), c.text) << c.text;
}

// The two texts differ only for strings and fractions. Items inside a container use the repr form,
// which is why 'a' stays quoted in the str of a list. Sets and dicts print in insertion order, a
// one-item tuple keeps its comma, and an integer over the digit limit is shown by its bit length,
// since these calls have no way to return an error.
TEST(ValueRepr, KindsAndContainers) {
  auto str = [](const char* s) { return value_new_str(s); };
  auto i = [](std::int64_t n) { return ScriptValue::from_int(n); };
  struct Case {
    ScriptValue v;
    const char* repr;
    const char* str;
  } cases[] = {
      {ScriptValue::none(), "None", "None"},
      {ScriptValue::from_bool(true), "True", "True"},
      {ScriptValue::from_bool(false), "False", "False"},
      {i(-3), "-3", "-3"},
      {ScriptValue::from_float(2.0), "2.0", "2.0"},
      {exact_int_to_value(pow2(64)), "18446744073709551616", "18446744073709551616"},
      {exact_int_to_value(pow10(4300)), "<int of 14285 bits>", "<int of 14285 bits>"},
      {new_fraction_value(Rational(-1, 2)), "Fraction(-1, 2)", "-1/2"},
      {new_fraction_value(Rational(3, 1)), "Fraction(3, 1)", "3"},
      {str("a'b"), "\"a'b\"", "a'b"},
      {value_new_list({str("a"), i(1)}), "['a', 1]", "['a', 1]"},
      {value_new_list({}), "[]", "[]"},
      {value_new_tuple({}), "()", "()"},
      {value_new_tuple({i(1)}), "(1,)", "(1,)"},
      {value_new_tuple({i(1), i(2)}), "(1, 2)", "(1, 2)"},
      {value_new_set({}), "set()", "set()"},
      {value_new_set({i(1)}), "{1}", "{1}"},
      {value_new_set({i(2), i(1)}), "{2, 1}", "{2, 1}"},
      {value_new_dict({}), "{}", "{}"},
      {value_new_dict({{str("a"), i(1)}, {str("b"), value_new_list({i(2), i(3)})}}), "{'a': 1, 'b': [2, 3]}",
       "{'a': 1, 'b': [2, 3]}"},
      {value_new_list({new_fraction_value(Rational(1, 3)), ScriptValue::from_complex(0, 1)}),
       "[Fraction(1, 3), 1j]", "[Fraction(1, 3), 1j]"},
      {value_new_function([](std::span<const ScriptValue>) -> ScriptResult { return ScriptValue(); }),
       "<function>", "<function>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(value_repr(c.v), c.repr);
    EXPECT_EQ(value_to_str(c.v), c.str);
  }
  std::vector<std::string> items = repr_items(std::vector<ScriptValue>{str("x"), i(2)});
  EXPECT_EQ(items, (std::vector<std::string>{"'x'", "2"}));
}

TEST(ValueRepr, FractionPartsPrintInFull) {
  // The digits of 10^5000 + 1 add up to 2, so 3 does not divide it and the fraction stays
  // unreduced. The numerator has 5001 digits, past the 4300 allowed for plain integers, and must
  // still print in full before "/3".
  ScriptValue f = new_fraction_value(Rational(pow10(5000) + 1, 3));
  const std::string text = value_to_str(f);
  EXPECT_EQ(text.size(), 5001u + 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "/3");
}

TEST(ValueRepr, SelfContainingContainersAreCutOff) {
  ScriptValue list = value_new_list({ScriptValue::from_int(1)});
  // The pushed value refers to the same box, so the list now contains itself. Printing must notice
  // that the box is already being printed and write the marker instead of going in again.
  list_box(list).items.push_back(list);
  EXPECT_EQ(value_repr(list), "[1, [...]]");

  ScriptValue dict = value_new_dict({});
  dict_box(dict).pairs.emplace_back(value_new_str("a"), dict);
  EXPECT_EQ(value_repr(dict), "{'a': {...}}");

  ScriptValue set = value_new_set({});
  ScriptValue holder = value_new_list({set});
  // The cycle runs through two containers: the set holds the list, which holds the set. The
  // marker's brackets follow the kind of the container met again, hence braces inside the list. A
  // set's items are reached through list_box too.
  list_box(set).items.push_back(holder);
  EXPECT_EQ(value_repr(set), "{[{...}]}");

  ScriptValue inner = value_new_list({});
  ScriptValue tuple = value_new_tuple({inner});
  // The tuple was built around inner first and shares its box, so a later push into inner closes
  // the cycle through the tuple.
  list_box(inner).items.push_back(tuple);
  EXPECT_EQ(value_repr(tuple), "([(...)],)");
  EXPECT_EQ(value_to_str(tuple), "([(...)],)");

  // Twice itself: printing by depth alone would double at every level.
  ScriptValue twice = value_new_list({});
  list_box(twice).items.push_back(twice);
  list_box(twice).items.push_back(twice);
  EXPECT_EQ(value_repr(twice), "[[...], [...]]");

  // Break the cycles so that the values are released.
  list_box(list).items.clear();
  dict_box(dict).pairs.clear();
  list_box(set).items.clear();
  list_box(inner).items.clear();
  list_box(twice).items.clear();
}

TEST(ValueRepr, DeepNestStopsAtTheLimit) {
  ScriptValue v = ScriptValue::from_int(0);
  // The nest has no cycle, so only a depth limit can stop the recursion before it exhausts the
  // stack.
  for (int i = 0; i < 100'000; ++i) v = value_new_list({v});
  const std::string text = value_repr(v);
  EXPECT_NE(text.find("[...]"), std::string::npos);
  EXPECT_EQ(text.front(), '[');
  EXPECT_EQ(text.back(), ']');
  // Release from the outside in without a deep chain of destructors.
  while (v.is(Tag::List)) {
    // The inner list is taken before the clear, which drops the outer list's hold on it. Each list
    // is thus already empty when it is released, and its destructor has nothing to descend into.
    ScriptValue next = list_box(v).items[0];
    list_box(v).items.clear();
    v = next;
  }
}

TEST(ValueRepr, ContainerBeingChangedIsCutOff) {
  ScriptValue list = value_new_list({ScriptValue::from_int(1)});
  // The write borrow lasts until the end of the test. While it is held the items may not be read,
  // and printing falls back to the marker instead of failing.
  auto writer = borrow_write(list_box(list).borrow);
  ASSERT_TRUE(writer.ok());
  EXPECT_EQ(value_repr(value_new_tuple({list})), "([...],)");
}

TEST(PlainFormat, FieldsOfMessages) {
  struct Case {
    ScriptValue v;
    const char* text;
  } cases[] = {
      {ScriptValue::from_bool(true), "True"},
      {ScriptValue::from_int(-7), "-7"},
      {ScriptValue::from_int(0), "0"},
      {ScriptValue::from_int(INT64_MIN), "-9223372036854775808"},
      {ScriptValue::from_float(0.1), "0.1"},
      {ScriptValue::from_float(1e16), "1e+16"},
      {ScriptValue::from_float(2.0), "2.0"},
      {ScriptValue::from_float(kNan), "nan"},
      {value_new_str("x y"), "x y"},
      {new_fraction_value(Rational(3, 1)), "3"},
      {value_new_list({ScriptValue::from_int(1), value_new_str("a")}), "[1, 'a']"},
      {exact_int_to_value(-(pow10(4300) - 1)), nullptr},  // checked by length below
  };
  for (const auto& c : cases) {
    auto r = format_value_plain(c.v);
    ASSERT_TRUE(r.ok());
    // A null text marks the long integer: 4300 nines and the minus sign make 4301 characters.
    if (c.text) EXPECT_EQ(r.value(), c.text);
    else EXPECT_EQ(r.value().size(), 4301u);
  }
  // One digit over the limit shows the difference between the two calls: format_value_plain
  // returns an error, while value_to_str falls back to the bit length.
  ScriptValue too_long = exact_int_to_value(pow10(4300));
  auto r = format_value_plain(too_long);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), ErrorKind::Value);
  EXPECT_EQ(value_to_str(too_long), "<int of 14285 bits>");
}

// White_Space by the character database, at either end; a cut character is kept.
TEST(TrimWhite, BothEndsOrTheStart) {
  // U+001C and U+001F are control characters without the White_Space property, so they stay, while
  // U+0085 has it and goes. A lone lead byte such as C3 does not form a character and must not be
  // dropped or read past.
  const struct {
    std::string_view text, both, start;
  } cases[] = {
      {"  a b \t", "a b", "a b \t"},
      {"\u00A0\u3000x\u2028", "x", "x\u2028"},
      {"\u0085\u1680\u202Fy\u205F\u2009", "y", "y\u205F\u2009"},
      {"\u200B", "\u200B", "\u200B"},  // the zero-width space is not white space
      {"\x1Cz\x1F", "\x1Cz\x1F", "\x1Cz\x1F"},
      {" \u2003 ", "", ""},
      {"\xC3", "\xC3", "\xC3"},
      {"  det \xE2\x80", "det \xE2\x80", "det \xE2\x80"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_white(c.text), c.both) << c.text;
    EXPECT_EQ(trim_white_start(c.text), c.start) << c.text;
  }
}

// The short way for ASCII and ICU's character database agree on every character below
// U+0100, and past ASCII the database decides.
TEST(WhiteSpace, AgreesWithTheCharacterDatabase) {
  for (std::int32_t c = -1; c < 0x100; ++c) {
    // -1 is no code point. The c >= 0 test keeps it away from the ICU call and makes false the
    // expected answer.
    EXPECT_EQ(detail::is_white_space(c), c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) << c;
  }
}

}  // namespace
}  // namespace ov
