// The linear transformations of vectors: the image A x of a vector under a matrix, and
// the rotation of a plane vector about the origin.
#include <optional>

#include "la/conventions.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "ov/compare.hpp"
#include "ov/math.hpp"
#include "ov/ops.hpp"
#include "procedures/vectors/vector_procedures.hpp"
#include "procedures/vectors/vector_steps.hpp"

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
  for (const ScriptValue& row : rows) {
    const ValueVec& entries = *OV_TRY(items(row));
    ScriptValue total = exact_zero();
    for (std::size_t j = 0; j < entries.size() && j < X.size(); ++j) {
      const ScriptValue product = OV_TRY(ov::op_mul(OV_TRY(to_exact_number(entries[j], "input")), X[j]));
      total = OV_TRY(ov::op_add(total, product));
    }
    image.push_back(OV_TRY(to_float(total)));
  }
  return result_dict({{"image", ov::value_new_list(std::move(image))}});
}

ov::NativeOutcome matrix_vector_product_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    const ScriptValue image = OV_TRY(dict_get(out, "image"));
    const ScriptValue A = OV_TRY(dict_get(in, "A"));
    if (OV_TRY(length(image)) != OV_TRY(length(A))) return read_failure_residual();
    const ScriptValue x = OV_TRY(dict_get(in, "x"));
    const ValueVec& rows = *OV_TRY(items(A));
    const ValueVec& Y = *OV_TRY(items(image));
    ValueVec errors;
    for (std::size_t i = 0; i < rows.size() && i < Y.size(); ++i) {
      const ScriptValue p = OV_TRY(compute_float_dot(rows[i], x));
      const ScriptValue d = OV_TRY(abs_of(OV_TRY(ov::op_sub(Y[i], p))));
      // Cauchy-Schwarz bounds |row . x| by |row| |x|: the scale of this entry.
      const ScriptValue bound = OV_TRY(ov::op_mul(OV_TRY(compute_euclidean_norm(rows[i])), OV_TRY(compute_euclidean_norm(x))));
      errors.push_back(OV_TRY(ov::op_truediv(d, OV_TRY(max_of({flt(1.0), bound})))));
    }
    return max_of_list(std::move(errors));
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

ScriptResult rotate_vector_2d_body(ScriptValue v, ScriptValue angle) {
  v = OV_TRY(parse_vector_input(v, "v", 2, 1, std::nullopt));
  OV_TRY(require_finite_real(angle, "angle"));
  const ScriptValue cs = OV_TRY(compute_rotation_cos_sin(angle));
  const ScriptValue c = OV_TRY(item(cs, 0));
  const ScriptValue s = OV_TRY(item(cs, 1));
  const ScriptValue v1 = OV_TRY(item(v, 0));
  const ScriptValue v2 = OV_TRY(item(v, 1));
  const ScriptValue x = OV_TRY(ov::op_sub(OV_TRY(ov::op_mul(c, v1)), OV_TRY(ov::op_mul(s, v2))));
  const ScriptValue y = OV_TRY(ov::op_add(OV_TRY(ov::op_mul(s, v1)), OV_TRY(ov::op_mul(c, v2))));
  return result_dict({{"rotated", ov::value_new_list({x, y})}});
}

namespace {

// The turn keeps |v|^2 and has v . r = |v|^2 cos t and v x r = |v|^2 sin t; each
// error is measured with v and r scaled by the power of two that brings v's largest
// entry into [1, 2), so relative to |v|^2 at every size (a turn of [1e-170, 0] to
// [0, 0] fails) and with no square overflowing for a long v.
ScriptResult rotate_vector_2d_check_value(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue given = OV_TRY(dict_get(inputs, "v"));
  const ScriptValue reported = OV_TRY(dict_get(outputs, "rotated"));
  if (OV_TRY(length(reported)) != 2) return read_failure_residual();
  const int exponent = OV_TRY(unit_scale_exponent_of(given));
  const ScriptValue v = OV_TRY(scale_by_power_of_two(given, -exponent));
  const ScriptValue r = OV_TRY(scale_by_power_of_two(reported, -exponent));
  const ScriptValue cs = OV_TRY(compute_rotation_cos_sin(OV_TRY(dict_get(inputs, "angle"))));
  const ScriptValue c = OV_TRY(item(cs, 0));
  const ScriptValue s = OV_TRY(item(cs, 1));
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
