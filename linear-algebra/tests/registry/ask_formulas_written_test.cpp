// Formulas and equations the question writes, on the whole model: the unknowns of an
// equation name no value and the equations fill the system's inputs; ordered operands go
// where the formula, the request's order or the places named put them, in every notation;
// and a quantity written as a formula leads to the capability that computes it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "la/registration.hpp"
#include "la_ask_answers.hpp"
#include "ov/ask.hpp"
#include "ov/json.hpp"

namespace la::ask_formulas_written_test {
namespace {

using ask_test::text_of;
using ask_test::answer_values;
using ask_test::expected_values;
using ask_test::expect_output_near;

// The unknown that ends a side of an equation is no name of a value, where a sign, a
// coefficient or a factor stands right before it or it ends a difference written as one
// word ("z" of "2x + y + z = 1", "x−y−z=2", "[[4, 1], [2, 5]] x = (6, 12)"): the equations
// fill the coefficient matrix and the right-hand side, their unknowns in their own order
// (x, y, z; a, b, c), and "Solve" asks for the solution: the general square system solves
// them, the form of two or three equations where Cramer's rule is named. A name that opens
// what the question writes, or that follows another value's assignment, still names its
// value ("Let u = (1, 2)", "u = (1, 2) v = (3, 4)"), and a value so named goes to the input
// of that name ("h = 0.5", "x0 = 2", "n = 4").
TEST(ModelAsk, TheUnknownsOfAnEquationAreNoNamesOfValues) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;
    const char* inputs;  // the inputs read, as JSON, or nullptr when not checked
  } cases[] = {
      {"Solve the system x + y + z = 6, 2x \u2212 y + z = 3, x + 2y \u2212 z = 2 using Cramer's rule.", "SOLVED",
       "solve_3x3_system", R"({"A":[[1,1,1],[2,-1,1],[1,2,-1]],"b":[6,3,2]})"},
      {"Solve the system 2x + y + z = 1, x \u2212 y + 2z = 7, x + y \u2212 z = 0.", "SOLVED", "solve_linear_system",
       R"({"A":[[2,1,1],[1,-1,2],[1,1,-1]],"b":[1,7,0]})"},
      // The unknowns of "3x + z = 4" come in their own order: x, y, z.
      {"Solve 3x + z = 4, x\u2212y\u2212z=2, 2x + y = 1 using Cramer's rule.", "SOLVED", "solve_3x3_system",
       R"({"A":[[3,0,1],[1,-1,-1],[2,1,0]],"b":[4,2,1]})"},
      {"Solve x+y=3, x\u2212y=1 by Cramer's rule.", "SOLVED", "solve_2x2_system", R"({"A":[[1,1],[1,-1]],"b":[3,1]})"},
      // A method named by two names, the last the one a capability's name holds, is that
      // capability's ("Gauss-Jacobi" the Jacobi iteration's): 4x + y = 6, 2x + 5y = 12 at
      // (1, 2).
      {"Solve 4x1 + x2 = 6, 2x1 + 5x2 = 12 by the Gauss-Jacobi method.", "SOLVED", "jacobi_iteration",
       R"({"A":[[4,1],[2,5]],"b":[6,12]})"},
      {"Solve 4x + y = 6, 2x + 5y = 12 by Gauss\u2013Jacobi iteration.", "SOLVED", "jacobi_iteration", nullptr},
      {"Apply the Gauss\u2013Jacobi method to the system 10x \u2212 y + 2z = 6, \u2212x + 11y \u2212 z = 25, "
       "2x \u2212 y + 10z = \u221211.",
       "SOLVED", "jacobi_iteration", R"({"A":[[10,-1,2],[-1,11,-1],[2,-1,10]],"b":[6,25,-11]})"},
      {"Solve 2a \u2212 b + c = 0, a + b + c = 6, a \u2212 c = 1.", "SOLVED", "solve_linear_system",
       R"({"A":[[2,-1,1],[1,1,1],[1,0,-1]],"b":[0,6,1]})"},
      // A matrix times the unknown: the vector after "=" is the right-hand side, and the
      // system's solution is what "solve" asks for.
      {"Solve [[4, 1], [2, 5]] x = (6, 12).", "SOLVED", "solve_linear_system", R"({"A":[[4,1],[2,5]],"b":[6,12]})"},
      {"u = (\u22121, 2), v = (3, 1). Find the dot product.", "SOLVED", "dot_product", R"({"u":[-1,2],"v":[3,1]})"},
      {"u = (1, 2) v = (3, 4). Find the dot product.", "SOLVED", "dot_product", R"({"u":[1,2],"v":[3,4]})"},
      {"Let u = (1, 2) and v = (3, 4). Find the dot product.", "SOLVED", "dot_product", R"({"u":[1,2],"v":[3,4]})"},
      {"Approximate the derivative from y = (1, 4, 9) with h = 0.5.", "NEEDS_INPUT", "numerical_derivative",
       R"({"y":[1,4,9],"h":0.5})"},
      // The polynomial written in x fills the coefficients: its unknown names no value.
      {"Use Newton's method on x^3 \u2212 2x \u2212 5 from x0 = 2.", "SOLVED", "newton_root",
       R"({"coefficients":[1,0,-2,-5],"x0":2.0})"},
      // The name and its value inside the asked phrase do not cut it: "best rank approximation".
      {"Find the best rank k = 1 approximation of [[2, 0], [0, 3]].", "SOLVED", "low_rank_approximation",
       R"({"A":[[2,0],[0,3]],"k":1.0})"},
      // An equation the reader cannot read leaves the whole system unread, never read short.
      {"Solve the linear system 3x + 2y - z = 1, 2x - 2y + 4z = -2, -x + y/2 - z = 0.", "NEEDS_INPUT",
       "solve_3x3_system", "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome) << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    if (c.inputs != nullptr) {
      EXPECT_EQ(text_of(a, "inputs"), c.inputs);
    }
  }
}

