// QR, LU and Cholesky (and the best low-rank approximation of matrices within rounding of
// singular) asked through the engine's solve with the built-in model, and their checks
// handed wrong results directly.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "la/registration.hpp"
#include "la_test_solve.hpp"
#include "la_test_values.hpp"
#include "ov/answer.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"
#include "ov/ops.hpp"
#include "procedures/decompositions/decomposition_procedures.hpp"

namespace la {
namespace decomposition_factors_test {

using namespace la::test;
using Inputs = SolveInputs;

// An n x n matrix text whose entry (i, j) is 1 + (i * n + j) % 7 plus n on the diagonal:
// nonsingular, and symmetric when `symmetric` mirrors the lower triangle.
std::string sized_matrix(int rows, int cols, bool symmetric = false) {
  std::string text = "[";
  for (int i = 0; i < rows; ++i) {
    text += i ? ", [" : "[";
    for (int j = 0; j < cols; ++j) {
      const int a = symmetric && j > i ? j : i, b = symmetric && j > i ? i : j;
      const int x = 1 + (a * cols + b) % 7 + (i == j ? 3 * cols : 0);
      text += (j ? ", " : "") + std::to_string(x);
    }
    text += "]";
  }
  return text + "]";
}

struct SolvedCase {
  const char* key;
  std::string A;
  const char* outputs;
};

TEST(DecompositionProcedures, SolvedResults) {
  const SolvedCase cases[] = {
      // QR: both rows of R flipped by the sign fix; the -0.0 below it is written as 0.
      {"qr_decomposition", "[[3, 1], [4, 2]]",
       "Q=[[0.5999999999999999,-0.7999999999999999],[0.7999999999999999,0.6000000000000001]]; "
       "R=[[5.0,2.1999999999999997],[0.0,0.40000000000000013]]"},
      {"qr_decomposition", "1 1; 1 0; 0 1",
       "Q=[[0.707106781186547,0.40824829046386296],[0.7071067811865475,-0.408248290463863],[0.0,0.8164965809277261]]; "
       "R=[[1.4142135623730945,0.707106781186547],[0.0,1.2247448713915892]]"},
      {"qr_decomposition", "[[2]]", "Q=[[1.0]]; R=[[2.0]]"},
      // The reflection itself makes the diagonal positive.
      {"qr_decomposition", "[[-2]]", "Q=[[-1.0]]; R=[[2.0]]"},
      // Squares underflow: no reflector at all, and the answer is exact.
      {"qr_decomposition", "[[1e-300, 0], [0, 1e-300]]", "Q=[[1.0,0.0],[0.0,1.0]]; R=[[1e-300,0.0],[0.0,1e-300]]"},
      {"lu_decomposition", "[[1, 2], [3, 4]]",
       "P=[[0.0,1.0],[1.0,0.0]]; L=[[1.0,0.0],[0.3333333333333333,1.0]]; U=[[3.0,4.0],[0.0,0.6666666666666667]]"},
      // Row 0 of A ends in position 2.
      {"lu_decomposition", "2 1 1; 4 3 3; 8 7 9",
       "P=[[0.0,1.0,0.0],[0.0,0.0,1.0],[1.0,0.0,0.0]]; L=[[1.0,0.0,0.0],[0.25,1.0,0.0],[0.5,0.6666666666666666,1.0]]; "
       "U=[[8.0,7.0,9.0],[0.0,-0.75,-1.25],[0.0,0.0,-0.6666666666666667]]"},
      // A tie in magnitude keeps the upper row.
      {"lu_decomposition", "[[1, 2], [-1, 3]]", "P=[[1.0,0.0],[0.0,1.0]]; L=[[1.0,0.0],[-1.0,1.0]]; U=[[1.0,2.0],[0.0,5.0]]"},
      // So does an exact tie after the first step at any scale: at 1e-150 the doubles of the
      // entries no longer tie there, but exactly both candidates are 5e-150 (U_33 = 1e-150 / 3).
      {"lu_decomposition", "[[60e-150, 30e-150, 20e-150], [30e-150, 20e-150, 15e-150], [20e-150, 15e-150, 12e-150]]",
       "P=[[1.0,0.0,0.0],[0.0,1.0,0.0],[0.0,0.0,1.0]]; L=[[1.0,0.0,0.0],[0.5,1.0,0.0],[0.3333333333333333,1.0,1.0]]; "
       "U=[[6e-149,3e-149,2e-149],[0.0,5e-150,5e-150],[0.0,0.0,3.3333333333333334e-151]]"},
      {"lu_decomposition", "[[0, 1], [1, 0]]", "P=[[0.0,1.0],[1.0,0.0]]; L=[[1.0,0.0],[0.0,1.0]]; U=[[1.0,0.0],[0.0,1.0]]"},
      {"lu_decomposition", "[[5]]", "P=[[1.0]]; L=[[1.0]]; U=[[5.0]]"},
      // Exactly nonsingular (det -1e-16), but the last pivot rounds to zero in doubles:
      // the factors of the exact decimals, rounded once, with det U = det A.
      {"lu_decomposition", "[[3, 1], [1, 0.3333333333333333]]",
       "P=[[1.0,0.0],[0.0,1.0]]; L=[[1.0,0.0],[0.3333333333333333,1.0]]; U=[[3.0,1.0],[0.0,-3.3333333333333335e-17]]"},
      // The same with a whole column rounding to zero before the last one in doubles;
      // exactly, its pivot is -1e-16 / 3 and the row below it is eliminated with it.
      {"lu_decomposition", "[[3, 1, 0], [1, 0.3333333333333333, 1], [1, 0.3333333333333333, 2]]",
       "P=[[1.0,0.0,0.0],[0.0,1.0,0.0],[0.0,0.0,1.0]]; "
       "L=[[1.0,0.0,0.0],[0.3333333333333333,1.0,0.0],[0.3333333333333333,1.0,1.0]]; "
       "U=[[3.0,1.0,0.0],[0.0,-3.3333333333333335e-17,1.0],[0.0,0.0,1.0]]"},
      {"cholesky", "[[4, 2], [2, 3]]", "L=[[2.0,0.0],[1.0,1.4142135623730951]]"},
      {"cholesky", "4 12 -16; 12 37 -43; -16 -43 98", "L=[[2.0,0.0,0.0],[6.0,1.0,0.0],[-8.0,5.0,3.0]]"},
      {"cholesky", "[[9]]", "L=[[3.0]]"},
      {"cholesky", "[[0.25, 0.1], [0.1, 0.5]]", "L=[[0.5,0.0],[0.2,0.6782329983125268]]"},
  };
  for (const SolvedCase& c : cases) {
    const ov::Answer a = solve_text(c.key, {{"A", c.A}});
    EXPECT_EQ(a.outcome, "SOLVED") << c.key << " " << c.A << ": " << a.message;
    EXPECT_EQ(answer_outputs(a), c.outputs) << c.key << " " << c.A;
  }
}

// The exact tests decide on the decimal values, before any rounding.
TEST(DecompositionProcedures, Refusals) {
  struct Case {
    const char* key;
    std::string A;
    const char* message;
  } cases[] = {
      {"qr_decomposition", "[[1, 2]]", "QR decomposition (Householder): A needs at least as many rows as columns."},
      {"qr_decomposition", "[[1, 2], [2, 4]]", "QR decomposition (Householder): the columns of A are linearly dependent."},
      {"qr_decomposition", "[[0]]", "QR decomposition (Householder): the columns of A are linearly dependent."},
      // Dependent at the decimal values 0.1 and 0.3, though not at their doubles.
      {"qr_decomposition", "[[1, 0.1], [3, 0.3]]", "QR decomposition (Householder): the columns of A are linearly dependent."},
      // The size limit comes before the shape test.
      {"qr_decomposition", sized_matrix(2, 11), "QR decomposition (Householder): A may have at most 10 rows and columns."},
      {"qr_decomposition", sized_matrix(11, 2), "QR decomposition (Householder): A may have at most 10 rows and columns."},
      {"lu_decomposition", "[[1, 2], [2, 4]]",
       "LU decomposition with partial pivoting: A is singular: this capability factors nonsingular matrices."},
      {"lu_decomposition", "[[1, 0.1], [3, 0.3]]",
       "LU decomposition with partial pivoting: A is singular: this capability factors nonsingular matrices."},
      {"lu_decomposition", "[[0]]", "LU decomposition with partial pivoting: A is singular: this capability factors nonsingular matrices."},
      {"lu_decomposition", "[[1, 2, 3], [4, 5, 6]]", "LU decomposition with partial pivoting: A must be square."},
      {"lu_decomposition", sized_matrix(11, 11), "LU decomposition with partial pivoting: A may have at most 10 rows and columns."},
      {"cholesky", "[[1, 2], [2, 1]]",
       "Cholesky decomposition: A is not positive definite (a leading principal minor is not positive)."},
      // Positive semidefinite is not enough.
      {"cholesky", "[[0, 0], [0, 1]]",
       "Cholesky decomposition: A is not positive definite (a leading principal minor is not positive)."},
      {"cholesky", "[[-1]]", "Cholesky decomposition: A is not positive definite (a leading principal minor is not positive)."},
      {"cholesky", "[[4, 1], [2, 3]]", "Cholesky decomposition: A must be symmetric."},
      {"cholesky", "[[1, 0.1], [0.1000000000000001, 1]]", "Cholesky decomposition: A must be symmetric."},
      {"cholesky", "[[1, 2, 3], [4, 5, 6]]", "Cholesky decomposition: A must be square."},
  };
  for (const auto& c : cases) {
    const ov::Answer a = solve_text(c.key, {{"A", c.A}});
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.key << " " << c.A;
    EXPECT_EQ(a.message, c.message) << c.key << " " << c.A;
  }
}

// Each entry of L is the double nearest the exact factor of the decimals, where the
// recursion in doubles cancels: a pivot within rounding of zero (which it takes for zero
// or below), and an entry exactly 0 (1.764631583609569e-16 in doubles). The factors are
// computed apart in exact rationals.
TEST(DecompositionProcedures, CholeskyEntriesAreTheNearestDoubles) {
  const struct {
    const char* A;
    const char* L;
  } cases[] = {
      {"[[3, 1], [1, 0.33333333333333337]]", "L=[[1.7320508075688772,0.0],[0.5773502691896257,6.0553007081949836e-9]]"},
      {"[[3, 1, 0], [1, 0.3333333333333334, 0], [0, 0, 1]]",
       "L=[[1.7320508075688772,0.0,0.0],[0.5773502691896257,8.16496580927726e-9,0.0],[0.0,0.0,1.0]]"},
      {"[[24, 16, 11, -9, -16], [16, 36, 13, -6, -8], [11, 13, 17, -15, -9], [-9, -6, -15, 31, 1], [-16, -8, -9, 1, 28]]",
       "L=[[4.898979485566356,0.0,0.0,0.0,0.0],[3.265986323710904,5.033222956847166,0.0,0.0,0.0],"
       "[2.2453655975512468,1.1258525035052873,3.269677273628731,0.0,0.0],"
       "[-1.8371173070873836,0.0,-3.326016328189718,4.069719325041395,0.0],"
       "[-3.265986323710904,0.5298129428260175,-0.692165527463559,-1.7942647300571701,3.6543333920171177]]"},
  };
  for (const auto& c : cases) {
    const ov::Answer a = solve_text("cholesky", {{"A", c.A}});
    EXPECT_EQ(a.outcome, "SOLVED") << c.A << ": " << a.message;
    EXPECT_EQ(answer_outputs(a), c.L) << c.A;
  }
}

// Every 10 x 10 input factors and passes its own check.
TEST(DecompositionProcedures, LargestInputsSolve) {
  for (const char* key : {"qr_decomposition", "lu_decomposition"}) {
    const ov::Answer a = solve_text(key, {{"A", sized_matrix(10, 10)}});
    EXPECT_EQ(a.outcome, "SOLVED") << key << ": " << a.message;
  }
  EXPECT_EQ(solve_text("qr_decomposition", {{"A", sized_matrix(10, 3)}}).outcome, "SOLVED");
  const ov::Answer c = solve_text("cholesky", {{"A", sized_matrix(10, 10, true)}});
  EXPECT_EQ(c.outcome, "SOLVED") << c.message;
}

// A factor of the right numbers in the wrong form is wrong whatever it reconstructs.
TEST(DecompositionChecks, WrongFormsScoreFailure) {
  using CheckFn = ScriptResult (*)(const ScriptValue&, const ScriptValue&);
  auto dict = [](std::initializer_list<std::pair<const char*, ScriptValue>> pairs) {
    std::vector<ov::ValuePair> items;
    for (const auto& [k, v] : pairs) items.emplace_back(S(k), v);
    return ov::value_new_dict(std::move(items));
  };
  const ScriptValue A2 = float_matrix({{1.0, 2.0}, {3.0, 4.0}});
  const ScriptValue P = float_matrix({{0.0, 1.0}, {1.0, 0.0}});
  const ScriptValue L = float_matrix({{1.0, 0.0}, {1.0 / 3.0, 1.0}});
  const ScriptValue U = float_matrix({{3.0, 4.0}, {0.0, 2.0 / 3.0}});
  const ScriptValue QR_A = float_matrix({{3.0, 1.0}, {4.0, 2.0}});
  const ScriptValue Q = float_matrix({{0.6, -0.8}, {0.8, 0.6}});
  const ScriptValue R = float_matrix({{5.0, 2.2}, {0.0, 0.4}});
  const ScriptValue SPD = float_matrix({{4.0, 2.0}, {2.0, 3.0}});
  const ScriptValue Lc = float_matrix({{2.0, 0.0}, {1.0, 1.4142135623730951}});
  const ScriptValue I2 = float_matrix({{1.0, 0.0}, {0.0, 1.0}});
  struct Case {
    const char* what;
    CheckFn check;
    ScriptValue inputs, outputs;
    bool fails;
  } cases[] = {
      {"the right LU", check_lu_decomposition, dict({{"A", A2}}), dict({{"P", P}, {"L", L}, {"U", U}}), false},
      {"P with a repeated row", check_lu_decomposition, dict({{"A", A2}}),
       dict({{"P", float_matrix({{0.0, 1.0}, {0.0, 1.0}})}, {"L", L}, {"U", U}}), true},
      {"P with a 2", check_lu_decomposition, dict({{"A", A2}}),
       dict({{"P", float_matrix({{0.0, 2.0}, {1.0, 0.0}})}, {"L", L}, {"U", U}}), true},
      // L = [[1, 0], [1.5, 1]], U = [[2, 4], [0, -2]] reconstruct [[2, 4], [3, 4]] exactly.
      {"a multiplier of 1.5", check_lu_decomposition, dict({{"A", float_matrix({{2.0, 4.0}, {3.0, 4.0}})}}),
       dict({{"P", float_matrix({{1.0, 0.0}, {0.0, 1.0}})},
             {"L", float_matrix({{1.0, 0.0}, {1.5, 1.0}})},
             {"U", float_matrix({{2.0, 4.0}, {0.0, -2.0}})}}),
       true},
      {"L without its unit diagonal", check_lu_decomposition, dict({{"A", A2}}),
       dict({{"P", P}, {"L", float_matrix({{2.0, 0.0}, {1.0 / 3.0, 1.0}})}, {"U", U}}), true},
      {"U with an entry below the diagonal", check_lu_decomposition, dict({{"A", A2}}),
       dict({{"P", P}, {"L", L}, {"U", float_matrix({{3.0, 4.0}, {1e-300, 2.0 / 3.0}})}}), true},
      {"U of the wrong shape", check_lu_decomposition, dict({{"A", A2}}),
       dict({{"P", P}, {"L", L}, {"U", float_matrix({{3.0, 4.0}})}}), true},
      // Factors of A itself, but with a tie broken for the lower row.
      {"P breaking a tie for the lower row", check_lu_decomposition, dict({{"A", float_matrix({{1.0, 2.0}, {-1.0, 3.0}})}}),
       dict({{"P", P}, {"L", float_matrix({{1.0, 0.0}, {-1.0, 1.0}})}, {"U", float_matrix({{-1.0, 3.0}, {0.0, 5.0}})}}),
       true},
      {"the right QR", check_qr_decomposition, dict({{"A", QR_A}}), dict({{"Q", Q}, {"R", R}}), false},
      {"R with -0.0 on its diagonal", check_qr_decomposition, dict({{"A", float_matrix({{1.0, 0.0}, {0.0, 0.0}})}}),
       dict({{"Q", float_matrix({{1.0, 0.0}, {0.0, 1.0}})}, {"R", float_matrix({{1.0, 0.0}, {0.0, -0.0}})}}), true},
      {"R with a negative diagonal", check_qr_decomposition, dict({{"A", QR_A}}),
       dict({{"Q", float_matrix({{-0.6, -0.8}, {-0.8, 0.6}})}, {"R", float_matrix({{-5.0, -2.2}, {0.0, 0.4}})}}), true},
      {"R with -0.0 below its diagonal", check_qr_decomposition, dict({{"A", QR_A}}),
       dict({{"Q", Q}, {"R", float_matrix({{5.0, 2.2}, {-0.0, 0.4}})}}), false},
      {"Q of the wrong shape", check_qr_decomposition, dict({{"A", QR_A}}),
       dict({{"Q", float_matrix({{0.6, -0.8}})}, {"R", R}}), true},
      {"Q not orthonormal", check_qr_decomposition, dict({{"A", float_matrix({{2.0, 0.0}, {0.0, 2.0}})}}),
       dict({{"Q", float_matrix({{2.0, 0.0}, {0.0, 2.0}})}, {"R", float_matrix({{1.0, 0.0}, {0.0, 1.0}})}}), true},
      // Factors in doubles of det-1 matrices that reproduce A to rounding, yet show a zero
      // pivot, or det Q = -1 beside R's positive diagonal; and a low-rank answer whose errors
      // are 0 for a sigma_2 of 2.3e-9.
      {"U with a pivot of 0 for det A = 1", check_lu_decomposition,
       dict({{"A", float_matrix({{2971215073.0, 1836311903.0}, {1836311903.0, 1134903170.0}})}}),
       dict({{"P", I2}, {"L", float_matrix({{1.0, 0.0}, {0.6180339887498949, 1.0}})},
             {"U", float_matrix({{2971215073.0, 1836311903.0}, {0.0, 0.0}})}}),
       true},
      {"Q with det -1 for det A = 1", check_qr_decomposition,
       dict({{"A", float_matrix({{165580141.0, 102334155.0}, {102334155.0, 63245986.0}})}}),
       dict({{"Q", float_matrix({{0.8506508083520399, 0.5257311121191337}, {0.5257311121191337, -0.8506508083520399}})},
             {"R", float_matrix({{194651129.9046166, 120301014.22962412}, {0.0, 7.450580596923828e-9}})}}),
       true},
      // Householder's factors of a matrix whose last column lies within 1e-12 of the span
      // of the others: R_44 = 5.15090075101636e-13 for 5.146056266809397e-13.
      {"R_44 right to three digits", check_qr_decomposition,
       dict({{"A", float_matrix({{6.0, -2.0, -7.0, -3.0}, {-5.0, 3.0, 2.0, 0.0}, {2.0, -7.0, 2.0, -2.999999999999},
                                 {-4.0, -7.0, 0.0, -11.0}, {-2.0, 0.0, 4.0, 2.0}})}}),
       dict({{"Q", float_matrix({{0.6507913734559685, -0.1036650154031952, -0.5117635921407753, 0.12103319698019925},
                                 {-0.5423261445466404, 0.214090792680512, -0.20679059936731572, 0.7075492955453129},
                                 {0.2169304578186562, -0.641145584395849, 0.5263597297178144, 0.5146045979350496},
                                 {-0.4338609156373124, -0.7290354887594276, -0.4687661031207285, -0.24595009898140097},
                                 {-0.2169304578186562, -0.029296634787859543, 0.44557765795523474, -0.39926885202483264}})},
             {"R", float_matrix({{9.219544457292887, -1.4100479758212652, -6.0740528189223735, 1.7354436625494667},
                                 {0.0, 10.440869920934862, -0.24564101475974542, 10.195228906174474},
                                 {0.0, 0.0, 6.003794037507364, 6.003794037507891},
                                 {0.0, 0.0, 0.0, 5.15090075101636e-13}})}}),
       true},
      {"low-rank errors of 0 for sigma_2 = 2.3e-9", check_low_rank_approximation,
       dict({{"A", float_matrix({{27988329.0, -248288287.0}, {38606813.0, -342486308.0}})},
             {"k", ScriptValue::from_int(1)}}),
       dict({{"approximation", float_matrix({{27988329.0, -248288287.0}, {38606813.0, -342486307.99999994}})},
             {"error2", ScriptValue::from_float(0.0)},
             {"errorF", ScriptValue::from_float(0.0)}}),
       true},
      // sigma_3 = 9.3e-12 beside sigma_1 = 4.5e11: A_2 is A's own doubles, and an entry 7
      // units off, within 1e-9 of |A| and with the right errors, is not A_2.
      {"a rank-2 part off in its last digits", check_low_rank_approximation,
       dict({{"A", float_matrix({{27981932853.0, 28171336458.0, 309497887879.0},
                                 {28677592184.0, 28871704555.0, 317192320379.0},
                                 {6786258274.0, 6832192977.0, 75060311716.0}})},
             {"k", ScriptValue::from_int(2)}}),
       dict({{"approximation", float_matrix({{27981932853.0, 28171336458.0, 309497887879.0},
                                              {28677592184.0, 28871704555.0, 317192320379.0},
                                              {6786258274.0, 6832192977.0, 75060311716.0001}})},
             {"error2", ScriptValue::from_float(9.29000606847502e-12)},
             {"errorF", ScriptValue::from_float(9.29000606847502e-12)}}),
       true},
      {"the right Cholesky factor", check_cholesky, dict({{"A", SPD}}), dict({{"L", Lc}}), false},
      {"L with an entry above the diagonal", check_cholesky, dict({{"A", SPD}}),
       dict({{"L", float_matrix({{2.0, 1e-300}, {1.0, 1.4142135623730951}})}}), true},
      {"L with a zero diagonal entry", check_cholesky, dict({{"A", float_matrix({{1.0, 1.0}, {1.0, 1.0}})}}),
       dict({{"L", float_matrix({{1.0, 0.0}, {1.0, 0.0}})}}), true},
      {"L with a negative diagonal entry", check_cholesky, dict({{"A", SPD}}),
       dict({{"L", float_matrix({{-2.0, 0.0}, {-1.0, 1.4142135623730951}})}}), true},
      {"L of the wrong shape", check_cholesky, dict({{"A", SPD}}), dict({{"L", float_matrix({{2.0}})}}), true},
      {"L that does not reconstruct A", check_cholesky, dict({{"A", SPD}}),
       dict({{"L", float_matrix({{2.0, 0.0}, {1.0, 1.5}})}}), true},
  };
  for (const Case& c : cases) {
    const ScriptResult r = c.check(c.inputs, c.outputs);
    ASSERT_TRUE(r.ok()) << c.what << ": " << error_text(r);
    const double residual = r.value().as_float();
    if (c.fails) {
      EXPECT_GT(residual, 1e-9) << c.what;
    } else {
      EXPECT_LE(residual, 1e-9) << c.what;
    }
  }
}

// Matrices within rounding of singular whose factors in doubles reproduce A to rounding
// yet contradict it (a zero pivot for det A = 1, det Q = -1 beside a positive diagonal of
// R, errors 0 for a sigma_2 of 2.3e-9): each shows the factors of the exact matrix, every
// entry its nearest double (references from exact rationals and 100-digit decimals).
TEST(DecompositionProcedures, FactorsAgreeWithTheExactMatrix) {
  const la::test::SolvedCase cases[] = {
      {"lu_decomposition", {{"A", "[[2971215073, 1836311903], [1836311903, 1134903170]]"}},
       "P=[[1.0,0.0],[0.0,1.0]]; L=[[1.0,0.0],[0.6180339887498949,1.0]]; "
       "U=[[2971215073.0,1836311903.0],[0.0,3.365626437100402e-10]]"},
      {"lu_decomposition", {{"A", "[[1134903170, 701408733], [701408733, 433494437]]"}},
       "P=[[1.0,0.0],[0.0,1.0]]; L=[[1.0,0.0],[0.6180339887498949,1.0]]; "
       "U=[[1134903170.0,701408733.0],[0.0,8.811324405764062e-10]]"},
      {"qr_decomposition", {{"A", "[[165580141, 102334155], [102334155, 63245986]]"}},
       "Q=[[0.85065080835204,-0.5257311121191336],[0.5257311121191336,0.85065080835204]]; "
       "R=[[194651129.90461653,120301014.22962411],[0.0,5.13739632793307e-9]]"},
      {"qr_decomposition", {{"A", "[[-18962379, -439037395], [-21369614, -494772289]]"}},
       "Q=[[-0.6637216062134755,0.7479796985516413],[-0.7479796985516413,-0.6637216062134755]]; "
       "R=[[28569778.08539361,661478232.5751057],[0.0,3.500202196219554e-8]]"},
      // A last pivot and a last diagonal entry of R formed by cancellation: in doubles
      // 6.862954649022868e-12 and 5.15090075101636e-13, right to three digits.
      {"lu_decomposition", {{"A", "[[-3, -9, -5.99999999999], [3, -8, -11], [1, 9, 8]]"}},
       "P=[[1.0,0.0,0.0],[0.0,1.0,0.0],[0.0,0.0,1.0]]; "
       "L=[[1.0,0.0,0.0],[-1.0,1.0,0.0],[-0.3333333333333333,-0.35294117647058826,1.0]]; "
       "U=[[-3.0,-9.0,-5.99999999999],[0.0,-17.0,-16.99999999999],[0.0,0.0,6.862745098039216e-12]]"},
      {"qr_decomposition",
       {{"A", "[[6, -2, -7, -3], [-5, 3, 2, 0], [2, -7, 2, -2.999999999999], [-4, -7, 0, -11], [-2, 0, 4, 2]]"}},
       "Q=[[0.6507913734559685,-0.10366501540319527,-0.5117635921407753,0.11995770230197758],"
       "[-0.5423261445466404,0.21409079268051195,-0.20679059936731572,0.7068649279016619],"
       "[0.21693045781865616,-0.641145584395849,0.5263597297178146,0.5146056266809397],"
       "[-0.4338609156373123,-0.7290354887594276,-0.4687661031207284,-0.24593714395222108],"
       "[-0.21693045781865616,-0.02929663478785953,0.4455776579552349,-0.40080929826284]]; "
       "R=[[9.219544457292887,-1.4100479758212652,-6.074052818922373,1.7354436625494662],"
       "[0.0,10.440869920934862,-0.24564101475974529,10.195228906174476],"
       "[0.0,0.0,6.003794037507364,6.003794037507891],[0.0,0.0,0.0,5.146056266809397e-13]]"},
      {"low_rank_approximation", {{"A", "[[27988329, -248288287], [38606813, -342486308]]"}, {"k", "1"}},
       "approximation=[[27988328.999999996,-248288287.0],[38606813.0,-342486308.0]]; "
       "error2=2.349089699063588e-9; errorF=2.349089699063588e-9"},
      // sigma_2 and sigma_3 lie within 1e-9 of sigma_1 of each other, yet differ exactly.
      {"low_rank_approximation",
       {{"A", "[[27981932853, 28171336458, 309497887879], [28677592184, 28871704555, 317192320379], "
              "[6786258274, 6832192977, 75060311716]]"},
        {"k", "2"}},
       "approximation=[[27981932853.0,28171336458.0,309497887879.0],[28677592184.0,28871704555.0,317192320379.0],"
       "[6786258274.0,6832192977.0,75060311716.0]]; error2=9.29000606847502e-12; errorF=9.29000606847502e-12"},
      {"low_rank_approximation", {{"A", "[[2971215073, 1836311903], [1836311903, 1134903170]]"}, {"k", "1"}},
       "approximation=[[2971215073.0,1836311903.0],[1836311903.0,1134903170.0]]; "
       "error2=2.435390168572893e-10; errorF=2.435390168572893e-10"},
      // Of rank at most k, with sigma_k = sigma_(k+1) = 0: A is its own best rank-k
      // approximation, unique, with both errors 0.
      {"low_rank_approximation", {{"A", "[[1, 2, 3], [2, 4, 6], [3, 6, 9]]"}, {"k", "2"}},
       "approximation=[[1.0,2.0,3.0],[2.0,4.0,6.0],[3.0,6.0,9.0]]; error2=0.0; errorF=0.0"},
      {"low_rank_approximation", {{"A", "[[1, 0, 0], [0, 0, 0], [0, 0, 0]]"}, {"k", "2"}},
       "approximation=[[1.0,0.0,0.0],[0.0,0.0,0.0],[0.0,0.0,0.0]]; error2=0.0; errorF=0.0"},
      {"low_rank_approximation", {{"A", "[[0, 0], [0, 0]]"}, {"k", "1"}},
       "approximation=[[0.0,0.0],[0.0,0.0]]; error2=0.0; errorF=0.0"},
      // k as large as A's smaller side: A is its own approximation, not the sum of its
      // singular triplets (1e-16 for each exact 0, 2.0000000000000004 for 2).
      {"low_rank_approximation", {{"A", "[[1, -1, 0, 0], [-2, 3, -1, 0], [0, 0, 5, 1], [0, 0, -2, 4]]"}, {"k", "4"}},
       "approximation=[[1.0,-1.0,0.0,0.0],[-2.0,3.0,-1.0,0.0],[0.0,0.0,5.0,1.0],[0.0,0.0,-2.0,4.0]]; error2=0.0; "
       "errorF=0.0"},
      {"low_rank_approximation", {{"A", "[[1, 2, 3], [4, 5, 6]]"}, {"k", "2"}},
       "approximation=[[1.0,2.0,3.0],[4.0,5.0,6.0]]; error2=0.0; errorF=0.0"},
  };
  for (const la::test::SolvedCase& c : cases) expect_solved(c);
  // sigma_2 = sigma_3 = sqrt(2) exactly, which no double holds.
  const ov::Answer tie = solve_text("low_rank_approximation", {{"A", "[[2, 0, 0], [0, 1, 1], [0, -1, 1]]"}, {"k", "2"}});
  EXPECT_EQ(tie.message,
            "Best rank-k approximation (Eckart-Young): sigma_k = sigma_(k+1): the best rank-k approximation is not unique.");
}

// The errors of the best rank-k approximation are sigma_(k+1) and the length of the
// tail as singular_values shows them, each the double nearest its exact value (held to
// independent references below), whatever the rotations found: a textbook matrix (3 sqrt(5) - 6 = 0.70820393249936908...), and a
// unimodular 4 x 4 whose sigma_4 of 1.7e-11 lies 1e-17 below sigma_1, which the two runs
// of the rotations placed on either side of their settling test.
TEST(DecompositionProcedures, LowRankErrorsAreTheSingularValuesShown) {
  const struct {
    const char* A;
    int k;
  } cases[] = {
      {"[[3, 6], [6, 9]]", 1},
      {"[[2119, -14587, 32815, 36053], [-1609, 12118, -36326, -51719], [43215, -313293, 842312, 1104556], "
       "[28151, -199090, 494005, 602859]]",
       3},
      {"[[2119, -14587, 32815, 36053], [-1609, 12118, -36326, -51719], [43215, -313293, 842312, 1104556], "
       "[28151, -199090, 494005, 602859]]",
       1},
      {"[[4, 1, 0], [1, 4, 1], [0, 1, 4], [1, 0, 1]]", 2},
  };
  for (const auto& c : cases) {
    const ov::Answer shown = solve_text("singular_values", {{"A", c.A}});
    const ov::Answer a = solve_text("low_rank_approximation", {{"A", c.A}, {"k", std::to_string(c.k)}});
    ASSERT_EQ(a.outcome, "SOLVED") << c.A << " " << a.message;
    const std::vector<double> sigma = output_numbers(shown, "singular_values");
    double tail = 0.0;
    for (std::size_t i = static_cast<std::size_t>(c.k); i < sigma.size(); ++i) tail += sigma[i] * sigma[i];
    EXPECT_EQ(output_numbers(a, "error2"), std::vector<double>{sigma[static_cast<std::size_t>(c.k)]}) << c.A;
    const std::vector<double> errorF = output_numbers(a, "errorF");
    ASSERT_EQ(errorF.size(), 1u);
    EXPECT_NEAR(errorF[0], std::sqrt(tail), 1e-15 * std::sqrt(tail)) << c.A;
  }
  // Against references at 200 digits, each rounded once: 3 sqrt(5) - 6, the 4 x 4's sigma_4
  // and (k = 1) the length of its sigma_2..sigma_4, and the 4 x 3's sigma_3; and the length
  // of a tail whose largest value shares one double with sigma_k, 3e-18 and 1e-17 below it
  // (2.00067588579459816354... and 3.07500000000000000487...).
  const struct {
    const char* A;
    const char* k;
    const char* output;
    double reference;
  } references[] = {
      {"[[3, 6], [6, 9]]", "1", "error2", 0.7082039324993691},
      {cases[1].A, "3", "error2", 1.6676667673082386e-11},
      {cases[2].A, "1", "errorF", 31781.040171462322},
      {cases[3].A, "2", "error2", 2.7644499106331177},
      {"[[2, 3e-18, 0], [0, 2, 0], [0, 0, 0.052]]", "1", "errorF", 2.0006758857945983},
      {"[[3, 1e-17, 0, 0], [0, 3, 0, 0], [0, 0, 0.675, 0], [0, 0, 0, 6.09]]", "2", "errorF", 3.075},
  };
  for (const auto& r : references) {
    EXPECT_EQ(output_numbers(solve_text("low_rank_approximation", {{"A", r.A}, {"k", r.k}}), r.output),
              std::vector<double>{r.reference})
        << r.A << " k = " << r.k;
  }
}

// Results of the wrong structure score exactly FAILURE_RESIDUAL: a P that is no
// permutation, an LU that did not take the pivot of largest magnitude, an R with a
// diagonal entry that is not positive.
TEST(DecompositionChecks, StructuralFaultsScoreOne) {
  auto one = [](const ScriptResult& r) { return r.ok() && r.value().as_float() == 1.0; };
  auto dict = [](std::initializer_list<std::pair<const char*, ScriptValue>> pairs) {
    std::vector<ov::ValuePair> items;
    for (const auto& [k, v] : pairs) items.emplace_back(S(k), v);
    return ov::value_new_dict(std::move(items));
  };
  const ScriptValue I2 = float_matrix({{1.0, 0.0}, {0.0, 1.0}});
  EXPECT_TRUE(one(check_lu_decomposition(dict({{"A", I2}}),
                                         dict({{"P", float_matrix({{1.0, 0.0}, {1.0, 0.0}})}, {"L", I2}, {"U", I2}}))));
  EXPECT_TRUE(one(check_lu_decomposition(dict({{"A", float_matrix({{2.0, 4.0}, {3.0, 4.0}})}}),
                                         dict({{"P", I2},
                                               {"L", float_matrix({{1.0, 0.0}, {1.5, 1.0}})},
                                               {"U", float_matrix({{2.0, 4.0}, {0.0, -2.0}})}}))));
  EXPECT_TRUE(one(check_qr_decomposition(dict({{"A", float_matrix({{1.0, 0.0}, {0.0, 0.0}})}}),
                                         dict({{"Q", I2}, {"R", float_matrix({{1.0, 0.0}, {0.0, -0.0}})}}))));
}

// A factor past the double range is refused as out of range, never shown as solved.
TEST(DecompositionProcedures, OverflowIsNeverSolved) {
  const ov::Answer b = solve_text("lu_decomposition", {{"A", "[[1e308, 1e308], [-1e308, 1e308]]"}});
  EXPECT_EQ(b.outcome, "INVALID_INPUT");
  EXPECT_EQ(b.message, "LU decomposition with partial pivoting: the result is too large for double precision (beyond about 1.8e308).");
}

// Under the figure sampler's work limit a factorization stops instead of running on.
TEST(DecompositionProcedures, WorkLimitStopsTheBodies) {
  for (const char* key : {"qr_decomposition", "lu_decomposition", "cholesky"}) {
    ov::StepLimitGuard guard(ov::step_budget().step_count + 50);
    const ov::Answer a = solve_text(key, {{"A", sized_matrix(10, 10, true)}});
    EXPECT_NE(a.outcome, "SOLVED") << key;
  }
}

}  // namespace decomposition_factors_test
}  // namespace la
