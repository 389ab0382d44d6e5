// Questions that name their values, on the whole model: a name is given in the ways people
// give it, and what a question asks for, or a name of no value, is never taken for a value
// never given; a name the question speaks of as a value and never gives one is asked back
// naming it, with no other named value in its place; a naming the question does not use
// changes nothing; the hints a question asked
// back gets say true things of its names (a value given twice alike, a second name for a
// value, a refused value, a number named as its input, a name with an index, a name
// matched as typed); a symbol before a colon names as before "=".
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "la/registration.hpp"
#include "la_ask_answers.hpp"
#include "ov/ask.hpp"
#include "ov/json.hpp"

namespace la::ask_names_test {
namespace {

using ask_test::text_of;
using ask_test::expect_output_near;

// The inputs an answer read, as "symbol = numbers; ...", in the answer's order.
std::string read_inputs(const ov::JsonValue& answer) {
  const ov::JsonValue* inputs = answer.find("inputs");
  if (inputs == nullptr || !inputs->is_object()) return "<absent>";
  std::string out;
  for (const ov::JsonMember& m : inputs->as_object().members()) {
    std::vector<double> numbers;
    ask_test::append_input_numbers(m.second, numbers);
    out += m.first + " =";
    for (double x : numbers) {
      std::ostringstream number;
      number << x;
      out += " " + number.str();
    }
    out += "; ";
  }
  return out;
}

// A name the question speaks of as a value and gives none is asked back naming it: the
// form is the capability that lacks nothing else, holding the values the question gives
// where the question puts them, and no other named value stands in for the one never
// given, nor is the form's empty input asked for by the symbol of a value the question
// states and does not use, nor by one the question never mentions ("it needs: v", "it
// needs: B" of "AC"). Where the name is itself the input the form lacks, the need says so.
TEST(AskNames, ANameNeverGivenIsAskedBackNamingIt) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* capability;
    const char* inputs;  // the form's values
    const char* said;    // in the message
  } cases[] = {
      {"Let u = (1, 2, 3) and v = (4, 5, 6). Find the cross product of u and w.", "cross_product", "u = 1 2 3; ",
       "(the question never gives w a value)"},
      {"Let u = (1, 2, 3) and v = (4, 5, 6). Find the angle between u and w.", "angle_between_vectors",
       "u = 1 2 3; ", "the question never gives w a value"},
      {"Let A = [[1, 2], [3, 4]], B = [[5, 6], [7, 8]]. Find the product of A and C.", "matrix_multiplication",
       "A = 1 2 3 4; ", "the question never gives C a value"},
      {"Let A = [[1, 2], [3, 4]], B = [[5, 6], [7, 8]]. Find the sum of A and D.", "matrix_addition",
       "A = 1 2 3 4; ", "the question never gives D a value"},
      // A formula or a product written as one word: the factor given keeps its place.
      {"Let A = [[1, 2], [3, 4]], B = [[5, 6], [7, 8]]. Find AC.", "matrix_multiplication", "A = 1 2 3 4; ",
       "the question never gives C a value"},
      // With no other value named, the empty input stands for C all the same: the message
      // speaks of C alone, never of B, which the question does not mention.
      {"Let A = [[2, 1], [5, 3]]. Find AC.", "matrix_multiplication", "A = 2 1 5 3; ",
       "(the question never gives C a value)"},
      {"Let A = [[1, 2], [3, 4]], B = [[5, 6], [7, 8]]. Find CA.", "matrix_multiplication", "B = 1 2 3 4; ",
       "(the question never gives C a value)"},
      {"Let A = [[1, 2], [3, 4]] and B = [[5, 6], [7, 8]]. Find the product of C and A.", "matrix_multiplication",
       "B = 1 2 3 4; ", "(the question never gives C a value)"},
      // The question's v keeps its own input, and the message speaks of w alone, never of
      // an input the question gave ("it needs: v").
      {"Let u = (3, 4) and v = (1, 2). What is the angle between v and w?", "angle_between_vectors", "v = 1 2; ",
       "(the question never gives w a value)"},
      {"Let u = (1, 2, 2). Find the projection of w onto u.", "vector_projection", "v = 1 2 2; ",
       "(the question never gives w a value)"},
      // The matrix of an equation never given: the right side keeps its place, and the
      // unused A stands in for nothing.
      {"Let A = [[2, 1], [1, 3]] and b = (1, 2). Solve M x = b.", "solve_linear_system", "b = 1 2; ",
       "(the question never gives M a value)"},
      {"Let A = [[2, 1], [1, 3]] and b = (1, 2). Solve Mx = b.", "solve_linear_system", "b = 1 2; ",
       "(the question never gives M a value)"},
      {"Let A = [[4, -1], [-1, 4]] and b = (3, 3). Use Gauss-Seidel to solve B x = b.", "gauss_seidel", "b = 3 3; ",
       "(the question never gives B a value)"},
      {"Let A = [[2, 1], [1, 3]] and b = (1, 2). Solve A x = c.", "solve_linear_system", "A = 2 1 1 3; ",
       "(the question never gives c a value)"},
      // The value a named method is used on, and a name inside a formula of one term.
      {"Let A = [[2, 1], [1, 2]]. Use the power method on B.", "power_iteration", "",
       "(the question never gives B a value)"},
      {"Let f(x) = x^2 - 2. Use Newton's method on g starting at x0 = 1.", "newton_root", "x0 = 1; ",
       "(the question never gives g a value;"},
      {"Let A = [[1, 2], [3, 4]]. Compute B^2.", "matrix_power", "k = 2; ", "(the question never gives B a value)"},
      {"Let A = [[1, 2], [3, 4]]. Find 2B.", "scalar_matrix_multiplication", "k = 2; ",
       "(the question never gives B a value)"},
      {"Let u = (1, 2, 3). Find 3w.", "scalar_vector_multiplication", "k = 3; ",
       "(the question never gives w a value)"},
      {"Let A = [[1, 2], [3, 4]] and v = (1, 1). Compute Bv.", "matrix_vector_product", "x = 1 1; ",
       "(the question never gives B a value)"},
      {"Let u = (1, 2, 3) and v = (4, 5, 6). Compute u . w.", "dot_product", "u = 1 2 3; ",
       "the question never gives w a value"},
      {"Let A = [[2, 1], [1, 3]] and b = (1, 2). Solve Ax = c.", "solve_linear_system", "A = 2 1 1 3; ",
       "(the question never gives c a value)"},
      // The only value named is another: it stands in for nothing.
      {"Let A = [[1, 2], [3, 4]]. Find the trace of B.", "matrix_trace", "", "the question never gives B a value"},
      // A name that is no symbol of the capability, and one that is the input the form lacks.
      {"Let a = (1, 2, 3) and b = (4, 5, 6). Find the cross product of a and c.", "cross_product", "u = 1 2 3; ",
       "(the question never gives c a value)"},
      {"Let u = (1, 2, 3). Find the dot product of u and w.", "dot_product", "u = 1 2 3; ",
       "(the question never gives w a value)"},
      {"Let u = (1, 0, 0), v = (0, 1, 0). Find the scalar triple product of u, v and w.", "triple_scalar_product",
       "u = 1 0 0; v = 0 1 0; ", "(the question never gives w a value)"},
      // A question that gives no value at all is asked back by its own names too, never by
      // a symbol it does not write, nor by the input a name stands for.
      {"How long is u?", "vector_norm", "", "(the question never gives u a value)"},
      // An article that closes a statement cut short is no name; the name a question closes
      // with is one.
      {"Recall that a matrix is a. What is the determinant of M?", "determinant_2x2", "",
       "(the question never gives M a value)"},
      {"How long is a?", "vector_norm", "", "(the question never gives a a value)"},
      {"What is the determinant of M?", "determinant_2x2", "", "(the question never gives M a value)"},
      {"Find the cross product of u and w.", "cross_product", "",
       "(the question never gives u a value; the question never gives w a value)"},
      {"Find the inverse of A.", "matrix_inverse", "", "(the question never gives A a value)"},
      // The value a yes-or-no question asks about is no word of the property asked.
      {"Is A invertible?", "determinant", "",
       "(the question never gives A a value; the question asks for a yes or no, which this capability does not "
       "give; the question asks whether a value is 'invertible',"},
      {"Is the matrix A invertible?", "determinant", "", "the question asks whether a value is 'invertible',"},
      // An end of an interval given no number: the other end keeps its own place.
      {"Let a = 0. Use the midpoint rule with 4 subintervals to integrate x^2 from a to b.", "midpoint_rule",
       "coefficients = 1 0 0; a = 0; n = 4; ", "(the question never gives b a value)"},
      // The object of the request, a function integrated, what a value is related to: the
      // one value named does not stand in for them.
      {"Let v = (6, 8). Normalize u.", "unit_vector", "", "(the question never gives u a value)"},
      {"Let A = [[1, 0, 2], [0, 0, 3], [4, 5, 0]]. Convert B to CSR format.", "csr_format", "",
       "(the question never gives B a value;"},
      {"Consider u = (1, 1) and v = (1, -1). Is u orthogonal to w?", "dot_product", "u = 1 1; ",
       "(the question never gives w a value;"},
      {"Let f(x) = x^2. Use the midpoint rule with 4 subintervals to integrate g from 0 to 2.", "midpoint_rule",
       "a = 0; b = 2; n = 4; ", "(the question never gives g a value;"},
      {"Let f(x) = x^3 + x^2. Use 2-point Gauss-Legendre quadrature to integrate g from 0 to 2.",
       "gauss_legendre_integral", "a = 0; b = 2; n = 2; ", "(the question never gives g a value;"},
      // A named value never spoken of again does not take the place of the one never given.
      {"Let u = (1, 0, 0), v = (0, 1, 0) and w = (0, 0, 1). Find the scalar triple product of u, v and z.",
       "triple_scalar_product", "u = 1 0 0; v = 0 1 0; ", "(the question never gives z a value"},
      // A value spoken of only in the formula given to a name the question never speaks of
      // again stands in for nothing.
      {"Let A = B^T where B = [[1, 2], [3, 4]]. Find the determinant of C.", "determinant_2x2", "",
       "(the question never gives C a value)"},
      // A name is matched as typed: one in another case, or with its prime in another case,
      // is never given, though it opens a formula after the result's words, and the value
      // named in the other case stands in for it in neither order.
      {"Let u = (1, 2, 3). V is given by (0, 1, 5). Find the cross product v x u.", "cross_product", "v = 1 2 3; ",
       "(the question never gives v a value)"},
      {"Let u = (1, 2, 3). Let V = (0, 1, 5). Find u x v.", "cross_product", "u = 1 2 3; ",
       "(the question never gives v a value)"},
      {"Let u = (1, 2, 3) and u' = (0, 1, 5). Find the projection of U' onto u.", "vector_projection",
       "u = 1 2 3; ", "(the question never gives U' a value)"},
      // A product written in capitals of names given only as small letters: both are never
      // given, and neither small one's matrix stands in, in any input.
      {"Let a = [[1, 2], [3, 4]] and b = [[0, 1], [1, 0]]. Find BA.", "matrix_multiplication", "",
       "(the question never gives B a value; the question never gives A a value)"},
      // A name given an empty value is given one: the value is blamed.
      {"Let v = (). Find the magnitude of v.", "vector_norm", "", "(the question gives v an empty value)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), "NEEDS_INPUT");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    EXPECT_EQ(read_inputs(a), c.inputs);
    EXPECT_NE(text_of(a, "message").find(c.said), std::string::npos) << text_of(a, "message");
  }
  // Where no capability the words name is left, the question is refused naming what it
  // lacks, and no unrelated form (Jacobi for e^B, polar for A w) is opened.
  const char* refused[][2] = {
      {"Let A = [[1, 2], [3, 4]]. Find e^B.", "(the question never gives B a value)"},
      {"Let A = [[1, 2], [3, 4]] and v = (1, 1). Compute A w.", "(the question never gives w a value)"},
      {"Let p(x) = x^3 - 2x - 5. Evaluate q(2).", "(the question never gives q a value)"},
      {"Let u = (1, 0). Rotate v by 90 degrees.", "(the question never gives v a value)"},
      {"Let A = [[1, 2], [3, 4]]. Find A^T B.", "(the question never gives B a value;"},
      {"Let A = [[1, 2], [3, 4]]. Find det(A B).", "(the question never gives B a value;"},
      {"Let p(x) = 2x^3 - 6x^2 + 2x - 1. Evaluate q(x) at x = 3.", "(the question never gives q a value)"},
  };
  // A matrix the request works on by a name never given is asked back by the capability
  // of that work, not one of another ("Compute B v" is no Jacobi iteration).
  const char* work[][3] = {
      {"Let A = [[1, 1], [0, 1]]. Compute C to the power 3.", "matrix_power", "the question never gives C a value"},
      {"Let A = [[1, 0], [0, 2]] and v = (1, 1). Compute B v.", "matrix_vector_product",
       "the question never gives B a value"},
  };
  for (const auto& c : work) {
    SCOPED_TRACE(c[0]);
    const ov::JsonValue a = ov::ask(model, c[0]);
    EXPECT_EQ(text_of(a, "outcome"), "NEEDS_INPUT");
    EXPECT_EQ(text_of(a, "capability"), c[1]);
    EXPECT_NE(text_of(a, "message").find(c[2]), std::string::npos) << text_of(a, "message");
  }
  for (const auto& c : refused) {
    SCOPED_TRACE(c[0]);
    const ov::JsonValue a = ov::ask(model, c[0]);
    EXPECT_EQ(text_of(a, "outcome"), "OUT_OF_SCOPE");
    EXPECT_EQ(text_of(a, "capability"), "null");
    EXPECT_NE(text_of(a, "message").find(c[1]), std::string::npos) << text_of(a, "message");
  }
  // Names the question does give, by a formula of other values or to a function, or that
  // are a formula's own symbols, are no names never given; nor are the names of no value:
  // the zero sought, the unit vectors of "i + 4j", a space, λ, an entry by its index, a
  // function's derivative.
  for (const char* q : {"Let u = (1, 2, 0), v = (0, 1, 3) and w = u x v. Find the norm of w.",
                        "Let f(x) = x^2 - 2. Find a root of f by Newton's method starting at x0 = 1.",
                        "Let A = [[1, 2], [3, 4]]. Compute A^T.", "Let k = 3 and v = (1, -2, 3). Find kv.",
                        "Let u = (1, 2) and v = (3, 4). Find the angle θ between u and v.",
                        "What is the determinant of a 2 x 2 matrix with rows (1, 2) and (3, 4)?",
                        "The bisection method is used to find a zero x0 of f(x) = x^3 - x^2 - 1 with a = 1 and "
                        "b = 2. Find x0 to within 0.01.",
                        "Let u = i + 4j and v = 2i - j. Find the angle between u and v.",
                        "Find an orthonormal basis for the subspace of R4 spanned by x1 = (4, 2, 2, 1) and x2 = (2, "
                        "0, 0, 2).",
                        "Find the characteristic polynomial of A = [[1, 2], [3, 4]]. Use x as your variable instead "
                        "of \u03bb.",
                        "Write the cofactor of a12 in the matrix A = [[2, -3, 5], [6, 0, 4], [1, 5, -7]].",
                        "Find the clamped cubic spline through (0, 0), (1, 1), (2, 8) with f'(0) = 0 and f'(2) = "
                        "12.",
                        "Use Newton's method with the specified initial approximation x0 to find x2, the third "
                        "approximation to the root of the equation given below. f(x)=x^3-10x-2, x0=1",
                        "Using Lagrange interpolation, estimate y at x = 2 given the points (1, 2), (3, 4), (4, "
                        "10)."}) {
    EXPECT_EQ(text_of(ov::ask(model, q), "message").find("never gives"), std::string::npos) << q;
  }
}

// A name is given in the ways people give it ("A is the matrix ...", "where B is ...", "the
// vector v is ...", "Given: a = ...", "Matrices: A = ...", a sentence of namings without
// "Let", angle brackets, "M is a point ...", "P(1, 2)", "a^T = ...", "the set of vectors
// ..."), and is read as "Let A = ..." is; what the question asks for by a name ("the
// matrix L", "a unit vector u") is its result, no value; a value the reader cannot read is
// blamed for its fault, and the input of a name never given holds no value named
// otherwise. Trace 5; the angle of (1, 2, 2) and (3, 0, 4) is acos(11/15); the projection
// of (4, 4) onto (-4, -1) is (-20/17)(-4, -1); |(2, 12) - (-1, 8)| = 5; the Cholesky factor
// of [[16, 4], [4, 5]] is [[4, 0], [1, 2]]. Named in any words ("A equals", "u to be", "w
// as", "Q be given by the following matrix:", "A' is given by", a set in braces, a
// polynomial "h be ..."), a value reads as "Let X = ..." does: [[0, 1], [1, 0]] [[1, 2], [3,
// 4]] = [[3, 4], [1, 2]] and the other order [[2, 1], [4, 3]]; |(3, 0) - (0, -5)| = √34.
TEST(AskNames, NamesAreGivenInTheWaysPeopleGiveThem) {
  const ov::Model& model = linear_algebra_model();
  const double degree = 180 / std::acos(-1.0);
  struct Case {
    ask_test::AskedForm form;
    const char* said;  // in the message, or nullptr
  } cases[] = {
      {{"If A is the matrix [[1, 2], [3, 4]], find the trace of A.", "SOLVED", "matrix_trace",
       R"({"A":[[1,2],[3,4]]})", "trace", {5}}, nullptr},
      {{"Find the trace of B, where B is the matrix [[1, 2], [3, 5]].", "SOLVED", "matrix_trace",
       R"({"A":[[1,2],[3,5]]})", "trace", {6}}, nullptr},
      {{"Suppose the vector v is (3, 4). Find the norm of v.", "SOLVED", "vector_norm", R"({"v":[3,4]})", "norm", {5}},
       nullptr},
      {{"If A is given by [[1, 2], [3, 4]], find the trace of A.", "SOLVED", "matrix_trace",
       R"({"A":[[1,2],[3,4]]})", "trace", {5}}, nullptr},
      {{"Given: a = <-4, -1>, b = <4, 4>. Determine the projection of b onto a.", "SOLVED", "vector_projection",
       R"({"u":[4,4],"v":[-4,-1]})", "projection", {80.0 / 17, 20.0 / 17}}, nullptr},
      {{"u = <1, 2, 2>, v = <3, 0, 4>. Find the angle between u and v in degrees.", "SOLVED", "angle_between_vectors",
       R"({"u":[1,2,2],"v":[3,0,4]})", "angle_degrees", {std::acos(11.0 / 15) * degree}}, nullptr},
      {{"Let u = <1, 2, 2> and v = <3, 0, 4>. Find the dot product of u and v.", "SOLVED", "dot_product",
       R"({"u":[1,2,2],"v":[3,0,4]})", "dot", {11}}, nullptr},
      {{"A := [[2, 1], [5, 3]]. Find the inverse of A.", "SOLVED", "matrix_inverse", R"({"A":[[2,1],[5,3]]})",
       "inverse", {3, -1, -5, 2}}, nullptr},
      {{"Let A denote the matrix [[2, 1], [5, 3]]. Find the trace of A.", "SOLVED", "matrix_trace",
       R"({"A":[[2,1],[5,3]]})", "trace", {5}}, nullptr},
      {{"Let A equal [[2, 1], [5, 3]]. Find the trace of A.", "SOLVED", "matrix_trace", R"({"A":[[2,1],[5,3]]})",
       "trace", {5}}, nullptr},
      // A function named without its "(x)" is the polynomial it is equal to.
      {{"p = x^3 - 2x - 5. Evaluate p at x = 2.", "SOLVED", "polynomial_evaluation",
       R"({"coefficients":[1,0,-2,-5],"x":2})", "value", {-1}}, nullptr},
      {{"Let f = x^2 - 2. Use bisection to find a root of f on [1, 2].", "SOLVED", "bisection_root",
       R"({"coefficients":[1,0,-2],"a":1,"b":2})", "root", {1.414213562373095}}, nullptr},
      // Each name given once: never "given twice".
      {{"A = [[1, 2], [3, 4]], B = [[2, 0], [1, 2]], C = [[0, 1], [1, 0]]. Find B + C.", "SOLVED", "matrix_addition",
       R"({"A":[[2,0],[1,2]],"B":[[0,1],[1,0]]})", "sum", {2, 1, 2, 2}}, nullptr},
      {{"Matrices: A = [[1, 2], [3, 4]], B = [[2, 0], [1, 2]], C = [[0, 1], [1, 0]]. Find B + C.", "SOLVED",
       "matrix_addition", R"({"A":[[2,0],[1,2]],"B":[[0,1],[1,0]]})", "sum", {2, 1, 2, 2}}, nullptr},
      {{"Z is a point (-1, 8) and M is a point (2, 12). Find the magnitude of ZM.", "SOLVED",
       "distance_between_points", R"({"p":[2,12],"r":[-1,8]})", "distance", {5}}, nullptr},
      {{"Let P(1, 2) and Q(4, 6). Find the length of PQ.", "SOLVED", "distance_between_points",
       R"({"p":[4,6],"r":[1,2]})", "distance", {5}}, nullptr},
      {{"P(1, 2, 3) and Q(4, 6, 3). Find the distance PQ.", "SOLVED", "distance_between_points",
       R"({"p":[1,2,3],"r":[4,6,3]})", "distance", {5}}, nullptr},
      {{"Let P(1, 2) and Q(4, 6). What is PQ?", "SOLVED", "vector_subtraction", R"({"u":[4,6],"v":[1,2]})",
       "difference", {3, 4}}, nullptr},
      {{"a^T = (3, 1, 1), b^T = (2, 1, 1) and c^T = (2, 3, 2). Find the dot product of a and b.", "SOLVED",
       "dot_product", R"({"u":[3,1,1],"v":[2,1,1]})", "dot", {8}}, nullptr},
      // A value called by a name in parentheses right after it: det [[3, 1], [2, 2]] = 4,
      // |(2, -1, 2)| = 3.
      {{"Matrix: [[3, 1], [2, 2]]  (call it P). Find the determinant of P.", "SOLVED", "determinant",
       R"({"A":[[3,1],[2,2]]})", "det", {4}}, nullptr},
      {{"Consider the vector (2, -1, 2) (call this vector w). Find the length of w.", "SOLVED", "vector_norm",
       R"({"v":[2,-1,2]})", "norm", {3}}, nullptr},
      // A hat over a name, and an index after "_" that is a letter, leave it that name:
      // |(6, -2, 3)| = 7, det [[0, -3], [6, 0]] = 18.
      {{"Find the length of v\u0302 when v\u0302 = (6, -2, 3).", "SOLVED", "vector_norm", R"({"v":[6,-2,3]})", "norm",
       {7}}, nullptr},
      {{"Compute the dot product of a\u0302 = (1, 2) and b\u0302 = (3, 4).", "SOLVED", "dot_product",
       R"({"u":[1,2],"v":[3,4]})", "dot", {11}}, nullptr},
      {{"Let M_n = [[0, -3], [6, 0]]. Find det M_n.", "SOLVED", "determinant", R"({"A":[[0,-3],[6,0]]})", "det",
       {18}}, nullptr},
      {{"Let A_k = [[2, 1], [1, 2]]. Find the trace of A_k.", "SOLVED", "matrix_trace", R"({"A":[[2,1],[1,2]]})",
       "trace", {4}}, nullptr},
      {{"Let S be the set of vectors (1, 0, 1), (1, 1, 0), (0, 1, 1). Are the vectors of S linearly independent?",
       "SOLVED", "linear_independence", R"({"vectors":[[1,0,1],[1,1,0],[0,1,1]]})", "rank", {3}}, nullptr},
      // A name, the words that link it to its value, then the value, in any words: as
      // "Let X = ..." reads, and the product asked in either order of its names.
      {{"The matrix A below is [[1, 2], [3, 4]]. What is its rank?", "SOLVED", "matrix_rank",
       R"({"A":[[1,2],[3,4]]})", "rank", {2}}, nullptr},
      {{"A equals [[1, 2], [2, 1]]. Find the trace of A.", "SOLVED", "matrix_trace", R"({"A":[[1,2],[2,1]]})", "trace",
       {2}}, nullptr},
      {{"Take u to be (2, -1, 2) and v to be (1, 1, 0). Find the cross product of u and v.", "SOLVED", "cross_product",
       R"({"u":[2,-1,2],"v":[1,1,0]})", "cross", {-2, 2, 3}}, nullptr},
      {{"Define w as (3, 4). Find the norm of w.", "SOLVED", "vector_norm", R"({"v":[3,4]})", "norm", {5}}, nullptr},
      {{"Let Q be given by the following matrix: [[1, 2], [3, 4]]. Find the determinant of Q.", "SOLVED",
       "determinant", R"({"A":[[1,2],[3,4]]})", "det", {-2}}, nullptr},
      {{"Take A_1 to be [[2, 1], [5, 3]]. Find the inverse of A_1.", "SOLVED", "matrix_inverse",
       R"({"A":[[2,1],[5,3]]})", "inverse", {3, -1, -5, 2}}, nullptr},
      {{"A' is given by [[1, 2], [3, 4]]. Find the determinant of A'.", "SOLVED", "determinant",
       R"({"A":[[1,2],[3,4]]})", "det", {-2}}, nullptr},
      {{"Let S be the set of vectors {(1, 0, 1), (1, 1, 0), (0, 1, 1)}. Is S linearly independent?", "SOLVED",
       "linear_independence", R"({"vectors":[[1,0,1],[1,1,0],[0,1,1]]})", "rank", {3}}, nullptr},
      {{"Let h be x^2 - 3. Find a root of h by Newton's method from x0 = 1.", "SOLVED", "newton_root",
       R"({"coefficients":[1,0,-3],"x0":1})", "root", {std::sqrt(3.0)}}, nullptr},
      {{"Let the matrix B be [[1, 2], [3, 4]]. Q equals [[0, 1], [1, 0]]. Find QB.", "SOLVED",
       "matrix_multiplication", R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "product", {3, 4, 1, 2}}, nullptr},
      {{"Let the matrix B be [[1, 2], [3, 4]]. Q equals [[0, 1], [1, 0]]. Find BQ.", "SOLVED",
       "matrix_multiplication", R"({"A":[[1,2],[3,4]],"B":[[0,1],[1,0]]})", "product", {2, 1, 4, 3}}, nullptr},
      {{"M(3, 0) and N(0, -5) are points. How far apart are M and N?", "SOLVED", "distance_between_points",
       R"({"p":[3,0],"r":[0,-5]})", "distance", {std::sqrt(34.0)}}, nullptr},
      // Points named by their capitals through a curve are its tabulated points:
      // -x^2/2 + 3x - 1/2 meets (1, 2), (3, 4) and (5, 2).
      {{"The curve passes through P(1, 2), Q(3, 4) and R(5, 2). Find the interpolating polynomial.", "SOLVED",
       "interpolating_polynomial", R"({"x":[1,3,5],"y":[2,4,2]})", "coefficients", {-0.5, 3, -0.5}}, nullptr},
      // Names given after the request are read as those given before it.
      {{"How far apart are M and N? M(3, 0) and N(0, -5).", "SOLVED", "distance_between_points",
       R"({"p":[3,0],"r":[0,-5]})", "distance", {std::sqrt(34.0)}}, nullptr},
      {{"Find the inverse of T. T: the matrix [[2, -1], [5, 3]].", "SOLVED", "matrix_inverse",
       R"({"A":[[2,-1],[5,3]]})", "inverse", {3.0 / 11, 1.0 / 11, -5.0 / 11, 2.0 / 11}}, nullptr},
      {{"Find the determinant of A. A = [[0, -3], [1, 5]].", "SOLVED", "determinant", R"({"A":[[0,-3],[1,5]]})",
       "det", {3}}, nullptr},
      // A value beside its name in any words: a sign, then words that describe it; a verb of
      // naming; an apposition; the value before its name; a size among the describing words.
      {{"A_1 := the matrix [[5, 1], [6, 3]]. Find the transpose of A_1.", "SOLVED", "matrix_transpose",
       R"({"A":[[5,1],[6,3]]})", "transpose", {5, 6, 1, 3}}, nullptr},
      {{"Let M = the matrix [[1, 2], [3, 4]]. Find the determinant of M.", "SOLVED", "determinant",
       R"({"A":[[1,2],[3,4]]})", "det", {-2}}, nullptr},
      {{"Write A for the matrix [[2, 1], [1, 3]]. Find det A.", "SOLVED", "determinant", R"({"A":[[2,1],[1,3]]})",
       "det", {5}}, nullptr},
      {{"Let A stand for [[2, 5], [1, 3]]. Find the inverse of A.", "SOLVED", "matrix_inverse",
       R"({"A":[[2,5],[1,3]]})", "inverse", {3, -5, -1, 2}}, nullptr},
      {{"Let A \u2261 [[2, 5], [1, 4]]. Find the trace of A.", "SOLVED", "matrix_trace", R"({"A":[[2,5],[1,4]]})",
       "trace", {6}}, nullptr},
      {{"A, the matrix [[1, 2], [0, 1]], is upper triangular. Compute A^5.", "SOLVED", "matrix_power",
       R"({"A":[[1,2],[0,1]],"k":5})", "power", {1, 10, 0, 1}}, nullptr},
      {{"Call (4, 5, 2) a. Find the norm of a.", "SOLVED", "vector_norm", R"({"v":[4,5,2]})", "norm",
       {std::sqrt(45.0)}}, nullptr},
      {{"Let A be the 2 \u00D7 2 matrix [[1, 2], [3, 4]]. Find the determinant of A.", "SOLVED", "determinant",
       R"({"A":[[1,2],[3,4]]})", "det", {-2}}, nullptr},
      // The verb before the name, said once for two namings, a naming in parentheses, "call"
      // again after "and": V U = [[-12, 16], [-9, -6]], the inverse of [[5, 0], [-4, -1]] is
      // [[1/5, 0], [-4/5, -1]], B A = [[3, 4], [1, 2]].
      {{"Denote by P the matrix [[4, 1], [1, 3]]. Is P positive definite?", "SOLVED", "positive_definiteness",
       R"({"A":[[4,1],[1,3]]})", "leading_minors", {4, 11}}, nullptr},
      {{"Let u stand for (1, -2, 3) and v for (4, 0, -1). Compute u \u00B7 v.", "SOLVED", "dot_product",
       R"({"u":[1,-2,3],"v":[4,0,-1]})", "dot", {1}}, nullptr},
      {{"Write U for [[-3, 1], [3, -4]] and V for [[0, -4], [6, 3]]. Find VU.", "SOLVED", "matrix_multiplication",
       R"({"A":[[0,-4],[6,3]],"B":[[-3,1],[3,-4]]})", "product", {-12, 16, -9, -6}}, nullptr},
      {{"Find the inverse of B (B := [[5, 0], [-4, -1]]).", "SOLVED", "matrix_inverse", R"({"A":[[5,0],[-4,-1]]})",
       "inverse", {0.2, 0, -0.8, -1}}, nullptr},
      {{"Call [[1, 2], [3, 4]] A and call [[0, 1], [1, 0]] B. Compute BA.", "SOLVED", "matrix_multiplication",
       R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "product", {3, 4, 1, 2}}, nullptr},
      // The same namings in parentheses of their own after the request, or after "being",
      // read as the plain namings are: x^2 - 4, det = -2, tr = 5; and the verb said once for
      // two values named by indices in subscript digits, their outer product v1 v2^T.
      {{"Find the characteristic polynomial of A (Denote by A the matrix [[-4, 6], [-2, 4]]).", "SOLVED",
       "characteristic_polynomial", R"({"A":[[-4,6],[-2,4]]})", "coefficients", {1, 0, -4}}, nullptr},
      {{"Find the determinant of M (Call the matrix [[1, 2], [3, 4]] M).", "SOLVED", "determinant",
       R"({"A":[[1,2],[3,4]]})", "det", {-2}}, nullptr},
      {{"Find the determinant of C (C := [[1, 2], [3, 4]]).", "SOLVED", "determinant", R"({"A":[[1,2],[3,4]]})",
       "det", {-2}}, nullptr},
      {{"Find the trace of B, B being the matrix [[1, 2], [3, 4]], please.", "SOLVED", "matrix_trace",
       R"({"A":[[1,2],[3,4]]})", "trace", {5}}, nullptr},
      {{"Call (0, 4, -2) v\u2081 and (-5, 0, 7) v\u2082. Compute v\u2081 v\u2082^T.", "SOLVED", "outer_product",
       R"({"u":[0,4,-2],"v":[-5,0,7]})", "outer", {0, 0, 0, -20, 0, 28, 10, 0, -14}}, nullptr},
      // An arrow over a name marks the vector of that name: (1, 2) . (3, -1) = 1.
      {{"Let the vectors a\u20D7 = (1, 2) and b\u20D7 = (3, -1). Find a\u20D7 \u00B7 b\u20D7.", "SOLVED", "dot_product",
       R"({"u":[1,2],"v":[3,-1]})", "dot", {1}}, nullptr},
      // Indexed names written together are their product, in the order written: A2 A1.
      {{"A\u2081 \u2261 [[1, 2], [3, 4]]. Consider the matrix A\u2082 = [[0, 1], [1, 0]]. Find A\u2082A\u2081.",
       "SOLVED", "matrix_multiplication", R"({"A":[[0,1],[1,0]],"B":[[1,2],[3,4]]})", "product", {3, 4, 1, 2}},
       nullptr},
      // A matrix pasted under its name on a line of its own, its rows one a line: det = 4.
      {{"A =\n2 -1 0\n-1 2 -1\n0 -1 2\nFind det(A).", "SOLVED", "determinant",
       R"({"A":[[2,-1,0],[-1,2,-1],[0,-1,2]]})", "det", {4}}, nullptr},
      {{"A = [[2, -1], [-1, 2]] Find det(A).", "SOLVED", "determinant", R"({"A":[[2,-1],[-1,2]]})", "det", {3}},
       nullptr},
      {{"Matrix A =\n[2, -1],\n[-1, 2]\nFind det(A).", "SOLVED", "determinant", R"({"A":[[2,-1],[-1,2]]})", "det",
       {3}}, nullptr},
      // The unknowns of a system are asked for, never given: v = 3, u = 5, in the order asked.
      {{"Find v, u if 2u = 10, 3u + v = 18.", "SOLVED", "solve_linear_system", R"({"A":[[0,2],[1,3]],"b":[10,18]})",
       "solution", {3, 5}}, nullptr},
      // An index written in subscript digits names what the question spells with it typed.
      {{"Let A\u2082 = [[1, 2], [3, 4]]. Find the determinant of A_2.", "SOLVED", "determinant",
       R"({"A":[[1,2],[3,4]]})", "det", {-2}}, nullptr},
      {{"Let B\u2082 = [[2, 1], [1, 1]]. Find the inverse of B2.", "SOLVED", "matrix_inverse",
       R"({"A":[[2,1],[1,1]]})", "inverse", {1, -1, -1, 2}}, nullptr},
      {{"If A = [[4, 0], [0, 9]], find A^{1/2}.", "SOLVED", "matrix_square_root", R"({"A":[[4,0],[0,9]]})", "sqrt",
       {2, 0, 0, 3}}, nullptr},
      // An exponent typed in superscripts: the inverse of [[7, 2], [3, 1]] (det 1).
      {{"Let A be the 2\u00D72 matrix [[7, 2], [3, 1]]. Find A\u207B\u00B9.", "SOLVED", "matrix_inverse",
       R"({"A":[[7,2],[3,1]]})", "inverse", {1, -2, -3, 7}}, nullptr},
      // An exponent is no name given a value.
      {{"Let k be the smallest integer with A^k = 0 for A = [[0, 1], [0, 0]]. Compute A^2.", "NEEDS_INPUT",
       "matrix_power", R"({"A":[[0,1],[0,0]],"k":2})", nullptr, {}}, nullptr},
      // What the question gives a name and the reader cannot read is said, quoted.
      {{"Let A be a matrix with rows (1, 2) and (3, 4). Find the trace of A.", "NEEDS_INPUT", "matrix_trace", "{}",
       nullptr, {}}, "the question gives A as 'a matrix with rows (1, 2) and (3, 4)'"},
      // What the question asks for by a name is its result.
      {{"Given vector v = <3, -4>, find a unit vector u in the direction of vector v.", "SOLVED", "unit_vector",
       R"({"v":[3,-4]})", "unit", {0.6, -0.8}}, nullptr},
      {{"Let A = [[16, 4], [4, 5]]. Compute the matrix L from the Cholesky decomposition A = L L^T.", "SOLVED",
       "cholesky", R"({"A":[[16,4],[4,5]]})", "L", {4, 0, 1, 2}}, nullptr},
      {{"Let A = [[1, 2], [3, 4]]. Find Q and R in the QR factorization of A.", "NEEDS_INPUT", "qr_decomposition",
       R"({"A":[[1,2],[3,4]]})", nullptr, {}}, nullptr},
      {{"Find Q and R for A = [[1, 2], [3, 4]].", "NEEDS_INPUT", "qr_decomposition", R"({"A":[[1,2],[3,4]]})",
       nullptr, {}}, nullptr},
      {{"Find L and U of [[2, 1], [4, 5]].", "NEEDS_INPUT", "lu_decomposition", R"({"A":[[2,1],[4,5]]})", nullptr,
       {}}, nullptr},
      {{"Fit y = mx + c to x = [1, 2, 3, 4] and y = [2, 4, 6, 8]", "SOLVED", "least_squares_line",
       R"({"x":[1,2,3,4],"y":[2,4,6,8]})", "slope", {2}}, nullptr},
      // A value the reader cannot read is blamed for its fault.
      {{"Let A = [[1, 2], [3, 4]. Find the determinant of A.", "NEEDS_INPUT", "determinant_2x2", "{}", nullptr, {}},
       "(the value of A, '[[1, 2], [3, 4]', is not closed by ']')"},
      {{"Let v = (1, 2, three). Find the norm of v.", "NEEDS_INPUT", "vector_norm", "{}", nullptr, {}},
       "(the entry 'three' of v is not a number)"},
      {{"Take w to be the vector (3, four). Find the norm of w.", "NEEDS_INPUT", "vector_norm", "{}", nullptr, {}},
       "(the entry 'four' of w is not a number)"},
      // The input of a name never given holds no other named value.
      {{"Find the inverse of the Matrix A using the Gauss-Jordan method B = [[3, -3, 4], [2, -3, 4], [0, -1, 1]]",
       "NEEDS_INPUT", "matrix_inverse", "{}", nullptr, {}}, "(the question never gives A a value)"},
      {{"Let A = [[1, 2], [3, 4]]. Find tr(C).", "NEEDS_INPUT", "matrix_trace", "{}", nullptr, {}},
       "(the question never gives C a value)"},
  };
  for (const Case& c : cases) {
    ask_test::expect_asked_forms(model, std::span(&c.form, 1));
    SCOPED_TRACE(c.form.question);
    const std::string message = text_of(ov::ask(model, c.form.question), "message");
    if (c.said != nullptr) EXPECT_NE(message.find(c.said), std::string::npos) << message;
    else EXPECT_EQ(message.find("never gives"), std::string::npos) << message;
    EXPECT_EQ(message.find("given twice"), std::string::npos) << message;
    EXPECT_EQ(message.find("in one step"), std::string::npos) << message;
  }
}

// A value the question names and never speaks of, by a name no input of the capability
// has, changes nothing: the question reads as it does without the naming. Where another reading that computes the
// quantity asked takes it (the secant method's x1), the question is asked back with it.
TEST(AskNames, ANamingTheQuestionDoesNotUseChangesNothing) {
  const ov::Model& model = linear_algebra_model();
  const char* namings[] = {"Let b = 7. ", "Let x0 = 5. ", "Let h = 0.5. ", "Let q = 7. ", "Let A = [[1, 1], [1, 1]]. "};
  const char* questions[] = {"Find a unit vector in the direction of (3, 4).",
                             "Compute the rank of [[1, 2], [2, 4]] please.",
                             "Give me the transpose of [[1, 2], [3, 4]] now."};
  struct Pair {
    std::string naming;
    const char* question;
  };
  std::vector<Pair> pairs = {
      // A naming whose name is no input of the capability, a function, a word of the
      // sentence, before a system written out.
      {"Let c = 7. ", "Solve the system 2x + y = 3, x - y = 0."},
      {"Let m = 2. ", "Solve x + y = 3, x - y = 1."},
      {"Let f(x) = x^2. ", "Find the determinant of [[1, 2], [3, 4]]."},
      {"Let g(x) = x^2 + 1. ", "Find the rank of [[1, 2], [2, 4]]."},
      {"Let p(x) = x^3 - 2. ", "Find the inverse of [[2, 1], [5, 3]]."},
      {"Let Let = 5. ", "Find the determinant of [[1, 2], [3, 4]]."},
      // Before questions a documented form alone reads, and a naming in the colon form.
      {"Let b = 5. ", "Find the nodes and weights of the 3-point Gauss-Legendre rule."},
      {"Let x = (1, 2, 3). ", "Estimate the derivative of the samples y = (0, 1, 4, 9, 16) with spacing h = 1."},
      {"Let n = 3. ",
       "Solve the 2-D Poisson equation with zero boundary values on the grid with h = 0.5 and f = [[1, 1], [1, 1]]."},
      {"k: 7. ", "Find the unit vector in the direction of (3, 4)."},
  };
  for (const char* q : questions)
    for (const char* naming : namings) pairs.push_back({naming, q});
  for (const Pair& p : pairs) {
    const ov::JsonValue plain = ov::ask(model, p.question);
    ASSERT_EQ(text_of(plain, "outcome"), "SOLVED") << p.question;
    const std::string named = p.naming + p.question;
    SCOPED_TRACE(named);
    const ov::JsonValue a = ov::ask(model, named);
    EXPECT_EQ(text_of(a, "outcome"), "SOLVED") << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), text_of(plain, "capability"));
    EXPECT_EQ(read_inputs(a), read_inputs(plain));
  }
  const ov::JsonValue newton =
      ov::ask(model, "Let x1 = 3. Use Newton's method to find a root of x^2 - 2 starting from 1.");
  EXPECT_EQ(text_of(newton, "outcome"), "SOLVED") << text_of(newton, "message");
  const ov::JsonValue secant = ov::ask(model, "Let x0 = 1 and x1 = 2. Find a root of x^2 - 3.");
  EXPECT_EQ(text_of(secant, "outcome"), "NEEDS_INPUT");
  EXPECT_EQ(text_of(secant, "capability"), "secant_root");
  EXPECT_EQ(read_inputs(secant), "coefficients = 1 0 -3; x0 = 1; x1 = 2; ");
}

