// Methods named and forms offered, on the whole model: a method the question names is the
// capability used or offered, never a neighbour that takes the same values, and the form
// offered computes what is asked, each value in its own input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "la/registration.hpp"
#include "la_ask_answers.hpp"
#include "ov/ask.hpp"
#include "ov/json.hpp"

namespace la::ask_methods_test {
namespace {

using ask_test::AskedForm;
using ask_test::expect_asked_forms;
using ask_test::text_of;
using ask_test::expect_output_near;

// A method the question names is the capability used or offered, never a neighbour that
// takes the same values: Newton's method is not the secant method, the Jacobi method used
// to solve a system is the Jacobi iteration, not the eigenvalues by Jacobi rotations;
// where the method's capability does not compute what is asked, the one that does stays.
// Roots and eigenvalues are closed forms: x^3 - 2x - 5 has its real root at
// 2.0945514815423265 (Newton's own example), [[2, 1], [1, 3]] its larger eigenvalue at
// (5 + sqrt 5) / 2.
TEST(ModelAsk, AMethodTheQuestionNamesIsTheCapabilityUsedOrOffered) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* outcome;     // nullptr: asked back or answered, by this capability
    const char* capability;
    const char* output;      // an output whose numbers are checked, or nullptr
    std::vector<double> numbers;
  } cases[] = {
      // The system written out fills A and b: x = y = z = 1.
      {"Use the Jacobi method to solve 10x + y + z = 12, x + 10y + z = 12, x + y + 10z = 12.", "SOLVED",
       "jacobi_iteration", "solution", {1, 1, 1}},
      // The equation "Ax" beside "= b" is no symbol asked: x = 1/11, y = 7/11.
      {"Solve Ax = b by the Jacobi method, where A = [[4, 1], [1, 3]] and b = (1, 2).", "SOLVED",
       "jacobi_iteration", "solution", {1.0 / 11, 7.0 / 11}},
      {"Use the Jacobi method to find the eigenvalues of [[2, 1], [1, 2]].", "SOLVED", "symmetric_eigenvalues",
       "eigenvalues", {1, 3}},
      // 4x + y = 1, x + 3y = 2: x = 1/11, y = 7/11.
      {"Use Gauss-Seidel to solve 4x + y = 1, x + 3y = 2.", "SOLVED", "gauss_seidel", "solution",
       {1.0 / 11, 7.0 / 11}},
      {"Use the Gauss\u2013Seidel method to solve Ax = b with A = [[4, 1], [1, 3]] and b = (1, 2).", "SOLVED",
       "gauss_seidel", "solution", {1.0 / 11, 7.0 / 11}},
      // Named before a colon, or before a comma with the equations joined by ";": 4x + y = 6,
      // x + 3y = 7 at (1, 2); 2x + y = 6, x + 3y = 7 at (11/5, 8/5).
      {"Gauss-Seidel: solve 4x + y = 6, x + 3y = 7.", "SOLVED", "gauss_seidel", "solution", {1, 2}},
      {"Using Gauss-Seidel, solve 4x + y = 6; x + 3y = 7.", "SOLVED", "gauss_seidel", "solution", {1, 2}},
      {"Cramer's rule: solve 2x + y = 6, x + 3y = 7.", "SOLVED", "solve_2x2_system", "solution", {2.2, 1.6}},
      {"Let x0 = 1. Use Newton's method to find a root of x^2 - 2 starting from 3.", nullptr, "newton_root", nullptr,
       {}},
      {"Find a root of x^3 - 2x - 5 by Newton's method starting at 2.", "SOLVED", "newton_root", "root",
       {2.0945514815423265}},
      {"Apply Newton's method to p(x) = x^2 - 2 with initial guess 1.", "NEEDS_INPUT", "newton_root", nullptr, {}},
      {"Use the secant method to find a root of x^2 - 2 with x0 = 1 and x1 = 2.", "SOLVED", "secant_root", "root",
       {std::sqrt(2.0)}},
      {"Use the power method to find the dominant eigenvalue of [[2, 1], [1, 3]].", "SOLVED", "power_iteration",
       "eigenvalue", {(5 + std::sqrt(5.0)) / 2}},
      // A method named by a possessive is that method: 10x + 2y = 12, x + 5y = 6 at x = y = 1.
      {"Use Jacobi's method on the system 10x + 2y = 12, x + 5y = 6.", "SOLVED", "jacobi_iteration", "solution",
       {1, 1}},
      // Steps counted out apply the method they are steps of, which asks back for the count
      // it does not take (below), never the power of a matrix.
      {"Do three iterations of the power method on [[2, 1], [1, 2]].", "NEEDS_INPUT", "power_iteration", nullptr, {}},
      // A tolerance no tighter than the iteration's own changes nothing it computes, whether
      // the question names it in a sentence a form leaves out or in its request.
      {"Let A = [[2, 1], [1, 2]] and tol = 1e-6. Use the power method to find the dominant eigenvalue of A.",
       "SOLVED", "power_iteration", "eigenvalue", {3}},
      {"Use Newton's method on f(x) = x^2 - 5 with x0 = 2 and tol = 1e-8.", "SOLVED", "newton_root", "root",
       {std::sqrt(5.0)}},
      // A method named for a result it does not give leaves the result's capability; a
      // purpose no capability has is no reason to doubt the method.
      {"Find the QR decomposition of [[1, 2], [3, 4]] using the Gram-Schmidt method.", "NEEDS_INPUT",
       "qr_decomposition", nullptr, {}},
      {"Use the CSR format to store [[1, 0, 2], [0, 0, 3], [4, 5, 0]].", "SOLVED", "csr_format", "data",
       {1, 2, 3, 4, 5}},
      // A method named in a sentence that requests nothing, lecture notes and their formulas of
      // names, is no request: the asked quantity's capability answers, det [[1, 2], [3, 5]] =
      // -1 with its inverse [[-5, 2], [3, -1]], det [[2, 1], [4, 5]] = 6. Named as a heading,
      // or referred back to by the request, the method is the one asked for.
      {"Recall the LU factorization. Find det A for A = [[1, 2], [3, 5]].", "SOLVED", "determinant", "det", {-1}},
      {"We studied the QR factorization last week. Find the inverse of A = [[1, 2], [3, 5]].", "SOLVED",
       "matrix_inverse", "inverse", {-5, 2, 3, -1}},
      {"In lecture we covered the LU factorization A = LU, where L is lower triangular and U is upper triangular. "
       "Find det A for A = [[2, 1], [4, 5]].",
       "SOLVED", "determinant", "det", {6}},
      {"In Section 2.5 we introduced the LU factorization, which writes A as the product of a lower triangular matrix "
       "L and an upper triangular matrix U. Compute the determinant of A = [[2, 1], [4, 5]].",
       "SOLVED", "determinant", "det", {6}},
      {"Find det A for A = [[1, 2], [3, 5]]. Recall the LU factorization.", "SOLVED", "determinant", "det", {-1}},
      // Notes that write a system and a formula beside a request of another quantity leave the
      // request its own capability where leaving them out solves nothing: the determinant's
      // form holds A, never the system's.
      {"Recall from lecture 7 that an m x n matrix A has m rows and n columns, and that the entry a_ij "
       "sits in row i and column j. The flows below were measured in the laboratory session of the third "
       "week, and each reading was checked twice by a different student. A system Ax = b with an "
       "invertible A has the one solution x = A^{-1} b, so 2x + y = 3 and x - y = 0 give x = 1. Remember "
       "that exact fractions are preferred throughout, since a single rounding error early on can change "
       "the final answer completely. With u = (1, 2) and v = (3, 4) the dot product u . v is 11, and the "
       "matrix [[1, 3], [2, 4]] holds them as columns. Every quantity is expressed in the same units, so "
       "no conversion is needed before the computation begins. Recall that, for example, the matrix\n[1 "
       "2]\n[3 4]\nhas determinant -2.\nThe flows below were measured in the laboratory session of the "
       "third week, and each reading was checked twice by a different student. Write A for [[4, 0, 1], "
       "[3, 2, 1], [0, 6, 1]]. Find the determinant of A.",
       nullptr, "determinant", nullptr, {}},
      {"Jacobi method. Solve 4x + y = 6, x + 3y = 7.", nullptr, "jacobi_iteration", nullptr, {}},
      // Named in passing, a method still settles how the capability that answers reads the
      // question, which without it would ask back which method finds the root sqrt 2.
      {"The bisection method halves the interval each step. Find a root of x^2 - 2 on [1, 2].", "SOLVED",
       "bisection_root", "root", {std::sqrt(2.0)}},
      // It chooses among the capabilities the request offers (the eigenvalues of [[2, 1], [1,
      // 2]] are 1 and 3), never one that gives only a part of what is asked: the power method
      // finds the dominant eigenvalue alone.
      {"Recall the QR algorithm for eigenvalues. Find the eigenvalues of [[2, 1], [1, 2]].", "SOLVED",
       "general_eigenvalues", "eigenvalues", {1, 3}},
      {"Recall the power method from class. Find the eigenvalues of [[2, 0], [0, 3]].", "AMBIGUOUS", "null", nullptr,
       {}},
      {"Recall the Jacobi method. Use it to solve 4x + y = 6, x + 3y = 7.", nullptr, "jacobi_iteration", nullptr, {}},
      // A method that is how a capability computes, not its name, still picks it after
      // namings: Cramer's rule is the 2 x 2 system's (det 5, x = 1/5, y = 3/5), and its
      // system, as the iterations', is the sentence after the namings.
      {"Let A = [[2, 1], [1, 3]] and b = (1, 2). Solve A x = b by Cramer's rule.", "SOLVED", "solve_2x2_system",
       "det", {5}},
      {"Let A = [[3, 1], [1, 2]] and b = (9, 8). Solve A x = b using Cramer's rule.", "SOLVED", "solve_2x2_system",
       "solution", {2, 3}},
      {"Let A = [[3, 1], [1, 2]] and b = (9, 8). Use Cramer's rule.", "SOLVED", "solve_2x2_system", "solution",
       {2, 3}},
      {"Let M = [[4, 1], [1, 3]] and d = (1, 2). Solve the system M x = d by the Jacobi method.", "SOLVED",
       "jacobi_iteration", "solution", {1.0 / 11, 7.0 / 11}},
      // "at x = ..." gives the point, whatever the points and the name of the data:
      // p(t) = 1 + 3.5t - 1.5t^2 through (0, 1), (1, 3), (2, 2); p(t) = t^2 + 1 through
      // (0, 1), (1, 2), (2, 5); the line from (1, 2) to (3, 3); the natural spline through
      // (0, 0), (1, 1), (2, 0) is symmetric about 1, so S(1.5) = S(0.5) = 11/16.
      {"Use Lagrange interpolation through the points (0, 1), (1, 3), (2, 2) to estimate the value at x = 0.5.",
       "SOLVED", "lagrange_interpolation", "value", {2.375}},
      {"Use Lagrange interpolation through the points (0, 1), (1, 2), (2, 5) to estimate the value at x = 1.5.",
       "SOLVED", "lagrange_interpolation", "value", {3.25}},
      {"Let s = (0, 1, 2) and t = (1, 2, 5). Use Lagrange interpolation through s and t to estimate the value at "
       "x = 0.5.",
       "SOLVED", "lagrange_interpolation", "value", {1.25}},
      {"Use linear interpolation on the points (0, 0), (1, 2), (3, 3) to estimate the value at x = 2.5.", "SOLVED",
       "linear_interpolation", "value", {2.75}},
      {"Let y = 3. Use linear interpolation on the points (0, 0), (1, 2), (3, 3) to estimate the value at x = 2.",
       "SOLVED", "linear_interpolation", "value", {2.5}},
      {"Use a natural cubic spline through the points (0, 0), (1, 1), (2, 0) to estimate the value at x = 1.5.",
       "SOLVED", "natural_cubic_spline", "value", {0.6875}},
      // "y at 3" asks the data's value there: t^2 through (1, 1), (2, 4), (4, 16).
      {"Let x = (1, 2, 4) and y = (1, 4, 16). Use Lagrange interpolation to estimate y at 3.", "SOLVED",
       "lagrange_interpolation", "value", {9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(model, c.question);
    if (c.outcome != nullptr) {
      EXPECT_EQ(text_of(a, "outcome"), c.outcome) << text_of(a, "message");
    }
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    if (c.output == nullptr) continue;
    expect_output_near(a, c.output, c.numbers);
  }
}

// The form offered computes what is asked: "Determine whether ... is positive definite"
// leads to the test of definiteness, in any of the verbs that ask it; and a prefilled form
// holds each value in its own input, a polynomial's coefficients in the order the input
// declares, an interval's ends in its ends, points (x, y) pairwise in x and y, and nothing
// where the capability has no input for a value. Where every input is read, the question is
// solved; the values are closed forms.
TEST(ModelAsk, TheFormOfferedComputesWhatIsAsked) {
  const ov::Model& model = linear_algebra_model();
  // The real root of x^3 - x - 2 by Cardano's formula.
  const double cardano = std::cbrt(1 + std::sqrt(26.0 / 27.0)) + std::cbrt(1 - std::sqrt(26.0 / 27.0));
  const AskedForm cases[] = {
      {"Determine whether [[4, 2], [2, 3]] is positive definite.", "SOLVED", "positive_definiteness",
       R"({"A":[[4,2],[2,3]]})", "leading_minors", {4, 8}},
      {"Check whether [[2, -1], [-1, 2]] is positive definite.", "SOLVED", "positive_definiteness",
       R"({"A":[[2,-1],[-1,2]]})", "leading_minors", {2, 3}},
      {"Decide if [[1, 2], [2, 1]] is positive definite.", "SOLVED", "positive_definiteness", R"({"A":[[1,2],[2,1]]})",
       "leading_minors", {1, -3}},
      {"Test whether A = [[1, 1], [1, 1]] is positive definite.", "SOLVED", "positive_definiteness",
       R"({"A":[[1,1],[1,1]]})", "leading_minors", {1, 0}},
      // h = 1/2: (1/2)(4 + 1/16 + 9/16 + 25/16 + 49/16) = 37/8.
      {"Use the midpoint rule with n = 4 on x^2 + 1 over [0, 2].", "SOLVED", "midpoint_rule",
       R"({"coefficients":[1,0,1],"a":0.0,"b":2.0,"n":4.0})", "integral", {37.0 / 8}},
      {"Use bisection on x^3 - x - 2 over [1, 2].", "SOLVED", "bisection_root",
       R"({"coefficients":[1,0,-1,-2],"a":1.0,"b":2.0})", "root", {cardano}},
      {"Apply the bisection method to f(x) = x^2 - 2 between 1 and 2.", "SOLVED", "bisection_root",
       R"({"coefficients":[1,0,-2],"a":1.0,"b":2.0})", "root", {std::sqrt(2.0)}},
      {"Use Newton's method on x^3 - x - 2 = 0 starting at x0 = 2.", "SOLVED", "newton_root",
       R"({"coefficients":[1,0,-1,-2],"x0":2.0})", "root", {cardano}},
      // 10x + y + z = 12, 2x + 10y + z = 13, 2x + 2y + 10z = 14 at (1, 1, 1).
      {"Employ the Gauss-Seidel method solve the system 10x+y+z=12, 2x+10y+z=13, 2x+2y+10z=14", "SOLVED",
       "gauss_seidel", R"({"A":[[10,1,1],[2,10,1],[2,2,10]],"b":[12,13,14]})", "solution", {1, 1, 1}},
      // (2 + 3)/2 + (3 + 6)/2 + (6 + 11)/2.
      {"Use the trapezoidal rule on the data (0, 2), (1, 3), (2, 6), (3, 11).", "SOLVED", "trapezoid_rule",
       R"({"x":[0,1,2,3],"y":[2,3,6,11]})", "integral", {15.5}},
      // (0 + 4 + 4)/3.
      {"Use Simpson's rule on the data (0, 0), (1, 1), (2, 4).", "SOLVED", "simpson_rule", R"({"x":[0,1,2],"y":[0,1,4]})",
       "integral", {8.0 / 3}},
      // The number of points written into the method's name is its n: 2 points are exact to
      // degree 3 (4 + 2) but not for x^4 (2 (1/sqrt 3)^4 = 2/9, not 2/5).
      {"Use 2-point Gauss-Legendre quadrature to integrate x^3 + x from 0 to 2.", "SOLVED", "gauss_legendre_integral",
       R"({"coefficients":[1,0,1,0],"a":0.0,"b":2.0,"n":2})", "integral", {6}},
      {"Use 2-point Gauss-Legendre quadrature on x^4 over [-1, 1].", "SOLVED", "gauss_legendre_integral",
       R"({"coefficients":[1,0,0,0,0],"a":-1.0,"b":1.0,"n":2})", "integral", {2.0 / 9}},
      {"Let b = 3. Use the 3-point Gauss-Legendre quadrature to integrate x^2 from 0 to b.", "SOLVED",
       "gauss_legendre_integral", R"({"coefficients":[1,0,0],"a":0.0,"b":3.0,"n":3})", "integral", {9}},
      // "Integrate" asks for the integral; the polynomial after it is what it acts on.
      {"Integrate x^3 + x from 0 to 2 using 2-point Gauss-Legendre quadrature.", "SOLVED", "gauss_legendre_integral",
       R"({"coefficients":[1,0,1,0],"a":0.0,"b":2.0,"n":2})", "integral", {6}},
      // h = 3/2, midpoints -1/4 and 5/4: (3/2)(-113/64 - 83/64) = -147/32.
      {"Integrate f(x) = x^3 - x - 2 from x = -1 to x = 2 by the midpoint rule with n = 2.", "SOLVED", "midpoint_rule",
       R"({"coefficients":[1,0,-1,-2],"a":-1.0,"b":2.0,"n":2.0})", "integral", {-147.0 / 32}},
      // An interval's end written as a name is that name's value; an interval from 0 to the
      // length a capability takes restates it. h = 1/2: u = x(2 - x)/2 at 1/2, 1, 3/2.
      {"Use the midpoint rule with n = 4 on x^2 + 1 over [0, b] with b = 2.", "SOLVED", "midpoint_rule",
       R"({"coefficients":[1,0,1],"a":0.0,"b":2.0,"n":4.0})", "integral", {37.0 / 8}},
      {"Solve the 1-D Poisson equation -u'' = f with zero boundary values on [0, L] with L = 2 and f = (1, 1, 1).",
       "SOLVED", "poisson_1d", R"({"f":[1,1,1],"L":2.0})", "u", {0.375, 0.5, 0.375}},
      {"Solve the Poisson equation -u'' = f on [1, L] with L = 3 and f = (1, 2, 1).", "NEEDS_INPUT", "poisson_1d",
       R"({"f":[1,2,1],"L":3.0})", nullptr, {}},
      // A factorization named for solving a system: the solver that works by it, A and b
      // filled as the solve forms fill them.
      {"Use LU decomposition to solve x + 2y = 5, 3x + 4y = 6.", "SOLVED", "solve_linear_system",
       R"({"A":[[1,2],[3,4]],"b":[5,6]})", "solution", {-4, 4.5}},
      // The method named after "Using", "Apply" or "By", before the request; "Gauss
      // elimination" is Gaussian elimination, never the Gauss-Seidel iteration.
      {"Using LU decomposition, solve x + 2y = 5, 3x + 4y = 6.", "SOLVED", "solve_linear_system",
       R"({"A":[[1,2],[3,4]],"b":[5,6]})", "solution", {-4, 4.5}},
      {"Using Gauss elimination solve: 2x1 + x2 + x3 = 10, 3x1 + 2x2 + 3x3 = 18, x1 + 4x2 + 9x3 = 16", "SOLVED",
       "solve_linear_system", R"({"A":[[2,1,1],[3,2,3],[1,4,9]],"b":[10,18,16]})", "solution", {7, -9, 5}},
      {"Apply LU decomposition to solve x + 2y = 5, 3x + 4y = 6.", "SOLVED", "solve_linear_system",
       R"({"A":[[1,2],[3,4]],"b":[5,6]})", "solution", {-4, 4.5}},
      {"By Cramer's rule, solve 2x + y = 5, 4x + 5y = 19.", "SOLVED", "solve_2x2_system",
       R"({"A":[[2,1],[4,5]],"b":[5,19]})", "solution", {1, 3}},
      // A method no capability uses to solve: the form of the solver, its values read, never
      // that of a capability the method's words bring up (the Poisson grid, the conjugate
      // gradient).
      {"Solve 2x + y = 5, 4x + 5y = 19 using Gauss-Jordan elimination.", "NEEDS_INPUT", "solve_linear_system",
       R"({"A":[[2,1],[4,5]],"b":[5,19]})", nullptr, {}},
      {"Using the Gauss-Jordan method, solve 2x + y = 5, 4x + 5y = 19.", "NEEDS_INPUT", "solve_linear_system",
       R"({"A":[[2,1],[4,5]],"b":[5,19]})", nullptr, {}},
      {"Solve using Gauss-Jordan elimination: x + y = 3, 2x + 3y = 8.", "NEEDS_INPUT", "solve_linear_system",
       R"({"A":[[1,1],[2,3]],"b":[3,8]})", nullptr, {}},
      // Named first or last, a method no capability uses opens the same form.
      {"Using the norm, normalize v = (3, 4).", "NEEDS_INPUT", "unit_vector", R"({"v":[3,4]})", nullptr, {}},
      {"Normalize v = (3, 4) using the norm.", "NEEDS_INPUT", "unit_vector", R"({"v":[3,4]})", nullptr, {}},
      // Said with the method first, the asked result opens the sentence: it is still no value
      // the question should give, and the form keeps the function.
      {"Use Newton's method with the specified initial approximation x0 to find x2, the third approximation to the "
       "root of the equation given below. f(x)=x^3-10x-2, x0=1", "NEEDS_INPUT", "newton_root",
       R"({"coefficients":[1,0,-10,-2],"x0":1})", nullptr, {}},
      // What is not read stays empty: the number of subintervals; the function and the
      // interval, for a rule that integrates tabulated data.
      {"Use the midpoint rule on x^2 + 1 over [0, 2].", "NEEDS_INPUT", "midpoint_rule",
       R"({"coefficients":[1,0,1],"a":0.0,"b":2.0})", nullptr, {}},
      // A curve through points is the polynomial through them, -x^2/2 + 3x - 1/2 through
      // (1, 2), (3, 4), (5, 2), named or not; points it cannot pass through are refused so.
      {"Find the curve through the points P(1, 2), Q(3, 4) and R(5, 2).", "SOLVED", "interpolating_polynomial",
       R"({"x":[1,3,5],"y":[2,4,2]})", "coefficients", {-0.5, 3, -0.5}},
      {"Find the quadratic through the points (1, 2), (3, 4) and (5, 2).", "SOLVED", "interpolating_polynomial",
       R"({"x":[1,3,5],"y":[2,4,2]})", "coefficients", {-0.5, 3, -0.5}},
      {"Find the curve through the points (1, 2), (1, 3) and (2, 5).", "INVALID_INPUT", "interpolating_polynomial",
       R"({"x":[1,1,2],"y":[2,3,5]})", nullptr, {}},
      {"Use the trapezoidal rule with n = 4 to integrate x^2 + 1 over [0, 2].", "NEEDS_INPUT", "trapezoid_rule", "{}",
       nullptr, {}},
      // The factorization the question names by its letters, never another's: QR of a 3 x 2
      // matrix, not LU's refusal of it; LU of a matrix that is not symmetric, not Cholesky's.
      {"Factor [[1, 1], [1, 0], [0, 1]] as QR.", "NEEDS_INPUT", "qr_decomposition", R"({"A":[[1,1],[1,0],[0,1]]})",
       nullptr, {}},
      {"I have to factor the matrix into the LU decomposition. A = [2 -1 1] [3 3 9] [3 3 5]", "NEEDS_INPUT",
       "lu_decomposition", R"({"A":[[2,-1,1],[3,3,9],[3,3,5]]})", nullptr, {}},
      // A method named in full is the capability named for it short; the steps counted
      // before its name are none of it, and a start it does not take is asked back.
      {"Let f(x) = x^3 - x - 3. In finding a positive real root of f(x) = 0 using Newton-Raphson method, if the "
       "starting guess x0 = 2, then the numerical value of the root x1 after the first iteration is ...",
       "NEEDS_INPUT", "newton_root", R"({"coefficients":[1,0,-1,-3],"x0":2})", nullptr, {}},
      {"Consider the system 5x + 4y - 2z = 2, -2x + 8y - 3z = 6, x + y - 7z = 5. Perform one step Jacobi "
       "iteration, using x0 = y0 = z0 = 1 as starting values.", "NEEDS_INPUT", "jacobi_iteration",
       R"({"A":[[5,4,-2],[-2,8,-3],[1,1,-7]],"b":[2,6,5]})", nullptr, {}},
      // "det of M" is M's determinant, not its characteristic polynomial; "scale" asks for a
      // scalar multiple.
      {"det of [[3,1],[2,5]]?", "SOLVED", "determinant", R"({"A":[[3,1],[2,5]]})", "det", {13}},
      // The space a vector lies in ("in R^2") names no coefficient of determination.
      {"Let B=[-4, 0],[-2, 1] .Find x in R^2 whose coordinate vector relative to the basis B is [x]_B=[-2, -4]",
       "NEEDS_INPUT", "change_of_basis", "{}", nullptr, {}},
      {"Scale the matrix A = [[2, -1], [0, 3]] by k = 4.", "SOLVED", "scalar_matrix_multiplication",
       R"({"k":4,"A":[[2,-1],[0,3]]})", "product", {8, -4, 0, 12}},
  };
  expect_asked_forms(model, cases);
}

// Vectors written one after the other are the rows of an input that holds vectors one per
// row, in the order written; beside a vector input, the vectors written together are the
// rows and the one written apart the vector, and where that cannot be told, or the vectors
// differ in length, nothing is placed. Points and two vectors of two inputs read as before.
// A method named for a determinant, computed exactly, changes nothing. Gram-Schmidt on (1,
// 1, 0), (1, 0, 1), (0, 1, 1) gives (1, 1, 0)/√2, (1, -1, 2)/√6 and (-1, 1, 1)/√3; (3, 5) is
// 4 (1, 1) - (1, -1).
TEST(AskMethods, VectorsWrittenInARowAreTheRowsOfTheirInput) {
  const ov::Model& model = linear_algebra_model();
  const double r2 = 1 / std::sqrt(2.0), r3 = 1 / std::sqrt(3.0), r6 = 1 / std::sqrt(6.0);
  const std::vector<double> orthonormal = {r2, r2, 0, r6, -r6, 2 * r6, -r3, r3, r3};
  constexpr const char* kThree = R"({"vectors":[[1,1,0],[1,0,1],[0,1,1]]})";
  const AskedForm cases[] = {
      {"Apply Gram-Schmidt to the vectors (1, 1, 0), (1, 0, 1) and (0, 1, 1).", "SOLVED", "gram_schmidt", kThree,
       "orthonormal", orthonormal},
      {"Use the Gram-Schmidt process to orthonormalize (1, 1, 0), (1, 0, 1), (0, 1, 1).", "SOLVED", "gram_schmidt",
       kThree, "orthonormal", orthonormal},
      {"Orthonormalize the vectors [1, 1, 0], [1, 0, 1], [0, 1, 1].", "SOLVED", "gram_schmidt", kThree, "orthonormal",
       orthonormal},
      {"Let v1 = (1, 1, 0), v2 = (1, 0, 1), v3 = (0, 1, 1). Apply Gram-Schmidt to v1, v2, v3.", "SOLVED",
       "gram_schmidt", kThree, "orthonormal", orthonormal},
      {"Apply Gram-Schmidt to (3, 4) and (1, 0).", "SOLVED", "gram_schmidt", R"({"vectors":[[3,4],[1,0]]})",
       "orthonormal", {0.6, 0.8, 0.8, -0.6}},
      {"Are the vectors (1, 2, 3), (4, 5, 6), (7, 8, 9) linearly independent?", "SOLVED", "linear_independence",
       R"({"vectors":[[1,2,3],[4,5,6],[7,8,9]]})", "rank", {2}},
      {"Find the coordinates of (3, 5) with respect to the basis (1, 1), (1, -1).", "SOLVED", "change_of_basis",
       R"({"basis":[[1,1],[1,-1]],"v":[3,5]})", "coordinates", {4, -1}},
      {"Write v = (3, 5) in terms of the basis (1, 1), (1, -1).", "NEEDS_INPUT", "change_of_basis",
       R"({"basis":[[1,1],[1,-1]],"v":[3,5]})", nullptr, {}},
      {"Find the coordinates of (3, 5), (1, 1) and (1, -1).", "NEEDS_INPUT", "change_of_basis", "{}", nullptr, {}},
      {"Apply Gram-Schmidt to (1, 2) and (3, 4, 5).", "NEEDS_INPUT", "gram_schmidt", "{}", nullptr, {}},
      {"Add the vectors (1, 2) and (4, 5).", "SOLVED", "vector_addition", R"({"u":[1,2],"v":[4,5]})", "sum", {5, 7}},
      {"Find the interpolating polynomial through the points (0, 1), (1, 3), (2, 7).", "SOLVED",
       "interpolating_polynomial", R"({"x":[0,1,2],"y":[1,3,7]})", nullptr, {}},
      {"Find the determinant of [[1, 2], [3, 4]] via LU decomposition.", "SOLVED", "determinant",
       R"({"A":[[1,2],[3,4]]})", "det", {-2}},
      {"Compute det [[2, 1], [4, 5]] using LU decomposition.", "SOLVED", "determinant", R"({"A":[[2,1],[4,5]]})", "det",
       {6}},
      {"Find the determinant of [[1, 2], [3, 4]] using the LU factorization.", "SOLVED", "determinant",
       R"({"A":[[1,2],[3,4]]})", "det", {-2}},
      {"Find the determinant of [[1, 2], [3, 4]] by Gaussian elimination.", "SOLVED", "determinant",
       R"({"A":[[1,2],[3,4]]})", "det", {-2}},
      {"Find the eigenvalues of [[2, 1], [1, 2]] using the QR algorithm.", "SOLVED", "general_eigenvalues",
       R"({"A":[[2,1],[1,2]]})", nullptr, {}},
  };
  expect_asked_forms(model, cases);
}

// A question asked back says what it lacks in words a student can follow: a rule on
// tabulated data given a function says so, and so does a value for an input the
// capability does not have, with no count of values.
TEST(AskMethods, AQuestionAskedBackSaysWhatItLacksInWords) {
  const ov::Model& model = linear_algebra_model();
  struct Case {
    const char* question;
    const char* says;
  } cases[] = {
      {"Use the trapezoidal rule with n = 4 to integrate x^2 from 0 to 2.",
       "(this rule works on tabulated data (x and y values) and the question gives a function)"},
      {"Use Simpson's rule with n = 4 to integrate x^2 from 0 to 2.",
       "(this rule works on tabulated data (x and y values) and the question gives a function)"},
      {"Integrate x^4 on [-2, 1] by Gaussian quadrature.", "(it needs: n)"},
      {"Use the midpoint rule with n = 4 to integrate x^2 from 0 to b.", "(it needs: b)"},
      // A start or a tolerance given a method that takes none is named, whether the
      // question writes it in its request or names it in a sentence a form leaves out; so is
      // a tolerance that would change nothing, where the question lacks something else, and
      // one tighter than the method's own stop, at the size of the result too (Newton's
      // method stops at a step of 4.4e-16 of the root, here 1e10).
      {"Use power iteration on A = [[2, 1], [1, 3]] starting from (1, 1).",
       "(the question starts from '(1, 1)', which this capability does not take)"},
      {"Let A = [[2, 1], [1, 3]] and x0 = (1, 1). Use power iteration to find the dominant eigenvalue of A.",
       "(the question starts from 'x0 = (1, 1)', which this capability does not take)"},
      {"Apply the Jacobi iterative method to A = [[10, -1], [-2, 8]] with tol = 1e-6.",
       "(it needs: b; the question gives the tolerance 'tol = 1e-6', which this capability does not take)"},
      {"Use Newton's method on f(x) = x^2 - 5 with x0 = 2 and tol = 1e-20.",
       "(the question gives the tolerance 'tol = 1e-20', which this capability does not take)"},
      {"Use Newton's method on f(x) = x^2 - 1e20 with x0 = 1e9 and tol = 1e-6.",
       "(the question gives the tolerance 'tol = 1e-6', which this capability does not take)"},
      // A count of steps, which every iteration here runs of its own until it stops.
      {"Do three iterations of the power method on [[2, 1], [1, 2]].",
       "(the question asks for 'three iterations', which this capability does not take)"},
      {"Solve the following Linear equations by Gauss-Seidel Method: 2x - y + z = 5; x + 3y - 27 = 7; x + 2y + 3z "
       "= 10. (Perform 8 Iterations)",
       "(the question asks for '8 Iterations', which this capability does not take)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const std::string message = text_of(ov::ask(model, c.question), "message");
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    EXPECT_EQ(message.find("could not be placed"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace la::ask_methods_test
