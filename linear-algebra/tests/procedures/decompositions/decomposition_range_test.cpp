// The decompositions at the edges of the double range, asked through solve: matrices
// whose rows and columns are scaled far apart by their own powers of ten, results at and
// just past the largest double, and subnormal data. Each answer is measured against an
// exact or closed-form reference (computed apart, in exact rationals or at a few thousand
// digits) at the size of the data it belongs to: a factor's column against the largest
// reference entry of that column, a listed value against itself. And the checks, handed
// answers that are right as a whole but wrong at the size of a small column, fail them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "la/result_builder.hpp"
#include "la_test_solve.hpp"
#include "la_test_values.hpp"
#include "ov/engine.hpp"
#include "procedures/decompositions/decomposition_procedures.hpp"

namespace la {
namespace decomposition_range_test {

using namespace la::test;

// How an output's error is measured: each entry against the largest reference entry of
// its column (a factor), of the whole matrix (a sum of products of the whole data, as a
// best approximation is), or against its own reference value (a list of values).
enum class Size { Column, Matrix, Entry };

// An output and its reference: rows separated by ';', entries by ','.
struct Reference {
  const char* symbol;
  const char* values;
  Size size;
};

struct RangeCase {
  const char* what;
  const char* key;
  SolveInputs inputs;
  std::vector<Reference> outputs;
};

std::vector<std::vector<double>> rows_of(const std::string& text) {
  std::vector<std::vector<double>> rows(1);
  for (const char* p = text.c_str(); *p != '\0';) {
    if (*p == ';') rows.emplace_back();
    if (*p == ';' || *p == ',' || *p == ' ') {
      ++p;
      continue;
    }
    char* end = nullptr;
    rows.back().push_back(std::strtod(p, &end));
    p = end;
  }
  return rows;
}

// Within 1e-14 of the size the entry is measured against, or one subnormal spacing:
// below the normal range the answer and the reference are each within half of it of
// the exact value.
void expect_near(const ov::Answer& a, const Reference& r, const char* what) {
  const std::vector<std::vector<double>> want = rows_of(r.values);
  const std::vector<double> got = output_numbers(a, r.symbol);
  const std::size_t cols = want[0].size();
  ASSERT_EQ(got.size(), want.size() * cols) << what << " " << r.symbol;
  double matrix = 0.0;
  for (const auto& row : want) {
    for (const double x : row) matrix = std::fmax(matrix, std::fabs(x));
  }
  for (std::size_t j = 0; j < cols; ++j) {
    double column = 0.0;
    for (const auto& row : want) column = std::fmax(column, std::fabs(row[j]));
    for (std::size_t i = 0; i < want.size(); ++i) {
      const double size = r.size == Size::Column ? column : r.size == Size::Matrix ? matrix : std::fabs(want[i][j]);
      EXPECT_LE(std::fabs(got[i * cols + j] - want[i][j]), 1e-14 * size + 0x1p-1074)
          << what << " " << r.symbol << "[" << i << "][" << j << "] = " << got[i * cols + j];
    }
  }
}

void expect_answers(const std::vector<RangeCase>& cases) {
  for (const RangeCase& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    ASSERT_EQ(a.outcome, "SOLVED") << c.what << ": " << a.message;
    for (const Reference& r : c.outputs) expect_near(a, r, c.what);
  }
}

constexpr Size kColumn = Size::Column;
constexpr Size kMatrix = Size::Matrix;
constexpr Size kEntry = Size::Entry;

TEST(DecompositionRange, QrDecomposition) {
  expect_answers({
      {"columns apart", "qr_decomposition", {{"A", "[[3e-200, 1e200], [4e-200, 2e200]]"}},
       {{"Q", "0.6, -0.8; 0.8, 0.6", kColumn}, {"R", "5e-200, 2.2e200; 0, 4e199", kColumn}}},
      // Householder reflections on these rows in their order would lose the first row's
      // digits to the rounding of the second's and give R_11 near 6e20.
      {"rows apart", "qr_decomposition", {{"A", "[[3e-16, 1e-16], [4e36, 2e36]]"}},
       {{"Q", "7.5e-53, -1; 1, 7.5e-53", kColumn}, {"R", "4e36, 2e36; 0, 5e-17", kColumn}}},
      {"rows and columns apart", "qr_decomposition", {{"A", "[[1e50, 1e150], [1e-50, 0], [0, 1e-50]]"}},
       {{"Q", "1, 1e-100; 1e-100, -1; 0, 1e-100", kColumn}, {"R", "1e50, 1e150; 0, 1e50", kColumn}}},
      // A zero on the diagonal whose row would be lost the same way.
      {"a zero pivot", "qr_decomposition", {{"A", "[[0, 4e-16], [1, 2]]"}},
       {{"Q", "0, 1; 1, 0", kColumn}, {"R", "1, 2; 0, 4e-16", kColumn}}},
      {"subnormal", "qr_decomposition", {{"A", "[[3e-315, 1e-315], [4e-315, 2e-315]]"}},
       {{"Q", "0.6, -0.8; 0.8, 0.6", kColumn}, {"R", "5e-315, 2.2e-315; 0, 4e-316", kColumn}}},
      {"subnormal column", "qr_decomposition", {{"A", "[[3e-320], [4e-320]]"}},
       {{"Q", "0.6; 0.8", kColumn}, {"R", "5e-320", kColumn}}},
      {"at the largest double", "qr_decomposition", {{"A", "[[1e308], [1e308]]"}},
       {{"Q", "0.7071067811865476; 0.7071067811865476", kColumn}, {"R", "1.4142135623730951e308", kColumn}}},
  });
}

TEST(DecompositionRange, SingularValues) {
  expect_answers({
      {"diagonal apart", "singular_values", {{"A", "[[1e200, 0], [0, 1e-200]]"}}, {{"singular_values", "1e200, 1e-200", kEntry}}},
      {"columns apart", "singular_values", {{"A", "[[3e-200, 1e200], [4e-200, 2e200]]"}},
       {{"singular_values", "2.2360679774997897e200, 8.944271909999158e-201", kEntry}}},
      {"rows apart", "singular_values", {{"A", "[[1e200, 1e200], [1e-200, 2e-200]]"}},
       {{"singular_values", "1.414213562373095e200, 7.071067811865475e-201", kEntry}}},
      // diag(1e100, 1, 1e-100) B diag(1e-50, 1, 1e50), B = [4 3 2; 3 4 3; 2 3 4].
      {"rows and columns apart", "singular_values", {{"A", "[[4e50, 3e100, 2e150], [3e-50, 4, 3e50], [2e-150, 3e-100, 4e-50]]"}},
       {{"singular_values", "2e150, 0.5, 1.2e-149", kEntry}}},
      // Apart by 1e50 only, but rotations of A itself would give the last value 10% high.
      {"rows and columns apart within the range", "singular_values",
       {{"A", "[[9e8, -9e10, 4e-16], [-8e33, 5e35, 7e9], [-5e15, -3e17, 4e-9]]"}},
       {{"singular_values", "5.0006399590452419e35, 9798745840793446, 1.2081632653061205e-15", kEntry}}},
      {"subnormal", "singular_values", {{"A", "[[-8.837416e-318]]"}}, {{"singular_values", "8.837416e-318", kEntry}}},
      {"subnormal, rotated", "singular_values", {{"A", "[[3e-320, 0], [4e-320, 5e-320]]"}},
       {{"singular_values", "6.7084233392324456e-320, 2.2361411130774819e-320", kEntry}}},
      {"at the largest double", "singular_values", {{"A", "[[1e308, 1e308], [-1e308, 1e308]]"}},
       {{"singular_values", "1.4142135623730951e308, 1.4142135623730951e308", kEntry}}},
      // |a + c i| a hair below 2^1024 - 2^970 rounds to the largest double.
      {"a hair below the top midpoint", "singular_values", {{"A", "[[1.7976931348623157e308, 1.9699650997649577e300], [0, 0]]"}},
       {{"singular_values", "1.7976931348623157e308, 0", kEntry}}},
  });
}

TEST(DecompositionRange, PolarDecomposition) {
  expect_answers({
      // Condition number 1: the stretch fits, though the sum of two entries of V S V^T
      // does not.
      {"at the largest double", "polar_decomposition", {{"A", "[[1e308, 1e308], [-1e308, 1e308]]"}},
       {{"U", "0.7071067811865476, 0.7071067811865476; -0.7071067811865476, 0.7071067811865476", kColumn},
        {"P", "1.4142135623730951e308, 0; 0, 1.4142135623730951e308", kColumn}}},
      {"diagonal apart", "polar_decomposition", {{"A", "[[1e300, 0], [0, 1e-300]]"}},
       {{"U", "1, 0; 0, 1", kColumn}, {"P", "1e300, 0; 0, 1e-300", kColumn}}},
      // P's small column is mostly its entry off the diagonal.
      {"columns apart", "polar_decomposition", {{"A", "[[3e-200, 1e200], [4e-200, 2e200]]"}},
       {{"U", "0.8944271909999159, 0.4472135954999579; -0.4472135954999579, 0.8944271909999159", kColumn},
        {"P", "8.944271909999158e-201, 4.9193495504995376e-200; 4.9193495504995376e-200, 2.2360679774997897e200", kColumn}}},
      {"rows and columns apart", "polar_decomposition", {{"A", "[[-5e-163, 8e-180], [4e183, 1e-204]]"}},
       {{"U", "0, 1; 1, 0", kColumn}, {"P", "4e183, 1e-204; 1e-204, 8e-180", kColumn}}},
      {"subnormal", "polar_decomposition", {{"A", "[[0, -2e-315], [1e-315, 0]]"}},
       {{"U", "0, -1; 1, 0", kColumn}, {"P", "1e-315, 0; 0, 2e-315", kColumn}}},
      {"subnormal, rotated", "polar_decomposition", {{"A", "[[3e-316, 1e-316], [4e-316, 2e-316]]"}},
       {{"U", "0.8574929257125442, -0.5144957554275265; 0.5144957554275265, 0.8574929257125442", kColumn},
        {"P", "4.6304617892618514e-316, 1.8864844326622357e-316; 1.8864844326622357e-316, 1.2004900935123318e-316",
         kColumn}}},
  });
}

// Kahan-type matrices nearly singular in one direction only: their polar factors are
// no more sensitive than sigma_1 / sigma_(n-1) says, though the roots of A^T A would ask
// thousands of bits past it, and are settled within the work of one answer, not refused.
// The last rows of U and P against the factors at 4000 digits, each rounded once, and
// the lines each answer adds.
TEST(DecompositionRange, KahanTypePolarFactorsSettle) {
  const std::string below_range = "lie below the double range (about 2.2e-308): each is shown as its nearest double, 0 "
                                  "where it rounds to zero";
  const std::string close_to_singular =
      "the doubles nearest P are not positive definite, though P is: A is close to singular";
  const struct {
    const char* what;
    const char* A;
    std::vector<double> u_last, p_last;
    std::vector<std::string> lines;
  } cases[] = {
      {"entries 1e200 and 5e-324",
       "[[1, -1, -1, -1, -1, -1, -1, -1, -1, -1], [0, 1, -1, -1, -1, -1, -1, -1, -1, -1], "
       "[0, 0, 1, -1, -1, -1, -1, 1e200, -1, -1], [0, 0, 0, 1, -1, -1, -1, -1, 1e200, -1], "
       "[0, 0, 0, 0, 1, -1, -1, -1, -1, -1], [0, 0, 0, 0, 1, 1, -1, -1, -1, 1e200], "
       "[0, 0, 0, 0, 0, 0, 1, -1, -1, -1], [0, 0, 0, 0, 0, 0, 0, 1, -1, -1], "
       "[0, 0, 0, 0, 0, 0, 0, 0, 1, -1], [0, 0, 0, 0, 0, 0, 0, 0, 0, 5e-324]]",
       {-0.8558475122559047, -0.42792375612795236, -0.2674523475799702, -0.10698093903198809, -0.026745234757997022,
        -0.026745234757997022, 2.1396187806397617e-201, 1.0698093903198808e-201, 5.349046951599404e-202,
        5.349046951599404e-202},
       {-6.140914283472601e-201, 7.307937000464232e-202, 1.155103486689878e-200, 1.155103486689878e-200, 1, 1, -1, -1,
        -1, 1e200},
       {"some entries of U " + below_range, close_to_singular}},
      // sigma_10 = 3e-1202 beside sigma_9 = 0.065; P_11 = 2.6e-401 is shown as 0.
      {"1e-200 on the diagonal",
       "[[1e-200, 2, -2, -2, -2, -2, 2, 2, 2, 2], [0, 1e-200, 2, 2, 2, -2, 2, 2, -2, 2], "
       "[0, 0, 1e-200, -2, -2, 2, 2, 2, 2, 2], [0, 1e-200, 0, 1e-200, -2, -2, 2, -2, -2, -2], "
       "[0, 0, 0, 0, 1e-200, 2, -2, 2, -2, 2], [0, 0, 0, 0, 0, 1e-200, -2, -2, 2, -2], "
       "[0, 0, 0, 0, 0, 0, 1, 2, 2, -2], [0, 0, 0, 0, 0, 0, 0, 1e-200, -2, -2], "
       "[0, 0, 0, 0, 0, 0, 0, 1e-200, 1, -2], [0, 0, 0, 0, 0, 0, 0, 0, 0, 1e-200]]",
       {-1.0, 2.3834065783427893e-201, -3.526204748622416e-202, -2.84054383591029e-202, -3.4130355642072996e-202,
        -1.1597510620666617e-201, -5.605641454697804e-202, -2.715507684157304e-202, 2.905428192329936e-202,
        2.2143626415039307e-201},
       {2.3878532042697303e-201, 0.47757064085394607, 0.03182038137728888, -0.4235385885413153, 0.09360709918011763,
        0.40677584945818623, 0.4454935210488812, 1.8271200736140958, -0.31934766944609233, 5.637240881401085},
       {"some entries of P " + below_range, close_to_singular}},
  };
  for (const auto& c : cases) {
    const ov::Answer a = solve_text("polar_decomposition", {{"A", c.A}});
    ASSERT_EQ(a.outcome, "SOLVED") << c.what << ": " << a.message;
    const std::vector<double> U = output_numbers(a, "U"), P = output_numbers(a, "P");
    ASSERT_EQ(U.size(), 100u) << c.what;
    ASSERT_EQ(P.size(), 100u) << c.what;
    EXPECT_EQ(std::vector<double>(U.begin() + 90, U.end()), c.u_last) << c.what;
    EXPECT_EQ(std::vector<double>(P.begin() + 90, P.end()), c.p_last) << c.what;
    // The lines past the capability's own assumptions.
    const std::size_t own = ov::find_procedure(linear_algebra_model().procedures, "polar_decomposition")->assumptions.size();
    ASSERT_GE(a.assumptions.size(), own) << c.what;
    EXPECT_EQ(std::vector<std::string>(a.assumptions.begin() + static_cast<std::ptrdiff_t>(own), a.assumptions.end()),
              c.lines)
        << c.what;
  }
}

TEST(DecompositionRange, LuDecomposition) {
  expect_answers({
      {"subnormal", "lu_decomposition", {{"A", "[[1e-315, 2e-315], [3e-315, 4e-315]]"}},
       {{"P", "0, 1; 1, 0", kColumn}, {"L", "1, 0; 0.3333333333333333, 1", kColumn},
        {"U", "3e-315, 4e-315; 0, 6.666666666666667e-316", kColumn}}},
      // Multipliers formed from the subnormal doubles rather than their decimals are off
      // by up to 4e-8.
      {"subnormal 4 x 4", "lu_decomposition",
       {{"A", "[[2e-316, 1e-316, 1e-316, 0], [4e-316, 3e-316, 3e-316, 1e-316], [8e-316, 7e-316, 9e-316, 5e-316], "
              "[6e-316, 7e-316, 9e-316, 8e-316]]"}},
       {{"P", "0, 0, 0, 1; 0, 0, 1, 0; 1, 0, 0, 0; 0, 1, 0, 0", kColumn},
        {"L", "1, 0, 0, 0; 0.75, 1, 0, 0; 0.5, -0.2857142857142857, 1, 0; 0.25, -0.42857142857142855, "
              "0.3333333333333333, 1",
         kColumn},
        {"U", "8e-316, 7e-316, 9e-316, 5e-316; 0, 1.75e-316, 2.25e-316, 4.25e-316; 0, 0, -8.571428571428571e-317, "
              "-2.857142857142857e-317; 0, 0, 0, 6.666666666666667e-317",
         kColumn}}},
      {"columns apart", "lu_decomposition", {{"A", "[[3e-200, 1e200], [4e-200, 2e200]]"}},
       {{"P", "0, 1; 1, 0", kColumn}, {"L", "1, 0; 0.75, 1", kColumn}, {"U", "4e-200, 2e200; 0, -5e199", kColumn}}},
      // The multiplier 1e-400 rounds to 0, but still takes 1e-200 from the second row.
      {"rows apart", "lu_decomposition", {{"A", "[[1e200, 1e200], [1e-200, 2e-200]]"}},
       {{"P", "1, 0; 0, 1", kColumn}, {"L", "1, 0; 0, 1", kColumn}, {"U", "1e200, 1e200; 0, 1e-200", kColumn}}},
      {"at the largest double", "lu_decomposition", {{"A", "[[1e308, 5e307], [5e307, 1e308]]"}},
       {{"P", "1, 0; 0, 1", kColumn}, {"L", "1, 0; 0.5, 1", kColumn}, {"U", "1e308, 5e307; 0, 7.5e307", kColumn}}},
  });
}

TEST(DecompositionRange, Cholesky) {
  expect_answers({
      {"rows and columns apart", "cholesky", {{"A", "[[4e200, 2], [2, 3e-200]]"}},
       {{"L", "2e100, 0; 1e-100, 1.4142135623730951e-100", kEntry}}},
      {"subnormal", "cholesky", {{"A", "[[4e-316, 2e-316], [2e-316, 3e-316]]"}},
       {{"L", "2e-158, 0; 1e-158, 1.414213562373095e-158", kEntry}}},
      {"near the largest double", "cholesky", {{"A", "[[1.5e308, 1e308], [1e308, 1.5e308]]"}},
       {{"L", "1.2247448713915891e154, 0; 8.164965809277261e153, 9.128709291752768e153", kEntry}}},
  });
}

// Graded matrices whose pivots cancel far below their diagonal entries: each entry is
// the double nearest the exact factor of the decimals (computed apart in exact
// rationals). The recursion in doubles gives 5.9385957461368466e-105 for the last pivot
// of the first, 7.140744739258702e-23 for that of the second, 0.0 for the -3.2e-153 of
// the third and -2.5416941565997257e-168 for the -6.8e-169 of the fourth.
TEST(DecompositionRange, GradedCholeskyFactorsAreRoundedOnce) {
  const struct {
    const char* A;
    const char* L;
  } cases[] = {
      {"[[1.6091335576121405e-272, 4.410915530949391e-286, 1.029402633066374e-235], "
       "[4.410915530949391e-286, 1.7464905223420414e-298, 1.3168269462990786e-248], "
       "[1.029402633066374e-235, 1.3168269462990786e-248, 1.3170687740404365e-198]]",
       "L=[[1.2685162819657225e-136,0.0,0.0],[3.477224213562425e-150,1.2749822116516737e-149,0.0],"
       "[8.115013166966904e-100,8.115013166993061e-100,5.938598998197748e-105]]"},
      {"[[1.2941310494997472e-263, -3.2087743169785506e-152], [-3.2087743169785506e-152, 7.956607255308811e-41]]",
       "L=[[3.59740329890846e-132,0.0],[-8.91969582046075e-21,7.140744739268636e-23]]"},
      {"[[1.3076522264882152e-49, -3.016518484099344e-169, -9.239471468422641e-162, 9.594936503467969e+128], "
       "[-3.016518484099344e-169, 1.3917131146329309e-288, 2.1313798809225352e-281, -6640137812.68123], "
       "[-9.239471468422641e-162, 2.1313798809225352e-281, 1.065849551433441e-273, -1.3558978491276731e+17], "
       "[9.594936503467969e+128, -6640137812.68123, -1.3558978491276731e+17, 8.096359669401258e+307]]",
       "L=[[3.61614743406324e-25,0.0,0.0,0.0],[-8.34180170776353e-145,8.34180170776353e-145,0.0,0.0],"
       "[-2.555059393151131e-137,-3.2336442782517857e-153,2.0322812334429956e-137,0.0],"
       "[2.6533587688062643e+153,-5.306717537612529e+153,-3.3359011213978854e+153,5.885048565837281e+153]]"},
      {"[[7.187719898476638e-241, -1.1932787245709437e-273, 5.2522817563374706e-166, 6.388114847433001e-272], "
       "[-1.1932787245709437e-273, 6.537423055245876e-305, -7.847679858749278e-198, -1.0605312456837854e-304], "
       "[5.2522817563374706e-166, -7.847679858749278e-198, 1.4968197112108965e-89, 4.2011878022548875e-196], "
       "[6.388114847433001e-272, -1.0605312456837854e-304, 4.2011878022548875e-196, 3.02798008309647e-302]]",
       "L=[[8.47804216696086e-121,0.0,0.0,0.0],[-1.407493264448696e-153,7.961984254128509e-153,0.0,0.0],"
       "[6.1951588030615645e-46,-8.761277600344735e-46,3.7170952818369384e-45,0.0],"
       "[7.534893931440496e-152,-6.84332061144152e-169,1.0046525241920661e-151,1.2045360613740013e-151]]"},
  };
  for (const auto& c : cases) {
    const ov::Answer a = solve_text("cholesky", {{"A", c.A}});
    EXPECT_EQ(a.outcome, "SOLVED") << c.A << ": " << a.message;
    EXPECT_EQ(answer_outputs(a), c.L) << c.A;
  }
}

TEST(DecompositionRange, LowRankApproximation) {
  expect_answers({
      {"diagonal apart", "low_rank_approximation", {{"A", "[[1e200, 0], [0, 1e-200]]"}, {"k", "1"}},
       {{"approximation", "1e200, 0; 0, 0", kColumn}, {"error2", "1e-200", kEntry}, {"errorF", "1e-200", kEntry}}},
      {"columns apart", "low_rank_approximation", {{"A", "[[3e-200, 1e200], [4e-200, 2e200]]"}, {"k", "1"}},
       {{"approximation", "2.2e-200, 1e200; 4.4e-200, 2e200", kColumn},
        {"error2", "8.944271909999158e-201", kEntry},
        {"errorF", "8.944271909999158e-201", kEntry}}},
      {"subnormal", "low_rank_approximation", {{"A", "[[3e-320, 0], [0, 1e-320]]"}, {"k", "1"}},
       {{"approximation", "3e-320, 0; 0, 0", kColumn}, {"error2", "1e-320", kEntry}, {"errorF", "1e-320", kEntry}}},
      // The largest singular value, 3.0e308, is no output: the answer fits.
      {"past the largest double inside", "low_rank_approximation", {{"A", "[[1.5e308, 1.5e308], [1.5e308, 1.4e308]]"}, {"k", "1"}},
       {{"approximation", "1.5245698029088446e308, 1.4745975575598868e308; 1.4745975575598868e308, 1.4262632990715188e308",
         kColumn},
        {"error2", "5.083310198036344e306", kEntry},
        {"errorF", "5.083310198036344e306", kEntry}}},
      // sigma_1 and sigma_2 within 5.6e-9 of each other, where a decomposition in doubles
      // turns the first singular vector by 4e-8 and a run with the columns reversed by
      // another amount; the reference was computed at 800 digits.
      {"singular values close at the largest double", "low_rank_approximation",
       {{"A", "[[-1.7976931348623157e+308, 1e300, 5e-324], [5e-324, 1e-310, 1e300], [1, 1.7976931348623157e+308, 3e-310]]"},
        {"k", "1"}},
       {{"approximation",
         "-8.9884656993115785e307, 8.9884657243115786e307, 1.5000000027813674e-310; -5.0000000834400194e-311, "
         "5.0000000973467312e-311, 8.3440271009114346e-929; -8.9884656743115785e307, 8.9884656993115785e307, "
         "1.4999999986093539e-310",
         kMatrix},
        {"error2", "1.797693129862315707e308", kEntry},
        {"errorF", "1.7976931298623157348e308", kEntry}}},
      // Entries of 1.79769313486231567e308, a hair below the largest double, which the
      // decomposition's rounding may carry past it; the reference was computed at 800
      // digits.
      {"entries at the largest double", "low_rank_approximation",
       {{"A", "[[-2, 1e300, 1.7976931348623157e+308, 1.7976931348623157e+308], [1.7976931348623157e+308, 1e-310, -1e300, "
              "-1e300], [1.5e299, 0.5, 0, -2], [1e300, 0.5, 1, 1e300]]"},
        {"k", "1"}},
       {{"approximation",
         "-1.999999994437315e300, 9.9999999999999987e299, 1.7976931348623156e308, 1.7976931348623156e308; "
         "2.2250738492241629e292, -1.1125369277064276e292, -1.9999999972186574e300, -1.9999999972186574e300; "
         "9.28303809050912e282, -4.6415190581642137e282, -8.3440269461944089e290, -8.3440269461944091e290; "
         "-5.5626845689093521e291, 2.7813422921905413e291, 4.9999999443731533e299, 4.9999999443731534e299",
         kMatrix},
        {"error2", "1.7976931348623156728e308", kEntry},
        {"errorF", "1.7976931348623156867e308", kEntry}}},
      // Entries 1e150 beside 1e-150 and 5e-324: the Gram polynomial's Sturm sequence runs
      // to long members, and the work to place sigma_5 from sigma_6 leaves the tries
      // enough to settle A_5.
      {"ends of the range, k = 5", "low_rank_approximation",
       {{"A", "[[1e-150, -1, 0, 1e150, 0, 1, 1e150, 7, 1e-150, 7], [-1, 0, 1e150, 1, -1, -1, 7, 5e-324, -1, 5e-324], "
              "[1, 0, 5e-324, 5e-324, -1, -1, 1, 0, 1, 1e-150], [1e150, 1e-150, 7, 7, 1, 5e-324, 7, -1, 1, 1e150], "
              "[5e-324, 7, 1, 5e-324, 1, 0, 5e-324, 1e-150, -1, 7], [0, -1, 0, 5e-324, 7, 0, -1, 1e-150, 1e150, 1], "
              "[1e150, 0, 0, 1, 1, 0, 1, 1e150, 5e-324, 5e-324], [0, 7, 1e150, 1e150, 1e150, 5e-324, 1, -1, 1e-150, -1], "
              "[5e-324, 7, 1e-150, 0, -1, 5e-324, 1e-150, 5e-324, 1, 1], [1, 1e150, 1, 5e-324, 0, -1, 0, 1e-150, 7, 5e-324]]"},
        {"k", "5"}},
       {{"error2", "1e150", kEntry}, {"errorF", "1.2115738168853121e150", kEntry}}},
  });
}

// Each pivot of LU and each diagonal entry of R is held to its exact value, not only
// their product: where the factors in doubles lose one (a P for which exact elimination
// meets a zero pivot, or R_22 = 8.7e245 and R_33 = 8.1e-247 with prod R_ii = |det A|),
// the exact factors are shown, each entry the double nearest its exact value; so are they
// where a factor shown lies below the double range, and the answer says so there, and
// only there. The
// references are the exact factors rounded once, computed apart: in exact rationals, and
// Q and R as exact Gram-Schmidt with each root taken at 80 digits.
TEST(DecompositionRange, FactorsHeldToTheirExactValues) {
  const std::string below_range =
      "lie below the double range (about 2.2e-308): each is shown as its nearest double, 0 where it rounds to zero";
  const struct {
    const char* what;
    const char* key;
    const char* A;
    std::vector<std::pair<const char*, const char*>> outputs;
    bool says_below_range;
  } cases[] = {
      // Exact pivots -1e16, 1e244, 1e-332 and -1e-360: the last two round to 0.
      {"pivots below the range", "lu_decomposition",
       "[[0, -1e-205, 0, 0], [-1e16, 0, 0, -1e-211], [-1e-133, 0, 0, 0], [0, 1e244, 1e117, 0]]",
       {{"P", "0, 0, 1, 0; 1, 0, 0, 0; 0, 0, 0, 1; 0, 1, 0, 0"},
        {"L", "1, 0, 0, 0; 0, 1, 0, 0; 0, 0, 1, 0; 1e-149, 0, 0, 1"},
        {"U", "-1e16, 0, 0, -1e-211; 0, 1e244, 1e117, 0; 0, 0, 0, 0; 0, 0, 0, 0"}},
       true},
      // Elimination in doubles takes rows 7, 1, 3, 2, 4, 5, 8, 6, 0 (a zero pivot at the
      // seventh step in exact arithmetic); exact partial pivoting takes row 6 seventh,
      // its pivot -1e-525 + ... below the range.
      {"a P with a zero exact pivot", "lu_decomposition",
       "[[1, 1, 0, 0, 0, 0, 0, 0, -1], [-1, -1, -1, -1e256, 0, 1, 0, 1, 0], [0, 0, -1, 0, -1, 1, 0, 0, -1], "
       "[0, 0, -1e289, 0, 0, 0, -1e297, 0, 0], [0, 0, 0, 0, 1e269, 1, 0, 1e270, 0], [0, 0, 0, 0, 0, 0, 0, -1, 0], "
       "[0, -1, 0, 0, 0, 0, 0, 0, 0], [-1e290, 1, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, 1, 0, 0, 0, -1e268, 0]]",
       {{"P", "0, 0, 0, 1, 0, 0, 0, 0, 0; 0, 1, 0, 0, 0, 0, 0, 0, 0; 0, 0, 0, 0, 0, 1, 0, 0, 0; "
              "0, 0, 1, 0, 0, 0, 0, 0, 0; 0, 0, 0, 0, 1, 0, 0, 0, 0; 0, 0, 0, 0, 0, 0, 0, 1, 0; "
              "0, 0, 0, 0, 0, 0, 0, 0, 1; 1, 0, 0, 0, 0, 0, 0, 0, 0; 0, 0, 0, 0, 0, 0, 1, 0, 0"},
        {"L", "1, 0, 0, 0, 0, 0, 0, 0, 0; 1e-290, 1, 0, 0, 0, 0, 0, 0, 0; 0, 0, 1, 0, 0, 0, 0, 0, 0; "
              "-1e-290, -1, 1e-289, 1, 0, 0, 0, 0, 0; 0, 0, 0, 0, 1, 0, 0, 0, 0; 0, 0, 1e-289, 0, -1e-269, 1, 0, 0, 0; "
              "0, 0, 0, -1e-256, 0, 1e-256, 1, 0, 0; 0, 0, 0, 0, 0, 0, 0, 1, 0; 0, 1, -1e-289, -1, 0, 0, 0, 0, 1"},
        {"U", "-1e290, 1, 0, 0, 0, 0, 0, 0, 0; 0, -1, -1, -1e256, 0, 1, 0, 1, 0; 0, 0, -1e289, 0, 0, 0, -1e297, 0, 0; "
              "0, 0, 0, -1e256, 0, 1, 1e8, 1, -1; 0, 0, 0, 0, 1e269, 1, 0, 1e270, 0; 0, 0, 0, 0, 0, 1, 1e8, 10, -1; "
              "0, 0, 0, 0, 0, 0, 0, -1e268, 0; 0, 0, 0, 0, 0, 0, 0, -1, 0; 0, 0, 0, 0, 0, 0, 0, 0, -1"}},
       true},
      // U_22 = -1.2877825950480670e-309 exactly; the doubles' -1.28778259508767e-309 is 8,015
      // units off.
      {"a pivot below the range off in doubles", "lu_decomposition",
       "[[-5.072562287485722e-302, 2.3715874805622517e-302], [6.763416317436864e-302, -3.162116781654176e-302]]",
       {{"P", "0, 1; 1, 0"}, {"L", "1, 0; -0.7500000073051949, 1"},
        {"U", "6.763416317436864e-302, -3.162116781654176e-302; 0, -1.28778259504807e-309"}},
       true},
      // Exact pivots 2.2250738585072015e-308, whose nearest double is 2^-1022, and
      // 2.225073858507201e-308, whose nearest double lies below it.
      {"a pivot of 2^-1022", "lu_decomposition",
       "[[8.900295434028806e-308, 4.450147717014403e-308], [4.450147717014403e-308, 4.450147717014403e-308]]",
       {{"U", "8.900295434028806e-308, 4.450147717014403e-308; 0, 2.2250738585072014e-308"}}, false},
      {"a pivot just below 2^-1022", "lu_decomposition",
       "[[8.900295434028806e-308, 4.450147717014403e-308], [8.900295434028806e-308, 6.675221575521604e-308]]",
       {{"U", "8.900295434028806e-308, 4.450147717014403e-308; 0, 2.225073858507201e-308"}}, true},
      {"an entry below the range", "lu_decomposition", "[[1e-310, 0], [0, 1]]", {{"U", "1e-310, 0; 0, 1"}}, true},
      // Exact U within the double range (its largest entries A's own), though elimination in
      // doubles passes it; the multipliers below the range are shown as their nearest doubles.
      {"9 x 9 at both ends of the range", "lu_decomposition",
       "[[-1.7976931348623157e308, 3, 1e-300, 1e-300, -1, -1, 2, -1, 1], ["
       "0, -2, 0, 1.7976931348623157e308, -2, -0.5, -1.7976931348623157e308, -1.7976931348623157e308, 0], ["
       "-2, 1e308, 1e300, 0, -1, -2, 1e-300, 1.7976931348623157e308, 0.5], ["
       "0.5, 1.7976931348623157e308, 0.5, 1e308, -1e300, 0, 2, -1.7976931348623157e308, 0], ["
       "0.5, 1e-300, 1e-300, 2, 1e300, 2, 0, 0, 1e308], ["
       "1.7976931348623157e308, 0, 3, 3, 0, 5e-324, 0.5, 1, -2], ["
       "-1, 5e-324, 2, 1e300, 1, 1e300, 1e300, -1e308, -2], ["
       "-1e308, 3, -0.5, 1e300, 1, -1.7976931348623157e308, 1, 1e300, 1e308], ["
       "1, 1e308, 1e300, 1e300, 2, 1e308, 5e-324, 0, 1e-300]]",
       {{"P", "1, 0, 0, 0, 0, 0, 0, 0, 0; 0, 0, 0, 1, 0, 0, 0, 0, 0; 0, 0, 0, 0, 0, 0, 0, 1, 0; "
              "0, 1, 0, 0, 0, 0, 0, 0, 0; 0, 0, 0, 0, 1, 0, 0, 0, 0; 0, 0, 0, 0, 0, 0, 0, 0, 1; "
              "0, 0, 0, 0, 0, 0, 1, 0, 0; 0, 0, 0, 0, 0, 1, 0, 0, 0; 0, 0, 1, 0, 0, 0, 0, 0, 0"},
        {"L", "1, 0, 0, 0, 0, 0, 0, 0, 0; -2.781342323134e-309, 1, 0, 0, 0, 0, 0, 0, 0; "
              "-5.562684646268003e-309, 0.5562684646268005, 1, 0, 0, 0, 0, 0, 0; "
              "0, -1.1125369292536007e-308, 0, 1, 0, 0, 0, 0, 0; "
              "-2.781342323134e-309, 0, 0, 1.1125369292536007e-308, 1, 0, 0, 0, 0; "
              "0.5562684646268005, 7.405015796656275e-309, -5e-301, 5.562684646268004e-09, 1.8344027154705857e-300, 1, 0, 0, 0; "
              "5.562684646268003e-309, 0, 2e-300, 5.562684646268004e-09, -1.1253691812823146e-301, -5.562684646268004e-09, 1, 0, 0; "
              "1.1125369292536007e-308, 0.5562684646268005, 1, -5.562684646268004e-09, -3.0000000111253695e-300, 0.5562684646268005, -0.7781342301491425, 1, 0; "
              "-1, 1.668805393880401e-308, 3e-300, 9.283038049317355e-301, -2.6688053771923473e-300, 1.668805399443086e-300, 8.344026904313871e-293, 8.183957551043573e-293, 1"},
        {"U", "-1.7976931348623157e308, 3, 1e-300, 1e-300, -1, -1, 2, -1, 1; "
              "0, 1.7976931348623157e308, 0.5, 1e308, -1e300, -2.781342323134e-309, 2, -1.7976931348623157e308, 2.781342323134e-309; "
              "0, 0, 1e300, -5.562684546268004e307, 5.562684646268004e299, 1e308, -1.112536929253601, 1e308, 1.0000000040155117e-300; "
              "0, 0, 0, 1.7976931348623157e308, -2.0000000111253695, -0.5, -1.7976931348623157e308, -1.7976931348623157e308, 0; "
              "0, 0, 0, 0, 1e300, 2, 2, 2, 1e308; "
              "0, 0, 0, 0, 0, -1.7976931348623157e308, 1e300, 2e300, 1e308; "
              "0, 0, 0, 0, 0, 0, 2.0000000055626847e300, -9.999999899999998e307, 5.562684646268004e299; "
              "0, 0, 0, 0, 0, 0, 0, 1.0195588913691463e308, -5.562684602982851e307; "
              "0, 0, 0, 0, 0, 0, 0, 0, 4552477519650339.0"}},
       true},
      // Exact partial pivoting takes rows 3, 1, 2, 0, 4, 6, 5; the doubles take row 5
      // sixth, for which the exact multiplier -2 passes 1.
      {"a P of the doubles whose exact multipliers pass 1", "lu_decomposition",
       "[[0, 1, 1, -1, 1, 0, 0], [0, 1, 1, 1, -1, 0, 0], [0, 0, 1e-310, -1, 1, -1, 0], [1, 0, 0, 0, 0, 0, 0], "
       "[0, 0, 0, 0, 1e-310, 1, 1], [0, 0, 0, 0, 0, 1, 1], [0, 1e-310, 0, 0, 1e-310, 0, 0]]",
       {{"P", "0, 0, 0, 1, 0, 0, 0; 0, 1, 0, 0, 0, 0, 0; 0, 0, 1, 0, 0, 0, 0; 1, 0, 0, 0, 0, 0, 0; "
              "0, 0, 0, 0, 1, 0, 0; 0, 0, 0, 0, 0, 0, 1; 0, 0, 0, 0, 0, 1, 0"},
        {"L", "1, 0, 0, 0, 0, 0, 0; 0, 1, 0, 0, 0, 0, 0; 0, 0, 1, 0, 0, 0, 0; 0, 1, 0, 1, 0, 0, 0; "
              "0, 0, 0, 0, 1, 0, 0; 0, 1e-310, -1, 0.5, 1, 1, 0; 0, 0, 0, 0, 0, -0.5, 1"},
        {"U", "1, 0, 0, 0, 0, 0, 0; 0, 1, 1, 1, -1, 0, 0; 0, 0, 1e-310, -1, 1, -1, 0; 0, 0, 0, -2, 2, 0, 0; "
              "0, 0, 0, 0, 1e-310, 1, 1; 0, 0, 0, 0, 0, -2, -1; 0, 0, 0, 0, 0, 0, 0.5"}},
       true},
      // Entries within 2^400 of one another, but the multipliers of 1e-110 against entries
      // of 1e-220 form U_23 = 1e-330, which elimination at unit size rounds to 0.
      {"products of small multipliers below the range", "lu_decomposition",
       "[[1e-110, 1, 0, 0], [0, 1e-110, 1, 0], [0, 0, 1e-110, 1], [1, 0, 0, 1e-110]]",
       {{"L", "1, 0, 0, 0; 1e-110, 1, 0, 0; 0, 1e-110, 1, 0; 0, 0, 1e-110, 1"},
        {"U", "1, 0, 0, 1e-110; 0, 1, 0, -1e-220; 0, 0, 1, 0; 0, 0, 0, 1"}},
       true},
      {"ordinary", "lu_decomposition", "[[1, 2], [3, 4]]",
       {{"P", "0, 1; 1, 0"}, {"L", "1, 0; 0.3333333333333333, 1"}, {"U", "3, 4; 0, 0.6666666666666667"}}, false},
      // R_22 = 1 and R_33 = 1/sqrt(2) exactly.
      {"R's diagonal in doubles off, its product right", "qr_decomposition",
       "[[-1, 1, -1e262, 0], [0, 0, -1, 0], [-1, 0, 0, 0], [-1, 0, 0, 1]]",
       {{"Q", "-0.5773502691896257, 0.816496580927726, 0, 0; 0, 0, -1, 0; "
              "-0.5773502691896257, -0.408248290463863, 0, -0.7071067811865476; "
              "-0.5773502691896257, -0.408248290463863, 0, 0.7071067811865476"},
        {"R", "1.7320508075688772, -0.5773502691896257, 5.7735026918962575e261, -0.5773502691896257; "
              "0, 0.816496580927726, -8.16496580927726e261, -0.408248290463863; 0, 0, 1, 0; 0, 0, 0, 0.7071067811865476"}},
       false},
      {"a diagonal entry of R below the range", "qr_decomposition", "[[3e-320], [4e-320]]",
       {{"R", "5e-320"}}, true},
      // R_22 = 1.030226072425974e-309 (310,990 units from the reflections' value).
      {"R_22 below the range off in doubles", "qr_decomposition",
       "[[-5.072562287485722e-302, 2.3715874805622517e-302], [6.763416317436864e-302, -3.162116781654176e-302]]",
       {{"Q", "-0.6000000037402597, -0.7999999971948052; 0.7999999971948052, -0.6000000037402597"},
        {"R", "8.454270426440924e-302, -3.952645913660691e-302; 0, 1.030226072425974e-309"}},
       true},
      {"an entry of R below the range", "qr_decomposition", "[[1e-310, 0], [0, 1]]", {{"R", "1e-310, 0; 0, 1"}}, true},
      // Q_11 = Q_22 = 1e-590, shown as 0.
      {"entries of Q rounded to 0", "qr_decomposition", "[[2e-300, -1e-300], [2e290, 8e290]]",
       {{"Q", "0, -1; 1, 0"}, {"R", "2e290, 8e290; 0, 9e-300"}}, true},
      // Q_14 = -1e-330 beside Q_13 = 1e-220, which the reflections at unit size show as 0
      // and 1.0000000000000002e-220.
      {"entries of Q formed below the range from data within it", "qr_decomposition",
       "[[1, 0, 0, 0], [1e-110, 1, 0, 0], [0, 1e-110, 1, 0], [0, 0, 1e-110, 1]]",
       {{"Q", "1, -1e-110, 1e-220, 0; 1e-110, 1, -1e-110, 1e-220; 0, 1e-110, 1, -1e-110; 0, 0, 1e-110, 1"}}, true},
      // The reflections show R_23 = -1.3e61 and Q_22 = -2.1e-139 for 3.5e-324 and 0, each
      // within rounding of its column's size.
      {"entries far below their columns' sizes", "qr_decomposition",
       "[[-5e-324, 2.2250738585072014e-308, 5e-324], [1e-200, 0, 1e200], [5e-324, 2.2250738585072014e-308, 0]]",
       {{"Q", "-5e-124, 0.7071067811865476, 0.7071067811865476; 1, 0, 7.071067811865475e-124; "
              "5e-124, 0.7071067811865476, -0.7071067811865476"},
        {"R", "1e-200, 0, 1e200; 0, 3.1467296279827175e-308, 5e-324; 0, 0, 7.071067811865476e76"}},
       true},
  };
  for (const auto& c : cases) {
    const ov::Answer a = solve_text(c.key, {{"A", c.A}});
    ASSERT_EQ(a.outcome, "SOLVED") << c.what << ": " << a.message;
    for (const auto& [symbol, values] : c.outputs) {
      std::vector<double> want;
      for (const auto& row : rows_of(values)) want.insert(want.end(), row.begin(), row.end());
      EXPECT_EQ(output_numbers(a, symbol), want) << c.what << " " << symbol;
    }
    const bool says = std::any_of(a.assumptions.begin(), a.assumptions.end(),
                                  [&](const std::string& line) { return line.find(below_range) != std::string::npos; });
    EXPECT_EQ(says, c.says_below_range) << c.what;
  }
}

// Values shown below the double range are their exact values' nearest doubles, 0 where
// they round to zero, with the line that says so; the low-rank errors
// are the singular values as shown, each the nearest double of its exact value, and the
// Frobenius error that of the tail's exact length. Each entry is held to the double
// nearest its reference (computed apart at a few thousand digits, rounded once here).
TEST(DecompositionRange, ValuesBelowTheRangeAreTheirNearestDoubles) {
  const char* five = "[[0, 1, 1e300, 1e300, 0], [1, 0, 1e300, 0, -1e300], [0, 0, 1, 1e300, 0], [0, 0, 0, 1e-200, 1e300], "
                     "[0, 0, 0, 0, 1]]";
  const char* four = "[[1, 0, 1e150, 1e150], [0, 1e-200, 0, 0], [0, 0, 1e-200, 1e150], [0, 0, 0, 1]]";
  const char* polar = "[[1e-310, 1e300, 1e300], [1e-310, 1, 1e300], [0, 0, 1e-310]]";
  // Matrices whose best approximation is themselves entry by entry: their entries, as
  // the references are written.
  const char* kahan = "[[1e-200, 1e308, 0, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, 0, -1e308, 0, 0, 1e-200, 0, 0], "
                      "[0, 0, 0, -1e308, 0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 1e308, 0, 0, 0, 0, 0], "
                      "[0, 0, 1e-200, 0, 0, -1e308, 0, 1e308, 0, 0], [0, 0, 0, 0, 0, 1, 1e308, 0, 0, 0], "
                      "[0, 0, 0, 0, 0, -1e308, 0, 0, 0, 0], [1e-200, 0, 0, 0, 0, 0, 0, 1e-200, -1e308, 0], "
                      "[0, 0, 0, 0, 0, 0, 0, 0, 0, 1e308], [0, 0, 0, 0, 0, 0, 0, 0, 1, 1e308]]";
  const char* graded = "[[0, 1.6e-320, 0, 1.6e301, 1.6e-320, 0, 1.6e301, -1e-320], [0, 0, 5e-320, 0, 5e-320, 0, 0, -3e-90], "
                       "[0, 0, 0, 0, 0, -1e33, 1.6, 0], [0, 0, 1e301, 5e124, -3e-320, 1.6e-251, 5e-70, 1e120], "
                       "[1.6e-145, 0, -3e229, 2e-62, 0, -3e-94, 0, 1e301], [0, 0, 0, 0, 0, 0, 1e-320, 0], "
                       "[0, 1, 0, -1e-320, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0, 0, 2e-320]]";
  const auto entries = [](std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '[' || c == ']'; }), text.end());
    return text;
  };
  const std::string kahan_entries = entries(kahan), graded_entries = entries(graded);
  const struct {
    const char* what;
    const char* key;
    SolveInputs inputs;
    std::vector<std::pair<const char*, const char*>> outputs;  // symbol, reference entries
    std::optional<bool> noted;  // unset: the line is not held either way
  } cases[] = {
      // Below the range but not rounded to 0: said as LU and QR say it.
      {"sigma_2 = 1e-310", "singular_values", {{"A", "[[1e-310, 0], [0, 1]]"}}, {{"singular_values", "1, 1e-310"}}, true},
      {"errors of 1e-310", "low_rank_approximation", {{"A", "[[1e-310, 0], [0, 1]]"}, {"k", "1"}},
       {{"approximation", "0, 0, 0, 1"}, {"error2", "1e-310"}, {"errorF", "1e-310"}}, true},
      {"an entry of P of 1e-310", "polar_decomposition", {{"A", "[[1e-310, 0], [0, 1]]"}},
       {{"U", "1, 0, 0, 1"}, {"P", "1e-310, 0, 0, 1"}}, true},
      // sigma_5 = 7.0710678118654752440e-1101.
      {"sigma_5 below the range", "singular_values", {{"A", five}},
       {{"singular_values", "1.8477590650225735123e300, 1.4142135623730950488e300, 7.6536686473017954346e299, "
                            "0.70710678118654752440, 7.0710678118654752440e-1101"}},
       true},
      {"its rank-4 errors", "low_rank_approximation", {{"A", five}, {"k", "4"}},
       {{"approximation", "0, 1, 1e300, 1e300, 0, 1, 0, 1e300, 0, -1e300, 0, 0, 1, 1e300, 0, 0, 0, 0, 1e-200, 1e300, "
                          "0, 0, 0, 0, 1"},
        {"error2", "7.0710678118654752440e-1101"},
        {"errorF", "7.0710678118654752440e-1101"}},
       true},
      // sigma_3 = 1e-200 exactly and sigma_4 = 1e-500.
      {"sigma_3 beside sigma_1 of 1.6e150", "singular_values", {{"A", four}},
       {{"singular_values", "1.6180339887498948482e150, 6.1803398874989484820e149, 1e-200, 1e-500"}}, true},
      // Three entries of A_2, 1e-650, -1e-500 and 1e-650, are shown as 0.
      {"its rank-2 errors", "low_rank_approximation", {{"A", four}, {"k", "2"}},
       {{"error2", "1e-200"}, {"errorF", "1e-200"}}, true},
      // Triangular, entries 1e-300 ... 1e300: sigma_6 = sqrt(1/2), sigma_7 = 1e-200 and
      // sigma_8 = 1e-900, which rotations in doubles of any exponent cannot find. Some
      // entries of A_5 lie below the range and are shown as 0.
      {"errors of a triangular matrix at the range's ends", "low_rank_approximation",
       {{"A", "[[-1e-300, 0, -1, -1e200, 1e-200, 1e-300, 0, -1e-100], [0, 1, 1e-172, -1e-151, 0, 1e-200, 1e300, 1], "
              "[0, 0, -1e300, 1e200, 1e-200, 0, 1e200, 1e300], [0, 0, 0, -1e300, 1e300, 1, 1e300, -1], "
              "[0, 0, 0, 0, 1e-200, 1e-200, 1e-300, -1e200], [0, 0, 0, 0, 0, 1e-200, 1, 0], [0, 0, 0, 0, 0, 0, 1e300, 1], "
              "[0, 0, 0, 0, 0, 0, 0, 1]]"},
        {"k", "5"}},
       {{"error2", "0.70710678118654752440"}, {"errorF", "0.70710678118654752440"}},
       true},
      // sigma_1 = 2.5e308 past the range and sigma_2 = 1.8e308: the rotations hold the
      // entries of 2 only to within 1e-9 of |A|, and would show them as 1e-200 or 0.
      {"entries far below a sigma_1 past the range", "low_rank_approximation",
       {{"A", "[[1.7976931348623157e308, 0, 1.7976931348623157e308], [1e-200, 1.7976931348623157e308, 2], "
              "[0, 5e-324, 1]]"},
        {"k", "1"}},
       {{"approximation", "1.7976931348623157e308, 2, 1.7976931348623157e308, 2, 2.2250738585072016402e-308, 2, 0.5, "
                          "5.5626846462680041005e-309, 0.5"},
        {"error2", "1.7976931348623157e308"},
        {"errorF", "1.7976931348623157e308"}},
       true},
      // sigma_1 = 1.79769313986e308, a hair past the largest double, beside the errors.
      {"errors beside a sigma_1 past the range", "low_rank_approximation",
       {{"A", "[[-1, -5e-324, -1.7976931348623157e308, 0.5], [5e-324, 0.5, 1e300, -5e-324], "
              "[1, 2, -1e300, -1.7976931348623157e308], [1, 1e300, -1e300, 3]]"},
        {"k", "1"}},
       {{"error2", "1.797693129862315734766779e308"}, {"errorF", "1.797693129862315762580202e308"}},
       false},
      {"a textbook Frobenius error", "low_rank_approximation", {{"A", "[[-3, -4, 3], [2, 4, -2], [3, -3, 5]]"}, {"k", "1"}},
       {{"error2", "5.0102197398512449501"}, {"errorF", "5.0639547103043156434"}}, false},
      // sigma = 1.6e300, 6.2e299 and 1e-920: P's first diagonal entry is 2.3e-920.
      {"a stretch entry below the range", "polar_decomposition", {{"A", polar}},
       {{"U", "4.4721359549995793928e-611, 0.89442719099991587856, 0.44721359549995793928, 1.8944271909999158786e-610, "
              "-0.44721359549995793928, 0.89442719099991587856, -1, -4.4721359549995793928e-611, "
              "1.8944271909999158786e-610"},
        {"P", "2.3416407864998738178e-920, 4.4721359549995793928e-311, 1.3416407864998738178e-310, "
              "4.4721359549995793928e-311, 8.9442719099991587856e299, 4.4721359549995793928e299, "
              "1.3416407864998738178e-310, 4.4721359549995793928e299, 1.3416407864998738178e300"}},
       true},
      // A Kahan-type 10 x 10 with entries 1e308 beside 1e-200: its Gram polynomial's Sturm
      // sequence runs to long members, and A_8 is settled within the work of one answer.
      // 48 of its entries lie below the range, shown as 0.
      {"a Kahan-type matrix at both ends of the range, k = 8", "low_rank_approximation",
       {{"A", "[[0, 0, 0, 0, 0, 0, 0, 0, -1e308, 0], [0, 0, 1e308, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, 1e308, 0, "
              "0, 0, 1, 0, 0], [0, 0, 0, 0, 1e308, 0, 0, 0, 0, 0], [0, 0, 0, 0, 1e-200, 1e308, 0, 0, 0, 0], "
              "[0, 0, 0, 0, 0, 0, 1e308, 0, 0, 0], [0, 0, 0, 0, 0, 0, 1e-200, 1e308, 0, 1e308], [0, 0, 0, 0, "
              "0, 0, 0, 0, 0, 1e308], [1e-200, 0, 0, 0, 1, 0, 0, 0, 1, 1e308], [0, 0, 0, 0, 0, 0, 0, 0, 0, "
              "1e-200]]"},
        {"k", "8"}},
       {{"approximation", "0, 0, 0, 0, 0, 0, 0, 0, -1e308, 0, 0, 0, 1e308, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                          "1e308, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1e308, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1e-200, "
                          "1e308, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1e308, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1e-200, "
                          "1e308, 0, 1e308, 5e-201, 0, 0, 0, 0, 0, 0, 0, 0, 1e308, 5e-201, 0, 0, 0, 1, 0, 0, "
                          "0, 1, 1e308, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1e-200"},
        {"error2", "7.071067811865475e-201"},
        {"errorF", "7.071067811865475e-201"}},
       true},
      // Kahan-type at both ends of the range, sigma_2 ... sigma_9 all about 1e308: sigma_7 and
      // sigma_8 lie 3.5e-509 of themselves apart, so that A_7 is unique but is settled only
      // at some 5700 bits, after a search of some 1700 halvings for a point between their
      // squares. Six of its 0s stand for negative values below the range; telling them would
      // take a further try that the work of one answer no longer holds, so the line is not
      // held here either way: the values are.
      {"a Kahan-type matrix whose sigma_7 and sigma_8 nearly meet", "low_rank_approximation",
       {{"A", "[[1e-200, -1e308, 0, 0, 0, 0, 0, 0, 0, 0], [0, 1e-200, -1e308, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, "
              "1e308, 1e308, 0, 0, 0, 0, 0], [0, 0, 0, 0, 1e308, 0, 1e-200, 0, 0, 0], [0, 0, 0, 0, 0, 1e308, 0, "
              "0, 1e-200, 0], [0, 0, 0, 0, 0, 0, -1e308, 0, 0, 0], [0, 0, 0, 0, 0, 0, 1e-200, -1e308, 0, 0], [0, "
              "1, 0, 0, 0, 0, 0, 1e-200, -1e308, 0], [0, 0, 0, 0, 0, 0, 0, 0, 0, 1e308], [0, 0, 0, 1e308, 0, 0, "
              "0, 0, 0, 0]]"},
        {"k", "7"}},
       {{"approximation", "5e-201, -5e307, 5e107, -1.6666666666666665e107, 1.6666666666666665e107, -5e107, "
                          "-4.08248290463863e107, 1.6666666666666665e107, 5e307, 0, 0, 5e107, -1e308, "
                          "-1.3608276348795434e107, 1.3608276348795434e107, -5e-93, -3.333333333333333e107, "
                          "-2.721655269759087e107, 5e107, 0, 0, 0, 0, 1e308, 1e308, 0, 2.5e-201, "
                          "2.041241452319315e-201, 0, 0, 0, -1.6666666666666665e107, -1.3608276348795434e107, "
                          "8.333333333333333e306, 9.166666666666667e307, 5.555555555555556e-94, "
                          "2.041241452319315e307, 1.6666666666666666e307, -6.804138174397716e-94, 0, 0, 5e107, 5e-93, "
                          "-5.555555555555556e-94, 5.555555555555556e-94, 1e308, -1.3608276348795433e-93, "
                          "3.888888888888889e-93, 5e107, 0, 0, -4.08248290463863e107, -3.333333333333333e107, "
                          "2.041241452319315e307, -2.041241452319315e307, 1.3608276348795433e-93, -5e307, "
                          "4.08248290463863e307, 3.333333333333333e-93, 0, 0, 1.6666666666666665e107, "
                          "-2.721655269759087e107, 1.6666666666666666e307, -1.6666666666666666e307, "
                          "-3.888888888888889e-93, 4.08248290463863e307, -6.666666666666666e307, 5e107, 0, -5e-201, "
                          "5e307, 5e107, -6.804138174397716e-94, 6.804138174397716e-94, -5e107, "
                          "3.333333333333333e-93, 5e107, -5e307, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1e308, 0, "
                          "1.6666666666666665e107, 1.3608276348795434e107, 9.166666666666667e307, "
                          "8.333333333333333e306, -5.555555555555556e-94, -2.041241452319315e307, "
                          "-1.6666666666666666e307, 6.804138174397716e-94, 0"},
        {"error2", "1e308"},
        {"errorF", "1.4142135623730951e308"}},
       std::nullopt},
      // sigma_9 = 7.1e-509 and sigma_10 = 7.1e-709, far below the rounding of every entry:
      // A_9 is A entry by entry (an SVD of its decimals at 3000 digits), settled without
      // tries at precisions, which no precision up to 10240 bits would give; some 0s of
      // A_9 stand for entries below the range.
      {"a Kahan-type matrix whose A_9 is A", "low_rank_approximation", {{"A", kahan}, {"k", "9"}},
       {{"approximation", kahan_entries.c_str()}, {"error2", "0"}, {"errorF", "0"}},
       true},
      // Graded from 1e-320 to 1.6e301, sigma_7 = 7.1e-321 and sigma_8 = 3.2e-766: A_7 is A.
      {"a graded matrix whose A_7 is A", "low_rank_approximation", {{"A", graded}, {"k", "7"}},
       {{"approximation", graded_entries.c_str()}, {"error2", "0"}, {"errorF", "0"}},
       true},
      // Graded from 9e-323 to 9e102, sigma_7 = 1.7e-402 and sigma_8 = 1.0e-579: A_7 is A
      // but for 2e23 and 1e23, each a tie of two doubles, which the tail moves by -2.8e-1182
      // and -7.6e-1183 to the upper one (an SVD of the decimals at 1500 and 2500 digits).
      {"a graded matrix whose A_7 turns two ties", "low_rank_approximation",
       {{"A", "[[-8.941e86, 6.734e-6, 8e94, 3.4e-159, 5e-247, 6.728e16, -9e15, -2e10], [8e-6, -9.6e-98, 200, "
              "-8.45e-251, 0, 8e-76, 5.378e-77, -5.6e-82], [6.53e94, 500, 9e102, 1.2e-151, -9e-239, -7e24, 2e23, "
              "-5e18], [-4.276e-159, -2e-251, -1e-151, 0, 0, -9e-229, 8.054e-230, 8e-235], [-2e-247, 0, -7e-239, 0, "
              "0, -3.42e-317, 8.46e-318, 9e-323], [8e16, 7e-76, 6.756e24, 5.21e-229, 5.82e-317, -8.218e-54, -7e-55, "
              "-1e-60], [3.7e15, 5e-77, 1e23, -7.694e-230, -7.7e-318, 6.093e-55, -7.63e-56, 4e-61], [9e10, "
              "-2.58e-82, 3e18, 1e-235, -2e-323, -9.908e-60, 6.515e-61, -5e-66]]"},
        {"k", "7"}},
       {{"approximation", "-8.941e86, 6.734e-6, 8e94, 3.4e-159, 5e-247, 6.728e16, -9e15, -2e10, 8e-6, -9.6e-98, 200, "
                          "-8.45e-251, 0, 8e-76, 5.378e-77, -5.6e-82, 6.53e94, 500, 9e102, 1.2e-151, -9e-239, -7e24, "
                          "2.0000000000000002e23, -5e18, -4.276e-159, -2e-251, -1e-151, 0, 0, -9e-229, 8.054e-230, "
                          "8e-235, -2e-247, 0, -7e-239, 0, 0, -3.42e-317, 8.46e-318, 9e-323, 8e16, 7e-76, 6.756e24, "
                          "5.21e-229, 5.82e-317, -8.218e-54, -7e-55, -1e-60, 3.7e15, 5e-77, 1.0000000000000001e23, "
                          "-7.694e-230, -7.7e-318, 6.093e-55, -7.63e-56, 4e-61, 9e10, -2.58e-82, 3e18, 1e-235, -2e-323, "
                          "-9.908e-60, 6.515e-61, -5e-66"},
        {"error2", "0"},
        {"errorF", "0"}},
       true},
      // Wide, sigma_5 = 2e-504 and sigma_6 = 1e-515, 37 binades apart: A_5 is A but for
      // -1e23, a tie of two doubles that the tail moves to the lower one, told only by the
      // 33rd order of the pseudo-inverse's powers (an SVD of the decimals at 2000 and 3500 digits).
      {"a wide graded matrix whose A_5 turns a tie", "low_rank_approximation",
       {{"A", "[[1e-228, 0, 0, -1e-239, 0, 1e-226, 0, 0], [1e-257, 0, 0, -1e-268, 0, -1e-255, 0, 0], [-1e50, 1e-237, "
              "-1e-242, 1e39, -1e-189, 1e52, -1e-197, -1e-136], [1e-33, 1e-320, 0, -1e-44, -1e-272, 1e-31, 1e-280, "
              "-1e-219], [-1e30, -1e-257, -1e-262, -1e19, -1e-209, -1e32, 1e-217, 1e-156], [-1e34, 1e-253, 1e-258, "
              "-1e23, -1e-205, 1e36, -1e-213, 1e-152]]"},
        {"k", "5"}},
       {{"approximation", "1e-228, 0, 0, -1e-239, 0, 1e-226, 0, 0, 1e-257, 0, 0, -1e-268, 0, -1e-255, 0, 0, -1e50, "
                          "1e-237, -1e-242, 1e39, -1e-189, 1e52, -1e-197, -1e-136, 1e-33, 1e-320, 0, -1e-44, -1e-272, "
                          "1e-31, 1e-280, -1e-219, -1e30, -1e-257, -1e-262, -1e19, -1e-209, -1e32, 1e-217, 1e-156, "
                          "-1e34, 1e-253, 1e-258, -1.0000000000000001e23, -1e-205, 1e36, -1e-213, 1e-152"},
        {"error2", "0"},
        {"errorF", "0"}},
       true},
      // sigma_2 and sigma_3 of the lower block 9.332636185032189e-302 +/- 3.1083923e-317,
      // beside sigma_1 = 1e307: the block is settled at its own size.
      {"a close pair in a block far below sigma_1", "low_rank_approximation",
       {{"A", "[[1e307, 0, 0], [0, 3.1083923e-317, -9.332636185032189e-302], [0, -9.332636185032189e-302, 3.1083923e-317]]"},
        {"k", "2"}},
       {{"approximation", "1e307, 0, 0, 0, 4.666318092516096e-302, -4.666318092516096e-302, 0, -4.666318092516096e-302, "
                          "4.666318092516096e-302"},
        {"error2", "9.332636185032186e-302"},
        {"errorF", "9.332636185032186e-302"}},
       false},
      // P_12 = P_21 = 3.3e-601, shown as 0.
      {"an entry of P far below the range", "polar_decomposition", {{"A", "[[1e-300, 1e-300], [0, 3]]"}},
       {{"U", "1, 3.3333333333333334e-301, -3.3333333333333334e-301, 1"}, {"P", "1e-300, 0, 0, 3"}}, true},
      // The exact P fits, its entries -5e-324 and 1.27e308 (its doubles not positive definite).
      {"a stretch at both ends of the range", "polar_decomposition", {{"A", "-1.797e308 -1.797e308 5e-324; 0 0 0.5; 0 0.5 0"}},
       {{"U", "-0.7071067811865476, -0.7071067811865476, 0, 0, 0, 1, -0.7071067811865476, 0.7071067811865476, 0"},
        {"P", "1.2706708857922258e308, 1.2706708857922258e308, -5e-324, 1.2706708857922258e308, 1.2706708857922258e308, "
              "-5e-324, -5e-324, -5e-324, 0.5"}},
       true},
      // Entries at the bottom of the normal range and below it, beside 1 and -1.
      {"factors at the bottom of the range", "polar_decomposition",
       {{"A", "[[2.2250738585072014e-308, 85e-314, -1, 74e-312, 4.450147717014403e-308, 1, 59e-323, -49e-314], "
              "[75e-314, 1, 31e-321, 93e-314, 2.2250738585072014e-308, 0, -96e-321, -40e-313], [61e-319, "
              "4e-318, -2e-319, 65e-322, -1, -27e-313, 59e-318, 60e-322], [18e-319, -35e-311, 76e-319, "
              "77e-309, -69e-322, 47e-312, -74e-311, 28e-309], [1, -94e-315, 5e-321, 0, -71e-313, "
              "-2.2250738585072014e-308, 4.450147717014403e-308, -95e-320], [-57e-313, 38e-318, -54e-310, 0, "
              "4.450147717014403e-308, 64e-315, 0, 62e-317], [46e-320, -12e-322, 0, 4.450147717014403e-308, "
              "-97e-315, 4.450147717014403e-308, -2.2250738585072014e-308, 36e-310], [-11e-318, "
              "2.2250738585072014e-308, 23e-310, 44e-320, -2.2250738585072014e-308, -2.2250738585072014e-308, "
              "-58e-321, -97e-313]]"}},
       {{"U", "1.5733648139915053e-308, 3.52081537095e-313, -0.7071067811865476, -6.447689730684764e-309, "
               "1.8432324577878103e-308, 0.7071067811865476, 1.137138735840114e-308, -2.89489101757187e-309, "
               "4.22e-313, 1, 1.2010513389117263e-308, -4.162727762026323e-309, 1.112536929453601e-308, "
               "1.201001547063244e-308, 8.785696885145656e-309, 1.0588471312790803e-308, -3.54999695e-312, "
               "1.112536929453601e-308, -7.52135365979665e-309, -1.6083879028805416e-308, -1, "
               "1.85458897443015e-308, -1.796567364982826e-308, 4.2816121655943317e-308, "
               "-1.3752983702127684e-308, -3.4897642330206e-310, -0.1284206495842927, 0.8388858631802206, "
               "3.467502261e-313, -0.1284206495842927, 0.2448352300727957, 0.4509351308029503, 1, -4.22e-313, "
               "-8.3788499274e-313, -1.489196009515e-312, -3.54999695e-312, -2.2251576470066824e-308, "
               "4.4498061667220884e-308, 4.14759262862e-312, 2.338926480564495e-308, 3.15360821786e-312, "
               "-0.14699632964942966, -0.2612625445001072, 4.450187402491274e-308, -0.14699632964942966, "
               "-0.5992102600773325, 0.7276490261098255, 3.8247788900264946e-308, -1.27272160728e-312, "
               "0.41032254534425733, 0.43345621615767477, -1.204909557334e-312, 0.41032254534425733, "
               "-0.654311071443089, -0.21740181237903217, 5.34479740082365e-309, 2.2248676458660297e-308, "
               "-0.5417892806360739, 0.20031999418923888, -2.224927577697636e-308, -0.5417892806360739, "
               "-0.39099846050880277, -0.4689571990954619"},
        {"P", "1, 3.28e-313, -1.5733648139910053e-308, 0, -3.55000305e-312, -6.51709044515696e-309, "
               "4.450147717014403e-308, -9.5e-319, 3.28e-313, 1, -3.520815061e-313, 9.3e-313, "
               "1.112536929053601e-308, 3.52081537095e-313, -9.6e-320, -4e-312, -1.5733648139910053e-308, "
               "-3.520815061e-313, 0.7071067811865476, 8.319243463996125e-309, -1.84323245776781e-308, "
               "-0.7071067811865476, -9.03494841129304e-309, -2.11301527791364e-309, 0, 9.3e-313, "
               "8.319243463996125e-309, 8.388365337256292e-308, -6.5e-321, 8.423895267611737e-309, "
               "-1.026549649256387e-308, 2.5047303281287396e-308, -3.55000305e-312, 1.112536929053601e-308, "
               "-1.84323245776781e-308, -6.5e-321, 1, 1.8435024577878104e-308, -5.9e-317, -6e-321, "
               "-6.51709044515696e-309, 3.52081537095e-313, -0.7071067811865476, 8.423895267611737e-309, "
               "1.8435024577878104e-308, 0.7071067811865476, -9.03494841129221e-309, -2.113708242559207e-309, "
               "4.450147717014403e-308, -9.6e-320, -9.03494841129304e-309, -1.026549649256387e-308, -5.9e-317, "
               "-9.03494841129221e-309, 1.437772653376736e-308, 4.50365889839973e-309, -9.5e-319, -4e-312, "
               "-2.11301527791364e-309, 2.5047303281287396e-308, -6e-321, -2.113708242559207e-309, "
               "4.50365889839973e-309, 1.184808647389171e-308"}},
       true},
  };
  const std::string note =
      " lie below the double range (about 2.2e-308): each is shown as its nearest double, 0 where it rounds to zero";
  for (const auto& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    ASSERT_EQ(a.outcome, "SOLVED") << c.what << ": " << a.message;
    for (const auto& [symbol, reference] : c.outputs) {
      const std::vector<double> want = rows_of(reference).front();
      EXPECT_EQ(output_numbers(a, symbol), want) << c.what << " " << symbol;
    }
    const bool noted = std::any_of(a.assumptions.begin(), a.assumptions.end(), [&](const std::string& line) {
      return line.size() > note.size() && line.compare(line.size() - note.size(), note.size(), note) == 0;
    });
    if (c.noted) {
      EXPECT_EQ(noted, *c.noted) << c.what;
    }
  }
}

