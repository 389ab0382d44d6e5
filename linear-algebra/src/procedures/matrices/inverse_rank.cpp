// The inverse and the rank of a matrix, and the minor and cofactor of one entry. All
// three decide exactly, on the Fractions of the entries' decimal texts: a matrix is
// singular only when its exact determinant is 0, and rows that are exact decimal
// multiples of each other count as dependent even where their doubles are not.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/dispatch.hpp"
#include "la/exact_kernels.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/own_scale.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la/wide_double.hpp"
#include "ov/ops.hpp"
#include "procedures/matrices/matrix_procedures.hpp"
#include "procedures/matrices/matrix_steps.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"
#include "procedures/steps/unit_size.hpp"
#include "procedures/steps/worst_excess.hpp"

namespace la {

using namespace matrices;
using namespace steps;

ScriptResult matrix_inverse_body(ScriptValue A) {
  A = OV_TRY(parse_matrix_input(A, "A", true, std::nullopt, std::nullopt, OV_TRY(read_max_dimension())));
  const ScriptValue inverse = OV_TRY(invert_exact_matrix(OV_TRY(to_exact_matrix(A))));
  NearestDoubles shown;
  const ScriptValue X = OV_TRY(shown.round_nested(inverse));
  return result_with_lines({{"inverse", X}}, {below_range_line({shown.shown("entries of the inverse")})});
}

namespace {

// A X = I and X A = I entry by entry, each deviation relative to the sum of the
// magnitudes of the terms that make it, (|A| |X|)_ij and (|X| |A|)_ij: a correctly
// rounded inverse keeps every entry within a few roundings of its terms, however far
// apart the rows and columns of A lie, where a norm of A times a norm of X would dwarf
// the small entries of a graded matrix and pass a wrong X for them. In doubles whose
// exponent has no bound, as the products of entries near 1e200 and 1e-200 pass the
// double range, with A's decimals where a subnormal double holds only some of their
// digits; an entry of X rounded below the normal range is exact only to half the
// subnormal spacing h, which each equation grants (|A| h and h |A|).
ScriptResult check_inverse_entrywise(const ScriptValue& given_A, const DoubleMatrix& X) {
  const std::size_t n = X.rows;
  const WideMatrix A = OV_TRY(decimal_matrix(given_A, n, n));
  const WideMatrix W(n, n, X.entries);
  OV_TRY(charge_steps(8 * n * n * n));
  const WideMatrix absA = abs(A), absX = abs(W);
  // h times the row sums of |A| (for A X) and its column sums (for X A).
  const WideDouble h = subnormal_grant();
  std::vector<WideDouble> row_sums(n), column_sums(n), terms(n);
  std::vector<double> scratch;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < n; ++k) terms[k] = absA(i, k);
    row_sums[i] = h * wide_sum(terms, scratch);
    for (std::size_t k = 0; k < n; ++k) terms[k] = absA(k, i);
    column_sums[i] = h * wide_sum(terms, scratch);
  }
  const WideMatrix products[] = {A * W, W * A};
  const WideMatrix sizes[] = {absA * absX, absX * absA};
  WorstExcess worst;
  for (int side = 0; side < 2; ++side) {
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        const WideDouble deviation = (products[side](i, j) + WideDouble(i == j ? -1.0 : 0.0)).abs();
        worst.add(deviation, sizes[side](i, j), side == 0 ? row_sums[i] : column_sums[j]);
      }
    }
  }
  if (std::isnan(worst.worst())) return read_failure_residual();
  return flt(worst.worst());
}

}  // namespace

