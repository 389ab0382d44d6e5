// Native helpers of the linear-system and sparse procedures: validated script values
// read into doubles or exact rationals once, the correctly rounded sums the float
// methods are written in, the numbers the bodies compute with, and the residual of
// A x = b row by row.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "la/wide_double.hpp"
#include "ov/exact.hpp"
#include "ov/value.hpp"
#include "procedures/steps/exact_numbers.hpp"
#include "procedures/steps/result_values.hpp"

namespace la::systems {

using ov::Rational;
using ov::ScriptResult;
using ov::ScriptValue;
using ov::ValueVec;

using Rows = std::vector<std::vector<double>>;

// The numbers of a List or Tuple as doubles; a Type error for anything else.
ov::ScriptResultOf<std::vector<double>> float_items(const ScriptValue& seq);
// The rows of a List of rows as doubles (rows may differ in length).
ov::ScriptResultOf<Rows> float_rows(const ScriptValue& A);
// A new List of row Lists of Floats.
ScriptValue float_matrix(const Rows& rows);

// The exact numbers and Float lists shared with every family.
using steps::exact_items;
using steps::float_list;

// One row of a matrix: its entries from a first column on (0 for a dense row, the
// first nonzero column for a row of a banded matrix).
struct RowSpan {
  std::span<const double> entries;
  std::size_t first_column = 0;
};
struct WideRow {
  std::span<const WideDouble> entries;
  std::size_t first_column = 0;
};

// The residual of A x = b judged row by row, each row against the size of its own
// terms: the largest over the rows of |b_i - sum_j a_ij x_j| / (sum_j |a_ij x_j| + |b_i|)
// (error_relative_to: a row whose terms are all 0 admits only an exact solution). An
// equation scaled by any factor measures the same, so a row of tiny numbers beside
// rows of huge ones is judged as closely as they are, and no term under- or overflows.
// An entry of x rounded below the normal range is exact only to half the subnormal
// spacing: each row's residual is granted that much of every entry. A x pairs each row
// with x up to the shorter; the difference pairs A x with b up to the shorter. A NaN
// anywhere gives NaN. Not charged.
double row_residual(std::span<const WideRow> A, std::span<const WideDouble> x, std::span<const WideDouble> b);
// The same for the given doubles, A and b taken as wide_of_decimal (the numbers the
// bodies solve with), x as it is.
double row_residual(std::span<const RowSpan> A, std::span<const double> x, std::span<const double> b);

// row_residual of a dense A, the products and sums charged to the step budget.
ov::ScriptResultOf<double> linear_residual(const Rows& A, std::span<const double> x, std::span<const double> b);

// len(outputs[name]) != cols gives FAILURE_RESIDUAL, otherwise linear_residual.
ScriptResult solution_residual(const Rows& A, const ScriptValue& b, const ScriptValue& outputs, std::string_view name);

}  // namespace la::systems