// What a question says of its names is read as it says it: one value given twice alike is
// no conflict, a second name for a value leaves the first its value, a number named by an
// input's symbol is that input's where it is written, an index after "_" is the symbol's,
// a name is matched as typed (the matrix B is not the vector b), a name with an index is a
// name in a formula too ("v_1 + v_2"), and "solve" asks for the solution of the equation
// written. Sqrt 3 is the secant's root; the 3-point nodes are 0 and +-sqrt(3/5); [[2, 1],
// [1, 3]] x = (1, 2) at x = (1/5, 3/5).
TEST(AskNames, WhatTheQuestionSaysOfItsNamesIsRead) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* capability;
    const char* output;
    std::vector<double> numbers;
  } cases[] = {
      {"Let x0 = 2. Use the secant method on x^2 - 3 with x0 = 2 and x1 = 1.", "secant_root", "root",
       {std::sqrt(3.0)}},
      {"Let u = (1, 2, 3). Let v = u. Find the dot product of u and v.", "dot_product", "dot", {14}},
      {"Let u = (1, 2, 3). Let w = u. Find the cross product of u and w.", "cross_product", "cross", {0, 0, 0}},
      {"Let A = [[1, 2], [3, 4]]. Let B = A. Find the product of A and B.", "matrix_multiplication", "product",
       {7, 10, 15, 22}},
      {"Let n = 3. Find the nodes of the n-point Gauss-Legendre rule.", "gauss_legendre_rule", "nodes",
       {-std::sqrt(0.6), 0, std::sqrt(0.6)}},
      {"Let x_0 = 1.5 and x_1 = 2. Use the secant method on x^2 - 3.", "secant_root", "root", {std::sqrt(3.0)}},
      // A name with an index is a name in a formula too, its operands in the order written.
      {"Let v_1 = (1, 2) and v_2 = (3, 4). Find v_1 + v_2.", "vector_addition", "sum", {4, 6}},
      {"Let v_1 = (1, 2) and v_2 = (3, 5). Find v_2 - v_1.", "vector_subtraction", "difference", {2, 3}},
      // Data columns named in the plural fill the inputs of their symbols, and the number after
      // "at" is the point: the natural spline through (k, k^3) is 3.15 at 1.5.
      {"Let xs = (0, 1, 2, 3) and ys = (0, 1, 8, 27). Find the natural cubic spline value at 1.5.",
       "natural_cubic_spline", "value", {3.15}},
      {"Let B = [[2, 1], [1, 3]] and c = (1, 2). Solve B x = c.", "solve_linear_system", "solution", {0.2, 0.6}},
      // An unknown of another letter: the named vector is the right side, x among them.
      {"Let A = [[4, 1], [1, 3]] and x = (1, 2). Solve A y = x.", "solve_linear_system", "solution",
       {1.0 / 11, 7.0 / 11}},
      {"Let A = [[2, -1], [-1, 2]] and d = (1, 1). Solve A z = d.", "solve_linear_system", "solution", {1, 1}},
      // A request after a sentence that only names a matrix asks about it, as "Find the
      // determinant of [[1, 2], [3, 4]]." does, whether it names it or not.
      {"Let A = [[1, 2], [3, 4]]. Find the determinant.", "determinant", "det", {-2}},
      {"Let the matrix be A = [[1, 2, 3], [0, 1, 4], [5, 6, 0]]. Find its determinant.", "determinant", "det", {1}},
      {"A: [[1, 2], [3, 4]]. Find the determinant of A.", "determinant", "det", {-2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), "SOLVED") << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    expect_output_near(a, c.output, c.numbers);
  }
  // The value came to each input through the name the request gives it there, which the
  // page keeps, also where one name is given the other's value.
  const char* kept[][2] = {
      {"Let u = (1, 2, 3). Let v = u. Find the dot product of u and v.", R"({"u":"u","v":"v"})"},
      {"Let u = (1, 2, 3). Let w = u. Find the dot product of u and w.", R"({"u":"u","v":"w"})"},
      {"Let a = (1, 0, 0). Let c = a. Find the cross product of a and c.", R"({"u":"a","v":"c"})"},
  };
  for (const auto& c : kept) EXPECT_EQ(text_of(ov::ask(model, c[0]), "question_names"), c[1]) << c[0];
  // Two different values still conflict, by the question's name for them whichever input
  // they go to, and a name of another case is another name.
  struct Asked {
    const char* question;
    const char* said;
  } asked[] = {
      {"Let x0 = 2. Use the secant method on x^2 - 3 with x0 = 3 and x1 = 1.", "x0 is given twice, as 2 and 3"},
      {"Let u = (1, 2, 3) and u = (3, 2, 1). Find the norm of u.", "(u is given twice, as (1, 2, 3) and (3, 2, 1))"},
      {"Let u = (1, 2, 3), w = (4, 5, 6) and w = (7, 8, 9). Find u x w.",
       "(w is given twice, as (4, 5, 6) and (7, 8, 9))"},
      {"Let B = [[2, 1], [1, 3]]. Find the inverse of b.", "the question never gives b a value"},
  };
  for (const Asked& c : asked) {
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), "NEEDS_INPUT") << c.question;
    EXPECT_NE(text_of(a, "message").find(c.said), std::string::npos) << text_of(a, "message");
  }
}

