// The linear transformations of vectors: the image A x of a vector under a matrix, and
// the rotation of a plane vector about the origin.
#include <optional>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/own_scale.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la/wide_double.hpp"
#include "ov/compare.hpp"
#include "ov/exact.hpp"
#include "ov/math.hpp"
#include "ov/ops.hpp"
#include "procedures/steps/exact_numbers.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"
#include "procedures/steps/unit_size.hpp"
#include "procedures/steps/worst_excess.hpp"
#include "procedures/vectors/vector_procedures.hpp"

namespace la {

using namespace steps;

// ---- Matrix-vector product --------------------------------------------------------------

ScriptResult matrix_vector_product_body(ScriptValue A, ScriptValue x) {
  A = OV_TRY(parse_matrix_input(A, "A", false, std::nullopt, std::nullopt, OV_TRY(read_max_dimension())));
  // x has no bound of its own: the column test bounds it through A.
  x = OV_TRY(parse_vector_input(x, "x", std::nullopt, 1, std::nullopt));
  const ValueVec& rows = *OV_TRY(items(A));
  if (OV_TRY(length(rows.front())) != OV_TRY(length(x))) {
    return refuse("the number of columns of A must equal the length of x");
  }
  const ScriptValue exact_x = OV_TRY(to_exact_vector(x));
  const ValueVec& X = *OV_TRY(items(exact_x));
  ValueVec image;
  image.reserve(rows.size());
  NearestDoubles shown;
  for (const ScriptValue& row : rows) {
    const ValueVec& entries = *OV_TRY(items(row));
    ScriptValue total = exact_zero();
    for (std::size_t j = 0; j < entries.size() && j < X.size(); ++j) {
      const ScriptValue product = OV_TRY(ov::op_mul(OV_TRY(to_exact_number(entries[j], "input")), X[j]));
      total = OV_TRY(ov::op_add(total, product));
    }
    image.push_back(OV_TRY(shown.round(total)));
  }
  return result_with_lines({{"image", ov::value_new_list(std::move(image))}},
                           {below_range_line({shown.shown("entries of the image")})});
}

ov::NativeOutcome matrix_vector_product_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    const ScriptValue image = OV_TRY(dict_get(out, "image"));
    const ScriptValue A = OV_TRY(dict_get(in, "A"));
    if (OV_TRY(length(image)) != OV_TRY(length(A))) return read_failure_residual();
    // Each entry of the image against the sum of its terms A_ij x_j, relative to the sum
    // of their magnitudes: row by row at the row's own size, however far apart the rows
    // lie, and with no term overflowing or underflowing on the way (entries near 1e308
    // times 10 cancel to an image of 0). The numbers are those the body used: the
    // decimals of the inputs. An entry rounded below the normal range is exact only to
    // half the subnormal spacing, which it is granted.
    const std::vector<WideDouble> X = OV_TRY(decimal_numbers(OV_TRY(dict_get(in, "x"))));
    const std::vector<double> Y = OV_TRY(flat_numbers(image));
    const ValueVec& rows = *OV_TRY(items(A));
    std::vector<WideDouble> terms, magnitudes;
    std::vector<double> scratch;
    WorstExcess worst;
    for (std::size_t i = 0; i < rows.size() && i < Y.size(); ++i) {
      const std::vector<WideDouble> row = OV_TRY(decimal_numbers(rows[i]));
      OV_TRY(charge_steps(2 * row.size()));
      terms.clear();
      magnitudes.clear();
      for (std::size_t j = 0; j < row.size() && j < X.size(); ++j) {
        terms.push_back(row[j] * X[j]);
        magnitudes.push_back(terms.back().abs());
      }
      const WideDouble error = (WideDouble(Y[i]) - wide_sum(terms, scratch)).abs();
      worst.add(error, wide_sum(magnitudes, scratch), subnormal_grant());
    }
    return flt(worst.worst());
  });
}

// ---- Rotation of a plane vector ------------------------------------------------------------

