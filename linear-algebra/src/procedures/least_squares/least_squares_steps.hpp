// Steps shared by the least-squares and vector-space procedures, on top of the steps
// the vector procedures are written in. Each charges the step budget as the runtime
// operations it is made of do.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "la/wide_double.hpp"
#include "ov/value.hpp"
#include "procedures/vectors/vector_steps.hpp"

namespace la::steps {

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

// The numbers of a List of numbers or of rows (float() of each entry), in order, as the
// bodies read them: the value of each one's shortest decimal text to 53 bits. That is
// the double itself but below the normal range, where a subnormal keeps too few bits to
// stand for its decimal (5e-321 is 4.99994e-321 as a double): a check measures there
// with the numbers the exact bodies worked on.
ov::ScriptResultOf<std::vector<WideDouble>> decimal_numbers(const ScriptValue& x);

// The Tuple of two Ints (rows, cols).
ScriptValue shape_pair(std::int64_t rows, std::int64_t cols);

}  // namespace la::steps
