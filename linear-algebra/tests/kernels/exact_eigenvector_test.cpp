// The eigenvector of a simple eigenvalue of an exact matrix, every entry its nearest
// double however small beside the largest, whether it comes as a polynomial in the
// eigenvalue (where the matrix's integers are short) or by inverse iteration on the exact
// entries at rising precision (the same matrix times 1e40, whose integers are not).
#include "la/exact_eigenvector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "la/exact_traces.hpp"
#include "la/extreme_real_root.hpp"
#include "la/isolated_root.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/scaled_integers.hpp"
#include "ov/value.hpp"

namespace la {
namespace {

// The matrix as the program reads it: each double as its shortest decimal.
ScaledMatrix exact_of(const std::vector<std::vector<double>>& rows) {
  std::vector<ov::ScriptValue> values;
  for (const auto& row : rows) values.push_back(ov::value_new_float_list(row));
  return scaled_integer_matrix(ov::value_new_list(std::move(values))).value();
}

// det(x I - E), highest power first.
std::vector<ov::Rational> polynomial_of(const ScaledMatrix& E) {
  return newton_coefficients(exact_power_traces(E, E.rows).value()).value();
}

// The eigenvalue of p nearest to `value` (0, or within 2^-40 of it), held alone in an
// interval about it.
IsolatedRoot eigenvalue_near(const std::vector<ov::Rational>& p, const ov::Rational& value) {
  const std::vector<ov::ExactInt> P = scale_to_integers(p).nums;
  if (integer_polynomial_sign(P, value).value() == 0) return IsolatedRoot{value, value};
  ov::Rational width = sgn(value) == 0 ? ov::Rational(1) : ov::Rational(abs(value));
  mpq_div_2exp(width.get_mpq_t(), width.get_mpq_t(), sgn(value) == 0 ? 1000 : 40);
  IsolatedRoot root{value - width, value + width};
  EXPECT_EQ(integer_polynomial_sign(P, root.lo).value() * integer_polynomial_sign(P, root.hi).value(), -1)
      << "no eigenvalue near " << value.get_str();
  return root;
}

// E times 10^40, exactly.
ScaledMatrix scaled_up(ScaledMatrix E) {
  const ov::ExactInt factor("1" + std::string(40, '0'));
  for (ov::ExactInt& x : E.nums) x *= factor;
  return E;
}

// v up to sign.
std::vector<double> signed_as(std::vector<double> v, const std::vector<double>& like) {
  double dot = 0;
  for (std::size_t i = 0; i < v.size(); ++i) dot += v[i] * like[i];
  if (dot < 0) {
    for (double& x : v) x = -x;
  }
  return v;
}

TEST(ExactEigenvector, EveryEntryTheNearestDouble) {
  const double r2 = std::sqrt(0.5);
  const double golden = (5 + std::sqrt(5.0)) / 2;  // of [[2, 1], [1, 3]]
  const std::vector<std::vector<double>> graded4 = {{24.375, 5.5375e79, 2.425e28, 8.4875e19},
                                                    {0, -2.5, 0, 0},
                                                    {2.1825e-25, 4.7475e53, 200, 7.0875e-07},
                                                    {-7.275e-17, -1.5825e62, -6.75e10, -238.75}};
  struct Case {
    const char* what;
    std::vector<std::vector<double>> A;
    double sigma;
    std::vector<double> start;
    std::vector<double> expected;
  } cases[] = {
      {"an exact eigenvalue: the null vector", {{2, 1}, {1, 2}}, 3, {1, 0.9}, {r2, r2}},
      {"an eigenvector with an exact 0", {{2, 0, 1}, {0, 5, 0}, {1, 0, 2}}, 1, {0.7, 1e-3, -0.7}, {r2, 0, -r2}},
      {"an irrational eigenvalue", {{2, 1}, {1, 3}}, golden, {0.5, 0.9}, {0.5257311121191336, 0.8506508083520399}},
      {"an eigenvalue of exactly 0", {{0, 0}, {0, 2e-8}}, 0, {}, {1, 0}},
      {"beside an eigenvalue of 0", {{0, 0}, {0, 2e-8}}, 2e-8, {}, {0, 1}},
      {"a singular block", {{4, 2, 0}, {2, 1, 0}, {0, 0, 1e9}}, 0, {}, {-0.4472135954999579, 0.8944271909999159, 0}},
      // [[4, 1], [2, 3]] graded by (1, 1e150): 5 with (1e-150, 1).
      {"a graded matrix's small entry", {{4, 1e-150}, {2e150, 3}}, 5, {}, {1e-150, 1}},
      {"a graded matrix's small entry lost in the start", {{4, 1e-150}, {2e150, 3}}, 5, {0, 1}, {1e-150, 1}},
      // Eigenvalues 0.125, -12 and -2.5 twice: -12 has (1, 0, 9e-27, -3e-18) exactly.
      {"a graded 4 x 4 with an exact 0", graded4, -12, {1, 1, 1, 1}, {1, 0, 9e-27, -3e-18}},
      {"a graded 4 x 4 from a start right beside its length", graded4, -12, {1, -3.26e-95, 9.000000000000008e-27, -3e-18},
       {1, 0, 9e-27, -3e-18}},
  };
  for (const Case& c : cases) {
    for (const bool polynomial : {true, false}) {
      const ScaledMatrix E = polynomial ? exact_of(c.A) : scaled_up(exact_of(c.A));
      const std::vector<ov::Rational> p = polynomial_of(E);
      const ov::Rational sigma = ov::Rational(c.sigma) * (polynomial ? ov::Rational(1) : ov::Rational(ov::ExactInt("1" + std::string(40, '0'))));
      const auto v = exact_eigenvector(E, p, eigenvalue_near(p, sigma), c.start);
      ASSERT_TRUE(v.ok()) << c.what;
      ASSERT_TRUE(v.value().has_value()) << c.what << (polynomial ? " (polynomial)" : " (iteration)");
      const std::vector<double> got = signed_as(*v.value(), c.expected);
      EXPECT_EQ(got, c.expected) << c.what << (polynomial ? " (polynomial)" : " (iteration)");
    }
  }
}

// Entries at the ends of the double range, the eigenvalue held in the cell of its double
// as the iterations hold it, and a start from the doubles that has no part along the
// eigenvector, or one that only rounding gives (another eigenvalue's vector, or a
// mixture of the two vectors of eigenvalues 2 +- 1.7e-310), or that lacks an entry far
// below the rounding of the first precisions.
TEST(ExactEigenvector, FromAStartThatMissesIt) {
  const double r2 = std::sqrt(0.5);
  struct Case {
    const char* what;
    std::vector<std::vector<double>> A;
    double seed;
    bool largest;
    std::vector<double> start;
    std::vector<double> expected;
  } cases[] = {
      {"triangular, the start in the span of the other vectors",
       {{-1e308, 5e-324, 3e-310, 1e-300}, {0, -1, 1, 0}, {0, 0, 1, 5e-324}, {0, 0, 0, 1e-310}}, 1e-310, false, {0, r2, r2, 0},
       {0, -5e-324, -5e-324, 1}},
      {"triangular, the start another eigenvalue's vector",
       {{0.5, 1e-310, 1, 0.5}, {0, -1, -1e308, -1e308}, {0, 0, -1e308, -1e308}, {0, 0, 0, 1}}, 0.5, false, {0, 1, 0, 0},
       {1, 0, 0, 0}},
      {"an entry below the start's doubles",
       {{0, 0, 8.98846567431158e307}, {-1, 0, 0}, {8.98846567431158e307, 1.7976931348623157e308, 1e308}}, 1.9999999999999996,
       false, {0.8944271909999159, -0.447213595499958, 0}, {0.8944271909999159, -0.447213595499958, 1.99016656103194e-308}},
      {"two eigenvalues 3.4e-310 apart, the start near neither's vector",
       {{2, 1e-310, 3e-310}, {0, 2, 2}, {3e-310, 0, 1e-310}}, 2, true, {1, 7.175562584779906e-104, 1.5e-310},
       {0.5, 0.8660254037844386, 7.5e-311}},
      {"a subnormal entry beside entries near 1",
       {{1e-310, 0.5, -1e-310, -1, 2}, {-1, 0.5, 1, 1e-300, -3}, {0, 0, -1e-310, 3e-310, -1}, {0, 0, 0, -1e-310, 2.5e-320},
        {-3, 0, 1, 2, 3e-310}},
       -1e-310, false, {0.21320071635561044, 0.8528028654224418, -0.21320071635561044, 0.4264014327112209, 0},
       {0.21320071635561044, 0.8528028654224418, -0.21320071635561044, 0.4264014327112209, 1.27920429813366e-310}},
      {"a graded symmetric matrix's entry of 1e-275",
       {{3.0000000000000002e50, 5e100, -3.0000000000000002e-25}, {5e100, -4e150, -5e25}, {-3.0000000000000002e-25, -5e25, -7e-100}},
       -1e-99, false, {1e-75, 0, 1}, {1e-75, -1.3513513513513513e-275, 1}},
  };
  for (const Case& c : cases) {
    const ScaledMatrix E = exact_of(c.A);
    const std::vector<ov::Rational> p = polynomial_of(E);
    const auto lambda = extreme_real_root(p, c.seed, c.largest);
    ASSERT_TRUE(lambda.ok()) << c.what;
    ASSERT_EQ(lambda.value().verdict, ExtremeVerdict::Single) << c.what;
    const auto v = exact_eigenvector(E, p, lambda.value().root, c.start);
    ASSERT_TRUE(v.ok()) << c.what;
    ASSERT_TRUE(v.value().has_value()) << c.what;
    EXPECT_EQ(signed_as(*v.value(), c.expected), c.expected) << c.what;
  }
}

TEST(ExactEigenvector, NoEntryIsNegativeZero) {
  const ScaledMatrix E = exact_of({{1, 0, 0}, {0, 2, 0}, {0, 0, 3}});
  const std::vector<ov::Rational> p = polynomial_of(E);
  const auto v = exact_eigenvector(E, p, eigenvalue_near(p, ov::Rational(2)), std::vector<double>{0.5, 0.5, 0.5});
  ASSERT_TRUE(v.ok());
  ASSERT_TRUE(v.value().has_value());
  const std::vector<double>& got = *v.value();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(std::fabs(got[1]), 1.0);
  for (std::size_t i : {0, 2}) {
    EXPECT_EQ(got[i], 0.0) << i;
    EXPECT_FALSE(std::signbit(got[i])) << i;
  }
}

TEST(ExactEigenvector, NothingWhereTheEigenvectorsSpanMoreThanALine) {
  // 2 is an eigenvalue of the identity's double with a plane of eigenvectors.
  const ScaledMatrix E = exact_of({{2, 0}, {0, 2}});
  const auto v = exact_eigenvector(E, polynomial_of(E), IsolatedRoot{ov::Rational(2), ov::Rational(2)}, std::vector<double>{1, 1});
  ASSERT_TRUE(v.ok());
  EXPECT_FALSE(v.value().has_value());
}

}  // namespace
}  // namespace la
