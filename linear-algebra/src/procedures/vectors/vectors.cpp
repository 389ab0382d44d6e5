// The capabilities of the topic Vectors: entry-wise arithmetic, dot product, norms and
// unit vector, distance, angle, projection, cross and triple products, parallelogram
// area and outer product.
//
// Where the method is exact, every input number is taken as the Fraction of its
// shortest decimal text (0.1 is one tenth), the arithmetic stays exact and each output
// number is rounded once, at the end; where one lies below the double range, the answer
// says so in a line (ov::below_range_line), so that a dot product of 1e-400 shown as 0 is
// not read as orthogonal vectors. The checks recompute in double precision.
#include <cfloat>
#include <cmath>
#include <optional>
#include <span>

#include "la/conventions.hpp"
#include "la/dispatch.hpp"
#include "la/exact_kernels.hpp"
#include "la/exact_sqrt.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/own_scale.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/exact.hpp"
#include "ov/math.hpp"
#include "ov/ops.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"
#include "procedures/steps/unit_size.hpp"
#include "procedures/vectors/vector_procedures.hpp"

namespace la {

using namespace steps;
using ov::ScriptResultOf;

namespace {

constexpr auto kNoLength = std::nullopt;

// A vector input of at least one entry and no upper bound.
ScriptResult parse_any_vector(const ScriptValue& value, std::string_view name) {
  return parse_vector_input(value, name, kNoLength, 1, kNoLength);
}

// The exact entries of a validated vector.
ScriptResultOf<ValueVec> exact_entries(const ScriptValue& vector) {
  const ScriptValue exact = OV_TRY(to_exact_vector(vector));
  return *OV_TRY(items(exact));
}

// |u|^2 |v|^2 - (u . v)^2 of exact entries, exact: by Lagrange's identity the squared
// area of the parallelogram u and v span (|u x v|^2 in space), 0 only where they are
// parallel.
ScriptResult exact_lagrange(const ValueVec& U, const ValueVec& V) {
  const ScriptValue uu = OV_TRY(exact_dot(U, U));
  const ScriptValue vv = OV_TRY(exact_dot(V, V));
  const ScriptValue uv = OV_TRY(exact_dot(U, V));
  return ov::op_sub(OV_TRY(ov::op_mul(uu, vv)), OV_TRY(ov::op_mul(uv, uv)));
}

// Lengths and their checks. A length is the square root of an exact sum of squares,
// rounded once without the sum passing through a double (which would underflow for
// entries near 1e-200 and overflow near 1e200). The checks compare relative to the size
// of the true result, never to max(1, size), so that a wrong tiny length is caught too.

// The relative error of a reported length L against the exact square S of the true
// length: |L^2 - S| / S in exact arithmetic. A true length of 0 admits only 0. Below
// about 5e-315 the spacing of the subnormal doubles alone exceeds 1e-9 of the length,
// so an L within half that spacing of sqrt(S) (the true length correctly rounded, and
// as close as a double there can be) counts as exact.
ScriptResult squared_length_error(const ScriptValue& length, const ScriptValue& exact_square) {
  std::optional<ov::Rational> S = ov::value_to_rational(exact_square);
  if (!S && exact_square.is(ov::Tag::Float)) {
    const auto q = ov::float_to_rational(exact_square.as_float());
    if (q.ok()) S = q.value();
  }
  if (!length.is(ov::Tag::Float) || !S) return read_failure_residual();
  const auto L = ov::float_to_rational(length.as_float());
  if (!L.ok()) return read_failure_residual();
  if (sgn(*S) == 0) return sgn(L.value()) == 0 ? flt(0.0) : read_failure_residual();
  if (below_normal_range(length.as_float())) {
    const ov::Rational half_spacing = exact_subnormal_grant();
    const ov::Rational low = L.value() - half_spacing, high = L.value() + half_spacing;
    if ((sgn(low) <= 0 || low * low <= *S) && *S <= high * high) return flt(0.0);
  }
  const ov::Rational error = abs(L.value() * L.value() - *S) / *S;
  return flt(ov::rational_to_float(error));
}

// ---- Entry-wise arithmetic ----------------------------------------------------------

using BinaryOp = ScriptResult (*)(const ScriptValue&, const ScriptValue&);

// u op v entry by entry, exact, each entry rounded once; `phrase` names its entries in the
// line on numbers below the double range.
ScriptResult entrywise_body(ScriptValue u, ScriptValue v, BinaryOp op, std::string_view output,
                            std::string_view phrase) {
  u = OV_TRY(parse_any_vector(u, "u"));
  v = OV_TRY(parse_any_vector(v, "v"));
  if (OV_TRY(length(u)) != OV_TRY(length(v))) return refuse("u and v must have the same number of entries");
  const ValueVec U = OV_TRY(exact_entries(u));
  const ValueVec V = OV_TRY(exact_entries(v));
  ValueVec entries;
  entries.reserve(U.size());
  NearestDoubles shown;
  for (std::size_t i = 0; i < U.size(); ++i) entries.push_back(OV_TRY(shown.round(OV_TRY(op(U[i], V[i])))));
  return result_with_lines({{output, ov::value_new_list(std::move(entries))}}, {below_range_line({shown.shown(phrase)})});
}

// Each reported entry against u_i op v_i in double precision, scaled by |u_i| + |v_i|
// (not by the result, so that a difference of nearly equal entries is not magnified).
ScriptResult entrywise_check(const ScriptValue& inputs, const ScriptValue& outputs, BinaryOp op,
                             std::string_view output) {
  const ScriptValue s = OV_TRY(dict_get(outputs, output));
  const ScriptValue u = OV_TRY(dict_get(inputs, "u"));
  if (OV_TRY(length(s)) != OV_TRY(length(u))) return read_failure_residual();
  const ScriptValue v = OV_TRY(dict_get(inputs, "v"));
  const ValueVec& S = *OV_TRY(items(s));
  const ValueVec& U = *OV_TRY(items(u));
  const ValueVec& V = *OV_TRY(items(v));
  ValueVec errors;
  for (std::size_t i = 0; i < S.size() && i < U.size() && i < V.size(); ++i) {
    const ScriptValue expected = OV_TRY(op(U[i], V[i]));
    const ScriptValue scale = OV_TRY(ov::op_add(OV_TRY(abs_of(U[i])), OV_TRY(abs_of(V[i]))));
    errors.push_back(OV_TRY(scaled_error(S[i], expected, scale)));
  }
  if (errors.empty()) return flt(0.0);
  return max_of_list(std::move(errors));
}

}  // namespace

ScriptResult vector_addition_body(ScriptValue u, ScriptValue v) {
  return entrywise_body(std::move(u), std::move(v), ov::op_add, "sum", "entries of the sum");
}

ov::NativeOutcome vector_addition_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) {
    return entrywise_check(in, out, ov::op_add, "sum");
  });
}

