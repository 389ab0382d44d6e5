// The Gauss-Legendre node kernel: exact small cases, and for every n it serves the
// properties the rule's check depends on: ascending nodes, bitwise symmetry, and
// moments integrated exactly up to degree 2n - 1.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "la/gauss_legendre.hpp"
#include "la_test_values.hpp"
#include "ov/builtins.hpp"
#include "ov/ops.hpp"

namespace la {
namespace {

using namespace la::test;

// The weight at an index belongs to the node at the same index.
struct Rule {
  std::vector<double> nodes, weights;
};

// ASSERT_TRUE needs a void function, so a failure is only recorded here and the vectors come back
// as the kernel left them.
Rule rule_of(std::int64_t n) {
  Rule r;
  const auto status = gauss_legendre_nodes(n, r.nodes, r.weights);
  EXPECT_TRUE(status.ok()) << n;
  return r;
}

TEST(GaussLegendreNodes, SmallRules) {
  const Rule one = rule_of(1);
  EXPECT_EQ(one.nodes, std::vector<double>{0.0});
  EXPECT_EQ(one.weights, std::vector<double>{2.0});
  // -0.0 compares equal to 0.0, so the sign needs its own check.
  EXPECT_FALSE(std::signbit(one.nodes[0]));

  const Rule two = rule_of(2);
  ASSERT_EQ(two.nodes.size(), 2u);
  EXPECT_NEAR(two.nodes[1], 1.0 / std::sqrt(3.0), 4e-16);
  // The value may be off by rounding, but the two halves must mirror each other exactly.
  EXPECT_EQ(two.nodes[0], -two.nodes[1]);
  EXPECT_NEAR(two.weights[0], 1.0, 4e-16);
  EXPECT_EQ(two.weights[0], two.weights[1]);

  const Rule three = rule_of(3);
  ASSERT_EQ(three.nodes.size(), 3u);
  EXPECT_EQ(three.nodes[1], 0.0);
  EXPECT_FALSE(std::signbit(three.nodes[1]));
  EXPECT_NEAR(three.nodes[2], std::sqrt(0.6), 4e-16);
  EXPECT_NEAR(three.weights[0], 5.0 / 9.0, 4e-16);
  EXPECT_NEAR(three.weights[1], 8.0 / 9.0, 4e-16);

  // Zero points is a valid request that succeeds with an empty rule.
  const Rule none = rule_of(0);
  EXPECT_TRUE(none.nodes.empty());
  EXPECT_TRUE(none.weights.empty());
}

TEST(GaussLegendreNodes, EveryRuleIsSymmetricAscendingAndExact) {
  for (std::int64_t n = 1; n <= 40; ++n) {
    SCOPED_TRACE(n);
    const Rule r = rule_of(n);
    // The sizes are asserted first because the checks below index both vectors and read the front
    // and back nodes.
    ASSERT_EQ(r.nodes.size(), static_cast<std::size_t>(n));
    ASSERT_EQ(r.weights.size(), static_cast<std::size_t>(n));
    for (std::size_t i = 1; i < r.nodes.size(); ++i) EXPECT_LT(r.nodes[i - 1], r.nodes[i]);
    // For n = 5 this pairs 0 with 4 and 1 with 3. The middle node has no partner; the k = 1 moment
    // below holds it at zero.
    for (std::size_t i = 0; i < r.nodes.size() / 2; ++i) {
      const std::size_t j = r.nodes.size() - 1 - i;
      EXPECT_EQ(r.nodes[i], -r.nodes[j]);
      EXPECT_EQ(r.weights[i], r.weights[j]);
    }
    // The nodes ascend, so checking the two ends places all of them strictly inside (-1, 1).
    EXPECT_GT(r.nodes.front(), -1.0);
    EXPECT_LT(r.nodes.back(), 1.0);
    // Every moment up to 2n - 1; the odd ones cancel to exactly 0.0.
    for (std::int64_t k = 0; k < 2 * n; ++k) {
      std::vector<double> terms;
      for (std::size_t i = 0; i < r.nodes.size(); ++i) terms.push_back(r.weights[i] * std::pow(r.nodes[i], k));
      // Mirrored odd terms cancel exactly only if the sum is rounded once; a running sum could
      // leave a small residue.
      const double moment = ov::fsum_doubles(terms);
      if (k % 2 != 0) {
        EXPECT_EQ(moment, 0.0) << "k " << k;
      } else {
        // The integral of x^k over [-1, 1] is 2 / (k + 1) for even k. The tolerance shrinks with
        // it: at k = 78 the moment is about 0.025 and the allowed error about 5e-16.
        EXPECT_NEAR(moment, 2.0 / static_cast<double>(k + 1), 2e-14 * 2.0 / static_cast<double>(k + 1)) << "k " << k;
      }
    }
  }
}

TEST(GaussLegendreNodes, ScriptValueFormAndItsRefusals) {
  const auto two = compute_gauss_legendre_nodes(I(2));
  ASSERT_TRUE(two.ok());
  const Rule direct = rule_of(2);
  EXPECT_EQ(repr(two.value()), repr(T({ov::value_new_float_list(direct.nodes), ov::value_new_float_list(direct.weights)})));

  // A float is refused even when its value is whole.
  const auto from_float = compute_gauss_legendre_nodes(D(2.0));
  ASSERT_FALSE(from_float.ok());
  EXPECT_EQ(from_float.error().kind(), ov::ErrorKind::Type);
}

TEST(GaussLegendreNodes, StopsAtTheWorkLimit) {
  // Fifty further steps are too few for a 40-point rule, so the kernel must stop with an error;
  // the vectors are not examined afterwards.
  ov::StepLimitGuard guard(ov::step_budget().step_count + 50);
  std::vector<double> nodes, weights;
  const auto status = gauss_legendre_nodes(40, nodes, weights);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind(), ov::ErrorKind::Unsupported);
  EXPECT_EQ(status.error().message(), "work limit");
}

}  // namespace
}  // namespace la
