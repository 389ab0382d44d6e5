// Eigenvalues and eigenvectors of a real symmetric matrix by the cyclic Jacobi method:
// sweeps of plane rotations through the strictly upper triangle, row by row, until
// that triangle has vanished relative to the matrix's Frobenius norm.
#pragma once

#include <cstddef>
#include <vector>

#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// The result in doubles: values[j] belongs to column j of the n x n row-major
// `vectors`; the values are in diagonal order, unsorted. `sweeps` counts the sweeps
// run before the stopping test passed.
struct SymmetricEigen {
  std::size_t n = 0;
  std::vector<double> values;
  std::vector<double> vectors;
  int sweeps = 0;
};

// The kernel on a square matrix given row by row in `a` (a.size() == n * n, finite
// entries), read as symmetric without a test. Fails with Value("the Jacobi iteration
// did not converge") after 100 sweeps, or with the step budget's work limit. An
// eigenvalue beyond the double range comes back infinite.
ov::ScriptResultOf<SymmetricEigen> jacobi_eigen_symmetric_floats(std::vector<double> a, std::size_t n);

}  // namespace la
