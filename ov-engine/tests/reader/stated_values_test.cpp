// Stated values: lists from bracket groups and runs of numbers, placed by their words or
// by their order; free numbers placed by their words, the lone number, percents and
// integers; choice words. On copies of the model's entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ov/reading.hpp"
#include "support/reading_fixture.hpp"

namespace ov {
namespace {

using test::doubt_count;
using test::doubts_text;
using test::inputs_text;
using test::read_as;
using test::words_text;

constexpr std::string_view kWhichList = "which list is which is not clear from the words before them";
constexpr std::string_view kPairs = "points written as pairs are read only by a documented form";
constexpr std::string_view kNotAList = "a list that is not a list of numbers";

TEST(StatedValues, PlacesValuesIntoInputs) {
  struct Case {
    const char* key;
    const char* question;
    const char* inputs;
    const char* needs;
    std::uint64_t unplaced;
  };
  const Case cases[] = {
      // By words: "matrix" before the group, "vector" before the pair.
      {"matrix_vector_product", "Multiply the matrix [[1, 2], [3, 4]] by the vector (5, 6).",
       "A=[[1,2],[3,4]] x=[5,6]", "", 0},
      // By order: "matrices" is no word of A or B.
      {"matrix_addition", "Add the matrices [[1, 2], [3, 4]] and [[5, 6], [7, 8]].", "A=[[1,2],[3,4]] B=[[5,6],[7,8]]",
       "", 0},
      {"vector_subtraction", "Find the difference of the vectors [5, 3] and [2, 7].", "u=[5,3] v=[2,7]", "", 0},
      // A required matrix input stops the flat list, which a later nested list then passes.
      {"solve_linear_system", "Solve the system [1, 2] with [[1, 0], [0, 1]].", "A=[[1,0],[0,1]]", "b", 1},
      // Runs of numbers become lists only with an "and" or commas.
      {"polynomial_evaluation", "Evaluate the polynomial with coefficients 1, 2 and 3 at 5.", "coefficients=[1,2,3] x=5.0",
       "", 0},
      {"polynomial_evaluation", "Evaluate coefficients 1, 2, 3, and 4 at 5.", "coefficients=[1,2,3,4] x=5.0", "", 0},
      {"polynomial_evaluation", "Evaluate coefficients 0.5, 1e-3, -2 at 5.", "coefficients=[0.5,0.001,-2] x=5.0", "",
       0},
      {"polynomial_evaluation", "Evaluate coefficients 1, 2 and 3, 4.", "", "coefficients x", 4},
      {"polynomial_evaluation", "Evaluate coefficients 1 2 3.", "", "coefficients x", 3},
      // A lone number goes to the point, not to a number of subintervals.
      {"polynomial_evaluation", "Evaluate the polynomial [1, 0, -1] at 3.", "coefficients=[1,0,-1] x=3.0", "", 0},
      {"midpoint_rule", "Use the midpoint rule for [1, 0] with a = 0, b = 2 and 4.", "coefficients=[1,0] a=0.0 b=2.0",
       "n", 1},
      // The polynomial in x fills the coefficients, "from 0 to 2" the ends of the interval;
      // 4 goes to n by its word.
      {"midpoint_rule", "Use the midpoint rule with 4 subintervals to integrate x^2 from 0 to 2.",
       "coefficients=[1,0,0] a=0.0 b=2.0 n=4i", "", 0},
      {"midpoint_rule", "Use the midpoint rule with 2.5 subintervals on [1, 0] from a = 0 to b = 1.",
       "coefficients=[1,0] a=0.0 b=1.0", "n", 1},
      // The "-1" of "A^-1" is the inverse's own formula ("the matrix A^-1"), no value; the 2 of
      // "A^-2" follows "-", so it is free, and the inverse has no number input.
      {"matrix_inverse", "Compute A^-1 for A = [[2, 1], [1, 1]].", "A=[[2,1],[1,1]]", "", 0},
      {"matrix_inverse", "Compute A^-2 for A = [[2, 1], [1, 1]].", "A=[[2,1],[1,1]]", "", 1},
      // Without array inputs, numbers separated by commas stay numbers.
      {"beam_load", "Load m = 5 kg with k = 2 and values 1, 2, 3.", "m='5 kg' k=2.0", "", 3},
      // A percent: a fraction, unless the input's meaning is in percent.
      {"beam_load", "Load m = 5 kg with k = 2, a growth rate of 3 % and a share of 40 %.",
       "m='5 kg' k=2.0 rate=3.0 share=0.4", "", 0},
      // Integers: 3 is Int 3; 2.5 never goes to an integer input.
      {"beam_load", "Load m = 5 kg, k = 2, with 3 Lanczos steps.", "m='5 kg' k=2.0 steps=3i", "", 0},
      {"beam_load", "Load m = 5 kg, k = 2, with 2.5 Lanczos steps.", "m='5 kg' k=2.0", "", 1},
      {"beam_load", "Load m = 5 kg, k = 2, with 1e300 Lanczos steps.", "m='5 kg' k=2.0", "", 1},
      // A mass written with its unit fills the mass input; a plain number does not.
      {"beam_load", "Load the mass 7 kg with the safety factor 3.", "m='7 kg' k=3.0", "", 0},
      {"beam_load", "Weigh the mass 7 with the safety factor 3.", "k=3.0", "m", 1},
      // A number that labels a reference is no value, a range's end too ("lecture 7",
      // "section 2.4", "Exercises 3-6"); written on into a row of data ("table 1 2") it is
      // one, and so after a word an input goes by ("week 3" of the week of loading).
      {"determinant", "Recall from lecture 7 that a swap changes the sign. Find the determinant of [[4, 0], [3, 2]].",
       "A=[[4,0],[3,2]]", "", 0},
      {"matrix_inverse", "As in section 2.4 and Exercises 3-6, invert [[2, 1], [1, 1]].", "A=[[2,1],[1,1]]", "", 0},
      // So after the noun's abbreviation, and before another label in parentheses; a word
      // ending a sentence is no abbreviation ("... of A. 2 ...").
      {"matrix_inverse", "As in Ex. 2.4 and problem 5 (page 41), invert [[2, 1], [1, 1]].", "A=[[2,1],[1,1]]", "",
       0},
      {"matrix_inverse", "Invert [[2, 1], [1, 1]] as in the example. 2 more.", "A=[[2,1],[1,1]]", "", 1},
      {"matrix_inverse", "Invert [[2, 1], [1, 1]] from table 1 2.", "A=[[2,1],[1,1]]", "", 2},
      {"beam_load", "Load m = 5 kg with k = 2 in week 3, as in chapter 4.", "m='5 kg' k=2.0 week=3i", "", 0},
      // Choice words, both words in their order.
      {"beam_load", "Load m = 5 kg with k = 2 by the power method.", "m='5 kg' k=2.0 method='power method'", "", 0},
      {"beam_load", "Load m = 5 kg with k = 2 by the method power.", "m='5 kg' k=2.0", "", 0},
  };
  for (const Case& c : cases) {
    const Reading r = read_as(c.key, c.question);
    EXPECT_EQ(inputs_text(r), c.inputs) << c.question;
    EXPECT_EQ(words_text(r.needs), c.needs) << c.question;
    EXPECT_EQ(r.unplaced, c.unplaced) << c.question;
  }
}

TEST(StatedValues, ListDoubts) {
  const Reading dot = read_as("dot_product", "Find the dot product of the vectors [5, 3] and [2, 7].");
  EXPECT_EQ(doubt_count(dot, kWhichList), 1u) << doubts_text(dot);
  // Operands whose order the model marks are placed in the order the question names them.
  const Reading sub = read_as("vector_subtraction", "Find the difference of the vectors [5, 3] and [2, 7].");
  EXPECT_EQ(doubt_count(sub, kWhichList), 0u) << doubts_text(sub);

  // All scores 0: order decides without a doubt.
  const Reading add = read_as("matrix_addition", "Add the matrices [[1, 2], [3, 4]] and [[5, 6], [7, 8]].");
  EXPECT_EQ(doubt_count(add, kWhichList), 0u) << doubts_text(add);

  const Reading mv = read_as("matrix_vector_product", "Multiply the matrix [[1, 2], [3, 4]] by the vector (5, 6).");
  EXPECT_EQ(doubt_count(mv, kPairs), 0u);  // a single parenthesised group
  EXPECT_EQ(doubt_count(mv, kWhichList), 0u);

  // The doubt about parenthesised groups names the groups as written, once for each size.
  struct PointCase {
    const char* question;
    const char* doubts;  // the reading's doubts about points, joined by "; "
    const char* inputs;
  } points[] = {
      {"Add the vectors (1, 2, 3) and (4, 5, 6).", "points written as triples are read only by a documented form",
       "u=[1,2,3] v=[4,5,6]"},
      {"Add the vectors (1, 2) and (4, 5).", "points written as pairs are read only by a documented form",
       "u=[1,2] v=[4,5]"},
      {"Add the vectors (1, 2), (3, 4, 5) and (6, 7, 8, 9).",
       "points written as pairs are read only by a documented form; points written as triples are read only by a "
       "documented form; points written as groups of 4 numbers are read only by a documented form",
       "u=[1,2] v=[3,4,5]"},
  };
  for (const PointCase& c : points) {
    const Reading r = read_as("vector_addition", c.question);
    std::string about_points;
    for (const std::string& d : r.doubts) {
      if (!d.starts_with("points written as ")) continue;
      if (!about_points.empty()) about_points += "; ";
      about_points += d;
    }
    EXPECT_EQ(about_points, c.doubts) << c.question;
    EXPECT_EQ(inputs_text(r), c.inputs) << c.question;
  }

  const Reading loose = read_as("power_iteration", "Find the dominant eigenvalue of [4 1; 2 x] by the power method.");
  EXPECT_EQ(doubt_count(loose, kNotAList), 1u);
  EXPECT_EQ(words_text(loose.needs), "A");
  EXPECT_EQ(loose.unplaced, 0u);
}

// A polynomial written out in x fills the coefficients in the order the input declares
// (highest power first here), an interval fills its two ends, and points (x, y) fill x
// and y pairwise; what is no such value, or has no input to go to, fills nothing.
TEST(StatedValues, FunctionsIntervalsAndPointsGoIntoTheirInputs) {
  struct Case {
    const char* key;
    const char* question;
    const char* inputs;
    const char* needs;
    std::uint64_t unplaced;
  };
  const Case cases[] = {
      // Each way of writing an interval, each way of writing terms.
      {"midpoint_rule", "Use the midpoint rule with n = 4 on x^2 + 1 over [0, 2].",
       "coefficients=[1,0,1] a=0.0 b=2.0 n=4.0", "", 0},
      {"midpoint_rule", "Integrate 2x^2 - 3x + 1 on the interval [1, 2] with 3 subintervals.",
       "coefficients=[2,-3,1] a=1.0 b=2.0 n=3i", "", 0},
      {"midpoint_rule", "Integrate f(x) = x^3 - x - 2 from x = -1 to x = 2 by the midpoint rule with n = 2.",
       "coefficients=[1,0,-1,-2] a=-1.0 b=2.0 n=2.0", "", 0},
      {"midpoint_rule", "Integrate -x\u00B2 + 0.5x between 0 and 1 with 2 subintervals.",
       "coefficients=[-1,0.5,0] a=0.0 b=1.0 n=2i", "", 0},
      {"midpoint_rule", "Integrate x^3 -2 over [0, 1] with n = 2.", "coefficients=[1,0,0,-2] a=0.0 b=1.0 n=2.0", "", 0},
      // No polynomial in x: a quotient, another unknown, a power written twice. Their numbers
      // stay free numbers.
      {"midpoint_rule", "Integrate 1/(1 + x^2) from 0 to 1 with n = 4.", "a=0.0 b=1.0 n=4.0", "coefficients", 2},
      {"midpoint_rule", "Integrate 2x + y from 0 to 1 with n = 4.", "a=0.0 b=1.0 n=4.0", "coefficients", 1},
      {"midpoint_rule", "Integrate x^2 + x^2 from 0 to 1 with n = 4.", "a=0.0 b=1.0 n=4.0", "coefficients", 0},
      // The ends named outright keep their values; the group is then the coefficients.
      {"midpoint_rule", "Use the midpoint rule on [1, 0] with a = 0, b = 2 and n = 4.",
       "coefficients=[1,0] a=0.0 b=2.0 n=4.0", "", 0},
      // An equation's right side 0 belongs to its polynomial, and x = 2 is the point.
      {"polynomial_evaluation", "Evaluate x^3 - 2x - 5 = 0 at x = 2.", "coefficients=[1,0,-2,-5] x=2.0", "", 0},
      // The interval of a function that no input holds goes nowhere; a second polynomial
      // neither.
      {"polynomial_evaluation", "Evaluate x^2 - 1 over [0, 2] at x = 1.", "coefficients=[1,0,-1] x=1.0", "", 1},
      {"polynomial_evaluation", "Evaluate x^2 - 1 and x^3 + 1 at x = 1.", "coefficients=[1,0,-1] x=1.0", "", 1},
      // Points (x, y), however many.
      {"newton_divided_differences", "Compute the divided differences for the points (0, 2), (1, 3), (2, 6).",
       "x=[0,1,2] y=[2,3,6]", "", 0},
      {"newton_divided_differences", "Find the divided differences of (0, 1), (0.5, 2), (1, 4) and (2, 0).",
       "x=[0,0.5,1,2] y=[1,2,4,0]", "", 0},
      // Groups of three are no points (x, y): they are read as lists, the first two taken.
      {"newton_divided_differences", "Compute the divided differences for (0, 1, 2), (3, 4, 5), (6, 7, 8).",
       "x=[0,1,2] y=[3,4,5]", "", 1},
  };
  for (const Case& c : cases) {
    const Reading r = read_as(c.key, c.question);
    EXPECT_EQ(inputs_text(r), c.inputs) << c.question;
    EXPECT_EQ(words_text(r.needs), c.needs) << c.question;
    EXPECT_EQ(r.unplaced, c.unplaced) << c.question;
    EXPECT_EQ(doubt_count(r, kPairs), 0u) << c.question;
  }
  // Points the question calls so, read as a capability that takes no point, fill no other
  // input; groups it does not call points stay vectors.
  const Reading through = read_as("polynomial_evaluation", "Find the polynomial through the points (0, 2), (1, 3).");
  EXPECT_EQ(inputs_text(through), "");
  EXPECT_EQ(through.unplaced, 2u);
  EXPECT_EQ(inputs_text(read_as("vector_addition", "Add the vectors (1, 2) and (4, 5).")), "u=[1,2] v=[4,5]");
}

// Two commas with nothing between them inside or at the end of a run of numbers are a
// list typed with an empty entry: it goes into its input as typed, for the engine to
// refuse by its place, never as the list without it; two commas no run holds are doubted.
TEST(StatedValues, AnEmptyEntryBesideNumbersIsKeptOrDoubted) {
  struct Case {
    const char* key;
    const char* question;
    const char* inputs;
    std::size_t doubts;
  } cases[] = {
      {"polynomial_evaluation", "Evaluate coefficients 1, 2, 3, , 4 at 5.", "coefficients='1, 2, 3, , 4' x=5.0", 0},
      {"polynomial_evaluation", "Evaluate coefficients 1,,3 at 5.", "coefficients='1, , 3' x=5.0", 0},
      {"polynomial_evaluation", "Evaluate coefficients 1, 2, 3, , at 5.", "coefficients='1, 2, 3, ,' x=5.0", 0},
      {"polynomial_evaluation", "Evaluate x = 5 in coefficients = 1, , 3.", "coefficients='1, , 3' x=5.0", 0},
      {"polynomial_evaluation", "Evaluate coefficients , , 1, 2, 3 at 5.", "coefficients=[1,2,3] x=5.0", 1},
      {"polynomial_evaluation", "Evaluate coefficients 1, 2, 3, and 4 at 5.", "coefficients=[1,2,3,4] x=5.0", 0},
      {"polynomial_evaluation", "Evaluate coefficients 1, 2, 3, at 5.", "coefficients=[1,2,3] x=5.0", 0},
      {"polynomial_evaluation", "Evaluate, , coefficients [1, 2, 3] at 5.", "coefficients=[1,2,3] x=5.0", 0},
      // Without array inputs no list is read, so there is none to doubt.
      {"beam_load", "Load m = 5 kg with k = 2 and values 1, , 3.", "", 0},
  };
  for (const Case& c : cases) {
    const Reading r = read_as(c.key, c.question);
    EXPECT_EQ(doubt_count(r, kNotAList), c.doubts) << c.question << ": " << doubts_text(r);
    if (c.key == std::string_view("polynomial_evaluation")) {
      EXPECT_EQ(inputs_text(r), c.inputs) << c.question;
      EXPECT_EQ(r.typed_empty_place, std::string_view(c.inputs).find('\'') != std::string_view::npos) << c.question;
    }
  }
}

TEST(StatedValues, NumberAndChoiceDoubts) {
  // The words before 3 name the tip deflection, a result, better than the rate it goes to.
  const Reading r = read_as("beam_load", "Load m = 5 kg, k = 2, the tip deflection of 3 % rate.");
  EXPECT_EQ(inputs_text(r), "m='5 kg' k=2.0 rate=3.0");
  EXPECT_EQ(doubt_count(r, "the words before 3 describe a result, not rate"), 1u) << doubts_text(r);

  const Reading both = read_as("beam_load", "Load m = 5 kg with k = 2 by the power method or qr.");
  EXPECT_EQ(doubt_count(both, "several values of method are written"), 1u);
  EXPECT_EQ(inputs_text(both), "m='5 kg' k=2.0");
}

}  // namespace
}  // namespace ov