// A value the engine refuses is blamed in the engine's own words, by the capability's
// symbols, also where the question's names place each value in the input of the other's
// name; beside them the answer tells the question's name for each, by which the page
// blames it (one renaming, the page's).
TEST(AskNames, ARefusedValueIsBlamedByItsSymbolBesideTheQuestionsName) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* message;
    const char* question_names;
  } cases[] = {
      {"Let A = [[1, 2], [3, 4]] and B = [[1, 2], [3, 4], [5]]. Find the trace of B.",
       "A: expected a rectangular matrix (rows of equal length).", R"({"A":"B"})"},
      {"Let B = [[5, 6], [7, 8]] and A = [[1, 1], [1, 1, 1]]. Compute B - A.",
       "B: expected a rectangular matrix (rows of equal length).", R"({"A":"B","B":"A"})"},
      {"Let M = [[1, 2, 3], [4, 5, 6]]. Find the inverse of M.", "Inverse of a square matrix: A must be square.",
       R"({"A":"M"})"},
      {"Let p = (1, 2) and q = (1, 2, 3). Find the dot product of p and q.",
       "Dot product of two vectors: u and v must have the same number of entries.", R"({"u":"p","v":"q"})"},
  };
  for (const Case& c : cases) {
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "outcome"), "INVALID_INPUT") << c.question;
    EXPECT_EQ(text_of(a, "message"), c.message) << c.question;
    EXPECT_EQ(text_of(a, "question_names"), c.question_names) << c.question;
  }
}