ScriptResult vector_subtraction_body(ScriptValue u, ScriptValue v) {
  return entrywise_body(std::move(u), std::move(v), ov::op_sub, "difference", "entries of the difference");
}

ov::NativeOutcome vector_subtraction_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) {
    return entrywise_check(in, out, ov::op_sub, "difference");
  });
}

ScriptResult scalar_vector_multiplication_body(ScriptValue k, ScriptValue v) {
  // The vector is validated before the scalar.
  v = OV_TRY(parse_any_vector(v, "v"));
  const ScriptValue c = OV_TRY(to_exact_number(k, "k"));
  ValueVec entries;
  NearestDoubles shown;
  for (const ScriptValue& x : OV_TRY(exact_entries(v))) entries.push_back(OV_TRY(shown.round(OV_TRY(ov::op_mul(c, x)))));
  return result_with_lines({{"product", ov::value_new_list(std::move(entries))}},
                           {below_range_line({shown.shown("entries of the product")})});
}

ov::NativeOutcome scalar_vector_multiplication_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    const ScriptValue p = OV_TRY(dict_get(out, "product"));
    const ScriptValue v = OV_TRY(dict_get(in, "v"));
    if (OV_TRY(length(p)) != OV_TRY(length(v))) return read_failure_residual();
    const ScriptValue k = OV_TRY(dict_get(in, "k"));
    const ValueVec& P = *OV_TRY(items(p));
    const ValueVec& X = *OV_TRY(items(v));
    ValueVec errors;
    errors.reserve(P.size());
    for (std::size_t i = 0; i < P.size() && i < X.size(); ++i) {
      const ScriptValue kx = OV_TRY(ov::op_mul(k, X[i]));
      errors.push_back(OV_TRY(scaled_error(P[i], kx, OV_TRY(abs_of(kx)))));
    }
    if (errors.empty()) return flt(0.0);
    return max_of_list(std::move(errors));
  });
}

// ---- Dot product -----------------------------------------------------------------------

ScriptResult dot_product_body(ScriptValue u, ScriptValue v) {
  u = OV_TRY(parse_any_vector(u, "u"));
  v = OV_TRY(parse_any_vector(v, "v"));
  if (OV_TRY(length(u)) != OV_TRY(length(v))) return refuse("u and v must have the same number of entries");
  const ScriptValue total = OV_TRY(exact_dot(OV_TRY(exact_entries(u)), OV_TRY(exact_entries(v))));
  NearestDoubles shown;
  const ScriptValue dot = OV_TRY(shown.round(total));
  return result_with_lines({{"dot", dot}}, {below_range_line({shown.shown_one("the dot product")})});
}

ov::NativeOutcome dot_product_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    auto rerun = [&]() -> ScriptResult {
      const ScriptValue ref = OV_TRY(dot_product_body(OV_TRY(dict_get(in, "u")), OV_TRY(dict_get(in, "v"))));
      return dict_get(ref, "dot");
    };
    const ScriptValue d = OV_TRY(dict_get(out, "dot"));
    // The difference and the scale each take their own re-run: the same value twice.
    const ScriptValue diff = OV_TRY(abs_of(OV_TRY(ov::op_sub(d, OV_TRY(rerun())))));
    const ScriptValue scale = OV_TRY(max_of({flt(1.0), OV_TRY(abs_of(OV_TRY(rerun())))}));
    return ov::op_truediv(diff, scale);
  });
}

// ---- Norms and unit vector ---------------------------------------------------------------

namespace {

// |x_i| of each exact entry, in order.
ScriptResultOf<ValueVec> magnitudes(const ValueVec& x) {
  ValueVec out;
  out.reserve(x.size());
  for (const ScriptValue& e : x) out.push_back(OV_TRY(abs_of(e)));
  return out;
}

}  // namespace

ScriptResult vector_norm_body(ScriptValue v) {
  v = OV_TRY(parse_any_vector(v, "v"));
  const ValueVec x = OV_TRY(exact_entries(v));
  // The squared length is exact; only its one conversion to a double rounds, so a
  // perfect square such as 25 gives exactly 5.0.
  const ScriptValue squared = OV_TRY(exact_dot(x, x));
  const ScriptValue norm = OV_TRY(compute_exact_sqrt(squared));
  const ValueVec mags = OV_TRY(magnitudes(x));
  const ScriptValue norm1 = OV_TRY(to_float(OV_TRY(sum_from(integer(0), mags))));
  const ScriptValue norm_inf = OV_TRY(to_float(OV_TRY(max_of_list(mags))));
  // Each norm is at least the largest |v_i|, so none rounds a nonzero v to 0; of subnormal
  // entries it is subnormal.
  const double length = norm.as_float(), one = norm1.as_float(), largest = norm_inf.as_float();
  return result_with_lines({{"norm", norm}, {"norm1", norm1}, {"norm_inf", norm_inf}},
                           {below_range_line({shown_one("the length", length), shown_one("the 1-norm", one),
                                              shown_one("the max-norm", largest)})});
}

