// What the exact matrix is proved to have: a repeated eigenvalue, no single extreme
// real eigenvalue.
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

}  // namespace exact_spectrum_test
}  // namespace la
