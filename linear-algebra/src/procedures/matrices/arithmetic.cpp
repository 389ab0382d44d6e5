// Entry-wise arithmetic (sum, difference, scalar multiple), transpose and trace. These
// put no limit on the size of a matrix.
//
// Every input number is taken as the Fraction of its shortest decimal text (0.1 is one
// tenth); each result entry is one exact operation rounded once, so 0.1 + 0.2 gives 0.3
// and a zero is never -0.0; an entry below the normal range is said to lie there. The checks recompute in double precision from the inputs
// as received.
#include <optional>
#include <span>

#include "la/conventions.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"
#include "procedures/matrices/matrix_procedures.hpp"
#include "procedures/matrices/matrix_steps.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"

namespace la {

using namespace matrices;
using namespace steps;

namespace {

// Any number of rows and columns: a size limit of 0 switches the size test off.
ScriptResult parse_unbounded_matrix(const ScriptValue& value, std::string_view name, bool square) {
  return parse_matrix_input(value, name, square, std::nullopt, std::nullopt, integer(0));
}

using BinaryOp = ScriptResult (*)(const ScriptValue&, const ScriptValue&);

// A op B entry by entry, exact, each entry rounded once; `phrase` names its entries in
// the line on numbers below the double range.
ScriptResult entrywise_body(ScriptValue A, ScriptValue B, BinaryOp op, std::string_view output,
                            std::string_view phrase) {
  A = OV_TRY(parse_unbounded_matrix(A, "A", false));
  B = OV_TRY(parse_unbounded_matrix(B, "B", false));
  if (!ov::value_eq(OV_TRY(get_value_shape(A)), OV_TRY(get_value_shape(B)))) {
    return refuse("A and B must have the same shape");
  }
  const ValueVec& rows_a = *OV_TRY(items(A));
  const ValueVec& rows_b = *OV_TRY(items(B));
  ValueVec result;
  result.reserve(rows_a.size());
  NearestDoubles shown;
  for (std::size_t i = 0; i < rows_a.size(); ++i) {
    const ValueVec& a = *OV_TRY(items(rows_a[i]));
    const ValueVec& b = *OV_TRY(items(rows_b[i]));
    ValueVec row;
    row.reserve(a.size());
    for (std::size_t j = 0; j < a.size() && j < b.size(); ++j) {
      const ScriptValue x = OV_TRY(to_exact_number(a[j], "input"));
      const ScriptValue y = OV_TRY(to_exact_number(b[j], "input"));
      row.push_back(OV_TRY(shown.round(OV_TRY(op(x, y)))));
    }
    result.push_back(ov::value_new_list(std::move(row)));
  }
  return result_with_lines({{output, ov::value_new_list(std::move(result))}}, {below_range_line({shown.shown(phrase)})});
}

// Each reported entry against the float a op b, scaled by |a| + |b| (not by the result,
// so that a difference of nearly equal entries is not magnified).
ScriptResult entrywise_check(const ScriptValue& inputs, const ScriptValue& outputs, BinaryOp element,
                             std::string_view output) {
  const ScriptValue A = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue B = OV_TRY(dict_get(inputs, "B"));
  const ScriptValue S = OV_TRY(dict_get(outputs, output));
  if (!ov::value_eq(OV_TRY(get_value_shape(S)), OV_TRY(get_value_shape(A)))) return read_failure_residual();
  const ValueVec& rows_a = *OV_TRY(items(A));
  const ValueVec& rows_b = *OV_TRY(items(B));
  const ValueVec& rows_s = *OV_TRY(items(S));
  ValueVec errors;
  for (std::size_t i = 0; i < rows_a.size() && i < rows_b.size() && i < rows_s.size(); ++i) {
    const ValueVec& a = *OV_TRY(items(rows_a[i]));
    const ValueVec& b = *OV_TRY(items(rows_b[i]));
    const ValueVec& s = *OV_TRY(items(rows_s[i]));
    for (std::size_t j = 0; j < a.size() && j < b.size() && j < s.size(); ++j) {
      const ScriptValue e = OV_TRY(element(a[j], b[j]));
      const ScriptValue d = OV_TRY(abs_of(OV_TRY(ov::op_sub(s[j], e))));
      const ScriptValue m = OV_TRY(max_of({flt(1.0), OV_TRY(ov::op_add(OV_TRY(abs_of(a[j])), OV_TRY(abs_of(b[j]))))}));
      errors.push_back(OV_TRY(ov::op_truediv(d, m)));
    }
  }
  return max_of_list(std::move(errors));
}

}  // namespace

ScriptResult matrix_addition_build_result_closure(const ScriptValue& a, const ScriptValue& b) { return ov::op_add(a, b); }
ScriptResult matrix_subtraction_build_result_closure(const ScriptValue& a, const ScriptValue& b) {
  return ov::op_sub(a, b);
}

ScriptResult matrix_addition_body(ScriptValue A, ScriptValue B) {
  return entrywise_body(std::move(A), std::move(B), ov::op_add, "sum", "entries of the sum");
}

ov::NativeOutcome matrix_addition_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) {
    return entrywise_check(in, out, matrix_addition_build_result_closure, "sum");
  });
}

ScriptResult matrix_subtraction_body(ScriptValue A, ScriptValue B) {
  return entrywise_body(std::move(A), std::move(B), ov::op_sub, "difference", "entries of the difference");
}

ov::NativeOutcome matrix_subtraction_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) {
    return entrywise_check(in, out, matrix_subtraction_build_result_closure, "difference");
  });
}