ov::NativeOutcome vector_norm_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    const ValueVec x = OV_TRY(exact_entries(OV_TRY(dict_get(in, "v"))));
    const ScriptValue norm = OV_TRY(dict_get(out, "norm"));
    const ScriptValue e_norm = OV_TRY(squared_length_error(norm, OV_TRY(exact_dot(x, x))));
    const ValueVec mags = OV_TRY(magnitudes(x));
    const ScriptValue one = OV_TRY(to_float(OV_TRY(sum_from(exact_zero(), mags))));
    const ScriptValue e_one = OV_TRY(compute_relative_difference(OV_TRY(dict_get(out, "norm1")), one));
    const ScriptValue largest = OV_TRY(to_float(OV_TRY(max_of_list(mags))));
    const ScriptValue e_max = OV_TRY(compute_relative_difference(OV_TRY(dict_get(out, "norm_inf")), largest));
    const bool non_negative = ov::value_is_true(OV_TRY(ov::op_le(integer(0), norm)));
    const ScriptValue e_sign = non_negative ? flt(0.0) : OV_TRY(read_failure_residual());
    return max_of({e_norm, e_one, e_max, e_sign});
  });
}

namespace {

// The unit vector's entries, with the line where one lies below the double range: an
// entry of 1e-300 beside one of 1e300 is 1e-600 and shown as 0, an entry of v that is not
// 0 an entry of the unit vector that is not either.
ScriptResult unit_vector_result(ValueVec unit, const std::vector<double>& v) {
  std::vector<double> shown;
  shown.reserve(unit.size());
  bool rounded_to_zero = false;
  for (std::size_t i = 0; i < unit.size() && i < v.size(); ++i) {
    shown.push_back(unit[i].as_float());
    rounded_to_zero = rounded_to_zero || (shown.back() == 0.0 && v[i] != 0.0);
  }
  return result_with_lines({{"unit", ov::value_new_list(std::move(unit))}},
                           {below_range_line({{"entries of the unit vector", shown, rounded_to_zero}})});
}

}  // namespace

ScriptResult unit_vector_body(ScriptValue v) {
  v = OV_TRY(parse_any_vector(v, "v"));
  const ScriptValue norms = OV_TRY(vector_norm_body(v));
  const ScriptValue n = OV_TRY(dict_get(norms, "norm"));
  // The double length is 0 only for the zero vector: it is computed without underflow.
  if (ov::value_eq(n, integer(0))) return refuse("the zero vector has no direction, so it has no unit vector");
  const ValueVec& entries = *OV_TRY(items(v));
  const std::vector<double> x = OV_TRY(flat_numbers(v));
  const double length = n.as_float();
  ValueVec unit;
  unit.reserve(entries.size());
  if (!below_normal_range(length) && length <= DBL_MAX && !has_subnormal(x)) {
    for (const ScriptValue& e : entries) unit.push_back(OV_TRY(ov::op_truediv(e, n)));
    return unit_vector_result(std::move(unit), x);
  }
  // A length past the largest double (entries near 1e308) or below the normal range,
  // or entries whose doubles hold only some of their typed digits: the same division
  // with v brought to unit size (its decimals where a double falls short of them) and
  // the exact length scaled with it, so that v and 2^k v have the same unit vector.
  std::vector<double> w = x;
  const int e = decimals_to_unit_size(w);
  const ValueVec X = OV_TRY(exact_entries(v));
  const ov::Rational S = times_power_of_two(ov::fraction_of(OV_TRY(exact_dot(X, X))), -2L * e);
  const ScriptValue nw = flt(sqrt_of_rational(S));
  for (double wi : w) unit.push_back(OV_TRY(ov::op_truediv(flt(wi), nw)));
  return unit_vector_result(std::move(unit), x);
}

ov::NativeOutcome unit_vector_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    const ScriptValue u = OV_TRY(dict_get(out, "unit"));
    const ScriptValue v = OV_TRY(dict_get(in, "v"));
    if (OV_TRY(length(u)) != OV_TRY(length(v))) return read_failure_residual();
    // v at unit size (its decimals, where a double holds only some of their digits): a
    // length near 1.8e308 or below the normal range measures as any other, and each
    // entry's error is relative to |v| at every size.
    const UnitSized w = OV_TRY(decimals_at_unit_size(v));
    std::vector<double> scratch;
    const double nw = euclidean_length(w.values, scratch);
    const ScriptValue nu = OV_TRY(compute_euclidean_norm(u));
    const ScriptValue e_len = OV_TRY(abs_of(OV_TRY(ov::op_sub(nu, flt(1.0)))));
    const ValueVec& U = *OV_TRY(items(u));
    ValueVec errors;
    for (std::size_t i = 0; i < U.size() && i < w.values.size(); ++i) {
      const double reported = OV_TRY(ov::value_to_float(OV_TRY(ov::op_mul(U[i], flt(nw)))));
      errors.push_back(flt(error_relative_to(std::fabs(reported - w.values[i]), nw)));
    }
    const ScriptValue e_dir = OV_TRY(max_of_list(std::move(errors)));
    return max_of({e_len, e_dir});
  });
}

// ---- Distance ------------------------------------------------------------------------------

namespace {

// The exact sum of (a_i - b_i) ** 2 over zip(a, b).
ScriptResult exact_squared_distance(const ValueVec& a, const ValueVec& b) {
  ValueVec squares;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    squares.push_back(OV_TRY(ov::op_pow(OV_TRY(ov::op_sub(a[i], b[i])), integer(2))));
  }
  return sum_from(exact_zero(), squares);
}

}  // namespace

