// The matrix capabilities where the numbers leave the ordinary range: graded matrices
// (rows and columns of their own sizes, 1e200 beside 1e-200), products that cancel near
// 1.8e308, subnormal entries and 17-digit whole numbers. Exact answers are held to the
// exact result of the decimals typed, rounded entry by entry; roots to closed forms and
// to a root chosen first and squared; the checks are handed wrong results at those sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "la_test_solve.hpp"
#include "la_test_values.hpp"
#include "ov/exact.hpp"
#include "ov/text.hpp"
#include "procedures/matrices/matrix_procedures.hpp"

namespace la {
namespace matrix_range_test {

using namespace la::test;
using ExactMatrix = std::vector<std::vector<Rational>>;

// The exact value of a decimal text such as "-7.000000000000001e-230".
Rational decimal(const std::string& text) {
  std::string digits;
  long exponent = 0;
  bool negative = false, after_point = false;
  std::size_t k = 0;
  if (text[k] == '-') {
    negative = true;
    ++k;
  }
  for (; k < text.size() && text[k] != 'e'; ++k) {
    if (text[k] == '.') {
      after_point = true;
    } else {
      digits += text[k];
      if (after_point) --exponent;
    }
  }
  if (k < text.size()) exponent += std::stol(text.substr(k + 1));
  Rational value = Rational(ov::ExactInt(digits)) * power_of_ten(exponent);
  return negative ? -value : value;
}

// The rows of a matrix text "[[a, b], [c, d]]" as exact decimals.
ExactMatrix decimals(const std::string& text) {
  ExactMatrix rows;
  std::string entry;
  for (char c : text) {
    if (c == '[') {
      if (!entry.empty() || rows.empty() || !rows.back().empty()) rows.emplace_back();
      continue;
    }
    if (c == ',' || c == ']') {
      if (!entry.empty()) rows.back().push_back(decimal(entry));
      entry.clear();
      continue;
    }
    if (!std::isspace(static_cast<unsigned char>(c))) entry += c;
  }
  rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto& r) { return r.empty(); }), rows.end());
  return rows;
}

// The inverse by Gauss-Jordan elimination over the rationals.
ExactMatrix exact_inverse(ExactMatrix a) {
  const std::size_t n = a.size();
  ExactMatrix x(n, std::vector<Rational>(n, Rational(0)));
  for (std::size_t i = 0; i < n; ++i) x[i][i] = 1;
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t p = c;
    while (a[p][c] == 0) ++p;
    std::swap(a[p], a[c]);
    std::swap(x[p], x[c]);
    const Rational pivot = a[c][c];
    for (std::size_t j = 0; j < n; ++j) {
      a[c][j] /= pivot;
      x[c][j] /= pivot;
    }
    for (std::size_t r = 0; r < n; ++r) {
      if (r == c || a[r][c] == 0) continue;
      const Rational f = a[r][c];
      for (std::size_t j = 0; j < n; ++j) {
        a[r][j] -= f * a[c][j];
        x[r][j] -= f * x[c][j];
      }
    }
  }
  return x;
}

ExactMatrix exact_product(const ExactMatrix& a, const ExactMatrix& b) {
  ExactMatrix p(a.size(), std::vector<Rational>(b[0].size(), Rational(0)));
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b[0].size(); ++j)
      for (std::size_t k = 0; k < b.size(); ++k) p[i][j] += a[i][k] * b[k][j];
  return p;
}

// The numbers of one output, expected to be each exact entry rounded to the nearest
// double.
void expect_rounded(const ov::Answer& a, const std::string& symbol, const ExactMatrix& exact, const std::string& what) {
  const std::vector<double> got = output_numbers(a, symbol);
  std::size_t k = 0;
  for (const auto& row : exact) {
    for (const Rational& x : row) {
      ASSERT_LT(k, got.size()) << what;
      EXPECT_EQ(got[k], ov::rational_to_float(x)) << what << " entry " << k;
      ++k;
    }
  }
  EXPECT_EQ(k, got.size()) << what;
}

// The exact inverse, correctly rounded entry by entry, however far apart the rows and
// columns lie: its products with A pass the double range on the way to the identity.
// A 10 x 10 matrix D B D, D = diag(10^e_i) with e_i from -150 to 150 and B diagonally
// dominant: entries from 1e-300 to 1e300, every row and column at its own size.
std::string graded_text() {
  const int e[] = {-150, 120, -60, 0, 90, -120, 30, 150, -30, 60};
  std::string text = "[";
  for (int i = 0; i < 10; ++i) {
    text += i ? ", [" : "[";
    for (int j = 0; j < 10; ++j) {
      const int b = i == j ? 50 + i : (i * 7 + j * 3) % 9 - 4;
      text += (j ? ", " : "") + std::to_string(b) + "e" + std::to_string(e[i] + e[j]);
    }
    text += "]";
  }
  return text + "]";
}

