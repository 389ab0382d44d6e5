// The composite rules in exact arithmetic: the midpoint rule for a polynomial over
// [a, b], and the trapezoidal and Simpson rules for a table of points.
//
// Every input number is taken as the exact value of its shortest decimal text (0.1 is
// one tenth), so h = (0.3 - 0.1)/1 is exactly 1/5 and a sum such as 0.105 is not
// 0.10499999999999998; the estimate is rounded to a double once, at the end. Each
// check runs the body again on the inputs as the engine holds them and compares.
#include <optional>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/dispatch.hpp"
#include "la/input_parsing.hpp"
#include "la/polynomial_kernels.hpp"
#include "la/result_builder.hpp"
#include "la/scaled_integers.hpp"
#include "la/tabulated_data.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/ops.hpp"
#include "procedures/quadrature/quadrature_procedures.hpp"
#include "procedures/quadrature/quadrature_steps.hpp"
#include "procedures/steps/exact_numbers.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"

namespace la {

using namespace quadrature;
using steps::exact_items;
using steps::refuse;
using steps::result_dict;

namespace {

constexpr std::int64_t kMaxSubintervals = 1000;

// The two exact columns of a table read by parse_xy_data_input.
struct Table {
  std::vector<Rational> x, y;
};

ov::ScriptResultOf<Table> read_table(const ScriptValue& x, const ScriptValue& y, std::int64_t min_points) {
  const ScriptValue pair = OV_TRY(parse_xy_data_input(x, y, min_points, true, true));
  const ov::ValueVec& columns = ov::tuple_box(pair).items;
  Table t;
  for (const ScriptValue& v : ov::list_box(columns[0]).items) t.x.push_back(ov::fraction_of(v));
  for (const ScriptValue& v : ov::list_box(columns[1]).items) t.y.push_back(ov::fraction_of(v));
  return t;
}

ScriptValue integral_dict(const Rational& exact) {
  steps::NearestDoubles shown;
  const double integral = shown.round(exact);
  return steps::result_with_lines({{"integral", ScriptValue::from_float(integral)}},
                                  {steps::below_range_line({shown.shown_one("the estimate")})});
}

// The exact sum of p(A + (k + 1/2) h) over k < N (c highest power first, not empty).
// Every midpoint is T_k / Q over the one denominator Q = 2 den(A) den(h), so with the
// coefficients scaled to the integers e_i = C c_i Q^i (C the common denominator of the
// c_i), Horner's rule over T_k runs in integers and gives C Q^d p(t_k): no fraction is
// reduced until the end. The value is the same rational as the power form's.
Rational midpoint_sum(const std::vector<Rational>& c, const Rational& A, const Rational& h, std::int64_t N) {
  const std::size_t d = c.size() - 1;
  const ov::ExactInt Q = 2 * A.get_den() * h.get_den();
  const ov::ExactInt base = 2 * A.get_num() * h.get_den();
  const ov::ExactInt step = h.get_num() * A.get_den();
  ScaledIntegers scaled = scale_to_integers(c);
  std::vector<ov::ExactInt>& e = scaled.nums;
  const ov::ExactInt& C = scaled.den;
  ov::ExactInt Qi = 1;
  for (std::size_t i = 0; i <= d; ++i) {
    e[i] *= Qi;
    if (i < d) Qi *= Q;
  }
  ov::ExactInt total = 0, T, v;
  for (std::int64_t k = 0; k < N; ++k) {
    T = base + (2 * k + 1) * step;
    v = e[0];
    for (std::size_t i = 1; i <= d; ++i) v = v * T + e[i];
    total += v;
  }
  Rational sum(total, C * Qi);  // Qi is Q^d here
  sum.canonicalize();
  return sum;
}

}  // namespace

// ---- Midpoint rule ---------------------------------------------------------------------

ScriptResult midpoint_rule_body(ScriptValue coefficients, ScriptValue a, ScriptValue b, ScriptValue n) {
  const ScriptValue p = OV_TRY(polynomial_over_interval(coefficients, a, b));
  if (!OV_TRY(is_whole_in_range(n, 1, kMaxSubintervals))) return refuse("n must be a whole number from 1 to 1000");

  const Rational A = exact_value(a), B = exact_value(b);
  const auto N = OV_TRY(ov::value_to_i64(OV_TRY(ov::builtin_int(n))));
  OV_TRY(charge_steps(2));
  const Rational h = (B - A) / Rational(static_cast<long>(N));
  const std::vector<Rational> c = exact_items(ov::list_box(p).items);

  for (std::int64_t k = 0; k < N; ++k) OV_TRY(charge_steps(4 + 2 * c.size()));
  OV_TRY(ov::charge_step());
  return integral_dict(h * midpoint_sum(c, A, h, N));
}

ov::NativeOutcome midpoint_rule_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<midpoint_rule_body>, {"coefficients", "a", "b", "n"},
                            {"integral"});
}

// ---- Trapezoidal rule ------------------------------------------------------------------

ScriptResult trapezoid_rule_body(ScriptValue x, ScriptValue y) {
  const Table t = OV_TRY(read_table(x, y, 2));
  Rational total(0);
  for (std::size_t i = 0; i + 1 < t.x.size(); ++i) {
    OV_TRY(charge_steps(5));
    total += (t.x[i + 1] - t.x[i]) * (t.y[i] + t.y[i + 1]) / 2;
  }
  return integral_dict(total);
}

ov::NativeOutcome trapezoid_rule_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<trapezoid_rule_body>, {"x", "y"}, {"integral"});
}

// ---- Simpson's rule --------------------------------------------------------------------

ScriptResult simpson_rule_body(ScriptValue x, ScriptValue y) {
  const Table t = OV_TRY(read_table(x, y, 3));
  const std::size_t n = t.x.size();
  if (n % 2 == 0) return refuse("Simpson's rule needs an odd number of points (an even number of intervals)");
  // Equal spacing is tested exactly: 0, 0.1, 0.2, 0.3 are equally spaced as decimals
  // although their doubles' differences are not all equal.
  OV_TRY(charge_steps(n));
  const Rational h = t.x[1] - t.x[0];
  bool equal = true;
  for (std::size_t i = 0; i + 1 < n; ++i) equal = equal && t.x[i + 1] - t.x[i] == h;
  if (!equal) return refuse("Simpson's rule here needs equally spaced x values");

  Rational odd(0), even(0);
  for (std::size_t i = 1; i + 1 < n; ++i) (i % 2 == 1 ? odd : even) += t.y[i];
  OV_TRY(charge_steps(n + 6));
  const Rational S = t.y[0] + t.y[n - 1] + 4 * odd + 2 * even;
  return integral_dict(h * S / 3);
}

ov::NativeOutcome simpson_rule_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<simpson_rule_body>, {"x", "y"}, {"integral"});
}

}  // namespace la
