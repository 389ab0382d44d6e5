// The pieces the eigenvalue capabilities share: the sign convention of eigenvectors,
// the power-sum check of a spectrum, and the extreme eigenpair iteration.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "la/lu_solves.hpp"
#include "la_test_values.hpp"
#include "procedures/eigenvalues/eigen_support.hpp"
#include "procedures/eigenvalues/eigenvalue_procedures.hpp"
#include "procedures/eigenvalues/exact_spectrum.hpp"

namespace la {
namespace {

using namespace la::test;

ScriptValue C(double re, double im) { return ScriptValue::from_complex(re, im); }

TEST(SignConvention, FirstLargestEntryIsPositive) {
  struct Case {
    const char* what;
    ScriptValue v;
    double tol;
    const char* expected;
    bool holds;  // whether v already follows the convention
  } cases[] = {
      {"negative pivot", L({D(0.6), D(-0.8)}), 1e-9, "[-0.6, 0.8]", false},
      {"first within the tolerance decides", L({D(-0.7071067811865475), D(0.7071067811865476)}), 1e-9,
       "[0.7071067811865475, -0.7071067811865476]", false},
      {"no tolerance: the strictly largest decides", L({D(-0.7071067811865475), D(0.7071067811865476)}), 0,
       "[-0.7071067811865475, 0.7071067811865476]", true},
      {"already signed", L({D(0.7071067811865476), D(-0.7071067811865475)}), 1e-9,
       "[0.7071067811865476, -0.7071067811865475]", true},
      {"zero vector", L({D(0.0), D(0.0)}), 1e-9, "[0.0, 0.0]", true},
      {"empty", L({}), 1e-9, "[]", true},
      {"ints keep their kind", L({I(-3), I(1)}), 1e-9, "[3, -1]", false},
      {"complex pivot with negative real part", L({C(-2, 1), I(1)}), 1e-9, "[(2-1j), -1]", false},
      {"imaginary pivot has no sign", L({C(0, -1), I(1)}), 1e-9, "[-1j, 1]", true},
      {"an infinity leaves it unchanged", L({D(-1), D(kInf)}), 1e-9, "[-1.0, inf]", true},
      {"tolerance scales above 1", L({D(999.9999995), D(-1000)}), 1e-9, "[999.9999995, -1000.0]", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = normalize_eigenvector_sign(c.v, c.tol);
    ASSERT_TRUE(r.ok()) << error_text(r);
    EXPECT_EQ(repr(r.value()), c.expected);
    EXPECT_EQ(has_sign_convention(c.v, c.tol).value().as_bool(), c.holds);
  }
  EXPECT_FALSE(has_sign_convention(L({D(kNaN), D(1)}), 1e-9).value().as_bool());
  EXPECT_EQ(error_text(normalize_eigenvector_sign(L({S("x")}), 1e-9)), "unsupported operand for complex");
  std::vector<double> v{0.6, -0.8};
  apply_sign_convention(v, kSignTolerance);
  EXPECT_EQ(v, (std::vector<double>{-0.6, 0.8}));
}

TEST(PowerSumCheck, Residuals) {
  const ScriptValue T = float_matrix({{2, 1, 0}, {1, 2, 1}, {0, 1, 2}});
  const double a = 2 - std::sqrt(2.0), b = 2 + std::sqrt(2.0);
  auto r = [](const ScriptValue& A, ScriptValue values) {
    const auto x = check_eigenvalues(A, values);
    EXPECT_TRUE(x.ok()) << error_text(x);
    return x.ok() ? x.value().as_float() : -1.0;
  };
  EXPECT_LE(r(T, L({D(a), D(2), D(b)})), 1e-15);
  EXPECT_LE(r(T, L({D(b), D(a), D(2)})), 1e-15);  // blind to the order
  // Close beside the norm but right to ten digits only: not right at each value's own size.
  EXPECT_EQ(r(T, L({D(0.5857864376), D(2.0), D(3.4142135624)})), 1.0);
  EXPECT_GT(r(T, L({D(0.59), D(2.0), D(3.41)})), 1e-3);
  EXPECT_EQ(r(T, L({D(a), D(2)})), 1.0);
  EXPECT_EQ(r(T, L({D(a), D(2), D(b), D(0)})), 1.0);
  EXPECT_EQ(r(float_matrix({{0.1}}), L({D(0.1)})), 0.0);
  EXPECT_LE(r(float_matrix({{0, -1}, {1, 0}}), L({C(0, 1), C(0, -1)})), 1e-15);
  EXPECT_EQ(r(float_matrix({{1000}}), L({D(1000.001)})), 1.0);
  // Off by 1e-12 of itself, beyond 2^-40 = 9.1e-13; off by one rounding unit.
  EXPECT_EQ(r(float_matrix({{1000}}), L({D(1000.000000001)})), 1.0);
  EXPECT_LE(r(float_matrix({{1000}}), L({D(1000.0000000000001)})), 1e-15);
  EXPECT_EQ(error_text(check_eigenvalues(T, L({S("x"), D(1), D(2)}))), "unsupported operand for complex");
}

// Data at the ends of the double range: a norm past the largest double is measured as a
// significand and a power of two, and values rounded into the subnormal range are
// allowed their rounding (one spacing, 2^-1074 = 4.94e-324), no more.
TEST(PowerSumCheck, EndsOfTheDoubleRange) {
  const ScriptValue huge = float_matrix({{1.5e308, 0}, {0, 1.5e308}});
  const ScriptValue tiny = float_matrix({{4e-322, 0}, {0, 2e-322}});
  struct Case {
    const char* what;
    ScriptValue A, values;
    bool passes;
  } cases[] = {
      {"norm past the double range", huge, L({D(1.5e308), D(1.5e308)}), true},
      {"wrong by 1e307 beside it", huge, L({D(1.4e308), D(1.5e308)}), false},
      {"subnormal values rounded once", tiny, L({D(2e-322), D(4e-322)}), true},
      {"subnormal values four spacings off", tiny, L({D(2e-322 + 4 * 4.94e-324), D(4e-322)}), false},
  };
  for (const Case& c : cases) {
    const auto r = check_eigenvalues(c.A, c.values);
    ASSERT_TRUE(r.ok()) << c.what << ": " << error_text(r);
    const double residual = r.value().as_float();
    EXPECT_TRUE(std::isfinite(residual)) << c.what;
    if (c.passes) EXPECT_LE(residual, 1e-15) << c.what;
    else EXPECT_GT(residual, 1e-3) << c.what;
  }
}

// Exact facts decided on the characteristic polynomial, every number as its decimal.
TEST(ExactSpectrum, RepeatedEigenvalues) {
  struct Case {
    ScriptValue A;
    bool repeated;
  } cases[] = {
      {float_matrix({{1, 0}, {0, 1}}), true},
      {float_matrix({{1, 1}, {0, 1}}), true},  // one eigenvalue, one eigenvector
      {float_matrix({{2, 1, 1}, {1, 2, 1}, {1, 1, 2}}), true},
      {float_matrix({{1e200, 1}, {1, 1e200}}), false},  // 1e200 -+ 1
      {float_matrix({{1, 0, 0}, {0, 2e-20, 0}, {0, 0, 3e-20}}), false},
      {float_matrix({{0.1, 0.2}, {0.2, 0.1}}), false},  // -0.1 and 0.3
  };
  for (const Case& c : cases) {
    const auto r = has_repeated_eigenvalue(c.A);
    ASSERT_TRUE(r.ok()) << error_text(r);
    EXPECT_EQ(r.value(), c.repeated) << repr(c.A);
  }
}

TEST(ExactSpectrum, NoSingleExtremeRealEigenvalue) {
  struct Case {
    const char* what;
    ScriptValue A;
    bool largest;
    ExtremeMagnitudes hint;
    bool proved;
  } cases[] = {
      {"no real eigenvalue", float_matrix({{0, 1}, {-1, 0}}), true, {-1.0, 0}, true},
      {"2 and -2, largest", float_matrix({{2, 0}, {0, -2}}), true, {2.0, 0}, true},
      {"2 and -2, smallest", float_matrix({{2, 0}, {0, -2}}), false, {2.0, 0}, true},
      {"3 twice beside 1", float_matrix({{3, 0, 0}, {0, 3, 0}, {0, 0, 1}}), true, {3.0, 0}, true},
      {"0 twice", float_matrix({{0, 1}, {0, 0}}), true, {0.0, 0}, true},
      {"a conjugate pair beyond the real 5.68", float_matrix({{2, 4, 5}, {-5, 1, 8}, {9, -6, -7}}), true, {5.68, 0}, true},
      {"tiny, the hint as a power of two", float_matrix({{2e-300, 0}, {0, -2e-300}}), true,
       {std::ldexp(2e-300, 996), -996}, true},
      {"1e200 + 1 alone, largest", float_matrix({{1e200, 1}, {1, 1e200}}), true, {1e200, 0}, false},
      {"1e200 - 1 alone, smallest", float_matrix({{1e200, 1}, {1, 1e200}}), false, {1e200, 0}, false},
      {"1 + 1e-7 alone", float_matrix({{1, 0}, {0, 1.0000001}}), true, {1.0000001, 0}, false},
  };
  for (const Case& c : cases) {
    const auto r = lacks_single_extreme_real_eigenvalue(c.A, c.largest, c.hint);
    ASSERT_TRUE(r.ok()) << c.what << ": " << error_text(r);
    EXPECT_EQ(r.value(), c.proved) << c.what;
  }
}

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

// The kernel knows only the float spectrum: it refuses with what double precision
// shows, and hands the caller the extreme real magnitude it found.
TEST(ExtremeEigenpairIteration, NoSingleExtremeValue) {
  auto never = [](const std::vector<double>&, std::vector<double>&) -> ov::ScriptStatus {
    ADD_FAILURE() << "the step must not run";
    return ov::Ok{};
  };
  const char* const kLargest =
      "double precision cannot single out a real eigenvalue of largest magnitude, so the iteration does not converge";
  const char* const kSmallest =
      "double precision cannot single out a real eigenvalue of smallest magnitude, so the iteration does not converge";
  struct Case {
    const char* what;
    DoubleMatrix A;
    ExtremeMode mode;
    const char* message;
    double real;  // the extreme real magnitude handed on, -1 for none
  } cases[] = {
      {"a conjugate pair", square(2, {0, 1, -1, 0}), ExtremeMode::Largest, kLargest, -1.0},
      {"2 and -2", square(2, {2, 0, 0, -2}), ExtremeMode::Smallest, kSmallest, 2.0},
      // Magnitudes 1 and 1 + 1e-7: within the gap tolerance 1e-6 x |A|_F.
      {"a gap below the tolerance", square(2, {1, 0, 0, 1.0000001}), ExtremeMode::Largest, kLargest, 1.0000001},
      {"a pair above a real value", square(3, {0, 2, 0, -2, 0, 0, 0, 0, 1}), ExtremeMode::Largest, kLargest, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<ExtremeMagnitudes> refused;
    EXPECT_EQ(error_text(extreme_eigenpair_iteration(c.A, never, c.mode, &refused)), c.message);
    ASSERT_TRUE(refused.has_value());
    EXPECT_NEAR(refused->real, c.real, 1e-12);
  }
}

}  // namespace
}  // namespace la
