// What the question asks, on the whole model: the quantity its words name or the formula it
// writes decides the capability whatever the values' names and sizes, the documented
// questions beside those keep their outcomes, and an asked word shared by several outputs
// names the primary one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "la/registration.hpp"
#include "la_ask_answers.hpp"
#include "ov/ask.hpp"
#include "ov/json.hpp"

namespace la::ask_asked_quantity_test {
namespace {

using ask_test::AskedForm;
using ask_test::expect_asked_forms;
using ask_test::text_of;
using ask_test::answer_values;
using ask_test::expected_values;
using ask_test::expect_output_near;

// What the question asks decides the capability: the quantity its words name (eigenvalues,
// positive definite, a cross or vector product), or the formula it writes ("A^n", "a·b"),
// leads whatever names the question gives its values and whatever their sizes; a name
// matching another capability's input opens no capability that computes something else;
// a capability whose declared shape refuses the value (its size, a symmetric matrix) does
// not lead. A question that reads fully as it does without the name is answered; one that
// does not is asked back with the form of the capability computing the quantity, prefilled;
// and where no such capability takes the value, that capability's own message refuses it.
TEST(ModelAsk, WhatTheQuestionAsksDecidesTheCapability) {
  const ov::Model& model = linear_algebra_model();
  const AskedForm cases[] = {
      // A triangular matrix: the eigenvalues are its diagonal.
      {"Find the eigenvalues of A = [[4, 1, 2], [0, 3, 1], [0, 0, 5]].", "SOLVED", "general_eigenvalues",
       R"({"A":[[4,1,2],[0,3,1],[0,0,5]]})", "eigenvalues", {3, 4, 5}},
      // The companion matrix of (x - 1)(x - 2)(x - 3).
      {"Determine the eigenvalues of M = [[0, 1, 0], [0, 0, 1], [6, -11, 6]]", "SOLVED", "general_eigenvalues",
       R"({"A":[[0,1,0],[0,0,1],[6,-11,6]]})", "eigenvalues", {1, 2, 3}},
      // Trace 7, determinant 6: read as "Determine the eigenvalues of [[5, 4], [1, 2]]." is.
      {"Determine the eigenvalues of B = [[5, 4], [1, 2]].", "SOLVED", "general_eigenvalues",
       R"({"A":[[5,4],[1,2]]})", "eigenvalues", {1, 6}},
      // "2x2" and "3x3" are the matrix's size, no value: a triangular matrix's eigenvalues are
      // its diagonal.
      {"Find the eigenvalues of the 2x2 matrix [[4, 1], [2, 3]].", "SOLVED", "eigenvalues_2x2",
       R"({"A":[[4,1],[2,3]]})", "lambda1", {2}},
      {"Invert the 3 x 3 matrix [[2, 0, 0], [0, 3, 0], [0, 0, 4]].", "SOLVED", "matrix_inverse",
       R"({"A":[[2,0,0],[0,3,0],[0,0,4]]})", "inverse", {0.5, 0, 0, 0, 1.0 / 3, 0, 0, 0, 0.25}},
      {"Find the eigenvalues of the 3x3 matrix [[2, 0, 0], [1, 3, 0], [4, 5, 6]]", "SOLVED",
       "general_eigenvalues", R"({"A":[[2,0,0],[1,3,0],[4,5,6]]})", "eigenvalues", {2, 3, 6}},
      // A question whether the value has the property asks for the test's result.
      {"Is [[2, 1], [1, 2]] positive definite?", "SOLVED", "positive_definiteness", R"({"A":[[2,1],[1,2]]})",
       "leading_minors", {2, 3}},
      {"Is B = [[2, 3], [3, 4]] positive definite?", "SOLVED", "positive_definiteness", R"({"A":[[2,3],[3,4]]})",
       "leading_minors", {2, -1}},
      // Not symmetric: the test of positive definiteness refuses it, as it refuses its
      // documented "Is the matrix [[2, 1], [0, 2]] positive definite?".
      {"Is [[1, 2], [3, 4]] positive definite?", "INVALID_INPUT", "positive_definiteness", R"({"A":[[1,2],[3,4]]})",
       nullptr, {}},
      {"Find the cross product of u = (1, 2, 3, 4) and v = (0, 1, 0, 1).", "INVALID_INPUT", "cross_product",
       R"({"u":[1,2,3,4],"v":[0,1,0,1]})", nullptr, {}},
      {"Find the vector product of u = [2, -1, 0] and v = [1, 3, 2].", "SOLVED", "cross_product",
       R"({"u":[2,-1,0],"v":[1,3,2]})", "cross", {-2, -4, 7}},
      // A^6 of the Fibonacci matrix is [[F7, F6], [F6, F5]].
      {"Compute A^n for A = [[1, 1], [1, 0]] and n = 6.", "SOLVED", "matrix_power", R"({"A":[[1,1],[1,0]],"k":6.0})",
       "power", {13, 8, 8, 5}},
      {"Compute A^6 for A = [[1, 1], [1, 0]].", "SOLVED", "matrix_power", R"({"A":[[1,1],[1,0]],"k":6.0})", "power",
       {13, 8, 8, 5}},
      {"Find A^-1 where A = [[4, 7], [2, 6]].", "SOLVED", "matrix_inverse", R"({"A":[[4,7],[2,6]]})", "inverse",
       {0.6, -0.7, -0.2, 0.4}},
      {"Find A^T for A = [[1, 2], [3, 4]].", "SOLVED", "matrix_transpose", R"({"A":[[1,2],[3,4]]})", "transpose",
       {1, 3, 2, 4}},
      // The dot written as an operator is the dot product's own formula, whether it is
      // typed "\u00B7" or as a "." between two names.
      {"Calculate a\u00B7b for a = [3, -2, 5] and b = [1, 4, -1].", "SOLVED", "dot_product",
       R"({"u":[3,-2,5],"v":[1,4,-1]})", "dot", {-10}},
      {"Calculate p\u00B7q for p = [2, -1, 3] and q = [4, 0, -2].", "SOLVED", "dot_product",
       R"({"u":[2,-1,3],"v":[4,0,-2]})", "dot", {2}},
      {"Calculate u . v for u = [3, -2, 5] and v = [1, 4, -1].", "SOLVED", "dot_product",
       R"({"u":[3,-2,5],"v":[1,4,-1]})", "dot", {-10}},
      {"Find u.v for u = (1, 2) and v = (3, 4).", "SOLVED", "dot_product", R"({"u":[1,2],"v":[3,4]})", "dot", {11}},
      // A "." that ends a sentence is no dot: the unit vector of v, not a product.
      {"Find the unit vector of v. v = (3, 4)", "SOLVED", "unit_vector", R"({"v":[3,4]})", "unit", {0.6, 0.8}},
      // Values named as another capability's inputs, or by no capability's: the dot product of
      // a and b, the sum of two vectors a and b (not the matrices A and B).
      {"Find the dot product of a = (1, 2) and b = (3, 4).", "SOLVED", "dot_product", R"({"u":[1,2],"v":[3,4]})",
       "dot", {11}},
      {"Find the sum of a = (1, 2, 3) and b = (4, 5, 6).", "SOLVED", "vector_addition",
       R"({"u":[1,2,3],"v":[4,5,6]})", "sum", {5, 7, 9}},
      {"Find the cross product of p = (1, 2, 3) and q = (4, 5, 6).", "SOLVED", "cross_product",
       R"({"u":[1,2,3],"v":[4,5,6]})", "cross", {-3, 6, -3}},
      // "How long" asks for the length: |(2, -3, 6)| = 7, and by its name |(6, 8)| = 10.
      {"How long is the vector (2, -3, 6)?", "SOLVED", "vector_norm", R"({"v":[2,-3,6]})", "norm", {7}},
      {"Let v = (6, 8). How long is v?", "SOLVED", "vector_norm", R"({"v":[6,8]})", "norm", {10}},
      // The word before a stated value describes it: "coefficients" names no result here;
      // the method applied asks for its root, sqrt(2).
      {"Use Newton's method on the polynomial with coefficients c = [1, 0, -2] starting at x0 = 1.", "SOLVED",
       "newton_root", R"({"coefficients":[1,0,-2],"x0":1.0})", "root", {std::sqrt(2.0)}},
      // The data's own variable asked at a point is the interpolated value there, the method
      // named first or last: 2(2/6) + 4(-2/-2) + 10(-1/3) = 4/3 through (1, 2), (3, 4), (4, 10);
      // the natural spline's middle second derivative 5 gives 5/12 + 1 + 1/3 = 7/4.
      {"Using Lagrange interpolation, estimate y at x = 2 given the points (1, 2), (3, 4), (4, 10).", "SOLVED",
       "lagrange_interpolation", R"({"x":[1,3,4],"y":[2,4,10],"at":2.0})", "value", {4.0 / 3}},
      {"Estimate y at x = 2 given the points (1, 2), (3, 4), (4, 10) using Lagrange interpolation.", "SOLVED",
       "lagrange_interpolation", R"({"x":[1,3,4],"y":[2,4,10],"at":2.0})", "value", {4.0 / 3}},
      {"Using a natural cubic spline, estimate y at x = 2 given the points (1, 2), (3, 4), (4, 10).", "SOLVED",
       "natural_cubic_spline", R"({"x":[1,3,4],"y":[2,4,10],"at":2.0})", "value", {1.75}},
      // A count asked by what it counts is the result that counts it, also where the
      // question asks for it by a name it describes so: the rank, 1.
      {"Let n be the number of pivots of A = [[1, 2], [2, 4]]. Find n.", "SOLVED", "rref", R"({"A":[[1,2],[2,4]]})",
       "rank", {1}},
      // A function written out, asked at a number by its own letter, is evaluated there:
      // 18 - 9 + 1, -8 + 4 + 1, and 9 + 1 beside a point named by the same letter's capital.
      {"Let p(x) = 2x^2 - 3x + 1. Find p(3).", "SOLVED", "polynomial_evaluation",
       R"({"coefficients":[2,-3,1],"x":3})", "value", {10}},
      {"If f(x) = x^3 - 2x + 1, what is f(-2)?", "SOLVED", "polynomial_evaluation",
       R"({"coefficients":[1,0,-2,1],"x":-2})", "value", {-3}},
      {"P(-3, -1) is a point and p(x) = x^2 + 1. Find p(-3).", "SOLVED", "polynomial_evaluation",
       R"({"coefficients":[1,0,1],"x":-3})", "value", {10}},
      // A term of a formula of that value is no value asked at the number: never p(3) = 10,
      // nor its form filled; no capability computes 2p(3) in one step.
      {"Let p(x) = x^2 + 1. Find 2p(3).", "OUT_OF_SCOPE", "null", "{}", nullptr, {}},
      // A list evaluated at a point is a polynomial's coefficients, asked back for their
      // order: never the interpolating polynomial's nodes or a sparse matrix's entries.
      {"Evaluate [1, 2, 3] at x = 2.", "NEEDS_INPUT", "polynomial_evaluation", R"({"coefficients":[1,2,3],"x":2})",
       nullptr, {}},
      {"Evaluate coefficients 1, 2, 3, and 4 at 5.", "NEEDS_INPUT", "polynomial_evaluation",
       R"({"coefficients":[1,2,3,4],"x":5})", nullptr, {}},
      // A result computed from the list ("through" it) is evaluated, not the list: the
      // spline's nodes, its values still asked for.
      {"Evaluate the natural cubic spline through [0, 1, 2] at 0.5.", "NEEDS_INPUT", "natural_cubic_spline",
       R"({"x":[0,1,2],"at":0.5})", nullptr, {}},
  };
  expect_asked_forms(model, cases);
  // Where no capability computing the cross product takes 4-D vectors, its own message says so,
  // as it does for the same question without the names.
  for (const char* q : {"Find the cross product of u = (1, 2, 3, 4) and v = (0, 1, 0, 1).",
                        "Find the cross product of (1, 2, 3, 4) and (0, 1, 0, 1)."}) {
    EXPECT_EQ(text_of(ov::ask(model, q), "message"), "u: allows at most 3 entries, got 4.") << q;
  }
  EXPECT_EQ(text_of(ov::ask(model, "Is [[1, 2], [3, 4]] positive definite?"), "message"),
            "Positive definiteness test (Sylvester's criterion): A must be symmetric.");
}

// The documented questions beside those read by what they ask (the eigenvalues of a named
// matrix, a property asked of a value, a quantity written in its formula) keep their
// outcomes, read from their forms.
TEST(ModelAsk, DocumentedQuestionsNearTheAskedQuantityKeepTheirOutcomes) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;  // "null" for a documented refusal without one
    const char* reading;
  } cases[] = {
      {"Find the eigenvalues of [[4, 1, 2], [0, 3, 1], [0, 0, 5]].", "SOLVED", "general_eigenvalues", "form"},
      {"Find the eigenvalues of the matrix [[4, 1, 2], [0, 3, 1], [0, 0, 5]].", "SOLVED", "general_eigenvalues",
       "reader"},
      {"Find the eigenvalues of [[1, 2, 0], [0, 3, 0], [2, -4, 2]].", "SOLVED", "general_eigenvalues", "form"},
      {"Find the eigenvalues of [[2, 1, 0], [1, 2, 1], [0, 1, 2]].", "SOLVED", "symmetric_eigenvalues", "form"},
      {"Find the eigenvalues of the 2 x 2 matrix [[2, 1], [1, 2]].", "SOLVED", "eigenvalues_2x2", "form"},
      {"Find the eigenvalues of [[1, 2, 3], [4, 5, 6]].", "INVALID_INPUT", "null", "form"},
      // Refused by the capability a documented form of it reads the question as, saying why.
      {"Find the eigenvalues of the symmetric matrix [[1, 2], [3, 4]].", "INVALID_INPUT", "symmetric_eigenvalues",
       "form"},
      {"Find the dominant eigenvalue of [[4, 1], [2, 3]] by power iteration.", "SOLVED", "power_iteration", "form"},
      {"Find the smallest eigenvalue of [[4, 1], [2, 3]] by inverse iteration.", "SOLVED", "inverse_iteration",
       "form"},
      {"Is the matrix [[2, 1], [1, 2]] positive definite?", "SOLVED", "positive_definiteness", "form"},
      {"Is the matrix [[2, -1], [-1, 2]] positive definite?", "SOLVED", "positive_definiteness", "form"},
      {"Is the matrix [[2, 1], [0, 2]] positive definite?", "INVALID_INPUT", "positive_definiteness", "form"},
      {"Find the square root of the matrix [[5, 4], [4, 5]].", "SOLVED", "matrix_square_root", "form"},
      {"Find the cross product of (1, 2, 3, 4) and (0, 1, 0, 1).", "INVALID_INPUT", "cross_product", "form"},
      {"Find the cross product of (1, 2) and (3, 4).", "INVALID_INPUT", "cross_product", "form"},
      {"Compute the vector product of [1, 0, 0] and [0, 1, 0].", "SOLVED", "cross_product", "form"},
      {"What is u x v for u = (2, -1, 0) and v = (1, 3, 2)?", "SOLVED", "cross_product", "form"},
      {"Compute A^3 for A = [[1, 1], [0, 1]].", "SOLVED", "matrix_power", "form"},
      {"Compute A^2 for A = [[1, 2, 3], [4, 5, 6]].", "INVALID_INPUT", "null", "form"},
      {"Compute A^-1 for A = [[2, 1], [1, 1]].", "SOLVED", "matrix_inverse", "form"},
      {"Compute the inner product of u = (1, 1) and v = (2, -3).", "SOLVED", "dot_product", "form"},
      {"Find the dot product of (1, 2, 3) and (4, 5).", "INVALID_INPUT", "dot_product", "form"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome) << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    EXPECT_EQ(text_of(a, "reading"), c.reading);
  }
}

