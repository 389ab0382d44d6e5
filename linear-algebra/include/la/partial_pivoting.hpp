// Gaussian elimination with partial pivoting in the Doolittle form of A = P L U, written
// once over the number: doubles, doubles whose exponent has no bound, and exact
// rationals, so that the pivots are chosen by one rule whatever the arithmetic. Also the
// sign of the permutation it leaves. Implemented in src/kernels/partial_pivoting.cpp.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "la/wide_double.hpp"
#include "ov/exact.hpp"
#include "ov/result.hpp"

namespace la {

// U (n x n, row by row) becomes the upper factor and L (n x n, all zeros on entry)
// receives the multipliers below its diagonal; order (0, 1, ..., n - 1 on entry) ends with
// order[i] the row of A in position i. The pivot is the first row of largest magnitude
// in its column, so every multiplier is at most 1 in magnitude. A pivot of exactly 0 means
// the column below it is 0 too: without `zero_pivot` nothing is eliminated there and its
// multipliers stay 0 (exact rationals never meet one in a nonsingular matrix; rounding
// can); with it, the pivot becomes *zero_pivot and the column is eliminated as any other,
// for a factorisation kept to solve with whatever matrix it is given (lu_solves.hpp). The
// work is charged to the thread's step budget.
template <class Number>
ov::ScriptStatus eliminate_with_partial_pivoting(std::span<Number> U, std::span<Number> L, std::size_t n,
                                                 std::vector<std::size_t>& order, const Number* zero_pivot = nullptr);

extern template ov::ScriptStatus eliminate_with_partial_pivoting<double>(std::span<double>, std::span<double>,
                                                                         std::size_t, std::vector<std::size_t>&, const double*);
extern template ov::ScriptStatus eliminate_with_partial_pivoting<WideDouble>(std::span<WideDouble>,
                                                                             std::span<WideDouble>, std::size_t,
                                                                             std::vector<std::size_t>&, const WideDouble*);
extern template ov::ScriptStatus eliminate_with_partial_pivoting<ov::Rational>(std::span<ov::Rational>,
                                                                               std::span<ov::Rational>, std::size_t,
                                                                               std::vector<std::size_t>&,
                                                                               const ov::Rational*);

// The same elimination of exact rationals with the rows taken in the order they stand, no
// two exchanged: the L and U of A = L U. A zero pivot leaves its column as above.
ov::ScriptStatus eliminate_in_row_order(std::span<ov::Rational> U, std::span<ov::Rational> L, std::size_t n);

// +1 or -1: the determinant of the permutation matrix whose column i holds its 1 in row
// order[i].
int permutation_sign(const std::vector<std::size_t>& order);

}  // namespace la
