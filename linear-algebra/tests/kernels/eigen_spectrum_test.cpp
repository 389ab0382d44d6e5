// The spectrum kernels: Householder reduction to Hessenberg form, shifted QR steps and
// the canonical order of real values and conjugate pairs.
#include "la/balancing.hpp"
#include "la/eigen_spectrum.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

#include "la_test_values.hpp"
#include "ov/boxes.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"
#include "procedures/eigenvalues/power_sum_check.hpp"

namespace la {
namespace {

using namespace la::test;
using ov::Complex;

DoubleMatrix square(std::size_t n, std::vector<double> entries) {
  DoubleMatrix M(n, n);
  M.entries = std::move(entries);
  return M;
}

DoubleMatrix random_square(std::mt19937& gen, std::size_t n) {
  std::uniform_int_distribution<int> d(-9, 9);
  DoubleMatrix M(n, n);
  for (double& x : M.entries) x = d(gen) / 2.0;
  return M;
}

TEST(HessenbergReduction, KnownForms) {
  struct Case {
    const char* what;
    std::size_t n;
    std::vector<double> a, h;
  } cases[] = {
      // Already Hessenberg: each reflection is (-1, 0, ...), negating row and column k+1.
      {"hessenberg input", 3, {1, 2, 3, 4, 5, 6, 0, 7, 8}, {1, -2, 3, -4, 5, -6, 0, -7, 8}},
      {"two by two is copied", 2, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"upper triangular is copied", 3, {1, 2, 3, 0, 4, 5, 0, 0, 6}, {1, 2, 3, 0, 4, 5, 0, 0, 6}},
      {"zero segments keep their sign", 3, {1, 2, 3, -0.0, 4, 5, -0.0, 0, 6}, {1, 2, 3, -0.0, 4, 5, -0.0, 0, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto H = reduce_to_hessenberg(square(c.n, c.a));
    ASSERT_TRUE(H.ok()) << error_text(H);
    for (std::size_t k = 0; k < c.h.size(); ++k) {
      EXPECT_EQ(H.value().entries[k], c.h[k]) << k;
      EXPECT_EQ(std::signbit(H.value().entries[k]), std::signbit(c.h[k])) << k;
    }
  }
  // x = (+0.0, 2): alpha = -2, and the entry below the subdiagonal is stored as 0.0.
  const auto H = reduce_to_hessenberg(square(3, {1, 2, 0, 0, 3, 0, 2, -4, 2}));
  ASSERT_TRUE(H.ok());
  EXPECT_EQ(H.value()(2, 0), 0.0);
  EXPECT_NEAR(H.value()(1, 0), -2.0, 1e-15);
}

// An orthogonal similarity keeps the trace and the Frobenius norm, and leaves exact
// zeros below the subdiagonal.
TEST(HessenbergReduction, RandomMatricesKeepTheirInvariants) {
  std::mt19937 gen(7);
  for (int trial = 0; trial < 200; ++trial) {
    const std::size_t n = 3 + trial % 8;
    const DoubleMatrix A = random_square(gen, n);
    const auto H = reduce_to_hessenberg(A);
    ASSERT_TRUE(H.ok());
    double ta = 0, th = 0;
    for (std::size_t i = 0; i < n; ++i) {
      ta += A(i, i);
      th += H.value()(i, i);
      for (std::size_t j = 0; j + 1 < i; ++j) EXPECT_EQ(H.value()(i, j), 0.0);
    }
    EXPECT_NEAR(ta, th, 1e-12 * (1 + frobenius_norm(A)));
    EXPECT_NEAR(frobenius_norm(A), frobenius_norm(H.value()), 1e-13 * frobenius_norm(A));
  }
}

// The cyclic permutation is its own QR step under the Wilkinson shift, which is 0 at
// every step: only the exceptional shift lets the iteration converge.
TEST(QrAlgorithm, CyclicPermutationTakesTheExceptionalShift) {
  const auto r = qr_spectrum(square(3, {0, 0, 1, 1, 0, 0, 0, 1, 0}));
  ASSERT_TRUE(r.ok()) << error_text(r);
  const auto& v = r.value();
  ASSERT_EQ(v.size(), 3u);
  EXPECT_FALSE(v[0].complex);
  EXPECT_NEAR(v[0].re, 1.0, 1e-14);
  ASSERT_TRUE(v[1].complex && v[2].complex);
  EXPECT_NEAR(v[1].re, -0.5, 1e-14);
  EXPECT_NEAR(v[1].im, std::sqrt(3.0) / 2, 1e-14);
  EXPECT_EQ(v[2].re, v[1].re);  // exact conjugates
  EXPECT_EQ(v[2].im, -v[1].im);
}

TEST(QrAlgorithm, MatricesThatNeedNoStep) {
  struct Case {
    const char* what;
    std::size_t n;
    std::vector<double> a, values;
  } cases[] = {
      {"one by one", 1, {5}, {5}},
      {"diagonal, sorted", 3, {3, 0, 0, 0, -1, 0, 0, 0, 2}, {-1, 2, 3}},
      {"upper triangular", 3, {2, 5, 7, 0, -4, 1, 0, 0, 3}, {-4, 2, 3}},
      {"zero", 2, {0, 0, 0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = qr_spectrum(square(c.n, c.a));
    ASSERT_TRUE(r.ok()) << error_text(r);
    ASSERT_EQ(r.value().size(), c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_FALSE(r.value()[i].complex);
      EXPECT_EQ(r.value()[i].re, c.values[i]);
    }
  }
}

// Random matrices: the spectrum's power sums meet the exact traces, and the canonical
// ordering leaves the result unchanged.
TEST(QrAlgorithm, RandomSpectraPassThePowerSumCheck) {
  std::mt19937 gen(11);
  for (int trial = 0; trial < 150; ++trial) {
    const std::size_t n = 1 + trial % 10;
    const DoubleMatrix A = random_square(gen, n);
    const auto r = qr_spectrum(A);
    ASSERT_TRUE(r.ok()) << error_text(r) << " trial " << trial;
    const ScriptValue values = spectrum_value(r.value());
    const ScriptValue M = double_matrix_value(A);
    const auto residual = check_eigenvalues(M, values);
    ASSERT_TRUE(residual.ok());
    EXPECT_LE(residual.value().as_float(), 1e-11) << "trial " << trial;
    const auto again = canonical_eigenvalue_order(values, M);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(ov::value_eq(again.value(), values)) << repr(values) << " vs " << repr(again.value());
  }
}

TEST(QrAlgorithm, RotationGivesAConjugatePair) {
  const auto r = qr_spectrum(square(2, {0, -1, 1, 0}));
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.value().size(), 2u);
  EXPECT_NEAR(r.value()[0].im, 1.0, 1e-15);
  EXPECT_EQ(r.value()[1].im, -r.value()[0].im);
  EXPECT_NEAR(r.value()[0].re, 0.0, 1e-15);
}

// ---- Balancing ----------------------------------------------------------------------------

// The off-diagonal 1-norm of row i (or column i) of M.
double off_diagonal(const DoubleMatrix& M, std::size_t i, bool column) {
  double sum = 0;
  for (std::size_t j = 0; j < M.rows; ++j) sum += j == i ? 0.0 : std::fabs(column ? M(j, i) : M(i, j));
  return sum;
}

// [[4, 1, 2], [1, 3, 0], [2, 1, 5]] graded by diag(1, 2^500, 2^-400) (its entries from
// 2^-900 to 2^900) comes back with every entry exactly D^-1 A D, the norms of each row
// and its column within a factor 4, and the grading undone to a few powers of two.
TEST(Balancing, GradedMatrixComesBackExactAndBalanced) {
  const int g[3] = {0, 500, -400};
  const DoubleMatrix C = square(3, {4, 1, 2, 1, 3, 0, 2, 1, 5});
  DoubleMatrix A(3, 3);
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) A(i, j) = std::ldexp(C(i, j), g[i] - g[j]);
  }
  DoubleMatrix B = A;
  const auto D = balance_matrix(B);
  ASSERT_TRUE(D.ok()) << error_text(D);
  ASSERT_FALSE(D.value().identity());
  EXPECT_EQ(D.value().rounding, 0.0);
  const std::vector<int>& e = D.value().exponents;
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(B(i, j), std::ldexp(A(i, j), e[j] - e[i])) << i << ", " << j;
    const double ratio = off_diagonal(B, i, true) / off_diagonal(B, i, false);
    EXPECT_TRUE(0.25 <= ratio && ratio <= 4) << i << ": " << ratio;
    EXPECT_LE(std::abs((e[i] - e[0]) - (g[i] - g[0])), 3) << i;
  }
}

// A balanced matrix (a symmetric one among them), one with a row or column empty off the
// diagonal, and one whose balancing would spread D by at most 2^10 are left as they are.
TEST(Balancing, BalancedMatricesAreLeftAsTheyAre) {
  const DoubleMatrix cases[] = {
      square(3, {2, 1, 0, 1, 2, 1, 0, 1, 2}), square(2, {4, 1, 2, 3}), square(2, {1, 1e6, 0, 2}),
      square(2, {1, 300, 1, 1}),  // D = diag(16, 1) evens it out
      square(1, {5}),
  };
  for (const DoubleMatrix& A : cases) {
    DoubleMatrix B = A;
    const auto D = balance_matrix(B);
    ASSERT_TRUE(D.ok());
    EXPECT_TRUE(D.value().identity()) << A.entries[1];
    EXPECT_EQ(B.entries, A.entries);
  }
}

// Beside norms of ordinary size an entry may fall below the normal range: it moves by at
// most a spacing 2^-1074, which the bound counts, and every other entry stays exact.
// Here 5e-200 beside 5e200 in row 2, which balancing scales by some 2^-664.
TEST(Balancing, EntriesBelowTheNormalRangeOnlyBesideLargeNorms) {
  const DoubleMatrix A = square(3, {-6e-200, -3e200, 6e-200, 0, 7e-200, 0, 5e200, 5e-200, 5e-200});
  DoubleMatrix B = A;
  const auto D = balance_matrix(B);
  ASSERT_TRUE(D.ok());
  const std::vector<int>& e = D.value().exponents;
  ASSERT_EQ(e.size(), 3u);
  EXPECT_GT(D.value().rounding, 0.0);
  EXPECT_LE(D.value().rounding, 3 * 0x1p-1074);
  EXPECT_LT(frobenius_norm(B), 100.0);  // from 5.8e200
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      if (std::fabs(B(i, j)) >= DBL_MIN || (B(i, j) == 0.0 && A(i, j) == 0.0)) {
        EXPECT_EQ(B(i, j), std::ldexp(A(i, j), e[j] - e[i])) << i << ", " << j;
      }
    }
  }
}

