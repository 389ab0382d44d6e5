// The matrix exponential by scaling and squaring: A is divided by 2^s so that its
// 1-norm is at most 1/2, the Taylor series of the scaled matrix is summed until a term
// is negligible next to the sum, and the sum is squared s times.
#pragma once

#include <cstddef>
#include <vector>

#include "ov/result.hpp"

namespace la {

// exp(A) of an n x n matrix given row by row (a.size() == n * n, n >= 1), with
// `extra_squarings` halvings beyond the least that bring the 1-norm to 1/2 (and as
// many more squarings). Fails only with the step budget's work limit.
ov::ScriptResultOf<std::vector<double>> compute_matrix_exponential(const std::vector<double>& a, std::size_t n,
                                                                    int extra_squarings);

}  // namespace la