ScriptResult distance_between_points_body(ScriptValue p, ScriptValue r) {
  p = OV_TRY(parse_any_vector(p, "p"));
  r = OV_TRY(parse_any_vector(r, "r"));
  if (OV_TRY(length(p)) != OV_TRY(length(r))) return refuse("the two points must have the same number of coordinates");
  const ScriptValue squared = OV_TRY(exact_squared_distance(OV_TRY(exact_entries(p)), OV_TRY(exact_entries(r))));
  const ScriptValue distance = OV_TRY(compute_exact_sqrt(squared));
  const double d = distance.as_float();
  return result_with_lines({{"distance", distance}},
                           {below_range_line({shown_one("the distance", d, d == 0.0 && ov::value_is_true(squared))})});
}

ScriptValue distance_between_points_build_result_closure(ScriptValue reported) {
  return ov::value_new_function([D = std::move(reported)](std::span<const ScriptValue> args) -> ScriptResult {
    const ScriptValue s = args.empty() ? ScriptValue::none() : args[0];
    const ScriptValue d = OV_TRY(dict_get(D, "distance"));
    const ScriptValue rel = OV_TRY(squared_length_error(d, s));
    // A negative distance fails whatever its square says.
    const bool non_negative = ov::value_is_true(OV_TRY(ov::op_le(integer(0), d)));
    const ScriptValue penalty = non_negative ? flt(0.0) : OV_TRY(read_failure_residual());
    return ov::op_add(rel, penalty);
  });
}

ov::NativeOutcome distance_between_points_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    const ScriptValue closure = distance_between_points_build_result_closure(out);
    const ValueVec a = OV_TRY(exact_entries(OV_TRY(dict_get(in, "p"))));
    const ValueVec b = OV_TRY(exact_entries(OV_TRY(dict_get(in, "r"))));
    // The closure takes the exact squared distance, so that its comparison is exact too.
    const ScriptValue s = OV_TRY(exact_squared_distance(a, b));
    return ov::call_function_value(closure, std::span<const ScriptValue>(&s, 1));
  });
}

// ---- Angle -----------------------------------------------------------------------------------

namespace {

// x and its length |x| replaced by x at unit size and its length there, when |x| is past
// the largest double or an entry of x is subnormal.
ov::ScriptStatus bring_to_unit_size_where_needed(ScriptValue& x, ScriptValue& length) {
  const std::vector<double> entries = OV_TRY(flat_numbers(x));
  if (std::isfinite(length.as_float()) && !has_subnormal(entries)) return ov::Ok{};
  const UnitSized w = OV_TRY(decimals_at_unit_size(x));
  x = ov::value_new_float_list(w.values);
  length = OV_TRY(compute_euclidean_norm(x));
  return ov::Ok{};
}

}  // namespace

ScriptResult angle_between_vectors_body(ScriptValue u, ScriptValue v) {
  u = OV_TRY(parse_any_vector(u, "u"));
  v = OV_TRY(parse_any_vector(v, "v"));
  if (OV_TRY(length(u)) != OV_TRY(length(v))) return refuse("u and v must have the same number of entries");
  const ScriptValue given_u = u, given_v = v;
  // The lengths never underflow or overflow on the way, so only a zero vector has
  // length 0.
  ScriptValue nu = OV_TRY(compute_euclidean_norm(u));
  ScriptValue nv = OV_TRY(compute_euclidean_norm(v));
  if (ov::value_eq(nu, integer(0)) || ov::value_eq(nv, integer(0))) {
    return refuse("the angle with the zero vector is undefined");
  }
  // The angle does not change when either vector is scaled: a vector whose length
  // passes the largest double, or whose entries are subnormal doubles holding only some
  // of their typed digits, is taken at unit size (its decimals there).
  OV_TRY(bring_to_unit_size_where_needed(u, nu));
  OV_TRY(bring_to_unit_size_where_needed(v, nv));
  const ValueVec& U = *OV_TRY(items(u));
  const ValueVec& V = *OV_TRY(items(v));
  ValueVec a, b;
  for (const ScriptValue& x : U) a.push_back(OV_TRY(ov::op_truediv(x, nu)));
  for (const ScriptValue& y : V) b.push_back(OV_TRY(ov::op_truediv(y, nv)));
  // theta = 2 atan2(|a - b|, |a + b|) of the unit vectors keeps its accuracy near 0 and
  // 180 degrees, where the arccosine of a dot product loses half the digits.
  ValueVec differences, sums;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    differences.push_back(OV_TRY(ov::op_sub(a[i], b[i])));
    sums.push_back(OV_TRY(ov::op_add(a[i], b[i])));
  }
  const ScriptValue d = OV_TRY(compute_euclidean_norm(ov::value_new_list(std::move(differences))));
  const ScriptValue s = OV_TRY(compute_euclidean_norm(ov::value_new_list(std::move(sums))));
  const ScriptValue theta = OV_TRY(ov::op_mul(integer(2), OV_TRY(ov::math_atan2(d, s))));
  const ScriptValue degrees = OV_TRY(ov::math_call("degrees", theta));
  // An angle shown as 0 is that of vectors pointing the same way only where u x v is
  // exactly 0 (|u|^2 |v|^2 = (u . v)^2): one of 1e-600 radians is not.
  const double radians = theta.as_float(), in_degrees = degrees.as_float();
  bool rounded_to_zero = false;
  if (radians == 0.0) {
    rounded_to_zero =
        ov::value_is_true(OV_TRY(exact_lagrange(OV_TRY(exact_entries(given_u)), OV_TRY(exact_entries(given_v)))));
  }
  return result_with_lines({{"angle_degrees", degrees}, {"angle_radians", theta}},
                           {below_range_line({shown_one("the angle in degrees", in_degrees, rounded_to_zero),
                                              shown_one("the angle in radians", radians, rounded_to_zero)})});
}

