// The pseudoinverse of a full-rank matrix and the orthogonal projection onto a column
// space, both from exact products and inverses of a Gram matrix.
//
// The rank is decided exactly on the Fractions of the entries' shortest decimal texts;
// on the path taken the Gram matrix has full rank, so its exact inverse exists. Each
// entry of the result is rounded once. The checks test the defining identities of the
// reported matrix in double precision.
#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/exact_kernels.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la/scaled_integers.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"
#include "procedures/least_squares/least_squares_procedures.hpp"
#include "procedures/least_squares/least_squares_steps.hpp"

namespace la {

using namespace steps;

// ---- Pseudoinverse -------------------------------------------------------------------------

ScriptResult pseudoinverse_body(ScriptValue A) {
  A = OV_TRY(parse_bounded_matrix(A, "A"));
  const ScriptValue E = OV_TRY(to_exact_matrix(A));
  const std::int64_t m = OV_TRY(length(A));
  const std::int64_t n = OV_TRY(length(OV_TRY(item(A, 0))));
  const std::int64_t r = OV_TRY(compute_exact_rank(E)).as_int();
  if (r != n && r != m) {
    return refuse("this version computes the pseudoinverse of a matrix of full rank (independent rows or columns) only");
  }
  const auto rows = static_cast<std::size_t>(m), cols = static_cast<std::size_t>(n);
  // Independent columns (a square matrix of full rank too): (A^T A)^-1 A^T; else
  // independent rows: A^T (A A^T)^-1. A = S / c with integers S, so the Gram matrix
  // is (S^T S) / c^2 and the result its inverse times S^T / c.
  const ScaledMatrix S = scale_fraction_rows(E, cols);
  const ScaledMatrix St = scaled_transpose(S);
  const std::size_t k = r == n ? cols : rows;  // the order of the Gram matrix
  OV_TRY(charge_steps(2 * (r == n ? rows : cols) * k * k));  // the Gram matrix's products and sums
  const ScriptValue G = scaled_fractions(r == n ? multiply_scaled(St, S) : multiply_scaled(S, St));
  const ScaledMatrix W = scale_fraction_rows(OV_TRY(invert_exact_matrix(G)), k);
  OV_TRY(charge_steps(2 * k * cols * rows));  // the product with A^T
  return result_dict({{"pseudoinverse", scaled_rounded(r == n ? multiply_scaled(W, St) : multiply_scaled(St, W))}});
}

ScriptResult check_pseudoinverse(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue X = OV_TRY(dict_get(outputs, "pseudoinverse"));
  const ScriptValue expected = shape_pair(OV_TRY(length(OV_TRY(item(A, 0)))), OV_TRY(length(A)));
  if (!OV_TRY(same_shape(X, expected))) return read_failure_residual();
  const ScriptValue L = OV_TRY(multiply_float_matrices(A, X));
  const ScriptValue R = OV_TRY(multiply_float_matrices(X, A));
  const ScriptValue norm_A = OV_TRY(compute_frobenius_norm(A));
  const ScriptValue norm_X = OV_TRY(compute_frobenius_norm(X));
  const ScriptValue s = OV_TRY(max_of({flt(1.0), OV_TRY(ov::op_mul(norm_A, norm_X))}));
  auto norm_of_difference = [](const ScriptValue& P, const ScriptValue& Q) -> ScriptResult {
    return compute_frobenius_norm(OV_TRY(subtract_matrices(P, Q)));
  };
  // The four Penrose conditions: A X A = A, X A X = X, and A X, X A symmetric.
  // The first two relative to the size of A and of X, with no floor under tiny ones.
  auto relative_to = [](const ScriptValue& error, const ScriptValue& size) -> ScriptResult {
    return flt(error_relative_to(OV_TRY(ov::value_to_float(error)), OV_TRY(ov::value_to_float(size))));
  };
  const ScriptValue LA = OV_TRY(multiply_float_matrices(L, A));
  const ScriptValue r1 = OV_TRY(relative_to(OV_TRY(norm_of_difference(LA, A)), OV_TRY(ov::op_mul(norm_A, s))));
  const ScriptValue RX = OV_TRY(multiply_float_matrices(R, X));
  const ScriptValue r2 = OV_TRY(relative_to(OV_TRY(norm_of_difference(RX, X)), OV_TRY(ov::op_mul(norm_X, s))));
  const ScriptValue r3 = OV_TRY(ov::op_truediv(OV_TRY(norm_of_difference(L, OV_TRY(transpose_matrix(L)))), s));
  const ScriptValue r4 = OV_TRY(ov::op_truediv(OV_TRY(norm_of_difference(R, OV_TRY(transpose_matrix(R)))), s));
  return max_of({r1, r2, r3, r4});
}

ov::NativeOutcome pseudoinverse_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_pseudoinverse);
}

