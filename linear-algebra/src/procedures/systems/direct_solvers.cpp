// The direct methods of the topic Linear systems: the square system by exact
// elimination, two and three equations by Cramer's rule, the reduced row echelon form
// and the number of solutions of a system.
//
// Every input number is taken as the Fraction of its shortest decimal text (0.1 is one
// tenth), so singularity and ranks are decided exactly; each reported number is rounded
// once, at the end. The solution checks measure the residual of A x = b row by row, on
// the same decimals.
#include <cmath>
#include <optional>
#include <string_view>

#include "la/conventions.hpp"
#include "la/dispatch.hpp"
#include "la/exact_kernels.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/exact.hpp"
#include "ov/ops.hpp"
#include "procedures/steps/determinant_check.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"
#include "procedures/systems/system_support.hpp"
#include "procedures/systems/systems_procedures.hpp"

namespace la {

using namespace steps;
using systems::float_rows;
using systems::Rows;

namespace {

constexpr auto kAny = std::nullopt;

// A matrix input of at most MAX_DIMENSION rows and columns.
ScriptResult parse_bounded_matrix(const ScriptValue& A, bool square, std::optional<std::int64_t> rows) {
  return parse_matrix_input(A, "A", square, rows, kAny, OV_TRY(read_max_dimension()));
}

// b with one entry per row of A (the least length of 1 is tested first).
ScriptResult parse_right_hand_side(const ScriptValue& b, std::int64_t rows) {
  return parse_vector_input(b, "b", rows, 1, kAny);
}

// [M | v]: each exact row followed by the entry of v at its position.
ov::ScriptResultOf<ScriptValue> augmented(const ScriptValue& M, const ScriptValue& v) {
  const ValueVec& rows = *OV_TRY(items(M));
  const ValueVec& extra = *OV_TRY(items(v));
  ValueVec out;
  out.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size() && i < extra.size(); ++i) {
    ValueVec row = *OV_TRY(items(rows[i]));
    row.push_back(extra[i]);
    out.push_back(ov::value_new_list(std::move(row)));
  }
  return ov::value_new_list(std::move(out));
}

}  // namespace

// ---- Square system by exact elimination ------------------------------------------------

ScriptResult solve_linear_system_body(ScriptValue A, ScriptValue b) {
  A = OV_TRY(parse_bounded_matrix(A, true, kAny));
  b = OV_TRY(parse_right_hand_side(b, OV_TRY(length(A))));
  const ScriptValue x = OV_TRY(solve_exact_system(OV_TRY(to_exact_matrix(A)), OV_TRY(to_exact_vector(b))));
  NearestDoubles shown;
  const ScriptValue solution = OV_TRY(shown.round_nested(x));
  return result_with_lines({{"solution", solution}}, {below_range_line({shown.shown("entries of the solution")})});
}

ScriptResult check_linear_solution(const ScriptValue& inputs, const ScriptValue& outputs, std::string_view name) {
  const Rows A = OV_TRY(float_rows(OV_TRY(dict_get(inputs, "A"))));
  return systems::solution_residual(A, OV_TRY(dict_get(inputs, "b")), outputs, name);
}

ov::NativeOutcome build_linear_solution_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) {
    return check_linear_solution(in, out, "solution");
  });
}

// ---- Cramer's rule ---------------------------------------------------------------------

namespace {

// The word an answer owes where its determinant is left out.
constexpr std::string_view kDeterminantTooLarge =
    "the determinant of the coefficient matrix is too large for double precision (beyond about 1.8e308), "
    "so it is not shown";

// Whether the exact number x rounds past the largest double.
bool past_double_range(const ScriptValue& x) {
  const std::optional<ov::Rational> q = ov::value_to_rational(x);
  return q && std::isinf(ov::rational_to_float(*q));
}

}  // namespace