TEST(MatrixRange, InversesRoundTheExactInverse) {
  const std::string cases[] = {
      graded_text(),
      "[[4e-200, 7e+200], [2e-200, 6e+200]]",
      "[[4e-230, 7.000000000000001e-230], [2e+92, 6e+92]]",
      // Rows each at their own power of ten.
      "[[2e-150, 1e-150, 0], [1e+100, 3e+100, 1e+100], [0, 1e-300, 4e-300]]",
      // 17-digit whole numbers, each the shortest decimal of its double.
      "[[19673447007991990, 51775670475775400, 31415926535897932], [27182818284590452, 14142135623730952, "
      "17320508075688772], [22360679774997896, 26457513110645904, 30000000000000004]]",
      // A subnormal entry counts as its decimal, and so does its place in the inverse.
      "[[1e-320, 1], [1, 0]]",
  };
  for (const std::string& A : cases) {
    const ov::Answer a = solve_text("matrix_inverse", {{"A", A}});
    ASSERT_EQ(a.outcome, "SOLVED") << A << ": " << a.message;
    expect_rounded(a, "inverse", exact_inverse(decimals(A)), A);
  }
}

TEST(MatrixRange, ProductsRoundTheExactProduct) {
  const struct {
    const char* A;
    const char* B;
  } cases[] = {
      // 1e309 - 1e309.
      {"[[1e308, -1e308]]", "[[10], [10]]"},
      {"[[1e-200, 1e+200], [3e+100, 0]]", "[[1e+150, 2e-250], [1e-300, 5e-101]]"},
      {"[[19673447007991990, 51775670475775400]]", "[[31415926535897932], [-27182818284590452]]"},
      // Below the normal range: 1e-324 + 2.1e-325 rounds to 0, 1e-322 + 2.1e-325 to 1e-322.
      {"[[1e-162, 3e-163]]", "[[1e-162, 1e-160], [7e-163, 7e-163]]"},
      {"[[1e-320, 2]]", "[[1e+300], [0.5]]"},
  };
  for (const auto& c : cases) {
    const ov::Answer a = solve_text("matrix_multiplication", {{"A", c.A}, {"B", c.B}});
    ASSERT_EQ(a.outcome, "SOLVED") << c.A << " " << c.B << ": " << a.message;
    expect_rounded(a, "product", exact_product(decimals(c.A), decimals(c.B)), c.A);
  }
}

// A result at the largest double is shown; one that rounds past it is refused with the
// range sentence. 1.7976931348623157e308 + 1e292 still rounds to the largest double,
// + 2e292 no longer does; the inverse of the subnormal 5.56268464626801e-309 is
// 1.79769313486231370e308 (of 2^-1024, 5.562684646268003e-309, it is 2^1024).
TEST(MatrixRange, ResultsAtAndJustPastTheLargestDouble) {
  const SolvedCase cases[] = {  // no outputs: refused with the range sentence
      {"matrix_multiplication", {{"A", "[[1.7976931348623157e308, 1e292]]"}, {"B", "[[1], [1]]"}},
       "product=[[1.7976931348623157e+308]]"},
      {"matrix_multiplication", {{"A", "[[1.7976931348623157e308, 2e292]]"}, {"B", "[[1], [1]]"}}, ""},
      {"matrix_inverse", {{"A", "[[5.56268464626801e-309]]"}}, "inverse=[[1.7976931348623137e+308]]"},
      {"matrix_inverse", {{"A", "[[5.562684646268003e-309]]"}}, ""},
  };
  for (const SolvedCase& c : cases) expect_solved_or_too_large(c);
}

