// Rationals over one denominator: the two conversions of a matrix (all entries over one
// denominator, or each row over its own), the unreduced sum of quotients, the rounding
// of a quotient with a denominator of either sign, and the product of two scaled
// matrices. The expected integers and doubles were worked out with Python's fractions
// (whose int / int division rounds correctly), or are closed forms of IEEE rounding.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "la/scaled_integers.hpp"
#include "la_test_values.hpp"

namespace la {
namespace {

using namespace la::test;
using ov::ExactInt;

// "p/q", a whole number or a decimal such as "-0.07", exactly.
Rational exact(const std::string& text) {
  const std::size_t point = text.find('.');
  if (point == std::string::npos) {
    Rational q(text, 10);
    q.canonicalize();
    return q;
  }
  const std::string digits = text.substr(0, point) + text.substr(point + 1);
  ExactInt scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(text.size() - point - 1));
  Rational q(ExactInt(digits, 10), scale);
  q.canonicalize();
  return q;
}

std::vector<ExactInt> integers(const std::vector<std::string>& texts) {
  std::vector<ExactInt> out;
  for (const std::string& t : texts) out.emplace_back(t, 10);
  return out;
}

struct ConversionCase {
  const char* name;
  std::vector<std::vector<std::string>> rows;
  const char* matrix_den;                       // the one denominator of every entry
  std::vector<std::string> matrix_nums;         // row by row
  std::vector<std::vector<std::string>> row_nums;  // each row times its own least common denominator
};

TEST(ScaledIntegers, MatrixAndRowConversions) {
  const ConversionCase cases[] = {
      {"negative decimals", {{"-0.5", "0.25"}, {"1.5", "-2"}}, "4", {"-2", "1", "6", "-8"}, {{"-2", "1"}, {"3", "-4"}}},
      {"a zero row", {{"0", "0", "0"}, {"0.3", "-0.07", "2"}}, "100", {"0", "0", "0", "30", "-7", "200"},
       {{"0", "0", "0"}, {"30", "-7", "200"}}},
      {"denominators not powers of ten", {{"1/3", "-2/7"}, {"5/6", "1/14"}}, "42", {"14", "-12", "35", "3"},
       {{"7", "-6"}, {"35", "3"}}},
      {"17-digit decimals",
       {{"0.12345678901234567", "-98765432109876.543"}, {"12345678901234567", "0.5"}},
       "100000000000000000",
       {"12345678901234567", "-9876543210987654300000000000000", "1234567890123456700000000000000000",
        "50000000000000000"},
       {{"12345678901234567", "-9876543210987654300000000000000"}, {"24691357802469134", "1"}}},
      {"one row", {{"2.5", "-1/3", "7"}}, "6", {"15", "-2", "42"}, {{"15", "-2", "42"}}},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t cols = c.rows[0].size();
    std::vector<Rational> values;
    for (const auto& row : c.rows) {
      for (const std::string& x : row) values.push_back(exact(x));
    }
    const ScaledMatrix whole = scale_matrix(values, cols);
    EXPECT_EQ(whole.rows, c.rows.size());
    EXPECT_EQ(whole.cols, cols);
    EXPECT_EQ(whole.den, ExactInt(c.matrix_den, 10));
    EXPECT_EQ(whole.nums, integers(c.matrix_nums));

    const ScaledMatrix by_rows = scale_matrix_rows(values, cols);
    EXPECT_EQ(by_rows.rows, c.rows.size());
    EXPECT_EQ(by_rows.den, 1);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const std::vector<ExactInt> row(by_rows.nums.begin() + static_cast<std::ptrdiff_t>(i * cols),
                                      by_rows.nums.begin() + static_cast<std::ptrdiff_t>((i + 1) * cols));
      EXPECT_EQ(row, integers(c.row_nums[i])) << "row " << i;
    }
  }
}

