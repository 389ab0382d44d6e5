// Eigenvalues and eigenvectors of a real symmetric matrix by the cyclic Jacobi method:
// sweeps of plane rotations through the strictly upper triangle, row by row, until
// that triangle has vanished relative to the matrix's Frobenius norm (in doubles) or
// relative to each entry's own row and column (in wide doubles).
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

// The decomposition in doubles whose exponent has no bound, with the relative stop: a
// pair is rotated only while |a_pq| > 1e-17 sqrt(|a_pp a_qq|). The test is relative to
// the entry's own row and column, so every eigenvalue of a graded positive definite
// matrix (D S D with S well conditioned), the smallest included, is found to nearly its
// own precision, and with it the eigenvectors, entries of every size (the rotations keep
// the digits of the scaled form D^-1 A D^-1); no entry underflows or overflows however
// far apart the entries lie. What the test leaves off the diagonal is returned with the
// eigenvalues: negligible for them, it still shapes the small entries of a function of
// A such as its square root. Value("the Jacobi iteration did not converge") after 100
// sweeps.
struct WideEigen {
  WideMatrix rotated;  // V^T A V: the eigenvalues on its diagonal, in no order
  WideMatrix vectors;  // V, column k belonging to eigenvalue k
};
ov::ScriptResultOf<WideEigen> relative_jacobi_eigen(WideMatrix a);

// The same rotations in MPFR at `precision` on the n x n `a` in place, `v` (the identity
// to begin with) gathering them, with the relative stop at that precision: a pair is
// rotated while |a_pq| > 2^-precision sqrt(a_pp a_qq) (or always, where a_pp a_qq is not
// positive). False when 100 sweeps run out.
ov::ScriptResultOf<bool> relative_jacobi_eigen(MpMatrix& a, MpMatrix& v, std::size_t n, mpfr_prec_t precision);

}  // namespace la
