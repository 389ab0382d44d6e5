// Steps shared by the least-squares and vector-space procedures, on top of the steps all
// procedures are written in (procedures/steps/). Each charges the step budget as the
// runtime operations it is made of do.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "la/wide_double.hpp"
#include "ov/value.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"
#include "procedures/steps/unit_size.hpp"

namespace la::least_squares {

using ov::ScriptResult;
using ov::ScriptValue;
using ov::ValueVec;

// A matrix input validated with no shape requirement and the MAX_DIMENSION limit.
ScriptResult parse_bounded_matrix(const ScriptValue& value, std::string_view name, bool square = false);

// The rows of a matrix as their item vectors; a Type error when it is no List of Lists.
ov::ScriptResultOf<std::vector<const ValueVec*>> row_items(const ScriptValue& M);

// The matrix A - B, rows paired by zip and entries paired by zip, A's entry first.
ScriptResult subtract_matrices(const ScriptValue& A, const ScriptValue& B);

// The flat List of |A[i][j] - B[i][j]| over the pairs that zip forms, row by row.
ov::ScriptResultOf<ValueVec> absolute_differences(const ScriptValue& A, const ScriptValue& B);

// shape(x) == shape(y) through value_eq of the two Tuples.
ov::ScriptResultOf<bool> same_shape(const ScriptValue& x, const ScriptValue& shape);

// The Tuple of two Ints (rows, cols).
ScriptValue shape_pair(std::int64_t rows, std::int64_t cols);

}  // namespace la::least_squares
