// The vector capabilities where the numbers leave the ordinary range: results that fit
// while the terms that make them do not, entries near 1.8e308, subnormal entries (whose
// doubles hold only some of the digits typed) and 17-digit whole numbers. Each answer
// is held to the exact value of the decimals typed, or to a closed form; the checks are
// handed wrong results at those sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "la/result_builder.hpp"
#include "la_test_solve.hpp"
#include "la_test_values.hpp"
#include "procedures/vectors/vector_procedures.hpp"

namespace la {
namespace vector_range_test {

using namespace la::test;

// The exact paths round the exact result of the decimals once. References: the decimal
// texts as rationals (a 17-digit whole number as the shortest decimal of its double,
// 1.967344700799199e16), the result rounded to the nearest double.
TEST(VectorRange, ExactResultsOfTheDecimals) {
  const SolvedCase cases[] = {
      // 17-digit whole numbers: 19673447007991990 - 10^16, 5177567047577540000 - 5 10^18,
      // and 19673447007991990 times 11/10 = 21640791708791189.
      {"vector_subtraction", {{"u", "1.967344700799199e+16"}, {"v", "1e16"}}, "difference=[9673447007991990.0]"},
      {"vector_subtraction", {{"u", "5.17756704757754e+18"}, {"v", "5e18"}}, "difference=[1.7756704757754e+17]"},
      {"dot_product", {{"u", "1.967344700799199e+16"}, {"v", "1.1"}}, "dot=2.1640791708791188e+16"},
      // Terms past the largest double that cancel: 1e309 - 1e309.
      {"matrix_vector_product", {{"A", "[[1e308, -1e308]]"}, {"x", "10, 10"}}, "image=[0.0]"},
      // u.v = 0 beside a v.v and |v| past the largest double: both projections are 0.
      {"vector_projection", {{"u", "0, 0"}, {"v", "1.7976931348623157e308, 1.7976931348623157e308"}},
       "projection=[0.0,0.0]; scalar_projection=0.0"},
      // u.v / v.v is 1e-600 and 1e600, outside the double range; the results fit.
      {"vector_projection", {{"u", "1e-300, 1e-300"}, {"v", "1e300, 1e300"}},
       "projection=[1e-300,1e-300]; scalar_projection=1.414213562373095e-300"},
      {"vector_projection", {{"u", "1e300, 1e300"}, {"v", "1e-300, 0"}}, "projection=[1e+300,0.0]; scalar_projection=1e+300"},
      // |v| is past the largest double; v / |v| is 1/sqrt(2) correctly rounded.
      {"unit_vector", {{"v", "1.5e308, 1.5e308"}}, "unit=[0.7071067811865476,0.7071067811865476]"},
      // A subnormal entry counts as its decimal: 1e-320 times 1e300 is 1e-20, where the
      // double of 1e-320 would give 9.99988671826831e-21.
      {"cross_product", {{"u", "1e-320, 0, 0"}, {"v", "0, 1e300, 0"}}, "cross=[0.0,0.0,1e-20]"},
      {"matrix_vector_product", {{"A", "[[1e-320, 1]]"}, {"x", "1e300, 0"}}, "image=[1e-20]"},
      // |v| is subnormal: the scalar projection u.v / |v| is -u exactly.
      {"vector_projection", {{"u", "1.7976e-194"}, {"v", "-2.5e-317"}},
       "projection=[1.7976e-194]; scalar_projection=-1.7976e-194"},
      // Results below the normal range, each within half a subnormal spacing of
      // 1.2345678e-321 / 2 and 1.2345678e-321 / sqrt(2).
      {"vector_projection", {{"u", "1.2345678e-321, 0"}, {"v", "1, 1"}},
       "projection=[6.2e-322,6.2e-322]; scalar_projection=8.74e-322"},
      // Areas below the normal range: the triangle is half of 1.3e-323, 6.5e-324, whose
      // nearest double is 5e-324; half the area's double 1.5e-323 would round to 1e-323.
      {"parallelogram_area", {{"u", "1.3e-161, 0"}, {"v", "0, 1e-162"}}, "area=1.5e-323; triangle_area=5e-324"},
      // A quarter turn moves the subnormal entries without rounding them.
      {"rotate_vector_2d", {{"v", "9.876e-321, -3.16103e-319"}, {"angle", "90"}}, "rotated=[3.16103e-319,9.876e-321]"},
      // A turn by 0 keeps a subnormal entry beside one of any size.
      {"rotate_vector_2d", {{"v", "1e20, 1e-310"}, {"angle", "0"}}, "rotated=[1e+20,1e-310]"},
      {"rotate_vector_2d", {{"v", "3, 1e-310"}, {"angle", "0"}}, "rotated=[3.0,1e-310]"},
      // Elsewhere each entry is rounded once from c 1e-310 - s 1e-154 and s 1e-310 + c 1e-154,
      // with the doubles c = -0.7071067811865475 and s = 0.7071067811865476 of the turn by 135
      // degrees: the second is -7.0710678118654752e-155 to 17 digits.
      {"rotate_vector_2d", {{"v", "1e-310, 1e-154"}, {"angle", "135"}},
       "rotated=[-7.071067811865476e-155,-7.071067811865475e-155]"},
  };
  for (const SolvedCase& c : cases) expect_solved(c);
}

// A result at the largest double is shown; one that rounds past it is refused with the
// range sentence. 1.7976931348623157e308 + 1e292 still rounds to the largest double,
// + 2e292 no longer does; sqrt(2) times it is past the range.
TEST(VectorRange, ResultsAtAndJustPastTheLargestDouble) {
  const SolvedCase cases[] = {  // no outputs: refused with the range sentence
      {"vector_projection", {{"u", "1.7976931348623157e308, 1.7976931348623157e308"}, {"v", "1, 0"}},
       "projection=[1.7976931348623157e+308,0.0]; scalar_projection=1.7976931348623157e+308"},
      {"vector_projection", {{"u", "1.7976931348623157e308, 1.7976931348623157e308"}, {"v", "1, 1"}}, ""},
      {"matrix_vector_product", {{"A", "[[1.7976931348623157e308, 1e292]]"}, {"x", "1, 1"}},
       "image=[1.7976931348623157e+308]"},
      {"matrix_vector_product", {{"A", "[[1.7976931348623157e308, 2e292]]"}, {"x", "1, 1"}}, ""},
  };
  for (const SolvedCase& c : cases) expect_solved_or_too_large(c);
}

// The float methods on the same kinds of numbers, against closed forms and references
// computed from the decimals at 50 digits.
TEST(VectorRange, FloatMethodsOnTheDecimals) {
  const double quarter_pi = std::atan(1.0);
  struct Case {
    const char* key;
    SolveInputs inputs;
    std::vector<double> expected;  // every output number, in order
    double tolerance;              // absolute, per number
  } cases[] = {
      // |v| is past the largest double.
      {"angle_between_vectors", {{"u", "1.5e308, 0"}, {"v", "1.5e308, 1.5e308"}}, {45.0, quarter_pi}, 2e-14},
      // Subnormal vectors: the decimals 1e-323 make exactly 45 degrees (their doubles,
      // 9.88e-324, do too), and (9.876e-321, -3.16103e-319) lies
      // atan2(3.16103e-319, 9.876e-321) from the first axis.
      {"angle_between_vectors", {{"u", "1e-323, 0"}, {"v", "1e-323, 1e-323"}}, {45.0, quarter_pi}, 2e-14},
      {"angle_between_vectors", {{"u", "9.876e-321, -3.16103e-319"}, {"v", "1, 0"}},
       {88.21049116274067, 1.539563505591186}, 2e-14},
      // v / |v| of the decimals: the doubles of these entries would turn it by 4e-5.
      {"unit_vector", {{"v", "9.876e-321, -3.16103e-319"}}, {0.031227743571828746, -0.9995122950876653}, 2e-16},
      // (1e-320, 3e-321) turned by 30 degrees is (7.16025403784438647e-321,
      // 7.59807621135331594e-321): a subnormal result holds it to within its spacing.
      {"rotate_vector_2d", {{"v", "1e-320, 3e-321"}, {"angle", "30"}},
       {7.16025403784438647e-321, 7.59807621135331594e-321}, 4.95e-324},
  };
  for (const Case& c : cases) {
    const ov::Answer a = solve_text(c.key, c.inputs);
    ASSERT_EQ(a.outcome, "SOLVED") << c.key << ": " << a.message;
    std::vector<double> got;
    for (const ov::OutputValue& v : a.values) {
      const std::vector<double> numbers = output_numbers(a, v.symbol);
      got.insert(got.end(), numbers.begin(), numbers.end());
    }
    ASSERT_EQ(got.size(), c.expected.size()) << c.key;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], c.tolerance) << c.key << " " << i;
  }
}

