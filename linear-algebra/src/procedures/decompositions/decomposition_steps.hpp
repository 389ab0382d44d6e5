// What the decomposition procedures share: the validated matrix input, its exact and
// double-precision copies, dense row-major matrices of doubles for the factorizations,
// and the reading of reported factors back into them for the checks.
//
// The factorizations run on plain doubles, not on script values, so that a 10 x 10
// input stays well inside its time budget; every + - * / and comparison that the
// method performs is still charged to the thread's step budget, in bulk where the
// count is known in advance, so the figure sampler's work limit stops them as it
// stops any other procedure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/exact_kernels.hpp"
#include "la/float_kernels.hpp"
#include "la/wide_double.hpp"
#include "ov/exact.hpp"
#include "ov/result.hpp"
#include "ov/value.hpp"
#include "procedures/steps/exact_agreement.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"

namespace la::decomp {

using ov::ScriptError;
using ov::ScriptResult;
using ov::ScriptValue;
using ov::ValueVec;

// The procedure's refusal: a Value error whose text the user reads.
using steps::refuse;

// n charged steps at once: the Unsupported "work limit" error once the thread's
// limit is passed.
using la::charge_steps;

// The input A validated as a matrix of at most MAX_DIMENSION rows and columns.
ScriptResult validated_matrix(const ScriptValue& A, bool square);

// The doubles of the validated input A (read_double_matrix). An integer beyond the double
// range is refused with "A has an entry beyond the range of double precision".
ov::ScriptResultOf<DoubleMatrix> input_doubles(const ScriptValue& A);

// The doubles of the validated A where they name its entries (steps::doubles_name_entries),
// the key under which what is known exactly of A is kept on the thread; nothing otherwise.
std::optional<DoubleMatrix> kept_key(const ScriptValue& A);

// What exact elimination with partial pivoting finds of a validated square matrix
// (entries at their decimal values): its determinant, row order and pivots
// (exact_partial_pivoting). The last is kept on the thread under A's doubles where those
// name its entries: a body and then its check ask for it of one A.
ov::ScriptResultOf<ExactPivoting> exact_pivoting(const ScriptValue& A);

// The exact determinant of a validated square matrix, from that elimination.
ov::ScriptResultOf<ov::Rational> exact_determinant(const ScriptValue& A);

// Whether that determinant is zero.
ov::ScriptResultOf<bool> exactly_singular(const ScriptValue& A);

// Whether a number a factorization in doubles shows (a pivot of U, a diagonal entry of R)
// agrees with its exact value: within ten digits of it (kExactAgreement), and where it
// lies below the normal range within the rounding there besides (half the subnormal
// spacing; a 0 where the exact value lies below the doubles' range). A factorization in
// doubles of a matrix within rounding of singular can show a zero pivot, the wrong sign,
// a size off by orders of magnitude, or only the few digits a cancellation left, while
// reproducing A to rounding; held one by one to their exact values, the factors have kept
// what is known exactly of A.
using steps::kExactAgreement;
bool agrees_with_exact(double shown, const WideDouble& exact);
// Whether a pivot or an entry formed in doubles may have lost digits to cancellation.
using steps::cancellation_loses_digits;
// Whether an exact value, given to within a few units of 2^-52 of its size, may lie below
// the normal range of doubles: below 2^-1022 by that estimate, or too near it to tell. A
// factor shown there in doubles need not be its exact value's nearest double, on either
// side of 2^-1022.
bool near_or_below_normal_range(const WideDouble& x);

// The line on numbers shown below the double range, one rule for every capability
// (ov::below_range_line): each decomposition shows such a number as the double nearest its
// exact value, finding those doubles first where its factorization cannot.
using steps::below_range_line;
using steps::result_with_lines;
using steps::ShownNumbers;

// ---- Data that no single power of two brings into range ------------------------------
//
// A factorization of data of ordinary size, or of data all tiny or all huge alike, runs
// in doubles scaled to unit size as a whole. Data whose magnitudes lie further apart than
// that keeps in range (1e200 beside 1e-200), or that holds subnormal numbers, is factored
// with WideDouble instead (within_unit_scaling_range decides), which rounds every step as
// the doubles would and loses nothing to underflow or overflow; each result is rounded
// once at the end.

// The entries of a validated matrix as WideDouble, each the correctly rounded value of
// its shortest decimal text: a subnormal entry keeps the 53 bits of its decimal, not the
// few that its double holds.
ov::ScriptResultOf<WideMatrix> exact_wide_matrix(const ScriptValue& A);

// X Y and X^T Y, each entry the correctly rounded sum of its products.
ov::ScriptResultOf<DoubleMatrix> multiply(const DoubleMatrix& X, const DoubleMatrix& Y);
ov::ScriptResultOf<DoubleMatrix> multiply_transposed(const DoubleMatrix& X, const DoubleMatrix& Y);

// ---- Errors of reported factors, each at the size of the data it belongs to ----------
//
// A reported number below the normal range holds only the digits a subnormal can: each
// may lie half the subnormal spacing (2^-1075) from the value it rounds, and a check
// grants the error that this rounding can cause in what it measures, in the input (whose
// decimals the body used, not its subnormal doubles) and in the reported factors alike.

// The largest error of the product X Y of reported factors against A, column by column:
// column j of X Y - A relative to ||a_j||, both scaled by the power of two that brings
// a_j to unit size, so that a column of 1e-200 beside one of 1e200 is judged against its
// own size and no product underflows or overflows. X holds factors of unit size (Q, L,
// U of the polar form). A zero column of A admits only an exact zero column.
ov::ScriptResultOf<double> columnwise_product_error(const DoubleMatrix& X, const DoubleMatrix& Y, const DoubleMatrix& A);

// The largest error of L L^T against the symmetric A, entry (i, j) relative to
// sqrt(a_ii a_jj), the size that a Cholesky factor's rows give it; L and A are scaled by
// the powers of two that bring the diagonal of A near 1. A diagonal entry of A that is
// not positive gives NaN.
ov::ScriptResultOf<double> symmetric_product_error(const DoubleMatrix& L, const DoubleMatrix& A);

// Whether M is rows x cols: a check fails a reported matrix of any other shape.
inline bool has_shape(const DoubleMatrix& M, std::size_t rows, std::size_t cols) {
  return M.rows == rows && M.cols == cols;
}

// The number of rows and of columns (of the first row) of a validated matrix input.
std::pair<std::size_t, std::size_t> shape_of(const ScriptValue& A);

// The result Dict, shared with every family.
using steps::result_dict;
using steps::worse;

}  // namespace la::decomp