// Results that doubles cannot hold, or that take more work than one answer is given,
// refused with their cause.
TEST(DecompositionRange, ResultsOutOfRangeAreRefused) {
  const std::string too_large(kResultTooLarge), too_small(kNumbersTooSmall);
  const struct {
    const char* key;
    SolveInputs inputs;
    std::string message;
  } cases[] = {
      // ||a_0|| = 1.875e308.
      {"qr_decomposition", {{"A", "[[1.125e308, 3.75e307], [1.5e308, 7.5e307]]"}}, "QR decomposition (Householder): " + too_large},
      // R_11 = 4.9e-340.
      {"qr_decomposition", {{"A", "[[1e308, 5e-324], [1e292, 0]]"}}, "QR decomposition (Householder): " + too_small},
      // P = 2.1e308 I.
      {"polar_decomposition", {{"A", "[[1.5e308, 1.5e308], [-1.5e308, 1.5e308]]"}}, "Polar decomposition: " + too_large},
      // sigma = |a + c i| a hair past 2^1024 - 2^970, never shown as the largest double.
      {"singular_values", {{"A", "[[1.7976931348623157e308, -1.969965099764958e300], [1.969965099764958e300, 1.7976931348623157e308]]"}},
       "Singular values of a matrix: " + too_large},
      // error2 = sigma_2 = 1.87e308.
      {"low_rank_approximation", {{"A", "[[1.5e308, 1.5e308], [-1.5e308, 1.2e308]]"}, {"k", "1"}},
       "Best rank-k approximation (Eckart-Young): " + too_large},
      // The tail v v^T (a - c), v = (1, 0, -1) / sqrt(2), leaves 1e23, a tie of two doubles,
      // as it is in A_2: no precision settles it.
      {"low_rank_approximation", {{"A", "[[1e-300, 1, -1e-300], [1, 1e23, 1], [-1e-300, 1, 1e-300]]"}, {"k", "2"}},
       "Best rank-k approximation (Eckart-Young): the best rank-k approximation of A is so sensitive to its digits that "
       "no precision up to 10240 bits settles it"},
      // 2^52 J + d I: A_1 = (2^52 + d / n) J, every entry a tie of two doubles for d / n =
      // 1/2 and 3/2, in one block of H as large as 8 x 8, whose condition widens the
      // tries' balls: the digits, not the work, stop them.
      {"low_rank_approximation",
       {{"A", "[[4503599627370500, 4503599627370496, 4503599627370496, 4503599627370496, 4503599627370496, "
              "4503599627370496, 4503599627370496, 4503599627370496], [4503599627370496, 4503599627370500, "
              "4503599627370496, 4503599627370496, 4503599627370496, 4503599627370496, 4503599627370496, "
              "4503599627370496], [4503599627370496, 4503599627370496, 4503599627370500, 4503599627370496, "
              "4503599627370496, 4503599627370496, 4503599627370496, 4503599627370496], [4503599627370496, "
              "4503599627370496, 4503599627370496, 4503599627370500, 4503599627370496, 4503599627370496, "
              "4503599627370496, 4503599627370496], [4503599627370496, 4503599627370496, 4503599627370496, "
              "4503599627370496, 4503599627370500, 4503599627370496, 4503599627370496, 4503599627370496], "
              "[4503599627370496, 4503599627370496, 4503599627370496, 4503599627370496, 4503599627370496, "
              "4503599627370500, 4503599627370496, 4503599627370496], [4503599627370496, 4503599627370496, "
              "4503599627370496, 4503599627370496, 4503599627370496, 4503599627370496, 4503599627370500, "
              "4503599627370496], [4503599627370496, 4503599627370496, 4503599627370496, 4503599627370496, "
              "4503599627370496, 4503599627370496, 4503599627370496, 4503599627370500]]"},
        {"k", "1"}},
       "Best rank-k approximation (Eckart-Young): the best rank-k approximation of A is so sensitive to its digits that "
       "no precision up to 10240 bits settles it"},
      {"low_rank_approximation",
       {{"A", "[[4503599627370508, 4503599627370496, 4503599627370496, 4503599627370496, 4503599627370496, "
              "4503599627370496, 4503599627370496, 4503599627370496], [4503599627370496, 4503599627370508, "
              "4503599627370496, 4503599627370496, 4503599627370496, 4503599627370496, 4503599627370496, "
              "4503599627370496], [4503599627370496, 4503599627370496, 4503599627370508, 4503599627370496, "
              "4503599627370496, 4503599627370496, 4503599627370496, 4503599627370496], [4503599627370496, "
              "4503599627370496, 4503599627370496, 4503599627370508, 4503599627370496, 4503599627370496, "
              "4503599627370496, 4503599627370496], [4503599627370496, 4503599627370496, 4503599627370496, "
              "4503599627370496, 4503599627370508, 4503599627370496, 4503599627370496, 4503599627370496], "
              "[4503599627370496, 4503599627370496, 4503599627370496, 4503599627370496, 4503599627370496, "
              "4503599627370508, 4503599627370496, 4503599627370496], [4503599627370496, 4503599627370496, "
              "4503599627370496, 4503599627370496, 4503599627370496, 4503599627370496, 4503599627370508, "
              "4503599627370496], [4503599627370496, 4503599627370496, 4503599627370496, 4503599627370496, "
              "4503599627370496, 4503599627370496, 4503599627370496, 4503599627370508]]"},
        {"k", "1"}},
       "Best rank-k approximation (Eckart-Young): the best rank-k approximation of A is so sensitive to its digits that "
       "no precision up to 10240 bits settles it"},
      // A_1 = 6172839450617284.5 [[1, 1], [1, 1]], each entry a tie of two doubles.
      {"low_rank_approximation", {{"A", "[[1, 12345678901234568], [12345678901234568, 1]]"}, {"k", "1"}},
       "Best rank-k approximation (Eckart-Young): the best rank-k approximation of A is so sensitive to its digits that "
       "no precision up to 10240 bits settles it"},
      // sigma_7 = 7.1e-589 and sigma_8 = 3.5e-589 move the ties 1e23 and -1e23 by -3.1e-1201
      // and -5.2e-1472, 4000 and 5000 bits below them (an SVD of the decimals at 2500 digits):
      // not the digits but the work stops the tries.
      {"low_rank_approximation",
       {{"A", "[[0, -1e-230, 1e-289, 0, 0, 0, 0, 1e-278], [1e-230, -1e82, 1e23, 1e-276, 1e-95, 1e-22, 1e-230, 1e34], "
              "[-1e-289, -1e23, 1e-36, 0, 1e-154, 1e-81, -1e-289, 1e-25], [0, 1e-276, 0, 0, 0, 0, 0, 0], [0, -1e-95, "
              "-1e-154, 0, 1e-272, -1e-199, 0, -1e-143], [0, -1e-22, 1e-81, 0, -1e-199, -1e-126, 0, -1e-70], [0, "
              "1e-230, -1e-289, 0, 0, 0, 0, 1e-278], [1e-278, 1e34, 1e-25, 0, -1e-143, -1e-70, -1e-278, -1e-14]]"},
        {"k", "7"}},
       "Best rank-k approximation (Eckart-Young): the best rank-k approximation of A takes more work to settle than one "
       "answer is given: precisions up to 10240 bits were tried"},
  };
  for (const auto& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << c.key << " " << answer_outputs(a);
    EXPECT_EQ(a.message, c.message + ".") << c.key;
  }
}

