// Eigenvalues and eigenvectors of a real symmetric matrix by the cyclic Jacobi method:
// sweeps of plane rotations through the strictly upper triangle, row by row, until
// that triangle has vanished relative to the matrix's Frobenius norm (in doubles) or
// each entry relative to the geometric mean of its two diagonal entries (in wide
// doubles and in MPFR).
#pragma once

#include <cstddef>
#include <vector>

#include "la/float_kernels.hpp"
#include "la/mp_matrix.hpp"
#include "la/wide_double.hpp"
#include "ov/value.hpp"

namespace la {

using ov::ScriptResult;
using ov::ScriptValue;

// The result in doubles: values[j] belongs to column j of the n x n `vectors`; the
// values are in diagonal order, unsorted. `sweeps` counts the sweeps run before the
// stopping test passed.
struct SymmetricEigen {
  std::size_t n = 0;
  std::vector<double> values;
  DoubleMatrix vectors;
  int sweeps = 0;
};

// The kernel on a square matrix of finite entries, read as symmetric without a test.
// Fails with Value("the Jacobi iteration did not converge") after 100 sweeps, or with the
// step budget's work limit. An eigenvalue beyond the double range comes back infinite.
ov::ScriptResultOf<SymmetricEigen> jacobi_eigen_symmetric_floats(DoubleMatrix a);

// The decomposition with the relative stop, written once for doubles whose exponent has
// no bound and for MPFR: a pair is rotated only while |a_pq| > tol sqrt(|a_pp a_qq|),
// tol = 1e-17 in wide doubles and 2^-precision in MPFR. The test measures an entry
// against the diagonal entries of its own row and column, so every eigenvalue of a graded
// positive definite matrix (D S D with S well conditioned), the smallest included, is
// found to nearly its own precision, and with it the eigenvectors, entries of every size (the rotations keep the
// digits of the scaled form D^-1 A D^-1); no entry underflows or overflows however far
// apart the entries lie. What the test leaves off the diagonal is returned with the
// eigenvalues: negligible for them, it still shapes the small entries of a function of
// A such as its square root. Value("the Jacobi iteration did not converge") after 100
// sweeps.
template <class Number>
struct RelativeEigenOf {
  MatrixOf<Number> rotated;  // V^T A V: the eigenvalues on its diagonal, in no order
  MatrixOf<Number> vectors;  // V, column k belonging to eigenvalue k
};
using WideEigen = RelativeEigenOf<WideDouble>;
using MpEigen = RelativeEigenOf<MpReal>;
ov::ScriptResultOf<WideEigen> relative_jacobi_eigen(WideMatrix a);
// In MPFR at the precision of a's entries, each update of the other entries taken by
// fused multiply-adds.
ov::ScriptResultOf<MpEigen> relative_jacobi_eigen(MpMatrix a);

}  // namespace la
