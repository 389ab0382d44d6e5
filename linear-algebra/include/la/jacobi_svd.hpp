// The singular value decomposition by one-sided Jacobi rotations (Hestenes): the
// columns of A are rotated in pairs until every pair is orthogonal within a tolerance,
// and the singular values are the lengths of the rotated columns.
#pragma once

#include <cstddef>
#include <vector>

#include "la/float_kernels.hpp"
#include "la/wide_double.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// The decomposition, every vector stored whole: left[k * m + i] is entry i of the k-th
// left vector, right[k * n + j] entry j of the k-th right vector, k in descending order
// of sigma (equal values keep their column order).
template <class Number>
struct SvdColumnsOf {
  std::size_t m = 0;
  std::size_t n = 0;
  std::vector<Number> left;
  std::vector<Number> sigma;
  std::vector<Number> right;
};
using SvdColumns = SvdColumnsOf<double>;

// The kernel on an m x n matrix, worked at unit scale (the values scaled back), a column
// at most epsilon times the longest left alone from the twelfth sweep on. Data that no
// single power of two brings into range (within_unit_scaling_range) is decomposed by
// jacobi_svd_wide and rounded once. Fails with Value("the Jacobi SVD did not converge")
// after 80 sweeps that all rotated, or with the step budget's work limit.
ov::ScriptResultOf<SvdColumns> jacobi_svd_floats(const DoubleMatrix& a);

// The same decomposition with doubles whose exponent has no bound, laid out as
// SvdColumns: every step rounds as the double one does, so data the double kernel scales
// into range gets its digits, and columns whose sizes lie further apart than the double
// range (1e200 beside 1e-200) keep their own: a column is rotated against a much longer
// one by an angle far below 1e-308, and a singular value far below the largest keeps its
// digits instead of underflowing to 0.
using WideSvdColumns = SvdColumnsOf<WideDouble>;
ov::ScriptResultOf<WideSvdColumns> jacobi_svd_wide(const WideMatrix& A);

}  // namespace la
