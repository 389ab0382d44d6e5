// The sign convention of unit eigenvectors: the first entry of largest magnitude is
// positive, within a tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "la_test_values.hpp"
#include "procedures/eigenvalues/sign_convention.hpp"

namespace la {
namespace sign_convention_test {

using namespace la::test;

ScriptValue C(double re, double im) { return ScriptValue::from_complex(re, im); }

// Each vector goes through both functions. In the table, holds is true exactly where the expected
// text equals the input, so the two must agree on what needs flipping.
TEST(SignConvention, FirstLargestEntryIsPositive) {
  struct Case {
    const char* what;
    ScriptValue v;
    // Relative for large entries: 999.9999995 is 5e-7 below 1000, more than 1e-9 but within 1e-9 x
    // 1000 = 1e-6, so the first entry decides and stays positive.
    double tol;
    // Compared as text, so a change of number kind shows too: 3 is not 3.0.
    const char* expected;
    bool holds;  // whether v already follows the convention
  } cases[] = {
      {"negative pivot", L({D(0.6), D(-0.8)}), 1e-9, "[-0.6, 0.8]", false},
      {"first within the tolerance decides", L({D(-0.7071067811865475), D(0.7071067811865476)}), 1e-9,
       "[0.7071067811865475, -0.7071067811865476]", false},
      {"no tolerance: the strictly largest decides", L({D(-0.7071067811865475), D(0.7071067811865476)}), 0,
       "[-0.7071067811865475, 0.7071067811865476]", true},
      {"already signed", L({D(0.7071067811865476), D(-0.7071067811865475)}), 1e-9,
       "[0.7071067811865476, -0.7071067811865475]", true},
      {"zero vector", L({D(0.0), D(0.0)}), 1e-9, "[0.0, 0.0]", true},
      {"empty", L({}), 1e-9, "[]", true},
      {"ints keep their kind", L({I(-3), I(1)}), 1e-9, "[3, -1]", false},
      {"complex pivot with negative real part", L({C(-2, 1), I(1)}), 1e-9, "[(2-1j), -1]", false},
      {"imaginary pivot has no sign", L({C(0, -1), I(1)}), 1e-9, "[-1j, 1]", true},
      {"an infinity leaves it unchanged", L({D(-1), D(kInf)}), 1e-9, "[-1.0, inf]", true},
      {"tolerance scales above 1", L({D(999.9999995), D(-1000)}), 1e-9, "[999.9999995, -1000.0]", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = normalize_eigenvector_sign(c.v, c.tol);
    // Stops the whole test on an error, before the value is read below.
    ASSERT_TRUE(r.ok()) << error_text(r);
    EXPECT_EQ(repr(r.value()), c.expected);
    EXPECT_EQ(has_sign_convention(c.v, c.tol).value().as_bool(), c.holds);
  }
  // A NaN gives false, not an error, whereas the infinity in the table gives true.
  EXPECT_FALSE(has_sign_convention(L({D(kNaN), D(1)}), 1e-9).value().as_bool());
  EXPECT_EQ(error_text(normalize_eigenvector_sign(L({S("x")}), 1e-9)), "unsupported operand for complex");
  // The in-place form on plain doubles. Negation is exact, so the entries are compared without a
  // tolerance.
  std::vector<double> v{0.6, -0.8};
  apply_sign_convention(v, kSignTolerance);
  EXPECT_EQ(v, (std::vector<double>{-0.6, 0.8}));
}

}  // namespace sign_convention_test
}  // namespace la
