// The vector capabilities and the linear transformations of vectors, asked through the
// engine's solve with the built-in model, so that the declared bounds act before the
// bodies do; and their checks, handed wrong results directly.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "procedures/vectors/vector_procedures.hpp"
#include "la/builtin_data.hpp"
#include "la/dispatch.hpp"
#include "la/registration.hpp"
#include "la/result_builder.hpp"
#include "la_test_solve.hpp"
#include "la_test_values.hpp"
#include "la_test_work_limit.hpp"
#include "ov/builtins.hpp"
#include "ov/coerce.hpp"
#include "ov/ops.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"

namespace la {
namespace {

using namespace la::test;

// n entries "1, 2, ..., n" as the text of a vector input.
std::string counting_vector(int n) {
  std::string text;
  // The separator goes before each entry except the first, so n = 3 gives "1, 2, 3" without a
  // trailing comma, and n below 1 gives an empty text.
  for (int i = 1; i <= n; ++i) text += (i > 1 ? ", " : "") + std::to_string(i);
  return text;
}

// Exact decimal arithmetic rounds once: typed decimals combine as they read, whole
// numbers stay exact, and zeros that cancel exactly are never -0.0.
TEST(VectorProcedures, SolvedResults) {
  // Each row fixes the printed digits of its outputs, so a change in where rounding happens shows
  // up here. Squaring 1e200 would give 1e400, past the largest double, and squaring 1e-200 would
  // give 0, yet both lengths are expected exactly. An angle of 450 is 360 + 90, so (1, 1) turns to
  // (-1, 1). Swapping two rows of the identity gives the triple product -1, while the volume is
  // its absolute value 1. The projection of 0.3 onto 0.1 prints as 0.3, but the scalar projection
  // keeps its rounded last digit, 0.30000000000000004.
  const SolvedCase cases[] = {
      {"vector_addition", {{"u", "0.1"}, {"v", "0.2"}}, "sum=[0.3]"},
      {"vector_addition", {{"u", "1, 2, 3"}, {"v", "4, 5, 6"}}, "sum=[5.0,7.0,9.0]"},
      {"vector_subtraction", {{"u", "5, 3"}, {"v", "2, 7"}}, "difference=[3.0,-4.0]"},
      {"vector_subtraction", {{"u", "0.3"}, {"v", "0.1"}}, "difference=[0.2]"},
      {"scalar_vector_multiplication", {{"k", "2.5"}, {"v", "2, 4, 6"}}, "product=[5.0,10.0,15.0]"},
      {"scalar_vector_multiplication", {{"k", "-2"}, {"v", "3, 1"}}, "product=[-6.0,-2.0]"},
      {"scalar_vector_multiplication", {{"k", "0"}, {"v", "1, -2"}}, "product=[0.0,0.0]"},
      {"scalar_vector_multiplication", {{"k", "3"}, {"v", "0.1"}}, "product=[0.3]"},
      {"dot_product", {{"u", "0.1, 0.2"}, {"v", "0.1, 0.2"}}, "dot=0.05"},
      {"dot_product", {{"u", "1, 2, 3"}, {"v", "4, -5, 6"}}, "dot=12.0"},
      {"dot_product", {{"u", "1, 0"}, {"v", "0, 1"}}, "dot=0.0"},
      {"vector_norm", {{"v", "0.1, 0.2"}}, "norm=0.22360679774997896; norm1=0.3; norm_inf=0.2"},
      {"vector_norm", {{"v", "3, 4"}}, "norm=5.0; norm1=7.0; norm_inf=4.0"},
      {"vector_norm", {{"v", "1, -1, 1, -1"}}, "norm=2.0; norm1=4.0; norm_inf=1.0"},
      {"vector_norm", {{"v", "0, 0"}}, "norm=0.0; norm1=0.0; norm_inf=0.0"},
      // Lengths of tiny and huge entries: the exact sum of squares never passes through a
      // double that underflows or overflows.
      {"vector_norm", {{"v", "1e-200"}}, "norm=1e-200; norm1=1e-200; norm_inf=1e-200"},
      {"vector_norm", {{"v", "1e-160, 1e-160"}}, "norm=1.414213562373095e-160; norm1=2e-160; norm_inf=1e-160"},
      {"vector_norm", {{"v", "3e-162, 4e-162"}}, "norm=5e-162; norm1=7e-162; norm_inf=4e-162"},
      {"vector_norm", {{"v", "1e200, 1e200"}}, "norm=1.414213562373095e+200; norm1=2e+200; norm_inf=1e+200"},
      {"vector_norm", {{"v", "1e200, 0"}}, "norm=1e+200; norm1=1e+200; norm_inf=1e+200"},
      // The root of the exact square is rounded once: rounding the square first gave
      // 9.999999999999999e-33 here, shorter than the largest entry.
      {"vector_norm", {{"v", "1e-32"}}, "norm=1e-32; norm1=1e-32; norm_inf=1e-32"},
      {"vector_norm", {{"v", "1e-32, 3e-321"}}, "norm=1e-32; norm1=1e-32; norm_inf=1e-32"},
      {"unit_vector", {{"v", "1e-200"}}, "unit=[1.0]"},
      {"unit_vector", {{"v", "1e200, 1e200"}}, "unit=[0.7071067811865475,0.7071067811865475]"},
      {"distance_between_points", {{"p", "1e-200"}, {"r", "0"}}, "distance=1e-200"},
      {"distance_between_points", {{"p", "1e200"}, {"r", "-1e200"}}, "distance=2e+200"},
      {"angle_between_vectors", {{"u", "1, 1"}, {"v", "1e-200, 0"}}, "angle_degrees=45.0; angle_radians=0.7853981633974483"},
      {"angle_between_vectors", {{"u", "1e200, 1e200"}, {"v", "1e200, 0"}}, "angle_degrees=45.0; angle_radians=0.7853981633974483"},
      {"vector_projection", {{"u", "1, 1"}, {"v", "1e-200, 0"}}, "projection=[1.0,0.0]; scalar_projection=1.0"},
      {"parallelogram_area", {{"u", "1e-100, 0"}, {"v", "0, 1e-100"}}, "area=1e-200; triangle_area=5e-201"},
      {"parallelogram_area", {{"u", "0.5e233, 0"}, {"v", "2, 2"}}, "area=1e+233; triangle_area=5e+232"},
      {"vector_norm", {{"v", "-5"}}, "norm=5.0; norm1=5.0; norm_inf=5.0"},
      {"unit_vector", {{"v", "3, 4"}}, "unit=[0.6,0.8]"},
      {"unit_vector", {{"v", "1, 2, 2"}}, "unit=[0.3333333333333333,0.6666666666666666,0.6666666666666666]"},
      {"unit_vector", {{"v", "0.1, 0.2"}}, "unit=[0.447213595499958,0.894427190999916]"},
      {"distance_between_points", {{"p", "0.1"}, {"r", "0.3"}}, "distance=0.2"},
      {"distance_between_points", {{"p", "0, 0, 0"}, {"r", "2, 3, 6"}}, "distance=7.0"},
      {"distance_between_points", {{"p", "1, 2"}, {"r", "1, 2"}}, "distance=0.0"},
      {"angle_between_vectors", {{"u", "1, 2"}, {"v", "-2, -4"}}, "angle_degrees=180.0; angle_radians=3.141592653589793"},
      {"angle_between_vectors", {{"u", "1, 0"}, {"v", "1, 1"}}, "angle_degrees=45.0; angle_radians=0.7853981633974483"},
      {"angle_between_vectors", {{"u", "1, 1"}, {"v", "2, 2"}}, "angle_degrees=0.0; angle_radians=0.0"},
      {"angle_between_vectors", {{"u", "1, 0, 0"}, {"v", "0, 0, 2"}}, "angle_degrees=90.0; angle_radians=1.5707963267948966"},
      {"angle_between_vectors", {{"u", "2"}, {"v", "-3"}}, "angle_degrees=180.0; angle_radians=3.141592653589793"},
      {"vector_projection", {{"u", "0.3"}, {"v", "0.1"}}, "projection=[0.3]; scalar_projection=0.30000000000000004"},
      {"vector_projection", {{"u", "2, 3"}, {"v", "1, 0"}}, "projection=[2.0,0.0]; scalar_projection=2.0"},
      {"vector_projection", {{"u", "1, 2, 3"}, {"v", "1, 1, 1"}}, "projection=[2.0,2.0,2.0]; scalar_projection=3.4641016151377544"},
      {"vector_projection", {{"u", "5"}, {"v", "-2"}}, "projection=[5.0]; scalar_projection=-5.0"},
      {"vector_projection", {{"u", "0, 0"}, {"v", "1, 1"}}, "projection=[0.0,0.0]; scalar_projection=0.0"},
      {"cross_product", {{"u", "0.1, 0.2, 0.3"}, {"v", "0.4, 0.5, 0.6"}}, "cross=[-0.03,0.06,-0.03]"},
      {"cross_product", {{"u", "1, 2, 3"}, {"v", "4, 5, 6"}}, "cross=[-3.0,6.0,-3.0]"},
      {"cross_product", {{"u", "4, 5, 6"}, {"v", "1, 2, 3"}}, "cross=[3.0,-6.0,3.0]"},
      {"cross_product", {{"u", "1, 2, 3"}, {"v", "2, 4, 6"}}, "cross=[0.0,0.0,0.0]"},
      {"cross_product", {{"u", "-1, -2, -3"}, {"v", "2, 4, 6"}}, "cross=[0.0,0.0,0.0]"},
      {"triple_scalar_product", {{"u", "0.1, 0, 0"}, {"v", "0, 0.2, 0"}, {"w", "0, 0, 0.3"}}, "triple=0.006; volume=0.006"},
      {"triple_scalar_product", {{"u", "0, 1, 0"}, {"v", "1, 0, 0"}, {"w", "0, 0, 1"}}, "triple=-1.0; volume=1.0"},
      {"triple_scalar_product", {{"u", "1, 2, 3"}, {"v", "2, 4, 6"}, {"w", "0, 0, 1"}}, "triple=0.0; volume=0.0"},
      {"parallelogram_area", {{"u", "3, 0"}, {"v", "1, 2"}}, "area=6.0; triangle_area=3.0"},
      {"parallelogram_area", {{"u", "0.1, 0.2"}, {"v", "0.3, 0.4"}}, "area=0.02; triangle_area=0.01"},
      {"parallelogram_area", {{"u", "1, 0, 0"}, {"v", "0, 2, 0"}}, "area=2.0; triangle_area=1.0"},
      {"parallelogram_area", {{"u", "1, 2"}, {"v", "2, 4"}}, "area=0.0; triangle_area=0.0"},
      {"outer_product", {{"u", "1, 2"}, {"v", "3, 4, 5"}}, "outer=[[3.0,4.0,5.0],[6.0,8.0,10.0]]"},
      {"outer_product", {{"u", "0.1"}, {"v", "3"}}, "outer=[[0.3]]"},
      {"matrix_vector_product", {{"A", "[[0.1, 0.2]]"}, {"x", "1, 1"}}, "image=[0.3]"},
      {"matrix_vector_product", {{"A", "[[1, 2], [3, 4]]"}, {"x", "5, 6"}}, "image=[17.0,39.0]"},
      {"matrix_vector_product", {{"A", "1 2 3; 4 5 6"}, {"x", "1, 0, -1"}}, "image=[-2.0,-2.0]"},
      {"matrix_vector_product", {{"A", "[[1], [2], [3]]"}, {"x", "2"}}, "image=[2.0,4.0,6.0]"},
      // JSON writes -0.0 as 0.0; the body's own sign is tested below.
      {"rotate_vector_2d", {{"v", "-1, 0"}, {"angle", "90"}}, "rotated=[0.0,-1.0]"},
      {"rotate_vector_2d", {{"v", "1, 0"}, {"angle", "-90"}}, "rotated=[0.0,-1.0]"},
      {"rotate_vector_2d", {{"v", "1, 0"}, {"angle", "90"}}, "rotated=[0.0,1.0]"},
      {"rotate_vector_2d", {{"v", "1, 1"}, {"angle", "450"}}, "rotated=[-1.0,1.0]"},
      {"rotate_vector_2d", {{"v", "3, 4"}, {"angle", "-180"}}, "rotated=[-3.0,-4.0]"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// Results computed in floating point: close to the true values, and accepted.
TEST(VectorProcedures, FloatingPointResults) {
  struct Case {
    const char* key;
    SolveInputs inputs;
    // The numbers of the outputs in order, with lists unrolled into their entries. For the
    // projection of (-2, -4) onto (1, 2) these are the entries -2 and -4 and then the scalar
    // projection, -10 / sqrt(5) = -4.47213595499958.
    std::vector<double> expected;
  } cases[] = {
      {"angle_between_vectors", {{"u", "1, 2, 3"}, {"v", "4, 5, 6"}}, {12.9331544918991, 0.225726128552734}},
      {"rotate_vector_2d", {{"v", "2, 1"}, {"angle", "30"}}, {1.23205080756888, 1.86602540378444}},
      {"rotate_vector_2d", {{"v", "1, 1"}, {"angle", "-45"}}, {1.41421356237310, 0.0}},
      {"rotate_vector_2d", {{"v", "1, 0"}, {"angle", "91"}}, {-0.01745240643728, 0.99984769515639}},
      {"vector_projection", {{"u", "-2, -4"}, {"v", "1, 2"}}, {-2.0, -4.0, -4.47213595499958}},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    // Stops at the first capability that does not solve, with its message, since an answer without
    // values would fail below with a less useful text.
    ASSERT_EQ(a.outcome, "SOLVED") << c.key << ": " << a.message;
    std::vector<double> got;
    for (const ov::OutputValue& v : a.values) {
      // An output is either a list or a single number. Both end up in one flat sequence, so that
      // the loop below can compare every kind of output in the same way.
      if (v.value.is_array()) {
        for (const ov::JsonValue& x : v.value.as_array()) got.push_back(std::stod(x.number_text()));
      } else {
        got.push_back(std::stod(v.value.number_text()));
      }
    }
    // Has to come before the loop, which reads c.expected by the positions of got. A missing or
    // additional number stops the test here instead of reading past the end.
    ASSERT_EQ(got.size(), c.expected.size()) << c.key;
    // The expected values are typed to about 15 digits and the results pass through sines, cosines
    // and roots, so equality would be too strict. An absolute bound also suits the expected 0.0,
    // where a relative one would have no scale: (1, 1) turned by -45 degrees may leave a tiny
    // remainder in its second entry.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-12) << c.key << " " << i;
  }
}

// A refusal reaches the user as the procedure's name, a colon and the clause, with a
// period; inputs outside the declared bounds are refused before the body runs.
TEST(VectorProcedures, Refusals) {
  // One entry more than the 10 that the outer product and the matrix product allow. Paired with a
  // v of 12 entries it shows that u is named first. As the single row of A it meets the size limit
  // before the mismatch with x, and as x beside a matrix of two columns it gives the mismatch
  // clause.
  const std::string eleven = counting_vector(11);
  struct Case {
    const char* key;
    SolveInputs inputs;
    const char* message;  // nullptr: refused by the declared bounds, message not examined
  } cases[] = {
      {"vector_addition", {{"u", "1, 2, 3"}, {"v", "4, 5"}}, "Sum of two vectors: u and v must have the same number of entries."},
      {"vector_subtraction", {{"u", "1"}, {"v", "4, 5"}},
       "Difference of two vectors: u and v must have the same number of entries."},
      {"dot_product", {{"u", "1, 2, 3"}, {"v", "4, 5"}}, "Dot product of two vectors: u and v must have the same number of entries."},
      {"unit_vector", {{"v", "0, 0, 0"}},
       "Unit vector in the direction of a vector: the zero vector has no direction, so it has no unit vector."},
      {"distance_between_points", {{"p", "1, 2"}, {"r", "1, 2, 3"}},
       "Distance between two points: the two points must have the same number of coordinates."},
      {"angle_between_vectors", {{"u", "0, 0"}, {"v", "1, 1"}}, "Angle between two vectors: the angle with the zero vector is undefined."},
      {"angle_between_vectors", {{"u", "1, 2"}, {"v", "1, 2, 3"}}, "Angle between two vectors: u and v must have the same number of entries."},
      {"vector_projection", {{"u", "1, 2"}, {"v", "0, 0"}}, "Projection of one vector onto another: cannot project onto the zero vector."},
      {"vector_projection", {{"u", "1"}, {"v", "1, 2"}},
       "Projection of one vector onto another: u and v must have the same number of entries."},
      {"parallelogram_area", {{"u", "1, 2"}, {"v", "1, 2, 3"}},
       "Area of the parallelogram (and triangle) spanned by two vectors: u and v must have the same number of entries (2 or 3)."},
      {"outer_product", {{"u", eleven}, {"v", "1"}}, "Outer product of two vectors: u allows at most 10 entries."},
      {"outer_product", {{"u", eleven}, {"v", counting_vector(12)}}, "Outer product of two vectors: u allows at most 10 entries."},
      {"outer_product", {{"u", "1"}, {"v", eleven}}, "Outer product of two vectors: v allows at most 10 entries."},
      {"matrix_vector_product", {{"A", "[[1, 2], [3]]"}, {"x", "1, 2"}}, nullptr},
      {"matrix_vector_product", {{"A", "[[1, 2], [3, 4]]"}, {"x", "5, 6, 7"}},
       "Matrix times vector (image under a linear map): the number of columns of A must equal the length of x."},
      {"matrix_vector_product", {{"A", "[[1, 2]]"}, {"x", eleven}},
       "Matrix times vector (image under a linear map): the number of columns of A must equal the length of x."},
      {"matrix_vector_product", {{"A", "[[" + eleven + "]]"}, {"x", "1"}},
       "Matrix times vector (image under a linear map): A may have at most 10 rows and columns."},
      {"cross_product", {{"u", "1, 2"}, {"v", "3, 4"}}, nullptr},
      {"triple_scalar_product", {{"u", "1, 2"}, {"v", "0, 1, 0"}, {"w", "0, 0, 1"}}, nullptr},
      {"parallelogram_area", {{"u", "1, 2, 3, 4"}, {"v", "1, 2, 3, 4"}}, nullptr},
      {"rotate_vector_2d", {{"v", "1, 2, 3"}, {"angle", "90"}}, nullptr},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    // The outcome is the same whether the declared bounds or the body refused the input; the
    // message is what tells the two apart.
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.key << ": " << a.message;
    // Comparing the answer's text with a null pointer would not be valid, so the rows without a
    // message stop at the outcome.
    if (c.message) {
      EXPECT_EQ(a.message, c.message) << c.key;
    }
  }
}

// A number past the double range is never shown as solved.
TEST(VectorProcedures, OverflowIsNotSolved) {
  // The expected text is left empty because the loop below does not read it. The largest double is
  // about 1.8e308, so 1e308 + 1e308 is already too large, and so is 1e200 * 1e200 = 1e400. In
  // several rows another entry stays in range, as 1 + 1 = 2 does in the sum, to show that one
  // entry past the range is enough to spoil the answer. The rotation by 45 degrees overflows in
  // its second entry, 1.5e308 * sqrt(2), about 2.1e308.
  const SolvedCase cases[] = {
      {"vector_addition", {{"u", "1, 1e308"}, {"v", "1, 1e308"}}, ""},
      {"scalar_vector_multiplication", {{"k", "1e300"}, {"v", "1, 1e300"}}, ""},
      {"vector_norm", {{"v", "1e300, 1e300, 1e308, 1e308"}}, ""},
      {"distance_between_points", {{"p", "1e308"}, {"r", "-1e308"}}, ""},
      {"outer_product", {{"u", "1, 1e200"}, {"v", "1e200"}}, ""},
      {"dot_product", {{"u", "1e200, 1"}, {"v", "1e200, 1"}}, ""},
      {"parallelogram_area", {{"u", "1e200, 0"}, {"v", "0, 1e200"}}, ""},
      {"cross_product", {{"u", "1e200, 0, 0"}, {"v", "0, 1e200, 0"}}, ""},
      {"triple_scalar_product", {{"u", "1e200, 0, 0"}, {"v", "0, 1e200, 0"}, {"w", "0, 0, 1e200"}}, ""},
      {"matrix_vector_product", {{"A", "[[1e200, 1e200]]"}, {"x", "1e200, 1e200"}}, ""},
      {"rotate_vector_2d", {{"v", "1.5e308, 1.5e308"}, {"angle", "45"}}, ""},
  };
  for (const SolvedCase& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    // Which other outcome is reported is left open. On failure the outputs are printed, so that
    // the number wrongly shown can be seen.
    EXPECT_NE(a.outcome, "SOLVED") << c.key << " " << answer_outputs(a);
  }
}

// Only the capabilities whose Part names a bound limit the number of entries.
TEST(VectorProcedures, LongVectorsAreAccepted) {
  const std::string v500 = counting_vector(500);
  // Eleven entries are one more than the outer product takes. Accepting them here shows that its
  // limit of 10 does not carry over to the norm, the distance, the angle and the projection.
  const std::string v11 = counting_vector(11);
  const SolvedCase cases[] = {
      {"vector_addition", {{"u", v500}, {"v", v500}}, ""},
      {"vector_subtraction", {{"u", v500}, {"v", v500}}, ""},
      {"scalar_vector_multiplication", {{"k", "2.5"}, {"v", v500}}, ""},
      {"dot_product", {{"u", v500}, {"v", v500}}, ""},
      {"vector_norm", {{"v", v11}}, ""},
      {"unit_vector", {{"v", v11}}, ""},
      {"distance_between_points", {{"p", v11}, {"r", v11}}, ""},
      {"angle_between_vectors", {{"u", v11}, {"v", v11}}, ""},
      {"vector_projection", {{"u", v11}, {"v", v11}}, ""},
  };
  for (const SolvedCase& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    EXPECT_EQ(a.outcome, "SOLVED") << c.key << ": " << a.message;
  }
  // Solved again outside the loop, because the loop looks at the outcome alone and would miss a
  // result that was cut short.
  const ov::Answer sum = solve_text("vector_addition", {{"u", v500}, {"v", v500}});
  ASSERT_EQ(sum.values.size(), 1u);
  // Both sizes are asserted before the last entry is read, so a short answer ends the test rather
  // than reading out of range.
  ASSERT_EQ(sum.values[0].value.as_array().size(), 500u);
  // The last entries are 500 + 500. The text is compared, so the result also has to be written as
  // a Float, with its ".0".
  EXPECT_EQ(sum.values[0].value.as_array()[499].number_text(), "1000.0");
}

// What the bodies themselves return: the signs of zeros, which JSON does not show, and
// the bodies' own validation, which the engine's input bounds usually pre-empt.
TEST(VectorBodies, ResultsAndRefusals) {
  // A value of the right type that still has to be refused, tried as a matrix entry, as an angle
  // and as a scalar.
  const double inf = std::numeric_limits<double>::infinity();
  const ScriptValue empty = L({});
  // The bodies run while this array is initialised. Many refusals carry two faults to fix the
  // order of validation: A before x, the vector before its scalar, u before v, and p before r. For
  // the triple product u and v are sound and w alone is wrong.
  struct Case {
    const char* what;
    ScriptResult result;
    // Written as repr shows it, which keeps the sign of a zero. A quarter turn takes (x, y) to
    // (-y, x), so (-1, 0) becomes (-0.0, -1.0), whereas -90 takes (x, y) to (y, -x) and gives
    // (0.0, -1.0) for (1, 0). The products that cancel have to give 0.0 without a sign.
    const char* expected;  // the repr of the Dict, or the refusal's text
  } cases[] = {
      {"a quarter turn moves a zero with its sign", rotate_vector_2d_body(floats({-1, 0}), D(90)),
       "{'rotated': [-0.0, -1.0]}"},
      {"-90 is the exact quarter turn 270", rotate_vector_2d_body(floats({1, 0}), D(-90)), "{'rotated': [0.0, -1.0]}"},
      {"parallel inputs give positive zeros", cross_product_body(floats({1, 2, 3}), floats({2, 4, 6})),
       "{'cross': [0.0, 0.0, 0.0]}"},
      {"opposite inputs give positive zeros", cross_product_body(floats({-1, -2, -3}), floats({2, 4, 6})),
       "{'cross': [0.0, 0.0, 0.0]}"},
      {"coplanar rows give positive zeros",
       triple_scalar_product_body(floats({1, 2, 3}), floats({2, 4, 6}), floats({0, 0, 1})),
       "{'triple': 0.0, 'volume': 0.0}"},
      {"a zero scalar gives positive zeros", scalar_vector_multiplication_body(I(0), floats({-1, 2})),
       "{'product': [0.0, 0.0]}"},
      {"an Int scalar is exact", scalar_vector_multiplication_body(I(3), floats({0.1})), "{'product': [0.3]}"},
      {"a ragged matrix", matrix_vector_product_body(L({floats({1, 2}), floats({3})}), floats({1, 2})),
       "A must be rectangular (rows of equal length)"},
      {"a matrix with an empty row", matrix_vector_product_body(L({floats({1, 2}), empty}), floats({1, 2})),
       "A must be a matrix (a list of rows)"},
      {"A is refused before x", matrix_vector_product_body(L({floats({1, inf})}), empty),
       "A must contain finite real numbers"},
      {"a cross product needs 3 entries", cross_product_body(floats({1, 2}), floats({3, 4})),
       "u must have exactly 3 entries"},
      {"w is validated last", triple_scalar_product_body(floats({1, 0, 0}), floats({0, 1, 0}), floats({0, 0})),
       "w must have exactly 3 entries"},
      {"a rotation needs 2 entries", rotate_vector_2d_body(floats({1, 2, 3}), D(90)), "v must have exactly 2 entries"},
      {"an infinite angle", rotate_vector_2d_body(floats({1, 0}), D(inf)), "angle must contain finite real numbers"},
      {"a boolean angle", rotate_vector_2d_body(floats({1, 0}), ScriptValue::from_bool(true)),
       "angle must contain finite real numbers"},
      {"the vector is refused before the scalar", scalar_vector_multiplication_body(D(inf), empty),
       "v needs at least 1 entries"},
      {"an infinite scalar", scalar_vector_multiplication_body(D(inf), floats({1})), "k must contain finite real numbers"},
      {"an empty u is named before v", vector_addition_body(empty, floats({1, 2})), "u needs at least 1 entries"},
      {"a nested entry", dot_product_body(L({floats({1})}), floats({1})), "u must be a list of numbers"},
      {"a boolean entry", vector_norm_body(L({ScriptValue::from_bool(true)})), "v must contain finite real numbers"},
      {"not a list", unit_vector_body(S("1, 2")), "v must be a list of numbers"},
      {"p is named when both points are bad", distance_between_points_body(empty, S("x")), "p needs at least 1 entries"},
      {"an empty r", distance_between_points_body(floats({1}), empty), "r needs at least 1 entries"},
      {"a side of one entry", parallelogram_area_body(floats({1}), floats({1, 2})), "u needs at least 2 entries"},
      {"a side of four entries", parallelogram_area_body(floats({1, 2}), floats({1, 2, 3, 4})),
       "v allows at most 3 entries"},
      {"an empty u for the angle, whatever v is", angle_between_vectors_body(empty, floats({1, 2, 3})),
       "u needs at least 1 entries"},
  };
  for (const Case& c : cases) {
    // Result and refusal are compared through one text, so a body that accepts what it should
    // refuse fails with its result printed.
    const std::string got = c.result.ok() ? repr(c.result.value()) : error_text(c.result);
    EXPECT_EQ(got, c.expected) << c.what;
    if (!c.result.ok()) {
      // Every refusal among these cases has to be a Value error, not just carry the expected
      // words.
      EXPECT_EQ(c.result.error().kind(), ov::ErrorKind::Value) << c.what;
    }
  }
}

// ---- Checks handed wrong results -----------------------------------------------------

double residual(ScriptResult r) { return residual_of_check(std::move(r)); }

// The checks receive the inputs and a claimed result as Dicts and answer with a residual, where 0
// means agreement. Results with a wrong length, a wrong shape or a missing entry are expected to
// give 1.0 rather than to fail as a call.
TEST(VectorChecks, WrongResultsAreCaught) {
  // The double nearest to pi. The case beyond pi adds 1e-9 to it, a tiny step in the angle that
  // still has to cost at least 1.0, because an angle between vectors cannot exceed pi.
  const double pi = 3.141592653589793;
  struct Case {
    const char* what;
    // The outer product and rotation checks give the number directly; the others give a
    // ScriptResult, which the function residual turns into one. The member shares that function's
    // name, but the initialisers lie outside the struct, so there the name still means the
    // function.
    double residual;
    // The bounds are equal where the residual is known exactly, as for the outer product entry 7
    // in place of 6, which gives 1/6, or the reversed turn, 2 over length 1. The negated cross
    // product is orthogonal to u and v and has the right length, so its direction must give it
    // away: 54 against -54 is a difference of 108, over 14 * 77 = 1078, about 0.1002. A scalar
    // projection of 0 in place of 1 is measured against the length of u, 1 / sqrt(2) = 0.707.
    double low;   // the residual lies in [low, high]
    double high;
  } cases[] = {
      {"the negated cross product fails its orientation term (108 / 1078)",
       residual(check_cross_product(dict({{"u", floats({1, 2, 3})}, {"v", floats({4, 5, 6})}}),
                                    dict({{"cross", floats({3, -6, 3})}}))),
       0.1001, 0.1003},
      {"the cross product itself passes",
       residual(check_cross_product(dict({{"u", floats({1, 2, 3})}, {"v", floats({4, 5, 6})}}),
                                    dict({{"cross", floats({-3, 6, -3})}}))),
       0.0, 1e-15},
      {"a cross product of two entries",
       residual(check_cross_product(dict({{"u", floats({1, 2, 3})}, {"v", floats({4, 5, 6})}}),
                                    dict({{"cross", floats({-3, 6})}}))),
       1.0, 1.0},
      // At every size: measured at unit size, and a product rounded below the normal
      // range is the correctly rounded result.
      {"a cross product of zeros for tiny vectors",
       residual(check_cross_product(dict({{"u", floats({1e-150, 0, 0})}, {"v", floats({0, 1e-150, 0})}}),
                                    dict({{"cross", floats({0, 0, 0})}}))),
       1.0, 2.0},
      {"the cross product of huge vectors passes",
       residual(check_cross_product(dict({{"u", floats({1e150, 0, 0})}, {"v", floats({0, 1e150, 0})}}),
                                    dict({{"cross", floats({0, 0, 1e300})}}))),
       0.0, 1e-15},
      {"a cross product that underflows to zero passes",
       residual(check_cross_product(dict({{"u", floats({1e-200, 0, 0})}, {"v", floats({0, 1e-200, 0})}}),
                                    dict({{"cross", floats({0, 0, 0})}}))),
       0.0, 0.0},
      {"a subnormal cross product twice its true value",
       residual(check_cross_product(dict({{"u", floats({1e-160, 0, 0})}, {"v", floats({0, 1e-160, 0})}}),
                                    dict({{"cross", floats({0, 0, 2e-320})}}))),
       0.9, 10.0},
      {"an angle whose degrees disagree with its radians (1/46)",
       residual(check_angle_between_vectors(dict({{"u", floats({1, 0})}, {"v", floats({1, 1})}}),
                                            dict({{"angle_degrees", D(46.0)}, {"angle_radians", D(pi / 4)}}))),
       1.0 / 46 - 1e-12, 1.0 / 46 + 1e-12},
      {"an angle beyond pi",
       residual(check_angle_between_vectors(dict({{"u", floats({1, 0})}, {"v", floats({-1, 0})}}),
                                            dict({{"angle_degrees", D(180.0)}, {"angle_radians", D(pi + 1e-9)}}))),
       1.0, 2.0},
      {"an angle without its degrees",
       residual(check_angle_between_vectors(dict({{"u", floats({1, 0})}, {"v", floats({1, 1})}}),
                                            dict({{"angle_radians", D(pi / 4)}}))),
       1.0, 1.0},
      {"a projection with an entry too many",
       residual(check_vector_projection(dict({{"u", floats({2, 3})}, {"v", floats({1, 0})}}),
                                        dict({{"projection", floats({2, 0, 0})}, {"scalar_projection", D(2.0)}}))),
       1.0, 1.0},
      {"a projection that is not orthogonal",
       residual(check_vector_projection(dict({{"u", floats({2, 3})}, {"v", floats({1, 0})}}),
                                        dict({{"projection", floats({2.5, 0})}, {"scalar_projection", D(2.5)}}))),
       0.1, 1.0},
      {"a scalar projection with the wrong sign",
       residual(check_vector_projection(dict({{"u", floats({5})}, {"v", floats({-2})}}),
                                        dict({{"projection", floats({5})}, {"scalar_projection", D(5.0)}}))),
       1.0, 10.0},
      {"a scalar projection of 0 along a tiny v",
       residual(check_vector_projection(dict({{"u", floats({1, 1})}, {"v", floats({1e-200, 0})}}),
                                        dict({{"projection", floats({1, 0})}, {"scalar_projection", D(0.0)}}))),
       0.7, 0.71},
      {"an outer product of the wrong shape",
       check_outer_product(dict({{"u", floats({1, 2})}, {"v", floats({3, 4, 5})}}),
                           dict({{"outer", L({floats({3, 4, 5})})}})),
       1.0, 1.0},
      {"an outer product with one wrong entry",
       check_outer_product(dict({{"u", floats({1, 2})}, {"v", floats({3})}}),
                           dict({{"outer", L({floats({3}), floats({7})})}})),
       1.0 / 6, 1.0 / 6},
      {"a rotation of the wrong length",
       check_rotate_vector_2d(dict({{"v", floats({1, 0})}, {"angle", D(90)}}), dict({{"rotated", floats({0, 1, 0})}})),
       1.0, 1.0},
      {"a rotation the wrong way",
       check_rotate_vector_2d(dict({{"v", floats({1, 0})}, {"angle", D(90)}}), dict({{"rotated", floats({0, -1})}})),
       2.0, 2.0},
      {"a tiny vector turned to zero",
       check_rotate_vector_2d(dict({{"v", floats({1e-170, 0})}, {"angle", D(90)}}), dict({{"rotated", floats({0, 0})}})),
       1.0, 1.0},
      {"a long vector turned a quarter turn",
       check_rotate_vector_2d(dict({{"v", floats({1e200, 0})}, {"angle", D(90)}}), dict({{"rotated", floats({0, 1e200})}})),
       0.0, 0.0},
      {"a rotation without its result",
       check_rotate_vector_2d(dict({{"v", floats({1, 0})}, {"angle", D(90)}}), dict({})),
       1.0, 1.0},
  };
  for (const Case& c : cases) {
    // The lower bound fails a check that is too lenient with a wrong result, and the upper bound
    // one that is too harsh with a right result. A residual of NaN fails both comparisons, so it
    // cannot slip through as a pass.
    EXPECT_GE(c.residual, c.low) << c.what;
    EXPECT_LE(c.residual, c.high) << c.what;
  }
}

// Some result builders return a function value that has captured the claimed result. This calls
// such a value with the one argument it takes, the recomputed value to compare with, in the way
// the engine calls function values.
ScriptResult call_closure(const ScriptValue& closure, const ScriptValue& arg) {
  // The span refers to arg without copying it. That is enough for the length of the call, also
  // when the caller passes a temporary, which lives to the end of the caller's full expression.
  return ov::call_function_value(closure, std::span<const ScriptValue>(&arg, 1));
}

// A negative length fails even when its square is right.
TEST(VectorChecks, NegativeLengthsFail) {
  // The closure holds the claimed area -6 and triangle -3 and is then called with the recomputed 6
  // and 3. Squares would agree, 36 with 36, so the sign has to be tested by itself.
  const ScriptValue area = parallelogram_area_build_result_closure(dict({{"area", D(-6.0)}, {"triangle_area", D(-3.0)}}));
  EXPECT_GE(residual(call_closure(area, dict({{"area", D(6.0)}, {"triangle_area", D(3.0)}}))), 1.0);
  // The sound pair gives exactly 0, which shows that the failures around it come from the changed
  // numbers and not from the way the closure is called.
  const ScriptValue sound = parallelogram_area_build_result_closure(dict({{"area", D(6.0)}, {"triangle_area", D(3.0)}}));
  EXPECT_EQ(residual(call_closure(sound, dict({{"area", D(6.0)}, {"triangle_area", D(3.0)}}))), 0.0);
  // The area is right and the triangle repeats it instead of being half of it, so the residual has
  // to come from the triangle.
  const ScriptValue wrong_half = parallelogram_area_build_result_closure(dict({{"area", D(6.0)}, {"triangle_area", D(6.0)}}));
  EXPECT_GT(residual(call_closure(wrong_half, dict({{"area", D(6.0)}, {"triangle_area", D(3.0)}}))), 0.4);

  // This closure is called with the exact square of the distance, not with the distance. Since
  // (-5) * (-5) = 25 matches that square, a negative length would pass if the squares were all
  // that was compared.
  const ScriptValue distance = distance_between_points_build_result_closure(dict({{"distance", D(-5.0)}}));
  EXPECT_GE(residual(call_closure(distance, D(25.0))), 1.0);
  const ScriptValue exact = distance_between_points_build_result_closure(dict({{"distance", D(5.0)}}));
  EXPECT_EQ(residual(call_closure(exact, D(25.0))), 0.0);
}

// Below about 5e-315 the spacing of subnormal doubles exceeds 1e-9 of a length: the
// length correctly rounded passes, one spacing away from it does not, and 0 for a
// nonzero length fails at every size.
TEST(VectorChecks, SubnormalLengths) {
  // The square 1e-640 lies far below the smallest positive double, about 4.9e-324, and would
  // become 0 as a double. It is therefore built as an exact fraction.
  ov::Rational square(1);  // 1e-640, the square of the length 1e-320
  // Writes 10 to the power 640 straight into the denominator. The numerator is 1, so the fraction
  // is already in lowest terms and needs no reduction afterwards.
  mpz_ui_pow_ui(square.get_den_mpz_t(), 10, 640);
  const ScriptValue exact_square = ov::new_fraction_value(square);
  // Doubles of this size are whole multiples of about 4.94e-324, so 1e-320 is stored as 2024 such
  // steps. One step is then about 1/2024, or 0.0005, of the length, far more than a relative
  // tolerance of 1e-9, and the neighbours tested below can be told apart from the right value.
  const double rounded = 1e-320;
  struct Case {
    const char* what;
    double length;
    // True for one length only: both neighbouring doubles and 0 have to fail, so a tolerance
    // widened to cover this range would be noticed.
    bool passes;
  } cases[] = {
      {"the length correctly rounded", rounded, true},
      {"one spacing above", std::nextafter(rounded, 1.0), false},
      {"one spacing below", std::nextafter(rounded, 0.0), false},
      {"zero", 0.0, false},
  };
  for (const Case& c : cases) {
    const ScriptValue closure = distance_between_points_build_result_closure(dict({{"distance", D(c.length)}}));
    const double r = residual(call_closure(closure, exact_square));
    // Comparing the verdict with the expected one tests both directions in a single line: the
    // right length has to stay within 1e-9 and the others have to exceed it.
    EXPECT_EQ(r <= 1e-9, c.passes) << c.what << ": " << r;
  }
}

// Quarter turns are exact, whatever the sign or the number of whole turns.
TEST(VectorChecks, QuarterTurns) {
  // Whole turns are taken off first: 450 - 360 = 90, -270 + 360 = 90, -90 + 360 = 270 and 720 -
  // 720 = 0. The expected cosines and sines are exactly 0, 1 or -1, whereas the library cosine of
  // pi / 2 as a double is about 6e-17.
  struct Case {
    double angle;
    double cos;
    double sin;
  } cases[] = {{0, 1, 0}, {90, 0, 1}, {-270, 0, 1}, {450, 0, 1}, {180, -1, 0}, {-90, 0, -1}, {720, 1, 0}};
  for (const Case& c : cases) {
    // The result is a tuple of the cosine and then the sine, in degrees for the argument. It has
    // to be known to be sound before value() is read below.
    const ScriptResult cs = compute_rotation_cos_sin(D(c.angle));
    ASSERT_TRUE(cs.ok()) << c.angle;
    // Compared as text because 0.0 == -0.0 holds for doubles. The repr shows the sign, so a cosine
    // of -0.0 for -90 degrees would fail here.
    EXPECT_EQ(repr(cs.value()), repr(T({D(c.cos), D(c.sin)}))) << c.angle;
  }
}

// ---- The data of these capabilities solves as documented -------------------------------

const std::set<std::string>& vector_keys() {
  // Built on the first call and kept for the whole run, so the reference returned below stays
  // valid. The tests after it use the set in two ways: as a filter over the stored forms and the
  // dispatch table, and as the list of worked examples to solve.
  static const std::set<std::string> keys = {
      "vector_addition", "vector_subtraction", "scalar_vector_multiplication", "dot_product", "vector_norm",
      "unit_vector", "distance_between_points", "angle_between_vectors", "vector_projection", "cross_product",
      "triple_scalar_product", "parallelogram_area", "outer_product", "matrix_vector_product", "rotate_vector_2d"};
  return keys;
}

// Two sources are solved in turn: the stored forms of the model, each with its own further checks,
// and then the worked example of each capability from the index. Both go through the engine, so
// the stored data has to satisfy the declared bounds too.
TEST(VectorData, DocumentedFormsAndWorkedExamplesSolve) {
  const ov::Model& model = linear_algebra_model();
  std::size_t solved_forms = 0;
  for (const ov::JsonValue& form : model.forms) {
    const ov::JsonValue* key = form.find("key");
    // A form without a key, or with the key of another group of capabilities, is passed over. The
    // null test has to come first, because the second condition reads through the pointer.
    if (!key || !vector_keys().count(key->as_string())) continue;
    // The stored outcome is compared before solving. A form documented with another outcome ends
    // the test, since the lines below expect SOLVED for every form they reach.
    ASSERT_EQ(form.find("outcome")->as_string(), "SOLVED");
    const ov::Answer a = solve_stored(key->as_string(), *form.find("inputs"));
    EXPECT_EQ(a.outcome, "SOLVED") << form.find("q")->as_string() << ": " << a.message;
    ++solved_forms;
    // Each further question stored under the form is solved with the form's key and its own
    // inputs.
    for (const ov::JsonValue& check : form.find("checks")->as_array()) {
      const ov::Answer c = solve_stored(key->as_string(), *check.find("inputs"));
      EXPECT_EQ(c.outcome, "SOLVED") << check.find("q")->as_string() << ": " << c.message;
    }
  }
  // Without an exact count the loop would also pass if the filter matched nothing. Adding or
  // removing a form of these capabilities means changing this number.
  EXPECT_EQ(solved_forms, 38u);

  const ov::JsonValue* caps_object = builtin_index_caps();
  // Asserted before the pointer is dereferenced on the next line, so missing index data fails the
  // test rather than crashing it.
  ASSERT_NE(caps_object, nullptr);
  const ov::JsonValue& caps = *caps_object;
  for (const std::string& key : vector_keys()) {
    const ov::JsonValue* cap = caps.find(key);
    ASSERT_NE(cap, nullptr) << key;
    SolveInputs example;
    for (const auto& [symbol, value] : cap->find("example")->as_object().members()) {
      // Each symbol of the example holds a list of texts, and the first one is passed on as the
      // typed input. An empty list is not expected here, since element 0 is read without a test.
      example.emplace_back(symbol, value.as_array()[0].as_string());
    }
    const ov::Answer a = solve_text(key, example);
    EXPECT_EQ(a.outcome, "SOLVED") << key << ": " << a.message;
  }
}

// Work-limit stops are never mistaken for answers or refusals: inside a body the call
// is not handled, inside a check the residual is NaN.
TEST(VectorData, WorkLimitStopsBodiesAndChecks) {
  const ov::Model& model = linear_algebra_model();
  const ov::JsonValue* caps_object = builtin_index_caps();
  ASSERT_NE(caps_object, nullptr);
  const ov::JsonValue& caps = *caps_object;
  for (const DispatchRow& row : dispatch_table()) {
    if (!vector_keys().count(std::string(row.key))) continue;
    const ov::Procedure* procedure = nullptr;
    for (const ov::Procedure& p : model.procedures) {
      // The loop does not stop at a match, so with two procedures of the same key the later one
      // would be used. The pointer refers into the model and is not owned here.
      if (p.key == row.key) procedure = &p;
    }
    ASSERT_NE(procedure, nullptr) << row.key;
    const ov::CoercedInputs inputs = worked_example_inputs(*procedure, *caps.find(row.key));

    std::vector<ScriptValue> args;
    // The body takes its arguments by position, so they are collected in the order of the
    // procedure's declared inputs and not in the order of the coerced map. A declared symbol
    // without a coerced value makes at() throw.
    for (const ov::InputSpec& spec : procedure->inputs) args.push_back(ov::value_from_coerced_input(inputs.at(spec.symbol)));
    // Passed by reference and filled by the helper with the residual reached without a limit,
    // which the last line of the loop reads.
    double unlimited = 0.0;
    expect_work_limit_stops(row, inputs, std::move(args), unlimited);
    // A fatal assertion inside the helper returns from the helper alone, not from this test.
    // Without this line the loop would go on, and unlimited could still hold its starting 0.0 and
    // pass the comparison below.
    if (::testing::Test::HasFatalFailure()) return;
    // The worked example has to be accepted almost exactly when nothing stops the work, so that
    // the stops seen under a limit are due to the limit and not to a result that was wrong anyway.
    EXPECT_LE(unlimited, 1e-15) << row.key;
  }
}

}  // namespace
}  // namespace la
