// What the exact matrix is proved to have: a repeated eigenvalue.
#include <gtest/gtest.h>

#include <cmath>

#include "la_test_values.hpp"
#include "procedures/eigenvalues/exact_spectrum.hpp"

namespace la {
namespace exact_spectrum_test {

using namespace la::test;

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

}  // namespace exact_spectrum_test
}  // namespace la
