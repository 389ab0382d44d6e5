// The adjugate (classical adjoint) of a square matrix of at most 7 x 7: entry (i, j) is
// the cofactor C_ji, its minor an exact determinant of the entries' shortest decimal
// values, each entry rounded to a double once and on its own. A singular matrix has an
// adjugate like any other.
#include <optional>

#include "la/dispatch.hpp"
#include "la/exact_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "ov/boxes.hpp"
#include "ov/ops.hpp"
#include "procedures/determinants/determinants_procedures.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"

namespace la {

using namespace steps;

namespace {

// n^2 exact determinants of size n - 1: 49 of 6 x 6 at this limit.
constexpr std::int64_t kAdjugateMaxSize = 7;

}  // namespace

ScriptResult adjugate_body(ScriptValue A) {
  A = OV_TRY(parse_matrix_input(A, "A", true, std::nullopt, std::nullopt, integer(kAdjugateMaxSize)));
  const ScriptValue M = OV_TRY(to_exact_matrix(A));
  const std::int64_t n = OV_TRY(length(A));
  // The adjugate of a 1 x 1 matrix is [[1]] whatever its entry, zero included: the
  // minor of an empty matrix is 1.
  if (n == 1) {
    return result_dict({{"adjugate", ov::value_new_list({ov::value_new_float_list(std::vector<double>{1.0})})}});
  }
  ValueVec rows;
  rows.reserve(static_cast<std::size_t>(n));
  std::vector<double> row(static_cast<std::size_t>(n));
  NearestDoubles shown;
  for (std::int64_t i = 0; i < n; ++i) {
    for (std::int64_t j = 0; j < n; ++j) {
      const ScriptValue sign = integer((i + j) % 2 == 0 ? 1 : -1);
      // Rows and columns exchanged: the minor deletes row j and column i of A.
      const ScriptValue minor = OV_TRY(compute_exact_minor(M, j, i));
      row[static_cast<std::size_t>(j)] = OV_TRY(shown.round(OV_TRY(ov::op_mul(sign, minor)))).as_float();
    }
    rows.push_back(ov::value_new_float_list(row));
  }
  return result_with_lines({{"adjugate", ov::value_new_list(std::move(rows))}},
                           {below_range_line({shown.shown("entries of the adjugate")})});
}

ov::NativeOutcome adjugate_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  // Both runs compute the same exact cofactors, so a sound result has residual 0.
  return build_rerun_result(std::move(body), inputs, body_of<adjugate_body>, {"A"}, {"adjugate"});
}

}  // namespace la
