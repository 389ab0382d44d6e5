// The iterative methods (Jacobi, Gauss-Seidel, conjugate gradients) and the tridiagonal
// solver asked through the engine's solve: their exact admission tests, their stopping
// rules and their refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "la/input_parsing.hpp"
#include "ov/ops.hpp"
#include "ov/subscript.hpp"
#include "procedures/systems/systems_procedures.hpp"
#include "systems_test_support.hpp"

namespace la {
namespace {

using namespace la::systems_test;

TEST(SystemsIterative, SolvedResults) {
  const SolvedCase cases[] = {
      {"jacobi_iteration", {{"A", "[[4, 1], [2, 5]]"}, {"b", "6, 12"}}, "solution=[1.0,2.0]"},
      {"gauss_seidel", {{"A", "[[4, 1], [2, 5]]"}, {"b", "6, 12"}}, "solution=[1.0,2.0]"},
      {"jacobi_iteration", {{"A", "[[2]]"}, {"b", "4"}}, "solution=[2.0]"},
      {"gauss_seidel", {{"A", "[[2]]"}, {"b", "4"}}, "solution=[2.0]"},
      {"jacobi_iteration", {{"A", "[[4, 1], [2, 5]]"}, {"b", "0, 0"}}, "solution=[0.0,0.0]"},
      {"jacobi_iteration", {{"A", "[[3]]"}, {"b", "1e-300"}}, "solution=[3.3333333333333334e-301]"},
      {"conjugate_gradient", {{"A", "[[4, 1], [1, 3]]"}, {"b", "1, 2"}}, "solution=[0.09090909090909091,0.6363636363636364]"},
      {"conjugate_gradient", {{"A", "2 -1 0; -1 2 -1; 0 -1 2"}, {"b", "1, 0, 1"}}, "solution=[1.0,1.0,1.0]"},
      {"conjugate_gradient", {{"A", "[[4, 1], [1, 3]]"}, {"b", "0, 0"}}, "solution=[0.0,0.0]"},
      {"conjugate_gradient", {{"A", "[[2]]"}, {"b", "4"}}, "solution=[2.0]"},
      // Solutions with an exact 0: an iterate that is the exact solution, and one that is
      // not (3 / 10 and 1 / 10 are no doubles), whose exact solution is shown.
      {"conjugate_gradient", {{"A", "[[2, 0], [0, 2]]"}, {"b", "-1, 0"}}, "solution=[-0.5,0.0]"},
      {"gauss_seidel", {{"A", "[[4, 1], [2, 5]]"}, {"b", "4, 2"}}, "solution=[1.0,0.0]"},
      {"conjugate_gradient", {{"A", "[[0.1, 0], [0, 0.1]]"}, {"b", "0.3, 0"}}, "solution=[3.0,0.0]"},
      // Zeros that the zeros of A and b make exact, beside an entry whose exact value
      // (0.6756111026808616 / 0.6893328744111741, and 0.1 / 0.3 = 1/3, where the doubles'
      // quotient is 0.33333333333333337) is shown rounded once.
      {"jacobi_iteration", {{"A", "[[1.410541372939677, 0], [0, 0.6893328744111741]]"}, {"b", "0, 0.6756111026808616"}},
       "solution=[0.0,0.9800941283381652]"},
      {"gauss_seidel", {{"A", "4 1 0; 1 4 0; 0.1 0.1 0.3"}, {"b", "0, 0, 0.1"}}, "solution=[0.0,0.0,0.3333333333333333]"},
      {"conjugate_gradient", {{"A", "4 1 0; 1 4 0; 0 0 0.3"}, {"b", "0, 0, 0.1"}}, "solution=[0.0,0.0,0.3333333333333333]"},
      {"tridiagonal_solve", {{"sub", "1, 1"}, {"diag", "4, 4, 4"}, {"sup", "1, 1"}, {"d", "5, 6, 5"}}, "solution=[1.0,1.0,1.0]"},
      {"tridiagonal_solve", {{"sub", "-1, -1, -1"}, {"diag", "2, 2, 2, 2"}, {"sup", "-1, -1, -1"}, {"d", "1, 0, 0, 1"}},
       "solution=[1.0,1.0,1.0,1.0]"},
      // 3/10 divided by 1/10 exactly; a division of doubles gives 2.9999999999999996.
      {"tridiagonal_solve", {{"sub", "0"}, {"diag", "0.1, 0.1"}, {"sup", "0"}, {"d", "0.3, 0.3"}}, "solution=[3.0,3.0]"},
      // Negative and decimal pivots; the rounding happens once per entry.
      {"tridiagonal_solve", {{"sub", "0.5, -1.5, 3"}, {"diag", "-2, 0.3, 1.7, -0.9"}, {"sup", "1.1, 0.25, 7"}, {"d", "1, 2, 3, 4"}},
       "solution=[1.279956365551355,3.236284301002464,1.5565461076943332,0.7440425812033328]"},
      {"tridiagonal_solve", {{"sub", "1, 1"}, {"diag", "3, -2, 5"}, {"sup", "-1, 4"}, {"d", "0.1, 0.2, 0.3"}},
       "solution=[0.043243243243243246,0.02972972972972973,0.05405405405405406]"},
      // Not symmetric: sub and sup are read as their own rows.
      {"tridiagonal_solve", {{"sub", "2"}, {"diag", "1, 1"}, {"sup", "0"}, {"d", "1, 4"}}, "solution=[1.0,2.0]"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// Iterations that end on the stall test: close to the exact solution, and accepted.
TEST(SystemsIterative, FloatingPointResults) {
  struct Case {
    const char* key;
    SolveInputs inputs;
    std::vector<double> expected;
    double tolerance;
  } cases[] = {
      {"gauss_seidel", {{"A", "[[1, 3], [3, 10]]"}, {"b", "1, 1"}}, {7.0, -2.0}, 1e-12},
      {"jacobi_iteration", {{"A", "10 -1 2; -1 11 -1; 2 -1 10"}, {"b", "6, 25, -11"}},
       {1.0432692307692308, 2.269230769230769, -1.0817307692307692}, 1e-14},
      // Not dominant, but symmetric positive definite (minors 1 and 1).
      {"gauss_seidel", {{"A", "[[1, 1], [1, 2]]"}, {"b", "1, 1"}}, {1.0, 0.0}, 1e-14},
      // Dominant, though not symmetric.
      {"gauss_seidel", {{"A", "[[2, 1], [1.0000000001, 2]]"}, {"b", "3, 3.0000000001"}}, {1.0, 1.0}, 1e-14},
      {"gauss_seidel", {{"A", "4 1 0; 1 4 1; 0 1 4"}, {"b", "5, 6, 5"}}, {1.0, 1.0, 1.0}, 1e-15},
      {"conjugate_gradient", {{"A", "[[1, 0.999], [0.999, 1]]"}, {"b", "1, 2"}}, {-499.2496248124062, 500.7503751875938}, 1e-9},
  };
  for (const auto& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    ASSERT_EQ(a.outcome, "SOLVED") << c.key << ": " << a.message;
    const std::vector<double> got = first_output_numbers(a);
    ASSERT_EQ(got.size(), c.expected.size()) << c.key;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], c.tolerance) << c.key << " " << i;
  }
}

// "m" times 10^e as the decimal text "me<e>".
std::string scaled_text(long m, int e) { return std::to_string(m) + "e" + std::to_string(e); }

// A 10 x 10 system with 4 on the diagonal, 1 beside it and x0 = (1, ..., 10), scaled by
// powers of ten whose exponents reach +-150: symmetrically (D A D x = D b, the
// solution D^-1 x0) or by equation (D A x = D b, the solution x0). Every entry is an
// exact decimal, so the solution is known in closed form.
struct GradedSystem {
  SolveInputs inputs;
  std::vector<double> solution;
};

GradedSystem graded_system(bool symmetric) {
  const int e[10] = {150, -150, 90, -30, 0, 120, -120, 60, -90, 30};
  const int n = 10;
  std::string A = "[", b;
  std::vector<double> x(n);
  for (int i = 0; i < n; ++i) {
    A += i ? ", [" : "[";
    long row_sum = 0;
    for (int j = 0; j < n; ++j) {
      const long a = i == j ? 4 : (i - j == 1 || j - i == 1) ? 1 : 0;
      row_sum += a * (j + 1);
      A += (j ? ", " : "") + scaled_text(a, e[i] + (symmetric ? e[j] : 0));
    }
    A += "]";
    b += (i ? ", " : "") + scaled_text(row_sum, e[i]);
    x[i] = std::strtod(scaled_text(i + 1, symmetric ? -e[i] : 0).c_str(), nullptr);
  }
  return {{{"A", A + "]"}, {"b", b}}, x};
}

// Systems whose equations or unknowns differ in size by up to 1e600, tiny and
// subnormal ones, and solutions near the largest double: every component within a
// relative 1e-12 of the exact solution (closed forms: the typed decimals give it
// exactly). The faults each row would show: conjugate gradients stopped on a residual
// small beside b as a whole leave a small equation unsolved, a matrix scaled by one
// power of two loses its small rows, and subnormal entries iterated as their doubles
// give answers 1.2% off.
TEST(SystemsIterative, EquationsOfEverySizeAreSolved) {
  struct Case {
    const char* key;
    SolveInputs inputs;
    std::vector<double> expected;
  };
  const SolveInputs diagonal_far_apart = {{"A", "[[1e300, 0], [0, 1e-300]]"}, {"b", "1e300, 1e-300"}};
  const SolveInputs rows_far_apart = {{"A", "[[1e300, 1e299], [1e-301, 1e-300]]"}, {"b", "1.1e300, 1.1e-300"}};
  const SolveInputs graded = {{"A", "[[4e300, 1e150, 2], [1e150, 5, 1e-150], [2, 1e-150, 6e-300]]"}, {"b", "12e150, 14, 22e-150"}};
  const SolveInputs subnormal = {{"A", "[[3e-322, 1e-322], [1e-322, 3e-322]]"}, {"b", "1e-322, 2e-322"}};
  const SolveInputs near_the_top = {{"A", "[[1e-300, 0], [0, 1]]"}, {"b", "1.7e8, 1"}};
  const GradedSystem symmetric = graded_system(true), by_equation = graded_system(false);
  const Case cases[] = {
      {"conjugate_gradient", {{"A", "[[1e18, 0], [0, 1]]"}, {"b", "1e18, 1"}}, {1, 1}},
      {"conjugate_gradient", diagonal_far_apart, {1, 1}},
      {"jacobi_iteration", diagonal_far_apart, {1, 1}},
      {"jacobi_iteration", rows_far_apart, {1, 1}},
      {"gauss_seidel", rows_far_apart, {1, 1}},
      {"gauss_seidel", graded, {1e-150, 2, 3e150}},
      {"conjugate_gradient", graded, {1e-150, 2, 3e150}},
      {"gauss_seidel", symmetric.inputs, symmetric.solution},
      {"conjugate_gradient", symmetric.inputs, symmetric.solution},
      {"jacobi_iteration", by_equation.inputs, by_equation.solution},
      {"gauss_seidel", by_equation.inputs, by_equation.solution},
      {"jacobi_iteration", subnormal, {0.125, 0.625}},
      {"gauss_seidel", subnormal, {0.125, 0.625}},
      {"conjugate_gradient", subnormal, {0.125, 0.625}},
      {"jacobi_iteration", near_the_top, {1.7e308, 1}},
      {"conjugate_gradient", near_the_top, {1.7e308, 1}},
      // Right sides whose numbers lie too far apart for one scaling to keep the smallest
      // beside the largest (or its square, which conjugate gradients form): the runs on
      // the residual of the given numbers take them part by part.
      {"conjugate_gradient", {{"A", "[[1, 0], [0, 1]]"}, {"b", "1e300, 1e-300"}}, {1e300, 1e-300}},
      {"jacobi_iteration", {{"A", "[[1, 0], [0, 1]]"}, {"b", "1e305, 1e-305"}}, {1e305, 1e-305}},
      {"gauss_seidel", {{"A", "[[2, 0], [0, 4]]"}, {"b", "1e307, 4e-307"}}, {5e306, 1e-307}},
      {"conjugate_gradient", {{"A", "[[1.0, 0, 0], [0, 1.0, 0], [0, 0, 1.0]]"}, {"b", "-6e-255, 8e-34, 3e258"}},
       {-6e-255, 8e-34, 3e258}},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    ASSERT_EQ(a.outcome, "SOLVED") << c.key << " " << c.inputs[0].second << ": " << a.message;
    const std::vector<double> got = output_numbers(a, "solution");
    ASSERT_EQ(got.size(), c.expected.size()) << c.key;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_LE(std::fabs(got[i] - c.expected[i]), 1e-12 * std::fabs(c.expected[i])) << c.key << " " << c.inputs[0].second << " x_" << i;
    }
  }
}

// Where an iteration in doubles cannot reach the answer, the refusal names the cause.
TEST(SystemsIterative, UnreachableAnswersAreRefusedWithTheirCause) {
  const std::string cg = "Conjugate gradient method for Ax = b: ";
  const RefusedCase cases[] = {
      // x_1 = 2.5e399: one power of two for the whole matrix would flush 4e-200 to 0 and
      // make the iteration divide by zero.
      {"conjugate_gradient", {{"A", "[[4e-200, 1e-200], [1e-200, 3e+200]]"}, {"b", "1e+200, 2e-200"}},
       cg + "the result is too large for double precision (beyond about 1.8e308)."},
      {"jacobi_iteration", {{"A", "[[1e-300, 0], [0, 1]]"}, {"b", "1.8e8, 1"}},
       "Jacobi iteration for Ax = b: the result is too large for double precision (beyond about 1.8e308)."},
      // The exact solution is (1.7e393, 4.6e392, 6e392): the iterates overflow on the way,
      // which is no failure to converge.
      {"jacobi_iteration",
       {{"A", "[[1.08e-218, 4e-219, 0], [-4e-139, 6.5e+192, -5e+192], [-5e+135, -6e11, 1.4e+136]]"}, {"b", "2e+175, 8e-195, -2e+173"}},
       "Jacobi iteration for Ax = b: the result is too large for double precision (beyond about 1.8e308)."},
      // x = (6, 0.2, 8e9), x_2 found from 640 - 639.9999999552: in doubles the iterates
      // settle into a cycle two units apart in x_3 and 1e-5 apart in x_2, where the first
      // equation holds only to 3.5e-8 of its terms.
      {"jacobi_iteration",
       {{"A", "[[7.2e+18, -6e+18, 0], [-5e-25, -2.24e-07, 8e-08], [-1e+24, 4e+24, -1.15e+25]]"}, {"b", "4.2e+19, 639.9999999552, -9.20000000052e+34"}},
       "Jacobi iteration for Ax = b: the iteration did not converge."},
  };
  for (const RefusedCase& c : cases) expect_refused(c);
}

TEST(SystemsIterative, LargestSizesAreAccepted) {
  std::string dominant;
  for (int i = 0; i < 10; ++i) {
    if (i) dominant += "; ";
    for (int j = 0; j < 10; ++j) dominant += std::string(j ? " " : "") + (i == j ? "10" : "1");
  }
  for (const char* key : {"jacobi_iteration", "gauss_seidel", "conjugate_gradient"}) {
    const ov::Answer a = solve_text(key, {{"A", dominant}, {"b", repeated("19", 10)}});
    ASSERT_EQ(a.outcome, "SOLVED") << key << ": " << a.message;
    for (double x : first_output_numbers(a)) EXPECT_NEAR(x, 1.0, 1e-14) << key;
  }
  const std::string two_hundred = repeated("4", 200);
  const std::string off = repeated("1", 199);
  const ov::Answer t = solve_text("tridiagonal_solve", {{"sub", off}, {"diag", two_hundred}, {"sup", off}, {"d", repeated("6", 200)}});
  ASSERT_EQ(t.outcome, "SOLVED") << t.message;
  EXPECT_EQ(first_output_numbers(t).size(), 200u);
  EXPECT_EQ(solve_text("tridiagonal_solve", {{"sub", "1"}, {"diag", "4, 4"}, {"sup", "1"}, {"d", "5, 5"}}).outcome, "SOLVED");
}

TEST(SystemsIterative, Refusals) {
  const std::string eleven = repeated("1", 11);
  const std::string eleven_square = matrix_rows(eleven, 11);
  const std::string jacobi = "Jacobi iteration for Ax = b: ";
  const std::string seidel = "Gauss-Seidel iteration for Ax = b: ";
  const std::string cg = "Conjugate gradient method for Ax = b: ";
  const std::string thomas = "Tridiagonal system (Thomas algorithm): ";
  const std::string not_dominant = "A must be strictly diagonally dominant by rows (then the Jacobi iteration converges).";
  const std::string neither =
      "A must be strictly diagonally dominant or symmetric positive definite (then Gauss-Seidel converges).";
  const std::string zero_pivot =
      "a zero pivot arises: the Thomas algorithm needs nonzero pivots (e.g. a diagonally dominant matrix).";
  const RefusedCase cases[] = {
      {"jacobi_iteration", {{"A", "[[1, 2], [3, 4]]"}, {"b", "1, 1"}}, jacobi + not_dominant},
      // Equality is not dominance.
      {"jacobi_iteration", {{"A", "[[1, 1], [1, 2]]"}, {"b", "1, 1"}}, jacobi + not_dominant},
      {"jacobi_iteration", {{"A", "[[0]]"}, {"b", "1"}}, jacobi + not_dominant},
      {"gauss_seidel", {{"A", "[[0]]"}, {"b", "1"}}, seidel + neither},
      // Symmetric, but the leading minors are 1 and -8.
      {"gauss_seidel", {{"A", "[[1, 3], [3, 1]]"}, {"b", "1, 1"}}, seidel + neither},
      // Positive definite symmetric part, but not symmetric and not dominant.
      {"gauss_seidel", {{"A", "[[2, 3], [1, 2]]"}, {"b", "1, 1"}}, seidel + neither},
      // Strictly dominant, yet contracting by about 0.9999 a step: 50,000 steps are not enough.
      {"jacobi_iteration", {{"A", "[[1, 0.9999], [0.9999, 1]]"}, {"b", "1, 1"}}, jacobi + "the iteration did not converge."},
      {"gauss_seidel", {{"A", "[[1, 0.9999], [0.9999, 1]]"}, {"b", "1, 1"}}, seidel + "the iteration did not converge."},
      {"jacobi_iteration", {{"A", eleven_square}, {"b", eleven}}, jacobi + "A may have at most 10 rows and columns."},
      {"gauss_seidel", {{"A", "[[4, 1], [2, 5]]"}, {"b", "1, 2, 3"}}, seidel + "b must have exactly 2 entries."},
      {"conjugate_gradient", {{"A", "[[1, 2], [2, 1]]"}, {"b", "1, 1"}}, cg + "A must be symmetric positive definite."},
      {"conjugate_gradient", {{"A", "[[4, 1], [2, 3]]"}, {"b", "1, 1"}}, cg + "A must be symmetric positive definite."},
      {"conjugate_gradient", {{"A", "[[2, 1], [1.0000000001, 2]]"}, {"b", "1, 1"}}, cg + "A must be symmetric positive definite."},
      {"conjugate_gradient", {{"A", "[[0]]"}, {"b", "0"}}, cg + "A must be symmetric positive definite."},
      // The length of b is tested before the admission test.
      {"conjugate_gradient", {{"A", "[[1, 2], [2, 1]]"}, {"b", "1"}}, cg + "b must have exactly 2 entries."},
      {"conjugate_gradient", {{"A", eleven_square}, {"b", eleven}}, cg + "A may have at most 10 rows and columns."},
      {"tridiagonal_solve", {{"sub", "1"}, {"diag", "0, 1"}, {"sup", "1"}, {"d", "1, 1"}}, thomas + zero_pivot},
      {"tridiagonal_solve", {{"sub", "1"}, {"diag", "1, 1"}, {"sup", "1"}, {"d", "1, 1"}}, thomas + zero_pivot},
      {"tridiagonal_solve", {{"sub", "1, 1"}, {"diag", "4, 4, 4"}, {"sup", "1, 1, 1"}, {"d", "5, 6, 5"}}, thomas + "sup must have exactly 2 entries."},
      {"tridiagonal_solve", {{"sub", "1, 1, 1"}, {"diag", "4, 4, 4"}, {"sup", "1, 1"}, {"d", "5, 6, 5"}}, thomas + "sub must have exactly 2 entries."},
      {"tridiagonal_solve", {{"sub", "1, 1"}, {"diag", "4, 4, 4"}, {"sup", "1, 1"}, {"d", "5, 6"}}, thomas + "d must have exactly 3 entries."},
      {"tridiagonal_solve", {{"sub", "1"}, {"diag", "4"}, {"sup", "1"}, {"d", "5"}}, thomas + "diag needs at least 2 entries."},
      {"tridiagonal_solve", {{"sub", repeated("1", 200)}, {"diag", repeated("4", 201)}, {"sup", repeated("1", 200)}, {"d", repeated("1", 201)}},
       thomas + "diag allows at most 200 entries."},
      // diag is named first, then sub, sup and d.
      {"tridiagonal_solve", {{"sub", "1, 1, 1"}, {"diag", "4"}, {"sup", "1"}, {"d", "5"}}, thomas + "diag needs at least 2 entries."},
      {"tridiagonal_solve", {{"sub", "1, 1, 1"}, {"diag", "4, 4, 4"}, {"sup", "1"}, {"d", "5"}}, thomas + "sub must have exactly 2 entries."},
  };
  for (const RefusedCase& c : cases) expect_refused(c);
}

TEST(SystemsIterative, BodyRefusals) {
  const ScriptValue empty = L({});
  struct Case {
    const char* what;
    ScriptResult result;
    const char* message;
  } cases[] = {
      {"an empty sub meets the least length first",
       tridiagonal_solve_body(empty, floats({4, 4, 4}), floats({1, 1}), floats({5, 6, 5})), "sub needs at least 1 entries"},
      {"an empty d", tridiagonal_solve_body(floats({1}), floats({4, 4}), floats({1}), empty), "d needs at least 1 entries"},
      {"an infinite diagonal entry", tridiagonal_solve_body(floats({1}), floats({4, kInf}), floats({1}), floats({1, 1})),
       "diag must contain finite real numbers"},
      {"an empty b", jacobi_iteration_body(L({floats({2})}), empty), "b needs at least 1 entries"},
      {"a matrix that is not a list", conjugate_gradient_body(S("[[1]]"), floats({1})), "A must be a matrix (a list of rows)"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.result.ok()) << c.what;
    EXPECT_EQ(c.result.error().kind(), ov::ErrorKind::Value) << c.what;
    EXPECT_EQ(error_text(c.result), c.message) << c.what;
  }
}

TEST(SystemsIterative, AdmissionTestsAreExact) {
  struct Case {
    const char* what;
    ScriptValue A;
    bool dominant;
    bool positive_definite;
  } cases[] = {
      {"a dominant symmetric matrix", L({floats({4, 1}), floats({1, 3})}), true, true},
      {"equal magnitudes are not dominance", L({floats({1, 1}), floats({1, 2})}), false, true},
      {"one decimal apart from symmetric", L({floats({2, 1}), floats({1.0000000001, 2})}), true, false},
      {"symmetric with a negative minor", L({floats({1, 3}), floats({3, 1})}), false, false},
      {"a zero minor", L({floats({1, 1}), floats({1, 1})}), false, false},
      {"a 1 x 1 positive entry", L({floats({0.1})}), true, true},
      {"a negative diagonal can dominate", L({floats({-3, 1}), floats({1, -3})}), true, false},
      {"decimals dominate exactly: 0.3 against 0.1 + 0.2", L({floats({0.3, 0.1, 0.2}), floats({0, 1, 0}), floats({0, 0, 1})}), false, false},
  };
  for (const auto& c : cases) {
    const auto dominant = is_strictly_diagonally_dominant(c.A);
    const auto spd = is_symmetric_positive_definite_exact(c.A);
    ASSERT_TRUE(dominant.ok() && spd.ok()) << c.what;
    EXPECT_EQ(dominant.value(), c.dominant) << c.what;
    EXPECT_EQ(spd.value(), c.positive_definite) << c.what;
  }
}

// Nearly singular systems whose iterates in doubles stop on a vector that leaves every
// equation holding to the rounding of its terms, far from the solution (the answers
// before in the comments): each shows the exact solution, rounded once (references from
// exact fractions).
TEST(SystemsIterative, NearlySingularSystemsShowTheirSolution) {
  const SolvedCase cases[] = {
      // Was [50000000.69981087, -49999999.985525146].
      {"conjugate_gradient", {{"A", "[[0.7, 0.69999999], [0.69999999, 0.7]]"}, {"b", "1, 0"}},
       "solution=[50000000.35714286,-49999999.64285714]"},
      // A^T A of a unimodular matrix, det 1; was [3537.9999962709694, 2916.9999969254995].
      {"conjugate_gradient", {{"A", "[[2405, -2917], [-2917, 3538]]"}, {"b", "1, 0"}}, "solution=[3538.0,2917.0]"},
      // A power of [[2, 1], [1, 0]]; was [-4.0433943098975025e+24, 9.761617380976749e+24].
      {"conjugate_gradient", {{"A", "[[225058681, 93222358], [93222358, 38613965]]"}, {"b", "1, 2"}},
       "solution=[-147830751.0,356895004.0]"},
      {"conjugate_gradient", {{"A", "[[152798, 90665, 39500], [90665, 53798, 23440], [39500, 23440, 10219]]"}, {"b", "1, 0, 0"}},
       "solution=[328162.0,-625635.0,166600.0]"},
      // b = A (1, 1): was [1.6180339887498516, 9.248281669902539e-14] and [0.8393516838648554, 0.0].
      {"gauss_seidel", {{"A", "[[9227465, 5702887], [5702887, 3524578]]"}, {"b", "14930352, 9227465"}}, "solution=[1.0,1.0]"},
      {"gauss_seidel", {{"A", "[[2263364122, -363605635], [-363605635, 58412633]]"}, {"b", "1899758487, -305193002"}},
       "solution=[1.0,1.0]"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// The iterations' check holds the solution shown to the exact one: the vectors above
// that the residual alone passes fail it, and the solution passes.
TEST(SystemsIterative, CheckHoldsTheSolutionToTheExactOne) {
  const struct {
    ScriptValue inputs;
    ScriptValue wrong;
    ScriptValue right;
  } cases[] = {
      {dict({{"A", L({floats({9227465, 5702887}), floats({5702887, 3524578})})}, {"b", floats({14930352, 9227465})}}),
       floats({1.6180339887498516, 9.248281669902539e-14}), floats({1, 1})},
      {dict({{"A", L({floats({0.7, 0.69999999}), floats({0.69999999, 0.7})})}, {"b", floats({1, 0})}}),
       floats({50000000.69981087, -49999999.985525146}), floats({50000000.35714286, -49999999.64285714})},
  };
  for (const auto& c : cases) {
    const ScriptValue wrong = dict({{"solution", c.wrong}});
    EXPECT_LE(residual(check_linear_solution(c.inputs, wrong, "solution")), 1e-9);
    EXPECT_GT(residual(check_iterative_solution(c.inputs, wrong)), 1e-9);
    EXPECT_LE(residual(check_iterative_solution(c.inputs, dict({{"solution", c.right}}))), 1e-15);
  }
}

// The tridiagonal check rebuilds the matrix from the diagonals, sub below and sup above.
TEST(SystemsIterative, TridiagonalCheckCatchesWrongResults) {
  const ScriptValue inputs = dict({{"sub", floats({2})}, {"diag", floats({1, 1})}, {"sup", floats({0})}, {"d", floats({1, 4})}});
  EXPECT_EQ(residual(check_tridiagonal_solution(inputs, dict({{"solution", floats({1, 2})}}))), 0.0);
  // The transposed system's solution (1, 2) -> (-7, 4) fails.
  EXPECT_GT(residual(check_tridiagonal_solution(inputs, dict({{"solution", floats({-7, 4})}}))), 0.1);
  EXPECT_EQ(residual(check_tridiagonal_solution(inputs, dict({{"solution", floats({1, 2, 0})}}))), 1.0);
  EXPECT_EQ(residual(check_tridiagonal_solution(inputs, dict({}))), 1.0);
  // Relative to the size of the system at every size, without overflowing squares.
  const ScriptValue tiny = dict({{"sub", floats({0})}, {"diag", floats({1e-200, 1e-200})}, {"sup", floats({0})}, {"d", floats({1e-200, 1e-200})}});
  EXPECT_EQ(residual(check_tridiagonal_solution(tiny, dict({{"solution", floats({1, 1})}}))), 0.0);
  EXPECT_GT(residual(check_tridiagonal_solution(tiny, dict({{"solution", floats({0, 0})}}))), 0.5);
  const ScriptValue huge = dict({{"sub", floats({0})}, {"diag", floats({1e200, 1e200})}, {"sup", floats({0})}, {"d", floats({1e200, 1e200})}});
  EXPECT_EQ(residual(check_tridiagonal_solution(huge, dict({{"solution", floats({1, 1})}}))), 0.0);
  // Terms past the double range that cancel to d.
  const ScriptValue wide = dict({{"sub", floats({1e-300})}, {"diag", floats({1e200, 1})}, {"sup", floats({1e199})}, {"d", floats({1, 1e150})}});
  EXPECT_LE(residual(check_tridiagonal_solution(wide, dict({{"solution", floats({-1e149, 1e150})}}))), 1e-15);
  EXPECT_GT(residual(check_tridiagonal_solution(wide, dict({{"solution", floats({-1.000001e149, 1e150})}}))), 1e-8);
}

}  // namespace
}  // namespace la

namespace la {
namespace {

using ov::Rational;

// The Thomas algorithm on reduced rationals, each entry of x rounded once.
std::vector<double> reference_thomas(const std::vector<Rational>& a, const std::vector<Rational>& b,
                                     const std::vector<Rational>& c, const std::vector<Rational>& e) {
  const std::size_t n = b.size();
  std::vector<Rational> cs(n), ds(n), x(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Rational m = i == 0 ? b[0] : Rational(b[i] - a[i] * cs[i - 1]);
    cs[i] = i + 1 < n ? Rational(c[i] / m) : Rational(0);
    ds[i] = i == 0 ? Rational(e[0] / m) : Rational((e[i] - a[i] * ds[i - 1]) / m);
  }
  std::vector<double> out(n);
  for (std::size_t i = n; i-- > 0;) {
    x[i] = i + 1 < n ? Rational(ds[i] - cs[i] * x[i + 1]) : ds[i];
    out[i] = ov::rational_to_float(x[i]);
  }
  return out;
}

// Random systems, not diagonally dominant, of 17-digit decimals and of decimals with
// exponents up to +-300: the solution is the exact one rounded entry by entry, and the
// charge is eight, six and two steps per row (after the four inputs' length tests).
TEST(SystemsTridiagonal, SolutionsAreTheExactOnesRounded) {
  std::mt19937_64 rng(23);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  for (int spread : {0, 300}) {
    std::uniform_int_distribution<int> exponent(-spread, spread);
    for (int trial = 0; trial < 4; ++trial) {
      const std::size_t n = 40;
      auto draw = [&] { return mantissa(rng) * std::pow(10.0, exponent(rng)) * (rng() % 2 ? 1 : -1); };
      std::vector<double> sub(n - 1), diag(n), sup(n - 1), d(n);
      for (double& v : sub) v = draw();
      for (double& v : diag) v = draw();
      for (double& v : sup) v = draw();
      for (double& v : d) v = draw();
      std::vector<Rational> a{Rational(0)}, b, c, e;
      for (double v : sub) a.push_back(shortest_decimal_rational(v));
      for (double v : diag) b.push_back(shortest_decimal_rational(v));
      for (double v : sup) c.push_back(shortest_decimal_rational(v));
      c.push_back(Rational(0));
      for (double v : d) e.push_back(shortest_decimal_rational(v));
      const std::uint64_t before = ov::step_budget().step_count;
      const ov::ScriptResult body = tridiagonal_solve_body(ov::value_new_float_list(sub), ov::value_new_float_list(diag),
                                                           ov::value_new_float_list(sup), ov::value_new_float_list(d));
      EXPECT_EQ(ov::step_budget().step_count - before, 5 + 16 * n - 2) << spread;
      ASSERT_TRUE(body.ok()) << spread;
      const ScriptValue x = ov::value_get_item(body.value(), S("solution")).value();
      const std::vector<double> want = reference_thomas(a, b, c, e);
      for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(ov::list_box(x).items[i].as_float(), want[i]) << spread << " x_" << i;
      }
    }
  }
  // A zero pivot at the third row: found by the exact sweep, after its charges.
  const std::uint64_t before = ov::step_budget().step_count;
  const ov::ScriptResult refused = tridiagonal_solve_body(floats({0.5, 1, 2}), floats({1, 2, 0.5, 4}), floats({2, 0.5, 1}),
                                                          floats({1, 2, 3, 4}));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(),
            "a zero pivot arises: the Thomas algorithm needs nonzero pivots (e.g. a diagonally dominant matrix)");
  EXPECT_EQ(ov::step_budget().step_count - before, 5 + 8 * 4 + 6 * 3);
}

// Rows of small integers each scaled by its own power of ten up to 1e+-300, so that the
// solution is settled in enclosures, with a solution that has exact zeros (which no
// enclosure settles) and, in a second system, a zero pivot at row 30 (which no
// enclosure shows): both end in the exact sweep, the first with the exact x and the
// charges of a solved system, the second refused with the charges of the rows swept.
TEST(SystemsTridiagonal, ZerosAmongWideRows) {
  std::mt19937_64 rng(29);
  const std::size_t n = 60;
  std::vector<long> x(n);
  for (long& v : x) v = rng() % 3 == 0 ? 0 : static_cast<long>(rng() % 19) - 9;
  std::vector<long> sub(n), diag(n), sup(n);  // sub[i], sup[i]: the entries of row i
  for (std::size_t i = 0; i < n; ++i) {
    sub[i] = i > 0 ? static_cast<long>(rng() % 9) + 1 : 0;
    sup[i] = i + 1 < n ? static_cast<long>(rng() % 9) + 1 : 0;
    diag[i] = sub[i] + sup[i] + static_cast<long>(rng() % 5) + 1;
  }
  auto scaled = [](long m, int e) { return std::stod(std::to_string(m) + "e" + std::to_string(e)); };
  auto solve = [&](const std::vector<long>& s, const std::vector<long>& b, const std::vector<long>& c) {
    std::vector<double> sub_in, diag_in, sup_in, d_in;
    std::uniform_int_distribution<int> exponent(-300, 290);
    for (std::size_t i = 0; i < n; ++i) {
      const int e = exponent(rng);
      long d = b[i] * x[i];
      if (i > 0) d += s[i] * x[i - 1];
      if (i + 1 < n) d += c[i] * x[i + 1];
      if (i > 0) sub_in.push_back(scaled(s[i], e));
      if (i + 1 < n) sup_in.push_back(scaled(c[i], e));
      diag_in.push_back(scaled(b[i], e));
      d_in.push_back(scaled(d, e));
    }
    return tridiagonal_solve_body(ov::value_new_float_list(sub_in), ov::value_new_float_list(diag_in),
                                  ov::value_new_float_list(sup_in), ov::value_new_float_list(d_in));
  };
  std::uint64_t before = ov::step_budget().step_count;
  const ov::ScriptResult solved = solve(sub, diag, sup);
  EXPECT_EQ(ov::step_budget().step_count - before, 5 + 16 * n - 2);
  ASSERT_TRUE(solved.ok()) << error_text(solved);
  const ScriptValue got = ov::value_get_item(solved.value(), S("solution")).value();
  for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(ov::list_box(got).items[i].as_float(), static_cast<double>(x[i])) << i;

  // Row 29 starts afresh (no entry left of its diagonal) with pivot 3, and row 30's
  // pivot is 7 - 3 * 7 / 3 = 0.
  sub[29] = 0;
  diag[29] = 3;
  sup[29] = 7;
  sub[30] = 3;
  diag[30] = 7;
  before = ov::step_budget().step_count;
  const ov::ScriptResult refused = solve(sub, diag, sup);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(),
            "a zero pivot arises: the Thomas algorithm needs nonzero pivots (e.g. a diagonally dominant matrix)");
  EXPECT_EQ(ov::step_budget().step_count - before, 5 + 8 * n + 6 * 31);
}

}  // namespace
}  // namespace la