ScriptResult check_angle_between_vectors(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue u = OV_TRY(dict_get(inputs, "u"));
  const ScriptValue v = OV_TRY(dict_get(inputs, "v"));
  const ScriptValue theta = OV_TRY(dict_get(outputs, "angle_radians"));
  const ValueVec U = OV_TRY(exact_entries(u));
  const ValueVec V = OV_TRY(exact_entries(v));
  const ScriptValue uu = OV_TRY(exact_dot(U, U));
  const ScriptValue vv = OV_TRY(exact_dot(V, V));
  const ScriptValue uv = OV_TRY(exact_dot(U, V));
  // The reference cosine and sine are exact ratios rounded once: uv / (|u||v|) and
  // sqrt(uu vv - uv^2) / (|u||v|), taken under one root so that lengths near 1e-200 or
  // 1e200 neither underflow nor overflow. uu vv - uv^2 is exact and never negative.
  const ScriptValue norms2 = OV_TRY(ov::op_mul(uu, vv));
  if (ov::value_eq(norms2, integer(0))) return read_failure_residual();
  const ScriptValue gram = OV_TRY(ov::op_sub(norms2, OV_TRY(ov::op_mul(uv, uv))));
  ScriptValue cos_ref = OV_TRY(compute_exact_sqrt(OV_TRY(ov::op_truediv(OV_TRY(ov::op_mul(uv, uv)), norms2))));
  if (ov::value_is_true(OV_TRY(ov::op_lt(uv, integer(0))))) cos_ref = OV_TRY(ov::op_neg(cos_ref));
  const ScriptValue sin_ref = OV_TRY(compute_exact_sqrt(OV_TRY(ov::op_truediv(gram, norms2))));

  const ScriptValue low = OV_TRY(ov::op_neg(flt(1e-15)));
  bool in_range = ov::value_is_true(OV_TRY(ov::op_le(low, theta)));
  if (in_range) {
    const ScriptValue high = OV_TRY(ov::op_add(flt(3.141592653589793), flt(1e-15)));
    in_range = ov::value_is_true(OV_TRY(ov::op_le(theta, high)));
  }
  const ScriptValue range_term = in_range ? flt(0.0) : OV_TRY(read_failure_residual());

  const ScriptValue cos_t = OV_TRY(ov::math_call("cos", theta));
  const ScriptValue e_cos = OV_TRY(abs_of(OV_TRY(ov::op_sub(cos_t, cos_ref))));
  const ScriptValue sin_t = OV_TRY(ov::math_call("sin", theta));
  const ScriptValue e_sin = OV_TRY(abs_of(OV_TRY(ov::op_sub(sin_t, sin_ref))));
  const ScriptValue degrees = OV_TRY(dict_get(outputs, "angle_degrees"));
  const ScriptValue e_deg =
      OV_TRY(scaled_error(degrees, OV_TRY(ov::math_call("degrees", theta)), OV_TRY(abs_of(degrees))));
  return max_of({e_cos, e_sin, e_deg, range_term});
}

ov::NativeOutcome angle_between_vectors_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_angle_between_vectors);
}

// ---- Projection --------------------------------------------------------------------------------

namespace {

// u.v / |v| from the exact u.v and v.v, as sign(u.v) sqrt((u.v)^2 / v.v) rounded once.
double exact_scalar_projection(const ScriptValue& uv, const ScriptValue& vv) {
  const ov::Rational& q = ov::fraction_of(uv);
  const double magnitude = sqrt_of_rational(q * q / ov::fraction_of(vv));
  return sgn(q) < 0 ? -magnitude : magnitude;
}

}  // namespace

ScriptResult vector_projection_body(ScriptValue u, ScriptValue v) {
  u = OV_TRY(parse_any_vector(u, "u"));
  v = OV_TRY(parse_any_vector(v, "v"));
  if (OV_TRY(length(u)) != OV_TRY(length(v))) return refuse("u and v must have the same number of entries");
  const ValueVec U = OV_TRY(exact_entries(u));
  const ValueVec V = OV_TRY(exact_entries(v));
  const ScriptValue vv = OV_TRY(exact_dot(V, V));
  // Exact: only a v whose entries are all zero is refused.
  if (ov::value_eq(vv, integer(0))) return refuse("cannot project onto the zero vector");
  const ScriptValue uv = OV_TRY(exact_dot(U, V));
  const ScriptValue t = OV_TRY(ov::op_truediv(uv, vv));
  ValueVec projection;
  NearestDoubles shown;
  for (const ScriptValue& y : V) projection.push_back(OV_TRY(shown.round(OV_TRY(ov::op_mul(t, y)))));
  const ScriptValue t_rounded = OV_TRY(to_float(t));
  const ScriptValue length_v = OV_TRY(compute_exact_sqrt(vv));
  ScriptValue scalar = OV_TRY(ov::op_mul(t_rounded, length_v));
  // t = u.v / v.v lies far outside the double range when u and v lie on opposite sides
  // of it (1e-300 onto 1e300 makes t 1e-600, 1e300 onto 1e-300 makes it 1e600) while
  // u.v / |v| fits, and a subnormal |v| holds only some of its digits. Where t, |v| or
  // their product is not a normal double, the scalar projection is the exact ratio
  // sign(u.v) sqrt((u.v)^2 / v.v), rounded once.
  // Where u.v is 0 the scalar projection is exactly 0, though |v| may be past the largest
  // double (v near 1.8e308) and the product above 0 times an infinity.
  const bool all_normal = std::isnormal(t_rounded.as_float()) && std::isnormal(length_v.as_float()) &&
                          std::isnormal(scalar.as_float());
  if (ov::value_eq(uv, integer(0))) {
    scalar = flt(0.0);
  } else if (!all_normal) {
    scalar = flt(exact_scalar_projection(uv, vv));
  }
  const double sp = scalar.as_float();
  return result_with_lines(
      {{"projection", ov::value_new_list(std::move(projection))}, {"scalar_projection", scalar}},
      {below_range_line({shown.shown("entries of the projection"),
                         shown_one("the scalar projection", sp, sp == 0.0 && ov::value_is_true(uv))})});
}

