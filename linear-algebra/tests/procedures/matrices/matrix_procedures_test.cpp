// The matrix capabilities asked through the engine's solve with the built-in model (so
// the declared bounds act before the bodies do), the bodies' own answers where JSON
// hides them (signs of zeros, refusals the bounds pre-empt), and the checks handed
// wrong results through the builders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "la/registration.hpp"
#include "la_test_solve.hpp"
#include "la_test_values.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/ops.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"
#include "ov/text.hpp"
#include "procedures/matrices/matrix_procedures.hpp"

namespace la {
namespace matrix_procedures_test {

using namespace la::test;
using Rows = std::vector<std::vector<double>>;

// The n x n matrix with entry (i, j) = f(i, j), as the text of a matrix input.
template <class F>
std::string matrix_text(std::size_t rows, std::size_t cols, F f) {
  // Each row and entry after the first puts its own comma in front, so nothing has to be trimmed
  // at the end. With rows = 2, cols = 2 and an f that returns "1", the text is "[[1, 1], [1, 1]]".
  // With rows = 0 it is "[]".
  std::string text = "[";
  for (std::size_t i = 0; i < rows; ++i) {
    text += i ? ", [" : "[";
    // f must return a std::string. The left operand is a bare character pointer, and it is the
    // string on the right that makes + a concatenation. This is why the lambdas below wrap their
    // literals in std::string.
    for (std::size_t j = 0; j < cols; ++j) text += (j ? ", " : "") + f(i, j);
    text += "]";
  }
  return text + "]";
}
// Numbers the entries from 1, row by row, so that no two are equal: counting(2, 3) is [[1, 2, 3],
// [4, 5, 6]]. Row i starts at i * cols + 1, which makes traces and similar results easy to work
// out by hand.
std::string counting(std::size_t rows, std::size_t cols) {
  return matrix_text(rows, cols, [&](std::size_t i, std::size_t j) { return std::to_string(i * cols + j + 1); });
}

// Exact decimal arithmetic rounds each entry once: typed decimals combine as they read
// and whole results are exact.
TEST(MatrixProcedures, SolvedResults) {
  // The last field is the whole answer as text, outputs in order and joined by "; ". The decimal
  // cases tell exact arithmetic from doubles: 0.1 + 0.2 in doubles is 0.30000000000000004, and the
  // table wants 0.3. For the minor at i = 2, j = 3, dropping row 2 and column 3 leaves [[1, 2],
  // [7, 8]], whose determinant is 8 - 14 = -6. The sign (-1)^(2+3) then makes the cofactor 6. A
  // power that underflows, 1e-300 squared, still counts as solved and shows 0.0.
  const SolvedCase cases[] = {
      {"matrix_addition", {{"A", "[[1, 2], [3, 4]]"}, {"B", "[[5, 6], [7, 8]]"}}, "sum=[[6.0,8.0],[10.0,12.0]]"},
      {"matrix_addition", {{"A", "1 2; 3 4"}, {"B", "0 1; 1 0"}}, "sum=[[1.0,3.0],[4.0,4.0]]"},
      {"matrix_addition", {{"A", "[[0.1]]"}, {"B", "[[0.2]]"}}, "sum=[[0.3]]"},
      {"matrix_subtraction", {{"A", "[[5, 6], [7, 8]]"}, {"B", "[[1, 1], [1, 1]]"}}, "difference=[[4.0,5.0],[6.0,7.0]]"},
      {"matrix_subtraction", {{"A", "[[4, 3], [2, 1]]"}, {"B", "[[1, 2], [3, 4]]"}}, "difference=[[3.0,1.0],[-1.0,-3.0]]"},
      {"matrix_subtraction", {{"A", "[[0.3, 1]]"}, {"B", "[[0.1, 1]]"}}, "difference=[[0.2,0.0]]"},
      {"scalar_matrix_multiplication", {{"k", "3"}, {"A", "[[1, 2], [3, 4]]"}}, "product=[[3.0,6.0],[9.0,12.0]]"},
      {"scalar_matrix_multiplication", {{"k", "0.5"}, {"A", "2 4; 6 8"}}, "product=[[1.0,2.0],[3.0,4.0]]"},
      {"scalar_matrix_multiplication", {{"k", "0.1"}, {"A", "[[3]]"}}, "product=[[0.3]]"},
      {"matrix_transpose", {{"A", "[[1, 2, 3], [4, 5, 6]]"}}, "transpose=[[1.0,4.0],[2.0,5.0],[3.0,6.0]]"},
      {"matrix_transpose", {{"A", "1 2; 3 4"}}, "transpose=[[1.0,3.0],[2.0,4.0]]"},
      {"matrix_transpose", {{"A", "[[1, 2, 3]]"}}, "transpose=[[1.0],[2.0],[3.0]]"},
      {"matrix_transpose", {{"A", "[[7]]"}}, "transpose=[[7.0]]"},
      {"matrix_trace", {{"A", "[[1, 2], [3, 4]]"}}, "trace=5.0"},
      {"matrix_trace", {{"A", "2 0 1; 3 5 0; 1 1 -4"}}, "trace=3.0"},
      {"matrix_trace", {{"A", "[[0.1, 5], [5, 0.2]]"}}, "trace=0.3"},
      {"matrix_trace", {{"A", "[[7]]"}}, "trace=7.0"},
      {"matrix_multiplication", {{"A", "[[1, 2], [3, 4]]"}, {"B", "[[5, 6], [7, 8]]"}}, "product=[[19.0,22.0],[43.0,50.0]]"},
      {"matrix_multiplication", {{"A", "[[1, 0, 2]]"}, {"B", "[[1], [2], [3]]"}}, "product=[[7.0]]"},
      {"matrix_multiplication", {{"A", "[[1], [2], [3]]"}, {"B", "[[1, 0, 2]]"}},
       "product=[[1.0,0.0,2.0],[2.0,0.0,4.0],[3.0,0.0,6.0]]"},
      {"matrix_multiplication", {{"A", "1 2; 3 4"}, {"B", "0 1; 1 0"}}, "product=[[2.0,1.0],[4.0,3.0]]"},
      {"matrix_multiplication", {{"A", "[[0.1]]"}, {"B", "[[3]]"}}, "product=[[0.3]]"},
      {"matrix_power", {{"A", "[[1, 1], [0, 1]]"}, {"k", "3"}}, "power=[[1.0,3.0],[0.0,1.0]]"},
      {"matrix_power", {{"A", "[[1, 1], [0, 1]]"}, {"k", "3.0"}}, "power=[[1.0,3.0],[0.0,1.0]]"},
      {"matrix_power", {{"A", "[[1, 1], [0, 1]]"}, {"k", "64"}}, "power=[[1.0,64.0],[0.0,1.0]]"},
      {"matrix_power", {{"A", "[[2, 0], [1, 1]]"}, {"k", "5"}}, "power=[[32.0,0.0],[31.0,1.0]]"},
      {"matrix_power", {{"A", "1 2; 3 4"}, {"k", "2"}}, "power=[[7.0,10.0],[15.0,22.0]]"},
      {"matrix_power", {{"A", "[[0, 0], [0, 0]]"}, {"k", "0"}}, "power=[[1.0,0.0],[0.0,1.0]]"},
      {"matrix_power", {{"A", "[[0.1]]"}, {"k", "3"}}, "power=[[0.001]]"},
      {"matrix_power", {{"A", "[[1e-300]]"}, {"k", "2"}}, "power=[[0.0]]"},
      {"matrix_inverse", {{"A", "[[4, 7], [2, 6]]"}}, "inverse=[[0.6,-0.7],[-0.2,0.4]]"},
      {"matrix_inverse", {{"A", "[[2, 1], [1, 1]]"}}, "inverse=[[1.0,-1.0],[-1.0,2.0]]"},
      {"matrix_inverse", {{"A", "1 2 3; 0 1 4; 5 6 0"}}, "inverse=[[-24.0,18.0,5.0],[20.0,-15.0,-4.0],[-5.0,4.0,1.0]]"},
      {"matrix_inverse", {{"A", "[[0.1]]"}}, "inverse=[[10.0]]"},
      {"matrix_inverse", {{"A", "[[2]]"}}, "inverse=[[0.5]]"},
      {"matrix_inverse", {{"A", "[[3]]"}}, "inverse=[[0.3333333333333333]]"},
      {"matrix_rank", {{"A", "[[1, 2, 3], [2, 4, 6], [1, 0, 1]]"}}, "rank=2.0"},
      {"matrix_rank", {{"A", "1 2; 2 4"}}, "rank=1.0"},
      {"matrix_rank", {{"A", "[[0, 0], [0, 0]]"}}, "rank=0.0"},
      {"matrix_rank", {{"A", "[[0.1, 0.2], [0.3, 0.6]]"}}, "rank=1.0"},
      {"matrix_rank", {{"A", "[[1, 2, 3]]"}}, "rank=1.0"},
      {"matrix_rank", {{"A", "[[1], [2], [3]]"}}, "rank=1.0"},
      {"minor_cofactor", {{"A", "[[1, 2, 3], [4, 5, 6], [7, 8, 10]]"}, {"i", "2"}, {"j", "3"}}, "minor=-6.0; cofactor=6.0"},
      {"minor_cofactor", {{"A", "[[1, 2, 3], [4, 5, 6], [7, 8, 10]]"}, {"i", "1"}, {"j", "2"}}, "minor=-2.0; cofactor=2.0"},
      {"minor_cofactor", {{"A", "[[1, 2, 3], [4, 5, 6], [7, 8, 10]]"}, {"i", "3"}, {"j", "3"}}, "minor=-3.0; cofactor=-3.0"},
      {"minor_cofactor", {{"A", "[[2, 3], [5, 7]]"}, {"i", "1"}, {"j", "2"}}, "minor=5.0; cofactor=-5.0"},
      {"minor_cofactor", {{"A", "[[0.1, 0.2], [0.3, 0.4]]"}, {"i", "1"}, {"j", "1"}}, "minor=0.4; cofactor=0.4"},
      {"minor_cofactor", {{"A", "[[1, 2], [3, 4]]"}, {"i", "2.0"}, {"j", "1"}}, "minor=2.0; cofactor=-2.0"},
      {"matrix_norms", {{"A", "[[0, 0], [0, 0]]"}}, "frobenius=0.0; norm1=0.0; norm_inf=0.0; norm2=0.0"},
      {"matrix_norms", {{"A", "[[0.1, -0.2]]"}}, "frobenius=0.22360679774997896; norm1=0.2; norm_inf=0.3; norm2=0.223606797749979"},
      {"matrix_exponential", {{"A", "[[0, 1], [0, 0]]"}}, "exponential=[[1.0,1.0],[0.0,1.0]]"},
      {"matrix_exponential", {{"A", "[[0]]"}}, "exponential=[[1.0]]"},
      {"matrix_exponential", {{"A", "[[0, 0], [0, 0]]"}}, "exponential=[[1.0,0.0],[0.0,1.0]]"},
      {"matrix_square_root", {{"A", "[[2, 0], [0, 9]]"}}, "sqrt=[[1.4142135623730951,0.0],[0.0,3.0]]"},
      {"matrix_square_root", {{"A", "[[4]]"}}, "sqrt=[[2.0]]"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// Results computed in floating point: close to the true values, and accepted.
TEST(MatrixProcedures, FloatingPointResults) {
  // [[0, -1], [1, 0]] generates rotations, so its exponential is the rotation by one radian, [[cos
  // 1, -sin 1], [sin 1, cos 1]].
  const double c1 = std::cos(1.0), s1 = std::sin(1.0);
  // The norms come out in the order frobenius, norm1, norm_inf, norm2. For [[1, -2], [3, 4]] these
  // are sqrt(1 + 4 + 9 + 16), the largest column sum 2 + 4 = 6, the largest row sum 3 + 4 = 7, and
  // the root of the larger eigenvalue of A^T A. That matrix has trace 30 and determinant 10^2 =
  // 100, so the eigenvalue is 15 + sqrt(225 - 100).
  struct Case {
    const char* key;
    SolveInputs inputs;
    std::vector<double> expected;  // every output number, in order
    double tolerance;              // relative
  } cases[] = {
      {"matrix_norms", {{"A", "[[1, -2], [3, 4]]"}}, {std::sqrt(30.0), 6.0, 7.0, std::sqrt(15 + std::sqrt(125.0))}, 1e-15},
      {"matrix_norms", {{"A", "[[1, 2], [3, 4]]"}}, {std::sqrt(30.0), 6.0, 7.0, std::sqrt(15 + std::sqrt(221.0))}, 1e-15},
      {"matrix_norms", {{"A", "[[3, -4]]"}}, {5.0, 4.0, 7.0, 5.0}, 1e-15},
      {"matrix_norms", {{"A", "[[1, 2, 3]]"}}, {std::sqrt(14.0), 3.0, 6.0, std::sqrt(14.0)}, 1e-15},
      {"matrix_exponential", {{"A", "0 -1; 1 0"}}, {c1, -s1, s1, c1}, 1e-14},
      {"matrix_exponential", {{"A", "[[1]]"}}, {std::exp(1.0)}, 1e-15},
      {"matrix_exponential", {{"A", "[[50]]"}}, {5.184705528587072e21}, 1e-13},
      {"matrix_exponential", {{"A", "[[-50]]"}}, {1.9287498479639178e-22}, 1e-12},
      {"matrix_exponential", {{"A", "[[1, 1], [0, 1]]"}}, {std::exp(1.0), std::exp(1.0), 0.0, std::exp(1.0)}, 1e-14},
      {"matrix_square_root", {{"A", "[[5, 4], [4, 5]]"}}, {2.0, 1.0, 1.0, 2.0}, 1e-15},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    // A fatal assertion, because the values of an unsolved answer would mean nothing to the
    // comparison below. It ends the whole test, so later cases are not run after a failure here.
    ASSERT_EQ(a.outcome, "SOLVED") << c.key << ": " << a.message;
    std::vector<double> got;
    for (const ov::OutputValue& v : a.values) {
      // Norms arrive as plain numbers and the other results as lists of rows. Both are flattened
      // into one list, matrices row by row, so that one comparison serves both kinds.
      if (!v.value.is_array()) {
        got.push_back(std::stod(v.value.number_text()));
        continue;
      }
      for (const ov::JsonValue& row : v.value.as_array()) {
        for (const ov::JsonValue& x : row.as_array()) got.push_back(std::stod(x.number_text()));
      }
    }
    // Must hold before the loop, which indexes c.expected by positions of got. It also catches a
    // missing output or a matrix of the wrong size.
    ASSERT_EQ(got.size(), c.expected.size()) << c.key;
    for (std::size_t i = 0; i < got.size(); ++i) {
      // The tolerance scales with expected values above 1 and is absolute below that. An expected
      // 0, such as the lower left entry of exp([[1, 1], [0, 1]]), would otherwise allow no
      // deviation at all. For exp(50), about 5.18e21, a tolerance of 1e-13 allows about 5.2e8.
      EXPECT_NEAR(got[i], c.expected[i], c.tolerance * std::max(1.0, std::fabs(c.expected[i]))) << c.key << " " << i;
    }
  }
}

// A refusal reaches the user as the capability's name, a colon and the clause.
TEST(MatrixProcedures, Refusals) {
  // One row and column past the limit of 10, and square, so that the size is what gets refused and
  // not the shape.
  const std::string ones11 = matrix_text(11, 11, [](std::size_t, std::size_t) { return std::string("1"); });
  // One past the limit of 6 that the power has; the same matrix would be within the limit of 10
  // used by the other capabilities.
  const std::string ones7 = matrix_text(7, 7, [](std::size_t, std::size_t) { return std::string("1"); });
  // Breaks two rules at once for the inverse, being neither square nor within 10 rows. The
  // expected message shows that squareness is tested first. The rank has no need of a square
  // matrix, so there the same input is refused for its size.
  const std::string column11 = matrix_text(11, 1, [](std::size_t i, std::size_t) { return std::to_string(i); });
  // Several inputs are chosen to settle which rule speaks. With i = 4 and j = 9 both out of range,
  // the message names i. [[20, 0], [31, 0]] has row sums 20 and 31 but a column sum of 51, so it
  // is past the bound of 50 only if |A|_1 is taken over columns. Symmetry is exact: 0.1 against
  // 0.10000000000000002 is refused.
  struct Case {
    const char* key;
    SolveInputs inputs;
    std::string message;  // empty: refused before the body, message not examined
  } cases[] = {
      {"matrix_addition", {{"A", "[[1, 2], [3, 4]]"}, {"B", "[[1, 2, 3]]"}}, "Sum of two matrices: A and B must have the same shape."},
      {"matrix_addition", {{"A", "[[1, 2, 3], [4, 5, 6]]"}, {"B", "[[1, 2], [3, 4], [5, 6]]"}},
       "Sum of two matrices: A and B must have the same shape."},
      {"matrix_subtraction", {{"A", "[[1, 2]]"}, {"B", "[[1], [2]]"}}, "Difference of two matrices: A and B must have the same shape."},
      // The engine's reading of a matrix refuses an empty one before the body sees it.
      {"matrix_addition", {{"A", "[[]]"}, {"B", "[[1]]"}}, ""},
      {"matrix_trace", {{"A", "[[1, 2, 3], [4, 5, 6]]"}}, "Trace of a square matrix: A must be square."},
      {"matrix_multiplication", {{"A", "[[1, 2], [3, 4]]"}, {"B", "[[1, 2, 3]]"}},
       "Product of two matrices: the number of columns of A must equal the number of rows of B."},
      {"matrix_multiplication", {{"A", ones11}, {"B", "[[1]]"}}, "Product of two matrices: A may have at most 10 rows and columns."},
      {"matrix_power", {{"A", ones7}, {"k", "2"}}, "Power of a square matrix: A may have at most 6 rows and columns."},
      {"matrix_power", {{"A", "[[1, 2, 3], [4, 5, 6]]"}, {"k", "2"}}, "Power of a square matrix: A must be square."},
      {"matrix_power", {{"A", "[[1e300]]"}, {"k", "2"}},
       "Power of a square matrix: the entries of A^k are too large for floating-point numbers."},
      {"matrix_power", {{"A", "[[2]]"}, {"k", "65"}}, ""},
      {"matrix_power", {{"A", "[[2]]"}, {"k", "-1"}}, ""},
      {"matrix_power", {{"A", "[[2]]"}, {"k", "2.5"}}, ""},
      {"matrix_power", {{"A", "[[2]]"}, {"k", "true"}}, ""},
      {"matrix_inverse", {{"A", "[[0]]"}},
       "Inverse of a square matrix: the matrix is singular (its determinant is 0), so it has no inverse."},
      {"matrix_inverse", {{"A", "[[1, 2], [2, 4]]"}},
       "Inverse of a square matrix: the matrix is singular (its determinant is 0), so it has no inverse."},
      {"matrix_inverse", {{"A", "[[1, 2, 3]]"}}, "Inverse of a square matrix: A must be square."},
      {"matrix_inverse", {{"A", column11}}, "Inverse of a square matrix: A must be square."},
      {"matrix_inverse", {{"A", ones11}}, "Inverse of a square matrix: A may have at most 10 rows and columns."},
      {"matrix_rank", {{"A", column11}}, "Rank of a matrix: A may have at most 10 rows and columns."},
      {"minor_cofactor", {{"A", "[[5]]"}, {"i", "1"}, {"j", "1"}},
       "Minor and cofactor of an entry: a minor needs a matrix of at least 2 x 2."},
      {"minor_cofactor", {{"A", "[[1, 2, 3], [4, 5, 6], [7, 8, 10]]"}, {"i", "3"}, {"j", "5"}},
       "Minor and cofactor of an entry: j must be a whole number from 1 to 3."},
      {"minor_cofactor", {{"A", "[[1, 2, 3], [4, 5, 6], [7, 8, 10]]"}, {"i", "4"}, {"j", "9"}},
       "Minor and cofactor of an entry: i must be a whole number from 1 to 3."},
      {"minor_cofactor", {{"A", "[[1, 2, 3], [4, 5, 6]]"}, {"i", "1"}, {"j", "1"}}, "Minor and cofactor of an entry: A must be square."},
      {"minor_cofactor", {{"A", "[[1, 2], [3, 4]]"}, {"i", "0"}, {"j", "1"}}, ""},
      {"matrix_norms", {{"A", matrix_text(11, 2, [](std::size_t, std::size_t) { return std::string("1"); })}},
       "Norms of a matrix: A may have at most 10 rows and columns."},
      {"matrix_exponential", {{"A", "[[50.5]]"}},
       "Matrix exponential: this version computes exp(A) for |A|_1 <= 50 (larger norms lose accuracy)."},
      {"matrix_exponential", {{"A", "[[20, 0], [31, 0]]"}},
       "Matrix exponential: this version computes exp(A) for |A|_1 <= 50 (larger norms lose accuracy)."},
      {"matrix_exponential", {{"A", "[[1, 2, 3], [4, 5, 6]]"}}, "Matrix exponential: A must be square."},
      {"matrix_exponential", {{"A", ones11}}, "Matrix exponential: A may have at most 10 rows and columns."},
      {"matrix_square_root", {{"A", "[[1, 1], [1, 1]]"}},
       "Square root of a positive definite matrix: A must be positive definite (a leading principal minor is not positive)."},
      {"matrix_square_root", {{"A", "[[1, 2], [2, 1]]"}},
       "Square root of a positive definite matrix: A must be positive definite (a leading principal minor is not positive)."},
      {"matrix_square_root", {{"A", "[[0]]"}},
       "Square root of a positive definite matrix: A must be positive definite (a leading principal minor is not positive)."},
      {"matrix_square_root", {{"A", "[[1, 2], [3, 4]]"}}, "Square root of a positive definite matrix: A must be symmetric."},
      {"matrix_square_root", {{"A", "[[1, 0.1], [0.10000000000000002, 1]]"}},
       "Square root of a positive definite matrix: A must be symmetric."},
      {"matrix_square_root", {{"A", "[[1, 2, 3], [4, 5, 6]]"}}, "Square root of a positive definite matrix: A must be square."},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    // Holds for both kinds of refusal, whether it comes from the declared bounds or from the body.
    // Only the wording is left open where the message field is empty.
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.key << ": " << a.message;
    if (!c.message.empty()) {
      EXPECT_EQ(a.message, c.message) << c.key;
    }
  }
}

// The entry-wise capabilities, the transpose and the trace take any size.
TEST(MatrixProcedures, LargeMatricesAreAcceptedWhereNoLimitApplies) {
  // Holds 1 to 400, twice the size that the limited capabilities accept in each direction.
  const std::string big = counting(20, 20);
  // The third field stays empty because the loop reads the outcome alone. Besides the unlimited
  // capabilities, the table takes limited ones exactly at their limits: 10 x 10 for the inverse,
  // rank and norms, and 6 x 6 with k = 64 for the power.
  const SolvedCase cases[] = {
      {"matrix_addition", {{"A", big}, {"B", big}}, ""},
      {"matrix_subtraction", {{"A", big}, {"B", big}}, ""},
      {"scalar_matrix_multiplication", {{"k", "2"}, {"A", big}}, ""},
      {"matrix_transpose", {{"A", counting(20, 3)}}, ""},
      {"matrix_trace", {{"A", big}}, ""},
      {"matrix_inverse", {{"A", matrix_text(10, 10, [](std::size_t i, std::size_t j) {
         // Upper triangular with 2 on the diagonal, so the determinant is 2^10 = 1024 and the
         // matrix certainly has an inverse.
         return std::string(i == j ? "2" : i + 1 == j ? "-1" : "0");
       })}}, ""},
      {"matrix_rank", {{"A", counting(10, 10)}}, ""},
      {"matrix_norms", {{"A", counting(10, 10)}}, ""},
      {"matrix_power", {{"A", matrix_text(6, 6, [](std::size_t i, std::size_t j) {
         // Upper triangular with 0.5 on the diagonal. The 64th power shrinks instead of growing,
         // with 2^-64 on its diagonal, so the case tests the size and exponent limits without
         // coming near overflow.
         return std::string(i == j ? "0.5" : j == i + 1 ? "0.25" : "0");
       })}, {"k", "64"}}, ""},
  };
  for (const SolvedCase& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    EXPECT_EQ(a.outcome, "SOLVED") << c.key << ": " << a.message;
  }
  // Diagonal entry i of the 20 x 20 matrix is 20i + i + 1 = 21i + 1. Summed over i = 0 to 19 this
  // is 21 * 190 + 20 = 4010.
  const ov::Answer trace = solve_text("matrix_trace", {{"A", big}});
  EXPECT_EQ(answer_outputs(trace), "trace=4010.0");
}

// The square roots of symmetric positive definite matrices are exactly symmetric and
// square back to their matrix, a nearly singular one (a Hilbert matrix) included.
TEST(MatrixProcedures, SquareRootsSquareBack) {
  const std::vector<Rows> cases = {
      {{2, 1, 0}, {1, 2, 1}, {0, 1, 2}},
      {{4, 1, 0.5}, {1, 3, 0.25}, {0.5, 0.25, 2}},
      [] {
        // Entry (i, j) is 1 / (i + j + 1), counted from 0. The matrix is symmetric and positive
        // definite, but its smallest eigenvalue is tiny beside its largest, which is what strains
        // a square root.
        Rows h(5, std::vector<double>(5));
        for (std::size_t i = 0; i < 5; ++i)
          for (std::size_t j = 0; j < 5; ++j) h[i][j] = 1.0 / static_cast<double>(i + j + 1);
        return h;
      }(),
      [] {
        // Each diagonal 4 outweighs the at most two neighbours of size 1 in its row, so this
        // symmetric matrix is positive definite. Its 10 rows make it the largest in the list.
        Rows t(10, std::vector<double>(10, 0.0));
        for (std::size_t i = 0; i < 10; ++i) {
          t[i][i] = 4;
          // Sets both mirror entries in one statement, which keeps the matrix exactly symmetric as
          // the capability demands. The bound check keeps the last row from writing past the end.
          if (i + 1 < 10) t[i][i + 1] = t[i + 1][i] = -1;
        }
        return t;
      }(),
  };
  for (const Rows& A : cases) {
    const std::size_t n = A.size();
    // Equal doubles give equal texts, so a symmetric A stays symmetric in the text that is sent.
    // This matters because the capability refuses mirror entries that differ even in their last
    // digit.
    const std::string text = matrix_text(n, n, [&](std::size_t i, std::size_t j) { return ov::format_float_repr(A[i][j]); });
    const ov::Answer a = solve_text("matrix_square_root", {{"A", text}});
    ASSERT_EQ(a.outcome, "SOLVED") << text << ": " << a.message;
    Rows S;
    for (const ov::JsonValue& row : a.values.at(0).value.as_array()) {
      S.emplace_back();
      for (const ov::JsonValue& x : row.as_array()) S.back().push_back(std::stod(x.number_text()));
    }
    // Guards the indexing below: without it a root with too few rows would be read past its end.
    ASSERT_EQ(S.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
      // Squaring back cannot tell S from -S. A positive diagonal is necessary for a positive
      // definite root, so this is what rules out the negative one.
      EXPECT_GT(S[i][i], 0.0) << text;
      for (std::size_t j = 0; j < n; ++j) {
        // Equality without a tolerance: the two mirror entries must be the same double, not merely
        // close.
        EXPECT_EQ(S[i][j], S[j][i]) << text;
        double square = 0.0;
        for (std::size_t k = 0; k < n; ++k) square += S[i][k] * S[k][j];
        // An absolute tolerance is enough here because the entries of these matrices are at most 4
        // in size. It also has to cover the rounding of S to doubles and of the sum formed in this
        // loop.
        EXPECT_NEAR(square, A[i][j], 1e-13) << text << " " << i << "," << j;
      }
    }
  }
}

// Two roads to one exact value round to the same doubles: A^2 by the power and A A by
// the product; the transpose of the transpose is A itself; an inverse times its matrix
// is the identity to rounding.
TEST(MatrixProcedures, CapabilitiesAgreeWithEachOther) {
  // The fixed seed repeats the same draws on every run of one build, so a failure can be
  // reproduced. The standard leaves the algorithm of uniform_int_distribution to the library, so
  // another library may draw other matrices.
  std::mt19937 gen(13);
  std::uniform_int_distribution<int> numerator(-99, 99);
  // 1, 10 and 100 give short decimals, while 3 and 7 mostly give quotients that need all the
  // digits of a double. Both kinds of typed entries therefore pass through the exact arithmetic.
  const int denominators[] = {1, 3, 7, 10, 100};
  for (int trial = 0; trial < 40; ++trial) {
    // Cycles the size through 1, 2, 3, 4: trial 0 gives 1, trial 3 gives 4 and trial 4 gives 1
    // again. This stays inside the power's limit of 6.
    const std::size_t n = 1 + trial % 4;
    const std::string A = matrix_text(n, n, [&](std::size_t, std::size_t) {
      return ov::format_float_repr(numerator(gen) / static_cast<double>(denominators[gen() % 5]));
    });
    const ov::Answer square = solve_text("matrix_power", {{"A", A}, {"k", "2"}});
    const ov::Answer product = solve_text("matrix_multiplication", {{"A", A}, {"B", A}});
    ASSERT_EQ(square.outcome, "SOLVED") << A;
    ASSERT_EQ(product.outcome, "SOLVED") << A;
    // Compares the written texts, so every digit shown must agree. That is a fair demand only
    // because each road forms the exact value first and rounds once. Rounded intermediate sums
    // could differ in the last digit.
    EXPECT_EQ(ov::write_json(square.values.at(0).value), ov::write_json(product.values.at(0).value)) << A;

    // The answer's own JSON is fed back as the next input, so this also tests that an output can
    // be typed in again as a matrix.
    const ov::Answer once = solve_text("matrix_transpose", {{"A", A}});
    const std::string back = ov::write_json(solve_text("matrix_transpose", {{"A", ov::write_json(once.values.at(0).value)}}).values.at(0).value);
    // Adding a zero matrix returns A in the engine's own output form. Comparing with the text A
    // directly could fail on spacing alone. No entry of A is a negative zero, since a numerator of
    // 0 is divided by a positive number, so the addition changes no sign.
    EXPECT_EQ(back, ov::write_json(solve_text("matrix_addition", {{"A", A}, {"B", matrix_text(n, n, [](std::size_t, std::size_t) {
                                                             return std::string("0");
                                                           })}}).values.at(0).value))
        << A;

    const ov::Answer inverse = solve_text("matrix_inverse", {{"A", A}});
    if (inverse.outcome != "SOLVED") continue;  // an exactly singular draw
    // The inverse has been rounded to doubles by now, so its exact product with A is near the
    // identity and not equal to it.
    const ov::Answer identity = solve_text("matrix_multiplication", {{"A", A}, {"B", ov::write_json(inverse.values.at(0).value)}});
    ASSERT_EQ(identity.outcome, "SOLVED") << A;
    const ov::JsonValue& rows = identity.values.at(0).value;
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        // The allowance is much wider than one rounding, because the rounding errors of the
        // inverse are multiplied by A's entries and summed. A nearly singular draw has large
        // entries in its inverse and so larger errors.
        EXPECT_NEAR(std::stod(rows.as_array()[i].as_array()[j].number_text()), i == j ? 1.0 : 0.0, 1e-9) << A;
      }
    }
  }
}

// A body stopped by the work limit is not handled; nothing is shown as solved.
TEST(MatrixProcedures, WorkLimitStopsABody) {
  // With 100 entries, even simple bodies such as the trace and the transpose have enough to do to
  // run into the small allowance below.
  const std::string A = counting(10, 10);
  for (const char* key : {"matrix_rank", "matrix_norms", "matrix_trace", "matrix_transpose"}) {
    // The limit is set from the steps already counted, so what ran earlier does not matter: 20
    // more steps are allowed from here. The guard is made anew in each pass of the loop, so every
    // capability gets the same allowance.
    ov::StepLimitGuard guard(ov::step_budget().step_count + 20);
    const ov::Answer a = solve_text(key, {{"A", A}});
    EXPECT_NE(a.outcome, "SOLVED") << key;
  }
}

// A result past the double range is never shown as solved.
TEST(MatrixProcedures, OverflowIsNotSolved) {
  // Doubles end near 1.8e308. The sum would be 2e308, the products 1e600 and 1e400, and the
  // inverse of 1e-320 would be 1e320. For the norms of [[1e308, 1e308]] only the infinity norm,
  // 2e308, is out of range. The Frobenius norm, about 1.41e308, still fits, so one bad output has
  // to spoil the whole answer.
  const SolvedCase cases[] = {
      {"matrix_addition", {{"A", "[[1e308]]"}, {"B", "[[1e308]]"}}, ""},
      {"scalar_matrix_multiplication", {{"k", "1e300"}, {"A", "[[1e300]]"}}, ""},
      {"matrix_multiplication", {{"A", "[[1e200]]"}, {"B", "[[1e200]]"}}, ""},
      {"matrix_inverse", {{"A", "[[1e-320]]"}}, ""},
      {"matrix_norms", {{"A", "[[1e308, 1e308]]"}}, ""},
  };
  for (const SolvedCase& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    // Asks only that the outcome is something other than solved, and leaves open which one. The
    // outputs are added to the message to show what was reported if the test fails.
    EXPECT_NE(a.outcome, "SOLVED") << c.key << " " << answer_outputs(a);
  }
}

// Turns nested braces into the script value that a body takes. It differs only in case from Rows,
// the plain vectors of doubles used for the checks' inputs.
ScriptValue rows(std::initializer_list<std::initializer_list<double>> r) { return float_matrix(r); }

// What the bodies return where JSON hides it, and the refusals that the engine's
// declared bounds pre-empt.
TEST(MatrixBodies, ResultsAndRefusals) {
  const double inf = std::numeric_limits<double>::infinity();
  // A boolean must not pass as the whole number 1, neither as an exponent nor as a position, even
  // though script languages often treat the two alike.
  const ScriptValue yes = ScriptValue::from_bool(true);
  // In plain doubles -0.0 - 0.0 and -1.0 * 0.0 both give -0.0, as does negating a zero minor for
  // the cofactor's sign. The table wants 0.0 in these places. The transpose only moves entries and
  // so keeps the sign it was given. The refusal cases mostly break two rules at once, to fix which
  // one is reported.
  struct Case {
    const char* what;
    // The bodies are called while the table is being built, before the loop starts, so a case
    // holds a finished result and not a call to be made.
    ScriptResult result;
    const char* expected;  // the repr of the Dict, or the refusal's text
  } cases[] = {
      {"a transpose keeps a negative zero", matrix_transpose_body(rows({{-0.0, 1}})), "{'transpose': [[-0.0], [1.0]]}"},
      {"an exact zero difference is positive", matrix_subtraction_body(rows({{-0.0}}), rows({{0.0}})),
       "{'difference': [[0.0]]}"},
      {"a zero scalar gives positive zeros", scalar_matrix_multiplication_body(D(-1.0), rows({{0.0, 2}})),
       "{'product': [[0.0, -2.0]]}"},
      {"a zero trace is positive", matrix_trace_body(rows({{-0.0, 1}, {2, 0.0}})), "{'trace': 0.0}"},
      {"a zero minor gives a positive cofactor", minor_cofactor_body(rows({{1, 2}, {0, 4}}), I(1), I(2)),
       "{'minor': 0.0, 'cofactor': 0.0}"},
      {"the rank is a Float", matrix_rank_body(rows({{1, 2}, {2, 4}})), "{'rank': 1.0}"},
      {"an empty row", matrix_addition_body(L({L({})}), rows({{1}})), "A must be a matrix (a list of rows)"},
      {"no rows", matrix_transpose_body(L({})), "A must be a matrix (a list of rows)"},
      {"A is refused before B", matrix_addition_body(L({rows({{1}}), L({})}), S("x")), "A must be a matrix (a list of rows)"},
      {"a ragged A before anything of B", matrix_subtraction_body(L({L({D(1), D(2)}), L({D(3)})}), L({})),
       "A must be rectangular (rows of equal length)"},
      {"a bad B", matrix_addition_body(rows({{1}}), L({L({D(inf)})})), "B must contain finite real numbers"},
      {"the matrix before the scalar", scalar_matrix_multiplication_body(D(inf), L({})), "A must be a matrix (a list of rows)"},
      {"an infinite scalar", scalar_matrix_multiplication_body(D(inf), rows({{1}})), "k must contain finite real numbers"},
      {"finiteness before squareness", matrix_trace_body(L({L({D(1), D(inf), D(2)})})), "A must contain finite real numbers"},
      {"both factors bad: A is named", matrix_multiplication_body(L({}), L({})), "A must be a matrix (a list of rows)"},
      {"k = 3.0 counts as 3", matrix_power_body(rows({{2}}), D(3.0)), "{'power': [[8.0]]}"},
      {"k = 0 on a 1 x 1", matrix_power_body(rows({{0}}), I(0)), "{'power': [[1.0]]}"},
      {"k = 65", matrix_power_body(rows({{2}}), I(65)), "k must be a whole number from 0 to 64"},
      {"k = -1", matrix_power_body(rows({{2}}), I(-1)), "k must be a whole number from 0 to 64"},
      {"k = 2.5", matrix_power_body(rows({{2}}), D(2.5)), "k must be a whole number from 0 to 64"},
      {"k = True", matrix_power_body(rows({{2}}), yes), "k must be a whole number from 0 to 64"},
      {"k = NaN", matrix_power_body(rows({{2}}), D(std::nan(""))), "k must be a whole number from 0 to 64"},
      {"k = inf", matrix_power_body(rows({{2}}), D(inf)), "k must be a whole number from 0 to 64"},
      {"k a text", matrix_power_body(rows({{2}}), S("3")), "k must be a whole number from 0 to 64"},
      {"A is validated before k", matrix_power_body(rows({{1, 2}}), D(2.5)), "A must be square"},
      {"i = 0", minor_cofactor_body(rows({{1, 2}, {3, 4}}), I(0), I(9)), "i must be a whole number from 1 to 2"},
      {"i = 2.5", minor_cofactor_body(rows({{1, 2}, {3, 4}}), D(2.5), I(1)), "i must be a whole number from 1 to 2"},
      {"i = True", minor_cofactor_body(rows({{1, 2}, {3, 4}}), yes, I(1)), "i must be a whole number from 1 to 2"},
      {"j = NaN", minor_cofactor_body(rows({{1, 2}, {3, 4}}), I(1), D(std::nan(""))), "j must be a whole number from 1 to 2"},
      {"j = -inf", minor_cofactor_body(rows({{1, 2}, {3, 4}}), I(1), D(-inf)), "j must be a whole number from 1 to 2"},
      {"the size before the positions", minor_cofactor_body(rows({{1}}), I(0), I(0)),
       "a minor needs a matrix of at least 2 x 2"},
  };
  for (const Case& c : cases) {
    // Success and refusal are both turned into text, so one expected string covers either. A body
    // that refuses where a result was expected fails with its message shown.
    const std::string got = c.result.ok() ? repr(c.result.value()) : error_text(c.result);
    EXPECT_EQ(got, c.expected) << c.what;
    if (!c.result.ok()) {
      // The kind matters as well as the text: these refusals must be value errors, so that a
      // different sort of failure with a similar message would be noticed.
      EXPECT_EQ(c.result.error().kind(), ov::ErrorKind::Value) << c.what;
    }
  }
}

// ---- Checks handed wrong results ----------------------------------------------------------

using Builder = ov::NativeOutcome (*)(ScriptResult, const ov::CoercedInputs&);

// Makes the nested list a body would report. Unlike rows(), it takes vectors built at run time,
// and it does not check shapes, which lets the tests hand over results with missing or extra rows.
ScriptValue value_of(const Rows& m) {
  ValueVec out;
  for (const auto& row : m) out.push_back(ov::value_new_float_list(row));
  return ov::value_new_list(std::move(out));
}

// The residual a builder gives to a reported Dict for the inputs.
double residual(Builder build, ScriptValue reported, const ov::CoercedInputs& inputs) {
  // The reported Dict is moved into the builder, which is why it is taken by value. The pointer
  // fetched next points into this outcome, so the outcome must stay alive until the residual has
  // been read.
  const ov::NativeOutcome out = build(std::move(reported), inputs);
  const auto* solved = std::get_if<ov::NativeOutcome::Solved>(&out.result);
  // A non-fatal expectation, since the fatal ones of GoogleTest return without a value and so
  // cannot be used in a function returning double. The -1.0 below stands for no residual; it lies
  // under every lower bound of the table that follows, so such a case fails there too.
  EXPECT_NE(solved, nullptr);
  return solved ? solved->residual : -1.0;
}

TEST(MatrixChecks, WrongResultsAreCaught) {
  // The determinant is 24 - 14 = 10, so the inverse is [[0.6, -0.7], [-0.2, 0.4]]. It is not
  // symmetric, which makes a transposed inverse a genuinely wrong answer.
  const Rows A{{4, 7}, {2, 6}};
  const ov::CoercedInputs inverse_in{{"A", ov::CoercedValue{A}}};
  const ov::CoercedInputs product_in{{"A", ov::CoercedValue{Rows{{1, 2}, {3, 4}}}},
                                     {"B", ov::CoercedValue{Rows{{5, 6}, {7, 8}}}}};
  // The exponential of the zero matrix is the identity, so the error in a reported entry can be
  // read off directly: 1.000001 is off by 1e-6.
  const ov::CoercedInputs zero2_in{{"A", ov::CoercedValue{Rows{{0, 0}, {0, 0}}}}};
  const ov::CoercedInputs root_in{{"A", ov::CoercedValue{Rows{{5, 4}, {4, 5}}}}};
  // Serves several checks. The true sum is [[1.5, 2.5], [3.5, 4.5]] and the true difference [[0.5,
  // 1.5], [2.5, 3.5]]. The transpose and rank cases are about A alone, whose rank is 2.
  const ov::CoercedInputs pair_in{{"A", ov::CoercedValue{Rows{{1, 2}, {3, 4}}}},
                                  {"B", ov::CoercedValue{Rows{{0.5, 0.5}, {0.5, 0.5}}}}};
  // The true third power is [[1, 3], [0, 1]]. A reported 2 in place of the 3 is off by 1/3 of the
  // true entry.
  const ov::CoercedInputs power_in{{"A", ov::CoercedValue{Rows{{1, 1}, {0, 1}}}}, {"k", ov::CoercedValue{std::int64_t{3}}}};
  // Dropping row 1 and column 2 leaves the entry 3, so the minor is 3 and the cofactor -3.
  // Reporting 3 for both leaves only the sign wrong.
  const ov::CoercedInputs minor_in{{"A", ov::CoercedValue{Rows{{1, 2}, {3, 4}}}}, {"i", ov::CoercedValue{std::int64_t{1}}},
                                   {"j", ov::CoercedValue{std::int64_t{2}}}};
  const ov::CoercedInputs norms_in{{"A", ov::CoercedValue{Rows{{1, -2}, {3, 4}}}}};
  // The true trace is 0.2. A reported 0.3 would be off by 0.5 in relative terms, but the expected
  // residual is 0.1: below 1 the error is measured absolutely.
  const ov::CoercedInputs trace_in{{"A", ov::CoercedValue{Rows{{0.1, 1}, {1, 0.1}}}}};
  // A correct Dict from the body itself. The cases below spoil one norm at a time, so a failure
  // can be traced to that norm's check.
  const ScriptValue norms = matrix_norms_body(value_of({{1, -2}, {3, 4}})).value();
  // Returns a new Dict with the value under one key replaced and the order of the keys kept. The
  // original is left as it was, so it can be used again in other cases. A key that is not present
  // is not added.
  auto with = [](const ScriptValue& d, const char* key, ScriptValue v) {
    std::vector<ov::ValuePair> items;
    for (const auto& [k, old] : ov::dict_box(d).pairs) items.emplace_back(k, ov::str_view(k) == key ? v : old);
    return ov::value_new_dict(std::move(items));
  };
  // The residuals are computed while the table is built. A sum entry of 4.0 against 3.5 gives 0.5
  // / 3.5, a multiple of 13 against 12 gives 1/12, and a rank of 1 against 2 gives 0.5. A 2-norm
  // of 5 against sqrt(15 + sqrt(125)), about 5.117, gives about 0.023. Results of the wrong shape
  // are given exactly 1.
  struct Case {
    const char* what;
    double residual;
    // The lower bound is what shows that a wrong result is caught. The upper one shows that the
    // error is measured on the intended scale. Where both are equal, the residual is fixed to a
    // single double.
    double low, high;  // the residual lies in [low, high]
  } cases[] = {
      {"the inverse passes", residual(matrix_inverse_build_result, dict({{"inverse", value_of({{0.6, -0.7}, {-0.2, 0.4}})}}), inverse_in),
       0.0, 1e-15},
      {"a transposed inverse (about 0.33)",
       residual(matrix_inverse_build_result, dict({{"inverse", value_of({{0.6, -0.2}, {-0.7, 0.4}})}}), inverse_in), 0.3, 0.4},
      {"an inverse with a row missing", residual(matrix_inverse_build_result, dict({{"inverse", value_of({{0.6, -0.7}})}}), inverse_in),
       1.0, 1.0},
      {"an inverse that is a flat list", residual(matrix_inverse_build_result, dict({{"inverse", L({D(0.6), D(0.4)})}}), inverse_in),
       1.0, 1.0},
      {"the product passes", residual(matrix_multiplication_build_result, dict({{"product", value_of({{19, 22}, {43, 50}})}}), product_in),
       0.0, 0.0},
      {"a product with its columns swapped (about 0.137)",
       residual(matrix_multiplication_build_result, dict({{"product", value_of({{22, 19}, {50, 43}})}}), product_in), 0.13, 0.14},
      {"a product of the wrong shape",
       residual(matrix_multiplication_build_result, dict({{"product", value_of({{19, 22, 0}, {43, 50, 0}})}}), product_in), 1.0, 1.0},
      {"an exponential off by 1e-6",
       residual(matrix_exponential_build_result, dict({{"exponential", value_of({{1.000001, 0}, {0, 1}})}}), zero2_in), 0.9e-6, 1.1e-6},
      {"an exponential that does not commute with A",
       residual(matrix_exponential_build_result, dict({{"exponential", value_of({{1, 1}, {0, 1}})}}),
                ov::CoercedInputs{{"A", ov::CoercedValue{Rows{{0, 0}, {1, 0}}}}}), 0.5, 2.0},
      {"an exponential with a row too many",
       residual(matrix_exponential_build_result, dict({{"exponential", value_of({{1, 0}, {0, 1}, {0, 0}})}}), zero2_in), 1.0, 1.0},
      {"the principal root passes", residual(matrix_square_root_build_result, dict({{"sqrt", value_of({{2, 1}, {1, 2}})}}), root_in),
       0.0, 0.0},
      {"the negative root", residual(matrix_square_root_build_result, dict({{"sqrt", value_of({{-2, -1}, {-1, -2}})}}), root_in),
       1.0, 1.0},
      {"an indefinite root", residual(matrix_square_root_build_result, dict({{"sqrt", value_of({{1, 2}, {2, 1}})}}), root_in), 1.0,
       1.0},
      {"a root one unit off symmetric",
       residual(matrix_square_root_build_result, dict({{"sqrt", value_of({{2, 1}, {std::nextafter(1.0, 2.0), 2}})}}), root_in), 1.0,
       1.0},
      {"a root of the wrong size", residual(matrix_square_root_build_result, dict({{"sqrt", value_of({{2}})}}), root_in), 1.0, 1.0},
      {"a sum with one wrong entry (0.5 / 3.5)",
       residual(matrix_addition_build_result, dict({{"sum", value_of({{1.5, 2.5}, {4.0, 4.5}})}}), pair_in), 0.5 / 3.5,
       0.5 / 3.5},
      {"a sum of the wrong shape", residual(matrix_addition_build_result, dict({{"sum", value_of({{1.5, 2.5}})}}), pair_in), 1.0, 1.0},
      {"a difference computed as a sum",
       residual(matrix_subtraction_build_result, dict({{"difference", value_of({{1.5, 2.5}, {3.5, 4.5}})}}), pair_in), 1.0 / 3.5,
       1.0 / 1.5},
      {"a scalar multiple with a wrong entry",
       residual(scalar_matrix_multiplication_build_result, dict({{"product", value_of({{3, 6}, {9, 13}})}}),
                ov::CoercedInputs{{"k", ov::CoercedValue{3.0}}, {"A", ov::CoercedValue{Rows{{1, 2}, {3, 4}}}}}),
       1.0 / 12, 1.0 / 12},
      {"an untransposed matrix", residual(matrix_transpose_build_result, dict({{"transpose", value_of({{1, 2}, {3, 4}})}}), pair_in),
       0.5, 0.5},
      {"a trace off by 0.1 below 1 (absolute)",
       residual(matrix_trace_build_result, dict({{"trace", D(0.3)}}), trace_in), 0.1 - 1e-15, 0.1 + 1e-15},
      {"a power off by one",
       residual(matrix_power_build_result, dict({{"power", value_of({{1, 2}, {0, 1}})}}), power_in), 1.0 / 3, 1.0 / 3},
      {"a cofactor without its sign",
       residual(minor_cofactor_build_result, dict({{"minor", D(3.0)}, {"cofactor", D(3.0)}}), minor_in), 1.0, 2.0},
      {"a rank that is off", residual(matrix_rank_build_result, dict({{"rank", D(1.0)}}), pair_in), 0.5, 0.5},
      {"the norms pass", residual(matrix_norms_build_result, norms, norms_in), 0.0, 1e-15},
      {"an infinity-norm of 7.5 against 7", residual(matrix_norms_build_result, with(norms, "norm_inf", D(7.5)), norms_in),
       0.5 / 7, 0.5 / 7},
      {"a wrong 2-norm", residual(matrix_norms_build_result, with(norms, "norm2", D(5.0)), norms_in), 0.02, 0.03},
      {"a norm missing", residual(matrix_norms_build_result, dict({{"frobenius", D(5.477225575051661)}}), norms_in), 1.0, 1.0},
  };
  for (const Case& c : cases) {
    // A residual of NaN fails both this and the next expectation, because comparisons with NaN are
    // false. It can therefore not slip through as lying in the range.
    EXPECT_GE(c.residual, c.low) << c.what;
    EXPECT_LE(c.residual, c.high) << c.what;
  }
}

// Through the element and residual functions alone.
TEST(MatrixChecks, ElementAndResidualFunctions) {
  // The operands and results here are exact in binary, so plain equality is fair.
  EXPECT_EQ(matrix_addition_build_result_closure(D(1.5), D(2.25)).value().as_float(), 3.75);
  EXPECT_EQ(matrix_subtraction_build_result_closure(D(1.5), D(2.25)).value().as_float(), -0.75);
  // The closure is made from the reported Dict and returns a function, which is then called with
  // the value to compare against. The trace is an integer here, to show that the number need not
  // be a Float.
  const ScriptValue trace = matrix_trace_build_result_closure(dict({{"trace", I(5)}}));
  // A named variable because the span below is formed from its address, and the value has to stay
  // alive throughout the call.
  const ScriptValue five = I(5);
  EXPECT_EQ(ov::call_function_value(trace, std::span<const ScriptValue>(&five, 1)).value().as_float(), 0.0);
  const ScriptValue norms = matrix_norms_build_result_closure(dict({{"frobenius", D(2.0)}, {"norm1", D(1)}, {"norm_inf", D(1)},
                                                                    {"norm2", D(1)}}));
  // The first argument leaves out norm2, which the reported Dict does have, and the call must
  // still succeed. The second argument is a separate number, here equal to the reported norm2.
  const ScriptValue args[] = {dict({{"frobenius", D(2.0)}, {"norm1", D(1)}, {"norm_inf", D(1)}}), D(1.0)};
  EXPECT_EQ(ov::call_function_value(norms, args).value().as_float(), 0.0);
  const ScriptValue missing[] = {dict({{"frobenius", D(2.0)}}), D(1.0)};
  // Leaving out norm1 and norm_inf has to end in a key error, not in a residual that could be
  // taken for agreement.
  EXPECT_EQ(ov::call_function_value(norms, missing).error().kind(), ov::ErrorKind::Key);
}

// A check stopped by the work limit gives NaN, never a pass.
TEST(MatrixChecks, WorkLimitInsideACheckIsNotAPass) {
  const ov::CoercedInputs in{{"A", ov::CoercedValue{Rows{{1, 2}, {3, 4}}}}};
  // Computed before the guard is set, so the body runs to its end and reports correct norms. Only
  // the check is then short of steps, and the NaN cannot be blamed on a wrong result.
  const ScriptValue reported = matrix_norms_body(value_of({{1, 2}, {3, 4}})).value();
  // Three steps beyond those already counted: the check can begin but not finish. Counting from
  // the present total keeps the allowance independent of the tests that ran before.
  ov::StepLimitGuard guard(ov::step_budget().step_count + 3);
  const double r = residual(matrix_norms_build_result, reported, in);
  // NaN fails any comparison of the form r <= tolerance, so an interrupted check cannot be read as
  // a pass. The helper has also required that the builder still returned its solved form.
  EXPECT_TRUE(std::isnan(r));
}

// ---- Ill-conditioned square roots ----------------------------------------------------------
//
// Where a small residual S S - A does not make S accurate: the answers held to the exact
// root of the decimals typed (60-digit references, closed forms where there are), and the
// check handed roots whose residual is tiny but whose entries are not.

struct RootCase {
  const char* what;
  // Kept as text so that the decimals arrive as written. 0.9999999999999999 has no exact double,
  // and near a singular matrix that small difference would change the root noticeably.
  std::string A;
  // Text again, with more digits than a double holds, so that the reference itself adds no error
  // worth counting.
  std::vector<std::string> root;  // the exact root of A's decimals, row by row
};

// Every entry within 1e-15 of the exact root's entry, relative to the size of its row
// and column sqrt(x_ii x_jj). The root in doubles of each of these but the last is off
// by 6e-10 to 2e-1.
TEST(MatrixRootAccuracy, IllConditionedRootsAreTheExactRoot) {
  // (1 - c) I + c J for c = 0.999999 squares to the 10 x 10 matrix below, exactly: a root
  // with nine eigenvalues 1e-6 beside one of 9.999991.
  const std::string ten = matrix_text(10, 10, [](std::size_t i, std::size_t j) {
    // Squaring (1 - c) I + c J gives (1 - c)^2 I + (2c(1 - c) + 10c^2) J, because J J = 10 J. With
    // c = 0.999999 the second factor is 0.000001999998 + 9.99998000001 = 9.999982000008. The
    // diagonal has (1 - c)^2 = 1e-12 more, which is the 9 in its last place.
    return std::string(i == j ? "9.999982000009" : "9.999982000008");
  });
  std::vector<std::string> ten_root;
  // Entries lie row by row, so the diagonal of a 10 x 10 matrix sits at k = 10i + i = 11i. The
  // root has (1 - c) + c = 1 there and c elsewhere.
  for (std::size_t k = 0; k < 100; ++k) ten_root.push_back(k % 11 == 0 ? "1" : "0.999999");
  // In the first case the small eigenvalue 1e-16 has the root 1e-8, and the entries of the root
  // differ by just that: 0.70710678619 against 0.70710677619. Rounding errors in A's entries are
  // of the same order as 1e-16, so arithmetic in doubles can lose that eigenvalue and disturb the
  // root at about the eighth digit.
  const RootCase cases[] = {
      // 0.5 (sqrt(1 + a) +- sqrt(1 - a)) for a = 1 - 1e-16.
      {"eigenvalues 2 and 1e-16",
       "[[1, 0.9999999999999999], [0.9999999999999999, 1]]",
       {"0.7071067861865475067231748", "0.7071067761865475067231748", "0.7071067761865475067231748",
        "0.7071067861865475067231748"}},
      // (A + sqrt(det A) I) / sqrt(trace A + 2 sqrt(det A)), as for every 2 x 2 root below.
      {"determinant 2e-16, at the edge of positive definiteness",
       "[[1, 1], [1, 1.0000000000000002]]",
       {"0.7071067861865474713678361", "0.7071067761865475420785140", "0.7071067761865475420785140",
        "0.7071067861865476127891914"}},
      {"determinant 8e-16 beside a trace of 5",
       "[[4, 1.9999999999999998], [1.9999999999999998, 1]]",
       {"1.788854384529653899572877", "0.8944271859402715757840488", "0.8944271859402715757840488",
        "0.4472136056192464017327261"}},
      // The small eigenvalue comes from 1e200 * 1e-200 - a^2, the root's smallest entry
      // from sqrt of it: 1.4142e-108, where the root in doubles has 1.7032e-108.
      {"graded, its small eigenvalue from cancellation",
       "[[1e200, 0.9999999999999999], [0.9999999999999999, 1e-200]]",
       {"1e100", "9.999999999999999e-101", "9.999999999999999e-101", "1.414213562373095013446350e-108"}},
      // 2e-16 I + J: the root is sqrt(2e-16) I + (sqrt(3 + 2e-16) - sqrt(2e-16)) / 3 J.
      {"two eigenvalues 2e-16 beside 3",
       "[[1.0000000000000002, 1, 1], [1, 1.0000000000000002, 1], [1, 1, 1.0000000000000002]]",
       {"0.5773502786177161995747914", "0.5773502644755805758438409", "0.5773502644755805758438409",
        "0.5773502644755805758438409", "0.5773502786177161995747914", "0.5773502644755805758438409",
        "0.5773502644755805758438409", "0.5773502644755805758438409", "0.5773502786177161995747914"}},
      {"two small eigenvalues apart",
       "[[1, 0.9999999999999999, 0.9999999999999998], [0.9999999999999999, 1, 0.9999999999999999], "
       "[0.9999999999999998, 0.9999999999999999, 1]]",
       {"0.5773502776215211727641495", "0.5773502664679704755050530", "0.5773502634793855490331990",
        "0.5773502664679704755050530", "0.5773502746329363040273222", "0.5773502664679704755050530",
        "0.5773502634793855490331990", "0.5773502664679704755050530", "0.5773502776215211727641495"}},
      // D M D for D = diag(1e150, 1, 1e-150) and M tridiagonal with 1 - 2 a^2 = 6.9e-17.
      {"graded 3 x 3 whose scaled form is nearly singular",
       "[[1e300, 7.071067811865475e149, 0], [7.071067811865475e149, 1, 7.071067811865475e-151], "
       "[0, 7.071067811865475e-151, 1e-300]]",
       {"1e150", "0.7071067811865475", "-7.071067811865474511983113e-301", "0.7071067811865475",
        "0.7071067811865475488016887", "9.999999999999999309839899e-151", "-7.071067811865474511983113e-301",
        "9.999999999999999309839899e-151", "1.174870291227823117064377e-158"}},
      {"10 x 10, the square of a known root", ten, ten_root},
      // Well conditioned: the double root itself.
      {"the worked example", "[[5, 4], [4, 5]]", {"2", "1", "1", "2"}},
  };
  for (const RootCase& c : cases) {
    const ov::Answer a = solve_text("matrix_square_root", {{"A", c.A}});
    ASSERT_EQ(a.outcome, "SOLVED") << c.what << ": " << a.message;
    const std::vector<double> S = output_numbers(a, "sqrt");
    ASSERT_EQ(S.size(), c.root.size()) << c.what;
    std::vector<long double> X;
    // strtold keeps the additional digits of the references wherever long double is wider than
    // double. Reading them as doubles would add a rounding of the same order as the tolerance.
    for (const std::string& x : c.root) X.push_back(std::strtold(x.c_str(), nullptr));
    // The side is recovered from the number of entries, 4, 9 or 100 here giving 2, 3 or 10.
    // Rounding to the nearest whole number avoids a truncated square root.
    const auto n = static_cast<std::size_t>(std::lround(std::sqrt(static_cast<double>(X.size()))));
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        // In a positive definite matrix |x_ij| is less than sqrt(x_ii x_jj) off the diagonal, so
        // this is the natural scale of the entry. In the graded 2 x 2 case the last entry has the
        // scale 1.4e-108. A tolerance tied to the largest entry, 1e100, would accept anything in
        // its place.
        const long double size = std::sqrt(X[i * n + i] * X[j * n + j]);
        EXPECT_LE(std::fabs(S[i * n + j] - X[i * n + j]), 1e-15L * size) << c.what << " (" << i << ", " << j << ")";
      }
    }
  }
}

// Every entry of the root is the double nearest the exact root's entry: exact where the
// root is rational (squares of whole and half-integer matrices, a rational reflection
// times powers of four, one with a 0 inside its one block), and for irrational roots the
// references from eigen-decompositions at 400 digits (mpmath), each rounded once.
TEST(MatrixRootAccuracy, EntriesAreTheNearestDoubles) {
  // Here A is text but the root is held in doubles, since the claim is about the doubles
  // themselves. Whole-number cases can be checked by hand: [[4, -3], [-3, 6]] squares to [[16 + 9,
  // -12 - 18], [-30, 9 + 36]] = [[25, -30], [-30, 45]].
  const struct {
    const char* A;
    Rows root;
  } cases[] = {
      {"[[5, 4], [4, 5]]", {{2, 1}, {1, 2}}},
      {"[[25, -30], [-30, 45]]", {{4, -3}, {-3, 6}}},
      {"[[40, 22, 0], [22, 29, 0], [0, 0, 16]]", {{6, 2, 0}, {2, 5, 0}, {0, 0, 4}}},
      {"[[2.5, 2], [2, 6.5]]", {{1.5, 0.5}, {0.5, 2.5}}},
      {"[[5, 4, 1], [4, 6, 4], [1, 4, 5]]", {{2, 1, 0}, {1, 2, 1}, {0, 1, 2}}},
      // Q diag(4, 1/4) Q for the reflection Q = [[0.6, -0.8], [-0.8, -0.6]].
      {"[[1.6, -1.8], [-1.8, 2.65]]", {{1.04, -0.72}, {-0.72, 1.46}}},
      {"[[1e-300]]", {{1e-150}}},
      {"[[2, 1], [1, 2]]", {{1.3660254037844386, 0.36602540378443865}, {0.36602540378443865, 1.3660254037844386}}},
      {"[[2, -1, 0], [-1, 2, -1], [0, -1, 2]]",
       {{1.3603882636247357, -0.3826834323650898, -0.05382529874835926},
        {-0.3826834323650898, 1.3065629648763766, -0.3826834323650898},
        {-0.05382529874835926, -0.3826834323650898, 1.3603882636247357}}},
      // 3.5355339059327374e-17 off the diagonal, where the root in doubles has 8.3e-17.
      {"[[2, 1e-16], [1e-16, 2.0000000000000004]]",
       {{1.4142135623730951, 3.535533905932737e-17}, {3.535533905932737e-17, 1.4142135623730951}}},
      {"[[1e-310, 1e-311], [1e-311, 1e-310]]",
       {{9.987460731103326e-156, 5.006277505981887e-157}, {5.006277505981887e-157, 9.987460731103326e-156}}},
      // The off-diagonal entry is about 1e-450: it rounds to 0.
      {"[[1e300, 1e-300], [1e-300, 1e-300]]", {{1e150, 0}, {0, 1e-150}}},
  };
  for (const auto& c : cases) {
    const ov::Answer a = solve_text("matrix_square_root", {{"A", c.A}});
    ASSERT_EQ(a.outcome, "SOLVED") << c.A << ": " << a.message;
    const std::vector<double> S = output_numbers(a, "sqrt");
    const std::size_t n = c.root.size();
    ASSERT_EQ(S.size(), n * n) << c.A;
    // Equality without a tolerance, so one unit in the last place fails. The literals in the table
    // are themselves rounded to the nearest double by the compiler, which is why 1.04 can stand
    // for the exact root 1.04. A zero of either sign compares equal to 0.
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) EXPECT_EQ(S[i * n + j], c.root[i][j]) << c.A << " (" << i << ", " << j << ")";
  }
}