// The operands of an operation whose result depends on their order go where the question
// puts them: by a formula it writes ("v x u", "B - A", "N M", "v u^T"), else by the order its
// request names them ("the product of B and A", "the projection of v onto u", "subtract u
// from v"), else by the capability's own input names. Where these disagree, or names that
// match only some inputs cross the order written, the question is asked back with the
// values in the order written. A formula typed in any notation ("×", "⊗") is the
// capability's own. Operands whose order does not matter, and inputs with roles of their
// own, keep being placed by their names.
TEST(ModelAsk, OrderedOperandsGoWhereTheQuestionPutsThem) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;
    const char* inputs;
    const char* output;  // an output whose numbers are checked, or nullptr
    std::vector<double> numbers;
  } cases[] = {
      {"Find the cross product of v = [1, 0, 0] and w = [0, 1, 0].", "SOLVED", R"({"u":[1,0,0],"v":[0,1,0]})",
       "cross", {0, 0, 1}},
      {"Let u = [0, 1, 0] and v = [1, 0, 0]. Find v x u.", "SOLVED", R"({"u":[1,0,0],"v":[0,1,0]})", "cross",
       {0, 0, 1}},
      {"Let u = [0, 1, 0] and v = [1, 0, 0]. Find the cross product.", "SOLVED", R"({"u":[0,1,0],"v":[1,0,0]})",
       "cross", {0, 0, -1}},
      {"Find the cross product of b and a, where a = (1, 0, 0) and b = (0, 1, 0).", "SOLVED",
       R"({"u":[0,1,0],"v":[1,0,0]})", "cross", {0, 0, -1}},
      {"Let v = [1, 0, 0] and w = [0, 1, 0]. Find the cross product.", "NEEDS_INPUT", R"({"u":[1,0,0],"v":[0,1,0]})",
       nullptr, {}},
      {"Let u = [0, 1, 0] and v = [1, 0, 0]. Find v × u.", "SOLVED", R"({"u":[1,0,0],"v":[0,1,0]})", "cross",
       {0, 0, 1}},
      {"Let B = [[5, 6], [7, 8]] and A = [[1, 1], [1, 1]]. Compute B - A.", "SOLVED",
       R"({"A":[[5,6],[7,8]],"B":[[1,1],[1,1]]})", "difference", {4, 5, 6, 7}},
      {"Find the difference of the matrices B = [[5, 6], [7, 8]] and A = [[1, 1], [1, 1]].", "SOLVED",
       R"({"A":[[5,6],[7,8]],"B":[[1,1],[1,1]]})", "difference", {4, 5, 6, 7}},
      {"Find the difference v - u of the vectors v = [5, 3] and u = [2, 7].", "SOLVED", R"({"u":[5,3],"v":[2,7]})",
       "difference", {3, -4}},
      {"Subtract u = (2, 7) from v = (5, 3).", "SOLVED", R"({"u":[5,3],"v":[2,7]})", "difference", {3, -4}},
      {"Find the product of B = [[0, 1], [1, 1]] and A = [[1, 2], [3, 4]].", "SOLVED",
       R"({"A":[[0,1],[1,1]],"B":[[1,2],[3,4]]})", "product", {3, 4, 4, 6}},
      {"Find the matrix product N M where M = [[5, 6], [7, 8]] and N = [[1, 1], [1, 1]].", "SOLVED",
       R"({"A":[[1,1],[1,1]],"B":[[5,6],[7,8]]})", "product", {12, 14, 12, 14}},
      {"Multiply B = [[0, 1], [1, 1]] on the left by A = [[1, 2], [3, 4]].", "NEEDS_INPUT",
       R"({"A":[[0,1],[1,1]],"B":[[1,2],[3,4]]})", nullptr, {}},
      // The other order written in a check the request closes with asks nothing.
      {"Let A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]]. Find BA, and check that AB is different.", "SOLVED",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "product", {3, 4, 1, 2}},
      // Nor does an equation of the two orders: "AB" is no name given the formula "BA".
      {"Let A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]]. Find AB and verify that AB = BA.", "SOLVED",
       R"({"A":[[1,2],[3,4]],"B":[[0,1],[1,0]]})", "product", {2, 1, 4, 3}},
      {"Find the Kronecker product of B = [[0, 1], [1, 0]] and A = [[1, 2], [3, 4]].", "SOLVED",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "kron", {0, 0, 1, 2, 0, 0, 3, 4, 1, 2, 0, 0, 3, 4, 0, 0}},
      {"Compute B ⊗ A for A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]].", "SOLVED",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "kron", {0, 0, 1, 2, 0, 0, 3, 4, 1, 2, 0, 0, 3, 4, 0, 0}},
      {"Find the outer product of v = (1, 2) and w = (3, 4, 5).", "SOLVED", R"({"u":[1,2],"v":[3,4,5]})", "outer",
       {3, 4, 5, 6, 8, 10}},
      {"Compute the outer product v u^T for v = (5, 3) and u = (2, 7).", "SOLVED", R"({"u":[5,3],"v":[2,7]})",
       "outer", {10, 35, 6, 21}},
      {"Find the scalar triple product of v = (1, 0, 0), a = (0, 1, 0) and b = (0, 0, 1).", "SOLVED",
       R"({"u":[1,0,0],"v":[0,1,0],"w":[0,0,1]})", "triple", {1}},
      {"Let v = (1, 0, 0), a = (0, 1, 0) and b = (0, 0, 1). Find the scalar triple product.", "NEEDS_INPUT",
       R"({"u":[1,0,0],"v":[0,1,0],"w":[0,0,1]})", nullptr, {}},
      {"Find the vector projection of v = (3, 4) onto u = (1, 2).", "SOLVED", R"({"u":[3,4],"v":[1,2]})",
       "projection", {2.2, 4.4}},
      {"Find the vector projection of [1, -1] onto [2, 3].", "SOLVED", R"({"u":[1,-1],"v":[2,3]})", "projection",
       {-2.0 / 13, -3.0 / 13}},
      {"Find the dot product of v = (1, 2) and u = (3, 4).", "SOLVED", R"({"u":[3,4],"v":[1,2]})", "dot", {11}},
      {"Find the least squares line for y = (1, 3, 7) and x = (0, 1, 2).", "SOLVED", R"({"x":[0,1,2],"y":[1,3,7]})",
       "slope", {3}},
      // The formula decides however each name is given: "is given by", "is equal to", "be",
      // "equal" and "=" alike, the product asked in both orders.
      {"Let P = [[1, 2], [3, 4]]. Q is given by [[0, 1], [1, 0]]. Find QP.", "SOLVED",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "product", {3, 4, 1, 2}},
      {"Let P = [[1, 2], [3, 4]]. Q is given by [[0, 1], [1, 0]]. Find PQ.", "SOLVED",
       R"({"A":[[1,2],[3,4]],"B":[[0,1],[1,0]]})", "product", {2, 1, 4, 3}},
      {"Let P = [[1, 2], [3, 4]]. Q is equal to [[0, 1], [1, 0]]. Find the product QP.", "SOLVED",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "product", {3, 4, 1, 2}},
      {"Q is given by [[0, 1], [1, 0]]. Let P be [[1, 2], [3, 4]]. Find PQ.", "SOLVED",
       R"({"A":[[1,2],[3,4]],"B":[[0,1],[1,0]]})", "product", {2, 1, 4, 3}},
      {"Let P = [[1, 2], [3, 4]]. Let Q equal [[0, 1], [1, 0]]. Find QP.", "SOLVED",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "product", {3, 4, 1, 2}},
      {"Consider M = [[5, 6], [2, 3]]. B is given by [[4, -3], [3, 6]]. Find BM.", "SOLVED",
       R"({"A":[[4,-3],[3,6]],"B":[[5,6],[2,3]]})", "product", {14, 15, 27, 36}},
      {"Consider M = [[5, 6], [2, 3]]. B is given by [[4, -3], [3, 6]]. Find MB.", "SOLVED",
       R"({"A":[[5,6],[2,3]],"B":[[4,-3],[3,6]]})", "product", {38, 21, 17, 12}},
      {"Let v = (1, 2, 3). u is given by (0, 1, 0). Find v x u.", "SOLVED", R"({"u":[1,2,3],"v":[0,1,0]})", "cross",
       {-3, 0, 1}},
      {"Let A = (1, 2, 3). B is given by (0, 1, 5). Find B - A.", "SOLVED", R"({"u":[0,1,5],"v":[1,2,3]})",
       "difference", {-1, -1, 2}},
      // Named values side by side that spell a word ("AN"), in both orders.
      {"Let N = [[1, 2], [3, 4]]. Let A equal [[0, 1], [1, 1]]. Find AN.", "SOLVED",
       R"({"A":[[0,1],[1,1]],"B":[[1,2],[3,4]]})", "product", {3, 4, 4, 6}},
      {"Let N = [[1, 2], [3, 4]]. Let A be [[0, 1], [1, 1]]. Find NA.", "SOLVED",
       R"({"A":[[1,2],[3,4]],"B":[[0,1],[1,1]]})", "product", {2, 3, 4, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome) << text_of(a, "message");
    EXPECT_EQ(answer_values(a), expected_values(c.inputs)) << text_of(a, "inputs");
    if (c.output == nullptr) continue;
    expect_output_near(a, c.output, c.numbers);
  }
}

