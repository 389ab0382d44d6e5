// Systems of equations as homework sheets write them, and questions some one capability
// answers whole, on the whole model: a system is read however its equations are set down,
// a method that only says how its exact solution is had changes nothing, and a question is
// read as the capability that computes what it asks, never as a neighbour whose form would
// stand for another question.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "la/registration.hpp"
#include "la_ask_answers.hpp"
#include "ov/ask.hpp"
#include "ov/json.hpp"

namespace la::ask_written_systems_test {
namespace {

using ask_test::AskedForm;
using ask_test::expect_asked_forms;

// Each solution is checked against the one found by hand from its equations, its entries
// in the order of the unknowns the answer states.
TEST(AskWrittenSystems, ASystemIsReadHoweverItsEquationsAreSetDown) {
  const AskedForm cases[] = {
      // One equation a line, or a space apart, as with commas: x + y - z = -8, 3x - y + z = -4,
      // -x + 2y + 2z = 21 at (-3, 2, 7).
      {"Solve the following linear equations using matrix methods.\nx+y-z=-8\n3x-y+z=-4\n-x+2y+2z=21", "SOLVED",
       "solve_3x3_system", R"({"A": [[1, 1, -1], [3, -1, 1], [-1, 2, 2]], "b": [-8, -4, 21]})", "solution",
       {-3, 2, 7}},      // The same with single spaces for the line breaks.
      {"Solve the following linear equations using matrix methods. x+y-z=-8 3x-y+z=-4 -x+2y+2z=21", "SOLVED",
       "solve_3x3_system", R"({"A": [[1, 1, -1], [3, -1, 1], [-1, 2, 2]], "b": [-8, -4, 21]})", "solution",
       {-3, 2, 7}},
      // Called simultaneous, of the equations or of solving them: x + 2y = -1, 2x - 3y = 12 at
      // (3, -2), 5x - 2y = 16, 3x + 4y = 20 at (4, 2).
      {"Solve the following simultaneous equations using Cramer\u2019s rule.x + 2y = \u20131; 2x \u2013 3y = 12",
       "SOLVED", "solve_2x2_system", R"({"A": [[1, 2], [2, -3]], "b": [-1, 12]})", "solution", {3, -2}},
      {"Solve simultaneously 5x \u2212 2y = 16 ; 3x + 4y = 20", "SOLVED", "solve_linear_system",
       R"({"A": [[5, -2], [3, 4]], "b": [16, 20]})", "solution", {4, 2}},
      // Numbered as on a homework sheet.
      {"7. Solve the following system:\n1. x+y-z=-8\n2. 3x-y+z=-4\n3. -x+2y+2z=21", "SOLVED", "solve_linear_system",
       R"({"A": [[1, 1, -1], [3, -1, 1], [-1, 2, 2]], "b": [-8, -4, 21]})", "solution", {-3, 2, 7}},
      // x, y, z, w, or t for w, in that order, not the alphabet's: x + y + z + w = 10, x - y
      // + z - w = 0, x + y - z - w = -2, x - y - z + w = 0 at x = 2, y = 2, z = 3, w = 3;
      // 2x + 3y - z + 4t = 7, ... at x = -1, y = 18, z = 5, t = -10.
      {"Solve the system\nx + y + z + w = 10\nx - y + z - w = 0\nx + y - z - w = -2\nx - y - z + w = 0", "SOLVED",
       "solve_linear_system", R"({"A": [[1, 1, 1, 1], [1, -1, 1, -1], [1, 1, -1, -1], [1, -1, -1, 1]], "b": [10, 0, -2, 0]})",
       "solution", {2, 2, 3, 3}},
      {"Solve 2x + 3y - z + 4t = 7, x - y + 2z - t = 1, 3x + y + z + t = 10, x + 2y - 3z + 2t = 0", "SOLVED",
       "solve_linear_system", R"({"A": [[2, 3, -1, 4], [1, -1, 2, -1], [3, 1, 1, 1], [1, 2, -3, 2]], "b": [7, 1, 10, 0]})",
       "solution", {-1, 18, 5, -10}},
      // In the order the question lists them.
      {"Solve for w, x, y, z: x + y + z + w = 10, x - y + z - w = 0, x + y - z - w = -2, x - y - z + w = 0", "SOLVED",
       "solve_linear_system", R"({"A": [[1, 1, 1, 1], [-1, 1, -1, 1], [-1, 1, 1, -1], [1, 1, -1, -1]], "b": [10, 0, -2, 0]})",
       "solution", {3, 2, 2, 3}},
      // x1 + x2 + x3 = 6, x1 - x2 = 0, x2 + x3 = 5 at x1 = 1, x2 = 1, x3 = 4, listed as x2, x3, x1;
      // -4x + 4y = -4, -z + 4x + y = 5, -x - y - z = 0 at (1, 0, -1), listed as x, z, y.
      {"Solve for x2, x3, x1: x1 + x2 + x3 = 6, x1 - x2 = 0, x2 + x3 = 5.", "SOLVED", "solve_linear_system",
       R"({"A": [[1, 1, 1], [-1, 0, 1], [1, 1, 0]], "b": [6, 0, 5]})", "solution", {1, 4, 1}},
      {"Find x, z, y such that -4x + 4y = -4, -z + 4x + y = 5, -x - y - z = 0.", "SOLVED", "solve_linear_system",
       R"({"A": [[-4, 0, 4], [4, -1, 1], [-1, -1, -1]], "b": [-4, 5, 0]})", "solution", {1, -1, 0}},
      // The equations before the request, in a sentence or on lines of their own; indices in
      // subscript digits; a coefficient apart from its letter, the article's "a" among them:
      // 4x1 + 2x2 = -16, x1 + 3x2 = 1 at (-5, 2); u + v = 5, u - v = 1 at (3, 2); -3a + b = 8,
      // -a + 4b = 21 at (-1, 5).
      {"4x\u2081 + 2x\u2082 = -16, 3 x\u2082 + x\u2081 = 1. Solve for x\u2081, x\u2082.", "SOLVED",
       "solve_linear_system", R"({"A": [[4, 2], [1, 3]], "b": [-16, 1]})", "solution", {-5, 2}},
      {"u + v = 5, u - v = 1. Solve for u, v.", "SOLVED", "solve_linear_system",
       R"({"A": [[1, 1], [1, -1]], "b": [5, 1]})", "solution", {3, 2}},
      {"u + v = 5\nu - v = 1\nSolve for u and v.", "SOLVED", "solve_linear_system",
       R"({"A": [[1, 1], [1, -1]], "b": [5, 1]})", "solution", {3, 2}},
      // The same lines as the Ask box joins them.
      {"u + v = 5; u - v = 1; Solve for u and v.", "SOLVED", "solve_linear_system",
       R"({"A": [[1, 1], [1, -1]], "b": [5, 1]})", "solution", {3, 2}},
      {"Solve: -3 a + b = 8, -a + 4 b = 21", "SOLVED", "solve_linear_system",
       R"({"A": [[-3, 1], [-1, 4]], "b": [8, 21]})", "solution", {-1, 5}},
      // Four equations go to the solver of any size, not to the one of three: x + y + z + w =
      // 10, x - y = -1, y - z = -1, z - w = -1 at (1, 2, 3, 4).
      {"Solve the system of equations x + y + z + w = 10, x - y = -1, y - z = -1, z - w = -1.", "SOLVED",
       "solve_linear_system",
       R"({"A": [[1, 1, 1, 1], [1, -1, 0, 0], [0, 1, -1, 0], [0, 0, 1, -1]], "b": [10, -1, -1, -1]})", "solution",
       {1, 2, 3, 4}},
      // An equation of one unknown is one of the system wherever it stands, never a value
      // written into the others ("2z" with z = 3 as "23"): x + y + 2z = 8, z = 3, x - y = -1
      // at (1/2, 3/2, 3); 5x + w = 36, 4x - 2y + z - 2w = 0, w = 6, 5x + 3y + z - 3w = 30 at
      // (6, 6, 0, 6); 2a + b - c = -5, a = -1, -2a - b - 2c = -4 at (-1, 0, 3).
      {"Solve x + y + 2z = 8; z = 3; x - y = -1.", "SOLVED", "solve_linear_system",
       R"({"A": [[1, 1, 2], [0, 0, 1], [1, -1, 0]], "b": [8, 3, -1]})", "solution", {0.5, 1.5, 3}},
      {"Solve the linear system 5x + w = 36; 4x - 2y + z - 2w = 0; w = 6; 5x + 3y + z - 3w = 30.", "SOLVED",
       "solve_linear_system",
       R"({"A": [[5, 0, 0, 1], [4, -2, 1, -2], [0, 0, 0, 1], [5, 3, 1, -3]], "b": [36, 0, 6, 30]})", "solution",
       {6, 6, 0, 6}},
      {"Solve: 2a + b - c = -5; a = -1; -2a - b - 2c = -4.", "SOLVED", "solve_linear_system",
       R"({"A": [[2, 1, -1], [1, 0, 0], [-2, -1, -2]], "b": [-5, -1, -4]})", "solution", {-1, 0, 3}},
      // A value the question names and the system uses is a factor where its name stands, 2
      // times 3 for "2z": x + y = 2, x - y = -1 at (1/2, 3/2).
      {"Let z = 3. Solve x + y + 2z = 8, x - y = -1.", "SOLVED", "solve_linear_system",
       R"({"A": [[1, 1], [1, -1]], "b": [2, -1]})", "solution", {0.5, 1.5}},
      // Unknowns as typed, A and a two of them: A + B = 3, A - B = 1 at (2, 1); A + B + C =
      // 1, 2A - B = 0, A + C = 2 at (-1/2, -1, 5/2).
      {"Solve for A, B: A + B = 3, A - B = 1.", "SOLVED", "solve_linear_system",
       R"({"A": [[1, 1], [1, -1]], "b": [3, 1]})", "solution", {2, 1}},
      {"Find A, B and C such that A + B + C = 1, 2A - B = 0, A + C = 2.", "SOLVED", "solve_linear_system",
       R"({"A": [[1, 1, 1], [2, -1, 0], [1, 0, 1]], "b": [1, 0, 2]})", "solution", {-0.5, -1, 2.5}},
      {"Solve for a, A: a + A = 3, a - A = 1", "SOLVED", "solve_linear_system",
       R"({"A": [[1, 1], [1, -1]], "b": [3, 1]})", "solution", {2, 1}},
      // Introduced before the request, or written with the sign of a product: x + 2y = 5,
      // 3x - y = 1 at (1, 2); u + v = 5, u - v = 1 at (3, 2); 2x + 3y = 7, x - y = 1 at (2, 1).
      {"Consider x + 2y = 5; 3x - y = 1. Solve for x and y.", "SOLVED", "solve_linear_system",
       R"({"A": [[1, 2], [3, -1]], "b": [5, 1]})", "solution", {1, 2}},
      {"Consider the system u + v = 5, u - v = 1. Solve it for u and v.", "SOLVED", "solve_linear_system",
       R"({"A": [[1, 1], [1, -1]], "b": [5, 1]})", "solution", {3, 2}},
      {"Solve 2*x + 3*y = 7, x - y = 1.", "SOLVED", "solve_linear_system", R"({"A": [[2, 3], [1, -1]], "b": [7, 1]})",
       "solution", {2, 1}},
      {"Solve 2\u00b7x + 3\u00b7y = 7, x - y = 1.", "SOLVED", "solve_linear_system",
       R"({"A": [[2, 3], [1, -1]], "b": [7, 1]})", "solution", {2, 1}},
      // Where lines meet, one of them given by x alone: y = 2x + 1, x = 3 at (3, 7).
      {"Find the intersection of the lines y = 2x + 1 and x = 3.", "SOLVED", "solve_linear_system",
       R"({"A": [[-2, 1], [1, 0]], "b": [1, 3]})", "solution", {3, 7}},
      // Every coefficient as written, a fraction or a name in parentheses too, and Greek
      // unknowns: a + b/2 = 2, a - b = 5 at (3, -2); x + 3y = -14, 2z + y - x = -6, -y = 4 at
      // x = -2, z = -2, y = -4; a + b = 1, 2a - b = 5 at (2, -1), and 2a + b = 3, a - b = 0 at
      // (1, 1).
      {"Solve a + (1/2)b = 2, a \u2212 b = 5.", "SOLVED", "solve_linear_system",
       R"({"A": [[1, 0.5], [1, -1]], "b": [2, 5]})", "solution", {3, -2}},
      {"Solve for x, z, y: x + 3(y) = -14; 2(z) + y - x = -6; -y = 4.", "SOLVED", "solve_linear_system",
       R"({"A": [[1, 0, 3], [-1, 2, 1], [0, 0, -1]], "b": [-14, -6, 4]})", "solution", {-2, -2, -4}},
      {"Find \u03b1 and \u03b2 with \u03b1 + \u03b2 = 1 and 2\u03b1 \u2212 \u03b2 = 5.", "SOLVED",
       "solve_linear_system", R"({"A": [[1, 1], [2, -1]], "b": [1, 5]})", "solution", {2, -1}},
      {"Solve for \u03b8 and \u03bb: 2\u03b8 + \u03bb = 3, \u03b8 - \u03bb = 0.", "SOLVED", "solve_linear_system",
       R"({"A": [[2, 1], [1, -1]], "b": [3, 0]})", "solution", {1, 1}},
  };
  const char* stated[] = {R"(["x","y","z"])",     R"(["x","y","z"])",     R"(["x","y"])",
                          R"(["x","y"])",         R"(["x","y","z"])",     R"(["x","y","z","w"])",
                          R"(["x","y","z","t"])", R"(["w","x","y","z"])",
                          R"(["x2","x3","x1"])",  R"(["x","z","y"])",     "[\"x\u2081\",\"x\u2082\"]",
                          R"(["u","v"])",         R"(["u","v"])",         R"(["u","v"])",
                          R"(["a","b"])",         R"(["x","y","z","w"])", R"(["x","y","z"])",
                          R"(["x","y","z","w"])", R"(["a","b","c"])",     R"(["x","y"])",
                          R"(["A","B"])",         R"(["A","B","C"])",     R"(["a","A"])",
                          R"(["x","y"])",         R"(["u","v"])",         R"(["x","y"])",
                          R"(["x","y"])",         R"(["x","y"])",         R"(["a","b"])",
                          R"(["x","z","y"])",     "[\"\u03b1\",\"\u03b2\"]", "[\"\u03b8\",\"\u03bb\"]"};
  static_assert(std::size(stated) == std::size(cases));
  expect_asked_forms(linear_algebra_model(), cases);
  for (std::size_t k = 0; k < std::size(cases); ++k)
    EXPECT_EQ(ask_test::text_of(ov::ask(linear_algebra_model(), cases[k].question), "unknowns"), stated[k])
        << cases[k].question;
}

// A question that asks for the unknowns of the system it writes, by their names, for the
// solution of that system, before it or after it, or for where its lines meet, asks for its
// solution; none opens the form of a capability that takes other values. 2x + 3y = 12, x -
// y = 1 at (3, 2); x + y = 3, x - y = 1 at (2, 1); y = 2x + 1, y = -x + 4 meet at (1, 3); x
// + y - z = 1, 2x - y + z = 5, x + 2y + 2z = 9 at (2, 5/4, 9/4).
TEST(AskWrittenSystems, TheUnknownsOfAWrittenSystemAskForItsSolution) {
  const AskedForm cases[] = {
      {"Find x and y such that 2x + 3y = 12 and x - y = 1.", "SOLVED", "solve_linear_system",
       R"({"A": [[2, 3], [1, -1]], "b": [12, 1]})", "solution", {3, 2}},
      {"x + y - z = 1, 2x - y + z = 5, x + 2y + 2z = 9. Find x, y and z.", "SOLVED", "solve_linear_system",
       R"({"A": [[1, 1, -1], [2, -1, 1], [1, 2, 2]], "b": [1, 5, 9]})", "solution", {2, 1.25, 2.25}},
      {"Find the solution of x + y = 3, x - y = 1.", "SOLVED", "solve_linear_system",
       R"({"A": [[1, 1], [1, -1]], "b": [3, 1]})", "solution", {2, 1}},
      {"x + y = 3, x - y = 1. Find the solution.", "SOLVED", "solve_linear_system",
       R"({"A": [[1, 1], [1, -1]], "b": [3, 1]})", "solution", {2, 1}},
      {"What is the solution of x + y - z = 1, 2x - y + z = 5, x + 2y + 2z = 9?", "SOLVED",
       "solve_linear_system", R"({"A": [[1, 1, -1], [2, -1, 1], [1, 2, 2]], "b": [1, 5, 9]})", "solution",
       {2, 1.25, 2.25}},
      {"Find the intersection of the lines y = 2x + 1 and y = -x + 4.", "SOLVED", "solve_linear_system",
       R"({"A": [[-2, 1], [1, 1]], "b": [1, 4]})", "solution", {1, 3}},
      {"Where do the lines 2x + y = 4 and x - y = -1 intersect?", "SOLVED", "solve_linear_system",
       R"({"A": [[2, 1], [1, -1]], "b": [4, -1]})", "solution", {1, 2}},
      {"Where do the lines y = 2x + 1 and y = -x + 4 meet?", "SOLVED", "solve_linear_system",
       R"({"A": [[-2, 1], [1, 1]], "b": [1, 4]})", "solution", {1, 3}},
      // The x an earlier sentence's equation is solved for: [[2, -2], [-4, -2]] x = (2, -1) at
      // (1/2, -1/2).
      {"x is given by solving [[2, -2], [-4, -2]] x = (2, -1). Find x.", "SOLVED", "solve_linear_system",
       R"({"A": [[2, -2], [-4, -2]], "b": [2, -1]})", "solution", {0.5, -0.5}},
      // Whether it has a solution is what the number of solutions says: none, as the rank of
      // A is 2 and that of [A | b] is 3.
      {"Determine whether the system x + y + z = 3, x + 2y + 3z = 6, 2x + 3y + 4z = 10 has a solution.", "SOLVED",
       "linear_system_classification", R"({"A": [[1, 1, 1], [1, 2, 3], [2, 3, 4]], "b": [3, 6, 10]})",
       "rank_augmented", {3}},
      {"Does the system x + y + z = 3, x + 2y + 3z = 6, 2x + 3y + 4z = 10 have a solution?", "SOLVED",
       "linear_system_classification", R"({"A": [[1, 1, 1], [1, 2, 3], [2, 3, 4]], "b": [3, 6, 10]})",
       "rank_augmented", {3}},
      // A singular system in u and v is the solver's to refuse, not a Poisson grid's u.
      {"u - v = 3\n2u - 2v = 7\nSolve for u, v.", "INVALID_INPUT", "solve_linear_system",
       R"({"A": [[1, -1], [2, -2]], "b": [3, 7]})", nullptr, {}},
      {"Find the solution of x + y = 3, x + y = 4.", "INVALID_INPUT", "solve_linear_system",
       R"({"A": [[1, 1], [1, 1]], "b": [3, 4]})", nullptr, {}},
  };
  expect_asked_forms(linear_algebra_model(), cases);
}

// A question whose values no capability reads whole opens the form of the capability that
// computes what it asks, naming what that needs, never another's form: two numbers
// asked for are the unknowns of two equations, which it states in words; the 1-D Poisson
// problem, given its grid spacing, lacks the interval's length L; the vertices of a triangle
// are no vectors along its sides; a written system is the solver's.
TEST(AskWrittenSystems, AQuestionAskedBackOpensTheFormOfWhatItAsks) {
  const struct {
    const char* question;
    const char* capability;
    const char* inputs;
    const char* needs;
  } cases[] = {
      {"Two numbers add up to 25 and their difference is 7. Find them.", "solve_2x2_system", "{}", R"(["A","b"])"},
      {"Let h = 0.25 and let f = (1, 2, 1) be the load at the interior grid points. Solve the 1-D Poisson equation "
       "-u'' = f with zero boundary values.",
       "poisson_1d", R"({"f": [1, 2, 1]})", R"(["L"])"},
      {"Find the area of the triangle if the vertices are: A=(2,1) B=(4,-1) C=(6,3) using vector cross product.",
       "parallelogram_area", "{}", R"(["u","v"])"},
      // A system no square solver takes is the solver's form with its equations in place, never
      // a Poisson grid's for the letters u or h.
      {"Solve for u, v, w: u + 2v + 3w = 6, -3u + 3v - 2w = 2.", "solve_linear_system",
       R"({"A": [[1, 2, 3], [-3, 3, -2]], "b": [6, 2]})", "[]"},
      {"Solve: h + k = -1, 3h - 2k = 7, h - 3k = 8", "solve_linear_system",
       R"({"A": [[1, 1], [3, -2], [1, -3]], "b": [-1, 7, 8]})", "[]"},
      // A system met on the way to another request leaves that request its own form.
      {"Last week we met the system 2x + y = 3, x - y = 0. Now find the determinant of [[2, 1], [1, 3]].",
       "determinant_2x2", R"({"A": [[2, 1], [1, 3]]})", "[]"},
      // A third, which a form holds only rounded, is in it so for the user to see before it
      // is solved.
      {"Solve (1/3)x + y = 2, x - y = 2.", "solve_2x2_system",
       R"({"A": [[0.3333333333333333, 1], [1, -1]], "b": [2, 2]})", "[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(linear_algebra_model(), c.question);
    EXPECT_EQ(ask_test::text_of(a, "outcome"), "NEEDS_INPUT") << ask_test::text_of(a, "message");
    EXPECT_EQ(ask_test::text_of(a, "capability"), c.capability);
    EXPECT_EQ(ask_test::answer_values(a), ask_test::expected_values(c.inputs));
    EXPECT_EQ(ask_test::text_of(a, "needs"), c.needs);
  }
}

// Cramer's rule reads a written system whatever the size of its coefficients, a coefficient
// apart from its letter too ("169 x"): 169x + 70y = 5, 70x + 29y = -8 has determinant 1
// and solution (705, -1702), and each coefficient scaled by 1e303 scales it by 1e-303.
TEST(AskWrittenSystems, CramersRuleSolvesAWrittenSystemAtAnyMagnitude) {
  const struct {
    const char* question;
    double scale;  // of the coefficients
  } cases[] = {
      {"Use Cramer's rule to solve 169 x + 70 y = 5, 70 x + 29 y = -8.", 1},
      {"Use Cramer's rule to solve 169e303 x + 70e303 y = 5, 70e303 x + 29e303 y = -8.", 1e303},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(linear_algebra_model(), c.question);
    EXPECT_EQ(ask_test::text_of(a, "outcome"), "SOLVED") << ask_test::text_of(a, "message");
    EXPECT_EQ(ask_test::text_of(a, "capability"), "solve_2x2_system");
    std::vector<double> scaled = ask_test::output_numbers(a, "solution");
    for (double& x : scaled) x *= c.scale;
    ask_test::expect_numbers_near(scaled, {705, -1702}, 1e-12, "solution");
  }
}

// The unknowns named after a written system are the start of the iteration on it, no
// values of the question: from 0, where the iterations start, it is solved; from anywhere
// else, which no capability takes, its form is asked back naming the start. 8x + 2y = 10,
// 3x + 9y = 12 at (1, 1).
TEST(AskWrittenSystems, TheStartOfAnIterationIsNoValueOfTheQuestion) {
  const AskedForm cases[] = {
      {"Apply Gauss-Seidel iteration to 8x + 2y = 10, 3x + 9y = 12 starting from x = 0, y = 0.", "SOLVED",
       "gauss_seidel", R"({"A": [[8, 2], [3, 9]], "b": [10, 12]})", "solution", {1, 1}},
      {"Apply Gauss-Seidel iteration to 8x + 2y = 10, 3x + 9y = 12 starting from x = 1, y = 1.", "NEEDS_INPUT",
       "gauss_seidel", R"({"A": [[8, 2], [3, 9]], "b": [10, 12]})", nullptr, {}},
      {"Solve A x = b by Gauss-Seidel iteration for A = [[8, 2], [3, 9]] and b = (10, 12), starting with x0 = (0, 0).",
       "SOLVED", "gauss_seidel", R"({"A": [[8, 2], [3, 9]], "b": [10, 12]})", "solution", {1, 1}},
  };
  expect_asked_forms(linear_algebra_model(), cases);
  const ov::JsonValue a = ov::ask(linear_algebra_model(), cases[1].question);
  EXPECT_NE(ask_test::text_of(a, "message").find("starts from 'x = 1, y = 1'"), std::string::npos);
}

// A method that only says how an exact solution is had ("by the matrix inverse method",
// "using matrix methods") is no word the capability solving the written system lacks,
// whatever the request calls the system; one a capability is named for keeps it.
TEST(AskWrittenSystems, AMethodThatOnlySaysHowAnExactSolutionIsHadChangesNothing) {
  const AskedForm cases[] = {
      {"Solve the equations x+y-z=-8, 3x-y+z=-4, -x+2y+2z=21 by the matrix inverse method.", "SOLVED",
       "solve_3x3_system", R"({"A": [[1, 1, -1], [3, -1, 1], [-1, 2, 2]], "b": [-8, -4, 21]})", "solution",
       {-3, 2, 7}},
      // 2x + y = 5, 4x + 5y = 19 at (1, 3).
      {"Solve the equations 2x + y = 5, 4x + 5y = 19 by the matrix inverse method.", "SOLVED", "solve_2x2_system",
       R"({"A": [[2, 1], [4, 5]], "b": [5, 19]})", "solution", {1, 3}},
      {"Solve the equations 2x + y = 5, 4x + 5y = 19 by the Gauss-Seidel method.", "SOLVED", "gauss_seidel",
       R"({"A": [[2, 1], [4, 5]], "b": [5, 19]})", "solution", {1, 3}},
      // A method named first, before the system the request after it is about; or last, past
      // equations joined by ";": 4a + b = 6, a + 3b = 7 at (1, 2); 4x - y = 13, -x - 4y = 1 at
      // (3, -1).
      {"Gauss-Seidel method: 4a + b = 6, a + 3b = 7. Solve for a and b.", "SOLVED", "gauss_seidel",
       R"({"A": [[4, 1], [1, 3]], "b": [6, 7]})", "solution", {1, 2}},
      {"Solve 4x - y = 13; -x - 4y = 1 by Cramer's rule.", "SOLVED", "solve_2x2_system",
       R"({"A": [[4, -1], [-1, -4]], "b": [13, 1]})", "solution", {3, -1}},
  };
  expect_asked_forms(linear_algebra_model(), cases);
}

// A quantity one capability computes is answered by it, whatever notation writes it: what
// a matrix and its transpose share asked of the transpose is the matrix's (det A^T = det A
// = 1*4 - 2*3 = -2, the rank of A^T A is that of A); what they do not share is refused,
// saying so.
TEST(AskWrittenSystems, WhatOneCapabilityComputesIsAnsweredByIt) {
  const AskedForm cases[] = {
      {"Find det(A^T) for A = [[1, 2], [3, 4]].", "SOLVED", "determinant", R"({"A": [[1, 2], [3, 4]]})", "det", {-2}},
      {"Find the determinant of A^T where A = [[1, 2], [3, 4]].", "SOLVED", "determinant",
       R"({"A": [[1, 2], [3, 4]]})", "det", {-2}},
      {"Find the rank of A^T A for A = [[1, 2], [2, 4], [3, 6]].", "SOLVED", "matrix_rank",
       R"({"A": [[1, 2], [2, 4], [3, 6]]})", "rank", {1}},
      {"Find the inverse of A^T for A = [[1, 2], [3, 4]].", "OUT_OF_SCOPE", "null", "{}", nullptr, {}},
      // A word a capability's name writes whole, written in two pieces: the pseudoinverse of
      // an invertible matrix is its inverse, -1/2 [[4, -2], [-3, 1]]; of a matrix of full
      // column rank (A^T A)^-1 A^T.
      {"Compute the pseudo inverse of [[1, 2], [3, 4]].", "SOLVED", "pseudoinverse", R"({"A": [[1, 2], [3, 4]]})",
       "pseudoinverse", {-2, 1, 1.5, -0.5}},
      {"pseudo-inverse of [[1, 1], [1, -1], [0, 0]]", "SOLVED", "pseudoinverse", R"({"A": [[1, 1], [1, -1], [0, 0]]})",
       "pseudoinverse", {0.5, 0.5, 0, 0.5, -0.5, 0}},
      // A sum of the unit vectors i, j, k is the vector of its coefficients: |i + 4j| =
      // sqrt 17; i + 4j and -i + 2j meet at acos(7 / sqrt 85); written as one word, a x b
      // is the cross product, (1, 4, -2) x (2, -1, 3) = (10, -7, -9).
      {"Let u = i + 4j. Find the magnitude of u.", "SOLVED", "vector_norm", R"({"v": [1, 4]})", "norm",
       {std::sqrt(17.0)}},
      {"Find the angle between the vectors u and v if u=i+4j and v=\u2212i+2j.", "SOLVED", "angle_between_vectors",
       R"({"u": [1, 4], "v": [-1, 2]})", "angle_radians", {std::acos(7 / std::sqrt(85.0))}},
      {"for the vectors a=i+4j-2k and b=2i-j+3k find :\n\naxb", "SOLVED", "cross_product",
       R"({"u": [1, 4, -2], "v": [2, -1, 3]})", "cross", {10, -7, -9}},
      {"Compute u \u00b7 v if u = 2i \u2212 3j + k and v = \u2212i + 4j + 2k.", "SOLVED", "dot_product",
       R"({"u": [2, -3, 1], "v": [-1, 4, 2]})", "dot", {-12}},
      // A transposed vector times a vector is their dot product, 1*3 + 2*4 = 11, written with
      // names or values; a transposed matrix times a matrix is no one capability's.
      {"Compute u^T v for u = (1, 2) and v = (3, 4).", "SOLVED", "dot_product", R"({"u": [1, 2], "v": [3, 4]})", "dot",
       {11}},
      {"Compute (1, 2)^T (3, 4).", "SOLVED", "dot_product", R"({"u": [1, 2], "v": [3, 4]})", "dot", {11}},
      // A matrix typed as the forms take it, in brackets or not, or pasted one row a line (as
      // the Ask box joins such lines, too): det [[1, 2], [3, 4]] = -2, and the inverse of
      // [[1, 2, 3], [0, 1, 4], [5, 6, 0]] is [[-24, 18, 5], [20, -15, -4], [-5, 4, 1]].
      {"Find the determinant of [1 2; 3 4].", "SOLVED", "determinant", R"({"A": [[1, 2], [3, 4]]})", "det", {-2}},
      {"Find the inverse of\n1 2 3\n0 1 4\n5 6 0", "SOLVED", "matrix_inverse",
       R"({"A": [[1, 2, 3], [0, 1, 4], [5, 6, 0]]})", "inverse", {-24, 18, 5, 20, -15, -4, -5, 4, 1}},
      {"Find the inverse of 1 2 3; 0 1 4; 5 6 0", "SOLVED", "matrix_inverse",
       R"({"A": [[1, 2, 3], [0, 1, 4], [5, 6, 0]]})", "inverse", {-24, 18, 5, 20, -15, -4, -5, 4, 1}},
      // Rows in square brackets one a line, or a blank apart as the Ask box joins such lines,
      // are the matrix they form, det [[1, 2, 3], [4, 5, 6], [7, 8, 10]] = -3; two lists so
      // written that a product of vectors takes stay its vectors, (1, 2) . (3, 4) = 11.
      {"Find the determinant of\n[1, 2, 3]\n[4, 5, 6]\n[7, 8, 10]", "SOLVED", "determinant",
       R"({"A": [[1, 2, 3], [4, 5, 6], [7, 8, 10]]})", "det", {-3}},
      {"Find the determinant of [1, 2, 3] [4, 5, 6] [7, 8, 10]", "SOLVED", "determinant",
       R"({"A": [[1, 2, 3], [4, 5, 6], [7, 8, 10]]})", "det", {-3}},
      {"Find the determinant of [1, 2, 3]; [4, 5, 6]; [7, 8, 10]", "SOLVED", "determinant",
       R"({"A": [[1, 2, 3], [4, 5, 6], [7, 8, 10]]})", "det", {-3}},
      {"Find the rank of\n[1 2 3]\n[2 4 6]", "SOLVED", "matrix_rank", R"({"A": [[1, 2, 3], [2, 4, 6]]})", "rank", {1}},
      {"Find the dot product of\n[1, 2]\n[3, 4]", "SOLVED", "dot_product", R"({"u": [1, 2], "v": [3, 4]})", "dot",
       {11}},
      // The marks of a homework sheet change no reading: A is positive definite.
      {"Problem 3. Consider the matrix\nA = [[2,1,0],[1,3,1],[0,1,4]]\n(a) Is A positive definite?\nJustify your "
       "answer.",
       "SOLVED", "positive_definiteness", R"({"A": [[2, 1, 0], [1, 3, 1], [0, 1, 4]]})", nullptr, {}},
      // A part in words alone is left out only where that solves the other part, and a
      // sentence that refers back to the request's value is no note said in passing: the
      // eigenvalues of [[2, 0], [0, 3]] are 2 and 3, those of [[2, 1], [1, 2]] 1 and 3.
      {"(a) What is an eigenvalue?\n(b) Find the eigenvalues of A = [[2, 0], [0, 3]].", "SOLVED", "eigenvalues_2x2",
       R"({"A": [[2, 0], [0, 3]]})", "lambda1", {2}},
      {"Find the eigenvalues of A = [[2, 1], [1, 2]]. Then diagonalize it.", "SOLVED", "eigenvalues_2x2",
       R"({"A": [[2, 1], [1, 2]]})", "lambda1", {1}},
      // A number that labels a reference is no value, and notes recalled before the naming,
      // a sentence cut short too, change no reading: det [[4, 0, 1], [3, 2, 1], [0, 6, 1]] =
      // 4(2 - 6) + (18 - 0) = 2; the least-squares line through (1, 2), (2, 3), (3, 5), (4,
      // 4) has slope 4/5.
      {"Recall from lecture 7 that a matrix is a rectangular array of numbers, that the determinant of a square "
       "matrix tells whether it is invertible, and that swapping two rows changes its sign. Write A for [[4, 0, 1], "
       "[3, 2, 1], [0, 6, 1]]. Find the determinant of A.",
       "SOLVED", "determinant", R"({"A": [[4, 0, 1], [3, 2, 1], [0, 6, 1]]})", "det", {2}},
      {"Recall from lecture 7 that a matrix is a. Write A for [[4, 0, 1], [3, 2, 1], [0, 6, 1]]. Find the "
       "determinant of A.",
       "SOLVED", "determinant", R"({"A": [[4, 0, 1], [3, 2, 1], [0, 6, 1]]})", "det", {2}},
      {"Find the least squares line for the points (1, 2), (2, 3), (3, 5), (4, 4) in problem 7", "SOLVED",
       "least_squares_line", R"({"x": [1, 2, 3, 4], "y": [2, 3, 5, 4]})", "slope", {0.8}},
      // So is where in a course or a text the question is from, before it or in parentheses
      // after it, its part's letter too: (1, 2, 2) / 3, det [[2, 1], [1, 3]] = 5,
      // |(3, 4)| = 5, (1, 2, 3) . (4, 5, 6) = 32.
      {"Q7(b) Find the unit vector in the direction of (1, 2, 2).", "SOLVED", "unit_vector", R"({"v": [1, 2, 2]})",
       "unit", {1.0 / 3, 2.0 / 3, 2.0 / 3}},
      {"Ex. 2.4 Find the determinant of [[2, 1], [1, 3]].", "SOLVED", "determinant", R"({"A": [[2, 1], [1, 3]]})",
       "det", {5}},
      {"(page 12, 2019 exam) Find the length of (3, 4).", "SOLVED", "vector_norm", R"({"v": [3, 4]})", "norm", {5}},
      {"In 2021, homework 4, question 2: Find the determinant of [[2, 1], [1, 3]].", "SOLVED", "determinant",
       R"({"A": [[2, 1], [1, 3]]})", "det", {5}},
      {"Lecture 5, slide 12. Find the determinant of [[2, 1], [1, 3]].", "SOLVED", "determinant",
       R"({"A": [[2, 1], [1, 3]]})", "det", {5}},
      {"Homework 2 problem 5 (page 41): Find the dot product of (1, 2, 3) and (4, 5, 6).", "SOLVED", "dot_product",
       R"({"u": [1, 2, 3], "v": [4, 5, 6]})", "dot", {32}},
      {"Find the determinant of [[2, 1], [1, 3]] (2018 final, Q3a).", "SOLVED", "determinant",
       R"({"A": [[2, 1], [1, 3]]})", "det", {5}},
      {"From the 2019 exam, question 7(b): Find the determinant of [[2, 1], [1, 3]].", "SOLVED", "determinant",
       R"({"A": [[2, 1], [1, 3]]})", "det", {5}},
      {"Let A = [[1, 2], [3, 4]] and B = [[1, 0], [0, 1]]. Compute A^T B.", "OUT_OF_SCOPE", "null", "{}", nullptr, {}},
      // Data tabulated in columns is the lists of its letters: the cubic through (5, 12),
      // (6, 13), (9, 14), (11, 16) is 44/3 at 10; which interpolation is meant, where the
      // question names none, is the user's to say in the form that holds the data.
      {"Use Lagrange interpolation on the table x 5 6 9 11 y 12 13 14 16 to estimate the value at x = 10.", "SOLVED",
       "lagrange_interpolation", R"({"x": [5, 6, 9, 11], "y": [12, 13, 14, 16], "at": 10})", "value", {44.0 / 3}},
      {"Given the following pairs of values of x and y : x 5 6 9 11 y 12 13 14 16 Interpolate the value of y at x = 10",
       "NEEDS_INPUT", "lagrange_interpolation", R"({"x": [5, 6, 9, 11], "y": [12, 13, 14, 16], "at": 10})", nullptr,
       {}},
  };
  expect_asked_forms(linear_algebra_model(), cases);
}

// Every refusal that no capability reads the question names its cause in parentheses: a
// formula no capability computes in one step, a quantity asked of one that none does, or
// values that fit none of the capabilities the words point to.
TEST(AskWrittenSystems, EveryRefusalNamesItsCause) {
  const struct {
    const char* question;
    const char* cause;
  } cases[] = {
      {"Let A = [[1, 2], [3, 4]] and B = [[1, 0], [0, 1]]. Find tr(AB).",
       "the question writes 'tr(AB)', which no capability of this model computes in one step"},
      {"Find the inverse of A^T for A = [[1, 2], [3, 4]].",
       "the question asks for 'the inverse of A^T', which no capability of this model computes in one step"},
      // The transpose of A^T is A itself, not the transpose of A.
      {"Find the transpose of A^T for A = [[1, 2], [3, 4]].",
       "the question asks for 'the transpose of A^T', which no capability of this model computes in one step"},
      {"Compute the quasi inverse of [[1, 1], [1, -1], [0, 0]]",
       "the values the question states fit none of the capabilities its words point to"},
  };
  // The terms of a system written out are its unknowns, no formula of values.
  const ov::JsonValue system = ov::ask(linear_algebra_model(), "Find p and q such that p + q = 1 and p - q = 3.");
  EXPECT_EQ(ask_test::text_of(system, "capability"), "solve_linear_system") << ask_test::text_of(system, "message");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const ov::JsonValue a = ov::ask(linear_algebra_model(), c.question);
    EXPECT_EQ(ask_test::text_of(a, "outcome"), "OUT_OF_SCOPE");
    EXPECT_EQ(ask_test::text_of(a, "message"), std::string("No capability of this model reads this question (") +
                                                   c.cause + "). Search the capabilities, or use a documented example.");
  }
}

}  // namespace
}  // namespace la::ask_written_systems_test