// An asked word shared by several outputs of the capability being read ("angle" of the
// angle in degrees and in radians) names its primary output, unless the rest of the
// sentence says which; such a reading is complete and solved.
TEST(ModelAsk, AnAskedWordSharedByOutputsReadsAsThePrimary) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* capability;
    const char* target;
    const char* reading;
  } cases[] = {
      // Read with its values in place, the question is a documented one.
      {"What is the angle between u=[1,0,0] and v=[0,1,0]?", "angle_between_vectors", "angle_degrees", "form"},
      {"What is the angle between u=[1,0,0] and the vector v=[0,1,0]?", "angle_between_vectors", "angle_degrees",
       "reader"},
      {"Find the angle between u = (1, 2) and v = (2, 1) in radians.", "angle_between_vectors", "angle_radians",
       "reader"},
      {"What is the area of the parallelogram with sides u = (2, 0) and v = (1, 3)?", "parallelogram_area", "area",
       "reader"},
      {"Area of the parallelogram formed by [2, 0] and [1, 3]", "parallelogram_area", "area", "reader"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "reading"), c.reading);
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    EXPECT_EQ(text_of(a, "target"), c.target);
    EXPECT_EQ(text_of(a, "outcome"), "SOLVED") << text_of(a, "message");
  }
}

}  // namespace
}  // namespace la::ask_asked_quantity_test
