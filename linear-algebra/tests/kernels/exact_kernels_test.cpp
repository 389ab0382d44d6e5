#include <gtest/gtest.h>

#include <random>

#include "la/exact_kernels.hpp"
#include "la_test_values.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"

namespace la {
namespace {

using namespace la::test;
using R = std::vector<std::vector<Rational>>;

Rational frac(const ScriptValue& v) { return ov::fraction_of(v); }

TEST(ExactDeterminant, SmallCases) {
  struct Case {
    R m;
    Rational det;
  } cases[] = {
      {{}, 1},
      {{{0}}, 0},
      {{{0, 1}, {1, 0}}, -1},
      {{{2, 1}, {4, 3}}, 2},  // the pivot of column 0 is row 1
      {{{1, 2}, {-1, 3}}, 5},  // equal magnitudes: the first row stays
      {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 0},
      {{{Rational(1, 2), Rational(1, 3)}, {Rational(1, 4), Rational(1, 5)}}, Rational(1, 60)},
  };
  for (const Case& c : cases) {
    auto det = compute_exact_determinant(exact_matrix(c.m));
    ASSERT_TRUE(det.ok()) << error_text(det);
    ASSERT_TRUE(det.value().is(ov::Tag::Fraction));
    EXPECT_EQ(frac(det.value()), c.det) << repr(exact_matrix(c.m));
  }
}

TEST(ExactRref, ReducedFormsAndPivots) {
  struct Case {
    R m;
    const char* reduced;
    const char* pivots;
  } cases[] = {
      {{{0, 1, 2}}, "[[Fraction(0, 1), Fraction(1, 1), Fraction(2, 1)]]", "[1]"},
      {{{1, 2}, {2, 4}}, "[[Fraction(1, 1), Fraction(2, 1)], [Fraction(0, 1), Fraction(0, 1)]]", "[0]"},
      {{{0, 0}, {0, 0}}, "[[Fraction(0, 1), Fraction(0, 1)], [Fraction(0, 1), Fraction(0, 1)]]", "[]"},
      {{{1, 2}, {3, 4}}, "[[Fraction(1, 1), Fraction(0, 1)], [Fraction(0, 1), Fraction(1, 1)]]", "[0, 1]"},
      {{{}}, "[[]]", "[]"},
  };
  for (const Case& c : cases) {
    auto r = compute_exact_rref(exact_matrix(c.m));
    ASSERT_TRUE(r.ok()) << error_text(r);
    const auto& parts = ov::tuple_box(r.value()).items;
    EXPECT_EQ(repr(parts[0]), c.reduced);
    EXPECT_EQ(repr(parts[1]), c.pivots);
  }
  auto empty = compute_exact_rref(L({}));
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().kind(), ov::ErrorKind::Index);
  auto rank = compute_exact_rank(exact_matrix({{1, 2}, {2, 4}}));
  ASSERT_TRUE(rank.ok());
  EXPECT_EQ(repr(rank.value()), "1");
}

TEST(ExactSolve, UniqueSolutionOrRefusal) {
  auto x = solve_exact_system(exact_matrix({{2, 1}, {1, 3}}), L({F(3), F(5)}));
  ASSERT_TRUE(x.ok()) << error_text(x);
  EXPECT_EQ(repr(x.value()), "[Fraction(4, 5), Fraction(7, 5)]");
  for (ScriptValue b : {L({F(3), F(6)}), L({F(3), F(7)}), L({F(3)})}) {
    auto refused = solve_exact_system(exact_matrix({{1, 2}, {2, 4}}), b);
    EXPECT_EQ(error_text(refused), "the system has no unique solution (the coefficient matrix is singular)");
  }
  auto short_b = solve_exact_system(exact_matrix({{2, 1}, {1, 3}}), L({F(3)}));
  EXPECT_EQ(error_text(short_b), "the system has no unique solution (the coefficient matrix is singular)");
}

TEST(ExactInverse, InverseOrRefusal) {
  auto inv = invert_exact_matrix(exact_matrix({{2, 1}, {1, 1}}));
  ASSERT_TRUE(inv.ok()) << error_text(inv);
  EXPECT_EQ(repr(inv.value()), "[[Fraction(1, 1), Fraction(-1, 1)], [Fraction(-1, 1), Fraction(2, 1)]]");
  auto singular = invert_exact_matrix(exact_matrix({{1, 2}, {2, 4}}));
  EXPECT_EQ(error_text(singular), "the matrix is singular (its determinant is 0), so it has no inverse");
}

TEST(ExactProduct, ProductsPairAsZipPairs) {
  struct Case {
    R a, b;
    const char* product;
  } cases[] = {
      {{{1, 2, 3}}, {{1}, {1}, {1}}, "[[Fraction(6, 1)]]"},
      {{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}, "[[Fraction(19, 1), Fraction(22, 1)], [Fraction(43, 1), Fraction(50, 1)]]"},
      {{{1, 2, 3}}, {{1}, {1}}, "[[Fraction(3, 1)]]"},  // the row's third entry has no partner
      {{}, {{1}}, "[]"},
      {{{1, 2}}, {}, "[[]]"},
  };
  for (const Case& c : cases) {
    auto p = multiply_exact_matrices(exact_matrix(c.a), exact_matrix(c.b));
    ASSERT_TRUE(p.ok()) << error_text(p);
    EXPECT_EQ(repr(p.value()), c.product);
  }
}

TEST(ExactKernels, ArgumentsAreNeverChanged) {
  const ScriptValue A = exact_matrix({{2, 1, 1}, {4, 3, 0}, {1, 1, 5}});
  const std::string before = repr(A);
  ASSERT_TRUE(compute_exact_determinant(A).ok());
  ASSERT_TRUE(compute_exact_rref(A).ok());
  ASSERT_TRUE(invert_exact_matrix(A).ok());
  ASSERT_TRUE(solve_exact_system(A, L({F(1), F(2), F(3)})).ok());
  ASSERT_TRUE(multiply_exact_matrices(A, A).ok());
  EXPECT_EQ(repr(A), before);
}

TEST(ExactKernels, PivotKeyIsTheMagnitudeOfTheCapturedColumn) {
  const ScriptValue M = exact_matrix({{1, -7}, {-3, 2}});
  ScriptValue key = pivot_magnitude_closure(M, 1);
  auto& closure = key.box_as<ov::ScriptClosure>();
  const ScriptValue row0[] = {I(0)};
  auto k = closure.call(row0);
  ASSERT_TRUE(k.ok());
  EXPECT_EQ(repr(k.value()), "Fraction(7, 1)");
  EXPECT_EQ(closure.call({}).error().kind(), ov::ErrorKind::Type);  // None is no index
}

TEST(ExactKernels, WorkLimitStopsTheElimination) {
  const ScriptValue A = exact_matrix({{2, 1, 1}, {4, 3, 0}, {1, 1, 5}});
  ov::StepLimitGuard guard(ov::step_budget().step_count + 5);
  auto det = compute_exact_determinant(A);
  ASSERT_FALSE(det.ok());
  EXPECT_EQ(det.error().kind(), ov::ErrorKind::Unsupported);
  EXPECT_EQ(det.error().message(), "work limit");
}

// ---- Properties over random small matrices ------------------------------------------

struct RandomMatrices {
  std::mt19937 rng{20261214};
  Rational entry() {
    static const long dens[] = {1, 2, 3, 5, 10};
    Rational r(std::uniform_int_distribution<long>(-9, 9)(rng), dens[std::uniform_int_distribution<int>(0, 4)(rng)]);
    r.canonicalize();
    return r;
  }
  R matrix(std::size_t rows, std::size_t cols) {
    R m(rows, std::vector<Rational>(cols));
    for (auto& row : m)
      for (auto& x : row) x = entry();
    return m;
  }
};

R product(const R& a, const R& b) {
  R p(a.size(), std::vector<Rational>(b.empty() ? 0 : b[0].size()));
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < p[i].size(); ++j)
      for (std::size_t k = 0; k < b.size(); ++k) p[i][j] += a[i][k] * b[k][j];
  return p;
}