// ---- Checks handed wrong results at the data's own size ---------------------------------

using Builder = ov::NativeOutcome (*)(ScriptResult, const ov::CoercedInputs&);

double residual(Builder build, ScriptValue reported, const ov::CoercedInputs& inputs) {
  const ov::NativeOutcome out = build(std::move(reported), inputs);
  const auto* solved = std::get_if<ov::NativeOutcome::Solved>(&out.result);
  EXPECT_NE(solved, nullptr);
  return solved ? solved->residual : -1.0;
}

ov::CoercedValue vec(std::vector<double> x) { return ov::CoercedValue{std::move(x)}; }

TEST(VectorRangeChecks, WrongResultsAreCaughtAtEverySize) {
  using Rows = std::vector<std::vector<double>>;
  const ov::CoercedInputs graded_rows{{"A", ov::CoercedValue{Rows{{1e-200, 0}, {0, 1}}}}, {"x", vec({1, 1})}};
  const ov::CoercedInputs huge{{"v", vec({1.5e308, 1.5e308})}};
  const ov::CoercedInputs subnormal{{"v", vec({9.876e-321, -3.16103e-319})}};
  const ov::CoercedInputs turn{{"v", vec({1e-320, 3e-321})}, {"angle", ov::CoercedValue{30.0}}};
  const ScriptValue projection_in = dict({{"u", floats({1.2345678e-321, 0})}, {"v", floats({1, 1})}});
  auto projection = [](double p0, double sp) {
    return dict({{"projection", floats({p0, 6.2e-322})}, {"scalar_projection", D(sp)}});
  };
  struct Case {
    const char* what;
    double residual;
    bool passes;
  } cases[] = {
      {"an image row of 1e-200 reported as 0",
       residual(matrix_vector_product_build_result, dict({{"image", floats({0, 1})}}), graded_rows), false},
      {"the image of the graded rows",
       residual(matrix_vector_product_build_result, dict({{"image", floats({1e-200, 1})}}), graded_rows), true},
      {"the unit vector of a vector longer than the largest double",
       residual(unit_vector_build_result, dict({{"unit", floats({0.7071067811865476, 0.7071067811865476})}}), huge), true},
      {"zeros for it", residual(unit_vector_build_result, dict({{"unit", floats({0, 0})}}), huge), false},
      {"the unit vector of the subnormal decimals",
       residual(unit_vector_build_result, dict({{"unit", floats({0.031227743571828746, -0.9995122950876653})}}), subnormal),
       true},
      {"the unit vector of their doubles, 4e-5 away",
       residual(unit_vector_build_result, dict({{"unit", floats({0.031228899744771003, -0.9995122589647067})}}), subnormal),
       false},
      {"a turn rounded into the subnormal range",
       residual(rotate_vector_2d_build_result, dict({{"rotated", floats({7.16e-321, 7.6e-321})}}), turn), true},
      {"a turn eight subnormal spacings off",
       residual(rotate_vector_2d_build_result, dict({{"rotated", floats({7.2e-321, 7.6e-321})}}), turn), false},
      {"a projection rounded into the subnormal range",
       residual_of_check(check_vector_projection(projection_in, projection(6.2e-322, 8.74e-322))), true},
      {"a projection entry three spacings off",
       residual_of_check(check_vector_projection(projection_in, projection(6.3e-322, 8.74e-322))), false},
      {"a scalar projection nine spacings off",
       residual_of_check(check_vector_projection(projection_in, projection(6.2e-322, 9.2e-322))), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.residual <= 1e-9, c.passes) << c.what << ": " << c.residual;
}

}  // namespace vector_range_test
}  // namespace la