// ---- The size the kernels compute at ---------------------------------------------------

TEST(KernelScale, ExponentByLargestMagnitude) {
  struct Case {
    std::vector<double> x;
    int top, expected;
  } cases[] = {
      {{0.0, -0.0}, 500, 0},           // nothing to scale by
      {{0.75, -0.5}, 500, -1},         // tiny: brought into [1, 2)
      {{1e-320, 0.0}, 500, -1064},     // subnormal (2^-1064 <= 1e-320 < 2^-1063): the same
      {{1.0, 1e-300}, 500, 0},         // ordinary size: left as it is
      {{-1e150, 1e-300}, 500, 0},      // graded: its small entries keep their digits
      {{0x1p600, 1.0}, 500, 101},      // huge: brought into [2^499, 2^500)
      {{0x1p600, 1.0}, 1000, 0},       // below a higher top
      {{1.7e308, 2.0}, 1000, 24},
  };
  for (const Case& c : cases) EXPECT_EQ(kernel_scale_exponent(c.x, c.top), c.expected) << c.x[0];
}

// A tiny matrix with subnormal entries is read from its decimals at unit size: 1e-321
// and 3e-321 keep their ratio 3, which their doubles (202 and 607 times 2^-1074) lose.
TEST(KernelScale, TinySubnormalDataIsReadFromItsDecimals) {
  const auto tiny = read_kernel_matrix(float_matrix({{1e-321, 0}, {0, 3e-321}}));
  ASSERT_TRUE(tiny.ok()) << error_text(tiny);
  EXPECT_EQ(tiny.value().exponent, std::ilogb(3e-321));
  EXPECT_NEAR(tiny.value().M(1, 1) / tiny.value().M(0, 0), 3.0, 1e-15);
  EXPECT_GT(std::fabs(3e-321 / 1e-321 - 3.0), 1e-3);
  // Data of ordinary size, or with a subnormal entry beside a large one, is read as its
  // doubles.
  for (const ScriptValue& A : {float_matrix({{1e-300, 2e-300}, {3e-300, 4e-300}}), float_matrix({{1, 1e-320}, {0, 1}})}) {
    const auto read = read_kernel_matrix(A);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().exponent, 0);
    EXPECT_EQ(read.value().M.entries, read_double_matrix(A).value().entries);
  }
}