// Singular values the computation cannot tell apart are said to be equal only when they
// are: an orthogonal matrix has sigma_1 = sigma_2 = 1 exactly, whatever digits its
// rotations leave; 0.5 and 0.4999999995 differ, and A_k is answered.
TEST(DecompositionRange, CloseSingularValuesAreSaidEqualOnlyWhenTheyAre) {
  const std::string equal =
      "Best rank-k approximation (Eckart-Young): sigma_k = sigma_(k+1): the best rank-k approximation is not unique.";
  for (const auto& [A, k] : {std::pair("[[0.6, -0.8], [0.8, 0.6]]", "1"),
                             std::pair("[[0.28, -0.96, 0], [0.96, 0.28, 0], [0, 0, 3]]", "2"),
                             std::pair("[[1e-200, 0], [0, 1e-200]]", "1")}) {
    const ov::Answer a = solve_text("low_rank_approximation", {{"A", A}, {"k", k}});
    EXPECT_EQ(a.outcome, "INVALID_INPUT") << A;
    EXPECT_EQ(a.message, equal) << A;
  }
  const la::test::SolvedCase distinct[] = {
      {"low_rank_approximation", {{"A", "[[3, 0, 0], [0, 0.5, 0], [0, 0, 0.4999999995]]"}, {"k", "2"}},
       "approximation=[[3.0,0.0,0.0],[0.0,0.5,0.0],[0.0,0.0,0.0]]; error2=0.4999999995; errorF=0.4999999995"},
      {"low_rank_approximation", {{"A", "[[1e-200, 0], [0, 9.9999999995e-201]]"}, {"k", "1"}},
       "approximation=[[1e-200,0.0],[0.0,0.0]]; error2=9.9999999995e-201; errorF=9.9999999995e-201"},
      {"low_rank_approximation", {{"A", "[[1000, 0], [0, 999.9999995]]"}, {"k", "1"}},
       "approximation=[[1000.0,0.0],[0.0,0.0]]; error2=999.9999995; errorF=999.9999995"},
  };
  for (const la::test::SolvedCase& c : distinct) expect_solved(c);
}