R read_matrix(const ScriptValue& v) {
  R m;
  for (const ScriptValue& row : ov::list_box(v).items) {
    m.emplace_back();
    for (const ScriptValue& x : ov::list_box(row).items) m.back().push_back(frac(x));
  }
  return m;
}

TEST(ExactKernelProperties, HoldOnRandomMatrices) {
  RandomMatrices gen;
  int invertible = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const std::size_t n = 1 + trial % 5;
    const R a = gen.matrix(n, n), b = gen.matrix(n, n);
    const ScriptValue A = exact_matrix(a), B = exact_matrix(b);

    const Rational det_a = frac(compute_exact_determinant(A).value());
    const Rational det_b = frac(compute_exact_determinant(B).value());
    const Rational det_ab = frac(compute_exact_determinant(exact_matrix(product(a, b))).value());
    EXPECT_EQ(det_ab, det_a * det_b) << repr(A) << " " << repr(B);

    auto product_value = multiply_exact_matrices(A, B);
    ASSERT_TRUE(product_value.ok());
    EXPECT_EQ(read_matrix(product_value.value()), product(a, b));

    const ScriptValue wide = exact_matrix(gen.matrix(n, n + 2));
    const ScriptValue reduced = ov::tuple_box(compute_exact_rref(wide).value()).items[0];
    const ScriptValue twice = ov::tuple_box(compute_exact_rref(reduced).value()).items[0];
    EXPECT_TRUE(ov::value_eq(reduced, twice)) << repr(wide);

    auto inv = invert_exact_matrix(A);
    EXPECT_EQ(inv.ok(), det_a != 0);
    if (!inv.ok()) continue;
    ++invertible;
    R identity(n, std::vector<Rational>(n));
    for (std::size_t i = 0; i < n; ++i) identity[i][i] = 1;
    EXPECT_EQ(product(a, read_matrix(inv.value())), identity) << repr(A);

    const R x = gen.matrix(n, 1);
    const R ax = product(a, x);
    ValueVec rhs;
    for (const auto& row : ax) rhs.push_back(ov::new_fraction_value(row[0]));
    auto solved = solve_exact_system(A, ov::value_new_list(rhs));
    ASSERT_TRUE(solved.ok()) << error_text(solved);
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(frac(ov::list_box(solved.value()).items[i]), x[i][0]);
  }
  EXPECT_GT(invertible, 250);
}

