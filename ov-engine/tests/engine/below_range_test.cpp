// The line an answer adds where a number it shows lies below the double range: said where
// and only where one does, of the outputs that hold one, in the singular for one number,
// and told apart from every other line an answer carries.
#include <gtest/gtest.h>

#include <cfloat>
#include <optional>
#include <string>

#include "ov/below_range.hpp"

namespace {

using ov::ShownNumbers;

const double kZero[] = {0.0};
const double kOne[] = {1.0};
// 1e-320 is nonzero but smaller than DBL_MIN, about 2.2e-308, so a double holds it as a subnormal
// with fewer digits.
const double kSubnormal[] = {1e-320};
// The edge itself: the smallest normal double still counts as inside the range and gives no line.
const double kSmallestNormal[] = {DBL_MIN};
// One negative subnormal between two ordinary values: size is judged without the sign, and a
// single such entry is enough to name the output.
const double kMixed[] = {1.0, -5e-324, 0.0};

TEST(BelowRangeLine, SaysWhichOutputsHoldANumberBelowTheRange) {
  // Pieces of the expected sentences: "each" ends a plural line for nearest doubles, "fewer" a
  // line for values formed in doubles, and "zero" is the whole claim for one number shown as 0.
  const std::string range = " below the double range (about 2.2e-308)";
  const std::string each = ": each is shown as its nearest double, 0 where it rounds to zero";
  const std::string fewer = ", where a double keeps fewer of their digits";
  const std::string zero = " is not zero: it lies" + range + " and is shown as its nearest double, 0";
  // In the rows below, the third member of an output says that a 0 in it may stand for a nonzero
  // value, the fourth that it is one number, and the fifth, when false, that a method in doubles
  // formed it. Such a 0 may be exact, so it gives no line. Single numbers are named before
  // entries, whatever their order in the list.
  const struct {
    const char* what;
    std::optional<std::string> line;
    std::optional<std::string> expected;
    bool zero = false;  // it says a 0 shown may stand for a nonzero value
    bool one = false;   // and that one number shown as 0 is not zero
  } cases[] = {
      {"exact zeros and 2^-1022", ov::below_range_line({{"entries of L", kZero}, {"entries of U", kSmallestNormal}}),
       std::nullopt},
      {"entries of two factors said together, a list after them",
       ov::below_range_line({{"singular values", kSubnormal}, {"entries of L", kMixed}, {"entries of U", kZero, true}}),
       "some entries of L and U and singular values lie" + range + each, true},
      {"one number rounded to 0", ov::below_range_line({{"the determinant", kZero, true, true}}), "the determinant" + zero,
       true, true},
      {"one subnormal number", ov::below_range_line({{"the trace", kSubnormal, false, true}}),
       "the trace lies" + range + ": it is shown as its nearest double"},
      {"two numbers rounded to 0",
       ov::below_range_line({{"the minor", kZero, true, true}, {"the cofactor", kZero, true, true}}),
       "the minor and the cofactor are not zero: they lie" + range + " and are shown as their nearest doubles, 0", true},
      {"a number beside entries",
       ov::below_range_line({{"entries of the solution", kSubnormal}, {"the determinant", kOne, false, true},
                             {"the residual", kZero, true, true}}),
       "the residual and some entries of the solution lie" + range + each, true},
      {"entries a method in doubles formed",
       ov::below_range_line({{"entries of the exponential", kMixed, false, false, false}}),
       "some entries of the exponential lie" + range + fewer},
      {"one number a method in doubles formed",
       ov::below_range_line({{"the integral", kSubnormal, false, true, false}}),
       "the integral lies" + range + ", where a double keeps fewer of its digits"},
      {"a 0 a method in doubles formed, which may be exact",
       ov::below_range_line({{"the integral", kZero, true, true, false}}), std::nullopt},
      {"nearest and formed numbers, each said as it holds",
       ov::below_range_line({{"the eigenvalue", kZero, true, true},
                             {"entries of the eigenvector", kSubnormal, false, false, false},
                             {"the spectral radius", kSubnormal, false, true, false}}),
       "the eigenvalue" + zero + "; the spectral radius and some entries of the eigenvector lie" + range + fewer, true,
       true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.line, c.expected) << c.what;
    // Rows without a line skip the predicates, so their zero and one flags are not checked.
    if (c.line) {
      // The predicates get nothing but the text of the line, so a change of its wording has to be
      // matched in them.
      EXPECT_TRUE(ov::is_below_range_line(*c.line)) << c.what;
      EXPECT_EQ(ov::says_zero_shown_for_nonzero(*c.line), c.zero) << c.what;
      EXPECT_EQ(ov::says_one_number_not_zero(*c.line), c.one) << c.what;
    }
  }
  // Every other line an answer carries.
  for (const char* other : {"A is square", "entry 1 of v = 1e-400 is read as 0.0",
                            "the doubles nearest P are not positive definite, though P is: its entries below the double "
                            "range hold too few digits"}) {
    // The last of these texts itself speaks of entries below the double range, so finding those
    // words is not enough to recognise the line.
    EXPECT_FALSE(ov::is_below_range_line(other)) << other;
  }
}

}  // namespace
