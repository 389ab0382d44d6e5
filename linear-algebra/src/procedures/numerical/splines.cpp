// Cubic splines through tabulated knots, with natural or clamped ends: the table and
// the point are read exactly (0.5 is 1/2), the kernel computes S(t) as an exact
// rational, and the one output is rounded once. Both checks run the body again.
#include "la/cubic_spline.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "la/tabulated_data.hpp"
#include "ov/boxes.hpp"
#include "procedures/numerical/exact_steps.hpp"
#include "procedures/numerical/numerical_procedures.hpp"

namespace la {

using namespace numerical;

namespace {

// The table (at least min_knots, strictly increasing) and the point inside it.
struct SplineInput {
  ScriptValue xs, ys, t;
};

ov::ScriptResultOf<SplineInput> read_spline_input(const ScriptValue& x, const ScriptValue& y, const ScriptValue& at,
                                                  std::int64_t min_knots) {
  const ScriptValue parsed = OV_TRY(parse_xy_data_input(x, y, min_knots, true, true));
  const ov::ValueVec& pair = ov::tuple_box(parsed).items;
  const ScriptValue t = OV_TRY(to_exact_number(at, "at"));
  OV_TRY(require_within_table(rationals_of(pair[0]), rational_of(t)));
  return SplineInput{pair[0], pair[1], t};
}

// The spline's value rounded once, with the line where it lies below the double range.
ScriptResult spline_value_result(const Rational& value) {
  steps::NearestDoubles shown;
  const double s = shown.round(value);
  return steps::result_with_lines({{"value", ScriptValue::from_float(s)}},
                                  {steps::below_range_line({shown.shown_one("the spline's value")})});
}

}  // namespace

ScriptResult natural_cubic_spline_body(ScriptValue x, ScriptValue y, ScriptValue at) {
  const SplineInput in = OV_TRY(read_spline_input(x, y, at, 3));
  const ScriptValue none = ScriptValue::none();
  const ScriptValue value = OV_TRY(evaluate_cubic_spline(in.xs, in.ys, in.t, none, none));
  return spline_value_result(rational_of(value));
}

ov::NativeOutcome natural_cubic_spline_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<natural_cubic_spline_body>, {"x", "y", "at"}, {"value"});
}

ScriptResult clamped_cubic_spline_body(ScriptValue x, ScriptValue y, ScriptValue slope_start, ScriptValue slope_end,
                                       ScriptValue at) {
  const SplineInput in = OV_TRY(read_spline_input(x, y, at, 2));
  // The slopes are looked at only once the point is known to lie in the table.
  const ScriptValue s0 = OV_TRY(to_exact_number(slope_start, "slope_start"));
  const ScriptValue sn = OV_TRY(to_exact_number(slope_end, "slope_end"));
  const ScriptValue value = OV_TRY(evaluate_cubic_spline(in.xs, in.ys, in.t, s0, sn));
  return spline_value_result(rational_of(value));
}

ov::NativeOutcome clamped_cubic_spline_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<clamped_cubic_spline_body>,
                            {"x", "y", "slope_start", "slope_end", "at"}, {"value"});
}

}  // namespace la
