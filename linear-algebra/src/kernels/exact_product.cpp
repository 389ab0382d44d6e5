// The exact matrix product: entry (i, j) is the sum, from Fraction(0) and in order, of
// the products of row i of A with column j of B, pairs formed as zip forms them.
#include <algorithm>

#include "kernels/exact_support.hpp"
#include "la/exact_kernels.hpp"
#include "la/input_parsing.hpp"
#include "ov/boxes.hpp"
#include "ov/ops.hpp"

namespace la {

using ov::ScriptError;
using ov::Tag;

namespace {

bool all_fractions(const ValueVec& items, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!items[i].is(Tag::Fraction)) return false;
  }
  return true;
}

}  // namespace

ScriptResult multiply_exact_matrices(const ScriptValue& A, const ScriptValue& B) {
  const ValueVec* a_rows = sequence_items(A);
  const ValueVec* b_rows = sequence_items(B);
  if (!a_rows || !b_rows) return ScriptError::type("object is not iterable");
  // zip(*B): one column per index up to the shortest row of B.
  std::size_t n_cols = SIZE_MAX;
  std::vector<const ValueVec*> b_items;
  b_items.reserve(b_rows->size());
  for (const ScriptValue& row : *b_rows) {
    const ValueVec* items = sequence_items(row);
    if (!items) return ScriptError::type("object is not iterable");
    b_items.push_back(items);
    n_cols = std::min(n_cols, items->size());
  }
  if (b_items.empty()) n_cols = 0;
  const std::size_t k = b_items.size();

  bool exact = true;
  for (const ValueVec* items : b_items) exact = exact && all_fractions(*items, n_cols);

  ValueVec result;
  result.reserve(a_rows->size());
  Rational total, product;
  ValueVec products;
  for (const ScriptValue& row_value : *a_rows) {
    const ValueVec* row = sequence_items(row_value);
    if (!row) return ScriptError::type("object is not iterable");
    const std::size_t pairs = std::min(row->size(), k);
    ValueVec out_row;
    out_row.reserve(n_cols);
    if (exact && all_fractions(*row, pairs)) {
      for (std::size_t j = 0; j < n_cols; ++j) {
        OV_TRY(charge_steps(2 * pairs));  // every product, then every addition
        total = 0;
        for (std::size_t t = 0; t < pairs; ++t) {
          mpq_mul(product.get_mpq_t(), ov::fraction_of((*row)[t]).get_mpq_t(),
                  ov::fraction_of((*b_items[t])[j]).get_mpq_t());
          total += product;
        }
        out_row.push_back(ov::new_fraction_value(total));
      }
    } else {
      for (std::size_t j = 0; j < n_cols; ++j) {
        products.clear();
        for (std::size_t t = 0; t < pairs; ++t) products.push_back(OV_TRY(ov::op_mul((*row)[t], (*b_items[t])[j])));
        ScriptValue sum = ov::new_fraction_value(Rational(0));
        for (const ScriptValue& p : products) sum = OV_TRY(ov::op_add(sum, p));
        out_row.push_back(std::move(sum));
      }
    }
    result.push_back(ov::value_new_list(std::move(out_row)));
  }
  return ov::value_new_list(std::move(result));
}

}  // namespace la