namespace {

// The quarter turns, whose cosine and sine are exactly 0 and +-1 so that the entries of
// v move without rounding.
struct QuarterTurn {
  std::int64_t degrees;
  double cos;
  double sin;
};
constexpr QuarterTurn kQuarterTurns[] = {{0, 1.0, 0.0}, {90, 0.0, 1.0}, {180, -1.0, 0.0}, {270, 0.0, -1.0}};

}  // namespace

ScriptResult compute_rotation_cos_sin(const ScriptValue& angle) {
  // Floor modulo: the reduced angle has the sign of 360, so -90 is the quarter turn 270.
  const ScriptValue r = OV_TRY(ov::op_mod(angle, integer(360)));
  for (const QuarterTurn& turn : kQuarterTurns) {
    if (ov::value_eq(r, integer(turn.degrees))) return ov::value_new_tuple({flt(turn.cos), flt(turn.sin)});
  }
  const ScriptValue radians = OV_TRY(ov::math_call("radians", r));
  return ov::value_new_tuple({OV_TRY(ov::math_call("cos", radians)), OV_TRY(ov::math_call("sin", radians))});
}

namespace {

// The rotated vector, with the line where an entry lies below the double range: a 0 shown
// stands for a nonzero entry where c v_1 - s v_2 (or s v_1 + c v_2) of the doubles c and s
// and v's decimals is not exactly 0.
ScriptResult rotated_result(const ScriptValue& given, const ScriptValue& c, const ScriptValue& s, ScriptValue x,
                            ScriptValue y) {
  const double shown[] = {x.as_float(), y.as_float()};
  bool rounded_to_zero = false;
  if (shown[0] == 0.0 || shown[1] == 0.0) {
    const std::vector<ov::Rational> V = rationals_of(OV_TRY(to_exact_vector(given)));
    const ov::Rational C = OV_TRY(ov::float_to_rational(c.as_float())), S = OV_TRY(ov::float_to_rational(s.as_float()));
    const ov::Rational turned[] = {C * V[0] - S * V[1], S * V[0] + C * V[1]};
    for (int i = 0; i < 2; ++i) rounded_to_zero = rounded_to_zero || (shown[i] == 0.0 && sgn(turned[i]) != 0);
  }
  return result_with_lines({{"rotated", ov::value_new_list({std::move(x), std::move(y)})}},
                           {below_range_line({{"entries of the rotated vector", shown, rounded_to_zero}})});
}

}  // namespace

ScriptResult rotate_vector_2d_body(ScriptValue v, ScriptValue angle) {
  v = OV_TRY(parse_vector_input(v, "v", 2, 1, std::nullopt));
  const ScriptValue given = v;
  OV_TRY(require_finite_real(angle, "angle"));
  const ScriptValue cs = OV_TRY(compute_rotation_cos_sin(angle));
  const ScriptValue c = OV_TRY(item(cs, 0));
  const ScriptValue s = OV_TRY(item(cs, 1));
  // At a quarter turn c and s are 0 and +-1, and the doubles move the entries of v
  // exactly, subnormal ones included. At any other angle a subnormal entry's double holds
  // only some of its decimal's digits, and each product and the sum would round again
  // below the normal range: there each entry of R v is its exact value, from c and s as
  // they are and v's decimals, rounded once.
  const std::vector<double> entries = OV_TRY(flat_numbers(v));
  const double cos_t = c.as_float(), sin_t = s.as_float();
  if (has_subnormal(entries) && cos_t != 0.0 && sin_t != 0.0) {
    const ScriptValue exact_v = OV_TRY(to_exact_vector(v));
    const ValueVec& w = *OV_TRY(items(exact_v));
    const auto exactly = [](double x) { return ov::new_fraction_value(ov::Rational(x)); };
    const ScriptValue x = OV_TRY(to_float(OV_TRY(exact_dot({exactly(cos_t), exactly(-sin_t)}, w))));
    const ScriptValue y = OV_TRY(to_float(OV_TRY(exact_dot({exactly(sin_t), exactly(cos_t)}, w))));
    return rotated_result(given, c, s, x, y);
  }
  const ScriptValue v1 = OV_TRY(item(v, 0));
  const ScriptValue v2 = OV_TRY(item(v, 1));
  const ScriptValue x = OV_TRY(ov::op_sub(OV_TRY(ov::op_mul(c, v1)), OV_TRY(ov::op_mul(s, v2))));
  const ScriptValue y = OV_TRY(ov::op_add(OV_TRY(ov::op_mul(s, v1)), OV_TRY(ov::op_mul(c, v2))));
  return rotated_result(given, c, s, x, y);
}