// A formula the question writes places its operands whatever its notation: ASCII or
// Unicode signs, a product sign or a dot between juxtaposed factors, the formula's own
// parentheses left out or the whole formula in parentheses, the two sides of a dot
// exchanged, values written in place. Values referred to by their places ("the second with
// the first", "the latter and the former") go where those places say, and so do values a
// phrase orders ("subtract u from v") when they are named or listed apart from it: a form
// asked back holds each where it goes. A formula of the
// values that is not the result's, or a place no stated value has, asks the question back
// with the values in the order written, never placed by their names.
TEST(ModelAsk, FormulasInEveryNotationAndOrdinalsPlaceTheOperands) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;
    const char* capability;
    const char* inputs;
    const char* output;  // an output whose numbers are checked, or nullptr
    std::vector<double> numbers;
  } cases[] = {
      // e1 . (e3 x e2) = e2 . (e1 x e3) = -1; with u = (2, 0, 1), v = (1, 3, 0), w = (0, 1, 4)
      // u . (v x w) = 25 and u . (w x v) = (u x w) . v = -25.
      {"Compute u . (w x v) with u = [1, 0, 0], v = [0, 1, 0], w = [0, 0, 1].", "SOLVED", "triple_scalar_product",
       R"({"u":[1,0,0],"v":[0,0,1],"w":[0,1,0]})", "triple", {-1}},
      {"Evaluate v . (u x w) where u = [1, 0, 0], v = [0, 1, 0], w = [0, 0, 1].", "SOLVED", "triple_scalar_product",
       R"({"u":[0,1,0],"v":[1,0,0],"w":[0,0,1]})", "triple", {-1}},
      {"Compute u*(v x w) for u = (2, 0, 1), v = (1, 3, 0) and w = (0, 1, 4).", "SOLVED", "triple_scalar_product",
       R"({"u":[2,0,1],"v":[1,3,0],"w":[0,1,4]})", "triple", {25}},
      {"Compute u \u00B7 w \u00D7 v for u = (2, 0, 1), v = (1, 3, 0) and w = (0, 1, 4).", "SOLVED",
       "triple_scalar_product", R"({"u":[2,0,1],"v":[0,1,4],"w":[1,3,0]})", "triple", {-25}},
      {"Find (u x w) . v for u = [2, 0, 1], v = [1, 3, 0] and w = [0, 1, 4].", "SOLVED", "triple_scalar_product",
       R"({"u":[1,3,0],"v":[2,0,1],"w":[0,1,4]})", "triple", {-25}},
      {"Compute (2, 0, 1) \u00B7 ((0, 1, 4) \u00D7 (1, 3, 0)).", "SOLVED", "triple_scalar_product",
       R"({"u":[2,0,1],"v":[0,1,4],"w":[1,3,0]})", "triple", {-25}},
      // With A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]]: BA = [[3, 4], [1, 2]], B - A = -[[1, 1], [2, 4]].
      {"Compute B*A for A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]].", "SOLVED", "matrix_multiplication",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "product", {3, 4, 1, 2}},
      {"Calculate B \u00B7 A with A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]].", "SOLVED", "matrix_multiplication",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "product", {3, 4, 1, 2}},
      {"Compute (B - A) for A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]].", "SOLVED", "matrix_subtraction",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "difference", {-1, -1, -2, -4}},
      {"Compute B \u2212 A for A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]].", "SOLVED", "matrix_subtraction",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "difference", {-1, -1, -2, -4}},
      {"Find v minus u for u = [2, -1, 0] and v = [1, 3, 2].", "SOLVED", "vector_subtraction",
       R"({"u":[1,3,2],"v":[2,-1,0]})", "difference", {-1, 4, 2}},
      // The tensor sign: the outer product of vectors, the Kronecker product of matrices.
      {"Compute v \u2297 u, where u = [1, 2] and v = [3, 4, 5].", "SOLVED", "outer_product",
       R"({"u":[3,4,5],"v":[1,2]})", "outer", {3, 6, 4, 8, 5, 10}},
      {"Compute [[2, 0], [1, 3]] \u2297 [[1, 1], [0, 1]].", "SOLVED", "kronecker_product",
       R"({"A":[[2,0],[1,3]],"B":[[1,1],[0,1]]})", "kron", {2, 2, 0, 0, 0, 2, 0, 0, 1, 1, 3, 3, 0, 1, 0, 3}},
      // Places: (4, 5, 6) x (1, 2, 3) = (3, -6, 3).
      {"Find the cross product of the second with the first, where u = (1, 2, 3) and v = (4, 5, 6).", "SOLVED",
       "cross_product", R"({"u":[4,5,6],"v":[1,2,3]})", "cross", {3, -6, 3}},
      {"Given p = (1, 2, 3) and q = (4, 5, 6), find the cross product of the latter and the former.", "SOLVED",
       "cross_product", R"({"u":[4,5,6],"v":[1,2,3]})", "cross", {3, -6, 3}},
      {"Subtract the first from the second, where u = (2, -1, 0) and v = (1, 3, 2).", "SOLVED",
       "vector_subtraction", R"({"u":[1,3,2],"v":[2,-1,0]})", "difference", {-1, 4, 2}},
      // proj of (1, 0) onto (3, 4) is 3/25 (3, 4).
      {"Project the second onto the first, where u = (3, 4) and v = (1, 0).", "SOLVED", "vector_projection",
       R"({"u":[1,0],"v":[3,4]})", "projection", {0.36, 0.48}},
      // Each value where the phrase or the place puts it, also where the values are named or
      // listed apart from the phrase: "subtract u from v" fills the first input of u - v with
      // v, whatever the names, and asks for the difference.
      {"Let u = (5, 1) and v = (2, 4). Subtract u from v.", "SOLVED", "vector_subtraction",
       R"({"u":[2,4],"v":[5,1]})", "difference", {-3, 3}},
      // proj of (4, 5, 6) onto (1, 2, 3) is 32/14 (1, 2, 3).
      {"Let u = (1, 2, 3) and v = (4, 5, 6). Project v onto u.", "SOLVED", "vector_projection",
       R"({"u":[4,5,6],"v":[1,2,3]})", "projection", {16.0 / 7, 32.0 / 7, 48.0 / 7}},
      {"Suppose p = (5, 1) and q = (2, 4). Subtract q from p.", "SOLVED", "vector_subtraction",
       R"({"u":[5,1],"v":[2,4]})", "difference", {3, -3}},
      {"Subtract the first from the second: (5, 1) and (2, 4).", "NEEDS_INPUT", "vector_subtraction",
       R"({"u":[2,4],"v":[5,1]})", nullptr, {}},
      {"Given the vectors (5, 1) and (2, 4), subtract the second from the first.", "NEEDS_INPUT",
       "vector_subtraction", R"({"u":[5,1],"v":[2,4]})", nullptr, {}},
      {"Given (1, 2, 3) and (4, 5, 6), project the latter onto the former.", "NEEDS_INPUT", "vector_projection",
       R"({"u":[4,5,6],"v":[1,2,3]})", nullptr, {}},
      {"Consider the vectors (1, 2, 3) and (4, 5, 6). Project the former onto the latter.", "NEEDS_INPUT",
       "vector_projection", R"({"u":[1,2,3],"v":[4,5,6]})", nullptr, {}},
      {"Let A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]]. Subtract A from B.", "SOLVED", "matrix_subtraction",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "difference", {-1, -1, -2, -4}},
      {"Given [[1, 2], [3, 4]] and [[0, 1], [1, 0]], multiply the second by the first.", "NEEDS_INPUT",
       "matrix_multiplication", R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", nullptr, {}},
      // An ordinal that describes the value written beside it refers to nothing.
      {"Find the cross product of the first vector u = (1, 2, 3) and the second vector v = (4, 5, 6).", "SOLVED",
       "cross_product", R"({"u":[1,2,3],"v":[4,5,6]})", "cross", {-3, 6, -3}},
      // Asked back, the values in the order written.
      {"Find the cross product of the third with the first, where u = (1, 2, 3) and v = (4, 5, 6).", "NEEDS_INPUT",
       "cross_product", R"({"u":[1,2,3],"v":[4,5,6]})", nullptr, {}},
      // A name never given: no other named value stands in for it.
      {"Given u = (2, 0, 1), v = (1, 3, 0) and w = (0, 1, 4), compute u . (v x z).", "NEEDS_INPUT",
       "triple_scalar_product", R"({"u":[2,0,1],"v":[1,3,0]})", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), c.outcome) << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    EXPECT_EQ(text_of(a, "inputs"), c.inputs);
    if (c.output == nullptr) continue;
    expect_output_near(a, c.output, c.numbers);
  }
  EXPECT_NE(text_of(ov::ask(model, "Find the cross product of the third with the first, where u = (1, 2, 3) and "
                                   "v = (4, 5, 6)."),
                    "message")
                .find("the order of the values is not clear from the question"),
            std::string::npos);
}

