// The least-squares and vector-space capabilities on data whose parts differ in
// magnitude: rows and columns scaled by their own powers of ten, entries from 1e-300 to
// 1e300, subnormal numbers, results at the top of the double range and 17-digit whole
// numbers. Expected outputs are the exact answers of the decimal inputs (computed
// independently with exact fractions) rounded once, or closed forms; the 10 x 10 cases
// are measured against exact rational references built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "la/result_builder.hpp"
#include "la_test_solve.hpp"
#include "la_test_values.hpp"
#include "ov/builtins.hpp"
#include "ov/exact.hpp"
#include "procedures/least_squares/least_squares_procedures.hpp"

namespace la {
namespace graded_inputs_test {

using namespace la::test;

// Graded, subnormal and 17-digit inputs, and results at the ends of the double range:
// each answer is shown, because the checks measure with the numbers the bodies read
// (a subnormal entry as its decimal), each part at its own size.
TEST(LeastSquaresGradedInputs, ExactAnswersAreShown) {
  const SolvedCase cases[] = {
      // Rows scaled by 1e100, 1e-100, 1 and columns by 1e150, 1e-150.
      {"least_squares_solution", {{"A", "[[1e250, 0], [0, 1e-250], [1e150, 1e-150]]"}, {"b", "1e100, 1e-100, 0"}},
       "solution=[1e-150,-1e+150]; residual_norm=2e-100"},
      // Subnormal entries: the body works on their shortest decimals, and so does the check.
      {"least_squares_solution",
       {{"A", "[[1.030327314e-315, 0], [0, 1.66809761e-315], [1.825377425e-315, 1.250605766e-315]]"},
        {"b", "1.2651398e-315, 1.56133213e-315, 0"}},
       "solution=[-0.020145835261642774,0.609779036204306]; residual_norm=1.57367573e-315"},
      {"least_squares_solution",
       {{"A", "[[12345678901234567, 1], [98765432109876543, 1], [11111111111111111, 1]]"}, {"b", "1, 2, 3"}},
       "solution=[-2.4441759984349227e-19,2.009957754059551]; residual_norm=1.414106873579184"},
      {"least_squares_solution", {{"A", "[[1e-200], [1e-200]]"}, {"b", "1e108, 1e108"}},
       "solution=[1e+308]; residual_norm=0.0"},
      // The exact slope, -5.5e-397, rounds to zero while the intercept does not.
      {"least_squares_line", {{"x", "1e132, 1e133, 2e137, 2e132"}, {"y", "0, -7e-260, 0, 4e-259"}},
       "slope=0.0; intercept=1.1000460024716775e-259; r_squared=0.06592673380018325"},
      {"least_squares_line",
       {{"x", "1.86800796e-315, 3.415360035e-315, 3.39680922e-315, 4.02631401e-315"},
        {"y", "3.88868059e-315, 4.34369533e-315, 7.843441286e-315, 6.44013897e-315"}},
       "slope=1.2391565427865028; intercept=1.69265611e-315; r_squared=0.38077716510003995"},
      {"least_squares_line", {{"x", "12345678901234567, 98765432109876543, 11111111111111111"}, {"y", "1, 2, 4"}},
       "slope=-6.110440517430098e-18; intercept=2.582277206061989; r_squared=0.040412966195987006"},
      // x far from 0 beside its spread: b x_i and a cancel to the residuals.
      {"least_squares_line", {{"x", "1000000001, 1000000002, 1000000004, 1000000003"}, {"y", "1, 2, 4, 3.5"}},
       "slope=1.05; intercept=-1050000000.0; r_squared=0.9692307692307692"},
      {"least_squares_polynomial", {{"x", "0, 1, 2, 3"}, {"y", "1e-320, 0, 3e-320, 1e-319"}, {"degree", "2"}},
       "coefficients=[1e-320,-3e-320,2e-320]"},
      // Coefficients below the normal range, shown as rounded: their rounding, up to half
      // the subnormal spacing, grows 9-fold in the term of x^2 at x = 3.
      {"least_squares_polynomial",
       {{"x", "2.0, 1.25, 3.0, 0.0"},
        {"y", "0.0, 9.178977666781247e-309, -4.589488833390623e-308, -1.8357955333562494e-308"},
        {"degree", "2"}},
       "coefficients=[-1.8465132720831e-308,4.507829871662239e-308,-1.8056837912189075e-308]"},
      // c_1 = c_2 = 0.506 times the smallest subnormal: each rounds up to it.
      {"least_squares_polynomial", {{"x", "0, 1, 8, 8"}, {"y", "0, 5e-324, 1.8e-322, 1.8e-322"}, {"degree", "2"}},
       "coefficients=[0.0,5e-324,5e-324]"},
      {"change_of_basis", {{"basis", "1e-321 1e-321; 1e-321 -1e-321"}, {"v", "2.994e-321, 1e-321"}},
       "coordinates=[1.997,0.997]"},
      {"change_of_basis", {{"basis", "3e200 4e-200; 1e-100 2e100"}, {"v", "1, 1"}},
       "coordinates=[3.3333333333333335e-201,5e-101]"},
      // Coordinates near 1e-400 round to zero.
      {"change_of_basis", {{"basis", "1e-200 1e+200; 1e+200 -1e-200"}, {"v", "3e-200, 1e-200"}},
       "coordinates=[0.0,0.0]"},
      // Scaling the columns leaves the projection as it is: that of [[1, 0], [1, 1], [0, 1]].
      {"projection_matrix", {{"A", "[[1e250, 0], [1e250, 1e-250], [0, 1e-250]]"}},
       "projection=[[0.6666666666666666,0.3333333333333333,-0.3333333333333333],"
       "[0.3333333333333333,0.6666666666666666,0.3333333333333333],"
       "[-0.3333333333333333,0.3333333333333333,0.6666666666666666]]"},
      // 1/34 [[9, 15], [15, 25]].
      {"projection_matrix", {{"A", "1.5e-315; 2.5e-315"}},
       "projection=[[0.2647058823529412,0.4411764705882353],[0.4411764705882353,0.7352941176470589]]"},
      // 1/3 [[2, -1, 1], [-1, 2, 1]] with its rows scaled by 1e-150 and 1e150.
      {"pseudoinverse", {{"A", "[[1e150, 0], [0, 1e-150], [1e150, 1e-150]]"}},
       "pseudoinverse=[[6.666666666666667e-151,-3.3333333333333334e-151,3.3333333333333334e-151],"
       "[-3.333333333333333e+149,6.666666666666666e+149,3.333333333333333e+149]]"},
      // (1, 1e-320) / (1 + 1e-640).
      {"pseudoinverse", {{"A", "[[1, 1e-320]]"}}, "pseudoinverse=[[1.0],[1e-320]]"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// Gram-Schmidt in doubles gives the vectors of the same data at ordinary size, to the
// last place; where its passes cannot find a remainder's direction (a vector within
// 1e-30 of the span before it, or columns 1e400 apart) the exact process gives it,
// rounded once. Against closed forms, or the exact process on the decimals.
TEST(LeastSquaresGradedInputs, GramSchmidtAtTheEdgesOfTheRange) {
  const double half = std::sqrt(0.5);
  struct Case {
    const char* vectors;
    std::vector<double> expected;
    double tolerance;  // relative, entry by entry
  } cases[] = {
      {"[[1.5e308, 1.5e308]]", {half, half}, 0.0},
      // Rows scaled by their own powers of ten: the vectors of "3 4; 1 0".
      {"3e200 4e200; 1e-200 0", {0.6, 0.8, 0.8, -0.6}, 2.3e-16},
      {"3e-320 4e-320; 1e-320 0", {0.6, 0.8, 0.8, -0.6}, 2.3e-16},
      // e_2 is (4e-400 / 3, -1) up to its length.
      {"3e+200 4e-200; 1e-200 0", {1.0, 0.0, 0.0, -1.0}, 0.0},
      // Beyond the range of the passes in doubles, whose e_2 kept -1.4e-17 for its first
      // entry: (1, 2, 2) / 3 and (0, 1, -1) / sqrt(2).
      {"1e150 2e150 2e150; 1e150 4e150 0", {1.0 / 3, 2.0 / 3, 2.0 / 3, 0.0, half, -half}, 0.0},
      // e_2 is (1, 1, -2e30) / |.|, which the passes in doubles lose; 1e-30 / sqrt(2) rounded once.
      {"1 1 1e-30; 1 1 0", {half, half, 7.071067811865475e-31, 5e-31, 5e-31, -1.0}, 0.0},
      // Subnormal data: the process on their decimals.
      {"3.14426e-315 6.84265104e-315; 1.631441847e-315 0",
       {0.4175373690732399, 0.908659752287619, 0.908659752287619, -0.4175373690732399}, 2.3e-16},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text("gram_schmidt", {{"vectors", c.vectors}});
    ASSERT_EQ(a.outcome, "SOLVED") << c.vectors << ": " << a.message;
    const std::vector<double> e = output_numbers(a, "orthonormal");
    ASSERT_EQ(e.size(), c.expected.size()) << c.vectors;
    for (std::size_t i = 0; i < e.size(); ++i) {
      EXPECT_LE(std::fabs(e[i] - c.expected[i]), c.tolerance * std::fabs(c.expected[i])) << c.vectors << " " << i;
    }
  }
}

// ---- 10 x 10 with rows and columns scaled by their own powers of ten ---------------------

using ExactMatrix = std::vector<std::vector<ov::Rational>>;

// B_ij 10^(r_i + c_j) for a fixed integer matrix B with a heavy diagonal, as text and as
// exact rationals, with exponents r_i and c_j in [-w, w] from a fixed sequence.
struct GradedMatrix {
  std::string text;
  ExactMatrix exact;
};

GradedMatrix graded_matrix(std::size_t n, int w, std::uint64_t seed) {
  auto draw = [&seed]() {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>(seed >> 33);
  };
  std::vector<int> r(n), c(n);
  for (std::size_t i = 0; i < n; ++i) {
    r[i] = draw() % (2 * w + 1) - w;
    c[i] = draw() % (2 * w + 1) - w;
  }
  GradedMatrix m{"[", ExactMatrix(n, std::vector<ov::Rational>(n))};
  for (std::size_t i = 0; i < n; ++i) {
    m.text += i ? ", [" : "[";
    for (std::size_t j = 0; j < n; ++j) {
      const int b = draw() % 19 - 9 + (i == j ? 40 : 0);
      const int e = r[i] + c[j];
      m.text += (j ? ", " : "") + std::to_string(b) + "e" + std::to_string(e);
      m.exact[i][j] = ov::Rational(b) * power_of_ten(e);
    }
    m.text += "]";
  }
  m.text += "]";
  return m;
}

// sqrt(q) for q > 0 to within an ulp: q scaled by an even power of two near 1, rounded,
// its root taken and scaled back.
double root_of(const ov::Rational& q) {
  const long shift = static_cast<long>(mpz_sizeinbase(q.get_num_mpz_t(), 2)) -
                     static_cast<long>(mpz_sizeinbase(q.get_den_mpz_t(), 2));
  const long half = shift / 2;
  ov::Rational scaled = q;
  if (half > 0) mpq_div_2exp(scaled.get_mpq_t(), scaled.get_mpq_t(), static_cast<mp_bitcnt_t>(2 * half));
  if (half < 0) mpq_mul_2exp(scaled.get_mpq_t(), scaled.get_mpq_t(), static_cast<mp_bitcnt_t>(-2 * half));
  return std::ldexp(std::sqrt(ov::rational_to_float(scaled)), static_cast<int>(half));
}

// The orthonormal vectors of the rows by classical Gram-Schmidt over the rationals,
// each entry w_k / |w| from the exact w.
std::vector<double> exact_orthonormal(const ExactMatrix& V) {
  std::vector<std::vector<ov::Rational>> W;
  std::vector<double> out;
  for (const std::vector<ov::Rational>& v : V) {
    std::vector<ov::Rational> w = v;
    for (const std::vector<ov::Rational>& u : W) {
      ov::Rational dot = 0, square = 0;
      for (std::size_t k = 0; k < v.size(); ++k) {
        dot += v[k] * u[k];
        square += u[k] * u[k];
      }
      const ov::Rational f = dot / square;
      for (std::size_t k = 0; k < v.size(); ++k) w[k] -= f * u[k];
    }
    ov::Rational square = 0;
    for (const ov::Rational& x : w) square += x * x;
    for (const ov::Rational& x : w) out.push_back(sgn(x) == 0 ? 0.0 : std::copysign(root_of(x * x / square), sgn(x)));
    W.push_back(std::move(w));
  }
  return out;
}

TEST(LeastSquaresGradedInputs, LargestGradedMatrices) {
  struct Case {
    int w;  // exponents of rows and columns in [-w, w]
    std::uint64_t seed;
  } cases[] = {{150, 7}, {150, 11}, {40, 3}, {3, 5}};
  for (const Case& c : cases) {
    const GradedMatrix m = graded_matrix(10, c.w, c.seed);
    // Orthonormal vectors: the exact ones to a few units of the last place, relative
    // to each entry (entries of e_j span hundreds of orders of magnitude).
    const ov::Answer gs = solve_text("gram_schmidt", {{"vectors", m.text}});
    ASSERT_EQ(gs.outcome, "SOLVED") << c.w << " " << c.seed << ": " << gs.message;
    const std::vector<double> e = output_numbers(gs, "orthonormal"), reference = exact_orthonormal(m.exact);
    ASSERT_EQ(e.size(), reference.size());
    for (std::size_t i = 0; i < e.size(); ++i) {
      // An entry far smaller than its vector carries the vector's absolute rounding.
      const double allowed = 1e-14 * std::fabs(reference[i]) + (c.w < 10 ? 1e-14 : 0.0);
      EXPECT_LE(std::fabs(e[i] - reference[i]), allowed) << c.w << " " << c.seed << " entry " << i;
    }

    // Coordinates of a v of ordinary size: the exact ones rounded once, or a refusal
    // that says they pass the largest double.
    std::vector<ov::Rational> v(10);
    std::string v_text;
    for (std::size_t i = 0; i < 10; ++i) {
      v[i] = ov::Rational(static_cast<long>(i) - 4);
      v_text += (i ? ", " : "") + std::to_string(static_cast<long>(i) - 4);
    }
    ExactMatrix columns(10, std::vector<ov::Rational>(10));
    for (std::size_t i = 0; i < 10; ++i) {
      for (std::size_t j = 0; j < 10; ++j) columns[i][j] = m.exact[j][i];
    }
    const std::vector<ov::Rational> coordinates = exact_solution(columns, v);
    bool fits = true;
    for (const ov::Rational& x : coordinates) fits = fits && std::isfinite(ov::rational_to_float(x));
    const ov::Answer cb = solve_text("change_of_basis", {{"basis", m.text}, {"v", v_text}});
    if (!fits) {
      EXPECT_EQ(cb.message, "Coordinates of a vector in a basis: the result is too large for double precision "
                            "(beyond about 1.8e308).");
      continue;
    }
    ASSERT_EQ(cb.outcome, "SOLVED") << c.w << " " << c.seed << ": " << cb.message;
    const std::vector<double> x = output_numbers(cb, "coordinates");
    ASSERT_EQ(x.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(x[i], ov::rational_to_float(coordinates[i])) << "x_" << i;
  }
}

// ---- Checks handed wrong answers for graded data --------------------------------------------

// A small part of the data is measured against its own size: an answer wrong only there
// is caught, where a norm of all the data would dwarf it. What a check grants for the
// rounding of the outputs is no more than that rounding.
TEST(LeastSquaresGradedInputs, WrongAnswersAreCaught) {
  const ScriptValue coordinates_check = change_of_basis_build_result_closure();
  const ScriptValue wrong_coordinate[] = {float_matrix({{1e200, 0}, {0, 1}}), floats({1, 5}), floats({1e200, 1})};
  // The second component: |5 - 1| against 5 + 1.
  EXPECT_NEAR(residual_of_check(ov::call_function_value(coordinates_check, wrong_coordinate)), 4.0 / 6.0, 1e-15);

  struct Case {
    const char* what;
    double residual;
    double low;  // the residual lies in [low, 1]
  } cases[] = {
      // The true e_2 is (0, 1, 1) / sqrt(2): (0, 1, 0) misses v_2 by 1 of its length sqrt(2).
      {"a Gram-Schmidt vector off the span of a short input",
       residual_of_check(check_gram_schmidt(dict({{"vectors", float_matrix({{1e200, 0, 0}, {0, 1, 1}})}}),
                                            dict({{"orthonormal", float_matrix({{1, 0, 0}, {0, 1, 0}})}}))),
       0.5},
      // The projection onto the first two axes keeps (1e200, 0, 0) but not (0, 1, 1).
      {"a projection that moves a short column",
       residual_of_check(check_projection_matrix(
           dict({{"A", float_matrix({{1e200, 0}, {0, 1}, {0, 1}})}}),
           dict({{"projection", float_matrix({{1, 0, 0}, {0, 1, 0}, {0, 0, 0}})}}))),
       0.5},
      // What the rounding of b and a may move R^2 by there is about 1e-7: a value off by
      // 7.7e-4 is no such rounding.
      {"an R^2 off by 7.7e-4 for x far from 0",
       residual_of_check(check_least_squares_line(
           dict({{"x", floats({1000000001, 1000000002, 1000000004, 1000000003})}, {"y", floats({1, 2, 4, 3.5})}}),
           dict({{"slope", D(1.05)}, {"intercept", D(-1050000000.0)}, {"r_squared", D(0.97)}}))),
       7e-4},
  };
  for (const Case& c : cases) {
    EXPECT_GE(c.residual, c.low) << c.what;
    EXPECT_LE(c.residual, 1.0) << c.what;
  }
}

}  // namespace graded_inputs_test
}  // namespace la
