// The singular value decomposition by one-sided Jacobi rotations (Hestenes): the
// columns of A are rotated in pairs until every pair is orthogonal within a tolerance,
// and the singular values are the lengths of the rotated columns.
#pragma once

#include <cstddef>
#include <vector>

#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// The decomposition in doubles, every vector stored whole: left[k * m + i] is entry i
// of the k-th left vector, right[k * n + j] entry j of the k-th right vector, k in
// descending order of sigma (equal values keep their column order).
struct SvdColumns {
  std::size_t m = 0;
  std::size_t n = 0;
  std::vector<double> left;
  std::vector<double> sigma;
  std::vector<double> right;
};

// The kernel on an m x n matrix given row by row in `a` (a.size() == m * n), worked at
// unit scale (the values scaled back), a column at most epsilon times the longest left
// alone from the twelfth sweep on. Fails with
// Value("the Jacobi SVD did not converge") after 80 sweeps that all rotated, or with the
// step budget's work limit.
ov::ScriptResultOf<SvdColumns> jacobi_svd_floats(const std::vector<double>& a, std::size_t m, std::size_t n);

// The kernel on a List of row Lists (entries that float() accepts): the Tuple
// (U, sigma, V), U[k] and V[k] the k-th left and right singular vectors as Lists, sigma
// descending. Any shape is accepted and never transposed: n values for n columns.
ScriptResult jacobi_svd(const ScriptValue& A);

// The sort key of the singular values: a function value i -> -sigma[i].
ScriptValue jacobi_svd_closure(ScriptValue sigma);

}  // namespace la