ScriptResult solve_by_cramer(ScriptValue A, ScriptValue b, std::int64_t n) {
  A = OV_TRY(parse_bounded_matrix(A, true, n));
  b = OV_TRY(parse_right_hand_side(b, n));
  const ScriptValue M = OV_TRY(to_exact_matrix(A));
  const ScriptValue exact_b = OV_TRY(to_exact_vector(b));
  const ValueVec& v = *OV_TRY(items(exact_b));
  const ScriptValue d = OV_TRY(compute_exact_determinant(M));
  if (ov::value_eq(d, integer(0))) {
    return refuse("the determinant of the coefficient matrix is 0: the system has no unique solution");
  }
  const ValueVec& rows = *OV_TRY(items(M));
  ValueVec solution;
  solution.reserve(rows.size());
  NearestDoubles shown_x;
  for (std::size_t j = 0; j < rows.size(); ++j) {
    // A_j: column j replaced by b.
    ValueVec replaced;
    replaced.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ValueVec row = *OV_TRY(items(rows[i]));
      row[j] = v[i];
      replaced.push_back(ov::value_new_list(std::move(row)));
    }
    const ScriptValue dj = OV_TRY(compute_exact_determinant(ov::value_new_list(std::move(replaced))));
    solution.push_back(OV_TRY(shown_x.round(OV_TRY(ov::op_truediv(dj, d)))));
  }
  // A determinant past the double range does not put the solution there: each x_j is an
  // exact quotient that may well fit (entries near 1e305 give det A near 1e606 and x near
  // 1e-300). The solution is shown, and the determinant left out with a word why, never
  // shown as an infinity.
  if (past_double_range(d)) {
    return result_with_lines({{"solution", ov::value_new_list(std::move(solution))}},
                             {std::string(kDeterminantTooLarge),
                              below_range_line({shown_x.shown("entries of the solution")})});
  }
  // The determinant is not 0 here, however it rounds: one of 1e-400 is shown as 0 with the
  // line that says it lies below the double range.
  NearestDoubles shown_det;
  const ScriptValue det = OV_TRY(shown_det.round(d));
  return result_with_lines({{"solution", ov::value_new_list(std::move(solution))}, {"det", det}},
                           {below_range_line({shown_x.shown("entries of the solution"),
                                              shown_det.shown_one("the determinant")})});
}

ScriptResult solve_2x2_system_body(ScriptValue A, ScriptValue b) { return solve_by_cramer(std::move(A), std::move(b), 2); }
ScriptResult solve_3x3_system_body(ScriptValue A, ScriptValue b) { return solve_by_cramer(std::move(A), std::move(b), 3); }

ov::NativeOutcome build_small_system_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) -> ScriptResult {
    const ScriptValue r1 = OV_TRY(check_linear_solution(in, out, "solution"));
    ov::ScriptResult reported_det = dict_get(out, "det");
    if (!reported_det.ok() && reported_det.error().kind() == ov::ErrorKind::Key) {
      // Left out only where the exact determinant rounds past the largest double.
      const ScriptValue A = OV_TRY(dict_get(in, "A"));
      const bool past = past_double_range(OV_TRY(compute_exact_determinant(OV_TRY(to_exact_matrix(A)))));
      if (!past) return read_failure_residual();
      return r1;
    }
    const ScriptValue r2 = OV_TRY(check_determinant(in, out, "det"));
    return max_of({r1, r2});
  });
}

// ---- Reduced row echelon form --------------------------------------------------------------

ScriptResult rref_body(ScriptValue A) {
  A = OV_TRY(parse_bounded_matrix(A, false, kAny));
  const ScriptValue reduced = OV_TRY(compute_exact_rref(OV_TRY(to_exact_matrix(A))));
  const ValueVec& parts = ov::tuple_box(reduced).items;
  const ValueVec& pivots = *OV_TRY(items(parts[1]));
  std::vector<double> columns;
  columns.reserve(pivots.size());
  for (const ScriptValue& c : pivots) columns.push_back(static_cast<double>(c.as_int() + 1));
  NearestDoubles shown;
  const ScriptValue rref = OV_TRY(shown.round_nested(parts[0]));
  return result_with_lines({{"rref", rref},
                            {"pivot_columns", systems::float_list(columns)},
                            {"rank", flt(static_cast<double>(pivots.size()))}},
                           {below_range_line({shown.shown("entries of the reduced form")})});
}

// The reduced form is unique, so a second run must repeat the first exactly.
ov::NativeOutcome rref_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<rref_body>, {"A"}, {"rref", "pivot_columns", "rank"});
}

// ---- Number of solutions -------------------------------------------------------------------

ScriptResult linear_system_classification_body(ScriptValue A, ScriptValue b) {
  A = OV_TRY(parse_bounded_matrix(A, false, kAny));
  b = OV_TRY(parse_right_hand_side(b, OV_TRY(length(A))));
  const ScriptValue M = OV_TRY(to_exact_matrix(A));
  const std::int64_t rank_a = OV_TRY(compute_exact_rank(M)).as_int();
  const std::int64_t rank_aug = OV_TRY(compute_exact_rank(OV_TRY(augmented(M, OV_TRY(to_exact_vector(b)))))).as_int();
  const std::int64_t columns = OV_TRY(length(OV_TRY(item(A, 0))));
  const char* verdict = rank_a < rank_aug ? "none" : rank_a == columns ? "unique" : "infinitely many";
  return result_dict({{"solutions", ov::value_new_str(verdict)},
                      {"rank_A", flt(static_cast<double>(rank_a))},
                      {"rank_augmented", flt(static_cast<double>(rank_aug))}});
}

ov::NativeOutcome linear_system_classification_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<linear_system_classification_body>, {"A", "b"},
                            {"solutions", "rank_A", "rank_augmented"});
}

}  // namespace la
