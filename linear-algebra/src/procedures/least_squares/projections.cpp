// The pseudoinverse of a full-rank matrix and the orthogonal projection onto a column
// space, both from exact products and inverses of a Gram matrix.
//
// The rank is decided exactly on the Fractions of the entries' shortest decimal texts;
// on the path taken the Gram matrix has full rank, so its exact inverse exists. Each
// entry of the result is rounded once. The checks test the defining identities of the
// reported matrix, with the input as the body read it: the pseudoinverse's entry by
// entry in doubles whose exponents have no bound (WideDouble), the projection's in
// double precision but for the columns it keeps, which are measured in those numbers.
#include <cmath>
#include <vector>

#include "kernels/exact_support.hpp"
#include "la/conventions.hpp"
#include "la/exact_kernels.hpp"
#include "la/float_kernels.hpp"
#include "la/input_parsing.hpp"
#include "la/own_scale.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la/scaled_integers.hpp"
#include "la/wide_double.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"
#include "procedures/least_squares/least_squares_procedures.hpp"
#include "procedures/least_squares/least_squares_steps.hpp"
#include "procedures/steps/result_values.hpp"
#include "procedures/steps/worst_excess.hpp"

namespace la {

using namespace least_squares;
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
  const ScaledMatrix W = OV_TRY(invert_exact_matrix_scaled(G));
  OV_TRY(charge_steps(2 * k * cols * rows));  // the product with A^T
  NearestDoubles shown;
  const ScriptValue pseudoinverse = shown.round_scaled(r == n ? multiply_scaled(W, St) : multiply_scaled(St, W));
  return result_with_lines({{"pseudoinverse", pseudoinverse}},
                           {below_range_line({shown.shown("entries of the pseudoinverse")})});
}

namespace {

// The largest |error_ij| beyond granted_ij, relative to size_ij (error_relative_to), a
// NaN sticking.
double largest_relative_error(const WideMatrix& error, const WideMatrix& size, const WideMatrix& granted) {
  WorstExcess worst;
  for (std::size_t k = 0; k < error.entries.size(); ++k) {
    worst.add(error.entries[k].abs(), size.entries[k], granted.entries[k]);
  }
  return worst.worst();
}

}  // namespace

ScriptResult check_pseudoinverse(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue given_A = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue given_X = OV_TRY(dict_get(outputs, "pseudoinverse"));
  const std::int64_t m = OV_TRY(length(given_A)), n = OV_TRY(length(OV_TRY(item(given_A, 0))));
  if (!OV_TRY(same_shape(given_X, shape_pair(n, m)))) return read_failure_residual();
  const auto rows = static_cast<std::size_t>(m), cols = static_cast<std::size_t>(n);
  const WideMatrix A = OV_TRY(decimal_matrix(given_A, rows, cols));
  const WideMatrix X(cols, rows, OV_TRY(flat_numbers(given_X)));
  OV_TRY(charge_steps(12 * rows * cols * (rows + cols) + 8 * rows * cols));
  // The four Penrose conditions: A X A = A, X A X = X, and A X, X A symmetric, each
  // entry relative to the size of the terms that make it (|A| |X| |A| + |A|, ...).
  // A correctly rounded X leaves every entry within a few roundings of its terms,
  // however far apart the sizes of the entries lie; a norm of A times a norm of X would
  // dwarf the small entries of such a matrix and pass a wrong X for them. In numbers
  // whose exponents have no bound: with entries near 1e300 the products of A and X,
  // which cancel, pass the double range, and no power of two scales A down without
  // scaling X up.
  const WideMatrix absA = abs(A), absX = abs(X);
  const WideMatrix L = A * X, R = X * A, AX = absA * absX, XA = absX * absA;
  // An entry of X rounded below the normal range is exact only to half the subnormal
  // spacing h: each condition is granted what that moves it by (H holds h everywhere).
  WideMatrix H(cols, rows);
  for (WideDouble& h : H.entries) h = subnormal_grant();
  const WideMatrix AH = absA * H, HA = H * absA;
  const double r1 = largest_relative_error(L * A - A, AX * absA + absA, AH * absA);
  const double r2 = largest_relative_error(R * X - X, XA * absX + absX, HA * absX + XA * H + H);
  const double r3 = largest_relative_error(L - transpose(L), AX + transpose(AX), AH + transpose(AH));
  const double r4 = largest_relative_error(R - transpose(R), XA + transpose(XA), HA + transpose(HA));
  return max_of({flt(r1), flt(r2), flt(r3), flt(r4)});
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
  const ScaledMatrix W = OV_TRY(invert_exact_matrix_scaled(G));
  OV_TRY(charge_steps(2 * cols * S.rows * (cols + S.rows)));  // (A W) and then (A W) A^T
  NearestDoubles shown;
  const ScriptValue projection = shown.round_scaled(multiply_scaled(multiply_scaled(S, W), St));
  return result_with_lines({{"projection", projection}}, {below_range_line({shown.shown("entries of the projection")})});
}

ScriptResult check_projection_matrix(const ScriptValue& inputs, const ScriptValue& outputs) {
  const ScriptValue A = OV_TRY(dict_get(inputs, "A"));
  const ScriptValue P = OV_TRY(dict_get(outputs, "projection"));
  const std::int64_t m = OV_TRY(length(A));
  if (!OV_TRY(same_shape(P, shape_pair(m, m)))) return read_failure_residual();
  const ScriptValue Q = OV_TRY(multiply_float_matrices(P, P));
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
  // The columns of A are left where they are, each relative to its own length, so that
  // neither a tiny A nor a column far smaller than the others lets another projection
  // pass. In numbers whose exponents have no bound, with A as the body read it: P A
  // neither overflows nor loses a subnormal column's digits.
  const auto rows = static_cast<std::size_t>(m);
  const std::size_t cols = static_cast<std::size_t>(OV_TRY(length(OV_TRY(item(A, 0)))));
  OV_TRY(charge_steps(rows * rows * cols + 2 * rows * cols));
  const WideMatrix exact_A = OV_TRY(decimal_matrix(A, rows, cols));
  const WideMatrix S = WideMatrix(rows, rows, OV_TRY(flat_numbers(P))) * exact_A;
  double e3 = 0.0;
  std::vector<double> scratch;
  std::vector<WideDouble> column(rows);
  for (std::size_t j = 0; j < cols; ++j) {
    for (std::size_t i = 0; i < rows; ++i) column[i] = exact_A(i, j);
    const WideDouble length = wide_length(column, scratch);
    for (std::size_t i = 0; i < rows; ++i) {
      const double e = error_relative_to((S(i, j) + -exact_A(i, j)).abs(), length);
      if (std::isnan(e) || e > e3) e3 = e;  // a NaN sticks
    }
  }
  ValueVec diagonal;
  for (std::int64_t i = 0; i < m; ++i) {
    const auto k = static_cast<std::size_t>(i);
    diagonal.push_back(OV_TRY(item(OV_TRY(item(P, k)), k)));
  }
  const ScriptValue trace = OV_TRY(ov::builtin_fsum(ov::value_new_list(std::move(diagonal))));
  const ScriptValue e4 = OV_TRY(abs_of(OV_TRY(ov::op_sub(trace, integer(static_cast<std::int64_t>(cols))))));
  return max_of({e1, e2, flt(e3), e4});
}

ov::NativeOutcome projection_matrix_build_result(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, &check_projection_matrix);
}

}  // namespace la