// Roots against closed forms: a diagonal root is the roots of its entries, and a
// 2 x 2 one is (A + sqrt(det A) I) / sqrt(trace A + 2 sqrt(det A)), evaluated at 1000
// digits for [[5e-200, 4e-200], [4e-200, 4.9999999999999995e200]].
TEST(MatrixRange, GradedRootsAgainstClosedForms) {
  const SolvedCase cases[] = {
      {"matrix_square_root", {{"A", "[[1e200, 0], [0, 1e-200]]"}}, "sqrt=[[1e+100,0.0],[0.0,1e-100]]"},
      {"matrix_square_root", {{"A", "[[1e-300, 0, 0], [0, 1e300, 0], [0, 0, 4]]"}},
       "sqrt=[[1e-150,0.0,0.0],[0.0,1e+150,0.0],[0.0,0.0,2.0]]"},
      {"matrix_square_root", {{"A", "[[5e-200, 4e-200], [4e-200, 4.9999999999999995e+200]]"}},
       "sqrt=[[2.2360679774997896e-100,1.788854381999832e-300],[1.788854381999832e-300,2.2360679774997897e+100]]"},
      // A subnormal entry counts as its decimal: the root of 1e-320 is 1e-160, where the
      // double of 1e-320 has the root 9.99994433575849e-161.
      {"matrix_square_root", {{"A", "[[1e-320]]"}}, "sqrt=[[1e-160]]"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// A graded root shown at each entry's own size: entry (0, 2) is 2.8e-421, of the second
// order in the couplings, which rounds to 0 (the rotations in wide numbers leave
// -1.0096279809319068e-168 there, from their rounding). Computed apart at 1100 digits.
TEST(MatrixRange, GradedRootAtEachEntrysOwnSize) {
  expect_solved({"matrix_square_root",
                 {{"A", "[[4.017459869595497e-303, -4.887178293218792e-304, 0.0], "
                        "[-4.887178293218792e-304, 2.705055722389026e-303, 5.745208846570146e-36], "
                        "[0.0, 5.745208846570146e-36, 9.016013663948233e+232]]"}},
                 "sqrt=[[6.323141483860961e-152,-4.3872596348014224e-153,0.0],"
                 "[-4.3872596348014224e-153,4.816336687095286e-152,1.913368147900106e-152],"
                 "[0.0,1.913368147900106e-152,3.0026677578360603e+116]]"});
}

// At the largest size: S with diagonal 10^e_i, e_i from -150 to 150, and small
// off-diagonal entries of the size of the smaller of the two diagonals is diagonally
// dominant, so symmetric positive definite and the principal root of S^2. S^2, typed
// with 17 digits, must give S back, each entry to 1e-12 of the smaller diagonal of its
// row and column (the size of that entry).
TEST(MatrixRange, RootOfAGradedSquareAtTheLargestSize) {
  const long e[] = {-150, 120, -60, 0, 90, -120, 30, 150, -30, 60};
  const std::size_t n = 10;
  ExactMatrix S(n, std::vector<Rational>(n));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const long c = static_cast<long>((3 * (i + j) + i * j) % 9) - 4;  // -4 .. 4, symmetric in i and j
      S[i][j] = i == j ? power_of_ten(e[i]) : Rational(c, 100) * power_of_ten(std::min(e[i], e[j]));
    }
  }
  const ExactMatrix A = exact_product(S, S);
  std::string text = "[";
  for (std::size_t i = 0; i < n; ++i) {
    text += i ? ", [" : "[";
    for (std::size_t j = 0; j < n; ++j) text += (j ? ", " : "") + ov::format_float_repr(ov::rational_to_float(A[i][j]));
    text += "]";
  }
  text += "]";
  const ov::Answer a = solve_text("matrix_square_root", {{"A", text}});
  ASSERT_EQ(a.outcome, "SOLVED") << a.message;
  const std::vector<double> root = output_numbers(a, "sqrt");
  ASSERT_EQ(root.size(), n * n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const double size = ov::rational_to_float(power_of_ten(std::min(e[i], e[j])));
      EXPECT_NEAR(root[i * n + j], ov::rational_to_float(S[i][j]), 1e-12 * size) << i << "," << j;
    }
  }
}

// ---- Checks handed wrong results at the data's own size ---------------------------------

using Builder = ov::NativeOutcome (*)(ScriptResult, const ov::CoercedInputs&);
using Rows = std::vector<std::vector<double>>;

double residual(Builder build, const char* output, const Rows& reported, const ov::CoercedInputs& inputs) {
  ValueVec rows;
  for (const auto& row : reported) rows.push_back(ov::value_new_float_list(row));
  const ov::NativeOutcome out = build(dict({{output, ov::value_new_list(std::move(rows))}}), inputs);
  const auto* solved = std::get_if<ov::NativeOutcome::Solved>(&out.result);
  EXPECT_NE(solved, nullptr);
  return solved ? solved->residual : -1.0;
}

