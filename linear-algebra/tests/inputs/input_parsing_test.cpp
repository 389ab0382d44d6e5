/*
 * Checks the parsers that turn a user's vectors and matrices into lists of finite numbers, then
 * the conversion of those numbers to exact fractions, and last a float identity matrix and two
 * constants. Most tests are tables: a refused value is compared by its message through error_text,
 * an accepted one by its repr. A parser reports a single fault, so a row that breaks two rules at
 * once fixes which rule is tested first. The step budget is a running count shared between calls,
 * so work is measured as a difference.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "la/conventions.hpp"
#include "la/input_parsing.hpp"
#include "la_test_values.hpp"
#include "ov/ops.hpp"

namespace la {
namespace {

using namespace la::test;
using std::nullopt;

// Each row is a list of its own, so a test can overwrite one entry and leave the other rows as
// they were.
ScriptValue square_of(std::size_t n, double fill) {
  ValueVec rows;
  for (std::size_t i = 0; i < n; ++i) rows.push_back(ov::value_new_float_list(std::vector<double>(n, fill)));
  return ov::value_new_list(std::move(rows));
}

// The order is shape, finiteness, minimum, then exact length or maximum. With an exact length of 3
// and a minimum of 3, two entries are told "at least 3" and four are told "exactly 3". A nullopt
// length sets no limit of that kind.
TEST(ParseVectorInput, RefusalsInTheirOrder) {
  struct Case {
    ScriptValue value;
    std::optional<std::int64_t> exact;
    std::int64_t min;
    std::optional<std::int64_t> max;
    const char* message;
  } cases[] = {
      {L({}), nullopt, 1, nullopt, "v needs at least 1 entries"},
      {L({I(1), L({I(2)})}), nullopt, 1, nullopt, "v must be a list of numbers"},
      {S("12"), nullopt, 1, nullopt, "v must be a list of numbers"},
      {L({ScriptValue::from_bool(true), D(1.0)}), nullopt, 1, nullopt, "v must contain finite real numbers"},
      {L({F(1, 2)}), nullopt, 1, nullopt, "v must contain finite real numbers"},
      {L({D(1.0), D(kNaN)}), 3, 1, nullopt, "v must contain finite real numbers"},  // before any length
      {L({D(1.0), D(2.0)}), 3, 3, nullopt, "v needs at least 3 entries"},
      {L({D(1), D(2), D(3), D(4)}), 3, 3, nullopt, "v must have exactly 3 entries"},
      {L({D(1), D(2), D(3), D(4)}), nullopt, 1, 3, "v allows at most 3 entries"},
  };
  for (const Case& c : cases) {
    auto r = parse_vector_input(c.value, "v", c.exact, c.min, c.max);
    EXPECT_EQ(error_text(r), c.message) << repr(c.value);
    // An accepted value has no error to read; the message comparison above has already failed for
    // it.
    if (!r.ok()) {
      EXPECT_EQ(r.error().kind(), ov::ErrorKind::Value);
    }
  }
}

// Big integers are real numbers too; one beyond the double range cannot be tested for
// finiteness, and that is the runtime's Overflow, not a refusal of the user's input.
TEST(ParseVectorInput, BigIntegers) {
  // 10^30 is past 64-bit integers but well within doubles, while 10^400 exceeds the largest
  // double, about 1.8e308.
  const ScriptValue big = ov::exact_int_to_value(ov::ExactInt("1" + std::string(30, '0')));
  const ScriptValue huge = ov::exact_int_to_value(ov::ExactInt("1" + std::string(400, '0')));
  auto ok = parse_vector_input(L({big}), "v", nullopt, 1, nullopt);
  ASSERT_TRUE(ok.ok()) << error_text(ok);
  EXPECT_EQ(repr(to_exact_number(big, "v").value()), "Fraction(1" + std::string(30, '0') + ", 1)");
  auto overflow = parse_vector_input(L({huge}), "v", nullopt, 1, nullopt);
  ASSERT_FALSE(overflow.ok());
  EXPECT_EQ(overflow.error().kind(), ov::ErrorKind::Overflow);
}

// Entries are not brought to one type: the integer 1 stays beside the float 2.5, and the tuple
// comes back as a list.
TEST(ParseVectorInput, AcceptsTuplesAndKeepsEntries) {
  auto r = parse_vector_input(T({I(1), D(2.5)}), "u", nullopt, 1, nullopt);
  ASSERT_TRUE(r.ok()) << error_text(r);
  EXPECT_EQ(repr(r.value()), "[1, 2.5]");
  EXPECT_TRUE(r.value().is(ov::Tag::List));
}

// Shape comes first, then equal row lengths, squareness, row count, column count, finiteness and
// last the size limit. The 2 x 3 matrix with limit 2 is both not square and too large, and is
// refused as not square; the 3 x 2 one misses both counts and is refused for its rows.
TEST(ParseMatrixInput, RefusalsInTheirOrder) {
  const ScriptValue none = ScriptValue::none();
  const ScriptValue ten = I(10);
  ScriptValue big_with_inf = square_of(20, 1.0);
  // Only the very last entry is infinite, in a matrix also over the limit of 10, so this row shows
  // that all entries are tested before the size is.
  ov::list_box(ov::list_box(big_with_inf).items[19]).items[19] = D(kInf);
  struct Case {
    ScriptValue value;
    bool square;
    std::optional<std::int64_t> rows, cols;
    ScriptValue max;
    const char* message;
  } cases[] = {
      {L({L({I(1), I(2)}), L({})}), false, nullopt, nullopt, none, "A must be a matrix (a list of rows)"},
      {L({}), false, nullopt, nullopt, none, "A must be a matrix (a list of rows)"},
      {L({I(1), I(2)}), false, nullopt, nullopt, none, "A must be a matrix (a list of rows)"},
      {L({L({I(1), I(2)}), L({I(3)})}), false, nullopt, nullopt, none, "A must be rectangular (rows of equal length)"},
      {float_matrix({{1, 2, 3}, {4, 5, 6}}), true, nullopt, nullopt, I(2), "A must be square"},
      {float_matrix({{1, 2}, {3, 4}, {5, 6}}), false, 2, 3, none, "A must have 2 rows"},
      {float_matrix({{1, 2}, {3, 4}}), false, 2, 3, none, "A must have 3 columns"},
      {square_of(11, 1.0), false, nullopt, nullopt, ten, "A may have at most 10 rows and columns"},
      {big_with_inf, false, nullopt, nullopt, ten, "A must contain finite real numbers"},
  };
  for (const Case& c : cases) {
    auto r = parse_matrix_input(c.value, "A", c.square, c.rows, c.cols, c.max);
    EXPECT_EQ(error_text(r), c.message);
  }
  // A limit of 0 means no limit, just as none does: 11 rows pass with either.
  for (ScriptValue no_limit : {I(0), ScriptValue::none()}) {
    EXPECT_TRUE(parse_matrix_input(square_of(11, 1.0), "A", true, nullopt, nullopt, no_limit).ok());
  }
  auto tuples = parse_matrix_input(T({T({I(1), I(2)}), T({I(3), I(4)})}), "A", false, nullopt, nullopt, none);
  ASSERT_TRUE(tuples.ok());
  EXPECT_EQ(repr(tuples.value()), "[[1, 2], [3, 4]]");
}

// The whole parse of a 3 x 3 matrix under a limit must cost exactly 2 steps, so a change in what
// is charged shows up here.
TEST(ParseMatrixInput, SizeTestChargesItsComparisons) {
  const std::uint64_t before = ov::step_budget().step_count;
  ASSERT_TRUE(parse_matrix_input(square_of(3, 1.0), "A", true, nullopt, nullopt, I(10)).ok());
  EXPECT_EQ(ov::step_budget().step_count - before, 2u);
}

TEST(ParseSymmetricMatrixInput, ExactMirrorsOnly) {
  struct Case {
    ScriptValue value;
    const char* message;
  } cases[] = {
      {L({L({I(1), D(2.0)}), L({I(2), I(1)})}), "<no error>"},
      {float_matrix({{1, 0.1}, {0.1000000001, 1}}), "A must be symmetric"},
      {float_matrix({{0.0, -0.0}, {0.0, 0.0}}), "<no error>"},
      {square_of(11, 1.0), "A may have at most 10 rows and columns"},
      {float_matrix({{1, 2, 3}, {2, 1, 3}}), "A must be square"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_text(parse_symmetric_matrix_input(c.value, "A")), c.message);
}

TEST(ToExactNumber, ShortestDecimalValue) {
  struct Case {
    ScriptValue x;
    const char* exact;
  } cases[] = {
      {D(0.1), "Fraction(1, 10)"},
      {I(7), "Fraction(7, 1)"},
      {D(2.5), "Fraction(5, 2)"},
      {D(1e-05), "Fraction(1, 100000)"},
      {D(-0.0), "Fraction(0, 1)"},
      {D(123456789.125), "Fraction(987654313, 8)"},
      {D(1e22), "Fraction(10000000000000000000000, 1)"},
      // Whole numbers of 1e16 and above: the shortest decimal, not the binary integer
      // the double holds (19673447007991992, 5177567047577539584).
      {D(1.967344700799199e16), "Fraction(19673447007991990, 1)"},
      {D(-5.17756704757754e18), "Fraction(-5177567047577540000, 1)"},
      {D(12345678901234567.0), "Fraction(12345678901234568, 1)"},
      {D(9007199254740993.0), "Fraction(9007199254740992, 1)"},
      {D(1e16), "Fraction(10000000000000000, 1)"},
  };
  for (const Case& c : cases) {
    auto r = to_exact_number(c.x, "x");
    ASSERT_TRUE(r.ok()) << error_text(r);
    EXPECT_EQ(repr(r.value()), c.exact);
  }
  auto big = to_exact_number(D(1e300), "x");
  ASSERT_TRUE(big.ok());
  EXPECT_EQ(ov::fraction_of(big.value()), Rational(ov::ExactInt("1" + std::string(300, '0'))));
  // A subnormal is its short decimal too, not the double's binary value 4.94e-322 nearby.
  auto tiny = to_exact_number(D(4.9e-322), "x");
  ASSERT_TRUE(tiny.ok());
  // 4.9e-322 is 49 / 10^323. The two share no factor, so the expected fraction is already in
  // lowest terms, as an exact comparison needs.
  EXPECT_EQ(ov::fraction_of(tiny.value()), Rational(ov::ExactInt(49), ov::ExactInt("1" + std::string(323, '0'))));
  for (ScriptValue bad : {ScriptValue::from_bool(true), F(1, 2), D(kInf)}) {
    EXPECT_EQ(error_text(to_exact_number(bad, "x")), "x must contain finite real numbers");
  }
  // No name is passed here, so the message falls back to "input".
  EXPECT_EQ(error_text(to_exact_vector(L({S("a")}))), "input must contain finite real numbers");
  auto m = to_exact_matrix(L({L({I(1), D(0.5)})}));
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(repr(m.value()), "[[Fraction(1, 1), Fraction(1, 2)]]");
}

// Sizes of zero and below give an empty list and true counts as 1, but the float 2.0 is refused
// although it is whole.
TEST(IndexRanges, FloatIdentity) {
  struct Case {
    ScriptValue n;
    const char* result;
  } cases[] = {
      {I(2), "[[1.0, 0.0], [0.0, 1.0]]"},
      {I(0), "[]"},
      {I(-3), "[]"},
      {ScriptValue::from_bool(true), "[[1.0]]"},
  };
  for (const Case& c : cases) EXPECT_EQ(repr(make_float_identity_matrix(c.n).value()), c.result);
  EXPECT_EQ(error_text(make_float_identity_matrix(D(2.0))), "an integer is required");
  EXPECT_FALSE(make_float_identity_matrix(I(std::int64_t{1} << 40)).ok());  // no such allocation
}

// The second call reads the constants again on the same thread, and the new thread reads them for
// its first time. The tags are checked as well as the values, since 10 must stay an integer and
// 1.0 a float.
TEST(ModuleConstants, PerThreadAndOfTheRightKind) {
  auto check = [] {
    ScriptResult dim = read_max_dimension();
    ScriptResult residual = read_failure_residual();
    ASSERT_TRUE(dim.ok() && residual.ok());
    EXPECT_TRUE(dim.value().is(ov::Tag::Int));
    EXPECT_EQ(dim.value().as_int(), 10);
    EXPECT_TRUE(residual.value().is(ov::Tag::Float));
    EXPECT_EQ(residual.value().as_float(), 1.0);
  };
  check();
  check();
  std::thread other(check);
  other.join();
}

}  // namespace
}  // namespace la
