// Validated numbers read exactly: an integer as itself, a Float as the value of its
// shortest decimal text (0.1 is 1/10).
#pragma once

#include <vector>

#include "la/float_kernels.hpp"
#include "ov/result.hpp"

#include "ov/exact.hpp"
#include "ov/value.hpp"

namespace la::steps {

// The exact value of each item, numbers that passed require_finite_real, in order (a
// single number: la::exact_value).
std::vector<ov::Rational> exact_items(const ov::ValueVec& items);

// The values of a List of Fractions (as to_exact_vector and the readers return them), or
// of a List of rows of Fractions row by row (as to_exact_matrix returns them).
std::vector<ov::Rational> rationals_of(const ov::ValueVec& fractions);
std::vector<ov::Rational> rationals_of(const ov::ScriptValue& fractions);

// Whether the doubles of a validated matrix A name its decimals exactly: every entry a
// Float (whose shortest decimal its double fixes) or an Int that its double holds; so
// that what is kept for A on the thread may be found by its doubles.
bool doubles_name_entries(const ov::ScriptValue& A);

// The e_i with 2^(2 e_i) near M's diagonal entry i, for the symmetric scaling D M D with
// D_ii = 2^-e_i, which brings that diagonal into [1, 4); 0 for an entry that is not a
// positive number.
std::vector<int> half_diagonal_exponents(const DoubleMatrix& M);

// Whether the symmetric matrix of doubles an answer shows is positive definite, decided
// exactly on the doubles' own values: proved by a Cholesky factorisation in doubles of
// D M D - c I (half_diagonal_exponents: an exact scaling that keeps the squares of huge,
// tiny or graded entries in range) with a margin c for the factorisation's rounding, and
// otherwise by the exact leading minors (exactly_positive_definite). A factor of a matrix
// near singular may be positive definite, or not, by less than a factorisation in doubles
// rounds away; an answer shows a factor only where it is.
ov::ScriptResultOf<bool> shown_positive_definite(const DoubleMatrix& M);

}  // namespace la::steps