// Full-size matrices grow integers past one limb, where rows are brought back to lowest
// terms; the results must not notice.
TEST(ExactKernelProperties, HoldOnFullSizeMatrices) {
  std::mt19937 rng(99);
  auto entry = [&] {
    static const long dens[] = {1, 2, 3, 5, 10};
    Rational r(std::uniform_int_distribution<long>(-99, 99)(rng), dens[std::uniform_int_distribution<int>(0, 4)(rng)]);
    r.canonicalize();
    return r;
  };
  for (int trial = 0; trial < 8; ++trial) {
    const std::size_t n = 10;
    R a(n, std::vector<Rational>(n)), b(n, std::vector<Rational>(n));
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) a[i][j] = entry(), b[i][j] = entry();
    const ScriptValue A = exact_matrix(a);
    auto inv = invert_exact_matrix(A);
    ASSERT_TRUE(inv.ok()) << error_text(inv);
    R identity(n, std::vector<Rational>(n));
    for (std::size_t i = 0; i < n; ++i) identity[i][i] = 1;
    EXPECT_EQ(product(a, read_matrix(inv.value())), identity);
    const Rational det_a = frac(compute_exact_determinant(A).value());
    const Rational det_b = frac(compute_exact_determinant(exact_matrix(b)).value());
    EXPECT_EQ(frac(compute_exact_determinant(exact_matrix(product(a, b))).value()), det_a * det_b);
    const Rational det_inv = frac(compute_exact_determinant(inv.value()).value());
    EXPECT_EQ(det_a * det_inv, 1);
  }
}

// Entries that are not all Fractions take the path through the runtime's operators; an
// Int 0 in place of a Fraction 0 changes neither the results nor the steps charged.
TEST(ExactKernelProperties, OperatorPathAgreesWithInPlacePath) {
  RandomMatrices gen;
  for (int trial = 0; trial < 60; ++trial) {
    const std::size_t n = 2 + trial % 4;
    R a = gen.matrix(n, n);
    a[0][n - 1] = 0;
    const ScriptValue fast = exact_matrix(a);
    const ScriptValue mixed = exact_matrix(a);
    ov::list_box(ov::list_box(mixed).items[0]).items[n - 1] = I(0);

    auto run = [](auto kernel, const ScriptValue& m) {
      const std::uint64_t before = ov::step_budget().step_count;
      auto r = kernel(m);
      return std::make_pair(std::move(r), ov::step_budget().step_count - before);
    };
    auto kernels = {+[](const ScriptValue& m) { return compute_exact_determinant(m); },
                    +[](const ScriptValue& m) { return compute_exact_rref(m); },
                    +[](const ScriptValue& m) { return invert_exact_matrix(m); }};
    for (auto kernel : kernels) {
      auto [r_fast, steps_fast] = run(kernel, fast);
      auto [r_mixed, steps_mixed] = run(kernel, mixed);
      ASSERT_EQ(r_fast.ok(), r_mixed.ok());
      if (r_fast.ok()) EXPECT_TRUE(ov::value_eq(r_fast.value(), r_mixed.value())) << repr(fast);
      else EXPECT_EQ(r_fast.error(), r_mixed.error());
      EXPECT_EQ(steps_fast, steps_mixed) << repr(fast);
    }
  }
}

TEST(ExactKernels, IntEntriesFollowTheRuntimesRules) {
  // Int / Int is a Float quotient, so an Int matrix reduces to Floats.
  auto r = compute_exact_rref(L({L({I(2), I(4)}), L({I(1), I(3)})}));
  ASSERT_TRUE(r.ok()) << error_text(r);
  EXPECT_EQ(repr(ov::tuple_box(r.value()).items[0]), "[[1.0, 0.0], [0.0, 1.0]]");
  auto bad = compute_exact_determinant(L({L({S("a")})}));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind(), ov::ErrorKind::Type);
}

}  // namespace
}  // namespace la
