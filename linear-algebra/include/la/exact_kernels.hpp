// Exact elimination and products over matrices of Fractions: determinant, reduced row
// echelon form, rank, the unique solution of a square system, the inverse, and the
// matrix product. Every + - * / < charges the calling thread's step budget. An entry
// that is no Fraction is a Type error of the elimination kernels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "la/scaled_integers.hpp"
#include "la/wide_double.hpp"
#include "ov/exact.hpp"
#include "ov/result.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// The determinant of a square List of rows, as a Fraction; [] gives 1.
ScriptResult compute_exact_determinant(const ScriptValue& M);
// What Gaussian elimination with partial pivoting (the first row of largest magnitude)
// finds of a square List of rows of Fractions: the determinant, and where it is not 0
// the row order (order[i] the row of M in position i) and the pivots, the diagonal of
// the U of M = P L U, each to within a few units of 2^-52 of its size with no bound on
// its exponent (their sizes are what a test of factors in doubles needs, and rounding
// them would cost more than the elimination). One elimination, charged as
// compute_exact_determinant's.
struct ExactPivoting {
  ov::Rational determinant;
  std::vector<std::size_t> order;
  std::vector<WideDouble> pivots;
};
ov::ScriptResultOf<ExactPivoting> exact_partial_pivoting(const ScriptValue& M);
// The sign of the determinant of an n x n matrix of rationals given row by row, by the
// same elimination and charges.
ov::ScriptResultOf<int> exact_determinant_sign(std::span<const ov::Rational> entries, std::size_t n);
// The Tuple (reduced row echelon form, List of 0-based pivot columns).
ScriptResult compute_exact_rref(const ScriptValue& M);
// The number of pivot columns, as an Int.
ScriptResult compute_exact_rank(const ScriptValue& M);
// x with A x = b, or Value("the system has no unique solution (the coefficient matrix is singular)").
ScriptResult solve_exact_system(const ScriptValue& A, const ScriptValue& b);
// The same x as integers over one positive denominator, nothing brought to lowest terms:
// for a caller that rounds each x_i once (signed_quotient_to_float) and so needs no gcd.
// The same charges and refusal.
ov::ScriptResultOf<ScaledIntegers> solve_exact_system_scaled(const ScriptValue& A, const ScriptValue& b);
// The inverse, or Value("the matrix is singular (its determinant is 0), so it has no inverse").
ScriptResult invert_exact_matrix(const ScriptValue& A);
// The same inverse as integers over one positive denominator, nothing brought to lowest
// terms, for a caller that goes on in integers; the same charges and refusal.
ov::ScriptResultOf<ScaledMatrix> invert_exact_matrix_scaled(const ScriptValue& A);
// X with M X = B for a square M, both matrices of integers over their denominators, as
// integers over one positive denominator, nothing brought to lowest terms; the refusal
// of a singular M as invert_exact_matrix's. The same elimination and charges.
ov::ScriptResultOf<ScaledMatrix> solve_exact_scaled(const ScaledMatrix& M, const ScaledMatrix& B);
// The rank of a matrix of integers over their denominator, by the same elimination.
ov::ScriptResultOf<std::size_t> exact_rank_scaled(const ScaledMatrix& M);
// The minor of entry (i, j), 0-based: the determinant of A without row i and column j,
// as a Fraction. Callers pass 0 <= i, j < len(A).
ScriptResult compute_exact_minor(const ScriptValue& A, std::int64_t i, std::int64_t j);
// The product A B, each entry summed from Fraction(0) in order.
ScriptResult multiply_exact_matrices(const ScriptValue& A, const ScriptValue& B);

}  // namespace la