// ---- Projection matrix -----------------------------------------------------------------------

ScriptResult projection_matrix_body(ScriptValue A) {
  A = OV_TRY(parse_bounded_matrix(A, "A"));
  const ScriptValue E = OV_TRY(to_exact_matrix(A));
  const ScriptValue r = OV_TRY(compute_exact_rank(E));
  const ScriptValue n = integer(OV_TRY(length(OV_TRY(item(A, 0)))));
  if (!ov::value_eq(r, n)) return refuse("the columns of A must be linearly independent");
  // P = A (A^T A)^-1 A^T with A = S / c for integers S: (A^T A)^-1 = W, then
  // P = S W S^T / c^2, formed over one denominator and rounded once per entry.
  const auto cols = static_cast<std::size_t>(n.as_int());
  const ScaledMatrix S = scale_fraction_rows(E, cols);
  const ScaledMatrix St = scaled_transpose(S);
  OV_TRY(charge_steps(2 * S.rows * cols * cols));  // A^T A
  const ScriptValue G = scaled_fractions(multiply_scaled(St, S));
  const ScaledMatrix W = scale_fraction_rows(OV_TRY(invert_exact_matrix(G)), cols);
  OV_TRY(charge_steps(2 * cols * S.rows * (cols + S.rows)));  // (A W) and then (A W) A^T
  return result_dict({{"projection", scaled_rounded(multiply_scaled(multiply_scaled(S, W), St))}});
}

ScriptResult check_projection_matrix(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue P = OV_TRY(dict_get(outputs, "projection"));
  const std::int64_t m = OV_TRY(length(A));
  if (!OV_TRY(same_shape(P, shape_pair(m, m)))) return read_failure_residual();
  const ScriptValue Q = OV_TRY(multiply_float_matrices(P, P));
  const ScriptValue S = OV_TRY(multiply_float_matrices(P, A));
  // Symmetry, idempotence and the trace are absolute: P's entries are at most 1 in size.
  ValueVec asymmetry;
  for (std::int64_t i = 0; i < m; ++i) {
    for (std::int64_t j = 0; j < m; ++j) {
      const ScriptValue pij = OV_TRY(item(P, static_cast<std::size_t>(i)));
      const ScriptValue pji = OV_TRY(item(P, static_cast<std::size_t>(j)));
      asymmetry.push_back(OV_TRY(abs_of(OV_TRY(ov::op_sub(OV_TRY(item(pij, static_cast<std::size_t>(j))),
                                                           OV_TRY(item(pji, static_cast<std::size_t>(i))))))));
    }
  }
  const ScriptValue e1 = OV_TRY(max_of_list(std::move(asymmetry)));
  const ScriptValue e2 = OV_TRY(max_of_list(OV_TRY(absolute_differences(Q, P))));
  // The columns of A are left where they are, relative to A's size whatever it is: a
  // projection onto another line passes no tiny A.
  const ScriptValue kept = OV_TRY(max_of_list(OV_TRY(absolute_differences(S, A))));
  const ScriptValue e3 =
      flt(error_relative_to(OV_TRY(ov::value_to_float(kept)), OV_TRY(compute_frobenius_norm(A)).as_float()));
  ValueVec diagonal;
  for (std::int64_t i = 0; i < m; ++i) {
    const auto k = static_cast<std::size_t>(i);
    diagonal.push_back(OV_TRY(item(OV_TRY(item(P, k)), k)));
  }
  const ScriptValue trace = OV_TRY(ov::builtin_fsum(ov::value_new_list(std::move(diagonal))));
  const ScriptValue columns = integer(OV_TRY(length(OV_TRY(item(A, 0)))));
  const ScriptValue e4 = OV_TRY(abs_of(OV_TRY(ov::op_sub(trace, columns))));
  return max_of({e1, e2, e3, e4});
}

ov::NativeOutcome projection_matrix_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_projection_matrix);
}

}  // namespace la
