// Questions pasted over several lines, as homework sheets set them down: a matrix under its
// name on a line of its own ("A =", "Let M =", "the matrix C ="), its rows bracketed or
// spaced, CR LF, tabs and blank lines, and equations numbered "1.", "1)" or "(1)" after the
// line that names the method. The Ask box holds them on one line; the reader reads that
// line as the question itself.
#include <gtest/gtest.h>

#include <vector>

#include "la/registration.hpp"
#include "la_ask_answers.hpp"
#include "ov/ask.hpp"
#include "ov/json.hpp"

namespace la::ask_pasted_lines_test {
namespace {

using ask_test::AskedForm;
using ask_test::expect_asked_forms;

// Each answer against the value found by hand from the question's numbers.
const std::vector<AskedForm>& pasted_questions() {
  static const std::vector<AskedForm> cases = {
      // det [[1, 2], [-1, 2]] = 2 + 2; det [[-1, -4], [1, 0]] = 0 + 4.
      {"A =\n[1, 2]\n[-1, 2]\nFind det(A).", "SOLVED", "determinant", R"({"A": [[1, 2], [-1, 2]]})", "det", {4}},
      {"A =\r\n[1, 2]\r\n[-1, 2]\r\nFind det(A).", "SOLVED", "determinant", R"({"A": [[1, 2], [-1, 2]]})", "det",
       {4}},
      {"Let A =\n[[-1, -4], [1, 0]].\nFind det A.", "SOLVED", "determinant", R"({"A": [[-1, -4], [1, 0]]})", "det",
       {4}},
      // Blank lines between the rows, some holding blanks or a tab, with LF or CR LF.
      {"A =\n\n[1, 2]\n\n[-1, 2]\n\nFind det(A).", "SOLVED", "determinant", R"({"A": [[1, 2], [-1, 2]]})", "det",
       {4}},
      {"A =\r\n\r\n[1, 2]\r\n \t\r\n[-1, 2]\r\n\r\nFind det(A).", "SOLVED", "determinant",
       R"({"A": [[1, 2], [-1, 2]]})", "det", {4}},
      {"A =\n\n[[1, 2],\n  \n[-1, 2]]\n\nFind det(A).", "SOLVED", "determinant", R"({"A": [[1, 2], [-1, 2]]})",
       "det", {4}},
      // The rest garbled, the matrix is still read; "[ = ]" holds no value.
      {"Compute the LU factorization of the matrix\n\nA=\n\n[2 1 1]\n\n[4 1 0]\n\n[-2 2 1]\n\nand solve A[ = ][8 11 "
       "3\n\nusing back substitution.",
       "NEEDS_INPUT", "lu_decomposition", R"({"A": [[2, 1, 1], [4, 1, 0], [-2, 2, 1]]})", nullptr, {}},
      // Rows apart by tabs: det [[1, 2], [3, 4]] = -2.
      {"A =\n1\t2\n3\t4\nFind the determinant of A.", "SOLVED", "determinant", R"({"A": [[1, 2], [3, 4]]})", "det",
       {-2}},
      {"A =\n\n1 2\n\t\n3 4\n\nFind the determinant of A.", "SOLVED", "determinant", R"({"A": [[1, 2], [3, 4]]})",
       "det", {-2}},
      // M M^-1 = I, row by row.
      {"Let M =\n[-1 0 -3 0]\n[0 2 0 1]\n[1 0 2 0]\n[0 1 0 1]\nFind the inverse of M.", "SOLVED", "matrix_inverse",
       R"({"A": [[-1, 0, -3, 0], [0, 2, 0, 1], [1, 0, 2, 0], [0, 1, 0, 1]]})", "inverse",
       {2, 0, 3, 0, 0, 1, 0, -1, -1, 0, -1, 0, 0, -1, 0, 2}},
      // The second row is twice the first, the third is apart from it.
      {"Find the rank of the matrix C =\n[1 2 3]\n[2 4 6]\n[1 0 1]", "SOLVED", "matrix_rank",
       R"({"A": [[1, 2, 3], [2, 4, 6], [1, 0, 1]]})", "rank", {2}},
      // det D = 2 (1 + 6) + (4 - 2) + 3 (-12 - 1) = -23, its name's line ended by the request's.
      {"If D = [[2, -1, 3], [4, 1, 2], [1, -3, 1]]\nFind |D|", "SOLVED", "determinant",
       R"({"A": [[2, -1, 3], [4, 1, 2], [1, -3, 1]]})", "det", {-23}},
      // 5x - y + z = 10, 2x + 4y = 12, x + y + 5z = -1 at (23/9, 31/18, -19/18), numbered
      // three ways under the method's line.
      {"Solve by Gauss-Jacobi method:\n\n1. 5x - y + z = 10\n2. 2x + 4y = 12\n3. x + y + 5z = -1", "SOLVED",
       "jacobi_iteration", R"({"A": [[5, -1, 1], [2, 4, 0], [1, 1, 5]], "b": [10, 12, -1]})", "solution",
       {23.0 / 9, 31.0 / 18, -19.0 / 18}},
      {"Solve by Gauss-Jacobi method:\n1) 5x - y + z = 10\n2) 2x + 4y = 12\n3) x + y + 5z = -1", "SOLVED",
       "jacobi_iteration", R"({"A": [[5, -1, 1], [2, 4, 0], [1, 1, 5]], "b": [10, 12, -1]})", "solution",
       {23.0 / 9, 31.0 / 18, -19.0 / 18}},
      {"Solve by Gauss-Jacobi method:\n(1) 5x - y + z = 10\n(2) 2x + 4y = 12\n(3) x + y + 5z = -1", "SOLVED",
       "jacobi_iteration", R"({"A": [[5, -1, 1], [2, 4, 0], [1, 1, 5]], "b": [10, 12, -1]})", "solution",
       {23.0 / 9, 31.0 / 18, -19.0 / 18}},
      // 10x + 2y + z = 9, 2x + 20y - 2z = -44, -2x + 3y + 10z = 22 at (1, -2, 3), lines ended
      // by CR LF.
      {"Solve by Gauss-Seidel method:\r\n1. 10x + 2y + z = 9\r\n2. 2x + 20y - 2z = -44\r\n3. -2x + 3y + 10z = 22",
       "SOLVED", "gauss_seidel", R"({"A": [[10, 2, 1], [2, 20, -2], [-2, 3, 10]], "b": [9, -44, 22]})", "solution",
       {1, -2, 3}},
      // Lines opened by tabs: 2x + y - z = 8, -3x - y + 2z = -11, -2x + y + 2z = -3 at (2, 3, -1).
      {"Use Gaussian elimination to solve:\n\t2x + y - z = 8\n\t-3x - y + 2z = -11\n\t-2x + y + 2z = -3", "SOLVED",
       "solve_linear_system", R"({"A": [[2, 1, -1], [-3, -1, 2], [-2, 1, 2]], "b": [8, -11, -3]})", "solution",
       {2, 3, -1}},
  };
  return cases;
}

TEST(AskPastedLines, APastedQuestionIsReadAsItsLinesSetItDown) {
  expect_asked_forms(linear_algebra_model(), pasted_questions());
}

// The window's one line of a question is read as the question: the same answer, member for
// member, for every question above and for the questions of several lines people write.
TEST(AskPastedLines, TheAskBoxsOneLineIsReadAsThePastedQuestion) {
  const ov::Model& model = linear_algebra_model();
  std::vector<const char*> questions = {
      "for the vectors a=i+4j-2k and b=2i-j+3k find :\n\naxb",
      "evaluate the determinant\n3 -1 2\n-2 1 -3\n4 -1 3",
      "For the system of linear algebraic equations:\n\nx \u2212 y = 1\n\n2x + 3y = 7\n\na) find solution by the "
      "Cramer\u2019s rule;",
      "Find the area of the triangle if the vertices are:\nA=(2,1)\nB=(4,-1)\nC=(6,3) using vector cross product.",
      "Compute the LU factorization of the matrix\n\nA=\n\n[2 1 1]\n\n[4 1 0]\n\n[-2 2 1]\n\nand solve A[ = ][8 11 "
      "3\n\nusing back substitution.",
      "x-y-2z=1, x-z=-1 ,x+2y-4z=2\n\nshowing whether it has a unique ,infinite number or no solution.",
      "Evaluate the integral of the following tabular data with (a)the trapezoidal rule\nx -2 0 2 4 6 8 10\nf(x) 35 5 "
      "-10 2 5 3 20",
      "Let B =\n\n2 0 0\n\n0 3 0\n\n0 0 4\n\nFind the eigenvalues of B.",
      "Let u =\n(1, 2, 3)\nand v =\n(4, 5, 6).\nFind u x v.",
      "Find the inverse of the\nmatrix A = [[1, 2], [3, 4]]",
  };
  for (const AskedForm& c : pasted_questions()) questions.push_back(c.question);
  for (const char* question : questions) {
    SCOPED_TRACE(question);
    EXPECT_EQ(ov::write_json(ov::ask(model, ov::question_on_one_line(question))),
              ov::write_json(ov::ask(model, question)));
  }
}

}  // namespace
}  // namespace la::ask_pasted_lines_test