// A X = I and X A = I in double precision, the largest deviation from the identity
// scaled by |A|_F |X|_F: a transposed or permuted inverse fails on one side or both.
// Numbers far from 1, subnormal or graded are measured entry by entry instead
// (check_inverse_entrywise).
ScriptResult check_matrix_inverse(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue given_A = OV_TRY(dict_get(inputs, "A"));
  const DoubleMatrix A = OV_TRY(read_double_matrix(given_A));
  const ScriptValue reported = OV_TRY(dict_get(outputs, "inverse"));
  const std::size_t n = A.rows;
  if (!OV_TRY(has_shape(reported, n, n)) || A.cols != n) return read_failure_residual();
  const DoubleMatrix X = OV_TRY(read_double_matrix(reported));
  if (!within_ordinary_range(A.entries) || !within_ordinary_range(X.entries) ||
      exponent_spread(A.entries) > kGradedInverseSpread) {
    return check_inverse_entrywise(given_A, X);
  }
  const double scale = std::max(1.0, OV_TRY(compute_frobenius_norm(given_A)).as_float() *
                                         OV_TRY(compute_frobenius_norm(reported)).as_float());
  const DoubleMatrix AX = OV_TRY(multiply_rounded_matrices(A, X));
  const DoubleMatrix XA = OV_TRY(multiply_rounded_matrices(X, A));
  double worst = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const double identity = i == j ? 1.0 : 0.0;
      worst = worse(worse(worst, std::fabs(AX(i, j) - identity)), std::fabs(XA(i, j) - identity));
    }
  }
  const double residual = worst / scale;
  if (std::isnan(residual)) return read_failure_residual();
  return flt(residual);
}

ov::NativeOutcome matrix_inverse_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_matrix_inverse);
}

ScriptResult matrix_rank_body(ScriptValue A) {
  A = OV_TRY(parse_matrix_input(A, "A", false, std::nullopt, std::nullopt, OV_TRY(read_max_dimension())));
  const ScriptValue rank = OV_TRY(compute_exact_rank(OV_TRY(to_exact_matrix(A))));
  return result_dict({{"rank", OV_TRY(to_float(rank))}});
}

ov::NativeOutcome matrix_rank_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  // Both runs compute the same exact rank, so a sound result has residual 0.
  return build_rerun_result(std::move(body), inputs, body_of<matrix_rank_body>, {"A"}, {"rank"});
}

namespace {

// A 1-based position from 1 to n: an Int, or a Float with a whole value (2.0 is 2). A
// NaN, an infinity or a value of another kind is refused like any other outside value.
ov::ScriptResultOf<std::int64_t> read_position(const ScriptValue& v, std::string_view name, std::size_t n) {
  std::optional<std::int64_t> p;
  if (v.is(ov::Tag::Int)) {
    p = v.as_int();
  } else if (v.is(ov::Tag::Float) && std::isfinite(v.as_float()) && v.as_float() == std::trunc(v.as_float()) &&
             std::fabs(v.as_float()) < 1e18) {
    p = static_cast<std::int64_t>(v.as_float());
  }
  if (!p || *p < 1 || *p > static_cast<std::int64_t>(n)) {
    return refuse(std::string(name) + " must be a whole number from 1 to " + std::to_string(n));
  }
  return *p;
}

}  // namespace

ScriptResult minor_cofactor_body(ScriptValue A, ScriptValue i, ScriptValue j) {
  A = OV_TRY(parse_matrix_input(A, "A", true, std::nullopt, std::nullopt, OV_TRY(read_max_dimension())));
  const std::size_t n = row_count(A);
  if (n < 2) return refuse("a minor needs a matrix of at least 2 x 2");
  const std::int64_t row = OV_TRY(read_position(i, "i", n));
  const std::int64_t col = OV_TRY(read_position(j, "j", n));
  const ScriptValue M = OV_TRY(compute_exact_minor(OV_TRY(to_exact_matrix(A)), row - 1, col - 1));
  // The sign is applied to the exact minor: a zero minor gives the cofactor 0.0, not -0.0.
  const ScriptValue C = (row + col) % 2 == 0 ? M : OV_TRY(ov::op_neg(M));
  NearestDoubles minor, cofactor;
  const ScriptValue shown_M = OV_TRY(minor.round(M));
  const ScriptValue shown_C = OV_TRY(cofactor.round(C));
  return result_with_lines({{"minor", shown_M}, {"cofactor", shown_C}},
                           {below_range_line({minor.shown_one("the minor"), cofactor.shown_one("the cofactor")})});
}

ov::NativeOutcome minor_cofactor_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<minor_cofactor_body>, {"A", "i", "j"},
                            {"minor", "cofactor"});
}

}  // namespace la