// Answers right as a whole but wrong at the size of a small column: the checks measure
// each column (or each entry of a Cholesky factor) at its own size and fail them.
TEST(DecompositionRangeChecks, ErrorsInSmallColumnsFail) {
  using CheckFn = ScriptResult (*)(const ScriptValue&, const ScriptValue&);
  const ScriptValue A = float_matrix({{3e-200, 1e200}, {4e-200, 2e200}});
  const ScriptValue spd = float_matrix({{4e200, 2.0}, {2.0, 3e-200}});
  const ScriptValue graded = float_matrix({{-1, 1, -1e262, 0}, {0, 0, -1, 0}, {-1, 0, 0, 0}, {-1, 0, 0, 1}});
  const ScriptValue pivot_cancels =
      float_matrix({{1.6091335576121405e-272, 4.410915530949391e-286, 1.029402633066374e-235},
                    {4.410915530949391e-286, 1.7464905223420414e-298, 1.3168269462990786e-248},
                    {1.029402633066374e-235, 1.3168269462990786e-248, 1.3170687740404365e-198}});
  const struct {
    const char* what;
    CheckFn check;
    ScriptValue inputs, outputs;
    bool fails;
  } cases[] = {
      {"the right QR", check_qr_decomposition, dict({{"A", A}}),
       dict({{"Q", float_matrix({{0.6, -0.8}, {0.8, 0.6}})}, {"R", float_matrix({{5e-200, 2.2e200}, {0.0, 4e199}})}}),
       false},
      {"R_00 five times too small", check_qr_decomposition, dict({{"A", A}}),
       dict({{"Q", float_matrix({{0.6, -0.8}, {0.8, 0.6}})}, {"R", float_matrix({{1e-200, 2.2e200}, {0.0, 4e199}})}}),
       true},
      {"the right polar factors", check_polar_decomposition, dict({{"A", A}}),
       dict({{"U", float_matrix({{0.8944271909999159, 0.4472135954999579}, {-0.4472135954999579, 0.8944271909999159}})},
             {"P", float_matrix({{8.944271909999158e-201, 4.9193495504995376e-200},
                                 {4.9193495504995376e-200, 2.2360679774997897e200}})}}),
       false},
      {"P without its entries off the diagonal", check_polar_decomposition, dict({{"A", A}}),
       dict({{"U", float_matrix({{0.8944271909999159, 0.4472135954999579}, {-0.4472135954999579, 0.8944271909999159}})},
             {"P", float_matrix({{8.944271909999158e-201, 0.0}, {0.0, 2.2360679774997897e200}})}}),
       true},
      {"the right LU", check_lu_decomposition, dict({{"A", A}}),
       dict({{"P", float_matrix({{0.0, 1.0}, {1.0, 0.0}})},
             {"L", float_matrix({{1.0, 0.0}, {0.75, 1.0}})},
             {"U", float_matrix({{4e-200, 2e200}, {0.0, -5e199}})}}),
       false},
      {"U_00 rounded to 0", check_lu_decomposition, dict({{"A", A}}),
       dict({{"P", float_matrix({{0.0, 1.0}, {1.0, 0.0}})},
             {"L", float_matrix({{1.0, 0.0}, {0.75, 1.0}})},
             {"U", float_matrix({{0.0, 2e200}, {0.0, -5e199}})}}),
       true},
      // Householder's factors of the matrix whose R_22 and R_33 are 1 and 1/sqrt(2): they
      // rebuild A to rounding and prod R_ii = |det A|, but R_22 is 8.7e245.
      {"R's diagonal off entry by entry, its product right", check_qr_decomposition, dict({{"A", graded}}),
       dict({{"Q", float_matrix({{-0.5773502691896257, 0.816496580927726, 4.92980009024266e-17, 5.640568152221154e-263},
                                 {0.0, 0.0, -1.1441778670468376e-246, 1.0},
                                 {-0.5773502691896257, -0.40824829046386296, -0.7071067811865476, -8.090559286723789e-247},
                                 {-0.5773502691896257, -0.4082482904638631, 0.7071067811865475, 8.090559286723788e-247}})},
             {"R", float_matrix({{1.7320508075688772, -0.5773502691896257, 5.773502691896258e+261, -0.5773502691896257},
                                 {0.0, 0.816496580927726, -8.164965809277259e+261, -0.408248290463863},
                                 {0.0, 0.0, 8.739899877464283e+245, 0.7071067811865475},
                                 {0.0, 0.0, 0.0, 8.090559286723788e-247}})}}),
       true},
      {"the right Cholesky factor", check_cholesky, dict({{"A", spd}}),
       dict({{"L", float_matrix({{2e100, 0.0}, {1e-100, 1.4142135623730951e-100}})}}), false},
      {"L_11 of the matrix without its coupling", check_cholesky, dict({{"A", spd}}),
       dict({{"L", float_matrix({{2e100, 0.0}, {1e-100, 1.7320508075688772e-100}})}}), true},
      // L L^T is within rounding of A entry by entry, but the last pivot cancels: its
      // root is 5.5e-7 off its own size.
      {"the last pivot of a graded factor from the recursion in doubles", check_cholesky, dict({{"A", pivot_cancels}}),
       dict({{"L", float_matrix({{1.2685162819657225e-136, 0.0, 0.0},
                                 {3.4772242135624253e-150, 1.2749822116516735e-149, 0.0},
                                 {8.115013166966904e-100, 8.115013166993061e-100, 5.9385957461368466e-105}})}}),
       true},
      // The double nearest 8.837416e-318 holds about seven digits; it is the answer.
      {"a subnormal singular value", check_singular_values, dict({{"A", float_matrix({{-8.837416e-318}})}}),
       dict({{"singular_values", L({D(8.837416e-318)})}}), false},
      {"a subnormal singular value off by 100 spacings", check_singular_values,
       dict({{"A", float_matrix({{-8.837416e-318}})}}), dict({{"singular_values", L({D(8.837416e-318 + 100 * 0x1p-1074)})}}),
       true},
  };
  for (const auto& c : cases) {
    const ScriptResult r = c.check(c.inputs, c.outputs);
    ASSERT_TRUE(r.ok()) << c.what << ": " << error_text(r);
    if (c.fails) {
      EXPECT_GT(r.value().as_float(), 1e-9) << c.what;
    } else {
      EXPECT_LE(r.value().as_float(), 1e-9) << c.what;
    }
  }
}

}  // namespace decomposition_range_test
}  // namespace la