ScriptResult check_vector_projection(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue p = OV_TRY(dict_get(outputs, "projection"));
  const ScriptValue v_in = OV_TRY(dict_get(inputs, "v"));
  if (OV_TRY(length(p)) != OV_TRY(length(v_in))) return read_failure_residual();
  // Exact throughout, and relative to |u| (or to 1 when u = 0, whose projection is 0),
  // so that vectors of entries near 1e-200 or 1e200 are checked as closely as others.
  const ValueVec U = OV_TRY(exact_entries(OV_TRY(dict_get(inputs, "u"))));
  const ValueVec V = OV_TRY(exact_entries(v_in));
  ValueVec P = OV_TRY(exact_entries(p));
  const ScriptValue uu = OV_TRY(exact_dot(U, U));
  const ScriptValue vv = OV_TRY(exact_dot(V, V));
  if (ov::value_eq(vv, integer(0))) return read_failure_residual();
  // A number reported below the normal range holds only the digits a subnormal can:
  // one within two grants of the exact value it stands for rounded to a double, t v_i or
  // sign(u.v) |u.v| / |v| (kTwoRoundingsGrant: the reported number and that double are
  // each rounded once), counts as that value.
  const ScriptValue uv = OV_TRY(exact_dot(U, V));
  auto stands_for = [](const ScriptValue& reported, double exact_rounded) {
    if (!reported.is(ov::Tag::Float)) return false;
    const double r = reported.as_float();
    return below_normal_range(r) && std::fabs(r - exact_rounded) <= kTwoRoundingsGrant;
  };
  const ValueVec& reported_p = *OV_TRY(items(p));
  for (std::size_t i = 0; i < P.size() && i < V.size(); ++i) {
    const ov::Rational exact = ov::fraction_of(uv) / ov::fraction_of(vv) * ov::fraction_of(V[i]);
    if (stands_for(reported_p[i], ov::rational_to_float(exact))) P[i] = ov::new_fraction_value(exact);
  }
  const ScriptValue reported_sp = OV_TRY(dict_get(outputs, "scalar_projection"));
  const bool sp_stands = stands_for(reported_sp, exact_scalar_projection(uv, vv));
  const ScriptValue size2 = ov::value_eq(uu, integer(0)) ? integer(1) : uu;
  // The error vector e measured as |e| / |u|, under one root.
  auto relative_length = [&](const ValueVec& e) -> ScriptResult {
    return compute_exact_sqrt(OV_TRY(ov::op_truediv(OV_TRY(exact_dot(e, e)), size2)));
  };

  // u - p must be orthogonal to v ...
  ValueVec rest;
  for (std::size_t i = 0; i < U.size() && i < P.size(); ++i) rest.push_back(OV_TRY(ov::op_sub(U[i], P[i])));
  const ScriptValue along = OV_TRY(exact_dot(rest, V));
  const ScriptValue e_orth = OV_TRY(
      compute_exact_sqrt(OV_TRY(ov::op_truediv(OV_TRY(ov::op_mul(along, along)), OV_TRY(ov::op_mul(size2, vv))))));
  // ... p must be a multiple of v ...
  const ScriptValue c = OV_TRY(ov::op_truediv(OV_TRY(exact_dot(P, V)), vv));
  ValueVec off;
  for (std::size_t i = 0; i < P.size() && i < V.size(); ++i) {
    off.push_back(OV_TRY(ov::op_sub(P[i], OV_TRY(ov::op_mul(c, V[i])))));
  }
  const ScriptValue e_par = OV_TRY(relative_length(off));
  // ... and the scalar projection must be the length of p along v: (p.v)^2 / (v.v),
  // with the sign of p.v.
  const ScriptValue pv = OV_TRY(exact_dot(P, V));
  ScriptValue length_along = OV_TRY(compute_exact_sqrt(OV_TRY(ov::op_truediv(OV_TRY(ov::op_mul(pv, pv)), vv))));
  if (ov::value_is_true(OV_TRY(ov::op_lt(pv, integer(0))))) length_along = OV_TRY(ov::op_neg(length_along));
  const ScriptValue e_sp =
      sp_stands ? flt(0.0)
                : flt(error_relative_to(std::fabs(OV_TRY(ov::value_to_float(reported_sp)) - length_along.as_float()),
                                        OV_TRY(compute_exact_sqrt(size2)).as_float()));
  return max_of({e_orth, e_par, e_sp});
}

ov::NativeOutcome vector_projection_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_vector_projection);
}

// ---- Cross product -------------------------------------------------------------------------------

ScriptResult cross_product_body(ScriptValue u, ScriptValue v) {
  u = OV_TRY(parse_vector_input(u, "u", 3, 1, kNoLength));
  v = OV_TRY(parse_vector_input(v, "v", 3, 1, kNoLength));
  const ValueVec a = OV_TRY(exact_entries(u));
  const ValueVec b = OV_TRY(exact_entries(v));
  // One rounding per component: a component that cancels exactly is 0.0, never -0.0.
  NearestDoubles shown;
  auto component = [&](std::size_t i, std::size_t j) -> ScriptResult {
    return shown.round(OV_TRY(ov::op_sub(OV_TRY(ov::op_mul(a[i], b[j])), OV_TRY(ov::op_mul(a[j], b[i])))));
  };
  ValueVec cross;
  cross.push_back(OV_TRY(component(1, 2)));
  cross.push_back(OV_TRY(component(2, 0)));
  cross.push_back(OV_TRY(component(0, 1)));
  // A cross product shown as [0, 0, 0] is that of parallel vectors only where no line says
  // an entry of it lies below the double range.
  return result_with_lines({{"cross", ov::value_new_list(std::move(cross))}},
                           {below_range_line({shown.shown("entries of the cross product")})});
}

