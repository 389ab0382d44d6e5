// The determinant capabilities and the Kronecker product, asked through the engine's
// solve with the built-in model; the closed formulas held to elimination on random
// exact matrices; and the determinant check handed wrong results.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "la/exact_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "la_test_solve.hpp"
#include "la_test_values.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "procedures/determinants/determinants_procedures.hpp"
#include "procedures/steps/determinant_check.hpp"

namespace la {
namespace determinants_test {

using namespace la::test;
using steps::check_determinant;

// An n x m matrix as typed text, entry (i, j) given by f(i, j).
template <class F>
std::string matrix_text(int n, int m, F f) {
  std::string text = "[";
  for (int i = 0; i < n; ++i) {
    text += i ? ", [" : "[";
    for (int j = 0; j < m; ++j) text += (j ? ", " : "") + f(i, j);
    text += "]";
  }
  return text + "]";
}

std::string counting(int n, int m) {
  return matrix_text(n, m, [m](int i, int j) { return std::to_string(i * m + j + 1); });
}

// Exact decimal arithmetic rounds once: typed decimals combine as they read, and a
// singular matrix gives exactly zero.
TEST(DeterminantProcedures, SolvedResults) {
  const SolvedCase cases[] = {
      {"determinant", {{"A", "[[1, 2, 0, 0], [3, 4, 0, 0], [0, 0, 5, 6], [0, 0, 7, 8]]"}}, "det=4.0"},
      {"determinant", {{"A", "2 1 0 0; 1 2 1 0; 0 1 2 1; 0 0 1 2"}}, "det=5.0"},
      {"determinant", {{"A", "[[3, 8], [4, 6]]"}}, "det=-14.0"},
      {"determinant", {{"A", "[[1, 2, 3], [4, 5, 6], [7, 8, 10]]"}}, "det=-3.0"},
      {"determinant", {{"A", "[[0.1, 0.2], [0.3, 0.4]]"}}, "det=-0.02"},
      {"determinant", {{"A", "[[1, 2], [2, 4]]"}}, "det=0.0"},
      {"determinant", {{"A", "[[-7.5]]"}}, "det=-7.5"},
      {"determinant", {{"A", "[[0]]"}}, "det=0.0"},
      // A zero first pivot needs a row exchange, which flips the sign.
      {"determinant", {{"A", "[[0, 1], [1, 0]]"}}, "det=-1.0"},
      {"determinant", {{"A", "[[0, 0, 1], [0, 1, 0], [1, 0, 0]]"}}, "det=-1.0"},
      // 10 x 10 is the largest size; the counting matrix is singular from 3 x 3 on.
      {"determinant", {{"A", counting(10, 10)}}, "det=0.0"},
      {"determinant", {{"A", matrix_text(10, 10, [](int i, int j) { return std::string(i == j ? "0.5" : "0"); })}},
       "det=0.0009765625"},
      {"determinant_2x2", {{"A", "[[1, 2], [3, 4]]"}}, "det=-2.0"},
      {"determinant_2x2", {{"A", "3 8; 4 6"}}, "det=-14.0"},
      {"determinant_2x2", {{"A", "[[0.1, 0.2], [0.3, 0.4]]"}}, "det=-0.02"},
      {"determinant_2x2", {{"A", "[[1, 2], [2, 4]]"}}, "det=0.0"},
      {"determinant_3x3", {{"A", "[[2, 0, 1], [1, 3, 2], [1, 1, 2]]"}}, "det=6.0"},
      {"determinant_3x3", {{"A", "1 2 3; 4 5 6; 7 8 10"}}, "det=-3.0"},
      {"determinant_3x3", {{"A", "[[0.1, 0, 0], [0, 0.2, 0], [0, 0, 0.3]]"}}, "det=0.006"},
      {"determinant_3x3", {{"A", "1 2 3; 4 5 6; 7 8 9"}}, "det=0.0"},
      {"adjugate", {{"A", "[[1, 2], [3, 4]]"}}, "adjugate=[[4.0,-2.0],[-3.0,1.0]]"},
      {"adjugate", {{"A", "1 2 3; 0 1 4; 5 6 0"}}, "adjugate=[[-24.0,18.0,5.0],[20.0,-15.0,-4.0],[-5.0,4.0,1.0]]"},
      {"adjugate", {{"A", "[[0.1, 0.2, 0.3], [0.4, 0.5, 0.6], [0.7, 0.8, 1.0]]"}},
       "adjugate=[[0.02,0.04,-0.03],[0.02,-0.11,0.06],[-0.03,0.06,-0.03]]"},
      {"adjugate", {{"A", "[[1, 2], [2, 4]]"}}, "adjugate=[[4.0,-2.0],[-2.0,1.0]]"},
      {"adjugate", {{"A", "[[5]]"}}, "adjugate=[[1.0]]"},
      {"adjugate", {{"A", "[[0]]"}}, "adjugate=[[1.0]]"},
      {"adjugate", {{"A", "[[0, 0], [0, 0]]"}}, "adjugate=[[0.0,0.0],[0.0,0.0]]"},
      // Rank n - 2: every cofactor vanishes.
      {"adjugate", {{"A", counting(3, 3)}}, "adjugate=[[-3.0,6.0,-3.0],[6.0,-12.0,6.0],[-3.0,6.0,-3.0]]"},
      {"adjugate", {{"A", counting(4, 4)}},
       "adjugate=[[0.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0],[0.0,0.0,0.0,0.0]]"},
      {"condition_number", {{"A", "[[2, 0], [0, 0.5]]"}}, "cond2=4.0; cond1=4.0"},
      {"condition_number", {{"A", "[[-3]]"}}, "cond2=1.0; cond1=1.0"},
      {"condition_number", {{"A", "[[0, 1], [1, 0]]"}}, "cond2=1.0; cond1=1.0"},
      // A uniformly tiny or huge matrix is as well conditioned as its scaled copy.
      {"condition_number", {{"A", "[[1e-200, 0], [0, 1e-200]]"}}, "cond2=1.0; cond1=1.0"},
      {"condition_number", {{"A", "[[1e200, 0], [0, 1e200]]"}}, "cond2=1.0; cond1=1.0"},
      {"condition_number", {{"A", "[[1e-300, 0], [0, 2e-300]]"}}, "cond2=2.0; cond1=2.0"},
      // A smallest singular value whose square leaves the double range.
      {"condition_number", {{"A", "[[1e-200, 0], [0, 1]]"}}, "cond2=1e+200; cond1=1e+200"},
      {"condition_number", {{"A", "[[1, 0, 0], [0, 1e-160, 0], [0, 0, 3]]"}}, "cond2=3e+160; cond1=3e+160"},
      {"kronecker_product", {{"A", "[[1, 2], [3, 4]]"}, {"B", "[[0, 1], [1, 0]]"}},
       "kron=[[0.0,1.0,0.0,2.0],[1.0,0.0,2.0,0.0],[0.0,3.0,0.0,4.0],[3.0,0.0,4.0,0.0]]"},
      {"kronecker_product", {{"A", "[[1, 2]]"}, {"B", "[[1], [1]]"}}, "kron=[[1.0,2.0],[1.0,2.0]]"},
      {"kronecker_product", {{"A", "[[0.1]]"}, {"B", "[[0.1]]"}}, "kron=[[0.01]]"},
      {"kronecker_product", {{"A", "[[-2]]"}, {"B", "[[1, 0.5], [0, 3]]"}}, "kron=[[-2.0,-1.0],[0.0,-6.0]]"},
      {"kronecker_product", {{"A", "[[1, 2], [3, 4]]"}, {"B", "[[1]]"}}, "kron=[[1.0,2.0],[3.0,4.0]]"},
      {"kronecker_product", {{"A", "[[1], [2]]"}, {"B", "[[1, -1]]"}}, "kron=[[1.0,-1.0],[2.0,-2.0]]"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// A refusal reaches the user as the procedure's name, a colon and the clause.
TEST(DeterminantProcedures, Refusals) {
  const char* const kTooLarge =
      "Condition number of a matrix: the matrix is too close to singular: its condition number is too large to "
      "represent.";
  struct Case {
    const char* key;
    SolveInputs inputs;
    const char* message;
  } cases[] = {
      {"determinant", {{"A", "[[1, 2, 3], [4, 5, 6]]"}}, "Determinant of an n x n matrix: A must be square."},
      {"determinant", {{"A", counting(11, 11)}},
       "Determinant of an n x n matrix: A may have at most 10 rows and columns."},
      // Squareness is tested before the row count.
      {"determinant_2x2", {{"A", "[[1, 2, 3], [4, 5, 6]]"}}, "Determinant of a 2 x 2 matrix: A must be square."},
      {"determinant_2x2", {{"A", "[[1, 2, 3], [4, 5, 6], [7, 8, 10]]"}},
       "Determinant of a 2 x 2 matrix: A must have 2 rows."},
      {"determinant_2x2", {{"A", "[[5]]"}}, "Determinant of a 2 x 2 matrix: A must have 2 rows."},
      {"determinant_2x2", {{"A", counting(11, 11)}}, "Determinant of a 2 x 2 matrix: A must have 2 rows."},
      {"determinant_3x3", {{"A", "[[1, 2], [3, 4]]"}}, "Determinant of a 3 x 3 matrix: A must have 3 rows."},
      {"determinant_3x3", {{"A", "[[1, 2, 3]]"}}, "Determinant of a 3 x 3 matrix: A must be square."},
      {"adjugate", {{"A", counting(8, 8)}},
       "Adjugate (classical adjoint) of a matrix: A may have at most 7 rows and columns."},
      {"adjugate", {{"A", "[[1, 2, 3], [4, 5, 6]]"}}, "Adjugate (classical adjoint) of a matrix: A must be square."},
      {"condition_number", {{"A", "[[1, 2], [2, 4]]"}},
       "Condition number of a matrix: the matrix is singular: its condition number is infinite."},
      {"condition_number", {{"A", "[[0]]"}},
       "Condition number of a matrix: the matrix is singular: its condition number is infinite."},
      {"condition_number", {{"A", "[[1, 2, 3], [4, 5, 6]]"}}, "Condition number of a matrix: A must be square."},
      {"condition_number", {{"A", counting(11, 11)}},
       "Condition number of a matrix: A may have at most 10 rows and columns."},
      // Exactly nonsingular, but the ratio of its singular values is past every double.
      {"condition_number", {{"A", "[[1e-320, 0], [0, 1]]"}}, kTooLarge},
      {"condition_number", {{"A", "[[1e-200, 0], [0, 1e200]]"}}, kTooLarge},
      {"kronecker_product", {{"A", counting(7, 2)}, {"B", "[[1]]"}},
       "Kronecker (tensor) product of two matrices: A may have at most 6 rows and columns."},
      {"kronecker_product", {{"A", counting(2, 7)}, {"B", "[[1]]"}},
       "Kronecker (tensor) product of two matrices: A may have at most 6 rows and columns."},
      // When both inputs break a rule, A is named.
      {"kronecker_product", {{"A", counting(7, 7)}, {"B", counting(7, 7)}},
       "Kronecker (tensor) product of two matrices: A may have at most 6 rows and columns."},
      {"kronecker_product", {{"A", "[[1]]"}, {"B", counting(1, 7)}},
       "Kronecker (tensor) product of two matrices: B may have at most 6 rows and columns."},
      // The engine's reading of the typed matrix refuses these before the body runs:
      // the entry of a 7 x 7 matrix before its size, and a ragged matrix.
      {"kronecker_product",
       {{"A", matrix_text(7, 7, [](int i, int j) { return std::string(i == 6 && j == 6 ? "1e999" : "1"); })},
        {"B", "[[1]]"}},
       "A: 1e999 lies beyond the double range (about 1.8e308)."},
      {"kronecker_product", {{"A", "[[1, 2], [3]]"}, {"B", "[[1, 0], [0, 1]]"}},
       "A: expected a rectangular matrix (rows of equal length)."},
  };
  for (const auto& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.key << ": " << a.message;
    EXPECT_EQ(a.message, c.message) << c.key;
  }
}

// A adj(A) = det(A) I, exactly for integer matrices (whose cofactors are integers that
// doubles hold), at every size up to the limit, singular ones included.
TEST(Adjugate, TimesTheMatrixIsTheDeterminant) {
  std::mt19937 rng(1402);
  for (int trial = 0; trial < 35; ++trial) {
    const int n = 1 + trial % 7;
    std::vector<std::vector<long>> a(n, std::vector<long>(n));
    for (auto& row : a) {
      for (long& x : row) x = std::uniform_int_distribution<long>(-4, 4)(rng);
    }
    if (trial % 5 == 4) a[n - 1] = a[0];  // a repeated row: singular
    const std::string A = matrix_text(n, n, [&](int i, int j) { return std::to_string(a[i][j]); });
    const ov::Answer adj = solve_text("adjugate", {{"A", A}});
    const ov::Answer det = solve_text("determinant", {{"A", A}});
    ASSERT_EQ(adj.outcome, "SOLVED") << A << ": " << adj.message;
    ASSERT_EQ(det.outcome, "SOLVED") << A;
    const long d = std::stol(det.values.at(0).value.number_text());
    const ov::JsonArray& rows = adj.values.at(0).value.as_array();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        long sum = 0;
        for (int k = 0; k < n; ++k) sum += a[i][k] * std::stol(rows[k].as_array().at(j).number_text());
        EXPECT_EQ(sum, i == j ? d : 0) << A << " at " << i << ", " << j;
      }
    }
  }
}

// A number past the double range is never shown as solved.
TEST(DeterminantProcedures, OverflowIsNotSolved) {
  const SolvedCase cases[] = {
      {"determinant", {{"A", "[[1e200, 0], [0, 1e200]]"}}, ""},
      {"determinant_2x2", {{"A", "[[1e200, 1], [1, 1e200]]"}}, ""},
      {"determinant_3x3", {{"A", "[[1e200, 0, 0], [0, 1e200, 0], [0, 0, 1]]"}}, ""},
      // The first entry is finite and the second infinite, so the two runs of the body
      // agree entry by entry; only the guard on non-finite outputs withholds it.
      {"kronecker_product", {{"A", "[[1, 1e200]]"}, {"B", "[[1e200]]"}}, ""},
      {"kronecker_product", {{"A", "[[1e200]]"}, {"B", "[[1e200]]"}}, ""},
  };
  for (const SolvedCase& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    EXPECT_NE(a.outcome, "SOLVED") << c.key << " " << answer_outputs(a);
  }
}

// The largest product: every entry is a_rs b_kl at its block position.
TEST(DeterminantProcedures, KroneckerOfTwoLargestInputs) {
  auto a = [](int i, int j) { return (i * 6 + j) % 7 - 3; };
  auto b = [](int i, int j) { return (i + 2 * j) % 5 + 1; };
  const ov::Answer r = solve_text("kronecker_product",
                                  {{"A", matrix_text(6, 6, [&](int i, int j) { return std::to_string(a(i, j)); })},
                                   {"B", matrix_text(6, 6, [&](int i, int j) { return std::to_string(b(i, j)); })}});
  ASSERT_EQ(r.outcome, "SOLVED") << r.message;
  const ov::JsonArray& rows = r.values.at(0).value.as_array();
  ASSERT_EQ(rows.size(), 36u);
  for (int i = 0; i < 36; ++i) {
    const ov::JsonArray& row = rows[i].as_array();
    ASSERT_EQ(row.size(), 36u);
    for (int j = 0; j < 36; ++j) {
      EXPECT_EQ(std::stod(row[j].number_text()), a(i / 6, j / 6) * b(i % 6, j % 6)) << i << " " << j;
    }
  }
}

double number(const ov::Answer& a, std::size_t k) { return std::stod(a.values.at(k).value.number_text()); }

// cond1 comes from the exact inverse, so decimal entries give it exactly; cond2 from the
// singular values in doubles, so it is close to the true value.
TEST(ConditionNumber, DecimalEntries) {
  const ov::Answer a = solve_text("condition_number", {{"A", "[[0.1, 0.2], [0.3, 0.4]]"}});
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  EXPECT_EQ(a.values.at(1).value.number_text(), "21.0");
  EXPECT_NEAR(number(a, 0), 14.933034373659253, 1e-13);
}

// Measuring how ill-conditioned a matrix is, is what the capability is for: the 10 x 10
// Hilbert matrix written with 17 digits is answered, and so are matrices whose
// conditioning lies on either side of where the inverse takes over. Each entry counts
// as the shortest decimal of its double (0.33333333333333331 as 0.3333333333333333),
// and the condition number of that matrix, 16023424352218.170 to 80 digits, is met to
// 1e-12; the 17-digit matrix's own, 1.6025045474101273e13, lies within 1e-4 of it.
TEST(ConditionNumber, IllConditionedMatricesAreAnswered) {
  std::string hilbert = "[";
  for (int i = 0; i < 10; ++i) {
    hilbert += i ? ", [" : "[";
    for (int j = 0; j < 10; ++j) {
      char entry[32];
      std::snprintf(entry, sizeof entry, "%s%.17g", j ? ", " : "", 1.0 / (i + j + 1));
      hilbert += entry;
    }
    hilbert += "]";
  }
  hilbert += "]";
  struct Case {
    std::string A;
    double cond2;
    double tolerance;  // relative
  } cases[] = {
      {hilbert, 16023424352218.170, 1e-12},
      {hilbert, 1.6025045474101273e13, 1e-2},
      // Below 1e-8 of the largest the smallest singular value comes from the inverse,
      // above it from the rotations, which leave it a few digits fewer.
      {"[[1, 1], [1, 1.000001]]", 4000002.00000075, 1e-9},
      {"[[1, 1], [1, 1.00000001]]", 400000002.0, 1e-12},
      {"[[1, 1], [1, 1.0000000001]]", 40000000002.0, 1e-12},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text("condition_number", {{"A", c.A}});
    ASSERT_EQ(a.outcome, "SOLVED") << c.A << ": " << a.message;
    EXPECT_NEAR(number(a, 0), c.cond2, c.tolerance * c.cond2) << c.A;
  }
}

// The 2-norm condition number does not change under transposition or under scaling by
// any factor, and lies within a factor n of the 1-norm one; random matrices of every
// size, some of them scaled far out of the ordinary range.
TEST(ConditionNumber, InvariantsOnRandomMatrices) {
  std::mt19937 rng(1414);
  for (int trial = 0; trial < 40; ++trial) {
    const int n = 1 + trial % 10;
    std::vector<std::vector<int>> m(n, std::vector<int>(n));
    for (auto& row : m) {
      for (int& x : row) x = std::uniform_int_distribution<int>(-9, 9)(rng);
    }
    for (int i = 0; i < n; ++i) m[i][i] += 20;  // diagonally dominant: nonsingular
    const char* scale = trial % 3 == 0 ? "" : trial % 3 == 1 ? "e-150" : "e150";
    auto text = [&](bool transpose) {
      return matrix_text(n, n, [&](int i, int j) { return std::to_string(transpose ? m[j][i] : m[i][j]) + scale; });
    };
    const ov::Answer a = solve_text("condition_number", {{"A", text(false)}});
    const ov::Answer t = solve_text("condition_number", {{"A", text(true)}});
    ASSERT_EQ(a.outcome, "SOLVED") << text(false) << ": " << a.message;
    ASSERT_EQ(t.outcome, "SOLVED") << text(true) << ": " << t.message;
    const double cond2 = number(a, 0), cond1 = number(a, 1);
    EXPECT_NEAR(number(t, 0), cond2, 1e-12 * cond2) << text(false);
    EXPECT_GE(cond2, 1.0);
    EXPECT_LE(cond2, n * cond1 * (1 + 1e-12)) << text(false);
    EXPECT_GE(cond2 * n * (1 + 1e-12), cond1) << text(false);
    if (trial % 3 == 0) continue;
    const std::string unscaled = matrix_text(n, n, [&](int i, int j) { return std::to_string(m[i][j]); });
    const ov::Answer plain = solve_text("condition_number", {{"A", unscaled}});
    ASSERT_EQ(plain.outcome, "SOLVED") << plain.message;
    EXPECT_NEAR(number(plain, 0), cond2, 1e-12 * cond2) << text(false);
    EXPECT_EQ(number(plain, 1), cond1) << text(false);
  }
}

// What the bodies return and refuse when handed values the engine's coercion never makes.
TEST(DeterminantBodies, RefusalsInOrder) {
  const ScriptValue bad7 = [] {
    ValueVec rows;
    for (int i = 0; i < 7; ++i) rows.push_back(floats({1, 2, 3, 4, 5, 6, i == 6 ? kNaN : 7.0}));
    return ov::value_new_list(std::move(rows));
  }();
  struct Case {
    const char* what;
    ScriptResult result;
    const char* expected;
  } cases[] = {
      {"an entry is tested before the size", kronecker_product_body(bad7, floats({1})),
       "A must contain finite real numbers"},
      {"A is refused before B", kronecker_product_body(L({floats({1, 2}), floats({3})}), S("x")),
       "A must be rectangular (rows of equal length)"},
      {"a row that is not a list", kronecker_product_body(floats({1}), L({})), "A must be a matrix (a list of rows)"},
      {"an empty row", kronecker_product_body(L({floats({1})}), L({floats({1, 2}), L({})})),
       "B must be a matrix (a list of rows)"},
      {"an empty B", kronecker_product_body(L({floats({1})}), L({})), "B must be a matrix (a list of rows)"},
      {"an [[]] B", kronecker_product_body(L({floats({1})}), L({L({})})), "B must be a matrix (a list of rows)"},
      {"an infinite entry", determinant_body(L({floats({1, kInf}), floats({0, 1})})),
       "A must contain finite real numbers"},
      {"a boolean entry", determinant_2x2_body(L({L({ScriptValue::from_bool(true), D(1)}), floats({0, 1})})),
       "A must contain finite real numbers"},
      {"a text", determinant_3x3_body(S("[[1]]")), "A must be a matrix (a list of rows)"},
      {"a boolean is not a zero", determinant_body(L({L({ScriptValue::from_bool(false)})})),
       "A must contain finite real numbers"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.result.ok()) << c.what;
    EXPECT_EQ(c.result.error().kind(), ov::ErrorKind::Value) << c.what;
    EXPECT_EQ(error_text(c.result), c.expected) << c.what;
  }
}

// ad - bc and the rule of Sarrus agree with elimination to the bit on random exact
// matrices: both are exact, and each is rounded once.
TEST(DeterminantBodies, ClosedFormulasAgreeWithElimination) {
  std::mt19937 rng(14);
  const char* const dens[] = {"", ".5", ".25", ".1", ".3"};
  auto entry = [&] {
    const int p = std::uniform_int_distribution<int>(-9, 9)(rng);
    return std::to_string(p) + dens[std::uniform_int_distribution<int>(0, 4)(rng)];
  };
  for (int trial = 0; trial < 300; ++trial) {
    const int n = 2 + trial % 2;
    ValueVec rows;
    for (int i = 0; i < n; ++i) {
      ValueVec row;
      for (int j = 0; j < n; ++j) row.push_back(D(std::stod(entry())));
      rows.push_back(ov::value_new_list(std::move(row)));
    }
    const ScriptValue A = ov::value_new_list(std::move(rows));
    const ScriptResult closed = n == 2 ? determinant_2x2_body(A) : determinant_3x3_body(A);
    const ScriptResult general = determinant_body(A);
    ASSERT_TRUE(closed.ok() && general.ok());
    EXPECT_EQ(repr(closed.value()), repr(general.value())) << repr(A);
  }
}

// The check measures absolutely up to |det| = 1 and relatively above, and reads the
// output it is told to read.
TEST(DeterminantChecks, WrongResultsAreCaught) {
  const ScriptValue small = dict({{"A", L({floats({0.1, 0.2}), floats({0.3, 0.4})})}});  // det -0.02
  const ScriptValue large = dict({{"A", L({floats({100, 0}), floats({0, 30})})}});        // det 3000
  struct Case {
    const char* what;
    ScriptResult residual;
    double low, high;
  } cases[] = {
      {"the exact value", check_determinant(small, dict({{"det", D(-0.02)}}), "det"), 0.0, 0.0},
      {"off by 1e-12 below 1", check_determinant(small, dict({{"det", D(-0.02 + 1e-12)}}), "det"), 0.99e-12, 1.01e-12},
      {"off by 3e-9 above 1", check_determinant(large, dict({{"det", D(3000 + 3e-9)}}), "det"), 0.99e-12, 1.01e-12},
      {"the wrong sign", check_determinant(large, dict({{"det", D(-3000)}}), "det"), 2.0, 2.0},
      {"another output name", check_determinant(large, dict({{"solution", D(0)}, {"det", D(3000)}}), "det"), 0.0, 0.0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.residual.ok()) << c.what;
    const double r = c.residual.value().as_float();
    EXPECT_GE(r, c.low) << c.what;
    EXPECT_LE(r, c.high) << c.what;
  }
  // A missing output is an error, which the builder turns into the failure residual.
  const ScriptResult missing = check_determinant(large, dict({{"solution", D(3000)}}), "det");
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(residual_of_check(missing), 1.0);
  EXPECT_FALSE(residual_of_check(check_determinant(large, dict({{"det", D(kInf)}}), "det")) <= 1e-9);
}

// The condition-number check measures both outputs and refuses a cond2 that is not
// positive, whatever cond1 says.
TEST(ConditionNumberChecks, WrongResultsAreCaught) {
  const ScriptValue inputs = dict({{"A", L({floats({2, 0}), floats({0, 0.5})})}});
  struct Case {
    const char* what;
    double cond2, cond1;
    double low, high;
  } cases[] = {
      {"the true values", 4.0, 4.0, 0.0, 0.0},
      {"cond2 off by 4e-12", 4.0 + 4e-12, 4.0, 0.99e-12, 1.01e-12},
      // Every value within 1e-13 of the largest leaves cond2 about 4e-13 of itself to
      // spare here; a relative difference of 1e-9 is still the least that is allowed.
      {"cond2 off by 4e-9", 4.0 + 4e-9, 4.0, 0.99e-9, 1.01e-9},
      {"cond1 off by one", 4.0, 5.0, 0.2, 0.2},
      {"a negative cond2", -4.0, 4.0, 1.0, 1.0},
      {"a zero cond2", 0.0, 4.0, 1.0, 1.0},
      {"a NaN cond2", kNaN, 4.0, 1.0, 1.0},
  };
  for (const auto& c : cases) {
    const ScriptValue outputs = dict({{"cond2", D(c.cond2)}, {"cond1", D(c.cond1)}});
    const double r = residual_of_check(check_condition_number(inputs, outputs));
    EXPECT_GE(r, c.low) << c.what;
    EXPECT_LE(r, c.high) << c.what;
  }
  EXPECT_EQ(residual_of_check(check_condition_number(inputs, dict({{"cond2", D(4.0)}}))), 1.0);
  // For a condition number of 1e6 each singular value may move by 1e-13 of the largest,
  // so cond2 by 1e-7 of itself: that much passes, ten times as much does not.
  const ScriptValue ill = dict({{"A", L({floats({1, 0}), floats({0, 1e-6})})}});
  auto residual = [&](double cond2) {
    return residual_of_check(check_condition_number(ill, dict({{"cond2", D(cond2)}, {"cond1", D(1e6)}})));
  };
  EXPECT_LE(residual(1e6 * (1 + 0.9e-7)), 1e-9);
  EXPECT_GT(residual(1e6 * (1 + 2e-7)), 1e-9);
  // Past the point where the inverse gives cond2 to the last digits, no more is allowed
  // than there: a cond2 of 1e12 off by 1e-4 of itself fails.
  const ScriptValue worse = dict({{"A", L({floats({1, 0}), floats({0, 1e-12})})}});
  EXPECT_GT(residual_of_check(check_condition_number(worse, dict({{"cond2", D(1e12 * (1 + 1e-4))}, {"cond1", D(1e12)}}))),
            1e-9);
  // An input the body never lets through still gives a residual, not a crash.
  const ScriptValue ones = dict({{"cond2", D(1.0)}, {"cond1", D(1.0)}});
  EXPECT_EQ(residual_of_check(check_condition_number(dict({{"A", L({})}}), ones)), 1.0);
  EXPECT_EQ(residual_of_check(check_condition_number(dict({{"A", L({floats({1, 2}), floats({2, 4})})}}), ones)), 1.0);
}

}  // namespace determinants_test
}  // namespace la