// A quantity written as a formula leads to the capability that computes it and is solved
// when its values are read: in a formula of the capability's result ("BA", "A*B", "Ax",
// "tr(A)", "u · v"), or in a notation of its own read as the words it stands for ("det(A)",
// "|A|" of a matrix, "||v||", "‖v‖" and "|v|" of a vector, "v/||v||", "proj_v u").
TEST(ModelAsk, AQuantityWrittenAsAFormulaLeadsToItsCapability) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* capability;
    const char* output;
    std::vector<double> numbers;
  } cases[] = {
      {"Calculate det([[2, 1], [1, 3]]).", "determinant", "det", {5}},
      {"What is |[[1, 2], [3, 4]]|?", "determinant", "det", {-2}},
      {"Compute ||v|| for v = (3, 4).", "vector_norm", "norm", {5}},
      // A vector over its own length is the unit vector, never the length.
      {"Let v = (6, 8). Find v/||v||.", "unit_vector", "unit", {0.6, 0.8}},
      {"Find \u2016u\u2016 where u = (1, 2, 2).", "vector_norm", "norm", {3}},
      {"What is |v| for v = (3, 4)?", "vector_norm", "norm", {5}},
      // The norms of a matrix, the Frobenius norm first: sqrt(1 + 4 + 9 + 16).
      {"Compute ||A|| for A = [[1, 2], [3, 4]].", "matrix_norms", "frobenius", {std::sqrt(30.0)}},
      {"Find the product BA for A = [[1, 1]] and B = [[1], [2]].", "matrix_multiplication", "product", {1, 1, 2, 2}},
      {"Compute A*B for A = [[1, 2], [3, 4]] and B = [[2, 0], [1, 2]].", "matrix_multiplication", "product",
       {4, 4, 10, 8}},
      {"Evaluate Ax for A = [[1, 2], [3, 4]] and x = (1, 1).", "matrix_vector_product", "image", {3, 7}},
      // (u . v / v . v) v: 11/25 (3, 4) and 5/13 (2, 3).
      {"Compute proj_v u for u = (1, 2) and v = (3, 4).", "vector_projection", "projection", {33.0 / 25, 44.0 / 25}},
      {"Given u = (2, 3) and v = (1, 1), compute proj_u v.", "vector_projection", "projection", {10.0 / 13, 15.0 / 13}},
      {"Compute tr(A) for A = [[1, 2, 0], [0, 1, 3], [2, 0, 1]].", "matrix_trace", "trace", {3}},
      {"What is tr A for A = [[2, 1], [1, 3]]?", "matrix_trace", "trace", {5}},
      {"Calculate u \u00B7 v for u = (1, 2, 3) and v = (4, -5, 6).", "dot_product", "dot", {12}},
      // Named matrices: 2 * 3 - 1 * 1 = 5, and D's determinant -23.
      {"Calculate det(B) where B = [[2, 1], [1, 3]].", "determinant", "det", {5}},
      {"What is det A for A = [[2, 1], [1, 3]]?", "determinant", "det", {5}},
      {"Find |D| where D = [[2, -1, 3], [4, 1, 2], [1, -3, 1]].", "determinant", "det", {-23}},
      // The inverse applied to a vector is the solution of the system: (3 - 5/3, ...) =
      // (4/5, 7/5).
      {"Let A = [[2, 1], [1, 3]] and b = (3, 5). Find A^{-1} b.", "solve_linear_system", "solution", {0.8, 1.4}},
      // A second name for a value names it in a product too.
      {"Let A = [[1, 2], [3, 4]]. Let B = A. Find the product AB.", "matrix_multiplication", "product",
       {7, 10, 15, 22}},
      // What a matrix and its transpose share is the matrix's: its singular values
      // sqrt(15 +- sqrt(221)), and the rank of A^T A, which is A's.
      {"Let A = [[1, 2], [3, 4]]. Find the singular values of A^T.", "singular_values", "singular_values",
       {std::sqrt(15 + std::sqrt(221.0)), std::sqrt(15 - std::sqrt(221.0))}},
      {"Let A = [[1, 2], [3, 4]]. Find the rank of A^T A.", "matrix_rank", "rank", {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), "SOLVED") << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    expect_output_near(a, c.output, c.numbers);
  }
  // Read with its value named after no comma, |D| still leads to the determinants.
  const ov::JsonValue d = ov::ask(model, "If D = [[2, -1, 3], [4, 1, 2], [1, -3, 1]] Find |D|");
  EXPECT_TRUE(text_of(d, "capability").starts_with("determinant")) << text_of(d, "message");
}

}  // namespace
}  // namespace la::ask_formulas_written_test