namespace {

// The turn keeps |v|^2 and has v . r = |v|^2 cos t and v x r = |v|^2 sin t; each
// error is measured with v (its decimals, where a subnormal double holds only some of
// their digits) and r scaled by the power of two that brings v's largest entry into
// [1, 2), so relative to |v|^2 at every size (a turn of [1e-170, 0] to [0, 0] fails)
// and with no square overflowing for a long v.
ScriptResult rotate_vector_2d_check_value(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue given = OV_TRY(dict_get(inputs, "v"));
  const ScriptValue reported = OV_TRY(dict_get(outputs, "rotated"));
  if (OV_TRY(length(reported)) != 2) return read_failure_residual();
  const UnitSized w = OV_TRY(decimals_at_unit_size(given));
  const ScriptValue v = ov::value_new_float_list(w.values);
  const ScriptValue cs = OV_TRY(compute_rotation_cos_sin(OV_TRY(dict_get(inputs, "angle"))));
  const ScriptValue c = OV_TRY(item(cs, 0));
  const ScriptValue s = OV_TRY(item(cs, 1));
  // A subnormal entry of the result stands for the turned entry it is within two grants
  // of (reported_at_unit_size).
  const std::vector<double> turned = OV_TRY(flat_numbers(reported));
  if (w.values.size() != 2) return read_failure_residual();
  const double cos_t = c.as_float(), sin_t = s.as_float();
  const double expected[] = {cos_t * w.values[0] - sin_t * w.values[1], sin_t * w.values[0] + cos_t * w.values[1]};
  const ScriptValue r = ov::value_new_float_list(std::vector<double>{
      reported_at_unit_size(turned[0], expected[0], w.exponent), reported_at_unit_size(turned[1], expected[1], w.exponent)});
  const ScriptValue scale = OV_TRY(max_of({flt(1.0), OV_TRY(compute_float_dot(v, v))}));
  // |v|^2 is formed afresh for each error, as each comparison stands on its own.
  auto off_by = [&](const ScriptValue& measured, const ScriptValue& expected) -> ScriptResult {
    return ov::op_truediv(OV_TRY(abs_of(OV_TRY(ov::op_sub(measured, expected)))), scale);
  };
  const ScriptValue e_len = OV_TRY(off_by(OV_TRY(compute_float_dot(r, r)), OV_TRY(compute_float_dot(v, v))));
  const ScriptValue e_cos =
      OV_TRY(off_by(OV_TRY(compute_float_dot(v, r)), OV_TRY(ov::op_mul(OV_TRY(compute_float_dot(v, v)), c))));
  const ScriptValue plane_cross =
      OV_TRY(ov::op_sub(OV_TRY(ov::op_mul(OV_TRY(item(v, 0)), OV_TRY(item(r, 1)))),
                        OV_TRY(ov::op_mul(OV_TRY(item(v, 1)), OV_TRY(item(r, 0))))));
  const ScriptValue e_sin = OV_TRY(off_by(plane_cross, OV_TRY(ov::op_mul(OV_TRY(compute_float_dot(v, v)), s))));
  return max_of({e_len, e_cos, e_sin});
}

}  // namespace

double check_rotate_vector_2d(const ScriptValue& inputs, const ScriptValue& outputs) {
  return residual_of_check(rotate_vector_2d_check_value(inputs, outputs));
}

ov::NativeOutcome rotate_vector_2d_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_float_checked_result(std::move(body), inputs, &check_rotate_vector_2d);
}

}  // namespace la
