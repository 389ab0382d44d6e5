// Small pieces the matrix procedures share: reading a reported or given matrix into
// doubles for a check, writing doubles back as rows, and the exact rows of a matrix.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "ov/value.hpp"

namespace la::matrices {

using ov::ScriptResult;
using ov::ScriptValue;
using ov::ValueVec;

// (rows, columns) of a validated matrix.
std::size_t row_count(const ScriptValue& m);
std::size_t column_count(const ScriptValue& m);

// The rows of a validated matrix as Lists of Fractions.
ov::ScriptResultOf<ValueVec> exact_rows(const ScriptValue& m);

// Whether a check may take the numbers as they come, in doubles: each zero or a normal
// double of magnitude within 2^-400 .. 2^400 (kOrdinaryRangeExponent), so that sums of
// products of a few of them neither overflow nor leave the normal range.
bool within_ordinary_range(std::span<const double> x);

// Whether get_value_shape(x) is (rows, cols).
ov::ScriptResultOf<bool> has_shape(const ScriptValue& x, std::size_t rows, std::size_t cols);

}  // namespace la::matrices
