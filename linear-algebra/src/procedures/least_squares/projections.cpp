// The pseudoinverse of a full-rank matrix and the orthogonal projection onto a column
// space, both from exact products and inverses of a Gram matrix.
//
// The rank is decided exactly on the Fractions of the entries' shortest decimal texts;
// on the path taken the Gram matrix has full rank, so its exact inverse exists. Each
// entry of the result is rounded once. The checks test the defining identities of the
// reported matrix in double precision.
#include "la/conventions.hpp"
#include "la/exact_kernels.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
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
  const ScriptValue T = OV_TRY(transpose_matrix(E));
  ScriptValue X;
  if (r == n) {
    // Independent columns (a square matrix of full rank too): (A^T A)^-1 A^T.
    const ScriptValue G = OV_TRY(multiply_exact_matrices(T, E));
    X = OV_TRY(multiply_exact_matrices(OV_TRY(invert_exact_matrix(G)), T));
  } else if (r == m) {
    // Independent rows: A^T (A A^T)^-1.
    const ScriptValue H = OV_TRY(multiply_exact_matrices(E, T));
    X = OV_TRY(multiply_exact_matrices(T, OV_TRY(invert_exact_matrix(H))));
  } else {
    return refuse("this version computes the pseudoinverse of a matrix of full rank (independent rows or columns) only");
  }
  return result_dict({{"pseudoinverse", OV_TRY(convert_to_float_nested(X))}});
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
  const ScriptValue T = OV_TRY(transpose_matrix(E));
  const ScriptValue W = OV_TRY(invert_exact_matrix(OV_TRY(multiply_exact_matrices(T, E))));
  const ScriptValue P = OV_TRY(multiply_exact_matrices(OV_TRY(multiply_exact_matrices(E, W)), T));
  return result_dict({{"projection", OV_TRY(convert_to_float_nested(P))}});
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
