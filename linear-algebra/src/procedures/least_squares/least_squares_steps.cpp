/*
 * Matrix steps shared by the procedures' bodies and checks; the projection check, for one,
 * confirms the shape with same_shape, then takes the largest of absolute_differences as an error
 * measure.
 */
#include "procedures/least_squares/least_squares_steps.hpp"

#include <optional>

#include "la/conventions.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "ov/boxes.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"

namespace la::least_squares {

using namespace steps;

ScriptResult parse_bounded_matrix(const ScriptValue& value, std::string_view name, bool square) {
  const ScriptValue limit = OV_TRY(read_max_dimension());
  return parse_matrix_input(value, name, square, std::nullopt, std::nullopt, limit);
}

// The pointers borrow the row storage inside M, so they hold only while M's rows live and stay
// unchanged.
ov::ScriptResultOf<std::vector<const ValueVec*>> row_items(const ScriptValue& M) {
  std::vector<const ValueVec*> rows;
  for (const ScriptValue& row : *OV_TRY(items(M))) rows.push_back(OV_TRY(items(row)));
  return rows;
}

ScriptResult subtract_matrices(const ScriptValue& A, const ScriptValue& B) {
  const std::vector<const ValueVec*> a = OV_TRY(row_items(A));
  const std::vector<const ValueVec*> b = OV_TRY(row_items(B));
  ValueVec rows;
  rows.reserve(a.size());
  // Stops at the shorter operand: 3 rows minus 2 rows give 2 rows and no error, so a caller that
  // needs equal shapes must test them first.
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    ValueVec row;
    row.reserve(a[i]->size());
    for (std::size_t j = 0; j < a[i]->size() && j < b[i]->size(); ++j) {
      row.push_back(OV_TRY(ov::op_sub((*a[i])[j], (*b[i])[j])));
    }
    rows.push_back(ov::value_new_list(std::move(row)));
  }
  return ov::value_new_list(std::move(rows));
}

ov::ScriptResultOf<ValueVec> absolute_differences(const ScriptValue& A, const ScriptValue& B) {
  const ScriptValue D = OV_TRY(subtract_matrices(A, B));
  ValueVec out;
  // list_box can be used directly because subtract_matrices has just built D as a List of Lists.
  for (const ScriptValue& row : ov::list_box(D).items) {
    for (const ScriptValue& d : ov::list_box(row).items) out.push_back(OV_TRY(abs_of(d)));
  }
  return out;
}

ov::ScriptResultOf<bool> same_shape(const ScriptValue& x, const ScriptValue& shape) {
  // A failure to read x's shape returns as an error, not as false.
  return ov::value_eq(OV_TRY(get_value_shape(x)), shape);
}

ScriptValue shape_pair(std::int64_t rows, std::int64_t cols) {
  return ov::value_new_tuple({integer(rows), integer(cols)});
}

}  // namespace la::least_squares
