// The discrete Poisson problems in one and two dimensions, through the engine's solve,
// and their checks handed wrong grids directly.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ov/ops.hpp"
#include "procedures/quadrature/quadrature_procedures.hpp"
#include "la_test_solve.hpp"
#include "la_test_values.hpp"

namespace la {
namespace {

using namespace la::test;

// A rows x cols matrix text of ones ("1 1; 1 1").
std::string ones(int rows, int cols) {
  std::string text;
  for (int i = 0; i < rows; ++i) {
    if (i) text += "; ";
    for (int j = 0; j < cols; ++j) text += j ? " 1" : "1";
  }
  return text;
}

std::string count_list(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += i ? ", 1" : "1";
  return text;
}

TEST(Poisson, SolvedResults) {
  const SolvedCase cases[] = {
      // x(1 - x)/2 at the grid points, exactly.
      {"poisson_1d", {{"f", "1, 1, 1"}, {"L", "1"}}, "u=[0.09375,0.125,0.09375]; h=0.25"},
      {"poisson_1d", {{"f", "2, 2, 2"}, {"L", "4"}}, "u=[3.0,4.0,3.0]; h=1.0"},
      {"poisson_1d", {{"f", "1"}, {"L", "3"}}, "u=[1.125]; h=1.5"},
      {"poisson_1d", {{"f", "0, 0, 0"}, {"L", "2"}}, "u=[0.0,0.0,0.0]; h=0.5"},
      // h is the float of the exact 0.3/3, not 0.3/3 in doubles (0.09999999999999999).
      {"poisson_1d", {{"f", "1, 1"}, {"L", "0.3"}}, "u=[0.01,0.01]; h=0.1"},
      // The last row carries the elimination's rounding; nothing symmetrises it.
      {"poisson_2d", {{"f", "[[1, 1], [1, 1]]"}, {"h", "0.5"}},
       "u=[[0.125,0.125],[0.12499999999999999,0.12499999999999999]]"},
      {"poisson_2d", {{"f", "[[1]]"}, {"h", "2"}}, "u=[[1.0]]"},
      {"poisson_2d", {{"f", "[[0, 0, 0], [0, 0, 0]]"}, {"h", "1"}}, "u=[[0.0,0.0,0.0],[0.0,0.0,0.0]]"},
      // One row couples only left and right neighbours (the diagonal stays 4): 5/7, 6/7, 5/7.
      {"poisson_2d", {{"f", "[[2, 2, 2]]"}, {"h", "1"}}, "u=[[0.7142857142857143,0.8571428571428572,0.7142857142857142]]"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// The problems at the edges of the double range, against the exact discrete solutions
// of the typed decimals: subnormal f is its decimal (the double of 1e-320 is 1.1e-5
// away from it), h^2 f past the double range on the way to a u that fits, and a u of
// entries 1e-302 beside a grid spacing of 1e-301. Each is answered, none withheld.
TEST(Poisson, EdgesOfTheDoubleRange) {
  const SolvedCase cases[] = {
      // u = h^2 (5, 7)/3 1e-320 with h = 1e150.
      {"poisson_1d", {{"f", "1e-320, 3e-320"}, {"L", "3e150"}}, "u=[1.6666666666666665e-20,2.3333333333333333e-20]; h=1e+150"},
      // u = h^2 f (3, 4, 3)/2 with h^2 = 6.25e598.
      {"poisson_1d", {{"f", "1e-320, 1e-320, 1e-320"}, {"L", "1e300"}}, "u=[9.375e+278,1.25e+279,9.375e+278]; h=2.5e+299"},
      // The 1e300 entry sets u to 6.25e-302 (1, 2, 3)/4; the others lie below its rounding.
      {"poisson_1d", {{"f", "1e-300, 1, 1e300"}, {"L", "1e-300"}}, "u=[1.5625e-302,3.125e-302,4.6875e-302]; h=2.5e-301"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
  // One point: u = h^2 f / 4 = 1.235e-22 for the decimal 4.94e-322, not for its double
  // 4.9406564584124654e-322.
  const ov::Answer a = solve_text("poisson_2d", {{"f", "[[4.94e-322]]"}, {"h", "1e150"}});
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  const std::vector<double> u = output_numbers(a, "u");
  ASSERT_EQ(u.size(), 1u);
  EXPECT_NEAR(u[0], 1.235e-22, 1e-15 * 1.235e-22);
}

TEST(Poisson, GridsSolveTheStencil) {
  const ov::Answer a = solve_text("poisson_2d", {{"f", "4 0 4; 0 4 0; 4 0 4"}, {"h", "1"}});
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  const std::vector<double> expected = {1.75, 1.5, 1.75, 1.5, 2.5, 1.5, 1.75, 1.5, 1.75};
  const auto u = output_numbers(a, "u");
  ASSERT_EQ(u.size(), expected.size());
  for (std::size_t k = 0; k < u.size(); ++k) EXPECT_NEAR(u[k], expected[k], 1e-14) << k;

  // A column is the transposed row: the same values.
  const auto row = output_numbers(solve_text("poisson_2d", {{"f", "[[2, 2, 2]]"}, {"h", "1"}}), "u");
  const auto column = output_numbers(solve_text("poisson_2d", {{"f", "[[2], [2], [2]]"}, {"h", "1"}}), "u");
  ASSERT_EQ(column.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(column[k], row[k], 1e-15);

  // The largest grids: 12 x 12 and 200 points.
  const ov::Answer big = solve_text("poisson_2d", {{"f", ones(12, 12)}, {"h", "0.1"}});
  ASSERT_EQ(big.outcome, "SOLVED") << big.message;
  EXPECT_EQ(output_numbers(big, "u").size(), 144u);
  const ov::Answer long_1d = solve_text("poisson_1d", {{"f", count_list(200)}, {"L", "1"}});
  ASSERT_EQ(long_1d.outcome, "SOLVED") << long_1d.message;
  EXPECT_EQ(output_numbers(long_1d, "u").size(), 200u);
}

TEST(Poisson, Refusals) {
  const std::string one = "1-D Poisson equation by finite differences: ";
  const std::string two = "2-D Poisson equation on a grid (5-point stencil): ";
  struct Case {
    const char* key;
    SolveInputs inputs;
    std::string message;
  } cases[] = {
      {"poisson_1d", {{"f", "2, 2, 2"}, {"L", "-4"}}, one + "the interval length L must be positive."},
      {"poisson_1d", {{"f", "2, 2, 2"}, {"L", "0"}}, one + "the interval length L must be positive."},
      {"poisson_1d", {{"f", count_list(201)}, {"L", "1"}}, one + "f allows at most 200 entries."},
      // f is judged before L.
      {"poisson_1d", {{"f", count_list(201)}, {"L", "-1"}}, one + "f allows at most 200 entries."},
      {"poisson_2d", {{"f", ones(2, 13)}, {"h", "1"}}, two + "f may have at most 12 rows and columns."},
      {"poisson_2d", {{"f", ones(13, 2)}, {"h", "1"}}, two + "f may have at most 12 rows and columns."},
      {"poisson_2d", {{"f", ones(13, 2)}, {"h", "-1"}}, two + "f may have at most 12 rows and columns."},
      {"poisson_2d", {{"f", "[[1, 1], [1, 1]]"}, {"h", "0"}}, two + "the grid spacing h must be positive."},
      {"poisson_2d", {{"f", "[[1, 1], [1, 1]]"}, {"h", "-1"}}, two + "the grid spacing h must be positive."},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.message;
    EXPECT_EQ(a.message, c.message);
  }
}

TEST(Poisson, BodyRefusalsTheEngineNeverPasses) {
  const ScriptValue row = floats({1, 1});
  struct Case {
    ScriptResult result;
    const char* message;
  } cases[] = {
      {poisson_1d_body(L({}), D(1)), "f needs at least 1 entries"},
      {poisson_1d_body(floats({1}), D(kNaN)), "L must contain finite real numbers"},
      {poisson_1d_body(S("1, 1"), D(1)), "f must be a list of numbers"},
      // Rows without entries would leave no grid to solve: refused like any non-matrix.
      {poisson_2d_body(L({L({}), L({})}), D(1)), "f must be a matrix (a list of rows)"},
      {poisson_2d_body(L({L({})}), D(1)), "f must be a matrix (a list of rows)"},
      {poisson_2d_body(L({}), D(1)), "f must be a matrix (a list of rows)"},
      {poisson_2d_body(L({row, floats({1})}), D(1)), "f must be rectangular (rows of equal length)"},
      {poisson_2d_body(L({row, floats({1, kInf})}), D(1)), "f must contain finite real numbers"},
      {poisson_2d_body(L({row}), D(kInf)), "h must contain finite real numbers"},
      {poisson_2d_body(L({row}), ScriptValue::from_bool(true)), "h must contain finite real numbers"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.result.ok()) << c.message;
    EXPECT_EQ(c.result.error().kind(), ov::ErrorKind::Value) << c.message;
    EXPECT_EQ(error_text(c.result), c.message);
  }
  // Entries are judged before the size: a 13 x 13 f with a non-finite entry.
  ov::ValueVec rows;
  for (int i = 0; i < 13; ++i) rows.push_back(ov::value_new_float_list(std::vector<double>(13, i == 12 ? kNaN : 1.0)));
  EXPECT_EQ(error_text(poisson_2d_body(ov::value_new_list(rows), D(1))), "f must contain finite real numbers");
}

TEST(Poisson, ChecksCatchWrongGrids) {
  const ScriptValue in1 = dict({{"f", floats({1, 1, 1})}, {"L", D(1)}});
  const ScriptValue in2 = dict({{"f", L({floats({1, 1}), floats({1, 1})})}, {"h", D(0.5)}});
  struct Case {
    const char* name;
    ScriptResult residual;
    double low, high;
  } cases[] = {
      {"1-D right", check_poisson_1d(in1, dict({{"u", floats({0.09375, 0.125, 0.09375})}, {"h", D(0.25)}})), 0.0, 1e-16},
      {"1-D wrong length", check_poisson_1d(in1, dict({{"u", floats({0.09375, 0.125})}, {"h", D(0.25)}})), 1.0, 1.0},
      {"1-D u off", check_poisson_1d(in1, dict({{"u", floats({0.09375, 0.126, 0.09375})}, {"h", D(0.25)}})), 1e-3, 1.0},
      {"1-D h off", check_poisson_1d(in1, dict({{"u", floats({0.09375, 0.125, 0.09375})}, {"h", D(0.25 * (1 + 1e-8))}})),
       0.9e-8, 1.1e-8},
      {"1-D all zero", check_poisson_1d(dict({{"f", floats({0, 0})}, {"L", D(2)}}),
                                        dict({{"u", floats({0, 0})}, {"h", D(2.0 / 3.0)}})),
       0.0, 0.0},
      // Judged on the decimals of f: the solution of the doubles of 1e-320 and 3e-320 is
      // 1.1e-5 off.
      {"1-D subnormal f as its decimals",
       check_poisson_1d(dict({{"f", floats({1e-320, 3e-320})}, {"L", D(3e150)}}),
                        dict({{"u", floats({1.6666666666666665e-20, 2.3333333333333333e-20})}, {"h", D(1e150)}})),
       0.0, 1e-16},
      {"1-D subnormal f as its doubles",
       check_poisson_1d(dict({{"f", floats({1e-320, 3e-320})}, {"L", D(3e150)}}),
                        dict({{"u", floats({1.6666481119711384e-20, 2.3333073567595937e-20})}, {"h", D(1e150)}})),
       1e-6, 1e-4},
      {"2-D right", check_poisson_2d(in2, dict({{"u", L({floats({0.125, 0.125}), floats({0.125, 0.125})})}})), 0.0, 0.0},
      {"2-D row missing", check_poisson_2d(in2, dict({{"u", L({floats({0.125, 0.125})})}})), 1.0, 1.0},
      {"2-D column missing", check_poisson_2d(in2, dict({{"u", L({floats({0.125}), floats({0.125})})}})), 1.0, 1.0},
      {"2-D entry off", check_poisson_2d(in2, dict({{"u", L({floats({0.125, 0.13}), floats({0.125, 0.125})})}})), 1e-3, 1.0},
      {"2-D all zero", check_poisson_2d(dict({{"f", L({floats({0})})}, {"h", D(1)}}), dict({{"u", L({floats({0})})}})), 0.0,
       0.0},
      // Measured at unit size: zeros for a tiny problem fail, a huge one's answer passes,
      // and a u that rounds to 0 below the normal range is the correctly rounded one.
      {"2-D zeros for tiny f and h",
       check_poisson_2d(dict({{"f", L({floats({1e-100})})}, {"h", D(1e-100)}}), dict({{"u", L({floats({0})})}})), 1.0, 1.0},
      {"2-D huge f and h", check_poisson_2d(dict({{"f", L({floats({4e100})})}, {"h", D(1e100)}}), dict({{"u", L({floats({1e300})})}})),
       0.0, 0.0},
      {"2-D u below the normal range", check_poisson_2d(dict({{"f", L({floats({4e-200})})}, {"h", D(1e-200)}}),
                                                        dict({{"u", L({floats({0})})}})),
       0.0, 0.0},
      // u = h^2 f / 4 = 5 subnormal spacings exactly. The stencil's weights make each
      // entry's grant (half a spacing) eight in a defect, 4 u - h^2 f: a u one spacing off
      // is within them, one two spacings off is not.
      {"2-D u a spacing off below the normal range",
       check_poisson_2d(dict({{"f", L({floats({20 * 0x1p-74})})}, {"h", D(0x1p-500)}}),
                        dict({{"u", L({floats({6 * 0x1p-1074})})}})),
       0.0, 0.0},
      {"2-D u two spacings off below the normal range",
       check_poisson_2d(dict({{"f", L({floats({20 * 0x1p-74})})}, {"h", D(0x1p-500)}}),
                        dict({{"u", L({floats({7 * 0x1p-1074})})}})),
       0.25 / 4.75, 0.25 / 4.75},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.residual.ok()) << c.name;
    const double r = c.residual.value().as_float();
    EXPECT_GE(r, c.low) << c.name;
    EXPECT_LE(r, c.high) << c.name;
  }
  // A NaN fails the check wherever it stands: an h of NaN beside a right u, an entry of
  // u past the first.
  const struct {
    const char* name;
    ScriptResult residual;
  } nan_cases[] = {
      {"1-D h NaN", check_poisson_1d(in1, dict({{"u", floats({0.09375, 0.125, 0.09375})}, {"h", D(kNaN)}}))},
      {"1-D u NaN", check_poisson_1d(in1, dict({{"u", floats({0.09375, kNaN, 0.09375})}, {"h", D(0.25)}}))},
      {"2-D u NaN", check_poisson_2d(in2, dict({{"u", L({floats({0.125, 0.125}), floats({kNaN, 0.125})})}}))},
  };
  for (const auto& c : nan_cases) {
    ASSERT_TRUE(c.residual.ok()) << c.name;
    EXPECT_TRUE(std::isnan(c.residual.value().as_float())) << c.name;
  }
  // A ragged grid is no result: the check fails, and the builder counts that as wrong.
  EXPECT_FALSE(check_poisson_2d(in2, dict({{"u", L({floats({0.125, 0.125}), floats({0.125})})}})).ok());
  EXPECT_FALSE(check_poisson_1d(dict({}), dict({{"u", floats({})}, {"h", D(1)}})).ok());
}

}  // namespace
}  // namespace la
