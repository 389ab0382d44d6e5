// The Kronecker product of two matrices of at most 6 x 6: the block matrix whose block
// (r, s) is a_rs B. Each entry is the exact product of the two entries' shortest
// decimal values, rounded to a double once, so 0.1 (x) 0.1 is exactly 0.01.
#include <optional>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/dispatch.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "ov/boxes.hpp"
#include "procedures/determinants/determinants_procedures.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/runtime_operations.hpp"

namespace la {

using namespace steps;

namespace {

// The size limit of both inputs: the product has at most 36 x 36 entries.
constexpr std::int64_t kKroneckerMaxSize = 6;

// The exact entries of a validated matrix, row by row, with its shape.
struct ExactEntries {
  std::vector<const ov::Rational*> values;
  std::size_t rows = 0;
  std::size_t cols = 0;
  const ov::Rational& at(std::size_t r, std::size_t c) const { return *values[r * cols + c]; }
};

ov::ScriptResultOf<ExactEntries> exact_entries_of(const ScriptValue& exact) {
  ExactEntries out;
  const ValueVec& rows = *OV_TRY(items(exact));
  out.rows = rows.size();
  out.cols = OV_TRY(items(rows.front()))->size();
  out.values.reserve(out.rows * out.cols);
  for (const ScriptValue& row : rows) {
    for (const ScriptValue& x : *OV_TRY(items(row))) out.values.push_back(&ov::fraction_of(x));
  }
  return out;
}

}  // namespace

ScriptResult kronecker_product_body(ScriptValue A, ScriptValue B) {
  const ScriptValue limit = integer(kKroneckerMaxSize);
  // A is validated completely before B is looked at.
  A = OV_TRY(parse_matrix_input(A, "A", false, std::nullopt, std::nullopt, limit));
  B = OV_TRY(parse_matrix_input(B, "B", false, std::nullopt, std::nullopt, limit));
  // The exact matrices own the Fractions that the entry views point into.
  const ScriptValue exact_a = OV_TRY(to_exact_matrix(A));
  const ScriptValue exact_b = OV_TRY(to_exact_matrix(B));
  const ExactEntries a = OV_TRY(exact_entries_of(exact_a));
  const ExactEntries b = OV_TRY(exact_entries_of(exact_b));
  const std::size_t m = a.rows, n = a.cols, p = b.rows, q = b.cols;

  ValueVec rows;
  rows.reserve(m * p);
  std::vector<double> row(n * q);
  ov::Rational product;
  NearestDoubles shown;
  for (std::size_t i = 0; i < m * p; ++i) {
    OV_TRY(charge_steps(n * q));  // one exact * per entry of the row
    for (std::size_t j = 0; j < n * q; ++j) {
      mpq_mul(product.get_mpq_t(), a.at(i / p, j / q).get_mpq_t(), b.at(i % p, j % q).get_mpq_t());
      row[j] = shown.round(product);
    }
    rows.push_back(ov::value_new_float_list(row));
  }
  return result_with_lines({{"kron", ov::value_new_list(std::move(rows))}},
                           {below_range_line({shown.shown("entries of the Kronecker product")})});
}

ov::NativeOutcome kronecker_product_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  // Both runs form the same exact products, so a sound result has residual 0; an
  // overflow to infinity fails through the result builder's guard on non-finite outputs.
  return build_rerun_result(std::move(body), inputs, body_of<kronecker_product_body>, {"A", "B"}, {"kron"});
}

}  // namespace la
