// Requests that name the result by the act that makes it or by another word for it
// ("solve", "invert", "normalize", "add", "subtract", "the magnitude", "the interpolating
// polynomial"), on the whole model: each reaches the capability that gives that result,
// with no keyword of the model's data behind it. A system solved without naming a method is
// solved outright, and its solution counted where no capability for square systems takes
// it, whether asked for or asked to be solved; naming the method keeps the method's capability. A property that a result settles
// offers that result's form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "la/registration.hpp"
#include "la_ask_answers.hpp"
#include "ov/ask.hpp"
#include "ov/json.hpp"

namespace la::ask_solve_requests_test {
namespace {

using ask_test::text_of;

// The numbers of the main result of a solved answer, rows flattened.
std::vector<double> main_result(const ov::JsonValue& answer) {
  std::vector<double> out;
  const ov::JsonValue* solved = answer.find("answer");
  const ov::JsonValue* values = solved == nullptr ? nullptr : solved->find("values");
  if (values == nullptr || !values->is_array() || values->as_array().empty()) return out;
  ask_test::append_numbers(values->as_array()[0].as_array()[1], out);
  return out;
}

struct Solved {
  const char* question;
  const char* capability;
  std::vector<double> result;
};

void expect_solved(const Solved& c) {
  SCOPED_TRACE(c.question);
  const ov::JsonValue a = ov::ask(linear_algebra_model(), c.question);
  EXPECT_EQ(text_of(a, "outcome"), "SOLVED") << text_of(a, "message");
  EXPECT_EQ(text_of(a, "capability"), c.capability);
  ask_test::expect_numbers_near(main_result(a), c.result, 1e-9, "result");
}

// None of these is a documented question: the words of the request alone lead to the
// capability, whose own texts say "inverse", "unit", "norm", "sum", "difference",
// "coefficients" and "line" instead. The least-squares line through (0, 1), (1, 3), (2, 4),
// (3, 8) has slope Sxy / Sxx = 11 / 5, through (0, 1), (1, 3), (2, 4), (3, 4) slope 1; the
// coefficients of the fitted polynomials solve their normal equations exactly.
TEST(AskSolveRequests, AWordForTheResultReachesItsCapability) {
  const Solved cases[] = {
      {"Let A = [[2, 1], [1, 1]]. Invert A.", "matrix_inverse", {1, -1, -1, 2}},
      {"What is the magnitude of v = (1, 2, 2)?", "vector_norm", {3}},
      {"Let p = (1, 2) and q = (3, 4). Add p and q.", "vector_addition", {4, 6}},
      {"Let p = (1, 2) and q = (3, 4). Subtract q from p.", "vector_subtraction", {-2, -2}},
      {"What is the interpolating polynomial for the points (0, 0), (1, 1), (2, 4)?", "interpolating_polynomial",
       {0, 0, 1}},
      {"Normalise the vector (0, 3, 4).", "unit_vector", {0, 0.6, 0.8}},
      {"Please normalize the vector (0, 3, 4).", "unit_vector", {0, 0.6, 0.8}},
      {"Fit a least-squares line to the points (0, 1), (1, 3), (2, 4), (3, 8).", "least_squares_line", {2.2}},
      // The best fit is the least-squares one; a fit names the line or the polynomial by its
      // degree, its noun or its equation.
      {"Find the line of best fit y = mx + b for the points (0, 1), (1, 3), (2, 4), (3, 4).", "least_squares_line",
       {1}},
      {"Find the best-fit line for the points (0, 1), (1, 3), (2, 4), (3, 8).", "least_squares_line", {2.2}},
      {"Fit a polynomial of degree 2 to the points (0, 1), (1, 3), (2, 4), (3, 4).", "least_squares_polynomial",
       {1, 2.5, -0.5}},
      {"Fit a quadratic to the points (0, 1), (1, 0), (2, 3), (3, 11) by least squares.",
       "least_squares_polynomial", {1.05, -3.45, 2.25}},
      {"Fit a cubic to the points (0, 1), (1, 3), (2, 4), (3, 4), (4, 0).", "least_squares_polynomial",
       {73.0 / 70, 41.0 / 28, 4.0 / 7, -0.25}},
      {"Fit y = ax^2 + bx + c to x = [0, 1, 2, 3] and y = [1, 3, 4, 4]", "least_squares_polynomial",
       {1, 2.5, -0.5}},
  };
  for (const Solved& c : cases) expect_solved(c);
}

// "Solve", "the solution" of the equation written, or its unknown x, with no method named
// asks for the solution: the capabilities named for an iterative method step aside for the
// one that solves the system outright, whatever the names of the matrix and the right-hand
// side, and the equation "Ax" written beside "= b" is no symbol asked. Equations written out are
// solved outright too; the 3 x 3 capability, whose name the question does not say, offers
// no other answer. [[2, 1], [1, 3]] x = (1, 2) at (1/5, 3/5), = (3, 5) at (4/5, 7/5).
TEST(AskSolveRequests, ASystemSolvedWithoutAMethodIsSolvedOutright) {
  const Solved cases[] = {
      {"Let B = [[2, 1], [1, 3]] and c = (1, 2). Solve B x = c.", "solve_linear_system", {0.2, 0.6}},
      {"Let A = [[3, 1], [1, 2]] and b = (9, 8). Solve Ax = b.", "solve_linear_system", {2, 3}},
      {"Let M = [[4, 1], [1, 3]] and y = (1, 2). Solve M x = y.", "solve_linear_system", {1.0 / 11, 7.0 / 11}},
      {"What is the solution of [[1, 1], [1, -1]] x = (3, 1)?", "solve_linear_system", {2, 1}},
      {"Find the solution of [[2, 1], [1, 3]] x = (3, 5).", "solve_linear_system", {0.8, 1.4}},
      {"Find the solution of Bx = c where B = [[2, 1], [1, 3]] and c = (3, 5).", "solve_linear_system", {0.8, 1.4}},
      {"Solve Ax = b where A = [[2, 1], [1, 3]] and b = (3, 5).", "solve_linear_system", {0.8, 1.4}},
      {"Solve x + 2y + z = 4, 2x - y + z = 3, x + y - z = 0.", "solve_linear_system", {1, 2.0 / 3, 5.0 / 3}},
      {"Solve the equations x + 2y = 5 and 3x - y = 1.", "solve_2x2_system", {1, 2}},
      // The unknown asked for by its letter is the solution asked for.
      {"Find x such that [[2, 1], [1, 3]] x = (3, 5).", "solve_linear_system", {0.8, 1.4}},
      {"What is x if [[3, 1], [1, 2]] x = (9, 8)?", "solve_linear_system", {2, 3}},
      {"Let A = [[2, 1], [1, 3]] and b = (3, 5). Find x such that Ax = b.", "solve_linear_system", {0.8, 1.4}},
      // Unknowns said to be real numbers are what a solver takes them to be; a method named in
      // a sentence that requests nothing is no method asked for; a part of a homework sheet in
      // words alone leaves the part that writes the system to be solved.
      {"Solve 2x + y = 5, x \u2212 y = 1 where x and y are real numbers.", "solve_linear_system", {2, 1}},
      {"Recall the Jacobi method. Solve 4x + y = 6, x + 3y = 7.", "solve_linear_system", {1, 2}},
      {"The LU factorization is a way to solve linear systems efficiently. Solve the system 2x + y = 3, 4x + 5y = 9.",
       "solve_linear_system", {1, 1}},
      {"Problem 2.\n(a) Explain what a pivot is.\n(b) Solve the system\n3x + y = 9\nz = 2\nx + y + z = 7",
       "solve_linear_system", {2, 3, 2}},
      {"Problem 2.\n(a) Row reduce the matrix first.\n(b) Solve the system\n3x + y = 9\nz = 2\nx + y + z = 7",
       "solve_linear_system", {2, 3, 2}},
  };
  for (const Solved& c : cases) expect_solved(c);
}

// The solution of a system, or its unknown x, that the capability solving square systems
// does not take, or refuses as singular, is told by how many there are, not refused for a shape or a
// uniqueness the question never asked for. [[1, 0], [0, 1], [1, 1]] x = (1, 1, 0) has none,
// = (1, 1, 2) the one (1, 1); [[1, 2, 3], [4, 5, 6]] x = (1, 2) a line of them, and so has
// [[1, 2], [2, 4]] x = (3, 6), while = (3, 5) has none.
TEST(AskSolveRequests, TheSolutionOfASystemNoSquareSolverAnswersIsCounted) {
  const struct {
    const char* question;
    const char* solutions;
  } cases[] = {
      {"What is the solution of [[1, 0], [0, 1], [1, 1]] x = (1, 1, 0)?", R"("none")"},
      {"What is the solution of [[1, 0], [0, 1], [1, 1]] x = (1, 1, 2)?", R"("unique")"},
      {"Find the solution of [[1, 2, 3], [4, 5, 6]] x = (1, 2).", R"("infinitely many")"},
      {"What is the solution of [[1, 2], [2, 4]] x = (3, 6)?", R"("infinitely many")"},
      {"What is the solution of [[1, 2], [2, 4]] x = (3, 5)?", R"("none")"},
      // The unknown asked for by its letter is the solution asked for, counted alike, and
      // so is the solution asked for by "Solve" of a matrix that is not square.
      {"Find x such that [[1, 0], [0, 1], [1, 1]] x = (1, 1, 0).", R"("none")"},
      {"Find x such that [[1, 2], [2, 4]] x = (3, 6).", R"("infinitely many")"},
      {"Solve [[1, 0], [0, 1], [1, 1]] x = (1, 1, 0).", R"("none")"},
      {"Solve [[1, 2, 3], [4, 5, 6]] x = (1, 2).", R"("infinitely many")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(linear_algebra_model(), c.question);
    EXPECT_EQ(text_of(a, "outcome"), "SOLVED") << text_of(a, "message");
    EXPECT_EQ(text_of(a, "capability"), "linear_system_classification");
    const ov::JsonValue* solved = a.find("answer");
    const ov::JsonValue* values = solved == nullptr ? nullptr : solved->find("values");
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(ov::write_json(values->as_array()[0].as_array()[1]), c.solutions);
  }
}

// "Solve" of a system the square solver takes and refuses keeps that refusal, and so does
// the documented form "Solve the system ...", whatever the matrix's shape: the count is
// told only where no solver takes the system as asked.
TEST(AskSolveRequests, ASolveRequestTheSolverRefusesStaysRefused) {
  const struct {
    const char* question;
    const char* message;
  } cases[] = {
      {"Solve [[1, 2], [2, 4]] x = (1, 2).",
       "Solve a square linear system Ax = b: the system has no unique solution (the coefficient matrix is singular)."},
      {"Solve the system [[1, 0], [0, 1], [1, 1]] x = (1, 1, 2).", "Solve a square linear system Ax = b: A must be square."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(linear_algebra_model(), c.question);
    EXPECT_EQ(text_of(a, "outcome"), "INVALID_INPUT");
    EXPECT_EQ(text_of(a, "capability"), "solve_linear_system");
    EXPECT_EQ(text_of(a, "message"), c.message);
  }
}

// The method named, in any of the ways a question names one, keeps its capability, with the
// system's matrix and right-hand side read into it.
TEST(AskSolveRequests, ANamedMethodKeepsItsCapability) {
  const Solved cases[] = {
      {"Solve [[4, 1], [2, 5]] x = (6, 12) using Gauss-Seidel.", "gauss_seidel", {1, 2}},
      {"Solve [[4, 1], [1, 3]] x = (1, 2) by conjugate gradient.", "conjugate_gradient", {1.0 / 11, 7.0 / 11}},
      {"What is the solution of [[4, 1], [1, 3]] x = (1, 2) by the conjugate gradient method?", "conjugate_gradient",
       {1.0 / 11, 7.0 / 11}},
      {"Use the Jacobi method to solve 10x + y + z = 12, x + 10y + z = 12, x + y + 10z = 12.", "jacobi_iteration",
       {1, 1, 1}},
      // Named in passing first, the method asked for is still the request's.
      {"We studied the Jacobi method last week. Use the Jacobi method to solve 4x + y = 6, x + 3y = 7.",
       "jacobi_iteration", {1, 2}},
  };
  for (const Solved& c : cases) expect_solved(c);
  const ov::JsonValue jacobi = ov::ask(linear_algebra_model(),
                                       "Use the Jacobi method to solve 10x + y + z = 12, x + 10y + z = 12, "
                                       "x + y + 10z = 12.");
  EXPECT_EQ(text_of(jacobi, "inputs"), R"({"A":[[10,1,1],[1,10,1],[1,1,10]],"b":[12,12,12]})");
}

// A property no truth value decides, but that a result settles, offers that result's form
// with the question's values in place, and is not solved: the form computes something
// else than a yes or no.
TEST(AskSolveRequests, APropertyThatAResultSettlesOffersItsForm) {
  const struct {
    const char* question;
    const char* capability;
    const char* inputs;
  } cases[] = {
      {"Is (1, 0, 0) a unit vector?", "unit_vector", R"({"v":[1,0,0]})"},
      {"Is the system x + y = 2, 2x + 2y = 4 inconsistent?", "linear_system_classification",
       R"({"A":[[1,1],[2,2]],"b":[2,4]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(linear_algebra_model(), c.question);
    EXPECT_EQ(text_of(a, "outcome"), "NEEDS_INPUT");
    EXPECT_EQ(text_of(a, "capability"), c.capability);
    EXPECT_EQ(text_of(a, "inputs"), c.inputs);
  }
}

}  // namespace
}  // namespace la::ask_solve_requests_test
