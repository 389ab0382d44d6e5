// The direct methods of the topic Linear systems asked through the engine's solve: the
// square system by exact elimination, Cramer's rule, the reduced row echelon form and
// the number of solutions; and their checks handed wrong results.
#include <gtest/gtest.h>

#include <string>

#include "procedures/steps/determinant_check.hpp"
#include "procedures/systems/systems_procedures.hpp"
#include "systems_test_support.hpp"

namespace la {
namespace {

using namespace la::systems_test;

// An n x n matrix with 10 on the diagonal and 1 elsewhere, as "a b; c d" text.
std::string dominant_matrix(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (i) text += "; ";
    for (int j = 0; j < n; ++j) text += std::string(j ? " " : "") + (i == j ? "10" : "1");
  }
  return text;
}

// Exact decimal arithmetic rounds once: typed decimals combine as they read, and
// singularity, pivots and ranks are decided without any tolerance.
TEST(SystemsDirect, SolvedResults) {
  const SolvedCase cases[] = {
      {"solve_linear_system", {{"A", "[[2, 1], [1, 3]]"}, {"b", "3, 5"}}, "solution=[0.8,1.4]"},
      {"solve_linear_system", {{"A", "[[0.1]]"}, {"b", "0.3"}}, "solution=[3.0]"},
      {"solve_linear_system", {{"A", "[[5]]"}, {"b", "10"}}, "solution=[2.0]"},
      {"solve_linear_system", {{"A", "0 1; 1 0"}, {"b", "2, 3"}}, "solution=[3.0,2.0]"},
      {"solve_linear_system", {{"A", "1 2 1; 0 1 3; 2 0 1"}, {"b", "4, 5, 3"}},
       "solution=[0.8181818181818182,0.9090909090909091,1.3636363636363635]"},
      {"solve_linear_system", {{"A", dominant_matrix(10)}, {"b", repeated("19", 10)}}, "solution=" + bracketed(repeated("1.0", 10, ","))},
      {"solve_2x2_system", {{"A", "2 3; 1 -1"}, {"b", "7, 1"}}, "solution=[2.0,1.0]; det=-5.0"},
      {"solve_2x2_system", {{"A", "[[0.1, 0.2], [0.3, 0.4]]"}, {"b", "1, 1"}}, "solution=[-10.0,10.0]; det=-0.02"},
      {"solve_3x3_system", {{"A", "1 1 1; 2 -1 1; 1 2 -1"}, {"b", "6, 3, 2"}}, "solution=[1.0,2.0,3.0]; det=7.0"},
      {"solve_3x3_system", {{"A", "[[1, 1, 1], [0, 2, 5], [2, 5, -1]]"}, {"b", "6, -4, 27"}},
       "solution=[5.0,3.0,-2.0]; det=-21.0"},
      {"rref", {{"A", "[[1, 2, 3], [4, 5, 6], [7, 8, 9]]"}},
       "rref=[[1.0,0.0,-1.0],[0.0,1.0,2.0],[0.0,0.0,0.0]]; pivot_columns=[1.0,2.0]; rank=2.0"},
      {"rref", {{"A", "[[2, 4, 6], [1, 3, 5]]"}}, "rref=[[1.0,0.0,-1.0],[0.0,1.0,2.0]]; pivot_columns=[1.0,2.0]; rank=2.0"},
      {"rref", {{"A", "[[0, 0], [0, 0]]"}}, "rref=[[0.0,0.0],[0.0,0.0]]; pivot_columns=[]; rank=0.0"},
      {"rref", {{"A", "[[0, 1], [0, 2]]"}}, "rref=[[0.0,1.0],[0.0,0.0]]; pivot_columns=[2.0]; rank=1.0"},
      {"rref", {{"A", "[[0.1, 0.2]]"}}, "rref=[[1.0,2.0]]; pivot_columns=[1.0]; rank=1.0"},
      {"rref", {{"A", "[[5]]"}}, "rref=[[1.0]]; pivot_columns=[1.0]; rank=1.0"},
      {"rref", {{"A", "1 2 -1 3; 2 4 0 2"}}, "rref=[[1.0,2.0,0.0,1.0],[0.0,0.0,1.0,-2.0]]; pivot_columns=[1.0,3.0]; rank=2.0"},
      {"rref", {{"A", "[[1, 3], [1, 3], [2, 7]]"}}, "rref=[[1.0,0.0],[0.0,1.0],[0.0,0.0]]; pivot_columns=[1.0,2.0]; rank=2.0"},
      {"linear_system_classification", {{"A", "1 1; 2 2"}, {"b", "2, 5"}}, "solutions=\"none\"; rank_A=1.0; rank_augmented=2.0"},
      {"linear_system_classification", {{"A", "[[1, 2], [2, 4]]"}, {"b", "3, 6"}},
       "solutions=\"infinitely many\"; rank_A=1.0; rank_augmented=1.0"},
      {"linear_system_classification", {{"A", "[[2, 1], [1, 3]]"}, {"b", "3, 5"}}, "solutions=\"unique\"; rank_A=2.0; rank_augmented=2.0"},
      {"linear_system_classification", {{"A", "[[1, 1, 1], [1, -1, 0]]"}, {"b", "1, 0"}},
       "solutions=\"infinitely many\"; rank_A=2.0; rank_augmented=2.0"},
      {"linear_system_classification", {{"A", "[[1], [2]]"}, {"b", "1, 2"}}, "solutions=\"unique\"; rank_A=1.0; rank_augmented=1.0"},
      {"linear_system_classification", {{"A", "[[1], [2]]"}, {"b", "1, 3"}}, "solutions=\"none\"; rank_A=1.0; rank_augmented=2.0"},
      {"linear_system_classification", {{"A", "[[0, 0]]"}, {"b", "0"}}, "solutions=\"infinitely many\"; rank_A=0.0; rank_augmented=0.0"},
      {"linear_system_classification", {{"A", "[[0, 0]]"}, {"b", "1"}}, "solutions=\"none\"; rank_A=0.0; rank_augmented=1.0"},
      // Rows of doubles near these decimals are not proportional; the decimals are.
      {"linear_system_classification", {{"A", "[[0.1, 0.3], [0.3, 0.9]]"}, {"b", "1, 3"}},
       "solutions=\"infinitely many\"; rank_A=1.0; rank_augmented=1.0"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// The exact solvers at every scale, each answer the exact solution of the typed
// decimals rounded once (references in exact rationals): equations scaled by their own
// powers of ten keep their solution; a graded matrix D A D solves to D^-1 x; a result
// just below the largest double is shown; subnormal entries are their decimals (the
// doubles of 3e-322 and 1e-322 are 61 and 20 times 2^-1074, a ratio 1.6% from 3), so a
// check on the doubles would withhold these answers; 17-digit whole numbers are their
// decimal texts (the binary integers of the doubles give a solution 3.6% off in the
// 3 x 3 rows and 368 times off in the tridiagonal one).
TEST(SystemsDirect, ExactSolutionsAtEveryScale) {
  const std::string graded = "[[4e300, 1e150, 2], [1e150, 5, 1e-150], [2, 1e-150, 6e-300]]";
  const std::string whole_A = "[[32376277090979010, 26191974924913030, 37044059344687830], "
                              "[54596128280266570, 40937546013416390, 40809679769100790], "
                              "[86972405371245620, 67129520938329430, 77853739113788660]]";
  const std::string whole_b = "94061492992054610, 47983208528075540, 60266998630591020";
  const std::string whole_x = "[-2428093359001101.5,3803720553575739.0,-567279351631311.5]";
  const SolvedCase cases[] = {
      {"solve_linear_system", {{"A", "[[2e200, 1e200], [1e-200, 3e-200]]"}, {"b", "3e200, 5e-200"}}, "solution=[0.8,1.4]"},
      {"solve_2x2_system", {{"A", "2e200 3e200; 1e-200 -1e-200"}, {"b", "7e200, 1e-200"}}, "solution=[2.0,1.0]; det=-5.0"},
      {"solve_linear_system", {{"A", graded}, {"b", "12e150, 14, 22e-150"}}, "solution=[1e-150,2.0,3e+150]"},
      {"solve_3x3_system", {{"A", graded}, {"b", "12e150, 14, 22e-150"}}, "solution=[1e-150,2.0,3e+150]; det=94.0"},
      {"solve_linear_system", {{"A", "[[1e-300, 0], [0, 1]]"}, {"b", "1.7e8, 1"}}, "solution=[1.7e+308,1.0]"},
      {"solve_linear_system", {{"A", "[[3e-322]]"}, {"b", "1e-322"}}, "solution=[0.3333333333333333]"},
      {"solve_2x2_system", {{"A", "3e-322 1e-322; 1e-322 3e-322"}, {"b", "1e-322, 2e-322"}}, "solution=[0.125,0.625]; det=0.0"},
      {"solve_3x3_system", {{"A", "3e-322 1e-322 0; 1e-322 3e-322 1e-322; 0 1e-322 3e-322"}, {"b", "1e-322, 2e-322, 3e-322"}},
       "solution=[0.23809523809523808,0.2857142857142857,0.9047619047619048]; det=0.0"},
      {"tridiagonal_solve", {{"sub", "1e-322"}, {"diag", "3e-322, 3e-322"}, {"sup", "1e-322"}, {"d", "1e-322, 2e-322"}},
       "solution=[0.125,0.625]"},
      {"solve_3x3_system", {{"A", whole_A}, {"b", whole_b}}, "solution=" + whole_x + "; det=-1.5075307421936309e+34"},
      // det A = 1e606 is past the double range, the solution is not: it is shown alone.
      {"solve_2x2_system", {{"A", "[[169e303, 70e303], [70e303, 29e303]]"}, {"b", "5, -8"}},
       "solution=[7.05e-301,-1.702e-300]"},
      {"solve_3x3_system", {{"A", "[[169e303, 70e303, 0], [70e303, 29e303, 0], [0, 0, 1]]"}, {"b", "5, -8, 1"}},
       "solution=[7.05e-301,-1.702e-300,1.0]"},
      {"solve_linear_system", {{"A", whole_A}, {"b", whole_b}}, "solution=" + whole_x},
      {"tridiagonal_solve",
       {{"sub", "20027765670884370"}, {"diag", "60921011451350990, 29756340127414750"}, {"sup", "90513658260336620"},
        {"d", "39253644531160830, 97620492894089460"}},
       "solution=[2.7091576709374176e+16,-1.823422328373804e+16]"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
  const ov::Answer past = solve_text("solve_linear_system", {{"A", "[[1e-300, 0], [0, 1]]"}, {"b", "1.8e8, 1"}});
  EXPECT_EQ(past.outcome, "INVALID_INPUT");
  EXPECT_EQ(past.message, "Solve a square linear system Ax = b: the result is too large for double precision (beyond about 1.8e308).");
  const ov::Answer alone = solve_text("solve_2x2_system", {{"A", "[[169e303, 70e303], [70e303, 29e303]]"}, {"b", "5, -8"}});
  ASSERT_FALSE(alone.assumptions.empty());
  EXPECT_EQ(alone.assumptions.back(), "the determinant of the coefficient matrix is too large for double precision "
                                      "(beyond about 1.8e308), so it is not shown");
  // A solution past the range is refused whether or not the determinant is too.
  const ov::Answer both_past =
      solve_text("solve_3x3_system", {{"A", "[[1e300, 0, 0], [0, 1e300, 0], [0, 0, 1e-100]]"}, {"b", "1, 1, 1e300"}});
  EXPECT_EQ(both_past.message,
            "Three linear equations in three unknowns: the result is too large for double precision (beyond about 1.8e308).");
}

TEST(SystemsDirect, LargestSizesAreAccepted) {
  std::string wide_row = repeated("1", 10);
  std::string ten_by_ten = matrix_rows(wide_row, 10);
  EXPECT_EQ(solve_text("rref", {{"A", ten_by_ten}}).outcome, "SOLVED");
  EXPECT_EQ(solve_text("rref", {{"A", "[[1, 2, 3, 4], [5, 6, 7, 8]]"}}).outcome, "SOLVED");
  EXPECT_EQ(solve_text("linear_system_classification", {{"A", ten_by_ten}, {"b", repeated("1", 10)}}).outcome, "SOLVED");
}

// A refusal reaches the user as the capability's name, a colon and the clause.
TEST(SystemsDirect, Refusals) {
  const std::string eleven = repeated("1", 11);
  const std::string eleven_square = matrix_rows(eleven, 11);
  const std::string eleven_by_twelve = matrix_rows(repeated("1", 12), 11);
  const std::string square = "Solve a square linear system Ax = b: ";
  const std::string two = "Two linear equations in two unknowns: ";
  const std::string three = "Three linear equations in three unknowns: ";
  const std::string reduce = "Reduced row echelon form: ";
  const std::string count = "Number of solutions of a linear system: ";
  const RefusedCase cases[] = {
      {"solve_linear_system", {{"A", "[[1, 2], [2, 4]]"}, {"b", "3, 6"}},
       square + "the system has no unique solution (the coefficient matrix is singular)."},
      {"solve_linear_system", {{"A", "[[1, 2], [2, 4]]"}, {"b", "3, 5"}},
       square + "the system has no unique solution (the coefficient matrix is singular)."},
      {"solve_linear_system", {{"A", "[[0]]"}, {"b", "0"}}, square + "the system has no unique solution (the coefficient matrix is singular)."},
      {"solve_linear_system", {{"A", "[[1, 2], [3, 4]]"}, {"b", "3, 6, 9"}}, square + "b must have exactly 2 entries."},
      // An empty b meets the least length before the exact length.
      {"solve_linear_system", {{"A", "[[1, 2], [3, 4]]"}, {"b", "[]"}}, square + "b needs at least 1 entries."},
      {"solve_linear_system", {{"A", eleven_square}, {"b", eleven}}, square + "A may have at most 10 rows and columns."},
      {"solve_linear_system", {{"A", eleven_by_twelve}, {"b", eleven}}, square + "A must be square."},
      {"solve_linear_system", {{"A", "[[1, 2, 3], [4, 5, 6]]"}, {"b", "1, 2"}}, square + "A must be square."},
      {"solve_linear_system", {{"A", "[[1, 2], [3]]"}, {"b", "1, 2"}}, ""},
      {"solve_2x2_system", {{"A", "[[1, 1], [2, 2]]"}, {"b", "2, 4"}},
       two + "the determinant of the coefficient matrix is 0: the system has no unique solution."},
      {"solve_2x2_system", {{"A", "[[1, 1], [2, 2]]"}, {"b", "2, 5"}},
       two + "the determinant of the coefficient matrix is 0: the system has no unique solution."},
      {"solve_2x2_system", {{"A", "1 2 3; 4 5 6; 7 8 10"}, {"b", "1, 2"}}, two + "A must have 2 rows."},
      {"solve_2x2_system", {{"A", "1 2 3; 4 5 6"}, {"b", "1, 2"}}, two + "A must be square."},
      {"solve_2x2_system", {{"A", "1 2; 3 4"}, {"b", "1, 2, 3"}}, two + "b must have exactly 2 entries."},
      {"solve_3x3_system", {{"A", "1 2 3; 4 5 6; 7 8 9"}, {"b", "1, 2, 3"}},
       three + "the determinant of the coefficient matrix is 0: the system has no unique solution."},
      {"solve_3x3_system", {{"A", "1 0 0; 0 1 0; 0 0 1"}, {"b", "1, 2"}}, three + "b must have exactly 3 entries."},
      {"solve_3x3_system", {{"A", "1 0; 0 1"}, {"b", "1, 2"}}, three + "A must have 3 rows."},
      {"rref", {{"A", matrix_rows(eleven, 10)}}, reduce + "A may have at most 10 rows and columns."},
      {"rref", {{"A", matrix_rows("1", 11)}}, reduce + "A may have at most 10 rows and columns."},
      {"rref", {{"A", "[[1, 2], [3]]"}}, ""},
      {"linear_system_classification", {{"A", matrix_rows(eleven, 3)}, {"b", "1, 2, 3"}},
       count + "A may have at most 10 rows and columns."},
      {"linear_system_classification", {{"A", "1 2; 3 4"}, {"b", "1, 2, 3"}}, count + "b must have exactly 2 entries."},
  };
  for (const RefusedCase& c : cases) expect_refused(c);
}

// The bodies' own validation, which the engine's input coercion usually pre-empts.
TEST(SystemsDirect, BodyRefusals) {
  const ScriptValue empty = L({});
  struct Case {
    const char* what;
    ScriptResult result;
    const char* message;
  } cases[] = {
      {"an empty b meets the least length before the exact one",
       solve_linear_system_body(L({floats({1, 2}), floats({3, 4})}), empty), "b needs at least 1 entries"},
      {"an empty matrix", solve_linear_system_body(empty, floats({1})), "A must be a matrix (a list of rows)"},
      {"an empty row", rref_body(L({empty})), "A must be a matrix (a list of rows)"},
      {"a ragged matrix", rref_body(L({floats({1, 2}), floats({3})})), "A must be rectangular (rows of equal length)"},
      {"a boolean entry", solve_2x2_system_body(L({floats({1, 0}), L({D(0), ScriptValue::from_bool(true)})}), floats({1, 1})),
       "A must contain finite real numbers"},
      {"an infinite entry of b", linear_system_classification_body(L({floats({1})}), floats({kInf})),
       "b must contain finite real numbers"},
      {"A is refused before b", solve_3x3_system_body(L({floats({1, kNaN})}), S("x")), "A must contain finite real numbers"},
      {"a nested b", solve_linear_system_body(L({floats({1})}), L({floats({1})})), "b must be a list of numbers"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.result.ok()) << c.what;
    EXPECT_EQ(c.result.error().kind(), ov::ErrorKind::Value) << c.what;
    EXPECT_EQ(error_text(c.result), c.message) << c.what;
  }
}

TEST(SystemsDirect, ChecksCatchWrongResults) {
  const ScriptValue system = dict({{"A", L({floats({2, 1}), floats({1, 3})})}, {"b", floats({3, 5})}});
  auto small = [&](ScriptValue solution, double det) {
    return dict({{"solution", std::move(solution)}, {"det", D(det)}});
  };
  struct Case {
    const char* what;
    double residual;
    double low;
    double high;
  } cases[] = {
      {"the solution itself", residual(check_linear_solution(system, dict({{"solution", floats({0.8, 1.4})}}), "solution")), 0.0, 1e-16},
      {"one entry too many", residual(check_linear_solution(system, dict({{"solution", floats({0.8, 1.4, 0})}}), "solution")), 1.0, 1.0},
      {"one entry too few", residual(check_linear_solution(system, dict({{"solution", floats({0.8})}}), "solution")), 1.0, 1.0},
      {"no solution at all", residual(check_linear_solution(system, dict({}), "solution")), 1.0, 1.0},
      // r = (0.2, 0.1) against the rows' terms 1.8 + 1.4 + 3 and 0.9 + 4.2 + 5: 0.2 / 6.2.
      {"a solution off by 0.1 in x", residual(check_linear_solution(system, dict({{"solution", floats({0.9, 1.4})}}), "solution")),
       0.0322, 0.0323},
      {"the zero system", residual(check_linear_solution(dict({{"A", L({floats({0, 0}), floats({0, 0})})}, {"b", floats({0, 0})}}),
                                                         dict({{"solution", floats({0, 0})}}), "solution")),
       0.0, 0.0},
      // At every size the residual is relative to the system's own size: a solution of
      // 0 for a tiny system fails, a right one for a huge system passes.
      {"zeros for a tiny system",
       residual(check_linear_solution(dict({{"A", L({floats({1e-200, 0}), floats({0, 1e-200})})}, {"b", floats({1e-200, 1e-200})}}),
                                      dict({{"solution", floats({0, 0})}}), "solution")),
       1.0, 1.0},
      {"the solution of a huge system",
       residual(check_linear_solution(dict({{"A", L({floats({1e200, 0}), floats({0, 1e200})})}, {"b", floats({1e200, 2e200})}}),
                                      dict({{"solution", floats({1, 2})}}), "solution")),
       0.0, 0.0},
      // Terms of A x past the double range cancel to b: measured at unit size, the
      // right solution passes and one off by a millionth does not.
      {"the solution of a system whose terms pass the double range",
       residual(check_linear_solution(dict({{"A", L({floats({1e200, 1e200}), floats({1, 0})})}, {"b", floats({1, 1e150})}}),
                                      dict({{"solution", floats({1e150, -1e150})}}), "solution")),
       0.0, 1e-15},
      {"a solution off by a millionth there",
       residual(check_linear_solution(dict({{"A", L({floats({1e200, 1e200}), floats({1, 0})})}, {"b", floats({1, 1e150})}}),
                                      dict({{"solution", floats({1e150, -1.000001e150})}}), "solution")),
       1e-7, 1e-6},
      // A solution rounded below the normal range is exact only to half the subnormal
      // spacing; 0 for it is not.
      {"a subnormal solution",
       residual(check_linear_solution(dict({{"A", L({floats({1e300})})}, {"b", floats({1e-20})}}),
                                      dict({{"solution", floats({1e-320})}}), "solution")),
       0.0, 0.0},
      {"zero for a subnormal solution",
       residual(check_linear_solution(dict({{"A", L({floats({1e300})})}, {"b", floats({1e-20})}}),
                                      dict({{"solution", floats({0})}}), "solution")),
       0.99, 1.0},
      // Each equation against its own terms: a component 100% wrong in an equation of
      // size 1 beside one of size 1e18 fails, the right solution passes.
      {"a small equation left unsolved",
       residual(check_linear_solution(dict({{"A", L({floats({1e18, 0}), floats({0, 1})})}, {"b", floats({1e18, 1})}}),
                                      dict({{"solution", floats({1, 2e-18})}}), "solution")),
       0.99, 1.0},
      {"both equations solved",
       residual(check_linear_solution(dict({{"A", L({floats({1e18, 0}), floats({0, 1})})}, {"b", floats({1e18, 1})}}),
                                      dict({{"solution", floats({1, 1})}}), "solution")),
       0.0, 0.0},
      // Subnormal entries are judged as their decimals, 3e-322 x = 1e-322, not as the
      // doubles 61 and 20 times 2^-1074, whose solution 20/61 is 1.6% off.
      {"the solution of the decimals",
       residual(check_linear_solution(dict({{"A", L({floats({3e-322})})}, {"b", floats({1e-322})}}),
                                      dict({{"solution", floats({0.3333333333333333})}}), "solution")),
       0.0, 1e-16},
      {"the solution of the doubles",
       residual(check_linear_solution(dict({{"A", L({floats({3e-322})})}, {"b", floats({1e-322})}}),
                                      dict({{"solution", floats({20.0 / 61.0})}}), "solution")),
       0.008, 0.009},
      {"a right solution with a wrong determinant", residual(steps::check_determinant(system, small(floats({0.8, 1.4}), 6.0), "det")),
       0.2, 0.2},
  };
  for (const auto& c : cases) {
    EXPECT_GE(c.residual, c.low) << c.what;
    EXPECT_LE(c.residual, c.high) << c.what;
  }
}

// The builder of Cramer's rule reports the worse of its two checks.
TEST(SystemsDirect, SmallSystemBuilderTakesTheWorseCheck) {
  auto outcome = [](ScriptValue solution, double det) {
    ov::CoercedInputs inputs;
    inputs["A"] = ov::CoercedValue{std::vector<std::vector<double>>{{2, 1}, {1, 3}}};
    inputs["b"] = ov::CoercedValue{std::vector<double>{3, 5}};
    const ov::NativeOutcome out = build_small_system_result(dict({{"solution", std::move(solution)}, {"det", D(det)}}), inputs);
    const auto* solved = std::get_if<ov::NativeOutcome::Solved>(&out.result);
    return solved ? solved->residual : -1.0;
  };
  EXPECT_LE(outcome(floats({0.8, 1.4}), 5.0), 1e-15);
  // |7 - 5| / max(1, 5)
  EXPECT_DOUBLE_EQ(outcome(floats({0.8, 1.4}), 7.0), 0.4);
  EXPECT_GT(outcome(floats({0.9, 1.4}), 5.0), 0.01);
  EXPECT_EQ(outcome(floats({0.8}), 5.0), 1.0);
  // The determinant may be left out only where it lies past the double range.
  ov::CoercedInputs inputs;
  inputs["A"] = ov::CoercedValue{std::vector<std::vector<double>>{{2, 1}, {1, 3}}};
  inputs["b"] = ov::CoercedValue{std::vector<double>{3, 5}};
  const ov::NativeOutcome without = build_small_system_result(dict({{"solution", floats({0.8, 1.4})}}), inputs);
  const auto* solved = std::get_if<ov::NativeOutcome::Solved>(&without.result);
  ASSERT_NE(solved, nullptr);
  EXPECT_EQ(solved->residual, 1.0);
}

// The re-run checks compare every listed output with a second run of the body.
TEST(SystemsDirect, RerunChecksCompareEveryOutput) {
  ov::CoercedInputs matrix;
  matrix["A"] = coerced_matrix({{0, 1}, {0, 2}});
  auto reduced = [](double rank, ScriptValue pivots) {
    return dict({{"rref", L({floats({0, 1}), floats({0, 0})})}, {"pivot_columns", std::move(pivots)}, {"rank", D(rank)}});
  };
  EXPECT_EQ(built_residual(rref_build_result(reduced(1.0, floats({2})), matrix)), 0.0);
  EXPECT_DOUBLE_EQ(built_residual(rref_build_result(reduced(2.0, floats({2})), matrix)), 0.5);
  EXPECT_EQ(built_residual(rref_build_result(reduced(1.0, floats({1})), matrix)), 0.5);
  EXPECT_EQ(built_residual(rref_build_result(reduced(1.0, floats({2, 3})), matrix)), 1.0);

  ov::CoercedInputs system;
  system["A"] = coerced_matrix({{1, 1}, {2, 2}});
  system["b"] = coerced_vector({2, 5});
  auto verdict = [](const char* solutions, double rank_a) {
    return dict({{"solutions", S(solutions)}, {"rank_A", D(rank_a)}, {"rank_augmented", D(2.0)}});
  };
  EXPECT_EQ(built_residual(linear_system_classification_build_result(verdict("none", 1.0), system)), 0.0);
  EXPECT_EQ(built_residual(linear_system_classification_build_result(verdict("unique", 1.0), system)), 1.0);
  EXPECT_DOUBLE_EQ(built_residual(linear_system_classification_build_result(verdict("none", 2.0), system)), 0.5);
}

}  // namespace
}  // namespace la