// max |S S - A| / |A|_F, the residual alone, in long doubles.
long double residual_alone(const Rows& A, const Rows& S) {
  // A and S must be square and of the same size, which is not checked here. A must also have a
  // nonzero entry, since its Frobenius norm is the divisor.
  const std::size_t n = A.size();
  long double worst = 0, frobenius = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      long double square = 0;
      // The cast comes before the multiplication, so the product is formed in long double. Without
      // it, each product would first be rounded to a double and the error being measured would be
      // blurred.
      for (std::size_t k = 0; k < n; ++k) square += static_cast<long double>(S[i][k]) * S[k][j];
      worst = std::fmax(worst, std::fabs(square - A[i][j]));
      // The cast matters for range as well: the graded matrix has an entry 1e200, whose square
      // 1e400 is past the largest double but fits an extended long double.
      frobenius += static_cast<long double>(A[i][j]) * A[i][j];
    }
  }
  return worst / std::sqrt(frobenius);
}

// Each wrong root below squares to within 1e-9 of A, so that its residual alone would
// pass it, yet is off from the exact root by far more than 1e-12 of the size of its rows
// and columns, and fails. The exact roots rounded beside them pass.
TEST(MatrixRootAccuracy, CheckFailsRootsWhoseResidualAloneIsSmall) {
  const Rows near_singular = {{1, 0.9999999999999999}, {0.9999999999999999, 1}};
  const Rows graded = {{1e200, 0.9999999999999999}, {0.9999999999999999, 1e-200}};
  // The root is diag(1, 1e-3). Putting 1.0000001e-3 in the small place changes its square by only
  // about 2e-13, yet that entry is wrong by 1e-7 of its own size.
  const Rows apart = {{1, 0}, {0, 1e-6}};
  // Filled with the off-diagonal values first; the loop below then sets the diagonals. These are
  // the 10 x 10 matrix and root of the accuracy test, here as doubles.
  Rows ten(10, std::vector<double>(10, 9.999982000008)), ten_root(10, std::vector<double>(10, 0.999999));
  for (std::size_t i = 0; i < 10; ++i) ten[i][i] = 9.999982000009, ten_root[i][i] = 1;
  // Half of 1e-9 (e_0 - e_1)(e_0 - e_1)^T added to it: along an eigenvector of eigenvalue
  // 1e-6, where it moves S S by only 2e-15.
  Rows ten_moved = ten_root;
  // The four changes keep the matrix symmetric, so it cannot be failed for asymmetry. Each is
  // 5e-10 in entries whose rows and columns have size 1, well above the 1e-12 that the check is
  // expected to notice.
  ten_moved[0][0] += 5e-10, ten_moved[1][1] += 5e-10, ten_moved[0][1] -= 5e-10, ten_moved[1][0] -= 5e-10;
  // Whole numbers up to about 9e12, far below 2^53, so the doubles hold this matrix exactly and no
  // error enters with the input.
  const Rows mm = {{1598966019906, 3801510591695, 984482271510},
                   {3801510591695, 9038101822061, 2340526961101},
                   {984482271510, 2340526961101, 606188400827}};
  const Rows mm_root = {{477565.7127368292, 1132855.800803871, 295862.71226564684},
                        {1132855.800803871, 2696562.5333212228, 695190.6648785283},
                        {295862.71226564684, 695190.6648785283, 188052.10922391902}};
  Rows mm_root_moved = mm_root;
  // Moves a diagonal entry one double towards zero, which leaves the matrix symmetric. At 477565.7
  // the step is about 5.8e-11, or 1.2e-16 of the entry. That is far inside a bound of 1e-12, so
  // the distance from the exact root cannot be what fails it.
  mm_root_moved[0][0] = std::nextafter(mm_root[0][0], 0.0);
  struct Case {
    const char* what;
    Rows A, S;
    // The verdict wanted from the check. Right and wrong roots of the same matrix stand next to
    // each other where possible, so a check that simply failed every difficult matrix would be
    // found out too.
    bool passes;
  } cases[] = {
      {"the exact root rounded", near_singular, {{0.7071067861865475, 0.7071067761865475}, {0.7071067761865475, 0.7071067861865475}},
       true},
      {"the root in doubles, 1.8e-9 off",
       near_singular,
       {{0.7071067874517138, 0.7071067749213809}, {0.7071067749213809, 0.7071067874517138}},
       false},
      {"the graded root rounded", graded, {{1e100, 9.999999999999999e-101}, {9.999999999999999e-101, 1.414213562373095e-108}},
       true},
      {"the graded root with its small entry 20% off",
       graded,
       {{1e100, 9.999999999999999e-101}, {9.999999999999999e-101, 1.7031839360032603e-108}},
       false},
      {"diag(1, 1e-3)", apart, {{1, 0}, {0, 1e-3}}, true},
      {"its small entry 1e-7 of itself off", apart, {{1, 0}, {0, 1.0000001e-3}}, false},
      {"the known 10 x 10 root", ten, ten_root, true},
      {"moved along a small eigenvector", ten, ten_moved, false},
      // The root in doubles: 8.3e-17 off the diagonal, where the exact root has 3.5e-17.
      {"a tiny entry more than twice its size",
       {{2, 1e-16}, {1e-16, 2.0000000000000004}},
       {{1.4142135623730958, 8.326672684688674e-17}, {8.326672684688674e-17, 1.414213562373096}},
       false},
      {"the nearest doubles",
       {{2, 1e-16}, {1e-16, 2.0000000000000004}},
       {{1.4142135623730951, 3.535533905932737e-17}, {3.535533905932737e-17, 1.4142135623730951}},
       true},
      // M M for a symmetric whole M of determinant 1, not positive definite: the root |M|
      // has the eigenvalue 3.3e-11, below the spacing of its entries' doubles (4.7e-10 at
      // 2.7e6), and its nearest doubles have a negative determinant, though a
      // factorisation in doubles finds every pivot positive. They pass as themselves
      // alone: a unit off in one entry, still not positive definite, they fail.
      {"the nearest doubles, not positive definite", mm, mm_root, true},
      {"a unit off the nearest doubles, not positive definite", mm, mm_root_moved, false},
  };
  for (const Case& c : cases) {
    // Confirms the premise for each case, the right roots included: judged by the residual alone,
    // they would all be accepted. A case that failed here would say nothing about the stricter
    // part of the check.
    EXPECT_LT(residual_alone(c.A, c.S), 1e-9L) << c.what;
    const double r = residual(matrix_square_root_build_result, dict({{"sqrt", value_of(c.S)}}), {{"A", ov::CoercedValue{c.A}}});
    // Compares the verdict and not the size of the residual, with 1e-9 as the limit for passing. A
    // NaN makes the comparison false and so counts as a failed check.
    EXPECT_EQ(r <= 1e-9, c.passes) << c.what << ": " << r;
  }
}

}  // namespace matrix_procedures_test
}  // namespace la
