// The least-squares and vector-space capabilities, asked through the engine's solve
// with the built-in model; their residuals, read from the dispatcher's outcome; and
// their checks, handed wrong results directly.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "la/dispatch.hpp"
#include "la/registration.hpp"
#include "la/result_builder.hpp"
#include "la_test_solve.hpp"
#include "la_test_values.hpp"
#include "ov/builtins.hpp"
#include "ov/coerce.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"
#include "ov/ops.hpp"
#include "procedures/least_squares/least_squares_procedures.hpp"

namespace la {
namespace least_squares_procedures_test {

using namespace la::test;

// The dispatcher's own outcome for inputs coerced as the engine coerces them.
ov::NativeOutcome dispatch(const std::string& key, const SolveInputs& inputs) {
  // The key must name a procedure of the built-in model. Its input specs drive the coercion below,
  // so each text takes the form the body expects for that input, such as a matrix for A or a
  // number for degree.
  const ov::Procedure* procedure = ov::find_procedure(linear_algebra_model().procedures, key);
  // An ASSERT cannot stand here, because Google Test's fatal assertions return without a value and
  // this helper returns an outcome. A miss is recorded as a failure of the calling test.
  EXPECT_NE(procedure, nullptr) << key;
  ov::CoercedInputs coerced;
  for (const auto& [symbol, text] : inputs) {
    // Specs are matched by symbol, not by position, so a case may list its inputs in whatever
    // order it likes. A symbol that matches no spec adds nothing to the coerced inputs.
    for (const ov::InputSpec& spec : procedure->inputs) {
      if (spec.symbol != symbol) continue;
      ov::CoerceResult r = ov::coerce_input(spec, ov::InputValue::text(text));
      // The key and symbol are printed because the helper is shared by several tests, and a
      // failure here would otherwise point at the helper instead of at the case that sent bad
      // text.
      EXPECT_TRUE(std::holds_alternative<ov::CoercedValue>(r)) << key << " " << symbol;
      // Only a successful coercion is stored. After a failed one the symbol stays absent and the
      // dispatch still runs, with the failure already recorded by the expectation above.
      if (auto* v = std::get_if<ov::CoercedValue>(&r)) coerced[symbol] = *v;
    }
  }
  // The dispatcher fills this object in place. Calling it directly, instead of through the
  // engine's solve, keeps the raw variant in hand, so tests can read the residual and tell a call
  // that was not handled from a refusal.
  ov::NativeOutcome out;
  dispatch_native_procedure(dispatch_table(), out, key, coerced);
  return out;
}

// Gives the residual of a solved outcome, and an empty optional for every other kind. A NaN
// residual is still a value: a stopped check yields a filled optional holding NaN, which the
// work-limit test below relies on to tell it from a stopped body.
std::optional<double> residual_of(const ov::NativeOutcome& outcome) {
  if (const auto* s = std::get_if<ov::NativeOutcome::Solved>(&outcome.result)) return s->residual;
  return std::nullopt;
}

// Exact decisions, each output rounded once: decimals combine as they read, exact
// zeros are plain zeros, and the answers carry the structure the methods promise.
TEST(LeastSquaresProcedures, SolvedResults) {
  // The first case by hand: A^T A is [[2, 1], [1, 2]] and A^T b is (1, 1), so both unknowns are
  // 1/3. The residuals are then 2/3, 2/3 and -2/3, whose length is 2 / sqrt(3) =
  // 1.1547005383792515. The 0.7999999999999999 among the Gram-Schmidt answers lies one unit in the
  // last place below 0.8, so a change in the order of its operations can show up here even when
  // the mathematics is unchanged.
  const SolvedCase cases[] = {
      {"least_squares_solution", {{"A", "[[1, 0], [0, 1], [1, 1]]"}, {"b", "1, 1, 0"}},
       "solution=[0.3333333333333333,0.3333333333333333]; residual_norm=1.1547005383792515"},
      {"least_squares_solution", {{"A", "[[1, 1], [1, 2], [1, 3]]"}, {"b", "1, 2, 2"}},
       "solution=[0.6666666666666666,0.5]; residual_norm=0.408248290463863"},
      {"least_squares_solution", {{"A", "[[2, 1], [1, 1]]"}, {"b", "3, 2"}}, "solution=[1.0,1.0]; residual_norm=0.0"},
      {"least_squares_solution", {{"A", "[[0.1], [0.2]]"}, {"b", "0.3, 0.6"}}, "solution=[3.0]; residual_norm=0.0"},
      {"least_squares_solution", {{"A", "[[1, 0], [0, 1], [1, 1]]"}, {"b", "0, 0, 0"}},
       "solution=[0.0,0.0]; residual_norm=0.0"},
      {"least_squares_polynomial", {{"x", "0, 1, 2, 3"}, {"y", "1, 0, 3, 10"}, {"degree", "2"}},
       "coefficients=[1.0,-3.0,2.0]"},
      {"least_squares_polynomial", {{"x", "-1, 0, 1, 2"}, {"y", "2, 1, 2, 5"}, {"degree", "2"}},
       "coefficients=[1.0,0.0,1.0]"},
      {"least_squares_polynomial", {{"x", "-1, 0, 1, 2"}, {"y", "2, 1, 2, 5"}, {"degree", "3"}},
       "coefficients=[1.0,0.0,1.0,0.0]"},
      {"least_squares_polynomial", {{"x", "0, 1, 2, 3"}, {"y", "1, 0, 3, 10"}, {"degree", "0"}}, "coefficients=[3.5]"},
      {"least_squares_polynomial", {{"x", "0, 1, 2, 3"}, {"y", "1, 0, 3, 10"}, {"degree", "1"}},
       "coefficients=[-1.0,3.0]"},
      {"least_squares_polynomial", {{"x", "0, 1, 2"}, {"y", "1, 0, 3"}, {"degree", "2"}}, "coefficients=[1.0,-3.0,2.0]"},
      {"least_squares_polynomial", {{"x", "1, 1, 2, 3"}, {"y", "1, 0, 3, 10"}, {"degree", "2"}},
       "coefficients=[2.5,-4.25,2.25]"},
      {"least_squares_polynomial", {{"x", "0, 0, 1, 1"}, {"y", "1, 3, 5, 7"}, {"degree", "1"}}, "coefficients=[2.0,4.0]"},
      {"least_squares_polynomial", {{"x", "0, 1, 2"}, {"y", "0, 0, 0"}, {"degree", "2.0"}},
       "coefficients=[0.0,0.0,0.0]"},
      {"least_squares_line", {{"x", "1, 2, 3, 4"}, {"y", "2, 3, 5, 4"}}, "slope=0.8; intercept=1.5; r_squared=0.64"},
      {"least_squares_line", {{"x", "0, 1, 2, 3"}, {"y", "1, 3, 5, 7"}}, "slope=2.0; intercept=1.0; r_squared=1.0"},
      {"least_squares_line", {{"x", "0.1, 0.2, 0.3"}, {"y", "0.3, 0.1, 0.2"}}, "slope=-0.5; intercept=0.3; r_squared=0.25"},
      {"least_squares_line", {{"x", "5, -1"}, {"y", "2, 7"}}, "slope=-0.8333333333333334; intercept=6.166666666666667; r_squared=1.0"},
      {"change_of_basis", {{"basis", "1 1; 1 -1"}, {"v", "3, 1"}}, "coordinates=[2.0,1.0]"},
      {"change_of_basis", {{"basis", "1, 0, 0; 1, 1, 0; 1, 1, 1"}, {"v", "2, 3, 4"}}, "coordinates=[-1.0,-1.0,4.0]"},
      // The rows are the basis vectors, not the columns.
      {"change_of_basis", {{"basis", "2 1; 1 -1"}, {"v", "3, 1"}},
       "coordinates=[1.3333333333333333,0.3333333333333333]"},
      {"change_of_basis", {{"basis", "0.1 0.2; 0.3 0.7"}, {"v", "1, 1"}}, "coordinates=[40.0,-10.0]"},
      {"change_of_basis", {{"basis", "4"}, {"v", "2"}}, "coordinates=[0.5]"},
      {"pseudoinverse", {{"A", "[[1, 0], [0, 1], [1, 1]]"}},
       "pseudoinverse=[[0.6666666666666666,-0.3333333333333333,0.3333333333333333],"
       "[-0.3333333333333333,0.6666666666666666,0.3333333333333333]]"},
      {"pseudoinverse", {{"A", "[[1, 2, 3]]"}},
       "pseudoinverse=[[0.07142857142857142],[0.14285714285714285],[0.21428571428571427]]"},
      {"pseudoinverse", {{"A", "[[2, 0], [0, 4]]"}}, "pseudoinverse=[[0.5,0.0],[0.0,0.25]]"},
      {"pseudoinverse", {{"A", "[[0.1]]"}}, "pseudoinverse=[[10.0]]"},
      {"projection_matrix", {{"A", "1; 2"}}, "projection=[[0.2,0.4],[0.4,0.8]]"},
      {"projection_matrix", {{"A", "[[1, 0], [1, 1], [0, 1]]"}},
       "projection=[[0.6666666666666666,0.3333333333333333,-0.3333333333333333],"
       "[0.3333333333333333,0.6666666666666666,0.3333333333333333],"
       "[-0.3333333333333333,0.3333333333333333,0.6666666666666666]]"},
      {"projection_matrix", {{"A", "[[2, 1], [1, 1]]"}}, "projection=[[1.0,0.0],[0.0,1.0]]"},
      {"linear_independence", {{"vectors", "1 2 3; 4 5 6; 7 8 9"}}, "independent=false; rank=2.0"},
      {"linear_independence", {{"vectors", "[[1, 0], [1, 1]]"}}, "independent=true; rank=2.0"},
      {"linear_independence", {{"vectors", "[[0, 0]]"}}, "independent=false; rank=0.0"},
      {"linear_independence", {{"vectors", "[[0, 5]]"}}, "independent=true; rank=1.0"},
      {"linear_independence", {{"vectors", "[[1, 0], [0, 1], [1, 1]]"}}, "independent=false; rank=2.0"},
      // 0.3 is three times 0.1 as decimals, though not as doubles.
      {"linear_independence", {{"vectors", "[[0.1, 0.3], [1, 3]]"}}, "independent=false; rank=1.0"},
      {"gram_schmidt", {{"vectors", "3 4; 1 0"}}, "orthonormal=[[0.6,0.8],[0.7999999999999999,-0.6]]"},
      {"gram_schmidt", {{"vectors", "3 4"}}, "orthonormal=[[0.6,0.8]]"},
      // e_2 points along the part of v_2 orthogonal to e_1, not the other way.
      {"gram_schmidt", {{"vectors", "1 0; -1 1"}}, "orthonormal=[[1.0,0.0],[0.0,1.0]]"},
      {"gram_schmidt", {{"vectors", "1 0 0; 0 1 0; 0 0 1"}}, "orthonormal=[[1.0,0.0,0.0],[0.0,1.0,0.0],[0.0,0.0,1.0]]"},
      {"null_space", {{"A", "[[1, 2, 3], [2, 4, 6]]"}}, "nullity=2.0; basis=[[-2.0,1.0,0.0],[-3.0,0.0,1.0]]"},
      {"null_space", {{"A", "1 0 -1; 0 1 2"}}, "nullity=1.0; basis=[[1.0,-2.0,1.0]]"},
      {"null_space", {{"A", "[[1, 1], [1, 1]]"}}, "nullity=1.0; basis=[[-1.0,1.0]]"},
      {"null_space", {{"A", "[[0, 0], [0, 0]]"}}, "nullity=2.0; basis=[[1.0,0.0],[0.0,1.0]]"},
      {"null_space", {{"A", "[[1, 2], [3, 4]]"}}, "nullity=0.0; basis=[]"},
      {"null_space", {{"A", "[[0.1, 0.3]]"}}, "nullity=1.0; basis=[[-3.0,1.0]]"},
      {"null_space", {{"A", "[[3, 1]]"}}, "nullity=1.0; basis=[[-0.3333333333333333,1.0]]"},
      {"column_space", {{"A", "[[1, 2, 3], [2, 4, 7]]"}}, "dimension=2.0; basis=[[1.0,2.0],[3.0,7.0]]"},
      {"column_space", {{"A", "1 2; 2 4"}}, "dimension=1.0; basis=[[1.0,2.0]]"},
      {"column_space", {{"A", "[[0, 1], [0, 2]]"}}, "dimension=1.0; basis=[[1.0,2.0]]"},
      {"column_space", {{"A", "[[0, 0], [0, 0]]"}}, "dimension=0.0; basis=[]"},
      {"column_space", {{"A", "[[2, 4], [1, 3]]"}}, "dimension=2.0; basis=[[2.0,1.0],[4.0,3.0]]"},
      {"column_space", {{"A", "[[0.1, 0.3], [0.2, 0.6]]"}}, "dimension=1.0; basis=[[0.1,0.2]]"},
      {"column_space", {{"A", "[[1, 2], [3, 4], [5, 6]]"}}, "dimension=2.0; basis=[[1.0,3.0,5.0],[2.0,4.0,6.0]]"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// The residual the builder reports: exactly 0 where the check's arithmetic is exact or
// the body runs again, and of the order of rounding otherwise.
TEST(LeastSquaresProcedures, Residuals) {
  // A bound of 0.0 demands exact equality, so it suits data whose recomputation leaves no
  // rounding. The line through 1, 3, 5, 7 has slope 2 and intercept 1, and its predictions are
  // whole numbers. The slope 0.8 of the other line has no exact double, hence its bound of 1e-15.
  struct Case {
    const char* key;
    SolveInputs inputs;
    // Some cases with thirds in their outputs, such as the 3 x 2 pseudoinverse, also carry 0.0.
    // Their rounding errors are expected to cancel, so a regrouped sum in a check can break such a
    // bound without being wrong. The bound then needs rethinking, not the sum.
    double high;  // the residual lies in [0, high]
  } cases[] = {
      {"least_squares_solution", {{"A", "[[1, 0], [0, 1], [1, 1]]"}, {"b", "1, 1, 0"}}, 1e-15},
      {"least_squares_polynomial", {{"x", "0, 1, 2, 3"}, {"y", "1, 0, 3, 10"}, {"degree", "2"}}, 0.0},
      {"least_squares_line", {{"x", "0, 1, 2, 3"}, {"y", "1, 3, 5, 7"}}, 0.0},
      {"least_squares_line", {{"x", "1, 2, 3, 4"}, {"y", "2, 3, 5, 4"}}, 1e-15},
      {"change_of_basis", {{"basis", "1 1; 1 -1"}, {"v", "3, 1"}}, 0.0},
      {"pseudoinverse", {{"A", "[[1, 0], [0, 1], [1, 1]]"}}, 0.0},
      {"pseudoinverse", {{"A", "[[1, 2, 3]]"}}, 1e-15},
      {"projection_matrix", {{"A", "[[1, 0], [1, 1], [0, 1]]"}}, 0.0},
      {"projection_matrix", {{"A", "1; 2"}}, 1e-15},
      {"linear_independence", {{"vectors", "1 2 3; 4 5 6; 7 8 9"}}, 0.0},
      {"gram_schmidt", {{"vectors", "1 0 0; 0 1 0; 0 0 1"}}, 0.0},
      {"gram_schmidt", {{"vectors", "3 4; 1 0"}}, 1e-15},
      {"null_space", {{"A", "[[1, 2], [3, 4]]"}}, 0.0},
      {"null_space", {{"A", "[[1, 2, 3], [2, 4, 6]]"}}, 0.0},
      {"column_space", {{"A", "[[0, 0], [0, 0]]"}}, 0.0},
  };
  for (const Case& c : cases) {
    // The residual comes from the raw outcome, so these cases exercise both stages of a solved
    // call: the body that produces the answer and the check that measures it.
    const std::optional<double> r = residual_of(dispatch(c.key, c.inputs));
    // The optional is dereferenced on the next lines, so an outcome that is not solved has to end
    // the test here.
    ASSERT_TRUE(r.has_value()) << c.key;
    // The lower bound does more than rule out negative values: NaN fails this comparison as well,
    // so a check that was cut short or divided 0 by 0 cannot pass as a small residual.
    EXPECT_GE(*r, 0.0) << c.key;
    EXPECT_LE(*r, c.high) << c.key;
  }
}

// A refusal reaches the user as the procedure's name, a colon and the clause, with a
// period; the validators' texts begin with the input's name.
TEST(LeastSquaresProcedures, Refusals) {
  // One past the limit of 10 in each direction: semicolons separate rows, so this text is an 11 x
  // 1 matrix, while the next is a single row of eleven columns. Between them the two bounds are
  // tested apart.
  const std::string eleven_rows = "1; 2; 3; 4; 5; 6; 7; 8; 9; 10; 11";
  const std::string eleven_columns = "1 2 3 4 5 6 7 8 9 10 11";
  // Lists on either side of the length limits: 201 is one more than a polynomial fit allows, 1001
  // one more than a line allows, and 1000 is the longest list a line accepts.
  std::string points_201, points_1001, points_1000;
  // The values 0, 1, 2 and so on are all distinct, and the same list serves as x and as y. Neither
  // can therefore trigger the refusals for equal x or equal y values, which leaves the length as
  // the only reason to refuse.
  for (int i = 0; i < 1001; ++i) {
    // The separator goes in front of every value but the first, so cutting the sequence after any
    // value leaves a well-formed list. That is what lets one loop build all three texts as
    // prefixes of each other.
    const std::string x = (i ? ", " : "") + std::to_string(i);
    if (i < 201) points_201 += x;
    if (i < 1000) points_1000 += x;
    points_1001 += x;
  }
  // The titles are kept apart from the clauses because every refusal of a procedure starts with
  // the same one. They are wrapped in std::string where used, since two character pointers cannot
  // be added.
  const char* lss = "Least-squares solution of an overdetermined system: ";
  const char* poly = "Least-squares polynomial fit: ";
  const char* line = "Least-squares regression line: ";
  const char* coords = "Coordinates of a vector in a basis: ";
  const char* pinv = "Moore-Penrose pseudoinverse (full rank): ";
  const char* proj = "Orthogonal projection matrix onto a column space: ";
  const char* gs = "Gram-Schmidt orthonormalization: ";
  // Several inputs break two rules at once to fix the order of the tests. With x = 2, 2 and y = 4,
  // 4 the answer must speak of x, so the vertical line is tested before the constant y. An A of
  // eleven rows with a b of one entry must report the size of A, so A's limits precede the length
  // of b.
  struct Case {
    const char* key;
    SolveInputs inputs;
    // This is a std::string, not a character pointer, because most messages are joined at run time
    // and the case has to own the result.
    std::string message;
  } cases[] = {
      {"least_squares_solution", {{"A", "[[1, 2, 3], [4, 5, 6]]"}, {"b", "1, 2"}},
       std::string(lss) + "fewer equations than unknowns: the least-squares solution is not unique."},
      // b's length is tested before the shape of A.
      {"least_squares_solution", {{"A", "[[1, 2, 3], [4, 5, 6]]"}, {"b", "1, 2, 3"}},
       std::string(lss) + "b must have exactly 2 entries."},
      {"least_squares_solution", {{"A", "[[1, 2], [2, 4], [3, 6]]"}, {"b", "1, 1, 0"}},
       std::string(lss) + "the columns are linearly dependent: the least-squares solution is not unique."},
      {"least_squares_solution", {{"A", "[[1, 0], [2, 0], [3, 0]]"}, {"b", "1, 1, 0"}},
       std::string(lss) + "the columns are linearly dependent: the least-squares solution is not unique."},
      {"least_squares_solution", {{"A", eleven_rows}, {"b", "1"}}, std::string(lss) + "A may have at most 10 rows and columns."},
      {"least_squares_polynomial", {{"x", "0, 1, 2"}, {"y", "1, 0, 3"}, {"degree", "3"}},
       std::string(poly) + "a degree-3 fit needs at least 4 distinct x values."},
      {"least_squares_polynomial", {{"x", "1, 1, 2"}, {"y", "1, 0, 3"}, {"degree", "2"}},
       std::string(poly) + "a degree-2 fit needs at least 3 distinct x values."},
      {"least_squares_polynomial", {{"x", "0, 1, 2"}, {"y", "1, 0, 3, 4"}, {"degree", "1"}},
       std::string(poly) + "x and y must have the same number of values."},
      {"least_squares_polynomial", {{"x", "5"}, {"y", "1, 2"}, {"degree", "0"}}, std::string(poly) + "x needs at least 2 entries."},
      {"least_squares_polynomial", {{"x", points_201}, {"y", points_201}, {"degree", "1"}},
       std::string(poly) + "x allows at most 200 entries."},
      // c_2 is 0.47 times the smallest subnormal and underflows to 0, losing its term,
      // 30 times that, at x = 8.
      {"least_squares_polynomial", {{"x", "0, 1, 8, 8"}, {"y", "0, 5e-324, 1.7e-322, 1.7e-322"}, {"degree", "2"}},
       std::string(poly) + "a coefficient of the fitted polynomial lies below the range of double-precision "
                           "numbers, and rounding it to 0 would change the fit at the data points."},
      {"least_squares_line", {{"x", "1, 1, 1"}, {"y", "2, 3, 5"}},
       std::string(line) + "all x values are equal: the line is vertical and has no slope."},
      {"least_squares_line", {{"x", "1, 2, 3"}, {"y", "4, 4, 4"}},
       std::string(line) + "all y values are equal: the fitted line is y = constant and R^2 is undefined."},
      {"least_squares_line", {{"x", "2, 2"}, {"y", "4, 4"}},
       std::string(line) + "all x values are equal: the line is vertical and has no slope."},
      {"least_squares_line", {{"x", "1, 2, 3"}, {"y", "1, 2, 3, 4"}}, std::string(line) + "x and y must have the same number of values."},
      // y's own limits come before the comparison of lengths.
      {"least_squares_line", {{"x", "1, 2, 3"}, {"y", "1"}}, std::string(line) + "y needs at least 2 entries."},
      {"least_squares_line", {{"x", "1"}, {"y", "1, 2, 3"}}, std::string(line) + "x needs at least 2 entries."},
      {"least_squares_line", {{"x", points_1001}, {"y", points_1001}}, std::string(line) + "x allows at most 1000 entries."},
      {"change_of_basis", {{"basis", "1 2; 2 4"}, {"v", "3, 1"}},
       std::string(coords) + "the basis vectors are linearly dependent, so they are not a basis."},
      {"change_of_basis", {{"basis", "0"}, {"v", "1"}},
       std::string(coords) + "the basis vectors are linearly dependent, so they are not a basis."},
      {"change_of_basis", {{"basis", "1 2 3; 4 5 6"}, {"v", "1, 2"}}, std::string(coords) + "basis must be square."},
      {"change_of_basis", {{"basis", "1 0; 0 1"}, {"v", "1, 2, 3"}}, std::string(coords) + "v must have exactly 2 entries."},
      {"pseudoinverse", {{"A", "[[1, 2], [2, 4], [3, 6]]"}},
       std::string(pinv) + "this version computes the pseudoinverse of a matrix of full rank (independent rows or columns) only."},
      {"pseudoinverse", {{"A", "[[0]]"}},
       std::string(pinv) + "this version computes the pseudoinverse of a matrix of full rank (independent rows or columns) only."},
      {"pseudoinverse", {{"A", eleven_columns}}, std::string(pinv) + "A may have at most 10 rows and columns."},
      {"projection_matrix", {{"A", "[[1, 2, 3]]"}}, std::string(proj) + "the columns of A must be linearly independent."},
      {"projection_matrix", {{"A", "[[1, 2], [2, 4]]"}}, std::string(proj) + "the columns of A must be linearly independent."},
      {"projection_matrix", {{"A", "[[0]]"}}, std::string(proj) + "the columns of A must be linearly independent."},
      {"linear_independence", {{"vectors", eleven_rows}}, "Linear independence of vectors: vectors may have at most 10 rows and columns."},
      {"gram_schmidt", {{"vectors", "1 2; 2 4"}}, std::string(gs) + "the vectors must be linearly independent."},
      {"gram_schmidt", {{"vectors", "1 0; 0 1; 1 1"}}, std::string(gs) + "the vectors must be linearly independent."},
      {"gram_schmidt", {{"vectors", "1 2; 0 0"}}, std::string(gs) + "the vectors must be linearly independent."},
      {"gram_schmidt", {{"vectors", "0.1 0.2; 0.3 0.6"}}, std::string(gs) + "the vectors must be linearly independent."},
      {"gram_schmidt", {{"vectors", eleven_columns}}, std::string(gs) + "vectors may have at most 10 rows and columns."},
      {"null_space", {{"A", eleven_rows}}, "Null space (kernel) of a matrix: A may have at most 10 rows and columns."},
      {"column_space", {{"A", eleven_columns}}, "Column space of a matrix: A may have at most 10 rows and columns."},
  };
  // Refusals go through the engine's solve, so the title in front of the clause and the period
  // after it are part of what is compared.
  for (const Case& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    // The outcome and the text are tested separately: a case that is unexpectedly solved, or fails
    // in another way, shows its own message here, and a mere change of wording fails only the next
    // expectation.
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.key << ": " << a.message;
    EXPECT_EQ(a.message, c.message) << c.key;
  }
  // The limits themselves are accepted.
  EXPECT_EQ(solve_text("least_squares_line", {{"x", points_1000}, {"y", points_1000}}).outcome, "SOLVED");
  // Two points are the fewest a line accepts. These give slope 2 and intercept 1, and since
  // neither the x nor the y values are equal, no other refusal can hide the lower limit.
  EXPECT_EQ(solve_text("least_squares_line", {{"x", "1, 2"}, {"y", "3, 5"}}).outcome, "SOLVED");
  // Ten columns are the most a matrix may have. One nonzero row leaves nine free columns, so this
  // is also a large null space at the edge of what is accepted.
  EXPECT_EQ(solve_text("null_space", {{"A", "[[1, 2, 3, 4, 5, 6, 7, 8, 9, 10]]"}}).outcome, "SOLVED");
}

// The bodies' own validation, which the engine's coercion of matrix inputs pre-empts.
TEST(LeastSquaresBodies, ValidatorRefusals) {
  // Rows of two and three entries, built as script values because the text route would stop them
  // before a body saw them. The same value is handed to three bodies to show that each names its
  // own input: vectors, A or basis.
  const ScriptValue ragged = L({ov::value_new_float_list(std::vector<double>{1, 2}),
                                ov::value_new_float_list(std::vector<double>{1, 2, 3})});
  // Plays two parts: a well-formed v beside a ragged basis, so that only the basis can be at
  // fault, and a flat list given where a list of rows is required.
  const ScriptValue b2 = ov::value_new_float_list(std::vector<double>{1, 2});
  // The bodies run while this array is being initialised, so the loop only compares results. The
  // ragged A comes with an empty b, which would be refused too; expecting A's message fixes that A
  // is validated first. The truth value stands in a 1 x 1 matrix, so its shape is in order and
  // only its type can be refused.
  struct Case {
    const char* what;
    ScriptResult result;
    const char* message;
  } cases[] = {
      {"vectors of two lengths", linear_independence_body(ragged), "vectors must be rectangular (rows of equal length)"},
      {"a ragged A before b", least_squares_solution_body(ragged, L({})), "A must be rectangular (rows of equal length)"},
      {"a ragged basis", change_of_basis_body(ragged, b2), "basis must be rectangular (rows of equal length)"},
      {"an empty v", change_of_basis_body(float_matrix({{1, 0}, {0, 1}}), L({})), "v needs at least 1 entries"},
      {"not a matrix", gram_schmidt_body(b2), "vectors must be a matrix (a list of rows)"},
      {"an infinite entry", null_space_body(float_matrix({{1, kInf}})), "A must contain finite real numbers"},
      {"a truth value", column_space_body(L({L({ScriptValue::from_bool(true)})})), "A must contain finite real numbers"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_text(c.result), c.message) << c.what;
    // The error may be read only from a failed result. If a body accepts bad input, the text
    // comparison above reports it and this guard keeps the test from asking a success for its
    // error.
    if (!c.result.ok()) {
      // The kind matters beside the text: a refusal of bad input must be a value error, so that it
      // is not confused with a stop or an internal failure that happens to carry a message.
      EXPECT_EQ(c.result.error().kind(), ov::ErrorKind::Value) << c.what;
    }
  }
}

// The degree is judged by the body as given: the engine's bounds stop most bad degrees
// first, so the body's own test is asked directly.
TEST(LeastSquaresBodies, DegreeTest) {
  // The four points lie exactly on 1 - 3x + 2x^2: at x = 3 it gives 1 - 9 + 18 = 10. The one
  // accepted degree therefore yields whole coefficients, whose text needs no allowance for
  // rounding.
  const ScriptValue x = ov::value_new_float_list(std::vector<double>{0, 1, 2, 3});
  const ScriptValue y = ov::value_new_float_list(std::vector<double>{1, 0, 3, 10});
  // Both ends of the range 0 to 8 are overstepped by one, with 9 and -1. A truth value is refused
  // even though it could be read as 1, whereas 2.0 is accepted: a degree must be whole in value,
  // not an integer in type.
  struct Case {
    const char* what;
    ScriptValue degree;
    const char* expected;  // the repr of the Dict, or the refusal's text
  } cases[] = {
      {"nine", I(9), "the degree must be a whole number from 0 to 8"},
      {"minus one", I(-1), "the degree must be a whole number from 0 to 8"},
      {"a fraction of a degree", D(2.5), "the degree must be a whole number from 0 to 8"},
      {"a truth value", ScriptValue::from_bool(true), "the degree must be a whole number from 0 to 8"},
      {"a whole Float", D(2.0), "{'coefficients': [1.0, -3.0, 2.0]}"},
  };
  for (const Case& c : cases) {
    const ScriptResult r = least_squares_polynomial_body(x, y, c.degree);
    // One column holds both kinds of expectation: a success is compared by the repr of its Dict
    // and a refusal by its text, so a degree wrongly accepted shows its coefficients in the
    // failure message.
    EXPECT_EQ(r.ok() ? repr(r.value()) : error_text(r), c.expected) << c.what;
  }
}

// Results that the exact body gets right are shown where double precision confirms
// them to its own rounding; tiny data are confirmed at unit size, where no square
// underflows.
TEST(LeastSquaresProcedures, ExactResultsAreConfirmedToRounding) {
  // The magnitudes are chosen so that plain squares would vanish. For y = 1e-200 and 2e-200 the
  // deviations from the mean are 5e-201, and their squares, near 1e-401, lie below the smallest
  // subnormal; R^2 would become 0 / 0. The square of 1e-170 is lost in the same way.
  struct Case {
    const char* key;
    SolveInputs inputs;
    const char* outcome;
  } cases[] = {
      // The solution is near 5e7: recomputed from it, the residual length moves by
      // 1.4e-9 of b through the rounding of its terms alone.
      {"least_squares_solution", {{"A", "[[1, 1], [1, 1.00000001], [1, 1.00000002]]"}, {"b", "1, 2, 0"}}, "SOLVED"},
      {"least_squares_solution", {{"A", "[[1, 1], [1, 1.0000001], [1, 1.0000002]]"}, {"b", "1, 2, 0"}}, "SOLVED"},
      // The squared deviations of y would underflow; measured at unit size they do not.
      {"least_squares_line", {{"x", "1, 2"}, {"y", "1e-200, 2e-200"}}, "SOLVED"},
      // Lengths of tiny vectors are computed without underflow, so this one normalizes.
      {"gram_schmidt", {{"vectors", "1e-170 0"}}, "SOLVED"},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    // The outputs are printed beside the message because an answer rejected for its residual and
    // an input refused outright call for different repairs.
    EXPECT_EQ(a.outcome, c.outcome) << c.key << " " << answer_outputs(a) << ": " << a.message;
  }
  // By hand: write the second column as 1 + 1e-8 t with t = 0, 1, 2. The line through 1, 2, 0 over
  // t has slope -0.5 and value 1.5 at t = 0. Back in the original unknowns the second is -0.5 /
  // 1e-8 = -5e7 and the first 1.5 + 5e7 = 50000001.5. The residuals are -0.5, 1 and -0.5, of
  // length sqrt(1.5).
  EXPECT_EQ(answer_outputs(solve_text("least_squares_solution",
                                      {{"A", "[[1, 1], [1, 1.00000001], [1, 1.00000002]]"}, {"b", "1, 2, 0"}})),
            "solution=[50000001.5,-50000000.0]; residual_norm=1.224744871391589");
  // Being solved is not enough for the tiny line: its residual must also be at the level of
  // rounding. The fit is exact, with slope 1e-200 and intercept 0, so nothing but rounding may
  // remain.
  EXPECT_LE(residual_of(dispatch("least_squares_line", {{"x", "1, 2"}, {"y", "1e-200, 2e-200"}})), 1e-15);
  // The allowance is the recomputation's rounding, not a licence: a length off by a
  // millionth is still caught.
  const ScriptValue nearly_dependent =
      dict({{"A", float_matrix({{1, 1}, {1, 1.00000001}, {1, 1.00000002}})}, {"b", floats({1, 2, 0})}});
  // The solution is held at its right value and only the reported length varies, so whatever the
  // residual shows comes from the length alone.
  auto length_residual = [&](double rho) {
    return residual_of_check(check_least_squares_solution(
        nearly_dependent, dict({{"solution", floats({50000001.5, -50000000.0})}, {"residual_norm", D(rho)}})));
  };
  // The right length must pass although the solution's entries near 5e7 cancel down to residuals
  // near 1, which loses about eight of the sixteen digits a double carries.
  EXPECT_LE(length_residual(1.224744871391589), 1e-9);
  // A millionth of 1.2247 is about 1.2e-6, and against the length of b, sqrt(5), that is 5.5e-7.
  // The bound of 1e-7 lies below this and well above the allowance, so widening the allowance a
  // few hundredfold would fail here.
  EXPECT_GT(length_residual(1.224744871391589 * (1 + 1e-6)), 1e-7);
}

// A work-limit stop is never mistaken for an answer or a refusal, not even where a body
// replaces a kernel's refusal with its own: inside a body the call is not handled,
// inside a check (or a second run) the residual is NaN.
TEST(LeastSquaresProcedures, WorkLimitStopsBodiesAndChecks) {
  // The inputs are small on purpose: the search below repeats the whole call once for each step of
  // the body, so the work grows with the square of the step count.
  struct Case {
    const char* key;
    SolveInputs inputs;
  } cases[] = {
      {"least_squares_solution", {{"A", "[[1, 0], [0, 1], [1, 1]]"}, {"b", "1, 1, 0"}}},
      {"least_squares_polynomial", {{"x", "0, 1, 2, 3"}, {"y", "1, 0, 3, 10"}, {"degree", "2"}}},
      {"least_squares_line", {{"x", "1, 2, 3, 4"}, {"y", "2, 3, 5, 4"}}},
      {"change_of_basis", {{"basis", "1 1; 1 -1"}, {"v", "3, 1"}}},
      {"pseudoinverse", {{"A", "[[1, 0], [0, 1], [1, 1]]"}}},
      {"projection_matrix", {{"A", "1; 2"}}},
      {"linear_independence", {{"vectors", "1 2 3; 4 5 6; 7 8 9"}}},
      {"gram_schmidt", {{"vectors", "3 4; 1 0"}}},
      {"null_space", {{"A", "[[1, 2, 3], [2, 4, 6]]"}}},
      {"column_space", {{"A", "[[1, 2, 3], [2, 4, 7]]"}}},
  };
  for (const Case& c : cases) {
    // The step counter keeps running from one call to the next, so costs are taken as differences
    // and limits are set relative to the current count.
    const std::uint64_t before = ov::step_budget().step_count;
    // This unrestricted run does two jobs: it shows that the case is solved when nothing stops it,
    // and it measures the steps of body and check together, which bounds the search.
    ASSERT_TRUE(residual_of(dispatch(c.key, c.inputs)).has_value()) << c.key;
    const std::uint64_t all_steps = ov::step_budget().step_count - before;
    // The body's own steps: those of a run that stops one step into the check.
    std::uint64_t body_steps = 0;
    // Limits are tried from 1 upwards until the call is no longer left unhandled. Every smaller
    // limit has by then stopped the body at a different point and been seen to give the unhandled
    // outcome, so the search is itself the test of the bodies.
    for (std::uint64_t limit = 1; limit <= all_steps; ++limit) {
      // The limit is an absolute count, so it is recomputed from the current counter on each pass.
      // The guard is scoped to the pass and is gone before the next one sets its own.
      ov::StepLimitGuard guard(ov::step_budget().step_count + limit);
      // The variant is examined directly because residual_of gives an empty optional for refusals
      // as well, and the two must be told apart here. A refusal also ends the search, and then
      // fails the test at the request for a residual below.
      if (!std::holds_alternative<ov::NativeOutcome::NotHandled>(dispatch(c.key, c.inputs).result)) {
        body_steps = limit;
        break;
      }
    }
    // Zero means that no limit got past the body, not even the step count of a complete run. That
    // would happen if the number of steps varied between identical calls.
    ASSERT_GT(body_steps, 0u) << c.key;
    // Repeats the limit that ended the search. The steps of a call are taken to be the same each
    // time, so the stop falls at the same place, after the body has finished and before the check
    // has.
    ov::StepLimitGuard guard(ov::step_budget().step_count + body_steps);
    const std::optional<double> r = residual_of(dispatch(c.key, c.inputs));
    // The answer of a finished body must still be reported as solved when its check is cut off. An
    // empty optional would mean the stop had turned a good answer into something else.
    ASSERT_TRUE(r.has_value()) << c.key;
    // NaN has to be asked for by name, since it compares unequal to everything, itself included. A
    // finite value here would mean that an unfinished check had passed for a measurement.
    EXPECT_TRUE(std::isnan(*r)) << c.key << " " << *r;
  }
}

// ---- Checks handed wrong results -----------------------------------------------------

double residual(ScriptResult r) { return residual_of_check(std::move(r)); }

// Each check takes the inputs as one dict and the claimed outputs as another, so wrong answers can
// be handed over without a body producing them. Answers with a missing part or the wrong shape
// must give exactly 1. Answers of the right shape are held to a range, whose lower end shows that
// the error is seen and whose upper end shows that it is measured on the intended scale.
TEST(LeastSquaresChecks, WrongResultsAreCaught) {
  // The columns span a plane in three dimensions. The 3 x 3 identity keeps both columns, is
  // symmetric and equals its own square, yet it is not the projection onto that plane: its trace
  // is 3 where a plane needs 2, and the difference is the expected residual of 1.
  const ScriptValue A3x2 = float_matrix({{1, 0}, {0, 1}, {1, 1}});
  // With this b the solution is (1/3, 1/3). The false one, (0.5, 0.5), comes with its own true
  // residual length sqrt(1.5), so the length cannot betray it; only A^T r = (-0.5, -0.5), which
  // should be zero, does. A reported length of 1 instead of 1.1547 is off by 0.1547, and divided
  // by the length of b, sqrt(2), that is 0.1094, hence the range 0.109 to 0.11.
  const ScriptValue b3 = floats({1, 1, 0});
  // The deviations give Sxy = 4, Sxx = 5 and Syy = 5, so the right answer is slope 4/5, intercept
  // 3.5 - 0.8 * 2.5 = 1.5 and R^2 = 16/25. Claiming 0.5 for R^2 is off by 0.14, which the range
  // 0.13 to 0.15 brackets.
  const ScriptValue line_in = dict({{"x", floats({1, 2, 3, 4})}, {"y", floats({2, 3, 5, 4})}});
  // The degree belongs to the inputs, so a check can tell how many coefficients to expect: two for
  // degree 2 is an answer of the wrong shape, not merely a poor fit. The right ones are 1, -3 and
  // 2.
  const ScriptValue poly_in = dict({{"x", floats({0, 1, 2, 3})}, {"y", floats({1, 0, 3, 10})}, {"degree", I(2)}});
  // The right vectors are (0.6, 0.8) and (0.8, -0.6). Negating the second keeps the rows
  // orthonormal and spans the same plane, so only the rule that each e_j points along its own v_j
  // rejects it. With the rows swapped, v_1 = (3, 4) is orthogonal to the first row and lies wholly
  // along the second, which breaks the triangular form.
  const ScriptValue gs_in = dict({{"vectors", float_matrix({{3, 4}, {1, 0}})}});
  struct Case {
    const char* what;
    // The value is computed while the array is built, so a check that fails outright still needs
    // residual to turn its result into a number before the loop runs.
    double residual;
    // For the tiny system the claimed length 0 misses 1.1547e-200. Against the length of b,
    // 1.414e-200, that is 0.816, which explains the lower end of 0.8; measured against a fixed 1
    // the same error would vanish.
    double low;  // the residual lies in [low, high]
    // A residual may exceed 1. The row (3, 4) has squared length 25, which is 24 away from 1, so
    // that case expects 20 to 30. For entries from 1e-300 to 1e300 the upper end of 1e-15 says
    // that the true inverse passes: the determinant is 1e300 * 2e-300 - 1 = 1, so it is [[2e-300,
    // -1], [-1, 1e300]].
    double high;
  } cases[] = {
      {"a least-squares solution of the wrong length",
       residual(check_least_squares_solution(dict({{"A", A3x2}, {"b", b3}}),
                                             dict({{"solution", floats({1. / 3})}, {"residual_norm", D(1.1547005383792515)}}))),
       1.0, 1.0},
      {"a solution that is not the minimiser",
       residual(check_least_squares_solution(dict({{"A", A3x2}, {"b", b3}}),
                                             dict({{"solution", floats({0.5, 0.5})}, {"residual_norm", D(1.224744871391589)}}))),
       0.05, 1.0},
      {"the right solution with a wrong residual length",
       residual(check_least_squares_solution(
           dict({{"A", A3x2}, {"b", b3}}),
           dict({{"solution", floats({1. / 3, 1. / 3})}, {"residual_norm", D(1.0)}}))),
       0.109, 0.11},
      {"a fit with a coefficient too few",
       residual(check_least_squares_polynomial(poly_in, dict({{"coefficients", floats({1, -3})}}))), 1.0, 1.0},
      {"a fit that is off",
       residual(check_least_squares_polynomial(poly_in, dict({{"coefficients", floats({1, -3, 2.1})}}))), 1e-3, 1.0},
      {"the exact fit", residual(check_least_squares_polynomial(poly_in, dict({{"coefficients", floats({1, -3, 2})}}))),
       0.0, 0.0},
      {"a line with the wrong slope",
       residual(check_least_squares_line(line_in, dict({{"slope", D(0.9)}, {"intercept", D(1.5)}, {"r_squared", D(0.64)}}))),
       1e-3, 1.0},
      {"a line with a wrong R^2",
       residual(check_least_squares_line(line_in, dict({{"slope", D(0.8)}, {"intercept", D(1.5)}, {"r_squared", D(0.5)}}))),
       0.13, 0.15},
      {"a line without its intercept",
       residual(check_least_squares_line(line_in, dict({{"slope", D(0.8)}, {"r_squared", D(0.64)}}))), 1.0, 1.0},
      {"a pseudoinverse of the shape of A",
       residual(check_pseudoinverse(dict({{"A", A3x2}}), dict({{"pseudoinverse", A3x2}}))), 1.0, 1.0},
      {"the transpose is no pseudoinverse",
       residual(check_pseudoinverse(dict({{"A", A3x2}}), dict({{"pseudoinverse", float_matrix({{1, 0, 1}, {0, 1, 1}})}}))),
       0.1, 1.0},
      {"a projection of the column count's size",
       residual(check_projection_matrix(dict({{"A", A3x2}}), dict({{"projection", float_matrix({{1, 0}, {0, 1}})}}))),
       1.0, 1.0},
      {"the identity is no projection onto a plane",
       residual(check_projection_matrix(dict({{"A", A3x2}}),
                                        dict({{"projection", float_matrix({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}})}}))),
       1.0, 1.0},
      {"a Gram-Schmidt answer with one row negated",
       residual(check_gram_schmidt(gs_in, dict({{"orthonormal", float_matrix({{0.6, 0.8}, {-0.8, 0.6}})}}))), 1.0, 1.0},
      {"a Gram-Schmidt answer with a row too few",
       residual(check_gram_schmidt(gs_in, dict({{"orthonormal", float_matrix({{0.6, 0.8}})}}))), 1.0, 1.0},
      {"orthonormal rows in the wrong order break the triangle",
       residual(check_gram_schmidt(gs_in, dict({{"orthonormal", float_matrix({{0.8, -0.6}, {0.6, 0.8}})}}))), 0.8, 1.0},
      {"rows that are not of unit length",
       residual(check_gram_schmidt(gs_in, dict({{"orthonormal", float_matrix({{3, 4}, {0.8, -0.6}})}}))), 20.0, 30.0},
      // Tiny data are measured against their own size: no floor of 1 lets these pass.
      {"a least-squares residual length of 0 for a tiny system",
       residual(check_least_squares_solution(
           dict({{"A", float_matrix({{1e-200, 0}, {0, 1e-200}, {1e-200, 1e-200}})}, {"b", floats({1e-200, 1e-200, 0})}}),
           dict({{"solution", floats({1. / 3, 1. / 3})}, {"residual_norm", D(0.0)}}))),
       0.8, 1.0},
      {"the least-squares answer of a tiny system",
       residual(check_least_squares_solution(
           dict({{"A", float_matrix({{1e-200, 0}, {0, 1e-200}, {1e-200, 1e-200}})}, {"b", floats({1e-200, 1e-200, 0})}}),
           dict({{"solution", floats({1. / 3, 1. / 3})}, {"residual_norm", D(1.1547005383792515e-200)}}))),
       0.0, 1e-15},
      {"a line with the wrong slope through tiny data",
       residual(check_least_squares_line(dict({{"x", floats({1, 2, 3, 4})}, {"y", floats({2e-200, 3e-200, 5e-200, 4e-200})}}),
                                         dict({{"slope", D(0.9e-200)}, {"intercept", D(1.5e-200)}, {"r_squared", D(0.64)}}))),
       1e-3, 1.0},
      {"the identity as Gram-Schmidt of tiny vectors",
       residual(check_gram_schmidt(dict({{"vectors", float_matrix({{1e-200, 1e-200}, {1e-200, 2e-200}})}}),
                                   dict({{"orthonormal", float_matrix({{1, 0}, {0, 1}})}}))),
       0.3, 1.0},
      {"a projection onto another line than a tiny column",
       residual(check_projection_matrix(dict({{"A", float_matrix({{1e-200}, {0}})}}),
                                        dict({{"projection", float_matrix({{0, 0}, {0, 1}})}}))),
       1.0, 1.0},
      // Data whose products pass the double range: A X has terms near 1e300 that cancel,
      // and ||A|| ||X|| is 1e600. A wrong entry is still caught.
      {"the pseudoinverse of a matrix with entries from 1e-300 to 1e300",
       residual(check_pseudoinverse(dict({{"A", float_matrix({{1e300, 1}, {1, 2e-300}})}}),
                                    dict({{"pseudoinverse", float_matrix({{2e-300, -1}, {-1, 1e300}})}}))),
       0.0, 1e-15},
      {"a pseudoinverse with one entry doubled there",
       residual(check_pseudoinverse(dict({{"A", float_matrix({{1e300, 1}, {1, 2e-300}})}}),
                                    dict({{"pseudoinverse", float_matrix({{2e-300, -1}, {-1, 2e300}})}}))),
       0.1, 1.0},
      // Powers of x near 1e300 and terms that cancel to y.
      {"the fit through points from 1e-300 to 1e300",
       residual(check_least_squares_polynomial(
           dict({{"x", floats({1e-300, 2e-300, 1e300})}, {"y", floats({1, 2, 3})}, {"degree", I(2)}}),
           dict({{"coefficients", floats({0, 1e300, -1})}}))),
       0.0, 1e-15},
      {"a fit with a coefficient off by a millionth there",
       residual(check_least_squares_polynomial(
           dict({{"x", floats({1e-300, 2e-300, 1e300})}, {"y", floats({1, 2, 3})}, {"degree", I(2)}}),
           dict({{"coefficients", floats({0, 1e300, -1.000001})}}))),
       1e-8, 1.0},
      {"the right Gram-Schmidt answer",
       residual(check_gram_schmidt(gs_in, dict({{"orthonormal", float_matrix({{0.6, 0.8}, {0.7999999999999999, -0.6}})}}))),
       0.0, 1e-15},
  };
  for (const Case& c : cases) {
    // Both bounds fail on NaN, so a check whose products overflow into infinity minus infinity
    // cannot slip through, which matters for the cases near 1e300.
    EXPECT_GE(c.residual, c.low) << c.what;
    EXPECT_LE(c.residual, c.high) << c.what;
  }
}

// Nearly dependent vectors, whose e_j the passes in doubles move along directions the
// residuals hardly see (the answers before in the comments): each e_j is the nearest
// double of the exact process (references from exact fractions normalised in mpmath).
TEST(LeastSquaresProcedures, NearlyDependentVectorsGetTheExactProcess) {
  // In the first case the leading 2 x 2 block has determinant 1 or -1, as does every power of [[3,
  // 1], [1, 0]], although its entries reach 6e8. Its rows are therefore almost parallel, and the
  // remainder of the second vector is tiny beside the vector itself. Rounding in that remainder
  // turns e_2 slightly, and e_3, which must be orthogonal to both, inherits the error.
  const SolvedCase cases[] = {
      // A block of a power of [[3, 1], [1, 0]] beside e_3: e_3 came out reversed,
      // [-0.2897841496621561, 0.9570920261942323, 3.510819179267273e-09].
      {"gram_schmidt", {{"vectors", "[[606529080, 183642229, 183642229], [183642229, 55602393, 55602392], [0, 0, 1]]"}},
       "orthonormal=[[0.9192721320856693,0.2783332060414889,0.2783332060414889],"
       "[0.2663904926855307,0.08065654959204582,-0.9604845789572397],"
       "[0.2897841482507766,-0.9570920266215637,1.5779820895703493e-9]]"},
      // e_2 was 2.3e-6 off: [-0.7458995001991594, -0.02512566669658155, -0.6655844322666332].
      {"gram_schmidt", {{"vectors", "[[-361754152, -710414713, 432224479], [155081119, 304549120, -185291186]]"}},
       "orthonormal=[[-0.3989138070036662,-0.7833890396211594,0.4766228982993571],"
       "[-0.7458975477487877,-0.025127939932578936,-0.6655865344920145]]"},
      // e_2 was 1.2e-9 off: [-0.9753129983269501, 0.11505969292304025, 0.18848294978313107].
      {"gram_schmidt", {{"vectors", "[[54071747, -123075695, 354928281], [-109033065, 248176179, -715695688]]"}},
       "orthonormal=[[0.14246907551983878,-0.32428174524510267,0.9351705257445365],"
       "[-0.9753129981128008,0.11505969411477947,0.18848295016375644]]"},
      // e_2 is exactly (0, 0, 1) and e_1 is (3, -5, 0) / sqrt(34); e_2 was
      // [-1.3061447348531226e-10, -7.836868409118783e-11, 1.0].
      {"gram_schmidt", {{"vectors", "[[3, -5, 0], [3, -5, 0.000001]]"}},
       "orthonormal=[[0.5144957554275265,-0.8574929257125442,0.0],[0.0,0.0,1.0]]"},
  };
  // The comparison is made with the printed digits, not within a tolerance, since an error of 1e-9
  // in a vector leaves it orthonormal to the eye of a looser test.
  for (const SolvedCase& c : cases) expect_solved(c);
}

// The check measures vectors the residuals cannot tell apart against the exact process:
// the reversed e_3 above fails, its exact vectors pass.
TEST(LeastSquaresChecks, GramSchmidtCheckHoldsNearlyDependentVectorsToTheExactProcess) {
  // The vectors of the first case above, given as numbers. All entries are whole and below 2^53,
  // so the doubles hold them exactly and the check judges the same data as the solve did.
  const ScriptValue in =
      dict({{"vectors", float_matrix({{606529080, 183642229, 183642229}, {183642229, 55602393, 55602392}, {0, 0, 1}})}});
  // These rows are of unit length and very nearly orthogonal, so they look like a valid answer.
  // The second differs from the right one only from the ninth digit on, while the third points the
  // opposite way.
  const ScriptValue wrong = float_matrix({{0.9192721320856693, 0.2783332060414889, 0.2783332060414889},
                                          {0.26639049115020785, 0.0806565546628728, -0.9604845789572397},
                                          {-0.2897841496621561, 0.9570920261942323, 3.510819179267273e-09}});
  // Digit for digit the answer expected of the solve above. The two have to change together, or
  // the check would be held to vectors that the procedure does not return.
  const ScriptValue right = float_matrix({{0.9192721320856693, 0.2783332060414889, 0.2783332060414889},
                                          {0.2663904926855307, 0.08065654959204582, -0.9604845789572397},
                                          {0.2897841482507766, -0.9570920266215637, 1.5779820895703493e-09}});
  // The bound lies above 1 because a reversed vector is further off than a missing one: the middle
  // entry of e_3 is 0.957 where -0.957 is right, a difference of 1.91.
  EXPECT_GT(residual(check_gram_schmidt(in, dict({{"orthonormal", wrong}}))), 1.0);
  // The exact vectors, rounded to doubles, must pass at the level of rounding. Together with the
  // line above this shows that the check tells the two answers apart, and does not just reject
  // nearly dependent input.
  EXPECT_LE(residual(check_gram_schmidt(in, dict({{"orthonormal", right}}))), 1e-15);
}

// The coordinates' check is a function value of its own, called with (basis,
// coordinates, v).
TEST(LeastSquaresChecks, CoordinatesCheck) {
  // The check is obtained as a value and called through the script's function-call route, so its
  // arguments are matched by position and not by name.
  const ScriptValue check = change_of_basis_build_result_closure();
  // Basis and v stay fixed and only the coordinates vary. The rows (1, 1) and (1, -1) with v = (3,
  // 1) have the coordinates (2, 1), since 2 (1, 1) + (1, -1) = (3, 1).
  auto call = [&](ScriptValue coordinates) {
    // The order counts: coordinates and v are both flat lists of two numbers, so swapping them
    // would raise no type error and would measure something else.
    const ScriptValue args[] = {float_matrix({{1, 1}, {1, -1}}), std::move(coordinates), floats({3, 1})};
    return residual(ov::call_function_value(check, args));
  };
  // Exact equality is fair here: the products and sums are small whole numbers, which doubles hold
  // without rounding.
  EXPECT_EQ(call(floats({2, 1})), 0.0);
  // Components (3.5, 0.5) against (3, 1): the second is off by 0.5 against the size of
  // its terms, |1 * 2| + |-1 * 1.5| + |1|.
  EXPECT_NEAR(call(floats({2, 1.5})), 0.5 / 4.5, 1e-15);
  // Three coordinates for two basis vectors cannot be combined at all. The wrong length counts as
  // a full error of 1, even though the first two entries are right and the third is 0.
  EXPECT_EQ(call(floats({2, 1, 0})), 1.0);
  // Coordinates of 0 for a tiny v fail: the error is relative to its size.
  const ScriptValue tiny[] = {float_matrix({{1, 0}, {0, 1}}), floats({0, 0}), floats({1e-200, 0})};
  // The first component misses 1e-200, and the size of its terms is 0 + 0 + 1e-200, so the ratio
  // is 1. The second is 0 against 0 and must count as no error instead of turning into NaN.
  EXPECT_EQ(residual(ov::call_function_value(check, tiny)), 1.0);
}

// The re-run builders compare a second run of the body with the reported answer.
TEST(LeastSquaresChecks, RerunBuildersCompareWithASecondRun) {
  // The builders receive the coerced inputs beside the reported result, because they need them to
  // run the body a second time.
  ov::CoercedInputs inputs;
  // The matrix is coerced with the procedure's own spec for its first input, so the second run
  // reads it in the same form as a body called by the engine.
  ov::CoerceResult A = ov::coerce_input(ov::find_procedure(linear_algebra_model().procedures, "null_space")->inputs[0],
                                        ov::InputValue::text("[[1, 2, 3], [2, 4, 6]]"));
  // Taking the value out of the variant on the next line would throw if coercion had failed, so
  // that is ruled out first.
  ASSERT_TRUE(std::holds_alternative<ov::CoercedValue>(A));
  inputs["A"] = std::get<ov::CoercedValue>(A);
  // Wraps a made-up answer as if a body had just returned it. The keys must be those the body
  // itself uses, since the comparison with the second run is made part by part.
  auto reported = [](ScriptValue nullity, ScriptValue basis) {
    return ScriptResult(dict({{"nullity", std::move(nullity)}, {"basis", std::move(basis)}}));
  };
  // The second row of the matrix is twice the first, so the null space is x = -2y - 3z, with
  // nullity 2 and the vectors (-2, 1, 0) and (-3, 0, 1). A missing vector is a difference of shape
  // and counts as 1. A wrong number counts as its difference over the larger of the two values:
  // nullity 1 against 2 gives 1/2.
  struct Case {
    const char* what;
    ov::NativeOutcome outcome;
    double residual;
  } cases[] = {
      {"the body's own answer",
       null_space_build_result(reported(D(2.0), float_matrix({{-2, 1, 0}, {-3, 0, 1}})), inputs), 0.0},
      {"a basis vector missing", null_space_build_result(reported(D(2.0), float_matrix({{-2, 1, 0}})), inputs), 1.0},
      {"a wrong entry: |3 - 1| / 3", null_space_build_result(reported(D(2.0), float_matrix({{-2, 1, 0}, {-3, 0, 3}})), inputs),
       2.0 / 3},
      {"the wrong nullity", null_space_build_result(reported(D(1.0), float_matrix({{-2, 1, 0}, {-3, 0, 1}})), inputs), 0.5},
  };
  for (const Case& c : cases) {
    const std::optional<double> r = residual_of(c.outcome);
    // A mismatch with the second run is reported as a solved outcome with a large residual, not as
    // a refusal, so a residual is required even for the wrong answers.
    ASSERT_TRUE(r.has_value()) << c.what;
    // Equality up to a few units in the last place, because 2/3 is reached by two different
    // computations: a division here and the comparison in the builder.
    EXPECT_DOUBLE_EQ(*r, c.residual) << c.what;
  }

  // A second map is needed because this procedure calls its input vectors and not A. The coerced
  // matrix itself can be reused, as both inputs are lists of rows.
  ov::CoercedInputs vectors;
  vectors["vectors"] = inputs["A"];
  // The two rows are multiples of each other, so the true answer is dependent with rank 1. The
  // rank is reported correctly and only the truth value is flipped, which singles out how that is
  // compared.
  const ov::NativeOutcome flipped = linear_independence_build_result(
      ScriptResult(dict({{"independent", ScriptValue::from_bool(true)}, {"rank", D(1.0)}})), vectors);
  // A truth value has no size to measure a difference against, so a disagreement counts as 1. An
  // empty optional is unequal to every number, so an outcome that is not solved fails here too.
  EXPECT_EQ(residual_of(flipped), 1.0);
}

}  // namespace least_squares_procedures_test
}  // namespace la