namespace {

// The reported product scaled by 2^-exponent, to the size of u x v for the scaled u and
// v, each entry below the normal range standing for the entry of u x v formed here that
// it is within two grants of (reported_at_unit_size), so that a product
// rounded to 0 or to a subnormal is measured as the correctly rounded result it is.
ScriptResult product_at_unit_size(const std::vector<double>& u, const std::vector<double>& v,
                                  const ScriptValue& reported, int exponent) {
  const std::vector<double> r = OV_TRY(flat_numbers(reported));
  std::vector<double> out(r.size());
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (i >= 3 || u.size() < 3 || v.size() < 3) {
      out[i] = std::ldexp(r[i], -exponent);
      continue;
    }
    const std::size_t j = (i + 1) % 3, k = (i + 2) % 3;
    const double terms[] = {u[j] * v[k], -(u[k] * v[j])};
    out[i] = reported_at_unit_size(r[i], ov::fsum_doubles(terms), exponent);
  }
  return ov::value_new_float_list(out);
}

}  // namespace

ScriptResult check_cross_product(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue given_u = OV_TRY(dict_get(inputs, "u"));
  const ScriptValue given_v = OV_TRY(dict_get(inputs, "v"));
  const ScriptValue reported = OV_TRY(dict_get(outputs, "cross"));
  if (OV_TRY(length(reported)) != 3) return read_failure_residual();
  // Measured at unit size: u and v scaled by the powers of two that bring their
  // largest entries into [1, 2), and the product by both, so that no square below
  // overflows for a product that fits and the floors of 1 act on no tiny product.
  // The decimals of a subnormal entry stand in for its double, as in the body.
  const UnitSized su = OV_TRY(decimals_at_unit_size(given_u));
  const UnitSized sv = OV_TRY(decimals_at_unit_size(given_v));
  const ScriptValue u = ov::value_new_float_list(su.values);
  const ScriptValue v = ov::value_new_float_list(sv.values);
  const ScriptValue c = OV_TRY(product_at_unit_size(su.values, sv.values, reported, su.exponent + sv.exponent));
  const ScriptValue nu = OV_TRY(compute_euclidean_norm(u));
  const ScriptValue nv = OV_TRY(compute_euclidean_norm(v));
  const ScriptValue scale = OV_TRY(max_of({flt(1.0), OV_TRY(ov::op_mul(nu, nv))}));
  const ScriptValue square = integer(2);
  // Lagrange's identity: |u x v|^2 = |u|^2 |v|^2 - (u . v)^2.
  const ScriptValue lag = OV_TRY(ov::op_sub(
      OV_TRY(ov::op_mul(OV_TRY(ov::op_pow(nu, square)), OV_TRY(ov::op_pow(nv, square)))),
      OV_TRY(ov::op_pow(OV_TRY(compute_float_dot(u, v)), square))));
  // det[u; v; c] along its first row equals c . (u x v): it is +|c|^2 only for the
  // right-handed orientation, so the negated product fails here alone.
  const ValueVec& U = *OV_TRY(items(u));
  const ValueVec& V = *OV_TRY(items(v));
  const ValueVec& C = *OV_TRY(items(c));
  if (U.size() < 3 || V.size() < 3) return read_failure_residual();
  auto minor = [&](std::size_t i, std::size_t j) -> ScriptResult {
    return ov::op_sub(OV_TRY(ov::op_mul(V[i], C[j])), OV_TRY(ov::op_mul(V[j], C[i])));
  };
  ValueVec terms;
  terms.push_back(OV_TRY(ov::op_mul(U[0], OV_TRY(minor(1, 2)))));
  terms.push_back(OV_TRY(ov::op_mul(OV_TRY(ov::op_neg(U[1])), OV_TRY(minor(0, 2)))));
  terms.push_back(OV_TRY(ov::op_mul(U[2], OV_TRY(minor(0, 1)))));
  const ScriptValue T = OV_TRY(ov::builtin_fsum(ov::value_new_list(std::move(terms))));

  const ScriptValue cc = OV_TRY(compute_float_dot(c, c));
  const ScriptValue scale2 = OV_TRY(ov::op_mul(scale, scale));
  auto relative = [&](const ScriptValue& error, const ScriptValue& divisor) -> ScriptResult {
    return ov::op_truediv(OV_TRY(abs_of(error)), divisor);
  };
  const ScriptValue e1 = OV_TRY(relative(OV_TRY(compute_float_dot(c, u)),
                                         OV_TRY(ov::op_mul(scale, OV_TRY(max_of({flt(1.0), nu}))))));
  const ScriptValue e2 = OV_TRY(relative(OV_TRY(compute_float_dot(c, v)),
                                         OV_TRY(ov::op_mul(scale, OV_TRY(max_of({flt(1.0), nv}))))));
  const ScriptValue e3 = OV_TRY(relative(OV_TRY(ov::op_sub(cc, lag)), scale2));
  const ScriptValue e4 = OV_TRY(relative(OV_TRY(ov::op_sub(T, cc)), scale2));
  return max_of({e1, e2, e3, e4});
}

ov::NativeOutcome cross_product_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_cross_product);
}

// ---- Triple scalar product ------------------------------------------------------------------------

ScriptResult triple_scalar_product_body(ScriptValue u, ScriptValue v, ScriptValue w) {
  u = OV_TRY(parse_vector_input(u, "u", 3, 1, kNoLength));
  v = OV_TRY(parse_vector_input(v, "v", 3, 1, kNoLength));
  w = OV_TRY(parse_vector_input(w, "w", 3, 1, kNoLength));
  const ScriptValue rows = ov::value_new_list({OV_TRY(to_exact_vector(u)), OV_TRY(to_exact_vector(v)),
                                               OV_TRY(to_exact_vector(w))});
  const ScriptValue d = OV_TRY(compute_exact_determinant(rows));
  NearestDoubles triple, volume;
  const ScriptValue signed_volume = OV_TRY(triple.round(d));
  const ScriptValue size = OV_TRY(volume.round(OV_TRY(abs_of(d))));
  return result_with_lines({{"triple", signed_volume}, {"volume", size}},
                           {below_range_line({triple.shown_one("the triple product"), volume.shown_one("the volume")})});
}

