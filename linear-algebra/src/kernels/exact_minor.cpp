// Exact minors: the determinant of a matrix with one row and one column deleted.
#include "kernels/exact_support.hpp"
#include "kernels/fraction_free_matrix.hpp"
#include "la/exact_kernels.hpp"
#include "la/input_parsing.hpp"
#include "ov/compare.hpp"

namespace la {

using ov::ValueVec;

ScriptResult compute_exact_minor(const ScriptValue& A, std::int64_t i, std::int64_t j) {
  // Rows of Fractions load straight into the fraction-free workspace without the copy.
  if (const ValueVec* rows = sequence_items(A); rows && i >= 0 && j >= 0) {
    WorkspaceLease lease;
    if ((*lease).load_minor(*rows, static_cast<std::size_t>(i), static_cast<std::size_t>(j))) {
      return determinant_of_loaded(*lease);
    }
  }
  const ValueVec rows = OV_TRY(ov::value_iter_collect(A));
  ValueVec sub;
  sub.reserve(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (static_cast<std::int64_t>(r) == i) continue;
    const ValueVec row = OV_TRY(ov::value_iter_collect(rows[r]));
    ValueVec kept;
    kept.reserve(row.size());
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (static_cast<std::int64_t>(c) != j) kept.push_back(row[c]);
    }
    sub.push_back(ov::value_new_list(std::move(kept)));
  }
  return compute_exact_determinant(ov::value_new_list(std::move(sub)));
}

}  // namespace la
