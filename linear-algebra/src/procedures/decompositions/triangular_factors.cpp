// LU decomposition with partial pivoting and the Cholesky decomposition: Gaussian
// elimination in double precision after an exact test that the input can be factored.
//
// The exact test passing does not make the double-precision elimination safe: for an
// input within rounding of singular, a pivot can round to zero (LU) or below zero
// (Cholesky). LU then has nothing left to eliminate in that column and goes on, which
// still factors the rounded matrix; Cholesky has no real square root to take and
// refuses, saying so.
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "la/exact_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/reconstruction_residual.hpp"
#include "la/result_builder.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/ops.hpp"
#include "procedures/decompositions/decomposition_procedures.hpp"
#include "procedures/decompositions/decomposition_steps.hpp"

namespace la {

using namespace decomp;

// ---- LU decomposition with partial pivoting --------------------------------------------

ScriptResult lu_decomposition_body(ScriptValue A) {
  A = OV_TRY(validated_matrix(A, /*square=*/true));
  if (OV_TRY(exactly_singular(A))) return refuse("A is singular: this capability factors nonsingular matrices");

  Dense U = OV_TRY(dense_of(A, "A"));
  const std::size_t n = U.rows;
  Dense L(n, n);
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});

  for (std::size_t k = 0; k < n; ++k) {
    // The first row of largest magnitude wins a tie.
    std::size_t p = k;
    for (std::size_t r = k + 1; r < n; ++r) {
      OV_TRY(charge_steps(1));
      if (std::fabs(U(p, k)) < std::fabs(U(r, k))) p = r;
    }
    if (p != k) {
      std::swap_ranges(U.row(k).begin(), U.row(k).end(), U.row(p).begin());
      std::swap_ranges(L.row(k).begin(), L.row(k).end(), L.row(p).begin());
      std::swap(order[k], order[p]);
    }
    // A pivot of 0.0 means the whole column below it is 0.0 too: nothing to eliminate,
    // and the multipliers stay 0.0. (The exact test passed, so only rounding gets here.)
    if (U(k, k) == 0.0) continue;
    for (std::size_t i = k + 1; i < n; ++i) {
      OV_TRY(charge_steps(1 + 2 * (n - k)));
      const double f = U(i, k) / U(k, k);
      L(i, k) = f;
      for (std::size_t j = k; j < n; ++j) U(i, j) = U(i, j) - f * U(k, j);
      U(i, k) = 0.0;
    }
  }
  for (std::size_t i = 0; i < n; ++i) L(i, i) = 1.0;
  Dense P(n, n);
  for (std::size_t i = 0; i < n; ++i) P(order[i], i) = 1.0;
  return result_dict({{"P", matrix_value(P)}, {"L", matrix_value(L)}, {"U", matrix_value(U)}});
}

namespace {

// Rows of exactly one 1 and otherwise 0, no two rows alike: a permutation matrix.
bool is_permutation(const Dense& P) {
  std::vector<bool> taken(P.cols, false);
  for (std::size_t i = 0; i < P.rows; ++i) {
    std::size_t ones = 0, at = 0;
    for (std::size_t j = 0; j < P.cols; ++j) {
      if (P(i, j) == 1.0) {
        ++ones;
        at = j;
      } else if (P(i, j) != 0.0) {
        return false;
      }
    }
    if (ones != 1 || taken[at]) return false;
    taken[at] = true;
  }
  return true;
}

bool below_diagonal_is_zero(const Dense& M) {
  for (std::size_t i = 0; i < M.rows; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (M(i, j) != 0.0) return false;
    }
  }
  return true;
}

bool above_diagonal_is_zero(const Dense& M) { return below_diagonal_is_zero(transpose(M)); }

}  // namespace

ScriptResult check_lu_decomposition(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A = OV_TRY(lookup(inputs, "A"));
  const ScriptValue P_value = OV_TRY(lookup(outputs, "P"));
  const ScriptValue L_value = OV_TRY(lookup(outputs, "L"));
  const ScriptValue U_value = OV_TRY(lookup(outputs, "U"));
  const std::size_t n = shape_of(A).first;
  const auto P = OV_TRY(reported_matrix(P_value, n, n));
  const auto L = OV_TRY(reported_matrix(L_value, n, n));
  const auto U = OV_TRY(reported_matrix(U_value, n, n));
  if (!P || !L || !U) return failure();
  if (!is_permutation(*P)) return failure();
  for (std::size_t i = 0; i < n; ++i) {
    if ((*L)(i, i) != 1.0) return failure();
  }
  if (!above_diagonal_is_zero(*L)) return failure();
  // Partial pivoting bounds every multiplier by 1; the slack is for a result that
  // was rounded on its way back in.
  const double bound = 1.0 + 1e-12;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (!(std::fabs((*L)(i, j)) <= bound)) return failure();
    }
  }
  if (!below_diagonal_is_zero(*U)) return failure();
  const Dense LU = OV_TRY(multiply(*L, *U));
  const Dense PLU = OV_TRY(multiply(*P, LU));
  return compute_reconstruction_error(matrix_value(PLU), A);
}

ov::NativeOutcome lu_decomposition_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_lu_decomposition);
}

// ---- Cholesky decomposition -------------------------------------------------------------

namespace {

// Every leading principal minor of the exact matrix, in increasing order, is > 0.
ov::ScriptResultOf<bool> leading_minors_positive(const ScriptValue& exact_rows) {
  const ValueVec& rows = *sequence_items(exact_rows);
  const ScriptValue zero = ScriptValue::from_int(0);
  for (std::size_t k = 1; k <= rows.size(); ++k) {
    ValueVec block;
    block.reserve(k);
    for (std::size_t i = 0; i < k; ++i) {
      const ValueVec& row = *sequence_items(rows[i]);
      block.push_back(ov::value_new_list(ValueVec(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(k))));
    }
    const ScriptValue minor = OV_TRY(compute_exact_determinant(ov::value_new_list(std::move(block))));
    if (OV_TRY(ov::op_le(minor, zero)).as_bool()) return false;
  }
  return true;
}

}  // namespace

ScriptResult cholesky_body(ScriptValue A) {
  A = OV_TRY(parse_symmetric_matrix_input(A, "A"));
  if (!OV_TRY(leading_minors_positive(OV_TRY(to_exact_matrix(A))))) {
    return refuse("A is not positive definite (a leading principal minor is not positive)");
  }
  const CholeskyFactor f = OV_TRY(cholesky_factor(OV_TRY(dense_of(A, "A"))));
  if (f.failed_pivot && !std::isfinite(*f.failed_pivot)) {
    return refuse("A has entries too large to factor in double precision");
  }
  if (f.failed_pivot) {
    return refuse("A is positive definite but too close to singular to factor in double precision "
                  "(a pivot rounds to zero or below)");
  }
  return result_dict({{"L", matrix_value(f.L)}});
}

ScriptResult check_cholesky(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A = OV_TRY(lookup(inputs, "A"));
  const ScriptValue L_value = OV_TRY(lookup(outputs, "L"));
  const std::size_t n = shape_of(A).first;
  const auto L = OV_TRY(reported_matrix(L_value, n, n));
  if (!L || !above_diagonal_is_zero(*L)) return failure();
  for (std::size_t i = 0; i < n; ++i) {
    if (!((*L)(i, i) > 0.0)) return failure();
  }
  const Dense LLt = OV_TRY(multiply(*L, transpose(*L)));
  return compute_reconstruction_error(matrix_value(LLt), A);
}

ov::NativeOutcome cholesky_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_cholesky);
}

}  // namespace la
