// The Cholesky factor L of a symmetric matrix A (L L^T = A), column by column: the pivot
// d_j = a_jj - sum_{k<j} l_jk^2 gives l_jj = sqrt(d_j), and below it
// l_ij = (a_ij - sum_{k<j} l_ik l_jk) / l_jj, each entry needing only earlier columns
// and its own pivot. The factorisation stops at the first pivot that is not positive, L
// then being complete only before that column. Beside it, the factor of exact entries
// with each entry the double nearest its exact value, whether exact entries are positive
// definite, and the inverse of a lower triangular factor, column by column.
#pragma once

#include <cstddef>
#include <optional>

#include "la/float_kernels.hpp"
#include "la/mp_matrix.hpp"
#include "la/scaled_integers.hpp"
#include "la/wide_double.hpp"
#include "ov/result.hpp"

namespace la {

// How an entry of L takes off the products of the columns before it. A factorisation
// that decides something keeps the products' sum correctly rounded; one whose rounding a
// bound allows for as it is takes them off one by one.
enum class CholeskySums {
  kRoundedSum,  // the products summed and rounded once, then taken off the entry
  kOneSum,      // the entry and the negated products in one correctly rounded sum
  kRunning,     // each product rounded and taken off in turn, each difference rounded
};

struct CholeskyRule {
  CholeskySums sums = CholeskySums::kRoundedSum;
  bool charged = false;        // j + 2 steps for each entry of column j, before it is formed
  bool finite_pivots = false;  // an infinite pivot stops the factorisation too
};

// L of the square A (L made A's shape, holding zeros above its diagonal), for Number
// double, WideDouble (whose pivot is positive by the sign of its significand) or MpReal
// (at the precision of A's entries, each product and sum rounded to nearest). True when
// every pivot was positive.
template <class Number>
ov::ScriptResultOf<bool> cholesky_lower(const MatrixOf<Number>& A, MatrixOf<Number>& L, CholeskyRule rule);

// The factor of the exact symmetric A (its integers N over its denominator), each entry
// the double nearest its exact value, however far the entries' sizes lie apart and
// however near singular A is: the recursion in any fixed precision loses the digits of
// a pivot that cancels, and with them every entry below it. Fraction-free elimination
// on the lower triangle of N gives its leading minors p_j and, after j steps, column j's
// entries b_ij, each a minor of N; N's factor has l_ij = b_ij / sqrt(p_j p_(j-1))
// (p_(-1) = 1), so A's is sign(b_ij) sqrt(b_ij^2 / (p_j p_(j-1) den)), one square root of
// an exact quotient rounded once (sqrt_of_quotient). Nothing where a leading minor is not
// positive, A not being positive definite. The elimination charges 3 steps for each
// entry it updates and 2 for each entry of L. `rounded_to_zero`, where given, is set where
// a nonzero entry's nearest double is 0 (it lies below the double range).
ov::ScriptResultOf<std::optional<DoubleMatrix>> nearest_cholesky_factor(const ScaledMatrix& A,
                                                                        bool* rounded_to_zero = nullptr);

// Whether the exact symmetric A (its integers over its denominator) is positive definite:
// every leading minor positive, by the same elimination, which stops at the first that
// is not. Where a factorisation in doubles meets a pivot that rounding left not positive,
// this decides. 3 steps for each entry the elimination updates and 1 for each pivot.
ov::ScriptResultOf<bool> exactly_positive_definite(const ScaledMatrix& A);

// Z = L^-1 for a lower triangular L with a nonzero diagonal, column by column:
// z_jj = 1 / l_jj, then z_ij = -(sum_{j<=k<i} l_ik z_kj) / l_ii below it, each sum plain
// in doubles and by fused multiply-adds in MPFR (at the precision of L's entries); Z is
// made L's shape, holding zeros above its diagonal.
void lower_triangular_inverse(const DoubleMatrix& L, DoubleMatrix& Z);
void lower_triangular_inverse(const MpMatrix& L, MpMatrix& Z);

}  // namespace la
