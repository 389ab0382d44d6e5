/*
 * Pins the distance of a matrix from the identity as the largest absolute entry of the difference,
 * and the ways that measurement ends in NaN or in an error.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "la/reconstruction_residual.hpp"
#include "la_test_values.hpp"

namespace la {
namespace {

using namespace la::test;

TEST(ReconstructionResidual, NaNIsNeverSmall) {
  // A NaN anywhere wins over a later finite difference, and over an earlier one.
  EXPECT_TRUE(std::isnan(as_double(compute_identity_deviation(float_matrix({{kNaN, 0.0}, {0.0, 5.0}})))));
  EXPECT_TRUE(std::isnan(as_double(compute_identity_deviation(float_matrix({{1.0, 0.0}, {0.0, kNaN}})))));
}

TEST(ReconstructionResidual, IdentityDeviation) {
  EXPECT_EQ(as_double(compute_identity_deviation(float_matrix({{1.0, 0.0}, {0.0, 1.0}}))), 0.0);
  // The differences are 0, 0.25, 0 and 0.5, so the largest, 0.5, is the result; a sum would give
  // 0.75.
  EXPECT_EQ(as_double(compute_identity_deviation(float_matrix({{1.0, -0.25}, {0.0, 0.5}}))), 0.5);
  EXPECT_EQ(as_double(compute_identity_deviation(float_matrix({{0.0, 1.0}, {1.0, 0.0}}))), 1.0);
}

TEST(ReconstructionResidual, MalformedArgumentsAreErrors) {
  // A bare number, a flat list and a text entry each give a failed result, not a residual.
  EXPECT_FALSE(compute_identity_deviation(D(1.0)).ok());
  EXPECT_FALSE(compute_identity_deviation(L({D(1.0)})).ok());
  EXPECT_FALSE(compute_identity_deviation(L({L({S("x")})})).ok());
}

}  // namespace
}  // namespace la
