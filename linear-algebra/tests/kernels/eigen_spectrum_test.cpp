// The spectrum kernels: Householder reduction to Hessenberg form, shifted QR steps and
// the canonical order of real values and conjugate pairs.
#include "la/eigen_spectrum.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "la_test_values.hpp"
#include "ov/boxes.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"
#include "procedures/eigenvalues/eigen_support.hpp"

namespace la {
namespace {

using namespace la::test;
using ov::Complex;

SquareFloatMatrix square(std::size_t n, std::vector<double> entries) {
  SquareFloatMatrix M(n);
  M.entries = std::move(entries);
  return M;
}

SquareFloatMatrix random_square(std::mt19937& gen, std::size_t n) {
  std::uniform_int_distribution<int> d(-9, 9);
  SquareFloatMatrix M(n);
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
    const SquareFloatMatrix A = random_square(gen, n);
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

TEST(QrAlgorithm, CyclicPermutationTakesTheExceptionalShift) {
  QrTrace trace;
  const auto r = qr_spectrum(square(3, {0, 0, 1, 1, 0, 0, 0, 1, 0}), &trace);
  ASSERT_TRUE(r.ok()) << error_text(r);
  ASSERT_FALSE(trace.exceptional_steps.empty());
  EXPECT_EQ(trace.exceptional_steps.front(), 12);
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
    QrTrace trace;
    const auto r = qr_spectrum(square(c.n, c.a), &trace);
    ASSERT_TRUE(r.ok()) << error_text(r);
    EXPECT_EQ(trace.steps, 0);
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
    const SquareFloatMatrix A = random_square(gen, n);
    const auto r = qr_spectrum(A);
    ASSERT_TRUE(r.ok()) << error_text(r) << " trial " << trial;
    const ScriptValue values = spectrum_value(r.value());
    const ScriptValue M = square_float_matrix_value(A);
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
