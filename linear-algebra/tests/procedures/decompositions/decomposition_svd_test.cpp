// Singular values, the polar decomposition and the best low-rank approximation asked
// through the engine's solve with the built-in model, and their checks handed wrong
// results directly.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "la/registration.hpp"
#include "la_test_solve.hpp"
#include "la_test_values.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"
#include "procedures/decompositions/decomposition_procedures.hpp"

namespace la {
namespace decomposition_svd_test {

using namespace la::test;
using SolveInputs = SolveInputs;

std::vector<double> numbers_of(const ov::JsonValue& v) {
  std::vector<double> out;
  for (const ov::JsonValue& x : v.as_array()) out.push_back(std::stod(x.number_text()));
  return out;
}

// A rows x cols matrix text with distinct, unpatterned entries, each times `scale`.
std::string sized_matrix(int rows, int cols, const char* scale = "") {
  std::string text = "[";
  for (int i = 0; i < rows; ++i) {
    text += i ? ", [" : "[";
    for (int j = 0; j < cols; ++j) text += (j ? ", " : "") + std::to_string((i * 7 + j * 3) % 11 - 4 + (i == j ? 9 : 0)) + scale;
    text += "]";
  }
  return text + "]";
}

TEST(DecompositionSvd, SolvedResults) {
  const SolvedCase cases[] = {
      // A wide matrix is decomposed through its transpose.
      {"singular_values", {{"A", "1 0 0; 0 2 0"}}, "singular_values=[2.0,1.0]"},
      {"singular_values", {{"A", "[[-3]]"}}, "singular_values=[3.0]"},
      {"singular_values", {{"A", "[[0, 0], [0, 0], [0, 0]]"}}, "singular_values=[0.0,0.0]"},
      {"singular_values", {{"A", "[[2, 0], [0, 2]]"}}, "singular_values=[2.0,2.0]"},
      {"polar_decomposition", {{"A", "[[2, 0], [0, 3]]"}}, "U=[[1.0,0.0],[0.0,1.0]]; P=[[2.0,0.0],[0.0,3.0]]"},
      // A quarter turn and a stretch along the second axis.
      {"polar_decomposition", {{"A", "0 -2; 1 0"}}, "U=[[0.0,-1.0],[1.0,0.0]]; P=[[1.0,0.0],[0.0,2.0]]"},
      {"polar_decomposition", {{"A", "[[-5]]"}}, "U=[[-1.0]]; P=[[5.0]]"},
      {"low_rank_approximation", {{"A", "[[3, 0], [0, 1]]"}, {"k", "1"}}, "approximation=[[3.0,0.0],[0.0,0.0]]; error2=1.0; errorF=1.0"},
      {"low_rank_approximation", {{"A", "[[2, 0, 0], [0, 3, 0], [0, 0, 1]]"}, {"k", "1"}},
       "approximation=[[0.0,0.0,0.0],[0.0,3.0,0.0],[0.0,0.0,0.0]]; error2=2.0; errorF=2.23606797749979"},
      // An exact zero beside sigma_2 leaves errorF = sigma_2.
      {"low_rank_approximation", {{"A", "[[3, 0, 0], [0, 0, 0], [0, 0, 2]]"}, {"k", "1"}},
       "approximation=[[3.0,0.0,0.0],[0.0,0.0,0.0],[0.0,0.0,0.0]]; error2=2.0; errorF=2.0"},
      // Back in A's shape after the transpose.
      {"low_rank_approximation", {{"A", "[[1, 0, 0], [0, 2, 0]]"}, {"k", "1"}},
       "approximation=[[0.0,0.0,0.0],[0.0,2.0,0.0]]; error2=1.0; errorF=1.0"},
      // k = min(rows, columns) needs no gap, even for equal or zero values.
      {"low_rank_approximation", {{"A", "[[1, 0], [0, 1]]"}, {"k", "2"}}, "approximation=[[1.0,0.0],[0.0,1.0]]; error2=0.0; errorF=0.0"},
      {"low_rank_approximation", {{"A", "[[0, 0], [0, 0]]"}, {"k", "2"}}, "approximation=[[0.0,0.0],[0.0,0.0]]; error2=0.0; errorF=0.0"},
      {"low_rank_approximation", {{"A", "[[-4]]"}, {"k", "1"}}, "approximation=[[-4.0]]; error2=0.0; errorF=0.0"},
      // The tolerance on the gap grows with sigma_1 only above 1.
      {"low_rank_approximation", {{"A", "[[0.5, 0], [0, 0.499999998]]"}, {"k", "1"}},
       "approximation=[[0.5,0.0],[0.0,0.0]]; error2=0.499999998; errorF=0.499999998"},
      {"low_rank_approximation", {{"A", "[[1000, 0], [0, 999.999998]]"}, {"k", "1"}},
       "approximation=[[1000.0,0.0],[0.0,0.0]]; error2=999.999998; errorF=999.999998"},
      // sigma_1 and sigma_2 closer than the doubles settle A_1, the approximation formed
      // from the decimals: of a tall and of a wide matrix, whose projector has the size of
      // the shorter side.
      {"low_rank_approximation", {{"A", "[[1, 0], [0, 1.00001], [0, 0], [0, 0]]"}, {"k", "1"}},
       "approximation=[[0.0,0.0],[0.0,1.00001],[0.0,0.0],[0.0,0.0]]; error2=1.0; errorF=1.0"},
      {"low_rank_approximation", {{"A", "[[1, 0, 0, 0], [0, 1.00001, 0, 0]]"}, {"k", "1"}},
       "approximation=[[0.0,0.0,0.0,0.0],[0.0,1.00001,0.0,0.0]]; error2=1.0; errorF=1.0"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// sigma_1 and sigma_2 1e-8 apart: A = U diag(1, 0.99999999) V^T, U and V turns by angles
// of rational cosine, so that A_1 = u_1 v_1^T exactly, (0.6, 0.8)^T (0.28, 0.96). A
// decomposition in doubles turns u_1 and v_1 by about 2^-52 / 1e-8 and shows A_1 off in
// its tenth digit; the approximation is each exact entry's nearest double.
TEST(DecompositionSvd, CloseSingularValuesKeepTheApproximation) {
  const ov::Answer a = solve_text("low_rank_approximation",
                                  {{"A", "[[0.93599999232, 0.35200000224], [-0.35199999424, 0.93599999832]]"}, {"k", "1"}});
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  EXPECT_EQ(output_numbers(a, "approximation"), (std::vector<double>{0.168, 0.576, 0.224, 0.768}));
}

// Each singular value shown is the double nearest to its exact value: the square roots
// of whole numbers rounded once (IEEE square roots are), an exact 0 as 0, and values
// worked out to 300 digits elsewhere.
TEST(DecompositionSvd, RoundedSingularValues) {
  struct Case {
    const char* A;
    std::vector<double> expected;
  } cases[] = {
      {"[[3, 0], [4, 5]]", {std::sqrt(45.0), std::sqrt(5.0)}},
      {"[[1, 2], [2, 4]]", {5.0, 0.0}},
      {"[[0.1, 0.2, 0.3]]", {0.37416573867739417}},  // sqrt(0.14)
      {"[[1, 2, 3], [4, 5, 6], [7, 8, 9]]", {16.84810335261421, 1.0683695145547085, 0.0}},
      {"[[1, 1], [1, 1], [1, 1]]", {std::sqrt(6.0), 0.0}},
      {"[[0, 1, 0], [0, 0, 1], [1, 0, 0]]", {1.0, 1.0, 1.0}},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text("singular_values", {{"A", c.A}});
    ASSERT_EQ(a.outcome, "SOLVED") << c.A << ": " << a.message;
    const std::vector<double> got = numbers_of(a.values.at(0).value);
    ASSERT_EQ(got.size(), c.expected.size()) << c.A;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], c.expected[i]) << c.A << " " << i;
  }
}

TEST(DecompositionSvd, Refusals) {
  const std::string eleven_columns = sized_matrix(2, 11);
  struct Case {
    const char* key;
    SolveInputs inputs;
    const char* message;
  } cases[] = {
      {"singular_values", {{"A", eleven_columns}}, "Singular values of a matrix: A may have at most 10 rows and columns."},
      {"singular_values", {{"A", sized_matrix(11, 1)}}, "Singular values of a matrix: A may have at most 10 rows and columns."},
      {"polar_decomposition", {{"A", "[[1, 2], [2, 4]]"}}, "Polar decomposition: A is singular: its polar factor is not unique."},
      // Singular at the decimal values, not at their doubles.
      {"polar_decomposition", {{"A", "[[0.1, 0.2], [0.3, 0.6]]"}}, "Polar decomposition: A is singular: its polar factor is not unique."},
      {"polar_decomposition", {{"A", "[[0]]"}}, "Polar decomposition: A is singular: its polar factor is not unique."},
      {"polar_decomposition", {{"A", "[[1, 2, 3], [4, 5, 6]]"}}, "Polar decomposition: A must be square."},
      {"polar_decomposition", {{"A", sized_matrix(11, 11)}}, "Polar decomposition: A may have at most 10 rows and columns."},
      {"low_rank_approximation", {{"A", "[[1, 0, 0], [0, 2, 0]]"}, {"k", "3"}},
       "Best rank-k approximation (Eckart-Young): k must be a whole number from 1 to 2."},
      {"low_rank_approximation", {{"A", "[[1, 0], [0, 1]]"}, {"k", "1"}},
       "Best rank-k approximation (Eckart-Young): sigma_k = sigma_(k+1): the best rank-k approximation is not unique."},
      {"low_rank_approximation", {{"A", eleven_columns}, {"k", "1"}},
       "Best rank-k approximation (Eckart-Young): A may have at most 10 rows and columns."},
  };
  for (const auto& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.key << " " << c.message;
    EXPECT_EQ(a.message, c.message) << c.key;
  }
  // k = 0 is below the declared minimum and never reaches the body.
  EXPECT_EQ(solve_text("low_rank_approximation", {{"A", "[[1, 0], [0, 2]]"}, {"k", "0"}}).outcome, "INVALID_INPUT");
}

// The body is also reached with values the engine never coerces: a truth value is no
// count although it equals 1, and a count must be whole and finite.
TEST(DecompositionSvd, RankTargetMustBeAWholeCount) {
  const ScriptValue A = float_matrix({{3.0, 0.0}, {0.0, 1.0}});
  for (const ScriptValue& k : {ScriptValue::from_bool(true), D(1.5), D(kInf), D(kNaN), S("1")}) {
    EXPECT_EQ(error_text(low_rank_approximation_body(A, k)), "k must be a whole number from 1 to 2") << repr(k);
  }
  EXPECT_TRUE(low_rank_approximation_body(A, D(1.0)).ok());
}

// The largest inputs, and inputs whose powers of singular values would overflow a
// double, are answered and pass their own checks.
TEST(DecompositionSvd, LargestAndLargeInputsSolve) {
  for (const std::string& A : {sized_matrix(10, 10), sized_matrix(10, 4), sized_matrix(3, 10), sized_matrix(10, 10, "e20")}) {
    const ov::Answer s = solve_text("singular_values", {{"A", A}});
    EXPECT_EQ(s.outcome, "SOLVED") << A << ": " << s.message;
  }
  EXPECT_EQ(solve_text("polar_decomposition", {{"A", sized_matrix(10, 10)}}).outcome, "SOLVED");
  EXPECT_EQ(solve_text("low_rank_approximation", {{"A", sized_matrix(10, 10)}, {"k", "4"}}).outcome, "SOLVED");
  EXPECT_EQ(solve_text("low_rank_approximation", {{"A", sized_matrix(4, 10)}, {"k", "3"}}).outcome, "SOLVED");
}

// Every entry of U and P is the double nearest the exact factor's: exact where the
// factors are rational (a rotation with entries 3/5, 4/5 times a whole positive definite
// matrix, one with zeros), and for irrational ones the references from
// eigen-decompositions of A^T A at 400 digits (mpmath; at 1700 for the last, whose
// A^T A spans 1e616 to 1e-620), each rounded once.
TEST(DecompositionSvd, PolarFactorsAreTheNearestDoubles) {
  using Rows = std::vector<std::vector<double>>;
  const struct {
    const char* A;
    Rows U, P;
  } cases[] = {
      {"[[0.4, -1.0], [2.2, 2.0]]", {{0.6, -0.8}, {0.8, 0.6}}, {{2, 1}, {1, 2}}},
      {"[[4.8, 2, 4, 2.2], [6.4, 1, -3, -0.4], [1, 4.8, -0.4, -4.2], [2, 3.6, 2.2, 5.6]]",
       {{0.6, 0, 0.8, 0}, {0.8, 0, -0.6, 0}, {0, 0.8, 0, -0.6}, {0, 0.6, 0, 0.8}},
       {{8, 2, 0, 1}, {2, 6, 1, 0}, {0, 1, 5, 2}, {1, 0, 2, 7}}},
      {"[[1, 4], [2, 1]]", {{0, 1}, {1, 0}}, {{2, 1}, {1, 4}}},
      {"[[1, 2], [3, 4]]",
       {{-0.5144957554275265, 0.8574929257125442}, {0.8574929257125442, 0.5144957554275265}},
       {{2.057983021710106, 2.400980191995124}, {2.400980191995124, 3.7729688731351945}}},
      {"[[0.1, 0.2], [0.3, 0.5]]",
       {{-0.6246950475544243, 0.7808688094430303}, {0.7808688094430303, 0.6246950475544243}},
       {{0.17179113807746668, 0.2654953952106303}, {0.2654953952106303, 0.4685212856658182}}},
      {"[[2, 1, 0], [0, 3, 1], [1, 0, 4]]",
       {{0.9559161452507213, 0.2390448632137051, -0.1705340922517924},
        {-0.20691608362243358, 0.9604326646341901, 0.1864264762366747},
        {0.2083508041437707, -0.1429218320439896, 0.967555317456234}},
       {{2.1201830946452134, 0.3351678943834206, 0.6264871329526492},
        {0.3351678943834206, 3.1203428571162752, 0.38874533645823167},
        {0.6264871329526492, 0.38874533645823167, 4.056647746061611}}},
      // U's entries off the diagonal are 2.781342323134e-309, far below the rounding of
      // the 1 beside them.
      {"[[-1e-310, 1e-310], [0.5, 1.7976931348623157e+308]]",
       {{-1, 2.781342323134e-309}, {2.781342323134e-309, 1}},
       {{1.490671161567e-309, 0.5}, {0.5, 1.7976931348623157e+308}}},
  };
  for (const auto& c : cases) {
    const ov::Answer a = solve_text("polar_decomposition", {{"A", c.A}});
    ASSERT_EQ(a.outcome, "SOLVED") << c.A << ": " << a.message;
    for (const auto& [symbol, expected] : {std::pair("U", &c.U), std::pair("P", &c.P)}) {
      const std::vector<double> got = output_numbers(a, symbol);
      const std::size_t n = expected->size();
      ASSERT_EQ(got.size(), n * n) << c.A;
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
          EXPECT_EQ(got[i * n + j], (*expected)[i][j]) << c.A << " " << symbol << "(" << i << ", " << j << ")";
    }
  }
}

TEST(DecompositionSvdChecks, WrongResultsFail) {
  using CheckFn = ScriptResult (*)(const ScriptValue&, const ScriptValue&);
  const ScriptValue A = float_matrix({{3.0, 0.0}, {4.0, 5.0}});
  const double s1 = std::sqrt(45.0), s2 = std::sqrt(5.0);
  const ScriptValue polar_A = float_matrix({{0.0, -2.0}, {1.0, 0.0}});
  const ScriptValue U = float_matrix({{0.0, -1.0}, {1.0, 0.0}});
  const ScriptValue range_end_A = float_matrix({{-1e-310, 1e-310}, {0.5, 1.7976931348623157e+308}});
  const ScriptValue range_end_P = float_matrix({{1.490671161567e-309, 0.5}, {0.5, 1.7976931348623157e+308}});
  // Symmetric with determinant -1: U is a reflection; U turned along the direction of the
  // smallest singular value, 2.5e-13, reproduces A to its rounding, orthogonal to it too.
  const ScriptValue fibonacci_A = float_matrix({{4052739537881.0, 2504730781961.0}, {2504730781961.0, 1548008755920.0}});
  const ScriptValue fibonacci_P =
      float_matrix({{4052739537880.9995, 2504730781960.999}, {2504730781960.999, 1548008755919.9993}});
  // Q^39 of the Fibonacci matrix, whose P's nearest doubles are positive definite, and Q^47,
  // whose P's nearest doubles are its own entries, determinant -1, though a Cholesky
  // factorisation in doubles finds every pivot positive; U is a reflection for both.
  const ScriptValue q39 = float_matrix({{102334155.0, 63245986.0}, {63245986.0, 39088169.0}});
  const ScriptValue q39_P = float_matrix({{102334155.0, 63245985.99999999}, {63245985.99999999, 39088169.00000001}});
  const double r1 = 0.4472135954999579, r2 = 0.8944271909999159;
  const ScriptValue reflection = float_matrix({{r1, r2}, {r2, -r1}});
  const ScriptValue q47 = float_matrix({{4807526976.0, 2971215073.0}, {2971215073.0, 1836311903.0}});
  const ScriptValue lr_A = float_matrix({{3.0, 0.0}, {0.0, 1.0}});
  const ScriptValue lr_in = dict({{"A", lr_A}, {"k", I(1)}});
  struct Case {
    const char* what;
    CheckFn check;
    ScriptValue inputs, outputs;
    bool structural;  // scores exactly FAILURE_RESIDUAL; otherwise above 1e-9
    bool fails;
  } cases[] = {
      {"the right values", check_singular_values, dict({{"A", A}}), dict({{"singular_values", L({D(s1), D(s2)})}}), false, false},
      {"one value short", check_singular_values, dict({{"A", A}}), dict({{"singular_values", L({D(s1)})}}), true, true},
      {"a negative value", check_singular_values, dict({{"A", A}}), dict({{"singular_values", L({D(s1), D(-s2)})}}), true, true},
      {"ascending order", check_singular_values, dict({{"A", A}}), dict({{"singular_values", L({D(s2), D(s1)})}}), true, true},
      // Right sum of squares, wrong split: only the second power sum tells.
      {"the right trace, wrong values", check_singular_values, dict({{"A", A}}),
       dict({{"singular_values", L({D(std::sqrt(40.0)), D(std::sqrt(10.0))})}}), false, true},
      {"the right polar factors", check_polar_decomposition, dict({{"A", polar_A}}),
       dict({{"U", U}, {"P", float_matrix({{1.0, 0.0}, {0.0, 2.0}})}}), false, false},
      {"P not symmetric in one entry", check_polar_decomposition, dict({{"A", polar_A}}),
       dict({{"U", U}, {"P", float_matrix({{1.0, 1e-300}, {0.0, 2.0}})}}), true, true},
      {"P with a zero last pivot", check_polar_decomposition, dict({{"A", float_matrix({{1.0, 1.0}, {1.0, 1.0}})}}),
       dict({{"U", float_matrix({{1.0, 0.0}, {0.0, 1.0}})}, {"P", float_matrix({{1.0, 1.0}, {1.0, 1.0}})}}), true, true},
      {"P negative definite", check_polar_decomposition, dict({{"A", polar_A}}),
       dict({{"U", float_matrix({{0.0, 1.0}, {-1.0, 0.0}})}, {"P", float_matrix({{-1.0, 0.0}, {0.0, -2.0}})}}), true, true},
      {"U of the wrong shape", check_polar_decomposition, dict({{"A", polar_A}}),
       dict({{"U", float_matrix({{0.0, -1.0}})}, {"P", float_matrix({{1.0, 0.0}, {0.0, 2.0}})}}), true, true},
      {"U not orthogonal", check_polar_decomposition, dict({{"A", float_matrix({{2.0, 0.0}, {0.0, 2.0}})}}),
       dict({{"U", float_matrix({{2.0, 0.0}, {0.0, 2.0}})}, {"P", float_matrix({{1.0, 0.0}, {0.0, 1.0}})}}), false, true},
      // Orthogonal and reproducing A to the rounding of its largest entry, yet 0 where U
      // has 2.781342323134e-309.
      {"U with a tiny entry rounded to 0", check_polar_decomposition, dict({{"A", range_end_A}}),
       dict({{"U", float_matrix({{-1.0, 0.0}, {2.781342323134e-309, 1.0}})}, {"P", range_end_P}}), false, true},
      {"the nearest doubles at the range's end", check_polar_decomposition, dict({{"A", range_end_A}}),
       dict({{"U", float_matrix({{-1.0, 2.781342323134e-309}, {2.781342323134e-309, 1.0}})}, {"P", range_end_P}}), false,
       false},
      {"U turned along the smallest singular value", check_polar_decomposition, dict({{"A", fibonacci_A}}),
       dict({{"U", float_matrix({{0.9999999999999996, 2.7755575615628914e-16}, {-1.6653345369377348e-16, 1.0}})},
             {"P", fibonacci_P}}),
       false, true},
      {"the nearest doubles of a nearly singular A's factors", check_polar_decomposition, dict({{"A", q39}}),
       dict({{"U", reflection}, {"P", q39_P}}), false, false},
      // Orthogonal to 1e-12 and reproducing A as closely, yet thousands of units off.
      {"U 1e-12 off in one entry", check_polar_decomposition, dict({{"A", q39}}),
       dict({{"U", float_matrix({{r1 + 1e-12, r2}, {r2, -r1}})}, {"P", q39_P}}), false, true},
      // P's nearest doubles, not positive definite, pass as those doubles alone: one unit
      // off them they fail, and so does the identity beside them, though U P = A exactly.
      {"the nearest doubles, P not positive definite", check_polar_decomposition, dict({{"A", q47}}),
       dict({{"U", reflection}, {"P", q47}}), false, false},
      {"P one unit off its nearest doubles, not positive definite", check_polar_decomposition, dict({{"A", q47}}),
       dict({{"U", reflection}, {"P", float_matrix({{4807526976.0, 2971215073.0}, {2971215073.0, std::nextafter(1836311903.0, 0.0)}})}}),
       true, true},
      {"U = I beside the nearest doubles of P", check_polar_decomposition, dict({{"A", q47}}),
       dict({{"U", float_matrix({{1.0, 0.0}, {0.0, 1.0}})}, {"P", q47}}), false, true},
      {"the right approximation", check_low_rank_approximation, lr_in,
       dict({{"approximation", float_matrix({{3.0, 0.0}, {0.0, 0.0}})}, {"error2", D(1.0)}, {"errorF", D(1.0)}}), false, false},
      {"an approximation of the wrong shape", check_low_rank_approximation, lr_in,
       dict({{"approximation", float_matrix({{3.0, 0.0}})}, {"error2", D(1.0)}, {"errorF", D(1.0)}}), true, true},
      {"the wrong triplet kept", check_low_rank_approximation, lr_in,
       dict({{"approximation", float_matrix({{0.0, 0.0}, {0.0, 1.0}})}, {"error2", D(3.0)}, {"errorF", D(3.0)}}), false, true},
      {"a wrong Frobenius error", check_low_rank_approximation, lr_in,
       dict({{"approximation", float_matrix({{3.0, 0.0}, {0.0, 0.0}})}, {"error2", D(1.0)}, {"errorF", D(1.5)}}), false, true},
  };
  for (const Case& c : cases) {
    const ScriptResult r = c.check(c.inputs, c.outputs);
    ASSERT_TRUE(r.ok()) << c.what << ": " << error_text(r);
    const double residual = r.value().as_float();
    if (c.structural) {
      EXPECT_EQ(residual, 1.0) << c.what;
    } else if (c.fails) {
      EXPECT_GT(residual, 1e-9) << c.what;
    } else {
      EXPECT_LE(residual, 1e-9) << c.what;
    }
  }
}

// The low-rank check re-runs the body; a refusal there is an error for the builder,
// which scores it FAILURE_RESIDUAL, never a pass.
TEST(DecompositionSvdChecks, ARefusalOfTheRerunIsAnError) {
  const ScriptResult r = check_low_rank_approximation(
      dict({{"A", float_matrix({{1.0, 0.0}, {0.0, 1.0}})}, {"k", I(1)}}),
      dict({{"approximation", float_matrix({{1.0, 0.0}, {0.0, 0.0}})}, {"error2", D(1.0)}, {"errorF", D(1.0)}}));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(error_text(r), "sigma_k = sigma_(k+1): the best rank-k approximation is not unique");
}

}  // namespace decomposition_svd_test
}  // namespace la
