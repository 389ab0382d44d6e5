// The exact matrix product: entry (i, j) is the sum, from Fraction(0) and in order, of
// the products of row i of A with column j of B, pairs formed as zip forms them.
//
// Over Fractions each row of A and each column of B is first put over its own common
// denominator, so an entry is an integer dot product over the product of two
// denominators, reduced once; summing the Fractions one by one would take a gcd at
// every product and every addition.
#include <algorithm>

#include "kernels/exact_support.hpp"
#include "la/exact_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/scaled_integers.hpp"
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

  // The columns of B as integers over one denominator each.
  std::vector<ScaledIntegers> b_columns;
  std::vector<const Rational*> values;
  if (exact) {
    b_columns.reserve(n_cols);
    for (std::size_t j = 0; j < n_cols; ++j) {
      values.clear();
      for (std::size_t t = 0; t < k; ++t) values.push_back(&ov::fraction_of((*b_items[t])[j]));
      b_columns.push_back(scale_to_integers(values));
    }
  }

  ValueVec result;
  result.reserve(a_rows->size());
  Rational entry;
  ValueVec products;
  for (const ScriptValue& row_value : *a_rows) {
    const ValueVec* row = sequence_items(row_value);
    if (!row) return ScriptError::type("object is not iterable");
    const std::size_t pairs = std::min(row->size(), k);
    ValueVec out_row;
    out_row.reserve(n_cols);
    if (exact && all_fractions(*row, pairs)) {
      values.clear();
      for (std::size_t t = 0; t < pairs; ++t) values.push_back(&ov::fraction_of((*row)[t]));
      const ScaledIntegers a = scale_to_integers(values);
      for (std::size_t j = 0; j < n_cols; ++j) {
        OV_TRY(charge_steps(2 * pairs));  // every product, then every addition
        ov::ExactInt& total = entry.get_num();
        total = 0;
        const ScaledIntegers& b = b_columns[j];
        for (std::size_t t = 0; t < pairs; ++t) mpz_addmul(total.get_mpz_t(), a.nums[t].get_mpz_t(), b.nums[t].get_mpz_t());
        mpz_mul(entry.get_den_mpz_t(), a.den.get_mpz_t(), b.den.get_mpz_t());
        out_row.push_back(ov::new_fraction_value(entry));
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
