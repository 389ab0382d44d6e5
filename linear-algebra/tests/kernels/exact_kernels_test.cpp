/*
 * Checks the exact elimination kernels on matrices of Fractions in three ways. Small hand-worked
 * cases fix the printed results, error kinds and messages; seeded random matrices then have to
 * satisfy algebraic identities, with a plain rational product as the reference; finally the
 * kernels run beside an elimination made of runtime operators and must give equal values, errors
 * and step counts. Charges are measured as differences of the one shared step counter, so only the
 * call being measured may stand between its two readings. Random entries come from fixed seeds in
 * call order, so an added or moved draw changes the matrices after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "la/exact_kernels.hpp"
#include "la_test_values.hpp"
#include "operator_elimination.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"

namespace la {
namespace {

using namespace la::test;
using R = std::vector<std::vector<Rational>>;

Rational frac(const ScriptValue& v) { return ov::fraction_of(v); }

// The matrix without rows has determinant 1, the empty product. For [[2, 1], [4, 3]] the pivot 4
// costs one exchange and leaves 1 - (2/4) * 3 = -1/2 below it, so the result is -(4 * -1/2) = 2.
// The last case is 1/10 - 1/12 = 1/60.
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
    // Whole results such as 2 must still be Fractions, not Ints. The check is an ASSERT because
    // the next line reads the value as a Fraction.
    ASSERT_TRUE(det.value().is(ov::Tag::Fraction));
    EXPECT_EQ(frac(det.value()), c.det) << repr(exact_matrix(c.m));
  }
}

// The kernel returns a pair: the reduced matrix and the list of pivot columns. In [[0, 1, 2]]
// column 0 has nothing to pivot on, so the single pivot is column 1. Comparing the printed text
// also pins the type, since a zero has to appear as Fraction(0, 1).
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
  // A matrix with no row at all is an Index error, unlike the single empty row above, which
  // reduces to itself with no pivots.
  auto empty = compute_exact_rref(L({}));
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().kind(), ov::ErrorKind::Index);
  auto rank = compute_exact_rank(exact_matrix({{1, 2}, {2, 4}}));
  ASSERT_TRUE(rank.ok());
  EXPECT_EQ(repr(rank.value()), "1");
}

// The first system is 2x + y = 3 and x + 3y = 5, solved by x = 4/5 and y = 7/5.
TEST(ExactSolve, UniqueSolutionOrRefusal) {
  auto x = solve_exact_system(exact_matrix({{2, 1}, {1, 3}}), L({F(3), F(5)}));
  ASSERT_TRUE(x.ok()) << error_text(x);
  EXPECT_EQ(repr(x.value()), "[Fraction(4, 5), Fraction(7, 5)]");
  // The matrix is singular, and the three right-hand sides are consistent (6 is twice 3),
  // contradictory, and one entry short. The refusal has the same text for each, so callers cannot
  // tell infinitely many solutions from none.
  for (ScriptValue b : {L({F(3), F(6)}), L({F(3), F(7)}), L({F(3)})}) {
    auto refused = solve_exact_system(exact_matrix({{1, 2}, {2, 4}}), b);
    EXPECT_EQ(error_text(refused), "the system has no unique solution (the coefficient matrix is singular)");
  }
  // This matrix has determinant 5, so here the refusal comes from the missing entry of b alone,
  // yet its text still speaks of a singular matrix.
  auto short_b = solve_exact_system(exact_matrix({{2, 1}, {1, 3}}), L({F(3)}));
  EXPECT_EQ(error_text(short_b), "the system has no unique solution (the coefficient matrix is singular)");
}

// The first matrix has determinant 1, so its inverse has whole entries, which must still print as
// Fractions.
TEST(ExactInverse, InverseOrRefusal) {
  auto inv = invert_exact_matrix(exact_matrix({{2, 1}, {1, 1}}));
  ASSERT_TRUE(inv.ok()) << error_text(inv);
  EXPECT_EQ(repr(inv.value()), "[[Fraction(1, 1), Fraction(-1, 1)], [Fraction(-1, 1), Fraction(2, 1)]]");
  auto singular = invert_exact_matrix(exact_matrix({{1, 2}, {2, 4}}));
  EXPECT_EQ(error_text(singular), "the matrix is singular (its determinant is 0), so it has no inverse");
}

// Each entry sums over pairs of a row and a column and stops at the shorter one: 1 * 1 + 2 * 1 = 3
// in the third case, with no error for the mismatch. No rows on the left give no rows in the
// product; no rows on the right leave each left row with an empty one.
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

// Elimination overwrites its working rows, so a kernel has to work on its own copy of the
// argument. The determinant here is 11, which lets the inverse and the solve run to the end
// instead of refusing early.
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
  ScriptValue key = test::operator_elimination::pivot_magnitude_closure(M, 1);
  // The closure is a reference into the box that key holds, so key has to stay alive while it is
  // called. Row 0 of column 1 holds -7, hence the key 7.
  auto& closure = key.box_as<ov::ScriptClosure>();
  const ScriptValue row0[] = {I(0)};
  auto k = closure.call(row0);
  ASSERT_TRUE(k.ok());
  EXPECT_EQ(repr(k.value()), "Fraction(7, 1)");
  EXPECT_EQ(closure.call({}).error().kind(), ov::ErrorKind::Type);  // None is no index
}

TEST(ExactKernels, WorkLimitStopsTheElimination) {
  const ScriptValue A = exact_matrix({{2, 1, 1}, {4, 3, 0}, {1, 1, 5}});
  // The limit is an absolute value of the running counter, so the allowance of 5 steps is added to
  // what earlier tests have already charged.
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
    // GMP does not reduce a fraction built from two integers, and its arithmetic and comparisons
    // expect reduced ones: 6/10 has to become 3/5 first.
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

// The reference product, computed without the runtime. It relies on each row of a having at least
// as many entries as b has rows, and on new Rationals starting at 0 for the sums.
R product(const R& a, const R& b) {
  R p(a.size(), std::vector<Rational>(b.empty() ? 0 : b[0].size()));
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < p[i].size(); ++j)
      for (std::size_t k = 0; k < b.size(); ++k) p[i][j] += a[i][k] * b[k][j];
  return p;
}

// Turns a list of lists of Fractions back into rationals, so that results are compared as numbers
// rather than as text.
R read_matrix(const ScriptValue& v) {
  R m;
  for (const ScriptValue& row : ov::list_box(v).items) {
    m.emplace_back();
    for (const ScriptValue& x : ov::list_box(row).items) m.back().push_back(frac(x));
  }
  return m;
}

// Sizes run from 1 to 5. The determinant, product and reduced-form checks cover singular matrices
// too; the inverse and solve checks further down need an invertible one.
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

    // Two more columns than rows leave at least two columns without a pivot, so the reduced form
    // is never just an identity. Reducing it a second time must change nothing.
    const ScriptValue wide = exact_matrix(gen.matrix(n, n + 2));
    const ScriptValue reduced = ov::tuple_box(compute_exact_rref(wide).value()).items[0];
    const ScriptValue twice = ov::tuple_box(compute_exact_rref(reduced).value()).items[0];
    EXPECT_TRUE(ov::value_eq(reduced, twice)) << repr(wide);

    auto inv = invert_exact_matrix(A);
    // An inverse must exist exactly when the determinant is not 0, which ties two separate kernels
    // together. This has to be checked before singular matrices are skipped.
    EXPECT_EQ(inv.ok(), det_a != 0);
    if (!inv.ok()) continue;
    ++invertible;
    R identity(n, std::vector<Rational>(n));
    for (std::size_t i = 0; i < n; ++i) identity[i][i] = 1;
    EXPECT_EQ(product(a, read_matrix(inv.value())), identity) << repr(A);

    // The solution is drawn first and the right-hand side computed from it, so the expected answer
    // is known exactly, and it is unique because A is invertible here.
    const R x = gen.matrix(n, 1);
    const R ax = product(a, x);
    ValueVec rhs;
    for (const auto& row : ax) rhs.push_back(ov::new_fraction_value(row[0]));
    auto solved = solve_exact_system(A, ov::value_new_list(rhs));
    ASSERT_TRUE(solved.ok()) << error_text(solved);
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(frac(ov::list_box(solved.value()).items[i]), x[i][0]);
  }
  // Keeps the loop from passing emptily: if the inverse were refused too often, the checks after
  // the skip would hardly run.
  EXPECT_GT(invertible, 250);
}

// Full-size matrices grow integers far past one machine word, with p/q entries and with
// the 17 significant digits that pasted doubles bring; the results must not notice.
TEST(ExactKernelProperties, HoldOnFullSizeMatrices) {
  std::mt19937 rng(99);
  auto pq = [&] {
    static const long dens[] = {1, 2, 3, 5, 10};
    Rational r(std::uniform_int_distribution<long>(-99, 99)(rng), dens[std::uniform_int_distribution<int>(0, 4)(rng)]);
    r.canonicalize();
    return r;
  };
  auto seventeen_digits = [&] {
    // m / 10^16 or m / 10^15 with a 17-digit m of either sign.
    const long long m = std::uniform_int_distribution<long long>(-99999999999999999LL, 99999999999999999LL)(rng);
    // The integer goes through decimal text because mpz_class has no constructor from long long.
    Rational r(mpz_class(std::to_string(m)), mpz_class(std::uniform_int_distribution<int>(0, 1)(rng) ? "10000000000000000" : "1000000000000000"));
    r.canonicalize();
    return r;
  };
  // The two lambdas have different types, so std::function gives them a common one. Both hold rng
  // by reference and draw from the same stream.
  const std::function<Rational()> kinds[] = {pq, seventeen_digits};
  for (const auto& entry : kinds) {
    for (int trial = 0; trial < 4; ++trial) {
      const std::size_t n = 10;
      R a(n, std::vector<Rational>(n)), b(n, std::vector<Rational>(n)), x(n, std::vector<Rational>(1));
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) a[i][j] = entry(), b[i][j] = entry();
        x[i][0] = entry();
      }
      const ScriptValue A = exact_matrix(a);
      auto inv = invert_exact_matrix(A);
      // Nothing forces a random matrix to be invertible. This holds for the matrices the seed
      // yields, so a change to the seed or to the order of draws could bring up a singular one and
      // stop the test here.
      ASSERT_TRUE(inv.ok()) << error_text(inv);
      R identity(n, std::vector<Rational>(n));
      for (std::size_t i = 0; i < n; ++i) identity[i][i] = 1;
      EXPECT_EQ(product(a, read_matrix(inv.value())), identity);
      const Rational det_a = frac(compute_exact_determinant(A).value());
      const Rational det_b = frac(compute_exact_determinant(exact_matrix(b)).value());
      EXPECT_EQ(frac(compute_exact_determinant(exact_matrix(product(a, b))).value()), det_a * det_b);
      const Rational det_inv = frac(compute_exact_determinant(inv.value()).value());
      // Follows from det(A) * det(B) = det(A B) with B the inverse, and feeds a kernel's own
      // output back in as an argument.
      EXPECT_EQ(det_a * det_inv, 1);
      ValueVec rhs;
      for (const auto& row : product(a, x)) rhs.push_back(ov::new_fraction_value(row[0]));
      auto solved = solve_exact_system(A, ov::value_new_list(rhs));
      ASSERT_TRUE(solved.ok()) << error_text(solved);
      for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(frac(ov::list_box(solved.value()).items[i]), x[i][0]);
      // The reduced form of [A | A x] is [I | x].
      R augmented = a;
      for (std::size_t i = 0; i < n; ++i) augmented[i].push_back(frac(rhs[i]));
      const R reduced = read_matrix(ov::tuple_box(compute_exact_rref(exact_matrix(augmented)).value()).items[0]);
      for (std::size_t i = 0; i < n; ++i) {
        // The last column is left out of the comparison with the identity and compared with x on
        // the next line.
        EXPECT_EQ(std::vector<Rational>(reduced[i].begin(), reduced[i].end() - 1), identity[i]);
        EXPECT_EQ(reduced[i].back(), x[i][0]);
      }
    }
  }
}

// ---- The fraction-free kernels against the runtime's operators ------------------------
//
// The oracle (operator_elimination.hpp) is Gaussian and Gauss-Jordan elimination with
// partial pivoting on the largest magnitude, each + - * / < an operator of the runtime
// that charges its step; an Int 0 in place of a Fraction 0 changes neither its results
// nor its charges. Every matrix below goes through a kernel as Fractions and through the
// oracle with such an Int, and results, errors and step counts must agree exactly.

// A prime that the fraction-free path tests the zero-ness of entries modulo: entries that
// are its multiples are nonzero with a zero residue, and must still count as nonzero.
constexpr long kResiduePrime = 2147483629;

// Failure messages print the position in this list, so shape 2 means rank_deficient; reordering
// the names changes how those messages read.
enum class Shape { dense, sparse, rank_deficient, prime_multiples, seventeen_digits };

struct MatrixMaker {
  std::mt19937 rng{4051};
  // Sparse and prime_multiples divert only a share of their draws; the others fall through to the
  // ordinary small fraction at the end, which can itself be 0.
  Rational entry(Shape shape) {
    if (shape == Shape::seventeen_digits) {
      // m / 10^16 with a 17-digit m: the integers outgrow machine words within a step.
      const long long m = std::uniform_int_distribution<long long>(10000000000000000LL, 99999999999999999LL)(rng);
      // The sign is drawn apart from the magnitude, so m keeps 17 digits and each entry lies
      // between 1 and 10 in absolute value.
      Rational r(mpz_class(std::to_string(std::uniform_int_distribution<int>(0, 1)(rng) ? m : -m)),
                 mpz_class("10000000000000000"));
      r.canonicalize();
      return r;
    }
    if (shape == Shape::sparse && std::uniform_int_distribution<int>(0, 9)(rng) < 7) return 0;
    if (shape == Shape::prime_multiples && std::uniform_int_distribution<int>(0, 2)(rng) == 0) {
      // The factor may be 0, so true zeros occur beside nonzero entries with the same zero
      // residue. The product reaches 4294967258, which needs a long wider than 32 bits.
      return Rational(kResiduePrime * std::uniform_int_distribution<long>(-2, 2)(rng));
    }
    static const long dens[] = {1, 2, 3, 5, 10};
    Rational r(std::uniform_int_distribution<long>(-9, 9)(rng), dens[std::uniform_int_distribution<int>(0, 4)(rng)]);
    r.canonicalize();
    return r;
  }
  R matrix(Shape shape, std::size_t rows, std::size_t cols) {
    R m(rows, std::vector<Rational>(cols));
    for (auto& row : m)
      for (auto& x : row) x = entry(shape);
    // The combination needs two rows besides the last, so with fewer than three rows this shape is
    // an ordinary dense matrix. It also needs at least two columns.
    if (shape == Shape::rank_deficient && rows >= 3) {
      // The last row a combination of two others: singular, with pivots skipping columns.
      for (std::size_t j = 0; j < cols; ++j) m[rows - 1][j] = m[0][j] * Rational(3, 2) - m[1][j];
      // Column 1 becomes twice column 0 in every row, the last included, so the last row remains
      // 3/2 of row 0 minus row 1.
      for (auto& row : m) row[1] = row[0] * 2;
    }
    return m;
  }
};

// The matrix with entry (0, 0) set to 0, as Fractions and with that 0 an Int.
std::pair<ScriptValue, ScriptValue> both_paths(R a) {
  // A zero cannot be the largest magnitude unless the whole column is zero, so any nonzero entry
  // below forces a row exchange at the first pivot.
  a[0][0] = 0;
  const ScriptValue fast = exact_matrix(a);
  // Built a second time rather than taken from fast, because the next line writes into the list
  // itself and fast must keep its Fraction.
  const ScriptValue mixed = exact_matrix(a);
  ov::list_box(ov::list_box(mixed).items[0]).items[0] = I(0);
  return {fast, mixed};
}

// Returns the outcome with the steps charged during the call, whether it succeeded or failed. Work
// done to build m beforehand falls outside the count.
template <class Kernel>
std::pair<ov::ScriptResult, std::uint64_t> run_counted(Kernel kernel, const ScriptValue& m) {
  const std::uint64_t before = ov::step_budget().step_count;
  auto r = kernel(m);
  return {std::move(r), ov::step_budget().step_count - before};
}

// Values are compared with value_eq and not as text, since the operator path starts from an Int
// entry. A failed ASSERT leaves only this helper, so the caller still goes on to compare the step
// counts.
void expect_same_outcome(const ov::ScriptResult& fast, const ov::ScriptResult& mixed, const std::string& what) {
  ASSERT_EQ(fast.ok(), mixed.ok()) << what;
  if (fast.ok()) EXPECT_TRUE(ov::value_eq(fast.value(), mixed.value())) << what << "\n" << repr(fast.value());
  else EXPECT_EQ(fast.error(), mixed.error()) << what;
}

using MatrixKernel = ov::ScriptResult (*)(const ScriptValue&);

// The order must match kOperatorKernels below, as the tests pair the two tables by index and take
// entry 1 as the reduced form. The plus sign turns each lambda into a plain function pointer.
const std::pair<const char*, MatrixKernel> kMatrixKernels[] = {
    {"determinant", +[](const ScriptValue& m) { return compute_exact_determinant(m); }},
    {"rref", +[](const ScriptValue& m) { return compute_exact_rref(m); }},
    {"rank", +[](const ScriptValue& m) { return compute_exact_rank(m); }},
    {"inverse", +[](const ScriptValue& m) { return invert_exact_matrix(m); }},
};

namespace oracle = test::operator_elimination;

// The same kernels through the runtime's operators, entry by entry.
const MatrixKernel kOperatorKernels[] = {
    +[](const ScriptValue& m) { return oracle::determinant(m); },
    +[](const ScriptValue& m) { return oracle::rref(m); },
    +[](const ScriptValue& m) { return oracle::rank(m); },
    +[](const ScriptValue& m) { return oracle::inverse(m); },
};

TEST(ExactKernelProperties, FractionFreePathAgreesWithTheOperators) {
  MatrixMaker maker;
  const Shape shapes[] = {Shape::dense, Shape::sparse, Shape::rank_deficient, Shape::prime_multiples,
                          Shape::seventeen_digits};
  for (Shape shape : shapes) {
    for (int trial = 0; trial < 24; ++trial) {
      const std::size_t n = 2 + trial % 5;
      const std::string what = "shape " + std::to_string(static_cast<int>(shape)) + " trial " + std::to_string(trial);
      const auto [fast, mixed] = both_paths(maker.matrix(shape, n, n));
      for (std::size_t k = 0; k < std::size(kMatrixKernels); ++k) {
        const auto& [name, kernel] = kMatrixKernels[k];
        auto [r_fast, steps_fast] = run_counted(kernel, fast);
        auto [r_mixed, steps_mixed] = run_counted(kOperatorKernels[k], mixed);
        expect_same_outcome(r_fast, r_mixed, what + " " + name + " " + repr(fast));
        EXPECT_EQ(steps_fast, steps_mixed) << what << " " << name << " " << repr(fast);
      }
      // Wide and tall matrices for the reduced form: pivots that skip columns, rows left
      // zero below them.
      for (const auto& [rows, cols] : {std::pair{n, n + 2}, std::pair{n + 1, n}}) {
        const auto [wide, wide_mixed] = both_paths(maker.matrix(shape, rows, cols));
        auto [r_fast, steps_fast] = run_counted(kMatrixKernels[1].second, wide);
        auto [r_mixed, steps_mixed] = run_counted(kOperatorKernels[1], wide_mixed);
        expect_same_outcome(r_fast, r_mixed, what + " rref " + repr(wide));
        EXPECT_EQ(steps_fast, steps_mixed) << what << " rref " << repr(wide);
      }
      // solve with b's first entry an Int 0 on the operator path.
      ValueVec b, b_mixed;
      for (std::size_t i = 0; i < n; ++i) b.push_back(ov::new_fraction_value(i == 0 ? Rational(0) : maker.entry(shape)));
      b_mixed = b;
      b_mixed[0] = I(0);
      // Both solves take the same all-Fraction matrix, so the Int in b_mixed is the only
      // difference in input. Each builds its list for b inside the counted call, so any charge for
      // that falls on both sides.
      auto [x_fast, steps_fast] = run_counted([&](const ScriptValue& m) { return solve_exact_system(m, ov::value_new_list(b)); }, fast);
      auto [x_mixed, steps_mixed] =
          run_counted([&](const ScriptValue& m) { return oracle::solve(m, ov::value_new_list(b_mixed)); }, fast);
      expect_same_outcome(x_fast, x_mixed, what + " solve " + repr(fast));
      EXPECT_EQ(steps_fast, steps_mixed) << what << " solve " << repr(fast);
    }
  }
}

// The solution and the inverse over one denominator, unreduced, are the reduced ones,
// found with the same charges and the same refusals.
TEST(ExactKernelProperties, ScaledResultsAreTheReducedOnes) {
  MatrixMaker maker;
  for (Shape shape : {Shape::dense, Shape::sparse, Shape::rank_deficient, Shape::seventeen_digits}) {
    for (int trial = 0; trial < 16; ++trial) {
      const std::size_t n = 1 + trial % 6;
      const ScriptValue A = exact_matrix(maker.matrix(shape, n, n));
      ValueVec entries;
      for (std::size_t i = 0; i < n; ++i) entries.push_back(ov::new_fraction_value(maker.entry(shape)));
      const ScriptValue b = ov::value_new_list(entries);
      const auto [reduced, steps] = run_counted([&](const ScriptValue& m) { return solve_exact_system(m, b); }, A);
      // Counted by hand because run_counted returns a ScriptResult, while this kernel's result
      // holds ScaledIntegers.
      const std::uint64_t before = ov::step_budget().step_count;
      const ov::ScriptResultOf<ScaledIntegers> scaled = solve_exact_system_scaled(A, b);
      EXPECT_EQ(ov::step_budget().step_count - before, steps) << repr(A);
      ASSERT_EQ(scaled.ok(), reduced.ok()) << repr(A);
      if (!scaled.ok()) {
        EXPECT_EQ(scaled.error(), reduced.error());
        continue;
      }
      ASSERT_EQ(scaled.value().nums.size(), n);
      // The denominator is positive, so the signs of the solution are carried by the numerators.
      EXPECT_GT(sgn(scaled.value().den), 0);
      for (std::size_t i = 0; i < n; ++i) {
        // Numerators and denominator may share factors: 4/5 and 7/5 could be held as 8 and 14 over
        // 10. Each quotient is reduced before the comparison, which expects reduced fractions.
        Rational x(scaled.value().nums[i], scaled.value().den);
        x.canonicalize();
        EXPECT_EQ(x, frac(ov::list_box(reduced.value()).items[i])) << repr(A) << " x_" << i;
      }
    }
  }
  for (Shape shape : {Shape::dense, Shape::sparse, Shape::rank_deficient, Shape::seventeen_digits}) {
    for (int trial = 0; trial < 12; ++trial) {
      const std::size_t n = 1 + trial % 6;
      const ScriptValue A = exact_matrix(maker.matrix(shape, n, n));
      const auto [reduced, steps] = run_counted([](const ScriptValue& m) { return invert_exact_matrix(m); }, A);
      const std::uint64_t before = ov::step_budget().step_count;
      const ov::ScriptResultOf<ScaledMatrix> scaled = invert_exact_matrix_scaled(A);
      EXPECT_EQ(ov::step_budget().step_count - before, steps) << repr(A);
      ASSERT_EQ(scaled.ok(), reduced.ok()) << repr(A);
      if (!scaled.ok()) {
        EXPECT_EQ(scaled.error(), reduced.error());
        continue;
      }
      EXPECT_GT(sgn(scaled.value().den), 0);
      // The dimensions are asserted before the loops below index the entries by row and column.
      ASSERT_EQ(scaled.value().rows, n);
      ASSERT_EQ(scaled.value().cols, n);
      const R inverse = read_matrix(reduced.value());
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
          Rational x(scaled.value().at(i, j), scaled.value().den);
          x.canonicalize();
          EXPECT_EQ(x, inverse[i][j]) << repr(A) << " (" << i << ", " << j << ")";
        }
      }
    }
  }
}

// The solve and the rank of matrices held as integers over one denominator: M X = B
// exactly, a singular M refused as the inverse is, and the rank the reduced form's.
TEST(ExactKernelProperties, ScaledSolveAndRankHold) {
  MatrixMaker maker;
  // Lays the rows end to end and takes the width from the first one, so the matrix needs at least
  // one row and rows of equal length.
  const auto scaled = [](const R& m) {
    std::vector<Rational> flat;
    for (const auto& row : m) flat.insert(flat.end(), row.begin(), row.end());
    return scale_matrix(flat, m.front().size());
  };
  for (Shape shape : {Shape::dense, Shape::sparse, Shape::rank_deficient, Shape::seventeen_digits}) {
    for (int trial = 0; trial < 12; ++trial) {
      const std::size_t n = 1 + trial % 6;
      const R a = maker.matrix(shape, n, n), b = maker.matrix(shape, n, 2);
      const ScriptValue A = exact_matrix(a);
      // Stands before the solve so that singular matrices, which are skipped further down, have
      // their rank compared as well.
      EXPECT_EQ(exact_rank_scaled(scaled(a)).value(), static_cast<std::size_t>(compute_exact_rank(A).value().as_int()))
          << repr(A);
      const ov::ScriptResultOf<ScaledMatrix> x = solve_exact_scaled(scaled(a), scaled(b));
      const ScriptResult inverse = invert_exact_matrix(A);
      ASSERT_EQ(x.ok(), inverse.ok()) << repr(A);
      if (!x.ok()) {
        EXPECT_EQ(x.error(), inverse.error());
        continue;
      }
      R X(n, std::vector<Rational>(2));
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < 2; ++j) X[i][j] = Rational(x.value().at(i, j), x.value().den);
      for (auto& row : X)
        for (Rational& q : row) q.canonicalize();
      // Multiplying back checks the solution without a second solver, for both right-hand columns
      // at once.
      EXPECT_EQ(product(a, X), b) << repr(A);
    }
  }
}

// Under every step limit up to a kernel's whole charge, the fraction-free path stops
// where the operators stop: same error, same steps counted.
TEST(ExactKernelProperties, EveryWorkLimitStopsBothPathsAlike) {
  MatrixMaker maker;
  for (Shape shape : {Shape::sparse, Shape::dense}) {
    const auto [fast, mixed] = both_paths(maker.matrix(shape, 4, 4));
    for (std::size_t k = 0; k < std::size(kMatrixKernels); ++k) {
      const auto& [name, kernel] = kMatrixKernels[k];
      // The full charge of the operator path, measured without a limit of its own. The loop
      // includes it, so the last round grants everything the operators used.
      const std::uint64_t total = run_counted(kOperatorKernels[k], mixed).second;
      for (std::uint64_t allowed = 0; allowed <= total; ++allowed) {
        std::pair<ov::ScriptResult, std::uint64_t> outcomes[2] = {{ScriptValue::none(), 0}, {ScriptValue::none(), 0}};
        for (int path = 0; path < 2; ++path) {
          // Set anew for each path from the current count, because the first path has already
          // moved the counter; a limit shared by both would leave the second one fewer steps.
          ov::StepLimitGuard guard(ov::step_budget().step_count + allowed);
          outcomes[path] = path == 0 ? run_counted(kernel, fast) : run_counted(kOperatorKernels[k], mixed);
        }
        expect_same_outcome(outcomes[0].first, outcomes[1].first, std::string(name) + " within " + std::to_string(allowed));
        EXPECT_EQ(outcomes[0].second, outcomes[1].second) << name << " within " << allowed;
      }
    }
  }
}

// The kernels take Fractions only: any other entry, or rows of unequal length, is a
// caller's defect. The oracle follows the runtime's rules instead: Int / Int is a Float
// quotient, so an Int matrix reduces to Floats.
TEST(ExactKernels, EntriesOtherThanFractionsAreRefused) {
  const ScriptValue ints = L({L({I(2), I(4)}), L({I(1), I(3)})});
  const ScriptValue ragged = L({L({F(1, 1), F(2, 1)}), L({F(3, 1)})});
  for (const ScriptValue& m : {ints, ragged, L({L({S("a")})})}) {
    for (const auto& [name, kernel] : kMatrixKernels) {
      auto r = kernel(m);
      ASSERT_FALSE(r.ok()) << name << " " << repr(m);
      EXPECT_EQ(r.error().kind(), ov::ErrorKind::Type) << name << " " << repr(m);
    }
  }
  // Worked by hand: row 0 over 2 is [1.0, 2.0], row 1 minus it is [0.0, 1.0], and clearing the 2.0
  // above leaves the identity in Floats.
  auto r = oracle::rref(ints);
  ASSERT_TRUE(r.ok()) << error_text(r);
  EXPECT_EQ(repr(ov::tuple_box(r.value()).items[0]), "[[1.0, 0.0], [0.0, 1.0]]");
}

}  // namespace
}  // namespace la