// The QR steps leave a graded matrix unscaled, and scale a huge one only as far as the
// squares of its shifts need: the small eigenvalue keeps its digits, and an eigenvalue
// past the largest double comes back infinite.
TEST(QrAlgorithm, SpectraAcrossTheDoubleRange) {
  struct Case {
    const char* what;
    std::vector<double> a, values;
  } cases[] = {
      {"graded", {1e200, 1e-200, 1e-200, 1e-200}, {1e-200, 1e200}},
      {"near the largest double", {1.5e308, 1e307, 1e307, 1.5e308}, {1.4e308, 1.6e308}},
      {"tiny", {2e-300, 1e-300, 1e-300, 2e-300}, {1e-300, 3e-300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = qr_spectrum(square(2, c.a));
    ASSERT_TRUE(r.ok()) << error_text(r);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(r.value()[i].re, c.values[i], 1e-15 * c.values[i]);
  }
  const auto past = qr_spectrum(square(2, {1.5e308, 1.5e308, 1.5e308, 1.5e308}));
  ASSERT_TRUE(past.ok());
  EXPECT_TRUE(std::isinf(past.value()[1].re));
  // A first column below the normal range beside 3e186: its reflection is formed at unit
  // size, or it is no orthogonal similarity and moves 3e186 by 1e-9 of itself.
  const DoubleMatrix graded = square(3, {1e-245, 2e-81, 0, 0, 3e186, 0, 2e-278, -4e-26, 2e-255});
  const auto r = qr_spectrum(graded);
  ASSERT_TRUE(r.ok()) << error_text(r);
  EXPECT_NEAR(r.value()[2].re, 3e186, 1e-15 * 3e186);
  // The small eigenvalues 2e-255 and 1e-245 (A is block triangular) lie far below the
  // rounding of |A|: the check accepts them only right at their own sizes.
  const auto exact = check_eigenvalues(double_matrix_value(graded), spectrum_value(std::vector<SpectrumValue>{
                                                                  {2e-255, 0, false}, {1e-245, 0, false}, {3e186, 0, false}}));
  ASSERT_TRUE(exact.ok());
  EXPECT_LE(exact.value().as_float(), 1e-14);
}

// Scaled back into the subnormal range, a pair whose imaginary part rounds to 0 becomes
// two real values, in the canonical order canonical_eigenvalue_order gives the list.
TEST(QrAlgorithm, SpectrumScaledBackBelowTheNormalRange) {
  std::vector<SpectrumValue> values = {{-0.25, 0, false}, {0.5, 0x1p-80, true}, {0.5, -0x1p-80, true}};
  const auto r = scale_spectrum_back(values, -1060, 1.0);
  ASSERT_TRUE(r.ok()) << error_text(r);
  ASSERT_EQ(r.value().size(), 3u);
  for (const SpectrumValue& v : r.value()) {
    EXPECT_FALSE(v.complex);
    EXPECT_EQ(v.im, 0.0);
  }
  EXPECT_EQ(r.value()[0].re, -0x1p-1062);
  EXPECT_EQ(r.value()[1].re, 0x1p-1061);
  EXPECT_EQ(r.value()[2].re, 0x1p-1061);
  // In the normal range every part is scaled exactly and the list kept as it is.
  const auto normal = scale_spectrum_back(values, -10, 1.0);
  ASSERT_TRUE(normal.ok());
  EXPECT_TRUE(normal.value()[1].complex);
  EXPECT_EQ(normal.value()[1].im, 0x1p-90);
}

TEST(ConjugatePairs, CanonicalOrder) {
  const double above = std::nextafter(1e-11, 1.0);
  struct Case {
    const char* what;
    std::vector<Complex> values;
    double scale;
    std::vector<Complex> expected;  // im exactly 0 and `real` marks a Float
  } cases[] = {
      {"reals ascending", {{3, 0}, {1, 0}, {2, 0}}, 0, {{1, 0}, {2, 0}, {3, 0}}},
      {"reals first, +i before -i", {{0, -1}, {0.5, 0}, {0, 1}}, 1.5, {{0.5, 0}, {0, 1}, {0, -1}}},
      {"stray imaginary part", {{2, 1e-12}}, 3, {{2, 0}}},
      {"tolerance is inclusive", {{2, 1e-11}, {2, -1e-11}}, 1, {{2, 0}, {2, 0}}},
      {"just above it is a pair", {{2, above}, {2, -above}}, 1, {{2, above}, {2, -above}}},
      {"pair averaged", {{1, 2}, {1.5, -2.5}}, 0, {{1.25, 2.25}, {1.25, -2.25}}},
      {"nearest partner wherever it stands", {{1, 1}, {5, 1}, {5, -1}, {1, -1}}, 0, {{1, 1}, {1, -1}, {5, 1}, {5, -1}}},
      {"same real part: imaginary descending", {{1, 1}, {1, -1}, {1, 2}, {1, -2}}, 0, {{1, 2}, {1, 1}, {1, -1}, {1, -2}}},
      {"large scale widens the tolerance", {{2, 1e-6}, {2, -1e-6}}, 1e6, {{2, 0}, {2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = separate_conjugate_pairs(c.values, c.scale);
    ASSERT_TRUE(r.ok()) << error_text(r);
    ASSERT_EQ(r.value().size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(r.value()[i].complex, c.expected[i].im != 0) << i;
      EXPECT_NEAR(r.value()[i].re, c.expected[i].re, 1e-15) << i;
      EXPECT_NEAR(r.value()[i].im, c.expected[i].im, 1e-15) << i;
    }
  }
  // Greedy matching: 0+1i takes 0.06-1i, leaving 1-1i to 0.1+1i.
  const auto g = separate_conjugate_pairs(std::vector<Complex>{{0, 1}, {0.1, 1}, {1, -1}, {0.06, -1}}, 0);
  ASSERT_TRUE(g.ok());
  EXPECT_NEAR(g.value()[0].re, 0.03, 1e-15);
  EXPECT_NEAR(g.value()[2].re, 0.55, 1e-15);
  for (const auto& bad : {std::vector<Complex>{{1, 1}}, std::vector<Complex>{{1, 1}, {2, 1}}}) {
    const auto e = separate_conjugate_pairs(bad, 0);
    ASSERT_FALSE(e.ok());
    EXPECT_EQ(error_text(e), "the eigenvalues could not be separated into conjugate pairs");
  }
}

TEST(ConjugatePairs, CanonicalOrderOfAList) {
  const ScriptValue A = float_matrix({{0, -1}, {1, 0}});
  const auto once = canonical_eigenvalue_order(L({ScriptValue::from_complex(0, -1), ScriptValue::from_complex(0, 1)}), A);
  ASSERT_TRUE(once.ok());
  EXPECT_EQ(repr(once.value()), "[1j, -1j]");
  const auto twice = canonical_eigenvalue_order(once.value(), A);
  ASSERT_TRUE(twice.ok());
  EXPECT_TRUE(ov::value_eq(once.value(), twice.value()));
  EXPECT_EQ(error_text(canonical_eigenvalue_order(L({S("x")}), A)), "unsupported operand for complex");
  // Int values become Floats.
  EXPECT_EQ(repr(canonical_eigenvalue_order(L({I(3), I(1)}), A).value()), "[1.0, 3.0]");
}

}  // namespace
}  // namespace la