ScriptResult scalar_matrix_multiplication_body(ScriptValue k, ScriptValue A) {
  // The matrix is validated before the scalar.
  A = OV_TRY(parse_unbounded_matrix(A, "A", false));
  const ScriptValue c = OV_TRY(to_exact_number(k, "k"));
  ValueVec result;
  NearestDoubles shown;
  for (const ScriptValue& row : *OV_TRY(items(A))) {
    ValueVec out;
    for (const ScriptValue& x : *OV_TRY(items(row))) {
      out.push_back(OV_TRY(shown.round(OV_TRY(ov::op_mul(c, OV_TRY(to_exact_number(x, "input")))))));
    }
    result.push_back(ov::value_new_list(std::move(out)));
  }
  return result_with_lines({{"product", ov::value_new_list(std::move(result))}},
                           {below_range_line({shown.shown("entries of the product")})});
}

ov::NativeOutcome scalar_matrix_multiplication_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    const ScriptValue A = OV_TRY(dict_get(in, "A"));
    const ScriptValue P = OV_TRY(dict_get(out, "product"));
    if (!ov::value_eq(OV_TRY(get_value_shape(P)), OV_TRY(get_value_shape(A)))) return read_failure_residual();
    const ScriptValue k = OV_TRY(dict_get(in, "k"));
    const ValueVec& rows_a = *OV_TRY(items(A));
    const ValueVec& rows_p = *OV_TRY(items(P));
    ValueVec errors;
    for (std::size_t i = 0; i < rows_a.size() && i < rows_p.size(); ++i) {
      const ValueVec& a = *OV_TRY(items(rows_a[i]));
      const ValueVec& p = *OV_TRY(items(rows_p[i]));
      for (std::size_t j = 0; j < a.size() && j < p.size(); ++j) {
        const ScriptValue ka = OV_TRY(ov::op_mul(k, a[j]));
        errors.push_back(OV_TRY(scaled_error(p[j], ka, OV_TRY(abs_of(ka)))));
      }
    }
    return max_of_list(std::move(errors));
  });
}

// ---- Transpose and trace -------------------------------------------------------------------

ScriptResult matrix_transpose_body(ScriptValue A) {
  A = OV_TRY(parse_unbounded_matrix(A, "A", false));
  // No arithmetic: the entries pass unchanged, a -0.0 included; a subnormal entry is still
  // the double nearest its decimal, and lies below the double range as it does in A.
  const ScriptValue columns = OV_TRY(transpose_matrix(A));
  NearestDoubles shown;
  const ScriptValue T = OV_TRY(shown.round_nested(columns));
  return result_with_lines({{"transpose", T}}, {below_range_line({shown.shown("entries of the transpose")})});
}

ov::NativeOutcome matrix_transpose_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    const ScriptValue A = OV_TRY(dict_get(in, "A"));
    const ScriptValue T = OV_TRY(dict_get(out, "transpose"));
    const std::size_t m = OV_TRY(length(A));
    const std::size_t n = OV_TRY(length(OV_TRY(item(A, 0))));
    if (!OV_TRY(has_shape(T, n, m))) return read_failure_residual();
    ValueVec errors;
    errors.reserve(m * n);
    for (std::size_t i = 0; i < m; ++i) {
      const ScriptValue row = OV_TRY(item(A, i));
      for (std::size_t j = 0; j < n; ++j) {
        const ScriptValue a = OV_TRY(item(row, j));
        const ScriptValue d = OV_TRY(abs_of(OV_TRY(ov::op_sub(OV_TRY(item(OV_TRY(item(T, j)), i)), a))));
        errors.push_back(OV_TRY(ov::op_truediv(d, OV_TRY(max_of({flt(1.0), OV_TRY(abs_of(a))})))));
      }
    }
    return max_of_list(std::move(errors));
  });
}

ScriptResult matrix_trace_body(ScriptValue A) {
  A = OV_TRY(parse_unbounded_matrix(A, "A", true));
  const ValueVec& rows = *OV_TRY(items(A));
  ValueVec diagonal;
  diagonal.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) diagonal.push_back(OV_TRY(to_exact_number(OV_TRY(item(rows[i], i)), "input")));
  // Summed from Fraction(0): every addition exact, so a zero trace is 0.0, not -0.0.
  NearestDoubles shown;
  const ScriptValue trace = OV_TRY(shown.round(OV_TRY(sum_from(exact_zero(), diagonal))));
  return result_with_lines({{"trace", trace}}, {below_range_line({shown.shown_one("the trace")})});
}

ScriptValue matrix_trace_build_result_closure(ScriptValue reported) {
  return ov::value_new_function([D = std::move(reported)](std::span<const ScriptValue> args) -> ScriptResult {
    const ScriptValue t = args.empty() ? ScriptValue::none() : args[0];
    const ScriptValue diff = OV_TRY(abs_of(OV_TRY(ov::op_sub(OV_TRY(dict_get(D, "trace")), t))));
    return ov::op_truediv(diff, OV_TRY(max_of({flt(1.0), OV_TRY(abs_of(t))})));
  });
}

ov::NativeOutcome matrix_trace_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    const ScriptValue closure = matrix_trace_build_result_closure(out);
    const ScriptValue again = OV_TRY(matrix_trace_body(OV_TRY(dict_get(in, "A"))));
    const ScriptValue t = OV_TRY(dict_get(again, "trace"));
    return ov::call_function_value(closure, std::span<const ScriptValue>(&t, 1));
  });
}

}  // namespace la
