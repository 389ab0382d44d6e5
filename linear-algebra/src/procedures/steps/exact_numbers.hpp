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

// Whether the symmetric matrix of doubles an answer shows, each entry read as its
// shortest decimal, is positive definite, exactly by its leading minors: what decides a
// factor that is positive definite yet so close to singular that a factorisation in
// doubles rounds a pivot to 0 or below.
ov::ScriptResultOf<bool> shown_positive_definite(const DoubleMatrix& M);

}  // namespace la::steps