ov::CoercedInputs matrix_in(const Rows& A) { return {{"A", ov::CoercedValue{A}}}; }

TEST(MatrixRangeChecks, WrongResultsAreCaughtAtTheDataSize) {
  const ov::CoercedInputs graded = matrix_in({{4e-230, 7.000000000000001e-230}, {2e+92, 6e+92}});
  const ov::CoercedInputs columns = matrix_in({{4e-200, 7e+200}, {2e-200, 6e+200}});
  const ov::CoercedInputs apart = matrix_in({{1e200, 0}, {0, 1e-200}});
  const ov::CoercedInputs second_order = matrix_in({{4.017459869595497e-303, -4.887178293218792e-304, 0.0},
                                                    {-4.887178293218792e-304, 2.705055722389026e-303, 5.745208846570146e-36},
                                                    {0.0, 5.745208846570146e-36, 9.016013663948233e+232}});
  const ov::CoercedInputs cancelling{{"A", ov::CoercedValue{Rows{{1e308, -1e308}}}},
                                     {"B", ov::CoercedValue{Rows{{10}, {10}}}}};
  const ov::CoercedInputs tiny{{"A", ov::CoercedValue{Rows{{1e-162, 3e-163}}}},
                               {"B", ov::CoercedValue{Rows{{1e-160}, {7e-163}}}}};
  struct Case {
    const char* what;
    double residual;
    bool passes;
  } cases[] = {
      {"the inverse of the graded rows",
       residual(matrix_inverse_build_result, "inverse",
                {{6.000000000000001e+229, -7.000000000000002e-93}, {-2.0000000000000005e+229, 4.0000000000000005e-93}},
                graded),
       true},
      // Each wrong entry is tiny beside |A| |X|: measured against it, it would pass.
      {"its small entry in the first row left 0",
       residual(matrix_inverse_build_result, "inverse",
                {{6.000000000000001e+229, 0}, {-2.0000000000000005e+229, 4.0000000000000005e-93}}, graded),
       false},
      {"the inverse of the graded columns",
       residual(matrix_inverse_build_result, "inverse", {{6e+199, -7e+199}, {-2e-201, 4e-201}}, columns), true},
      {"its small row doubled",
       residual(matrix_inverse_build_result, "inverse", {{6e+199, -7e+199}, {-4e-201, 8e-201}}, columns), false},
      {"the root of diag(1e200, 1e-200)",
       residual(matrix_square_root_build_result, "sqrt", {{1e100, 0}, {0, 1e-100}}, apart), true},
      {"a root whose small entry is 1e-120",
       residual(matrix_square_root_build_result, "sqrt", {{1e100, 0}, {0, 1e-120}}, apart), false},
      // 1e-110 off the diagonal is 1e-10 of the size of that entry's row and column, but
      // the root of a diagonal A has 0 there: wrong at that entry's own size.
      {"a root with 1e-110 off its diagonal",
       residual(matrix_square_root_build_result, "sqrt", {{1e100, 1e-110}, {1e-110, 1e-100}}, apart), false},
      {"a root with 1e-95 off its diagonal",
       residual(matrix_square_root_build_result, "sqrt", {{1e100, 1e-95}, {1e-95, 1e-100}}, apart), false},
      // What the rotations in wide numbers give: 1e-168 where the root has 2.8e-421,
      // within 1e-151 of the size of that entry's row and column.
      {"a graded root with its second-order entry from rounding",
       residual(matrix_square_root_build_result, "sqrt",
                {{6.323141483860961e-152, -4.387259634801423e-153, -1.0096279809319068e-168},
                 {-4.387259634801423e-153, 4.816336687095286e-152, 1.913368147900106e-152},
                 {-1.0096279809319068e-168, 1.913368147900106e-152, 3.0026677578360603e+116}},
                second_order),
       false},
      {"a product that cancels near the largest double",
       residual(matrix_multiplication_build_result, "product", {{0}}, cancelling), true},
      // Measured against the terms, 1e309 each: 1e302 is 5e-8 of them.
      {"1e302 for it", residual(matrix_multiplication_build_result, "product", {{1e302}}, cancelling), false},
      {"a product rounded into the subnormal range",
       residual(matrix_multiplication_build_result, "product", {{1e-322}}, tiny), true},
      {"twice that product", residual(matrix_multiplication_build_result, "product", {{2e-322}}, tiny), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.residual <= 1e-9, c.passes) << c.what << ": " << c.residual;
}

}  // namespace matrix_range_test
}  // namespace la
