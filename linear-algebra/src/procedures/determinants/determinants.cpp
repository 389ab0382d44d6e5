// The determinant of a square matrix three ways: by exact elimination for any size up
// to MAX_DIMENSION, by ad - bc for 2 x 2 and by the rule of Sarrus for 3 x 3.
//
// Every input number is taken as the Fraction of its shortest decimal text (0.1 is one
// tenth), every product and sum is exact, and the determinant is rounded to a double
// once, as the last step; a determinant that rounds below the normal range, 1e-400 to 0,
// is said to lie there, never left to be read as singular. The one check recomputes the exact determinant by
// elimination, so for the closed formulas it follows another path than the body.
#include <optional>

#include "la/conventions.hpp"
#include "la/exact_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "ov/ops.hpp"
#include "procedures/determinants/determinants_procedures.hpp"
#include "procedures/steps/determinant_check.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"

namespace la {

using namespace steps;
using ov::ScriptResultOf;

namespace {

// A validated square matrix of `rows` rows (any size when not given) within
// MAX_DIMENSION, as its exact entries: a List of row Lists of Fractions.
ScriptResult exact_square_input(const ScriptValue& A, std::optional<std::int64_t> rows) {
  const ScriptValue parsed = OV_TRY(parse_matrix_input(A, "A", true, rows, std::nullopt, OV_TRY(read_max_dimension())));
  return to_exact_matrix(parsed);
}

// M[r][c] of a List of row Lists.
ScriptResult entry(const ScriptValue& M, std::size_t r, std::size_t c) { return item(OV_TRY(item(M, r)), c); }

// The product of the entries at the given (row, column) positions, formed left to right.
ScriptResult diagonal_product(const ScriptValue& M, std::initializer_list<std::pair<std::size_t, std::size_t>> at) {
  ScriptValue product;
  bool first = true;
  for (const auto& [r, c] : at) {
    const ScriptValue x = OV_TRY(entry(M, r, c));
    product = first ? x : OV_TRY(ov::op_mul(product, x));
    first = false;
  }
  return product;
}

ScriptResult det_dict(const ScriptValue& det) {
  NearestDoubles shown;
  const ScriptValue d = OV_TRY(shown.round(det));
  return result_with_lines({{"det", d}}, {below_range_line({shown.shown_one("the determinant")})});
}

}  // namespace

ScriptResult determinant_body(ScriptValue A) {
  const ScriptValue M = OV_TRY(exact_square_input(A, std::nullopt));
  return det_dict(OV_TRY(compute_exact_determinant(M)));
}

ScriptResult determinant_2x2_body(ScriptValue A) {
  const ScriptValue M = OV_TRY(exact_square_input(A, 2));
  const ScriptValue ad = OV_TRY(diagonal_product(M, {{0, 0}, {1, 1}}));
  const ScriptValue bc = OV_TRY(diagonal_product(M, {{0, 1}, {1, 0}}));
  return det_dict(OV_TRY(ov::op_sub(ad, bc)));
}

ScriptResult determinant_3x3_body(ScriptValue A) {
  const ScriptValue M = OV_TRY(exact_square_input(A, 3));
  // The three down-diagonals, then the three up-diagonals, each wrapping around.
  const ScriptValue d1 = OV_TRY(diagonal_product(M, {{0, 0}, {1, 1}, {2, 2}}));
  const ScriptValue d2 = OV_TRY(diagonal_product(M, {{0, 1}, {1, 2}, {2, 0}}));
  const ScriptValue d3 = OV_TRY(diagonal_product(M, {{0, 2}, {1, 0}, {2, 1}}));
  const ScriptValue u1 = OV_TRY(diagonal_product(M, {{0, 2}, {1, 1}, {2, 0}}));
  const ScriptValue u2 = OV_TRY(diagonal_product(M, {{0, 0}, {1, 2}, {2, 1}}));
  const ScriptValue u3 = OV_TRY(diagonal_product(M, {{0, 1}, {1, 0}, {2, 2}}));
  ScriptValue det = OV_TRY(ov::op_add(OV_TRY(ov::op_add(d1, d2)), d3));
  for (const ScriptValue* u : {&u1, &u2, &u3}) det = OV_TRY(ov::op_sub(det, *u));
  return det_dict(det);
}

ov::NativeOutcome build_determinant_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, [](const ScriptValue& in, const ScriptValue& out) {
    return check_determinant(in, out, "det");
  });
}

}  // namespace la
