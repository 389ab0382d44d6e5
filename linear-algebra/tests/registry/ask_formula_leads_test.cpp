// What a question writes leads: a quantity written as a formula goes to the capability that
// computes it, or, where none computes it in one step, to none (never to the capability of
// one of its parts); a value written in the question is the one used, whatever an earlier
// sentence names; a property no capability decides or settles opens no unrelated form; a
// method the question names, with every value read (a system of equations written out
// among them), is answered by that method's capability, or, where none computes what is
// asked and the result is exact, by the capability that computes it; and what is asked back
// says what is missing in the question's own words.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "la/registration.hpp"
#include "la_ask_answers.hpp"
#include "ov/ask.hpp"
#include "ov/json.hpp"

namespace la {
namespace ask_formula_leads_test {

using ask_test::text_of;
using ask_test::expect_output_near;

struct Case {
  const char* question;
  const char* outcome;
  const char* capability;  // "null" for none
  const char* said;        // a piece of the message, or nullptr
  const char* output;      // an output whose numbers are checked, or nullptr
  std::vector<double> numbers;
};

void expect_outcome(const Case& c) {
  SCOPED_TRACE(c.question);
  const ov::JsonValue a = ov::ask(linear_algebra_model(), c.question);
  const std::string message = text_of(a, "message");
  EXPECT_EQ(text_of(a, "outcome"), c.outcome) << message;
  EXPECT_EQ(text_of(a, "capability"), c.capability) << message;
  if (c.said != nullptr) {
    EXPECT_NE(message.find(c.said), std::string::npos) << message;
  }
  if (c.output != nullptr) expect_output_near(a, c.output, c.numbers);
}

TEST(AskFormulaLeads, TheFormulaWrittenLeadsOrNoneComputesIt) {
  const Case cases[] = {
      // tr(AB) = 11 is two steps: the trace of A alone (6) would answer another question.
      {"Let A = [[2, 3], [1, 4]] and B = [[1, 1], [0, 2]]. Evaluate tr(AB).", "OUT_OF_SCOPE", "null",
       "the question writes 'tr(AB)', which no capability of this model computes in one step", nullptr, {}},
      {"Let A = [[2, 3], [1, 4]] and B = [[1, 1], [0, 2]]. Compute 2A + B.", "OUT_OF_SCOPE", "null",
       "the question writes '2A + B'", nullptr, {}},
      {"Let u = (1, 2, 3) and v = (3, 2, 1). Compute ||u + v||.", "OUT_OF_SCOPE", "null",
       "the question writes '||u + v||'", nullptr, {}},
      {"Let A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]]. Find det(A) det(B).", "OUT_OF_SCOPE", "null",
       "the question writes 'det(A) det(B)', which no capability of this model computes in one step", nullptr, {}},
      // The eigenvectors of A^T are not those of A.
      {"Let A = [[1, 2], [3, 4]]. Find the eigenvectors of A^T.", "OUT_OF_SCOPE", "null",
       "the question asks for 'the eigenvectors of A^T'", nullptr, {}},
      // A name given a formula of the values stands for it: the trace of a product, or the
      // norm of a sum, is two steps; the formula alone is one.
      {"Let A = [[1, 2], [3, 4]] and B = [[0, 1], [1, 0]]. Let C = AB. Find the trace of C.", "OUT_OF_SCOPE", "null",
       "the question asks for 'the trace of (AB)'", nullptr, {}},
      {"Let u = (1, 2, 0), v = (0, 1, 3) and w = u + v. Find the norm of w.", "OUT_OF_SCOPE", "null",
       "the question asks for 'the norm of (u + v)'", nullptr, {}},
      // So does a name given the inverse in words: the trace of C^{-1}, never that of C.
      {"B is the inverse of C. Let C = [[2, 1], [1, 1]]. Find the trace of B.", "OUT_OF_SCOPE", "null",
       "the question asks for 'the trace of (C^{-1})'", nullptr, {}},
      // Also where the other name is given its value right there; B alone is the inverse,
      // [[3, 1], [1, 1]]^-1 = [[1, -1], [-1, 3]] / 2.
      {"B is the inverse of C = [[3, 1], [1, 1]]. Find the trace of B.", "OUT_OF_SCOPE", "null",
       "the question asks for 'the trace of (C^{-1})'", nullptr, {}},
      {"Let B be the inverse of C where C = [[2, 0], [0, 4]]. Find the eigenvalues of B.", "OUT_OF_SCOPE", "null",
       "the question asks for 'the eigenvalues of (C^{-1})'", nullptr, {}},
      {"B is the inverse of C = [[3, 1], [1, 1]]. Find B.", "SOLVED", "matrix_inverse", nullptr, "inverse",
       {0.5, -0.5, -0.5, 1.5}},
      {"Let A = [[2, 3], [1, 4]]. Find the determinant of A^2 where A is the matrix above.", "OUT_OF_SCOPE", "null",
       "the question asks for 'the determinant of A^2', which", nullptr, {}},
      {"Let u = (1, 2, 0) and v = (0, 1, 3). Let w = u x v. Find w.", "SOLVED", "cross_product", nullptr, "cross",
       {6, -3, 1}},
      // The length of a cross product is the parallelogram's area: |(6, -3, 1)| = sqrt(46);
      // of a difference, the distance between the two points: sqrt(4 + 0 + 4).
      {"Let u = (1, 2, 0), v = (0, 1, 3) and w = u x v. Find the norm of w.", "SOLVED", "parallelogram_area",
       nullptr, "area", {std::sqrt(46.0)}},
      {"Let u = (1, 2, 3) and v = (3, 2, 1). Compute ||u x v||.", "SOLVED", "parallelogram_area", nullptr, "area",
       {std::sqrt(96.0)}},
      {"Find the norm of u - v where u = (1, 2) and v = (4, 6).", "SOLVED", "distance_between_points", nullptr,
       "distance", {5}},
      {"Let u = (1, 2, 3) and v = (3, 2, 1). Find ||u - v||.", "SOLVED", "distance_between_points", nullptr,
       "distance", {std::sqrt(8.0)}},
      {"Find |(0, 0, 0) - (2, 3, 6)|.", "SOLVED", "distance_between_points", nullptr, "distance", {7}},
      // Braces group an exponent as parentheses do.
      {"Let B = [[2, 1], [1, 1]]. Find B^{-1}.", "SOLVED", "matrix_inverse", nullptr, "inverse", {1, -1, -1, 2}},
      {"Let A = [[2, 3], [1, 4]]. Find A^{T}.", "SOLVED", "matrix_transpose", nullptr, "transpose", {2, 1, 3, 4}},
      // "rank-1" and "rank 1" fill the k of "rank-k": diag(3, 1) keeps its larger part.
      {"Let k = 1. Find the rank-k approximation of [[3, 0], [0, 1]].", "SOLVED", "low_rank_approximation", nullptr,
       "approximation", {3, 0, 0, 0}},
      {"Find the rank-1 approximation of [[3, 0], [0, 1]].", "SOLVED", "low_rank_approximation", nullptr,
       "approximation", {3, 0, 0, 0}},
      {"Find the rank 1 approximation of [[3, 0], [0, 1]].", "SOLVED", "low_rank_approximation", nullptr,
       "approximation", {3, 0, 0, 0}},
      // A matrix norm by its index: ||A||_2 = sqrt(15 + sqrt(221)), ||A||_F = sqrt(30).
      {"Let A = [[1, 2], [3, 4]]. Find ||A||_2.", "SOLVED", "matrix_norms", nullptr, "norm2",
       {std::sqrt(15 + std::sqrt(221.0))}},
      {"Let A = [[1, 2], [3, 4]]. Find ||A||_F.", "SOLVED", "matrix_norms", nullptr, "frobenius", {std::sqrt(30.0)}},
      // The 2-norm in words is the spectral norm of a matrix, the length of a vector; the 2
      // is no value of the question.
      {"Let B = [[3, 4], [0, 0]]. Find the 2-norm of B.", "SOLVED", "matrix_norms", nullptr, "norm2", {5}},
      {"Let v = (3, 4). Find the 2-norm of v.", "SOLVED", "vector_norm", nullptr, "norm", {5}},
      // sqrt of a matrix is its square root, which takes no rank.
      {"Let A = [[4, 0], [0, 9]]. Compute sqrt(A).", "SOLVED", "matrix_square_root", nullptr, "sqrt", {2, 0, 0, 3}},
      // Squaring a matrix is its power 2, never its square root.
      {"Let A = [[1, 2], [3, 4]]. Square A.", "SOLVED", "matrix_power", nullptr, "power", {7, 10, 15, 22}},
      {"Let A = [[1, 2], [3, 4]]. Compute A squared.", "SOLVED", "matrix_power", nullptr, "power", {7, 10, 15, 22}},
      // Raised to a power is the matrix power, never the power method: [[1, 1], [0, 1]]^3 =
      // [[1, 3], [0, 1]]; a value of it none takes stays unplaced on that form.
      {"Raise [[1, 1], [0, 1]] to the power of 3.", "SOLVED", "matrix_power", nullptr, "power", {1, 3, 0, 1}},
      {"Raise [[2, 0], [0, 2]] to the power 4 with weight 0.25.", "NEEDS_INPUT", "matrix_power", "could not be placed",
       nullptr, {}},
      // A value of a named function as a term of a formula is two steps: p(3) = 10 alone
      // would answer another question.
      {"Let p(x) = x^2 + 1. Find p(3)^2.", "OUT_OF_SCOPE", "null",
       "the question asks for 'p(3)^2', which no capability of this model computes in one step", nullptr, {}},
      {"Let p(x) = x^2 + 1. Find p(2) + p(3).", "OUT_OF_SCOPE", "null", "the question asks for 'p(2) + p(3)'", nullptr,
       {}},
      // What no capability computes at all opens no form of another filled: the SVD's factors
      // (not a low-rank approximation), a problem in three dimensions (not the 2-D grid's).
      {"What is the SVD of [[2, 0], [0, 1]]?", "OUT_OF_SCOPE", "null",
       "the question asks for the SVD, which no capability of this model gives", nullptr, {}},
      // Spelled out too; the singular values asked of it are still the singular values'.
      {"Find the singular value decomposition of [[2, 0], [0, 1]].", "OUT_OF_SCOPE", "null",
       "the question asks for the singular value decomposition, which no capability of this model gives", nullptr, {}},
      {"Find the singular values in the singular value decomposition of [[2, 0], [0, 1]].", "NEEDS_INPUT",
       "singular_values", nullptr, nullptr, {}},
      {"Solve the 3-D Poisson equation with zero boundary values on the grid with h = 0.5 and f = [[1, 1], [1, 1]].",
       "OUT_OF_SCOPE", "null", "a problem in 3 dimensions, which no capability of this model treats", nullptr, {}},
      // Several formulas asked, their parts labelled as on a sheet: the first one's form, the
      // vector sum, saying what else is asked; never a product of the two vectors.
      {"Let u = (1, 3) and v = (-2, 4). Calculate (a) u + v; (b) 3u; (c) -v; and (d) u - v.", "NEEDS_INPUT",
       "vector_addition", "the question asks for several results, 'u + v' and then '3u; -v; and u - v'", nullptr,
       {}},
      // A unit vector orthogonal to two vectors is two steps, the cross product then its unit
      // vector: never the unit vector of one of them.
      {"What is the unit vector that is orthogonal to the plane containing (1, 2, 0) and (0, 1, 3)?", "OUT_OF_SCOPE",
       "null",
       "the question asks for 'the unit vector that is orthogonal to the plane containing (1, 2, 0) and (0, 1, 3)', "
       "which no capability of this model computes in one step",
       nullptr, {}},
  };
  for (const Case& c : cases) expect_outcome(c);
  // Those two steps are the alternatives offered.
  const ov::JsonValue refused =
      ov::ask(linear_algebra_model(), "Find a unit vector perpendicular to u = (1, 2, 0) and v = (0, 1, 3).");
  ASSERT_TRUE(refused.find("alternatives") != nullptr);
  std::vector<std::string> offered;
  for (const ov::JsonValue& a : refused.find("alternatives")->as_array()) offered.push_back(text_of(a, "capability"));
  EXPECT_EQ(offered, (std::vector<std::string>{"cross_product", "unit_vector"}));
}

TEST(AskFormulaLeads, AValueTheQuestionWritesIsTheValueUsed) {
  const Case cases[] = {
      // The matrices a sentence names for the rest of the question, the one asked about
      // used: Q^-1 = [[1/2, 0], [-1/2, 1]].
      {"We have matrices P = [[1, 2], [3, 4]] and Q = [[2, 0], [1, 1]]. Find the inverse of Q.", "SOLVED",
       "matrix_inverse", nullptr, "inverse", {0.5, 0, -0.5, 1}},
      {"Consider the matrices P = [[1, 2], [3, 4]] and Q = [[2, 0], [1, 1]]. Find the determinant of Q.", "SOLVED",
       "determinant", nullptr, "det", {2}},
      // A value an earlier sentence names and describes fills no input of a question that
      // writes its own: [[2, 1], [5, 3]]^-1 = [[3, -1], [-5, 2]], tr = 1 + 5 + 9.
      {"Let B = [[1, 2], [3, 4]] be the matrix from part (a). Now find the inverse of [[2, 1], [5, 3]].", "SOLVED",
       "matrix_inverse", nullptr, "inverse", {3, -1, -5, 2}},
      {"Let M = [[2, 0], [0, 3]] denote the stiffness matrix. Compute the trace of [[1, 2, 3], [4, 5, 6], [7, 8, 9]].",
       "SOLVED", "matrix_trace", nullptr, "trace", {15}},
      {"Given v = (1, 1), find the magnitude of (6, 8).", "SOLVED", "vector_norm", nullptr, "norm", {10}},
      // A prime is part of the name: A' is not A.
      {"Let A' = [[1, 2], [3, 4]] and A = [[5, 6], [7, 8]]. Find the trace of A'.", "SOLVED", "matrix_trace", nullptr,
       "trace", {5}},
      {"Let A' = [[1, 2], [3, 4]] and A = [[5, 6], [7, 8]]. Find the trace of A.", "SOLVED", "matrix_trace", nullptr,
       "trace", {13}},
  };
  for (const Case& c : cases) expect_outcome(c);
}

TEST(AskFormulaLeads, APropertyNoCapabilityDecidesOpensNoUnrelatedForm) {
  const Case cases[] = {
      {"Is Q = [[0, 1], [1, 0]] an orthogonal matrix?", "OUT_OF_SCOPE", "null",
       "the question asks whether a value is 'an orthogonal matrix', which no capability of this model decides",
       nullptr, {}},
      {"Is the matrix [[1, 2], [2, 1]] symmetric?", "OUT_OF_SCOPE", "null",
       "the question asks whether a value is 'symmetric', which no capability of this model decides", nullptr, {}},
      // The capability whose result the property names, or whose result settles it, is offered.
      {"Is [[1, 2], [2, 4]] full rank?", "NEEDS_INPUT", "matrix_rank",
       "the question asks for a yes or no, which this capability does not give", nullptr, {}},
      {"Is the system x + y = 2, x + y = 3 consistent?", "NEEDS_INPUT", "linear_system_classification",
       "the question asks whether a value is 'consistent', which no capability of this model decides", nullptr, {}},
  };
  for (const Case& c : cases) expect_outcome(c);
}

TEST(AskFormulaLeads, AMethodNamedWithEveryValueReadIsAnswered) {
  const Case cases[] = {
      // "Subtract u from v" asks for v - u.
      {"Let u = (1, 2, 3) and v = (4, 5, 6). Subtract u from v.", "SOLVED", "vector_subtraction", nullptr,
       "difference", {3, 3, 3}},
      {"Subtract [[1, 2], [3, 4]] from [[5, 6], [7, 8]].", "SOLVED", "matrix_subtraction", nullptr, "difference",
       {4, 4, 4, 4}},
      // The midpoints 1/4, 3/4, 5/4, 7/4 of [0, 2], each squared, times 1/2.
      {"Use the midpoint rule with n = 4 to approximate the integral of x^2 from 0 to 2.", "SOLVED", "midpoint_rule",
       nullptr, "integral", {2.625}},
      {"Use the bisection method to approximate the root of x^2 - 2 on [1, 2].", "SOLVED", "bisection_root", nullptr,
       "root", {std::sqrt(2.0)}},
      // Three equations: x + 2y + z = 4, 2x + y + z = 5, x + y + 2z = 6 at (5/4, 1/4, 9/4).
      {"Solve the system x + 2y + z = 4, 2x + y + z = 5, x + y + 2z = 6 using matrix methods.", "SOLVED",
       "solve_linear_system", nullptr, "solution", {1.25, 0.25, 2.25}},
      // No capability solves by the inverse: the exact solution is the one every method gives.
      {"Solve the system x + 2y + z = 4, 2x + y + z = 5, x + y + 2z = 6 by the matrix inverse method.", "SOLVED",
       "solve_linear_system", nullptr, "solution", {1.25, 0.25, 2.25}},
      // A method named before what it is used for ("Use M to solve ...") says only how, as
      // one named after it does; a method a capability is named for keeps that capability. x + y = 3, x - y = 1 at (2, 1); x + y + z = 6, x - y = 0,
      // y + z = 5 at (1, 1, 4).
      {"Use the matrix inverse method to solve x + y = 3, x - y = 1.", "SOLVED", "solve_linear_system", nullptr,
       "solution", {2, 1}},
      {"Use Cramer's rule to solve x + y + z = 6, x - y = 0, y + z = 5.", "SOLVED", "solve_3x3_system", nullptr,
       "solution", {1, 1, 4}},
      // The determinant is one number however it is expanded: -2, -5 for the 3 x 3, and -6.
      {"Find the determinant of [[1, 2], [3, 4]] by the cofactor expansion method.", "SOLVED", "determinant", nullptr,
       "det", {-2}},
      {"Find the determinant of [[1, 2, 0], [3, 4, 1], [0, 1, 2]] by the cofactor expansion method.", "SOLVED",
       "determinant", nullptr, "det", {-5}},
      {"Use the cofactor expansion method to find the determinant of [[4, 3], [6, 3]].", "SOLVED", "determinant",
       nullptr, "det", {-6}},
      // A method named by its words alone, without "method", says as little.
      {"Use cofactor expansion to find the determinant of [[1, 2], [3, 4]].", "SOLVED", "determinant", nullptr,
       "det", {-2}},
      {"Find the determinant of [[1, 2], [3, 4]] using cofactor expansion.", "SOLVED", "determinant", nullptr, "det",
       {-2}},
      {"Compute the determinant of [[2, 0, 1], [1, 3, 2], [1, 1, 2]] by row reduction.", "SOLVED", "determinant",
       nullptr, "det", {6}},
      {"Solve the system 2x + y = 5, x - y = 1 using Gaussian elimination.", "SOLVED", "solve_linear_system", nullptr,
       "solution", {2, 1}},
      {"Solve the system 2x + y = 5, x - y = 1.", "SOLVED", "solve_linear_system", nullptr, "solution", {2, 1}},
      {"Use the conjugate gradient method to solve 4x + y = 1, x + 3y = 2.", "SOLVED", "conjugate_gradient", nullptr,
       "solution", {1.0 / 11, 7.0 / 11}},
      // The interpolating polynomial through (0, 1), (1, 3), (2, 7) is 1 + x + x^2, whichever
      // method builds it; the Lagrange capability gives a value at a point, not it.
      {"Find the interpolating polynomial through (0, 1), (1, 3), (2, 7).", "SOLVED", "interpolating_polynomial",
       nullptr, "coefficients", {1, 1, 1}},
      {"Find the interpolating polynomial through (0, 1), (1, 3), (2, 7) using the Lagrange method.", "SOLVED",
       "interpolating_polynomial", nullptr, "coefficients", {1, 1, 1}},
      // A result computed in floating point is its method's: another method named stays a
      // word the capability does not mention.
      {"Find the QR decomposition of [[1, 2], [3, 4]] using the Gram-Schmidt method.", "NEEDS_INPUT",
       "qr_decomposition", "the question asks about 'gram', which this capability does not mention", nullptr, {}},
      // The power method's eigenvalue is its dominant one: (5 + sqrt 5) / 2.
      {"Use the power method to find the eigenvalue of [[2, 1], [1, 3]].", "SOLVED", "power_iteration", nullptr,
       "eigenvalue", {(5 + std::sqrt(5.0)) / 2}},
  };
  for (const Case& c : cases) expect_outcome(c);
}

// A question asked back names the word a student would add, and a look-alike capability
// only where the question's words point to it too: a rotation is no Poisson equation, though
// both take a vector and a number.
TEST(AskFormulaLeads, AQuestionAskedBackNamesNoUnrelatedCapability) {
  struct Message {
    const char* question;
    const char* capability;
    const char* said;
    const char* unsaid;
  } cases[] = {
      {"Rotate (1, 0) by 90 degrees.", "rotate_vector_2d", "the question does not say 'plane', which names this capability",
       "Poisson"},
      {"Multiply [[1, 2], [3, 4]] by [[0, 1], [1, 0]].", "matrix_multiplication",
       "the question does not say 'product', which names this capability", "Difference of two matrices"},
      // The question's own words point to a look-alike here ("derivative"): it is still not
      // named.
      {"Estimate the derivative of x^3 at x = 2 using h = 0.01.", "numerical_derivative",
       "the question does not say 'difference', which names this capability", "Horner"},
  };
  for (const Message& m : cases) {
    SCOPED_TRACE(m.question);
    const ov::JsonValue a = ov::ask(linear_algebra_model(), m.question);
    const std::string message = text_of(a, "message");
    EXPECT_EQ(text_of(a, "outcome"), "NEEDS_INPUT") << message;
    EXPECT_EQ(text_of(a, "capability"), m.capability);
    EXPECT_NE(message.find(m.said), std::string::npos) << message;
    EXPECT_EQ(message.find(m.unsaid), std::string::npos) << message;
  }
}

}  // namespace ask_formula_leads_test
}  // namespace la