// A symbol before a colon names its value as before "=", for every reader; a word of the
// sentence before a colon names nothing.
TEST(AskNames, ASymbolBeforeAColonNamesAsBeforeAnEqualsSign) {
  const ov::Model& model = linear_algebra_model();
  const char* colon_and_equals[][2] = {
      {"Let n: 4. Use the midpoint rule with n subintervals to integrate x^2 from 0 to 2.",
       "Let n = 4. Use the midpoint rule with n subintervals to integrate x^2 from 0 to 2."},
      {"Compute A^k for A: [[1, 1], [0, 1]] and k: 3.", "Compute A^k for A = [[1, 1], [0, 1]] and k = 3."},
      {"Let A: [[1, 2], [3, 4]] and B: [[2, 0], [0, 4]]. Find the inverse of B.",
       "Let A = [[1, 2], [3, 4]] and B = [[2, 0], [0, 4]]. Find the inverse of B."},
      // A sentence of one naming alone opens the question, the request after it.
      {"n: 4. Use the midpoint rule to approximate the integral of x^2 from 0 to 2.",
       "n = 4. Use the midpoint rule to approximate the integral of x^2 from 0 to 2."},
      {"A: [[2, 1], [1, 3]]. Find the inverse of A.", "A = [[2, 1], [1, 3]]. Find the inverse of A."},
  };
  for (const auto& pair : colon_and_equals) {
    SCOPED_TRACE(pair[0]);
    const ov::JsonValue colon = ov::ask(model, pair[0]);
    const ov::JsonValue equals = ov::ask(model, pair[1]);
    EXPECT_EQ(text_of(colon, "outcome"), "SOLVED") << text_of(colon, "message");
    EXPECT_EQ(text_of(colon, "capability"), text_of(equals, "capability"));
    EXPECT_EQ(read_inputs(colon), read_inputs(equals));
  }
  const ov::JsonValue words = ov::ask(model, "Find the eigenvalues of the following matrix: [[2, 1], [1, 2]].");
  EXPECT_EQ(text_of(words, "outcome"), "SOLVED");
  EXPECT_EQ(text_of(words, "question_names"), "<absent>");
}

