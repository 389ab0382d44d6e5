#include <gtest/gtest.h>

#include <cmath>

#include "la/reconstruction_residual.hpp"
#include "la_test_values.hpp"

namespace la {
namespace {

using namespace la::test;

TEST(ReconstructionResidual, LargestDifferenceOfThePairedEntries) {
  struct Case {
    ScriptValue P, A;
    double expected;
  } cases[] = {
      {float_matrix({{3.0, 0.5}, {4.0, 0.0}}), float_matrix({{3.0, 0.0}, {4.0, 0.0}}), 0.5},
      {float_matrix({{0.25}}), float_matrix({{0.5}}), 0.25},
      // Differences far below 1 and far above it keep their size.
      {float_matrix({{0.0, 0.0}}), float_matrix({{3e-200, 4e-200}}), 4e-200},
      {float_matrix({{3e200, 4e200}}), float_matrix({{3e200, 4e200}}), 0.0},
      {float_matrix({{0.0}}), float_matrix({{0.0}}), 0.0},
      {float_matrix({{1e-300}}), float_matrix({{0.0}}), 1e-300},
      // Pairs stop at the shorter side.
      {float_matrix({{1.0, 2.0}}), float_matrix({{1.0, 2.0}, {9.0, 9.0}}), 0.0},
      {float_matrix({{1.0, 2.0, 7.0}}), float_matrix({{1.0, 2.0}}), 0.0},
      {L({L({I(1), F(1, 2)})}), float_matrix({{1.0, 0.5}}), 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(as_double(compute_max_abs_difference(c.P, c.A)), c.expected);
}

TEST(ReconstructionResidual, NaNIsNeverSmall) {
  // A NaN anywhere wins over a later finite difference, and over an earlier one.
  EXPECT_TRUE(std::isnan(as_double(compute_max_abs_difference(float_matrix({{kNaN, 1.0}}), float_matrix({{0.0, 5.0}})))));
  EXPECT_TRUE(std::isnan(as_double(compute_max_abs_difference(float_matrix({{9.0, kNaN}}), float_matrix({{0.0, 0.0}})))));
  EXPECT_TRUE(std::isnan(as_double(compute_identity_deviation(float_matrix({{1.0, 0.0}, {0.0, kNaN}})))));
}

TEST(ReconstructionResidual, IdentityDeviation) {
  EXPECT_EQ(as_double(compute_identity_deviation(float_matrix({{1.0, 0.0}, {0.0, 1.0}}))), 0.0);
  EXPECT_EQ(as_double(compute_identity_deviation(float_matrix({{1.0, -0.25}, {0.0, 0.5}}))), 0.5);
  EXPECT_EQ(as_double(compute_identity_deviation(float_matrix({{0.0, 1.0}, {1.0, 0.0}}))), 1.0);
}

TEST(ReconstructionResidual, MalformedArgumentsAreErrors) {
  EXPECT_FALSE(compute_max_abs_difference(D(1.0), float_matrix({{1.0}})).ok());
  EXPECT_FALSE(compute_max_abs_difference(L({D(1.0)}), float_matrix({{1.0}})).ok());
  EXPECT_FALSE(compute_identity_deviation(L({L({S("x")})})).ok());
}

}  // namespace
}  // namespace la
