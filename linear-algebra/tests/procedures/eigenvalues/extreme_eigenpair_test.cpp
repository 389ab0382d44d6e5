// The extreme eigenpair iteration behind power and inverse iteration.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "la/lu_solves.hpp"
#include "la_test_values.hpp"
#include "procedures/eigenvalues/eigenvector_measures.hpp"
#include "procedures/eigenvalues/extreme_eigenpair.hpp"

namespace la {
namespace extreme_eigenpair_test {

using namespace la::test;

DoubleMatrix square(std::size_t n, std::vector<double> entries) {
  DoubleMatrix M(n, n);
  M.entries = std::move(entries);
  return M;
}

TEST(ExtremeEigenpairIteration, StartVectors) {
  const DoubleMatrix A = square(2, {6, -4, 0, 1});
  auto multiply = [&](const std::vector<double>& x, std::vector<double>& y) -> ov::ScriptStatus {
    float_matvec(A, x, y);
    return ov::Ok{};
  };
  // Start 1 is an eigenvector of the eigenvalue 1: rejected, and start 2 finds 6.
  const auto r = extreme_eigenpair_iteration(A, multiply, ExtremeMode::Largest);
  ASSERT_TRUE(r.ok()) << error_text(r);
  EXPECT_EQ(r.value().start, 2);
  EXPECT_NEAR(r.value().eigenvalue, 6.0, 1e-12);
  EXPECT_NEAR(r.value().eigenvector[0], 1.0, 1e-15);
  EXPECT_NEAR(r.value().eigenvector[1], 0.0, 1e-12);

  const DoubleMatrix B = square(2, {1, 0, 0, 3});
  auto multiply_b = [&](const std::vector<double>& x, std::vector<double>& y) -> ov::ScriptStatus {
    float_matvec(B, x, y);
    return ov::Ok{};
  };
  const auto largest = extreme_eigenpair_iteration(B, multiply_b, ExtremeMode::Largest);
  ASSERT_TRUE(largest.ok());
  EXPECT_EQ(largest.value().start, 1);
  EXPECT_NEAR(largest.value().eigenvalue, 3.0, 1e-12);
  const LuSolver lu = LuSolver::factor(B).value();
  auto solve = [&](const std::vector<double>& x, std::vector<double>& y) { return lu.solve(x, y); };
  const auto smallest = extreme_eigenpair_iteration(B, solve, ExtremeMode::Smallest);
  ASSERT_TRUE(smallest.ok());
  EXPECT_NEAR(smallest.value().eigenvalue, 1.0, 1e-12);
}

// An iterate that becomes exactly zero has no direction: its start vector is dropped
// for the next one, and when every one collapses the iteration refuses.
TEST(ExtremeEigenpairIteration, ZeroIterates) {
  const DoubleMatrix A = square(2, {4, 1, 2, 3});
  int calls = 0;
  auto first_collapses = [&](const std::vector<double>& x, std::vector<double>& y) -> ov::ScriptStatus {
    if (calls++ == 0) {
      y.assign(x.size(), 0.0);
    } else {
      float_matvec(A, x, y);
    }
    return ov::Ok{};
  };
  // Start 2, (1, -2), is an eigenvector of the eigenvalue 2, so start 3 finds 5.
  const auto r = extreme_eigenpair_iteration(A, first_collapses, ExtremeMode::Largest);
  ASSERT_TRUE(r.ok()) << error_text(r);
  EXPECT_EQ(r.value().start, 3);
  EXPECT_NEAR(r.value().eigenvalue, 5.0, 1e-12);

  auto always_zero = [](const std::vector<double>& x, std::vector<double>& y) -> ov::ScriptStatus {
    y.assign(x.size(), 0.0);
    return ov::Ok{};
  };
  EXPECT_EQ(error_text(extreme_eigenpair_iteration(A, always_zero, ExtremeMode::Largest)),
            "A maps every start vector of the iteration to the zero vector, so no eigenvector was found");
  // A step that leads nowhere near the spectrum's extreme value leaves the first
  // start's iterate unsettled; polished with the spectrum's own value, it gives 7.
  auto identity = [](const std::vector<double>& x, std::vector<double>& y) -> ov::ScriptStatus {
    y = x;
    return ov::Ok{};
  };
  const DoubleMatrix D3 = square(3, {1, 0, 0, 0, 2, 0, 0, 0, 7});
  const auto settled = extreme_eigenpair_iteration(D3, identity, ExtremeMode::Largest);
  ASSERT_TRUE(settled.ok()) << error_text(settled);
  EXPECT_EQ(settled.value().start, 1);
  EXPECT_EQ(settled.value().eigenvalue, 7.0);
  const std::vector<double> e3{0.0, 0.0, 1.0};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(settled.value().eigenvector[i], e3[i], 1e-15);
  // Iterates that leave the double range give no candidate at all.
  auto overflowing = [](const std::vector<double>& x, std::vector<double>& y) -> ov::ScriptStatus {
    y.assign(x.size(), std::numeric_limits<double>::infinity());
    return ov::Ok{};
  };
  EXPECT_EQ(error_text(extreme_eigenpair_iteration(D3, overflowing, ExtremeMode::Largest)),
            "the iteration did not converge to the extreme eigenvalue");
}

// Alone, the kernel knows only the float spectrum: it refuses where that shows no single
// real eigenvalue of extreme magnitude apart from the next beside |A|.
TEST(ExtremeEigenpairIteration, NoSingleExtremeValue) {
  auto never = [](const std::vector<double>&, std::vector<double>&) -> ov::ScriptStatus {
    ADD_FAILURE() << "the step must not run";
    return ov::Ok{};
  };
  const char* const kLargest = "there is no single real eigenvalue of largest magnitude, so the iteration does not converge";
  const char* const kSmallest = "there is no single real eigenvalue of smallest magnitude, so the iteration does not converge";
  struct Case {
    const char* what;
    DoubleMatrix A;
    ExtremeMode mode;
    const char* message;
  } cases[] = {
      {"a conjugate pair", square(2, {0, 1, -1, 0}), ExtremeMode::Largest, kLargest},
      {"2 and -2", square(2, {2, 0, 0, -2}), ExtremeMode::Smallest, kSmallest},
      // Magnitudes 1 and 1 + 1e-7: within the gap tolerance 1e-6 x |A|_F.
      {"a gap below the tolerance", square(2, {1, 0, 0, 1.0000001}), ExtremeMode::Largest, kLargest},
      {"a pair above a real value", square(3, {0, 2, 0, -2, 0, 0, 0, 0, 1}), ExtremeMode::Largest, kLargest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(error_text(extreme_eigenpair_iteration(c.A, never, c.mode)), c.message);
  }
}

}  // namespace extreme_eigenpair_test
}  // namespace la