// Questions that an earlier release read better read at least as well: the noun a naming
// gives its value goes with it ("How long is u?" opens the length of u), data columns named
// by their symbols in capitals fill them, a number whose name a list writes as an entry is
// read by its naming ("on [0, L] with L = 2"), and the interval written out is the domain.
TEST(AskNames, NamedValuesReadWhereTheQuestionWritesThemAgain) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* capability;
    const char* inputs;
  } cases[] = {
      {"Let u be the vector (2, -3, 6). How long is u?", "vector_norm", "v = 2 -3 6; "},
      {"Let X = (1, 2, 4) and Y = (1, 4, 16). Use Lagrange interpolation to estimate the value at 3.",
       "lagrange_interpolation", "x = 1 2 4; y = 1 4 16; at = 3; "},
      // y spoken of again is y's own: its values go to y, not to x, whose list is x's.
      {"Let x = (1, 2, 4) and y = (1, 4, 16). Use Lagrange interpolation to estimate y at 3.",
       "lagrange_interpolation", "x = 1 2 4; y = 1 4 16; at = 3; "},
      {"Solve the one-dimensional Poisson problem with u(0) = u(L) = 0 on [0, L] with L = 2 and f = [2, 2, 2].",
       "poisson_1d", "f = 2 2 2; L = 2; "},
      // The interval a problem is solved on is its domain, never f: its length is L.
      {"Solve -u'' = 1 on [0, 1] with L = 1.", "poisson_1d", "L = 1; "},
      {"Solve -u'' = f on [0, 2] with f = (1, 1, 1).", "poisson_1d", "f = 1 1 1; L = 2; "},
  };
  for (const Case& c : cases) {
    const ov::JsonValue a = ov::ask(model, c.question);
    EXPECT_EQ(text_of(a, "capability"), c.capability) << c.question;
    EXPECT_EQ(read_inputs(a), c.inputs) << c.question;
  }
}

}  // namespace
}  // namespace la::ask_names_test