ov::NativeOutcome triple_scalar_product_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  // Both runs compute the same exact determinant, so a sound result has residual 0.
  return build_rerun_result(std::move(body), inputs, body_of<triple_scalar_product_body>, {"u", "v", "w"},
                            {"triple", "volume"});
}

// ---- Parallelogram area ------------------------------------------------------------------------------

ScriptResult parallelogram_area_body(ScriptValue u, ScriptValue v) {
  u = OV_TRY(parse_vector_input(u, "u", kNoLength, 2, 3));
  v = OV_TRY(parse_vector_input(v, "v", kNoLength, 2, 3));
  if (OV_TRY(length(u)) != OV_TRY(length(v))) return refuse("u and v must have the same number of entries (2 or 3)");
  // Lagrange's identity serves plane and space vectors alike and stays exact under the
  // root; the one rounding is float(lag).
  const ScriptValue lag = OV_TRY(exact_lagrange(OV_TRY(exact_entries(u)), OV_TRY(exact_entries(v))));
  const ScriptValue area = OV_TRY(compute_exact_sqrt(lag));
  // Half the area is exact in doubles unless it falls below the normal range, where
  // halving the rounded area would round a second time: there it is the root of lag / 4,
  // rounded once.
  const ScriptValue triangle = std::fabs(area.as_float()) < std::ldexp(1.0, ov::kLeastNormalExponent + 1)
                                   ? OV_TRY(compute_exact_sqrt(OV_TRY(ov::op_truediv(lag, integer(4)))))
                                   : OV_TRY(ov::op_truediv(area, integer(2)));
  const double whole = area.as_float(), half = triangle.as_float();
  const bool spanned = ov::value_is_true(lag);
  return result_with_lines({{"area", area}, {"triangle_area", triangle}},
                           {below_range_line({shown_one("the area", whole, whole == 0.0 && spanned),
                                              shown_one("the triangle area", half, half == 0.0 && spanned)})});
}

ScriptValue parallelogram_area_build_result_closure(ScriptValue reported) {
  return ov::value_new_function([O = std::move(reported)](std::span<const ScriptValue> args) -> ScriptResult {
    const ScriptValue R = args.empty() ? ScriptValue::none() : args[0];
    const ScriptValue ref = OV_TRY(dict_get(R, "area"));
    const ScriptValue area = OV_TRY(dict_get(O, "area"));
    // Relative to the true area itself: squares of areas near 1e-200 or 1e200 would leave
    // the double range.
    const ScriptValue e1 =
        flt(relative_error(OV_TRY(ov::value_to_float(area)), OV_TRY(ov::value_to_float(ref))));
    const ScriptValue half = OV_TRY(ov::op_truediv(area, integer(2)));
    const ScriptValue e2 = OV_TRY(compute_relative_difference(OV_TRY(dict_get(O, "triangle_area")), half));
    const bool non_negative = ov::value_is_true(OV_TRY(ov::op_le(integer(0), area)));
    const ScriptValue sign_term = non_negative ? flt(0.0) : OV_TRY(read_failure_residual());
    return max_of({e1, e2, sign_term});
  });
}

ov::NativeOutcome parallelogram_area_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    const ScriptValue closure = parallelogram_area_build_result_closure(out);
    const ScriptValue ref = OV_TRY(parallelogram_area_body(OV_TRY(dict_get(in, "u")), OV_TRY(dict_get(in, "v"))));
    return ov::call_function_value(closure, std::span<const ScriptValue>(&ref, 1));
  });
}

// ---- Outer product ----------------------------------------------------------------------------------------

ScriptResult outer_product_body(ScriptValue u, ScriptValue v) {
  const std::int64_t most = OV_TRY(read_max_dimension()).as_int();
  u = OV_TRY(parse_vector_input(u, "u", kNoLength, 1, most));
  v = OV_TRY(parse_vector_input(v, "v", kNoLength, 1, most));
  const ValueVec a = OV_TRY(exact_entries(u));
  const ValueVec b = OV_TRY(exact_entries(v));
  ValueVec rows;
  rows.reserve(a.size());
  NearestDoubles shown;
  for (const ScriptValue& ai : a) {
    ValueVec row;
    row.reserve(b.size());
    for (const ScriptValue& bj : b) row.push_back(OV_TRY(shown.round(OV_TRY(ov::op_mul(ai, bj)))));
    rows.push_back(ov::value_new_list(std::move(row)));
  }
  return result_with_lines({{"outer", ov::value_new_list(std::move(rows))}},
                           {below_range_line({shown.shown("entries of the outer product")})});
}

namespace {

ScriptResult outer_product_check_value(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue outer = OV_TRY(dict_get(outputs, "outer"));
  const ScriptValue u = OV_TRY(dict_get(inputs, "u"));
  const ScriptValue v = OV_TRY(dict_get(inputs, "v"));
  const ScriptValue shape = OV_TRY(get_value_shape(outer));
  const ScriptValue expected = ov::value_new_tuple({integer(OV_TRY(length(u))), integer(OV_TRY(length(v)))});
  if (!ov::value_eq(shape, expected)) return read_failure_residual();
  const ValueVec& U = *OV_TRY(items(u));
  const ValueVec& V = *OV_TRY(items(v));
  ValueVec errors;
  for (std::size_t i = 0; i < U.size(); ++i) {
    const ScriptValue row = OV_TRY(item(outer, i));
    for (std::size_t j = 0; j < V.size(); ++j) {
      const ScriptValue p = OV_TRY(ov::op_mul(U[i], V[j]));
      errors.push_back(OV_TRY(scaled_error(OV_TRY(item(row, j)), p, OV_TRY(abs_of(p)))));
    }
  }
  return max_of_list(std::move(errors));
}

}  // namespace

double check_outer_product(const ScriptValue& inputs, const ScriptValue& outputs) {
  return residual_of_check(outer_product_check_value(inputs, outputs));
}

ov::NativeOutcome outer_product_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_float_checked_result(std::move(body), inputs, &check_outer_product);
}

}  // namespace la
