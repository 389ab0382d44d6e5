// The determinant capabilities where the numbers leave the ordinary range: subnormal
// entries (whose doubles hold only some of the digits typed), 17-digit whole numbers,
// and condition numbers of matrices whose entries lie far apart. Held to the exact
// values of the decimals typed, or to the singular values computed from them at 60
// digits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "la_test_solve.hpp"

namespace la {
namespace determinant_range_test {

using namespace la::test;

// A subnormal entry counts as its decimal: 1e-320 times 1e300 is 1e-20, where the
// double of 1e-320 would make it 9.99988671826831e-21. 19673447007991990 times 11/10
// less 5e18 is -4978359208291208811.
TEST(DeterminantRange, ExactResultsOfTheDecimals) {
  const SolvedCase cases[] = {
      {"determinant", {{"A", "[[1e-320, 0], [0, 1e300]]"}}, "det=1e-20"},
      {"determinant_2x2", {{"A", "[[1e-320, 0], [0, 1e300]]"}}, "det=1e-20"},
      {"determinant_3x3", {{"A", "[[1e-320, 0, 0], [0, 1e300, 0], [0, 0, 2]]"}}, "det=2e-20"},
      {"determinant_2x2", {{"A", "[[19673447007991990, 5e18], [1, 1.1]]"}}, "det=-4.978359208291209e+18"},
      {"adjugate", {{"A", "[[1e-320, 2], [3, 1e300]]"}}, "adjugate=[[1e+300,-2.0],[-3.0,1e-320]]"},
      {"kronecker_product", {{"A", "[[1e-320]]"}, {"B", "[[1e300, 2]]"}}, "kron=[[1e-20,2e-320]]"},
      {"condition_number", {{"A", "[[1e-320, 0], [0, 1e-320]]"}}, "cond2=1.0; cond1=1.0"},
      // Singular values 1e-10 and 1e-160: the smaller through the exact inverse.
      {"condition_number", {{"A", "[[1e-160, 0], [0, 1e-10]]"}}, "cond2=1e+150; cond1=1e+150"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// The singular values are those of the decimals: of the doubles of these subnormal
// entries the 2-norm condition number is 32900.598, of the decimals 32900.62456830374
// (to 60 digits 32900.6245683037387831866...). The 1-norm one is exact.
TEST(DeterminantRange, ConditionNumberOfSubnormalEntries) {
  const ov::Answer a =
      solve_text("condition_number", {{"A", "[[1.05602e-318, 1.6896294e-317], [8.448147e-318, 3.460800705e-314]]"}});
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  const std::vector<double> cond2 = output_numbers(a, "cond2"), cond1 = output_numbers(a, "cond1");
  ASSERT_EQ(cond2.size(), 1u);
  ASSERT_EQ(cond1.size(), 1u);
  EXPECT_NEAR(cond2[0], 32900.62456830374, 1e-13 * 32900.62456830374);
  EXPECT_EQ(cond1[0], 32924.71275489258);
}

// A condition number past the double range (4e400 for these rows) is refused as such.
TEST(DeterminantRange, ConditionNumberPastTheRangeIsRefused) {
  const ov::Answer a = solve_text("condition_number", {{"A", "[[3e-200, 1e-200], [4e200, 2e-200]]"}});
  EXPECT_EQ(a.outcome, "INVALID_INPUT");
  EXPECT_EQ(a.message,
            "Condition number of a matrix: the matrix is too close to singular: its condition number is too large to "
            "represent.");
}

}  // namespace determinant_range_test
}  // namespace la