TEST(ScaledIntegers, NumberRowsRefuseWhatIsNoMatrixOfNumbers) {
  const struct {
    const char* name;
    ScriptValue rows;
    std::size_t cols;
    bool exact_cols;
    ov::ErrorKind kind;
    const char* message;
  } cases[] = {
      {"not a list", D(1.0), 1, false, ov::ErrorKind::Type, "object is not iterable"},
      {"a row that is no list", L({floats({1.0}), D(2.0)}), 1, false, ov::ErrorKind::Type, "object is not iterable"},
      {"a short row", L({floats({1.0, 2.0}), floats({3.0})}), 2, false, ov::ErrorKind::Index, ""},
      {"a long row where the length is exact", L({floats({1.0, 2.0, 3.0})}), 2, true, ov::ErrorKind::Index, ""},
      {"NaN", L({floats({1.0, kNaN})}), 2, false, ov::ErrorKind::Value, "A must contain finite real numbers"},
      {"a Bool", L({L({ScriptValue::from_bool(true)})}), 1, false, ov::ErrorKind::Value, "A must contain finite real numbers"},
  };
  for (const auto& c : cases) {
    const auto r = scale_number_rows(c.rows, c.cols, "A", c.exact_cols);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().kind(), c.kind) << c.name;
    EXPECT_EQ(r.error().message(), c.message) << c.name;
  }
  // A long row is read up to `cols` where the length is not exact; Floats count as
  // their shortest decimal text.
  const auto m = scale_number_rows(L({floats({0.1, 2.0, 99.0}), L({I(3), D(-0.25)})}), 2, "A", false);
  ASSERT_TRUE(m.ok()) << error_text(m);
  EXPECT_EQ(m.value().den, 20);
  EXPECT_EQ(m.value().nums, integers({"2", "40", "60", "-5"}));
}

TEST(ScaledIntegers, SumOfQuotientsKeepsEveryDenominator) {
  const struct {
    const char* name;
    std::vector<long> nums, dens;
    Rational sum;
  } cases[] = {
      {"empty", {}, {}, Rational(0)},
      {"one term with a negative denominator", {3}, {-4}, Rational(-3, 4)},
      {"three terms", {1, 1, 1}, {2, 3, 6}, Rational(1)},
      {"five terms of both signs", {-1, 2, -7, 1, 4}, {-3, 5, 9, 1, -11}, Rational(293, 495)},
  };
  for (const auto& c : cases) {
    std::vector<ExactInt> nums(c.nums.begin(), c.nums.end()), dens(c.dens.begin(), c.dens.end());
    ExactInt n, d;
    sum_quotients(nums, dens, n, d);
    ExactInt product = 1;
    for (long x : c.dens) product *= x;
    EXPECT_EQ(d, product) << c.name;  // nothing reduced, signs kept
    EXPECT_EQ(n * c.sum.get_den(), c.sum.get_num() * d) << c.name;
  }
}

TEST(ScaledIntegers, SignedQuotientRoundsToNearest) {
  const ExactInt two53 = int_power(2, 53), two1024 = int_power(2, 1024);
  const struct {
    const char* name;
    ExactInt n, d;
    double expected;
  } cases[] = {
      {"a tie rounds to even, down", two53 + 1, 1, 0x1p53},
      {"a tie rounds to even, up", two53 + 3, 1, 0x1.0000000000002p53},
      {"both signs negative", -(two53 + 1), -1, 0x1p53},
      {"a negative denominator", two53 + 1, -1, -0x1p53},
      {"a tie over an unreduced denominator", 2 * two53 + 2, 2, 0x1p53},
      {"half the least subnormal is a tie to zero", 1, int_power(2, 1075), 0.0},
      {"three quarters of the least subnormal", 3, int_power(2, 1076), 0x1p-1074},
      {"a tie between subnormals", 3, int_power(2, 1075), 0x1p-1073},
      {"a subnormal from a decimal", 1, int_power(10, 310), 0x0.012688b70e62bp-1022},
      {"a subnormal over a negative denominator", -7, -3 * int_power(10, 320), 0x0.0000000001273p-1022},
      {"a negative quotient below the subnormals", -1, int_power(10, 400), -0.0},
      {"just below the overflow tie", two1024 - int_power(2, 970) - 1, 1, DBL_MAX},
      {"the overflow tie", two1024 - int_power(2, 970), 1, INFINITY},
      {"an overflowing quotient below zero", int_power(2, 1025), -1, -INFINITY},
      {"a numerator past the range, a finite quotient", two1024, -3, -0x1.5555555555555p1022},
      {"a plain quotient", 10, -4, -2.5},
      {"zero over a negative denominator", 0, -5, 0.0},
  };
  for (const auto& c : cases) {
    const double x = signed_quotient_to_float(c.n, c.d);
    EXPECT_EQ(std::memcmp(&x, &c.expected, sizeof x), 0) << c.name << ": " << x;
  }
}

