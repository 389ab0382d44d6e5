// A system of linear equations written out, read as a capability of linear systems: the
// coefficient matrix and the right-hand side it fills, or nothing where it is no system of
// linear equations the reader can read whole.
#include <gtest/gtest.h>

#include "ov/reading.hpp"
#include "support/reading_fixture.hpp"

namespace ov {
namespace {

using test::inputs_text;
using test::read_as;

TEST(LinearEquations, FillTheMatrixAndTheRightHandSide) {
  struct Case {
    const char* question;
    const char* inputs;  // as the solve capability reads them
  } cases[] = {
      {"Solve 2x + y = 5, x - y = 1.", R"(A=[[2,1],[1,-1]] b=[5,1])"},
      // Signs and coefficients in every way they are typed, an unknown left out, "and".
      {"Solve 10x - y + 2z = 6, -x + 11y - z = 25 and 2x -y + 10z = -11.",
       R"(A=[[10,-1,2],[-1,11,-1],[2,-1,10]] b=[6,25,-11])"},
      {"Solve 0.5x + 1.5y = 2; 2x - 3 y = - 1.", R"(A=[[0.5,1.5],[2,-3]] b=[2,-1])"},
      {"Solve 3x + z = 4, 2x + y = 1, x + y + z = 0.", R"(A=[[3,0,1],[2,1,0],[1,1,1]] b=[4,1,0])"},
      // A difference typed as one word; unknowns in their own order, by letter then index.
      {"Solve x-y-z = 2, x + y = 0, z + x = 1.", R"(A=[[1,-1,-1],[1,1,0],[1,0,1]] b=[2,0,1])"},
      {"Solve x10 + x2 = 3, x2 - x10 = 1.", R"(A=[[1,1],[1,-1]] b=[3,1])"},
      {"Solve 2a + b = 4, a - b = -1.", R"(A=[[2,1],[1,-1]] b=[4,-1])"},
      // The usual order of the letters, not the alphabet's: x, y, z, then w or t; p, q, r, s;
      // u, v, w. Letters of no one run as first written.
      {"Solve w + x + y + z = 10, x - y + z - w = 0.", R"(A=[[1,1,1,1],[1,-1,1,-1]] b=[10,0])"},
      {"Solve 2x + 3y - z + 4t = 7, x - t = 1.", R"(A=[[2,3,-1,4],[1,0,0,-1]] b=[7,1])"},
      {"Solve s + p = 1, q - r = 2.", R"(A=[[1,0,0,1],[0,1,-1,0]] b=[1,2])"},
      {"Solve w + u = 1, v - w = 2.", R"(A=[[1,0,1],[0,1,-1]] b=[1,2])"},
      {"Solve m + 2k = 3, k - m = 1.", R"(A=[[1,2],[-1,1]] b=[3,1])"},
      // The order the question lists them in, before or after the system.
      {"Solve for w, x, y and z: x + y = 3, w - z = 1.", R"(A=[[0,1,1,0],[1,0,0,-1]] b=[3,1])"},
      {"If y + 2x = 3 and x - y = 0, find y and x.", R"(A=[[1,2],[-1,1]] b=[3,0])"},
      // An unknown written twice in one equation adds up.
      {"Solve x + x + y = 4, x - y = 1.", R"(A=[[2,1],[1,-1]] b=[4,1])"},
      // Terms on either side of "=": unknowns go left, numbers right, and terms written apart
      // add up exactly (0.1 + 0.2 is 0.3, not the double sum 0.30000000000000004).
      {"Solve y = 2x + 1 and y = -x + 4.", R"(A=[[-2,1],[1,1]] b=[1,4])"},
      {"Solve 3x + 2y = 10 - y, x - y = 2.", R"(A=[[3,3],[1,-1]] b=[10,2])"},
      {"Solve 0.1x + 0.2x + y = 1 + 0.5, x - 2 = y.", R"(A=[[0.3,1],[1,-1]] b=[1.5,2])"},
      // One equation a line, as homework sheets set them down; a line of words after the
      // last one ends the system.
      {"Solve:\nx + y = 3\n-x + 2y = 0", R"(A=[[1,1],[-1,2]] b=[3,0])"},
      {"For the system\n\n2x - y = 4\n\nx + z = 1\r\ny + z = 3\n\na) find its solution.",
       R"(A=[[2,-1,0],[1,0,1],[0,1,1]] b=[4,1,3])"},
      // The same pasted with spaces for its line breaks: a side ends where a term written
      // apart opens the next equation, and a side's own terms written apart stay its own.
      {"Solve x+y-z=-8 3x-y+z=-4 -x+2y+2z=21", R"(A=[[1,1,-1],[3,-1,1],[-1,2,2]] b=[-8,-4,21])"},
      {"Solve x + y = 3 - y x - y = 1.", R"(A=[[1,2],[1,-1]] b=[3,1])"},
      // A number then an unknown apart is a constant and the next equation where as a
      // product it would leave two "=" in one equation; elsewhere it is the product.
      {"Solve 2x + y = 4 x - y = -1", R"(A=[[2,1],[1,-1]] b=[4,-1])"},
      {"Solve 2x + y = 4 x, x - y = 1", R"(A=[[-2,1],[1,-1]] b=[0,1])"},
      // An equation of one unknown is the system's wherever it stands, even where every
      // equation has one; a coefficient written with the sign of a product, of numbers too.
      {"Solve x + y + 2z = 8; z = 3; x - y = -1.", R"(A=[[1,1,2],[0,0,1],[1,-1,0]] b=[8,3,-1])"},
      {"Solve for x, y: x = -5; 2y = -8.", R"(A=[[1,0],[0,2]] b=[-5,-8])"},
      {"Solve 2*x + 3*y - z = 4, -z = -3 and 2\u00b7x - y = 1.", R"(A=[[2,3,-1],[0,0,-1],[2,-1,0]] b=[4,-3,1])"},
      {"Solve x + 2*-1.5y = 4, x - y = 1.", R"(A=[[1,-3],[1,-1]] b=[4,1])"},
      // A coefficient typed against the word before the system is the first term's.
      {"Solve the system of linear equations5 x+y+z=10, 2 x+4 y=12, x+y+5 z=1",
       R"(A=[[5,1,1],[2,4,0],[1,1,5]] b=[10,12,1])"},
      // Unknowns as typed: a and A are two.
      {"Solve for a, A: a + A = 3, a - A = 1.", R"(A=[[1,1],[1,-1]] b=[3,1])"},
      // One equation in one unknown that the question asks to solve is a system of one; a
      // letter alone on a side is an unknown where an equation of one unknown fixes the
      // other side's, the system square: the lines y = 2x + 1 and x = 3 meet at (3, 7).
      {"Solve 2 + 3y = 8 for y.", R"(A=[[3]] b=[6])"},
      {"Solve y = 2x + 1, x = 3.", R"(A=[[-2,1],[1,0]] b=[1,3])"},
      // A coefficient as a fraction, in parentheses or typed as one character, is exactly its
      // decimal; an unknown in parentheses is the unknown, whatever sign or number is before it.
      {"Solve a + (1/2)b = 2, a - b = 5.", R"(A=[[1,0.5],[1,-1]] b=[2,5])"},
      {"Solve a + \u00bdb = 2, a \u2212 b = 5.", R"(A=[[1,0.5],[1,-1]] b=[2,5])"},
      {"Solve for x, z, y: x + 3(y) = -14; 2(z) + y - x = -6; -y = 4.",
       R"(A=[[1,0,3],[-1,2,1],[0,0,-1]] b=[-14,-6,4])"},
      {"Solve -(x) + (-2)y = 3, (3/8)x - (-2)*(y) = \u00be.", R"(A=[[-1,-2],[0.375,2]] b=[3,0.75])"},
      // Greek letters are unknowns too, in the alphabet's order.
      {"Solve \u03b2 + 2\u03b1 = 1, \u03b1 \u2212 \u03b2 = 5.", R"(A=[[2,1],[1,-1]] b=[1,5])"},
  };
  for (const auto& c : cases) {
    const Reading r = read_as("solve_linear_system", c.question);
    EXPECT_EQ(inputs_text(r), c.inputs) << c.question;
    EXPECT_EQ(r.unplaced, 0u) << c.question;
  }
}

TEST(LinearEquations, ReadNoSystemTheyCannotReadWhole) {
  const char* questions[] = {
      // One equation is no system, unless it is asked solved and writes one unknown; names
      // given numbers are namings.
      "Solve 2x + y = 5.",
      "Find 2 + 3y = 8.",
      "Solve with x0 = 1 and x1 = 2.",
      // Nor is what follows a name's "=": "0.0 b = 2.0" is no equation.
      "coefficients=[1,0] a=0.0 b=2.0 n=4.0",
      // An equation that is not linear, or one the reader cannot read among the others,
      // leaves the whole system unread rather than read short.
      "Solve x^2 + y = 5, x - y = 1.",
      "Solve x + y = 5, x - y/2 = 1.",
      "Solve:\nx + y = 5\nx - y/2 = 1",
      "Solve x + y = 5, 2x - 3y = 1, x + 2xy = 3.",
      // A letter alone on a side that no other equation writes names that side's value, no
      // unknown; and a term that is no unknown ("x_"): what follows it is no equation of its
      // own.
      "Solve x + y = b, x - y = 1.",
      "Solve x + y = b, x = 1.",
      "Compute u . v for u = 2i - 3j + k and v = -i + 4j + 2k.",
      "Solve x^2 + y = 5, x - y = 1 + x^2.",
      "Solve x_ + y = 1, x - y = 2.",
      // Nor is what follows an equation the reader cannot read, nor what starts inside one: a
      // factor of a term before it ("3(y)", "f(x)", "2\u00bd" of a mixed number) leaves it unread
      // whole, past a name given a number too.
      "Solve x^2 + y = 5, x - y = 1, x + y = 3.",
      "Solve 3(x + y) = 6, x - y = 0, x + 2y = 3.",
      "Solve f(x) + y = 3, x - y = 1, x + y = 2.",
      "Solve 2\u00bdx + y = 3, x - y = 1, x + 2y = 0.",
      "Solve (1/0)a + b = 2, b = 1, a - b = 5.",
  };
  for (const char* q : questions) {
    const Reading r = read_as("solve_linear_system", q);
    EXPECT_EQ(inputs_text(r), "") << q;
  }
}

TEST(LinearEquations, FillOnlyTheInputsOfASystem) {
  // A capability without a coefficient matrix and a right-hand side takes nothing of them.
  const Reading r = read_as("matrix_vector_product", "Compute 2x + y = 5, x - y = 1.");
  EXPECT_EQ(inputs_text(r), "");
}

}  // namespace
}  // namespace ov