// The rounding an exact path shows its integers over a denominator by: each quotient as
// the one above rounds it, whether a numerator and a positive denominator of at most 53
// bits take the division of doubles or not, and a nonzero numerator that rounds to 0
// noted. A note once made stays.
TEST(ScaledIntegers, NearestDoublesNoteWhatRoundsToZero) {
  const ExactInt two53 = int_power(2, 53);
  const struct {
    const char* name;
    ExactInt n, d;
    double expected;
    bool rounded_to_zero;
  } cases[] = {
      {"a third, by the division", 1, 3, 0x1.5555555555555p-2, false},
      {"a negative third, by the division", -1, 3, -0x1.5555555555555p-2, false},
      {"53 bits over 2 bits", two53 - 1, 3, 0x1.5555555555555p+51, false},
      {"53 bits over 53 bits", -(two53 - 1), two53 - 3, -0x1.0000000000001p+0, false},
      {"54 bits, a tie to even", two53 + 1, 1, 0x1p53, false},
      {"over a long denominator", 7, int_power(10, 20), 0x1.4a90ceafff9dfp-64, false},
      {"half the least subnormal rounds to 0", 1, int_power(2, 1075), 0.0, true},
      {"three quarters of the least subnormal", 3, int_power(2, 1076), 0x1p-1074, false},
      {"a negative quotient below the subnormals", -1, int_power(10, 400), -0.0, true},
      {"a negative denominator", 10, -4, -2.5, false},
      {"zero over a positive denominator", 0, 7, 0.0, false},
      {"zero over a negative denominator", 0, -5, 0.0, false},
  };
  for (const auto& c : cases) {
    bool single = false, listed = false;
    const double x = nearest_double(c.n, c.d, &single);
    double y = 1.0;
    nearest_doubles(std::span(&c.n, 1), c.d, std::span(&y, 1), &listed);
    EXPECT_EQ(std::memcmp(&x, &c.expected, sizeof x), 0) << c.name << ": " << x;
    EXPECT_EQ(std::memcmp(&y, &c.expected, sizeof y), 0) << c.name << ": " << y;
    EXPECT_EQ(single, c.rounded_to_zero) << c.name;
    EXPECT_EQ(listed, c.rounded_to_zero) << c.name;
    bool noted = true;
    nearest_doubles(std::span(&c.n, 1), c.d, std::span(&y, 1), &noted);
    EXPECT_TRUE(noted) << c.name;
  }
}

Rational random_entry(std::mt19937& rng, bool zeros) {
  if (zeros && rng() % 3 == 0) return Rational(0);
  Rational q(static_cast<long>(rng() % 2001) - 1000, static_cast<long>(rng() % 40) + 1);
  q.canonicalize();
  return q;
}

// Each entry of the product against the rational sum of products, on shapes from empty
// to 4 x 5 times 5 x 3, with a third of the entries zero; the second form writes over a
// result of another shape that still holds nonzero integers.
TEST(ScaledIntegers, ProductMatchesRationalProduct) {
  std::mt19937 rng(11);
  ScaledMatrix reused = multiply_scaled(scaled_identity(6), scaled_identity(6));
  for (int trial = 0; trial < 150; ++trial) {
    const std::size_t m = trial % 5, k = 1 + trial % 5, n = 1 + (trial / 5) % 3;
    std::vector<Rational> a(m * k), b(k * n);
    for (Rational& x : a) x = random_entry(rng, true);
    for (Rational& x : b) x = random_entry(rng, trial % 2 == 0);
    const ScaledMatrix A = scale_matrix(a, k), B = scale_matrix(b, n);
    const ScaledMatrix C = multiply_scaled(A, B);
    multiply_scaled(A, B, reused);
    ASSERT_EQ(C.rows, m);
    ASSERT_EQ(C.cols, n);
    EXPECT_EQ(C.den, A.den * B.den);
    for (std::size_t i = 0; i < m; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        Rational expected = 0;
        for (std::size_t t = 0; t < k; ++t) expected += a[i * k + t] * b[t * n + j];
        Rational got(C.at(i, j), C.den);
        got.canonicalize();
        EXPECT_EQ(got, expected) << "trial " << trial << " entry " << i << "," << j;
        EXPECT_EQ(reused.at(i, j), C.at(i, j)) << "trial " << trial;
      }
    }
    EXPECT_EQ(reused.nums.size(), m * n);
    EXPECT_EQ(reused.den, C.den);
  }
}

}  // namespace
}  // namespace la
